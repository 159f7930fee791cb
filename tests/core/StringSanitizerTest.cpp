#include "core/StringSanitizer.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

TEST(StringSanitizer, SignInTextsPassThroughUnchanged) {
    // Whatever the user typed reaches the workflow as it is: blanks, symbols, quotes and all.
    const char* texts[] = {"", "coach@example.com", "  spaced  ", "p@ss w0rd!\"'<>;--", "caf\xC3\xA9"};
    for (const char* text : texts) {
        EXPECT_EQ(StringSanitizer::SanitizeUsername(text), text);
        EXPECT_EQ(StringSanitizer::SanitizePassword(text), text);
    }
}

TEST(StringSanitizer, RemovePathKeepsWhatFollowsTheLastSlash) {
    EXPECT_EQ(StringSanitizer::RemovePath("Plays/Models/Player01.fbx"), "Player01.fbx");
    EXPECT_EQ(StringSanitizer::RemovePath("Player01.fbx"), "Player01.fbx");
    EXPECT_EQ(StringSanitizer::RemovePath("folder/"), "");
    EXPECT_EQ(StringSanitizer::RemovePath(""), "");
}

}  // namespace
}  // namespace kelv
