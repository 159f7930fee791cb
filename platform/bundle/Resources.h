#pragma once
// The built-in resources: files of the read-only resources folder addressed by resource path, a
// relative path with '/' between folders and without the file's extension
// ("Audio/Effects/ButtonSound00" is the file Audio/Effects/ButtonSound00.wav). The type asked for
// decides which extensions count. Every path is checked before it touches the disk: names that
// are empty, dots only, or hold '\\', NUL or control characters are refused, and so is any path
// that leaves the folder through a link. Nothing here writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/Bundle.h"

namespace kelv::bundle {

enum class ResourceType {
    Any = 0,  // the file without extension, then any extension below in this order
    Text,     // .txt .json .xml .csv .bytes
    Audio,    // .wav .mp3
    Image,    // .png .jpg .jpeg
    Model,    // .gltf .glb .mesh
    Count,    // stays last
};

enum class ResourceError {
    None = 0,
    InvalidPath,  // refused before the disk was touched, or leads out of the folder
    NotFound,
    ReadFailed,
    TooLarge,
};

const char* ResourceErrorName(ResourceError error);

struct ResourceEntry {
    std::string path;      // resource path: folder + "/" + name, no extension
    std::string name;      // the file name without its extension
    std::string fileName;  // the file name on disk
    uint64_t size = 0;
};

class Resources {
public:
    static constexpr size_t kMaxResourceBytes = size_t{256} << 20;

    explicit Resources(std::filesystem::path root) : mRoot(std::move(root)) {}
    const std::filesystem::path& Root() const { return mRoot; }

    // The file a resource path names, or none (unsafe path, or no such file of that type). Cheap:
    // a few file-status calls, nothing is read.
    std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                 ResourceType type = ResourceType::Any) const;
    bool Exists(std::string_view resourcePath, ResourceType type = ResourceType::Any) const;

    ResourceError LoadBytes(std::string_view resourcePath, ResourceType type, Bytes& out,
                            std::string& message) const;
    ResourceError LoadText(std::string_view resourcePath, std::string& out, std::string& message) const;

    // The files of a resource folder that match the type, sorted by name (sub-folders and links
    // are left out). An empty folder path lists the root. None when the folder is refused or absent.
    std::optional<std::vector<ResourceEntry>> List(std::string_view folderPath,
                                                   ResourceType type = ResourceType::Any) const;

    // The extensions (without the dot) a type accepts, in order of preference.
    static std::span<const std::string_view> Extensions(ResourceType type);

private:
    std::filesystem::path mRoot;
};

}  // namespace kelv::bundle
