/*
 * Tests the start-up from the bottom up: how singletons are found, created and refused after a
 * quit, how a step turns the outcome for its manager into messages, how ApplicationInitialization
 * runs its eighteen positions, and how the splash scene shows that progress. Time passes only
 * through the engine's Step calls, so delays are counted in frames and need no waiting. Step
 * factories, log sinks and the list of steps that ran are shared by the process; the fixture
 * resets them, and tests install their own factories before they first ask for the sequencer.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ApplicationInitialization.h"
#include "core/ApplicationManager.h"
#include "core/EventManager.h"
#include "core/InitializationStep.h"
#include "core/Scenes.h"
#include "core/Singleton.h"
#include "core/SplashSceneController.h"
#include "core/URIManager.h"
#include "core/VersionAndCopyrightManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"

namespace kelv {
namespace {

using Init = ApplicationInitialization;
using Texts = std::vector<std::string>;

// --- managers for the tests ------------------------------------------------------------------

class GoodManager : public Singleton<GoodManager> {
public:
    // Counts the completions, so a test can tell that a step finished the manager exactly once.
    int mCompleted = 0;
    void CompleteInitialization() override { ++mCompleted; }
};

class ThrowingManager : public Singleton<ThrowingManager> {
public:
    void CompleteInitialization() override { throw std::runtime_error("disk on fire"); }
};

// Makes MarkQuitting public, so a test can make this one manager unavailable without quitting an
// engine.
class GoneManager : public Singleton<GoneManager> {
public:
    using Singleton::MarkQuitting;
};

// Looks up a manager that does not exist yet from its quit handler.
class AsksOnQuit : public Component {
public:
    // Static, because the component is gone by the time the test reads the answer. It starts as
    // true, so a false value also proves that the handler ran.
    static inline bool sAnswered = true;

protected:
    void OnApplicationQuit() override { sAnswered = GoodManager::Instance() != nullptr; }
};

class GoodStep : public SingletonInitializationStep<GoodManager> {
public:
    GoodStep()
        : SingletonInitializationStep("GoodManagerInitializationStep", InitializationStepEnum::GameManager) {}
};
class ThrowingStep : public SingletonInitializationStep<ThrowingManager> {
public:
    // With messageOnly the error list gets the bare exception text, "disk on fire"; otherwise the
    // type comes first, "runtime_error: disk on fire".
    explicit ThrowingStep(bool messageOnly)
        : SingletonInitializationStep("ThrowingManagerInitializationStep",
                                      InitializationStepEnum::GameManager, messageOnly) {}
};
class GoneStep : public SingletonInitializationStep<GoneManager> {
public:
    GoneStep()
        : SingletonInitializationStep("GoneManagerInitializationStep", InitializationStepEnum::GameManager) {}
};

// A step that notes when it runs; it may throw out of Initialize, which the pattern never does.
Texts gRan;
class NotingStep : public InitializationStep {
public:
    NotingStep(std::string name, bool throws) : mThrows(throws) { mStartupMessage = std::move(name); }
    bool Initialize() override {
        // Noted before the throw, so a step that fails still counts as having run.
        gRan.push_back(mStartupMessage);
        if (mThrows) throw std::runtime_error("step blew up");
        return true;
    }

private:
    bool mThrows;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the factories both here and in TearDown keeps replaced steps from reaching
        // another test, also when other tests in the process changed them.
        Init::ResetStepFactories();
        gRan.clear();
        Log::AddSink(mLog);
    }
    void TearDown() override {
        Log::RemoveSink(mLog);
        Init::ResetStepFactories();
    }
    // Every position gets a noting step named after its position; `throwing` throws.
    static void GiveEveryPositionANotingStep(int throwing = -1) {
        // The default of -1 matches no index, so then no step throws.
        const auto& order = Init::GetStartupOrder();
        for (size_t i = 0; i < order.size(); ++i) {
            const bool throws = static_cast<int>(i) == throwing;
            // The index and the flag are captured by value, because the factory may be called
            // after the loop has ended.
            Init::SetStepFactory(order[i], [i, throws] {
                return std::make_unique<NotingStep>("step" + std::to_string(i), throws);
            });
        }
    }

    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    Engine mEngine;
};

// --- Singleton -------------------------------------------------------------------------------

TEST_F(StartupTest, AManagerIsCreatedOnceNamedAfterItsTypeAndKeptAcrossSceneLoads) {
    mEngine.RegisterScene("Other", [](Scene&) {});
    GoodManager* first = GoodManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GoodManager::Instance(), first);
    EXPECT_EQ(first->GetSceneObject().GetName(), "(singleton) GoodManager");
    EXPECT_EQ(mEngine.FindObjectsOfType<GoodManager>().size(), 1u);
    ASSERT_TRUE(mEngine.LoadScene("Other"));
    // The step gives the requested scene change a frame to take place before the manager is looked
    // up again.
    mEngine.Step(0.25f);
    EXPECT_EQ(GoodManager::Instance(), first);
    // The pointer alone could be a reused address; the count also shows that there is no second
    // manager.
    EXPECT_EQ(mEngine.FindObjectsOfType<GoodManager>().size(), 1u);
}

TEST_F(StartupTest, AManagerPlacedInTheSceneIsUsedUnchangedAndTheFirstOfTwoIsTaken) {
    mEngine.RegisterScene("Other", [](Scene&) {});
    // A manager placed by hand keeps its object's name and is not marked to survive scene loads,
    // unlike one that Instance creates.
    GoodManager* placed = SceneObject::Create("Managers")->AddComponent<GoodManager>();
    EXPECT_EQ(GoodManager::Instance(), placed);
    EXPECT_TRUE(mLog->Contains("[Singleton] Using instance already created: Managers"));
    EXPECT_FALSE(placed->GetSceneObject().IsKeptAcrossSceneLoads());
    // One object in total means that Instance did not make another beside the placed one.
    EXPECT_EQ(mEngine.GetObjectCount(), 1u);

    // Once the placed one is gone with its scene, two placed in the next one: the first is used.
    mEngine.RegisterScene("Two", [](Scene&) {
        // The order of creation decides: A is made first, so A is the one found.
        SceneObject::Create("A")->AddComponent<GoodManager>();
        SceneObject::Create("B")->AddComponent<GoodManager>();
    });
    ASSERT_TRUE(mEngine.LoadScene("Two"));
    mEngine.Step(0.25f);
    GoodManager* found = GoodManager::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetSceneObject().GetName(), "A");
    // The adjacent literals join into one string, which has to match the logged text to the
    // letter, double space included.
    EXPECT_TRUE(
        mLog->Contains("[Singleton] Something went really wrong  - there should never be more than 1 "
                       "singleton! Reopenning the "
                       "scene might fix it."));
}

TEST_F(StartupTest, AfterTheQuitNotificationNoManagerIsAnsweredOrCreated) {
    // This manager exists before the quit, while GoodManager is first asked for during it. Both
    // must be refused afterwards.
    ASSERT_NE(EventManager::Instance(), nullptr);
    SceneObject::Create("asker")->AddComponent<AsksOnQuit>();
    AsksOnQuit::sAnswered = true;
    mEngine.Step(0.25f);
    mEngine.RequestQuit();
    // The quit takes effect in this step, which sends the notifications.
    mEngine.Step(0.25f);
    EXPECT_FALSE(AsksOnQuit::sAnswered);  // asked during the notifications: refused, not made
    mLog->Clear();
    EXPECT_EQ(EventManager::Instance(), nullptr);
    EXPECT_EQ(EventManager::Instance(), nullptr);
    EXPECT_EQ(GoodManager::Instance(), nullptr);
    // The refusal is logged for each call, not just once: two calls since the log was cleared, two
    // entries.
    EXPECT_EQ(
        mLog->Count("[Singleton] Instance 'EventManager' already destroyed on application quit. Won't create "
                    "again - returning null."),
        2u);
    // The quit removed the objects, and the refused calls have not added new ones.
    EXPECT_EQ(mEngine.GetObjectCount(), 0u);
}

TEST_F(StartupTest, AFreshEngineStartsWithFreshManagers) {
    {
        // Being shut down belongs to one engine's life. After `other` has quit, its managers are
        // refused, yet the engine created next gets a new one.
        Engine other;
        ASSERT_NE(GoodManager::Instance(), nullptr);
        other.RequestQuit();
        other.Step(0.25f);
        EXPECT_EQ(GoodManager::Instance(), nullptr);
    }
    Engine next;
    EXPECT_NE(GoodManager::Instance(), nullptr);
}

// --- the step pattern ------------------------------------------------------------------------

TEST_F(StartupTest, EveryStepReportsItsManagerMissingThrowingOrInitialized) {
    // From here on GoneManager's Instance answers null, which its step has to report as "was not
    // instanced".
    GoneManager::MarkQuitting();
    struct Case {
        std::unique_ptr<InitializationStep> step;
        bool ok;
        Texts errors;
        std::string success;
    };
    // A failing step leaves its success message empty. For an exception the error list holds the
    // general line first and the exception's text second.
    Case cases[] = {
        {std::make_unique<GoodStep>(), true, {}, "GoodManager initialized"},
        {std::make_unique<GoneStep>(), false, {"GoneManager was not instanced"}, ""},
        {std::make_unique<ThrowingStep>(false),
         false,
         {"ThrowingManager creation error", "runtime_error: disk on fire"},
         ""},
        {std::make_unique<ThrowingStep>(true), false, {"ThrowingManager creation error", "disk on fire"}, ""},
    };
    // Taken by reference, because a Case owns its step through a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.step->GetStartupMessage());
        EXPECT_EQ(c.step->Initialize(), c.ok);
        EXPECT_EQ(c.step->GetErrorList(), c.errors);
        EXPECT_EQ(c.step->GetSuccessMessage(), c.success);
        EXPECT_EQ(c.step->GetInitializationName(), InitializationStepEnum::GameManager);
    }
    // Only the GoodStep case reaches this manager, so its completion was called once.
    EXPECT_EQ(GoodManager::Instance()->mCompleted, 1);
}

TEST_F(StartupTest, TheCoreStepsCarryTheirClassNamesAndPositions) {
    EventManagerInitializationStep events;
    ApplicationManagerInitializationStep application;
    EXPECT_EQ(events.GetStartupMessage(), "EventManagerInitializationStep");
    EXPECT_EQ(events.GetInitializationName(), InitializationStepEnum::EventManager);
    EXPECT_EQ(application.GetStartupMessage(), "ApplicationManagerInitializationStep");
    EXPECT_EQ(application.GetInitializationName(), InitializationStepEnum::ApplicationManager);
    EXPECT_TRUE(events.Initialize());
    EXPECT_EQ(events.GetSuccessMessage(), "EventManager initialized");
}

// --- the sequencer ---------------------------------------------------------------------------

TEST_F(StartupTest, TheListHoldsTheEighteenPositionsInOrderWithTheirTexts) {
    Init* init = Init::Instance();
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->GetInitializationState(), Init::InitializationStateEnum::Ready);
    using E = InitializationStepEnum;
    // Written out by hand instead of taken from GetStartupOrder, so a changed order fails here.
    const std::vector<E> order{
        E::ApplicationManager, E::StateManagerIO,  E::ActionManager,        E::ApplicationPreferences,
        E::AssetBundleManager, E::AudioManager,    E::CommunicationManager, E::EncryptionKeyManager,
        E::EventManager,       E::DownloadManager, E::GameManager,          E::MediaManager,
        E::MediaIconManager,   E::SoundManager,    E::SpriteManager,        E::StorageManager,
        E::UserState,          E::WorkflowManager};
    // The texts belong to positions, not to managers: index 4, AssetBundleManager, shows "Team
    // Data... OK. " with its trailing space.
    const Texts texts{"Hello...",
                      "Welcome Back.",
                      "Accessing Your Files.",
                      "Getting Team Data.",
                      "Team Data... OK. ",
                      "Personalizing Files...",
                      "Personalized... OK.",
                      "Getting Announcements...",
                      "Announcements... OK.",
                      "Practice Plan... OK.",
                      "Getting 3D Skills...",
                      "Getting 3D Drills...",
                      "3D Drills... OK.",
                      "Getting Videos.",
                      "Videos... OK.",
                      "Staying Hydrated.",
                      "Having Fun!",
                      "Ready. OK."};
    const auto& records = init->GetInitializationSteps();
    ASSERT_EQ(records.size(), 18u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].mInitializationStepName, order[i]) << i;
        EXPECT_EQ(init->GetInitializationStepMessage(static_cast<int>(i)), texts[i]);
    }
    // An index outside 0 to 17, on either side, is answered with the last text.
    EXPECT_EQ(init->GetInitializationStepMessage(18), "Ready. OK.");
    EXPECT_EQ(init->GetInitializationStepMessage(-1), "Ready. OK.");
    // The steps that exist today sit at their managers' positions.
    EXPECT_NE(records[0].mInitializationStep, nullptr);
    // Index 8 is EventManager in the order above, and index 0 is ApplicationManager.
    EXPECT_NE(records[8].mInitializationStep, nullptr);
}

TEST_F(StartupTest, ReportingRunsEveryStepInFourSubStepsWithTheTextsInOrder) {
    GiveEveryPositionANotingStep();
    Init* init = Init::Instance();
    Texts started;
    int ended = 0;
    bool endedWithErrors = false;
    // The first callback hears the errors of a step that ended, the second the text of a step that
    // starts. Both write to locals of this test, so frames may be stepped only while these exist.
    init->SetReportingInitCallbacks(
        [&](const Texts& errors) {
            ++ended;
            endedWithErrors = endedWithErrors || !errors.empty();
            return true;
        },
        [&](const std::string& text) {
            started.push_back(text);
            return true;
        });
    // Only starts the sequence; the steps run while frames are stepped, so the state is not yet
    // initialized right after the call.
    init->ReportingInit();
    EXPECT_TRUE(init->IsInitialzingOrInitialized());
    EXPECT_FALSE(init->IsInitialized());

    // 0.125 s frames: the 0.1 s countdown runs out every second frame, one sub-step each time;
    // 18 steps of 4 sub-steps and one to finish.
    int frames = 0;
    // The limit ends the loop if the sequence never finishes; the count below then fails.
    while (!init->IsInitialized() && frames < 1000) {
        mEngine.Step(0.125f);
        ++frames;
    }
    // 18 * 4 + 1 = 73 sub-steps at two frames each make 146 frames.
    EXPECT_EQ(frames, 2 * (18 * 4 + 1));
    ASSERT_EQ(started.size(), 18u);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(started[static_cast<size_t>(i)], init->GetInitializationStepMessage(i));
    EXPECT_EQ(ended, 18);
    EXPECT_FALSE(endedWithErrors);
    EXPECT_EQ(gRan.size(), 18u);

    // Done once: neither mode runs again.
    init->QuickInit();
    init->ReportingInit();
    mEngine.Step(0.125f);
    EXPECT_EQ(gRan.size(), 18u);
}

TEST_F(StartupTest, AThrowingStepOrCallbackDoesNotStopTheStartUp) {
    GiveEveryPositionANotingStep(3);
    Init* init = Init::Instance();
    int started = 0;
    // The callback for ended steps is left empty, which is allowed. The other one throws each time
    // and is still called for all 18 steps, so a failing callback is not dropped.
    init->SetReportingInitCallbacks({}, [&](const std::string&) -> bool {
        ++started;
        throw std::runtime_error("label gone");
    });
    init->ReportingInit();
    // 400 frames leave ample room over the 146 that a full run takes.
    for (int i = 0; i < 400 && !init->IsInitialized(); ++i) mEngine.Step(0.125f);
    EXPECT_TRUE(init->IsInitialized());
    EXPECT_EQ(gRan.size(), 18u);
    EXPECT_EQ(started, 18);
    EXPECT_TRUE(mLog->Contains("step blew up"));
    EXPECT_TRUE(
        mLog->Contains("ApplicationInitialization.ProcessInitializationStep: Callback error [label gone]"));
}

TEST_F(StartupTest, QuickModeRunsEveryStepAtOnceInOrderWithoutCallbacks) {
    GiveEveryPositionANotingStep(5);
    // UserState is index 16. A null factory leaves that position without a step, so 17 steps run
    // instead of 18.
    Init::SetStepFactory(InitializationStepEnum::UserState, nullptr);  // back to none
    Init* init = Init::Instance();
    int calls = 0;
    // The comma operator counts the call first and then returns true.
    init->AddOnInitializationStepStarting([&](const std::string&) { return ++calls, true; });
    init->QuickInit();
    EXPECT_TRUE(init->IsInitialized());
    EXPECT_EQ(calls, 0);
    Texts expected;
    for (int i = 0; i < 18; ++i) {
        // Index 5 stays in the expected list although its step throws, because it is noted before
        // the throw.
        if (i != 16) expected.push_back("step" + std::to_string(i));
    }
    EXPECT_EQ(gRan, expected);
    // The start-up is already done, so asking for the reporting mode now starts nothing, even over
    // ten more frames.
    init->ReportingInit();
    for (int i = 0; i < 10; ++i) mEngine.Step(0.125f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(gRan.size(), 17u);
}

TEST_F(StartupTest, AddedCallbacksCanBeRemovedByTheirHandle) {
    GiveEveryPositionANotingStep();
    Init* init = Init::Instance();
    Texts a, b;
    const auto ha =
        init->AddOnInitializationStepStarting([&](const std::string& t) { return a.push_back(t), true; });
    init->AddOnInitializationStepStarting([&](const std::string& t) { return b.push_back(t), true; });
    init->ReportingInit();
    mEngine.Step(0.125f);
    mEngine.Step(0.125f);  // first sub-step: both hear "Hello..."
    init->RemoveOnInitializationStepStarting(ha);
    init->RemoveOnInitializationStepStarting(ha);  // twice: harmless
    // Eight frames are four sub-steps: the remaining three of the first step and the first of the
    // second, which announces "Welcome Back." to the callback that is left.
    for (int i = 0; i < 8; ++i) mEngine.Step(0.125f);
    EXPECT_EQ(a, (Texts{"Hello..."}));
    EXPECT_EQ(b, (Texts{"Hello...", "Welcome Back."}));
}

// --- the splash scene ------------------------------------------------------------------------

class SplashTest : public StartupTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so the factories are back to their defaults and the log is
        // being collected when the splash scene is built.
        StartupTest::SetUp();
        mEngine.RegisterScene("SplashScene", Scenes::BuildSplashScene);
        mEngine.RegisterScene("MainScene", Scenes::BuildEmptyScene);
        ASSERT_TRUE(mEngine.LoadSceneImmediately("SplashScene"));
    }
    // Finds a label by its path below Canvas. A missing object or Text gives "<no label>", so it
    // cannot be mistaken for an empty text.
    static std::string LabelText(const char* name) {
        SceneObject* o = Engine::Current()->FindObject(std::string("Canvas/") + name);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "<no label>";
    }
};

TEST_F(SplashTest, TheStatusLineShowsEachStepForAtLeastFourTenthsAndTheMainSceneFollowsTwoSecondsLater) {
    // Set to Test beforehand, so that finding production mode at the end proves that a start-up
    // step changed it.
    URIManager::SetMode(URIManager::URIManagerModeEnum::Test);
    struct Shown {
        std::string text;
        double from;
    };
    std::vector<Shown> shown;
    double initializedAt = -1, mainLoadedAt = -1;
    // A 64th is a power of two, so adding up frame times brings in no rounding that could blur the
    // limits below.
    constexpr float kStep = 1.f / 64.f;  // held exactly by a float
    // At most 64 * 30 frames, which is 30 seconds of engine time.
    for (int frame = 0; frame < 64 * 30 && mainLoadedAt < 0; ++frame) {
        mEngine.Step(kStep);
        const double now = Time::TimeSinceStart();
        if (mEngine.GetActiveSceneName() == "MainScene") {
            mainLoadedAt = now;
            break;
        }
        const std::string status = LabelText("StatusReadoutText");
        // Adds an entry only when the text changes, with the time of the first frame that shows
        // it. The time a text stayed up is then the gap to the next entry.
        if (shown.empty() || shown.back().text != status) shown.push_back({status, now});
        const Init* init = Init::Instance();
        if (initializedAt < 0 && init && init->IsInitialized()) initializedAt = now;
    }
    ASSERT_GT(mainLoadedAt, 0.0) << "the main scene never loaded";

    Texts expected{"Initializing..."};
    const Init* init = Init::Instance();
    const auto& records = init->GetInitializationSteps();
    for (size_t i = 0; i < records.size(); ++i) {
        // Positions without a step announce nothing, so the expected texts are gathered from the
        // records that have one.
        if (records[i].mInitializationStep)
            expected.push_back(init->GetInitializationStepMessage(static_cast<int>(i)));
    }
    Texts texts;
    for (const Shown& s : shown) texts.push_back(s.text);
    EXPECT_EQ(texts, expected);
    // Starts at 1, because the opening "Initializing..." is not held to the minimum. The last text
    // has no successor and lasts until the main scene is loaded.
    for (size_t i = 1; i < shown.size(); ++i) {
        const double until = i + 1 < shown.size() ? shown[i + 1].from : mainLoadedAt;
        EXPECT_GE(until - shown[i].from, 0.4) << shown[i].text;
    }
    // The wait is longer than 2 s; the upper limit leaves 0.2 s, about twelve frames, for noticing
    // the end and changing the scene.
    EXPECT_GT(mainLoadedAt - initializedAt, 2.0);
    EXPECT_LT(mainLoadedAt - initializedAt, 2.2);
    EXPECT_TRUE(URIManager::IsInProductionMode());  // the application manager's step chose it
    EXPECT_NE(EventManager::Instance(), nullptr);
    // The controller belongs to the splash scene and must be gone with it.
    EXPECT_EQ(mEngine.FindObjectOfType<SplashSceneController>(), nullptr);
}

TEST_F(SplashTest, TheNoticeAndTheDottedVersionShowFromTheFirstFrame) {
    mEngine.Step(0.125f);
    EXPECT_EQ(LabelText("StatusReadoutText"), "Initializing...");
    EXPECT_EQ(LabelText("CopyrightText"), VersionAndCopyrightManager::CopyrightShort());
    EXPECT_EQ(LabelText("VersionText"), "2.15.2");
}

TEST_F(SplashTest, ATimeScaleBelowOneIsSetBackInTheNextFrameAndPausingResetsIt) {
    mEngine.Step(0.125f);
    // The scale is corrected while the next frame runs, and the correction is logged once.
    Time::SetTimeScale(0.5f);
    mEngine.Step(0.125f);
    EXPECT_EQ(Time::TimeScale(), 1.f);
    EXPECT_EQ(mLog->Count("below 0.99"), 1u);
    Time::SetTimeScale(0.f);
    // No frame is stepped after the scale is set to 0, so it is the pause notification itself that
    // restores it.
    mEngine.NotifyPause(true);
    EXPECT_EQ(Time::TimeScale(), 1.f);
}

TEST_F(SplashTest, MissingLabelsAreSkipped) {
    // The labels go at the end of the first frame: every later text has nowhere to go.
    SceneObject::Destroy(mEngine.FindObject("Canvas"));
    // The loop ends as soon as the main scene is active; the limit of 768 frames, 96 s of engine
    // time, only matters if it never is.
    for (int i = 0; i < 64 * 12 && mEngine.GetActiveSceneName() != "MainScene"; ++i) mEngine.Step(0.125f);
    EXPECT_EQ(mEngine.GetActiveSceneName(), "MainScene");
    EXPECT_FALSE(mLog->Contains("Exception"));
}

}  // namespace
}  // namespace kelv
