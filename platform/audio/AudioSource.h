#pragma once
// One channel of sound: a clip with a volume and a loop flag, played, paused, resumed, stopped and
// seeked, plus one-shots layered on top. A plain object on the main thread; whoever needs a channel
// owns one (the audio manager keeps three).
//
// Positions are seconds from the clip's start. A clip that plays to its end (without loop) stops
// there and keeps its position at the end; Play() then starts it again from 0. A position set at
// the very end is kept: Play() from there stops again at the next pump. Stop() always goes back
// to 0. What a source reports changes only when the device is pumped (the null device) or as
// the sound card plays (OpenAL).

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"

#include <memory>
#include <vector>

namespace kelv {

enum class AudioSourceState { Stopped = 0, Playing, Paused };

class AudioSource {
public:
    // Plays through the device, by default the current one; without a device nothing ever plays.
    // The device must outlive the source or detach it by being destroyed first.
    explicit AudioSource(AudioDevice* device = AudioDevice::Current());
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // [SECTION] Clip, volume, loop
    // Stops the current clip (one-shots play on) and puts the new one, or none, at position 0.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& GetClip() const { return mClip; }
    // 0..1 (clamped; not-a-number counts as 0). Applies at once, to one-shots too.
    void SetVolume(float volume);
    float GetVolume() const { return mVolume; }
    void SetLoop(bool loop);
    bool GetLoop() const { return mLoop; }

    // [SECTION] Playing
    // From the current position (from 0 after playing to the end). Continues a paused clip; nothing
    // while it plays already, or without a clip, a device or any length.
    void Play();
    // Keeps the position; only while playing.
    void Pause();
    // Continues from the paused position; only while paused (a stopped source stays stopped).
    void Resume();
    // Stops the clip and every one-shot; the position goes back to 0.
    void Stop();
    // The clip, not the one-shots.
    bool IsPlaying() const;
    bool IsPaused() const;
    AudioSourceState GetState() const;

    // Seconds from the clip's start; 0 without a clip.
    float GetPosition() const;
    // Clamped to 0..the clip's length; keeps the state (a playing clip goes on from there). Ignored
    // without a clip.
    void SetPosition(float seconds);

    // Plays the clip once over whatever plays, at the source's volume times `volumeScale`. It
    // cannot be paused or seeked, only stopped with Stop().
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);
    size_t GetOneShotCount() const;

    AudioDevice* GetDevice() const { return mDevice; }

private:
    friend class AudioDevice;
    struct OneShot {
        VoiceId voice = 0;
        float volumeScale = 1.f;
    };

    // Notices a clip that reached its end and drops finished one-shots.
    void Refresh();
    void DetachFromDevice();
    void StopMainVoice();
    AudioBackend* Backend() const;
    bool MainVoiceEnded() const;

    AudioDevice* mDevice = nullptr;
    std::shared_ptr<const AudioClip> mClip;
    float mVolume = 1.f;
    bool mLoop = false;
    AudioSourceState mState = AudioSourceState::Stopped;
    double mPosition = 0.0;     // what counts while no voice plays the clip
    bool mPlayedToEnd = false;  // stopped by reaching the end, not by a call
    VoiceId mVoice = 0;         // while playing or paused
    std::vector<OneShot> mOneShots;
};

}  // namespace kelv
