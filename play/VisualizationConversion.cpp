/*
 * Writes the starting value back into each changeable static of the class; the vectors are
 * literals here, so a changed default must be changed in the header and here alike.
 */
#include "play/VisualizationConversion.h"

namespace kelv {

void VisualizationConversion::Reset() {
    mFBXModelImportScalingFactor = DefaultFBXModelImportScalingFactor;
    mFBXModelImportScalingFactorVector = Vector3(100.f, 100.f, 100.f);
    mModelImportScaling2DTo3DFactor = DefaultModelImportScaling2DTo3DFactor;
    mModelImportScaling2DTo3DVector = Vector3(1.f, 1.f, 1.f);
    mFieldGlobalSpace2DTo3DFactor = DefaultFieldGlobalSpace2DTo3DFactor;
    mFieldGlobalSpace2DTo3DGroundVector = Vector3(70.f, 70.f, 70.f);
    mPlayerLocalSpace2DTo3DFactor = DefaultPlayerLocalSpace2DTo3DFactor;
    mPlayerLocalSpace2DTo3DGroundVector = Vector3(70.f, 70.f, 70.f);
    // The ratio P / F at the defaults, 70 / 70.
    mFieldToPlayerSpace2DTo3DFactor = 1.f;
    mAnchorFieldStartingPosition = Vector2(0.5f, 0.5f);
    mAnchorCenterOfPlay = Vector2(0.f, 0.f);
}

}  // namespace kelv
