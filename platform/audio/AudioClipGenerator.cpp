/*
 * Computes mono clips sample by sample from formulas. Each maker checks its arguments, turns
 * seconds into a rounded frame count, fills that many 16-bit samples and hands them to
 * AudioClip::FromPcm. Refused arguments give a null pointer, and no state is kept between calls.
 */
#include "platform/audio/AudioClipGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kelv {
namespace {

// Runs before a vector is sized, because the product of length and rate becomes the frame count.
// At 22050 Hz the cap of 134217728 samples allows about 6087 seconds.
bool LengthUsable(float seconds, int sampleRate) {
    if (!std::isfinite(seconds) || seconds <= 0.f) return false;
    if (sampleRate < AudioClip::kMinSampleRate || sampleRate > AudioClip::kMaxSampleRate) return false;
    return static_cast<double>(seconds) * sampleRate <= static_cast<double>(AudioClip::kMaxSamples);
}

// Clamping first keeps the scaled value within -32767..32767, so the narrowing cast cannot wrap.
int16_t ToSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

}  // namespace

std::shared_ptr<AudioClip> AudioClipGenerator::Tone(std::string name, float frequencyHz, float seconds,
                                                    float amplitude, int sampleRate) {
    if (!LengthUsable(seconds, sampleRate) || !std::isfinite(frequencyHz) || frequencyHz <= 0.f)
        return nullptr;
    // A length under half a frame rounds to 0 and gives a clip without samples, which FromPcm
    // accepts.
    const size_t frames = static_cast<size_t>(std::lround(static_cast<double>(seconds) * sampleRate));
    const double fade = std::max(1.0, 0.005 * sampleRate);
    const double level = std::clamp(static_cast<double>(amplitude), 0.0, 1.0);
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        // The smallest value wins: the ramp up from 0, full level, or the ramp down to 0 at the
        // last frame. At 22050 Hz a fade is 110.25 frames, so frame 55 gets about 0.5.
        const double envelope =
            std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
        samples[i] =
            ToSample(level * envelope * std::sin(2.0 * std::numbers::pi * frequencyHz * i / sampleRate));
    }
    return AudioClip::FromPcm(std::move(name), std::move(samples), 1, sampleRate);
}

std::shared_ptr<AudioClip> AudioClipGenerator::Click(std::string name, float frequencyHz, float seconds,
                                                     float amplitude, int sampleRate) {
    if (!LengthUsable(seconds, sampleRate) || !std::isfinite(frequencyHz) || frequencyHz <= 0.f)
        return nullptr;
    const size_t frames = static_cast<size_t>(std::lround(static_cast<double>(seconds) * sampleRate));
    const double level = std::clamp(static_cast<double>(amplitude), 0.0, 1.0);
    // Decays to about 1% of its start by the end of the clip.
    const double decay = std::log(100.0) / std::max<double>(1.0, static_cast<double>(frames));
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        // The envelope falls by the same factor each frame: 1 at the start, about 0.1 half way.
        samples[i] = ToSample(level * std::exp(-decay * i) *
                              std::sin(2.0 * std::numbers::pi * frequencyHz * i / sampleRate));
    }
    return AudioClip::FromPcm(std::move(name), std::move(samples), 1, sampleRate);
}

std::shared_ptr<AudioClip> AudioClipGenerator::Silence(std::string name, float seconds, int sampleRate) {
    if (!LengthUsable(seconds, sampleRate)) return nullptr;
    const size_t frames = static_cast<size_t>(std::lround(static_cast<double>(seconds) * sampleRate));
    return AudioClip::FromPcm(std::move(name), std::vector<int16_t>(frames), 1, sampleRate);
}

}  // namespace kelv
