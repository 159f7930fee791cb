/*
 * Checks reading, atomic writing, listing and removing against a real temporary folder, with
 * failures provoked through the operating system. Slurp and Put use plain streams, so contents are
 * prepared and compared without the code under test. After a failed write the tests look at the
 * folder as well as the status, because the old file must survive and no temporary may be left
 * behind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "platform/storage/Files.h"
#include "tests/platform/storage/TempFolder.h"

namespace kelv::storage {
namespace {

using testing::TempFolder;

// A file that cannot be opened reads as empty, so an empty result alone does not prove that the
// file exists.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& content) {
    // The unnamed stream is closed at the end of this statement, so the content is written out
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << content;
}

// Comparing the whole listing is what reveals a leftover temporary file.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(Files::List(folder, entries));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

// Limits the size of files this process may write, so that a write fails the way a full disk
// makes it fail (EFBIG instead of a signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process, so it must be ignored before the limit is
        // lowered.
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mOld);
        rlimit limit = mOld;
        // Just the soft limit is lowered; the hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Lifted before the old handler returns, so no write can meet the low limit with the
        // signal active.
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};

TEST(Files, ReadAllReturnsTheWholeFileAndRefusesOneAboveTheLimit) {
    TempFolder dir;
    const std::string path = dir / "data.bin";
    const std::string content(10000, 'x');
    Put(path, content);

    Bytes out;
    ASSERT_TRUE(Files::ReadAll(path, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), content);

    // The limit is inclusive: 10000 bytes are refused at 9999 and accepted at 10000. The refused
    // read also empties the buffer filled by the first one.
    const FileStatus refused = Files::ReadAll(path, out, 9999);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.errorNumber, EFBIG);
    EXPECT_NE(refused.error.find(path), std::string::npos);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Files::ReadAll(path, out, 10000));
}

TEST(Files, ReadingWhatIsNotAFileGivesAnErrorNamingThePath) {
    TempFolder dir;
    std::string text = "unchanged";
    const FileStatus missing = Files::ReadText(dir / "missing.txt", text);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.errorNumber, ENOENT);
    EXPECT_NE(missing.error.find("missing.txt"), std::string::npos);
    EXPECT_TRUE(text.empty());

    const FileStatus folder = Files::ReadText(dir.Path(), text);
    EXPECT_FALSE(folder);
    EXPECT_NE(folder.error.find(dir.Path()), std::string::npos);
}

TEST(Files, WriteAtomicReplacesTheFileWithUserOnlyPermissions) {
    TempFolder dir;
    const std::string path = dir / "state.qzv";
    Put(path, "old content");
    ASSERT_TRUE(Files::WriteTextAtomic(path, "new"));
    EXPECT_EQ(Slurp(path), "new");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mode comes from the call, 0600 by default, and not from the file that is replaced.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"state.qzv"});

    ASSERT_TRUE(Files::WriteTextAtomic(path, "", 0644));
    EXPECT_EQ(Slurp(path), "");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Files, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempFolder dir;
    const std::string path = dir / "registry.qzv";
    Put(path, "the registry as it was");

    FileStatus status;
    {
        // The limit holds for the whole process, test output included, so the braces end it before
        // anything is checked. 100000 bytes against 4096 make the write fail.
        FileSizeLimit limit(4096);
        status = Files::WriteAtomic(path, Bytes(100000, 0x42));
    }
    EXPECT_FALSE(status);
    EXPECT_NE(status.error.find(path), std::string::npos);
    EXPECT_EQ(Slurp(path), "the registry as it was");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"registry.qzv"});
}

TEST(Files, AWriteThatCannotBeRenamedInPlaceRemovesItsTemporary) {
    TempFolder dir;
    const std::string target = dir / "taken";
    ASSERT_TRUE(Files::CreateFolders(target));
    Put(target + "/inside", "x");
    // A file cannot be renamed over a folder, so this failure comes after the temporary was
    // written.
    const FileStatus status = Files::WriteTextAtomic(target, "bytes");
    EXPECT_FALSE(status);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"taken"});

    EXPECT_FALSE(Files::WriteTextAtomic(dir / "no-such-folder/file", "bytes"));
    EXPECT_FALSE(Files::WriteTextAtomic(dir.Path() + "/", "bytes"));
}

TEST(Files, ExistsRemoveAndListSeeFilesAndFoldersApart) {
    TempFolder dir;
    Put(dir / "b.mp3", "12345");
    Put(dir / "a.png", "1");
    ASSERT_TRUE(Files::CreateFolders(dir / "sub/deeper", 0700));
    struct stat st {};
    ASSERT_EQ(stat((dir / "sub/deeper").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(Files::List(dir.Path(), entries));
    ASSERT_EQ(entries.size(), 3u);
    // "b.mp3" was made first but is listed second: entries come sorted by name.
    EXPECT_EQ(entries[0].name, "a.png");
    EXPECT_EQ(entries[1].name, "b.mp3");
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_TRUE(entries[1].isFile);
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_TRUE(entries[2].isFolder);
    EXPECT_FALSE(entries[2].isFile);

    EXPECT_TRUE(Files::Exists(dir / "a.png"));
    EXPECT_FALSE(Files::Exists(dir / "sub"));
    EXPECT_TRUE(Files::FolderExists(dir / "sub"));
    EXPECT_TRUE(Files::Remove(dir / "a.png"));
    EXPECT_FALSE(Files::Exists(dir / "a.png"));
    EXPECT_TRUE(Files::Remove(dir / "a.png"));  // already gone counts as removed
    EXPECT_FALSE(Files::Remove(dir / "sub"));   // a folder is not removed as a file

    EXPECT_FALSE(Files::List(dir / "missing", entries));
    // The three entries from the earlier listing must not survive a failed one.
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(Files::CreateFolders(dir / "b.mp3/x"));
}

TEST(Files, JoinAndFolderOf) {
    EXPECT_EQ(Files::Join("a/b", "c"), "a/b/c");
    EXPECT_EQ(Files::Join("a/b/", "c"), "a/b/c");
    // An empty folder adds no slash, which would turn a relative path into an absolute one.
    EXPECT_EQ(Files::Join("", "c"), "c");
    EXPECT_EQ(Files::FolderOf("a/b/c"), "a/b");
    // The root keeps its slash and a bare name gives ".", so the result can be used as a folder in
    // both cases.
    EXPECT_EQ(Files::FolderOf("/c"), "/");
    EXPECT_EQ(Files::FolderOf("c"), ".");
}

}  // namespace
}  // namespace kelv::storage
