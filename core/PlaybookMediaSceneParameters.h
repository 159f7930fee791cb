#pragma once
// What the main screen hands the playbook scene when a playbook row of the media list is tapped:
// the media item by its unique identifier, and the current team's sport and sport configuration.
// The record is plain data owned by whoever holds it; the scene tells it from the other records by
// its type.

#include <cstdint>
#include <string>

#include "core/SceneParameters.h"

namespace kelv {

class PlaybookMediaSceneParameters : public SceneParameters {
public:
    // Reset.
    PlaybookMediaSceneParameters();
    // The return address of the source, then every field; a missing source gives a record equal to
    // a default one.
    explicit PlaybookMediaSceneParameters(const PlaybookMediaSceneParameters* copyFrom);
    PlaybookMediaSceneParameters(const PlaybookMediaSceneParameters& other)
        : PlaybookMediaSceneParameters(&other) {}
    // The return address, then CopyFrom.
    PlaybookMediaSceneParameters& operator=(const PlaybookMediaSceneParameters& other);
    ~PlaybookMediaSceneParameters() override;

    // Every field back to its reset value (0, empty); the return address is not touched.
    void Reset();
    // Reset, then every field of the source when there is one; never the return address.
    void CopyFrom(const PlaybookMediaSceneParameters* copyFrom);

    int32_t GetMediaID() const { return mMediaID; }
    void SetMediaID(int32_t value) { mMediaID = value; }
    const std::string& GetSportAssetID() const { return mSportAssetID; }
    void SetSportAssetID(const std::string& value) { mSportAssetID = value; }
    const std::string& GetSportConfigurationAssetID() const { return mSportConfigurationAssetID; }
    void SetSportConfigurationAssetID(const std::string& value) { mSportConfigurationAssetID = value; }

private:
    int32_t mMediaID = 0;                    // MediaItem's unique identifier (0 when reset)
    std::string mSportAssetID;               // sport definition of the current team
    std::string mSportConfigurationAssetID;  // sport configuration of the current team
};

}  // namespace kelv
