/*
 * Clears and copies the media identifier and the sport configuration identifier. Assignment and
 * construction from a source share CopyFrom and carry the return address themselves, because
 * CopyFrom leaves it alone.
 */
#include "core/TechniqueMediaSceneParameters.h"

namespace kelv {

TechniqueMediaSceneParameters::TechniqueMediaSceneParameters() { Reset(); }

TechniqueMediaSceneParameters::TechniqueMediaSceneParameters(const TechniqueMediaSceneParameters* copyFrom)
    : SceneParameters(copyFrom) {
    CopyFrom(copyFrom);
}

TechniqueMediaSceneParameters& TechniqueMediaSceneParameters::operator=(
    const TechniqueMediaSceneParameters& other) {
    if (this != &other) {
        SetReturnURL(other.GetReturnURL());
        CopyFrom(&other);
    }
    return *this;
}

TechniqueMediaSceneParameters::~TechniqueMediaSceneParameters() = default;

void TechniqueMediaSceneParameters::Reset() {
    mMediaID = 0;
    mSportConfigurationAssetID.clear();
}

void TechniqueMediaSceneParameters::CopyFrom(const TechniqueMediaSceneParameters* copyFrom) {
    if (copyFrom == this) return;
    // Clearing ahead of the null test makes a null source leave media identifier 0 and an empty
    // sport configuration instead of the old values.
    Reset();
    if (!copyFrom) return;
    mMediaID = copyFrom->mMediaID;
    mSportConfigurationAssetID = copyFrom->mSportConfigurationAssetID;
}

}  // namespace kelv
