/*
 * Fills, clears and copies the record, with the return address handled apart: the copying
 * constructor and the assignment carry it over, while Reset and CopyFrom leave it alone.
 */
#include "core/PlaybookMediaSceneParameters.h"

namespace kelv {

PlaybookMediaSceneParameters::PlaybookMediaSceneParameters() { Reset(); }

PlaybookMediaSceneParameters::PlaybookMediaSceneParameters(const PlaybookMediaSceneParameters* copyFrom)
    : SceneParameters(copyFrom) {
    CopyFrom(copyFrom);
}

PlaybookMediaSceneParameters& PlaybookMediaSceneParameters::operator=(
    const PlaybookMediaSceneParameters& other) {
    if (this != &other) {
        SetReturnURL(other.GetReturnURL());
        CopyFrom(&other);
    }
    return *this;
}

PlaybookMediaSceneParameters::~PlaybookMediaSceneParameters() = default;

void PlaybookMediaSceneParameters::Reset() {
    mMediaID = 0;
    mSportAssetID.clear();
    mSportConfigurationAssetID.clear();
}

void PlaybookMediaSceneParameters::CopyFrom(const PlaybookMediaSceneParameters* copyFrom) {
    // A record copied onto itself has to stop here, because Reset would empty the source before
    // its fields are read.
    if (copyFrom == this) return;
    Reset();
    if (!copyFrom) return;
    mMediaID = copyFrom->mMediaID;
    mSportAssetID = copyFrom->mSportAssetID;
    mSportConfigurationAssetID = copyFrom->mSportConfigurationAssetID;
}

}  // namespace kelv
