// Two runs of the app in turn, in one temporary data folder: what the first leaves (the user's
// preferences, the asset registry, a downloaded file) the second finds as it was.

#include "core/ApplicationInitialization.h"
#include "core/ApplicationPreferences.h"
#include "core/EncryptionKeyManager.h"
#include "core/StateManagerIO.h"
#include "core/StorageManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/scene/Engine.h"
#include "tests/core/PersistenceTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kelv {
namespace {

using testing_support::PersistenceEnvironment;

// The environment is a member, so its data folder and log last for the whole test, while each
// RunApp call builds and destroys an engine of its own. That is what makes two calls behave like
// two runs over the same files.
class PersistenceLifetimeTest : public ::testing::Test {
protected:
    // One run: the start-up at once (as a scene opened without the splash does), a few frames,
    // `during`, then the app's quit sequence.
    template <class During>
    void RunApp(During&& during) {
        Engine engine;
        ApplicationInitialization* init = ApplicationInitialization::Instance();
        ASSERT_NE(init, nullptr);
        init->QuickInit();
        ASSERT_TRUE(init->IsInitialized());
        for (int i = 0; i < 3; ++i) engine.Step(0.25f);
        // A failing ASSERT inside the callback returns from the callback alone, so the quit
        // sequence below still runs.
        during();
        engine.RequestQuit();
        // RequestQuit is followed by further steps until Step returns false, so that quit
        // handlers, such as the one that saves the preferences, have run before the engine goes.
        while (engine.Step(0.25f)) {
        }
    }

    PersistenceEnvironment mEnvironment;
};

TEST_F(PersistenceLifetimeTest, TheSecondRunFindsThePreferencesAndTheRegistryAsTheFirstLeftThem) {
    const std::vector<uint8_t> playbookBytes = {'<', 'p', 'l', 'a', 'y', '/', '>'};
    RunApp([&] {
        ApplicationPreferences* prefs = ApplicationPreferences::Instance();
        ASSERT_NE(prefs, nullptr);
        // Mute is off at first, so finding it on in the second run shows that the value came from
        // the file and not from the default.
        EXPECT_FALSE(prefs->GetPlaybookMuteOn());
        prefs->SetPlaybookMuteOn(true);
        prefs->SetRememberPasswordBetweenSessions(false);
        // These components are exact in binary floating point, so the second run can compare them
        // with plain equality.
        prefs->SetFeaturedPlayersColor(Color(1.f, 0.5f, 0.25f, 1.f));

        StorageManager* storage = StorageManager::Instance();
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(storage->GetNumStoredAssets(), 0);
        StoredAsset asset;
        asset.SetAssetID("4242");
        asset.SetAssetName("Give and go");
        asset.SetAssetFileName("Give and go.3px");
        asset.SetFileFormat(StoredAsset::FileFormatEnum::Playbook);
        asset.SetVersion("20240301120000");
        // Called once the ID and the file name are set. For this asset the file turns up as
        // 4242.3px, which is checked after the run.
        asset.GenerateLocalFileName();
        storage->SaveAndRegisterAsFile(&asset, playbookBytes);
        // Registered without any bytes being saved, which gives the registry an entry with nothing
        // behind it for the second run to deal with.
        StoredAsset unwritten;
        unwritten.SetAssetID("4343");
        unwritten.SetAssetName("Never downloaded");
        unwritten.SetAssetFileName("x.3px");
        unwritten.SetFileFormat(StoredAsset::FileFormatEnum::Playbook);
        unwritten.GenerateLocalFileName();
        storage->RegisterAsset(&unwritten, StorageManager::UpdateScopeEnum::CreateIfDoesNotExist);
        storage->SaveStoredAssetDescriptions();
    });

    // Looked at between the runs, so a failure here points to the first run's saving and not to
    // the second run's loading.
    EXPECT_TRUE(storage::Files::Exists(mEnvironment.DataFile("QLMKUSState.qlm")));
    EXPECT_TRUE(storage::Files::Exists(mEnvironment.DataFile("QLMSAState.qzv")));
    EXPECT_TRUE(storage::Files::Exists(mEnvironment.DataFile("4242.3px")));

    RunApp([&] {
        ApplicationPreferences* prefs = ApplicationPreferences::Instance();
        ASSERT_NE(prefs, nullptr);
        EXPECT_TRUE(prefs->GetPlaybookMuteOn());
        EXPECT_FALSE(prefs->GetRememberPasswordBetweenSessions());  // the one-time rule has run already
        EXPECT_EQ(prefs->GetFeaturedPlayersColor(), Color(1.f, 0.5f, 0.25f, 1.f));

        StorageManager* storage = StorageManager::Instance();
        ASSERT_NE(storage, nullptr);
        const auto asset = storage->GetAssetFromID("4242");
        ASSERT_TRUE(asset);
        EXPECT_TRUE(asset->GetAvailable());
        EXPECT_EQ(asset->GetLocalStorageContainer(), StoredAsset::StorageContainerEnum::StandAloneFile);
        EXPECT_EQ(asset->GetVersion(), "20240301120000");
        EXPECT_EQ(asset->GetAssetFileBaseName(), "Give and go");
        // Its file, bundle asset and resource are all missing: validation dropped it.
        EXPECT_FALSE(storage->HasStoredAsset("4343"));
        // Two assets were registered and 4343 was dropped, which leaves 4242 alone.
        EXPECT_EQ(storage->GetNumStoredAssets(), 1);
    });

    // Nothing secret reached the log: the local-file password and the key bytes, as hex or Base64.
    const storage::Settings& settings = mEnvironment.Settings();
    std::vector<std::string> secrets = {settings.mLocalFilePassword, settings.mStateFileKey,
                                        crypto::ToHex(settings.mKeyBlock)};
    for (int n = 0; n < 30; ++n) {
        // The key block is cut into thirty keys: ten of 8 bytes from offset 0, ten of 16 from 80
        // and ten of 32 from 240. For n = 12 the offset is 80 + 16 * 2 = 112 and the length 16;
        // for n = 29 it is 240 + 32 * 9 = 528, so the last key ends at byte 560. A change in the
        // block's layout has to be followed here, or the search looks for the wrong bytes.
        const std::size_t offset = n < 10 ? 8 * n : n < 20 ? 80 + 16 * (n - 10) : 240 + 32 * (n - 20);
        const std::size_t length = n < 10 ? 8 : n < 20 ? 16 : 32;
        const std::span<const uint8_t> key(settings.mKeyBlock.data() + offset, length);
        secrets.push_back(crypto::ToHex(key));
        // The padding is stripped so that the search also finds a key logged without it. An 8-byte
        // key, for example, encodes to 11 characters and one '='.
        std::string base64 = crypto::Base64Encode(key);
        while (!base64.empty() && base64.back() == '=') base64.pop_back();
        secrets.push_back(base64);
    }
    const std::vector<std::string> lines = mEnvironment.LogLines().Lines();
    // With no lines at all the loop below would pass without checking anything. The log was not
    // cleared between the runs, so it covers both.
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(PersistenceLifetimeTest, DamagedStateAndRegistryFilesLeaveARunOnDefaultsWithoutACrash) {
    struct Case {
        const char* name;
        std::string stateFile;
        std::string registryFile;
    };
    // Each row spoils both files in its own way. The length 12 in the damaged row is given because
    // that header contains zero bytes, at which a plain C string would end.
    const Case cases[] = {
        {"foreign", "<?xml version=\"1.0\"?><prefs/>", "GIF89a\x01\x00\x01\x00"},
        {"truncated", "QUJD", "KELVSAVE\x01"},
        {"damaged", "!!!!not base64 at all!!!!",
         std::string("KELVSAVE\x01\x00\x01\x00", 12) + std::string(200, '\xFF')},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are replaced before the start-up reads them, which also wipes out what the
        // previous case's quit saved.
        testing_support::WriteFile(mEnvironment.DataFile("QLMKUSState.qlm"), c.stateFile);
        testing_support::WriteFile(mEnvironment.DataFile("QLMSAState.qzv"), c.registryFile);
        // Cleared for each case, or a message from an earlier case would satisfy the checks below.
        mEnvironment.LogLines().Clear();
        RunApp([&] {
            ApplicationPreferences* prefs = ApplicationPreferences::Instance();
            ASSERT_NE(prefs, nullptr);
            EXPECT_EQ(prefs->GetPlaybookVolumeNormalizedLevel(), 0.5f);
            EXPECT_TRUE(prefs->GetRememberPasswordBetweenSessions());
            EXPECT_EQ(StorageManager::Instance()->GetNumStoredAssets(), 0);
        });
        // The empty state file is left out of this check, while the registry's reader error is
        // expected in all four cases.
        if (!c.stateFile.empty()) EXPECT_TRUE(mEnvironment.LogLines().Contains("StateManagerIO.Decrypt:"));
        EXPECT_TRUE(mEnvironment.LogLines().Contains(
            "StorageManager.LoadStoredAssetDescriptions.1: Reader create error"));
        // The quit saved fresh preferences over the damaged file.
        StateManagerIO state;
        state.LoadState();
        EXPECT_EQ(state.GetFloat("PlaybookVolumeNormalizedLevel"), 0.5f);
    }
}

}  // namespace
}  // namespace kelv
