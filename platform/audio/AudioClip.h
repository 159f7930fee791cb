#pragma once
// A sound held whole in memory as 16-bit PCM: the button sounds, and narration downloaded as mp3.
// Decoding everything up front keeps seeking exact and playback free of file access; the cost is
// memory, so the decoded length is capped.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelv {

enum class AudioLoadResult {
    Ok = 0,
    NotFound,           // no such file
    Unreadable,         // the file exists but could not be read
    Empty,              // no bytes, or no sound in them
    UnsupportedFormat,  // not mp3 or WAV, or a WAV layout we do not play
    Damaged,            // the decoder gave up on the data
    Truncated,          // the file ends before the length its header announces
    TooLong,            // more sound than the decoded-length cap (nothing kept)
    OutOfMemory,
};

const char* AudioLoadResultName(AudioLoadResult result);

class AudioClip {
public:
    // [SECTION] Limits
    // At most this many samples (all channels together) are decoded: 256 MB of PCM, about 25
    // minutes of 44.1 kHz stereo. Loaders take a lower cap for tests.
    static constexpr int64_t kMaxSamples = int64_t{128} << 20;
    // Files larger than this are not read at all.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 192000;

    // [SECTION] Construction
    // A clip of interleaved samples. Nothing for 0 or more than 2 channels, a rate outside
    // kMinSampleRate..kMaxSampleRate, a sample count that is not a whole number of frames, or more
    // than kMaxSamples. A clip without samples is valid and has length 0.
    static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<int16_t> samples, int channels,
                                              int sampleRate);

    // An mp3 decoded whole. When the file carries an encoder's info frame, which states the exact
    // length, a decoded length short of it is Truncated (a cut-off download decodes without any
    // error otherwise). Without one the length is only an estimate from the file size and is not
    // held against the file.
    static AudioLoadResult FromMp3(std::span<const uint8_t> bytes, std::string name,
                                   std::shared_ptr<AudioClip>& out, int64_t maxSamples = kMaxSamples);

    // A RIFF WAVE file: 8- or 16-bit integer or 32-bit float PCM, mono or stereo.
    static AudioLoadResult FromWav(std::span<const uint8_t> bytes, std::string name,
                                   std::shared_ptr<AudioClip>& out, int64_t maxSamples = kMaxSamples);

    // WAV when the bytes start as one, else mp3.
    static AudioLoadResult FromBytes(std::span<const uint8_t> bytes, std::string name,
                                     std::shared_ptr<AudioClip>& out, int64_t maxSamples = kMaxSamples);

    // A whole file through FromBytes; the clip is named after the file, without folder or extension.
    static AudioLoadResult FromFile(const std::string& path, std::shared_ptr<AudioClip>& out,
                                    int64_t maxSamples = kMaxSamples);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // [SECTION] Properties
    const std::string& GetName() const { return mName; }
    int GetChannels() const { return mChannels; }
    int GetSampleRate() const { return mSampleRate; }
    int64_t GetFrameCount() const { return static_cast<int64_t>(mSamples.size()) / mChannels; }
    double GetLengthSeconds() const { return static_cast<double>(GetFrameCount()) / mSampleRate; }
    // Interleaved samples; valid as long as the clip lives (a clip never changes).
    std::span<const int16_t> GetSamples() const { return mSamples; }

    // The clip as a 16-bit PCM WAV file.
    std::vector<uint8_t> EncodeWav() const;

private:
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);

    std::string mName;
    std::vector<int16_t> mSamples;
    int mChannels = 1;
    int mSampleRate = 44100;
};

}  // namespace kelv
