#pragma once
// Sounds made from numbers: the built-in button clicks and the clips the tests play, so that no
// audio file has to be kept in the source tree.

#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>

namespace kelv {

class AudioClipGenerator {
public:
    AudioClipGenerator() = delete;

    // A mono sine tone with 5 ms fades at both ends (no click where it starts and stops). Amplitude
    // 0..1 of full scale. Nothing for a non-positive length or frequency, or a rate the clips refuse.
    static std::shared_ptr<AudioClip> Tone(std::string name, float frequencyHz, float seconds,
                                           float amplitude = 0.5f, int sampleRate = 22050);

    // A button click: a short tone burst with an instant attack and an exponential decay.
    static std::shared_ptr<AudioClip> Click(std::string name, float frequencyHz = 2000.f,
                                            float seconds = 0.05f, float amplitude = 0.6f,
                                            int sampleRate = 22050);

    // Silence of the given length.
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int sampleRate = 22050);
};

}  // namespace kelv
