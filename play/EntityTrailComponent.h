/*
 * Declares a component that controls a trail living on another scene object, reached through
 * references that stay empty until the connections are built.
 */
#pragma once
// The trail that fades behind a moving ball or player.

#include "play/EntityBaseComponent.h"

#include <memory>

namespace kelv {

class Material;
class TrailRenderer;

class EntityTrailComponent : public EntityBaseComponent {
public:
    ~EntityTrailComponent() override;

    void SetTrailTimeToLive(float timeToLive);
    void SetTrailWidth(float startWidth, float endWidth);
    void SetTrailHeightOffset(float heightOffset);
    void SetTrailColor(const Color& color);
    void BuildTrailGradient(const Color& color);
    void ShowTrail(bool show);
    void ClearTrail();

    bool BuildSceneObjectConnections();
    TrailRenderer* GetTrailRenderer() const { return mTrailRenderer.Get(); }
    const std::shared_ptr<Material>& GetTrailMaterial() const { return mTrailMaterial; }

    Ref<SceneObject> mTrailSceneObject;  // wired by the template

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Taken from the renderer when connecting and released in OnDestroy; while it is null,
    // SetTrailColor has no effect.
    std::shared_ptr<Material> mTrailMaterial;
    Ref<TrailRenderer> mTrailRenderer;
    // True only once the renderer has been found; no code here sets it back.
    bool mSceneObjectConnectionsBuilt = false;
};

}  // namespace kelv
