#pragma once
// RectMask: clips what the objects below it show, and where they can be pressed, to its own
// rectangle. A scroll view's viewport carries one, so rows scrolled out of sight take no presses.

#include "platform/scene/SceneObject.h"

namespace kelv {

class RectMask : public Component {};

}  // namespace kelv
