/*
 * Converts cookies between "name=value" text, WebCookie records and the tab-separated Netscape
 * cookie file. MakeCookie and FromFileText both finish with IsValidCookie, which refuses tabs and
 * line breaks in every text field; ToFileText relies on that, as it neither escapes nor checks.
 * Changes to the file read it whole, edit the list in memory and replace the file atomically,
 * while ClearAll and SetCookie go to the current WebEngine instead.
 */
#include "platform/web/CookieStore.h"

#include "platform/log/Log.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/stat.h>

namespace kelv {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr std::string_view kFileHeader = "# Netscape HTTP Cookie File\n";

bool IsLowerHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A lower-case DNS name or IPv4 address: labels of letters, digits and "-", no empty label.
bool IsValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    // A leading dot is the file's mark for subdomains, not part of a host. FromFileText strips it
    // before this check; MakeCookie does not, so a host given to it with a dot is refused.
    if (host.front() == '.' || host.back() == '.' || host.front() == '-') return false;
    if (host.find("..") != std::string_view::npos) return false;
    // Upper-case letters fail here, which is why both MakeCookie and FromFileText lower the host
    // first.
    return std::all_of(host.begin(), host.end(), IsLowerHostCharacter);
}

// RFC 6265 token: visible ASCII without separators.
bool IsCookieName(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) return false;
        if (std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr) return false;
    }
    return true;
}

// RFC 6265 cookie-octets: visible ASCII without '"', ',', ';' and '\'.
bool IsCookieValue(std::string_view value) {
    // An empty value passes, so "a=" makes a cookie, while an empty name is refused.
    if (value.size() > 4096) return false;
    for (char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == '"' || c == ',' || c == ';' || c == '\\') return false;
    }
    return true;
}

bool IsCookiePath(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.size() > 1024) return false;
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == ';') return false;
    }
    return true;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only A to Z change, whatever the locale; other bytes stay as they are for IsValidHost to
        // refuse.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ParseFlag(std::string_view text, bool& out) {
    // Other spellings, "true" included, are refused and leave `out` untouched.
    if (text == "TRUE") return out = true, true;
    if (text == "FALSE") return out = false, true;
    return false;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // Pushed before the end test, so a trailing tab yields an empty last field. A cookie with
        // an empty value depends on this to reach seven fields. The views point into `line` and
        // own nothing.
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::string FolderPath() {
    const std::string data = storage::DataFolders::PersistentDataPath();
    return data.empty() ? std::string() : storage::Files::Join(data, CookieStore::kFolderName);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The process's jar

bool CookieStore::ClearAll() { return WebEngine::Current()->ClearCookies(); }

bool CookieStore::SetCookie(std::string_view host, std::string_view nameValue) {
    WebCookie cookie;
    if (!MakeCookie(host, nameValue, cookie)) {
        Log::Warning("CookieStore.SetCookie: refused a cookie that is not a plain name=value for a host");
        return false;
    }
    return WebEngine::Current()->SetCookie(cookie);
}

// ---------------------------------------------------------------------------------------------
// Texts

bool CookieStore::MakeCookie(std::string_view host, std::string_view nameValue, WebCookie& out) {
    // Splits at the first "=", so "a=b=c" becomes name "a" and value "b=c"; names may not contain
    // "=", but values may.
    const size_t equals = nameValue.find('=');
    if (equals == std::string_view::npos) return false;
    // Built aside so that a refused cookie leaves `out` unchanged. The path, expiry and flags keep
    // WebCookie's defaults.
    WebCookie cookie;
    cookie.mHost = Lower(host);
    cookie.mName = std::string(nameValue.substr(0, equals));
    cookie.mValue = std::string(nameValue.substr(equals + 1));
    if (!IsValidCookie(cookie)) return false;
    out = std::move(cookie);
    return true;
}

bool CookieStore::IsValidCookie(const WebCookie& c) {
    return IsValidHost(c.mHost) && IsCookieName(c.mName) && IsCookieValue(c.mValue) &&
           IsCookiePath(c.mPath) && c.mExpires >= 0;
}

std::string CookieStore::ToFileText(const std::vector<WebCookie>& cookies) {
    std::string text(kFileHeader);
    for (const WebCookie& c : cookies) {
        if (c.mHttpOnly) text += kHttpOnlyPrefix;
        // The subdomain setting is written twice, as a leading dot and as the second field. On
        // reading, the field decides and the dot is merely stripped.
        text += c.mIncludeSubdomains ? "." + c.mHost : c.mHost;
        text += c.mIncludeSubdomains ? "\tTRUE\t" : "\tFALSE\t";
        text += c.mPath;
        text += c.mSecure ? "\tTRUE\t" : "\tFALSE\t";
        text += std::to_string(c.mExpires);
        text += '\t';
        text += c.mName;
        text += '\t';
        text += c.mValue;
        text += '\n';
    }
    return text;
}

std::vector<WebCookie> CookieStore::FromFileText(std::string_view text, size_t& skipped) {
    std::vector<WebCookie> cookies;
    skipped = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this lands past the end of the text, which stops the
        // loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        WebCookie c;
        // Must come before the comment test, since this prefix also starts with "#" and the cookie
        // would be dropped as a comment.
        if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) {
            c.mHttpOnly = true;
            line.remove_prefix(kHttpOnlyPrefix.size());
        } else if (line.front() == '#') {
            continue;
        }
        // Seven fields; engines that write more (a same-site column) are read without them.
        const std::vector<std::string_view> f = SplitTabs(line);
        bool subdomains = false;
        // The size test comes first so that the indexing here and below stays within the fields.
        bool ok = f.size() >= 7 && ParseFlag(f[1], subdomains) && ParseFlag(f[3], c.mSecure);
        if (ok) {
            std::string_view host = f[0];
            if (!host.empty() && host.front() == '.') host.remove_prefix(1);
            c.mHost = Lower(host);
            c.mIncludeSubdomains = subdomains;
            c.mPath = std::string(f[2]);
            // from_chars stops at the first character that is not part of a number, so the end
            // pointer is checked as well: "12x" parses as 12 but is refused. A number too large
            // for the field sets `ec`.
            const auto [ptr, ec] = std::from_chars(f[4].data(), f[4].data() + f[4].size(), c.mExpires);
            ok = ec == std::errc() && ptr == f[4].data() + f[4].size() && !f[4].empty();
            c.mName = std::string(f[5]);
            c.mValue = std::string(f[6]);
        }
        // Lines beyond the limit are counted as skipped too, and reading goes on, so `skipped`
        // covers the whole text.
        if (!ok || !IsValidCookie(c) || cookies.size() >= kMaxCookies) {
            ++skipped;
            continue;
        }
        cookies.push_back(std::move(c));
    }
    return cookies;
}

// ---------------------------------------------------------------------------------------------
// The cookie file

std::string CookieStore::GetFilePath() {
    const std::string folder = FolderPath();
    return folder.empty() ? std::string() : storage::Files::Join(folder, kFileName);
}

bool CookieStore::ReadFile(std::vector<WebCookie>& out) {
    out.clear();
    const std::string path = GetFilePath();
    if (path.empty()) {
        Log::Error("CookieStore: there is no data folder for the cookie file");
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // A file not written yet is an empty list and a success, which lets SetInFile create it.
        if (errno == ENOENT) return true;
        Log::Error(Format("CookieStore: cannot read the cookie file [{0}]: {1}", path, std::strerror(errno)));
        return false;
    }
    // Done before reading, so the mode is narrowed even when the read then fails.
    RestrictFile();
    std::string text;
    const storage::FileStatus status = storage::Files::ReadText(path, text, kMaxFileBytes);
    if (!status) {
        Log::Error("CookieStore: " + status.error);
        return false;
    }
    size_t skipped = 0;
    out = FromFileText(text, skipped);
    if (skipped > 0)
        Log::Warning(Format("CookieStore: skipped {0} damaged lines of the cookie file", skipped));
    return true;
}

void CookieStore::RestrictFile() {
    const std::string path = GetFilePath();
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return;
    // The mask 077 picks the group and other bits: mode 0644 leaves 044, so the file becomes 0600.
    // lstat describes a symbolic link itself, so a link is not a regular file here and is passed
    // over; chmod would have followed it to its target.
    if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0600) == 0) {
        Log::Warning(
            Format("CookieStore: the cookie file [{0}] was readable by others; made user-only", path));
    }
}

bool CookieStore::WriteFile(const std::vector<WebCookie>& cookies) {
    const std::string folder = FolderPath();
    if (folder.empty()) {
        Log::Error("CookieStore: there is no data folder for the cookie file");
        return false;
    }
    storage::FileStatus status = storage::Files::CreateFolders(folder, 0700);
    // Writes only once the folder exists; a failure of either step reaches the one error report
    // below.
    if (status)
        status = storage::Files::WriteTextAtomic(storage::Files::Join(folder, kFileName), ToFileText(cookies),
                                                 0600);
    if (!status) {
        Log::Error("CookieStore: " + status.error);
        return false;
    }
    return true;
}

// Leaves a file holding just the header line rather than deleting it.
bool CookieStore::ClearFile() { return WriteFile({}); }

bool CookieStore::SetInFile(const WebCookie& cookie) {
    if (!IsValidCookie(cookie)) return false;
    std::vector<WebCookie> cookies;
    // Stops on a failed read, because writing from an empty list would replace the cookies already
    // in the file.
    if (!ReadFile(cookies)) return false;
    // Host, path and name together identify a cookie. The old one goes before the limit is tested,
    // so a full file still accepts a new value for a cookie it holds.
    std::erase_if(cookies, [&](const WebCookie& c) {
        return c.mHost == cookie.mHost && c.mPath == cookie.mPath && c.mName == cookie.mName;
    });
    if (cookies.size() >= kMaxCookies) {
        Log::Error("CookieStore: the cookie file is full");
        return false;
    }
    cookies.push_back(cookie);
    // Writes back only the cookies ReadFile kept, so comments and skipped lines disappear from the
    // file.
    return WriteFile(cookies);
}

}  // namespace kelv
