/*
 * Escapes text for addresses and takes addresses apart with libcurl's URL parser. ParseUrl lets
 * the parser split a copy of the text, then adds its own checks on scheme, host and port. The
 * parts are reset at the start and filled only after those checks pass, so a false return leaves
 * them empty.
 */
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <memory>

namespace kelv {

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Works byte by byte, so the UTF-8 pair C3 A9 comes out as "%C3%A9". The unsigned value
        // also keeps the shift below within the 16 digits.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string AppendQueryParameter(std::string_view url, std::string_view name, std::string_view value) {
    const size_t hash = url.find('#');
    // The fragment is cut off first, so a "?" inside it does not count as a query. Appending b
    // with value "x y" to "/p?a=1#f" gives "/p?a=1&b=x%20y#f".
    const std::string_view base = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : url.substr(hash);

    std::string out(base);
    if (base.find('?') == std::string_view::npos) {
        out.push_back('?');
    } else if (!base.ends_with('?') && !base.ends_with('&')) {
        out.push_back('&');
    }
    out += PercentEncode(name);
    out.push_back('=');
    out += PercentEncode(value);
    out += fragment;
    return out;
}

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

bool GetPart(CURLU* handle, CURLUPart part, unsigned flags, std::string& out) {
    char* text = nullptr;
    // libcurl allocates the text, so it is copied and then released with curl_free. On failure out
    // is left untouched.
    const CURLUcode code = curl_url_get(handle, part, &text, flags);
    if (code != CURLUE_OK) return false;
    out = text;
    curl_free(text);
    return true;
}

void Lower(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

bool ParseUrl(std::string_view url, UrlParts& parts) {
    parts = UrlParts{};
    // c_str() below would end at an embedded NUL, and only the part before it would be parsed.
    if (url.find('\0') != std::string_view::npos) return false;
    std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
    if (!handle) return false;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;

    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    // CURLU_DEFAULT_PORT makes libcurl supply the scheme's port when none is written, 443 for
    // https, instead of failing the call.
    if (!GetPart(handle.get(), CURLUPART_SCHEME, 0, scheme) ||
        !GetPart(handle.get(), CURLUPART_HOST, 0, host) ||
        !GetPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, port) ||
        !GetPart(handle.get(), CURLUPART_PATH, 0, path)) {
        return false;
    }
    Lower(scheme);
    if (scheme != "http" && scheme != "https") return false;
    Lower(host);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    int portNumber = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), portNumber);
    if (error != std::errc() || end != port.data() + port.size() || portNumber <= 0 || portNumber > 65535) {
        return false;
    }

    parts.mScheme = std::move(scheme);
    parts.mHost = std::move(host);
    parts.mPort = portNumber;
    parts.mPath = path.empty() ? "/" : std::move(path);
    GetPart(handle.get(), CURLUPART_QUERY, 0, parts.mQuery);  // absent query: stays empty
    return true;
}

}  // namespace kelv
