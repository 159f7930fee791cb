#pragma once
// Drawing the scene: the render back end is the one place that turns renderers into pixels. The
// frame loop calls RenderFrame once per frame, after every LateUpdate; it asks each camera, in
// depth order, for the renderers it sees and hands them to the back end sorted the way they must be
// drawn. The window back end draws them; NullRenderBackend only counts them (headless runs and
// tests).
//
// What a camera sees: renderers that are enabled, on an active object, on a layer of the camera's
// culling mask, with geometry, and whose bounds meet the camera's view. Order: by render queue;
// below RenderQueue::Transparent nearer first (cheaper: hidden pixels fail the depth test), from
// Transparent on farther first (blending needs what is behind drawn first); then sorting order,
// then creation.
//
// Front faces are the Mesh rule's in the object's own space: for an object whose scale mirrors it
// (an odd number of negative axes), a back end turns the winding it culls by, so the same side shows.

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelv {

enum class DrawKind { Mesh = 0, SkinnedMesh, Line, Trail, Sprite, Count };

struct DrawItem {
    const Renderer* renderer = nullptr;
    DrawKind kind = DrawKind::Mesh;
    size_t subMesh = 0;
    const Material* material = nullptr;  // nullptr: the slot is empty, draw with the default look
    int queue = RenderQueue::Geometry;
    float distance = 0.f;  // from the camera to the centre of the renderer's bounds
};

// The items `camera` draws, sorted. Pointers are valid until the scene changes (the end of the frame).
std::vector<DrawItem> CollectDrawItems(const Camera& camera);

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame() {}
    // One call per camera, in drawing order. The items stay valid for the call only.
    virtual void DrawCamera(const Camera& camera, std::span<const DrawItem> items) = 0;
    virtual void EndFrame() {}
};

// Collects and draws every camera's items through the back end.
void RenderFrame(RenderBackend& backend);

struct RenderStats {
    uint64_t frames = 0;
    uint64_t cameras = 0;
    uint64_t drawCalls = 0;
    uint64_t triangles = 0;  // of mesh and skinned-mesh items
    uint64_t byKind[static_cast<size_t>(DrawKind::Count)] = {};

    uint64_t Count(DrawKind kind) const { return byKind[static_cast<size_t>(kind)]; }
};

class NullRenderBackend : public RenderBackend {
public:
    void BeginFrame() override;
    void DrawCamera(const Camera& camera, std::span<const DrawItem> items) override;
    void EndFrame() override {}

    // What the last frame drew, and everything drawn since construction (or Reset).
    const RenderStats& GetLastFrame() const { return mLastFrame; }
    const RenderStats& GetTotal() const { return mTotal; }
    // The renderers drawn in the last frame, in order, with the camera that drew each.
    struct Drawn {
        const Camera* camera;
        DrawItem item;
    };
    const std::vector<Drawn>& GetLastFrameItems() const { return mItems; }
    void Reset();

private:
    RenderStats mLastFrame;
    RenderStats mTotal;
    std::vector<Drawn> mItems;
};

}  // namespace kelv
