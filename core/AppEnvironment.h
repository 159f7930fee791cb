#pragma once
// The settings the app runs with, for the managers that need a secret from them (the key table,
// the state file, the save/load layer's password). The app loads its settings file and hands it
// here before the start-up begins; tests hand over settings of their own. The folders come from
// storage::DataFolders, which the app sets from its command line the same way.
//
// Process-wide and safe from any thread. A manager reads the settings when it is created, so a
// change reaches only managers created afterwards.

#include "platform/storage/Settings.h"

#include <memory>
#include <string>

namespace kelv {

class AppEnvironment {
public:
    AppEnvironment() = delete;

    // Replaces the settings (and registers their secrets with the log, so none can reach a line).
    static void SetSettings(storage::Settings settings);
    // The current settings, or nullptr when none were set. The object stays valid for as long as
    // the caller holds it, even when the settings are replaced meanwhile.
    static std::shared_ptr<const storage::Settings> GetSettings();
    // Forgets the settings (tests).
    static void Reset();

    // storage::DataFolders::PersistentDataPath() and ResourcesPath(), for brevity.
    static std::string PersistentDataPath();
    static std::string ResourcesPath();
};

}  // namespace kelv
