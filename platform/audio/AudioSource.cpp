/*
 * Keeps the play state of one clip and its one-shots and drives the back end's voices to match.
 * While mVoice is nonzero the back end knows the position; otherwise mPosition does. The back end
 * does not announce that a clip ended, it has to be asked, so Play, Pause, Resume, SetPosition and
 * PlayOneShot run Refresh before they act. A voice started here is given back with StopVoice even
 * when it ran out by itself.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace kelv {

AudioSource::AudioSource(AudioDevice* device) : mDevice(device) {
    if (mDevice) mDevice->Attach(this);
}

AudioSource::~AudioSource() {
    // Null when there was no device or it was destroyed first; either way no voice is left to
    // stop.
    if (!mDevice) return;
    Stop();
    mDevice->Detach(this);
}

AudioBackend* AudioSource::Backend() const { return mDevice ? &mDevice->GetBackend() : nullptr; }

bool AudioSource::MainVoiceEnded() const {
    AudioBackend* backend = Backend();
    return mVoice != 0 && backend && backend->QueryVoice(mVoice).ended;
}

void AudioSource::Refresh() {
    AudioBackend* backend = Backend();
    if (!backend) return;
    if (MainVoiceEnded()) {
        backend->StopVoice(mVoice);
        mVoice = 0;
        mState = AudioSourceState::Stopped;
        // The position moves from the voice to mPosition here, so GetPosition gives the clip's
        // length both before and after this step.
        mPosition = mClip ? mClip->GetLengthSeconds() : 0.0;
        mPlayedToEnd = true;
    }
    std::erase_if(mOneShots, [backend](const OneShot& shot) {
        if (!backend->QueryVoice(shot.voice).ended) return false;
        backend->StopVoice(shot.voice);
        return true;
    });
}

// Stop needs the back end to release the voices, so mDevice is cleared last.
void AudioSource::DetachFromDevice() {
    Stop();
    mDevice->Detach(this);
    mDevice = nullptr;
}

// Leaves mPosition and mPlayedToEnd alone; SetClip and Stop reset them afterwards.
void AudioSource::StopMainVoice() {
    if (mVoice != 0) {
        if (AudioBackend* backend = Backend()) backend->StopVoice(mVoice);
        mVoice = 0;
    }
    mState = AudioSourceState::Stopped;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    StopMainVoice();
    mClip = std::move(clip);
    mPosition = 0.0;
    mPlayedToEnd = false;
}

void AudioSource::SetVolume(float volume) {
    mVolume = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    AudioBackend* backend = Backend();
    if (!backend) return;
    if (mVoice != 0) backend->SetVoiceGain(mVoice, mVolume);
    // Each shot keeps its own scale so its gain can be worked out again here. The scale may exceed
    // 1, hence the cap: volume 0.5 with scale 1.5 gives 0.75, with scale 3 it gives 1.
    for (const OneShot& shot : mOneShots)
        backend->SetVoiceGain(shot.voice, std::min(mVolume * shot.volumeScale, 1.f));
}

void AudioSource::SetLoop(bool loop) {
    mLoop = loop;
    if (AudioBackend* backend = Backend(); backend && mVoice != 0) backend->SetVoiceLoop(mVoice, loop);
}

void AudioSource::Play() {
    // Without this, a clip that has run out but is still marked Playing would make the call return
    // early instead of starting over.
    Refresh();
    AudioBackend* backend = Backend();
    if (!backend || !mClip || mClip->GetFrameCount() == 0) return;
    if (mState == AudioSourceState::Playing) return;
    if (mState == AudioSourceState::Paused) {
        backend->ResumeVoice(mVoice);
        mState = AudioSourceState::Playing;
        return;
    }
    // A 2 second clip that ran out has position 2 and the flag set, so it starts at 0. After
    // SetPosition(2) the flag is clear, so it starts at 2.
    const double start = mPlayedToEnd ? 0.0 : mPosition;
    mVoice = backend->StartVoice(mClip, start, mLoop, mVolume);
    if (mVoice == 0) return;  // no voice to be had: the source stays stopped
    mPosition = start;
    mPlayedToEnd = false;
    mState = AudioSourceState::Playing;
}

void AudioSource::Pause() {
    Refresh();
    if (mState != AudioSourceState::Playing) return;
    // Playing is set only once a voice has started, and detaching resets it, so Backend() is not
    // null here.
    Backend()->PauseVoice(mVoice);
    mState = AudioSourceState::Paused;
}

void AudioSource::Resume() {
    Refresh();
    if (mState != AudioSourceState::Paused) return;
    Backend()->ResumeVoice(mVoice);
    mState = AudioSourceState::Playing;
}

void AudioSource::Stop() {
    StopMainVoice();
    if (AudioBackend* backend = Backend()) {
        for (const OneShot& shot : mOneShots) backend->StopVoice(shot.voice);
    }
    mOneShots.clear();
    mPosition = 0.0;
    mPlayedToEnd = false;
}

AudioSourceState AudioSource::GetState() const {
    // Between pumps a clip may have ended on the sound card already.
    if (mState != AudioSourceState::Stopped && MainVoiceEnded()) return AudioSourceState::Stopped;
    return mState;
}

bool AudioSource::IsPlaying() const { return GetState() == AudioSourceState::Playing; }

bool AudioSource::IsPaused() const { return GetState() == AudioSourceState::Paused; }

float AudioSource::GetPosition() const {
    if (!mClip) return 0.f;
    AudioBackend* backend = Backend();
    if (mVoice != 0 && backend) {
        const VoiceStatus status = backend->QueryVoice(mVoice);
        return static_cast<float>(status.ended ? mClip->GetLengthSeconds() : status.positionSeconds);
    }
    return static_cast<float>(mPosition);
}

void AudioSource::SetPosition(float seconds) {
    if (!mClip) return;
    // Has to come before mPosition is set: if the voice has just ended, Refresh would overwrite
    // the new position with the clip's length.
    Refresh();
    const double length = mClip->GetLengthSeconds();
    mPosition = std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), 0.0, length);
    mPlayedToEnd = false;
    if (AudioBackend* backend = Backend(); backend && mVoice != 0) backend->SeekVoice(mVoice, mPosition);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    Refresh();
    AudioBackend* backend = Backend();
    if (!backend || !clip || clip->GetFrameCount() == 0) return;
    const float scale = std::isnan(volumeScale) ? 0.f : std::max(volumeScale, 0.f);
    const VoiceId voice = backend->StartVoice(std::move(clip), 0.0, false, std::min(mVolume * scale, 1.f));
    // When no voice is to be had, the shot is dropped and nothing is recorded.
    if (voice != 0) mOneShots.push_back(OneShot{voice, scale});
}

size_t AudioSource::GetOneShotCount() const {
    AudioBackend* backend = Backend();
    if (!backend) return 0;
    // Finished shots stay in the list until the next Refresh, so the list's size alone could be
    // too high.
    return static_cast<size_t>(
        std::count_if(mOneShots.begin(), mOneShots.end(),
                      [backend](const OneShot& shot) { return !backend->QueryVoice(shot.voice).ended; }));
}

}  // namespace kelv
