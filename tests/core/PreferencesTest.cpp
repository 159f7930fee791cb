/*
 * Checks how the preferences start, load, clamp and save, using real state files in a temporary
 * data folder. A test either prepares a file with WriteStateFile and then asks for the
 * preferences, or changes them and looks at what a save or a restart leaves behind. The order
 * matters: the file has to be written before the first Instance() call of a run, since the
 * preferences take their values from it. Separate StateManagerIO objects write and read the file,
 * apart from the shared instance that the last test also examines.
 */
#include "core/ApplicationPreferences.h"
#include "core/StateManagerIO.h"
#include "platform/scene/Engine.h"
#include "tests/core/PersistenceTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace kelv {
namespace {

using testing_support::PersistenceEnvironment;

class PreferencesTest : public ::testing::Test {
protected:
    // Ends the current run the way the app does (its quit sequence, in which the preferences save
    // themselves) and starts the next.
    void Restart() {
        mEngine->RequestQuit();
        while (mEngine->Step(0.25f)) {
        }
        // The old engine is destroyed before the new one is built. Assigning make_unique directly
        // would construct the second while the first still existed.
        mEngine.reset();
        mEngine = std::make_unique<Engine>();
    }

    // A state file as an earlier run would have left it (replacing the whole file).
    void WriteStateFile(const std::vector<std::pair<std::string, bool>>& booleans,
                        const std::vector<std::pair<std::string, float>>& floats = {}) {
        // A local object that starts without entries, so the flushed file holds just the keys
        // given here.
        StateManagerIO state;
        state.EnableEncryption(true);
        for (const auto& [key, value] : booleans) state.SetBool(key, value);
        for (const auto& [key, value] : floats) state.SetFloat(key, value);
        state.Flush();
    }

    // Declared before the engine, so it is built first and destroyed last: the folders and
    // settings are in place for as long as an engine exists.
    PersistenceEnvironment mEnvironment;
    std::unique_ptr<Engine> mEngine = std::make_unique<Engine>();
};

TEST_F(PreferencesTest, AFreshInstallationHasTheDefaultsAndTheFirstSaveClearsTheOneTimeFlag) {
    ApplicationPreferences* prefs = ApplicationPreferences::Instance();
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->GetAllBallRoutesActive());
    EXPECT_EQ(prefs->GetFeaturedPlayerTrailsColor(), Color(0.1f, 0.1f, 0.1f, 1.f));
    EXPECT_EQ(prefs->GetPlaybookVolumeNormalizedLevel(), 0.5f);
    EXPECT_EQ(prefs->GetStorageMemoryNormalizedSize(), 0.1f);
    EXPECT_TRUE(prefs->GetRememberPasswordBetweenSessions());
    EXPECT_TRUE(prefs->GetRememberAuthenticationTokenBetweenSessions());
    EXPECT_FALSE(prefs->GetRememberExternalAuthenticationTokenBetweenSessions());
    EXPECT_TRUE(prefs->GetUseWebUIAsManagementUIWhenOnline());
    EXPECT_FLOAT_EQ(prefs->GetPlaybookControlsTransparencyValue(), 0.65f);
    EXPECT_FLOAT_EQ(prefs->GetTechniqueZoomSensitivityFactor(), 0.55f);
    EXPECT_FLOAT_EQ(prefs->GetPlaybookTranslationalSensitivityFactor(), 0.55f);

    prefs->SaveStateToStorage();
    StateManagerIO written;
    written.LoadState();
    // Ties the number of entries written to the declared constant, so a preference added to one
    // and not to the other fails here.
    EXPECT_EQ(written.GetEntryCount(), static_cast<size_t>(ApplicationPreferences::StoredEntryCount));
    ASSERT_TRUE(written.HasKey("SupercedeStoredValuesVersion01"));
    EXPECT_FALSE(written.GetBool("SupercedeStoredValuesVersion01"));
    // The stored keys do not all match the getters' names, and a colour's alpha has a key of its
    // own. Renaming a key would cut existing files off from their values, so the spellings are
    // fixed here.
    EXPECT_TRUE(written.HasKey("PlaybookControlBarNormalizedTransparency"));
    EXPECT_TRUE(written.HasKey("RememberExternalAuthenticationBetweenSessions"));
    EXPECT_TRUE(written.HasKey("UseWebUIAsMobileUIWhenOnline"));
    EXPECT_TRUE(written.HasKey("AllBallRoutesColor__AVal"));
}

TEST_F(PreferencesTest, TheOneTimeRuleActsOnlyWhileItsFlagIsUnset) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> stored;
        bool expectedPassword;
    };
    // Both rows store the same false and differ only in the flag. Without the flag the stored
    // false is overridden to true; with the flag stored as false it is kept.
    const Case cases[] = {
        {"no flag: the remember flags start on", {{"RememberPasswordBetweenSessions", false}}, true},
        {"flag false: the user's choice stays",
         {{"RememberPasswordBetweenSessions", false}, {"SupercedeStoredValuesVersion01", false}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The restart comes before the file is written. The other way round, the preferences of
        // the previous case would save themselves on quitting and overwrite the prepared file.
        Restart();
        WriteStateFile(c.stored);
        ApplicationPreferences* prefs = ApplicationPreferences::Instance();
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(prefs->GetRememberPasswordBetweenSessions(), c.expectedPassword);
        // Loading leaves the flag false in both cases, including the one where the file had no
        // flag.
        EXPECT_FALSE(prefs->GetSupercedeStoredValuesVersion01());
    }
}

TEST_F(PreferencesTest, LevelsAreClampedOnLoadAndOnSet) {
    // The flag is stored as false to keep the one-time rule out of this test. The levels lie
    // outside 0 to 1 on either side: 1.7 loads as 1 and -4 as 0.
    WriteStateFile({{"SupercedeStoredValuesVersion01", false}},
                   {{"PlaybookVolumeNormalizedLevel", 1.7f}, {"TechniqueZoomNormalizedFOV", -4.f}});
    ApplicationPreferences* prefs = ApplicationPreferences::Instance();
    EXPECT_EQ(prefs->GetPlaybookVolumeNormalizedLevel(), 1.f);
    EXPECT_EQ(prefs->GetTechniqueZoomNormalizedFOV(), 0.f);
    prefs->SetStorageMemoryNormalizedSize(-0.2f);
    EXPECT_EQ(prefs->GetStorageMemoryNormalizedSize(), 0.f);
    prefs->SetPlaybookZoomNormalizedSensitivity(3.f);
    // Seen through the derived factor: 3 is clamped to 1, and a full level gives a factor of 1.
    EXPECT_FLOAT_EQ(prefs->GetPlaybookZoomSensitivityFactor(), 1.f);
}

TEST_F(PreferencesTest, SavedValuesAndQuitSavesSurviveARestartButRunOnlyValuesDoNot) {
    ApplicationPreferences* prefs = ApplicationPreferences::Instance();
    prefs->SetFeaturedBallsActive(true);
    prefs->SetAllPlayerRoutesColor(Color(0.25f, 0.5f, 0.75f, 1.f));
    prefs->SetTechniqueVolumeNormalizedLevel(0.3f);
    prefs->SetUseWebUIAsLoginUIWhenOnline(true);
    prefs->SetExternalLoginWebsiteURL("https://example.invalid/sign-in");
    Restart();  // the quit handler saves

    // Fetched again because the earlier pointer belongs to the run that has ended.
    prefs = ApplicationPreferences::Instance();
    EXPECT_TRUE(prefs->GetFeaturedBallsActive());
    EXPECT_EQ(prefs->GetAllPlayerRoutesColor(), Color(0.25f, 0.5f, 0.75f, 1.f));
    // 0.3 has no exact binary form, so plain equality here demands that saving and loading give
    // back the very same float.
    EXPECT_EQ(prefs->GetTechniqueVolumeNormalizedLevel(), 0.3f);
    // This flag and the URL below were set before the restart but are back at their defaults,
    // since they last only for the run.
    EXPECT_FALSE(prefs->GetUseWebUIAsLoginUIWhenOnline());
    EXPECT_EQ(prefs->GetExternalLoginWebsiteURL(), "");
}

TEST_F(PreferencesTest, PreferencesAskedForBeforeTheStateStepStillSeeTheSavedValues) {
    WriteStateFile({{"SupercedeStoredValuesVersion01", false}, {"PlaybookMuteOn", true}});
    // Something asks for the preferences before the start-up has loaded the state file.
    ApplicationPreferences* prefs = ApplicationPreferences::Instance();
    EXPECT_TRUE(prefs->GetPlaybookMuteOn());
    prefs->SetPlaybookMuteOn(false);
    prefs->SaveStateToStorage();

    StateManagerIOInitializationStep step;
    ASSERT_TRUE(step.Initialize());
    // The file first said true and the early preferences then saved false, so the step has to end
    // up with the newer value. The fallback is true, so a missing entry would fail too.
    EXPECT_FALSE(StateManagerIO::Instance().GetBool("PlaybookMuteOn", true));

    // The step also has to succeed when the preferences already exist.
    ApplicationPreferencesInitializationStep prefsStep;
    EXPECT_TRUE(prefsStep.Initialize());
    EXPECT_EQ(prefsStep.GetSuccessMessage(), "ApplicationPreferences initialized");
}

}  // namespace
}  // namespace kelv
