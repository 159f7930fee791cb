#pragma once
// Where the app's own save/load-layer files live (the saved session, the usage actions, the
// install salt) and how they are opened: in the persistent data folder, and, while local storage
// encryption is on, under their secure name and encrypted with the local-file password. The
// password goes to the layer in the options, never into the path, so the path may be logged. The
// password is the settings' local-file password (EncryptionKeyManager); without one, encrypted
// files can be neither written nor read, and say so.

#include "platform/storage/SaveFile.h"

#include <string>
#include <string_view>

namespace kelv {

struct LocalSaveFile {
    std::string mPath;
    storage::SaveFileOptions mOptions;

    // The file of that kind: the secure name encrypted while LocalStorageEncryptionEnabled is on,
    // else the insecure name, plain.
    static LocalSaveFile Locate(std::string_view secureName, std::string_view insecureName);
    // A plain file of the data folder (what holds nothing secret).
    static LocalSaveFile LocatePlain(std::string_view name);
};

}  // namespace kelv
