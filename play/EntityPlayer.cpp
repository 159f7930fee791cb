/*
 * Copies a player record into a player entity. CreateFromXML makes a fresh player and hands the
 * work to ApplyFromXML, which first checks the required fields and then overwrites the members one
 * after another. A player that fails the check is dropped, so the caller gets either a filled one
 * or null.
 */
#include "play/EntityPlayer.h"

#include "play/EntityReading.h"
#include "play/VisualizationConversion.h"
#include "play/XMLDataDefinitions.h"

namespace kelv {

std::unique_ptr<EntityPlayer> EntityPlayer::CreateFromXML(const XMLEntityPlayer* record, std::string* error) {
    // A null record gives null without writing to error.
    if (!record) return nullptr;
    auto player = std::make_unique<EntityPlayer>();
    if (!player->ApplyFromXML(*record, error)) return nullptr;
    return player;
}

bool EntityPlayer::ApplyFromXML(const XMLEntityPlayer& r, std::string* error) {
    using D = XMLDataDefinitions;
    // The check runs before the first assignment, so a failed call on an existing player leaves it
    // as it was. The model name and initials are not in the list, so their absence does not refuse
    // the record.
    if (!entityread::Require(
            error, "Player", r.mName,
            {{r.m2DOffsetScale.has_value(), D::XMLEntityPlayerTwoDOffsetScaleElementName},
             {r.m2DPlayerScale.has_value(), D::XMLEntityPlayerTwoDPlayerScaleElementName},
             {r.m2DScaleCenter.has_value(), D::XMLEntityPlayerTwoDScaleCenterElementName},
             {r.m2DTruePosition.has_value(), D::XMLEntityPlayerTwoDTruePositionElementName},
             {r.m2DVisualPosition.has_value(), D::XMLEntityPlayerTwoDVisualPositionElementName},
             {r.mColor.has_value(), D::XMLEntityPlayerColorElementName},
             {r.mFillColor.has_value(), D::XMLEntityPlayerFillColorElementName}})) {
        return false;
    }
    using entityread::C3;
    using entityread::Text;
    using entityread::V2;
    // Past the check, the optional vectors and colours read below are known to hold values.
    m2DOffsetScale = V2(r.m2DOffsetScale);
    m2DPlayerScale = V2(r.m2DPlayerScale);
    m2DScaleCenter = V2(r.m2DScaleCenter);
    m2DTruePosition = V2(r.m2DTruePosition);
    m2DVisualPosition = V2(r.m2DVisualPosition);
    m3DModelName = Text(r.m3DModelName);
    mColor = C3(r.mColor);
    mFeatured = r.mFeatured;
    mFillColor = C3(r.mFillColor);
    mFontSize = r.mFontSize;
    mInitials = Text(r.mInitials);
    mIsCenterOfPlay = r.mIsCenterOfPlay;
    mName = Text(r.mName);
    mRunBackwards = r.mRunBackwards;
    mSymbolIndex = r.mSymbolIndex;
    mSymbolSize = r.mSymbolSize;
    mVisible = r.mVisible;
    return true;
}

Vector3 EntityPlayer::GetModelImportScaleCorrection() {
    return VisualizationConversion::mFBXModelImportScalingFactorVector;
}

}  // namespace kelv
