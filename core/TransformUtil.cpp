/*
 * Edits a transform by reading the whole position vector, replacing one coordinate and writing the
 * vector back. The public setters only choose the axis index and whether the local or the world
 * position is meant.
 */
#include "core/TransformUtil.h"

#include "platform/scene/SceneObject.h"

namespace kelv {

namespace {

// The axis is 0 for x, 1 for y and 2 for z; it is not checked here, so callers must stay within
// that range.
void SetLocalAxis(Transform* transform, int axis, float value) {
    if (!transform) return;
    Vector3 p = transform->GetLocalPosition();
    p[axis] = value;
    transform->SetLocalPosition(p);
}

void SetWorldAxis(Transform* transform, int axis, float value) {
    if (!transform) return;
    Vector3 p = transform->GetPosition();
    p[axis] = value;
    transform->SetPosition(p);
}

}  // namespace

void TransformUtil::ResetAllValues(Transform* transform) {
    if (!transform) return;
    transform->SetLocalPosition(Vec3::Zero);
    // The scalar part comes first in this constructor, so 1, 0, 0, 0 means no rotation.
    transform->SetLocalRotation(Quaternion(1.f, 0.f, 0.f, 0.f));
    transform->SetLocalScale(Vec3::One);
}

void TransformUtil::SetLocalX(Transform* transform, float value) { SetLocalAxis(transform, 0, value); }
void TransformUtil::SetLocalY(Transform* transform, float value) { SetLocalAxis(transform, 1, value); }
void TransformUtil::SetLocalZ(Transform* transform, float value) { SetLocalAxis(transform, 2, value); }
void TransformUtil::SetX(Transform* transform, float value) { SetWorldAxis(transform, 0, value); }
void TransformUtil::SetY(Transform* transform, float value) { SetWorldAxis(transform, 1, value); }
void TransformUtil::SetZ(Transform* transform, float value) { SetWorldAxis(transform, 2, value); }

}  // namespace kelv
