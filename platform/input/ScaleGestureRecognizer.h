#pragma once
// Scale: two fingers, reported as multipliers of the span since the fingers went down (1: as at the
// start; 2: twice as far apart).

#include "platform/input/GestureRecognizer.h"

namespace kelv {

class ScaleGestureRecognizer : public TwoTouchGestureRecognizer {
public:
    ScaleGestureRecognizer() : TwoTouchGestureRecognizer(GestureKind::Scale) {}

    // Of the distance between the fingers, and of its horizontal and vertical parts.
    float GetScaleMultiplier() const { return mScaleMultiplier; }
    float GetScaleMultiplierX() const { return mScaleMultiplierX; }
    float GetScaleMultiplierY() const { return mScaleMultiplierY; }
};

}  // namespace kelv
