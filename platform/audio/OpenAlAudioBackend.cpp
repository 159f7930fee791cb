/*
 * Plays voices through OpenAL: a voice is one AL source, and a clip's samples are uploaded into
 * one buffer that its voices share. StartVoice finds or makes the buffer, sets up a source and
 * starts it. From then on OpenAL moves the sound along, so QueryVoice asks the source for its
 * state and Update only frees buffers whose clips are gone. Voices hold clips strongly and buffers
 * hold them weakly, so the cache does not keep a clip alive. The AL calls need the context that
 * CreateOpenAlAudioBackend makes current.
 */
#include "platform/audio/AudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>

namespace kelv {
namespace {

class OpenAlAudioBackend final : public AudioBackend {
public:
    OpenAlAudioBackend(ALCdevice* device, ALCcontext* context, std::string name)
        : mDevice(device), mContext(context), mName(std::move(name)) {}

    // The order matters. OpenAL refuses to delete a buffer still attached to a source, and
    // deleting either needs the current context, so sources go first, then buffers, the context
    // and last the device.
    ~OpenAlAudioBackend() override {
        for (auto& [id, voice] : mVoices) ReleaseSource(voice.source);
        mVoices.clear();
        for (auto& [key, buffer] : mBuffers) alDeleteBuffers(1, &buffer.id);
        mBuffers.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        alcCloseDevice(mDevice);
    }

    AudioBackendKind GetKind() const override { return AudioBackendKind::OpenAl; }
    std::string GetName() const override { return mName; }

    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, double positionSeconds, bool loop,
                       float gain) override {
        // An empty clip has no last frame, which would leave FrameAt with an upper bound of -1.
        if (!clip || clip->GetFrameCount() == 0) return 0;
        const ALuint buffer = BufferFor(clip);
        if (buffer == 0) return 0;

        // OpenAL keeps an error until it is read. Reading it here keeps an older failure from
        // being blamed on alGenSources.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return 0;
        // Interface sounds: no position in space, no distance fading.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(source, AL_GAIN, gain);
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Set before playing, so that the sound does not begin with a moment from the clip's
        // start.
        alSourcei(source, AL_SAMPLE_OFFSET, FrameAt(*clip, positionSeconds));
        alSourcePlay(source);
        // One check covers all the calls since the source was made, because the first error stays
        // until read. The source is released here as no voice owns it yet.
        if (alGetError() != AL_NO_ERROR) {
            ReleaseSource(source);
            return 0;
        }
        const VoiceId id = mNextId++;
        if (mNextId == 0) mNextId = 1;
        mVoices[id] = Voice{source, std::move(clip)};
        return id;
    }

    void PauseVoice(VoiceId id) override {
        if (const Voice* v = Find(id)) alSourcePause(v->source);
    }
    void ResumeVoice(VoiceId id) override {
        if (const Voice* v = Find(id)) {
            ALint state = AL_STOPPED;
            alGetSourcei(v->source, AL_SOURCE_STATE, &state);
            // alSourcePlay on a source that is already playing starts it again from the beginning,
            // and on a stopped one it would replay an ended clip. Only a paused source continues
            // where it was.
            if (state == AL_PAUSED) alSourcePlay(v->source);
        }
    }
    void StopVoice(VoiceId id) override {
        const auto it = mVoices.find(id);
        if (it == mVoices.end()) return;
        ReleaseSource(it->second.source);
        mVoices.erase(it);
    }
    void SetVoiceGain(VoiceId id, float gain) override {
        if (const Voice* v = Find(id)) alSourcef(v->source, AL_GAIN, gain);
    }
    void SetVoiceLoop(VoiceId id, bool loop) override {
        if (const Voice* v = Find(id)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void SeekVoice(VoiceId id, double positionSeconds) override {
        if (const Voice* v = Find(id))
            alSourcei(v->source, AL_SAMPLE_OFFSET, FrameAt(*v->clip, positionSeconds));
    }
    VoiceStatus QueryVoice(VoiceId id) const override {
        const auto it = mVoices.find(id);
        if (it == mVoices.end()) return {};
        const Voice& v = it->second;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A stopped source reads offset 0; the voice ended at the clip's end.
        if (state == AL_STOPPED || state == AL_INITIAL) return {true, v.clip->GetLengthSeconds()};
        // The offset counts frames, not the separate left and right values, so dividing by the
        // rate gives seconds: 11025 at 22050 Hz is 0.5.
        ALint frame = 0;
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &frame);
        return {false, static_cast<double>(frame) / v.clip->GetSampleRate()};
    }

    void Update(float) override {
        // A buffer lives as long as its clip; voices hold their clips, so no playing buffer goes.
        for (auto it = mBuffers.begin(); it != mBuffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                // Erasing invalidates this iterator, so the loop goes on from the one that erase
                // returns.
                it = mBuffers.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };

    // The last frame at most: OpenAL refuses an offset at the very end.
    static ALint FrameAt(const AudioClip& clip, double seconds) {
        // A one second clip at 22050 Hz has frames 0 to 22049; asking for 1.0 gives 22050, which
        // is brought down to 22049.
        const double frame = std::clamp(seconds, 0.0, clip.GetLengthSeconds()) * clip.GetSampleRate();
        return static_cast<ALint>(
            std::clamp<double>(frame, 0.0, static_cast<double>(clip.GetFrameCount() - 1)));
    }

    static void ReleaseSource(ALuint source) {
        // The buffer of a playing source cannot be changed, so it is stopped first. Taking the
        // buffer off then lets alDeleteBuffers succeed later.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }

    const Voice* Find(VoiceId id) const {
        const auto it = mVoices.find(id);
        return it == mVoices.end() ? nullptr : &it->second;
    }

    // One buffer per clip, uploaded on its first play. The address alone is no key (a new clip may
    // reuse a dead one's), so an entry counts only while its clip is alive.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = mBuffers.find(clip.get());
        if (it != mBuffers.end()) {
            if (!it->second.clip.expired()) return it->second.id;
            // No voice can still be using this buffer, since it would have kept the old clip
            // alive.
            alDeleteBuffers(1, &it->second.id);
            mBuffers.erase(it);
        }
        const auto samples = clip->GetSamples();
        const size_t bytes = samples.size() * sizeof(int16_t);
        // The size is passed as a signed 32-bit ALsizei. A clip at kMaxSamples takes 268435456
        // bytes and fits.
        if (bytes > static_cast<size_t>(INT32_MAX)) return 0;

        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR) return 0;
        // OpenAL copies the samples, so the buffer does not depend on the clip's memory
        // afterwards.
        alBufferData(id, clip->GetChannels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(bytes), clip->GetSampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            return 0;
        }
        // Recorded only after a successful upload, so a clip that failed is tried again on its
        // next play.
        mBuffers[clip.get()] = Buffer{clip, id};
        return id;
    }

    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
    std::string mName;
    std::unordered_map<VoiceId, Voice> mVoices;
    std::unordered_map<const AudioClip*, Buffer> mBuffers;
    VoiceId mNextId = 1;
};

}  // namespace

// Fills whyNot only on failure, for the log line in AudioDevice::Open. On success the back end
// takes over the device and context and closes them in its destructor.
std::unique_ptr<AudioBackend> CreateOpenAlAudioBackend(std::string& whyNot) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        whyNot = "no OpenAL device opens";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        whyNot = "the OpenAL device gives no context";
        // Reached with a context when one was created but could not be made current; it has to go
        // before its device is closed.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    return std::make_unique<OpenAlAudioBackend>(device, context, name ? name : "OpenAL");
}

}  // namespace kelv
