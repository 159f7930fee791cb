#pragma once
// File names that come from outside (the server, a document, a user) and reach a path of the
// resources folder or of a bundle are checked here first, so that a name such as ".." or "a/../b"
// can never steer a read out of its folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kelv::bundle {

// True for a single file-name component that names something inside its folder: not empty, not
// made of dots only, and free of '/', '\\', NUL and control characters (below 0x20 and 0x7F).
bool IsSafeBaseName(std::string_view name);

// True for a relative path of safe base names joined by '/' ("Audio/Effects/ButtonSound00").
// A leading '/', an empty component ("a//b") and any unsafe component are refused.
bool IsSafeRelativePath(std::string_view relativePath);

// folder/relativePath with its links resolved, when relativePath is safe and that path
// lies inside the folder (a link that points out of the folder is refused). The target need
// not exist; the folder must. Nothing is read or created.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder,
                                                   std::string_view relativePath);

}  // namespace kelv::bundle
