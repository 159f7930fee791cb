#pragma once
// AudioManager: all sound of the app on three channels — dialogue (the narration of a playbook or
// technique), music, and sound effects (the button clicks) — each with a 0..10 level and a mute
// flag, under a master level and mute flag. It follows the narration's play state by polling the
// dialogue channel every frame, from the manager's second frame on. One instance for the whole run
// (start-up position 5).
//
// A channel's volume is 0 when the channel or the master is muted, else
// (channel level / 10) x (master level / 10). Every operation that says it "applies the level"
// sets that volume on its channel. Operations skip a missing channel or clip without a message.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

#include <memory>

namespace kelv {

class AudioManager : public Singleton<AudioManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class AudioState {
        Playing = 0,
        Paused = 1,
        Stopped = 2,
        Unknown = 3,  // stays last
    };

    using Clip = std::shared_ptr<const AudioClip>;

    static constexpr int kMinimumLevel = 0;
    static constexpr int kMaximumLevel = 10;

    // ========================================================================================
    // [SECTION] Channels
    // ========================================================================================
    // A scene builder may hand the manager its channels before the manager wakes; a channel not
    // handed over is made on the current audio device when the manager wakes.
    void SetDialogueAudioSource(std::shared_ptr<AudioSource> source) {
        mDialogueAudioSource = std::move(source);
    }
    void SetMusicAudioSource(std::shared_ptr<AudioSource> source) { mMusicAudioSource = std::move(source); }
    void SetSoundEffectsAudioSource(std::shared_ptr<AudioSource> source) {
        mSoundEffectsAudioSource = std::move(source);
    }
    // The channels; nullptr before the manager wakes unless handed over.
    AudioSource* GetDialogueAudioSource() const { return mDialogueAudioSource.get(); }
    AudioSource* GetMusicAudioSource() const { return mMusicAudioSource.get(); }
    AudioSource* GetSoundEffectsAudioSource() const { return mSoundEffectsAudioSource.get(); }

    // ========================================================================================
    // [SECTION] Dialogue (the narration)
    // ========================================================================================
    // With a clip: applies the level, stops the channel, loads the clip with the loop flag at
    // position 0 and answers true. With nullptr: stops and unloads, and answers false.
    bool SetDialogueAudioClip(Clip audioClip);
    // With a clip loaded: applies the level, state Playing, and starts the channel from its current
    // position unless it plays already. Without a clip nothing changes.
    void DialoguePlay();
    // Loads the clip and, when that worked, plays it from 0.
    void DialoguePlay(Clip dialogueClip);
    // true: pauses a playing narration (keeping its position); a narration already paused stays
    // paused; anything else is stopped. false: resumes a paused narration (a stopped one stays
    // stopped).
    void DialoguePause(bool pause);
    // State Stopped; the position goes back to 0.
    void DialogueStop();
    bool IsDialogueClipPlaying() const;
    bool IsDialogueClipPaused() const;
    // Moves to the value (clamped to 0..1) times the clip's length; a playing narration goes on
    // from there, a paused or stopped one stays as it is.
    void SetDialogueNormalizedClipPosition(float normalizedClipPosition);
    // Position / length; 0 without a clip or for a clip of no length.
    float GetDialogueClipNormalizedPosition() const;
    // Seconds; 0 without a clip.
    float GetDialogueClipLength() const;
    // The value clamped to 0..1, times 10, rounded to the nearest integer (halfway to the even one,
    // in 32-bit float: 0.35 gives 4), stored as the dialogue level and applied.
    void SetDialogueNormalizedVolume(float normalizedVolume);
    // Dialogue level / 10, within 0..1.
    float GetDialogueNormalizedVolume();

    int GetDialogueVolume() const { return mDialogueVolume; }
    // Clamped to 0..10; not applied until something else applies the level.
    void SetDialogueVolume(int level);
    bool GetDialogueMuted() const { return mDialogueMuted; }
    void SetDialogueMuted(bool muted);
    bool GetDialogueLoop() const { return mDialogueLoop; }
    void SetDialogueLoop(bool loop);
    bool GetDialogueRewindToBeginningAtEnd() const { return mDialogueRewindToBeginningAtEnd; }
    void SetDialogueRewindToBeginningAtEnd(bool rewind) { mDialogueRewindToBeginningAtEnd = rewind; }
    AudioState GetDialogueState() const { return mDialogueState; }

    // ========================================================================================
    // [SECTION] Music and sound effects
    // ========================================================================================
    // Ignored without a clip; otherwise stops the music, applies its level and plays the clip from
    // 0 with the music loop flag.
    void MusicPlay(Clip musicClip);
    void MusicStop();
    // Ignored without a clip; otherwise applies the level, stops the channel and plays the clip
    // from 0 with the sound-effects loop flag.
    void SoundEffectsPlay(Clip soundEffectsClip);
    // Plays the clip once over whatever the sound-effects channel plays, at the channel's current
    // volume, and answers its length in seconds (0 without a clip): buttons wait that long before
    // they act, so the click is heard.
    float SoundEffectsPlayOneShot(Clip oneShotClip);
    void SoundEffectsStop();
    void StopAll();

    // Levels are clamped to 0..10; setting a level or mute flag applies the level of the channels
    // it affects (the master's: all three); setting a loop flag also sets it on its channel.
    int GetMasterVolume() const { return mMasterVolume; }
    void SetMasterVolume(int level);
    bool GetMasterMuted() const { return mMasterMuted; }
    void SetMasterMuted(bool muted);
    int GetMusicVolume() const { return mMusicVolume; }
    void SetMusicVolume(int level);
    bool GetMusicMuted() const { return mMusicMuted; }
    void SetMusicMuted(bool muted);
    bool GetMusicLoop() const { return mMusicLoop; }
    void SetMusicLoop(bool loop);
    int GetSoundEffectsVolume() const { return mSoundEffectsVolume; }
    void SetSoundEffectsVolume(int level);
    bool GetSoundEffectsMuted() const { return mSoundEffectsMuted; }
    void SetSoundEffectsMuted(bool muted);
    bool GetSoundEffectsLoop() const { return mSoundEffectsLoop; }
    void SetSoundEffectsLoop(bool loop);

    // ========================================================================================
    // [SECTION] Applying the levels
    // ========================================================================================
    void UpdateDialogueEffectsVolume();
    void UpdateMusicEffectsVolume();
    void UpdateSoundEffectsVolume();

protected:
    // Makes the missing channels, sets their loop flags and applies the three levels.
    void Awake() override;
    // The dialogue state poll.
    void Update() override;

private:
    // The volume a channel of this level gets under the current master level and mute flags.
    float ChannelVolume(int level, bool muted) const;
    bool HasDialogueClip() const { return mDialogueAudioSource && mDialogueAudioSource->GetClip(); }

    int mDialogueVolume = 5;
    int mMusicVolume = 5;
    int mSoundEffectsVolume = 5;
    int mMasterVolume = 10;
    bool mDialogueMuted = false;
    bool mMusicMuted = false;
    bool mSoundEffectsMuted = false;
    bool mMasterMuted = false;
    bool mDialogueLoop = false;
    bool mMusicLoop = false;
    bool mSoundEffectsLoop = false;
    bool mDialogueRewindToBeginningAtEnd = false;

    std::shared_ptr<AudioSource> mDialogueAudioSource;
    std::shared_ptr<AudioSource> mMusicAudioSource;
    std::shared_ptr<AudioSource> mSoundEffectsAudioSource;

    AudioState mDialogueState = AudioState::Unknown;
    bool mDialoguePaused = false;
    // Starts at 0 and is never set again: the poll skips the first frame only.
    float mDialogueStateCheckDelay = 0.f;
};

class AudioManagerInitializationStep : public SingletonInitializationStep<AudioManager> {
public:
    AudioManagerInitializationStep()
        : SingletonInitializationStep("AudioManagerInitializationStep",
                                      InitializationStepEnum::AudioManager) {}
};

}  // namespace kelv
