/*
 * Pins the exact order of the known asset extensions and the exact channels of the colour, so a
 * reordered list or a retuned colour fails here.
 */
#include "core/ApplicationConstants.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kelv {
namespace {

TEST(ApplicationConstants, KnownAssetExtensionsAreTheTenInOrderWithUnknownLast) {
    const std::vector<std::string_view> expected = {"mp3", "doc", "3pg", "3pc", "png",
                                                    "fbx", "3px", "3tx", "mov", "unk"};
    const std::vector<std::string_view> actual(ApplicationConstants::KnownAssetExtensions.begin(),
                                               ApplicationConstants::KnownAssetExtensions.end());
    EXPECT_EQ(actual, expected);
}

TEST(ApplicationConstants, KelvBlueIsTheMakersColourInBytes) {
    const Color blue = ApplicationConstants::KELVBlueColor;
    // Channels are fractions of 255, so 12 is held as about 0.047; the float comparison absorbs
    // the rounding.
    EXPECT_FLOAT_EQ(blue.r * 255.f, 12.f);
    EXPECT_FLOAT_EQ(blue.g * 255.f, 191.f);
    EXPECT_FLOAT_EQ(blue.b * 255.f, 121.f);
    EXPECT_FLOAT_EQ(blue.a, 1.f);
}

}  // namespace
}  // namespace kelv
