#pragma once
// The remembered password's verifier: what the saved session keeps so that an offline sign-in can
// check a typed password without the password itself being stored.
//
// A verifier is the text "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>": PBKDF2-HMAC-SHA256 of
// the password under the install's salt (16 random bytes made once per data folder and kept in its
// own small file), a 32-byte key. The salt and the iteration count travel in the text, so a
// verifier stays checkable if the salt file is lost or the count is raised later.
//
// Saved-session files written before verifiers hold the unsalted MD5 digest of the password (32
// lower-case hexadecimal digits) in the same slot. Such a digest is still accepted, so those users
// can sign in offline; the next successful sign-in remembers a verifier in its place.
//
// Making or checking a verifier costs one key derivation (a few hundred milliseconds by design).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class PasswordVerifier {
public:
    PasswordVerifier() = delete;

    static constexpr std::string_view kScheme = "pbkdf2-sha256";
    static constexpr uint32_t kDefaultIterations = 600'000;
    // A stored count above this is refused: a damaged or hostile file must not stall the app.
    static constexpr uint32_t kMaximumIterations = 10'000'000;
    static constexpr size_t kSaltBytes = 16;
    static constexpr size_t kKeyBytes = 32;
    static constexpr std::string_view kInstallSaltFileName = "QLMInstallSalt.qzv";

    // A verifier of the password under the install's salt; empty only when no salt can be had (the
    // system's random source failed), which no password then matches.
    static std::string Make(std::string_view password);
    static std::string Make(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations);

    // Whether the password matches what is stored: a verifier, or a legacy MD5 digest. False for
    // an empty or malformed stored text. Compares in constant time.
    static bool Matches(std::string_view stored, std::string_view password);

    // A legacy MD5 digest: exactly 32 lower-case hexadecimal digits.
    static bool IsLegacyDigest(std::string_view stored);
    static bool IsVerifier(std::string_view stored);

    // The install's salt: read from the data folder's salt file, or made and written there on first
    // use (a damaged file is replaced). Kept for the process per data folder. Empty only when the
    // random source fails; a salt that cannot be written is still used for this run.
    static std::vector<uint8_t> InstallSalt();

    // The iteration count of new verifiers. Tests lower it to stay fast.
    static void SetIterations(uint32_t iterations);
    static uint32_t GetIterations();
};

}  // namespace kelv
