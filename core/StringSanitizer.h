#pragma once
// Texts typed at sign-in, passed through on their way to the sign-in workflows, and the
// file-name part of a path.

#include <string>
#include <string_view>

namespace kelv {

class StringSanitizer {
public:
    StringSanitizer() = delete;

    // A fresh copy of the text; nothing in it is changed.
    static std::string SanitizeUsername(std::string_view text);
    static std::string SanitizePassword(std::string_view text);

    // What follows the last '/' of the path (the whole text when there is none).
    static std::string RemovePath(std::string_view path);
};

}  // namespace kelv
