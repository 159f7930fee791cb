#pragma once
// The app's settings: the JSON file that holds every key, password and host the app would
// otherwise carry built in, plus the server time-outs and the web view's site settings. Read once
// at start; the bundle packer reads the same file.
//
// Errors name the file and the field, never a value: a secret that is malformed must not reach the
// log through its own error. Once loaded, every secret is registered with Log::RegisterSecret.
//
// JSON layout (every member optional unless the check says otherwise):
//   keyBlock            Base64 of the 2,048-byte key block the resident keys are cut from
//   localFilePassword   16 printable ASCII characters: the password of the save/load layer's files
//   stateFileKey        8 printable ASCII characters: the state file's DES key and vector
//   hosts               { "development", "test", "production" }: host or host:port, no scheme
//   testSignInBridges   { "sportsEngine", "teamSnap" }: the test environment's bridge paths
//   connectTimeoutSeconds, responseTimeoutSeconds   numbers, above 0 and at most 3600 (20 by default)
//   caFile              PEM file the server's certificate must chain to; relative to the settings
//                       file's folder; empty: the system's CA store
//   tokenHosts          hosts (with optional ports) that may receive the session token; by default
//                       the configured environment hosts
//   webMessageScheme    the address scheme of page-to-app messages of the web view
//   providerCookieHosts { "teamSnap", "sportsEngine" }: the hosts whose sign-in cookies are reset

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/Files.h"

namespace kelv::storage {

// What a file must hold to be accepted.
enum class SettingsCheck {
    App,      // the three secrets and the production host must be present (the app)
    Present,  // only what is present is checked (tools that need a part of the file)
};

struct SettingsLoadResult {
    bool ok = false;
    std::string path;   // the file that was read, or tried
    std::string error;  // names the file and the field; never a value

    explicit operator bool() const { return ok; }
};

// Where settings may come from, in the order they are tried (ARCHITECTURE.md: --settings, then
// $KELV_SETTINGS, then the user's config folder, then the file the build generated). A named
// explicit or environment file must exist; the user's file is skipped when it does not.
struct SettingsSources {
    std::string explicitPath;
    std::string environmentPath;
    std::string userPath;
    std::string generatedPath;

    // The explicit path and the build's file from the caller; $KELV_SETTINGS from the
    // environment; the user's file as DataFolders::ConfigPath() + "/settings.json".
    static SettingsSources Standard(std::string explicitPath, std::string generatedPath);
};

class Settings {
public:
    static constexpr size_t kKeyBlockBytes = 2048;
    static constexpr size_t kLocalFilePasswordLength = 16;
    static constexpr size_t kStateFileKeyLength = 8;
    static constexpr double kDefaultTimeoutSeconds = 20.0;
    static constexpr const char* kDefaultWebMessageScheme = "kelvsports";
    static constexpr const char* kUserFileName = "settings.json";

    // --- Secrets ---------------------------------------------------------------------------
    std::vector<uint8_t> mKeyBlock;  // empty, or kKeyBlockBytes
    std::string mLocalFilePassword;  // empty, or kLocalFilePasswordLength printable ASCII
    std::string mStateFileKey;       // empty, or kStateFileKeyLength printable ASCII

    // --- Server ----------------------------------------------------------------------------
    std::string mDevelopmentHost;  // "host" or "host:port"; empty when not configured
    std::string mTestHost;
    std::string mProductionHost;
    std::string mTestSportsEngineBridgePath = "/app/app/sportsengineauth.php";
    std::string mTestTeamSnapBridgePath = "/app/app/teamsnapauth.php";
    double mConnectTimeoutSeconds = kDefaultTimeoutSeconds;
    double mResponseTimeoutSeconds = kDefaultTimeoutSeconds;
    std::string mCaFile;                   // absolute after a load, or empty
    std::vector<std::string> mTokenHosts;  // lower case

    // --- Web view --------------------------------------------------------------------------
    std::string mWebMessageScheme = kDefaultWebMessageScheme;  // lower case
    std::string mTeamSnapCookieHost;
    std::string mSportsEngineCookieHost;

    std::string mSourcePath;  // the file these settings came from

    // --- Loading ---------------------------------------------------------------------------

    // Tries the sources in order and parses the first file found. On success the secrets are
    // registered with the log, and a file holding secrets that group or others may read draws a
    // warning. On failure `out` is left as it was.
    static SettingsLoadResult Load(const SettingsSources& sources, Settings& out,
                                   SettingsCheck check = SettingsCheck::App);
    static SettingsLoadResult LoadFile(const std::string& path, Settings& out,
                                       SettingsCheck check = SettingsCheck::App);
    // Parses a file's text; `fileName` only names the file in errors and resolves a relative CA
    // file. Registers nothing.
    static SettingsLoadResult Parse(std::string_view text, const std::string& fileName, Settings& out,
                                    SettingsCheck check = SettingsCheck::App);

    // --- Writing ---------------------------------------------------------------------------

    // Defaults with fresh random secrets (settings-gen). False when the random source fails.
    static bool MakeFresh(Settings& out);
    // The JSON text of these settings, members in the order of the layout above.
    std::string ToJsonText() const;
    // Writes the JSON text atomically with mode 0600.
    FileStatus Write(const std::string& path) const;

    // --- Secrets in the log ----------------------------------------------------------------

    bool HasSecrets() const;
    // Registers the password, the state-file key and the key block (Base64 and hex) with the log.
    void RegisterSecrets() const;
    // Registers key bytes cut from the block (hex in both cases, and Base64), for the key table.
    static void RegisterKeyBytesAsSecret(std::span<const uint8_t> key);
};

// "host" or "host:port": a DNS name, an IPv4 address or a bracketed IPv6 address, and a port
// from 1 to 65535. No scheme, user, path or blank.
bool IsValidHostAndPort(std::string_view text);
// True for "localhost", 127.0.0.0/8 and [::1], with or without a port.
bool IsLoopbackHost(std::string_view hostAndPort);

}  // namespace kelv::storage
