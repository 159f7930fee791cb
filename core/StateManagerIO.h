#pragma once
// StateManagerIO: the app's typed key/value store for small settings (the user's preferences),
// kept in one text file of the persistent data folder. With encryption on, the file is
// "QLMKUSState.qlm": the text DES-CBC encrypted (PKCS #7, the settings' 8-byte state-file key as
// key and vector) and written as one Base64 text; otherwise "QLMState.qlm", the text itself.
//
// File text: entries joined by " ; ", each the escaped key, " : ", the escaped value text,
// " : " and a type tag ("System.String", "System.Int32", "System.Boolean", "System.Single",
// "System.Int64"). Escaping doubles every backslash, then puts a backslash before every ';' and
// ':'. Numbers are written and read in the C locale (floats in their shortest round-trip form),
// whatever the machine's locale. Entry order is not defined.
//
// Reading is forgiving and writing is safe: a damaged entry is logged and skipped alone, the
// entries after it still load; the file is replaced atomically, so a failed or interrupted write
// keeps the previous file whole.
//
// A plain object, not a component: one instance per run (a new engine starts a new run), created
// on first use. Main thread only, apart from the creation of the instance.

#include "core/InitializationStep.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kelv {

class StateManagerIO {
public:
    // ========================================================================================
    // [SECTION] Types and constants
    // ========================================================================================
    // std::monostate: a value read under a type tag this build does not know.
    using Value = std::variant<std::monostate, std::string, int32_t, bool, float, int64_t>;

    static constexpr std::string_view ParametersSeparator = ";";
    static constexpr std::string_view KeyValueSeparator = ":";
    static constexpr std::string_view SecureStateStorageName = "QLMKUSState";
    static constexpr std::string_view InsecureStateStorageName = "QLMState";
    static constexpr std::string_view StateStorageExtension = ".qlm";
    static constexpr std::string_view ColorRValueKeySuffix = "__RVal";
    static constexpr std::string_view ColorGValueKeySuffix = "__GVal";
    static constexpr std::string_view ColorBValueKeySuffix = "__BVal";
    static constexpr std::string_view ColorAValueKeySuffix = "__AVal";
    static constexpr std::string_view VectorXValueKeySuffix = "__XVal";
    static constexpr std::string_view VectorYValueKeySuffix = "__YVal";
    static constexpr std::string_view VectorZValueKeySuffix = "__ZVal";

    static constexpr std::string_view StringTypeTag = "System.String";
    static constexpr std::string_view Int32TypeTag = "System.Int32";
    static constexpr std::string_view BooleanTypeTag = "System.Boolean";
    static constexpr std::string_view SingleTypeTag = "System.Single";
    static constexpr std::string_view Int64TypeTag = "System.Int64";

    // ========================================================================================
    // [SECTION] Construction
    // ========================================================================================
    // The run's store. The reference stays valid until a new engine is made (a new run).
    static StateManagerIO& Instance();

    // An empty store for the current persistent data folder and the current settings' state-file
    // key (the app uses Instance(); tests may make their own). Nothing is read yet.
    StateManagerIO();

    // ========================================================================================
    // [SECTION] Typed reads
    // ========================================================================================
    // The stored value when the key holds one of that type; a missing key gets the default added
    // (the table counts as changed) and returned. A key holding another type answers the default
    // and keeps its value. GetLong also reads a stored 32-bit integer.
    bool GetBool(std::string_view key, bool defaultValue);
    int32_t GetInt(std::string_view key, int32_t defaultValue);
    int64_t GetLong(std::string_view key, int64_t defaultValue);
    float GetFloat(std::string_view key, float defaultValue);
    std::string GetString(std::string_view key, std::string_view defaultValue);

    // Without a default: the stored value, or false / 0 when missing or of another type. Nothing
    // is added.
    bool GetBool(std::string_view key) const;
    int32_t GetInt(std::string_view key) const;
    int64_t GetLong(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    // The stored value's text (any type), or none when missing or unknown.
    std::optional<std::string> GetString(std::string_view key) const;

    // Four (three) float reads with defaults under the key followed by the colour (vector) suffixes.
    Color GetColor(std::string_view key, float r, float g, float b, float a);
    Vector3 GetVector3(std::string_view key, float x, float y, float z);

    // ========================================================================================
    // [SECTION] Typed writes (memory only until Flush)
    // ========================================================================================
    // Add or replace; the table counts as changed, also when the value is the same.
    void SetBool(std::string_view key, bool value);
    void SetInt(std::string_view key, int32_t value);
    void SetLong(std::string_view key, int64_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void SetColor(std::string_view key, float r, float g, float b, float a);
    void SetVector3(std::string_view key, float x, float y, float z);

    bool HasKey(std::string_view key) const;
    // Neither counts as a change: a deletion alone reaches the file only with a later change.
    void DeleteKey(std::string_view key);
    void DeleteAllEntries();
    size_t GetEntryCount() const { return mStateHashTable.size(); }
    // The stored value, or nullptr (tests).
    const Value* FindValue(std::string_view key) const;

    // ========================================================================================
    // [SECTION] The file
    // ========================================================================================
    // Reads the encrypted file when it exists (whatever the security mode), else the plain one,
    // into the table without emptying it first. Damage is logged; nothing throws.
    void LoadState();
    // LoadState once per store, with the security mode taken from the build first: for whoever
    // needs the saved values before reading them, however early that is.
    void EnsureStateLoaded();
    bool IsStateLoaded() const { return mStateLoaded; }
    // Writes the table when it changed since the last write, replacing the file atomically. An
    // empty table, or a failed encryption, writes nothing and keeps the old file. A failed write
    // is logged and leaves the table counted as changed, to be written at the next Flush.
    void Flush();
    // Deletes the encrypted, then the plain file (each when it exists); failures are logged.
    void DeleteStoredFiles();
    // There are no deprecated files in this app: deletes nothing.
    void DeleteDeprecatedFiles();

    void EnableEncryption(bool enabled) { mSecurityModeEnabled = enabled; }
    bool IsEncryptionEnabled() const { return mSecurityModeEnabled; }
    bool WasReadPlayerPrefsFileEncrypted() const { return mWasEncrypted; }
    bool HasChanged() const { return mStateHashTableChanged; }
    void CompleteInitialization() {}

    const std::string& GetSecureFileName() const { return mSecureFileName; }
    const std::string& GetInsecureFileName() const { return mInsecureFileName; }

    // ========================================================================================
    // [SECTION] The text format (LoadState and Flush use these; public for tests and fuzzing)
    // ========================================================================================
    // The file text of the table (values of an unknown type are left out).
    std::string Serialize() const;
    // Parses a file text into the table (later keys win). Never throws, whatever the text.
    void Deserialize(std::string_view text);
    static std::string Escape(std::string_view text);
    static std::string Unescape(std::string_view text);
    // The encrypted form's Base64 text of a plain text, and back; empty after a logged failure.
    std::string Encrypt(std::string_view text) const;
    std::string Decrypt(std::string_view base64Text) const;

private:
    template <class T>
    const T* FindAs(std::string_view key) const;
    void Put(std::string_view key, Value value);

    std::unordered_map<std::string, Value> mStateHashTable;
    bool mStateHashTableChanged = false;
    bool mSecurityModeEnabled = false;
    bool mWasEncrypted = false;
    bool mStateLoaded = false;
    std::vector<uint8_t> mEnDeCodingBytes;  // the state-file key; empty when the settings hold none
    std::string mSecureFileName;
    std::string mInsecureFileName;
    std::string mDeprecatedSecureFileName;
    std::string mDeprecatedInsecureFileName;
};

// Sets the security mode from LocalStorageEncryptionEnabled and loads the state file (once).
class StateManagerIOInitializationStep : public InitializationStep {
public:
    StateManagerIOInitializationStep();
    bool Initialize() override;
};

}  // namespace kelv
