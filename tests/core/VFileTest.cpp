/*
 * Runs one table of paths through three calls that split off the file name, its extension and the
 * name without that extension. Every row checks all three together, so the parts have to agree
 * with each other.
 */
#include "core/VFile.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

TEST(VFile, FileNamePartsFollowTheAppsOwnRules) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
        const char* withoutExtension;
    };
    // The last dot of the name decides. In ".hidden" it comes first, so the whole name is the
    // extension and nothing is left before it. In "name." and ".." it comes last, so the extension
    // is empty, yet the dot is still cut from the name.
    const Case cases[] = {
        {"Plays/Playbooks/Drill 4.3px", "Drill 4.3px", ".3px", "Drill 4"},
        {"Plays\\Playbooks\\Drill 4.3px", "Drill 4.3px", ".3px", "Drill 4"},  // backslashes only
        {"a/b\\c.x", "b\\c.x", ".x", "b\\c"},                                 // mixed: '/' wins
        {"README", "README", "", "README"},
        {".hidden", ".hidden", ".hidden", ""},
        {"name.", "name.", "", "name"},
        {"archive.tar.gz", "archive.tar.gz", ".gz", "archive.tar"},
        {"..", "..", "", "."},
        {"folder/", "", "", ""},
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"/abs/1234.mp3", "1234.mp3", ".mp3", "1234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VFile::GetFileName(c.path), c.name) << "[" << c.path << "]";
        EXPECT_EQ(VFile::GetFileExtension(c.path), c.extension) << "[" << c.path << "]";
        EXPECT_EQ(VFile::GetFileNameWithoutExtension(c.path), c.withoutExtension) << "[" << c.path << "]";
    }
}

}  // namespace
}  // namespace kelv
