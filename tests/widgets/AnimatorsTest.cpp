/*
 * Steps the alpha fade and the sprite spinner through engine frames of a fixed 0.125 s and checks
 * what the images show after them. Both test classes build their objects inside BuildBatch, so the
 * component and its settings arrive together before the next frame. The step is a power of two, so
 * most expected values can be worked out exactly as rate x 0.125 x frames. The spinner takes its
 * pictures from resource files, which a test has to write before it makes the spinner.
 */
#include "WidgetTestSupport.h"
#include "widgets/AlphaAnimator.h"
#include "widgets/ImageSequenceAnimator.h"

#include <cmath>
#include <string>
#include <vector>

namespace kelv {
namespace {

// [SECTION] AlphaAnimator

class AlphaAnimatorTest : public WidgetTest {
public:
    // The table of cases fills these fields by position, so their order matters: min, max,
    // default, scale, duration, method. The shift component is left at its default there.
    struct Settings {
        float min = 0.f, max = 1.f, defaultValue = 1.f, scale = 1.f, duration = 1.f;
        AlphaAnimator::DurationMethod method = AlphaAnimator::DurationMethod::WholeRange;
        AlphaAnimator::ShiftComponent shift = AlphaAnimator::ShiftComponent::Image;
    };
    // The returned animator belongs to its scene object. Each call points mFirst and mSecond at
    // the new images, so they refer to the latest animator only.
    AlphaAnimator* Make(const Settings& s) {
        AlphaAnimator* animator = nullptr;
        mEngine.BuildBatch([&] {
            RectTransform* root = MakeRect("CameraControls", 0.f, 0.f, 200.f, 200.f);
            mFirst = MakeWidget<Image>("Arrow", 0.f, 0.f, 50.f, 50.f, root);
            mSecond = MakeWidget<Image>("Wheel", 50.f, 0.f, 50.f, 50.f, root);
            // The colour channels differ from each other and from the expected alphas, so a fade
            // that touched more than alpha would show.
            mFirst->SetColor(Color(1.f, 0.5f, 0.25f, 1.f));
            animator = root->GetSceneObject().AddComponent<AlphaAnimator>();
            animator->mShiftComponent = s.shift;
            animator->mDurationMethod = s.method;
            // The empty reference in the middle has to be skipped without stopping the walk, or
            // the second image would keep its alpha.
            animator->mSceneObjects = {mFirst->GetSceneObject().GetRef(), Ref<SceneObject>(),
                                       mSecond->GetSceneObject().GetRef()};
            animator->mMinValue = s.min;
            animator->mMaxValue = s.max;
            animator->mDefaultValue = s.defaultValue;
            animator->mScaleValue = s.scale;
            animator->mDurationInSeconds = s.duration;
        });
        return animator;
    }
    // Frames until the goal is reached (at most `limit`).
    int FramesToGoal(AlphaAnimator& animator, int limit = 100) {
        // The frame runs before the check, so a goal that is already met still counts as 1. The -1
        // at the end fails both the exact counts and the "greater than 0" checks.
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (animator.HasGoalBeenReached()) return i;
        }
        return -1;
    }
    Image* mFirst = nullptr;
    Image* mSecond = nullptr;
};

TEST_F(AlphaAnimatorTest, ItFadesUpFromZeroToTheDefaultAtTheWholeRangeRate) {
    AlphaAnimator* animator = Make({});
    EXPECT_FLOAT_EQ(animator->GetAnimationGoalValue(), 1.f);
    EXPECT_FLOAT_EQ(animator->GetAnimationRateInPerSecond(), 1.f);
    Frame();
    EXPECT_FLOAT_EQ(mFirst->GetColor().a, 0.125f);
    EXPECT_FLOAT_EQ(mSecond->GetColor().a, 0.125f);
    // One frame has already run, and the way from 0 to 1 takes 8 frames of 0.125, so 7 remain.
    EXPECT_EQ(FramesToGoal(*animator), 7);
    EXPECT_FLOAT_EQ(mFirst->GetColor().a, 1.f);
    // The colour itself stays.
    EXPECT_EQ(mFirst->GetColor(), Color(1.f, 0.5f, 0.25f, 1.f));
}

TEST_F(AlphaAnimatorTest, GoalsRangesAndRatesFollowTheSettings) {
    struct Case {
        const char* name;
        Settings settings;
        float goal;  // set once the default has been reached
        bool normalized;
        // The rate carries the direction: it is negative when the goal lies below the current
        // value.
        float expectedGoal, expectedRate;
        int frames;  // to reach the new goal; 0: not counted (the float steps do not land exactly)
    };
    using M = AlphaAnimator::DurationMethod;
    // A swapped range is put in order, so goal 1 is clamped to 0.8 and the rate is 0.6 / 1 s.
    // WholeRange divides the range by the duration: 1 / 2 s is 0.0625 per frame, 16 frames.
    // CurrentDelta divides the distance still to go: 0.5 / 2 s is 0.03125 per frame, again 16. A
    // duration of 0 gives a rate of 1000 instead of a division by zero. A normalised 0.5 in 0.2 to
    // 0.6 is 0.2 + 0.5 x 0.4 = 0.4.
    const Case cases[] = {
        {"swapped range", {0.8f, 0.2f, 1.f, 1.f, 1.f, M::WholeRange}, 1.f, false, 0.8f, 0.6f, 1},
        {"fade out over two seconds", {0.f, 1.f, 1.f, 1.f, 2.f, M::WholeRange}, 0.f, false, 0.f, -0.5f, 16},
        {"fade out at once", {0.f, 1.f, 1.f, 1.f, 0.f, M::WholeRange}, 0.f, false, 0.f, -1000.f, 1},
        {"distance in the duration",
         {0.f, 1.f, 1.f, 1.f, 2.f, M::CurrentDelta},
         0.5f,
         false,
         0.5f,
         -0.25f,
         16},
        {"normalised goal", {0.2f, 0.6f, 0.6f, 1.f, 1.f, M::WholeRange}, 0.5f, true, 0.4f, -0.4f, 0},
        {"a goal already there", {0.f, 1.f, 1.f, 1.f, 1.f, M::WholeRange}, 1.f, false, 1.f, 1.f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlphaAnimator* animator = Make(c.settings);
        // The default has to be reached first, so that the new goal starts from a known value and
        // the sign of the rate is certain.
        ASSERT_GT(FramesToGoal(*animator), 0);
        if (c.normalized) {
            animator->SetNormalizedGoalValue(c.goal);
        } else {
            animator->SetGoalValue(c.goal);
        }
        // Setting a goal clears the reached state even if the value is already there; the next
        // frame reports it again.
        EXPECT_FALSE(animator->HasGoalBeenReached());
        EXPECT_FLOAT_EQ(animator->GetAnimationGoalValue(), c.expectedGoal);
        EXPECT_FLOAT_EQ(animator->GetAnimationRateInPerSecond(), c.expectedRate);
        const int frames = FramesToGoal(*animator);
        if (c.frames > 0) {
            EXPECT_EQ(frames, c.frames);
        } else {
            EXPECT_GT(frames, 0);
        }
        EXPECT_FLOAT_EQ(animator->GetCurrentValue(), c.expectedGoal);
        EXPECT_FLOAT_EQ(mFirst->GetColor().a, c.expectedGoal);
        animator->GetSceneObject().Destroy();
        Frame();
    }
}

// The range has width 0, and 0 divided by the duration would be a rate of 0. The goal still has to
// count as reached after the first frame.
TEST_F(AlphaAnimatorTest, ARangeOfOneValueStillArrivesThere) {
    Settings s;
    s.min = 0.5f;
    s.max = 0.5f;
    AlphaAnimator* animator = Make(s);
    EXPECT_EQ(FramesToGoal(*animator, 5), 1);
    EXPECT_FLOAT_EQ(mFirst->GetColor().a, 0.5f);
}

TEST_F(AlphaAnimatorTest, SetAlphaScalesTheClampedValueAndNoneChangesNothing) {
    Settings s;
    s.scale = 0.5f;
    AlphaAnimator* animator = Make(s);
    // The value is clamped before it is scaled: 1.6 becomes 1 and then 0.5. The other order would
    // give 0.8.
    animator->SetAlpha(1.6f);
    EXPECT_FLOAT_EQ(mFirst->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(mFirst->GetColor().r, 1.f);
    animator->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(mSecond->GetColor().a, 0.25f);

    animator->mShiftComponent = AlphaAnimator::ShiftComponent::None;
    animator->SetAlpha(0.f);
    EXPECT_FLOAT_EQ(mSecond->GetColor().a, 0.25f);
}

// [SECTION] ImageSequenceAnimator

class SpinnerTest : public WidgetTest {
public:
    ImageSequenceAnimator* MakeSpinner(float spritesPerSecond, bool useRoutine = false) {
        ImageSequenceAnimator* spinner = nullptr;
        mEngine.BuildBatch([&] {
            mImage = MakeWidget<Image>("Spinner", 0.f, 0.f, 64.f, 64.f);
            spinner = mImage->GetSceneObject().AddComponent<ImageSequenceAnimator>();
            spinner->mSpritesPerSecond = spritesPerSecond;
            spinner->mUseFrameRoutine = useRoutine;
        });
        return spinner;
    }
    std::string Shown() const {
        return mImage->GetSprite() ? mImage->GetSprite()->GetName() : std::string("(none)");
    }
    // The leading zero makes name order equal number order. Frame 3 alone starts with a small
    // letter, and a comparison that minds case would sort it last.
    static std::string FrameName(int i) {
        return (i == 3 ? "spinner0" : (i < 10 ? "Spinner0" : "Spinner")) + std::to_string(i);
    }
    void WriteTwelveFrames() {
        // Written out of order, one in lower case: the order is by name ignoring case.
        for (int i = 11; i >= 0; --i) WriteSpinnerFrame(FrameName(i));
    }
    Image* mImage = nullptr;
};

TEST_F(SpinnerTest, TheFramesLoadInNameOrderIgnoringCaseAndAFrameThatDoesNotDecodeIsLeftOut) {
    WriteTwelveFrames();
    // This file sorts after the twelve good ones and has a picture's name but no picture inside,
    // so a count of 13 would mean it was kept.
    WriteResource("SpritesAndTextures/SpinnerAnimation/Spinner12.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    ImageSequenceAnimator* spinner = MakeSpinner(1.f);
    ASSERT_EQ(spinner->GetNumSpinnerSprites(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(spinner->GetSpinnerSprites()[i].GetSprite()->GetName(), FrameName(i));
}

TEST_F(SpinnerTest, AtOneFramePerSecondEachFrameShowsForASecondRoundedHalfwayToEvenAndWraps) {
    WriteTwelveFrames();
    MakeSpinner(1.f);
    EXPECT_EQ(Shown(), "(none)");
    std::vector<std::string> shown;
    std::vector<std::string> expected;
    for (int frame = 1; frame <= 104; ++frame) {  // 13 s
        Frame();
        const float elapsed = kStep * static_cast<float>(frame);
        // nearbyint rounds halves to the even number by default: 0.5 s gives 0, 1.5 s and 2.5 s
        // both give 2. The remainder by 12 then wraps.
        expected.push_back(FrameName(static_cast<int>(std::nearbyint(elapsed)) % 12));
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, expected);
    // Entry i was taken after frame i + 1, so entry 3 is 4 x 0.125 = 0.5 s. Entry 92 is 11.625 s,
    // which rounds to 12 and wraps to 0.
    EXPECT_EQ(shown[3], FrameName(0)) << "0.5 s still shows the first frame";
    EXPECT_EQ(shown[4], FrameName(1));
    EXPECT_EQ(shown[92], FrameName(0)) << "11.625 s wraps";
}

TEST_F(SpinnerTest, TheRateIsLimitedAndTheRoutineSettingPacesTheSameFrames) {
    WriteTwelveFrames();
    // The huge rate is cut to 1000 per second, so one frame moves 125 pictures on, and 125 % 12 =
    // 5.
    ImageSequenceAnimator* fast = MakeSpinner(1e9f);
    Frame();
    EXPECT_EQ(fast->GetCurrentFrameIndex(), 125 % 12);  // 1000 per second x 0.125 s
    fast->GetSceneObject().Destroy();

    // At 8 per second a step is due every 0.125 s, which is exactly one per engine frame.
    ImageSequenceAnimator* paced = MakeSpinner(8.f, true);
    Frame(3);
    EXPECT_TRUE(paced->IsAnimating());
    EXPECT_EQ(Shown(), FrameName(2)) << "one step per frame from the frame after the first";
    // The two frames while inactive must not count: the next picture is 3, neither 5 nor a new
    // start at 0.
    paced->GetSceneObject().SetActive(false);
    Frame(2);
    paced->GetSceneObject().SetActive(true);
    Frame();
    EXPECT_EQ(Shown(), FrameName(3));
}

TEST_F(SpinnerTest, WithoutTheFolderItLogsAndDoesNothing) {
    // No pictures are written in this test, so loading fails while the spinner is made and the
    // message is in the log before any frame runs.
    ImageSequenceAnimator* spinner = MakeSpinner(1.f);
    EXPECT_TRUE(
        mLog->Contains("ImageSequenceAnimator::LoadAllSprites ERROR: Unable to load the Sprites in "
                       "[SpritesAndTextures/SpinnerAnimation]."));
    Frame(3);
    EXPECT_FALSE(spinner->IsAnimating());
    EXPECT_EQ(Shown(), "(none)");
}

}  // namespace
}  // namespace kelv
