#pragma once
// Checks of the addresses the web view is given and the ones its pages send. Pages and the server
// supply these texts, so every check is strict and none of them logs an address: an address of
// the web UI carries the session token in its query.

#include <string>
#include <string_view>

namespace kelv {

// The longest address the web view loads or hands to the system browser.
inline constexpr size_t kMaxWebAddressBytes = 32 * 1024;

// True for an absolute "http://" or "https://" address (scheme in any case) with a host, made only
// of the characters an address may hold (letters, digits, "-._~:/?#[]@!$&'()*+,;=" and "%" with
// two hex digits), at most kMaxWebAddressBytes long. Spaces, quotes, backslashes, control and
// non-ASCII characters are refused: they have no place in an address that reached us already
// encoded, and refusing them keeps a launched program from seeing anything but one address.
bool IsWebAddress(std::string_view address);

// The origin of an http or https address: lower-case scheme and host, and the port when it is not
// the scheme's default ("https://example.com", "http://127.0.0.1:8080"). Empty for anything else,
// a user part included in the check (it is dropped from the origin). IPv6 hosts keep their
// brackets.
std::string WebOriginOf(std::string_view address);

// True for a scheme that page-to-app messages may use: 2 to 32 characters, a lower-case letter
// first, then lower-case letters, digits, "+", "-" or "."; and none of the schemes a browser
// navigates to by itself (http, https, file, about, data, blob, javascript, ws, wss, ftp), since
// every navigation to the message scheme is cancelled.
bool IsUsableMessageScheme(std::string_view scheme);

// The "file://" address of an absolute local path, every byte outside the unreserved ones and "/"
// percent-encoded.
std::string FileAddressOf(std::string_view absolutePath);

}  // namespace kelv
