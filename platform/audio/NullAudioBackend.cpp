/*
 * Simulates voices by arithmetic on the frame time. A voice lives in the map from StartVoice to
 * StopVoice, and Update moves those that are neither paused nor ended. One that reaches its end
 * stays in the map, marked as ended, so the caller can query it and then release it. Pausing,
 * seeking or changing an id that is not in the map does nothing.
 */
#include "platform/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kelv {
namespace {

class NullAudioBackend final : public AudioBackend {
public:
    AudioBackendKind GetKind() const override { return AudioBackendKind::Null; }
    std::string GetName() const override { return "null"; }

    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, double positionSeconds, bool loop,
                       float gain) override {
        if (!clip) return 0;
        const VoiceId id = mNextId++;
        // AudioSource takes 0 to mean no voice, so the counter skips it if it ever comes round.
        if (mNextId == 0) mNextId = 1;
        Voice& voice = mVoices[id];
        // Reads the clip's length before the next line moves the pointer away.
        voice.position = std::clamp(positionSeconds, 0.0, clip->GetLengthSeconds());
        voice.clip = std::move(clip);
        voice.loop = loop;
        voice.gain = gain;
        return id;
    }
    void PauseVoice(VoiceId id) override {
        if (Voice* v = Find(id)) v->paused = true;
    }
    void ResumeVoice(VoiceId id) override {
        if (Voice* v = Find(id)) v->paused = false;
    }
    void StopVoice(VoiceId id) override { mVoices.erase(id); }
    void SetVoiceGain(VoiceId id, float gain) override {
        if (Voice* v = Find(id)) v->gain = gain;
    }
    void SetVoiceLoop(VoiceId id, bool loop) override {
        if (Voice* v = Find(id)) v->loop = loop;
    }
    void SeekVoice(VoiceId id, double positionSeconds) override {
        if (Voice* v = Find(id)) {
            v->position = std::clamp(positionSeconds, 0.0, v->clip->GetLengthSeconds());
            // A seek revives an ended voice. One placed at the very end ends again at the next
            // Update, unless it is paused or loops.
            v->ended = false;
        }
    }
    VoiceStatus QueryVoice(VoiceId id) const override {
        const auto it = mVoices.find(id);
        if (it == mVoices.end()) return {};
        return {it->second.ended, it->second.position};
    }

    void Update(float deltaSeconds) override {
        for (auto& [id, voice] : mVoices) {
            if (voice.paused || voice.ended) continue;
            const double length = voice.clip->GetLengthSeconds();
            voice.position += deltaSeconds;
            if (voice.position < length) continue;
            if (voice.loop && length > 0.0) {
                // The overshoot carries into the next round: a 0.05 s clip at 0.04 s moved by 0.03
                // s reaches 0.07 and wraps to 0.02. The length check above keeps the divisor from
                // being 0, so an empty looping clip ends instead.
                voice.position = std::fmod(voice.position, length);
            } else {
                // Pinned to the length so that a long frame does not report a position past the
                // end.
                voice.position = length;
                voice.ended = true;
            }
        }
    }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;
        float gain = 1.f;
        bool loop = false;
        bool paused = false;
        bool ended = false;
    };

    Voice* Find(VoiceId id) {
        const auto it = mVoices.find(id);
        return it == mVoices.end() ? nullptr : &it->second;
    }

    std::unordered_map<VoiceId, Voice> mVoices;
    VoiceId mNextId = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace kelv
