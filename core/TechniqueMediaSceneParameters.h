#pragma once
// What the main screen hands the technique scene when a technique row is tapped: the media item
// by its unique identifier and the current team's sport configuration (empty without a team).
// The record is plain data owned by whoever holds it; the scene tells it from the other records by
// its type.

#include <cstdint>
#include <string>

#include "core/SceneParameters.h"

namespace kelv {

class TechniqueMediaSceneParameters : public SceneParameters {
public:
    // Reset.
    TechniqueMediaSceneParameters();
    // The return address of the source, then the media identifier and the sport configuration; a missing
    // source gives a record equal to a default one.
    explicit TechniqueMediaSceneParameters(const TechniqueMediaSceneParameters* copyFrom);
    TechniqueMediaSceneParameters(const TechniqueMediaSceneParameters& other)
        : TechniqueMediaSceneParameters(&other) {}
    // The return address, then CopyFrom.
    TechniqueMediaSceneParameters& operator=(const TechniqueMediaSceneParameters& other);
    ~TechniqueMediaSceneParameters() override;

    // MediaID 0 and the identifier empty; the address field and the return address stay as they are.
    void Reset();
    // Reset, then the media identifier and the sport configuration of the source when there is one; never the
    // return address.
    void CopyFrom(const TechniqueMediaSceneParameters* copyFrom);

    int32_t GetMediaID() const { return mMediaID; }
    void SetMediaID(int32_t value) { mMediaID = value; }
    const std::string& GetSportConfigurationAssetID() const { return mSportConfigurationAssetID; }
    void SetSportConfigurationAssetID(const std::string& value) { mSportConfigurationAssetID = value; }
    const std::string& GetSportConfigurationAssetURI() const { return mSportConfigurationAssetURI; }
    void SetSportConfigurationAssetURI(const std::string& value) { mSportConfigurationAssetURI = value; }

private:
    int32_t mMediaID = 0;                     // MediaItem's unique identifier
    std::string mSportConfigurationAssetID;   // sport configuration of the current team
    std::string mSportConfigurationAssetURI;  // not set or read; Reset leaves it as it is
};

}  // namespace kelv
