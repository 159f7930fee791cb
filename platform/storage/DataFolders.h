#pragma once
// The app's folders on the device. Process-wide: the app sets the overrides from its command line
// (--data-dir, --resources-dir) before anything asks, and every later caller sees the same paths.
// Safe to call from any thread.

#include <string>

#include "platform/storage/Files.h"

namespace kelv::storage {

class DataFolders {
public:
    static constexpr const char* kAppFolderName = "kelv-sports";

    // The persistent data folder: the override, else $XDG_DATA_HOME/kelv-sports, else
    // ~/.local/share/kelv-sports. It belongs to the app alone (clearing downloads deletes files in
    // it by name), so it is never a folder the user shares. Created with mode 0700 on the first
    // call; a creation failure is logged once and the path is still returned, so the writes that
    // follow fail with their own errors. Empty only when no home folder can be found.
    static std::string PersistentDataPath();
    // The same, reporting whether the folder exists or could be made (the app checks it at start).
    static FileStatus PreparePersistentDataPath();

    // The read-only resources folder: the override, else "resources" beside the running program.
    // Never created or written.
    static std::string ResourcesPath();

    // The user's configuration folder: $XDG_CONFIG_HOME/kelv-sports, else ~/.config/kelv-sports.
    // Not created: only read, for the user's settings file.
    static std::string ConfigPath();

    // Overrides; an empty text returns to the default. Set before the first use.
    static void SetPersistentDataPath(std::string path);
    static void SetResourcesPath(std::string path);
    static void SetConfigPath(std::string path);

    // Forgets overrides and what was created (tests).
    static void Reset();
};

}  // namespace kelv::storage
