/*
 * Runs ciphers, digests and key derivation through OpenSSL, takes random bytes from the kernel,
 * and codes hex and Base64 by hand. The CBC functions check key, IV and input sizes and then share
 * RunCbc; the AES ones do their own ISO 10126 padding around it, while DES leaves PKCS #7 to
 * OpenSSL. The GCM pair shares its argument check and set-up, and keeps the tag behind the cipher
 * text. Cipher objects are fetched on first use and kept. The encrypt, decrypt and decode
 * functions clear their output first and leave it empty on failure.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <sys/random.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>

namespace kelv::crypto {

namespace {

constexpr size_t kAesBlock = 16;
constexpr size_t kDesBlock = 8;
constexpr size_t kGcmTag = 16;

// Frees the context on each return path, which also clears the key material inside it.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// EVP lengths are int: refuse inputs that would not fit rather than truncate them.
bool FitsInt(size_t n) { return n <= static_cast<size_t>(INT32_MAX) - 64; }

// Fetched once: an implicit fetch on every call costs a provider look-up per file.
const EVP_CIPHER* Aes128Cbc() {
    // A failed fetch is kept too: the pointer then stays null for the whole run, and the AES-CBC
    // functions return Unavailable.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

const EVP_CIPHER* Aes256Gcm() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return cipher;
}

// Single DES lives only in OpenSSL's legacy provider. Loading that provider into the default
// library context would switch off the implicit default provider for the whole process, so it
// goes into a context of its own that nothing else uses. Never freed: OpenSSL's exit handler
// tears providers down, and freeing after it would touch released state.
struct DesProvider {
    OSSL_LIB_CTX* ctx = nullptr;
    EVP_CIPHER* cipher = nullptr;
};

const DesProvider& Des() {
    // A local static is initialised once even when threads race here. A failure is kept as well,
    // so DesAvailable gives the same answer for the whole run.
    static const DesProvider provider = [] {
        DesProvider p;
        p.ctx = OSSL_LIB_CTX_new();
        if (p.ctx == nullptr) return p;
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(p.ctx, "legacy");
        OSSL_PROVIDER* base = OSSL_PROVIDER_load(p.ctx, "default");
        // When either provider fails to load, cipher stays null and the DES functions return
        // Unavailable.
        if (legacy != nullptr && base != nullptr) {
            p.cipher = EVP_CIPHER_fetch(p.ctx, "DES-CBC", nullptr);
        }
        return p;
    }();
    return provider;
}

// Runs one whole buffer through a block cipher in CBC mode into `out`, reusing its capacity (a
// fresh 1 MB allocation per file costs more than the cipher). `pad` selects OpenSSL's PKCS #7
// padding; without it the input must be whole blocks. On failure `out` is wiped and empty.
CryptoResult RunCbcInto(const EVP_CIPHER* cipher, bool encrypt, bool pad, std::span<const uint8_t> key,
                        std::span<const uint8_t> iv, std::span<const uint8_t> in, size_t block, Bytes& out) {
    out.clear();
    if (!FitsInt(in.size())) return CryptoResult::BadInput;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return CryptoResult::Failed;
    // Only pointers are passed, no lengths: the callers must have checked the sizes of key and IV.
    if (EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1) {
        return CryptoResult::Failed;
    }
    // OpenSSL pads by default, so this has to be switched off before any data goes in when the
    // caller pads by itself.
    EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
    // A padded encryption grows by at most one block: 16 bytes under DES become 24. The excess is
    // cut off at the end.
    out.resize(in.size() + block);
    // The wipe has to come before clear(), since SecureZero covers only size() bytes and would
    // find none afterwards.
    auto fail = [&](CryptoResult result) {
        SecureZero(out);
        out.clear();
        return result;
    };
    int written = 0;
    if (!in.empty() &&
        EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1) {
        return fail(CryptoResult::Failed);
    }
    int final = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final) != 1) {
        // With padding on, a failed final block on decryption is a bad pad.
        return fail((pad && !encrypt) ? CryptoResult::BadPadding : CryptoResult::Failed);
    }
    out.resize(static_cast<size_t>(written + final));
    return CryptoResult::Ok;
}

// The same, safe when the caller passes one buffer as input and output.
CryptoResult RunCbc(const EVP_CIPHER* cipher, bool encrypt, bool pad, std::span<const uint8_t> key,
                    std::span<const uint8_t> iv, std::span<const uint8_t> in, size_t block, Bytes& out) {
    // std::less orders pointers into unrelated buffers, where a plain < gives no dependable
    // result.
    const std::less<const uint8_t*> before;
    // Tests against capacity(), not size(), because the public functions clear out before they get
    // here. The resize in RunCbcInto would overwrite an input that lies in that storage.
    const bool aliased = !in.empty() && out.capacity() > 0 && !before(in.data(), out.data()) &&
                         before(in.data(), out.data() + out.capacity());
    if (!aliased) return RunCbcInto(cipher, encrypt, pad, key, iv, in, block, out);
    Bytes own;
    const CryptoResult result = RunCbcInto(cipher, encrypt, pad, key, iv, in, block, own);
    out = std::move(own);
    return result;
}

}  // namespace

const char* CryptoResultName(CryptoResult result) {
    switch (result) {
        case CryptoResult::Ok:
            return "Ok";
        case CryptoResult::BadKeyLength:
            return "BadKeyLength";
        case CryptoResult::BadIvLength:
            return "BadIvLength";
        case CryptoResult::BadInput:
            return "BadInput";
        case CryptoResult::BadPadding:
            return "BadPadding";
        case CryptoResult::Unavailable:
            return "Unavailable";
        case CryptoResult::Failed:
            return "Failed";
    }
    return "Unknown";
}

// ---------------------------------------------------------------------------------------------
// AES-128-CBC, ISO 10126 padding
// ---------------------------------------------------------------------------------------------

CryptoResult AesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> plain, Bytes& out) {
    out.clear();
    if (key.size() != 16) return CryptoResult::BadKeyLength;
    if (iv.size() != kAesBlock) return CryptoResult::BadIvLength;
    if (Aes128Cbc() == nullptr) return CryptoResult::Unavailable;
    if (!FitsInt(plain.size())) return CryptoResult::BadInput;

    // Always at least one pad byte, so a block-aligned input gets a whole block of padding.
    const size_t padLength = kAesBlock - plain.size() % kAesBlock;
    // 20 bytes get 16 - 4 = 12 pad bytes and make 32; 16 bytes get 16 and also make 32.
    Bytes padded(plain.size() + padLength);
    std::copy(plain.begin(), plain.end(), padded.begin());
    std::span<uint8_t> pad(padded.data() + plain.size(), padLength);
    // Random bytes fill all but the last place. With a pad of 1 this span is empty and RandomBytes
    // succeeds at once.
    if (!RandomBytes(pad.first(padLength - 1))) {
        SecureZero(padded);
        return CryptoResult::Failed;
    }
    pad.back() = static_cast<uint8_t>(padLength);

    // OpenSSL's padding is off because the buffer already carries its own and is whole blocks.
    const CryptoResult result = RunCbc(Aes128Cbc(), true, false, key, iv, padded, kAesBlock, out);
    // The padded copy holds the plain text, so it is wiped whether or not the encryption worked.
    SecureZero(padded);
    return result;
}

// Undoes AesCbcEncrypt: decrypts without OpenSSL's padding check, which expects PKCS #7, then
// reads the pad length from the last byte. Ok means that this length is possible, not that the key
// was right; CBC has no integrity check.
CryptoResult AesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> cipher, Bytes& out) {
    out.clear();
    if (key.size() != 16) return CryptoResult::BadKeyLength;
    if (iv.size() != kAesBlock) return CryptoResult::BadIvLength;
    // Encryption yields at least one block, so empty input is refused; that also keeps out.back()
    // below valid.
    if (cipher.empty() || cipher.size() % kAesBlock != 0) return CryptoResult::BadInput;
    if (Aes128Cbc() == nullptr) return CryptoResult::Unavailable;

    const CryptoResult result = RunCbc(Aes128Cbc(), false, false, key, iv, cipher, kAesBlock, out);
    if (result != CryptoResult::Ok) return result;
    // ISO 10126 fixes only the last byte; the pad bytes before it are random and not checked.
    const uint8_t padLength = out.back();
    // A pad is 1 to 16 bytes long, so the cut below cannot exceed the output, which is at least 16
    // bytes. A 32-byte output that ends in 12 leaves 20.
    if (padLength == 0 || padLength > kAesBlock) {
        SecureZero(out);
        out.clear();
        return CryptoResult::BadPadding;
    }
    out.resize(out.size() - padLength);
    return CryptoResult::Ok;
}

// ---------------------------------------------------------------------------------------------
// DES-CBC, PKCS #7
// ---------------------------------------------------------------------------------------------

bool DesAvailable() { return Des().cipher != nullptr; }

// OpenSSL adds the padding, so the plain text need not be whole blocks: 5 bytes become 8, and 8
// become 16.
CryptoResult DesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> plain, Bytes& out) {
    out.clear();
    if (key.size() != 8) return CryptoResult::BadKeyLength;
    if (iv.size() != kDesBlock) return CryptoResult::BadIvLength;
    if (!DesAvailable()) return CryptoResult::Unavailable;
    return RunCbc(Des().cipher, true, true, key, iv, plain, kDesBlock, out);
}

// OpenSSL checks and removes the padding; a pad that does not fit comes back as BadPadding with
// out wiped.
CryptoResult DesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                           std::span<const uint8_t> cipher, Bytes& out) {
    out.clear();
    if (key.size() != 8) return CryptoResult::BadKeyLength;
    if (iv.size() != kDesBlock) return CryptoResult::BadIvLength;
    if (cipher.empty() || cipher.size() % kDesBlock != 0) return CryptoResult::BadInput;
    if (!DesAvailable()) return CryptoResult::Unavailable;
    return RunCbc(Des().cipher, false, true, key, iv, cipher, kDesBlock, out);
}

// ---------------------------------------------------------------------------------------------
// Digests, encodings, random
// ---------------------------------------------------------------------------------------------

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data) {
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

// Hashes the bytes of the view as they stand, without a terminating NUL, and gives 32 lower-case
// hex digits.
std::string Md5Hex(std::string_view text) {
    return ToHex(Md5(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
}

std::array<uint8_t, 32> Sha256(std::span<const uint8_t> data) {
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    std::array<uint8_t, 32> mac{};
    size_t length = 0;
    // The first null selects OpenSSL's default library context. The result is the raw 32 bytes,
    // not hex.
    EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(), data.data(), data.size(),
              mac.data(), mac.size(), &length);
    return mac;
}

std::string ToHex(std::span<const uint8_t> data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 2);
    for (uint8_t b : data) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

namespace {
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives 0 to 63, or -1 for a character outside the alphabet, such as a blank or a line break.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64Encode(std::span<const uint8_t> data) {
    std::string text;
    text.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes make 24 bits, which are read off as four 6-bit indexes from the top.
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        text.push_back(kBase64Alphabet[(v >> 18) & 63]);
        text.push_back(kBase64Alphabet[(v >> 12) & 63]);
        text.push_back(kBase64Alphabet[(v >> 6) & 63]);
        text.push_back(kBase64Alphabet[v & 63]);
    }
    const size_t rest = data.size() - i;
    if (rest > 0) {
        // A lone 0x4D gives v = 0x4D0000, whose top two indexes are 19 and 16: "TQ==". The unused
        // low bits are zero, as Base64Decode demands.
        uint32_t v = uint32_t{data[i]} << 16;
        if (rest == 2) v |= uint32_t{data[i + 1]} << 8;
        text.push_back(kBase64Alphabet[(v >> 18) & 63]);
        text.push_back(kBase64Alphabet[(v >> 12) & 63]);
        text.push_back(rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

bool Base64Decode(std::string_view text, Bytes& out) {
    out.clear();
    // Padding is required, so "TQ" is refused. Empty text passes and decodes to no bytes.
    if (text.size() % 4 != 0) return false;
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=') {
                // Padding only in the last quantum, only in its last two places, and only trailing.
                if (!last || k < 2) return false;
                ++padding;
                v[k] = 0;
            } else {
                // A letter after '=' in the same group, as in "TQ=A", is refused.
                if (padding > 0) return false;
                v[k] = Base64Value(c);
                if (v[k] < 0) return false;
            }
        }
        const uint32_t triple =
            (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        // The bits below the last encoded byte must be zero, so that each byte string has
        // exactly one accepted encoding.
        if (padding == 2 && (triple & 0xFFFF) != 0) return false;
        // "TWE=" gives 0x4D6100 and passes; "TWF=" gives 0x4D6140, whose low byte is not zero, and
        // is refused.
        if (padding == 1 && (triple & 0xFF) != 0) return false;
        bytes.push_back(static_cast<uint8_t>(triple >> 16));
        if (padding < 2) bytes.push_back(static_cast<uint8_t>(triple >> 8));
        if (padding < 1) bytes.push_back(static_cast<uint8_t>(triple));
    }
    out = std::move(bytes);
    return true;
}

bool RandomBytes(std::span<uint8_t> out) {
    size_t filled = 0;
    while (filled < out.size()) {
        // One call may deliver fewer bytes than asked, so the loop goes on from filled. A signal
        // that interrupts the call is no failure and leads to another try.
        const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<size_t>(n);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Key derivation and authenticated encryption
// ---------------------------------------------------------------------------------------------

bool DeriveKey(std::string_view password, std::span<const uint8_t> salt, int iterations,
               std::span<uint8_t> keyOut) {
    if (iterations < 1 || keyOut.empty() || !FitsInt(password.size()) || !FitsInt(salt.size()) ||
        !FitsInt(keyOut.size())) {
        return false;
    }
    // PBKDF2 with HMAC-SHA-256 fills the whole of keyOut, so the span's size sets the key length.
    // Password, salt and iteration count must all be the same to get the same key again.
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(keyOut.size()), keyOut.data()) == 1;
}

namespace {
// Prepares a context for either direction up to the point where data can go in. The sizes must
// have passed GcmArgumentsValid, since the key reaches OpenSSL as a bare pointer.
bool GcmSetUp(EVP_CIPHER_CTX* ctx, bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> nonce,
              std::span<const uint8_t> aad) {
    const EVP_CIPHER* cipher = Aes256Gcm();
    if (cipher == nullptr) return false;
    size_t ivLength = nonce.size();
    OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_AEAD_IVLEN, &ivLength),
                           OSSL_PARAM_END};
    // Chooses the cipher and the nonce length first; key and nonce follow in a second call, which
    // reads the nonce with the length set by then.
    if (EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, encrypt ? 1 : 0, params) != 1) return false;
    if (EVP_CipherInit_ex2(ctx, nullptr, key.data(), nonce.data(), encrypt ? 1 : 0, nullptr) != 1)
        return false;
    int unused = 0;
    // A null output marks these bytes as associated data: the tag covers them, but they are
    // neither encrypted nor put out. They must come before the data.
    if (!aad.empty() &&
        EVP_CipherUpdate(ctx, nullptr, &unused, aad.data(), static_cast<int>(aad.size())) != 1) {
        return false;
    }
    return true;
}

bool GcmArgumentsValid(std::span<const uint8_t> key, std::span<const uint8_t> nonce,
                       std::span<const uint8_t> aad, size_t dataSize) {
    return key.size() == 32 && nonce.size() == 12 && FitsInt(aad.size()) && FitsInt(dataSize);
}
}  // namespace

// Gives cipher text of the plain text's length followed by the 16-byte tag, so 100 bytes become
// 116. The nonce is not stored in out: the caller must keep it for decryption, and must not use it
// twice with one key.
bool AesGcmEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> nonce, std::span<const uint8_t> aad,
                   std::span<const uint8_t> plain, Bytes& out) {
    out.clear();
    if (!GcmArgumentsValid(key, nonce, aad, plain.size())) return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !GcmSetUp(ctx.get(), true, key, nonce, aad)) return false;
    Bytes buffer(plain.size() + kGcmTag);
    int written = 0;
    if (!plain.empty() && EVP_CipherUpdate(ctx.get(), buffer.data(), &written, plain.data(),
                                           static_cast<int>(plain.size())) != 1) {
        return false;
    }
    int final = 0;
    if (EVP_CipherFinal_ex(ctx.get(), buffer.data() + written, &final) != 1) return false;
    const size_t cipherLength = static_cast<size_t>(written + final);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kGcmTag, buffer.data() + cipherLength) != 1) {
        return false;
    }
    buffer.resize(cipherLength + kGcmTag);
    out = std::move(buffer);
    return true;
}

// Takes the layout AesGcmEncrypt writes. Key, nonce and associated data must all equal those used
// there, or the tag does not match and the result is false.
bool AesGcmDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> nonce, std::span<const uint8_t> aad,
                   std::span<const uint8_t> cipherAndTag, Bytes& out) {
    out.clear();
    if (cipherAndTag.size() < kGcmTag || !GcmArgumentsValid(key, nonce, aad, cipherAndTag.size()))
        return false;
    // Exactly 16 bytes are a bare tag, which stands for empty plain text.
    const auto cipher = cipherAndTag.first(cipherAndTag.size() - kGcmTag);
    Bytes tag(cipherAndTag.end() - kGcmTag, cipherAndTag.end());
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !GcmSetUp(ctx.get(), false, key, nonce, aad)) return false;
    Bytes buffer(cipher.size() + kGcmTag);
    int written = 0;
    if (!cipher.empty() && EVP_CipherUpdate(ctx.get(), buffer.data(), &written, cipher.data(),
                                            static_cast<int>(cipher.size())) != 1) {
        return false;
    }
    // Must come before the final call, which compares this tag with the computed one.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kGcmTag, tag.data()) != 1) return false;
    int final = 0;
    // Nothing decrypted is handed out unless the tag matches.
    if (EVP_CipherFinal_ex(ctx.get(), buffer.data() + written, &final) != 1) {
        SecureZero(buffer);
        return false;
    }
    buffer.resize(static_cast<size_t>(written + final));
    out = std::move(buffer);
    return true;
}

// OPENSSL_cleanse is not optimised away, as a plain fill of a buffer about to be freed may be. The
// buffer keeps its size.
void SecureZero(std::span<uint8_t> data) {
    if (!data.empty()) OPENSSL_cleanse(data.data(), data.size());
}

}  // namespace kelv::crypto
