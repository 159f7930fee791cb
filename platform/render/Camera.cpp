/*
 * Converts points and rays between world, viewport and window pixels for one camera, and picks
 * usable cameras out of the current engine. Screen conversions pass through viewport space, so the
 * viewport functions hold the projection maths. Those share CameraToWorld for the pose and
 * HalfExtents for the size of the view. Nothing is cached: each call works from the present
 * fields, transform and window size.
 */
#include "platform/render/Camera.h"

#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>

namespace kelv {

namespace {

// The camera's pose without scale: a scaled camera object must not stretch what it sees.
Matrix4 CameraToWorld(const Transform& t) {
    Matrix4 m = glm::mat4_cast(t.GetRotation());
    m[3] = Vector4(t.GetPosition(), 1.f);
    return m;
}

// Serves both as the smallest perspective near distance and as the smallest gap between near and
// far, so the projection never divides by a zero depth range.
constexpr float kMinNear = 1e-4f;

}  // namespace

Camera* Camera::Main() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    for (Camera* camera : engine->FindObjectsOfType<Camera>()) {
        if (camera->IsMainCamera() && camera->IsActiveAndEnabled() && !camera->IsDestroyed()) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::GetAllCameras() {
    std::vector<Camera*> out;
    Engine* engine = Engine::Current();
    if (!engine) return out;
    for (Camera* camera : engine->FindObjectsOfType<Camera>()) {
        if (camera->IsActiveAndEnabled() && !camera->IsDestroyed()) out.push_back(camera);
    }
    // Creation order breaks ties, so cameras of equal depth keep one fixed drawing order.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->mDepth != b->mDepth) return a->mDepth < b->mDepth;
        return a->GetCreationId() < b->GetCreationId();
    });
    return out;
}

bool Camera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return false;
    // At 0 degrees the view would have no size, and at 180 the tangent of the half angle blows up.
    mFieldOfView = std::clamp(degrees, 0.00001f, 179.f);
    return true;
}

bool Camera::SetOrthographicSize(float size) {
    if (!std::isfinite(size)) return false;
    mOrthographicSize = size;
    return true;
}

bool Camera::SetNearClipPlane(float distance) {
    if (!std::isfinite(distance)) return false;
    mNear = distance;
    return true;
}

bool Camera::SetFarClipPlane(float distance) {
    if (!std::isfinite(distance)) return false;
    mFar = distance;
    return true;
}

void Camera::SetRect(const Rect& rect) {
    auto clean = [](float v) { return std::isfinite(v) ? Clamp01(v) : 0.f; };
    const float x = clean(rect.x), y = clean(rect.y);
    // Edges are clamped instead of sizes, so a rectangle hanging over the window is cut: x = -0.5
    // with width 1 becomes x = 0 with width 0.5.
    const float right = clean(rect.x + rect.width), top = clean(rect.y + rect.height);
    mRect = Rect(x, y, std::max(0.f, right - x), std::max(0.f, top - y));
}

Rect Camera::GetPixelRect() const {
    const float w = static_cast<float>(Screen::GetWidth());
    const float h = static_cast<float>(Screen::GetHeight());
    return Rect(mRect.x * w, mRect.y * h, mRect.width * w, mRect.height * h);
}

float Camera::GetAspect() const {
    const Rect r = GetPixelRect();
    return r.height > 0.f && r.width > 0.f ? r.width / r.height : 1.f;
}

Vector2 Camera::HalfExtents() const {
    const float aspect = GetAspect();
    if (mOrthographic) return Vector2(mOrthographicSize * aspect, mOrthographicSize);
    // At 60 degrees this is tan(30) = 0.577, so at depth 10 the view reaches 5.77 units above and
    // below its middle.
    const float t = std::tan(mFieldOfView * 0.5f * kDeg2Rad);
    return Vector2(t * aspect, t);
}

Matrix4 Camera::GetWorldToCameraMatrix() const { return glm::inverse(CameraToWorld(GetTransform())); }

Matrix4 Camera::GetProjectionMatrix() const {
    // Perspective needs a near plane in front of the camera, so it is raised here without touching
    // the stored value. The orthographic branch uses mNear as it is, since a box-shaped view may
    // start at or behind the camera.
    const float n = std::max(mNear, kMinNear);
    const float f = std::max(mFar, n + kMinNear);
    if (mOrthographic) {
        const Vector2 h = HalfExtents();
        return glm::orthoLH_NO(-h.x, h.x, -h.y, h.y, mNear, std::max(mFar, mNear + kMinNear));
    }
    return glm::perspectiveLH_NO(mFieldOfView * kDeg2Rad, GetAspect(), n, f);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    const Rect r = GetPixelRect();
    // An empty viewport has no size to divide by, so its coordinates become 0.
    const float vx = r.width > 0.f ? (p.x - r.x) / r.width : 0.f;
    const float vy = r.height > 0.f ? (p.y - r.y) / r.height : 0.f;
    return Vector3(vx, vy, p.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect r = GetPixelRect();
    return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const Vector2 ndc(v.x * 2.f - 1.f, v.y * 2.f - 1.f);
    const Vector2 h = HalfExtents();
    Vector3 local;
    if (mOrthographic) {
        local = Vector3(ndc.x * h.x, ndc.y * h.y, v.z);
    } else {
        // The view widens with depth, so the offset is scaled by v.z; at depth 0 every viewport
        // point falls on the camera's own position.
        local = Vector3(ndc.x * h.x * v.z, ndc.y * h.y * v.z, v.z);
    }
    return Vector3(CameraToWorld(GetTransform()) * Vector4(local, 1.f));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(p));
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 local = Vector3(GetWorldToCameraMatrix() * Vector4(world, 1.f));
    const Vector2 h = HalfExtents();
    Vector2 ndc;
    if (mOrthographic) {
        ndc = Vector2(h.x != 0.f ? local.x / h.x : 0.f, h.y != 0.f ? local.y / h.y : 0.f);
    } else {
        const float z = local.z != 0.f ? local.z : kMinNear;  // a point in the camera's plane
        // Dividing by a negative depth mirrors points behind the camera, so callers have to look
        // at the returned z before using x and y.
        ndc = Vector2(h.x != 0.f ? local.x / (z * h.x) : 0.f, h.y != 0.f ? local.y / (z * h.y) : 0.f);
    }
    return Vector3((ndc.x + 1.f) * 0.5f, (ndc.y + 1.f) * 0.5f, local.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    const Matrix4 toWorld = CameraToWorld(GetTransform());
    const Vector2 ndc(v.x * 2.f - 1.f, v.y * 2.f - 1.f);
    const Vector2 h = HalfExtents();
    if (mOrthographic) {
        const Vector3 origin(toWorld * Vector4(ndc.x * h.x, ndc.y * h.y, mNear, 1.f));
        // Orthographic rays are parallel: they differ in origin and share the camera's forward
        // axis, the third column.
        return Ray(origin, Vector3(toWorld[2]));
    }
    const Vector3 direction(ndc.x * h.x, ndc.y * h.y, 1.f);  // at depth 1
    // Scaling the depth-1 direction by mNear puts the origin on the near plane. The direction
    // itself has length 1 only at the middle of the view.
    const Vector3 origin(toWorld * Vector4(direction * mNear, 1.f));
    return Ray(origin, glm::mat3(toWorld) * direction);
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

}  // namespace kelv
