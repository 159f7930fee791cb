#pragma once
// EncryptionKeyManager: the key table. A lock-guarded map from 32-bit identifiers to keys, filled
// when the manager is created with the 30 resident keys cut from the settings' 2,048-byte key
// block (AppEnvironment), plus the identifiers of the default keys and the local-file password of
// the save/load layer.
//
// Resident keys (identifiers from 0xFF000000 up) cannot be added or replaced after construction.
// Keys handed out by GetKey are the table's own records, read-only: valid for the manager's life
// (resident keys), or until UpdateKey replaces that identifier's key.
//
// Without a key block in the settings the table holds no resident key: every GetKey of a default
// identifier answers KeyDoesNotExist and encrypted content can be neither read nor written. The
// key bytes and the password are registered with the log, so neither can reach a line.

#include "core/EncryptionKey.h"
#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "core/VEnum.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace kelv {

class EncryptionKeyManager : public Singleton<EncryptionKeyManager> {
public:
    // ========================================================================================
    // [SECTION] Types and constants
    // ========================================================================================
    static constexpr uint32_t ResidentKeyRangeStart = 0xFF000000u;
    static constexpr int32_t KeySize64BitsInBytes = 8;
    static constexpr int32_t KeySize128BitsInBytes = 16;
    static constexpr int32_t KeySize256BitsInBytes = 32;

    // Resident key n has the identifier ResidentKeyRangeStart + n: 0-9 hold 8 bytes, 10-19 16
    // bytes, 20-29 32 bytes.
    enum class ResidentKeyEnum : uint32_t {
        Resident64BitKey01 = 0,
        Resident64BitKey02,
        Resident64BitKey03,
        Resident64BitKey04,
        Resident64BitKey05,
        Resident64BitKey06,
        Resident64BitKey07,
        Resident64BitKey08,
        Resident64BitKey09,
        Resident64BitKey10,
        Resident128BitKey11 = 10,
        Resident128BitKey12,
        Resident128BitKey13,
        Resident128BitKey14,
        Resident128BitKey15,
        Resident128BitKey16,
        Resident128BitKey17,
        Resident128BitKey18,
        Resident128BitKey19,
        Resident128BitKey20,
        Resident256BitKey21 = 20,
        Resident256BitKey22,
        Resident256BitKey23,
        Resident256BitKey24,
        Resident256BitKey25,
        Resident256BitKey26,
        Resident256BitKey27,
        Resident256BitKey28,
        Resident256BitKey29,
        Resident256BitKey30,
    };
    static constexpr int ResidentKeyCount = 30;

    // Results of the table operations (the table's own operations answer only None,
    // CannotModifyResidentKeys, InvalidKey, InvalidKeyID, InvalidKeySize and KeyDoesNotExist).
    enum class ErrorEnum {
        None = 0,
        CannotModifyResidentKeys = 1,
        CorruptKeyFile = 2,
        InvalidKey = 3,
        InvalidKeyFile = 4,
        InvalidKeyID = 5,
        InvalidKeySize = 6,
        KeyAlreadyExists = 7,
        KeyDoesNotExist = 8,
        KeyFileDadFormat = 9,
        KeyIDOutOfRange = 10,
        ManagerAlreadyExists = 11,
        ManagerDoesNotExist = 12,
        NetworkIDDoesNotExist = 13,
        OutOfMemory = 14,
        UnableToDecryptKey = 15,
        UnableToEncryptKey = 16,
        UnableToLoadKey = 17,
        UnableToOpenFile = 18,
        UnableToSaveKey = 19,
    };

    // ========================================================================================
    // [SECTION] Construction
    // ========================================================================================
    // Fills the resident keys from the current settings' key block.
    EncryptionKeyManager();

    // ========================================================================================
    // [SECTION] The table
    // ========================================================================================
    // The key under the identifier (the table's own record) and None; nullptr and
    // KeyDoesNotExist when there is none.
    ErrorEnum GetKey(uint32_t keyID, const EncryptionKey*& encryptionKey) const;
    // InvalidKeyID for a value outside ResidentKeyEnum; else GetKey of its identifier.
    ErrorEnum GetResidentKey(ResidentKeyEnum residentKey, const EncryptionKey*& encryptionKey) const;
    // Stores a copy of a 32-byte key (replacing any key there). InvalidKey for a missing key;
    // CannotModifyResidentKeys for a resident identifier; InvalidKeySize unless 32 bytes.
    ErrorEnum AddKey(uint32_t keyID, const EncryptionKey* encryptionKey);
    // Replaces the key stored under the identifier with a copy; KeyDoesNotExist (and nothing
    // added) when there is none. Checks: missing key, then the 32-byte length, then resident.
    ErrorEnum UpdateKey(uint32_t keyID, const EncryptionKey* encryptionKey);
    // True only for 32.
    static bool ValidateKeyLength(int32_t keyLength) { return keyLength == KeySize256BitsInBytes; }

    // ========================================================================================
    // [SECTION] Default keys and the local-file password
    // ========================================================================================
    // The local-storage key (downloads, content documents) and the content-bundle key are the
    // two in use, each as key and as vector; the rest are part of the interface only.
    static constexpr uint32_t GetDefaultLocalStorageResident128BitKeyID() { return 0xFF000010u; }
    static constexpr uint32_t GetDefaultLocalStorageResident128BitIVID() { return 0xFF00000Bu; }
    static constexpr uint32_t GetDefaultAssetBundleResident128BitKeyID() { return 0xFF00000Cu; }
    static constexpr uint32_t GetDefaultAssetBundleResident128BitIVID() { return 0xFF00000Eu; }
    static constexpr uint32_t GetDefaultLocalStorageResident64BitKeyID() { return 0xFF000001u; }
    static constexpr uint32_t GetDefaultLocalStorageResident64BitIVID() { return 0xFF000003u; }
    static constexpr uint32_t GetDefaultAssetBundleResident64BitKeyID() { return 0xFF000008u; }
    static constexpr uint32_t GetDefaultAssetBundleResident64BitIVID() { return 0xFF000004u; }

    // The password of the save/load layer's encrypted files, from the settings; empty when the
    // settings hold none. Hand it to the layer in its options, never in a path or a log line.
    static std::string GetDefaultLocalFileEncryptionStringPassword_FIXME();

    // How many keys the table holds (tests).
    size_t GetKeyCount() const;

private:
    void AddResidentKeys();

    mutable std::mutex mLock;
    std::map<uint32_t, EncryptionKey> mKeys;  // node-based: records stay where they are
    bool mAllowResidentKeyAdditionAndAlteration = false;
};

class EncryptionKeyManagerInitializationStep : public SingletonInitializationStep<EncryptionKeyManager> {
public:
    EncryptionKeyManagerInitializationStep()
        : SingletonInitializationStep("EncryptionKeyManagerInitializationStep",
                                      InitializationStepEnum::EncryptionKeyManager) {}
};

template <>
struct EnumNames<EncryptionKeyManager::ErrorEnum> {
    using E = EncryptionKeyManager::ErrorEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::None, "None"},
        {E::CannotModifyResidentKeys, "CannotModifyResidentKeys"},
        {E::CorruptKeyFile, "CorruptKeyFile"},
        {E::InvalidKey, "InvalidKey"},
        {E::InvalidKeyFile, "InvalidKeyFile"},
        {E::InvalidKeyID, "InvalidKeyID"},
        {E::InvalidKeySize, "InvalidKeySize"},
        {E::KeyAlreadyExists, "KeyAlreadyExists"},
        {E::KeyDoesNotExist, "KeyDoesNotExist"},
        {E::KeyFileDadFormat, "KeyFileDadFormat"},
        {E::KeyIDOutOfRange, "KeyIDOutOfRange"},
        {E::ManagerAlreadyExists, "ManagerAlreadyExists"},
        {E::ManagerDoesNotExist, "ManagerDoesNotExist"},
        {E::NetworkIDDoesNotExist, "NetworkIDDoesNotExist"},
        {E::OutOfMemory, "OutOfMemory"},
        {E::UnableToDecryptKey, "UnableToDecryptKey"},
        {E::UnableToEncryptKey, "UnableToEncryptKey"},
        {E::UnableToLoadKey, "UnableToLoadKey"},
        {E::UnableToOpenFile, "UnableToOpenFile"},
        {E::UnableToSaveKey, "UnableToSaveKey"},
    };
};

}  // namespace kelv
