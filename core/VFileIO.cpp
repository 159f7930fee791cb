/*
 * Writes and reads whole files through POSIX descriptors. Both public functions follow one scheme:
 * the work leaves a failure text, a caught standard exception becomes such a text too, and the
 * text is put into that direction's message for the caller. On the write side an empty text is
 * what signals success, so each failing step must leave something in it. Descriptors belong to a
 * small guard, which closes them on early returns and exceptions.
 */
#include "core/VFileIO.h"

#include "platform/log/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

namespace kelv {

namespace {

constexpr const char* kWriteError = "VFileIO.ByteArrayToFile: Exception caught in process: {0}";
constexpr const char* kReadError = "VFileIO.FileToByteArray: Exception caught in process: {0}";

// The error number comes in by value, so errno is read at the call, before the string building
// here can change it.
std::string SystemError(const char* what, const std::string& path, int error) {
    return std::string(what) + " [" + path +
           "]: " + std::error_code(error, std::generic_category()).message();
}

// Closes a descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() {
        if (mFd >= 0) {
            ::close(mFd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return mFd; }
    // Closes now and reports the result: a failed close can mean lost writes.
    int Close() {
        // Forgetting the descriptor before closing it keeps the destructor from closing the same
        // number again, when it may already belong to another file.
        const int fd = mFd;
        mFd = -1;
        return ::close(fd);
    }

private:
    int mFd;
};

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than offered: with 100 to write and 60 taken, the next round
        // offers the last 40. EINTR means a signal came first, so the same range is tried again.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// The work of ByteArrayToFile; an empty result means success.
std::string WriteReplacing(const std::string& fileName, std::span<const uint8_t> bytes) {
    if (fileName.empty()) {
        return "No file name given";
    }
    std::string temporary = fileName + ".tmp-XXXXXX";
    // mkstemp overwrites the six X's in place, so from here on the variable holds the real name
    // that rename and unlink need.
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.Get() < 0) {
        return SystemError("Unable to create a temporary file for", fileName, errno);
    }
    std::string failure;
    // The chain stops at its first failure. Rename comes last, after flush and close have
    // succeeded, so the target is not replaced by content whose writing failed.
    if (!WriteAll(fd.Get(), bytes)) {
        failure = SystemError("Unable to write", temporary, errno);
    } else if (::fsync(fd.Get()) != 0) {
        failure = SystemError("Unable to flush", temporary, errno);
    } else if (fd.Close() != 0) {
        failure = SystemError("Unable to close", temporary, errno);
    } else if (::rename(temporary.c_str(), fileName.c_str()) != 0) {
        failure = SystemError("Unable to replace", fileName, errno);
    }
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
    }
    return failure;
}

}  // namespace

bool VFileIO::ByteArrayToFile(const std::string& fileName, std::span<const uint8_t> bytes,
                              std::string& errorText) {
    std::string failure;
    try {
        failure = WriteReplacing(fileName, bytes);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        errorText = Format(kWriteError, failure);
        return false;
    }
    errorText.clear();
    return true;
}

std::optional<std::vector<uint8_t>> VFileIO::FileToByteArray(const std::string& fullFilePath,
                                                             std::string& errorText) {
    std::string failure;
    try {
        FileDescriptor fd(::open(fullFilePath.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        if (fd.Get() < 0) {
            failure = SystemError("Unable to open", fullFilePath, errno);
        } else if (::fstat(fd.Get(), &info) != 0) {
            failure = SystemError("Unable to read", fullFilePath, errno);
        } else if (!S_ISREG(info.st_mode)) {
            failure = "Not a regular file [" + fullFilePath + "]";
        } else {
            std::vector<uint8_t> content;
            // The size only guides the reservation. The loop reads until read returns 0, so a file
            // that grew or shrank since fstat is still taken to its actual end.
            content.reserve(static_cast<size_t>(info.st_size));
            uint8_t buffer[64 * 1024];
            for (;;) {
                const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
                if (n < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    failure = SystemError("Unable to read", fullFilePath, errno);
                    break;
                }
                if (n == 0) {
                    errorText.clear();
                    return content;
                }
                content.insert(content.end(), buffer, buffer + n);
            }
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    errorText = Format(kReadError, failure);
    return std::nullopt;
}

}  // namespace kelv
