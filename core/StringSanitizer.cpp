/*
 * Copies its input into an owned string that outlives the caller's view, whole for the sign-in
 * texts, cut for paths: "a/b.png" gives "b.png", "a/" an empty text.
 */
#include "core/StringSanitizer.h"

namespace kelv {

std::string StringSanitizer::SanitizeUsername(std::string_view text) { return std::string(text); }

std::string StringSanitizer::SanitizePassword(std::string_view text) { return std::string(text); }

std::string StringSanitizer::RemovePath(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace kelv
