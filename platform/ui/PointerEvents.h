#pragma once
// Pointer events and the handlers that receive them. A component takes an event by deriving from
// the handler class as well as from Component; the EventSystem finds the nearest object at or above
// the pressed graphic that has an active, enabled component with that handler, and calls every such
// component of that object.
//
// Order for one finger: PointerDown on press; BeginDrag once the finger has moved the drag
// threshold, then Drag on every move; on lift PointerUp, then PointerClick (when lifted over the
// object that took the press and no other object took the drag), then EndDrag.

#include "platform/math/Math.h"

namespace kelv {

struct PointerEventData {
    int pointerId = 0;           // the touch's finger id
    Vector2 position{0.f};       // screen pixels
    Vector2 delta{0.f};          // since the previous event of this pointer
    Vector2 pressPosition{0.f};  // where it went down
    bool dragging = false;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

// What makes an object a drag target.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;
};

class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

}  // namespace kelv
