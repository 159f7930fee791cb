#include "platform/desktop/TextRasterizer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace kelv {
namespace {

class TextRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(TextRasterizer::DefaultFontPath())) {
            GTEST_SKIP() << "the DejaVu Sans font (Debian's fonts-dejavu-core) is not installed";
        }
        std::string error;
        mText = TextRasterizer::Open(TextRasterizer::DefaultFontPath(), error);
        ASSERT_TRUE(mText) << error;
    }
    // Covered pixels in rows [from, to) of the picture.
    static int Coverage(const Texture& t, int from, int to) {
        int covered = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < t.GetWidth(); ++x) covered += t.GetPixel(x, y).a > 128 ? 1 : 0;
        return covered;
    }
    std::unique_ptr<TextRasterizer> mText;
};

TEST_F(TextRasterizerTest, ALineIsWhiteGlyphCoverageWithItsTopRowsAtTheTop) {
    // A "T": its bar is at the top, so the picture's upper rows hold more ink than its lower ones.
    const auto picture = mText->Rasterize("T", 40);
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->GetHeight(), 40);
    EXPECT_GT(picture->GetWidth(), 10);
    int brightest = 0;
    for (const Color32& p : picture->GetPixels()) {
        if (p.a > 0) EXPECT_EQ(p, Color32(255, 255, 255, p.a));
        brightest = std::max<int>(brightest, p.a);
    }
    EXPECT_EQ(brightest, 255);
    const int h = picture->GetHeight();
    EXPECT_GT(Coverage(*picture, h / 2, h), 2 * Coverage(*picture, 0, h / 2));
    EXPECT_GT(mText->GetLineHeight(40), 40);
}

TEST_F(TextRasterizerTest, PicturesAreSharedWhileDrawnAndDroppedAfterGoingUnusedForAWhile) {
    const auto first = mText->Rasterize("Loading", 16);
    EXPECT_EQ(mText->Rasterize("Loading", 16), first);
    EXPECT_NE(mText->Rasterize("Loading", 17), first);
    EXPECT_EQ(mText->GetCachedCount(), 2u);
    mText->EndFrame();
    for (uint64_t frame = 0; frame < TextRasterizer::kKeepFrames; ++frame) {
        mText->Rasterize("Loading", 16);
        mText->EndFrame();
    }
    EXPECT_EQ(mText->GetCachedCount(), 1u);  // the 17-pixel one went unused
    EXPECT_EQ(mText->GetCachedBytes(), first->GetPixels().size_bytes());
    EXPECT_EQ(first->GetWidth(), mText->Rasterize("Loading", 16)->GetWidth());
}

TEST_F(TextRasterizerTest, HostileLinesGiveAPictureWithinTheLimitsOrNothing) {
    EXPECT_EQ(mText->Rasterize("", 16), nullptr);
    // Far wider than any texture: cut after the last glyph that fits.
    const auto wide = mText->Rasterize(std::string(200000, 'W'), 64);
    ASSERT_TRUE(wide);
    EXPECT_LE(wide->GetWidth(), Texture::kMaxSide);
    EXPECT_GT(wide->GetWidth(), Texture::kMaxSide / 2);
    // Broken UTF-8, a NUL inside, sizes out of range: no crash, and the sizes are clamped.
    mText->Rasterize("caf\xC3", 16);
    mText->Rasterize(std::string("a\0b", 3), 16);
    EXPECT_TRUE(mText->Rasterize("big", 100000));
    EXPECT_TRUE(mText->Rasterize("small", -5));
}

TEST(TextRasterizerOpenTest, AFileThatIsNotAFontIsRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(TextRasterizer::Open(std::string(KELV_SOURCE_DIR) + "/CMakeLists.txt", error), nullptr);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    EXPECT_EQ(TextRasterizer::Open("/nonexistent/font.ttf", error), nullptr);
}

}  // namespace
}  // namespace kelv
