#pragma once
// Canvas: the root of a tree of interface objects, spanning the screen.
//
// Draw order: root canvases by sort order (lower first), then by creation; within a canvas, depth
// first in sibling order, an object before its children. What is drawn last is on top, and it is
// what a press hits first ("move to last sibling" brings an object to the front). A Canvas below
// another canvas is part of that canvas's tree.
//
// Layout pass: once per frame, after every other LateUpdate, each root canvas places its layout
// groups (parents before children) and clears the layout rebuild marks of its rectangles.

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"

#include <vector>

namespace kelv {

class Graphic;

class Canvas : public Component {
public:
    // Runs after every ordinary LateUpdate.
    static constexpr int kLayoutExecutionOrder = 1000000;

    // The window's size in pixels, for every canvas (one window). 1280 x 720 until the back end
    // says otherwise; a new engine starts from that again. Sizes that are not finite or negative are
    // refused.
    static Vector2 GetScreenSize();
    static void SetScreenSize(const Vector2& size);

    int GetSortOrder() const { return mSortOrder; }
    void SetSortOrder(int order) { mSortOrder = order; }
    // No Canvas above it.
    bool IsRootCanvas() const;
    // The root canvas that this object belongs to, or nullptr.
    static Canvas* RootCanvasOf(const SceneObject& object);

    // Root canvases that are active and enabled, in draw order.
    static std::vector<Canvas*> GetRootCanvasesInDrawOrder();
    // This canvas's active and enabled graphics, in draw order. Valid until the tree changes.
    std::vector<Graphic*> CollectGraphics() const;

    // Places this canvas's layout groups now (what the pass does at the end of the frame).
    void RebuildLayouts();
    // Every root canvas's layout now.
    static void ForceUpdateCanvases();

    int ExecutionOrder() const override { return kLayoutExecutionOrder; }

protected:
    void LateUpdate() override;

private:
    int mSortOrder = 0;
};

}  // namespace kelv
