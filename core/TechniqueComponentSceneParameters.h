#pragma once
// What the web view's "display" command hands the technique scene for a stored technique asset.
// The three address fields are carried but never set or read by the app, and are not copied.
// The record is plain data owned by whoever holds it; the scene tells it from the other records by
// its type.

#include <string>

#include "core/SceneParameters.h"

namespace kelv {

class TechniqueComponentSceneParameters : public SceneParameters {
public:
    // Reset.
    TechniqueComponentSceneParameters();
    // The return address of the source, then the three identifiers (the address fields stay empty); a missing
    // source gives a record equal to a default one.
    explicit TechniqueComponentSceneParameters(const TechniqueComponentSceneParameters* copyFrom);
    TechniqueComponentSceneParameters(const TechniqueComponentSceneParameters& other)
        : TechniqueComponentSceneParameters(&other) {}
    // The return address, then CopyFrom.
    TechniqueComponentSceneParameters& operator=(const TechniqueComponentSceneParameters& other);
    ~TechniqueComponentSceneParameters() override;

    // Every field back to its reset value (0, empty); the return address is not touched.
    void Reset();
    // Reset, then the three identifiers (the address fields stay empty) of the source when there is one;
    // never the return address.
    void CopyFrom(const TechniqueComponentSceneParameters* copyFrom);

    const std::string& GetSportConfigurationAssetID() const { return mSportConfigurationAssetID; }
    void SetSportConfigurationAssetID(const std::string& value) { mSportConfigurationAssetID = value; }
    const std::string& GetSportConfigurationAssetURI() const { return mSportConfigurationAssetURI; }
    void SetSportConfigurationAssetURI(const std::string& value) { mSportConfigurationAssetURI = value; }
    const std::string& GetSupportingAssetID() const { return mSupportingAssetID; }
    void SetSupportingAssetID(const std::string& value) { mSupportingAssetID = value; }
    const std::string& GetSupportingAssetURI() const { return mSupportingAssetURI; }
    void SetSupportingAssetURI(const std::string& value) { mSupportingAssetURI = value; }
    const std::string& GetTechniqueAssetID() const { return mTechniqueAssetID; }
    void SetTechniqueAssetID(const std::string& value) { mTechniqueAssetID = value; }
    const std::string& GetTechniqueAssetURI() const { return mTechniqueAssetURI; }
    void SetTechniqueAssetURI(const std::string& value) { mTechniqueAssetURI = value; }

private:
    std::string mSportConfigurationAssetID;   // sport configuration
    std::string mSportConfigurationAssetURI;  // not set or read; never copied
    std::string mSupportingAssetID;           // narration audio asset; may be empty
    std::string mSupportingAssetURI;          // not set or read; never copied
    std::string mTechniqueAssetID;            // asset identifier of the technique
    std::string mTechniqueAssetURI;           // not set or read; never copied
};

}  // namespace kelv
