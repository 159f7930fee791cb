/*
 * Turns a prop record into a working prop, or refuses it when a required child is missing.
 * CreateFromXML allocates a prop and hands the record to ApplyFromXML, which checks first and
 * copies afterwards; CreateEmptyProp skips the record and leaves the caller to fill in values and
 * placement.
 */
#include "play/EntityProp.h"

#include "play/EntityReading.h"
#include "play/VisualizationConversion.h"
#include "play/XMLDataDefinitions.h"

namespace kelv {

std::unique_ptr<EntityProp> EntityProp::CreateFromXML(const XMLEntityProp* record, std::string* error) {
    if (!record) return nullptr;
    auto prop = std::make_unique<EntityProp>();
    // A refused record drops the half-made prop, so a caller gets either a filled prop or none.
    if (!prop->ApplyFromXML(*record, error)) return nullptr;
    return prop;
}

bool EntityProp::ApplyFromXML(const XMLEntityProp& r, std::string* error) {
    using D = XMLDataDefinitions;
    // Runs before the first assignment, so a refused record leaves the prop's earlier values
    // untouched. It also means the zero fallbacks of V2, V3 and C3 are not reached below.
    if (!entityread::Require(
            error, "Prop", r.mName,
            {{r.m2DOffsetScale.has_value(), D::XMLEntityPropTwoDOffsetScaleElementName},
             {r.m2DScale.has_value(), D::XMLEntityPropTwoDScaleElementName},
             {r.m2DScaleCenter.has_value(), D::XMLEntityPropTwoDScaleCenterElementName},
             {r.m2DTruePosition.has_value(), D::XMLEntityPropTwoDTruePositionElementName},
             {r.m2DVisualPosition.has_value(), D::XMLEntityPropTwoDVisualPositionElementName},
             {r.m3DScale.has_value(), D::XMLEntityPropThreeDScaleElementName},
             {r.mColor.has_value(), D::XMLEntityPropColorElementName},
             {r.mFillColor.has_value(), D::XMLEntityPropFillColorElementName}})) {
        return false;
    }
    using entityread::C3;
    using entityread::Text;
    using entityread::V2;
    m2DOffsetScale = V2(r.m2DOffsetScale);
    m2DScale = V2(r.m2DScale);
    m2DScaleCenter = V2(r.m2DScaleCenter);
    m2DTruePosition = V2(r.m2DTruePosition);
    m2DVisualPosition = V2(r.m2DVisualPosition);
    m3DElevation = r.m3DElevation;
    // Text values are not required: a missing one becomes an empty string.
    m3DModelName = Text(r.m3DModelName);
    m3DRotationInRadians = r.m3DRotationInRadians;
    m3DScale = entityread::V3(r.m3DScale);
    mColor = C3(r.mColor);
    mFillColor = C3(r.mFillColor);
    mFontSize = r.mFontSize;
    mInitials = Text(r.mInitials);
    mName = Text(r.mName);
    mSymbolIndex = r.mSymbolIndex;
    mSymbolSize = r.mSymbolSize;
    mVisible = r.mVisible;
    // Reading a record puts the prop back into field space, so another placement has to be set
    // after this call.
    mPlacement = PlacementEnum::Field;
    return true;
}

std::unique_ptr<EntityProp> EntityProp::CreateEmptyProp() { return std::make_unique<EntityProp>(); }

void EntityProp::SetPlacement(int value) {
    // The range test relies on the enumerators being contiguous from Field (0) to Zero (2): 2 is
    // taken, while -1 and 3 are ignored.
    if (value >= static_cast<int>(PlacementEnum::Field) && value <= static_cast<int>(PlacementEnum::Zero)) {
        mPlacement = static_cast<PlacementEnum>(value);
    }
}

Vector3 EntityProp::GetModelImportScaleCorrection() {
    return VisualizationConversion::mFBXModelImportScalingFactorVector;
}

}  // namespace kelv
