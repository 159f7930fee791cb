#pragma once
// The highlight disc under a ball or player; also the camera's focus marker.

#include "play/EntityBaseComponent.h"

#include <memory>

namespace kelv {

class Material;
class Renderer;

class EntityDaisComponent : public EntityBaseComponent {
public:
    ~EntityDaisComponent() override;

    void SetDaisHeightOffset(float heightOffset);
    void ShowDais(bool show);
    void SetDaisColor(const Color& color);
    void SetDaisLocalPosition(const Vector3& position);
    void SetDaisLocalScale(const Vector3& scale);

    bool BuildSceneObjectConnections();
    const std::shared_ptr<Material>& GetDaisMaterial() const { return mDaisMaterial; }

    Ref<SceneObject> mDaisSceneObject;  // wired by the template
    Ref<SceneObject> mDaisTransform;    // wired by the template

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Material> mDaisMaterial;
    bool mSceneObjectConnectionsBuilt = false;
};

}  // namespace kelv
