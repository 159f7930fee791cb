#pragma once
// UserSession: the record of one user's session — what the server said at sign-in (authentication,
// configuration), the user profile, the user's teams and practice plans, the team and plan the user
// works with, and the remembered sign-in values. UserState holds two of them (the current and the
// saved session).
//
// The session owns its records and lists and hands out its own records, not copies: a pointer or
// reference into a list stays valid until that list changes (an add or a removal), and a record
// reference until the session is reset or copied into. Holders that keep a session across frames
// keep its shared pointer (UserState replaces sessions rather than emptying them).
//
// The session never holds the password: mPasswordMD5Hash holds the remembered password's verifier
// (PasswordVerifier: a salted PBKDF2 text, or the unsalted MD5 digest that older saved-session
// files carry until the next successful sign-in replaces it).

#include "core/VEnum.h"
#include "server/CommunicationPackages.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class UserSession {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class AuthenticationSourceEnum {
        None = 0,
        Kelv = 1,  // the maker's own accounts
        SportsEngine = 2,
        TeamSnap = 3,
    };

    using AuthenticationPackage = CommunicationPackages::AuthenticationPackage;
    using ConfigurationPackage = CommunicationPackages::ConfigurationPackage;
    using PracticePlanProfilePackage = CommunicationPackages::PracticePlanProfilePackage;
    using TeamProfilePackage = CommunicationPackages::TeamProfilePackage;
    using TeamPracticePlanProfilePackage = CommunicationPackages::TeamPracticePlanProfilePackage;
    using UserProfilePackage = CommunicationPackages::UserProfilePackage;

    // ========================================================================================
    // [SECTION] Construction
    // ========================================================================================
    // A reset session: empty records, lists and texts, source None.
    UserSession() = default;
    // A deep copy of the source (CopyFrom); a reset session when there is none.
    explicit UserSession(const UserSession* copyFrom) { CopyFrom(copyFrom); }
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    // Every record and list new and empty, every text empty, the source None.
    void Reset();
    // Reset, then deep copies of the source's records and lists and its texts and source.
    void CopyFrom(const UserSession* copyFrom);

    // Held while the session is replaced or written to its file; readers do not lock.
    std::recursive_mutex& GetLock() const { return mLock; }

    // ========================================================================================
    // [SECTION] Records
    // ========================================================================================
    // Setting copies the record in (nullptr resets the held record).
    const AuthenticationPackage& GetAuthenticationPackage() const { return mAuthenticationPackage; }
    AuthenticationPackage& GetAuthenticationPackage() { return mAuthenticationPackage; }
    void SetAuthenticationPackage(const AuthenticationPackage* package) {
        mAuthenticationPackage.CopyFrom(package);
    }
    const ConfigurationPackage& GetConfigurationPackage() const { return mConfigurationPackage; }
    ConfigurationPackage& GetConfigurationPackage() { return mConfigurationPackage; }
    void SetConfigurationPackage(const ConfigurationPackage* package) {
        mConfigurationPackage.CopyFrom(package);
    }
    const UserProfilePackage& GetUserProfile() const { return mUserProfile; }
    UserProfilePackage& GetUserProfile() { return mUserProfile; }
    void SetUserProfile(const UserProfilePackage* package) { mUserProfile.CopyFrom(package); }
    const std::vector<PracticePlanProfilePackage>& GetPracticePlans() const { return mPracticePlans; }
    const std::vector<TeamProfilePackage>& GetTeamProfiles() const { return mTeamProfiles; }

    // The token inside the authentication record (a secret: never log it).
    const std::string& GetAuthenticationToken() const { return mAuthenticationPackage.mAuthenticationToken; }
    void SetAuthenticationToken(std::string_view token) {
        mAuthenticationPackage.mAuthenticationToken = token;
    }
    const std::string& GetUserID() const { return mAuthenticationPackage.mUserID; }

    // ========================================================================================
    // [SECTION] Texts
    // ========================================================================================
    const std::string& GetCurrentPracticePlanID() const { return mCurrentPracticePlanID; }
    void SetCurrentPracticePlanID(std::string_view id) { mCurrentPracticePlanID = id; }
    const std::string& GetCurrentTeamID() const { return mCurrentTeamID; }
    void SetCurrentTeamID(std::string_view id) { mCurrentTeamID = id; }
    // The remembered password's verifier (see the top of this file).
    const std::string& GetPasswordMD5Hash() const { return mPasswordMD5Hash; }
    void SetPasswordMD5Hash(std::string_view verifier) { mPasswordMD5Hash = verifier; }
    const std::string& GetRememberExternalAuthenticationToken() const {
        return mRememberExternalAuthenticationToken;
    }
    void SetRememberExternalAuthenticationToken(std::string_view token) {
        mRememberExternalAuthenticationToken = token;
    }
    const std::string& GetRememberMeAuthenticationToken() const { return mRememberMeAuthenticationToken; }
    void SetRememberMeAuthenticationToken(std::string_view token) { mRememberMeAuthenticationToken = token; }
    const std::string& GetRememberMeUsername() const { return mRememberMeUsername; }
    void SetRememberMeUsername(std::string_view username) { mRememberMeUsername = username; }
    const std::string& GetUsernameMD5Hash() const { return mUsernameMD5Hash; }
    void SetUsernameMD5Hash(std::string_view digest) { mUsernameMD5Hash = digest; }
    AuthenticationSourceEnum GetLastAuthenticationSource() const { return mLastAuthenticationSource; }
    // Any value outside Kelv..TeamSnap is stored as None.
    void SetLastAuthenticationSource(AuthenticationSourceEnum source) {
        mLastAuthenticationSource = FilterAuthenticationSource(source);
    }
    static AuthenticationSourceEnum FilterAuthenticationSource(AuthenticationSourceEnum source);

    // ========================================================================================
    // [SECTION] Teams and practice plans
    // ========================================================================================
    // Nothing for no record or a blank mTeamID. A held team with the same mTeamID takes the record's
    // values when updateIfAlreadyExists, else stays; otherwise a copy is appended.
    void AddTeam(const TeamProfilePackage* teamProfile, bool updateIfAlreadyExists);
    // The same by mID.
    void AddPracticePlan(const PracticePlanProfilePackage* practicePlan, bool updateIfAlreadyExists);

    // The team at that position, nullptr outside the list.
    TeamProfilePackage* GetTeam(int index);
    const TeamProfilePackage* GetTeam(int index) const;
    // The first team with that mTeamID; nullptr for a blank identifier or none.
    TeamProfilePackage* GetTeam(const std::string& teamID);
    const TeamProfilePackage* GetTeam(const std::string& teamID) const;
    int GetNumTeams() const { return static_cast<int>(mTeamProfiles.size()); }
    // The first practice plan with that mID; nullptr for a blank identifier or none.
    PracticePlanProfilePackage* GetPracticePlan(const std::string& practicePlanID);
    const PracticePlanProfilePackage* GetPracticePlan(const std::string& practicePlanID) const;

    // The user profile's team identifiers without blanks or repeats, in order.
    std::vector<std::string> GatherTeamProfileIDsFromUserProfile() const;
    // Copies of every team's practice-plan references, team by team, repeats kept.
    std::vector<TeamPracticePlanProfilePackage> GatherPracticePlanProfilesFromTeamProfiles() const;
    // Every plan's asset identifiers, each followed by its supporting assets', without blanks or
    // repeats.
    std::vector<std::string> GatherAllAssetIDsFromPracticePlans() const;
    // Removes every team the user profile does not list (all of them when it lists none).
    void RemoveTeamsNotInUserProfile();
    // Removes every practice plan no held team references (all of them when no team is held).
    void RemovePracitcePlansNotInTeamProfiles();

private:
    mutable std::recursive_mutex mLock;

    AuthenticationPackage mAuthenticationPackage;
    ConfigurationPackage mConfigurationPackage;
    std::vector<PracticePlanProfilePackage> mPracticePlans;
    std::vector<TeamProfilePackage> mTeamProfiles;
    UserProfilePackage mUserProfile;
    std::string mCurrentPracticePlanID;
    std::string mCurrentTeamID;
    std::string mPasswordMD5Hash;
    AuthenticationSourceEnum mLastAuthenticationSource = AuthenticationSourceEnum::None;
    std::string mRememberExternalAuthenticationToken;
    std::string mRememberMeAuthenticationToken;
    std::string mRememberMeUsername;
    std::string mUsernameMD5Hash;
};

template <>
struct EnumNames<UserSession::AuthenticationSourceEnum> {
    using E = UserSession::AuthenticationSourceEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::None, "None"},
        {E::Kelv, "Kelv"},
        {E::SportsEngine, "SportsEngine"},
        {E::TeamSnap, "TeamSnap"},
    };
};

// The authentication source as the saved-session file writes it, and back.
class AuthenticationAndLoginHelper {
public:
    AuthenticationAndLoginHelper() = delete;

    // "Kelv", "SportsEngine" or "TeamSnap" for those values, "None" for any other.
    static std::string GetAuthenticationSourceString(UserSession::AuthenticationSourceEnum source);
    // The value whose name equals the text exactly (case-sensitive); None for a blank or unknown
    // text (numbers included).
    static UserSession::AuthenticationSourceEnum GetAuthenticationSource(std::string_view sourceString);
};

}  // namespace kelv
