#pragma once
// What a sound output offers the sources: voices, each one clip playing from a position. The
// OpenAL back end mixes them on the sound card; the null back end only moves their positions by
// the frame time, so headless runs and tests see exactly the timing a frame loop gives them.
// Only AudioDevice and AudioSource talk to a back end; all of it runs on the main thread.

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelv {

enum class AudioBackendKind { Null = 0, OpenAl };

using VoiceId = uint32_t;  // 0 is no voice

struct VoiceStatus {
    bool ended = true;             // reached the clip's end (never for a looping voice), or unknown
    double positionSeconds = 0.0;  // from the clip's start
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual AudioBackendKind GetKind() const = 0;
    virtual std::string GetName() const = 0;

    // Starts the clip at the position (clamped into the clip); 0 when no voice could be had. The
    // voice holds the clip until it is stopped.
    virtual VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, double positionSeconds, bool loop,
                               float gain) = 0;
    virtual void PauseVoice(VoiceId voice) = 0;
    virtual void ResumeVoice(VoiceId voice) = 0;
    // Stops and frees the voice; the id is dead afterwards. Unknown ids are ignored everywhere.
    virtual void StopVoice(VoiceId voice) = 0;
    virtual void SetVoiceGain(VoiceId voice, float gain) = 0;
    virtual void SetVoiceLoop(VoiceId voice, bool loop) = 0;
    virtual void SeekVoice(VoiceId voice, double positionSeconds) = 0;
    virtual VoiceStatus QueryVoice(VoiceId voice) const = 0;

    // Once per frame, before the sources look at their voices.
    virtual void Update(float deltaSeconds) = 0;
};

std::unique_ptr<AudioBackend> CreateNullAudioBackend();
// Opens the default OpenAL device; nothing, with the reason, when none opens. One at a time: the
// back end makes its context the process's current one.
std::unique_ptr<AudioBackend> CreateOpenAlAudioBackend(std::string& whyNot);

}  // namespace kelv
