#pragma once
// The app's cryptographic primitives, on OpenSSL 3. Every function reports failure by its result;
// none throws. Key bytes are never logged or copied into texts by anything here. An output buffer
// is empty after a failure, and may be the input's own buffer.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::crypto {

using Bytes = std::vector<uint8_t>;

enum class CryptoResult {
    Ok = 0,
    BadKeyLength,   // the cipher's key length is fixed: 16 bytes for AES-128, 8 for DES
    BadIvLength,    // 16 bytes for AES, 8 for DES
    BadInput,       // cipher text not a whole number of blocks, or empty where a block is needed
    BadPadding,     // the last block does not end in a valid pad length
    Unavailable,    // the cipher could not be had (single DES needs OpenSSL's legacy provider)
    Failed,         // OpenSSL reported an error
};

const char* CryptoResultName(CryptoResult result);

// AES-128-CBC with ISO 10126 padding: random pad bytes, the last byte the pad length (1 to 16; a
// whole block of padding when the input is block-aligned).
CryptoResult AesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> plain, Bytes& out);
// Accepts any pad length 1..16 in the last byte and ignores the pad bytes themselves.
CryptoResult AesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> cipher, Bytes& out);

// Single DES in CBC mode with PKCS #7 padding (the state file's cipher). Loaded from OpenSSL's
// legacy provider into a private library context, never into the default one.
CryptoResult DesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> plain, Bytes& out);
CryptoResult DesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> cipher, Bytes& out);
bool DesAvailable();

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data);
// The MD5 of the text's bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);
std::string ToHex(std::span<const uint8_t> data);  // lower case

std::string Base64Encode(std::span<const uint8_t> data);
// Strict: refuses characters outside the alphabet, bad padding and a length not a multiple of 4.
bool Base64Decode(std::string_view text, Bytes& out);

// Fills the buffer from the operating system's secure random source.
bool RandomBytes(std::span<uint8_t> out);

// Password-based key derivation for the save/load file layer (PBKDF2-HMAC-SHA256).
bool DeriveKey(std::string_view password, std::span<const uint8_t> salt, int iterations,
               std::span<uint8_t> keyOut);
// AES-256-GCM: out = cipher text followed by the 16-byte tag. Decrypt fails on any tag mismatch.
bool AesGcmEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> nonce, std::span<const uint8_t> aad,
                   std::span<const uint8_t> plain, Bytes& out);
bool AesGcmDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> nonce, std::span<const uint8_t> aad,
                   std::span<const uint8_t> cipherAndTag, Bytes& out);

// Overwrites a buffer so that key material does not linger.
void SecureZero(std::span<uint8_t> data);

// SHA-256 and HMAC-SHA256, used by the save/load file layer for its checksums and key checks.
std::array<uint8_t, 32> Sha256(std::span<const uint8_t> data);
std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data);

}  // namespace kelv::crypto
