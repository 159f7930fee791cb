/*
 * Finds, orders and lays out the trees of interface objects under the root canvases. Collecting
 * graphics and placing layout groups are two walks of the same shape: depth first, an object
 * before its children, with a whole branch dropped at its first inactive or destroyed object.
 * LateUpdate starts the layout walk from root canvases, and the window size is kept in Screen.
 */
#include "platform/ui/Canvas.h"

#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {

// The order of `out` is the draw order, so an object's own graphics are added before its children
// are visited.
void CollectIn(const SceneObject& object, std::vector<Graphic*>& out) {
    if (object.IsDestroyed() || !object.IsActiveInHierarchy()) return;
    for (Graphic* graphic : object.GetComponents<Graphic>()) {
        if (graphic->IsActiveAndEnabled() && !graphic->IsDestroyed()) out.push_back(graphic);
    }
    const Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        CollectIn(transform.GetChild(i)->GetSceneObject(), out);
}

// Parents come first, so that a group further down works from the rectangle its parent group has
// just given it.
void LayOut(const SceneObject& object) {
    if (object.IsDestroyed() || !object.IsActiveInHierarchy()) return;
    for (VerticalLayoutGroup* group : object.GetComponents<VerticalLayoutGroup>()) {
        if (group->IsActiveAndEnabled()) group->SetLayout();
    }
    if (RectTransform* rect = RectTransform::Of(object)) rect->ClearLayoutRebuildMark();
    const Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.GetChildCount(); ++i) LayOut(transform.GetChild(i)->GetSceneObject());
}

}  // namespace

// One window size for the interface and the cameras: the render layer's Screen holds it.
Vector2 Canvas::GetScreenSize() {
    return Vector2(static_cast<float>(Screen::GetWidth()), static_cast<float>(Screen::GetHeight()));
}

void Canvas::SetScreenSize(const Vector2& size) {
    // NaN and infinity have to be turned away before lround, whose result for them is unspecified.
    // A width of 1279.6 is stored as 1280.
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 0.f || size.y < 0.f) return;
    Screen::SetSize(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
}

bool Canvas::IsRootCanvas() const {
    for (const Transform* p = GetTransform().GetParent(); p; p = p->GetParent()) {
        if (p->GetSceneObject().GetComponent<Canvas>()) return false;
    }
    return true;
}

Canvas* Canvas::RootCanvasOf(const SceneObject& object) {
    Canvas* root = nullptr;
    // The walk goes on to the top, so the outermost canvas wins. It starts at the object itself,
    // so a root canvas answers itself.
    for (const Transform* t = &object.GetTransform(); t; t = t->GetParent()) {
        if (Canvas* canvas = t->GetSceneObject().GetComponent<Canvas>()) root = canvas;
    }
    return root;
}

std::vector<Canvas*> Canvas::GetRootCanvasesInDrawOrder() {
    std::vector<Canvas*> roots;
    const Engine* engine = Engine::Current();
    if (!engine) return roots;
    for (Canvas* canvas : engine->FindObjectsOfType<Canvas>()) {
        if (canvas->IsActiveAndEnabled() && !canvas->IsDestroyed() && canvas->IsRootCanvas())
            roots.push_back(canvas);
    }
    // Sort orders 5, 0, 0 with creation ids 1, 2, 3 give the ids 2, 3, 1.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->mSortOrder != b->mSortOrder) return a->mSortOrder < b->mSortOrder;
        return a->GetCreationId() < b->GetCreationId();
    });
    return roots;
}

std::vector<Graphic*> Canvas::CollectGraphics() const {
    std::vector<Graphic*> out;
    CollectIn(GetSceneObject(), out);
    return out;
}

void Canvas::RebuildLayouts() { LayOut(GetSceneObject()); }

void Canvas::ForceUpdateCanvases() {
    for (Canvas* canvas : GetRootCanvasesInDrawOrder()) canvas->RebuildLayouts();
}

void Canvas::LateUpdate() {
    // A nested canvas is reached by the walk from its root, so it does nothing here.
    if (IsRootCanvas()) RebuildLayouts();
}

}  // namespace kelv
