#pragma once
// What the persistence tests share: a temporary data folder (and resources folder) that the app's
// folders point at, fixture settings with fresh random secrets, and the log captured in memory.
// Everything is put back when the fixture goes.

#include "core/AppEnvironment.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

namespace kelv::testing_support {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-persistence-XXXXXX").string();
        if (::mkdtemp(pattern.data())) mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// The app's environment for one test: data folder, resources folder and settings.
class PersistenceEnvironment {
public:
    PersistenceEnvironment() : mLog(std::make_shared<MemoryLogSink>()) {
        std::error_code ignored;
        std::filesystem::create_directories(mRoot / "data", ignored);
        std::filesystem::create_directories(mRoot / "resources", ignored);
        storage::DataFolders::SetPersistentDataPath(mRoot / "data");
        storage::DataFolders::SetResourcesPath(mRoot / "resources");
        mSettings = SharedSettings();
        AppEnvironment::SetSettings(mSettings);
        Log::AddSink(mLog);
    }
    ~PersistenceEnvironment() {
        Log::RemoveSink(mLog);
        AppEnvironment::Reset();
        storage::DataFolders::Reset();
    }
    PersistenceEnvironment(const PersistenceEnvironment&) = delete;
    PersistenceEnvironment& operator=(const PersistenceEnvironment&) = delete;

    std::string DataPath() const { return mRoot / "data"; }
    std::string DataFile(const std::string& name) const { return (mRoot / "data") + "/" + name; }
    std::string ResourcesPath() const { return mRoot / "resources"; }
    const storage::Settings& Settings() const { return mSettings; }
    // Replaces the settings the managers made from now on see.
    void UseSettings(const storage::Settings& settings) {
        mSettings = settings;
        AppEnvironment::SetSettings(mSettings);
    }
    MemoryLogSink& LogLines() { return *mLog; }

private:
    // Fresh random secrets, made once per test program: the save/load layer derives a key per
    // password, which is slow on purpose, and keeps it for the process.
    static const storage::Settings& SharedSettings() {
        static const storage::Settings settings = [] {
            storage::Settings s;
            storage::Settings::MakeFresh(s);
            return s;
        }();
        return settings;
    }

    TempFolder mRoot;
    storage::Settings mSettings;
    std::shared_ptr<MemoryLogSink> mLog;
};

// Writes a file of the given bytes or text, making its folders.
inline void WriteFile(const std::string& path, std::string_view content) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    storage::Files::WriteTextAtomic(path, content, 0600);
}

inline std::string ReadFile(const std::string& path) {
    std::string text;
    storage::Files::ReadText(path, text);
    return text;
}

}  // namespace kelv::testing_support
