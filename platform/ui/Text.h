#pragma once
// A text label of the 2D interface: what it says, how large and in which colour. Drawing belongs to
// the render back end; the label only holds what the app set, so headless runs and tests read it
// back unchanged.

#include <string>

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"

namespace kelv {

class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string text) : mText(std::move(text)) {}

    // The text as the app set it (UTF-8), unchanged.
    const std::string& GetText() const { return mText; }
    void SetText(const std::string& text) { mText = text; }

    // In points; a negative size is stored as 0.
    float GetFontSize() const { return mFontSize; }
    void SetFontSize(float size) { mFontSize = size > 0.f ? size : 0.f; }

    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }

private:
    std::string mText;
    float mFontSize = 14.f;
    Color mColor = Colors::White;
};

}  // namespace kelv
