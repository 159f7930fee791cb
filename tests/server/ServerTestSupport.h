#pragma once
// What the server-side manager tests share: a fresh persistent data folder per test, a local-file
// password of the tests' own, fast password verifiers, and the log captured.

#include "core/AppEnvironment.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Settings.h"
#include "server/PasswordVerifier.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>

namespace kelv::servertest {

inline constexpr const char* kTestLocalFilePassword = "TestFilePass#123";

// Installs a temporary data folder and the test password for its lifetime.
class TestDataFolder {
public:
    TestDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-server-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) mPath = pattern;
        storage::DataFolders::SetPersistentDataPath(mPath);
        storage::Settings settings;
        settings.mLocalFilePassword = kTestLocalFilePassword;
        AppEnvironment::SetSettings(std::move(settings));
        PasswordVerifier::SetIterations(1000);
    }
    ~TestDataFolder() {
        AppEnvironment::Reset();
        storage::DataFolders::Reset();
        PasswordVerifier::SetIterations(PasswordVerifier::kDefaultIterations);
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Adds a memory sink for its lifetime.
class CapturedLog {
public:
    CapturedLog() { Log::AddSink(mSink); }
    ~CapturedLog() { Log::RemoveSink(mSink); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    MemoryLogSink& operator*() const { return *mSink; }
    MemoryLogSink* operator->() const { return mSink.get(); }

private:
    std::shared_ptr<MemoryLogSink> mSink = std::make_shared<MemoryLogSink>();
};

}  // namespace kelv::servertest
