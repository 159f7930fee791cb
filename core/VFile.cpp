/*
 * Takes the file name, extension or stem out of a path purely as text, without touching the file
 * system. The extension and stem both start from GetFileName, so dots in folder names never count.
 */
#include "core/VFile.h"

#include "core/VString.h"

namespace kelv {

namespace {

std::string_view AfterLastSlash(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string VFile::GetFileName(std::string_view path) {
    if (VString::IsBlank(path)) {
        return std::string();
    }
    std::string_view name = AfterLastSlash(path);
    // An unchanged length means no '/' was found; only then do backslashes count as separators, so
    // "a/b\c" gives "b\c".
    if (name.size() != path.size()) {
        return std::string(name);
    }
    std::string forward(path);
    for (char& c : forward) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::string(AfterLastSlash(forward));
}

std::string VFile::GetFileExtension(std::string_view path) {
    const std::string name = GetFileName(path);
    const size_t dot = name.find_last_of('.');
    // A trailing dot gives no extension, while ".profile" is all extension and has an empty stem.
    if (dot == std::string::npos || dot + 1 == name.size()) {
        return std::string();
    }
    return name.substr(dot);
}

std::string VFile::GetFileNameWithoutExtension(std::string_view path) {
    const std::string name = GetFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace kelv
