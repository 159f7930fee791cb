/*
 * Turns a sequence of typed values into one save file, plain with a checksum or encrypted with a
 * password, and reads it back. Writer calls append a type byte and data to a payload; Encode puts
 * a header before it and seals the whole, and Save writes that to disk. The reader goes the other
 * way: Open or OpenBytes runs Decode, which checks everything before a value can be read, and the
 * reads then take values in the order they were written. Both sides keep their first error and
 * refuse further values after it. Derived keys and salts are shared through one locked,
 * process-wide cache.
 */
#include "platform/storage/SaveFile.h"

#include <openssl/crypto.h>

#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"

namespace kelv::storage {

namespace {

// There is no terminating zero in this array, so sizeof kMagic is exactly the 8 bytes stored in
// the file.
constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'S', 'A', 'V', 'E'};
constexpr uint16_t kFormatVersion = 1;
constexpr uint16_t kFlagEncrypted = 1;
// Offsets of the common header: magic at 0, version at 8, flags at 10, value count at 12, payload
// size at 16, 20 bytes in all. Decode reads by these numbers, so a change here must be made there
// too.
constexpr size_t kBaseHeader = 8 + 2 + 2 + 4 + 4;
constexpr size_t kSaltBytes = 16;
constexpr size_t kNonceBytes = 12;
constexpr size_t kCheckBytes = 16;
// An encrypted file goes on with the iteration count at 20, salt at 24, nonce at 40 and check
// value at 52, which makes 68 bytes before the ciphertext.
constexpr size_t kEncryptedHeader = kBaseHeader + 4 + kSaltBytes + kNonceBytes + kCheckBytes;
constexpr size_t kTagBytes = 16;
constexpr size_t kChecksumBytes = 32;

using Salt = std::array<uint8_t, kSaltBytes>;

// ---------------------------------------------------------------------------------------------
// Little-endian fields
// ---------------------------------------------------------------------------------------------

void PutU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& out, uint32_t v) {
    // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(Bytes& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint64_t GetU64(const uint8_t* p) { return uint64_t{GetU32(p)} | (uint64_t{GetU32(p + 4)} << 32); }

// The result is a view of the caller's characters, not a copy, so the text must outlive it.
std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Decodes each sequence to its code point and checks that, rather than only the byte pattern. E2
// 82 AC starts with cp 0x2, becomes 0x82, then 0x20AC, and is accepted. Empty input is valid.
bool IsUtf8(std::span<const uint8_t> s) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so this must hold before the loop below
        // reads it; a text cut in mid-character is refused here.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

const char* TypeName(uint8_t type) {
    switch (static_cast<SaveValueType>(type)) {
        case SaveValueType::None:
            return "none";
        case SaveValueType::Int32:
            return "int32";
        case SaveValueType::Int64:
            return "int64";
        case SaveValueType::Float:
            return "float";
        case SaveValueType::Bool:
            return "bool";
        case SaveValueType::Text:
            return "text";
        case SaveValueType::Bytes:
            return "bytes";
    }
    // Reached for a byte that matches no enumerator, since the argument is a raw byte from a
    // payload.
    return "unknown";
}

// Data bytes that follow the type byte. 0 stands for Text and Bytes, which carry their own 4-byte
// length, but also for None and unknown types, so a caller must tell these apart first, as Decode
// does.
size_t FixedSize(SaveValueType type) {
    switch (type) {
        case SaveValueType::Int32:
            return 4;
        case SaveValueType::Int64:
            return 8;
        case SaveValueType::Float:
            return 4;
        case SaveValueType::Bool:
            return 1;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Derived keys, kept for the process
// ---------------------------------------------------------------------------------------------

struct DerivedKey {
    std::array<uint8_t, 32> key{};
    // Stored openly in the file header. It comes from a different HMAC label than the key, so
    // comparing it needs no decryption.
    std::array<uint8_t, kCheckBytes> check{};
};

// The cache never holds a password: entries are found by a digest of what they were made from.
class KeyCache {
public:
    // A function-local static is built once even when several threads arrive together, so all
    // writers and readers share one cache.
    static KeyCache& Instance() {
        static KeyCache cache;
        return cache;
    }

    // Looks for the key by digest and derives it only on a miss. A failed derivation returns false
    // and stores nothing, so the next call tries again.
    bool Get(std::string_view password, const Salt& salt, uint32_t iterations, DerivedKey& out) {
        const auto id = Id("key", password, iterations, salt);
        std::lock_guard lock(mMutex);
        for (const auto& entry : mKeys) {
            if (entry.id == id) {
                out = entry.derived;
                return true;
            }
        }
        // Derived under the lock: two callers asking for the same key wait for one derivation.
        std::array<uint8_t, 32> master{};
        if (!crypto::DeriveKey(password, salt, static_cast<int>(iterations), master)) return false;
        ++mDerivations;
        // One slow derivation, split into two independent keys: the cipher key and a check value
        // that tells a wrong password apart from a damaged file.
        static constexpr char kKeyLabel[] = "kelv save-file key";
        static constexpr char kCheckLabel[] = "kelv save-file check";
        DerivedKey derived;
        // The label array converts to a string_view that ends before its terminating zero, so the
        // HMAC input is the visible text alone. Changing either label makes existing encrypted
        // files unreadable.
        derived.key = crypto::HmacSha256(master, AsBytes(kKeyLabel));
        const auto check = crypto::HmacSha256(master, AsBytes(kCheckLabel));
        std::copy(check.begin(), check.begin() + kCheckBytes, derived.check.begin());
        crypto::SecureZero(master);
        // Entries leave in the order they came in; a hit does not move an entry back. With 32 keys
        // held, the 33rd pushes out the first, whose cipher key is wiped before its slot goes.
        if (mKeys.size() >= kMaxKeys) {
            crypto::SecureZero(mKeys.front().derived.key);
            mKeys.pop_front();
        }
        mKeys.push_back({id, derived});
        out = derived;
        return true;
    }

    // The salt a writer uses for this password: one it has met already, else a new one.
    bool WriterSalt(std::string_view password, uint32_t iterations, Salt& salt) {
        // The salt is what is being looked up, so a blank one fills its place in the digest.
        // RememberSalt must build its id in the same way or the two would never match.
        const auto id = Id("salt", password, iterations, Salt{});
        std::lock_guard lock(mMutex);
        for (const auto& entry : mSalts) {
            if (entry.id == id) {
                salt = entry.salt;
                return true;
            }
        }
        // Keeping one salt per password and iteration count lets later saves find their key in
        // mKeys instead of paying for a new derivation each time.
        if (!crypto::RandomBytes(salt)) return false;
        RememberLocked(id, salt);
        return true;
    }

    // Called once a file has been decrypted, so that saving again with the same password and
    // iteration count reuses that file's salt and its cached key. A salt already known for the
    // pair is kept.
    void RememberSalt(std::string_view password, uint32_t iterations, const Salt& salt) {
        const auto id = Id("salt", password, iterations, Salt{});
        std::lock_guard lock(mMutex);
        for (const auto& entry : mSalts) {
            if (entry.id == id) return;
        }
        RememberLocked(id, salt);
    }

    uint64_t Derivations() {
        std::lock_guard lock(mMutex);
        return mDerivations;
    }

    // Afterwards the next encrypted save draws a new salt and derives again. The derivation
    // counter is not reset, so it keeps counting over the life of the process.
    void Clear() {
        std::lock_guard lock(mMutex);
        for (auto& entry : mKeys) crypto::SecureZero(entry.derived.key);
        mKeys.clear();
        mSalts.clear();
    }

private:
    static constexpr size_t kMaxKeys = 32;
    static constexpr size_t kMaxSalts = 8;
    using Id_t = std::array<uint8_t, 32>;
    struct KeyEntry {
        Id_t id;
        DerivedKey derived;
    };
    struct SaltEntry {
        Id_t id;
        Salt salt;
    };

    // The kind is closed by a zero byte, the count and salt have fixed widths and the password
    // comes last, so different inputs cannot run together into the same material. The kind also
    // keeps key ids and salt ids apart.
    static Id_t Id(std::string_view kind, std::string_view password, uint32_t iterations, const Salt& salt) {
        Bytes material(kind.begin(), kind.end());
        material.push_back(0);
        PutU32(material, iterations);
        material.insert(material.end(), salt.begin(), salt.end());
        material.insert(material.end(), password.begin(), password.end());
        const auto id = crypto::Sha256(material);
        // The material holds the password in clear. It was added last and in one insert, so this
        // buffer is the only one of the vector's that ever held it.
        crypto::SecureZero(material);
        return id;
    }

    // The caller must hold mMutex, which is not recursive, and must have checked that the id is
    // not stored yet.
    void RememberLocked(const Id_t& id, const Salt& salt) {
        if (mSalts.size() >= kMaxSalts) mSalts.pop_front();
        mSalts.push_back({id, salt});
    }

    // Guards the two lists and the counter below. Get keeps it through a slow derivation, so other
    // users of the cache wait that long as well.
    std::mutex mMutex;
    std::deque<KeyEntry> mKeys;
    std::deque<SaltEntry> mSalts;
    uint64_t mDerivations = 0;
};

}  // namespace

const char* SaveFileResultName(SaveFileResult result) {
    switch (result) {
        case SaveFileResult::Ok:
            return "Ok";
        case SaveFileResult::Missing:
            return "Missing";
        case SaveFileResult::ReadFailed:
            return "ReadFailed";
        case SaveFileResult::TooLarge:
            return "TooLarge";
        case SaveFileResult::Foreign:
            return "Foreign";
        case SaveFileResult::UnsupportedVersion:
            return "UnsupportedVersion";
        case SaveFileResult::Truncated:
            return "Truncated";
        case SaveFileResult::Damaged:
            return "Damaged";
        case SaveFileResult::WrongPassword:
            return "WrongPassword";
        case SaveFileResult::PasswordRequired:
            return "PasswordRequired";
        case SaveFileResult::NotEncrypted:
            return "NotEncrypted";
        case SaveFileResult::LimitExceeded:
            return "LimitExceeded";
        case SaveFileResult::InvalidText:
            return "InvalidText";
        case SaveFileResult::TypeMismatch:
            return "TypeMismatch";
        case SaveFileResult::EndOfData:
            return "EndOfData";
        case SaveFileResult::WriteFailed:
            return "WriteFailed";
        case SaveFileResult::Failed:
            return "Failed";
    }
    // There is no default case above, so compilers that check switches over enumerations can warn
    // when a new result has no name here.
    return "Unknown";
}

uint64_t SaveFile::KeyDerivationCount() { return KeyCache::Instance().Derivations(); }
void SaveFile::ClearKeyCache() { KeyCache::Instance().Clear(); }

// ---------------------------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------------------------

SaveFileWriter::SaveFileWriter(SaveFileOptions options) : mOptions(std::move(options)) {}

// The body runs before the members are destroyed, so both buffers still belong to the object when
// they are overwritten.
SaveFileWriter::~SaveFileWriter() {
    crypto::SecureZero(mPayload);
    crypto::SecureZero(
        std::span(reinterpret_cast<uint8_t*>(mOptions.password.data()), mOptions.password.size()));
}

// Only the first failure is kept, since later ones would mostly follow from it. Nothing in the
// writer sets mResult back to Ok, so a failed writer stays failed.
void SaveFileWriter::Fail(SaveFileResult result, std::string text) {
    if (mResult != SaveFileResult::Ok) return;
    mResult = result;
    mErrorText = std::move(text);
}

// Opens a value by adding its type byte and counting it. The caller must append the data at once
// when this returns true and nothing when it returns false, or the payload no longer parses. With
// maxValues 3, the fourth value is refused.
bool SaveFileWriter::Begin(SaveValueType type) {
    if (mResult != SaveFileResult::Ok) return false;
    if (mValueCount >= mOptions.limits.maxValues) {
        Fail(SaveFileResult::LimitExceeded,
             Format("Save file: more than {0} values", mOptions.limits.maxValues));
        return false;
    }
    mPayload.push_back(static_cast<uint8_t>(type));
    ++mValueCount;
    return true;
}

void SaveFileWriter::WriteInt32(int32_t value) {
    // Negative numbers travel as their two's complement bits: -2 is stored as FE FF FF FF, and
    // ReadInt32 casts it back.
    if (Begin(SaveValueType::Int32)) PutU32(mPayload, static_cast<uint32_t>(value));
}

void SaveFileWriter::WriteInt64(int64_t value) {
    if (Begin(SaveValueType::Int64)) PutU64(mPayload, static_cast<uint64_t>(value));
}

void SaveFileWriter::WriteFloat(float value) {
    // The bit pattern is stored, not a rounded number, so the float comes back exactly, negative
    // zero included.
    if (Begin(SaveValueType::Float)) PutU32(mPayload, std::bit_cast<uint32_t>(value));
}

void SaveFileWriter::WriteBool(bool value) {
    if (Begin(SaveValueType::Bool)) mPayload.push_back(value ? 1 : 0);
}

// Size and encoding are checked before Begin, so a refused text leaves no type byte without data
// behind. Decode makes the same UTF-8 check, so what passes here passes there too.
void SaveFileWriter::WriteText(std::string_view utf8) {
    if (mResult != SaveFileResult::Ok) return;
    if (utf8.size() > mOptions.limits.maxTextBytes) {
        Fail(SaveFileResult::LimitExceeded,
             Format("Save file: text {0} is {1} bytes, above the limit of {2}", mValueCount,
                    static_cast<unsigned long long>(utf8.size()),
                    static_cast<unsigned long long>(mOptions.limits.maxTextBytes)));
        return;
    }
    if (!IsUtf8(AsBytes(utf8))) {
        Fail(SaveFileResult::InvalidText, Format("Save file: text {0} is not UTF-8", mValueCount));
        return;
    }
    if (!Begin(SaveValueType::Text)) return;
    // The length counts bytes, not characters, and no terminator is stored: "hi" takes 1 + 4 + 2 =
    // 7 bytes of payload.
    PutU32(mPayload, static_cast<uint32_t>(utf8.size()));
    mPayload.insert(mPayload.end(), utf8.begin(), utf8.end());
}

void SaveFileWriter::WriteBytes(std::span<const uint8_t> bytes) {
    if (mResult != SaveFileResult::Ok) return;
    if (bytes.size() > mOptions.limits.maxBlobBytes) {
        Fail(SaveFileResult::LimitExceeded,
             Format("Save file: blob {0} is {1} bytes, above the limit of {2}", mValueCount,
                    static_cast<unsigned long long>(bytes.size()),
                    static_cast<unsigned long long>(mOptions.limits.maxBlobBytes)));
        return;
    }
    if (!Begin(SaveValueType::Bytes)) return;
    PutU32(mPayload, static_cast<uint32_t>(bytes.size()));
    mPayload.insert(mPayload.end(), bytes.begin(), bytes.end());
}

// Leaves the payload as it is, so it can be called again and more values may be added between
// calls. The output is cleared first and filled only on success, so a failure gives an empty
// buffer.
SaveFileResult SaveFileWriter::Encode(Bytes& fileBytes) {
    fileBytes.clear();
    if (mResult != SaveFileResult::Ok) return mResult;
    // The payload size must fit its 32-bit header field. The second test counts the longer header
    // and 64 spare bytes, which covers the 16-byte tag or the 32-byte checksum, so a file made
    // here is never above the same limit when read.
    if (mPayload.size() > UINT32_MAX - 1024 ||
        mPayload.size() + kEncryptedHeader + 64 > mOptions.limits.maxFileBytes) {
        Fail(SaveFileResult::LimitExceeded, "Save file: the values are above the file size limit");
        return mResult;
    }
    Bytes out(kMagic, kMagic + sizeof kMagic);
    PutU16(out, kFormatVersion);
    PutU16(out, mOptions.encrypt ? kFlagEncrypted : 0);
    PutU32(out, mValueCount);
    PutU32(out, static_cast<uint32_t>(mPayload.size()));

    if (!mOptions.encrypt) {
        out.insert(out.end(), mPayload.begin(), mPayload.end());
        // Taken over header and payload together, so a changed count or flag shows up as well as a
        // changed value. One Int32 makes 20 + 5 + 32 = 57 bytes.
        const auto checksum = crypto::Sha256(out);
        out.insert(out.end(), checksum.begin(), checksum.end());
        fileBytes = std::move(out);
        return SaveFileResult::Ok;
    }

    if (mOptions.password.empty()) {
        Fail(SaveFileResult::PasswordRequired, "Save file: encryption asked for without a password");
        return mResult;
    }
    if (mOptions.iterations == 0 || mOptions.iterations > mOptions.limits.maxIterations) {
        Fail(SaveFileResult::LimitExceeded, "Save file: iteration count outside its limits");
        return mResult;
    }
    Salt salt{};
    DerivedKey derived;
    std::array<uint8_t, kNonceBytes> nonce{};
    // The salt must be known before the key can be derived from it. The nonce is drawn anew on
    // each call because the key is reused between saves, and AES-GCM must not see the same nonce
    // twice under one key.
    if (!KeyCache::Instance().WriterSalt(mOptions.password, mOptions.iterations, salt) ||
        !KeyCache::Instance().Get(mOptions.password, salt, mOptions.iterations, derived) ||
        !crypto::RandomBytes(nonce)) {
        Fail(SaveFileResult::Failed, "Save file: cannot make the key");
        return mResult;
    }
    PutU32(out, mOptions.iterations);
    out.insert(out.end(), salt.begin(), salt.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    out.insert(out.end(), derived.check.begin(), derived.check.end());
    Bytes sealed;
    // At this point out is exactly the 68-byte header, passed as additional authenticated data: it
    // stays readable, but a change to it makes decryption fail. Decode must hand over the same
    // bytes. The sealed data has to be the payload plus a 16-byte tag, or Decode refuses the
    // file's length.
    const bool sealedOk = crypto::AesGcmEncrypt(derived.key, nonce, out, mPayload, sealed);
    crypto::SecureZero(derived.key);
    if (!sealedOk) {
        Fail(SaveFileResult::Failed, "Save file: encryption failed");
        return mResult;
    }
    out.insert(out.end(), sealed.begin(), sealed.end());
    fileBytes = std::move(out);
    return SaveFileResult::Ok;
}

SaveFileResult SaveFileWriter::Save(const std::string& path) {
    Bytes bytes;
    const SaveFileResult encoded = Encode(bytes);
    if (encoded != SaveFileResult::Ok) {
        // Errors raised while adding values do not know the path, so it is added here; the search
        // stops a repeated Save from adding it again.
        if (mErrorText.find(path) == std::string::npos) mErrorText = Format("{0} [{1}]", mErrorText, path);
        return encoded;
    }
    const FileStatus written = Files::WriteAtomic(path, bytes);
    if (!written) {
        // This sticks like any other failure: a later Save on the same writer returns WriteFailed
        // from Encode without trying the disk again.
        Fail(SaveFileResult::WriteFailed, written.error);
        return mResult;
    }
    return SaveFileResult::Ok;
}

// ---------------------------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------------------------

SaveFileReader::SaveFileReader(SaveFileOptions options) : mOptions(std::move(options)) {}

SaveFileReader::~SaveFileReader() {
    crypto::SecureZero(mPayload);
    crypto::SecureZero(
        std::span(reinterpret_cast<uint8_t*>(mOptions.password.data()), mOptions.password.size()));
}

// Keeps the first failure and returns it, so callers can fail and return in one statement. mSource
// goes into the text, so it must be set before Decode runs. Unlike the writer, a reader recovers,
// because Decode resets the result.
SaveFileResult SaveFileReader::Fail(SaveFileResult result, std::string text) {
    if (mResult == SaveFileResult::Ok) {
        mResult = result;
        mErrorText = Format("Save file [{0}]: {1}", mSource, text);
    }
    return mResult;
}

SaveFileResult SaveFileReader::Open(const std::string& path) {
    mSource = path;
    Bytes bytes;
    const FileStatus read = Files::ReadAll(path, bytes, mOptions.limits.maxFileBytes);
    if (!read) {
        // Decode is not reached on this path, so its reset is repeated here; without it the values
        // of a file opened earlier would still be held.
        crypto::SecureZero(mPayload);
        mPayload.clear();
        mPosition = 0;
        mValueCount = 0;
        mOpen = false;
        mResult = read.errorNumber == ENOENT  ? SaveFileResult::Missing
                  : read.errorNumber == EFBIG ? SaveFileResult::TooLarge
                                              : SaveFileResult::ReadFailed;
        mErrorText = read.error;
        return mResult;
    }
    const SaveFileResult result = Decode(bytes);
    // For a plain file this buffer holds the values in clear. Decode has copied what it needs, so
    // nothing refers to it any more.
    crypto::SecureZero(bytes);
    return result;
}

SaveFileResult SaveFileReader::OpenBytes(std::span<const uint8_t> fileBytes) {
    mSource = "(bytes)";
    return Decode(fileBytes);
}

// Works from the outside in: magic, version, flags, sizes, then checksum or decryption, then the
// values. mOpen is set only at the very end, so after a failure at any stage no value can be read.
SaveFileResult SaveFileReader::Decode(std::span<const uint8_t> file) {
    crypto::SecureZero(mPayload);
    mPayload.clear();
    mPosition = 0;
    mValueCount = 0;
    mOpen = false;
    mResult = SaveFileResult::Ok;
    mErrorText.clear();
    const SaveFileLimits& limits = mOptions.limits;

    if (file.size() > limits.maxFileBytes) return Fail(SaveFileResult::TooLarge, "above the file size limit");
    if (file.size() < sizeof kMagic) {
        // A short file that starts like the magic counts as cut off, anything else as foreign:
        // "KEL" gives Truncated, "ABC" gives Foreign. The empty case is settled first, because an
        // empty span may have a null data pointer.
        const bool prefix = file.empty() || std::memcmp(file.data(), kMagic, file.size()) == 0;
        return prefix ? Fail(SaveFileResult::Truncated, "shorter than its header")
                      : Fail(SaveFileResult::Foreign, "not a save file");
    }
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return Fail(SaveFileResult::Foreign, "not a save file");
    if (file.size() < kBaseHeader) return Fail(SaveFileResult::Truncated, "shorter than its header");
    const uint16_t version = GetU16(file.data() + 8);
    const uint16_t flags = GetU16(file.data() + 10);
    const uint32_t count = GetU32(file.data() + 12);
    const uint32_t payloadBytes = GetU32(file.data() + 16);
    if (version != kFormatVersion) {
        return Fail(SaveFileResult::UnsupportedVersion,
                    Format("format version {0} is not read by this build", version));
    }
    if ((flags & ~kFlagEncrypted) != 0) return Fail(SaveFileResult::Damaged, "unknown flags in the header");
    const bool encrypted = (flags & kFlagEncrypted) != 0;
    if (count > limits.maxValues) return Fail(SaveFileResult::LimitExceeded, "more values than the limit");

    const size_t headerBytes = encrypted ? kEncryptedHeader : kBaseHeader;
    // The length must match exactly. For a payload of 5 bytes that is 20 + 5 + 32 = 57 plain or 68
    // + 5 + 16 = 89 encrypted. The fixed offsets used below rely on this check.
    const size_t expected = headerBytes + size_t{payloadBytes} + (encrypted ? kTagBytes : kChecksumBytes);
    if (file.size() < expected) return Fail(SaveFileResult::Truncated, "shorter than its header says");
    if (file.size() > expected) return Fail(SaveFileResult::Damaged, "longer than its header says");
    const auto header = file.first(headerBytes);
    const auto body = file.subspan(headerBytes);

    if (!encrypted) {
        // A reader set to encrypt refuses plain files. The reverse is not checked: an encrypted
        // file opens whenever a password is given, whatever mOptions.encrypt says.
        if (mOptions.encrypt)
            return Fail(SaveFileResult::NotEncrypted, "a plain file where an encrypted one belongs");
        const auto checksum = crypto::Sha256(file.first(headerBytes + payloadBytes));
        if (CRYPTO_memcmp(checksum.data(), body.data() + payloadBytes, kChecksumBytes) != 0) {
            return Fail(SaveFileResult::Damaged, "checksum mismatch");
        }
        mPayload.assign(body.begin(), body.begin() + payloadBytes);
    } else {
        if (mOptions.password.empty())
            return Fail(SaveFileResult::PasswordRequired, "encrypted, and no password given");
        const uint32_t iterations = GetU32(file.data() + kBaseHeader);
        if (iterations == 0) return Fail(SaveFileResult::Damaged, "iteration count 0");
        // Must come before the call to Get, which would otherwise run a derivation as long as the
        // file asks for while holding the cache lock.
        if (iterations > limits.maxIterations)
            return Fail(SaveFileResult::LimitExceeded, "iteration count above the limit");
        Salt salt{};
        std::copy_n(file.data() + kBaseHeader + 4, kSaltBytes, salt.begin());
        const auto nonce = file.subspan(kBaseHeader + 4 + kSaltBytes, kNonceBytes);
        const auto check = file.subspan(kBaseHeader + 4 + kSaltBytes + kNonceBytes, kCheckBytes);
        DerivedKey derived;
        if (!KeyCache::Instance().Get(mOptions.password, salt, iterations, derived)) {
            return Fail(SaveFileResult::Failed, "cannot make the key");
        }
        // Compared before decrypting, so a wrong password gets its own result. Damage to the
        // stored salt, iteration count or check value also ends up here, as it makes the two
        // differ in the same way.
        if (CRYPTO_memcmp(derived.check.data(), check.data(), kCheckBytes) != 0) {
            crypto::SecureZero(derived.key);
            return Fail(SaveFileResult::WrongPassword, "encrypted with another password");
        }
        Bytes plain;
        const bool opened = crypto::AesGcmDecrypt(derived.key, nonce, header, body, plain);
        crypto::SecureZero(derived.key);
        // The check value has already matched, so the password is right and a failure here means
        // that the header or the ciphertext was altered.
        if (!opened) return Fail(SaveFileResult::Damaged, "authentication failed");
        KeyCache::Instance().RememberSalt(mOptions.password, iterations, salt);
        mPayload = std::move(plain);
    }

    // Walk every value once, so that reads can trust types and lengths.
    size_t position = 0;
    // Int32 followed by the text "hi" moves position from 0 to 5 to 12 and seen from 0 to 2, which
    // must equal the header's count.
    uint32_t seen = 0;
    while (position < mPayload.size()) {
        const uint8_t type = mPayload[position++];
        size_t length = FixedSize(static_cast<SaveValueType>(type));
        if (type == static_cast<uint8_t>(SaveValueType::Text) ||
            type == static_cast<uint8_t>(SaveValueType::Bytes)) {
            // position never passes the size, so the subtraction cannot wrap, while position +
            // length might for a huge stored length.
            if (mPayload.size() - position < 4)
                return Fail(SaveFileResult::Damaged, Format("value {0} is cut", seen));
            length = GetU32(mPayload.data() + position);
            position += 4;
            const size_t cap =
                type == static_cast<uint8_t>(SaveValueType::Text) ? limits.maxTextBytes : limits.maxBlobBytes;
            if (length > cap)
                return Fail(SaveFileResult::LimitExceeded, Format("value {0} is above its size limit", seen));
        } else if (length == 0) {
            return Fail(SaveFileResult::Damaged, Format("value {0} has an unknown type", seen));
        }
        if (mPayload.size() - position < length)
            return Fail(SaveFileResult::Damaged, Format("value {0} is cut", seen));
        const auto data = std::span<const uint8_t>(mPayload).subspan(position, length);
        // data[0] exists because the length check above has passed, and a Bool has length 1.
        if (type == static_cast<uint8_t>(SaveValueType::Bool) && data[0] > 1) {
            return Fail(SaveFileResult::Damaged, Format("value {0} is not a boolean", seen));
        }
        if (type == static_cast<uint8_t>(SaveValueType::Text) && !IsUtf8(data)) {
            return Fail(SaveFileResult::Damaged, Format("value {0} is not UTF-8", seen));
        }
        position += length;
        ++seen;
    }
    if (seen != count) return Fail(SaveFileResult::Damaged, "value count does not match the header");
    mValueCount = count;
    mOpen = true;
    return SaveFileResult::Ok;
}

// Finds the next value's data and moves past it. Types and lengths are not checked against the
// payload again, since Decode walked all of them. At mPosition 5, the text "hi" gives offset 10,
// length 2 and a new mPosition of 12. On false, offset and length may be unset and must not be
// used.
bool SaveFileReader::Take(SaveValueType type, size_t& offset, size_t& length) {
    if (mResult != SaveFileResult::Ok) return false;
    if (!mOpen) {
        Fail(SaveFileResult::EndOfData, "read before a successful open");
        return false;
    }
    if (mPosition >= mPayload.size()) {
        Fail(SaveFileResult::EndOfData, "read past the last value");
        return false;
    }
    const uint8_t found = mPayload[mPosition];
    if (found != static_cast<uint8_t>(type)) {
        // The position stays on the value, but the error sticks, so asking again with the right
        // type fails too until a file is opened anew. Use NextType first when the type is not
        // known.
        Fail(SaveFileResult::TypeMismatch,
             Format("{0} asked for, {1} found", TypeName(static_cast<uint8_t>(type)), TypeName(found)));
        return false;
    }
    size_t position = mPosition + 1;
    length = FixedSize(type);
    if (length == 0) {
        length = GetU32(mPayload.data() + position);
        position += 4;
    }
    offset = position;
    mPosition = position + length;
    return true;
}

bool SaveFileReader::ReadInt32(int32_t& value) {
    size_t offset, length;
    if (!Take(SaveValueType::Int32, offset, length)) return false;
    value = static_cast<int32_t>(GetU32(mPayload.data() + offset));
    return true;
}

bool SaveFileReader::ReadInt64(int64_t& value) {
    size_t offset, length;
    if (!Take(SaveValueType::Int64, offset, length)) return false;
    value = static_cast<int64_t>(GetU64(mPayload.data() + offset));
    return true;
}

bool SaveFileReader::ReadFloat(float& value) {
    size_t offset, length;
    if (!Take(SaveValueType::Float, offset, length)) return false;
    value = std::bit_cast<float>(GetU32(mPayload.data() + offset));
    return true;
}

bool SaveFileReader::ReadBool(bool& value) {
    size_t offset, length;
    if (!Take(SaveValueType::Bool, offset, length)) return false;
    value = mPayload[offset] != 0;
    return true;
}

bool SaveFileReader::ReadText(std::string& value) {
    size_t offset, length;
    // A failed Take returns before value is touched, so the caller's old content stays. On success
    // it is replaced, and an empty text gives an empty string.
    if (!Take(SaveValueType::Text, offset, length)) return false;
    value.assign(reinterpret_cast<const char*>(mPayload.data() + offset), length);
    return true;
}

bool SaveFileReader::ReadBytes(Bytes& value) {
    size_t offset, length;
    if (!Take(SaveValueType::Bytes, offset, length)) return false;
    value.assign(mPayload.begin() + static_cast<std::ptrdiff_t>(offset),
                 mPayload.begin() + static_cast<std::ptrdiff_t>(offset + length));
    return true;
}

// Looks without consuming. None covers the end, a reader that is not open and any earlier failure,
// so a loop that runs until None also stops on errors.
SaveValueType SaveFileReader::NextType() const {
    if (!mOpen || mResult != SaveFileResult::Ok || mPosition >= mPayload.size()) return SaveValueType::None;
    return static_cast<SaveValueType>(mPayload[mPosition]);
}

// Looks only at the position, not at mResult. After a type mismatch it can stay false for good, so
// a loop on it must also stop when a read fails.
bool SaveFileReader::AtEnd() const { return !mOpen || mPosition >= mPayload.size(); }

}  // namespace kelv::storage
