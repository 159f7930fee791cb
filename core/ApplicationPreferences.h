/*
 * Holds user settings in memory as plain members, each starting from an application constant, and
 * hands them out through inline getters and setters. Screens write raw values through the setters,
 * with 0..1 floats passing through one clamp. Camera and control-bar code can read either the raw
 * value or a derived one computed on each call, so a change shows at the next read, even before it
 * is saved. Nothing here takes a lock or announces a change, so code that caches a value must read
 * it again. The load, save and lifecycle bodies are only declared here, and a small startup step
 * ties the class into initialization.
 */
#pragma once
// ApplicationPreferences: the user's preferences for the whole run (display features and their
// colours, camera sensitivities, control-bar transparencies, narration volume and mute, zoom, the
// sign-in remember flags, the storage size, the web management switch), kept in the state store
// (StateManagerIO) under fixed keys, plus two values that live only for the run.
//
// The values are read when the component is created; the state file is loaded first whenever that
// is, so the defaults never overwrite what a user saved. Setters change memory only: nothing
// reaches the file until SaveStateToStorage, which screens call after a change and the component
// calls itself when the app quits. Setters of the 0..1 values clamp.

#include "core/ApplicationConstants.h"
#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "platform/math/Math.h"

#include <string>
#include <string_view>

namespace kelv {

// The class passes itself to Singleton as the template argument, so shared access comes from that
// base. Adding a stored preference means adding a key and a member with a default, and raising
// StoredEntryCount by one, or by four for a colour.
class ApplicationPreferences : public Singleton<ApplicationPreferences> {
public:
    // ========================================================================================
    // [SECTION] Keys of the state store (a colour takes four entries: the key and "__RVal" ...)
    // ========================================================================================
    static constexpr std::string_view AllBallRoutesActiveKey = "AllBallRoutesActive";
    // A colour key is a prefix for its component entries, the red one being
    // "AllBallRoutesColor__RVal". The ten colours therefore take 40 entries, and the 31 other keys
    // take one each, which gives the 71 in StoredEntryCount.
    static constexpr std::string_view AllBallRoutesColorKey = "AllBallRoutesColor";
    // The text between the quotes is part of the saved format. If it is changed, an existing state
    // file no longer matches: the load treats the key as missing and adds it with the default, so
    // the user's saved choice is lost. The C++ constant name can change freely.
    static constexpr std::string_view AllBallTrailsActiveKey = "AllBallTrailsActive";
    static constexpr std::string_view AllBallTrailsColorKey = "AllBallTrailsColor";
    static constexpr std::string_view AllPlayerRoutesActiveKey = "AllPlayerRoutesActive";
    static constexpr std::string_view AllPlayerRoutesColorKey = "AllPlayerRoutesColor";
    static constexpr std::string_view AllPlayerTrailsActiveKey = "AllPlayerTrailsActive";
    static constexpr std::string_view AllPlayerTrailsColorKey = "AllPlayerTrailsColor";
    // The featured balls and players have their own switches and colours, separate from the "All"
    // set above, so the two groups are stored and changed independently.
    static constexpr std::string_view FeaturedBallsActiveKey = "FeaturedBallsActive";
    static constexpr std::string_view FeaturedBallsColorKey = "FeaturedBallsColor";
    static constexpr std::string_view FeaturedBallRoutesActiveKey = "FeaturedBallRoutesActive";
    static constexpr std::string_view FeaturedBallRoutesColorKey = "FeaturedBallRoutesColor";
    static constexpr std::string_view FeaturedBallTrailsActiveKey = "FeaturedBallTrailsActive";
    static constexpr std::string_view FeaturedBallTrailsColorKey = "FeaturedBallTrailsColor";
    static constexpr std::string_view FeaturedPlayersActiveKey = "FeaturedPlayersActive";
    static constexpr std::string_view FeaturedPlayersColorKey = "FeaturedPlayersColor";
    static constexpr std::string_view FeaturedPlayerRoutesActiveKey = "FeaturedPlayerRoutesActive";
    static constexpr std::string_view FeaturedPlayerRoutesColorKey = "FeaturedPlayerRoutesColor";
    static constexpr std::string_view FeaturedPlayerTrailsActiveKey = "FeaturedPlayerTrailsActive";
    static constexpr std::string_view FeaturedPlayerTrailsColorKey = "FeaturedPlayerTrailsColor";
    // The stored name says "ControlBar" while the accessors and the member say "Controls". They
    // mean the same preference, so search for both spellings when tracing it.
    static constexpr std::string_view PlaybookControlBarNormalizedTransparencyKey =
        "PlaybookControlBarNormalizedTransparency";
    static constexpr std::string_view PlaybookTranslationalNormalizedSensitivityKey =
        "PlaybookTranslationalNormalizedSensitivity";
    static constexpr std::string_view PlaybookRotationalNormalizedSensitivityKey =
        "PlaybookRotationalNormalizedSensitivity";
    static constexpr std::string_view PlaybookZoomNormalizedSensitivityKey =
        "PlaybookZoomNormalizedSensitivity";
    static constexpr std::string_view PlaybookMuteOnKey = "PlaybookMuteOn";
    static constexpr std::string_view PlaybookVolumeNormalizedLevelKey = "PlaybookVolumeNormalizedLevel";
    static constexpr std::string_view PlaybookZoomNormalizedFOVKey = "PlaybookZoomNormalizedFOV";
    // The four remember keys store on/off choices only. No token, password or user name is kept
    // under them.
    static constexpr std::string_view RememberAuthenticationTokenBetweenSessionsKey =
        "RememberAuthenticationTokenBetweenSessions";
    // The accessors for this preference have "Token" in their names, but the stored text does not.
    // Keep the text as it is, or the saved choice falls back to its default.
    static constexpr std::string_view RememberExternalAuthenticationBetweenSessionsKey =
        "RememberExternalAuthenticationBetweenSessions";
    static constexpr std::string_view RememberPasswordBetweenSessionsKey = "RememberPasswordBetweenSessions";
    static constexpr std::string_view RememberUsernameBetweenSessionsKey = "RememberUsernameBetweenSessions";
    static constexpr std::string_view StorageMemoryNormalizedSizeKey = "StorageMemoryNormalizedSize";
    // Names the entry for the flag behind the one-time rule in LoadSavedStateFromStorage. It is
    // the one key constant without the "Key" suffix, and it counts towards the 71 entries like the
    // rest.
    static constexpr std::string_view SupercedeStoredValuesVersion01 = "SupercedeStoredValuesVersion01";
    // From here the technique keys mirror the seven playbook ones. The two sets share nothing, so
    // changing the playbook zoom sensitivity leaves the technique one alone.
    static constexpr std::string_view TechniqueControlBarNormalizedTransparencyKey =
        "TechniqueControlBarNormalizedTransparency";
    static constexpr std::string_view TechniqueTranslationalNormalizedSensitivityKey =
        "TechniqueTranslationalNormalizedSensitivity";
    static constexpr std::string_view TechniqueRotationalNormalizedSensitivityKey =
        "TechniqueRotationalNormalizedSensitivity";
    static constexpr std::string_view TechniqueZoomNormalizedSensitivityKey =
        "TechniqueZoomNormalizedSensitivity";
    static constexpr std::string_view TechniqueMuteOnKey = "TechniqueMuteOn";
    static constexpr std::string_view TechniqueVolumeNormalizedLevelKey = "TechniqueVolumeNormalizedLevel";
    static constexpr std::string_view TechniqueZoomNormalizedFOVKey = "TechniqueZoomNormalizedFOV";
    // The text says "MobileUI", but the preference is the one read through
    // GetUseWebUIAsManagementUIWhenOnline. The similar login switch has no key because it is not
    // stored.
    static constexpr std::string_view UseWebUIAsMobileUIWhenOnlineKey = "UseWebUIAsMobileUIWhenOnline";

    // How many state-store entries the preferences write (colours count four).
    static constexpr int StoredEntryCount = 71;

    // ========================================================================================
    // [SECTION] Stored preferences
    // ========================================================================================
    bool GetAllBallRoutesActive() const { return mAllBallRoutesActive; }
    // Changes only the switch. The matching colour stays as it was, so turning the feature off and
    // on again brings back the colour the user picked. The other active/colour pairs work the same
    // way.
    void SetAllBallRoutesActive(bool value) { mAllBallRoutesActive = value; }
    // Returns a reference to the live member, not a snapshot. A later SetAllBallRoutesColor shows
    // through a reference that is still held, so copy the Color if the old value is needed, for
    // example to undo an edit.
    const Color& GetAllBallRoutesColor() const { return mAllBallRoutesColor; }
    // The colour is taken as given; unlike the 0..1 floats, its components are not clamped here.
    void SetAllBallRoutesColor(const Color& value) { mAllBallRoutesColor = value; }
    bool GetAllBallTrailsActive() const { return mAllBallTrailsActive; }
    void SetAllBallTrailsActive(bool value) { mAllBallTrailsActive = value; }
    const Color& GetAllBallTrailsColor() const { return mAllBallTrailsColor; }
    void SetAllBallTrailsColor(const Color& value) { mAllBallTrailsColor = value; }
    bool GetAllPlayerRoutesActive() const { return mAllPlayerRoutesActive; }
    void SetAllPlayerRoutesActive(bool value) { mAllPlayerRoutesActive = value; }
    const Color& GetAllPlayerRoutesColor() const { return mAllPlayerRoutesColor; }
    void SetAllPlayerRoutesColor(const Color& value) { mAllPlayerRoutesColor = value; }
    bool GetAllPlayerTrailsActive() const { return mAllPlayerTrailsActive; }
    void SetAllPlayerTrailsActive(bool value) { mAllPlayerTrailsActive = value; }
    const Color& GetAllPlayerTrailsColor() const { return mAllPlayerTrailsColor; }
    void SetAllPlayerTrailsColor(const Color& value) { mAllPlayerTrailsColor = value; }
    bool GetFeaturedBallsActive() const { return mFeaturedBallsActive; }
    void SetFeaturedBallsActive(bool value) { mFeaturedBallsActive = value; }
    const Color& GetFeaturedBallsColor() const { return mFeaturedBallsColor; }
    void SetFeaturedBallsColor(const Color& value) { mFeaturedBallsColor = value; }
    bool GetFeaturedBallRoutesActive() const { return mFeaturedBallRoutesActive; }
    void SetFeaturedBallRoutesActive(bool value) { mFeaturedBallRoutesActive = value; }
    const Color& GetFeaturedBallRoutesColor() const { return mFeaturedBallRoutesColor; }
    void SetFeaturedBallRoutesColor(const Color& value) { mFeaturedBallRoutesColor = value; }
    bool GetFeaturedBallTrailsActive() const { return mFeaturedBallTrailsActive; }
    void SetFeaturedBallTrailsActive(bool value) { mFeaturedBallTrailsActive = value; }
    const Color& GetFeaturedBallTrailsColor() const { return mFeaturedBallTrailsColor; }
    void SetFeaturedBallTrailsColor(const Color& value) { mFeaturedBallTrailsColor = value; }
    bool GetFeaturedPlayersActive() const { return mFeaturedPlayersActive; }
    void SetFeaturedPlayersActive(bool value) { mFeaturedPlayersActive = value; }
    const Color& GetFeaturedPlayersColor() const { return mFeaturedPlayersColor; }
    void SetFeaturedPlayersColor(const Color& value) { mFeaturedPlayersColor = value; }
    bool GetFeaturedPlayerRoutesActive() const { return mFeaturedPlayerRoutesActive; }
    void SetFeaturedPlayerRoutesActive(bool value) { mFeaturedPlayerRoutesActive = value; }
    const Color& GetFeaturedPlayerRoutesColor() const { return mFeaturedPlayerRoutesColor; }
    void SetFeaturedPlayerRoutesColor(const Color& value) { mFeaturedPlayerRoutesColor = value; }
    bool GetFeaturedPlayerTrailsActive() const { return mFeaturedPlayerTrailsActive; }
    void SetFeaturedPlayerTrailsActive(bool value) { mFeaturedPlayerTrailsActive = value; }
    const Color& GetFeaturedPlayerTrailsColor() const { return mFeaturedPlayerTrailsColor; }
    void SetFeaturedPlayerTrailsColor(const Color& value) { mFeaturedPlayerTrailsColor = value; }
    float GetPlaybookControlsNormalizedTransparency() const {
        return mPlaybookControlsNormalizedTransparency;
    }
    void SetPlaybookControlsNormalizedTransparency(float value) {
        // Clamping on the way in means 1.4 is kept as 1 and -0.2 as 0.
        // GetPlaybookControlsTransparencyValue relies on this to stay between 0.3 and 1.
        mPlaybookControlsNormalizedTransparency = Clamp01(value);
    }
    float GetPlaybookTranslationalNormalizedSensitivity() const {
        return mPlaybookTranslationalNormalizedSensitivity;
    }
    void SetPlaybookTranslationalNormalizedSensitivity(float value) {
        // Keeps the raw slider position, not the multiplier. Storing 0.25 here makes
        // GetPlaybookTranslationalSensitivityFactor return about 0.325, so a settings screen
        // should show the normalized getter and camera code should use the factor.
        mPlaybookTranslationalNormalizedSensitivity = Clamp01(value);
    }
    float GetPlaybookRotationalNormalizedSensitivity() const {
        return mPlaybookRotationalNormalizedSensitivity;
    }
    void SetPlaybookRotationalNormalizedSensitivity(float value) {
        mPlaybookRotationalNormalizedSensitivity = Clamp01(value);
    }
    float GetPlaybookZoomNormalizedSensitivity() const { return mPlaybookZoomNormalizedSensitivity; }
    void SetPlaybookZoomNormalizedSensitivity(float value) {
        mPlaybookZoomNormalizedSensitivity = Clamp01(value);
    }
    bool GetPlaybookMuteOn() const { return mPlaybookMuteOn; }
    // Mute is separate from the volume level: setting it does not touch the level, so unmuting
    // returns to the earlier volume. GetPlaybookVolumeNormalizedLevel also ignores mute, so a
    // player has to check both.
    void SetPlaybookMuteOn(bool value) { mPlaybookMuteOn = value; }
    float GetPlaybookVolumeNormalizedLevel() const { return mPlaybookVolumeNormalizedLevel; }
    void SetPlaybookVolumeNormalizedLevel(float value) { mPlaybookVolumeNormalizedLevel = Clamp01(value); }
    float GetPlaybookZoomNormalizedFOV() const { return mPlaybookZoomNormalizedFOV; }
    // The value is a 0..1 position in a zoom range, not an angle. No conversion to degrees happens
    // in this class, so the reader has to map it to its own limits.
    void SetPlaybookZoomNormalizedFOV(float value) { mPlaybookZoomNormalizedFOV = Clamp01(value); }
    bool GetRememberAuthenticationTokenBetweenSessions() const {
        return mRememberAuthenticationTokenBetweenSessions;
    }
    void SetRememberAuthenticationTokenBetweenSessions(bool value) {
        // Only the flag changes. Turning it off does not erase credentials already kept elsewhere,
        // so the caller must handle that itself. The other three remember setters are just as
        // plain.
        mRememberAuthenticationTokenBetweenSessions = value;
    }
    bool GetRememberExternalAuthenticationTokenBetweenSessions() const {
        return mRememberExternalAuthenticationTokenBetweenSessions;
    }
    void SetRememberExternalAuthenticationTokenBetweenSessions(bool value) {
        mRememberExternalAuthenticationTokenBetweenSessions = value;
    }
    bool GetRememberPasswordBetweenSessions() const { return mRememberPasswordBetweenSessions; }
    void SetRememberPasswordBetweenSessions(bool value) { mRememberPasswordBetweenSessions = value; }
    bool GetRememberUsernameBetweenSessions() const { return mRememberUsernameBetweenSessions; }
    void SetRememberUsernameBetweenSessions(bool value) { mRememberUsernameBetweenSessions = value; }
    float GetStorageMemoryNormalizedSize() const { return mStorageMemoryNormalizedSize; }
    // A fraction of some maximum, not a number of bytes. The code that applies the limit does the
    // scaling.
    void SetStorageMemoryNormalizedSize(float value) { mStorageMemoryNormalizedSize = Clamp01(value); }
    float GetTechniqueControlBarNormalizedTransparency() const {
        // Returns the raw 0..1 value. The 0.3 floor is applied only for the playbook bar, in
        // GetPlaybookControlsTransparencyValue, so the same slider position gives different
        // numbers for the two bars when read through these getters.
        return mTechniqueControlBarNormalizedTransparency;
    }
    void SetTechniqueControlBarNormalizedTransparency(float value) {
        mTechniqueControlBarNormalizedTransparency = Clamp01(value);
    }
    float GetTechniqueTranslationalNormalizedSensitivity() const {
        return mTechniqueTranslationalNormalizedSensitivity;
    }
    void SetTechniqueTranslationalNormalizedSensitivity(float value) {
        mTechniqueTranslationalNormalizedSensitivity = Clamp01(value);
    }
    float GetTechniqueRotationalNormalizedSensitivity() const {
        return mTechniqueRotationalNormalizedSensitivity;
    }
    void SetTechniqueRotationalNormalizedSensitivity(float value) {
        mTechniqueRotationalNormalizedSensitivity = Clamp01(value);
    }
    float GetTechniqueZoomNormalizedSensitivity() const { return mTechniqueZoomNormalizedSensitivity; }
    void SetTechniqueZoomNormalizedSensitivity(float value) {
        mTechniqueZoomNormalizedSensitivity = Clamp01(value);
    }
    bool GetTechniqueMuteOn() const { return mTechniqueMuteOn; }
    void SetTechniqueMuteOn(bool value) { mTechniqueMuteOn = value; }
    float GetTechniqueVolumeNormalizedLevel() const { return mTechniqueVolumeNormalizedLevel; }
    void SetTechniqueVolumeNormalizedLevel(float value) { mTechniqueVolumeNormalizedLevel = Clamp01(value); }
    float GetTechniqueZoomNormalizedFOV() const { return mTechniqueZoomNormalizedFOV; }
    void SetTechniqueZoomNormalizedFOV(float value) { mTechniqueZoomNormalizedFOV = Clamp01(value); }
    bool GetUseWebUIAsManagementUIWhenOnline() const { return mUseWebUIAsManagementUIWhenOnline; }
    // Stored, unlike the similarly named login switch in the next section, so this choice survives
    // a restart once it has been saved.
    void SetUseWebUIAsManagementUIWhenOnline(bool value) { mUseWebUIAsManagementUIWhenOnline = value; }

    // ========================================================================================
    // [SECTION] Values for the run only (never stored)
    // ========================================================================================
    bool GetUseWebUIAsLoginUIWhenOnline() const { return mUseWebUIAsLoginUIWhenOnline; }
    // A change lasts until the process ends. The next run starts again from the constant in
    // ApplicationConstants, whatever was set here.
    void SetUseWebUIAsLoginUIWhenOnline(bool value) { mUseWebUIAsLoginUIWhenOnline = value; }
    const std::string& GetExternalLoginWebsiteURL() const { return mExternalLoginWebsiteURL; }
    // Takes the string by value and moves it into the member, so a caller passing a temporary
    // avoids a copy. The text is not checked, and an empty string is accepted, which is also the
    // state before the first call.
    void SetExternalLoginWebsiteURL(std::string value) { mExternalLoginWebsiteURL = std::move(value); }

    // ========================================================================================
    // [SECTION] Derived values
    // ========================================================================================
    float GetPlaybookControlsTransparencyValue() const {
        // Squeezes 0..1 into 0.3..1: 0 gives 0.3, 0.5 gives 0.65 and 1 gives 1. The result
        // therefore does not reach 0 even with the slider at its lowest end.
        return mPlaybookControlsNormalizedTransparency * 0.7f + 0.3f;
    }
    float GetPlaybookTranslationalSensitivityFactor() const {
        // The sensitivity getters in this section share Factor, so equal slider positions give
        // equal multipliers for moving, rotating and zooming. Any difference in feel between them
        // must come from the code that applies the factor.
        return Factor(mPlaybookTranslationalNormalizedSensitivity);
    }
    float GetPlaybookRotationalSensitivityFactor() const {
        return Factor(mPlaybookRotationalNormalizedSensitivity);
    }
    float GetPlaybookZoomSensitivityFactor() const { return Factor(mPlaybookZoomNormalizedSensitivity); }
    float GetTechniqueTranslationalSensitivityFactor() const {
        return Factor(mTechniqueTranslationalNormalizedSensitivity);
    }
    float GetTechniqueRotationalSensitivityFactor() const {
        return Factor(mTechniqueRotationalNormalizedSensitivity);
    }
    float GetTechniqueZoomSensitivityFactor() const { return Factor(mTechniqueZoomNormalizedSensitivity); }

    // ========================================================================================
    // [SECTION] Storage
    // ========================================================================================
    // Reads every stored preference with its default (a missing key is added with it), clamps the
    // 0..1 values and applies the one-time rule of "SupercedeStoredValuesVersion01". Run when the
    // component is created and again after an application reset.
    void LoadSavedStateFromStorage();
    // Writes every stored preference into the state store and flushes the state file.
    void SaveStateToStorage();

    // There is no public setter, so outside code can read this flag but not change it.
    bool GetSupercedeStoredValuesVersion01() const { return mSupercedeStoredValuesVersion01; }

protected:
    // By the time this override can run, the member initialisers below have finished, so the
    // preferences already hold their defaults before any stored value replaces them.
    void Awake() override;
    // Saves the preferences; the quitting flag stays down, so the preferences remain reachable
    // by other managers' quit handlers.
    void OnApplicationQuit() override;

private:
    // Declared but not defined here, so code including this header can pass pointers to it but
    // cannot create one or read its fields. As a nested type it may reach the private members of
    // the class.
    struct PreferenceEntry;
    // Returns the start of a run of entries and writes its length into count. The pointer carries
    // no size of its own, so loops must be bounded by count.
    static const PreferenceEntry* Table(size_t& count);

    // The order of the tests also settles NaN: both comparisons are false for it, so it becomes 0
    // instead of spreading into the derived values. Infinity becomes 1, and negative infinity 0.
    static float Clamp01(float value) { return value >= 1.f ? 1.f : (value >= 0.f ? value : 0.f); }
    // Maps 0..1 to 0.1..1: 0 gives 0.1, 0.5 gives 0.55 and 1 gives 1. The 0.1 floor matters
    // because a factor of 0 would stop the camera control from responding at all. Inputs must
    // already be clamped, since nothing is limited here.
    static float Factor(float normalized) { return normalized * 0.9f + 0.1f; }

    bool mAllBallRoutesActive = ApplicationConstants::AllBallRoutesDefaultActive;
    Color mAllBallRoutesColor = ApplicationConstants::AllBallRoutesDefaultColor;
    bool mAllBallTrailsActive = ApplicationConstants::AllBallTrailsDefaultActive;
    Color mAllBallTrailsColor = ApplicationConstants::AllBallTrailsDefaultColor;
    bool mAllPlayerRoutesActive = ApplicationConstants::AllPlayerRoutesDefaultActive;
    Color mAllPlayerRoutesColor = ApplicationConstants::AllPlayerRoutesDefaultColor;
    bool mAllPlayerTrailsActive = ApplicationConstants::AllPlayerTrailsDefaultActive;
    Color mAllPlayerTrailsColor = ApplicationConstants::AllPlayerTrailsDefaultColor;
    bool mFeaturedBallsActive = ApplicationConstants::FeaturedBallsDefaultActive;
    Color mFeaturedBallsColor = ApplicationConstants::FeaturedBallsDefaultColor;
    bool mFeaturedBallRoutesActive = ApplicationConstants::FeaturedBallRoutesDefaultActive;
    Color mFeaturedBallRoutesColor = ApplicationConstants::FeaturedBallRoutesDefaultColor;
    bool mFeaturedBallTrailsActive = ApplicationConstants::FeaturedBallTrailsDefaultActive;
    Color mFeaturedBallTrailsColor = ApplicationConstants::FeaturedBallTrailsDefaultColor;
    bool mFeaturedPlayersActive = ApplicationConstants::FeaturedPlayersDefaultActive;
    Color mFeaturedPlayersColor = ApplicationConstants::FeaturedPlayersDefaultColor;
    bool mFeaturedPlayerRoutesActive = ApplicationConstants::FeaturedPlayerRoutesDefaultActive;
    Color mFeaturedPlayerRoutesColor = ApplicationConstants::FeaturedPlayerRoutesDefaultColor;
    bool mFeaturedPlayerTrailsActive = ApplicationConstants::FeaturedPlayerTrailsDefaultActive;
    Color mFeaturedPlayerTrailsColor = ApplicationConstants::FeaturedPlayerTrailsDefaultColor;
    // Initialisers bypass Clamp01, so the constants behind the normalized members should
    // themselves lie in 0..1.
    float mPlaybookControlsNormalizedTransparency =
        ApplicationConstants::PlaybookControlsNormalizedTransparencyDefault;
    float mPlaybookTranslationalNormalizedSensitivity =
        ApplicationConstants::PlaybookTranslationalNormalizedSensitivityDefault;
    float mPlaybookRotationalNormalizedSensitivity =
        ApplicationConstants::PlaybookRotationalNormalizedSensitivityDefault;
    float mPlaybookZoomNormalizedSensitivity = ApplicationConstants::PlaybookZoomNormalizedSensitivityDefault;
    bool mPlaybookMuteOn = ApplicationConstants::PlaybookMuteOnDefault;
    float mPlaybookVolumeNormalizedLevel = ApplicationConstants::PlaybookVolumeNormalizedLevelDefault;
    float mPlaybookZoomNormalizedFOV = ApplicationConstants::PlaybookZoomNormalizedFOVDefault;
    bool mRememberAuthenticationTokenBetweenSessions =
        ApplicationConstants::RememberAuthenticationTokenBetweenSessionsDefault;
    bool mRememberExternalAuthenticationTokenBetweenSessions =
        ApplicationConstants::RememberExternalAuthenticationTokenBetweenSessionsDefault;
    bool mRememberPasswordBetweenSessions = ApplicationConstants::RememberPasswordBetweenSessionsDefault;
    bool mRememberUsernameBetweenSessions = ApplicationConstants::RememberUsernameBetweenSessionsDefault;
    float mStorageMemoryNormalizedSize = ApplicationConstants::StorageMemoryNormalizedSizeDefault;
    float mTechniqueControlBarNormalizedTransparency =
        ApplicationConstants::TechniqueControlBarNormalizedTransparencyDefault;
    float mTechniqueTranslationalNormalizedSensitivity =
        ApplicationConstants::TechniqueTranslationalNormalizedSensitivityDefault;
    float mTechniqueRotationalNormalizedSensitivity =
        ApplicationConstants::TechniqueRotationalNormalizedSensitivityDefault;
    float mTechniqueZoomNormalizedSensitivity =
        ApplicationConstants::TechniqueZoomNormalizedSensitivityDefault;
    bool mTechniqueMuteOn = ApplicationConstants::TechniqueMuteOnDefault;
    float mTechniqueVolumeNormalizedLevel = ApplicationConstants::TechniqueVolumeNormalizedLevelDefault;
    float mTechniqueZoomNormalizedFOV = ApplicationConstants::TechniqueZoomNormalizedFOVDefault;
    // The constant is spelled "Managment" in ApplicationConstants, so this reference must keep
    // that spelling to compile.
    bool mUseWebUIAsManagementUIWhenOnline = ApplicationConstants::UseWebUIAsManagmentUIWhenOnlineDefault;
    // The starting value is written here directly, not taken from ApplicationConstants like the
    // other stored members.
    bool mSupercedeStoredValuesVersion01 = true;

    // This member and the URL below are the two that are not stored, so they need no key and are
    // left out of StoredEntryCount.
    bool mUseWebUIAsLoginUIWhenOnline = ApplicationConstants::UseWebUIAsLoginUIWhenOnlineDefault;
    std::string mExternalLoginWebsiteURL;
};

// Adds no behaviour of its own. The template argument selects which singleton the shared step base
// works on.
class ApplicationPreferencesInitializationStep : public SingletonInitializationStep<ApplicationPreferences> {
public:
    // Takes no arguments, so the step can be created without any setup. The name and the enum
    // value identify this step to the base and should stay matched to this class when the block is
    // copied for another singleton.
    ApplicationPreferencesInitializationStep()
        : SingletonInitializationStep("ApplicationPreferencesInitializationStep",
                                      InitializationStepEnum::ApplicationPreferences) {}
};

}  // namespace kelv
