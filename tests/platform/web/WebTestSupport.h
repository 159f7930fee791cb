#pragma once
// What the web-view tests share: a fresh folder per test, used as the app's data and resources
// folders, and the fake engine installed for the test's views.

#include "platform/storage/DataFolders.h"
#include "platform/web/FakeWebEngine.h"
#include "platform/web/WebEngine.h"

#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

namespace kelv::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-web-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) mPath = pattern;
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

// Points the data and resources folders into a temporary folder and installs a fake engine;
// undoes both when it goes.
class WebTestEnvironment {
public:
    WebTestEnvironment() {
        storage::DataFolders::SetPersistentDataPath(mFolder / "data");
        storage::DataFolders::SetResourcesPath(mFolder / "resources");
        WebEngine::Install(mEngine);
    }
    ~WebTestEnvironment() {
        WebEngine::Install(nullptr);
        storage::DataFolders::Reset();
    }

    const TempFolder& Folder() const { return mFolder; }
    FakeWebEngine& Engine() { return *mEngine; }

private:
    TempFolder mFolder;
    std::shared_ptr<FakeWebEngine> mEngine = std::make_shared<FakeWebEngine>();
};

}  // namespace kelv::testing
