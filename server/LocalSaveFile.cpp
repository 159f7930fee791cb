/*
 * Builds the path and the open options of a save file together, so that a name and its way of
 * opening cannot drift apart.
 */
#include "server/LocalSaveFile.h"

#include "core/EncryptionKeyManager.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"

namespace kelv {

// The setting is a compile-time constant, so a build uses one branch only. Changing it also
// changes the name looked for: a file saved under the insecure name is not found by a build that
// looks for the secure one.
LocalSaveFile LocalSaveFile::Locate(std::string_view secureName, std::string_view insecureName) {
    LocalSaveFile file;
    if constexpr (GoLiveAndDebuggingConstants::LocalStorageEncryptionEnabled) {
        file.mPath = storage::Files::Join(storage::DataFolders::PersistentDataPath(), secureName);
        file.mOptions = storage::SaveFileOptions::Encrypted(
            EncryptionKeyManager::GetDefaultLocalFileEncryptionStringPassword_FIXME());
    } else {
        file.mPath = storage::Files::Join(storage::DataFolders::PersistentDataPath(), insecureName);
        file.mOptions = storage::SaveFileOptions::Plain();
    }
    return file;
}

// Stays plain whatever the encryption setting is.
LocalSaveFile LocalSaveFile::LocatePlain(std::string_view name) {
    LocalSaveFile file;
    file.mPath = storage::Files::Join(storage::DataFolders::PersistentDataPath(), name);
    file.mOptions = storage::SaveFileOptions::Plain();
    return file;
}

}  // namespace kelv
