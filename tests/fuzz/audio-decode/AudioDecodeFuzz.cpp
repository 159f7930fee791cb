// Feeds bytes to the clip decoder as the app does for sounds and downloaded narration: WAV when
// the bytes start as one, else mp3 through mpg123 reading from memory. A clip that decodes must
// be well formed and come back unchanged through our WAV writer. A refused file must leave no clip.
// The decoded-length cap is lowered so that each run stays short.

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <span>
#include <vector>

namespace {
constexpr int64_t kFuzzMaxSamples = int64_t{1} << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<kelv::AudioClip> clip;
    const kelv::AudioLoadResult result =
        kelv::AudioClip::FromBytes(std::span<const uint8_t>(data, size), "fuzz", clip, kFuzzMaxSamples);
    if (result != kelv::AudioLoadResult::Ok) {
        if (clip) __builtin_trap();
        return 0;
    }
    if (!clip) __builtin_trap();
    const int channels = clip->GetChannels();
    const auto samples = clip->GetSamples();
    if (channels < 1 || channels > 2 || clip->GetSampleRate() < kelv::AudioClip::kMinSampleRate ||
        clip->GetSampleRate() > kelv::AudioClip::kMaxSampleRate || samples.empty() ||
        samples.size() % static_cast<size_t>(channels) != 0 ||
        static_cast<int64_t>(samples.size()) > kFuzzMaxSamples)
        __builtin_trap();

    const std::vector<uint8_t> wav = clip->EncodeWav();
    std::shared_ptr<kelv::AudioClip> again;
    if (kelv::AudioClip::FromWav(wav, "again", again, kFuzzMaxSamples) != kelv::AudioLoadResult::Ok || !again)
        __builtin_trap();
    if (again->GetChannels() != channels || again->GetSampleRate() != clip->GetSampleRate()) __builtin_trap();
    const auto back = again->GetSamples();
    if (back.size() != samples.size()) __builtin_trap();
    for (size_t i = 0; i < samples.size(); ++i) {
        if (back[i] != samples[i]) __builtin_trap();
    }
    return 0;
}
