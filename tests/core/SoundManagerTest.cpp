/*
 * Checks how button sounds are loaded, cached, reported when missing and played. The fixture
 * points the process-wide resources path at a temporary folder and collects the log, and each test
 * writes the sound files it wants there before it first asks for SoundManager. That order matters,
 * because a sound that failed to load stays missing even when its file turns up later. One further
 * test runs against the generated resources of the build and is skipped when they are absent.
 */
#include "core/AudioManager.h"
#include "core/AudioResourceList.h"
#include "core/SoundManager.h"
#include "platform/audio/AudioClipGenerator.h"
#include "platform/audio/AudioDevice.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>

namespace kelv {
namespace {

using Effect = SoundManager::GUIEffect;
namespace fs = std::filesystem;

// Left open at the bracket: alone it matches a failure for any sound, and with a path and "]."
// added it matches one sound.
const std::string kUnableToLoad = "SoundManager::LoadEffectIntoLibrary ERROR: Unable to load sound [";

// A resources folder of the test's own, with the button sounds the test asks for.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable string,
        // which then holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "kelv-sounds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        storage::DataFolders::SetResourcesPath(mFolder.string());
        Log::AddSink(mLog);
    }
    // The sink and the resources path are shared by the whole process, so both are put back before
    // the next test. The engine is a member and is still alive here.
    void TearDown() override {
        Log::RemoveSink(mLog);
        storage::DataFolders::Reset();
        fs::remove_all(mFolder);
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const fs::path path = mFolder / relative;
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(storage::Files::WriteAtomic(path.string(), bytes, 0644));
    }
    void WriteButtonSound(int index, float seconds) {
        const std::string name = "ButtonSound0" + std::to_string(index);
        WriteFile("Audio/Effects/" + name + ".wav",
                  AudioClipGenerator::Click(name, 2000.f, seconds)->EncodeWav());
    }

    fs::path mFolder;
    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    // Declared before the engine, so the device is there when the engine is built and is released
    // after it.
    std::unique_ptr<AudioDevice> mDevice = AudioDevice::OpenNull();
    Engine mEngine;
};

TEST_F(SoundManagerTest, TheFourButtonSoundsAreThereFromCreationOnAndNoneHasNoClip) {
    // The lengths are 0.05, 0.10, 0.15 and 0.20 s, so a clip loaded for the wrong effect is
    // noticed by its length.
    for (int i = 0; i < 4; ++i) WriteButtonSound(i, 0.05f * static_cast<float>(i + 1));
    SoundManager* sounds = SoundManager::Instance();
    ASSERT_NE(sounds, nullptr);
    const Effect effects[] = {Effect::ButtonPress00, Effect::ButtonPress01, Effect::ButtonPress02,
                              Effect::ButtonPress03};
    for (int i = 0; i < 4; ++i) {
        const auto clip = sounds->GetGUIEffectAudioClip(effects[i]);
        ASSERT_NE(clip, nullptr) << i;
        EXPECT_EQ(clip->GetName(), AudioResourceList::GetResourceList()[static_cast<size_t>(i)]);
        EXPECT_NEAR(clip->GetLengthSeconds(), 0.05 * (i + 1), 1e-3);
    }
    EXPECT_EQ(sounds->GetGUIEffectAudioClip(Effect::None), nullptr);
    // A value beyond the four sounds is answered with null, just as None is.
    EXPECT_EQ(sounds->GetGUIEffectAudioClip(static_cast<Effect>(9)), nullptr);
    EXPECT_FALSE(mLog->Contains(kUnableToLoad));

    // A button clicks with it through the audio manager and waits for its length.
    const float wait = AudioManager::Instance()->SoundEffectsPlayOneShot(
        sounds->GetGUIEffectAudioClip(Effect::ButtonPress03));
    // Sound 3 was written with 0.05 * 4 = 0.2 s, and that length is what the call returns as the
    // time to wait.
    EXPECT_NEAR(wait, 0.2f, 1e-3f);
}

TEST_F(SoundManagerTest, ASoundThatCannotBeLoadedIsLoggedOnceAndStaysMissing) {
    WriteButtonSound(0, 0.05f);
    WriteButtonSound(1, 0.05f);
    // Six bytes are too short even for the 12-byte RIFF header, so the file exists but cannot be
    // decoded.
    WriteFile("Audio/Effects/ButtonSound02.wav", {'R', 'I', 'F', 'F', 0, 0});  // damaged
    // ButtonSound03 is not there at all.
    SoundManager* sounds = SoundManager::Instance();
    EXPECT_NE(sounds->GetGUIEffectAudioClip(Effect::ButtonPress01), nullptr);
    EXPECT_EQ(sounds->GetGUIEffectAudioClip(Effect::ButtonPress02), nullptr);
    EXPECT_EQ(sounds->GetGUIEffectAudioClip(Effect::ButtonPress03), nullptr);
    // The count is exact: creating the manager and looking the clip up log the failure once
    // between them.
    EXPECT_EQ(mLog->Count(kUnableToLoad + "Audio/Effects/ButtonSound02]."), 1u);
    EXPECT_EQ(mLog->Count(kUnableToLoad + "Audio/Effects/ButtonSound03]."), 1u);

    // Remembered as missing: asking again neither reads nor logs.
    WriteButtonSound(3, 0.05f);
    EXPECT_EQ(sounds->LoadEffectIntoLibrary("Audio/Effects/ButtonSound03"), nullptr);
    EXPECT_EQ(mLog->Count(kUnableToLoad + "Audio/Effects/ButtonSound03]."), 1u);
    // A loaded clip comes from the cache as the same object.
    EXPECT_EQ(sounds->LoadEffectIntoLibrary("Audio/Effects/ButtonSound01"),
              sounds->GetGUIEffectAudioClip(Effect::ButtonPress01));

    // A null clip may be passed on to be played; the wait is then zero.
    EXPECT_EQ(AudioManager::Instance()->SoundEffectsPlayOneShot(
                  sounds->GetGUIEffectAudioClip(Effect::ButtonPress03)),
              0.f);
}

TEST_F(SoundManagerTest, PathsThatNameNoSoundGiveNothing) {
    WriteFile("Audio/Effects/Notes.txt", {'h', 'i'});
    SoundManager* sounds = SoundManager::Instance();
    // No button sound was written in this test, so failures logged while the manager was created
    // are dropped before the checks.
    mLog->Clear();
    EXPECT_EQ(sounds->LoadEffectIntoLibrary(""), nullptr);
    EXPECT_FALSE(mLog->Contains(kUnableToLoad)) << "an empty name is no attempt";
    // In turn: a file that is not a sound, a path leading out of the folder, a folder with a
    // doubled slash and an absolute path. The log must quote each one as it was given.
    for (const std::string path : {"Audio/Effects/Notes", "../outside", "Audio//Effects", "/etc/passwd"}) {
        EXPECT_EQ(sounds->LoadEffectIntoLibrary(path), nullptr) << path;
        EXPECT_TRUE(mLog->Contains(kUnableToLoad + path + "].")) << path;
    }
}

TEST_F(SoundManagerTest, TheStepCreatesTheManager) {
    SoundManagerInitializationStep step;
    EXPECT_EQ(step.GetStartupMessage(), "SoundManagerInitializationStep");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::SoundManager);
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "SoundManager initialized");
}

// The build's own resources, as the app finds them.
TEST(SoundManagerBuild, TheBuildsButtonSoundsAllLoad) {
    const std::string resources = KELV_BINARY_DIR "/resources";
    if (!storage::Files::FolderExists(resources + "/Audio/Effects")) {
        GTEST_SKIP() << "the build's resources are not generated (target kelv_content)";
    }
    storage::DataFolders::SetResourcesPath(resources);
    {
        // The inner scope ends the engine before the resources path is reset.
        Engine engine;
        SoundManager* sounds = SoundManager::Instance();
        for (const Effect effect :
             {Effect::ButtonPress00, Effect::ButtonPress01, Effect::ButtonPress02, Effect::ButtonPress03}) {
            const auto clip = sounds->GetGUIEffectAudioClip(effect);
            ASSERT_NE(clip, nullptr) << static_cast<int>(effect);
            EXPECT_GT(clip->GetLengthSeconds(), 0.0);
            EXPECT_LT(clip->GetLengthSeconds(), 1.0) << "a click, not a tune";
        }
    }
    storage::DataFolders::Reset();
}

TEST(AudioResourceList, NamesTheFourButtonSoundsAsTheSameListEachTime) {
    const auto& list = AudioResourceList::GetResourceList();
    EXPECT_EQ(list,
              (std::vector<std::string>{"ButtonSound00", "ButtonSound01", "ButtonSound02", "ButtonSound03"}));
    AudioResourceList::InitializeResourceList();
    // Comparing addresses shows that initializing again keeps the same list object, so references
    // to it stay usable.
    EXPECT_EQ(&AudioResourceList::GetResourceList(), &list);
}

}  // namespace
}  // namespace kelv
