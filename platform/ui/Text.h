#pragma once
// A text label of the 2D interface: what it says, how large, in which colour and how it sits in its
// rectangle. Text is shown exactly as given: no markup is interpreted, so a name from the server
// can never restyle the screen. Drawing belongs to the render back end; the label only holds what
// the app set, so headless runs and tests read it back unchanged.

#include "platform/math/Math.h"
#include "platform/ui/Graphic.h"

#include <cmath>
#include <string>
#include <string_view>

namespace kelv {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
public:
    // Until fonts exist every character advances this many font sizes (a typical average).
    static constexpr float kAdvancePerFontSize = 0.5f;

    Text() = default;
    explicit Text(std::string text) : mText(std::move(text)) {}

    // The text as the app set it (UTF-8), unchanged.
    const std::string& GetText() const { return mText; }
    void SetText(const std::string& text) { mText = text; }

    // In points; a negative size (or one that is not a finite number) is stored as 0.
    float GetFontSize() const { return mFontSize; }
    void SetFontSize(float size) { mFontSize = std::isfinite(size) && size > 0.f ? size : 0.f; }

    TextAnchor GetAlignment() const { return mAlignment; }
    void SetAlignment(TextAnchor alignment) { mAlignment = alignment; }

    // The width the text needs on one line per line break: its longest line's characters times
    // the font size times kAdvancePerFontSize.
    float GetPreferredWidth() const;

    // Characters (code points) of a UTF-8 text: the bytes that do not continue a character.
    static size_t CountCharacters(std::string_view text);

private:
    std::string mText;
    float mFontSize = 14.f;
    TextAnchor mAlignment = TextAnchor::UpperLeft;
};

}  // namespace kelv
