#pragma once
// UserState: the single manager of the user's sessions (kept across scene loads, start-up position
// 16). It holds the current session (the workflows write the server's replies into it, the screens
// read it) and the saved session (the one kept in the saved-session file), with the LoggedIn and
// WorkingOnline flags.
//
// The saved session is read from its file when the manager is created. A save is only flagged
// (SaveSavedSessionToStorage); the next per-frame update writes the file once, however often it was
// flagged, and a save still flagged when the app quits is written by the quit notification.
//
// Saved-session file (the save/load layer; QLMSUSession.qzv encrypted with the local-file password
// while local storage encryption is on, else QLMUSession.qzv). Version 13, in order: int32 version;
// texts: current plan, current team, password verifier, last source name, remembered external
// token, remembered own token, an always-empty text (the old remembered-password slot, ignored on
// read), remembered user name, user-name digest, the authentication record's configuration,
// language and user identifiers (never the token), the configuration record's 15 texts, the
// profile's first and last names; int32 + texts: the profile's team identifiers; texts: the
// profile's user identifier and user name; int32 + teams; int32 + practice plans (see
// UserState.cpp for each entry). Every count is capped at 1,000 when written. Version 12 is the
// same without the source name and the external token, and is still read.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "server/UserSession.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelv {

namespace storage {
class SaveFileReader;
class SaveFileWriter;
}  // namespace storage

class UserState : public Singleton<UserState> {
public:
    // ========================================================================================
    // [SECTION] Constants
    // ========================================================================================
    static constexpr int SettingsFileVersion12 = 12;
    static constexpr int SettingsFileVersion13 = 13;
    static constexpr int SettingsFileCurrentVersion = 13;
    static constexpr std::string_view InsecureUserSessionStorageName = "QLMUSession.qzv";
    static constexpr std::string_view SecureUserSessionStorageName = "QLMSUSession.qzv";

    using SessionPtr = std::shared_ptr<UserSession>;
    using Source = UserSession::AuthenticationSourceEnum;

    // ========================================================================================
    // [SECTION] Sessions and flags
    // ========================================================================================
    // Never null. A reset replaces the object: holders of the old one keep a valid, stale session.
    SessionPtr GetCurrentSession() const { return mCurrentSession; }
    SessionPtr GetSavedSession() const { return mSavedSession; }
    bool IsLoggedIn() const { return mLoggedIn; }
    void SetLoggedIn(bool loggedIn) { mLoggedIn = loggedIn; }
    // Selects network or offline workflows and gates the server requests and file downloads.
    bool IsWorkingOnline() const { return mWorkingOnline; }
    void SetWorkingOnline(bool workingOnline) { mWorkingOnline = workingOnline; }

    // The current session becomes a deep copy of the saved one (the same object, new contents).
    void SetCurrentSessionFromSavedSession();
    // The saved session becomes a deep copy of the current one.
    void SetSavedSessionFromCurrentSession();
    // Copies the last source (filtered), both remembered tokens and the remembered user name from
    // the saved session into the current one.
    void SetAuthenticationAndLoginFromSavedSession();
    // Replace that session by a new empty one, holding the old one's lock meanwhile.
    void ResetCurrentSession();
    void ResetSavedSession();
    // Signed out, working online, both sessions empty, the saved-session file deleted.
    void ResetAll();

    // ========================================================================================
    // [SECTION] Remembered sign-in values (written into both sessions)
    // ========================================================================================
    // The user name and its MD5 digest (an identifier, not a secret).
    void SetRememberMeUsername(std::string_view username);
    // Only a verifier of the password (PasswordVerifier) is kept. Costs one key derivation.
    void SetRememberMePassword(std::string_view password);
    void SetRememberMeAuthenticationToken(std::string_view token);
    void SetRememberExternalAuthenticationToken(std::string_view token);
    void SetLastAuthenticationSource(Source source);

    // From the saved session.
    Source GetLastAuthenticationSource() const;
    std::string GetRememberMeAuthenticationToken() const;
    std::string GetRememberExternalAuthenticationToken() const;
    std::string GetRememberMeUsername() const;

    // False when either text or either saved value is blank; else whether the user name's digest
    // equals the saved one and the password matches the saved verifier (or legacy digest).
    bool IsValidSavedUsernameAndPassword(std::string_view username, std::string_view password) const;

    // True when signed in; otherwise loads the main scene and returns false.
    bool HandleUserLoggedInStatus();

    void SetActiveSportFileNames(std::string_view gameFileName, std::string_view gameConfigurationFileName);
    void GetActiveSportFileNames(std::string& gameFileName, std::string& gameConfigurationFileName) const;

    // ========================================================================================
    // [SECTION] The saved-session file
    // ========================================================================================
    // Flags a write for the next per-frame update.
    void SaveSavedSessionToStorage() { mSaveSavedUserSessionOnNextUpdate = true; }
    bool IsSaveFlagged() const { return mSaveSavedUserSessionOnNextUpdate; }
    // Reads the file again into the saved session; false when no file was read.
    bool LoadSavedSessionFromStorage() { return LoadUserSession(); }

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    void SaveUserSession();
    bool LoadUserSession();
    static void WriteSession(storage::SaveFileWriter& writer, const UserSession& session);
    static void ReadSession(storage::SaveFileReader& reader, UserSession& session);
    template <class F>
    void ForBothSessions(F&& f);

    SessionPtr mCurrentSession = std::make_shared<UserSession>();
    SessionPtr mSavedSession = std::make_shared<UserSession>();
    bool mLoggedIn = false;
    bool mWorkingOnline = true;
    bool mSaveSavedUserSessionOnNextUpdate = false;
    std::string mGameFileName;
    std::string mGameConfigurationFileName;
};

class UserStateInitializationStep : public SingletonInitializationStep<UserState> {
public:
    UserStateInitializationStep()
        : SingletonInitializationStep("UserStateInitializationStep", InitializationStepEnum::UserState) {}
};

}  // namespace kelv
