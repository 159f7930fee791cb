#pragma once
// The stand-in server's data: users, configurations, teams, practice plans and assets read from
// "fixtures.json" in a folder, with the asset files read from that folder or made in code
// (MediaMaker.h). Read once at start; never changed afterwards, so every connection thread may read it.

#include <map>
#include <string>
#include <vector>

namespace kelv::devserver {

struct FixtureUser {
    std::string mUserID;
    std::string mUsername;
    std::string mPassword;
    std::string mFirstName;
    std::string mLastName;
    std::string mConfigurationID;
    std::string mLanguageCode;
    std::vector<std::string> mTeamIDs;
};

struct FixtureAsset {
    std::string mID;
    std::string mName;
    std::string mType;
    std::string mFileName;
    std::string mVersion;
    std::string mDescription;
    std::string mLocation;      // for assets without a file (a link): the address as given
    bool mHasFile = false;      // served under /files/ when true
    bool mFileMissing = false;  // the fixture names a file that could not be read: served as 404
    std::string mBytes;
    std::string mContentType;
};

struct FixturePlanEntry {
    std::string mAssetID;
    std::vector<std::string> mSupportingAssetIDs;
};

struct FixturePracticePlan {
    std::string mID;
    std::map<std::string, std::string> mTexts;  // title, description, practiceDate, practiceLocation, version
    std::vector<FixturePlanEntry> mEntries;
};

struct FixtureTeam {
    std::string mID;
    std::map<std::string, std::string> mTexts;  // name, announcement
    std::string mLogoImageAssetID;
    std::string mSportAssetID;
    std::string mSportConfigurationAssetID;
    std::vector<std::string> mPracticePlanIDs;
};

struct FixtureConfiguration {
    std::string mID;
    std::map<std::string, std::string> mTexts;  // the configuration reply's own texts
    std::string mClubImageAssetID;
};

class FixtureStore {
public:
    // Reads folder/fixtures.json and the files it names. On failure, error says what and where.
    bool Load(const std::string& folder, std::string& error);

    const FixtureUser* FindUserByName(const std::string& username) const;
    const FixtureUser* FindUser(const std::string& userID) const;
    const FixtureTeam* FindTeam(const std::string& teamID) const;
    const FixturePracticePlan* FindPracticePlan(const std::string& planID) const;
    const FixtureConfiguration* FindConfiguration(const std::string& configurationID) const;
    const FixtureAsset* FindAsset(const std::string& assetID) const;
    const std::vector<FixtureAsset>& Assets() const { return mAssets; }
    const std::vector<FixtureUser>& Users() const { return mUsers; }

    // Warnings met while loading (a referenced file that is missing), for the log.
    const std::vector<std::string>& Warnings() const { return mWarnings; }

private:
    std::vector<FixtureUser> mUsers;
    std::vector<FixtureTeam> mTeams;
    std::vector<FixturePracticePlan> mPlans;
    std::vector<FixtureConfiguration> mConfigurations;
    std::vector<FixtureAsset> mAssets;
    std::vector<std::string> mWarnings;
};

}  // namespace kelv::devserver
