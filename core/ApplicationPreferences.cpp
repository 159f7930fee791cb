/*
 * Moves the user's preferences between the members of this class and the state store. A single
 * table pairs each store key with a kind, a pointer to the member and a default, and both loading
 * and saving walk it row by row. Loading happens in Awake, after the store has been asked to load
 * its state, and saving happens when the application quits. One row, the supercede flag, has no
 * member pointer and gets its own handling after the load loop, where it can switch two of the
 * remember flags on.
 */
#include "core/ApplicationPreferences.h"

#include "core/StateManagerIO.h"

namespace kelv {

// One row of the preference table. The kind decides which of the three member pointers and which
// default are used, and the pointers that do not belong to it are null. Kind and pointer must
// agree, because applying a null member pointer is undefined behaviour.
struct ApplicationPreferences::PreferenceEntry {
    // Float01 is a float that is limited to 0 to 1 on loading. Supercede stands for the single
    // flag that both loops treat by name instead of through a pointer.
    enum class Kind { Bool, Float01, Color, Supercede };
    Kind kind;
    // A view, not a copy: the text behind it has to live as long as the static table does.
    std::string_view key;
    // Pointers to members name a field of the class and not of one object. That lets a static
    // table serve the instance, which applies them with this->*.
    bool ApplicationPreferences::*boolMember;
    float ApplicationPreferences::*floatMember;
    Color ApplicationPreferences::*colorMember;
    // The defaults matter only on loading. Rows fill the ones they do not use with false, 0.f or
    // an empty Color.
    bool boolDefault;
    float floatDefault;
    Color colorDefault;
};

// Every stored preference with its default, in the order of the state store's keys.
const ApplicationPreferences::PreferenceEntry* ApplicationPreferences::Table(size_t& count) {
    using P = ApplicationPreferences;
    using Kind = PreferenceEntry::Kind;
    // The rows are filled by position, so the fields must be given in the order in which the
    // struct declares them. A new preference needs one row here, and loading and saving then both
    // cover it. The table is built on the first call and shared afterwards.
    static const PreferenceEntry table[] = {
        {Kind::Bool,
         AllBallRoutesActiveKey,
         &P::mAllBallRoutesActive,
         nullptr,
         nullptr,
         ApplicationConstants::AllBallRoutesDefaultActive,
         0.f,
         {}},
        {Kind::Color, AllBallRoutesColorKey, nullptr, nullptr, &P::mAllBallRoutesColor, false, 0.f,
         ApplicationConstants::AllBallRoutesDefaultColor},
        {Kind::Bool,
         AllBallTrailsActiveKey,
         &P::mAllBallTrailsActive,
         nullptr,
         nullptr,
         ApplicationConstants::AllBallTrailsDefaultActive,
         0.f,
         {}},
        {Kind::Color, AllBallTrailsColorKey, nullptr, nullptr, &P::mAllBallTrailsColor, false, 0.f,
         ApplicationConstants::AllBallTrailsDefaultColor},
        {Kind::Bool,
         AllPlayerRoutesActiveKey,
         &P::mAllPlayerRoutesActive,
         nullptr,
         nullptr,
         ApplicationConstants::AllPlayerRoutesDefaultActive,
         0.f,
         {}},
        {Kind::Color, AllPlayerRoutesColorKey, nullptr, nullptr, &P::mAllPlayerRoutesColor, false, 0.f,
         ApplicationConstants::AllPlayerRoutesDefaultColor},
        {Kind::Bool,
         AllPlayerTrailsActiveKey,
         &P::mAllPlayerTrailsActive,
         nullptr,
         nullptr,
         ApplicationConstants::AllPlayerTrailsDefaultActive,
         0.f,
         {}},
        {Kind::Color, AllPlayerTrailsColorKey, nullptr, nullptr, &P::mAllPlayerTrailsColor, false, 0.f,
         ApplicationConstants::AllPlayerTrailsDefaultColor},
        {Kind::Bool,
         FeaturedBallsActiveKey,
         &P::mFeaturedBallsActive,
         nullptr,
         nullptr,
         ApplicationConstants::FeaturedBallsDefaultActive,
         0.f,
         {}},
        {Kind::Color, FeaturedBallsColorKey, nullptr, nullptr, &P::mFeaturedBallsColor, false, 0.f,
         ApplicationConstants::FeaturedBallsDefaultColor},
        {Kind::Bool,
         FeaturedBallRoutesActiveKey,
         &P::mFeaturedBallRoutesActive,
         nullptr,
         nullptr,
         ApplicationConstants::FeaturedBallRoutesDefaultActive,
         0.f,
         {}},
        {Kind::Color, FeaturedBallRoutesColorKey, nullptr, nullptr, &P::mFeaturedBallRoutesColor, false, 0.f,
         ApplicationConstants::FeaturedBallRoutesDefaultColor},
        {Kind::Bool,
         FeaturedBallTrailsActiveKey,
         &P::mFeaturedBallTrailsActive,
         nullptr,
         nullptr,
         ApplicationConstants::FeaturedBallTrailsDefaultActive,
         0.f,
         {}},
        {Kind::Color, FeaturedBallTrailsColorKey, nullptr, nullptr, &P::mFeaturedBallTrailsColor, false, 0.f,
         ApplicationConstants::FeaturedBallTrailsDefaultColor},
        {Kind::Bool,
         FeaturedPlayersActiveKey,
         &P::mFeaturedPlayersActive,
         nullptr,
         nullptr,
         ApplicationConstants::FeaturedPlayersDefaultActive,
         0.f,
         {}},
        {Kind::Color, FeaturedPlayersColorKey, nullptr, nullptr, &P::mFeaturedPlayersColor, false, 0.f,
         ApplicationConstants::FeaturedPlayersDefaultColor},
        {Kind::Bool,
         FeaturedPlayerRoutesActiveKey,
         &P::mFeaturedPlayerRoutesActive,
         nullptr,
         nullptr,
         ApplicationConstants::FeaturedPlayerRoutesDefaultActive,
         0.f,
         {}},
        {Kind::Color, FeaturedPlayerRoutesColorKey, nullptr, nullptr, &P::mFeaturedPlayerRoutesColor, false,
         0.f, ApplicationConstants::FeaturedPlayerRoutesDefaultColor},
        {Kind::Bool,
         FeaturedPlayerTrailsActiveKey,
         &P::mFeaturedPlayerTrailsActive,
         nullptr,
         nullptr,
         ApplicationConstants::FeaturedPlayerTrailsDefaultActive,
         0.f,
         {}},
        {Kind::Color, FeaturedPlayerTrailsColorKey, nullptr, nullptr, &P::mFeaturedPlayerTrailsColor, false,
         0.f, ApplicationConstants::FeaturedPlayerTrailsDefaultColor},
        {Kind::Float01,
         PlaybookControlBarNormalizedTransparencyKey,
         nullptr,
         &P::mPlaybookControlsNormalizedTransparency,
         nullptr,
         false,
         ApplicationConstants::PlaybookControlsNormalizedTransparencyDefault,
         {}},
        {Kind::Float01,
         PlaybookTranslationalNormalizedSensitivityKey,
         nullptr,
         &P::mPlaybookTranslationalNormalizedSensitivity,
         nullptr,
         false,
         ApplicationConstants::PlaybookTranslationalNormalizedSensitivityDefault,
         {}},
        {Kind::Float01,
         PlaybookRotationalNormalizedSensitivityKey,
         nullptr,
         &P::mPlaybookRotationalNormalizedSensitivity,
         nullptr,
         false,
         ApplicationConstants::PlaybookRotationalNormalizedSensitivityDefault,
         {}},
        {Kind::Float01,
         PlaybookZoomNormalizedSensitivityKey,
         nullptr,
         &P::mPlaybookZoomNormalizedSensitivity,
         nullptr,
         false,
         ApplicationConstants::PlaybookZoomNormalizedSensitivityDefault,
         {}},
        {Kind::Bool,
         PlaybookMuteOnKey,
         &P::mPlaybookMuteOn,
         nullptr,
         nullptr,
         ApplicationConstants::PlaybookMuteOnDefault,
         0.f,
         {}},
        {Kind::Float01,
         PlaybookVolumeNormalizedLevelKey,
         nullptr,
         &P::mPlaybookVolumeNormalizedLevel,
         nullptr,
         false,
         ApplicationConstants::PlaybookVolumeNormalizedLevelDefault,
         {}},
        {Kind::Float01,
         PlaybookZoomNormalizedFOVKey,
         nullptr,
         &P::mPlaybookZoomNormalizedFOV,
         nullptr,
         false,
         ApplicationConstants::PlaybookZoomNormalizedFOVDefault,
         {}},
        {Kind::Bool,
         RememberAuthenticationTokenBetweenSessionsKey,
         &P::mRememberAuthenticationTokenBetweenSessions,
         nullptr,
         nullptr,
         ApplicationConstants::RememberAuthenticationTokenBetweenSessionsDefault,
         0.f,
         {}},
        {Kind::Bool,
         RememberExternalAuthenticationBetweenSessionsKey,
         &P::mRememberExternalAuthenticationTokenBetweenSessions,
         nullptr,
         nullptr,
         ApplicationConstants::RememberExternalAuthenticationTokenBetweenSessionsDefault,
         0.f,
         {}},
        {Kind::Bool,
         RememberPasswordBetweenSessionsKey,
         &P::mRememberPasswordBetweenSessions,
         nullptr,
         nullptr,
         ApplicationConstants::RememberPasswordBetweenSessionsDefault,
         0.f,
         {}},
        {Kind::Bool,
         RememberUsernameBetweenSessionsKey,
         &P::mRememberUsernameBetweenSessions,
         nullptr,
         nullptr,
         ApplicationConstants::RememberUsernameBetweenSessionsDefault,
         0.f,
         {}},
        {Kind::Float01,
         StorageMemoryNormalizedSizeKey,
         nullptr,
         &P::mStorageMemoryNormalizedSize,
         nullptr,
         false,
         ApplicationConstants::StorageMemoryNormalizedSizeDefault,
         {}},
        {Kind::Supercede, SupercedeStoredValuesVersion01, nullptr, nullptr, nullptr, true, 0.f, {}},
        {Kind::Float01,
         TechniqueControlBarNormalizedTransparencyKey,
         nullptr,
         &P::mTechniqueControlBarNormalizedTransparency,
         nullptr,
         false,
         ApplicationConstants::TechniqueControlBarNormalizedTransparencyDefault,
         {}},
        {Kind::Float01,
         TechniqueTranslationalNormalizedSensitivityKey,
         nullptr,
         &P::mTechniqueTranslationalNormalizedSensitivity,
         nullptr,
         false,
         ApplicationConstants::TechniqueTranslationalNormalizedSensitivityDefault,
         {}},
        {Kind::Float01,
         TechniqueRotationalNormalizedSensitivityKey,
         nullptr,
         &P::mTechniqueRotationalNormalizedSensitivity,
         nullptr,
         false,
         ApplicationConstants::TechniqueRotationalNormalizedSensitivityDefault,
         {}},
        {Kind::Float01,
         TechniqueZoomNormalizedSensitivityKey,
         nullptr,
         &P::mTechniqueZoomNormalizedSensitivity,
         nullptr,
         false,
         ApplicationConstants::TechniqueZoomNormalizedSensitivityDefault,
         {}},
        {Kind::Bool,
         TechniqueMuteOnKey,
         &P::mTechniqueMuteOn,
         nullptr,
         nullptr,
         ApplicationConstants::TechniqueMuteOnDefault,
         0.f,
         {}},
        {Kind::Float01,
         TechniqueVolumeNormalizedLevelKey,
         nullptr,
         &P::mTechniqueVolumeNormalizedLevel,
         nullptr,
         false,
         ApplicationConstants::TechniqueVolumeNormalizedLevelDefault,
         {}},
        {Kind::Float01,
         TechniqueZoomNormalizedFOVKey,
         nullptr,
         &P::mTechniqueZoomNormalizedFOV,
         nullptr,
         false,
         ApplicationConstants::TechniqueZoomNormalizedFOVDefault,
         {}},
        {Kind::Bool,
         UseWebUIAsMobileUIWhenOnlineKey,
         &P::mUseWebUIAsManagementUIWhenOnline,
         nullptr,
         nullptr,
         ApplicationConstants::UseWebUIAsManagmentUIWhenOnlineDefault,
         0.f,
         {}},
    };
    // The returned pointer no longer carries the array's length, so the length goes out through
    // the parameter. It is taken from the array itself and follows each added or removed row.
    count = std::size(table);
    return table;
}

void ApplicationPreferences::Awake() {
    // Has to come before the load, which reads from the store. Asking here means that this object
    // does not rely on the start-up order, where StateManagerIO is at position 1 and this manager
    // at position 3.
    StateManagerIO::Instance().EnsureStateLoaded();
    LoadSavedStateFromStorage();
}

// Writes each row of the table, whether or not its value changed during the run.
void ApplicationPreferences::OnApplicationQuit() { SaveStateToStorage(); }

// Overwrites the member of each row, so changes that were not saved before a repeated call are
// lost. The supercede check has to follow the loop, since the loop would otherwise undo the flags
// it forces on.
void ApplicationPreferences::LoadSavedStateFromStorage() {
    StateManagerIO& state = StateManagerIO::Instance();
    size_t count = 0;
    const PreferenceEntry* table = Table(count);
    for (size_t i = 0; i < count; ++i) {
        const PreferenceEntry& entry = table[i];
        switch (entry.kind) {
            case PreferenceEntry::Kind::Bool:
                // The row's default goes along with the key as the fallback value. For a Bool row
                // only boolMember is set, so this is the one pointer that may be applied here.
                this->*entry.boolMember = state.GetBool(entry.key, entry.boolDefault);
                break;
            case PreferenceEntry::Kind::Float01:
                // Limited after reading, so a stored value outside the range cannot reach the
                // member: 1.7 becomes 1, -0.2 becomes 0 and 0.4 stays 0.4.
                this->*entry.floatMember = Clamp01(state.GetFloat(entry.key, entry.floatDefault));
                break;
            // The braces give the local reference its own scope; without them the jump to the next
            // case label would cross its initialization, which does not compile.
            case PreferenceEntry::Kind::Color: {
                const Color& d = entry.colorDefault;
                // The default colour is handed over as four separate components, matching the way
                // SaveStateToStorage writes it.
                this->*entry.colorMember = state.GetColor(entry.key, d.r, d.g, d.b, d.a);
                break;
            }
            // Left out of the loop on purpose: its effect depends on the remember flags having
            // been loaded first, so it is read below.
            case PreferenceEntry::Kind::Supercede:
                break;
        }
    }
    // Once per installation (and again after a reset, which deletes the state file): the remember
    // flags start on. The cleared flag reaches the file with the next save.
    mSupercedeStoredValuesVersion01 = state.GetBool(SupercedeStoredValuesVersion01, true);
    // With no stored value the fallback true applies, both flags are forced on and the marker is
    // cleared. Once false has been saved, the next load skips this block and the user's own stored
    // choices for the two flags stand.
    if (mSupercedeStoredValuesVersion01) {
        // Only the authentication token and password flags are forced. The flags for the external
        // token and the username keep what the loop has just loaded.
        mRememberAuthenticationTokenBetweenSessions = true;
        mRememberPasswordBetweenSessions = true;
        // Cleared in memory at once, so after a load the member is false whichever way the check
        // went.
        mSupercedeStoredValuesVersion01 = false;
    }
}

// The mirror of LoadSavedStateFromStorage: the same table, keys and kinds, with the values going
// from the members to the store. The defaults play no part, so a preference that was never changed
// is written with the value it currently has.
void ApplicationPreferences::SaveStateToStorage() {
    StateManagerIO& state = StateManagerIO::Instance();
    size_t count = 0;
    const PreferenceEntry* table = Table(count);
    for (size_t i = 0; i < count; ++i) {
        const PreferenceEntry& entry = table[i];
        switch (entry.kind) {
            case PreferenceEntry::Kind::Bool:
                // The first save gives each preference its own entry in the store. A default
                // changed in the table later therefore does not replace a value already saved
                // there.
                state.SetBool(entry.key, this->*entry.boolMember);
                break;
            case PreferenceEntry::Kind::Float01:
                // Written as the member holds it; the limit of 0 to 1 is applied when the value is
                // read back.
                state.SetFloat(entry.key, this->*entry.floatMember);
                break;
            case PreferenceEntry::Kind::Color: {
                const Color& c = this->*entry.colorMember;
                // The components go out in the order r, g, b, a, the same order in which loading
                // passes its fallback.
                state.SetColor(entry.key, c.r, c.g, c.b, c.a);
                break;
            }
            case PreferenceEntry::Kind::Supercede:
                // The row has no member pointer, so the member is named directly. After a load it
                // is false, and writing that is what keeps the next run from forcing the remember
                // flags again.
                state.SetBool(entry.key, mSupercedeStoredValuesVersion01);
                break;
        }
    }
    // Called once, after the last row has been set, so that the whole set of preferences goes out
    // together and not one flush per value.
    state.Flush();
}

}  // namespace kelv
