/*
 * Holds four asset ids on top of the base scene parameters and copies them as a group. CopyFrom
 * handles only these ids; the base part is copied by the base constructor or, on assignment,
 * separately.
 */
#include "core/PlaybookComponentSceneParameters.h"

namespace kelv {

PlaybookComponentSceneParameters::PlaybookComponentSceneParameters() { Reset(); }

PlaybookComponentSceneParameters::PlaybookComponentSceneParameters(
    const PlaybookComponentSceneParameters* copyFrom)
    : SceneParameters(copyFrom) {
    CopyFrom(copyFrom);
}

PlaybookComponentSceneParameters& PlaybookComponentSceneParameters::operator=(
    const PlaybookComponentSceneParameters& other) {
    if (this != &other) {
        // CopyFrom leaves the return URL alone, so assignment has to carry it over itself.
        SetReturnURL(other.GetReturnURL());
        CopyFrom(&other);
    }
    return *this;
}

PlaybookComponentSceneParameters::~PlaybookComponentSceneParameters() = default;

void PlaybookComponentSceneParameters::Reset() {
    mSportAssetID.clear();
    mSportConfigurationAssetID.clear();
    mSupportingAssetID.clear();
    mPlaybookAssetID.clear();
}

void PlaybookComponentSceneParameters::CopyFrom(const PlaybookComponentSceneParameters* copyFrom) {
    // Must come before Reset, which would otherwise wipe the source's own ids. A null source, by
    // contrast, leaves all four empty.
    if (copyFrom == this) return;
    Reset();
    if (!copyFrom) return;
    mSportAssetID = copyFrom->mSportAssetID;
    mSportConfigurationAssetID = copyFrom->mSportConfigurationAssetID;
    mSupportingAssetID = copyFrom->mSupportingAssetID;
    mPlaybookAssetID = copyFrom->mPlaybookAssetID;
}

}  // namespace kelv
