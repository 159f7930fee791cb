/*
 * Turns resource paths without extensions into files below one root folder, and reads or lists
 * them. Resolve does the search: it tries the extensions of the asked type in order and passes
 * each candidate through ResolveInside before accepting it. Exists and LoadBytes build on Resolve,
 * and LoadText on LoadBytes. List goes the other way, from the files of a folder to resource
 * paths. The extension tables steer both directions, and the object holds no state but the root.
 */
#include "platform/bundle/Resources.h"

#include <array>
#include <cerrno>
#include <system_error>

#include "platform/bundle/SafePath.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace kelv::bundle {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kText = {"txt", "json", "xml", "csv", "bytes"};
constexpr std::array<std::string_view, 2> kAudio = {"wav", "mp3"};
constexpr std::array<std::string_view, 3> kImage = {"png", "jpg", "jpeg"};
constexpr std::array<std::string_view, 3> kModel = {"gltf", "glb", "mesh"};
// Holds the four lists above in sequence; an extension added to one of them must be added here
// too, or Any will not try it.
constexpr std::array<std::string_view, 13> kAny = {"txt", "json", "xml",  "csv",  "bytes", "wav", "mp3",
                                                   "png", "jpg",  "jpeg", "gltf", "glb",   "mesh"};

// The error_code form reports trouble without throwing; a path that is missing or cannot be
// examined counts as no file.
bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && !error;
}

// "Spinner00.png" -> ("Spinner00", "png"); a name without a dot, or only a leading one, has no
// extension.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view fileName) {
    // The last dot counts: "a.b.png" gives "a.b" and "png".
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {fileName, {}};
    return {fileName.substr(0, dot), fileName.substr(dot + 1)};
}

// Compares case exactly, so "PNG" is refused. Any takes a file without an extension, but not one
// with an unknown extension such as "x.dat".
bool Accepts(ResourceType type, std::string_view extension) {
    if (extension.empty()) return type == ResourceType::Any;
    for (const std::string_view candidate : Resources::Extensions(type)) {
        if (candidate == extension) return true;
    }
    return false;
}

}  // namespace

const char* ResourceErrorName(ResourceError error) {
    switch (error) {
        case ResourceError::None:
            return "None";
        case ResourceError::InvalidPath:
            return "InvalidPath";
        case ResourceError::NotFound:
            return "NotFound";
        case ResourceError::ReadFailed:
            return "ReadFailed";
        case ResourceError::TooLarge:
            return "TooLarge";
    }
    return "Unknown";
}

// The spans point at constant tables, so they stay valid for the whole run. Count and values
// outside the enum get an empty span, so no file matches them.
std::span<const std::string_view> Resources::Extensions(ResourceType type) {
    switch (type) {
        case ResourceType::Any:
            return kAny;
        case ResourceType::Text:
            return kText;
        case ResourceType::Audio:
            return kAudio;
        case ResourceType::Image:
            return kImage;
        case ResourceType::Model:
            return kModel;
        case ResourceType::Count:
            break;
    }
    return {};
}

std::optional<fs::path> Resources::Resolve(std::string_view resourcePath, ResourceType type) const {
    if (!IsSafeRelativePath(resourcePath)) return std::nullopt;
    if (type == ResourceType::Any) {
        // Tried as written, so Any also finds a file by its full name, such as "Logo.png", and a
        // file without an extension comes before one with an extension.
        if (auto exact = ResolveInside(mRoot, resourcePath); exact && IsRegularFile(*exact)) return exact;
    }
    std::string candidate;
    // The first hit wins: with Data.txt and Data.json present, "Data" as Text gives Data.txt.
    for (const std::string_view extension : Extensions(type)) {
        candidate.assign(resourcePath);
        candidate += '.';
        candidate += extension;
        if (auto path = ResolveInside(mRoot, candidate); path && IsRegularFile(*path)) return path;
    }
    return std::nullopt;
}

bool Resources::Exists(std::string_view resourcePath, ResourceType type) const {
    return Resolve(resourcePath, type).has_value();
}

ResourceError Resources::LoadBytes(std::string_view resourcePath, ResourceType type, Bytes& out,
                                   std::string& message) const {
    out.clear();
    message.clear();
    // Resolve returns none for an unsafe path as well as for a missing file; checking here first
    // lets the two be told apart.
    if (!IsSafeRelativePath(resourcePath)) {
        message = "Resource path refused: not a plain relative path";
        return ResourceError::InvalidPath;
    }
    const auto path = Resolve(resourcePath, type);
    if (!path) {
        message = Format("Resource not found [{0}]", resourcePath);
        return ResourceError::NotFound;
    }
    const storage::FileStatus status = storage::Files::ReadAll(path->string(), out, kMaxResourceBytes);
    if (!status) {
        message = status.error;
        return status.errorNumber == EFBIG ? ResourceError::TooLarge : ResourceError::ReadFailed;
    }
    return ResourceError::None;
}

ResourceError Resources::LoadText(std::string_view resourcePath, std::string& out,
                                  std::string& message) const {
    out.clear();
    Bytes bytes;
    const ResourceError error = LoadBytes(resourcePath, ResourceType::Text, bytes, message);
    // The bytes are taken over unchanged, with no check of their encoding; on failure the text
    // stays empty.
    if (error == ResourceError::None) out.assign(bytes.begin(), bytes.end());
    return error;
}

std::optional<std::vector<ResourceEntry>> Resources::List(std::string_view folderPath,
                                                          ResourceType type) const {
    fs::path folder;
    // ResolveInside refuses an empty path, so the root is taken directly.
    if (folderPath.empty()) {
        folder = mRoot;
    } else {
        const auto resolved = ResolveInside(mRoot, folderPath);
        if (!resolved) return std::nullopt;
        folder = *resolved;
    }
    std::vector<storage::FolderEntry> entries;
    if (!storage::Files::List(folder.string(), entries)) return std::nullopt;
    std::vector<ResourceEntry> list;
    for (const storage::FolderEntry& entry : entries) {
        if (!entry.isFile || !IsSafeBaseName(entry.name)) continue;
        const auto [name, extension] = SplitExtension(entry.name);
        if (!Accepts(type, extension)) continue;
        ResourceEntry item;
        item.name = std::string(name);
        // Data.txt and Data.json both get the path "Data"; fileName tells them apart.
        item.path = folderPath.empty() ? item.name : std::string(folderPath) + "/" + item.name;
        item.fileName = entry.name;
        item.size = entry.size;
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace kelv::bundle
