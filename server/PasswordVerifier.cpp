/*
 * Turns a password into a text that can be stored and later checked without keeping the password.
 * Make derives a key with the installation's salt and the current iteration count, and writes both
 * into the text. Matches reads them back from the text, so a later change of salt or count does
 * not invalidate what was stored before; it also accepts plain MD5 digests. The salt cache,
 * guarded by a mutex, and the atomic iteration count are the state shared between threads.
 */
#include "server/PasswordVerifier.h"

#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/storage/SaveFile.h"
#include "server/LocalSaveFile.h"

#include <array>
#include <atomic>
#include <charconv>
#include <map>
#include <mutex>

namespace kelv {

namespace {

constexpr int32_t kSaltFileVersion = 1;
// Atomic, as one thread may set it while another makes a verifier. It applies to verifiers made
// afterwards.
std::atomic<uint32_t> gIterations{PasswordVerifier::kDefaultIterations};

// An empty text passes, so callers check the length themselves. Upper case is refused, which
// leaves one spelling per key; keys are compared as text.
bool IsLowerHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Two digits make one byte: "0aff" gives 10 and 255. An empty text succeeds with no bytes, so
// Parse checks the salt size afterwards.
bool FromHex(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0 || !IsLowerHex(text)) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t byte = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        if (error != std::errc() || end != text.data() + i + 2) return false;
        out.push_back(byte);
    }
    return true;
}

// Equal lengths and contents, in time that depends only on the lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // OR keeps any differing bit, so later equal characters cannot clear it. Returning at the
        // first mismatch would make the time depend on the contents.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// The salt is held as bytes because the derivation takes bytes; the key stays in hex because
// DeriveHex returns hex.
struct ParsedVerifier {
    uint32_t iterations = 0;
    std::vector<uint8_t> salt;
    std::string keyHex;
};

// "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>", nothing else.
bool Parse(std::string_view stored, ParsedVerifier& out) {
    std::array<std::string_view, 4> parts;
    size_t start = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The first three parts end at a '$' and the last takes the rest. Too few separators fail
        // here; with one too many, as in "a$b$c$d$e", the last part is "d$e" and the next check
        // refuses it.
        const size_t end = i + 1 < parts.size() ? stored.find('$', start) : stored.size();
        if (end == std::string_view::npos) return false;
        parts[i] = stored.substr(start, end - start);
        start = end + 1;
    }
    if (parts[0] != PasswordVerifier::kScheme || parts[3].find('$') != std::string_view::npos) return false;
    uint32_t iterations = 0;
    auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // from_chars stops at the first character that is not a digit, so the end test is what refuses
    // "1000x". An empty or overflowing number sets the error. The upper limit bounds the work a
    // stored text can ask for.
    if (error != std::errc() || end != parts[1].data() + parts[1].size() || iterations == 0 ||
        iterations > PasswordVerifier::kMaximumIterations) {
        return false;
    }
    if (!FromHex(parts[2], out.salt) || out.salt.size() != PasswordVerifier::kSaltBytes) return false;
    if (parts[3].size() != PasswordVerifier::kKeyBytes * 2 || !IsLowerHex(parts[3])) return false;
    out.iterations = iterations;
    out.keyHex = std::string(parts[3]);
    return true;
}

// An empty result means that the derivation failed. The raw key bytes are wiped once the hex text
// exists.
std::string DeriveHex(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations) {
    std::array<uint8_t, PasswordVerifier::kKeyBytes> key{};
    if (!crypto::DeriveKey(password, salt, static_cast<int>(iterations), key)) return {};
    std::string hex = crypto::ToHex(key);
    crypto::SecureZero(key);
    return hex;
}

// Keyed by file path, so a salt read for one location is not reused for another.
struct SaltCache {
    std::mutex lock;
    std::map<std::string, std::vector<uint8_t>> byPath;
};

SaltCache& Salts() {
    static SaltCache cache;
    return cache;
}

// Reads in the order InstallSalt writes: version, then bytes. A missing file, another version and
// a wrong size all give false, and salt is left untouched.
bool ReadSalt(const LocalSaveFile& file, std::vector<uint8_t>& salt) {
    storage::SaveFileReader reader(file.mOptions);
    if (reader.Open(file.mPath) != storage::SaveFileResult::Ok) return false;
    int32_t version = 0;
    storage::Bytes bytes;
    if (!reader.ReadInt32(version) || version != kSaltFileVersion || !reader.ReadBytes(bytes) ||
        bytes.size() != PasswordVerifier::kSaltBytes) {
        return false;
    }
    salt.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

void PasswordVerifier::SetIterations(uint32_t iterations) {
    // A value out of range is ignored and the previous count stays.
    if (iterations >= 1 && iterations <= kMaximumIterations) gIterations = iterations;
}

uint32_t PasswordVerifier::GetIterations() { return gIterations; }

std::vector<uint8_t> PasswordVerifier::InstallSalt() {
    // The salt is not a secret: a plain file is enough, and it keeps the salt readable whatever
    // becomes of the local-file password.
    const LocalSaveFile file = LocalSaveFile::LocatePlain(kInstallSaltFileName);
    SaltCache& cache = Salts();
    // Held through reading, generating and saving, so that two threads cannot each create a
    // different salt for the same file.
    std::lock_guard lock(cache.lock);
    if (auto found = cache.byPath.find(file.mPath); found != cache.byPath.end()) return found->second;

    std::vector<uint8_t> salt;
    if (!ReadSalt(file, salt)) {
        // A missing file is normal on first use and gives no warning. Verifiers made with a lost
        // salt still match, as they carry their own copy.
        if (storage::SaveFile::Exists(file.mPath)) {
            Log::Warning("PasswordVerifier.InstallSalt: the salt file is damaged; a new salt replaces it");
        }
        salt.assign(kSaltBytes, 0);
        // Nothing is cached on this failure, so the next call tries again.
        if (!crypto::RandomBytes(salt)) return {};
        storage::SaveFileWriter writer(file.mOptions);
        writer.WriteInt32(kSaltFileVersion);
        writer.WriteBytes(salt);
        if (writer.Save(file.mPath) != storage::SaveFileResult::Ok) {
            Log::Error(Format("PasswordVerifier.InstallSalt: Writer write error [{0}]", writer.ErrorText()));
        }
    }
    // The salt is kept even when saving failed, so calls in this run agree on one salt.
    cache.byPath[file.mPath] = salt;
    return salt;
}

std::string PasswordVerifier::Make(std::string_view password) {
    const std::vector<uint8_t> salt = InstallSalt();
    if (salt.size() != kSaltBytes) return {};
    return Make(password, salt, GetIterations());
}

std::string PasswordVerifier::Make(std::string_view password, std::span<const uint8_t> salt,
                                   uint32_t iterations) {
    // These are the limits Parse applies, so a text made here can be read back.
    if (salt.size() != kSaltBytes || iterations == 0 || iterations > kMaximumIterations) return {};
    const std::string key = DeriveHex(password, salt, iterations);
    if (key.empty()) return {};
    // With 1000 iterations the text begins "pbkdf2-sha256$1000$", followed by the salt and key in
    // hex.
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + crypto::ToHex(salt) + "$" + key;
}

bool PasswordVerifier::IsLegacyDigest(std::string_view stored) {
    // An MD5 digest is 16 bytes, hence 32 hex digits. A verifier contains '$', so the two forms
    // cannot be confused.
    return stored.size() == 32 && IsLowerHex(stored);
}

bool PasswordVerifier::IsVerifier(std::string_view stored) {
    ParsedVerifier parsed;
    return Parse(stored, parsed);
}

bool PasswordVerifier::Matches(std::string_view stored, std::string_view password) {
    if (IsLegacyDigest(stored)) return ConstantTimeEquals(crypto::Md5Hex(password), stored);
    ParsedVerifier parsed;
    if (!Parse(stored, parsed)) return false;
    // Uses the salt and count from the stored text, not the installation's current ones; a
    // different value of either would give a different key.
    const std::string key = DeriveHex(password, parsed.salt, parsed.iterations);
    // An empty key means a failed derivation and counts as no match.
    return !key.empty() && ConstantTimeEquals(key, parsed.keyHex);
}

}  // namespace kelv
