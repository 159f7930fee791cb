/*
 * Keeps one user's session data in memory: it resets and copies the whole record, finds teams and
 * plans by identifier, and prunes those that are no longer referenced. Both lists share two
 * templates that take the identifying member as a parameter and scan from the front. Identifiers
 * lead from the user profile to the teams and from the teams to the plans, so pruning has to
 * handle teams first and plans second. None of these methods takes the session's lock; that is
 * left to the caller.
 */
#include "server/UserSession.h"

#include "core/VString.h"

#include <algorithm>

namespace kelv {

using Source = UserSession::AuthenticationSourceEnum;

// ---------------------------------------------------------------------------------------------
// Construction

void UserSession::Reset() {
    // Members are cleared one by one because the session cannot be assigned, and the mutex stays
    // untouched so that a caller may hold it meanwhile. A new member has to be added both here and
    // in CopyFrom, or its old value would survive a reset.
    mAuthenticationPackage = AuthenticationPackage();
    mConfigurationPackage = ConfigurationPackage();
    mPracticePlans.clear();
    mTeamProfiles.clear();
    mUserProfile = UserProfilePackage();
    mCurrentPracticePlanID.clear();
    mCurrentTeamID.clear();
    mPasswordMD5Hash.clear();
    mLastAuthenticationSource = Source::None;
    mRememberExternalAuthenticationToken.clear();
    mRememberMeAuthenticationToken.clear();
    mRememberMeUsername.clear();
    mUsernameMD5Hash.clear();
}

void UserSession::CopyFrom(const UserSession* copyFrom) {
    // Without this test, Reset would empty the source before anything was copied from it.
    if (copyFrom == this) return;
    Reset();
    if (!copyFrom) return;
    mAuthenticationPackage = copyFrom->mAuthenticationPackage;
    mConfigurationPackage = copyFrom->mConfigurationPackage;
    mUserProfile = copyFrom->mUserProfile;
    mPracticePlans = copyFrom->mPracticePlans;
    mTeamProfiles = copyFrom->mTeamProfiles;
    mCurrentPracticePlanID = copyFrom->mCurrentPracticePlanID;
    mCurrentTeamID = copyFrom->mCurrentTeamID;
    mPasswordMD5Hash = copyFrom->mPasswordMD5Hash;
    mLastAuthenticationSource = copyFrom->mLastAuthenticationSource;
    mRememberExternalAuthenticationToken = copyFrom->mRememberExternalAuthenticationToken;
    mRememberMeAuthenticationToken = copyFrom->mRememberMeAuthenticationToken;
    mRememberMeUsername = copyFrom->mRememberMeUsername;
    mUsernameMD5Hash = copyFrom->mUsernameMD5Hash;
}

// A cast value such as 7 matches no case and becomes None.
Source UserSession::FilterAuthenticationSource(Source source) {
    switch (source) {
        case Source::Kelv:
        case Source::SportsEngine:
        case Source::TeamSnap:
            return source;
        default:
            return Source::None;
    }
}

// ---------------------------------------------------------------------------------------------
// Teams and practice plans

namespace {

// The key is a pointer to member, such as &TeamProfilePackage::mTeamID, so entry.*key reads the
// identifier of either record type.
template <class T, class Key>
T* FindBy(std::vector<T>& list, const std::string& id, Key key) {
    if (VString::IsBlank(id)) return nullptr;
    for (T& entry : list) {
        if (entry.*key == id) return &entry;
    }
    return nullptr;
}

// With teams A and B held, adding A again overwrites position 0 when updateIfAlreadyExists is set
// and changes nothing otherwise, while adding C gives A, B, C. Overwriting in place keeps the
// order of the list and the pointers into it.
template <class T, class Key>
void AddOrUpdate(std::vector<T>& list, const T* record, Key key, bool updateIfAlreadyExists) {
    if (!record || VString::IsBlank(record->*key)) return;
    if (T* held = FindBy(list, record->*key, key)) {
        if (updateIfAlreadyExists) held->CopyFrom(record);
        return;
    }
    list.push_back(*record);
}

}  // namespace

void UserSession::AddTeam(const TeamProfilePackage* teamProfile, bool updateIfAlreadyExists) {
    AddOrUpdate(mTeamProfiles, teamProfile, &TeamProfilePackage::mTeamID, updateIfAlreadyExists);
}

void UserSession::AddPracticePlan(const PracticePlanProfilePackage* practicePlan,
                                  bool updateIfAlreadyExists) {
    AddOrUpdate(mPracticePlans, practicePlan, &PracticePlanProfilePackage::mID, updateIfAlreadyExists);
}

UserSession::TeamProfilePackage* UserSession::GetTeam(int index) {
    // Negative values are refused before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= GetNumTeams()) return nullptr;
    return &mTeamProfiles[static_cast<size_t>(index)];
}

const UserSession::TeamProfilePackage* UserSession::GetTeam(int index) const {
    // The non-const overload only looks up, so the cast merely lets both share one bounds check;
    // the result is const again on return.
    return const_cast<UserSession*>(this)->GetTeam(index);
}

UserSession::TeamProfilePackage* UserSession::GetTeam(const std::string& teamID) {
    return FindBy(mTeamProfiles, teamID, &TeamProfilePackage::mTeamID);
}

const UserSession::TeamProfilePackage* UserSession::GetTeam(const std::string& teamID) const {
    return const_cast<UserSession*>(this)->GetTeam(teamID);
}

UserSession::PracticePlanProfilePackage* UserSession::GetPracticePlan(const std::string& practicePlanID) {
    return FindBy(mPracticePlans, practicePlanID, &PracticePlanProfilePackage::mID);
}

const UserSession::PracticePlanProfilePackage* UserSession::GetPracticePlan(
    const std::string& practicePlanID) const {
    return const_cast<UserSession*>(this)->GetPracticePlan(practicePlanID);
}

namespace {

// Keeps the order of first appearance: b, a, b gives b, a.
void AppendUnique(std::vector<std::string>& out, const std::string& id) {
    if (VString::IsBlank(id)) return;
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
}

}  // namespace

std::vector<std::string> UserSession::GatherTeamProfileIDsFromUserProfile() const {
    std::vector<std::string> ids;
    for (const std::string& id : mUserProfile.mTeamIDs) AppendUnique(ids, id);
    return ids;
}

std::vector<UserSession::TeamPracticePlanProfilePackage>
UserSession::GatherPracticePlanProfilesFromTeamProfiles() const {
    std::vector<TeamPracticePlanProfilePackage> references;
    for (const TeamProfilePackage& team : mTeamProfiles) {
        references.insert(references.end(), team.mPracticePlanProfiles.begin(),
                          team.mPracticePlanProfiles.end());
    }
    return references;
}

std::vector<std::string> UserSession::GatherAllAssetIDsFromPracticePlans() const {
    std::vector<std::string> ids;
    for (const PracticePlanProfilePackage& plan : mPracticePlans) {
        for (const auto& asset : plan.mPracticePlanAssets) {
            AppendUnique(ids, asset.mAssetID);
            for (const auto& supporting : asset.mSupportingAssets) AppendUnique(ids, supporting.mAssetID);
        }
    }
    return ids;
}

void UserSession::RemoveTeamsNotInUserProfile() {
    if (mTeamProfiles.empty()) return;
    const std::vector<std::string> listed = GatherTeamProfileIDsFromUserProfile();
    std::erase_if(mTeamProfiles, [&listed](const TeamProfilePackage& team) {
        return std::find(listed.begin(), listed.end(), team.mTeamID) == listed.end();
    });
}

void UserSession::RemovePracitcePlansNotInTeamProfiles() {
    if (mPracticePlans.empty()) return;
    // True means erase. A plan stays as soon as one team's lookup finds its mID, and the plan's
    // version plays no part. The test sees the teams held at this moment, so a team still waiting
    // to be removed would keep its plans.
    std::erase_if(mPracticePlans, [this](const PracticePlanProfilePackage& plan) {
        for (const TeamProfilePackage& team : mTeamProfiles) {
            if (team.GetPracticePlan(std::string_view(plan.mID))) return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// AuthenticationAndLoginHelper

std::string AuthenticationAndLoginHelper::GetAuthenticationSourceString(Source source) {
    // Filtering first makes an undefined value come out under the name of None.
    return std::string(VEnum::GetName(UserSession::FilterAuthenticationSource(source)));
}

Source AuthenticationAndLoginHelper::GetAuthenticationSource(std::string_view sourceString) {
    if (VString::IsBlank(sourceString)) return Source::None;
    // One name table serves both directions, so TeamSnap is written as "TeamSnap" and read back as
    // the same value. Renaming an entry would make sources in files saved earlier read as None.
    for (const auto& entry : EnumNames<Source>::Entries) {
        if (entry.mName == sourceString) return entry.mValue;
    }
    return Source::None;
}

}  // namespace kelv
