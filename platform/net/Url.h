#pragma once
// Small, strict helpers for the addresses the app builds and the ones the server hands it.

#include <string>
#include <string_view>

namespace kelv {

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as "%XX": the form of one path segment
// or one query value. "/", "?", "#", "&", "=", "%" and spaces are all escaped.
std::string PercentEncode(std::string_view text);

// The address with "name=value" appended to its query (the value percent-encoded): after "?" when the
// address has no query yet, after "&" otherwise. A fragment ("#...") stays at the end.
std::string AppendQueryParameter(std::string_view url, std::string_view name, std::string_view value);

struct UrlParts {
    std::string mScheme;  // lower case: "http" or "https"
    std::string mHost;    // lower case, IPv6 without brackets
    int mPort = 0;        // as written, else the scheme's default
    std::string mPath;    // "/" at least
    std::string mQuery;   // without the "?"
};

// Splits an absolute http or https address; false for anything else or a malformed address.
bool ParseUrl(std::string_view url, UrlParts& parts);

}  // namespace kelv
