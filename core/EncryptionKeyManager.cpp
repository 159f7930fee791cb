/*
 * Keeps keys in a map under 32-bit identifiers and answers lookups with pointers to its own
 * records. Construction cuts the resident keys out of the settings' key block, after which their
 * identifier range is closed to changes. AddKey and UpdateKey check their input before taking the
 * lock and store copies, so callers keep ownership of what they pass in.
 */
#include "core/EncryptionKeyManager.h"

#include "core/AppEnvironment.h"
#include "platform/bundle/ContentBundleKey.h"
#include "platform/log/Log.h"
#include "platform/storage/Settings.h"

namespace kelv {

namespace {

// The recorded length and the bytes held must both be 32.
bool HoldsValidKeyLength(const EncryptionKey& key) {
    // Dereferences the bytes, so callers must first have ruled out a key without any.
    return EncryptionKeyManager::ValidateKeyLength(key.GetLengthInBytes()) &&
           key.GetKey()->size() == static_cast<size_t>(EncryptionKeyManager::KeySize256BitsInBytes);
}

}  // namespace

EncryptionKeyManager::EncryptionKeyManager() {
    mAllowResidentKeyAdditionAndAlteration = true;
    AddResidentKeys();
    // From here on AddKey and UpdateKey refuse identifiers from 0xFF000000 up. AddResidentKeys
    // itself does not consult the flag.
    mAllowResidentKeyAdditionAndAlteration = false;
}

// Resident keys go into the table directly: AddKey's 32-byte rule would refuse the 8- and 16-byte
// keys, the local-storage and content-bundle keys among them. The slots are shared with the
// bundle packer, so what the build encrypts the app can decrypt.
void EncryptionKeyManager::AddResidentKeys() {
    const std::shared_ptr<const storage::Settings> settings = AppEnvironment::GetSettings();
    // The spans below are built from raw offsets without a bounds check and rely on this size
    // test.
    if (!settings || settings->mKeyBlock.size() < storage::Settings::kKeyBlockBytes) {
        Log::Error(
            "EncryptionKeyManager: the settings hold no key block; encrypted files can be neither read nor "
            "written");
        return;
    }
    std::lock_guard lock(mLock);
    for (int n = 0; n < ResidentKeyCount; ++n) {
        const auto slot = bundle::ResidentKeySlotOf(n);
        // An index without a slot is left out of the table, so looking it up answers
        // KeyDoesNotExist.
        if (!slot) continue;
        const std::span<const uint8_t> bytes(settings->mKeyBlock.data() + slot->offset, slot->length);
        storage::Settings::RegisterKeyBytesAsSecret(bytes);
        // For n = 16 the identifier is 0xFF000010, the one
        // GetDefaultLocalStorageResident128BitKeyID returns.
        mKeys.insert_or_assign(ResidentKeyRangeStart + static_cast<uint32_t>(n),
                               EncryptionKey(bytes, static_cast<int32_t>(slot->length), ""));
    }
}

EncryptionKeyManager::ErrorEnum EncryptionKeyManager::GetKey(uint32_t keyID,
                                                             const EncryptionKey*& encryptionKey) const {
    std::lock_guard lock(mLock);
    const auto found = mKeys.find(keyID);
    if (found == mKeys.end()) {
        encryptionKey = nullptr;
        return ErrorEnum::KeyDoesNotExist;
    }
    // The pointer is used after the lock is released. Adding other identifiers does not move the
    // record, but replacing this one changes it in place.
    encryptionKey = &found->second;
    return ErrorEnum::None;
}

EncryptionKeyManager::ErrorEnum EncryptionKeyManager::GetResidentKey(
    ResidentKeyEnum residentKey, const EncryptionKey*& encryptionKey) const {
    const auto value = static_cast<uint32_t>(residentKey);
    // An enum variable can hold a value outside its named ones; 30 is answered with InvalidKeyID
    // before any lookup.
    if (value >= static_cast<uint32_t>(ResidentKeyCount)) {
        encryptionKey = nullptr;
        return ErrorEnum::InvalidKeyID;
    }
    return GetKey(ResidentKeyRangeStart + value, encryptionKey);
}

EncryptionKeyManager::ErrorEnum EncryptionKeyManager::AddKey(uint32_t keyID,
                                                             const EncryptionKey* encryptionKey) {
    if (!encryptionKey || !encryptionKey->GetKey()) return ErrorEnum::InvalidKey;
    // Tested before the length, the reverse of UpdateKey: a 16-byte key for a resident identifier
    // gives CannotModifyResidentKeys here and InvalidKeySize there.
    if (keyID >= ResidentKeyRangeStart && !mAllowResidentKeyAdditionAndAlteration)
        return ErrorEnum::CannotModifyResidentKeys;
    if (!HoldsValidKeyLength(*encryptionKey)) return ErrorEnum::InvalidKeySize;
    std::lock_guard lock(mLock);
    // An existing key is overwritten, so KeyAlreadyExists is not an answer of this method.
    mKeys.insert_or_assign(keyID, *encryptionKey);
    return ErrorEnum::None;
}

EncryptionKeyManager::ErrorEnum EncryptionKeyManager::UpdateKey(uint32_t keyID,
                                                                const EncryptionKey* encryptionKey) {
    if (!encryptionKey || !encryptionKey->GetKey()) return ErrorEnum::InvalidKey;
    if (!HoldsValidKeyLength(*encryptionKey)) return ErrorEnum::InvalidKeySize;
    if (keyID >= ResidentKeyRangeStart && !mAllowResidentKeyAdditionAndAlteration)
        return ErrorEnum::CannotModifyResidentKeys;
    std::lock_guard lock(mLock);
    const auto found = mKeys.find(keyID);
    if (found == mKeys.end()) return ErrorEnum::KeyDoesNotExist;
    // The assignment wipes the old bytes and reuses the record, so pointers handed out earlier now
    // show the new key.
    found->second = *encryptionKey;
    return ErrorEnum::None;
}

std::string EncryptionKeyManager::GetDefaultLocalFileEncryptionStringPassword_FIXME() {
    // Holding the shared pointer keeps the settings alive while the password is copied out.
    const std::shared_ptr<const storage::Settings> settings = AppEnvironment::GetSettings();
    return settings ? settings->mLocalFilePassword : std::string();
}

size_t EncryptionKeyManager::GetKeyCount() const {
    std::lock_guard lock(mLock);
    return mKeys.size();
}

}  // namespace kelv
