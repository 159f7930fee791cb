/*
 * Chooses the server addresses for the current mode and checks the hosts and the sign-in bridge
 * path before they are stored. Each address getter hands three functions to Build, which reads the
 * mode, calls the matching one and puts the scheme in front. SetHosts runs its three texts through
 * ParseHost and SetTestBridgePath uses IsBridgePath; both pass accepted values on to
 * CommunicationConstants. The mode is an atomic shared by all callers.
 */
#include "core/URIManager.h"

#include "core/GoLiveAndDebuggingConstants.h"
#include "core/VString.h"
#include "platform/log/Log.h"

#include <cctype>

namespace kelv {

static_assert(GoLiveAndDebuggingConstants::UseSecureSockets,
              "Server addresses must use https: passwords and tokens travel on them");

std::atomic<URIManager::URIManagerModeEnum> URIManager::mURIManagerMode{
    URIManager::URIManagerModeEnum::Production};

namespace {

using CC = CommunicationConstants;

// Only the text is lowered, so the prefix must already be in lower case or it can never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Plain ranges instead of std::isalnum keep the answer independent of the current locale.
bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Dot-separated labels of letters, digits and '-'.
bool IsHostName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    // Counts the characters since the last dot. A dot met at 0 refuses ".a" and "a..b"; the check
    // after the loop refuses "a.".
    size_t labelLength = 0;
    for (char c : name) {
        if (c == '.') {
            if (labelLength == 0) {
                return false;
            }
            labelLength = 0;
        } else if (IsAsciiAlnum(c) || c == '-') {
            ++labelLength;
        } else {
            return false;
        }
    }
    return labelLength > 0;
}

// 127.0.0.0/8 written as four decimal octets.
bool IsLoopbackIPv4(std::string_view name) {
    int octets[4] = {0, 0, 0, 0};
    int count = 0;
    size_t pos = 0;
    while (count < 4) {
        size_t digits = 0;
        int value = 0;
        // At most three digits are read per octet, so value stays at 999 or below. In
        // "127.0.0.0001" the fourth digit is left over and the final length test refuses it.
        while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && digits < 3) {
            value = value * 10 + (name[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) {
            return false;
        }
        octets[count++] = value;
        // Only the first three octets need a dot behind them, so the short form "127.1" is
        // refused.
        if (count < 4) {
            if (pos >= name.size() || name[pos] != '.') {
                return false;
            }
            ++pos;
        }
    }
    return pos == name.size() && octets[0] == 127;
}

bool IsLoopback(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The IPv6 form is compared with its brackets, as ParseHost passes it, and only in this
    // spelling; a longer way of writing the same address does not count as loopback.
    return lower == "localhost" || lower == "[::1]" || IsLoopbackIPv4(lower);
}

bool IsPort(std::string_view port) {
    // Five digits at most keep value at 99999 or below, so it cannot overflow before the range
    // test. Leading zeros pass: "00080" counts as 80.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Splits "[scheme://]host[:port]" and checks every part; the problem is empty on success.
std::string ParseHost(std::string_view text, std::string& host, bool& plain) {
    std::string_view t = VString::Trim(text);
    host.clear();
    plain = false;
    // A blank text is accepted and gives an empty host with plain false. A scheme with nothing
    // behind it is refused further down.
    if (t.empty()) {
        return std::string();
    }
    if (StartsWithNoCase(t, CC::SecureURIScheme)) {
        t.remove_prefix(CC::SecureURIScheme.size());
    } else if (StartsWithNoCase(t, CC::UnsecureURIScheme)) {
        t.remove_prefix(CC::UnsecureURIScheme.size());
        plain = true;
    } else if (t.find("://") != std::string_view::npos) {
        return "only https:// (or http:// for a loopback host) may precede the host";
    }
    std::string_view name = t;
    std::string_view port;
    bool hasPort = false;
    // Brackets are handled first because an IPv6 address contains colons itself; splitting at the
    // first colon would cut it apart.
    if (!t.empty() && t.front() == '[') {
        const size_t close = t.find(']');
        if (close == std::string_view::npos) {
            return "an IPv6 address lacks its closing ']'";
        }
        name = t.substr(0, close + 1);
        for (char c : name.substr(1, name.size() - 2)) {
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) {
                return "not an IPv6 address";
            }
        }
        if (name.size() <= 2) {
            return "not an IPv6 address";
        }
        const std::string_view rest = t.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return "only a port may follow the address";
            }
            hasPort = true;
            port = rest.substr(1);
        }
    } else {
        // Everything after the first colon is taken as the port, so "host:1:2" fails on the port
        // "1:2". "host:" fails too, since hasPort is set and the port is empty.
        const size_t colon = t.find(':');
        if (colon != std::string_view::npos) {
            name = t.substr(0, colon);
            port = t.substr(colon + 1);
            hasPort = true;
        }
        if (!IsHostName(name)) {
            return "not a host name or address (a path, user or query is not allowed)";
        }
    }
    if (hasPort && !IsPort(port)) {
        return "the port is not a number from 1 to 65535";
    }
    if (plain && !IsLoopback(name)) {
        return "plain http:// is allowed only for a loopback host";
    }
    // The stored host has lost its scheme but keeps its port, "localhost:8080" in that case; plain
    // alone remembers which scheme was given.
    host = std::string(t);
    return std::string();
}

bool IsBridgePath(std::string_view path) {
    if (path.empty()) {
        return true;
    }
    // This also refuses "/" alone, whose only character is both first and last.
    if (path.front() != '/' || path.back() == '/') {
        return false;
    }
    size_t start = 1;
    // For "/a/b" the segments start at 1 and 3, then start becomes 5, past the size of 4, and the
    // loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view segment = path.substr(start, end - start);
        // An empty segment comes from "//"; "." and ".." would make the path resolve to a
        // different place than it spells.
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (char c : segment) {
            // '%', '?' and '#' are outside this set, so neither an escape nor a query or fragment
            // can enter the path.
            if (!(IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string URIManager::SchemeFor(URIManagerModeEnum mode) {
    // Held by value, so the reference chosen next stays valid until the function returns.
    const CC::ServerHosts hosts = CC::GetHosts();
    const CC::ServerHost& host = mode == URIManagerModeEnum::Development ? hosts.mDevelopment
                                 : mode == URIManagerModeEnum::Test      ? hosts.mTest
                                                                         : hosts.mProduction;
    return std::string(host.mPlainLoopback ? CC::UnsecureURIScheme : CC::SecureURIScheme);
}

std::string URIManager::Build(AddressConstant development, AddressConstant test, AddressConstant production) {
    // Read once, so that the scheme and the address function belong to the same mode even if
    // SetMode runs meanwhile. A mode that is neither Development nor Test falls to production.
    const URIManagerModeEnum mode = GetMode();
    const AddressConstant constant = mode == URIManagerModeEnum::Development ? development
                                     : mode == URIManagerModeEnum::Test      ? test
                                                                             : production;
    return SchemeFor(mode) + constant();
}

std::string URIManager::GetWebProtocol() { return SchemeFor(GetMode()); }

std::string URIManager::GetAPIURL() {
    return Build(&CC::DevelopmentAPIURL, &CC::TestAPIURL, &CC::ProductionAPIURL);
}

std::string URIManager::GetWebsiteURL() {
    return Build(&CC::DevelopmentWebsiteURL, &CC::TestWebsiteURL, &CC::ProductionWebsiteURL);
}

std::string URIManager::GetWebsiteCoachsPageURL() {
    return Build(&CC::DevelopmentCoachsPageWebsiteURL, &CC::TestCoachsPageWebsiteURL,
                 &CC::ProductionCoachsPageWebsiteURL);
}

std::string URIManager::GetWebsiteForgotPasswordURL() {
    return Build(&CC::DevelopmentWebsiteForgotPasswordURL, &CC::TestWebsiteForgotPasswordURL,
                 &CC::ProductionWebsiteForgotPasswordURL);
}

std::string URIManager::GetWebsiteExternalLoginURL() {
    return Build(&CC::DevelopmentWebsiteExternalSignInURL, &CC::TestWebsiteExternalSignInURL,
                 &CC::ProductionWebsiteExternalSignInURL);
}

std::string URIManager::GetWebsiteKELVSignUpURL() {
    return Build(&CC::DevelopmentWebsiteKELVSignUpURL, &CC::TestWebsiteKELVSignUpURL,
                 &CC::ProductionWebsiteKELVSignUpURL);
}

std::string URIManager::GetWebsiteSportsEngineExternalLoginURL() {
    return Build(&CC::DevelopmentWebsiteSportsEngineExternalLoginURL,
                 &CC::TestWebsiteSportsEngineExternalLoginURL,
                 &CC::ProductionWebsiteSportsEngineExternalLoginURL);
}

std::string URIManager::GetWebsiteTeamSnapExternalLoginURL() {
    return Build(&CC::DevelopmentWebsiteTeamSnapExternalLoginURL, &CC::TestWebsiteTeamSnapExternalLoginURL,
                 &CC::ProductionWebsiteTeamSnapExternalLoginURL);
}

URIManager::URIManagerModeEnum URIManager::GetMode() { return mURIManagerMode.load(); }

bool URIManager::IsInDevelopmentMode() { return GetMode() == URIManagerModeEnum::Development; }
bool URIManager::IsInProductionMode() { return GetMode() == URIManagerModeEnum::Production; }
bool URIManager::IsInTestMode() { return GetMode() == URIManagerModeEnum::Test; }

void URIManager::SetMode(URIManagerModeEnum mode) {
    // There is no default branch: a value outside the enumeration leaves the current mode as it
    // was.
    switch (mode) {
        case URIManagerModeEnum::Development:
        case URIManagerModeEnum::Production:
        case URIManagerModeEnum::Test:
            mURIManagerMode.store(mode);
            return;
    }
}

bool URIManager::SetHosts(std::string_view development, std::string_view test, std::string_view production,
                          std::string& errorText) {
    struct Input {
        const char* mName;
        std::string_view mText;
        CC::ServerHost mParsed;
    };
    Input inputs[3] = {{"development", development, {}}, {"test", test, {}}, {"production", production, {}}};
    // All three texts are parsed before anything is stored, so one bad host leaves the stored
    // hosts unchanged. The first failing text, in the order development, test, production, is the
    // one reported.
    for (Input& input : inputs) {
        const std::string problem = ParseHost(input.mText, input.mParsed.mHost, input.mParsed.mPlainLoopback);
        if (!problem.empty()) {
            errorText =
                Format("The {0} server host [{1}] is not valid: {2}", input.mName, input.mText, problem);
            return false;
        }
    }
    CC::StoreHosts(inputs[0].mParsed, inputs[1].mParsed, inputs[2].mParsed);
    errorText.clear();
    return true;
}

bool URIManager::SetTestBridgePath(std::string_view path, std::string& errorText) {
    // A refused path returns before the store, so the earlier path stays in force; an empty path
    // is accepted and stored.
    if (!IsBridgePath(path)) {
        errorText =
            Format("The test sign-in bridge path [{0}] is not valid: '/' and path segments expected", path);
        return false;
    }
    CC::StoreTestBridgePath(std::string(path));
    errorText.clear();
    return true;
}

}  // namespace kelv
