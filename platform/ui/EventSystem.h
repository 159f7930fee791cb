#pragma once
// EventSystem: turns the frame's touches into pointer events on the interface, and keeps the
// currently selected object.
//
// Once per frame, early in the update phase (before the app's own updates), every touch of the
// frame is processed in finger order (the mouse is one touch):
// - a touch that began hits the top-most raycast-target graphic under it (draw order, see Canvas);
//   PointerDown goes to the nearest handler at or above it; the selection moves to the nearest
//   Selectable at or above it when that one is interactable, and is cleared otherwise;
// - once the finger has moved GetDragThreshold pixels from where it went down, the nearest drag
//   handler at or above the pressed graphic gets BeginDrag and then Drag on every move; when that
//   is another object than the one pressed, the pressed one gets PointerUp at once and no click;
// - on lift, PointerUp, then PointerClick when the finger lifts over the object that took the
//   press, then EndDrag; a cancelled touch gets PointerUp and EndDrag but no click.
// Each finger is its own pointer, so two fingers can press two buttons. A handler that throws is
// logged and the other handlers still run. Objects destroyed or deactivated by a handler get
// nothing further.
//
// The first EventSystem enabled is the current one; when it is disabled the next one enabled takes
// over.

#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEvents.h"

#include <cstdint>
#include <map>
#include <vector>

namespace kelv {

class Graphic;

class EventSystem : public Component {
public:
    // nullptr when there is none enabled.
    static EventSystem* Current();

    // The selected object, or nullptr (also once it is destroyed).
    SceneObject* GetCurrentSelectedObject() const;
    // Moves the selection: the old object's Selectables get OnDeselect, the new one's OnSelect.
    void SetSelectedObject(SceneObject* object);

    float GetDragThreshold() const { return mDragThreshold; }
    void SetDragThreshold(float pixels) { mDragThreshold = pixels > 0.f ? pixels : 0.f; }

    // Graphics under the screen point that presses can land on, top-most first.
    static std::vector<Graphic*> RaycastAll(const Vector2& screenPoint);
    // The object of the top-most one, or nullptr.
    static SceneObject* RaycastTopmost(const Vector2& screenPoint);

    // Before the app's updates, so a press is handled in the frame it happens.
    int ExecutionOrder() const override { return -1000; }

    // The frame's pointer processing (what Update does with Input's touches): for back ends and
    // tests that drive the interface without a frame.
    void ProcessTouches(const std::vector<Touch>& touches);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Pointer {
        PointerEventData data;
        Ref<SceneObject> press;  // took PointerDown (or, without one, would take the click)
        Ref<SceneObject> drag;   // the drag target, found at press
        bool eligibleForClick = false;
    };

    void Press(Pointer& pointer, const Touch& touch);
    void Move(Pointer& pointer, const Touch& touch);
    void Release(Pointer& pointer, const Touch& touch, bool allowClick);
    void SelectFromPress(SceneObject* hit);

    float mDragThreshold = 10.f;
    Ref<SceneObject> mSelected;
    std::map<int, Pointer> mPointers;  // by finger id
    uint64_t mInputFrame = 0;          // the Input frame last processed
    bool mProcessing = false;
    bool mDropPointers = false;
};

}  // namespace kelv
