/*
 * Turns touches into selection, press, drag and click calls on the objects under them. Update
 * hands each input frame to ProcessTouches, which keeps one Pointer per finger from Began to Ended
 * or Canceled and passes it to Press, Move and Release. Press fixes the targets, found by climbing
 * from the topmost hit graphic; the later steps look them up again through references, because a
 * handler may destroy them. Execute contains handler exceptions. The list of enabled systems and
 * the guard against nested selection changes are shared by all systems of one engine generation.
 */
#include "platform/ui/EventSystem.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <exception>

namespace kelv {

namespace {

struct Registry {
    uint64_t generation = 0;
    std::vector<Ref<EventSystem>> enabled;  // in the order they were enabled
    bool selecting = false;
};

Registry& Systems() {
    static Registry registry;
    const Engine* engine = Engine::Current();
    const uint64_t generation = engine ? engine->GetGeneration() : 0;
    // A new engine starts with no enabled systems and with the selection guard released.
    if (generation != registry.generation) registry = Registry{generation, {}, false};
    return registry;
}

bool IsLive(const Component& c) { return !c.IsDestroyed() && c.IsActiveAndEnabled(); }

// The nearest object at or above `start` with a live component that has handler H.
template <class H>
SceneObject* FindHandlerObject(SceneObject* start) {
    for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->GetParent()) {
        SceneObject& object = t->GetSceneObject();
        for (const auto& component : object.GetAllComponents()) {
            // The handler interfaces are separate bases beside Component, as in Button, so the
            // cast has to go through the object's real type.
            if (IsLive(*component) && dynamic_cast<H*>(component.get())) return &object;
        }
    }
    return nullptr;
}

// Calls `call` on every live component of the object that has handler H, each inside a guard.
template <class H, class F>
void Execute(SceneObject* object, const char* what, F&& call) {
    if (!object || object->IsDestroyed()) return;
    const auto components = object->GetAllComponents();  // a handler may add or remove components
    for (const auto& component : components) {
        // Checked again for every component, since an earlier handler in this loop may have
        // disabled or destroyed this one.
        if (!IsLive(*component)) continue;
        H* handler = dynamic_cast<H*>(component.get());
        if (!handler) continue;
        // An exception that escaped here would leave ProcessTouches with mProcessing still set,
        // and later touches would be ignored. The guard also lets the object's remaining handlers
        // run.
        try {
            call(*handler);
        } catch (const std::exception& e) {
            Log::Error(Format("EventSystem: {0}.{1} failed [{2}]", component->GetTypeName(), what, e.what()));
        } catch (...) {
            Log::Error(
                Format("EventSystem: {0}.{1} failed [unknown exception]", component->GetTypeName(), what));
        }
    }
}

Ref<SceneObject> RefOf(SceneObject* object) { return object ? object->GetRef() : Ref<SceneObject>(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The current system and the selection

EventSystem* EventSystem::Current() {
    // The system enabled first is the current one; when it goes, the next in the list takes over.
    for (const Ref<EventSystem>& system : Systems().enabled) {
        if (EventSystem* s = system.Get()) return s;
    }
    return nullptr;
}

void EventSystem::OnEnable() { Systems().enabled.push_back(GetRef<EventSystem>()); }

void EventSystem::OnDisable() {
    auto& enabled = Systems().enabled;
    // References whose system no longer exists are removed along with this one.
    std::erase_if(enabled, [this](const Ref<EventSystem>& r) { return r.Get() == this || !r.Get(); });
    // Fingers held now start afresh if this system comes back. A handler may disable the system
    // while its pointers are walked: they are cleared when the walk ends.
    if (mProcessing) {
        // Clearing now would destroy the Pointer that Press, Move or Release is still using by
        // reference.
        mDropPointers = true;
    } else {
        mPointers.clear();
    }
}

SceneObject* EventSystem::GetCurrentSelectedObject() const { return mSelected.Get(); }

void EventSystem::SetSelectedObject(SceneObject* object) {
    Registry& registry = Systems();
    SceneObject* old = mSelected.Get();
    if (old == object) return;
    // OnDeselect and OnSelect handlers run inside this call. A selection made from one of them is
    // refused, so two changes never interleave.
    if (registry.selecting) {
        Log::Warning("EventSystem.SetSelectedObject: refused while the selection is changing; select later");
        return;
    }
    registry.selecting = true;
    // The new selection is stored before the handlers run, so OnDeselect already reads the new
    // object as selected.
    mSelected = RefOf(object);
    Execute<Selectable>(old, "OnDeselect", [](Selectable& s) { s.OnDeselect(); });
    Execute<Selectable>(object, "OnSelect", [](Selectable& s) { s.OnSelect(); });
    Systems().selecting = false;
}

// The nearest object with a live Selectable decides. If it cannot interact, or nothing was hit,
// the target stays null and the present selection is cleared; the search does not go on to a
// higher Selectable.
void EventSystem::SelectFromPress(SceneObject* hit) {
    SceneObject* target = nullptr;
    if (SceneObject* owner = FindHandlerObject<Selectable>(hit)) {
        for (Selectable* s : owner->GetComponents<Selectable>()) {
            if (s->CanInteract()) target = owner;
        }
    }
    SetSelectedObject(target);
}

// ---------------------------------------------------------------------------------------------
// Hits

std::vector<Graphic*> EventSystem::RaycastAll(const Vector2& screenPoint) {
    std::vector<Graphic*> hits;
    for (Canvas* canvas : Canvas::GetRootCanvasesInDrawOrder()) {
        for (Graphic* graphic : canvas->CollectGraphics()) {
            if (graphic->IsRaycastTarget() && graphic->IsHitAt(screenPoint)) hits.push_back(graphic);
        }
    }
    // Graphics were gathered in draw order, so the reversed list starts with the one on top.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

SceneObject* EventSystem::RaycastTopmost(const Vector2& screenPoint) {
    const std::vector<Graphic*> hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : &hits.front()->GetSceneObject();
}

// ---------------------------------------------------------------------------------------------
// Pointers

void EventSystem::Update() {
    // Each frame's touches once: a Began touch seen twice would press twice.
    if (Input::GetFrameNumber() == mInputFrame) return;
    mInputFrame = Input::GetFrameNumber();
    ProcessTouches(Input::GetTouches());
}

void EventSystem::ProcessTouches(const std::vector<Touch>& touches) {
    // A handler may lead back here. The inner call is ignored, because the outer walk is still
    // working on mPointers.
    if (mProcessing) return;
    mProcessing = true;
    for (const Touch& touch : touches) {
        if (mDropPointers) break;
        auto it = mPointers.find(touch.fingerId);
        switch (touch.phase) {
            case TouchPhase::Began: {
                Pointer& pointer = mPointers[touch.fingerId];
                // Finger ids can be used again, so a record left from an earlier touch is wiped
                // before the press.
                pointer = Pointer{};
                Press(pointer, touch);
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger with no record, such as one that went down while the system was off, is
                // ignored until its next Began.
                if (it != mPointers.end()) Move(it->second, touch);
                break;
            case TouchPhase::Ended:
                if (it != mPointers.end()) {
                    // The last position is handled as a movement first, so a finger that jumps and
                    // lifts in one frame can still start a drag and get its final OnDrag before
                    // the release.
                    Move(it->second, touch);
                    Release(it->second, touch, true);
                    mPointers.erase(touch.fingerId);
                }
                break;
            case TouchPhase::Canceled:
                if (it != mPointers.end()) {
                    // A cancelled touch still gets OnPointerUp and, if it was dragging, OnEndDrag,
                    // but no click.
                    Release(it->second, touch, false);
                    mPointers.erase(touch.fingerId);
                }
                break;
        }
    }
    mProcessing = false;
    if (mDropPointers) {
        mDropPointers = false;
        mPointers.clear();
        return;
    }
    // A finger that vanished without an end (the system was off meanwhile) is forgotten.
    std::erase_if(mPointers, [&](const auto& entry) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.fingerId == entry.first; });
    });
}

void EventSystem::Press(Pointer& pointer, const Touch& touch) {
    pointer.data = PointerEventData{touch.fingerId, touch.position, Vector2{0.f}, touch.position, false};
    SceneObject* hit = RaycastTopmost(touch.position);
    SceneObject* downTarget = FindHandlerObject<PointerDownHandler>(hit);
    SceneObject* clickTarget = FindHandlerObject<PointerClickHandler>(hit);
    // Each search climbs on its own, so one press can have two targets: a button inside a
    // scrolling list takes the press while the list takes the drag.
    pointer.drag = RefOf(FindHandlerObject<DragHandler>(hit));
    // An object that handles only clicks is still recorded as pressed, since Release clicks
    // nothing but the object kept here.
    pointer.press = RefOf(downTarget ? downTarget : clickTarget);
    pointer.eligibleForClick = true;

    // Selection changes before OnPointerDown, so a down handler already sees the new selection.
    SelectFromPress(hit);
    const PointerEventData data = pointer.data;
    Execute<PointerDownHandler>(downTarget, "OnPointerDown",
                                [&](PointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(Pointer& pointer, const Touch& touch) {
    PointerEventData& data = pointer.data;
    // The delta needs the previous position, so it is taken before that is overwritten.
    data.delta = touch.position - data.position;
    data.position = touch.position;
    SceneObject* drag = pointer.drag.Get();
    // The distance is measured from the press point, so slow movement adds up over frames. With a
    // threshold of 10, a press at (0, 0) starts a drag at (6, 8), whose distance is exactly 10.
    if (!data.dragging && drag && glm::length(data.position - data.pressPosition) >= mDragThreshold) {
        data.dragging = true;
        const PointerEventData begin = data;
        Execute<BeginDragHandler>(drag, "OnBeginDrag", [&](BeginDragHandler& h) { h.OnBeginDrag(begin); });
        SceneObject* press = pointer.press.Get();
        if (press != drag) {
            // Another object took the drag (a list scrolled under a button): the press is over.
            Execute<PointerUpHandler>(press, "OnPointerUp",
                                      [&](PointerUpHandler& h) { h.OnPointerUp(begin); });
            pointer.press.Reset();
            pointer.eligibleForClick = false;
        }
    }
    // OnBeginDrag or OnPointerUp may have destroyed the target, so it is looked up again.
    drag = pointer.drag.Get();
    // The movement that starts a drag is also sent as its first OnDrag. A resting finger has a
    // zero delta and sends none.
    if (data.dragging && drag && data.delta != Vector2{0.f}) {
        const PointerEventData event = data;
        Execute<DragHandler>(drag, "OnDrag", [&](DragHandler& h) { h.OnDrag(event); });
    }
}

void EventSystem::Release(Pointer& pointer, const Touch& touch, bool allowClick) {
    const PointerEventData data = pointer.data;
    // Empty when a drag by another object ended the press in Move, so OnPointerUp is not sent
    // twice.
    SceneObject* press = pointer.press.Get();
    Execute<PointerUpHandler>(press, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    if (allowClick && pointer.eligibleForClick) {
        // The hit test is repeated where the finger lifts, after the OnPointerUp handlers have
        // run. Sliding off the pressed object, or something else now covering it, means no click.
        SceneObject* clickTarget = FindHandlerObject<PointerClickHandler>(RaycastTopmost(touch.position));
        press = pointer.press.Get();
        if (press && clickTarget == press) {
            Execute<PointerClickHandler>(press, "OnPointerClick",
                                         [&](PointerClickHandler& h) { h.OnPointerClick(data); });
        }
    }
    // This comes after the click. An object that is both pressed and dragged keeps its click, and
    // receives OnPointerUp, OnPointerClick and OnEndDrag in that order.
    if (data.dragging) {
        Execute<EndDragHandler>(pointer.drag.Get(), "OnEndDrag",
                                [&](EndDragHandler& h) { h.OnEndDrag(data); });
    }
}

}  // namespace kelv
