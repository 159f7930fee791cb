/*
 * Plays keyed clips at two levels: SampleAnimation poses a model for a given moment, while the
 * Animation component advances the time of its states with each Engine::Step and poses the model
 * from it. WalkClip keeps the expected values easy to read, since the foot's x equals the clip
 * time in seconds. The fixture builds the object tree that the curve paths name, and Frames moves
 * the time. The component tests follow a state through playing, wrapping, pausing, stopping and
 * running backwards.
 */
#include "platform/render/Animation.h"
#include "platform/render/AnimationClip.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kelv {
namespace {

// A 4 s clip that walks the child "Hips/Foot" from x = 0 to x = 4 and turns the root a quarter.
std::shared_ptr<AnimationClip> WalkClip(const std::string& name = "Walk") {
    auto clip = AnimationClip::Create(name);
    TransformCurve foot;
    foot.path = "Hips/Foot";
    foot.position.times = {0.f, 4.f};
    foot.position.values = {{0, 0, 0}, {4, 0, 0}};
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value, which does not
    // compile in a function that returns the clip.
    EXPECT_TRUE(clip->AddCurve(foot));
    // No path is set on this curve, so it turns the object the clip is sampled on.
    TransformCurve root;
    root.rotation.times = {0.f, 4.f};
    root.rotation.values = {Quaternion(1, 0, 0, 0), EulerToQuaternion({0, 90, 0})};
    EXPECT_TRUE(clip->AddCurve(root));
    return clip;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        mModel = SceneObject::Create("Model");
        // The names and nesting must match the path "Hips/Foot" in WalkClip, otherwise the foot
        // would not move.
        SceneObject* hips = SceneObject::Create("Hips", &mModel->GetTransform());
        mFoot = SceneObject::Create("Foot", &hips->GetTransform());
        mAnimation = mModel->AddComponent<Animation>();
        // Time should move only for states that a test has played itself.
        mAnimation->SetPlayAutomatically(false);
    }
    float FootX() const { return mFoot->GetTransform().GetLocalPosition().x; }
    // Half seconds of play, in frames of 0.25 s (a long frame would be cut to the engine's most).
    void Frames(int halfSeconds) {
        // Frames(3) makes six steps, which is 1.5 s. A quarter is exact in binary, so the summed
        // times carry no rounding error.
        for (int i = 0; i < 2 * halfSeconds; ++i) mEngine.Step(0.25f);
    }

    // Constructed before SetUp runs, so an engine exists when the objects are created. The
    // pointers below refer to scene objects and do not own them.
    Engine mEngine;
    SceneObject* mModel = nullptr;
    SceneObject* mFoot = nullptr;
    Animation* mAnimation = nullptr;
};

TEST(AnimationClip, SamplesBetweenKeysAndLeavesWhatItDoesNotName) {
    Engine engine;
    SceneObject* model = SceneObject::Create("Model");
    SceneObject* hips = SceneObject::Create("Hips", &model->GetTransform());
    SceneObject* foot = SceneObject::Create("Foot", &hips->GetTransform());
    hips->GetTransform().SetLocalPosition({0, 9, 0});
    auto clip = WalkClip();
    TransformCurve missing;
    missing.path = "Hips/Hand";  // not in this model: ignored
    missing.scale.times = {0.f};
    missing.scale.values = {{2, 2, 2}};
    // The clip accepts the curve because it is not tied to a model; paths are looked up when it is
    // sampled. The single key at 0 s leaves the length at 4.
    ASSERT_TRUE(clip->AddCurve(missing));
    EXPECT_FLOAT_EQ(clip->GetLength(), 4.f);

    clip->SampleAnimation(*model, 1.f);
    EXPECT_FLOAT_EQ(foot->GetTransform().GetLocalPosition().x, 1.f);
    // One second is a quarter of the way from 0 to 90 degrees: 22.5.
    EXPECT_NEAR(model->GetTransform().GetLocalEulerAngles().y, 22.5f, 1e-3f);
    EXPECT_EQ(hips->GetTransform().GetLocalPosition(), Vector3(0, 9, 0));  // not animated
    clip->SampleAnimation(*model, 99.f);                                   // clamped to the end
    EXPECT_FLOAT_EQ(foot->GetTransform().GetLocalPosition().x, 4.f);

    // Step keys hold until the next one.
    auto steps = AnimationClip::Create("Steps");
    TransformCurve hop;
    hop.path = "Hips";
    hop.position.times = {0.f, 1.f, 2.f};
    hop.position.values = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    hop.position.interpolation = KeyInterpolation::Step;
    ASSERT_TRUE(steps->AddCurve(hop));
    // Halfway between the keys at 1 s and 2 s the earlier one still holds. Blending would give y =
    // 0.5.
    steps->SampleAnimation(*model, 1.5f);
    EXPECT_EQ(hips->GetTransform().GetLocalPosition(), Vector3(0, 1, 0));
}

TEST(AnimationClip, RefusesCurvesWhoseKeysDoNotHold) {
    auto clip = AnimationClip::Create("Bad");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> times;
        std::vector<Vector3> values;
    };
    // Each case breaks one rule and is valid otherwise, so a curve that gets through points to the
    // check that failed.
    const Case cases[] = {
        {{0.f, 1.f}, {{0, 0, 0}}},               // counts differ
        {{1.f, 0.f}, {{0, 0, 0}, {1, 1, 1}}},    // out of order
        {{0.f, 0.f}, {{0, 0, 0}, {1, 1, 1}}},    // not strictly increasing
        {{0.f, nan}, {{0, 0, 0}, {1, 1, 1}}},    // time not a number
        {{0.f, 1.f}, {{0, 0, 0}, {nan, 1, 1}}},  // value not a number
        {{-1.f, 1.f}, {{0, 0, 0}, {1, 1, 1}}},   // before the start
    };
    for (const Case& c : cases) {
        TransformCurve curve;
        curve.position.times = c.times;
        curve.position.values = c.values;
        EXPECT_FALSE(clip->AddCurve(curve));
    }
    TransformCurve zeroRotation;
    zeroRotation.rotation.times = {0.f};
    // A quaternion of length zero cannot be normalised into a rotation, so finite values alone are
    // not enough.
    zeroRotation.rotation.values = {Quaternion(0, 0, 0, 0)};
    EXPECT_FALSE(clip->AddCurve(zeroRotation));
    // A refused curve leaves no part of itself behind, neither in the list nor in the length.
    EXPECT_TRUE(clip->GetCurves().empty());
    EXPECT_FLOAT_EQ(clip->GetLength(), 0.f);
}

TEST_F(AnimationTest, AOnceClipStopsAtItsEndHoldingTheLastPoseAndPlaysAgainFromTheStart) {
    ASSERT_TRUE(mAnimation->AddClip(WalkClip(), "Walk"));
    ASSERT_TRUE(mAnimation->Play("Walk"));
    EXPECT_TRUE(mAnimation->IsPlaying());
    Frames(2);
    EXPECT_FLOAT_EQ(FootX(), 1.f);
    EXPECT_FLOAT_EQ(mAnimation->GetState("Walk")->GetNormalizedTime(), 0.25f);
    // Five more seconds bring the total to 6, two past the end, yet the pose and the time both
    // stay at 4.
    Frames(10);
    EXPECT_FALSE(mAnimation->IsPlaying());
    EXPECT_FLOAT_EQ(FootX(), 4.f);
    EXPECT_FLOAT_EQ(mAnimation->GetState("Walk")->GetTime(), 4.f);  // a read-out shows the length

    ASSERT_TRUE(mAnimation->Play("Walk"));  // at its end: starts over
    Frames(1);
    EXPECT_FLOAT_EQ(FootX(), 0.5f);
}

TEST_F(AnimationTest, WrapModesDecideWhatHappensPastTheEnd) {
    struct Case {
        WrapMode mode;
        float footX;  // after 5 s of a 4 s clip
        bool playing;
    };
    // At 5 s Loop has wrapped to 5 - 4 = 1 and PingPong has turned back to 4 - 1 = 3. Once and
    // ClampForever show the same pose, but only ClampForever still counts as playing.
    const Case cases[] = {
        {WrapMode::Once, 4.f, false}, {WrapMode::Default, 4.f, false},  // the clip's Default means Once
        {WrapMode::Loop, 1.f, true},  {WrapMode::PingPong, 3.f, true}, {WrapMode::ClampForever, 4.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Rewinds what the previous case left, so that each mode is measured from 0 s.
        mAnimation->Stop();
        ASSERT_TRUE(mAnimation->AddClip(WalkClip(), "Walk"));
        mAnimation->SetWrapMode(c.mode);
        ASSERT_TRUE(mAnimation->Play("Walk"));
        Frames(10);
        EXPECT_FLOAT_EQ(FootX(), c.footX);
        EXPECT_EQ(mAnimation->IsPlaying(), c.playing);
    }
    // The clip's own mode applies when the state has none.
    auto looping = WalkClip("Loop");
    looping->SetWrapMode(WrapMode::Loop);
    // The last case left ClampForever on the component. Default takes that away, so the mode of
    // the clip decides.
    mAnimation->SetWrapMode(WrapMode::Default);
    mAnimation->AddClip(looping, "Loop");
    EXPECT_EQ(mAnimation->GetState("Loop")->GetEffectiveWrapMode(), WrapMode::Loop);
}

TEST_F(AnimationTest, PlayingOneStateStopsTheOthersAndStopRewinds) {
    mAnimation->AddClip(WalkClip(), "Walk");
    mAnimation->AddClip(WalkClip("Run"), "Run");
    EXPECT_FALSE(mAnimation->Play("Jump"));
    EXPECT_FALSE(mAnimation->AddClip(nullptr, "Jump"));
    EXPECT_FALSE(mAnimation->AddClip(WalkClip(), ""));
    // The refused AddClip calls left no state behind.
    EXPECT_EQ(mAnimation->GetClipCount(), 2u);

    mAnimation->Play("Walk");
    Frames(2);
    mAnimation->Play("Run");
    EXPECT_FALSE(mAnimation->IsPlaying("Walk"));
    // Switching to Run rewound Walk from 1 s, so Walk would begin anew if played again.
    EXPECT_FLOAT_EQ(mAnimation->GetState("Walk")->GetTime(), 0.f);
    EXPECT_TRUE(mAnimation->IsPlaying("Run"));
    Frames(1);
    mAnimation->Stop();
    EXPECT_FALSE(mAnimation->IsPlaying());
    EXPECT_FLOAT_EQ(mAnimation->GetState("Run")->GetTime(), 0.f);
    EXPECT_FLOAT_EQ(FootX(), 0.5f);  // Stop leaves the pose
    mAnimation->RemoveClip("Run");
    EXPECT_EQ(mAnimation->GetState("Run"), nullptr);
}

TEST_F(AnimationTest, PausingByDisablingKeepsTheTimeAndShowingAMomentPosesWithoutPlaying) {
    mAnimation->AddClip(WalkClip(), "Walk");
    mAnimation->Play("Walk");
    Frames(3);
    AnimationState* state = mAnimation->GetState("Walk");
    // Unlike Stop, disabling a state keeps its time, so two more seconds of frames change neither
    // time nor pose.
    state->SetEnabled(false);  // pause
    Frames(4);
    EXPECT_FLOAT_EQ(state->GetTime(), 1.5f);
    EXPECT_FLOAT_EQ(FootX(), 1.5f);

    // Show the moment at 2 s: enable, set the time, sample, disable.
    state->SetEnabled(true);
    state->SetTime(2.f);
    // Writes the pose at once, with no frame in between. The state is disabled again right after,
    // so later frames do not carry it on.
    mAnimation->Sample();
    state->SetEnabled(false);
    EXPECT_FLOAT_EQ(FootX(), 2.f);
    Frames(2);
    EXPECT_FLOAT_EQ(FootX(), 2.f);

    // Playing again goes on from there.
    state->SetSpeed(1.f);
    // At 2 s the state is short of its end, so Play keeps the time and half a second later the
    // foot is at 2.5. A state that has reached its end starts over instead.
    mAnimation->Play("Walk");
    Frames(1);
    EXPECT_FLOAT_EQ(FootX(), 2.5f);
    state->SetNormalizedTime(0.5f);
    EXPECT_FLOAT_EQ(state->GetTime(), 2.f);
    // A time that is not finite is ignored and the last one stays.
    state->SetTime(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(state->GetTime(), 2.f);
}

TEST_F(AnimationTest, ABackwardsStateStopsAtTheStart) {
    mAnimation->AddClip(WalkClip(), "Walk");
    AnimationState* state = mAnimation->GetState("Walk");
    state->SetTime(1.f);
    state->SetSpeed(-1.f);
    mAnimation->Play("Walk");
    Frames(1);
    EXPECT_FLOAT_EQ(FootX(), 0.5f);
    // One more second would take the time from 0.5 to -0.5. It is held at 0 and the state stops,
    // as a forward one does at its length.
    Frames(2);
    EXPECT_FALSE(mAnimation->IsPlaying());
    EXPECT_FLOAT_EQ(FootX(), 0.f);
    EXPECT_FLOAT_EQ(state->GetTime(), 0.f);
}

TEST(Animation, TheDefaultClipPlaysAutomaticallyUnlessSwitchedOffBeforeTheFirstFrame) {
    Engine engine;
    // Sets the flag before the object has seen a frame, since automatic play is decided on the
    // first one.
    auto make = [](bool automatic) {
        SceneObject* model = SceneObject::Create("Model");
        SceneObject::Create("Foot", &SceneObject::Create("Hips", &model->GetTransform())->GetTransform());
        auto* animation = model->AddComponent<Animation>();
        animation->SetClip(WalkClip());
        animation->SetPlayAutomatically(automatic);
        return animation;
    };
    Animation* automatic = make(true);
    Animation* manual = make(false);
    // Both models live in the same engine and get their first frame from this one step, so the
    // flag is the only difference between them.
    engine.Step(0.25f);
    EXPECT_TRUE(automatic->IsPlaying());
    EXPECT_NE(automatic->GetState("Walk"), nullptr);  // added under the clip's name
    EXPECT_FALSE(manual->IsPlaying());
    // Play without a name uses the default clip, so once that is null there is nothing to play and
    // the last call fails.
    EXPECT_TRUE(manual->Play());
    EXPECT_EQ(manual->GetClipCount(), 1u);
    manual->SetClip(nullptr);
    EXPECT_FALSE(manual->Play());
}

}  // namespace
}  // namespace kelv
