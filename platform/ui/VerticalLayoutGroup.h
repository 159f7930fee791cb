#pragma once
// VerticalLayoutGroup: stacks the active children of its object from the top down, in sibling
// order: the top padding, then each child at its own height with the spacing between them. With
// child width control (on by default) every child spans the width between the left and right
// padding; otherwise it keeps its width, at the left padding. The group does not size its own
// rectangle. It places the children in the canvas's layout pass at the end of each frame (or at
// once with SetLayout), so a child's new height shows in the placement of the next pass.

#include "platform/scene/SceneObject.h"

namespace kelv {

struct RectOffset {
    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    bool operator==(const RectOffset&) const = default;
};

class VerticalLayoutGroup : public Component {
public:
    const RectOffset& GetPadding() const { return mPadding; }
    void SetPadding(const RectOffset& padding) { mPadding = padding; }
    float GetSpacing() const { return mSpacing; }
    void SetSpacing(float spacing) { mSpacing = spacing; }
    bool GetChildControlWidth() const { return mChildControlWidth; }
    void SetChildControlWidth(bool control) { mChildControlWidth = control; }

    // Places the children now.
    void SetLayout();

private:
    RectOffset mPadding;
    float mSpacing = 0.f;
    bool mChildControlWidth = true;
};

}  // namespace kelv
