#pragma once
// Whole-file reads and writes that report failure as an error text instead of throwing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelv {

class VFileIO {
public:
    VFileIO() = delete;

    // Creates or replaces the file with exactly these bytes. The bytes go to a temporary file in
    // the same folder (user-only permissions), which is flushed and then renamed over the target,
    // so a reader sees the old content or the new one, never a part. True with an empty error
    // text; false with "VFileIO.ByteArrayToFile: Exception caught in process: {0}" filled in, the
    // target untouched and no temporary file left.
    static bool ByteArrayToFile(const std::string& fileName, std::span<const uint8_t> bytes,
                                std::string& errorText);

    // The whole content of a regular file (empty for an empty file) with an empty error text, or
    // nothing with "VFileIO.FileToByteArray: Exception caught in process: {0}" filled in.
    static std::optional<std::vector<uint8_t>> FileToByteArray(const std::string& fullFilePath,
                                                               std::string& errorText);
};

}  // namespace kelv
