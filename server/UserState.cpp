/*
 * Holds the sign-in state as two sessions, the one in use and the saved one, and keeps the saved
 * one in a local file. Awake creates both and loads the file; it has to run before the methods
 * that use the sessions, since they do not test the pointers. Remembered sign-in values are set on
 * both sessions but read from the saved one. The setters change memory only: the file follows when
 * SaveUserSession runs, directly or through the flag that Update and OnApplicationQuit check.
 * Values are stored without names, so writing and reading must visit them in the same order.
 */
#include "server/UserState.h"

#include "core/ApplicationConstants.h"
#include "core/ApplicationManager.h"
#include "core/ObfuscationTools.h"
#include "core/VString.h"
#include "platform/log/Log.h"
#include "platform/storage/SaveFile.h"
#include "server/LocalSaveFile.h"
#include "server/PasswordVerifier.h"

#include <algorithm>
#include <stdexcept>

namespace kelv {

namespace {

using storage::SaveFileReader;
using storage::SaveFileWriter;
using CP = CommunicationPackages;

// Loading, saving and ResetAll find the file through this one function and so agree on its path.
// The options returned with the path have to be given to the reader or writer that opens it.
LocalSaveFile SessionFile() {
    return LocalSaveFile::Locate(UserState::SecureUserSessionStorageName,
                                 UserState::InsecureUserSessionStorageName);
}

// The reader's failures as exceptions, so that one failed read anywhere in the file abandons it.
class ValueReader {
public:
    explicit ValueReader(SaveFileReader& reader) : mReader(reader) {}
    int32_t Int() {
        int32_t value = 0;
        if (!mReader.ReadInt32(value)) Fail();
        return value;
    }
    std::string Text() {
        std::string value;
        if (!mReader.ReadText(value)) Fail();
        return value;
    }

private:
    // An empty error text is replaced by the name of the result code, so that the message
    // LoadUserSession logs still tells what went wrong.
    [[noreturn]] void Fail() {
        const std::string& text = mReader.ErrorText();
        throw std::runtime_error(text.empty() ? storage::SaveFileResultName(mReader.Result()) : text);
    }
    SaveFileReader& mReader;
};

// The minimum is taken in size_t before narrowing, so a very long list cannot wrap to a negative
// count. Callers write this number and also loop up to it, which keeps the count in the file equal
// to the entries behind it. Entries beyond the limit are not saved.
int32_t Capped(size_t size) {
    return static_cast<int32_t>(std::min<size_t>(size, ApplicationConstants::UserSessionMaxNumItemsInList));
}

// Supporting assets are left to WritePlan. Swapping two lines here without doing the same in
// ReadAsset would put values into the wrong members without raising an error, since every one is a
// text.
void WriteAsset(SaveFileWriter& w, const CP::PracticePlanAssetPackage& a) {
    w.WriteText(a.mAssetID);
    w.WriteText(a.mAssetDescription);
    w.WriteText(a.mAssetFileName);
    w.WriteText(a.mAssetFormat);
    w.WriteText(a.mAssetName);
    w.WriteText(a.mAssetServerLocation);
    w.WriteText(a.mAssetVersion);
}

void ReadAsset(ValueReader& r, CP::PracticePlanAssetPackage& a) {
    a.mAssetID = r.Text();
    a.mAssetDescription = r.Text();
    a.mAssetFileName = r.Text();
    a.mAssetFormat = r.Text();
    a.mAssetName = r.Text();
    a.mAssetServerLocation = r.Text();
    a.mAssetVersion = r.Text();
}

void WriteTeam(SaveFileWriter& w, const CP::TeamProfilePackage& t) {
    w.WriteText(t.mName);
    w.WriteText(t.mAnnoucement);
    w.WriteText(t.mLogoImageAssetID);
    w.WriteText(t.mLogoImageAssetFileName);
    w.WriteText(t.mLogoImageAssetFormat);
    w.WriteText(t.mLogoImageAssetName);
    w.WriteText(t.mLogoImageAssetServerLocation);
    w.WriteText(t.mLogoImageAssetVersion);
    // Two references produce 2, identifier, version, identifier, version; an empty list produces
    // just 0.
    const int32_t references = Capped(t.mPracticePlanProfiles.size());
    w.WriteInt32(references);
    for (int32_t i = 0; i < references; ++i) {
        w.WriteText(t.mPracticePlanProfiles[static_cast<size_t>(i)].mPracticePlanID);
        w.WriteText(t.mPracticePlanProfiles[static_cast<size_t>(i)].mPracticePlanVersion);
    }
    w.WriteText(t.mSportAssetID);
    w.WriteText(t.mSportAssetFileName);
    w.WriteText(t.mSportAssetFormat);
    w.WriteText(t.mSportAssetName);
    w.WriteText(t.mSportAssetServerLocation);
    w.WriteText(t.mSportAssetVersion);
    w.WriteText(t.mSportConfigurationAssetID);
    w.WriteText(t.mSportConfigurationAssetFileName);
    w.WriteText(t.mSportConfigurationAssetFormat);
    w.WriteText(t.mSportConfigurationAssetName);
    w.WriteText(t.mSportConfigurationAssetServerLocation);
    w.WriteText(t.mSportConfigurationAssetVersion);
    w.WriteText(t.mTeamID);
}

// References are appended to the list, so t has to come in empty; ReadSession passes a new record
// for each team.
void ReadTeam(ValueReader& r, CP::TeamProfilePackage& t) {
    t.mName = r.Text();
    t.mAnnoucement = r.Text();
    t.mLogoImageAssetID = r.Text();
    t.mLogoImageAssetFileName = r.Text();
    t.mLogoImageAssetFormat = r.Text();
    t.mLogoImageAssetName = r.Text();
    t.mLogoImageAssetServerLocation = r.Text();
    t.mLogoImageAssetVersion = r.Text();
    const int32_t references = r.Int();
    // A count of zero or less skips the loop, and the next text read is mSportAssetID.
    for (int32_t i = 0; i < references; ++i) {
        CP::TeamPracticePlanProfilePackage reference;
        reference.mPracticePlanID = r.Text();
        reference.mPracticePlanVersion = r.Text();
        t.mPracticePlanProfiles.push_back(std::move(reference));
    }
    t.mSportAssetID = r.Text();
    t.mSportAssetFileName = r.Text();
    t.mSportAssetFormat = r.Text();
    t.mSportAssetName = r.Text();
    t.mSportAssetServerLocation = r.Text();
    t.mSportAssetVersion = r.Text();
    t.mSportConfigurationAssetID = r.Text();
    t.mSportConfigurationAssetFileName = r.Text();
    t.mSportConfigurationAssetFormat = r.Text();
    t.mSportConfigurationAssetName = r.Text();
    t.mSportConfigurationAssetServerLocation = r.Text();
    t.mSportConfigurationAssetVersion = r.Text();
    // The identifier is the last value of the record, so a team can be matched against those
    // already held only after all of it has been read.
    t.mTeamID = r.Text();
}

void WritePlan(SaveFileWriter& w, const CP::PracticePlanProfilePackage& p) {
    w.WriteText(p.mDescription);
    w.WriteText(p.mID);
    w.WriteText(p.mPracticeDate);
    w.WriteText(p.mPracticeLocation);
    w.WriteText(p.mTitle);
    w.WriteText(p.mVersion);
    const int32_t assets = Capped(p.mPracticePlanAssets.size());
    w.WriteInt32(assets);
    for (int32_t i = 0; i < assets; ++i) {
        const CP::PracticePlanAssetPackage& asset = p.mPracticePlanAssets[static_cast<size_t>(i)];
        // An asset with one supporting asset takes seven texts, the count 1 and seven more texts.
        // Nesting ends there: a supporting asset's own list is not written.
        WriteAsset(w, asset);
        const int32_t supporting = Capped(asset.mSupportingAssets.size());
        w.WriteInt32(supporting);
        for (int32_t j = 0; j < supporting; ++j)
            WriteAsset(w, asset.mSupportingAssets[static_cast<size_t>(j)]);
    }
}

void ReadPlan(ValueReader& r, CP::PracticePlanProfilePackage& p) {
    p.mDescription = r.Text();
    p.mID = r.Text();
    p.mPracticeDate = r.Text();
    p.mPracticeLocation = r.Text();
    p.mTitle = r.Text();
    p.mVersion = r.Text();
    const int32_t assets = r.Int();
    for (int32_t i = 0; i < assets; ++i) {
        // Each turn needs a new record: the previous one has been moved from, and reusing it could
        // carry supporting assets over into the next asset.
        CP::PracticePlanAssetPackage asset;
        ReadAsset(r, asset);
        const int32_t supporting = r.Int();
        for (int32_t j = 0; j < supporting; ++j) {
            CP::PracticePlanAssetPackage supportingAsset;
            ReadAsset(r, supportingAsset);
            asset.mSupportingAssets.push_back(std::move(supportingAsset));
        }
        p.mPracticePlanAssets.push_back(std::move(asset));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

void UserState::Awake() {
    // Both sessions must exist before the load, because LoadUserSession locks the old saved
    // session while replacing it, and a failed load leaves the empty one in use. The current
    // session is not filled from the file here.
    if (!mCurrentSession) mCurrentSession = std::make_shared<UserSession>();
    if (!mSavedSession) mSavedSession = std::make_shared<UserSession>();
    LoadUserSession();
}

void UserState::Update() {
    if (!mSaveSavedUserSessionOnNextUpdate) return;
    // Cleared before saving, so one request leads to one attempt; a failed write is logged and not
    // repeated every frame.
    mSaveSavedUserSessionOnNextUpdate = false;
    SaveUserSession();
}

void UserState::OnApplicationQuit() {
    // A save flagged in the last frame (a sign-out just before quitting) would otherwise be lost.
    if (mSaveSavedUserSessionOnNextUpdate) {
        mSaveSavedUserSessionOnNextUpdate = false;
        SaveUserSession();
    }
    Singleton::OnApplicationQuit();
}

// ---------------------------------------------------------------------------------------------
// Sessions

void UserState::SetCurrentSessionFromSavedSession() {
    std::lock_guard lock(mCurrentSession->GetLock());
    // Copies into the existing object, so whoever holds the current session's pointer sees the new
    // values, unlike after ResetCurrentSession. The two sessions stay separate objects, and later
    // changes to one do not reach the other.
    mCurrentSession->CopyFrom(mSavedSession.get());
}

void UserState::SetSavedSessionFromCurrentSession() {
    std::lock_guard lock(mSavedSession->GetLock());
    // The whole session is copied, remembered values included, so a value that only the saved
    // session held is overwritten. The file stays as it was until the next save.
    mSavedSession->CopyFrom(mCurrentSession.get());
}

void UserState::SetAuthenticationAndLoginFromSavedSession() {
    // Takes over only the source, the two remembered tokens and the username. Profile, teams and
    // plans of the current session stay, and so do its username digest and password verifier,
    // which IsValidSavedUsernameAndPassword reads from the saved session anyway.
    mCurrentSession->SetLastAuthenticationSource(mSavedSession->GetLastAuthenticationSource());
    mCurrentSession->SetRememberExternalAuthenticationToken(
        mSavedSession->GetRememberExternalAuthenticationToken());
    mCurrentSession->SetRememberMeAuthenticationToken(mSavedSession->GetRememberMeAuthenticationToken());
    mCurrentSession->SetRememberMeUsername(mSavedSession->GetRememberMeUsername());
}

void UserState::ResetCurrentSession() {
    // This copy keeps the replaced session alive until the lock, declared after it and therefore
    // destroyed first, has been released. Without it, dropping the last pointer would destroy a
    // mutex that is still locked. Other holders of the old pointer keep the old data.
    SessionPtr old = mCurrentSession;
    std::lock_guard lock(old->GetLock());
    mCurrentSession = std::make_shared<UserSession>();
}

void UserState::ResetSavedSession() {
    // The order of these two declarations matters as in ResetCurrentSession.
    SessionPtr old = mSavedSession;
    std::lock_guard lock(old->GetLock());
    mSavedSession = std::make_shared<UserSession>();
}

void UserState::ResetAll() {
    mLoggedIn = false;
    mWorkingOnline = true;
    ResetCurrentSession();
    ResetSavedSession();
    const LocalSaveFile file = SessionFile();
    // The file has to go as well, or the next Awake would bring the saved session back. A missing
    // file is no error, and a failed removal is logged while the reset in memory stands.
    if (storage::SaveFile::Exists(file.mPath)) {
        const storage::FileStatus removed = storage::SaveFile::Remove(file.mPath);
        if (!removed) Log::Error(Format("UserState.ResetAll: [{0}]", removed.error));
    }
}

// The function is called twice, first for the current session and then for the saved one, so a
// value that must be identical in both has to be computed before the call.
template <class F>
void UserState::ForBothSessions(F&& f) {
    f(*mCurrentSession);
    f(*mSavedSession);
}

// ---------------------------------------------------------------------------------------------
// Remembered sign-in values

void UserState::SetRememberMeUsername(std::string_view username) {
    // The plain name is kept for GetRememberMeUsername and the digest for checking a typed name.
    // They are set together, because a digest left from an earlier name would reject the
    // remembered one.
    const std::string digest = ObfuscationTools::MD5Sum(username);
    ForBothSessions([&](UserSession& s) {
        s.SetRememberMeUsername(username);
        s.SetUsernameMD5Hash(digest);
    });
}

void UserState::SetRememberMePassword(std::string_view password) {
    // Made once, outside the lambda: a verifier is salted, so two calls could give two different
    // texts for the same password. The sessions receive only the verifier.
    const std::string verifier = PasswordVerifier::Make(password);
    ForBothSessions([&](UserSession& s) { s.SetPasswordMD5Hash(verifier); });
}

void UserState::SetRememberMeAuthenticationToken(std::string_view token) {
    ForBothSessions([&](UserSession& s) { s.SetRememberMeAuthenticationToken(token); });
}

void UserState::SetRememberExternalAuthenticationToken(std::string_view token) {
    ForBothSessions([&](UserSession& s) { s.SetRememberExternalAuthenticationToken(token); });
}

void UserState::SetLastAuthenticationSource(Source source) {
    ForBothSessions([&](UserSession& s) { s.SetLastAuthenticationSource(source); });
}

UserState::Source UserState::GetLastAuthenticationSource() const {
    // The saved session answers here and in the getters below, so the remembered values survive
    // ResetCurrentSession.
    return mSavedSession->GetLastAuthenticationSource();
}

std::string UserState::GetRememberMeAuthenticationToken() const {
    return mSavedSession->GetRememberMeAuthenticationToken();
}

std::string UserState::GetRememberExternalAuthenticationToken() const {
    return mSavedSession->GetRememberExternalAuthenticationToken();
}

std::string UserState::GetRememberMeUsername() const { return mSavedSession->GetRememberMeUsername(); }

bool UserState::IsValidSavedUsernameAndPassword(std::string_view username, std::string_view password) const {
    const std::string& savedUsername = mSavedSession->GetUsernameMD5Hash();
    const std::string& savedPassword = mSavedSession->GetPasswordMD5Hash();
    // A blank on either side fails at once, so a session without a remembered sign-in accepts no
    // input at all.
    if (VString::IsBlank(username) || VString::IsBlank(password) || VString::IsBlank(savedUsername) ||
        VString::IsBlank(savedPassword)) {
        return false;
    }
    // The name is checked by recomputing its digest, but the password goes through Matches,
    // because a salted verifier cannot be compared with a freshly made one.
    return ObfuscationTools::MD5Sum(username) == savedUsername &&
           PasswordVerifier::Matches(savedPassword, password);
}

bool UserState::HandleUserLoggedInStatus() {
    // On false the caller should leave off what it was about to do, since a change to the main
    // scene has been requested if there is an ApplicationManager.
    if (mLoggedIn) return true;
    if (ApplicationManager* manager = ApplicationManager::Instance()) {
        manager->LoadScene(ApplicationManager::SceneIdentifierEnum::MainScene);
    }
    return false;
}

void UserState::SetActiveSportFileNames(std::string_view gameFileName,
                                        std::string_view gameConfigurationFileName) {
    // These names live beside the sessions, not in them: the session file does not store them, and
    // replacing a session leaves them alone.
    mGameFileName = gameFileName;
    mGameConfigurationFileName = gameConfigurationFileName;
}

void UserState::GetActiveSportFileNames(std::string& gameFileName,
                                        std::string& gameConfigurationFileName) const {
    gameFileName = mGameFileName;
    gameConfigurationFileName = mGameConfigurationFileName;
}

// ---------------------------------------------------------------------------------------------
// The saved-session file

void UserState::WriteSession(SaveFileWriter& w, const UserSession& s) {
    // The version goes first because ReadSession picks the layout from it. Adding, removing or
    // moving a value calls for a new version and a branch there; otherwise files saved earlier
    // would be read out of step.
    w.WriteInt32(SettingsFileCurrentVersion);
    w.WriteText(s.GetCurrentPracticePlanID());
    w.WriteText(s.GetCurrentTeamID());
    w.WriteText(s.GetPasswordMD5Hash());
    w.WriteText(AuthenticationAndLoginHelper::GetAuthenticationSourceString(s.GetLastAuthenticationSource()));
    w.WriteText(s.GetRememberExternalAuthenticationToken());
    w.WriteText(s.GetRememberMeAuthenticationToken());
    w.WriteText("");  // the old remembered-password slot: never holds anything
    w.WriteText(s.GetRememberMeUsername());
    w.WriteText(s.GetUsernameMD5Hash());

    // The authentication token is not among the values written, so a session read from the file
    // has none until one is set. The remembered tokens are separate values and have been written
    // above.
    const CP::AuthenticationPackage& authentication = s.GetAuthenticationPackage();
    w.WriteText(authentication.mConfigurationID);
    w.WriteText(authentication.mLanguageCode);
    w.WriteText(authentication.mUserID);

    const CP::ConfigurationPackage& c = s.GetConfigurationPackage();
    // Fifteen texts in a fixed order, which the list in ReadSession repeats. An entry added to
    // only one of the lists would shift every value after it.
    for (const std::string* text :
         {&c.mName, &c.mVersion, &c.mClubName, &c.mClubImageAssetID, &c.mClubImageAssetFileName,
          &c.mClubImageAssetFormat, &c.mClubImageAssetName, &c.mClubImageAssetServerLocation,
          &c.mClubImageAssetVersion, &c.mCurrentVersionMajor, &c.mCurrentVersionMinor,
          &c.mCurrentVersionMessage, &c.mForceUpgradeVersionMajor, &c.mForceUpgradeVersionMinor,
          &c.mForceUpgradeMessage}) {
        w.WriteText(*text);
    }

    const CP::UserProfilePackage& profile = s.GetUserProfile();
    w.WriteText(profile.mFirstName);
    w.WriteText(profile.mLastName);
    const int32_t teamIDs = Capped(profile.mTeamIDs.size());
    w.WriteInt32(teamIDs);
    for (int32_t i = 0; i < teamIDs; ++i) w.WriteText(profile.mTeamIDs[static_cast<size_t>(i)]);
    w.WriteText(profile.mUserID);
    w.WriteText(profile.mUsername);

    const int32_t teams = Capped(s.GetTeamProfiles().size());
    w.WriteInt32(teams);
    for (int32_t i = 0; i < teams; ++i) WriteTeam(w, s.GetTeamProfiles()[static_cast<size_t>(i)]);

    const int32_t plans = Capped(s.GetPracticePlans().size());
    w.WriteInt32(plans);
    for (int32_t i = 0; i < plans; ++i) WritePlan(w, s.GetPracticePlans()[static_cast<size_t>(i)]);
}

void UserState::ReadSession(SaveFileReader& reader, UserSession& s) {
    ValueReader r(reader);
    const int32_t version = r.Int();
    // Any other version ends the read with s unchanged. No exception is thrown, so LoadUserSession
    // goes on to install the empty session and returns true.
    if (version != SettingsFileVersion13 && version != SettingsFileVersion12) return;

    s.SetCurrentPracticePlanID(r.Text());
    s.SetCurrentTeamID(r.Text());
    s.SetPasswordMD5Hash(r.Text());
    // In version 13 the fourth text is the source, the fifth the external token and the sixth the
    // remember-me token. Version 12 lacks the first two, so its fourth text is already the
    // remember-me token and the source stays None.
    if (version == SettingsFileVersion13) {
        s.SetLastAuthenticationSource(AuthenticationAndLoginHelper::GetAuthenticationSource(r.Text()));
        s.SetRememberExternalAuthenticationToken(r.Text());
    }
    s.SetRememberMeAuthenticationToken(r.Text());
    r.Text();  // the old remembered-password slot is read and dropped
    s.SetRememberMeUsername(r.Text());
    s.SetUsernameMD5Hash(r.Text());

    CP::AuthenticationPackage& authentication = s.GetAuthenticationPackage();
    authentication.mConfigurationID = r.Text();
    authentication.mLanguageCode = r.Text();
    authentication.mUserID = r.Text();

    CP::ConfigurationPackage& c = s.GetConfigurationPackage();
    for (std::string* text :
         {&c.mName, &c.mVersion, &c.mClubName, &c.mClubImageAssetID, &c.mClubImageAssetFileName,
          &c.mClubImageAssetFormat, &c.mClubImageAssetName, &c.mClubImageAssetServerLocation,
          &c.mClubImageAssetVersion, &c.mCurrentVersionMajor, &c.mCurrentVersionMinor,
          &c.mCurrentVersionMessage, &c.mForceUpgradeVersionMajor, &c.mForceUpgradeVersionMinor,
          &c.mForceUpgradeMessage}) {
        *text = r.Text();
    }

    CP::UserProfilePackage& profile = s.GetUserProfile();
    profile.mFirstName = r.Text();
    profile.mLastName = r.Text();
    // Counts are not capped on reading; a hostile count ends at the file's last value.
    const int32_t teamIDs = r.Int();
    for (int32_t i = 0; i < teamIDs; ++i) profile.mTeamIDs.push_back(r.Text());
    profile.mUserID = r.Text();
    profile.mUsername = r.Text();

    const int32_t teams = r.Int();
    for (int32_t i = 0; i < teams; ++i) {
        CP::TeamProfilePackage team;
        ReadTeam(r, team);
        // Passing true lets a later record replace an earlier one with the same mTeamID: two
        // records with identifier 5 leave one team holding the second one's values. A record with
        // a blank identifier is read, which keeps the position in the file right, but not added.
        s.AddTeam(&team, true);
    }
    const int32_t plans = r.Int();
    for (int32_t i = 0; i < plans; ++i) {
        CP::PracticePlanProfilePackage plan;
        ReadPlan(r, plan);
        s.AddPracticePlan(&plan, true);
    }
}

void UserState::SaveUserSession() {
    const LocalSaveFile file = SessionFile();
    // The local pointer keeps this session and its mutex alive for the whole save. Holding the
    // lock makes ResetSavedSession and LoadUserSession on another thread wait before they replace
    // the session being written.
    SessionPtr saved = mSavedSession;
    std::lock_guard lock(saved->GetLock());
    SaveFileWriter writer(file.mOptions);
    WriteSession(writer, *saved);
    // The result of Save is the only one examined. A failure is logged and not returned, so
    // callers cannot tell that the file was not written.
    if (writer.Save(file.mPath) != storage::SaveFileResult::Ok) {
        Log::Error(Format("UserState.SaveUserSession.2: Writer write error [{0}]", writer.ErrorText()));
    }
}

bool UserState::LoadUserSession() {
    const LocalSaveFile file = SessionFile();
    if (!storage::SaveFile::Exists(file.mPath)) {
        Log::Warning("UserState.LoadUserSession.3: File does not exist");
        return false;
    }
    SaveFileReader reader(file.mOptions);
    if (reader.Open(file.mPath) != storage::SaveFileResult::Ok) {
        Log::Error(Format("UserState.LoadUserSession.1: Reader create error [{0}]", reader.ErrorText()));
        return false;
    }
    // Reading fills a separate session, so a file that breaks off halfway leaves mSavedSession as
    // it was, not half replaced.
    auto loaded = std::make_shared<UserSession>();
    try {
        ReadSession(reader, *loaded);
    } catch (const std::exception& e) {
        Log::Error(Format("UserState.LoadUserSession.2: Reader read error [{0}]", e.what()));
        return false;
    }
    // The swap comes only after a complete read. A pointer to the saved session taken earlier goes
    // on showing the previous values, so it has to be fetched again after a load.
    SessionPtr old = mSavedSession;
    std::lock_guard lock(old->GetLock());
    mSavedSession = std::move(loaded);
    return true;
}

}  // namespace kelv
