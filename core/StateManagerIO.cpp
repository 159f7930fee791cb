/*
 * Keeps typed settings in a hash table in memory and moves them to and from one text file,
 * encrypted or plain. Loading passes the file's text through Decrypt if needed, then through
 * Deserialize and Convert into the table; Flush goes back through TextOf, Serialize and Encrypt.
 * The typed setters go through Put, which raises the changed flag Flush looks at. Load before
 * using the getters that take a default, because loading replaces entries of the same key.
 * EnsureStateLoaded and the start-up step both check the loaded flag, so whichever comes second
 * does not read the file again.
 */
#include "core/StateManagerIO.h"

#include "core/AppEnvironment.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/VString.h"
#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"

#include <charconv>
#include <mutex>

namespace kelv {

namespace {

// The separators can't turn up inside an escaped key or value, because Escape puts a backslash
// before each ';' and ':'. A value "a ; b" is stored as "a \; b", which no longer contains " ; ".
constexpr std::string_view kEntrySeparator = " ; ";
constexpr std::string_view kPartSeparator = " : ";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The lock guards the creation and replacement of the instance, not the use of its table. The
// generation records which engine the instance was made for, with 0 standing for no engine.
struct InstanceState {
    std::mutex lock;
    std::unique_ptr<StateManagerIO> instance;
    uint64_t generation = 0;
};

InstanceState& Shared() {
    static InstanceState state;
    return state;
}

// Splits at every occurrence of the separator, scanning left to right.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator, bool keepEmpty) {
    // The parts are views into the given text, which must outlive them. An empty text gives one
    // empty part with keepEmpty and no parts without it. Deserialize needs the empty parts within
    // an entry: "k :  : System.String" has to give three parts for an empty string value.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        const std::string_view part =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (keepEmpty || !part.empty()) parts.push_back(part);
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return parts;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, without the C library's locale-dependent functions, so the
        // result is the same on every machine.
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Reads the "True" and "False" that TextOf writes, in any letter case and with surrounding spaces.
// On failure, out keeps its value.
bool ParseBool(std::string_view text, bool& out) {
    const std::string_view t = VString::Trim(text);
    if (EqualsIgnoringCase(t, "True")) {
        out = true;
        return true;
    }
    if (EqualsIgnoringCase(t, "False")) {
        out = false;
        return true;
    }
    return false;
}

bool ParseInt64(std::string_view text, int64_t& out) {
    std::string_view t = VString::Trim(text);
    // std::from_chars takes a leading minus but no plus sign, so the plus is removed by hand.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The number must fill the whole text: "12x" stops before the end and fails.
    // 9223372036854775808, one above the largest int64_t, fails with a range error instead of
    // wrapping.
    if (error != std::errc() || end != t.data() + t.size()) return false;
    out = value;
    return true;
}

std::string FloatText(float value) {
    char buffer[64];
    // Without a precision, std::to_chars writes the shortest text that reads back as the same
    // float, so 0.1f becomes "0.1" and not "0.100000001". 64 characters are more than any float
    // needs in this form.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The tag is a view of one of the class's constant type tags, so it stays valid after the value is
// gone.
struct TextAndTag {
    std::string text;
    std::string_view tag;
};

// Gives the file form of a value, one overload for each alternative of the variant. A new
// alternative needs an overload here and a branch in Convert, or it could not be both written and
// read back. The empty value gives nullopt, which makes Serialize leave the entry out.
std::optional<TextAndTag> TextOf(const StateManagerIO::Value& value) {
    struct Visitor {
        std::optional<TextAndTag> operator()(std::monostate) const { return std::nullopt; }
        std::optional<TextAndTag> operator()(const std::string& v) const {
            return TextAndTag{v, StateManagerIO::StringTypeTag};
        }
        std::optional<TextAndTag> operator()(int32_t v) const {
            return TextAndTag{std::to_string(v), StateManagerIO::Int32TypeTag};
        }
        std::optional<TextAndTag> operator()(bool v) const {
            return TextAndTag{v ? "True" : "False", StateManagerIO::BooleanTypeTag};
        }
        std::optional<TextAndTag> operator()(float v) const {
            return TextAndTag{FloatText(v), StateManagerIO::SingleTypeTag};
        }
        std::optional<TextAndTag> operator()(int64_t v) const {
            return TextAndTag{std::to_string(v), StateManagerIO::Int64TypeTag};
        }
    };
    return std::visit(Visitor{}, value);
}

// The value of a value text under its tag; nullopt when the text does not convert. An unknown
// tag gives the empty value (std::monostate), as the format has always done.
std::optional<StateManagerIO::Value> Convert(std::string_view text, std::string_view tag, bool& knownTag) {
    // Stays true when the tag is known but the text is malformed. That lets Deserialize tell a bad
    // value, which it skips, from an unknown type, which it logs and still stores as the empty
    // value.
    knownTag = true;
    if (tag == StateManagerIO::StringTypeTag) return StateManagerIO::Value(std::string(text));
    if (tag == StateManagerIO::Int32TypeTag) {
        int value = 0;
        if (!VString::TryParseInt32(text, value)) return std::nullopt;
        return StateManagerIO::Value(static_cast<int32_t>(value));
    }
    if (tag == StateManagerIO::BooleanTypeTag) {
        bool value = false;
        if (!ParseBool(text, value)) return std::nullopt;
        return StateManagerIO::Value(value);
    }
    if (tag == StateManagerIO::SingleTypeTag) {
        float value = 0.f;
        if (!VString::TryParseFloat(text, value)) return std::nullopt;
        return StateManagerIO::Value(value);
    }
    if (tag == StateManagerIO::Int64TypeTag) {
        int64_t value = 0;
        if (!ParseInt64(text, value)) return std::nullopt;
        return StateManagerIO::Value(value);
    }
    knownTag = false;
    return StateManagerIO::Value(std::monostate{});
}

// A whole UTF-8 check, so that a wrong key's garbage is not taken as text.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        // The lead byte gives the number of continuation bytes and the top bits of the code point.
        // For C3 A9, extra is 1 and code starts at 3; the loop below adds 0x29, giving (3 << 6) |
        // 0x29 = 0xE9. A stray continuation byte such as 0x80 matches no branch and fails.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop would read past
        // it.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms by the smallest code each length may hold: C0 AF decodes to 0x2F,
        // which is below 0x80. Surrogates and codes above 0x10FFFF are not valid UTF-8 either.
        const uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

StateManagerIO& StateManagerIO::Instance() {
    // The lock is held while the constructor runs, and std::mutex is not recursive, so nothing the
    // constructor calls may come back to Instance().
    InstanceState& state = Shared();
    std::lock_guard lock(state.lock);
    const Engine* engine = Engine::Current();
    const uint64_t generation = engine ? engine->GetGeneration() : 0;
    if (!state.instance || state.generation != generation) {
        // A new engine is a new run: nothing of the old run's table carries over.
        state.instance = std::make_unique<StateManagerIO>();
        state.generation = generation;
    }
    return *state.instance;
}

StateManagerIO::StateManagerIO() {
    const std::string folder = AppEnvironment::PersistentDataPath();
    mSecureFileName = storage::Files::Join(
        folder, std::string(SecureStateStorageName) + std::string(StateStorageExtension));
    mInsecureFileName = storage::Files::Join(
        folder, std::string(InsecureStateStorageName) + std::string(StateStorageExtension));
    // Without settings the key stays empty. The store still works in memory and with the plain
    // file, while Encrypt and Decrypt log an error and return an empty text.
    if (const auto settings = AppEnvironment::GetSettings()) {
        mEnDeCodingBytes.assign(settings->mStateFileKey.begin(), settings->mStateFileKey.end());
    }
}

// ---------------------------------------------------------------------------------------------
// Reads and writes of the table

template <class T>
const T* StateManagerIO::FindAs(std::string_view key) const {
    // Gives nullptr both for a missing key and for a value of another type. Callers that must tell
    // the two apart ask HasKey as well.
    const Value* value = FindValue(key);
    return value ? std::get_if<T>(value) : nullptr;
}

// The pointer leads into the table. It survives later insertions, as unordered_map does not move
// its elements, but not the deletion of its key; a Put to the same key changes the value behind
// it.
const StateManagerIO::Value* StateManagerIO::FindValue(std::string_view key) const {
    const auto found = mStateHashTable.find(std::string(key));
    return found == mStateHashTable.end() ? nullptr : &found->second;
}

// The writing path of the setters and of the getters that add a default. Deserialize goes around
// it so that loading does not mark the table as changed.
void StateManagerIO::Put(std::string_view key, Value value) {
    mStateHashTable.insert_or_assign(std::string(key), std::move(value));
    mStateHashTableChanged = true;
}

bool StateManagerIO::GetBool(std::string_view key, bool defaultValue) {
    if (const bool* v = FindAs<bool>(key)) return *v;
    // FindAs has already failed, so a key that exists here holds another type. Adding the default
    // only for a missing key keeps that value from being overwritten by a mere read.
    if (!HasKey(key)) Put(key, defaultValue);
    return defaultValue;
}

int32_t StateManagerIO::GetInt(std::string_view key, int32_t defaultValue) {
    if (const int32_t* v = FindAs<int32_t>(key)) return *v;
    if (!HasKey(key)) Put(key, defaultValue);
    return defaultValue;
}

int64_t StateManagerIO::GetLong(std::string_view key, int64_t defaultValue) {
    if (const int64_t* v = FindAs<int64_t>(key)) return *v;
    // A number saved by SetInt carries the Int32 tag, also after a reload, and is widened here.
    // The reverse does not hold: GetInt answers its default for a value saved by SetLong.
    if (const int32_t* v = FindAs<int32_t>(key)) return *v;
    if (!HasKey(key)) Put(key, defaultValue);
    return defaultValue;
}

float StateManagerIO::GetFloat(std::string_view key, float defaultValue) {
    if (const float* v = FindAs<float>(key)) return *v;
    if (!HasKey(key)) Put(key, defaultValue);
    return defaultValue;
}

std::string StateManagerIO::GetString(std::string_view key, std::string_view defaultValue) {
    if (const std::string* v = FindAs<std::string>(key)) return *v;
    if (!HasKey(key)) Put(key, std::string(defaultValue));
    return std::string(defaultValue);
}

bool StateManagerIO::GetBool(std::string_view key) const {
    const bool* v = FindAs<bool>(key);
    return v ? *v : false;
}

int32_t StateManagerIO::GetInt(std::string_view key) const {
    const int32_t* v = FindAs<int32_t>(key);
    return v ? *v : 0;
}

int64_t StateManagerIO::GetLong(std::string_view key) const {
    if (const int64_t* v = FindAs<int64_t>(key)) return *v;
    const int32_t* v = FindAs<int32_t>(key);
    return v ? *v : 0;
}

float StateManagerIO::GetFloat(std::string_view key) const {
    const float* v = FindAs<float>(key);
    return v ? *v : 0.f;
}

// Unlike the overload with a default, this one converts: a stored int 5 gives "5" and a stored
// bool true gives "True", while the other overload would return its default for both.
std::optional<std::string> StateManagerIO::GetString(std::string_view key) const {
    const Value* value = FindValue(key);
    if (!value) return std::nullopt;
    const auto text = TextOf(*value);
    if (!text) return std::nullopt;
    return text->text;
}

Color StateManagerIO::GetColor(std::string_view key, float r, float g, float b, float a) {
    const std::string k(key);
    // Each component is an entry of its own, so a colour with one missing component gets that
    // default added and keeps the other three. The order in which C++ evaluates the four calls
    // does not matter, as each touches a different key.
    return Color(GetFloat(k + std::string(ColorRValueKeySuffix), r),
                 GetFloat(k + std::string(ColorGValueKeySuffix), g),
                 GetFloat(k + std::string(ColorBValueKeySuffix), b),
                 GetFloat(k + std::string(ColorAValueKeySuffix), a));
}

Vector3 StateManagerIO::GetVector3(std::string_view key, float x, float y, float z) {
    const std::string k(key);
    return Vector3(GetFloat(k + std::string(VectorXValueKeySuffix), x),
                   GetFloat(k + std::string(VectorYValueKeySuffix), y),
                   GetFloat(k + std::string(VectorZValueKeySuffix), z));
}

void StateManagerIO::SetBool(std::string_view key, bool value) { Put(key, value); }
void StateManagerIO::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void StateManagerIO::SetLong(std::string_view key, int64_t value) { Put(key, value); }
void StateManagerIO::SetFloat(std::string_view key, float value) { Put(key, value); }
// The copy to std::string picks the variant's text alternative; the variant has none for a
// string_view.
void StateManagerIO::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void StateManagerIO::SetColor(std::string_view key, float r, float g, float b, float a) {
    const std::string k(key);
    SetFloat(k + std::string(ColorRValueKeySuffix), r);
    SetFloat(k + std::string(ColorGValueKeySuffix), g);
    SetFloat(k + std::string(ColorBValueKeySuffix), b);
    SetFloat(k + std::string(ColorAValueKeySuffix), a);
}

void StateManagerIO::SetVector3(std::string_view key, float x, float y, float z) {
    const std::string k(key);
    SetFloat(k + std::string(VectorXValueKeySuffix), x);
    SetFloat(k + std::string(VectorYValueKeySuffix), y);
    SetFloat(k + std::string(VectorZValueKeySuffix), z);
}

bool StateManagerIO::HasKey(std::string_view key) const { return FindValue(key) != nullptr; }

void StateManagerIO::DeleteKey(std::string_view key) { mStateHashTable.erase(std::string(key)); }

void StateManagerIO::DeleteAllEntries() { mStateHashTable.clear(); }

// ---------------------------------------------------------------------------------------------
// The text format

std::string StateManagerIO::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == ';' || c == ':') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

std::string StateManagerIO::Unescape(std::string_view text) {
    // "\;" and "\:" first, then "\\": the order the format has always been read in.
    std::string separatorsDone;
    separatorsDone.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // In escaped text each ';' and ':' has its own backslash right before it, and this pass
        // removes just that one. The text \: is stored as \\\: and leaves this pass as \\: with
        // its doubled backslash intact.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ';' || text[i + 1] == ':')) {
            separatorsDone += text[i + 1];
            ++i;
        } else {
            separatorsDone += text[i];
        }
    }
    std::string out;
    out.reserve(separatorsDone.size());
    for (size_t i = 0; i < separatorsDone.size(); ++i) {
        out += separatorsDone[i];
        // Copies the first backslash of a pair and skips the second, so \\: ends as \: again. A
        // single backslash, which Escape does not produce, is kept.
        if (separatorsDone[i] == '\\' && i + 1 < separatorsDone.size() && separatorsDone[i + 1] == '\\') ++i;
    }
    return out;
}

std::string StateManagerIO::Serialize() const {
    std::string out;
    bool first = true;
    for (const auto& [key, value] : mStateHashTable) {
        const auto text = TextOf(value);
        // Skipped before the separator is added, so a left-out entry leaves no empty piece between
        // its neighbours. A written entry looks like "Volume : 0.5 : System.Single".
        if (!text) continue;
        if (!first) out += kEntrySeparator;
        first = false;
        out += Escape(key);
        out += kPartSeparator;
        out += Escape(text->text);
        out += kPartSeparator;
        out += text->tag;
    }
    return out;
}

void StateManagerIO::Deserialize(std::string_view text) {
    for (const std::string_view piece : Split(text, kEntrySeparator, false)) {
        // Splitting comes before unescaping. The other way round, a ':' or ';' that belongs to a
        // key or value could be taken for a separator.
        const std::vector<std::string_view> parts = Split(piece, kPartSeparator, true);
        if (parts.size() != 3) {
            Log::Warning("StateManagerIO.Deserialize: ParameterContent has " + std::to_string(parts.size()) +
                         " elements");
            // A piece that lacks its value or tag is skipped alone; the entries after it still load.
            if (parts.size() < 3) continue;
        }
        const std::string key = Unescape(parts[0]);
        const std::string valueText = Unescape(parts[1]);
        const std::string_view tag = VString::Trim(parts[2]);
        bool knownTag = true;
        std::optional<Value> value = Convert(valueText, tag, knownTag);
        if (!knownTag) Log::Error("Unsupported type: " + std::string(tag));
        if (!value) {
            Log::Warning(Format("StateManagerIO.Deserialize: Value of [{0}] does not read as [{1}]; skipped",
                                key, tag));
            continue;
        }
        // Replaces an entry already in the table, so a repeated key ends with its last value. The
        // changed flag stays as it was.
        mStateHashTable.insert_or_assign(key, std::move(*value));
    }
}

std::string StateManagerIO::Encrypt(std::string_view text) const {
    // Returns without logging, as nothing to write is not an error. Flush sees the empty result
    // and leaves the file alone.
    if (VString::IsBlank(text)) return {};
    // DES takes an 8-byte key and CBC an 8-byte starting vector. The same bytes serve as both, so
    // one length check covers the two arguments.
    if (mEnDeCodingBytes.size() != 8) {
        Log::Error(Format("StateManager.Encrypt: A Cyptograhic error occured [{0}]",
                          "the settings hold no state-file key"));
        return {};
    }
    std::vector<uint8_t> cipher;
    const auto plain = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const crypto::CryptoResult result =
        crypto::DesCbcEncrypt(mEnDeCodingBytes, mEnDeCodingBytes, plain, cipher);
    if (result != crypto::CryptoResult::Ok) {
        Log::Error(Format("StateManager.Encrypt: A Cyptograhic error occured [{0}]",
                          crypto::CryptoResultName(result)));
        return {};
    }
    // The cipher is arbitrary bytes, and Base64 turns it into plain ASCII that the text file
    // functions can store.
    return crypto::Base64Encode(cipher);
}

std::string StateManagerIO::Decrypt(std::string_view base64Text) const {
    std::vector<uint8_t> cipher;
    if (!crypto::Base64Decode(VString::Trim(base64Text), cipher)) {
        Log::Error(
            Format("StateManagerIO.Decrypt: A Cyptograhic error occured [{0}]", "the text is not Base64"));
        return {};
    }
    if (mEnDeCodingBytes.size() != 8) {
        Log::Error(Format("StateManagerIO.Decrypt: A Cyptograhic error occured [{0}]",
                          "the settings hold no state-file key"));
        return {};
    }
    std::vector<uint8_t> plain;
    const crypto::CryptoResult result =
        crypto::DesCbcDecrypt(mEnDeCodingBytes, mEnDeCodingBytes, cipher, plain);
    if (result != crypto::CryptoResult::Ok) {
        Log::Error(Format("StateManagerIO.Decrypt: A Cyptograhic error occured [{0}]",
                          crypto::CryptoResultName(result)));
        return {};
    }
    // The text must be copied out before the byte buffer is wiped on the next line.
    std::string text(plain.begin(), plain.end());
    crypto::SecureZero(plain);
    // A wrong key mostly shows as bad padding, but the padding can come out right by chance. This
    // check then stops most of the remaining garbage before Deserialize sees it.
    if (!IsValidUtf8(text)) {
        Log::Error(
            Format("StateManagerIO.Decrypt: Exception while decrypting data [{0}]", "the text is not UTF-8"));
        return {};
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// The file

void StateManagerIO::LoadState() {
    // Set before reading, so a missing or unreadable file also counts as loaded and
    // EnsureStateLoaded does not try again at each call.
    mStateLoaded = true;
    std::string text;
    if (storage::Files::Exists(mSecureFileName)) {
        std::string encrypted;
        if (const storage::FileStatus read = storage::Files::ReadText(mSecureFileName, encrypted); !read) {
            Log::Error(Format("StateManagerIO.LoadState: Error reading file [{0}] [{1}]", mSecureFileName,
                              read.error));
            return;
        }
        // Tells which file was read, not whether it could be decrypted: it is already true when
        // Decrypt fails and returns an empty text.
        mWasEncrypted = true;
        text = Decrypt(encrypted);
    } else if (storage::Files::Exists(mInsecureFileName)) {
        if (const storage::FileStatus read = storage::Files::ReadText(mInsecureFileName, text); !read) {
            Log::Error(Format("StateManagerIO.LoadState: Error reading file [{0}] [{1}]", mInsecureFileName,
                              read.error));
            return;
        }
    }
    std::string_view body = text;
    // Some editors put a byte order mark at the start of a UTF-8 file; left in place, it would
    // become part of the first key. For a text shorter than three bytes, substr returns what there
    // is and the comparison fails.
    if (body.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        body.remove_prefix(kUtf8ByteOrderMark.size());
    if (!VString::IsBlank(body)) Deserialize(body);
}

void StateManagerIO::EnsureStateLoaded() {
    if (mStateLoaded) return;
    // The mode decides which file Flush writes. LoadState goes by which files exist and does not
    // look at it.
    EnableEncryption(GoLiveAndDebuggingConstants::LocalStorageEncryptionEnabled);
    LoadState();
}

void StateManagerIO::Flush() {
    if (!mStateHashTableChanged) return;
    std::string text = Serialize();
    const std::string& fileName = mSecurityModeEnabled ? mSecureFileName : mInsecureFileName;
    if (mSecurityModeEnabled) text = Encrypt(text);
    // Catches both an empty table and a failed encryption, which Encrypt reports as an empty text.
    // The changed flag stays set, so the next Flush tries again.
    if (VString::IsBlank(text)) return;
    if (const storage::FileStatus written = storage::Files::WriteTextAtomic(fileName, text); !written) {
        Log::Error(Format("StateManager.Flush: Error creating file [{0}] [{1}]", fileName, written.error));
        return;
    }
    // Cleared only once the new file is written, so a failed write above leaves the change
    // pending.
    mStateHashTableChanged = false;
    // LoadState prefers the encrypted file, so an old one would hide this plain write at the next
    // start and the change would be lost.
    if (!mSecurityModeEnabled && storage::Files::Exists(mSecureFileName)) {
        if (const storage::FileStatus removed = storage::Files::Remove(mSecureFileName); !removed) {
            Log::Error(Format("StateManager.Flush: Error deleting file [{0}] [{1}]", mSecureFileName,
                              removed.error));
        }
    }
}

void StateManagerIO::DeleteStoredFiles() {
    // Goes through pointers because a list of the names themselves would copy both strings. The
    // table in memory is not touched, so a later Flush with changes creates a file again.
    for (const std::string* fileName : {&mSecureFileName, &mInsecureFileName}) {
        if (!storage::Files::Exists(*fileName)) continue;
        if (const storage::FileStatus removed = storage::Files::Remove(*fileName); !removed)
            Log::Info(removed.error);
    }
}

void StateManagerIO::DeleteDeprecatedFiles() {
    for (const std::string* fileName : {&mDeprecatedSecureFileName, &mDeprecatedInsecureFileName}) {
        // The constructor leaves both of these names empty, so the first test skips them and no
        // file is looked for.
        if (fileName->empty() || !storage::Files::Exists(*fileName)) continue;
        if (const storage::FileStatus removed = storage::Files::Remove(*fileName); !removed)
            Log::Info(removed.error);
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up step

StateManagerIOInitializationStep::StateManagerIOInitializationStep() {
    mStartupMessage = "StateManagerIOInitializationStep";
    mInializationName = InitializationStepEnum::StateManagerIO;
}

bool StateManagerIOInitializationStep::Initialize() {
    try {
        StateManagerIO& state = StateManagerIO::Instance();
        state.EnableEncryption(GoLiveAndDebuggingConstants::LocalStorageEncryptionEnabled);
        // The preferences may have been asked for (and so loaded the file) before this step ran:
        // loading again would put the file's values over newer ones in memory.
        if (!state.IsStateLoaded()) state.LoadState();
        mSuccessMessage = "StateManagerIO initialized";
        return true;
    } catch (const std::exception& e) {
        // A failure is reported as two list entries, a fixed heading and then the detail, together
        // with the false result. No exception leaves this method.
        mErrorList.push_back("StateManagerIO creation error");
        mErrorList.push_back(e.what());
    } catch (...) {
        mErrorList.push_back("StateManagerIO creation error");
        mErrorList.push_back("unknown exception");
    }
    return false;
}

}  // namespace kelv
