/*
 * Drives the dialogue, music and effects channels against a null audio device, so that positions
 * move by known amounts. In each frame the engine steps first, which lets the manager poll the
 * dialogue source, and the device is pumped second, which moves the positions. A clip that ends in
 * one frame is therefore seen as stopped in the next. The manager keeps a dialogue state of its
 * own, and the tests compare it with what the source really does.
 */
#include "core/AudioManager.h"
#include "platform/audio/AudioClipGenerator.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace kelv {
namespace {

using State = AudioManager::AudioState;

// Frames of 0.25 s, which the null device adds to every position exactly. The device is opened
// before the engine and pumped after each frame, as the app's loop does.
class AudioManagerTest : public ::testing::Test {
protected:
    // Engine first, device second: swapped, the poll would see the end of a clip one frame
    // earlier, and the frame counts in the tests would no longer fit.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            mEngine.Step(kStep);
            mDevice->Update(kStep);
        }
    }
    // A manager past its first frame, so the dialogue poll runs from the next frame on.
    AudioManager& Polling() {
        AudioManager* manager = AudioManager::Instance();
        Frame();
        return *manager;
    }
    static std::shared_ptr<const AudioClip> Narration(float seconds = 4.f) {
        // Silence will do, because the tests check lengths, positions and states but no sound.
        return AudioClipGenerator::Silence("narration", seconds, 8000);
    }
    AudioSource& Dialogue() { return *AudioManager::Instance()->GetDialogueAudioSource(); }

    // A quarter is exact in binary floating point, so sums of frames such as 1.5 carry no rounding
    // error.
    static constexpr float kStep = 0.25f;
    // Keep this above the engine: members are destroyed in reverse order, so the device also
    // outlives the engine.
    std::unique_ptr<AudioDevice> mDevice = AudioDevice::OpenNull();
    Engine mEngine;
};

TEST_F(AudioManagerTest, TheChannelsStartAtHalfVolumeUnderAFullMaster) {
    AudioManager* manager = AudioManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (AudioSource* channel : {manager->GetDialogueAudioSource(), manager->GetMusicAudioSource(),
                                 manager->GetSoundEffectsAudioSource()}) {
        ASSERT_NE(channel, nullptr);
        EXPECT_FLOAT_EQ(channel->GetVolume(), 0.5f);
        EXPECT_FALSE(channel->GetLoop());
    }
    EXPECT_EQ(manager->GetDialogueState(), State::Unknown);
    EXPECT_EQ(manager->GetMasterVolume(), 10);
}

TEST_F(AudioManagerTest, NormalizedDialogueVolumeRoundsHalfwayToEvenInSinglePrecision) {
    struct Case {
        float normalized;
        int level;
    };
    // Ties go to the even level: 0.25 gives 2.5 and so 2, while 0.15 gives 1.5 and also 2. Single
    // precision matters for 0.35: the float lies just below 0.35, but its product with 10 rounds
    // to exactly 3.5 and goes to 4, where a double product would stay below 3.5 and give 3.
    const Case cases[] = {
        {0.25f, 2},
        {0.35f, 4},
        {0.45f, 4},
        {0.65f, 6},
        {0.95f, 10},
        {0.05f, 0},
        {0.15f, 2},
        {0.26f, 3},
        {0.74f, 7},
        {1.7f, 10},
        {-3.f, 0},
        {1.f, 10},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 10},
    };
    AudioManager* manager = AudioManager::Instance();
    for (const Case& c : cases) {
        // Input outside 0 to 1 is clamped: 1.7 and infinity end at 10, -3 at 0. NaN also ends at
        // 0; converting it straight to an integer would be undefined.
        manager->SetDialogueNormalizedVolume(c.normalized);
        EXPECT_EQ(manager->GetDialogueVolume(), c.level) << c.normalized;
        EXPECT_FLOAT_EQ(manager->GetDialogueNormalizedVolume(), c.level / 10.f) << c.normalized;
        EXPECT_FLOAT_EQ(Dialogue().GetVolume(), c.level / 10.f) << "applied at once, " << c.normalized;
    }
}

TEST_F(AudioManagerTest, EachChannelGetsItsLevelTimesTheMasterLevelUnlessEitherIsMuted) {
    struct Case {
        int master, dialogue, music, effects;
        bool masterMuted, dialogueMuted, musicMuted, effectsMuted;
        float dialogueVolume, musicVolume, effectsVolume;
    };
    // The expected volume is level / 10 times master / 10: with master 5, dialogue 4 gives 0.4 *
    // 0.5 = 0.2 and music 10 gives 0.5. In the last row 15, 12 and 20 count as 10, and -4 counts
    // as 0.
    const Case cases[] = {
        {10, 5, 5, 5, false, false, false, false, 0.5f, 0.5f, 0.5f},
        {5, 4, 10, 0, false, false, false, false, 0.2f, 0.5f, 0.f},
        {10, 5, 8, 3, true, false, false, false, 0.f, 0.f, 0.f},
        {10, 5, 8, 3, false, true, false, false, 0.f, 0.8f, 0.3f},
        {10, 5, 8, 3, false, false, true, true, 0.5f, 0.f, 0.f},
        {0, 10, 10, 10, false, false, false, false, 0.f, 0.f, 0.f},
        {15, 12, -4, 20, false, false, false, false, 1.f, 0.f, 1.f},  // levels clamp to 0..10
    };
    for (const Case& c : cases) {
        AudioManager* manager = AudioManager::Instance();
        // This call only stores the level; the mute and master calls further down apply it, so the
        // volumes are read after them.
        manager->SetDialogueVolume(c.dialogue);
        manager->SetMusicVolume(c.music);
        manager->SetSoundEffectsVolume(c.effects);
        manager->SetDialogueMuted(c.dialogueMuted);
        manager->SetMusicMuted(c.musicMuted);
        manager->SetSoundEffectsMuted(c.effectsMuted);
        manager->SetMasterMuted(c.masterMuted);
        manager->SetMasterVolume(c.master);
        EXPECT_FLOAT_EQ(manager->GetDialogueAudioSource()->GetVolume(), c.dialogueVolume) << c.master;
        EXPECT_FLOAT_EQ(manager->GetMusicAudioSource()->GetVolume(), c.musicVolume) << c.master;
        EXPECT_FLOAT_EQ(manager->GetSoundEffectsAudioSource()->GetVolume(), c.effectsVolume) << c.master;
        EXPECT_GE(manager->GetMasterVolume(), 0);
        EXPECT_LE(manager->GetMasterVolume(), 10);
    }
}

TEST_F(AudioManagerTest, SettingTheDialogueLevelWaitsUntilSomethingAppliesIt) {
    AudioManager* manager = AudioManager::Instance();
    manager->SetDialogueVolume(8);
    EXPECT_EQ(manager->GetDialogueVolume(), 8);
    // The source still has its starting volume. The next call applies the stored 8, although the
    // mute flag itself does not change.
    EXPECT_FLOAT_EQ(Dialogue().GetVolume(), 0.5f);
    manager->SetDialogueMuted(false);
    EXPECT_FLOAT_EQ(Dialogue().GetVolume(), 0.8f);
    manager->SetDialogueVolume(42);
    EXPECT_EQ(manager->GetDialogueVolume(), 10);
}

TEST_F(AudioManagerTest, NarrationPausesResumesAndStopsThroughItsStates) {
    AudioManager& manager = Polling();
    manager.DialoguePlay(Narration());
    EXPECT_EQ(manager.GetDialogueState(), State::Playing);
    Frame(4);
    EXPECT_TRUE(manager.IsDialogueClipPlaying());
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 1.f);

    manager.DialoguePause(true);
    EXPECT_EQ(manager.GetDialogueState(), State::Paused);
    EXPECT_TRUE(manager.IsDialogueClipPaused());
    Frame(2);
    EXPECT_EQ(manager.GetDialogueState(), State::Paused) << "the poll keeps a paused narration paused";
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 1.f);
    manager.DialoguePause(true);  // already paused: stays so
    EXPECT_TRUE(manager.IsDialogueClipPaused());

    manager.DialoguePause(false);
    EXPECT_EQ(manager.GetDialogueState(), State::Playing);
    Frame(2);
    // Playback goes on from 1 s and not from the beginning, so two more frames give 1.5 s.
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 1.5f);

    manager.DialogueStop();
    EXPECT_EQ(manager.GetDialogueState(), State::Stopped);
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 0.f);
    manager.DialoguePause(false);  // a stopped narration does not resume
    Frame();
    EXPECT_FALSE(manager.IsDialogueClipPlaying());
    EXPECT_EQ(manager.GetDialogueState(), State::Stopped);

    manager.DialoguePlay();
    Frame();
    manager.DialoguePause(true);
    // Stopped out of the paused state, so a pause left over from before would show in the checks
    // that follow.
    manager.DialogueStop();
    manager.DialoguePause(true);  // pausing a stopped narration stops it
    EXPECT_EQ(manager.GetDialogueState(), State::Stopped);
    EXPECT_FALSE(manager.IsDialogueClipPaused());
}

TEST_F(AudioManagerTest, PlayWithoutAClipChangesNothing) {
    AudioManager& manager = Polling();
    manager.DialoguePlay();
    EXPECT_EQ(manager.GetDialogueState(), State::Unknown);
    EXPECT_FALSE(manager.IsDialogueClipPlaying());
    EXPECT_FALSE(manager.SetDialogueAudioClip(nullptr));
    manager.DialoguePlay(nullptr);
    EXPECT_EQ(manager.GetDialogueState(), State::Unknown);
    // Without a clip there is no length to divide by, so length and normalized position read 0,
    // and moving the position has no effect.
    EXPECT_EQ(manager.GetDialogueClipLength(), 0.f);
    EXPECT_EQ(manager.GetDialogueClipNormalizedPosition(), 0.f);
    manager.SetDialogueNormalizedClipPosition(0.5f);
    EXPECT_EQ(manager.GetDialogueClipNormalizedPosition(), 0.f);
}

TEST_F(AudioManagerTest, ANarrationThatEndsReadsStoppedAndRewindsOnlyWhenAsked) {
    for (const bool rewind : {false, true}) {
        AudioManager& manager = Polling();
        manager.SetDialogueRewindToBeginningAtEnd(rewind);
        manager.DialoguePlay(Narration(1.f));
        Frame(4);  // the clip ends in this pump
        Frame();   // and the poll sees it
        EXPECT_EQ(manager.GetDialogueState(), State::Stopped) << rewind;
        EXPECT_FALSE(manager.IsDialogueClipPlaying());
        // Without the rewind the position stays at the end, 1 s of 1 s; with it the narration is
        // back at 0.
        EXPECT_FLOAT_EQ(manager.GetDialogueClipNormalizedPosition(), rewind ? 0.f : 1.f) << rewind;
    }
}

TEST_F(AudioManagerTest, ALoopingNarrationGoesOnPastItsEnd) {
    AudioManager& manager = Polling();
    manager.SetDialogueLoop(true);
    manager.DialoguePlay(Narration(1.f));
    EXPECT_TRUE(Dialogue().GetLoop());
    Frame(6);
    EXPECT_EQ(manager.GetDialogueState(), State::Playing);
    // Six frames make 1.5 s, which wraps to 0.5 s on a clip of 1 s.
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 0.5f);
}

TEST_F(AudioManagerTest, ThePollStartsInTheManagersSecondFrame) {
    AudioManager* manager = AudioManager::Instance();
    manager->DialoguePlay(Narration());
    // Stopping the source directly leaves the manager's state at Playing until a poll compares the
    // two.
    Dialogue().Stop();  // the channel stops behind the manager's back
    Frame();
    EXPECT_EQ(manager->GetDialogueState(), State::Playing) << "first frame: no poll";
    Frame();
    EXPECT_EQ(manager->GetDialogueState(), State::Stopped);
    Dialogue().Play();  // and starts again by itself
    Frame();
    EXPECT_EQ(manager->GetDialogueState(), State::Playing);
}

TEST_F(AudioManagerTest, MovingTheNarrationKeepsItsPlayState) {
    AudioManager& manager = Polling();
    manager.DialoguePlay(Narration(4.f));
    Frame();
    manager.DialoguePause(true);
    // Moved while paused: 0.5 of 4 s is 2 s, and the narration neither starts nor loses its pause.
    manager.SetDialogueNormalizedClipPosition(0.5f);
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 2.f);
    EXPECT_FALSE(manager.IsDialogueClipPlaying());
    EXPECT_TRUE(manager.IsDialogueClipPaused());

    manager.DialoguePause(false);
    manager.SetDialogueNormalizedClipPosition(0.25f);
    EXPECT_TRUE(manager.IsDialogueClipPlaying());
    Frame();
    // The move to 0.25 of 4 s gives 1 s, and the frame adds 0.25 s.
    EXPECT_FLOAT_EQ(manager.GetDialogueClipNormalizedPosition(), 1.25f / 4.f);

    manager.SetDialogueNormalizedClipPosition(7.f);  // clamped to the end
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 4.f);
    // NaN needs its own rule, since it compares false with both bounds of a clamp; it leads to the
    // beginning.
    manager.SetDialogueNormalizedClipPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 0.f);
    EXPECT_FLOAT_EQ(manager.GetDialogueClipLength(), 4.f);
}

TEST_F(AudioManagerTest, ANewNarrationStopsTheOldOneAndStartsAtTheBeginning) {
    AudioManager& manager = Polling();
    manager.DialoguePlay(Narration(4.f));
    Frame(3);
    // Swapped in 0.75 s into the old clip; the new one waits at 0 until it is played.
    EXPECT_TRUE(manager.SetDialogueAudioClip(Narration(2.f)));
    EXPECT_FALSE(manager.IsDialogueClipPlaying());
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 0.f);
    EXPECT_FLOAT_EQ(manager.GetDialogueClipLength(), 2.f);
    manager.DialoguePlay();
    Frame();
    EXPECT_FLOAT_EQ(Dialogue().GetPosition(), 0.25f);
    // The answer is false, yet the call still takes effect: the previous clip is removed.
    EXPECT_FALSE(manager.SetDialogueAudioClip(nullptr));
    EXPECT_EQ(Dialogue().GetClip(), nullptr);
}

TEST_F(AudioManagerTest, AOneShotPlaysOverTheEffectsChannelAndAnswersItsLength) {
    AudioManager* manager = AudioManager::Instance();
    const auto click = AudioClipGenerator::Silence("click", 0.5f, 8000);
    // One-shots add up instead of replacing each other, so two calls with the same clip leave two
    // playing.
    EXPECT_FLOAT_EQ(manager->SoundEffectsPlayOneShot(click), 0.5f);
    EXPECT_FLOAT_EQ(manager->SoundEffectsPlayOneShot(click), 0.5f);
    EXPECT_EQ(manager->GetSoundEffectsAudioSource()->GetOneShotCount(), 2u);
    EXPECT_EQ(manager->SoundEffectsPlayOneShot(nullptr), 0.f);
    Frame(2);
    EXPECT_EQ(manager->GetSoundEffectsAudioSource()->GetOneShotCount(), 0u);
}

TEST_F(AudioManagerTest, MusicAndEffectsPlayWithTheirLoopFlagsAndStopAllSilencesEverything) {
    AudioManager* manager = AudioManager::Instance();
    manager->SetMusicLoop(true);
    manager->MusicPlay(Narration(1.f));
    manager->SoundEffectsPlay(Narration(1.f));
    manager->DialoguePlay(Narration(1.f));
    manager->MusicPlay(nullptr);  // ignored: the music goes on
    manager->SoundEffectsPlay(nullptr);
    // Six frames make 1.5 s, longer than the clips of 1 s, so only a looping source is still
    // playing.
    Frame(6);
    EXPECT_TRUE(manager->GetMusicAudioSource()->IsPlaying()) << "the music loops";
    EXPECT_FALSE(manager->GetSoundEffectsAudioSource()->IsPlaying()) << "the effect played once";

    // The effect and the narration have run out by now and are started again, so StopAll has
    // something to stop on all three channels.
    manager->SoundEffectsPlay(Narration(1.f));
    manager->DialoguePlay();
    manager->StopAll();
    EXPECT_FALSE(manager->GetMusicAudioSource()->IsPlaying());
    EXPECT_FALSE(manager->GetSoundEffectsAudioSource()->IsPlaying());
    EXPECT_FALSE(manager->IsDialogueClipPlaying());
    EXPECT_EQ(manager->GetDialogueState(), State::Stopped);
}

TEST_F(AudioManagerTest, ChannelsHandedOverByTheSceneAreUsedAndLevelled) {
    SceneObject* object = SceneObject::Create("Audio");
    // An inactive object keeps the new component asleep, so the source and the loop flag are in
    // place before the manager wakes and takes them over.
    object->SetActive(false);
    AudioManager* placed = object->AddComponent<AudioManager>();
    auto dialogue = std::make_shared<AudioSource>();
    placed->SetDialogueAudioSource(dialogue);
    placed->SetDialogueLoop(true);
    object->SetActive(true);  // wakes the manager

    EXPECT_EQ(AudioManager::Instance(), placed);
    EXPECT_EQ(placed->GetDialogueAudioSource(), dialogue.get());
    EXPECT_TRUE(dialogue->GetLoop());
    EXPECT_FLOAT_EQ(dialogue->GetVolume(), 0.5f);
    // The scene supplied only the dialogue channel; the manager still ends up with a music channel
    // of its own.
    ASSERT_NE(placed->GetMusicAudioSource(), nullptr);
}

TEST_F(AudioManagerTest, TheStepCreatesTheManager) {
    AudioManagerInitializationStep step;
    EXPECT_EQ(step.GetStartupMessage(), "AudioManagerInitializationStep");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::AudioManager);
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "AudioManager initialized");
    // The step leaves the manager on a scene object with exactly this name.
    EXPECT_NE(mEngine.FindObject("(singleton) AudioManager"), nullptr);
}

}  // namespace
}  // namespace kelv
