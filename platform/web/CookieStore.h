#pragma once
// The web view's cookies: one jar for the whole process, usable while no view is alive (the sign-in
// screen clears it before a web sign-in). It holds the session cookies of the maker's site and of
// the outside sign-in services, so it lives in the app's private data folder, folder 0700 and file
// 0600, and no cookie value ever reaches the log.
//
// The jar belongs to the current web engine (WebEngine.h); the calls below go to it. The null and
// fake engines keep it in the cookie file themselves, and the WebKit engine points its own jar at
// the same file, which is why the file has the common "cookies.txt" layout:
//   host <TAB> TRUE|FALSE (subdomains) <TAB> path <TAB> TRUE|FALSE (secure) <TAB> expiry <TAB> name
//   <TAB> value, one cookie a line, "#HttpOnly_" before the host of an HTTP-only cookie, other
//   lines starting with "#" ignored.

#include "platform/web/WebEngine.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class CookieStore {
public:
    static constexpr const char* kFolderName = "WebView";
    static constexpr const char* kFileName = "cookies.txt";
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;
    static constexpr size_t kMaxCookies = 4096;

    // [SECTION] The process's jar (through the current engine)

    // Forgets every cookie of every site.
    static bool ClearAll();
    // Sets one cookie "name=value" for the host (a DNS name or IPv4 address, no scheme, port or
    // path), host-only, for the path "/", with no expiry; it replaces a cookie of the same host,
    // path and name. Refused (false, nothing changes) for a bad host, or a text that is not exactly
    // a cookie name, "=" and a cookie value (no attributes such as "; Domain=").
    static bool SetCookie(std::string_view host, std::string_view nameValue);

    // [SECTION] The cookie file (for the engines)

    // <persistent data folder>/WebView/cookies.txt; empty when there is no data folder.
    static std::string GetFilePath();
    // The cookies of the file; a missing file is an empty jar. Damaged lines are skipped with a
    // warning that counts them. False when the file exists but cannot be read (then callers must not
    // write over it, or its cookies would be lost). A file that group or others may read is made
    // user-only.
    static bool ReadFile(std::vector<WebCookie>& out);
    // Makes the file user-only when group or others may read it (an engine that writes the file
    // itself may leave it to the process's umask). Quiet when there is no file.
    static void RestrictFile();
    // Replaces the file atomically, mode 0600, making the folder with 0700 when needed.
    static bool WriteFile(const std::vector<WebCookie>& cookies);
    // What the null and fake engines do with their jar.
    static bool ClearFile();
    static bool SetInFile(const WebCookie& cookie);

    // [SECTION] Texts

    // The cookie SetCookie would set; false for a refused host or text.
    static bool MakeCookie(std::string_view host, std::string_view nameValue, WebCookie& out);
    static bool IsValidCookie(const WebCookie& cookie);
    static std::string ToFileText(const std::vector<WebCookie>& cookies);
    // Reads a file's text; `skipped` counts the lines refused.
    static std::vector<WebCookie> FromFileText(std::string_view text, size_t& skipped);
};

}  // namespace kelv
