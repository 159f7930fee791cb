/*
 * Clears and copies the record. Construction from a source and assignment both end in CopyFrom,
 * which takes over the three identifiers, while the return address travels apart from it, through
 * the base constructor or SetReturnURL.
 */
#include "core/TechniqueComponentSceneParameters.h"

namespace kelv {

TechniqueComponentSceneParameters::TechniqueComponentSceneParameters() { Reset(); }

TechniqueComponentSceneParameters::TechniqueComponentSceneParameters(
    const TechniqueComponentSceneParameters* copyFrom)
    : SceneParameters(copyFrom) {
    CopyFrom(copyFrom);
}

TechniqueComponentSceneParameters& TechniqueComponentSceneParameters::operator=(
    const TechniqueComponentSceneParameters& other) {
    if (this != &other) {
        SetReturnURL(other.GetReturnURL());
        CopyFrom(&other);
    }
    return *this;
}

TechniqueComponentSceneParameters::~TechniqueComponentSceneParameters() = default;

void TechniqueComponentSceneParameters::Reset() {
    mSportConfigurationAssetID.clear();
    mSportConfigurationAssetURI.clear();
    mSupportingAssetID.clear();
    mSupportingAssetURI.clear();
    mTechniqueAssetID.clear();
    mTechniqueAssetURI.clear();
}

void TechniqueComponentSceneParameters::CopyFrom(const TechniqueComponentSceneParameters* copyFrom) {
    // Has to come before Reset: a record copied onto itself would otherwise lose its identifiers
    // before they are read.
    if (copyFrom == this) return;
    Reset();
    if (!copyFrom) return;
    mSportConfigurationAssetID = copyFrom->mSportConfigurationAssetID;
    mSupportingAssetID = copyFrom->mSupportingAssetID;
    mTechniqueAssetID = copyFrom->mTechniqueAssetID;
}

}  // namespace kelv
