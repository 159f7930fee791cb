#pragma once
// The records that carry the server's requests and replies: one package per kind of server object
// (asset, search, sign-in, configuration, user, team, practice plan) and one response per reply,
// holding what the request supplied and the package. The server client fills them, the workflows
// read them, the user session keeps copies of the packages.
//
// Records are values: a response owns its package, a package owns its lists and their entries, and
// a copy shares nothing with its source. A pointer returned into a list stays valid until that list
// changes. Debug texts (ToString) never hold the password or the token.
//
// Their JSON forms (request bodies, reply reading) are in CommunicationPackagesJSON.h.

#include <string>
#include <string_view>
#include <vector>

#include "server/ActionCodeEnum.h"

namespace kelv {

// Reset and CopyFrom for every package: Reset makes every text empty and every list a new empty
// list; CopyFrom resets, then takes a deep copy of the source when there is one.
template <class T>
class PackageRecord {
public:
    void Reset() { static_cast<T&>(*this) = T(); }
    void CopyFrom(const T* copyFrom) {
        if (copyFrom == static_cast<const T*>(this)) return;
        if (copyFrom) {
            static_cast<T&>(*this) = *copyFrom;
        } else {
            Reset();
        }
    }
    void CopyFrom(const T& copyFrom) { CopyFrom(&copyFrom); }
    bool operator==(const PackageRecord&) const = default;
};

class CommunicationPackages {
public:
    CommunicationPackages() = delete;

    // =============================================================================================
    // [SECTION] Usage actions and the replies without a body
    // =============================================================================================

    // A usage action to post.
    class ActionRequest {
    public:
        ActionCodeEnum mActionCode = ActionCodeEnum::Unknown;
        std::string mActionTarget;
        std::string mPackedActionDateTime;  // "yyyyMMddTHHmmssZ"

        std::string ToString() const;
        bool operator==(const ActionRequest&) const = default;
    };

    // True exactly when the server accepted the action.
    class ActionResponse {
    public:
        bool mSuccessful = false;
        std::string ToString() const;
    };

    // True exactly when the server accepted the sign-out.
    class LogoutResponse {
    public:
        bool mSuccessful = false;
        std::string ToString() const;
    };

    // =============================================================================================
    // [SECTION] Assets and search
    // =============================================================================================

    // An asset's description: JSON "description" (search results only), "fileName", "type", "ID",
    // "name", "location" (the file's address), "version".
    class AssetPackage : public PackageRecord<AssetPackage> {
    public:
        AssetPackage() = default;
        // A copy of the source, or a reset package when there is none.
        explicit AssetPackage(const AssetPackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mDescription;
        std::string mFileName;
        std::string mFormat;  // the asset type name ("image", "playbook", ...)
        std::string mID;
        std::string mName;
        std::string mServerLocation;
        std::string mVersion;

        std::string ToString() const;
        bool operator==(const AssetPackage&) const = default;
    };

    class AssetResponse {
    public:
        std::string mAssetID;    // the identifier asked for
        AssetPackage mResponse;  // its mID starts as the identifier asked for
        std::string ToString() const;
    };

    class AssetSearchPackage : public PackageRecord<AssetSearchPackage> {
    public:
        AssetSearchPackage() = default;
        explicit AssetSearchPackage(const AssetSearchPackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mSearchString;
        std::vector<AssetPackage> mSearchResults;  // JSON "searchResults"

        std::string ToString() const;
        bool operator==(const AssetSearchPackage&) const = default;
    };

    class AssetSearchResponse {
    public:
        std::string mSearchString;     // the text searched for
        AssetSearchPackage mResponse;  // the client leaves its mSearchString empty
        std::string ToString() const;
    };

    // =============================================================================================
    // [SECTION] Sign-in, user and configuration
    // =============================================================================================

    // The sign-in result, kept by the session: JSON "token", "configurationID", "languageCode",
    // "userID".
    class AuthenticationPackage : public PackageRecord<AuthenticationPackage> {
    public:
        AuthenticationPackage() = default;
        explicit AuthenticationPackage(const AuthenticationPackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mAuthenticationToken;  // a secret: never in a debug text or a log line
        std::string mConfigurationID;
        std::string mLanguageCode;
        std::string mUserID;

        std::string ToString() const;
        bool operator==(const AuthenticationPackage&) const = default;
    };

    class AuthenticationResponse {
    public:
        std::string mRequestUsername;
        std::string mRequestPassword;  // a secret: never in a debug text or a log line
        AuthenticationPackage mResponse;
        std::string ToString() const;
    };

    // The user's club configuration; every value a text, the version numbers included.
    class ConfigurationPackage : public PackageRecord<ConfigurationPackage> {
    public:
        ConfigurationPackage() = default;
        explicit ConfigurationPackage(const ConfigurationPackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mName;                          // "name"
        std::string mVersion;                       // "version"
        std::string mClubName;                      // "clubName"
        std::string mClubImageAssetID;              // "clubImageAssetID"
        std::string mClubImageAssetFileName;        // "clubImageAssetFileName"
        std::string mClubImageAssetFormat;          // "clubImageAssetType"
        std::string mClubImageAssetName;            // "clubImageAssetName"
        std::string mClubImageAssetServerLocation;  // "clubImageAssetLocation"
        std::string mClubImageAssetVersion;         // "clubImageAssetVersion"
        std::string mCurrentVersionMajor;           // "currentVersionMajor"
        std::string mCurrentVersionMinor;           // "currentVersionMinor"
        std::string mCurrentVersionMessage;         // "currentVersionMessage"
        std::string mForceUpgradeVersionMajor;      // "forceUpgradeVersionMajor"
        std::string mForceUpgradeVersionMinor;      // "forceUpgradeVersionMinor"
        std::string mForceUpgradeMessage;           // "forceUpgradeMessage"

        std::string ToString() const;
        bool operator==(const ConfigurationPackage&) const = default;
    };

    class ConfigurationResponse {
    public:
        std::string mRequestConfigurationID;
        ConfigurationPackage mResponse;
        std::string ToString() const;
    };

    // The signed-in user as the server knows the token: "configurationID", "languageCode", "userID".
    class UserMePackage : public PackageRecord<UserMePackage> {
    public:
        UserMePackage() = default;
        explicit UserMePackage(const UserMePackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mConfigurationID;
        std::string mLanguageCode;
        std::string mUserID;

        std::string ToString() const;
        bool operator==(const UserMePackage&) const = default;
    };

    class UserMeResponse {
    public:
        UserMePackage mResponse;
        std::string ToString() const;
    };

    class UserProfilePackage : public PackageRecord<UserProfilePackage> {
    public:
        UserProfilePackage() = default;
        explicit UserProfilePackage(const UserProfilePackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mFirstName;             // "firstName"
        std::string mLastName;              // "lastName"
        std::vector<std::string> mTeamIDs;  // the "teamID" of each entry of "teams"
        std::string mUserID;                // the identifier asked for
        std::string mUsername;              // "username"

        std::string ToString() const;
        bool operator==(const UserProfilePackage&) const = default;
    };

    class UserProfileResponse {
    public:
        std::string mRequestUserID;  // stays empty: the package's mUserID carries the identifier
        UserProfilePackage mResponse;
        std::string ToString() const;
    };

    // =============================================================================================
    // [SECTION] Teams and practice plans
    // =============================================================================================

    // A team's reference to one practice plan: "practicePlanID", "practicePlanVersion".
    class TeamPracticePlanProfilePackage : public PackageRecord<TeamPracticePlanProfilePackage> {
    public:
        TeamPracticePlanProfilePackage() = default;
        explicit TeamPracticePlanProfilePackage(const TeamPracticePlanProfilePackage* copyFrom) {
            CopyFrom(copyFrom);
        }

        std::string mPracticePlanID;
        std::string mPracticePlanVersion;

        std::string ToString() const;
        bool operator==(const TeamPracticePlanProfilePackage&) const = default;
    };

    class TeamProfilePackage : public PackageRecord<TeamProfilePackage> {
    public:
        TeamProfilePackage() = default;
        explicit TeamProfilePackage(const TeamProfilePackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mName;                                                  // "name"
        std::string mAnnoucement;                                           // "announcement"
        std::string mLogoImageAssetFileName;                                // "logoImageAssetFileName"
        std::string mLogoImageAssetFormat;                                  // "logoImageAssetType"
        std::string mLogoImageAssetID;                                      // "logoImageAssetID"
        std::string mLogoImageAssetName;                                    // "logoImageAssetName"
        std::string mLogoImageAssetServerLocation;                          // "logoImageAssetLocation"
        std::string mLogoImageAssetVersion;                                 // "logoImageAssetVersion"
        std::vector<TeamPracticePlanProfilePackage> mPracticePlanProfiles;  // "practicePlans"
        std::string mSportAssetFileName;                                    // "sportAssetFileName"
        std::string mSportAssetFormat;                                      // "sportAssetType"
        std::string mSportAssetID;                                          // "sportAssetID"
        std::string mSportAssetName;                                        // "sportAssetName"
        std::string mSportAssetServerLocation;                              // "sportAssetLocation"
        std::string mSportAssetVersion;                                     // "sportAssetVersion"
        std::string mSportConfigurationAssetFileName;        // "sportConfigurationAssetFileName"
        std::string mSportConfigurationAssetFormat;          // "sportConfigurationAssetType"
        std::string mSportConfigurationAssetID;              // "sportConfigurationAssetID"
        std::string mSportConfigurationAssetName;            // "sportConfigurationAssetName"
        std::string mSportConfigurationAssetServerLocation;  // "sportConfigurationAssetLocation"
        std::string mSportConfigurationAssetVersion;         // "sportConfigurationAssetVersion"
        std::string mTeamID;                                 // the identifier asked for

        int GetNumPracticePlans() const { return static_cast<int>(mPracticePlanProfiles.size()); }
        // The reference at that position; nullptr when the index is negative or not below the count.
        const TeamPracticePlanProfilePackage* GetPracticePlan(int index) const;
        TeamPracticePlanProfilePackage* GetPracticePlan(int index);
        // The first reference with exactly that identifier; nullptr for none or a blank identifier.
        const TeamPracticePlanProfilePackage* GetPracticePlan(std::string_view practicePlanID) const;
        TeamPracticePlanProfilePackage* GetPracticePlan(std::string_view practicePlanID);

        std::string ToString() const;
        bool operator==(const TeamProfilePackage&) const = default;
    };

    class TeamProfileResponse {
    public:
        TeamProfilePackage mResponse;
        std::string ToString() const;
    };

    // One entry of a practice plan's media. Supporting assets (an audio narration, say) are entries
    // of the same kind, one level deep as the client fills them.
    class PracticePlanAssetPackage : public PackageRecord<PracticePlanAssetPackage> {
    public:
        PracticePlanAssetPackage() = default;
        explicit PracticePlanAssetPackage(const PracticePlanAssetPackage* copyFrom) { CopyFrom(copyFrom); }

        std::string mAssetDescription;                            // "assetDescription"
        std::string mAssetFileName;                               // "assetFileName"
        std::string mAssetFormat;                                 // "assetType"
        std::string mAssetID;                                     // "assetID"
        std::string mAssetName;                                   // "assetName"
        std::string mAssetServerLocation;                         // "assetLocation"
        std::string mAssetVersion;                                // "assetVersion"
        std::vector<PracticePlanAssetPackage> mSupportingAssets;  // "supportingAssets"

        std::string ToString() const;
        bool operator==(const PracticePlanAssetPackage&) const = default;
    };

    class PracticePlanProfilePackage : public PackageRecord<PracticePlanProfilePackage> {
    public:
        PracticePlanProfilePackage() = default;
        explicit PracticePlanProfilePackage(const PracticePlanProfilePackage* copyFrom) {
            CopyFrom(copyFrom);
        }

        std::string mDescription;                                   // "description"
        std::string mID;                                            // the identifier asked for
        std::string mPracticeDate;                                  // "practiceDate"
        std::string mPracticeLocation;                              // "practiceLocation"
        std::vector<PracticePlanAssetPackage> mPracticePlanAssets;  // "practicePlanAssets"
        std::string mTitle;                                         // "title"
        std::string mVersion;                                       // "version"

        std::string ToString() const;
        bool operator==(const PracticePlanProfilePackage&) const = default;
    };

    class PracticePlanProfileResponse {
    public:
        std::string mRequestPracticePlanID;  // stays empty: the package's mID carries the identifier
        PracticePlanProfilePackage mResponse;
        std::string ToString() const;
    };
};

class CommunicationPackagesDTO {
public:
    CommunicationPackagesDTO() = delete;

    // The session's sign-in record made from a users-me reply: the given token (empty when blank)
    // and, when a package is given, its configuration, language and user identifiers.
    static CommunicationPackages::AuthenticationPackage UserMeToAuthentication(
        const CommunicationPackages::UserMePackage* userMePackage, std::string_view authenticationToken);
};

}  // namespace kelv
