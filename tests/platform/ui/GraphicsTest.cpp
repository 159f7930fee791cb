/*
 * Checks what images draw and how wide text measures itself, by calling getters straight after
 * setters. No test here runs a frame, so each result has to be current as soon as its setter
 * returns. The image tests build widgets on the fixture's canvas, while the text test uses a bare
 * object that belongs to no scene.
 */
#include "UiTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace kelv {
namespace {

using GraphicsTest = UiTest;

std::shared_ptr<Sprite> MakeSprite(int width, int height) {
    return Sprite::Create(Texture::Create(width, height),
                          Rect(0.f, 0.f, static_cast<float>(width), static_cast<float>(height)),
                          Vector2{0.5f, 0.5f}, 100.f);
}

TEST_F(GraphicsTest, AnOverrideSpriteIsShownWhileItIsSet) {
    auto* image = MakeWidget<Image>("Icon", 0.f, 0.f, 10.f, 10.f);
    const auto normal = MakeSprite(4, 4);
    const auto busy = MakeSprite(2, 2);
    EXPECT_EQ(image->GetActiveSprite(), nullptr);
    image->SetSprite(normal);
    EXPECT_EQ(image->GetActiveSprite(), normal);
    image->SetOverrideSprite(busy);
    EXPECT_EQ(image->GetActiveSprite(), busy);
    // Null uncovers the sprite set earlier, so an override must be kept beside that sprite and not
    // replace it.
    image->SetOverrideSprite(nullptr);
    EXPECT_EQ(image->GetActiveSprite(), normal);

    image->SetColor(Color(0.2f, 0.4f, 0.6f, 1.f));
    image->SetAlpha(0.25f);
    EXPECT_EQ(image->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.25f));
}

TEST_F(GraphicsTest, TheDrawRectangleKeepsTheSpritesAspectAndFollowsTheFill) {
    struct Case {
        const char* what;
        int spriteWidth, spriteHeight;
        bool preserve;
        Vector2 pivot;
        float fill;
        Rect drawn;  // local
    };
    // Rectangles are relative to the pivot. A 4:1 picture in 200 x 100 keeps the width and becomes
    // 50 high; the centred pivot halves the spare 50, so y is -50 + 25 = -25. A fill of 0.3 leaves
    // 0.3 * 200 = 60 of the width.
    const Case cases[] = {
        {"whole rectangle", 400, 100, false, {0.5f, 0.5f}, 1.f, Rect(-100.f, -50.f, 200.f, 100.f)},
        {"wide picture, centred", 400, 100, true, {0.5f, 0.5f}, 1.f, Rect(-100.f, -25.f, 200.f, 50.f)},
        {"tall picture, pivot at the left", 100, 400, true, {0.f, 0.5f}, 1.f, Rect(0.f, -50.f, 25.f, 100.f)},
        {"progress bar at 30 %", 400, 100, false, {0.5f, 0.5f}, 0.3f, Rect(-100.f, -50.f, 60.f, 100.f)},
        {"fill clamped", 400, 100, false, {0.5f, 0.5f}, 7.f, Rect(-100.f, -50.f, 200.f, 100.f)},
    };
    auto* image = MakeWidget<Image>("Picture", 0.f, 0.f, 200.f, 100.f);
    RectTransform* rect = image->GetRectTransform();
    for (const Case& c : cases) {
        rect->SetPivot(c.pivot);
        image->SetSprite(MakeSprite(c.spriteWidth, c.spriteHeight));
        image->SetPreserveAspect(c.preserve);
        image->SetFillAmount(c.fill);
        // The NaN must be refused and leave the fill from the line before, or the drawn width
        // would be wrong in each case.
        image->SetFillAmount(std::nanf(""));
        const Rect drawn = image->GetDrawRect();
        EXPECT_FLOAT_EQ(drawn.x, c.drawn.x) << c.what;
        EXPECT_FLOAT_EQ(drawn.y, c.drawn.y) << c.what;
        EXPECT_FLOAT_EQ(drawn.width, c.drawn.width) << c.what;
        EXPECT_FLOAT_EQ(drawn.height, c.drawn.height) << c.what;
    }
}

TEST_F(GraphicsTest, TheTextsPreferredWidthCountsCharactersOfItsLongestLine) {
    Text text("Coach");
    EXPECT_EQ(text.GetColor(), Colors::White);
    text.SetFontSize(20.f);
    // A character counts as half the font size: 5 * 20 * 0.5 = 50.
    EXPECT_FLOAT_EQ(text.GetPreferredWidth(), 50.f);
    text.SetText("Ab\nM\xC3\xBCller FC");  // the second line has nine characters
    EXPECT_FLOAT_EQ(text.GetPreferredWidth(), 90.f);
    text.SetText("<b>bold</b>");
    EXPECT_EQ(text.GetText(), "<b>bold</b>") << "no markup is interpreted";
    text.SetFontSize(-3.f);
    EXPECT_EQ(text.GetFontSize(), 0.f);
    EXPECT_EQ(text.GetPreferredWidth(), 0.f);
    // Four UTF-8 bytes form one character here, and the exclamation mark is the second.
    EXPECT_EQ(Text::CountCharacters("\xF0\x9F\x98\x80!"), 2u);
}

}  // namespace
}  // namespace kelv
