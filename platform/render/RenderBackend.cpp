/*
 * Works out what each camera draws and passes it on in drawing order. For each camera RenderFrame
 * has CollectDrawItems filter the engine's renderers, cut them into one item per filled sub-mesh
 * or a single item for a line, trail or sprite, and sort the lot; the back end gets the list in
 * DrawCamera, between BeginFrame and EndFrame. The items point into the scene and own nothing.
 * NullRenderBackend draws nothing: it counts for the last frame and in total, and keeps a copy of
 * the items.
 */
#include "platform/render/RenderBackend.h"

#include "platform/render/Layers.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <array>

namespace kelv {

namespace {

// The six planes of the view, from the combined matrix (inside: dot(plane, point) >= 0).
std::array<Vector4, 6> FrustumPlanes(const Matrix4& m) {
    // glm indexes columns first, so r0 to r3 are the rows of m. Inside means that x, y and z lie
    // between -w and w in clip space; -w <= x, for example, is dot(r3 + r0, point) >= 0. The
    // planes are not normalised, as InFrustum looks only at the sign.
    const Vector4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vector4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vector4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vector4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool InFrustum(const std::array<Vector4, 6>& planes, const Bounds& b) {
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        // How far the box extends along the plane's normal. For n = (1, 0, 0), p.w = 5 and a
        // centre at x = -6, an extent of 2 gives 1 and stays, one of 0.5 gives -0.5 and is out.
        const float reach = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + reach < 0.f) return false;
    }
    return true;
}

const Material* Slot(const Renderer& r, size_t i) {
    const auto& materials = r.GetSharedMaterials();
    return i < materials.size() ? materials[i].get() : nullptr;
}

// Uses the mesh pointers without a null test, so callers must ask HasGeometry first. The items of
// one renderer share a distance but may differ in queue through their materials.
void AddItems(const Renderer& renderer, float distance, std::vector<DrawItem>& out) {
    auto add = [&](DrawKind kind, size_t subMesh) {
        const Material* material = Slot(renderer, subMesh);
        out.push_back({&renderer, kind, subMesh, material,
                       material ? material->GetRenderQueue() : RenderQueue::Geometry, distance});
    };
    if (auto* mesh = dynamic_cast<const MeshRenderer*>(&renderer)) {
        for (size_t s = 0; s < mesh->GetMesh()->GetSubMeshCount(); ++s) {
            if (!mesh->GetMesh()->GetTriangles(s).empty()) add(DrawKind::Mesh, s);
        }
    } else if (auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
        for (size_t s = 0; s < skinned->GetSharedMesh()->GetSubMeshCount(); ++s) {
            if (!skinned->GetSharedMesh()->GetTriangles(s).empty()) add(DrawKind::SkinnedMesh, s);
        }
    } else if (dynamic_cast<const LineRenderer*>(&renderer)) {
        add(DrawKind::Line, 0);
    } else if (dynamic_cast<const TrailRenderer*>(&renderer)) {
        add(DrawKind::Trail, 0);
    } else if (dynamic_cast<const SpriteRenderer*>(&renderer)) {
        add(DrawKind::Sprite, 0);
    }
}

}  // namespace

std::vector<DrawItem> CollectDrawItems(const Camera& camera) {
    std::vector<DrawItem> items;
    Engine* engine = Engine::Current();
    if (!engine) return items;
    const auto planes = FrustumPlanes(camera.GetProjectionMatrix() * camera.GetWorldToCameraMatrix());
    const Vector3 eye = camera.GetTransform().GetPosition();
    for (Renderer* renderer : engine->FindObjectsOfType<Renderer>()) {
        if (!renderer->IsActiveAndEnabled() || renderer->IsDestroyed()) continue;
        if (!Layers::IsInMask(renderer->GetSceneObject(), camera.GetCullingMask())) continue;
        if (!renderer->HasGeometry()) continue;
        const Bounds bounds = renderer->GetBounds();
        if (!InFrustum(planes, bounds)) continue;
        AddItems(*renderer, glm::length(bounds.center - eye), items);
    }
    // Stable, because sub-meshes of one renderer in the same queue tie on every key and so keep
    // their order. With distances 2 and 5, an opaque pair comes out as 2, 5 and a transparent pair
    // as 5, 2.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.distance != b.distance) {
            return a.queue >= RenderQueue::Transparent ? a.distance > b.distance : a.distance < b.distance;
        }
        if (a.renderer->GetSortingOrder() != b.renderer->GetSortingOrder()) {
            return a.renderer->GetSortingOrder() < b.renderer->GetSortingOrder();
        }
        return a.renderer->GetCreationId() < b.renderer->GetCreationId();
    });
    return items;
}

void RenderFrame(RenderBackend& backend) {
    backend.BeginFrame();
    for (Camera* camera : Camera::GetAllCameras()) {
        const std::vector<DrawItem> items = CollectDrawItems(*camera);
        backend.DrawCamera(*camera, items);
    }
    backend.EndFrame();
}

void NullRenderBackend::BeginFrame() {
    // Only mLastFrame and the items start afresh; mTotal runs on until Reset.
    mLastFrame = RenderStats();
    mLastFrame.frames = 1;
    ++mTotal.frames;
    mItems.clear();
}

void NullRenderBackend::DrawCamera(const Camera& camera, std::span<const DrawItem> items) {
    ++mLastFrame.cameras;
    ++mTotal.cameras;
    for (const DrawItem& item : items) {
        uint64_t triangles = 0;
        if (item.kind == DrawKind::Mesh) {
            // AddItems set kind from the matching dynamic_cast, so the static_cast names the real
            // type. Three indices make a triangle: 36 give 12. Lines, trails and sprites count as
            // draw calls with no triangles.
            triangles = static_cast<const MeshRenderer*>(item.renderer)
                            ->GetMesh()
                            ->GetTriangles(item.subMesh)
                            .size() /
                        3;
        } else if (item.kind == DrawKind::SkinnedMesh) {
            triangles = static_cast<const SkinnedMeshRenderer*>(item.renderer)
                            ->GetSharedMesh()
                            ->GetTriangles(item.subMesh)
                            .size() /
                        3;
        }
        for (RenderStats* stats : {&mLastFrame, &mTotal}) {
            ++stats->drawCalls;
            stats->triangles += triangles;
            ++stats->byKind[static_cast<size_t>(item.kind)];
        }
        mItems.push_back({&camera, item});
    }
}

void NullRenderBackend::Reset() {
    mLastFrame = RenderStats();
    mTotal = RenderStats();
    mItems.clear();
}

}  // namespace kelv
