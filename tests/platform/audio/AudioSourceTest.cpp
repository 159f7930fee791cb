/*
 * Drives AudioSource through the null audio device, where time passes by the amount given to
 * Update, so state and position can be checked with exact values and without sound or waiting. The
 * fixture opens one device and attaches one source; each test gives the source a clip, changes its
 * state, calls Step and reads the result. The last test works without the fixture, because it is
 * about the tie between device and source: how a source finds its device and what remains when the
 * device goes first.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClipGenerator.h"
#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelv {
namespace {

// The null device moves positions by exactly the frame time; steps of 0.25 s on clips whose
// lengths are whole quarters keep every comparison exact.
class NullDeviceTest : public ::testing::Test {
protected:
    void Step(float seconds = 0.25f) { mDevice->Update(seconds); }

    std::unique_ptr<AudioDevice> mDevice = AudioDevice::OpenNull();
    std::shared_ptr<AudioClip> mOneSecond = AudioClipGenerator::Silence("one-second", 1.f, 8000);
    std::shared_ptr<AudioClip> mHalfSecond = AudioClipGenerator::Silence("half-second", 0.5f, 8000);
    // Members are initialised in the order they are declared, so mDevice must stay above mSource:
    // the source takes the device's pointer while it is constructed.
    AudioSource mSource{mDevice.get()};
};

TEST_F(NullDeviceTest, PlayPauseResumeAndStopMoveThePositionByTheFrameTime) {
    mSource.SetClip(mOneSecond);
    mSource.Play();
    EXPECT_TRUE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 0.f);
    Step();
    EXPECT_EQ(mSource.GetPosition(), 0.25f);

    mSource.Pause();
    EXPECT_TRUE(mSource.IsPaused());
    EXPECT_FALSE(mSource.IsPlaying());
    Step();
    EXPECT_EQ(mSource.GetPosition(), 0.25f);

    mSource.Resume();
    EXPECT_TRUE(mSource.IsPlaying());
    Step();
    EXPECT_EQ(mSource.GetPosition(), 0.5f);

    mSource.Play();  // already playing: goes on, no restart
    EXPECT_EQ(mSource.GetPosition(), 0.5f);

    mSource.Stop();
    EXPECT_EQ(mSource.GetState(), AudioSourceState::Stopped);
    EXPECT_EQ(mSource.GetPosition(), 0.f);
    // A stopped source must not take part in the pump, so the position stays at 0 although the
    // device moves on by 0.25 s.
    Step();
    EXPECT_EQ(mSource.GetPosition(), 0.f);
}

TEST_F(NullDeviceTest, PauseAndResumeDoNothingToAStoppedSource) {
    mSource.SetClip(mOneSecond);
    // The position is set to something other than 0 so that a Pause or Resume that wrongly rewinds
    // or starts the source would show in the checks below.
    mSource.SetPosition(0.5f);
    mSource.Pause();
    EXPECT_EQ(mSource.GetState(), AudioSourceState::Stopped);
    mSource.Resume();
    EXPECT_EQ(mSource.GetState(), AudioSourceState::Stopped);
    Step();
    EXPECT_EQ(mSource.GetPosition(), 0.5f);

    mSource.Play();  // from where it was put
    Step();
    EXPECT_EQ(mSource.GetPosition(), 0.75f);
}

TEST_F(NullDeviceTest, AClipWithoutLoopStopsAtItsEndAndPlaysAgainFromTheStart) {
    mSource.SetClip(mOneSecond);
    mSource.Play();
    // Three steps reach 0.75 s, still inside the clip. The fourth reaches 1.0 s, which equals the
    // length, and that already counts as the end.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_TRUE(mSource.IsPlaying());
    Step();
    EXPECT_FALSE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 1.f);  // stays at the end until someone rewinds it

    mSource.Play();
    EXPECT_TRUE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 0.f);

    // Put at the end on purpose, it does not start over: it ends again at the next pump.
    mSource.Stop();
    // The position is 1.0 here just as after a natural end, yet Play must treat the two
    // differently. The source therefore cannot decide whether to rewind from the position alone.
    mSource.SetPosition(1.f);
    mSource.Play();
    Step();
    EXPECT_FALSE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 1.f);
}

TEST_F(NullDeviceTest, ALoopingClipWrapsAroundAndStopsAtTheEndOnceTheLoopIsOff) {
    // The loop flag is set before the clip, so this also checks that SetClip leaves it on.
    mSource.SetLoop(true);
    mSource.SetClip(mOneSecond);
    mSource.Play();
    Step(0.75f);
    // 0.75 + 0.5 passes the 1 s length by 0.25, and that remainder is kept as the new position
    // instead of restarting at 0.
    Step(0.5f);
    EXPECT_TRUE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 0.25f);

    mSource.SetLoop(false);
    // From 0.25 the two steps give 0.75 and then 1.25. With the loop off the overshoot is cut to
    // the clip length rather than wrapped.
    Step(0.5f);
    Step(0.5f);
    EXPECT_FALSE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 1.f);
}

TEST_F(NullDeviceTest, SeekingKeepsTheStateAndIsClampedToTheClip) {
    mSource.SetClip(mOneSecond);
    mSource.Play();
    Step();
    mSource.SetPosition(0.5f);
    EXPECT_TRUE(mSource.IsPlaying());
    Step();
    EXPECT_EQ(mSource.GetPosition(), 0.75f);

    mSource.Pause();
    mSource.SetPosition(0.25f);
    Step();
    EXPECT_TRUE(mSource.IsPaused());
    EXPECT_EQ(mSource.GetPosition(), 0.25f);

    struct Case {
        float asked, got;
    };
    // NaN needs handling of its own: it compares false with both bounds, so a plain std::clamp
    // would hand it back unchanged.
    for (const Case c : {Case{5.f, 1.f}, Case{-1.f, 0.f}, Case{NAN, 0.f}, Case{0.5f, 0.5f}}) {
        mSource.SetPosition(c.asked);
        EXPECT_EQ(mSource.GetPosition(), c.got) << c.asked;
    }

    AudioSource empty(mDevice.get());
    // Without a clip there is no length to seek within, so the position stays 0.
    empty.SetPosition(0.5f);
    EXPECT_EQ(empty.GetPosition(), 0.f);
}

TEST_F(NullDeviceTest, OneShotsLayerOverTheClipAndEndByThemselves) {
    mSource.SetClip(mOneSecond);
    mSource.Play();
    // The first one-shot runs from 0 to 0.5 s and the second from 0.25 to 0.75 s. The second step
    // therefore ends just the first, and the third step ends the other.
    mSource.PlayOneShot(mHalfSecond);
    Step();
    mSource.PlayOneShot(mHalfSecond);
    EXPECT_EQ(mSource.GetOneShotCount(), 2u);
    Step();
    EXPECT_EQ(mSource.GetOneShotCount(), 1u);
    EXPECT_TRUE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 0.5f);  // the clip is not disturbed
    Step();
    EXPECT_EQ(mSource.GetOneShotCount(), 0u);

    // A one-shot alone does not make the source count as playing, and survives a clip change.
    AudioSource effects(mDevice.get());
    effects.PlayOneShot(mHalfSecond);
    EXPECT_FALSE(effects.IsPlaying());
    effects.SetClip(mOneSecond);
    EXPECT_EQ(effects.GetOneShotCount(), 1u);
    // Stop clears the one-shots even though this source never counted as playing, so it must not
    // return early on a stopped state.
    effects.Stop();
    EXPECT_EQ(effects.GetOneShotCount(), 0u);

    // A null clip and a clip without samples are both ignored, so neither leaves a one-shot behind
    // to be counted.
    effects.PlayOneShot(nullptr);
    effects.PlayOneShot(AudioClip::FromPcm("empty", {}, 1, 8000));
    EXPECT_EQ(effects.GetOneShotCount(), 0u);
}

TEST_F(NullDeviceTest, ChangingTheClipStopsAndRewinds) {
    mSource.SetClip(mOneSecond);
    mSource.Play();
    Step();
    mSource.SetClip(mHalfSecond);
    EXPECT_FALSE(mSource.IsPlaying());
    EXPECT_EQ(mSource.GetPosition(), 0.f);
    EXPECT_EQ(mSource.GetClip(), mHalfSecond);

    mSource.SetClip(nullptr);
    mSource.Play();
    EXPECT_FALSE(mSource.IsPlaying());
    mSource.SetClip(AudioClip::FromPcm("empty", {}, 1, 8000));
    mSource.Play();
    EXPECT_FALSE(mSource.IsPlaying());
}

TEST_F(NullDeviceTest, VolumeIsClampedToTheUnitRange) {
    // The first pair spells out its type because the list's element type is deduced from it; bare
    // braces alone would give nothing to deduce.
    for (auto [asked, got] : {std::pair{1.5f, 1.f}, {-1.f, 0.f}, {NAN, 0.f}, {0.25f, 0.25f}}) {
        mSource.SetVolume(asked);
        EXPECT_EQ(mSource.GetVolume(), got) << asked;
    }
}

TEST_F(NullDeviceTest, ABadFrameTimeMovesNothing) {
    mSource.SetClip(mOneSecond);
    mSource.Play();
    // The source is playing, so a bad value that got through would show: infinity, for one, would
    // carry the clip to its end.
    Step(-0.25f);
    Step(NAN);
    Step(INFINITY);
    EXPECT_EQ(mSource.GetPosition(), 0.f);
}

TEST(AudioDevice, SourcesFollowTheCurrentDeviceAndOutliveIt) {
    auto clip = AudioClipGenerator::Silence("clip", 1.f, 8000);
    auto device = AudioDevice::OpenNull();
    EXPECT_EQ(AudioDevice::Current(), device.get());
    EXPECT_EQ(device->GetKind(), AudioBackendKind::Null);

    // A source constructed without a device attaches itself to the current one and is counted
    // there until its destructor runs.
    auto source = std::make_unique<AudioSource>();
    EXPECT_EQ(source->GetDevice(), device.get());
    EXPECT_EQ(device->GetSourceCount(), 1u);
    {
        AudioSource second;
        EXPECT_EQ(device->GetSourceCount(), 2u);
    }
    EXPECT_EQ(device->GetSourceCount(), 1u);

    source->SetClip(clip);
    source->Play();
    source->PlayOneShot(clip);
    // The device goes away while the source is playing and holds a one-shot. It has to detach its
    // sources, or the calls below would reach a destroyed object through the old pointer.
    device.reset();
    EXPECT_EQ(AudioDevice::Current(), nullptr);
    EXPECT_EQ(source->GetDevice(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    source->PlayOneShot(clip);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetOneShotCount(), 0u);

    AudioSource detached;  // no device at all
    detached.SetClip(clip);
    detached.Play();
    EXPECT_FALSE(detached.IsPlaying());
}

}  // namespace
}  // namespace kelv
