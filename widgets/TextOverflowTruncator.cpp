/*
 * Start keeps references to the label and its rectangle, and Update measures again only when text
 * or width differs from the stored measurement.
 */
#include "widgets/TextOverflowTruncator.h"

#include <cmath>

namespace kelv {

void TextOverflowTruncator::Start() {
    if (Text* text = GetComponent<Text>()) {
        mText = text->GetRef<Text>();
        if (RectTransform* rect = text->GetRectTransform()) mRectTransform = rect->GetRef<RectTransform>();
    }
}

void TextOverflowTruncator::Update() {
    const Text* text = mText.Get();
    const RectTransform* rect = mRectTransform.Get();
    if (!text || !rect) return;
    const float width = rect->GetWidth();
    // Width is compared with the last measured one, not last frame's, so slow drift adds up until
    // it reaches the tolerance.
    if (mMeasured && text->GetText() == mMeasuredText && std::fabs(width - mActualWidth) < kWidthTolerance)
        return;
    mPreferredWidth = text->GetPreferredWidth();
    mActualWidth = width;
    mMeasuredText = text->GetText();
    mMeasured = true;
}

}  // namespace kelv
