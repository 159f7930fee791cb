#pragma once
// Whole-file helpers over POSIX. Nothing here throws: every operation returns a FileStatus whose
// error text names the path and the system's reason. Error texts never hold file contents, so a
// caller may log them; callers must not put a secret into a path (the save/load layer takes its
// password apart from the path for this reason).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::storage {

using Bytes = std::vector<uint8_t>;

struct FileStatus {
    bool ok = false;
    int errorNumber = 0;  // errno of the failing call, 0 when the failure was not a system call's
    std::string error;    // empty when ok

    explicit operator bool() const { return ok; }
    static FileStatus Success() { return FileStatus{true, 0, {}}; }
    static FileStatus Failure(std::string text, int errorNumber = 0) {
        return FileStatus{false, errorNumber, std::move(text)};
    }
};

struct FolderEntry {
    std::string name;     // the entry's own name, no folder
    uint64_t size = 0;    // bytes, for files
    bool isFile = false;  // a regular file (a symbolic link is reported as neither)
    bool isFolder = false;
};

class Files {
public:
    // Reads larger than this are refused unless the caller names its own limit.
    static constexpr size_t kDefaultReadLimit = size_t{64} << 20;

    // Reads a whole regular file. A file above maxBytes is refused before anything is allocated.
    static FileStatus ReadAll(const std::string& path, Bytes& out, size_t maxBytes = kDefaultReadLimit);
    static FileStatus ReadText(const std::string& path, std::string& out,
                               size_t maxBytes = kDefaultReadLimit);

    // Replaces the file as a whole: writes a temporary file in the same folder, flushes it to
    // disk and renames it over the target, so a reader sees the old content or the new one,
    // never a mix. On failure the temporary is removed and the old file is left untouched.
    // The new file gets `mode` (user-only by default).
    static FileStatus WriteAtomic(const std::string& path, std::span<const uint8_t> data, mode_t mode = 0600);
    static FileStatus WriteTextAtomic(const std::string& path, std::string_view text, mode_t mode = 0600);

    // True for a regular file (a folder or a missing path gives false).
    static bool Exists(const std::string& path);
    static bool FolderExists(const std::string& path);

    // Removes a file. A path where nothing exists counts as removed.
    static FileStatus Remove(const std::string& path);

    // The entries of a folder, sorted by name, without "." and "..". Links are not followed.
    static FileStatus List(const std::string& folder, std::vector<FolderEntry>& out);

    // Creates the folder and any missing parents; the folders made get `mode`. An existing
    // folder is left as it is.
    static FileStatus CreateFolders(const std::string& folder, mode_t mode = 0700);

    // "a/b" + "c" = "a/b/c"; an empty folder gives the name alone.
    static std::string Join(std::string_view folder, std::string_view name);
    // The folder part of a path ("." for a bare name).
    static std::string FolderOf(std::string_view path);
};

}  // namespace kelv::storage
