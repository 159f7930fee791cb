/*
 * Collects named assets in memory and lays them out as one bundle file: header, bundle name,
 * index, then the payloads in the order they were added. Serialize works out all sizes first,
 * because each index entry holds the offset of a payload that is written later. The total size and
 * the digest are known only at the end, so zeros hold their places until they are patched.
 * WriteFile serializes first and touches the disk only when that succeeds.
 */
#include "platform/bundle/BundleWriter.h"

#include <algorithm>
#include <array>

#include "platform/bundle/BundleBytes.h"
#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace kelv::bundle {

BundleError BundleWriter::Add(std::string_view assetName, AssetKind kind, std::span<const uint8_t> bytes) {
    if (!IsValidBundleName(assetName, BundleLimits::maxAssetNameBytes)) return BundleError::InvalidName;
    if (static_cast<uint8_t>(kind) >= static_cast<uint8_t>(AssetKind::Count)) return BundleError::Damaged;
    const bool taken =
        std::any_of(mAssets.begin(), mAssets.end(), [&](const Pending& p) { return p.name == assetName; });
    if (taken) return BundleError::DuplicateName;
    // Name and bytes are copied, so the caller's buffers may go once Add returns.
    mAssets.push_back(Pending{std::string(assetName), kind, Bytes(bytes.begin(), bytes.end())});
    return BundleError::None;
}

BundleError BundleWriter::AddText(std::string_view assetName, std::string_view text) {
    return Add(assetName, AssetKind::Text,
               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

BundleError BundleWriter::Serialize(Bytes& out, std::string& message) const {
    out.clear();
    message.clear();
    if (!IsValidBundleName(mName, BundleLimits::maxBundleNameBytes)) {
        message = "Bundle name is empty or not a valid name";
        return BundleError::InvalidName;
    }
    size_t indexBytes = 0;
    size_t payloadBytes = 0;
    for (const Pending& asset : mAssets) {
        // Must add up to what the index loop below writes per asset: 4 + 1 + 3 + 8 + 8 = 24 fixed
        // bytes and the name. Otherwise dataStart, and with it the offsets, would miss the
        // payloads.
        indexBytes += BundleLimits::kIndexEntryFixedBytes + asset.name.size();
        payloadBytes += asset.bytes.size();
    }
    const size_t dataStart = BundleLimits::kHeaderBytes + mName.size() + indexBytes;
    // The payload sum is compared by itself first, so a huge one is refused before dataStart is
    // added to it.
    if (mAssets.size() > BundleLimits::maxAssetCount || payloadBytes > BundleLimits::maxBundleBytes ||
        dataStart + payloadBytes > BundleLimits::maxBundleBytes) {
        message = Format("Bundle [{0}] would be larger than the limit of {1} bytes", mName,
                         BundleLimits::maxBundleBytes);
        return BundleError::TooLarge;
    }

    ByteWriter w;
    w.Data().reserve(dataStart + payloadBytes);
    w.Raw(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kBundleMagic), sizeof kBundleMagic));
    w.U16(BundleLimits::kFormatVersion);
    w.U16(0);
    w.U32(static_cast<uint32_t>(mAssets.size()));
    const size_t totalAt = w.Data().size();
    w.U64(0);
    const size_t digestAt = w.Data().size();
    w.Raw(std::array<uint8_t, 32>{});
    w.U32(static_cast<uint32_t>(mName.size()));
    w.U32(0);
    w.Text(mName);
    // Offsets count from the start of the file: assets of 10 and 5 bytes lie at dataStart and
    // dataStart + 10.
    size_t offset = dataStart;
    for (const Pending& asset : mAssets) {
        w.U32(static_cast<uint32_t>(asset.name.size()));
        w.U8(static_cast<uint8_t>(asset.kind));
        w.U8(0);
        w.U8(0);
        w.U8(0);
        w.U64(offset);
        w.U64(asset.bytes.size());
        w.Text(asset.name);
        offset += asset.bytes.size();
    }
    for (const Pending& asset : mAssets) w.Raw(asset.bytes);
    w.PatchU64(totalAt, w.Data().size());
    // Hashes what follows the header: name, index and payloads. The digest itself lies in the
    // header, so patching it in afterwards does not change the hashed bytes.
    const auto digest =
        crypto::Sha256(std::span<const uint8_t>(w.Data()).subspan(BundleLimits::kHeaderBytes));
    w.Patch(digestAt, digest);
    out = std::move(w.Data());
    return BundleError::None;
}

BundleError BundleWriter::WriteFile(const std::string& path, std::string& message) const {
    Bytes bytes;
    const BundleError error = Serialize(bytes, message);
    if (error != BundleError::None) return error;
    // Bundles hold no secrets in the clear (an encrypted container's payload is cipher text), and
    // the app may run as another user than the build: readable by all.
    const storage::FileStatus status = storage::Files::WriteAtomic(path, bytes, 0644);
    if (!status) {
        message = status.error;
        return BundleError::WriteFailed;
    }
    return BundleError::None;
}

}  // namespace kelv::bundle
