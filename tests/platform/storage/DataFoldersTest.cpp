/*
 * Checks how the data, config and resource folders are chosen: from a path set in code, from the
 * XDG environment variables, or from a default below the home or program folder. The choice lives
 * in static state, so the fixture resets it around each test, and ScopedEnv puts changed variables
 * back. Asking for the persistent folder also creates it, while the other two are just worked out.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "platform/storage/DataFolders.h"
#include "tests/platform/storage/TempFolder.h"

namespace kelv::storage {
namespace {

using testing::TempFolder;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        // The old value is copied into a string, because the pointer from getenv may no longer be
        // valid after setenv. A null value means that the variable is to be unset.
        if (const char* old = std::getenv(name)) mOld = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // The optional keeps "was not set" apart from "was set but empty", so both are restored as
        // they were.
        if (mOld) {
            setenv(mName, mOld->c_str(), 1);
        } else {
            unsetenv(mName);
        }
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { DataFolders::Reset(); }
    void TearDown() override { DataFolders::Reset(); }
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST_F(DataFoldersTest, PersistentFolderFollowsXdgDataHomeAndIsCreatedUserOnly) {
    TempFolder dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    const std::string path = DataFolders::PersistentDataPath();
    EXPECT_EQ(path, dir / "kelv-sports");
    EXPECT_TRUE(Files::FolderExists(path));
    EXPECT_EQ(ModeOf(path), 0700u);
}

TEST_F(DataFoldersTest, WithoutXdgDataHomeTheFolderIsUnderTheHomeFolder) {
    TempFolder home;
    ScopedEnv homeEnv("HOME", home.Path().c_str());
    // An unset variable and a relative path must both lead to the default. The cast gives the list
    // a single element type, as nullptr alone would have another.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/ignored"}) {
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        // Makes the second pass work the path out anew under the changed variable.
        DataFolders::Reset();
        EXPECT_EQ(DataFolders::PersistentDataPath(), home / ".local/share/kelv-sports");
        EXPECT_EQ(ModeOf(home / ".local/share/kelv-sports"), 0700u);
    }
}

TEST_F(DataFoldersTest, OverridesWinAndAreCreatedOnFirstUse) {
    TempFolder dir;
    // The trailing slash is dropped when the path is read back.
    DataFolders::SetPersistentDataPath(dir / "data/");
    DataFolders::SetResourcesPath(dir / "res");
    DataFolders::SetConfigPath(dir / "config");
    EXPECT_EQ(DataFolders::PersistentDataPath(), dir / "data");
    EXPECT_TRUE(Files::FolderExists(dir / "data"));
    EXPECT_EQ(DataFolders::ResourcesPath(), dir / "res");
    EXPECT_FALSE(Files::FolderExists(dir / "res"));  // read-only: never created
    EXPECT_EQ(DataFolders::ConfigPath(), dir / "config");
}

TEST_F(DataFoldersTest, AFolderThatCannotBeMadeIsReportedAndThePathStillGiven) {
    TempFolder dir;
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    ASSERT_TRUE(Files::WriteTextAtomic(dir / "file", "x"));
    DataFolders::SetPersistentDataPath(dir / "file/data");
    EXPECT_FALSE(DataFolders::PreparePersistentDataPath());
    EXPECT_EQ(DataFolders::PersistentDataPath(), dir / "file/data");
}

TEST_F(DataFoldersTest, ConfigFolderFollowsXdgConfigHomeAndIsNotCreated) {
    TempFolder dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().c_str());
    EXPECT_EQ(DataFolders::ConfigPath(), dir / "kelv-sports");
    EXPECT_FALSE(Files::FolderExists(dir / "kelv-sports"));
}

TEST_F(DataFoldersTest, ResourcesDefaultToAFolderBesideTheProgram) {
    const std::string path = DataFolders::ResourcesPath();
    // "/resources" is 10 characters long.
    EXPECT_EQ(path.substr(path.size() - 10), "/resources");
    EXPECT_EQ(path.front(), '/');
}

}  // namespace
}  // namespace kelv::storage
