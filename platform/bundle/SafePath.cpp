/*
 * Decides from the text alone whether a name or relative path is acceptable, then from the file
 * system whether it stays inside a folder. IsSafeRelativePath applies IsSafeBaseName to each
 * component, and ResolveInside starts with that check before it resolves links. The text checks
 * cannot see links, so a path that will be opened needs ResolveInside.
 */
#include "platform/bundle/SafePath.h"

#include <algorithm>
#include <system_error>

namespace kelv::bundle {

namespace fs = std::filesystem;

bool IsSafeBaseName(std::string_view name) {
    if (name.empty()) return false;
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; })) return false;
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below
        // 0x20; the cast lets such names pass.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool IsSafeRelativePath(std::string_view relativePath) {
    if (relativePath.empty()) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = relativePath.find('/', start);
        const std::string_view part =
            relativePath.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!IsSafeBaseName(part)) return false;
        if (slash == std::string_view::npos) return true;
        // After a trailing slash the next part is empty, so "a/" is refused.
        start = slash + 1;
    }
}

std::optional<fs::path> ResolveInside(const fs::path& folder, std::string_view relativePath) {
    if (!IsSafeRelativePath(relativePath)) return std::nullopt;
    std::error_code error;
    // The root is resolved as well, because one reached through a link would not match the
    // resolved target below.
    const fs::path root = fs::canonical(folder, error);
    if (error) return std::nullopt;
    const fs::path joined = root / fs::path(std::string(relativePath));
    // Resolves the links of the part that exists; the rest stays as written (and is safe).
    const fs::path resolved = fs::weakly_canonical(joined, error);
    if (error) return std::nullopt;
    auto r = root.begin();
    auto p = resolved.begin();
    // Compared by component, not as text: "/data/res2" begins with the text "/data/res" but does
    // not lie in that folder.
    for (; r != root.end(); ++r, ++p) {
        if (p == resolved.end() || *p != *r) return std::nullopt;
    }
    if (p == resolved.end()) return std::nullopt;  // the folder itself is no file inside it
    return resolved;
}

}  // namespace kelv::bundle
