#pragma once
// Digests of texts.

#include <string>
#include <string_view>

namespace kelv {

class ObfuscationTools {
public:
    ObfuscationTools() = delete;

    // The MD5 digest (RFC 1321) of the text's bytes (UTF-8) as 32 lower-case hexadecimal digits.
    // Fine as an identifier, such as the user-name digest; too fast to protect a stored password.
    static std::string MD5Sum(std::string_view text);
};

}  // namespace kelv
