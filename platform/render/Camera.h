#pragma once
// A camera: where the scene is seen from (its object's position and rotation; scale is ignored)
// and how (perspective with a vertical field of view in degrees, or orthographic with a half
// height in world units), into which part of the window (a viewport rectangle in 0..1).
//
// Camera space is left-handed like the world: the camera looks along its object's +z, +y is up
// on the screen and +x to the right. Screen points are in pixels of the window (Screen) with the
// origin at the bottom left and y up; viewport points are 0..1 over the camera's rectangle, also
// from the bottom left. The z of a screen or viewport point is a depth: the distance in front of
// the camera along its forward axis.

#include "platform/math/Math.h"
#include "platform/render/Layers.h"
#include "platform/render/Ray.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"

#include <vector>

namespace kelv {

enum class CameraClearFlags { Skybox = 0, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    // [SECTION] Finding
    // The first active and enabled camera marked as the main one, in creation order; nullptr
    // when there is none.
    static Camera* Main();
    // Every active and enabled camera, in drawing order: by depth, then creation.
    static std::vector<Camera*> GetAllCameras();
    bool IsMainCamera() const { return mMainCamera; }
    void SetMainCamera(bool main) { mMainCamera = main; }

    // [SECTION] Projection. Setters refuse values that are not finite numbers (nothing changes).
    // Vertical, in degrees; kept within 0.00001..179.
    float GetFieldOfView() const { return mFieldOfView; }
    bool SetFieldOfView(float degrees);
    bool IsOrthographic() const { return mOrthographic; }
    void SetOrthographic(bool orthographic) { mOrthographic = orthographic; }
    // Half the view's height in world units.
    float GetOrthographicSize() const { return mOrthographicSize; }
    bool SetOrthographicSize(float size);
    float GetNearClipPlane() const { return mNear; }
    float GetFarClipPlane() const { return mFar; }
    bool SetNearClipPlane(float distance);
    bool SetFarClipPlane(float distance);

    // [SECTION] Viewport
    // The normalised rectangle of the window the camera draws into (clamped into 0..1).
    const Rect& GetRect() const { return mRect; }
    void SetRect(const Rect& rect);
    // The rectangle in pixels of the window.
    Rect GetPixelRect() const;
    float GetPixelWidth() const { return GetPixelRect().width; }
    float GetPixelHeight() const { return GetPixelRect().height; }
    // Pixel width over pixel height; 1 for an empty viewport.
    float GetAspect() const;

    // [SECTION] Drawing order and what is drawn
    float GetDepth() const { return mDepth; }
    void SetDepth(float depth) { mDepth = depth; }
    LayerMask GetCullingMask() const { return mCullingMask; }
    void SetCullingMask(LayerMask mask) { mCullingMask = mask; }
    CameraClearFlags GetClearFlags() const { return mClearFlags; }
    void SetClearFlags(CameraClearFlags flags) { mClearFlags = flags; }
    const Color& GetBackgroundColor() const { return mBackground; }
    void SetBackgroundColor(const Color& color) { mBackground = color; }

    // [SECTION] Matrices
    Matrix4 GetWorldToCameraMatrix() const;
    // Camera space to clip space, depth -1 (near) to 1 (far).
    Matrix4 GetProjectionMatrix() const;

    // [SECTION] Conversions
    // The ray from the near plane through the screen point (its z is ignored).
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
    // The world point under the screen point at depth z in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    // The screen point of a world point, z its depth (negative behind the camera).
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;

private:
    // Half extents of the view at depth 1 (perspective) or at any depth (orthographic).
    Vector2 HalfExtents() const;

    float mFieldOfView = 60.f;
    bool mOrthographic = false;
    float mOrthographicSize = 5.f;
    float mNear = 0.3f;
    float mFar = 1000.f;
    Rect mRect{0.f, 0.f, 1.f, 1.f};
    float mDepth = 0.f;
    LayerMask mCullingMask = Layers::kEverything;
    CameraClearFlags mClearFlags = CameraClearFlags::SolidColor;
    Color mBackground{0.19f, 0.3f, 0.47f, 0.f};
    bool mMainCamera = false;
};

}  // namespace kelv
