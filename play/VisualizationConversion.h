#pragma once
// The values that map the play's 2D space onto the 3D field, shared by the whole play. Play
// building writes the anchors, F, G and P / F for each play it builds; they keep the last play's
// values for the rest of the run. A 2D play point q at height h lands at
// (-(S.x + F (q.x - C.x)), h, S.y + F (q.y - C.y)) with C the centre of play, S the field start.
// Main thread only.

#include "platform/math/Math.h"

namespace kelv {

class VisualizationConversion {
public:
    VisualizationConversion() = delete;

    static constexpr float DefaultFBXModelImportScalingFactor = 100.f;
    static constexpr float DefaultModelImportScaling2DTo3DFactor = 1.f;
    // F when the play has no field.
    static constexpr float DefaultFieldGlobalSpace2DTo3DFactor = 70.f;
    static constexpr float DefaultPlayerLocalSpace2DTo3DFactor = 70.f;

    // Scale of imported 3D models, and the local scale given to every model instance.
    static inline float mFBXModelImportScalingFactor = DefaultFBXModelImportScalingFactor;
    static inline Vector3 mFBXModelImportScalingFactorVector{100.f, 100.f, 100.f};
    // Divisor of model offsets and strides read from the sport.
    static inline float mModelImportScaling2DTo3DFactor = DefaultModelImportScaling2DTo3DFactor;
    static inline Vector3 mModelImportScaling2DTo3DVector{1.f, 1.f, 1.f};
    // F: 3D units per 2D unit along the ground; G = (F, F, P) once a play is built.
    static inline float mFieldGlobalSpace2DTo3DFactor = DefaultFieldGlobalSpace2DTo3DFactor;
    static inline Vector3 mFieldGlobalSpace2DTo3DGroundVector{70.f, 70.f, 70.f};
    // P: 3D units per 2D height unit.
    static inline float mPlayerLocalSpace2DTo3DFactor = DefaultPlayerLocalSpace2DTo3DFactor;
    static inline Vector3 mPlayerLocalSpace2DTo3DGroundVector{70.f, 70.f, 70.f};
    // P / F.
    static inline float mFieldToPlayerSpace2DTo3DFactor = 1.f;
    // S: where the anchor lands on the field, in 3D units.
    static inline Vector2 mAnchorFieldStartingPosition{0.5f, 0.5f};
    // C: the anchor point of the play in 2D space.
    static inline Vector2 mAnchorCenterOfPlay{0.f, 0.f};
    // Local scale of the placeholder cylinders of placeholder model pools.
    static inline const Vector3 StandInGameModelScale{0.01f, 0.01f, 0.01f};

    // Every value back to its initial one (a test's fresh start).
    static void Reset();
};

}  // namespace kelv
