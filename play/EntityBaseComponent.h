#pragma once
// The common base of the play's entity components: two delayed repairs of freshly placed models
// (the mesh collider is cycled off and on a few frames after placing, and emission is switched off).

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace kelv {

class MeshCollider;

class EntityBaseComponent : public Component {
public:
    // Where a 2D play point at height h stands in the world, by the current conversion values.
    static Vector3 WorldPositionOf(const Vector2& playPoint, float height);

    void RegisterAndFixMeshCollider(MeshCollider* meshCollider);
    void RegisterAndFixEmissiveColor(SceneObject* modelObject);
    void MeshColliderFixUpdate();
    void EmissiveColorFixUpdate();
    void ActivateMeshCollider();
    void DeactivateMeshCollider();
    void SetEmissiveColorToOff();

    MeshCollider* GetRegisteredMeshCollider() const { return mMeshCollider.Get(); }

protected:
    bool mFixEmissiveColor = true;
    Ref<MeshCollider> mMeshCollider;
    Ref<SceneObject> mMeshRendererTopLevel;
    int mNumUpdatesToSkipBeforeFixingCollider = 0;
    int mNumUpdatesToSkipBeforeFixingEmissiveColor = 0;
    bool mReactivateMeshCollider = false;
};

}  // namespace kelv
