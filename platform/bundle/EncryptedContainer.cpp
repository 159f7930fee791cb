/*
 * Wraps a whole bundle as the encrypted Text asset of a container bundle, and takes it out again.
 * SealContainer encrypts first and hands the cipher text to a BundleWriter; UnsealContainer looks
 * the asset up and decrypts it. Both sides need the same asset name and key. Each clears its
 * outputs at the start, so an early failure leaves no old bytes behind.
 */
#include "platform/bundle/EncryptedContainer.h"

#include "platform/bundle/BundleWriter.h"
#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"

namespace kelv::bundle {

BundleError SealContainer(std::span<const uint8_t> innerBundle, std::string_view containerName,
                          std::string_view textAssetName, std::span<const uint8_t> key, Bytes& containerOut,
                          std::string& message) {
    containerOut.clear();
    message.clear();
    if (key.size() != kContentBundleKeyBytes) {
        message = "The content-bundle key must be 16 bytes";
        return BundleError::WriteFailed;
    }
    Bytes cipher;
    // Padding adds 1 to 16 bytes, so even an empty inner bundle gives a 16-byte asset.
    const crypto::CryptoResult result = crypto::AesCbcEncrypt(key, key, innerBundle, cipher);
    if (result != crypto::CryptoResult::Ok) {
        message =
            Format("Encrypting bundle [{0}] failed: {1}", textAssetName, crypto::CryptoResultName(result));
        return BundleError::WriteFailed;
    }
    BundleWriter writer{std::string(containerName)};
    const BundleError added = writer.Add(textAssetName, AssetKind::Text, cipher);
    if (added != BundleError::None) {
        message = Format("Bundle name [{0}] refused: {1}", textAssetName, BundleErrorName(added));
        return added;
    }
    // The container's own name and the total size are checked only here, so this step can still
    // refuse.
    return writer.Serialize(containerOut, message);
}

BundleError UnsealContainer(Bundle& container, std::string_view textAssetName, std::span<const uint8_t> key,
                            Bytes& innerOut, std::string& message) {
    innerOut.clear();
    message.clear();
    const Ref<const BundleAsset> asset = container.LoadAsset(textAssetName, AssetKind::Text);
    if (!asset) {
        message = Format("Container [{0}] holds no text asset [{1}]", container.Name(), textAssetName);
        return BundleError::MissingAsset;
    }
    // Ok means that the bytes decrypted, not that they form a bundle; that shows when the caller
    // loads them.
    const crypto::CryptoResult result = crypto::AesCbcDecrypt(key, key, asset->bytes, innerOut);
    if (result != crypto::CryptoResult::Ok) {
        innerOut.clear();
        message = Format("Container [{0}] asset [{1}] does not decrypt: {2}", container.Name(), textAssetName,
                         crypto::CryptoResultName(result));
        return BundleError::DecryptFailed;
    }
    return BundleError::None;
}

}  // namespace kelv::bundle
