#include "core/VersionAndCopyrightManager.h"

#include "core/GoLiveAndDebuggingConstants.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

using V = VersionAndCopyrightManager;

TEST(VersionAndCopyrightManager, VersionTextsAreBuiltFromTheNumbersInDecimal) {
    struct Case {
        const std::string& text;
        const char* expected;
    };
    // Major 2, minor 15, release 2 and build 256 recur through the rows, while the server text has
    // its own minor, 13.
    const Case cases[] = {
        {V::VersionShortDot(), "2.15"},
        {V::VersionFullDot(), "2.15.2"},
        {V::VersionFullDotWithBuild(), "2.15.2(256)"},
        {V::VersionShortLetter(), "V2M15"},
        {V::VersionFullLetter(), "V2M15R2"},
        {V::VersionFullLetterWithBuild(), "V2M15R2B256"},
        {V::VersionServerFullDot(), "2.13"},
        {V::VersionName(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(VersionAndCopyrightManager, ReadoutsShowTheDottedVersionWhileTheDevelopmentFormatIsOff) {
    // The splash, sign-in and about screens pick the letter form only with the switch on.
    static_assert(!GoLiveAndDebuggingConstants::VersionNumberInDevelopmentFormat);
    // The static_assert stops compilation when the switch is turned on, so the dotted text
    // expected below can't go stale unnoticed.
    const std::string& readout = GoLiveAndDebuggingConstants::VersionNumberInDevelopmentFormat
                                     ? V::VersionFullLetterWithBuild()
                                     : V::VersionFullDot();
    EXPECT_EQ(readout, "2.15.2");
}

TEST(VersionAndCopyrightManager, NoticeLinesNameTheMakerAndGrowFromTheShortOne) {
    EXPECT_NE(V::CopyrightShort().find("KELV Sports"), std::string::npos);
    EXPECT_EQ(V::CopyrightFull(), "Copyright " + V::CopyrightShort());
    // Two spaces follow the full stop, and the comparison is exact, so tidying them on one side
    // fails the test.
    EXPECT_EQ(V::CopyrightFullWithReservedRights(), V::CopyrightFull() + ".  All rights reserved.");
}

}  // namespace
}  // namespace kelv
