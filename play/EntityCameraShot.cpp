/*
 * Fills a camera shot from its XML record or from another shot. Both ways set the same values and
 * leave the link to the play alone, so whoever creates or copies a shot has to call SetPlay for
 * it. No view is computed here; positions, look-at vectors and lens values are only stored.
 */
#include "play/EntityCameraShot.h"

#include "play/EntityReading.h"
#include "play/XMLDataDefinitions.h"

namespace kelv {

// The play pointer is left out on purpose of ownership: a copy-constructed shot has none until
// SetPlay, while an assigned one stays with its present play. A value added to the class must be
// added here too, or copies will miss it.
void EntityCameraShot::CopyContents(const EntityCameraShot& other) {
    m2DOffsetScale = other.m2DOffsetScale;
    m2DScale = other.m2DScale;
    m2DScaleCenter = other.m2DScaleCenter;
    m2DTrueCameraPosition = other.m2DTrueCameraPosition;
    m2DTrueLookAtVector = other.m2DTrueLookAtVector;
    m2DVisualCameraPosition = other.m2DVisualCameraPosition;
    m2DVisualLookAtVector = other.m2DVisualLookAtVector;
    m3DAspectRatio = other.m3DAspectRatio;
    m3DCameraElevation = other.m3DCameraElevation;
    m3DFieldOfViewInRadians = other.m3DFieldOfViewInRadians;
    m3DLookAtElevation = other.m3DLookAtElevation;
    mColor = other.mColor;
    mDescription = other.mDescription;
    mIsDefault = other.mIsDefault;
    mName = other.mName;
    mVisible = other.mVisible;
}

std::unique_ptr<EntityCameraShot> EntityCameraShot::CreateFromXML(const XMLEntityCameraShot* record,
                                                                  std::string* error) {
    // No record is not reported as an error: the result is null and the error text stays
    // untouched.
    if (!record) return nullptr;
    auto shot = std::make_unique<EntityCameraShot>();
    if (!shot->ApplyFromXML(*record, error)) return nullptr;
    return shot;
}

bool EntityCameraShot::ApplyFromXML(const XMLEntityCameraShot& r, std::string* error) {
    using D = XMLDataDefinitions;
    // Only the seven 2D vectors and the colour are required. A missing one ends the read before
    // the first assignment, so a failed read on a filled shot keeps its old values.
    if (!entityread::Require(
            error, "CameraShot", r.mName,
            {{r.m2DOffsetScale.has_value(), D::XMLEntityCameraShotTwoDOffsetScaleElementName},
             {r.m2DScale.has_value(), D::XMLEntityCameraShotTwoDScaleElementName},
             {r.m2DScaleCenter.has_value(), D::XMLEntityCameraShotTwoDScaleCenterElementName},
             {r.m2DTrueCameraPosition.has_value(), D::XMLEntityCameraShotTwoDTrueCameraPositionElementName},
             {r.m2DTrueLookAtVector.has_value(), D::XMLEntityCameraShotTwoDTrueLookAtVectorElementName},
             {r.m2DVisualCameraPosition.has_value(),
              D::XMLEntityCameraShotTwoDVisualCameraPositionElementName},
             {r.m2DVisualLookAtVector.has_value(), D::XMLEntityCameraShotTwoDVisualLookAtVectorElementName},
             {r.mColor.has_value(), D::XMLEntityCameraShotColorElementName}})) {
        return false;
    }
    using entityread::V2;
    m2DOffsetScale = V2(r.m2DOffsetScale);
    m2DScale = V2(r.m2DScale);
    m2DScaleCenter = V2(r.m2DScaleCenter);
    m2DTrueCameraPosition = V2(r.m2DTrueCameraPosition);
    m2DTrueLookAtVector = V2(r.m2DTrueLookAtVector);
    m2DVisualCameraPosition = V2(r.m2DVisualCameraPosition);
    m2DVisualLookAtVector = V2(r.m2DVisualLookAtVector);
    // The plain numbers are outside the test above and are taken as the record holds them, with no
    // unit conversion; the field of view stays in radians.
    m3DAspectRatio = r.m3DAspectRatio;
    m3DCameraElevation = r.m3DCameraElevation;
    m3DFieldOfViewInRadians = r.m3DFieldOfViewInRadians;
    m3DLookAtElevation = r.m3DLookAtElevation;
    mColor = entityread::C3(r.mColor);
    mDescription = entityread::Text(r.mDescription);
    mIsDefault = r.mIsDefault;
    mName = entityread::Text(r.mName);
    mVisible = r.mVisible;
    return true;
}

}  // namespace kelv
