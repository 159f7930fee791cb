#pragma once
// Pinch-zoom: two fingers moving apart or together, reported as the change of scale since the last
// update (0: none; +0.1: the fingers are 10 % further apart than at the last update).

#include "platform/input/GestureRecognizer.h"

namespace kelv {

class PinchGestureRecognizer : public TwoTouchGestureRecognizer {
public:
    PinchGestureRecognizer() : TwoTouchGestureRecognizer(GestureKind::Pinch) {}

    // Of the distance between the fingers, and of its horizontal and vertical parts.
    float GetDeltaScale() const { return mDeltaScale; }
    float GetDeltaScaleX() const { return mDeltaScaleX; }
    float GetDeltaScaleY() const { return mDeltaScaleY; }
};

}  // namespace kelv
