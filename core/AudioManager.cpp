/*
 * Plays dialogue, music and sound effects through three audio sources, one for each channel.
 * Levels, mute flags and loop flags live in the manager, so they can be set before Awake makes the
 * sources and are handed over then. A source's volume is worked out from its channel's level and
 * the master level, and is pushed again when a play begins or a setting changes, with one
 * exception noted at its setter. Only dialogue has a tracked state: the play, pause and stop calls
 * set it at once, and Update then keeps it in step with the source.
 */
#include "core/AudioManager.h"

#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {

int ClampLevel(int level) {
    return std::clamp(level, AudioManager::kMinimumLevel, AudioManager::kMaximumLevel);
}

// Clamped to 0..1 (not-a-number as 0), times 10, to the nearest integer with halfway values going
// to the even one. All of it in 32-bit float: 0.35f * 10 is exactly 3.5f and gives 4, where the
// same product in double (3.4999999) would give 3.
int NormalizedToLevel(float normalizedVolume) {
    // Not-a-number is caught before the clamp, because its comparisons are all false and
    // std::clamp would let it through to the integer cast, which is undefined for it.
    const float clamped = std::isnan(normalizedVolume) ? 0.f : std::clamp(normalizedVolume, 0.f, 1.f);
    const float scaled = clamped * 10.f;
    const float below = std::floor(scaled);
    const float fraction = scaled - below;
    int level = static_cast<int>(below);
    // 0.25 gives 2.5: the fraction is exactly one half and 2 is even, so the level stays 2. 0.75
    // gives 7.5, and the odd 7 goes up to 8.
    if (fraction > 0.5f || (fraction == 0.5f && level % 2 != 0)) ++level;
    return ClampLevel(level);
}

}  // namespace

// ============================================================================================
// [SECTION] Life cycle
// ============================================================================================

void AudioManager::Awake() {
    // Sources that already exist are kept, so a second call just applies the stored settings
    // again.
    if (!mDialogueAudioSource) mDialogueAudioSource = std::make_shared<AudioSource>();
    if (!mMusicAudioSource) mMusicAudioSource = std::make_shared<AudioSource>();
    if (!mSoundEffectsAudioSource) mSoundEffectsAudioSource = std::make_shared<AudioSource>();
    mDialogueAudioSource->SetLoop(mDialogueLoop);
    mMusicAudioSource->SetLoop(mMusicLoop);
    mSoundEffectsAudioSource->SetLoop(mSoundEffectsLoop);
    UpdateDialogueEffectsVolume();
    UpdateMusicEffectsVolume();
    UpdateSoundEffectsVolume();
}

void AudioManager::Update() {
    if (!mDialogueAudioSource) return;
    // Holds back the state check while the countdown runs. With 0.05 left and frames of 0.02
    // seconds, three frames are skipped and the fourth is checked. Zero still skips one frame;
    // below zero the check runs each frame until the delay is set again.
    if (mDialogueStateCheckDelay >= 0.f) {
        mDialogueStateCheckDelay -= Time::DeltaTime();
        return;
    }
    if (mDialogueAudioSource->IsPlaying()) {
        mDialogueState = AudioState::Playing;
        mDialoguePaused = false;
    } else if (mDialoguePaused) {
        // A paused source and a finished one both report that they are not playing; the flag tells
        // them apart.
        mDialogueState = AudioState::Paused;
    } else {
        // Read before the state is overwritten, so the rewind happens once, on the change from
        // playing to stopped. After DialogueStop the state is Stopped already, and no rewind
        // follows from here.
        const bool wasPlaying = mDialogueState == AudioState::Playing;
        mDialogueState = AudioState::Stopped;
        if (wasPlaying && mDialogueRewindToBeginningAtEnd) mDialogueAudioSource->SetPosition(0.f);
    }
}

// ============================================================================================
// [SECTION] Levels
// ============================================================================================

float AudioManager::ChannelVolume(int level, bool muted) const {
    // Muting leaves the levels alone, so the former volume returns when the mute is lifted.
    if (muted || mMasterMuted) return 0.f;
    // Level 5 under master level 8 gives 0.5 * 0.8 = 0.4. The casts are needed: as integers, 5 /
    // 10 would be 0.
    return (static_cast<float>(level) / 10.f) * (static_cast<float>(mMasterVolume) / 10.f);
}

void AudioManager::UpdateDialogueEffectsVolume() {
    if (mDialogueAudioSource) mDialogueAudioSource->SetVolume(ChannelVolume(mDialogueVolume, mDialogueMuted));
}

void AudioManager::UpdateMusicEffectsVolume() {
    if (mMusicAudioSource) mMusicAudioSource->SetVolume(ChannelVolume(mMusicVolume, mMusicMuted));
}

void AudioManager::UpdateSoundEffectsVolume() {
    if (mSoundEffectsAudioSource) {
        mSoundEffectsAudioSource->SetVolume(ChannelVolume(mSoundEffectsVolume, mSoundEffectsMuted));
    }
}

// ============================================================================================
// [SECTION] Dialogue
// ============================================================================================

bool AudioManager::SetDialogueAudioClip(Clip audioClip) {
    // True means a clip is set, rewound and ready to play. A null clip stops and empties the
    // source and returns false, which is how DialoguePlay(Clip) knows there is nothing to start.
    if (!mDialogueAudioSource) return false;
    if (audioClip) {
        UpdateDialogueEffectsVolume();
        if (mDialogueAudioSource->IsPlaying()) mDialogueAudioSource->Stop();
        mDialogueAudioSource->SetClip(std::move(audioClip));
        mDialogueAudioSource->SetLoop(mDialogueLoop);
        mDialogueAudioSource->SetPosition(0.f);
        return true;
    }
    if (mDialogueAudioSource->IsPlaying()) mDialogueAudioSource->Stop();
    mDialogueAudioSource->SetClip(nullptr);
    return false;
}

void AudioManager::DialoguePlay() {
    if (!HasDialogueClip()) return;
    UpdateDialogueEffectsVolume();
    mDialoguePaused = false;
    // Set here without waiting for Update, so that a query later in the same frame already sees
    // the new state.
    mDialogueState = AudioState::Playing;
    if (!mDialogueAudioSource->IsPlaying()) mDialogueAudioSource->Play();
}

void AudioManager::DialoguePlay(Clip dialogueClip) {
    // Passing a null clip ends the current dialogue, because the setter has already stopped it
    // before this returns.
    if (!SetDialogueAudioClip(std::move(dialogueClip))) return;
    UpdateDialogueEffectsVolume();
    mDialoguePaused = false;
    mDialogueState = AudioState::Playing;
    mDialogueAudioSource->SetPosition(0.f);
    mDialogueAudioSource->Play();
}

void AudioManager::DialoguePause(bool pause) {
    if (!mDialogueAudioSource) return;
    if (pause) {
        if (mDialogueAudioSource->IsPlaying()) {
            mDialoguePaused = true;
            mDialogueState = AudioState::Paused;
            mDialogueAudioSource->Pause();
        } else if (mDialogueState == AudioState::Paused) {
            mDialoguePaused = true;
        } else {
            // Nothing was playing or paused, so the flag stays off; otherwise Update would report
            // a stopped dialogue as paused.
            mDialoguePaused = false;
            mDialogueState = AudioState::Stopped;
            mDialogueAudioSource->Stop();
        }
        return;
    }
    mDialoguePaused = false;
    if (!mDialogueAudioSource->IsPlaying()) mDialogueAudioSource->Resume();
    // The state follows what the source really did. If it did not resume, the old state remains
    // until Update finds the source silent and sets Stopped.
    if (mDialogueAudioSource->IsPlaying()) mDialogueState = AudioState::Playing;
}

void AudioManager::DialogueStop() {
    mDialoguePaused = false;
    mDialogueState = AudioState::Stopped;
    if (mDialogueAudioSource) mDialogueAudioSource->Stop();
}

bool AudioManager::IsDialogueClipPlaying() const {
    return HasDialogueClip() && mDialogueAudioSource->IsPlaying();
}

bool AudioManager::IsDialogueClipPaused() const {
    // Relies on the tracked state, since the source's IsPlaying() cannot tell paused from stopped.
    return HasDialogueClip() && mDialogueState == AudioState::Paused;
}

void AudioManager::SetDialogueNormalizedClipPosition(float normalizedClipPosition) {
    UpdateDialogueEffectsVolume();
    if (!HasDialogueClip()) return;
    // A playing source is stopped, moved and started again. One that is paused or stopped is only
    // moved, and its state stays as it was.
    const bool wasPlaying = mDialogueAudioSource->IsPlaying();
    if (wasPlaying) mDialogueAudioSource->Stop();
    const float normalized =
        std::isnan(normalizedClipPosition) ? 0.f : std::clamp(normalizedClipPosition, 0.f, 1.f);
    // 0.25 in a clip of 8 seconds moves to second 2.
    mDialogueAudioSource->SetPosition(normalized * GetDialogueClipLength());
    if (wasPlaying) {
        mDialoguePaused = false;
        mDialogueState = AudioState::Playing;
        mDialogueAudioSource->Play();
    }
}

float AudioManager::GetDialogueClipNormalizedPosition() const {
    const float length = GetDialogueClipLength();
    // Covers a missing clip as well, whose length reads 0, so the source below is there and the
    // division is never by zero.
    if (length <= 0.f) return 0.f;
    return mDialogueAudioSource->GetPosition() / length;
}

float AudioManager::GetDialogueClipLength() const {
    if (!HasDialogueClip()) return 0.f;
    return static_cast<float>(mDialogueAudioSource->GetClip()->GetLengthSeconds());
}

void AudioManager::SetDialogueNormalizedVolume(float normalizedVolume) {
    // Stored in whole levels, so the value read back may differ: 0.33 becomes level 3 and reads as
    // 0.3.
    mDialogueVolume = NormalizedToLevel(normalizedVolume);
    UpdateDialogueEffectsVolume();
}

// Not const, because a level above 10 is corrected in the member as well as in the result. A
// negative one reads as 0 and the member is left alone.
float AudioManager::GetDialogueNormalizedVolume() {
    const float normalized = static_cast<float>(mDialogueVolume) / 10.f;
    if (normalized > 1.f) {
        mDialogueVolume = kMaximumLevel;
        return 1.f;
    }
    return normalized < 0.f ? 0.f : normalized;
}

// Only stores the level. The source takes it at the next volume update, such as the one in
// DialoguePlay or SetMasterVolume.
void AudioManager::SetDialogueVolume(int level) { mDialogueVolume = ClampLevel(level); }

void AudioManager::SetDialogueMuted(bool muted) {
    mDialogueMuted = muted;
    UpdateDialogueEffectsVolume();
}

void AudioManager::SetDialogueLoop(bool loop) {
    mDialogueLoop = loop;
    if (mDialogueAudioSource) mDialogueAudioSource->SetLoop(loop);
}

// ============================================================================================
// [SECTION] Music and sound effects
// ============================================================================================

void AudioManager::MusicPlay(Clip musicClip) {
    // A null clip leaves the current music playing, unlike dialogue, where it clears the source.
    if (!musicClip || !mMusicAudioSource) return;
    mMusicAudioSource->Stop();
    UpdateMusicEffectsVolume();
    mMusicAudioSource->SetClip(std::move(musicClip));
    mMusicAudioSource->SetLoop(mMusicLoop);
    mMusicAudioSource->SetPosition(0.f);
    mMusicAudioSource->Play();
}

void AudioManager::MusicStop() {
    if (mMusicAudioSource) mMusicAudioSource->Stop();
}

void AudioManager::SoundEffectsPlay(Clip soundEffectsClip) {
    if (!soundEffectsClip || !mSoundEffectsAudioSource) return;
    UpdateSoundEffectsVolume();
    // This path plays one clip at a time, so a new effect cuts off the one before it.
    // SoundEffectsPlayOneShot does not stop the current clip.
    if (mSoundEffectsAudioSource->IsPlaying()) mSoundEffectsAudioSource->Stop();
    mSoundEffectsAudioSource->SetClip(std::move(soundEffectsClip));
    mSoundEffectsAudioSource->SetLoop(mSoundEffectsLoop);
    mSoundEffectsAudioSource->SetPosition(0.f);
    mSoundEffectsAudioSource->Play();
}

float AudioManager::SoundEffectsPlayOneShot(Clip oneShotClip) {
    if (!oneShotClip) return 0.f;
    // Read before the move below, which may leave the pointer empty. The length is returned even
    // when there is no source to play on.
    const float length = static_cast<float>(oneShotClip->GetLengthSeconds());
    if (mSoundEffectsAudioSource) mSoundEffectsAudioSource->PlayOneShot(std::move(oneShotClip));
    return length;
}

void AudioManager::SoundEffectsStop() {
    if (mSoundEffectsAudioSource) mSoundEffectsAudioSource->Stop();
}

void AudioManager::StopAll() {
    DialogueStop();
    MusicStop();
    SoundEffectsStop();
}

void AudioManager::SetMasterVolume(int level) {
    // The master level is a factor in all three channels, so all three volumes are worked out
    // again.
    mMasterVolume = ClampLevel(level);
    UpdateDialogueEffectsVolume();
    UpdateMusicEffectsVolume();
    UpdateSoundEffectsVolume();
}

void AudioManager::SetMasterMuted(bool muted) {
    // The channels' own mute flags are untouched: a channel muted by itself stays silent after the
    // master is unmuted.
    mMasterMuted = muted;
    UpdateDialogueEffectsVolume();
    UpdateMusicEffectsVolume();
    UpdateSoundEffectsVolume();
}

void AudioManager::SetMusicVolume(int level) {
    mMusicVolume = ClampLevel(level);
    UpdateMusicEffectsVolume();
}

void AudioManager::SetMusicMuted(bool muted) {
    mMusicMuted = muted;
    UpdateMusicEffectsVolume();
}

void AudioManager::SetMusicLoop(bool loop) {
    // Kept in the member too, because MusicPlay and Awake apply it to the source again.
    mMusicLoop = loop;
    if (mMusicAudioSource) mMusicAudioSource->SetLoop(loop);
}

void AudioManager::SetSoundEffectsVolume(int level) {
    mSoundEffectsVolume = ClampLevel(level);
    UpdateSoundEffectsVolume();
}

void AudioManager::SetSoundEffectsMuted(bool muted) {
    mSoundEffectsMuted = muted;
    UpdateSoundEffectsVolume();
}

void AudioManager::SetSoundEffectsLoop(bool loop) {
    mSoundEffectsLoop = loop;
    if (mSoundEffectsAudioSource) mSoundEffectsAudioSource->SetLoop(loop);
}

}  // namespace kelv
