/*
 * Ties one back end to the sources that play through it. Opening tries OpenAL when asked and
 * otherwise ends at the null back end; both paths go through OpenWith, and constructing the device
 * makes it the current one. Sources enter and leave the list themselves through Attach and Detach,
 * so it holds plain pointers and owns none of them.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>

namespace kelv {
namespace {

AudioDevice* gCurrent = nullptr;

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioBackendKind wanted) {
    if (wanted == AudioBackendKind::OpenAl) {
        std::string whyNot;
        if (auto backend = CreateOpenAlAudioBackend(whyNot)) return OpenWith(std::move(backend));
        Log::Warning(Format("AudioDevice: {0}; sound is off, using the null audio device", whyNot));
    }
    return OpenNull();
}

std::unique_ptr<AudioDevice> AudioDevice::OpenNull() { return OpenWith(CreateNullAudioBackend()); }

std::unique_ptr<AudioDevice> AudioDevice::OpenWith(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return nullptr;
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(backend)));
}

AudioDevice* AudioDevice::Current() { return gCurrent; }

AudioDevice::AudioDevice(std::unique_ptr<AudioBackend> backend) : mBackend(std::move(backend)) {
    gCurrent = this;
}

AudioDevice::~AudioDevice() {
    // Detaching edits the list, so walk a copy; the back end is still alive for the voices.
    const std::vector<AudioSource*> sources = mSources;
    for (AudioSource* source : sources) source->DetachFromDevice();
    // A device opened later has already taken this place and must keep it.
    if (gCurrent == this) gCurrent = nullptr;
}

void AudioDevice::Update(float deltaSeconds) {
    // The negated comparison also catches not-a-number. The pump still runs with 0, so sources get
    // refreshed.
    if (!(deltaSeconds > 0.f) || !std::isfinite(deltaSeconds)) deltaSeconds = 0.f;
    mBackend->Update(deltaSeconds);
    // Comes after the back end has moved, so an end reached in this frame is noticed in this
    // frame.
    for (AudioSource* source : mSources) source->Refresh();
}

void AudioDevice::Attach(AudioSource* source) { mSources.push_back(source); }

void AudioDevice::Detach(AudioSource* source) {
    mSources.erase(std::remove(mSources.begin(), mSources.end(), source), mSources.end());
}

}  // namespace kelv
