/*
 * Decides which texts count as web addresses and derives origins and file addresses from texts.
 * IsWebAddress checks the characters first and then has SplitAuthority take the address apart;
 * WebOriginOf does the same and puts the parts together in one normal form. The message scheme
 * check and the file address encoder stand apart from that path. No state is kept between calls.
 */
#include "platform/web/WebAddress.h"

#include <array>
#include <cstdint>

namespace kelv {

namespace {

// Plain ranges, because the <cctype> functions depend on the locale and are undefined for the
// negative values that non-ASCII bytes have where char is signed.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToLower(c);
    return out;
}

bool IsUnreserved(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// The characters of RFC 3986 outside "%": unreserved, general and sub delimiters.
bool IsAddressCharacter(char c) {
    if (IsUnreserved(c)) return true;
    switch (c) {
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

// Host and port are filled in just before SplitAuthority returns true; after false, the scheme
// alone may be set.
struct Authority {
    std::string scheme;  // lower case
    std::string host;    // lower case, brackets kept
    std::string port;    // digits as written, may be empty
};

// Splits "http(s)://[user@]host[:port]" off an address whose characters were already checked.
bool SplitAuthority(std::string_view address, Authority& out) {
    // The first colon has to end the scheme, so "example.com:80/x" reads as the scheme
    // "example.com" and is refused.
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos) return false;
    out.scheme = Lower(address.substr(0, colon));
    if (out.scheme != "http" && out.scheme != "https") return false;
    std::string_view rest = address.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return false;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        // At least two characters must stand between the brackets, the length of the shortest IPv6
        // address, "[::]", whose closing bracket is at index 3.
        if (close == std::string_view::npos || close < 3) return false;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
        }
        for (char c : host.substr(1, host.size() - 2)) {
            if (!IsHexDigit(c) && c != ':' && c != '.') return false;
        }
    } else {
        const size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) port = authority.substr(portColon + 1);
        if (host.empty()) return false;
        for (char c : host) {
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '-' && c != '.') return false;
        }
        if (host.front() == '.' || host.front() == '-') return false;
    }
    // Five digits reach 99999 at most, so the sum below cannot overflow; the range check then
    // refuses 65536 and above. A colon with nothing after it counts as no port.
    if (port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
        if (!IsAsciiDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!port.empty() && (value == 0 || value > 65535)) return false;
    out.host = Lower(host);
    // Written anew from the number, so "0443" becomes "443" and the default port test in
    // WebOriginOf recognises it.
    out.port = port.empty() ? std::string() : std::to_string(value);
    return true;
}

bool HasOnlyAddressCharacters(std::string_view address) {
    for (size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c == '%') {
            // Both hex digits must lie inside the text: "%4" at the end is refused before
            // address[i + 2] is read.
            if (i + 2 >= address.size()) return false;
            if (!IsHexDigit(address[i + 1]) || !IsHexDigit(address[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!IsAddressCharacter(c)) return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(std::string_view address) {
    if (address.empty() || address.size() > kMaxWebAddressBytes) return false;
    if (!HasOnlyAddressCharacters(address)) return false;
    Authority authority;
    return SplitAuthority(address, authority);
}

std::string WebOriginOf(std::string_view address) {
    if (!IsWebAddress(address)) return {};
    Authority a;
    if (!SplitAuthority(address, a)) return {};
    const bool defaultPort =
        a.port.empty() || (a.scheme == "http" && a.port == "80") || (a.scheme == "https" && a.port == "443");
    std::string origin = a.scheme + "://" + a.host;
    if (!defaultPort) origin += ":" + a.port;
    return origin;
}

bool IsUsableMessageScheme(std::string_view scheme) {
    if (scheme.size() < 2 || scheme.size() > 32) return false;
    // Capitals are refused here and in the loop, so the exact comparison with the reserved names
    // below cannot be passed by "HTTP".
    if (scheme.front() < 'a' || scheme.front() > 'z') return false;
    for (char c : scheme) {
        const bool ok = (c >= 'a' && c <= 'z') || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
        if (!ok) return false;
    }
    static constexpr std::array<std::string_view, 10> kBrowserSchemes = {
        "http", "https", "file", "about", "data", "blob", "javascript", "ws", "wss", "ftp"};
    for (std::string_view reserved : kBrowserSchemes) {
        if (scheme == reserved) return false;
    }
    return true;
}

std::string FileAddressOf(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    out.reserve(out.size() + absolutePath.size());
    for (char c : absolutePath) {
        if (IsUnreserved(c) || c == '/') {
            out += c;
        } else {
            // Unsigned before the shift, since a negative char would give a negative index into
            // kHex. A UTF-8 character is encoded byte by byte, as in "%C3%A9".
            const auto byte = static_cast<uint8_t>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace kelv
