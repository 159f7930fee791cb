/*
 * Holds the reading and copying of a field box. Both paths fill the same set of values and leave
 * the scene model out, so a box that is read or copied gets its model separately. Reading either
 * succeeds as a whole or leaves the box as it was.
 */
#include "play/EntityBox.h"

#include "play/EntityReading.h"
#include "play/VisualizationConversion.h"
#include "play/XMLDataDefinitions.h"

namespace kelv {

// The base is built with the Box kind directly, and the new box starts without a model.
EntityBox::EntityBox(const EntityBox& other) : EntityBase(EntityKind::Box) { CopyValues(other); }

// The target keeps the model it already has.
EntityBox& EntityBox::operator=(const EntityBox& other) {
    if (this != &other) CopyValues(other);
    return *this;
}

// The members are listed by hand, so a new value must be added here as well, or copies silently
// keep their old or default value for it.
void EntityBox::CopyValues(const EntityBox& other) {
    m2DCellGridX = other.m2DCellGridX;
    m2DCellGridY = other.m2DCellGridY;
    m2DCoordsMax = other.m2DCoordsMax;
    m2DCoordsMin = other.m2DCoordsMin;
    mColor = other.mColor;
    mFillColor = other.mFillColor;
    mFieldMarkingsName = other.mFieldMarkingsName;
    mFieldStartingYardline = other.mFieldStartingYardline;
    mFillType = other.mFillType;
    mLineWidthIndex = other.mLineWidthIndex;
    mNumFieldYardsVisible = other.mNumFieldYardsVisible;
    mIsLineDashed = other.mIsLineDashed;
    mShowFieldMarkings = other.mShowFieldMarkings;
    mShowFieldNumbers = other.mShowFieldNumbers;
    mName = other.mName;
    mVisible = other.mVisible;
}

std::unique_ptr<EntityBox> EntityBox::CreateFromXML(const XMLEntityBox* record, std::string* error) {
    if (!record) return nullptr;
    auto box = std::make_unique<EntityBox>();
    // A rejected box is destroyed on return, so no partly filled box gets out.
    if (!box->ApplyFromXML(*record, error)) return nullptr;
    return box;
}

bool EntityBox::ApplyFromXML(const XMLEntityBox& r, std::string* error) {
    using D = XMLDataDefinitions;
    // The cell grid and coordinates are dereferenced below, which is undefined for an empty
    // optional, so this test has to come first.
    if (!entityread::Require(error, "Box", r.mName,
                             {{r.m2DCellGrid.has_value(), D::XMLEntityBoxTwoDCellGridElementName},
                              {r.m2DCoords.has_value(), D::XMLEntityBoxTwoDCoordsElementName},
                              {r.mColor.has_value(), D::XMLEntityBoxColorElementName},
                              {r.mFillColor.has_value(), D::XMLEntityBoxFillColorElementName}})) {
        return false;
    }
    m2DCellGridX = r.m2DCellGrid->mX;
    m2DCellGridY = r.m2DCellGrid->mY;
    // The record stores the extent by edge, the box by corner: x from 10 to 110 and y from 20 to
    // 70 become min (10, 20) and max (110, 70).
    m2DCoordsMin = Vector2(r.m2DCoords->mXMin, r.m2DCoords->mYMin);
    m2DCoordsMax = Vector2(r.m2DCoords->mXMax, r.m2DCoords->mYMax);
    mColor = entityread::C3(r.mColor);
    mFieldMarkingsName = entityread::Text(r.mFieldMarkingsName);
    mFieldStartingYardline = r.mFieldStartingYardline;
    mFillColor = entityread::C3(r.mFillColor);
    mFillType = r.mFillType;
    mIsLineDashed = r.mIsLineDashed;
    mLineWidthIndex = r.mLineWidthIndex;
    mNumFieldYardsVisible = r.mNumFieldYardsVisible;
    mShowFieldMarkings = r.mShowFieldMarkings;
    mShowFieldNumbers = r.mShowFieldNumbers;
    mName = entityread::Text(r.mName);
    mVisible = r.mVisible;
    return true;
}

Vector3 EntityBox::GetModelImportScaleCorrection() {
    return VisualizationConversion::mFBXModelImportScalingFactorVector;
}

}  // namespace kelv
