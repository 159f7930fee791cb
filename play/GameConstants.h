/*
 * Collects fixed scene settings and the current sport's field dimensions as static members, so
 * code can read them without holding an object. The constants are set at compile time or
 * initialised once, while the field values are writable and shared by all readers.
 * GameManager::SetGameConstants derives the metre and half values from the feet, so a change to
 * one of them has to be carried through to the others.
 */
#pragma once
// The sport's field values, written by the sport manager at every sport load, and the fixed camera,
// container and control constants the 3D scenes share. Main thread only.

#include "platform/math/Math.h"
#include "platform/render/Primitives.h"

#include <string>

namespace kelv {

class GameConstants {
public:
    // Deleted because there is no per-object state to construct.
    GameConstants() = delete;

    // [SECTION] Named defaults
    static constexpr float DefaultBallElevationValue = 0.f;
    // The initial field values further down repeat these numbers as literals, so changing a
    // default here does not change them.
    static constexpr float DefaultFieldLengthInFeetValue = 100.f;
    static constexpr float DefaultEndZoneLengthInFeetValue = 0.f;
    static constexpr float DefaultFieldWidthInFeetValue = 10.f;
    static constexpr float DefaultStartingLocationInFeetValue = 0.f;
    static constexpr float DefaultModelScaleValue = 1.f;
    static constexpr float DefaultModelSequenceStrideValue = 0.f;
    static constexpr float DefaultModelAttachOffsetComponentValue = 0.f;

    static constexpr const char* BallsSceneObjectContainerName = "BallsContainer";
    static constexpr const char* PropsSceneObjectContainerName = "PropsContainer";
    static constexpr const char* StaticModelsSceneObjectContainerName = "StaticModelsContainer";
    static constexpr const char* TeamsSceneObjectContainerName = "TeamsContainer";

    static constexpr PrimitiveType DaisModelType = PrimitiveType::Cylinder;
    static constexpr PrimitiveType StandInGameModelType = PrimitiveType::Cylinder;

    // [SECTION] Field values of the loaded sport (these initial values hold until the first load;
    // the two half values are positive until then and negative after it)
    static inline std::string mFieldDefaultMarkingsName;
    // Starts at 0, but a loaded sport whose starting location is 0 feet gives 0.5, because the
    // conversion adds half a yard.
    static inline float mFieldDefaultStartingLineInYards = 0.f;
    static inline float mFieldEndzoneLengthInFeet = 0.f;
    static inline float mFieldLengthInFeet = 100.f;
    // 100 feet * 0.3048; the width below follows in the same way from 10 feet.
    static inline float mFieldLengthInMeters = 30.48f;
    static inline float mFieldWidthInFeet = 10.f;
    static inline float mFieldWidthInMeters = 3.048f;
    // Half of 30.48. Loading a field of the same 100 feet turns it into -15.24, so code that needs
    // a distance has to allow for the sign.
    static inline float mFieldHalfLengthInMeters = 15.24f;
    static inline float mFieldHalfWidthInMeters = 1.524f;
    static inline bool mUseExactPositioning = false;
    static inline bool mUseSameDimensionsForAllFields = false;

    // [SECTION] Cameras and controls
    static constexpr float CameraTranslationUnitDistance = 0.1f;
    static constexpr float CameraFixedObliqueTranslationUnitDistance = 0.05f;
    static constexpr float CameraZoomMinimumFOV = 5.f;
    static constexpr float CameraZoomMaximumFOV = 70.f;
    // The middle of the zoom range: (5 + 70) * 0.5 = 37.5.
    static constexpr float CameraZoomDefaultFOV = (CameraZoomMinimumFOV + CameraZoomMaximumFOV) * 0.5f;
    static constexpr float CameraZoomFOVStep = 1.f;
    static constexpr float CameraZoomFOVNormalizedStep = 0.1f;
    static constexpr float PlaybookSceneFixedObliqueDownwardAngleDegrees = 45.f;
    static constexpr float PlaybookSceneDefaultCameraFarClippingPlane = 250.f;
    // The far plane is 1000 times this distance, against 50 times in the technique scene. Lowering
    // it further costs depth precision.
    static constexpr float PlaybookSceneDefaultCameraNearClippingPlane = 0.25f;
    static constexpr float TechniqueSceneDefaultCameraFarClippingPlane = 50.f;
    static constexpr float TechniqueSceneDefaultCameraNearClippingPlane = 1.f;
    static inline const Vector3 PlaybookSceneDefaultCameraPositionNodePosition{0.f, 13.f, 30.f};
    // The tilt about x and the turn about y are separate rotations, so either can be changed
    // without working out the other again.
    static inline const Quaternion PlaybookSceneDefaultCameraXRotationNodeRotation =
        EulerToQuaternion(Vector3(20.f, 0.f, 0.f));
    static inline const Quaternion PlaybookSceneDefaultCameraYRotationNodeRotation =
        EulerToQuaternion(Vector3(0.f, 180.f, 0.f));
    static inline const Vector3 TechniqueSceneDefaultCameraNodePosition{0.f, 1.f, 6.f};
    static inline const Quaternion TechniqueSceneDefaultCameraNodeRotation =
        EulerToQuaternion(Vector3(0.f, 180.f, 0.f));
    // Opposite corners of a box that contains the default position (0, 13, 30). The lowest y is
    // 0.3, which keeps positions within it above the y = 0 plane.
    static inline const Vector3 PlaybookSceneMinCameraPosition{-100.f, 0.3f, -125.f};
    static inline const Vector3 PlaybookSceneMaxCameraPosition{100.f, 125.f, 125.f};
    static constexpr float ControlDefaultStep = 0.1f;
};

}  // namespace kelv
