/*
 * Runs CBC block ciphers over byte arrays in memory and over whole files, after checking the key
 * and the vector. The two memory operations hand their input straight to the crypto layer. The
 * three file operations share one path: each validates its arguments in its own order, settles the
 * cipher, and passes WriteEncryptedCopy a lambda that turns plain bytes into cipher bytes.
 * HasBytes has to come first in every operation, because the other key helpers dereference the
 * bytes unchecked. No state is kept between calls.
 */
#include "core/EncryptionDecryption.h"

#include "core/VString.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"

#include <memory>
#include <openssl/evp.h>

namespace kelv {

namespace {

using ErrorCode = EncryptionDecryption::ErrorCodeEnum;
using KeySize = EncryptionDecryption::KeySize;
using Bytes = EncryptionDecryption::Bytes;

// Also the required key length in EncryptBytes and DecryptBytes, since an AES-128 key and an AES
// block are both 16 bytes.
constexpr size_t kAesBlockBytes = 16;
constexpr size_t kDesBlockBytes = 8;

// A record that holds no bytes counts as missing, just like a null pointer, so both end as
// InvalidKey.
bool HasBytes(const EncryptionKey* key) { return key != nullptr && key->GetKey() != nullptr; }

// Both the bytes held and the recorded length must match: a record whose length was changed
// apart from its bytes is not a usable key.
bool HoldsExactly(const EncryptionKey& key, size_t length) {
    // A 16-byte key whose recorded length was set to 8 fails here for 16 (the length differs) and
    // for 8 (the size differs).
    return key.GetKey()->size() == length && key.GetLengthInBytes() == static_cast<int32_t>(length);
}

// A view into the record's own storage, valid only while the key stays unchanged.
std::span<const uint8_t> BytesOf(const EncryptionKey& key) { return *key.GetKey(); }

// The file operations' ciphers beyond AES-128 and single DES, which nothing else in the app
// needs: AES-192/256 (ISO 10126 padding added here) and triple DES (PKCS #7 by OpenSSL).
// OpenSSL's default provider holds all of them.
bool EvpCbcEncrypt(const EVP_CIPHER* cipher, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                   std::span<const uint8_t> plain, bool opensslPadding, Bytes& out) {
    // Cleared first and filled only at the end, so a failed call leaves the output empty.
    out.clear();
    if (!cipher) return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // OpenSSL takes bare pointers here and reads as many key and vector bytes as the cipher needs,
    // so callers must have matched the lengths to the cipher beforehand.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data()) != 1) return false;
    // With padding off, the input must be a whole number of blocks, or the final step fails.
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), opensslPadding ? 1 : 0) != 1) return false;
    // Room for the input plus the padding block, whichever cipher is used. 20 bytes under triple
    // DES get a 52-byte buffer, of which 24 are used.
    Bytes result(plain.size() + 2 * kAesBlockBytes);
    int written = 0;
    int total = 0;
    // Empty input skips this call and leaves written at 0; with padding on, the final step then
    // still produces one full block of padding.
    if (!plain.empty() && EVP_EncryptUpdate(ctx.get(), result.data(), &written, plain.data(),
                                            static_cast<int>(plain.size())) != 1)
        return false;
    total = written;
    // Writes behind the bytes already produced and overwrites written, which is why total took the
    // earlier count first.
    if (EVP_EncryptFinal_ex(ctx.get(), result.data() + total, &written) != 1) return false;
    total += written;
    result.resize(static_cast<size_t>(total));
    out = std::move(result);
    return true;
}

// ISO 10126: random bytes, the last one the pad length (1 to 16, a whole block when aligned).
bool AppendIso10126Padding(Bytes& data) {
    // 20 bytes leave a remainder of 4, so pad is 12 and the result 32 bytes; 32 bytes get a pad of
    // 16 and become 48.
    const size_t pad = kAesBlockBytes - data.size() % kAesBlockBytes;
    const size_t start = data.size();
    data.resize(start + pad);
    // On failure data has already grown but has no valid pad length, so the caller must discard
    // it.
    if (!crypto::RandomBytes(std::span<uint8_t>(data).subspan(start, pad - 1))) return false;
    data.back() = static_cast<uint8_t>(pad);
    return true;
}

// Reads the source, encrypts it with `encrypt` and writes fullFileName + ".enc" as a whole. The
// source is deleted only after the copy is on disk, so no failure can lose both.
template <class Encrypt>
ErrorCode WriteEncryptedCopy(const std::string& fullFileName, bool deleteFileBeforeWriting,
                             Encrypt&& encrypt) {
    Bytes plain;
    // The enum has no code for a failed read, so a source that vanishes after the caller's
    // existence check also ends here.
    if (!storage::Files::ReadAll(fullFileName, plain)) return ErrorCode::UnableToWriteFile;
    Bytes cipher;
    const bool encrypted = encrypt(std::span<const uint8_t>(plain), cipher);
    // Wiped before the outcome is tested, so the plain bytes are cleared on failure as well.
    crypto::SecureZero(plain);
    if (!encrypted) return ErrorCode::UnableToWriteFile;
    const std::string target = fullFileName + std::string(EncryptionDecryption::EncryptedFileNameExtension);
    if (!storage::Files::WriteAtomic(target, cipher)) return ErrorCode::UnableToWriteFile;
    // The encrypted copy is already in place here, so this error can also mean that only the
    // deletion failed.
    if (deleteFileBeforeWriting && !storage::Files::Remove(fullFileName)) return ErrorCode::UnableToWriteFile;
    return ErrorCode::None;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bytes in memory

EncryptionDecryption::ErrorCodeEnum EncryptionDecryption::EncryptBytes(
    std::span<const uint8_t> decryptedBytes, const EncryptionKey* encryptionKey,
    const EncryptionKey* initializationVector, std::optional<Bytes>& encryptedBytes) {
    // Reset before any check, so a result from an earlier call cannot survive an early return.
    encryptedBytes.reset();
    if (!HasBytes(encryptionKey) || !HasBytes(initializationVector)) return ErrorCodeEnum::InvalidKey;
    // A wrong vector length shares the key's code here; the file operations report it as
    // IVLengthNotSupported.
    if (!HoldsExactly(*encryptionKey, kAesBlockBytes) || !HoldsExactly(*initializationVector, kAesBlockBytes))
        return ErrorCodeEnum::KeyLengthNotSupported;
    Bytes out;
    if (crypto::AesCbcEncrypt(BytesOf(*encryptionKey), BytesOf(*initializationVector), decryptedBytes, out) !=
        crypto::CryptoResult::Ok)
        return ErrorCodeEnum::UnableToEncryptBytes;
    encryptedBytes = std::move(out);
    return ErrorCodeEnum::None;
}

// Checks in the same order as EncryptBytes, so an unusable key or vector gets the same answer in
// both directions.
EncryptionDecryption::ErrorCodeEnum EncryptionDecryption::DecryptBytes(
    std::span<const uint8_t> encryptedBytes, const EncryptionKey* encryptionKey,
    const EncryptionKey* initializationVector, std::optional<Bytes>& decryptedBytes) {
    decryptedBytes.reset();
    if (!HasBytes(encryptionKey) || !HasBytes(initializationVector)) return ErrorCodeEnum::InvalidKey;
    if (!HoldsExactly(*encryptionKey, kAesBlockBytes) || !HoldsExactly(*initializationVector, kAesBlockBytes))
        return ErrorCodeEnum::KeyLengthNotSupported;
    Bytes out;
    if (crypto::AesCbcDecrypt(BytesOf(*encryptionKey), BytesOf(*initializationVector), encryptedBytes, out) !=
        crypto::CryptoResult::Ok)
        return ErrorCodeEnum::UnableToDecryptBytes;
    decryptedBytes = std::move(out);
    return ErrorCodeEnum::None;
}

// ---------------------------------------------------------------------------------------------
// Encrypted copies of files. Each operation checks in its own order, which callers may see.

EncryptionDecryption::ErrorCodeEnum EncryptionDecryption::EncryptAESFile(
    KeySize keySize, const EncryptionKey* encryptionKey, const EncryptionKey* initializationVector,
    const std::string& fullFileName, bool deleteFileBeforeWriting) {
    if (!HasBytes(encryptionKey) || !HasBytes(initializationVector)) return ErrorCodeEnum::InvalidKey;
    if (VString::IsBlank(fullFileName)) return ErrorCodeEnum::InvalidFileName;
    // Tested before the file's existence: with a bad vector and a missing file the answer is
    // IVLengthNotSupported, where the DES and triple DES operations answer FileDoesNotExist.
    if (!HoldsExactly(*initializationVector, kAesBlockBytes)) return ErrorCodeEnum::IVLengthNotSupported;
    if (!storage::Files::Exists(fullFileName)) return ErrorCodeEnum::FileDoesNotExist;
    const EVP_CIPHER* cipher = nullptr;
    // The requested size and the real key must agree. Bits256 with a 16-byte key falls through to
    // KeyLengthNotSupported, and so does Bits64 with any key.
    if (keySize == KeySize::Bits128 && HoldsExactly(*encryptionKey, 16)) {
        cipher = EVP_aes_128_cbc();
    } else if (keySize == KeySize::Bits192 && HoldsExactly(*encryptionKey, 24)) {
        cipher = EVP_aes_192_cbc();
    } else if (keySize == KeySize::Bits256 && HoldsExactly(*encryptionKey, 32)) {
        cipher = EVP_aes_256_cbc();
    } else {
        return ErrorCodeEnum::KeyLengthNotSupported;
    }
    return WriteEncryptedCopy(
        fullFileName, deleteFileBeforeWriting, [&](std::span<const uint8_t> plain, Bytes& out) {
            // The padding needs a buffer that can grow, and plain is a read-only view. OpenSSL's
            // own padding is then switched off, or it would append a further 16-byte block.
            Bytes padded(plain.begin(), plain.end());
            const bool ok = AppendIso10126Padding(padded) &&
                            EvpCbcEncrypt(cipher, BytesOf(*encryptionKey), BytesOf(*initializationVector),
                                          padded, false, out);
            // This second plain copy is the lambda's to wipe, since WriteEncryptedCopy clears only
            // its own buffer. The result is kept in ok so that the wipe happens on failure too.
            crypto::SecureZero(padded);
            return ok;
        });
}

EncryptionDecryption::ErrorCodeEnum EncryptionDecryption::EncryptDESFile(
    KeySize keySize, const EncryptionKey* encryptionKey, const EncryptionKey* initializationVector,
    const std::string& fullFileName, bool deleteFileBeforeWriting) {
    if (!HasBytes(encryptionKey) || !HasBytes(initializationVector)) return ErrorCodeEnum::InvalidKey;
    if (VString::IsBlank(fullFileName)) return ErrorCodeEnum::InvalidFileName;
    if (!storage::Files::Exists(fullFileName)) return ErrorCodeEnum::FileDoesNotExist;
    if (!HoldsExactly(*initializationVector, kDesBlockBytes)) return ErrorCodeEnum::IVLengthNotSupported;
    if (keySize != KeySize::Bits64 || !HoldsExactly(*encryptionKey, 8))
        return ErrorCodeEnum::KeyLengthNotSupported;
    return WriteEncryptedCopy(
        fullFileName, deleteFileBeforeWriting, [&](std::span<const uint8_t> plain, Bytes& out) {
            // Takes the bytes unpadded, unlike the AES path, which pads before it calls the
            // cipher.
            return crypto::DesCbcEncrypt(BytesOf(*encryptionKey), BytesOf(*initializationVector), plain,
                                         out) == crypto::CryptoResult::Ok;
        });
}

EncryptionDecryption::ErrorCodeEnum EncryptionDecryption::EncryptTripleDESFile(
    KeySize keySize, const EncryptionKey* encryptionKey, const EncryptionKey* initializationVector,
    const std::string& fullFileName, bool deleteFileBeforeWriting) {
    if (!HasBytes(encryptionKey) || !HasBytes(initializationVector)) return ErrorCodeEnum::InvalidKey;
    if (VString::IsBlank(fullFileName)) return ErrorCodeEnum::InvalidFileName;
    if (!storage::Files::Exists(fullFileName)) return ErrorCodeEnum::FileDoesNotExist;
    // All 16 bytes are demanded although only the first 8 are used, so an 8-byte vector is
    // refused.
    if (!HoldsExactly(*initializationVector, 16)) return ErrorCodeEnum::IVLengthNotSupported;
    const EVP_CIPHER* cipher = nullptr;
    // The two-key form uses its first 8 bytes again as the third key; the 24-byte form has three
    // separate 8-byte parts.
    if (keySize == KeySize::Bits128 && HoldsExactly(*encryptionKey, 16)) {
        cipher = EVP_des_ede_cbc();
    } else if (keySize == KeySize::Bits192 && HoldsExactly(*encryptionKey, 24)) {
        cipher = EVP_des_ede3_cbc();
    } else {
        return ErrorCodeEnum::KeyLengthNotSupported;
    }
    return WriteEncryptedCopy(
        fullFileName, deleteFileBeforeWriting, [&](std::span<const uint8_t> plain, Bytes& out) {
            // OpenSSL pads to the 8-byte block here, so a 20-byte file becomes 24 bytes and a
            // 24-byte file 32.
            return EvpCbcEncrypt(cipher, BytesOf(*encryptionKey),
                                 BytesOf(*initializationVector).first(kDesBlockBytes), plain, true, out);
        });
}

}  // namespace kelv
