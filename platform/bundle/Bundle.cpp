/*
 * Turns the raw bytes of a bundle file into a Bundle object and hands out its assets. Parse works
 * from the outside in: header fields first, then the checksum, then the names and index, then the
 * payload layout, and a later step relies on what the earlier ones proved. Once it succeeds, the
 * entry list, the name map and the shared buffer stay as they are. Lookups go from name to index
 * to entry, and LoadAsset adds a cache keyed by that index.
 */
#include "platform/bundle/Bundle.h"

#include <cstring>

#include "platform/bundle/BundleBytes.h"
#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"

namespace kelv::bundle {

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Text:
            return "Text";
        case AssetKind::Bytes:
            return "Bytes";
        case AssetKind::Mesh:
            return "Mesh";
        case AssetKind::ModelTemplate:
            return "ModelTemplate";
        case AssetKind::AnimationClip:
            return "AnimationClip";
        case AssetKind::Texture:
            return "Texture";
        case AssetKind::Audio:
            return "Audio";
        // Count marks the end of the range and is no kind of its own, so it shares the "Unknown"
        // result with values outside the enum.
        case AssetKind::Count:
            break;
    }
    return "Unknown";
}

const char* BundleErrorName(BundleError error) {
    switch (error) {
        case BundleError::None:
            return "None";
        case BundleError::FileNotFound:
            return "FileNotFound";
        case BundleError::ReadFailed:
            return "ReadFailed";
        case BundleError::TooLarge:
            return "TooLarge";
        case BundleError::NotABundle:
            return "NotABundle";
        case BundleError::UnsupportedVersion:
            return "UnsupportedVersion";
        case BundleError::Truncated:
            return "Truncated";
        case BundleError::Damaged:
            return "Damaged";
        case BundleError::InvalidName:
            return "InvalidName";
        case BundleError::DuplicateName:
            return "DuplicateName";
        case BundleError::AlreadyLoaded:
            return "AlreadyLoaded";
        case BundleError::DecryptFailed:
            return "DecryptFailed";
        case BundleError::MissingAsset:
            return "MissingAsset";
        case BundleError::WriteFailed:
            return "WriteFailed";
    }
    return "Unknown";
}

// Decodes the name one character at a time. The lead byte tells how many continuation bytes follow
// and gives the top bits of the code point, and each continuation byte adds six more. For E2 82 AC
// the lead gives extra 2 and code 0x2, then 0x82, then 0x20AC, and i moves on by 3.
bool IsValidBundleName(std::string_view name, size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes) return false;
    size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        if (lead < 0x20 || lead == 0x7F) return false;
        size_t extra = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap. The test keeps the loop below
        // from reading past the end when a name stops in the middle of a character.
        if (name.size() - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode's end are not UTF-8.
        static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by the number of continuation bytes. C0 80 decodes to 0, which is
        // below the 0x80 that a two-byte form must reach, so NUL cannot slip in under a longer
        // spelling.
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        // C1 control characters.
        if (code >= 0x80 && code <= 0x9F) return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// Lets a check set the message and return its error in a single statement.
BundleError Fail(BundleError error, std::string& message, std::string text) {
    message = std::move(text);
    return error;
}

}  // namespace

// Builds into a local bundle and moves it to `out` only at the very end, so an early return
// discards the half-filled object and leaves `out` empty.
BundleError Bundle::Parse(Bytes bytes, std::unique_ptr<Bundle>& out, std::string& message) {
    out.reset();
    message.clear();
    const size_t total = bytes.size();
    // The length test must come first, because memcmp reads 8 bytes. Input shorter than the magic
    // counts as foreign; from 8 to 63 bytes with the right magic it counts as truncated.
    if (total < 8 || std::memcmp(bytes.data(), kBundleMagic, 8) != 0) {
        return Fail(BundleError::NotABundle, message, "Not a content bundle (no bundle header)");
    }
    if (total < BundleLimits::kHeaderBytes) {
        return Fail(BundleError::Truncated, message, Format("Bundle header cut short at {0} bytes", total));
    }
    // The reads below add up to exactly the 64 bytes just checked, so none of them can run past
    // the end.
    ByteReader header(bytes);
    header.Skip(8);
    const uint16_t version = header.U16();
    const uint16_t flags = header.U16();
    const uint32_t count = header.U32();
    const uint64_t declaredTotal = header.U64();
    uint8_t digest[32];
    header.Copy(digest, sizeof digest);
    const uint32_t nameLength = header.U32();
    const uint32_t reserved = header.U32();

    // Tested before the other fields, since their meaning depends on the version. A file of
    // another version is thus reported as unsupported and not as damaged.
    if (version != BundleLimits::kFormatVersion) {
        return Fail(BundleError::UnsupportedVersion, message,
                    Format("Bundle format version {0} is not supported (this build reads {1})", version,
                           BundleLimits::kFormatVersion));
    }
    if (flags != 0 || reserved != 0) {
        return Fail(BundleError::Damaged, message, "Bundle header has unknown flags set");
    }
    if (declaredTotal > BundleLimits::maxBundleBytes) {
        return Fail(BundleError::TooLarge, message,
                    Format("Bundle declares {0} bytes, above the limit", declaredTotal));
    }
    // Together with the next check this leaves declaredTotal equal to total. With 120 declared, a
    // file of 100 bytes is Truncated and one of 130 is Damaged with 10 bytes too many.
    if (declaredTotal > total) {
        return Fail(BundleError::Truncated, message,
                    Format("Bundle is {0} bytes long but its header says {1}", total, declaredTotal));
    }
    if (declaredTotal < total) {
        return Fail(BundleError::Damaged, message,
                    Format("Bundle has {0} bytes after its declared end", total - declaredTotal));
    }
    // The hash starts after the header, so count and nameLength are not covered by it and get
    // range checks of their own below.
    const auto actual = crypto::Sha256(std::span<const uint8_t>(bytes).subspan(BundleLimits::kHeaderBytes));
    if (std::memcmp(actual.data(), digest, sizeof digest) != 0) {
        return Fail(BundleError::Damaged, message, "Bundle checksum does not match its contents");
    }

    // From here on the bytes are as written; the structure is still checked, since a checksum
    // proves nothing about who wrote them.
    ByteReader reader(bytes);
    reader.Skip(BundleLimits::kHeaderBytes);
    if (nameLength > BundleLimits::maxBundleNameBytes || nameLength > reader.Remaining()) {
        return Fail(BundleError::Damaged, message, "Bundle name length out of range");
    }
    std::string name = reader.Text(nameLength);
    if (!IsValidBundleName(name, BundleLimits::maxBundleNameBytes)) {
        return Fail(BundleError::InvalidName, message, "Bundle name is empty or not a valid name");
    }
    // An entry takes at least 24 bytes, so the division bounds the count before reserve allocates
    // for it. With 100 bytes left at most 4 entries fit, and a count of 5 is refused.
    if (count > BundleLimits::maxAssetCount ||
        count > reader.Remaining() / BundleLimits::kIndexEntryFixedBytes) {
        return Fail(BundleError::Damaged, message,
                    Format("Bundle asset count {0} does not fit its length", count));
    }

    std::unique_ptr<Bundle> bundle(new Bundle());
    bundle->mName = std::move(name);
    bundle->mAssets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The count check above ignored the asset names, which use up space as well, so the fixed
        // part has to be checked again for each entry.
        if (reader.Remaining() < BundleLimits::kIndexEntryFixedBytes) {
            return Fail(BundleError::Damaged, message, Format("Bundle index cut short at entry {0}", i));
        }
        const uint32_t assetNameLength = reader.U32();
        const uint8_t kind = reader.U8();
        const uint8_t pad0 = reader.U8();
        const uint8_t pad1 = reader.U8();
        const uint8_t pad2 = reader.U8();
        const uint64_t offset = reader.U64();
        const uint64_t length = reader.U64();
        if (pad0 != 0 || pad1 != 0 || pad2 != 0) {
            return Fail(BundleError::Damaged, message, Format("Bundle index entry {0} is malformed", i));
        }
        // Must precede the cast to AssetKind below, so that an Entry only ever holds a real kind.
        if (kind >= static_cast<uint8_t>(AssetKind::Count)) {
            return Fail(BundleError::Damaged, message,
                        Format("Bundle index entry {0} has unknown kind {1}", i, kind));
        }
        if (assetNameLength > BundleLimits::maxAssetNameBytes || assetNameLength > reader.Remaining()) {
            return Fail(BundleError::Damaged, message,
                        Format("Bundle index entry {0} name length out of range", i));
        }
        std::string assetName = reader.Text(assetNameLength);
        if (!IsValidBundleName(assetName, BundleLimits::maxAssetNameBytes)) {
            return Fail(BundleError::InvalidName, message,
                        Format("Bundle index entry {0} has an invalid name", i));
        }
        // Comparing offset first keeps total - offset from wrapping, and offset + length, which
        // could overflow, is not computed. With a total of 1000 and offset 900, length 100 passes
        // and 101 fails. It also means the casts to size_t below lose nothing.
        if (offset > total || length > total - offset) {
            return Fail(BundleError::Damaged, message,
                        Format("Bundle asset [{0}] lies outside the file", assetName));
        }
        bundle->mAssets.push_back(Entry{std::move(assetName), static_cast<AssetKind>(kind),
                                        static_cast<size_t>(offset), static_cast<size_t>(length)});
    }

    // The payloads follow the index back to back and fill the file exactly.
    size_t expected = reader.Position();
    // Requiring each payload to start where the previous one ended rules out gaps and overlaps. If
    // the index ends at 200 and the lengths are 50, 0 and 30, the offsets must be 200, 250 and
    // 250, and the file must end at 280. The sum cannot pass total, because every entry was
    // checked to end within it.
    for (const Entry& entry : bundle->mAssets) {
        if (entry.offset != expected) {
            return Fail(BundleError::Damaged, message,
                        Format("Bundle asset [{0}] is not where the index says", entry.name));
        }
        expected += entry.length;
    }
    if (expected != total) {
        return Fail(BundleError::Damaged, message, "Bundle payloads do not fill the file");
    }

    // The map's keys are views into the names stored in mAssets, so it is filled only once the
    // vector is complete. Adding or moving entries afterwards would leave the keys dangling.
    // emplace reports false when the name is already present.
    for (size_t i = 0; i < bundle->mAssets.size(); ++i) {
        if (!bundle->mByName.emplace(bundle->mAssets[i].name, i).second) {
            return Fail(BundleError::DuplicateName, message,
                        Format("Bundle holds asset [{0}] twice", bundle->mAssets[i].name));
        }
    }
    // The whole file is kept, header included, because entry offsets count from its start. Shared
    // ownership lets a loaded asset hold the buffer beyond the bundle's own life.
    bundle->mBuffer = std::make_shared<const Bytes>(std::move(bytes));
    out = std::move(bundle);
    return BundleError::None;
}

std::vector<std::string> Bundle::AssetNames() const {
    std::vector<std::string> names;
    names.reserve(mAssets.size());
    for (const Entry& entry : mAssets) names.push_back(entry.name);
    return names;
}

// The pointer leads into mAssets and is good only while the bundle exists.
const Bundle::Entry* Bundle::Find(std::string_view assetName) const {
    const auto found = mByName.find(assetName);
    return found == mByName.end() ? nullptr : &mAssets[found->second];
}

bool Bundle::Contains(std::string_view assetName) const { return Find(assetName) != nullptr; }

std::optional<AssetKind> Bundle::KindOf(std::string_view assetName) const {
    const Entry* entry = Find(assetName);
    if (!entry) return std::nullopt;
    return entry->kind;
}

// Looks in mByName directly instead of calling Find, because the index is also the key into
// mLoaded.
Ref<const BundleAsset> Bundle::LoadAsset(std::string_view assetName, std::optional<AssetKind> kind) {
    const auto found = mByName.find(assetName);
    if (found == mByName.end()) return nullptr;
    const Entry& entry = mAssets[found->second];
    // Checked before mLoaded is touched: operator[] below inserts a slot, and a refused request
    // would otherwise raise LoadedObjectCount.
    if (kind && *kind != entry.kind) return nullptr;
    auto& loaded = mLoaded[found->second];
    if (!loaded) {
        auto asset = std::make_shared<BundleAsset>();
        asset->name = entry.name;
        asset->kind = entry.kind;
        asset->buffer = mBuffer;
        // A view into the shared buffer, so no payload is copied. It relies on asset->buffer
        // holding the same buffer.
        asset->bytes = std::span<const uint8_t>(*mBuffer).subspan(entry.offset, entry.length);
        loaded = std::move(asset);
    }
    return Ref<const BundleAsset>(loaded);
}

}  // namespace kelv::bundle
