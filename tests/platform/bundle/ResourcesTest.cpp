/*
 * Checks how resources are found, read and listed by a path without extension, and that no path
 * reaches beyond the resources folder. The fixture builds a small tree on disk, with a
 * neighbouring folder outside the root and links leading to it. Lookups and listings run against
 * that tree, then a table of malformed or escaping paths must be refused. The last test checks the
 * name rules alone, without touching the disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/bundle/Resources.h"
#include "platform/bundle/SafePath.h"

namespace kelv::bundle {
namespace {

namespace fs = std::filesystem;

// Builds the same tree for each test. The root is one level below mBase, so the files meant to lie
// outside it are still inside a folder that TearDown removes.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mBase = fs::temp_directory_path() / ("kelv-resources-test-" + std::to_string(::getpid()));
        fs::remove_all(mBase);
        mRoot = mBase / "resources";
        Write("Audio/Effects/ButtonSound00.wav", "RIFF0");
        Write("Audio/Effects/ButtonSound01.mp3", "ID3");
        Write("SpritesAndTextures/SpinnerAnimation/Spinner01.png", "png1");
        // Written after Spinner01 so that creation order and name order differ, and the listing
        // has to sort.
        Write("SpritesAndTextures/SpinnerAnimation/Spinner00.png", "png0");
        Write("SpritesAndTextures/SpinnerAnimation/notes.txt", "text");
        Write("SpritesAndTextures/SpinnerAnimation/junk.dat", "?");
        Write("Lists/Models.txt", "SoccerBall\n");
        // Shares its name with Models.txt, so a lookup without extension has two candidates.
        Write("Lists/Models.json", "[]");
        Write("playmodelsandenc", "bundle");
        fs::create_directories(mRoot / "SpritesAndTextures/SpinnerAnimation/Sub");
        // Leads from the root to mBase/outside. The root must exist by now for the ".." to
        // resolve, which the writes above see to.
        Write("../outside/secret.txt", "secret");
        // One link to a file and one to a folder. Both names look harmless as text, so they can be
        // caught only by following where they lead.
        fs::create_symlink(mBase / "outside/secret.txt", mRoot / "Lists/Escape.txt");
        fs::create_symlink(mBase / "outside", mRoot / "OutsideFolder");
    }
    void TearDown() override { fs::remove_all(mBase); }

    void Write(const std::string& relative, const std::string& text) {
        const fs::path path = mRoot / relative;
        // Creates the missing folders first, as opening a stream for writing would fail without
        // them.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path mBase;
    fs::path mRoot;
};

TEST_F(ResourcesTest, a_resource_path_names_its_file_without_the_extension_and_the_type_picks_it) {
    const Resources resources(mRoot);
    EXPECT_TRUE(resources.Exists("Audio/Effects/ButtonSound00", ResourceType::Audio));
    EXPECT_TRUE(resources.Exists("Audio/Effects/ButtonSound01", ResourceType::Audio));
    EXPECT_FALSE(resources.Exists("Audio/Effects/ButtonSound00", ResourceType::Image));
    EXPECT_FALSE(resources.Exists("Audio/Effects/ButtonSound02"));
    EXPECT_FALSE(resources.Exists("Audio/Effects"));    // a folder is no resource
    EXPECT_TRUE(resources.Exists("playmodelsandenc"));  // a file without extension, by Any
    EXPECT_FALSE(resources.Exists("playmodelsandenc", ResourceType::Text));
    // Text prefers .txt over .json.
    EXPECT_EQ(resources.Resolve("Lists/Models", ResourceType::Text)->filename(), "Models.txt");

    std::string text, message;
    EXPECT_EQ(resources.LoadText("Lists/Models", text, message), ResourceError::None) << message;
    EXPECT_EQ(text, "SoccerBall\n");
    Bytes bytes;
    EXPECT_EQ(resources.LoadBytes("Audio/Effects/ButtonSound00", ResourceType::Audio, bytes, message),
              ResourceError::None);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "RIFF0");
    // bytes still holds the five bytes of "RIFF0" from the load above, so the emptiness check
    // below shows that a failed load clears its output.
    EXPECT_EQ(resources.LoadBytes("Audio/Effects/Nothing", ResourceType::Audio, bytes, message),
              ResourceError::NotFound);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(ResourcesTest, listing_a_folder_gives_its_files_of_the_type_sorted_by_name) {
    const Resources resources(mRoot);
    const auto frames = resources.List("SpritesAndTextures/SpinnerAnimation", ResourceType::Image);
    ASSERT_TRUE(frames);
    // The folder also holds a text file, a file of unknown type and a sub-folder, none of which
    // may count as an image.
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_EQ((*frames)[0].path, "SpritesAndTextures/SpinnerAnimation/Spinner00");
    EXPECT_EQ((*frames)[0].name, "Spinner00");
    EXPECT_EQ((*frames)[0].fileName, "Spinner00.png");
    EXPECT_EQ((*frames)[0].size, 4u);
    EXPECT_EQ((*frames)[1].name, "Spinner01");

    // Any: every file of a known type, no sub-folder, no unknown extension.
    const auto all = resources.List("SpritesAndTextures/SpinnerAnimation");
    ASSERT_TRUE(all);
    // Two pictures and notes.txt. junk.dat has no known extension and Sub is a folder.
    EXPECT_EQ(all->size(), 3u);
    // An empty path means the root itself when listing, though it names no resource when loading.
    const auto root = resources.List("");
    ASSERT_TRUE(root);
    // The root's other entries are folders and the link to the outside, so one file remains.
    ASSERT_EQ(root->size(), 1u);
    EXPECT_EQ((*root)[0].path, "playmodelsandenc");

    EXPECT_FALSE(resources.List("Missing"));
    EXPECT_FALSE(resources.List("../outside"));
    EXPECT_FALSE(resources.List("OutsideFolder"));
}

TEST_F(ResourcesTest, paths_that_could_leave_the_folder_are_refused_before_any_read) {
    const Resources resources(mRoot);
    // The string with a NUL is built with a length, or it would end at the NUL. The literal with
    // \x01 is split in two because the d and e that follow are hex digits and would be read as
    // part of the escape. The last two paths are well formed and lead out through the links.
    const std::vector<std::string> refused = {
        "",
        "/etc/passwd",
        "..",
        "...",
        "../outside/secret",
        "Lists/../../outside/secret",
        "Lists//Models",
        "Lists/",
        "Lists\\Models",
        "..\\..\\outside\\secret",
        std::string("Lists/Mo\0dels", 12),
        "Lists/Mo\x01"
        "dels",
        "Lists/\x7F",
        "Lists/Escape",
        "OutsideFolder/secret",
    };
    for (const std::string& path : refused) {
        EXPECT_FALSE(resources.Exists(path)) << path;
        std::string text, message;
        const ResourceError error = resources.LoadText(path, text, message);
        // Either error will do: what counts is that nothing is read, not whether the path's form
        // or its target was refused.
        EXPECT_TRUE(error == ResourceError::InvalidPath || error == ResourceError::NotFound) << path;
        EXPECT_TRUE(text.empty()) << path;
    }
}

TEST(SafePath, base_names_from_outside_are_checked_by_the_rule) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Names of dots alone are refused at any length, but a dot beside other characters is fine.
    // Separators and control characters, including 0x7F, are refused, while the bytes above it
    // that spell "Über" in UTF-8 pass.
    const std::vector<Case> cases = {
        {"SoccerBall", true},
        {"SoccerBoysPlayer_RunR(1)", true},
        {"spinturn_b_blu-andenc", true},
        {".hidden", true},
        {"a.b", true},
        {"Über", true},
        {"", false},
        {".", false},
        {"..", false},
        {"....", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0", 2), false},
        {"tab\t", false},
        {"del\x7F", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeBaseName(c.name), c.safe) << c.name;
    // Slashes are allowed between the parts of a relative path, but not at its start or end, and
    // ".." is refused even where the path would stay inside the folder.
    EXPECT_TRUE(IsSafeRelativePath("Audio/Effects/ButtonSound00"));
    EXPECT_FALSE(IsSafeRelativePath("Audio/../Effects"));
    EXPECT_FALSE(IsSafeRelativePath("/Audio"));
    EXPECT_FALSE(IsSafeRelativePath("Audio/"));
}

}  // namespace
}  // namespace kelv::bundle
