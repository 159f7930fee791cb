/*
 * Checks the size limits, pixel addressing and colour conversion of an in-memory texture, and the
 * rules for cutting a sprite out of one. Bad sizes and rectangles are answered with nullptr and
 * bad pixel writes with false, so the tests look for those results rather than for exceptions. The
 * sprite tests hand a shared texture to Sprite::Create and read it back through the sprite, which
 * shows that the pixels are shared and not copied.
 */
#include "platform/render/Sprite.h"

#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kelv {
namespace {

TEST(Texture, SizesAreAllowedUpToTheSideAndPixelLimits) {
    struct Case {
        int width, height;
        bool allowed;
    };
    // Two limits act together: a side of at most 8192 and an area of at most 16777216 pixels. 4096
    // x 4096 meets the area exactly, while 4097 x 4096 is 4096 pixels over it although both sides
    // are in range.
    const Case cases[] = {
        {1, 1, true},        {0, 1, false},       {1, 0, false},
        {-4, 4, false},      {8192, 2048, true},  // exactly 64 MB of pixels
        {8192, 2049, false}, {8193, 1, false},    {1, 8193, false},
        {4096, 4096, true},  {4097, 4096, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texture::IsSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
    EXPECT_EQ(Texture::Create(8193, 1), nullptr);
    EXPECT_EQ(Texture::FromPixels(2, 2, std::vector<Color32>(3)), nullptr);
}

TEST(Texture, PixelsAreAddressedFromTheBottomLeftAndGuardedAtTheEdges) {
    auto texture = Texture::Create(3, 2, "canvas");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "canvas");
    EXPECT_EQ(texture->GetPixel(2, 1), Color32(0, 0, 0, 0));

    const uint64_t before = texture->GetRevision();
    EXPECT_TRUE(texture->SetPixel(2, 1, Color32(1, 2, 3, 4)));
    EXPECT_GT(texture->GetRevision(), before);
    EXPECT_EQ(texture->GetPixels()[1 * 3 + 2], Color32(1, 2, 3, 4));  // row 1 follows row 0

    const uint64_t revision = texture->GetRevision();
    // Each pair lies one step outside the 3 x 2 area: left, right, above and below in turn.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_FALSE(texture->SetPixel(x, y, Color32(9, 9, 9)));
        EXPECT_EQ(texture->GetPixel(x, y), Color32(0, 0, 0, 0));
    }
    EXPECT_EQ(texture->GetRevision(), revision);

    texture->Fill(Color32(10, 20, 30));
    for (const Color32& p : texture->GetPixels()) EXPECT_EQ(p, Color32(10, 20, 30, 255));
    EXPECT_FALSE(texture->SetPixels(std::vector<Color32>(5)));
    EXPECT_TRUE(texture->SetPixels(std::vector<Color32>(6, Color32(7, 7, 7))));
    EXPECT_EQ(texture->GetPixel(0, 0), Color32(7, 7, 7));
}

TEST(Texture, ColoursConvertToBytesClampedAndRounded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 * 255 is 127.5, which rounds up to 128; -1 and 2 are clamped to 0 and 255, and NaN ends
    // as 0.
    EXPECT_EQ(Color32::FromColor(Color(0.5f, -1.f, 2.f, nan)), Color32(128, 0, 255, 0));
    EXPECT_EQ(Color32::FromColor(Color(1.f / 255.f, 254.f / 255.f, 0.f, 1.f)), Color32(1, 254, 0, 255));
    EXPECT_EQ(Color32(51, 102, 0, 255).ToColor(), Color::FromBytes(51, 102, 0, 255));
}

TEST(Sprite, PivotAndBoundsFollowTheRectangleAndScale) {
    auto texture = Texture::Create(256, 128);
    auto sprite = Sprite::Create(texture, Rect(16, 8, 200, 100), Vector2(0.5f, 0.25f), 100.f, 1,
                                 SpriteMeshType::FullRect);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(sprite->GetRect(), Rect(16, 8, 200, 100));
    // The pivot is given as a fraction of the rectangle, not of the texture: 0.5 * 200 = 100 and
    // 0.25 * 100 = 25.
    EXPECT_EQ(sprite->GetPivotPixels(), Vector2(100.f, 25.f));
    EXPECT_EQ(sprite->GetBoundsSize(), Vector2(2.f, 1.f));
    EXPECT_EQ(sprite->GetExtrude(), 1u);
    EXPECT_EQ(sprite->GetMeshType(), SpriteMeshType::FullRect);

    // Painting the shared texture shows through every sprite made over it.
    texture->SetPixel(20, 10, Color32(255, 255, 255));
    EXPECT_EQ(sprite->GetTexture()->GetPixel(20, 10), Color32(255, 255, 255));
}

TEST(Sprite, ARectangleOutsideTheTextureOrABadScaleIsRefused) {
    auto texture = Texture::Create(64, 32);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::shared_ptr<Texture> texture;
        Rect rect;
        Vector2 pivot;
        float pixelsPerUnit;
    };
    // Each row breaks one rule and keeps the others. Reaching past the top means 1 + 32 = 33
    // against a height of 32; NaN needs rows of its own because it fails every ordered comparison
    // and so slips past a plain range test.
    const Case cases[] = {
        {"no texture", nullptr, Rect(0, 0, 1, 1), {0, 0}, 100},
        {"empty width", texture, Rect(0, 0, 0, 32), {0, 0}, 100},
        {"wider than the texture", texture, Rect(0, 0, 65, 32), {0, 0}, 100},
        {"reaching past the top", texture, Rect(0, 1, 64, 32), {0, 0}, 100},
        {"left of the texture", texture, Rect(-1, 0, 10, 10), {0, 0}, 100},
        {"zero pixels per unit", texture, Rect(0, 0, 64, 32), {0, 0}, 0},
        {"negative pixels per unit", texture, Rect(0, 0, 64, 32), {0, 0}, -1},
        {"NaN pixels per unit", texture, Rect(0, 0, 64, 32), {0, 0}, nan},
        {"NaN pivot", texture, Rect(0, 0, 64, 32), {nan, 0}, 100},
        {"NaN rectangle", texture, Rect(nan, 0, 64, 32), {0, 0}, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sprite::Create(c.texture, c.rect, c.pivot, c.pixelsPerUnit), nullptr) << c.what;
    // The largest rectangle that fits is accepted, with its edges touching those of the texture.
    EXPECT_NE(Sprite::Create(texture, Rect(0, 0, 64, 32), {0, 0}, 1), nullptr);
}

}  // namespace
}  // namespace kelv
