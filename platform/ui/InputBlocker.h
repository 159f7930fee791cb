#pragma once
// InputBlocker: an invisible layer that takes every press on the whole screen while it is active,
// so nothing drawn beneath it can be pressed (behind a modal dialog). It handles nothing itself:
// the press stops here. Where it sits in the draw order decides what it covers: what is drawn
// after it stays pressable.

#include "platform/ui/Graphic.h"

namespace kelv {

class InputBlocker : public Graphic {
public:
    InputBlocker() { mColor = Colors::Clear; }
    bool IsHitAt(const Vector2&) const override { return true; }
};

}  // namespace kelv
