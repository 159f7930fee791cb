#pragma once
// What the web view's "display" command hands the playbook scene for a stored playbook asset: the
// assets by their identifiers. The scene needs the sport, sport-configuration and playbook
// identifiers; the narration's may be empty (no narration).
// The record is plain data owned by whoever holds it; the scene tells it from the other records by
// its type.

#include <string>

#include "core/SceneParameters.h"

namespace kelv {

class PlaybookComponentSceneParameters : public SceneParameters {
public:
    // Reset.
    PlaybookComponentSceneParameters();
    // The return address of the source, then every field; a missing source gives a record equal to
    // a default one.
    explicit PlaybookComponentSceneParameters(const PlaybookComponentSceneParameters* copyFrom);
    PlaybookComponentSceneParameters(const PlaybookComponentSceneParameters& other)
        : PlaybookComponentSceneParameters(&other) {}
    // The return address, then CopyFrom.
    PlaybookComponentSceneParameters& operator=(const PlaybookComponentSceneParameters& other);
    ~PlaybookComponentSceneParameters() override;

    // Every field back to its reset value (0, empty); the return address is not touched.
    void Reset();
    // Reset, then every field of the source when there is one; never the return address.
    void CopyFrom(const PlaybookComponentSceneParameters* copyFrom);

    const std::string& GetSportAssetID() const { return mSportAssetID; }
    void SetSportAssetID(const std::string& value) { mSportAssetID = value; }
    const std::string& GetSportConfigurationAssetID() const { return mSportConfigurationAssetID; }
    void SetSportConfigurationAssetID(const std::string& value) { mSportConfigurationAssetID = value; }
    const std::string& GetSupportingAssetID() const { return mSupportingAssetID; }
    void SetSupportingAssetID(const std::string& value) { mSupportingAssetID = value; }
    const std::string& GetPlaybookAssetID() const { return mPlaybookAssetID; }
    void SetPlaybookAssetID(const std::string& value) { mPlaybookAssetID = value; }

private:
    std::string mSportAssetID;               // asset identifier of the sport definition
    std::string mSportConfigurationAssetID;  // asset identifier of the sport configuration
    std::string mSupportingAssetID;          // the playbook's narration audio; may be empty
    std::string mPlaybookAssetID;            // asset identifier of the playbook document
};

}  // namespace kelv
