#pragma once
// The typed save/load file layer: values written one after another without names (32- and 64-bit
// integers, floats, booleans, UTF-8 texts, byte blobs) and read back in the same order and types.
//
// A file is plain or encrypted. Encrypted files use AES-256-GCM under a key derived with
// PBKDF2-HMAC-SHA256 from the password and a random salt stored in the file; the whole header is
// authenticated too. Plain files carry a SHA-256 checksum, which finds damage but proves nothing
// about who wrote them. The password travels in SaveFileOptions, never in the path, so no file name,
// error text or log line carries it.
//
// Deriving a key is slow on purpose (about a quarter of a second), so derived keys are kept for the
// process per (password, salt, iterations), and a writer reuses the salt of the files it has already
// read or written with the same password: loading and saving many files costs one derivation.
//
// File layout (little-endian):
//   "KELVSAVE"  u16 format version (1)  u16 flags (bit 0: encrypted)  u32 value count  u32 payload bytes
//   encrypted:  u32 iterations  16-byte salt  12-byte nonce  16-byte password check
//   plain:      payload, then SHA-256 of everything before it
//   encrypted:  payload encrypted, then the 16-byte tag (associated data: the whole header)
// Payload: per value a type byte (SaveValueType) and its bytes; texts and blobs with a u32 length.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/storage/Files.h"

namespace kelv::storage {

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

enum class SaveFileResult {
    Ok = 0,
    Missing,             // no file at the path
    ReadFailed,          // the file exists but could not be read
    TooLarge,            // the file is above SaveFileLimits::maxFileBytes
    Foreign,             // not a file of this layer
    UnsupportedVersion,  // a file of this layer in a format version this build does not read
    Truncated,           // shorter than its header says
    Damaged,             // checksum or tag mismatch, or values that do not parse
    WrongPassword,       // encrypted with another password
    PasswordRequired,    // encrypted, and no password was given
    NotEncrypted,        // plain, but the caller asked for an encrypted file
    LimitExceeded,       // a text, blob, value count or iteration count above its limit
    InvalidText,         // a text given to the writer is not UTF-8
    TypeMismatch,        // a read asked for another type than the next value has
    EndOfData,           // a read past the last value
    WriteFailed,         // the file could not be written (the old one is kept)
    Failed,              // the random source or the cipher failed
};

const char* SaveFileResultName(SaveFileResult result);

enum class SaveValueType : uint8_t {
    None = 0,  // no value: the end of the file, or a reader that did not open
    Int32 = 1,
    Int64 = 2,
    Float = 3,
    Bool = 4,
    Text = 5,
    Bytes = 6,
};

// Caps that keep a damaged or hostile file from making the reader allocate or compute without
// bound. Every length in a file is also checked against the file's real size before use.
struct SaveFileLimits {
    size_t maxFileBytes = size_t{64} << 20;
    size_t maxTextBytes = size_t{1} << 20;
    size_t maxBlobBytes = size_t{32} << 20;
    uint32_t maxValues = uint32_t{1} << 22;
    uint32_t maxIterations = 10'000'000;
};

struct SaveFileOptions {
    static constexpr uint32_t kDefaultIterations = 600'000;

    // Writer: encrypt with the password. Reader: refuse a plain file (an encrypted file is read
    // whenever a password is given).
    bool encrypt = false;
    std::string password;
    uint32_t iterations = kDefaultIterations;  // for new salts; a reader takes the file's own
    SaveFileLimits limits;

    static SaveFileOptions Plain() { return {}; }
    static SaveFileOptions Encrypted(std::string password) {
        SaveFileOptions options;
        options.encrypt = true;
        options.password = std::move(password);
        return options;
    }
};

// ---------------------------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------------------------

// Collects values in memory; Save writes them as one file that replaces the old one atomically.
// The first failing write (a text that is not UTF-8, a value above its limit) sticks: later writes
// are ignored and Save reports it without touching the file.
class SaveFileWriter {
public:
    explicit SaveFileWriter(SaveFileOptions options = {});
    ~SaveFileWriter();
    SaveFileWriter(const SaveFileWriter&) = delete;
    SaveFileWriter& operator=(const SaveFileWriter&) = delete;

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteFloat(float value);
    void WriteBool(bool value);
    void WriteText(std::string_view utf8);
    void WriteBytes(std::span<const uint8_t> bytes);

    SaveFileResult Save(const std::string& path);
    // The file's bytes without writing them (tests, fuzz seeds).
    SaveFileResult Encode(Bytes& fileBytes);

    SaveFileResult Result() const { return mResult; }
    // What failed, with the path where there is one; never the password or the values.
    const std::string& ErrorText() const { return mErrorText; }
    uint32_t ValueCount() const { return mValueCount; }

private:
    bool Begin(SaveValueType type);
    void Fail(SaveFileResult result, std::string text);

    SaveFileOptions mOptions;
    Bytes mPayload;
    uint32_t mValueCount = 0;
    SaveFileResult mResult = SaveFileResult::Ok;
    std::string mErrorText;
};

// ---------------------------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------------------------

// Open checks the whole file (header, checksum or tag, and every value's type and length) before
// the first read, so a damaged file is reported by Open and a read can fail only by asking for a
// type other than the next value's, or reading past the end. A failed read leaves the value as it
// was and sticks: every later read fails too, and Result says why.
class SaveFileReader {
public:
    explicit SaveFileReader(SaveFileOptions options = {});
    ~SaveFileReader();
    SaveFileReader(const SaveFileReader&) = delete;
    SaveFileReader& operator=(const SaveFileReader&) = delete;

    SaveFileResult Open(const std::string& path);
    SaveFileResult OpenBytes(std::span<const uint8_t> fileBytes);

    bool ReadInt32(int32_t& value);
    bool ReadInt64(int64_t& value);
    bool ReadFloat(float& value);
    bool ReadBool(bool& value);
    bool ReadText(std::string& value);
    bool ReadBytes(Bytes& value);

    // The type of the next value; None at the end or after a failure.
    SaveValueType NextType() const;
    bool AtEnd() const;
    uint32_t ValueCount() const { return mValueCount; }

    SaveFileResult Result() const { return mResult; }
    const std::string& ErrorText() const { return mErrorText; }

private:
    SaveFileResult Decode(std::span<const uint8_t> file);
    SaveFileResult Fail(SaveFileResult result, std::string text);
    bool Take(SaveValueType type, size_t& offset, size_t& length);

    SaveFileOptions mOptions;
    Bytes mPayload;
    size_t mPosition = 0;
    uint32_t mValueCount = 0;
    bool mOpen = false;
    SaveFileResult mResult = SaveFileResult::Ok;
    std::string mErrorText;
    std::string mSource;  // the path, or "(bytes)", for error texts
};

// ---------------------------------------------------------------------------------------------
// Files of the layer
// ---------------------------------------------------------------------------------------------

class SaveFile {
public:
    static bool Exists(const std::string& path) { return Files::Exists(path); }
    static FileStatus Remove(const std::string& path) { return Files::Remove(path); }

    // How many keys this process has derived so far (tests and benchmarks check the cache).
    static uint64_t KeyDerivationCount();
    // Forgets every derived key and salt (tests).
    static void ClearKeyCache();
};

}  // namespace kelv::storage
