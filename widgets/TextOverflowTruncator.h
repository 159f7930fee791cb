#pragma once
// TextOverflowTruncator: a measuring aid for labels that may overflow. From its first update on it
// records, whenever the label's text changes or its rectangle's width moves by 0.01 or more, the
// width the text needs and the width it has. It changes nothing on screen.

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace kelv {

class TextOverflowTruncator : public Component {
public:
    static constexpr float kWidthTolerance = 0.01f;

    // The last measurement (0 before the first).
    float GetPreferredWidth() const { return mPreferredWidth; }
    float GetActualWidth() const { return mActualWidth; }
    const std::string& GetMeasuredText() const { return mMeasuredText; }
    // Whether the text needs more width than it has.
    bool IsOverflowing() const { return mPreferredWidth > mActualWidth; }

protected:
    void Start() override;
    void Update() override;

private:
    Ref<Text> mText;
    Ref<RectTransform> mRectTransform;
    std::string mMeasuredText;
    float mPreferredWidth = 0.f;
    float mActualWidth = 0.f;
    bool mMeasured = false;
};

}  // namespace kelv
