#pragma once
// ScrollRect: a scroll view. Dragging anywhere over it pans its content (the content's anchored
// position follows the finger along the enabled axes); every new content position goes through
// SetContentAnchoredPosition, which a derived view may override to hold the content still (a
// pinch-zoom view does while a pinch is under way).
//
// Clamped movement keeps the content covering the viewport: it cannot be dragged past its edges,
// and content smaller than the viewport stays where its pivot puts it. The viewport is the wired
// rectangle, else the scroll view's own; give it a RectMask to clip the content. Presses reach
// the scroll view through a graphic over it (an image on the viewport) or through its content.

#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace kelv {

class ScrollRect : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    enum class MovementType { Unrestricted, Clamped };

    const Ref<RectTransform>& GetContent() const { return mContent; }
    void SetContent(Ref<RectTransform> content) { mContent = std::move(content); }
    const Ref<RectTransform>& GetViewport() const { return mViewport; }
    void SetViewport(Ref<RectTransform> viewport) { mViewport = std::move(viewport); }
    // The viewport, or the scroll view's own rectangle.
    RectTransform* GetViewRect() const;

    bool IsHorizontal() const { return mHorizontal; }
    void SetHorizontal(bool on) { mHorizontal = on; }
    bool IsVertical() const { return mVertical; }
    void SetVertical(bool on) { mVertical = on; }
    MovementType GetMovementType() const { return mMovementType; }
    void SetMovementType(MovementType type) { mMovementType = type; }

    bool IsDragging() const { return mDragging; }

    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

protected:
    // Puts the content at `position` (its anchored position, in its parent's units).
    virtual void SetContentAnchoredPosition(const Vector2& position);

private:
    // How far the content must move (in its parent's units) to stay within the clamp, were it at
    // `position`.
    Vector2 ClampOffset(const Vector2& position) const;

    Ref<RectTransform> mContent;
    Ref<RectTransform> mViewport;
    bool mHorizontal = true;
    bool mVertical = true;
    MovementType mMovementType = MovementType::Clamped;
    bool mDragging = false;
    Vector2 mPointerStart{0.f};  // in the view's local coordinates
    Vector2 mContentStart{0.f};
};

}  // namespace kelv
