/*
 * Checks that audio clips are built, decoded and refused as they should be, from raw PCM,
 * generated sounds, WAV and mp3 bytes, and files on disk. The inputs are made in code: Tone440
 * supplies a known signal, Wav writes a container whose header fields can contradict its data, and
 * the mp3 test encoder compresses the tone with or without an info frame. Lossless paths are
 * compared sample by sample, while mp3 results are judged by length and by the pitch that
 * CrossingsPerSecond measures. Most refusals are checked twice: by the result code and by the
 * output pointer, which must end up null.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioClipGenerator.h"
#include "tests/platform/audio/Mp3TestEncoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace kelv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::EncodeMp3;
using test::InfoFrame;

// Half a second at this rate is exactly 11025 frames, which the mp3 length check relies on.
constexpr int kRate = 22050;

// Half a second of a 440 Hz tone, the same in every channel.
std::vector<int16_t> Tone440(int channels, double seconds = 0.5) {
    const int frames = static_cast<int>(kRate * seconds);
    // Samples are interleaved: frame i, channel c sits at i * channels + c, so half a second of
    // stereo takes 22050 values.
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[size_t(i * channels + c)] = int16_t(9000 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
    return pcm;
}

// Sign changes per second in the first channel: twice the frequency of a clean tone.
double CrossingsPerSecond(const AudioClip& clip) {
    // A zero sample counts as positive. The total is divided by the clip's length, so the clip
    // must not be empty. For a 440 Hz tone the result is about 880.
    const auto s = clip.GetSamples();
    int crossings = 0;
    for (int64_t i = 1; i < clip.GetFrameCount(); ++i)
        if ((s[size_t((i - 1) * clip.GetChannels())] < 0) != (s[size_t(i * clip.GetChannels())] < 0))
            ++crossings;
    return crossings / clip.GetLengthSeconds();
}

// [SECTION] PCM and the generator

TEST(AudioClip, PcmIsCheckedForChannelsRateAndWholeFrames) {
    // Each refused row is wrong in one respect only. Three channels come with 99 samples, which is
    // 33 whole frames, so only the channel count can be the reason; 101 samples in stereo leave
    // half a frame over. A clip without samples is valid here, although a WAV without sound is
    // refused.
    struct Case {
        const char* what;
        size_t samples;
        int channels, rate;
        bool ok;
    };
    const Case cases[] = {
        {"mono", 100, 1, 22050, true},           {"stereo", 100, 2, 44100, true},
        {"no samples", 0, 1, 8000, true},        {"no channels", 100, 0, 22050, false},
        {"three channels", 99, 3, 22050, false}, {"half a stereo frame", 101, 2, 22050, false},
        {"rate too low", 100, 1, 999, false},    {"rate too high", 100, 1, 192001, false},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromPcm("pcm", std::vector<int16_t>(c.samples), c.channels, c.rate);
        EXPECT_EQ(clip != nullptr, c.ok) << c.what;
    }
    // 8000 samples in two channels are 4000 frames, and at 8000 frames a second that lasts 0.5 s.
    auto clip = AudioClip::FromPcm("pcm", std::vector<int16_t>(8000), 2, 8000);
    EXPECT_EQ(clip->GetFrameCount(), 4000);
    EXPECT_DOUBLE_EQ(clip->GetLengthSeconds(), 0.5);
}

TEST(AudioClipGenerator, TonesAndClicksHaveTheirLengthPitchAndNoStartingPop) {
    auto tone = AudioClipGenerator::Tone("tone", 1000.f, 0.25f, 0.5f, 8000);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->GetFrameCount(), 2000);
    // A 1000 Hz tone changes sign 2000 times a second. The tolerance of 60 amounts to 15 crossings
    // over this quarter second.
    EXPECT_NEAR(CrossingsPerSecond(*tone), 2000.0, 60.0);
    // A clip that starts or stops far from zero makes the speaker jump, which is heard as a pop.
    EXPECT_EQ(tone->GetSamples().front(), 0);
    EXPECT_LT(std::abs(tone->GetSamples().back()), 200);

    auto click = AudioClipGenerator::Click("click");
    ASSERT_NE(click, nullptr);
    EXPECT_NEAR(click->GetLengthSeconds(), 0.05, 1e-4);
    const auto s = click->GetSamples();
    // Peaks of the first and last quarter of the click; comparing the two shows the decay without
    // fixing its exact shape.
    int16_t early = 0, late = 0;
    for (size_t i = 0; i < s.size() / 4; ++i) early = std::max<int16_t>(early, int16_t(std::abs(s[i])));
    for (size_t i = s.size() * 3 / 4; i < s.size(); ++i)
        late = std::max<int16_t>(late, int16_t(std::abs(s[i])));
    EXPECT_GT(early, 8 * late);  // it decays

    // A length of zero or a negative pitch gives no clip at all, not an empty one.
    EXPECT_EQ(AudioClipGenerator::Tone("bad", 440.f, 0.f), nullptr);
    EXPECT_EQ(AudioClipGenerator::Tone("bad", -1.f, 1.f), nullptr);
    EXPECT_EQ(AudioClipGenerator::Silence("quiet", 0.1f, 10000)->GetFrameCount(), 1000);
}

// [SECTION] WAV

Bytes Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data,
          uint32_t announcedDataBytes) {
    // The size in the data chunk comes from announcedDataBytes and not from the data itself, which
    // lets a test claim more bytes than the file holds.
    Bytes out;
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // WAV numbers are little-endian: 22050 is 0x5622 and is written as 22 56 00 00 by u32, low
    // half first.
    auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    tag("RIFF"), u32(uint32_t(36 + data.size())), tag("WAVE");
    // A reader that skips only the announced 3 bytes lands on the pad byte and never finds the fmt
    // chunk.
    tag("LIST"), u32(3), out.insert(out.end(), {'a', 'b', 'c', 0});  // an odd-sized chunk and its pad byte
    tag("fmt "), u32(16), u16(format), u16(channels), u32(rate), u32(rate * channels * bits / 8);
    // The block size is the bytes of one frame across all channels, for example 4 for 16-bit
    // stereo.
    u16(uint16_t(channels * bits / 8)), u16(bits);
    tag("data"), u32(announcedDataBytes);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(AudioClip, AWavRoundTripKeepsEverySample) {
    auto source = AudioClip::FromPcm("wav", Tone440(2), 2, kRate);
    std::shared_ptr<AudioClip> back;
    ASSERT_EQ(AudioClip::FromWav(source->EncodeWav(), "back", back), AudioLoadResult::Ok);
    EXPECT_EQ(back->GetChannels(), 2);
    EXPECT_EQ(back->GetSampleRate(), kRate);
    EXPECT_EQ(back->GetName(), "back");
    // The sizes must match before the comparison, because std::equal takes the length from the
    // first range alone and would read past the end of a shorter source.
    ASSERT_EQ(back->GetSamples().size(), source->GetSamples().size());
    EXPECT_TRUE(
        std::equal(back->GetSamples().begin(), back->GetSamples().end(), source->GetSamples().begin()));
}

TEST(AudioClip, EightBitAndFloatWavsBecomeSixteenBit) {
    std::shared_ptr<AudioClip> clip;
    // 8-bit WAV samples are unsigned with silence at 128, so each becomes (v - 128) * 256: 255
    // gives 127 * 256 = 32512 and 64 gives -16384.
    ASSERT_EQ(AudioClip::FromWav(Wav(1, 1, 8000, 8, {0, 128, 255, 64}, 4), "u8", clip), AudioLoadResult::Ok);
    EXPECT_EQ(std::vector<int16_t>(clip->GetSamples().begin(), clip->GetSamples().end()),
              (std::vector<int16_t>{-32768, 0, 32512, -16384}));

    Bytes floats;
    // Floats are scaled by 32767 and rounded, so 0.5 becomes 16384 and -1 becomes -32767. The 2.0
    // is clamped to the maximum and NaN turns into silence.
    for (float f : {0.5f, -1.f, 2.f, NAN}) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        floats.insert(floats.end(), b, b + 4);
    }
    ASSERT_EQ(AudioClip::FromWav(Wav(3, 2, 8000, 32, floats, 16), "f32", clip), AudioLoadResult::Ok);
    EXPECT_EQ(clip->GetFrameCount(), 2);
    EXPECT_EQ(std::vector<int16_t>(clip->GetSamples().begin(), clip->GetSamples().end()),
              (std::vector<int16_t>{16384, -32767, 32767, 0}));
}

TEST(AudioClip, DamagedTruncatedAndUnplayableWavsAreRefused) {
    const Bytes pcm(400, 0);
    Bytes badBlockAlign = Wav(1, 1, 8000, 16, pcm, 400);
    // Mono 16-bit sound needs a block size of 2, so 3 contradicts the other fields.
    badBlockAlign[12 + 12 + 8 + 12] = 3;  // fmt body offset 12: the block size
    Bytes noData = Wav(1, 1, 8000, 16, {}, 0);
    // The last 8 bytes are the tag and size of the empty data chunk; cutting them leaves a file
    // with no data chunk, which is Damaged, whereas an empty chunk is Empty.
    noData.resize(noData.size() - 8);
    struct Case {
        const char* what;
        Bytes bytes;
        AudioLoadResult expected;
    };
    // Announced sizes are whole frames where the format is what is tested: 399 bytes are 133
    // frames of 24-bit mono, and 396 are 33 frames of six channels. The first row announces 800
    // bytes but holds 400.
    const Case cases[] = {
        {"data cut short", Wav(1, 1, 8000, 16, pcm, 800), AudioLoadResult::Truncated},
        {"no data chunk", noData, AudioLoadResult::Damaged},
        {"header only", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, AudioLoadResult::Damaged},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         AudioLoadResult::UnsupportedFormat},
        {"24-bit", Wav(1, 1, 8000, 24, pcm, 399), AudioLoadResult::UnsupportedFormat},
        {"compressed", Wav(2, 1, 8000, 16, pcm, 400), AudioLoadResult::UnsupportedFormat},
        {"six channels", Wav(1, 6, 8000, 16, pcm, 396), AudioLoadResult::UnsupportedFormat},
        {"rate zero", Wav(1, 1, 0, 16, pcm, 400), AudioLoadResult::UnsupportedFormat},
        {"block size wrong", badBlockAlign, AudioLoadResult::Damaged},
        {"no sound", Wav(1, 1, 8000, 16, {}, 0), AudioLoadResult::Empty},
    };
    for (const Case& c : cases) {
        // Starts with a real, if empty, clip, so the null check below proves that a refused load
        // clears the caller's old pointer.
        std::shared_ptr<AudioClip> clip = AudioClip::FromPcm("old", {}, 1, 8000);
        EXPECT_EQ(AudioClip::FromWav(c.bytes, "wav", clip), c.expected) << c.what;
        EXPECT_EQ(clip, nullptr) << c.what;
    }
}

TEST(AudioClip, AWavLongerThanTheCapIsRefused) {
    std::shared_ptr<AudioClip> clip;
    // 2000 bytes of 16-bit mono are 1000 frames. The cap is inclusive: 999 refuses the clip and
    // 1000 lets it through.
    const Bytes wav = Wav(1, 1, 8000, 16, Bytes(2000, 0), 2000);
    EXPECT_EQ(AudioClip::FromWav(wav, "long", clip, 999), AudioLoadResult::TooLong);
    EXPECT_EQ(AudioClip::FromWav(wav, "long", clip, 1000), AudioLoadResult::Ok);
}

// [SECTION] mp3

TEST(AudioClip, AnMp3DecodesWholeToItsExactLengthAndPitch) {
    for (int channels : {1, 2}) {
        const Bytes mp3 = EncodeMp3(Tone440(channels), channels, kRate, InfoFrame::Written);
        ASSERT_FALSE(mp3.empty());
        std::shared_ptr<AudioClip> clip;
        ASSERT_EQ(AudioClip::FromMp3(mp3, "narration", clip), AudioLoadResult::Ok) << channels;
        EXPECT_EQ(clip->GetChannels(), channels);
        EXPECT_EQ(clip->GetSampleRate(), kRate);
        // The info frame lets the decoder drop the encoder's padding: exactly what went in.
        EXPECT_EQ(clip->GetFrameCount(), kRate / 2);
        // Lossy coding changes the samples, so pitch is compared instead: two crossings per cycle
        // at 440 Hz.
        EXPECT_NEAR(CrossingsPerSecond(*clip), 880.0, 30.0);
    }
}

TEST(AudioClip, ACutOffMp3IsTruncatedWhereverItWasCut) {
    const Bytes mp3 = EncodeMp3(Tone440(2), 2, kRate, InfoFrame::Written);
    // The info frame states the full length, so even a loss of 10 bytes at the end has to be
    // noticed.
    for (size_t keep : {mp3.size() - 10, mp3.size() * 3 / 4, mp3.size() / 2}) {
        std::shared_ptr<AudioClip> clip;
        EXPECT_EQ(AudioClip::FromMp3(std::span(mp3).first(keep), "cut", clip), AudioLoadResult::Truncated)
            << keep;
        EXPECT_EQ(clip, nullptr);
    }
}

TEST(AudioClip, AnMp3WithoutAnInfoFrameIsJudgedByWhatDecodes) {
    // Its length is only an estimate from the file size, so a short file cannot be told from a cut one.
    const Bytes mp3 = EncodeMp3(Tone440(1), 1, kRate, InfoFrame::Omitted);
    ASSERT_FALSE(mp3.empty());
    std::shared_ptr<AudioClip> clip;
    ASSERT_EQ(AudioClip::FromMp3(mp3, "plain", clip), AudioLoadResult::Ok);
    // Nothing tells the decoder how much padding to drop, so the length may be off by up to 0.1 s,
    // or 2205 frames.
    EXPECT_NEAR(clip->GetLengthSeconds(), 0.5, 0.1);
    // The same 10-byte cut that is Truncated with an info frame passes here.
    EXPECT_EQ(AudioClip::FromMp3(std::span(mp3).first(mp3.size() - 10), "plain", clip), AudioLoadResult::Ok);
}

TEST(AudioClip, Mp3DecodingStopsAtTheCapAndRefusesNoise) {
    const Bytes mp3 = EncodeMp3(Tone440(1), 1, kRate, InfoFrame::Written);
    std::shared_ptr<AudioClip> clip;
    // The cap is 5512 frames, about half of the 11025 in the tone.
    EXPECT_EQ(AudioClip::FromMp3(mp3, "long", clip, kRate / 4), AudioLoadResult::TooLong);
    EXPECT_EQ(clip, nullptr);

    Bytes noise(6000);
    // A fixed seed gives the same noise on every run. The top byte of each step is used because
    // the low bits of such a generator repeat after short periods.
    uint32_t seed = 12345;
    for (uint8_t& b : noise) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    // Only failure is required, not a particular code: random bytes may happen to resemble an mp3
    // frame header.
    EXPECT_NE(AudioClip::FromMp3(noise, "noise", clip), AudioLoadResult::Ok);
    EXPECT_NE(AudioClip::FromMp3(Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}, "tag only", clip),
              AudioLoadResult::Ok);
    EXPECT_EQ(AudioClip::FromMp3({}, "nothing", clip), AudioLoadResult::Empty);
    EXPECT_EQ(clip, nullptr);
}

// [SECTION] Files

class AudioFiles : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and it creates a folder
    // no other run shares. mFolder is set only after that succeeds; otherwise TearDown gets an
    // empty path and removes nothing.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (mFolder / name).string();
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the caller loads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::filesystem::path mFolder;
};

TEST_F(AudioFiles, FilesAreRecognisedByTheirContentAndNamedAfterThemselves) {
    std::shared_ptr<AudioClip> clip;
    ASSERT_EQ(
        AudioClip::FromFile(Write("asset-17.mp3", EncodeMp3(Tone440(1), 1, kRate, InfoFrame::Written)), clip),
        AudioLoadResult::Ok);
    // The clip takes the file name without folder or extension.
    EXPECT_EQ(clip->GetName(), "asset-17");
    // A WAV whose name says mp3 is still read as the WAV it is.
    auto tone = AudioClipGenerator::Tone("t", 440.f, 0.1f);
    ASSERT_EQ(AudioClip::FromFile(Write("misnamed.mp3", tone->EncodeWav()), clip), AudioLoadResult::Ok);
    EXPECT_EQ(clip->GetFrameCount(), tone->GetFrameCount());

    // The clip still holds the tone from the load above, so the null check at the end shows that
    // failed loads clear it. A folder exists but cannot be read as a file, hence Unreadable and
    // not NotFound.
    EXPECT_EQ(AudioClip::FromFile((mFolder / "absent.mp3").string(), clip), AudioLoadResult::NotFound);
    EXPECT_EQ(AudioClip::FromFile(Write("empty.mp3", {}), clip), AudioLoadResult::Empty);
    EXPECT_EQ(AudioClip::FromFile(mFolder.string(), clip), AudioLoadResult::Unreadable);
    EXPECT_EQ(clip, nullptr);
}

}  // namespace
}  // namespace kelv
