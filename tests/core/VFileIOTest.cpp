/*
 * Writes and reads whole files in a scratch folder and checks both the content and what remains on
 * disk. The fixture makes a new folder before each test and deletes it with its contents
 * afterwards, so counts of its entries start from zero. Both calls report through an error text
 * beside their result. On a checked failure the text opens with the name of the call; on success
 * it is emptied.
 */
#include "core/VFileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace kelv {
namespace {

namespace fs = std::filesystem;

class VFileIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run at the same time out of each other's
        // folders, where their files would upset the entry counts.
        mFolder = fs::temp_directory_path() / ("kelv-vfileio-" + std::to_string(std::random_device{}()));
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    std::string PathOf(const std::string& name) const { return (mFolder / name).string(); }
    // Counts direct entries of the folder, subfolders included, without looking inside them.
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()));
    }

    fs::path mFolder;
};

TEST_F(VFileIOTest, AWrittenFileReadsBackByteForByteAndReplacesTheOldContent) {
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    std::string error = "stale";
    ASSERT_TRUE(VFileIO::ByteArrayToFile(PathOf("1234.3px"), bytes, error));
    EXPECT_EQ(error, "");
    // Three bytes go over a file of 70000. A write that didn't replace the whole content would
    // leave old bytes behind the new ones, and the comparison after reading would fail.
    const std::vector<uint8_t> shorter = {1, 2, 3};
    ASSERT_TRUE(VFileIO::ByteArrayToFile(PathOf("1234.3px"), shorter, error));

    // Set again so that the read has to clear the text itself and can't pass on the result of the
    // write.
    error = "stale";
    const auto read = VFileIO::FileToByteArray(PathOf("1234.3px"), error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, shorter);
    EXPECT_EQ(error, "");
    EXPECT_EQ(FileCount(), 1u);  // no temporary file left behind
}

TEST_F(VFileIOTest, AnEmptyFileIsContentNotFailure) {
    std::string error;
    ASSERT_TRUE(VFileIO::ByteArrayToFile(PathOf("empty"), {}, error));
    const auto read = VFileIO::FileToByteArray(PathOf("empty"), error);
    // The optional tells the two cases apart: no value means the read failed, while an empty
    // vector means a file of zero bytes.
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->empty());
}

TEST_F(VFileIOTest, FailuresReportTheirTextAndLeaveNothingBehind) {
    const std::string prefixWrite = "VFileIO.ByteArrayToFile: Exception caught in process: ";
    const std::string prefixRead = "VFileIO.FileToByteArray: Exception caught in process: ";
    const std::vector<uint8_t> bytes = {9, 9};
    std::string error;

    EXPECT_FALSE(VFileIO::ByteArrayToFile(PathOf("missing-folder/file"), bytes, error));
    // With start position 0, rfind can match only at the very beginning, so this tests for a
    // prefix. The size check that follows requires some reason after it.
    EXPECT_EQ(error.rfind(prefixWrite, 0), 0u) << error;
    EXPECT_GT(error.size(), prefixWrite.size());

    // A folder already holding the target's name can't be replaced by a file. The write must fail,
    // keep the folder and clean up its own work.
    fs::create_directories(mFolder / "a-folder");
    EXPECT_FALSE(VFileIO::ByteArrayToFile(PathOf("a-folder"), bytes, error));
    EXPECT_EQ(error.rfind(prefixWrite, 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(mFolder / "a-folder"));
    EXPECT_EQ(FileCount(), 1u);  // only the folder: the temporary file was removed

    EXPECT_FALSE(VFileIO::FileToByteArray(PathOf("no-such-file"), error).has_value());
    EXPECT_EQ(error.rfind(prefixRead, 0), 0u) << error;
    EXPECT_FALSE(VFileIO::FileToByteArray(PathOf("a-folder"), error).has_value());
    EXPECT_EQ(error.rfind(prefixRead, 0), 0u) << error;
    EXPECT_FALSE(VFileIO::ByteArrayToFile("", bytes, error));
}

}  // namespace
}  // namespace kelv
