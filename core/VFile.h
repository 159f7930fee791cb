#pragma once
// File-name parts of a path text. The rules are the app's own, not std::filesystem's: the name is
// what follows the last '/'; only a path without any '/' has its backslashes read as separators
// ("Plays\Drill 4.3px" gives "Drill 4.3px", "a/b\c.x" gives "b\c.x"). The extension is the last
// '.' and what follows it, when something follows it (".hidden" has the extension ".hidden",
// "name." has none). Nothing here touches the file system.

#include <string>
#include <string_view>

namespace kelv {

class VFile {
public:
    VFile() = delete;

    // Empty for blank; otherwise the file-name part of the path (empty when it ends in a separator).
    static std::string GetFileName(std::string_view path);
    // The extension of GetFileName(path) with its dot; empty when there is none or the name is blank.
    static std::string GetFileExtension(std::string_view path);
    // GetFileName(path) without its last '.' and what follows; empty for blank.
    static std::string GetFileNameWithoutExtension(std::string_view path);
};

}  // namespace kelv
