/*
 * Turns a JSON settings file into a checked Settings object, writes one back, and keeps its
 * secrets out of the log. Control runs from choosing one source, through reading and JSON parsing,
 * to a member-by-member check that fills a temporary object; the caller's object is replaced only
 * when all of that succeeded. The small text checks at the top decide what a host, port, path or
 * scheme may look like, and the host check also serves as a public function. Errors name the file
 * and usually the field but not the value, because the value may be a secret. Loading from a file
 * registers the secrets with the log before the settings are handed over, whereas parsing a text
 * directly does not.
 */
#include "platform/storage/Settings.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolders.h"

namespace kelv::storage {

namespace {

using Json = nlohmann::json;

// Passed to Files::ReadText as the size cap when a settings file is loaded, 1 MiB.
constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;
// The error text in Reader::Seconds spells this number out, so both have to change together.
constexpr double kMaxTimeoutSeconds = 3600.0;

// Changes A to Z only and ignores the locale, so bytes of non-ASCII UTF-8 characters pass through
// unaltered. Hosts and schemes are stored in this form, which makes later plain comparisons
// independent of case.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Checks the form only and looks nothing up. Dotted IPv4 addresses pass too, since a label may
// consist of digits; underscores and non-ASCII letters do not.
bool IsDnsName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    // The comparison includes host.size() so that a trailing dot is refused: for "a." the next
    // start is 2, equal to the size, which gives one more, empty label.
    while (start <= host.size()) {
        const size_t dot = host.find('.', start);
        const std::string_view label =
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            const bool ok =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok) return false;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

// The five-character limit keeps the sum at 99999 or less, so it cannot overflow before the range
// check. Leading zeros are accepted ("00080" is 80), while "0" and "65536" are refused.
bool IsPort(std::string_view text) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Splits "host:port" or "[v6]:port"; the port part is empty when there is none. False when the
// text has no recognisable shape.
bool SplitHostPort(std::string_view text, std::string_view& host, std::string_view& port) {
    // The brackets stay part of the host, so callers can tell an IPv6 address by its first
    // character.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        host = text.substr(0, close + 1);
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty()) {
            port = {};
            return true;
        }
        if (rest.front() != ':') return false;
        port = rest.substr(1);
        // A colon with nothing after it is refused here and in the unbracketed case, so an empty
        // port on success means that no port was written.
        return !port.empty();
    }
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        host = text;
        port = {};
        return true;
    }
    // A second colon means an IPv6 address without brackets, where the port could not be told from
    // the last group: "::1" is refused and "[::1]" is accepted.
    if (text.find(':', colon + 1) != std::string_view::npos) return false;
    // The host may come out empty, as for ":80"; IsValidHostAndPort leaves it to IsDnsName to
    // refuse that.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    return !port.empty();
}

// The shortest address that fits is "[::]", hence the minimum of 4. The inner text is copied
// because inet_pton needs a terminated string, which a view does not give.
bool IsIpv6InBrackets(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    const std::string inner(host.substr(1, host.size() - 2));
    in6_addr address{};
    return ::inet_pton(AF_INET6, inner.c_str(), &address) == 1;
}

// The caller picks the lowest character: '!' shuts out the blank, ' ' lets it in. Bytes above 127
// fail whether char is signed (below lowest) or unsigned (above '~'). An empty text passes, so
// callers check the length themselves.
bool IsPrintableAscii(std::string_view text, char lowest) {
    for (char c : text) {
        if (c < lowest || c > '~') return false;
    }
    return true;
}

// The first character has to be a letter; digits, "+", "-" and "." are allowed only after it.
bool IsUrlScheme(std::string_view text) {
    if (text.empty()) return false;
    if (!((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Accepts a bare path that can follow a host: no query, fragment, backslash, blank or control
// character. Two dots in a row are refused wherever they stand, so "/a..b" fails as well as
// "/../b".
bool IsAddressPath(std::string_view text) {
    if (text.empty() || text.front() != '/') return false;
    if (text.find("..") != std::string_view::npos) return false;
    for (char c : text) {
        if (c <= ' ' || c > '~' || c == '?' || c == '#' || c == '\\') return false;
    }
    return true;
}

std::string ToUpperHex(std::span<const uint8_t> bytes) {
    std::string hex = crypto::ToHex(bytes);
    for (char& c : hex) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return hex;
}

// Reads one file's members. Every error names the file and the field; no error carries a value.
class Reader {
public:
    explicit Reader(const std::string& fileName) : mFile(fileName) {}

    // Keeps the first problem and ignores later ones. It returns false in either case, so a check
    // can report and leave in one statement.
    bool Fail(std::string_view field, std::string_view problem) {
        if (mError.empty()) mError = Format("Settings file [{0}]: field \"{1}\" {2}", mFile, field, problem);
        return false;
    }
    const std::string& Error() const { return mError; }

    // A text member: false (with an error) when present and not a text, or holding a NUL.
    bool Text(const Json& object, const char* member, std::string_view field, std::string& out,
              bool& present) {
        present = false;
        const auto it = object.find(member);
        // A null member counts as absent. In both cases out keeps what it held, which is how the
        // defaults of a Settings object survive.
        if (it == object.end() || it->is_null()) return true;
        if (!it->is_string()) return Fail(field, "must be a text");
        const std::string& text = it->get_ref<const std::string&>();
        if (text.find('\0') != std::string::npos) return Fail(field, "holds a NUL character");
        // An empty text counts as present, so callers that cannot accept one have to test for it.
        out = text;
        present = true;
        return true;
    }

    // On success out is null when the member is absent or null. Otherwise it points into parent,
    // so it may be used only while the parsed JSON document lives.
    bool Object(const Json& parent, const char* member, std::string_view field, const Json*& out,
                std::initializer_list<const char*> known) {
        out = nullptr;
        const auto it = parent.find(member);
        if (it == parent.end() || it->is_null()) return true;
        if (!it->is_object()) return Fail(field, "must be an object");
        WarnUnknown(*it, known, std::string(field) + ".");
        out = &*it;
        return true;
    }

    // Reads an optional host and stores it in lower case. An empty text is accepted and clears the
    // host, unlike an absent member, which leaves the old one.
    bool Host(const Json& object, const char* member, std::string_view field, std::string& out,
              bool allowPort) {
        std::string text;
        bool present = false;
        if (!Text(object, member, field, text, present)) return false;
        if (!present) return true;
        if (!text.empty()) {
            if (!IsValidHostAndPort(text))
                return Fail(field,
                            "must be a host name or address with an optional port, without a scheme or path");
            // A bracketed address contains colons without having a port, so the last character
            // decides: "[::1]" passes, while "[::1]:80" and "localhost:80" are refused.
            if (!allowPort && text.back() != ']' && text.find(':') != std::string::npos)
                return Fail(field, "must be a host without a port");
        }
        out = Lower(text);
        return true;
    }

    // The member name also serves as the field name in errors, so this fits top-level members
    // only. Zero is refused, so it cannot be used to mean "no timeout".
    bool Seconds(const Json& object, const char* member, double& out) {
        const auto it = object.find(member);
        if (it == object.end() || it->is_null()) return true;
        if (!it->is_number()) return Fail(member, "must be a number of seconds");
        const double value = it->get<double>();
        if (!std::isfinite(value) || value <= 0.0 || value > kMaxTimeoutSeconds) {
            return Fail(member, "must be above 0 and at most 3600 seconds");
        }
        out = value;
        return true;
    }

    // An unknown member is only logged and does not fail the load. The prefix gives the place of a
    // nested one, for example "hosts." before its name.
    void WarnUnknown(const Json& object, std::initializer_list<const char*> known,
                     const std::string& prefix) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* name : known) found = found || it.key() == name;
            // The member name is the file author's text, not a value; it is safe to show.
            if (!found)
                Log::Warning(
                    Format("Settings file [{0}]: unknown field \"{1}{2}\" ignored", mFile, prefix, it.key()));
        }
    }

private:
    std::string mFile;
    std::string mError;
};

// Fills s step by step, so after a failure it may hold part of the file; Parse therefore passes a
// temporary object and drops it. The order matters in two places: the hosts are read before the
// default token hosts are built from them, and the App check comes last because it looks at the
// final values.
bool ParseInto(const Json& root, const std::string& fileName, Settings& s, SettingsCheck check,
               std::string& error) {
    Reader r(fileName);
    // Passes a result through and copies the Reader's message to the caller on failure, so each
    // early return below needs only one expression.
    auto done = [&](bool ok) {
        if (!ok) error = r.Error();
        return ok;
    };
    if (!root.is_object()) {
        error = Format("Settings file [{0}]: the top level must be a JSON object", fileName);
        return false;
    }
    // A member added below has to be listed here too, otherwise it is read and still reported as
    // ignored. The same holds for the lists given to Object.
    r.WarnUnknown(root,
                  {"keyBlock", "localFilePassword", "stateFileKey", "hosts", "testSignInBridges",
                   "connectTimeoutSeconds", "responseTimeoutSeconds", "caFile", "tokenHosts",
                   "webMessageScheme", "providerCookieHosts"},
                  "");

    // Secrets.
    std::string text;
    // Both text and present are reused for several members. Since text keeps its old content when
    // a member is absent, it may be used only after present has been tested.
    bool present = false;
    if (!r.Text(root, "keyBlock", "keyBlock", text, present)) return done(false);
    if (present) {
        std::vector<uint8_t> block;
        const bool decoded = crypto::Base64Decode(text, block);
        // The Base64 form is wiped before the result is looked at, so the error returns below are
        // covered as well.
        crypto::SecureZero(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
        if (!decoded) return done(r.Fail("keyBlock", "is not valid Base64"));
        // Reached only when the member is present, so an empty or short key block is an error
        // here, while an absent one is left to the App check at the end.
        if (block.size() != Settings::kKeyBlockBytes) {
            crypto::SecureZero(block);
            return done(r.Fail("keyBlock", Format("must decode to {0} bytes", Settings::kKeyBlockBytes)));
        }
        s.mKeyBlock = std::move(block);
    }
    if (!r.Text(root, "localFilePassword", "localFilePassword", s.mLocalFilePassword, present))
        return done(false);
    // The length is tested only for a present member. A present but empty password is therefore
    // refused, whereas a missing one passes unless the App check is asked for.
    if (present && (s.mLocalFilePassword.size() != Settings::kLocalFilePasswordLength ||
                    !IsPrintableAscii(s.mLocalFilePassword, '!'))) {
        return done(r.Fail("localFilePassword", "must be 16 printable ASCII characters without blanks"));
    }
    if (!r.Text(root, "stateFileKey", "stateFileKey", s.mStateFileKey, present)) return done(false);
    // Unlike the password above, this key may contain blanks, hence ' ' as the lowest character.
    if (present && (s.mStateFileKey.size() != Settings::kStateFileKeyLength ||
                    !IsPrintableAscii(s.mStateFileKey, ' '))) {
        return done(r.Fail("stateFileKey", "must be 8 printable ASCII characters"));
    }

    // Server.
    const Json* hosts = nullptr;
    if (!r.Object(root, "hosts", "hosts", hosts, {"development", "test", "production"})) return done(false);
    if (hosts != nullptr) {
        if (!r.Host(*hosts, "development", "hosts.development", s.mDevelopmentHost, true) ||
            !r.Host(*hosts, "test", "hosts.test", s.mTestHost, true) ||
            !r.Host(*hosts, "production", "hosts.production", s.mProductionHost, true)) {
            return done(false);
        }
    }
    const Json* bridges = nullptr;
    if (!r.Object(root, "testSignInBridges", "testSignInBridges", bridges, {"sportsEngine", "teamSnap"}))
        return done(false);
    if (bridges != nullptr) {
        if (!r.Text(*bridges, "sportsEngine", "testSignInBridges.sportsEngine", text, present))
            return done(false);
        if (present) {
            if (!IsAddressPath(text))
                return done(
                    r.Fail("testSignInBridges.sportsEngine", "must be an address path starting with \"/\""));
            s.mTestSportsEngineBridgePath = text;
        }
        if (!r.Text(*bridges, "teamSnap", "testSignInBridges.teamSnap", text, present)) return done(false);
        if (present) {
            if (!IsAddressPath(text))
                return done(
                    r.Fail("testSignInBridges.teamSnap", "must be an address path starting with \"/\""));
            s.mTestTeamSnapBridgePath = text;
        }
    }
    if (!r.Seconds(root, "connectTimeoutSeconds", s.mConnectTimeoutSeconds) ||
        !r.Seconds(root, "responseTimeoutSeconds", s.mResponseTimeoutSeconds)) {
        return done(false);
    }
    if (!r.Text(root, "caFile", "caFile", text, present)) return done(false);
    if (present) {
        // A relative path is taken from the folder of the settings file, not from the working
        // directory. An empty text stays empty instead of becoming that folder.
        s.mCaFile =
            (text.empty() || text.front() == '/') ? text : Files::Join(Files::FolderOf(fileName), text);
    }

    const auto tokenHosts = root.find("tokenHosts");
    if (tokenHosts != root.end() && !tokenHosts->is_null()) {
        if (!tokenHosts->is_array()) return done(r.Fail("tokenHosts", "must be a list of hosts"));
        // A given list replaces the default completely, so an empty list leaves no token hosts at
        // all. Unlike Host, an entry may not be empty.
        s.mTokenHosts.clear();
        for (size_t i = 0; i < tokenHosts->size(); ++i) {
            const Json& entry = (*tokenHosts)[i];
            const std::string field = Format("tokenHosts[{0}]", static_cast<unsigned long long>(i));
            if (!entry.is_string()) return done(r.Fail(field, "must be a text"));
            const std::string& host = entry.get_ref<const std::string&>();
            if (!IsValidHostAndPort(host))
                return done(r.Fail(field, "must be a host name or address with an optional port"));
            s.mTokenHosts.push_back(Lower(host));
        }
    } else {
        // By default only the maker's own hosts, those of the configured environments.
        s.mTokenHosts.clear();
        // The set drops duplicates while the vector keeps the order production, development, test.
        // The hosts are already in lower case, so spelling differences do not matter, but the port
        // does: "localhost:1" and "localhost:2" are two entries.
        std::set<std::string> seen;
        for (const std::string* host : {&s.mProductionHost, &s.mDevelopmentHost, &s.mTestHost}) {
            if (!host->empty() && seen.insert(*host).second) s.mTokenHosts.push_back(*host);
        }
    }

    // Web view.
    if (!r.Text(root, "webMessageScheme", "webMessageScheme", text, present)) return done(false);
    if (present) {
        if (!IsUrlScheme(text))
            return done(r.Fail("webMessageScheme",
                               "must be an address scheme (letters, digits, \"+\", \"-\", \".\")"));
        s.mWebMessageScheme = Lower(text);
    }
    const Json* cookies = nullptr;
    if (!r.Object(root, "providerCookieHosts", "providerCookieHosts", cookies, {"teamSnap", "sportsEngine"}))
        return done(false);
    if (cookies != nullptr) {
        // Ports are refused for these two hosts, unlike for the server hosts above.
        if (!r.Host(*cookies, "teamSnap", "providerCookieHosts.teamSnap", s.mTeamSnapCookieHost, false) ||
            !r.Host(*cookies, "sportsEngine", "providerCookieHosts.sportsEngine", s.mSportsEngineCookieHost,
                    false)) {
            return done(false);
        }
    }

    // Tests the resulting values rather than the presence of members, so a value that Settings
    // starts with would count. With another check value, a file without secrets or production host
    // is accepted.
    if (check == SettingsCheck::App) {
        if (s.mKeyBlock.empty()) return done(r.Fail("keyBlock", "is missing"));
        if (s.mLocalFilePassword.empty()) return done(r.Fail("localFilePassword", "is missing"));
        if (s.mStateFileKey.empty()) return done(r.Fail("stateFileKey", "is missing"));
        if (s.mProductionHost.empty()) return done(r.Fail("hosts.production", "is missing"));
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hosts
// ---------------------------------------------------------------------------------------------

bool IsValidHostAndPort(std::string_view text) {
    // The form is split first, then each part is checked by its own rule. A host starting with a
    // bracket can only be IPv6; anything else, IPv4 included, goes through the DNS name rule.
    std::string_view host, port;
    if (!SplitHostPort(text, host, port)) return false;
    if (!port.empty() && !IsPort(port)) return false;
    if (!host.empty() && host.front() == '[') return IsIpv6InBrackets(host);
    return IsDnsName(host);
}

bool IsLoopbackHost(std::string_view hostAndPort) {
    std::string_view host, port;
    if (!SplitHostPort(hostAndPort, host, port)) return false;
    // No name is resolved: apart from "localhost", only literal addresses can match.
    if (Lower(host) == "localhost") return true;
    if (host == "[::1]") return true;
    const std::string v4(host);
    in_addr address{};
    if (::inet_pton(AF_INET, v4.c_str(), &address) != 1) return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

SettingsSources SettingsSources::Standard(std::string explicitPath, std::string generatedPath) {
    SettingsSources sources;
    sources.explicitPath = std::move(explicitPath);
    // The null test is needed because a std::string cannot be made from a null pointer. A variable
    // set to nothing gives an empty path, which Load treats as not given.
    if (const char* env = std::getenv("KELV_SETTINGS")) sources.environmentPath = env;
    const std::string config = DataFolders::ConfigPath();
    // Without a configuration folder userPath stays empty, so Load skips this source instead of
    // trying a bare file name.
    if (!config.empty()) sources.userPath = Files::Join(config, Settings::kUserFileName);
    sources.generatedPath = std::move(generatedPath);
    return sources;
}

// Leaves out untouched on failure. It neither registers secrets with the log nor wipes the input
// text; LoadFile does both around it.
SettingsLoadResult Settings::Parse(std::string_view text, const std::string& fileName, Settings& out,
                                   SettingsCheck check) {
    SettingsLoadResult result;
    result.path = fileName;
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The library's own message quotes the text it stopped at, which may be a secret.
        result.error = Format("Settings file [{0}] is not valid JSON (error near byte {1})", fileName,
                              static_cast<unsigned long long>(e.byte));
        return result;
    } catch (const std::exception&) {
        // Some library errors are not parse_error, for example the one for a number too large for
        // a double, so they need this second handler and come without a byte position.
        result.error = Format("Settings file [{0}] is not valid JSON", fileName);
        return result;
    }
    Settings parsed;
    try {
        if (!ParseInto(root, fileName, parsed, check, result.error)) return result;
    } catch (const std::exception&) {
        // The exception's own message is left out here too, since it might quote a value.
        result.error = Format("Settings file [{0}] could not be read", fileName);
        return result;
    }
    parsed.mSourcePath = fileName;
    out = std::move(parsed);
    result.ok = true;
    return result;
}

// Reads, parses, registers the secrets and only then hands the settings over. A failure at any
// step leaves out as it was.
SettingsLoadResult Settings::LoadFile(const std::string& path, Settings& out, SettingsCheck check) {
    SettingsLoadResult result;
    result.path = path;
    std::string text;
    const FileStatus read = Files::ReadText(path, text, kMaxSettingsFileBytes);
    if (!read) {
        // A missing file gets its own wording, as it usually means a wrong path; other failures
        // carry the text from Files.
        result.error = read.errorNumber == ENOENT ? Format("Settings file [{0}] does not exist", path)
                                                  : Format("Settings file cannot be read: {0}", read.error);
        return result;
    }
    Settings parsed;
    result = Parse(text, path, parsed, check);
    // Comes before the test of the result so that the file's text is wiped after a failed parse as
    // well.
    crypto::SecureZero(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    if (!result) return result;

    // Done before out is filled, so the log already knows the secrets when the caller first gets
    // them.
    parsed.RegisterSecrets();
    struct stat st {};
    // Mode 0640 or 0644 triggers the warning and 0600 does not. It never stops the load, and a
    // failing stat only skips it.
    if (parsed.HasSecrets() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        Log::Warning(
            Format("Settings file [{0}] holds secrets and can be read by group or others; "
                   "make it readable by its owner only (chmod 600)",
                   path));
    }
    out = std::move(parsed);
    return result;
}

// The first source that applies is final: if its file is missing or invalid, the error is returned
// and no later source is tried. Only the user file is tested for existence first, because it is
// optional; a path given explicitly or by the environment has to work.
SettingsLoadResult Settings::Load(const SettingsSources& sources, Settings& out, SettingsCheck check) {
    if (!sources.explicitPath.empty()) return LoadFile(sources.explicitPath, out, check);
    if (!sources.environmentPath.empty()) return LoadFile(sources.environmentPath, out, check);
    if (!sources.userPath.empty() && Files::Exists(sources.userPath))
        return LoadFile(sources.userPath, out, check);
    if (!sources.generatedPath.empty()) return LoadFile(sources.generatedPath, out, check);
    SettingsLoadResult result;
    result.error = "No settings file: give --settings FILE or set KELV_SETTINGS";
    return result;
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

bool Settings::MakeFresh(Settings& out) {
    Settings fresh;
    fresh.mKeyBlock.resize(kKeyBlockBytes);
    if (!crypto::RandomBytes(fresh.mKeyBlock)) return false;
    // Printable ASCII without the blank: 94 characters, drawn without bias by rejection.
    auto randomText = [](size_t length, std::string& text) {
        text.clear();
        while (text.size() < length) {
            uint8_t byte = 0;
            if (!crypto::RandomBytes(std::span(&byte, 1))) return false;
            // Bytes 188 to 255 are thrown away, because 188 is the largest multiple of 94 that
            // fits in a byte. Each character then comes from exactly two byte values; without
            // this, the first 68 characters would come up more often than the rest.
            if (byte >= 94 * 2) continue;
            // Byte 0 and byte 94 both give '!', and bytes 93 and 187 give '~' (33 + 93 = 126), so
            // the result passes the printable checks in ParseInto.
            text.push_back(static_cast<char>('!' + byte % 94));
        }
        return true;
    };
    if (!randomText(kLocalFilePasswordLength, fresh.mLocalFilePassword)) return false;
    if (!randomText(kStateFileKeyLength, fresh.mStateFileKey)) return false;
    out = std::move(fresh);
    return true;
}

// The member names have to match those ParseInto reads. The ordered JSON type keeps the order of
// the assignments instead of sorting by name. The text holds the secrets in readable form, so the
// caller has to wipe it, as Write does.
std::string Settings::ToJsonText() const {
    nlohmann::ordered_json root;
    root["keyBlock"] = mKeyBlock.empty() ? std::string() : crypto::Base64Encode(mKeyBlock);
    root["localFilePassword"] = mLocalFilePassword;
    root["stateFileKey"] = mStateFileKey;
    // A braced list of pairs that each start with a text becomes a JSON object, not an array of
    // arrays.
    root["hosts"] = {{"development", mDevelopmentHost}, {"test", mTestHost}, {"production", mProductionHost}};
    root["testSignInBridges"] = {{"sportsEngine", mTestSportsEngineBridgePath},
                                 {"teamSnap", mTestTeamSnapBridgePath}};
    root["connectTimeoutSeconds"] = mConnectTimeoutSeconds;
    root["responseTimeoutSeconds"] = mResponseTimeoutSeconds;
    // This is the path as resolved while loading, so a relative entry is not written back in its
    // original form.
    root["caFile"] = mCaFile;
    // Written even when the list came from the default rule. On the next load it counts as given,
    // so changing a host in the file no longer changes the token hosts.
    root["tokenHosts"] = mTokenHosts;
    root["webMessageScheme"] = mWebMessageScheme;
    root["providerCookieHosts"] = {{"teamSnap", mTeamSnapCookieHost},
                                   {"sportsEngine", mSportsEngineCookieHost}};
    return root.dump(2) + "\n";
}

FileStatus Settings::Write(const std::string& path) const {
    std::string text = ToJsonText();
    // Mode 0600 gives access to the owner only, which also keeps LoadFile from warning about the
    // file. The status is held in a variable so that the text can be wiped before returning,
    // whether or not the write worked.
    FileStatus status = Files::WriteTextAtomic(path, text, 0600);
    crypto::SecureZero(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    return status;
}

// ---------------------------------------------------------------------------------------------
// Secrets in the log
// ---------------------------------------------------------------------------------------------

bool Settings::HasSecrets() const {
    // One secret is enough; LoadFile uses this to decide whether the file's permissions matter.
    return !mKeyBlock.empty() || !mLocalFilePassword.empty() || !mStateFileKey.empty();
}

void Settings::RegisterSecrets() const {
    if (!mLocalFilePassword.empty()) Log::RegisterSecret(mLocalFilePassword);
    if (!mStateFileKey.empty()) Log::RegisterSecret(mStateFileKey);
    if (!mKeyBlock.empty()) {
        // The raw bytes would not show up in a log as such, so the key block is registered in the
        // text forms it could take: Base64, and hex in both cases.
        Log::RegisterSecret(crypto::Base64Encode(mKeyBlock));
        Log::RegisterSecret(crypto::ToHex(mKeyBlock));
        Log::RegisterSecret(ToUpperHex(mKeyBlock));
    }
}

// For a single key that does not come from the settings members, registered as hex in both cases
// and as Base64. An empty key is skipped, as there is nothing to mask.
void Settings::RegisterKeyBytesAsSecret(std::span<const uint8_t> key) {
    if (key.empty()) return;
    Log::RegisterSecret(crypto::ToHex(key));
    Log::RegisterSecret(ToUpperHex(key));
    // Without its "=" padding, so that unpadded Base64 of the key is masked too.
    std::string base64 = crypto::Base64Encode(key);
    while (!base64.empty() && base64.back() == '=') base64.pop_back();
    // A 16-byte key gives 24 Base64 characters ending in "==", so the 22 before them are
    // registered, and they also occur in the padded form.
    Log::RegisterSecret(base64);
}

}  // namespace kelv::storage
