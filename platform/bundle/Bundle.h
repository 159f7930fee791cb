#pragma once
// A content bundle: a named collection of assets that ships with the app. Each asset is a name, a
// kind and a byte payload; the kinds are only tags that tell the loaders above what the bytes hold.
// Bundles carry data only, never code.
//
// File layout (little-endian), written by BundleWriter:
//   0   8   magic "KELVBNDL"
//   8   2   format version (1)
//   10  2   flags (0)
//   12  4   asset count
//   16  8   total file length
//   24  32  SHA-256 of every byte from offset 64 to the end
//   56  4   bundle name length
//   60  4   reserved (0)
//   64      bundle name (UTF-8)
//           index, one entry per asset: u32 name length, u8 kind, 3 bytes 0, u64 payload offset
//           (from the start of the file), u64 payload length, then the name (UTF-8)
//           payloads, back to back in index order, the first one right after the index
// Every field is checked before it is used: a damaged, truncated or foreign file gives a
// BundleError, never a crash and never an allocation beyond the bytes actually given.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/Ref.h"

namespace kelv::bundle {

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

// Stored as one byte; the values are part of the file format.
enum class AssetKind : uint8_t {
    Text = 0,   // UTF-8 or opaque text bytes (an encrypted container's payload is Text)
    Bytes = 1,  // anything else
    Mesh = 2,
    ModelTemplate = 3,
    AnimationClip = 4,
    Texture = 5,
    Audio = 6,
    Count,  // stays last: the first value a file may not use
};

const char* AssetKindName(AssetKind kind);

enum class BundleError {
    None = 0,
    FileNotFound,        // no file at the path
    ReadFailed,          // the file exists but could not be read
    TooLarge,            // above BundleLimits::maxBundleBytes
    NotABundle,          // no bundle magic: a foreign file
    UnsupportedVersion,  // a bundle of a format version this build does not read
    Truncated,           // shorter than its header says
    Damaged,             // checksum or structure wrong
    InvalidName,         // a bundle or asset name that is empty, too long or holds control characters
    DuplicateName,       // two assets of one name
    AlreadyLoaded,       // a bundle of this name is loaded already
    DecryptFailed,       // an encrypted container's payload did not decrypt
    MissingAsset,        // the asset asked for is not in the bundle
    WriteFailed,
};

const char* BundleErrorName(BundleError error);

struct BundleLimits {
    static constexpr uint16_t kFormatVersion = 1;
    static constexpr size_t kHeaderBytes = 64;
    static constexpr size_t kIndexEntryFixedBytes = 24;
    static constexpr size_t maxBundleNameBytes = 255;
    static constexpr size_t maxAssetNameBytes = 1024;
    static constexpr size_t maxAssetCount = 1'000'000;
    static constexpr size_t maxBundleBytes = size_t{1} << 30;
};

// True for a name a bundle or asset may carry: 1 to `maxBytes` bytes of valid UTF-8 without NUL
// or control characters.
bool IsValidBundleName(std::string_view name, size_t maxBytes);

// One asset of a loaded bundle. The bytes stay valid as long as this object does (it shares the
// bundle's buffer), even after the bundle is unloaded.
struct BundleAsset {
    std::string name;
    AssetKind kind = AssetKind::Bytes;
    std::span<const uint8_t> bytes;
    std::shared_ptr<const Bytes> buffer;  // keeps `bytes` alive

    std::string_view Text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// ---------------------------------------------------------------------------------------------
// Bundle
// ---------------------------------------------------------------------------------------------

class Bundle {
public:
    // Checks the bytes completely (header, checksum, index, names, payload bounds) and takes them
    // over. On failure `out` stays empty and `message` says what is wrong (never any payload).
    static BundleError Parse(Bytes bytes, std::unique_ptr<Bundle>& out, std::string& message);

    const std::string& Name() const { return mName; }
    size_t AssetCount() const { return mAssets.size(); }
    // The asset names in the bundle's order.
    std::vector<std::string> AssetNames() const;
    bool Contains(std::string_view assetName) const;
    // The kind of the named asset, or none when the bundle does not hold it.
    std::optional<AssetKind> KindOf(std::string_view assetName) const;

    // Loads the named asset as an object of this bundle: the bundle keeps it until it is unloaded,
    // and the returned reference reads empty from then on. Empty when there is no such asset, or
    // when `kind` is given and the asset is of another kind. Loading one asset twice gives the
    // same object.
    Ref<const BundleAsset> LoadAsset(std::string_view assetName,
                                     std::optional<AssetKind> kind = std::nullopt);
    // How many objects have been loaded from the bundle and are still held by it.
    size_t LoadedObjectCount() const { return mLoaded.size(); }
    // Drops every object loaded from the bundle (the registry calls this when it unloads it).
    void ReleaseLoadedObjects() { mLoaded.clear(); }

private:
    struct Entry {
        std::string name;
        AssetKind kind;
        size_t offset;
        size_t length;
    };

    Bundle() = default;
    const Entry* Find(std::string_view assetName) const;

    std::string mName;
    std::shared_ptr<const Bytes> mBuffer;
    std::vector<Entry> mAssets;
    std::unordered_map<std::string_view, size_t> mByName;                    // views into mAssets' names
    std::unordered_map<size_t, std::shared_ptr<const BundleAsset>> mLoaded;  // by index in mAssets
};

}  // namespace kelv::bundle
