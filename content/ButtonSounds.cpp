#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "content/Generators.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace kelv::content {

namespace {

constexpr int kSampleRate = 44100;

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One clip: a sum of tones under an envelope with a short attack (no click at the start) and an
// exponential decay, plus an optional noise burst for the percussive "tick".
struct Voice {
    double startHz;
    double endHz;  // a sweep from startHz to endHz over the clip
    double level;
};

std::vector<int16_t> Synthesize(double seconds, std::vector<Voice> voices, double decayPerSecond,
                                double noiseLevel) {
    const int count = static_cast<int>(seconds * kSampleRate);
    std::vector<int16_t> samples(static_cast<size_t>(count));
    std::vector<double> phases(voices.size(), 0.0);
    uint32_t noise = 0x12345678u;  // fixed seed: every build makes the same bytes
    const double attack = 0.002;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double envelope = std::min(1.0, t / attack) * std::exp(-decayPerSecond * t) *
                                std::min(1.0, (seconds - t) / 0.004);  // fade out the last 4 ms
        double value = 0.0;
        for (size_t v = 0; v < voices.size(); ++v) {
            const double hz = voices[v].startHz + (voices[v].endHz - voices[v].startHz) * (t / seconds);
            phases[v] += 2.0 * std::numbers::pi * hz / kSampleRate;
            value += voices[v].level * std::sin(phases[v]);
        }
        noise = noise * 1664525u + 1013904223u;
        value += noiseLevel * (static_cast<double>(noise >> 8) / double(1u << 24) * 2.0 - 1.0) *
                 std::exp(-300.0 * t);
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::clamp(std::lround(value * envelope * 32767.0), -32767L, 32767L));
    }
    return samples;
}

}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* text) { out.insert(out.end(), text, text + 4); };
    tag("RIFF");
    PutLittle(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLittle(out, 16, 4);  // format chunk length
    PutLittle(out, 1, 2);   // PCM
    PutLittle(out, 1, 2);   // mono
    PutLittle(out, static_cast<uint32_t>(sampleRate), 4);
    PutLittle(out, static_cast<uint32_t>(sampleRate * 2), 4);  // bytes per second
    PutLittle(out, 2, 2);                                      // bytes per frame
    PutLittle(out, 16, 2);                                     // bits per sample
    tag("data");
    PutLittle(out, dataBytes, 4);
    for (const int16_t sample : samples) PutLittle(out, static_cast<uint16_t>(sample), 2);
    return out;
}

bool WriteButtonSounds(const std::string& resourcesFolder, std::string& error) {
    const std::string folder = storage::Files::Join(resourcesFolder, "Audio/Effects");
    if (auto made = storage::Files::CreateFolders(folder, 0755); !made) {
        error = made.error;
        return false;
    }
    // Four clicks that are told apart by ear: a dry tick, a short high tone, a rising two-note
    // blip and a soft low tap. Each is under a tenth of a second, so a button's action (which waits
    // for the clip's length) follows at once.
    const std::vector<std::vector<int16_t>> clips = {
        Synthesize(0.030, {{2000, 1800, 0.20}}, 120.0, 0.55),
        Synthesize(0.060, {{1320, 1320, 0.45}, {2640, 2640, 0.10}}, 60.0, 0.0),
        Synthesize(0.080, {{660, 990, 0.40}, {1320, 1980, 0.12}}, 35.0, 0.05),
        Synthesize(0.045, {{520, 440, 0.55}}, 70.0, 0.15),
    };
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string path = storage::Files::Join(folder, Format("ButtonSound0{0}.wav", i));
        if (auto written = storage::Files::WriteAtomic(path, EncodeWav(clips[i], kSampleRate), 0644);
            !written) {
            error = written.error;
            return false;
        }
    }
    return true;
}

}  // namespace kelv::content
