#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioClipGenerator.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kelv {
namespace {

using namespace std::chrono_literals;

// OpenAL Soft reads its drivers once, at the first call: tests without a sound card use its null
// driver, which mixes in real time and discards the result.
std::unique_ptr<AudioDevice> OpenOpenAl() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return AudioDevice::Open(AudioBackendKind::OpenAl);
}

// Pumps the device the way the frame loop does until the source stops, for at most two seconds.
bool PlaysToTheEnd(AudioDevice& device, const AudioSource& source) {
    for (int i = 0; i < 200 && source.IsPlaying(); ++i) {
        std::this_thread::sleep_for(10ms);
        device.Update(0.01f);
    }
    return !source.IsPlaying();
}

TEST(OpenAlDevice, PlaysPausesSeeksAndStopsOnTheSoundCardsClock) {
    auto device = OpenOpenAl();
    ASSERT_EQ(device->GetKind(), AudioBackendKind::OpenAl);
    AudioSource source(device.get());
    source.SetClip(AudioClipGenerator::Tone("tone", 440.f, 4.f));
    source.SetVolume(0.5f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    std::this_thread::sleep_for(150ms);
    device->Update(0.15f);
    const float playedTo = source.GetPosition();
    EXPECT_GT(playedTo, 0.f);
    EXPECT_LT(playedTo, 2.f);

    source.Pause();
    const float pausedAt = source.GetPosition();
    std::this_thread::sleep_for(100ms);
    device->Update(0.1f);
    EXPECT_TRUE(source.IsPaused());
    EXPECT_NEAR(source.GetPosition(), pausedAt, 1e-3);

    source.SetPosition(3.f);
    source.Resume();
    EXPECT_GE(source.GetPosition(), 3.f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetPosition(), 0.f);
}

TEST(OpenAlDevice, ClipsAndOneShotsEndByThemselves) {
    auto device = OpenOpenAl();
    ASSERT_EQ(device->GetKind(), AudioBackendKind::OpenAl);
    auto click = AudioClipGenerator::Click("click", 2000.f, 0.1f);
    AudioSource source(device.get());
    source.SetClip(click);
    source.Play();
    source.PlayOneShot(click);
    source.PlayOneShot(click);
    EXPECT_EQ(source.GetOneShotCount(), 2u);
    ASSERT_TRUE(PlaysToTheEnd(*device, source));
    EXPECT_FLOAT_EQ(source.GetPosition(), float(click->GetLengthSeconds()));
    std::this_thread::sleep_for(50ms);
    device->Update(0.05f);
    EXPECT_EQ(source.GetOneShotCount(), 0u);

    // A new clip at the same address as a dead one gets its own sound, not the dead one's.
    source.SetClip(nullptr);
    click.reset();
    device->Update(0.f);
    source.SetClip(AudioClipGenerator::Tone("tone", 440.f, 0.05f));
    source.Play();
    EXPECT_TRUE(PlaysToTheEnd(*device, source));
}

// The next two need OpenAL Soft fresh in a process of their own (its drivers are read once), so
// each runs in a child that starts the test program anew.
class OpenAlFreshProcess : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OpenAlFreshProcess, WithoutASoundDeviceTheNullDeviceTakesOverWithOneLogLine) {
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            auto log = std::make_shared<MemoryLogSink>();
            Log::AddSink(log);
            auto device = AudioDevice::Open(AudioBackendKind::OpenAl);
            const bool ok = device && device->GetKind() == AudioBackendKind::Null &&
                            log->Lines().size() == 1 && log->Contains("null audio device");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenAlFreshProcess, WhatPlaysReachesTheSoundOutput) {
    // The child runs this body again from the top: it finds the folder through the environment.
    std::string folder;
    if (const char* inherited = std::getenv("KELV_OPENAL_TEST_FOLDER")) {
        folder = inherited;
    } else {
        folder = (std::filesystem::temp_directory_path() / "kelv-openal-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        setenv("KELV_OPENAL_TEST_FOLDER", folder.c_str(), 1);
    }
    const std::string config = folder + "/alsoft.conf", output = folder + "/out.wav";
    std::ofstream(config) << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 22050\n"
                          << "[wave]\nfile = " << output << "\n";

    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", config.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "wave", 1);
            auto device = AudioDevice::Open(AudioBackendKind::OpenAl);
            if (!device || device->GetKind() != AudioBackendKind::OpenAl) std::exit(2);
            AudioSource source(device.get());
            source.SetClip(AudioClipGenerator::Tone("tone", 440.f, 0.3f, 0.8f));
            source.Play();
            const bool ended = PlaysToTheEnd(*device, source);
            std::this_thread::sleep_for(100ms);
            device.reset();  // closes the output file
            std::exit(ended ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");

    std::shared_ptr<AudioClip> heard;
    ASSERT_EQ(AudioClip::FromFile(output, heard), AudioLoadResult::Ok);
    // The written sound holds the tone: loud samples, and between the first and the last of them a
    // 440 Hz rhythm of sign changes (the silence around it may dither about zero).
    const auto s = heard->GetSamples();
    ASSERT_EQ(heard->GetChannels(), 1);
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > 8000) first = std::min(first, i), last = i;
    }
    ASSERT_LT(first, last);
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    const double seconds = double(last - first) / heard->GetSampleRate();
    EXPECT_NEAR(seconds, 0.3, 0.03);
    EXPECT_NEAR(crossings / seconds, 880.0, 30.0);
    unsetenv("KELV_OPENAL_TEST_FOLDER");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kelv
