#pragma once
// The app's sound output. The frame loop pumps it once per frame with the frame time; sources
// created on it play through it. With no sound card (headless runs, CI) the app gets the null
// device, which plays nothing but moves every position by the frame time, so the app's logic runs
// the same with or without sound.

#include "platform/audio/AudioBackend.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

class AudioSource;

class AudioDevice {
public:
    // [SECTION] Opening
    // OpenAL Soft when `wanted` is OpenAl and a device opens; otherwise the null device, saying so
    // in one log line when OpenAL was wanted. OpenAL Soft does not fall back by itself: headless
    // runs set ALSOFT_DRIVERS=null before this is first called.
    static std::unique_ptr<AudioDevice> Open(AudioBackendKind wanted);
    static std::unique_ptr<AudioDevice> OpenNull();
    // Any back end, for tests.
    static std::unique_ptr<AudioDevice> OpenWith(std::unique_ptr<AudioBackend> backend);

    // The device opened last, while it lives; nothing once it is gone. Sources made without a
    // device use it.
    static AudioDevice* Current();

    // Sources still alive are stopped and detached: they stay valid objects that play nothing.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioBackendKind GetKind() const { return mBackend->GetKind(); }
    std::string GetName() const { return mBackend->GetName(); }

    // [SECTION] Frame pump
    // Advances the back end by the frame time (negative or not-a-number counts as 0), then lets
    // every source notice a clip that ended and drop finished one-shots.
    void Update(float deltaSeconds);

    size_t GetSourceCount() const { return mSources.size(); }

private:
    friend class AudioSource;
    explicit AudioDevice(std::unique_ptr<AudioBackend> backend);
    AudioBackend& GetBackend() { return *mBackend; }
    void Attach(AudioSource* source);
    void Detach(AudioSource* source);

    std::unique_ptr<AudioBackend> mBackend;
    std::vector<AudioSource*> mSources;
};

}  // namespace kelv
