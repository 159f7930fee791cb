/*
 * Reads, writes, lists and removes files and makes folders through POSIX calls, reporting failures
 * as a FileStatus. Both read functions share one template that applies the size limit to the
 * reported size and again to the bytes that really arrive. Writes go to a temporary file beside
 * the target, which is flushed and then renamed over it, so a reader sees the old content or the
 * new, not a mix. The path helpers work on text alone.
 */
#include "platform/storage/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace kelv::storage {

namespace {

FileStatus SystemFailure(std::string_view what, const std::string& path, int error) {
    return FileStatus::Failure(Format("{0} [{1}]: {2}", what, path, std::strerror(error)), error);
}

// Owns one file descriptor and closes it on scope exit, which covers the early returns. Copying is
// off because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : mFd(fd) {}
    ~Descriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return mFd; }
    // Closes now and reports the result: a delayed write error may only show here.
    int Close() {
        const int fd = mFd;
        // Cleared so that the destructor does not close the number again, when it may already
        // belong to another file.
        mFd = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int mFd;
};

// Sizes the buffer from fstat, then reads until read returns 0. out is emptied first and filled
// only on success, so a failure leaves it empty. With a limit of 1000000, a 10000-byte file fills
// its buffer, the buffer grows to 20000, the next read returns 0 and the result is cut back to
// 10000.
template <class Buffer>
FileStatus ReadInto(const std::string& path, Buffer& out, size_t maxBytes) {
    out.clear();
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) return SystemFailure("Cannot open file", path, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return SystemFailure("Cannot read file", path, errno);
    if (!S_ISREG(st.st_mode)) return FileStatus::Failure(Format("Not a regular file [{0}]", path));
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        return FileStatus::Failure(
            Format("File [{0}] is {1} bytes, above the limit of {2}", path,
                   static_cast<unsigned long long>(st.st_size), static_cast<unsigned long long>(maxBytes)),
            EFBIG);
    }
    Buffer buffer;
    buffer.resize(static_cast<size_t>(st.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == buffer.size()) {
            // The file may have grown since fstat: keep reading, within the limit.
            if (buffer.size() >= maxBytes) {
                // The buffer is full at the limit, so one spare byte tells an exact fit (end of
                // file) from a file that is too long.
                char probe;
                const ssize_t extra = ::read(fd.Get(), &probe, 1);
                if (extra == 0) break;
                if (extra < 0 && errno == EINTR) continue;
                if (extra < 0) return SystemFailure("Cannot read file", path, errno);
                return FileStatus::Failure(Format("File [{0}] grew above the limit of {1} bytes", path,
                                                  static_cast<unsigned long long>(maxBytes)),
                                           EFBIG);
            }
            // The 4096 floor lets a file reported as empty still be read, since doubling 0 stays
            // 0.
            buffer.resize(std::min(maxBytes, std::max<size_t>(buffer.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd.Get(), buffer.data() + filled, buffer.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return SystemFailure("Cannot read file", path, errno);
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    buffer.resize(filled);
    out = std::move(buffer);
    return FileStatus::Success();
}

// write may take fewer bytes than asked, so the rest goes in further calls. On false, errno still
// holds the reason.
bool WriteFully(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileStatus Files::ReadAll(const std::string& path, Bytes& out, size_t maxBytes) {
    return ReadInto(path, out, maxBytes);
}

FileStatus Files::ReadText(const std::string& path, std::string& out, size_t maxBytes) {
    return ReadInto(path, out, maxBytes);
}

// The order matters: content is flushed before the rename, so that a crash does not leave the name
// on a half-written file. The temporary sits in the target's folder because rename works only
// within one file system. For a/b.txt it is a/.b.txt.tmp- plus six generated characters.
FileStatus Files::WriteAtomic(const std::string& path, std::span<const uint8_t> data, mode_t mode) {
    if (path.empty() || path.back() == '/') return FileStatus::Failure(Format("Not a file path [{0}]", path));
    const std::string folder = FolderOf(path);
    const std::string base =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Hidden and with a random suffix, so that a folder listing never mistakes it for a stored file.
    std::string temporary = Join(folder, "." + base + ".tmp-XXXXXX");
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0) return SystemFailure("Cannot create temporary file for", path, errno);

    auto fail = [&](std::string_view what) {
        // Saved first, because close and unlink may overwrite errno.
        const int error = errno;
        fd.Close();
        ::unlink(temporary.c_str());
        return SystemFailure(what, path, error);
    };
    // mkostemp creates the file as 0600; fchmod sets the asked mode without the umask taking part.
    if (::fchmod(fd.Get(), mode) != 0) return fail("Cannot set permissions of");
    if (!WriteFully(fd.Get(), data.data(), data.size())) return fail("Cannot write file");
    if (::fsync(fd.Get()) != 0) return fail("Cannot flush file");
    if (fd.Close() != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return SystemFailure("Cannot write file", path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return SystemFailure("Cannot replace file", path, error);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
    return FileStatus::Success();
}

FileStatus Files::WriteTextAtomic(const std::string& path, std::string_view text, mode_t mode) {
    return WriteAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), mode);
}

// stat follows links, so a link to a regular file counts and a dangling one does not.
bool Files::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileStatus Files::Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return SystemFailure("Cannot delete file", path, errno);
    return FileStatus::Success();
}

FileStatus Files::List(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return SystemFailure("Cannot list folder", folder, errno);
    std::vector<FolderEntry> entries;
    // readdir returns null both at the end and on an error. Only errno tells them apart, so it is
    // zeroed before each call.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry item;
        item.name = std::string(name);
        struct stat st {};
        // Links are not followed, so a link is listed as neither file nor folder. An entry that
        // vanished since readdir stays in the list with the values FolderEntry starts with.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            item.isFile = S_ISREG(st.st_mode);
            item.isFolder = S_ISDIR(st.st_mode);
            item.size = item.isFile ? static_cast<uint64_t>(st.st_size) : 0;
        }
        entries.push_back(std::move(item));
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) return SystemFailure("Cannot list folder", folder, error);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    out = std::move(entries);
    return FileStatus::Success();
}

// Makes the missing levels from the left: /a/b tries /a, then /a/b, and the empty piece before the
// first slash is skipped. mode goes to the levels made here; folders that already exist keep
// theirs.
FileStatus Files::CreateFolders(const std::string& folder, mode_t mode) {
    if (folder.empty()) return FileStatus::Failure("Cannot create a folder with an empty path");
    std::string partial;
    size_t position = 0;
    while (position <= folder.size()) {
        const size_t slash = folder.find('/', position);
        const size_t end = slash == std::string::npos ? folder.size() : slash;
        partial = folder.substr(0, end);
        position = end + 1;
        if (partial.empty() || partial == "." || partial == "..") continue;
        if (::mkdir(partial.c_str(), mode) != 0) {
            if (errno != EEXIST) return SystemFailure("Cannot create folder", partial, errno);
            // EEXIST also comes back for a plain file of that name, which cannot hold the next
            // level.
            if (!FolderExists(partial)) return SystemFailure("Cannot create folder", partial, ENOTDIR);
        } else {
            // mkdir applies the umask; the caller's mode is what it asked for.
            ::chmod(partial.c_str(), mode);
        }
        if (slash == std::string::npos) break;
    }
    return FileStatus::Success();
}

std::string Files::Join(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string path(folder);
    if (path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

// A bare name gives the current folder and /a gives /, so the result is never empty and
// WriteAtomic can open it as a folder.
std::string Files::FolderOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

}  // namespace kelv::storage
