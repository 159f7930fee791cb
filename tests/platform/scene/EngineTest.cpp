/*
 * Drives an engine frame by frame through Step and compares the exact order of component
 * callbacks. Recorder components append tagged lines to one shared list, and Take hands that list
 * over and empties it, so a check sees just what happened since the last Take. Waiter does the
 * same for coroutines, in a log of its own with the frame number in each line. Every test gets a
 * new engine from the fixture, and SceneObject::Create reaches it without being handed it.
 */
#include "platform/scene/Engine.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

// Global rather than a member of Recorder because it must outlive the components: OnDisable and
// OnDestroy lines are read after the component that wrote them is gone.
std::vector<std::string> gEvents;

// Writes every callback it gets into gEvents as "<tag>.<callback>".
class Recorder : public Component {
public:
    explicit Recorder(std::string tag, int order = 0) : mTag(std::move(tag)), mOrderValue(order) {}
    int ExecutionOrder() const override { return mOrderValue; }
    std::string mTag;
    int mOrderValue;
    // Makes Update throw after its line is written, so the list still shows that the callback ran.
    bool mThrowInUpdate = false;
    std::string mWired;  // set by builders after AddComponent

protected:
    // Shows whether the field was already set when Awake ran: "a.Awake" while mWired is empty,
    // "a.Awake(wired)" once a builder has set it to "wired".
    void Awake() override { Note("Awake" + (mWired.empty() ? "" : "(" + mWired + ")")); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (mThrowInUpdate) throw std::runtime_error("boom");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("Quit"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
    void Note(const std::string& what) { gEvents.push_back(mTag + "." + what); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives the fixture, so lines from an earlier test, including any written
        // while its engine was destroyed after TearDown, are dropped here.
        gEvents.clear();
        Log::AddSink(mLog);
    }
    // Sinks are registered through static calls and would otherwise stay attached for the tests
    // that follow.
    void TearDown() override { Log::RemoveSink(mLog); }
    // Also called with its result ignored, to throw away the lines of a test's preparation.
    std::vector<std::string> Take() {
        auto out = gEvents;
        gEvents.clear();
        return out;
    }
    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    Engine mEngine;
};

using Events = std::vector<std::string>;

TEST_F(EngineTest, CreationRunsInsideAddAndStartBeforeTheFirstUpdateOfTheNextFrame) {
    SceneObject* o = SceneObject::Create("o");
    o->AddComponent<Recorder>("a");
    // No Step has run yet, so both lines were written inside AddComponent; Start waits for the
    // next frame.
    EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable"}));
    mEngine.Step(0.25f);
    EXPECT_EQ(Take(), (Events{"a.Start", "a.Update", "a.LateUpdate"}));
    mEngine.Step(0.25f);
    EXPECT_EQ(Take(), (Events{"a.Update", "a.LateUpdate"}));
}

TEST_F(EngineTest, UpdatesRunByExecutionOrderThenCreationOrderAndLateUpdatesAfterAll) {
    SceneObject::Create("1")->AddComponent<Recorder>("late", 10);
    SceneObject::Create("2")->AddComponent<Recorder>("b", 0);
    SceneObject::Create("3")->AddComponent<Recorder>("first", -5);
    SceneObject::Create("4")->AddComponent<Recorder>("c", 0);
    mEngine.Step(0.25f);
    // The first frame also holds the Start lines, so it is thrown away and the second one is
    // compared.
    Take();
    mEngine.Step(0.25f);
    // The orders are -5, 0, 0 and 10. The tie between b and c goes to b, which was created first.
    EXPECT_EQ(Take(), (Events{"first.Update", "b.Update", "c.Update", "late.Update", "first.LateUpdate",
                              "b.LateUpdate", "c.LateUpdate", "late.LateUpdate"}));
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndEndsEveryCallback) {
    SceneObject* o = SceneObject::Create("o");
    auto* a = o->AddComponent<Recorder>("a");
    auto* b = o->AddComponent<Recorder>("b");
    Ref<Recorder> ref = a->GetRef<Recorder>();
    mEngine.Step(0.25f);
    Take();
    a->Destroy();
    EXPECT_TRUE(ref.Get() == nullptr);  // asked: reads as destroyed at once
    EXPECT_EQ(o->GetComponent<Recorder>(), a);  // but still there until the end of the frame
    mEngine.Step(0.25f);
    // The component asked to go before this step gets no Update in it, and its OnDisable and
    // OnDestroy come after the last LateUpdate.
    EXPECT_EQ(Take(), (Events{"b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(o->GetComponent<Recorder>(), b);
    mEngine.Step(0.25f);
    EXPECT_EQ(Take(), (Events{"b.Update", "b.LateUpdate"}));
}

TEST_F(EngineTest, DestroyingAnObjectTakesItsChildrenAndRefsReadEmpty) {
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child", &parent->GetTransform());
    child->AddComponent<Recorder>("c");
    Ref<SceneObject> childRef = child->GetRef();
    mEngine.Step(0.25f);
    Take();
    // Destroy is called on the parent alone; the child's callbacks, its empty ref and the object
    // count of 0 show that the child goes too.
    parent->Destroy();
    mEngine.Step(0.25f);
    EXPECT_EQ(Take(), (Events{"c.OnDisable", "c.OnDestroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_EQ(mEngine.GetObjectCount(), 0u);
}

TEST_F(EngineTest, ComponentsAddedToInactiveObjectsWakeOnFirstActivation) {
    SceneObject* o = SceneObject::Create("o");
    // Switched off before the component is added, so even Awake is held back until
    // SetActive(true), which then runs it at once without a Step.
    o->SetActive(false);
    o->AddComponent<Recorder>("a");
    mEngine.Step(0.25f);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable"}));
    mEngine.Step(0.25f);
    EXPECT_EQ(Take(), (Events{"a.Start", "a.Update", "a.LateUpdate"}));
    o->SetActive(false);
    EXPECT_EQ(Take(), (Events{"a.OnDisable"}));
    mEngine.Step(0.25f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(EngineTest, SceneLoadKeepsOnlyKeptObjectsAndWakesTheWholeSceneBeforeAnyStart) {
    mEngine.RegisterScene("Next", [](Scene&) {
        auto* a = SceneObject::Create("a")->AddComponent<Recorder>("a");
        // This is set after AddComponent has returned, yet Awake must see it. While a scene is
        // being built the creation callbacks are therefore held back until the builder has
        // finished, unlike in a plain AddComponent.
        a->mWired = "wired";
        auto* b = SceneObject::Create("b")->AddComponent<Recorder>("b");
        b->mWired = "wired";
    });
    SceneObject* kept = SceneObject::Create("kept");
    kept->AddComponent<Recorder>("kept");
    kept->KeepAcrossSceneLoads();
    SceneObject::Create("old")->AddComponent<Recorder>("old");
    mEngine.Step(0.25f);
    Take();
    // An unknown name is refused straight away and leaves the running scene as it is.
    EXPECT_FALSE(mEngine.LoadScene("Missing"));
    ASSERT_TRUE(mEngine.LoadScene("Next"));
    mEngine.Step(0.25f);
    // The load happens at the end of the frame: "old" still gets its full frame, is then
    // destroyed, and after that the new scene wakes, object by object.
    EXPECT_EQ(Take(), (Events{"kept.Update", "old.Update", "kept.LateUpdate", "old.LateUpdate", "old.OnDisable",
                              "old.OnDestroy", "a.Awake(wired)", "a.OnEnable", "b.Awake(wired)", "b.OnEnable"}));
    EXPECT_EQ(mEngine.GetActiveSceneName(), "Next");
    mEngine.Step(0.25f);
    // Both new components start before anything updates. "kept" has no Start line here because it
    // started in its first frame, and a scene load does not start it again.
    EXPECT_EQ(Take(), (Events{"a.Start", "b.Start", "kept.Update", "a.Update", "b.Update", "kept.LateUpdate",
                              "a.LateUpdate", "b.LateUpdate"}));
    EXPECT_NE(mEngine.FindObjectOfType<Recorder>(), nullptr);
    // Three are left: kept, a and b.
    EXPECT_EQ(mEngine.FindObjectsOfType<Recorder>().size(), 3u);
}

TEST_F(EngineTest, TemplatesAreInstantiatedByPathWithFieldsWiredBeforeCreation) {
    mEngine.RegisterTemplate("Templates/Thing", [](Transform* parent) {
        SceneObject* o = SceneObject::Create("Thing", parent);
        o->AddComponent<Recorder>("t")->mWired = "field";
        return o;
    });
    SceneObject* root = SceneObject::Create("root");
    SceneObject* made = mEngine.Instantiate("Templates/Thing", &root->GetTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTransform().GetParent(), &root->GetTransform());
    // There was no Step since Instantiate, so the callbacks ran before it returned, but after the
    // builder had set the field.
    EXPECT_EQ(Take(), (Events{"t.Awake(field)", "t.OnEnable"}));
    EXPECT_EQ(mEngine.Instantiate("Templates/Nothing"), nullptr);
    EXPECT_TRUE(mEngine.HasTemplate("Templates/Thing"));
}

TEST_F(EngineTest, AnExceptionInOneCallbackIsLoggedAndTheFrameGoesOn) {
    auto* bad = SceneObject::Create("bad")->AddComponent<Recorder>("bad");
    SceneObject::Create("good")->AddComponent<Recorder>("good");
    bad->mThrowInUpdate = true;
    Take();
    mEngine.Step(0.25f);
    // The exception ends just the one callback: "bad" still gets its LateUpdate in the same frame,
    // and "good" misses nothing.
    EXPECT_EQ(Take(), (Events{"bad.Start", "good.Start", "bad.Update", "good.Update", "bad.LateUpdate",
                              "good.LateUpdate"}));
    EXPECT_TRUE(mLog->Contains("Recorder.Update: Exception caught [boom]"));
}

TEST_F(EngineTest, QuitPauseAndFocusReachEveryLiveComponentAndTeardownRefusesNewObjects) {
    SceneObject::Create("a")->AddComponent<Recorder>("a");
    SceneObject* inactive = SceneObject::Create("b");
    inactive->AddComponent<Recorder>("b");
    // Awake has already run for this component, so it counts as live for pause, focus and quit
    // although it is switched off.
    inactive->SetActive(false);
    mEngine.Step(0.25f);
    Take();
    mEngine.NotifyPause(true);
    mEngine.NotifyFocus(false);
    EXPECT_EQ(Take(), (Events{"a.Pause", "b.Pause", "a.Blur", "b.Blur"}));
    mEngine.RequestQuit();
    // A quit request does not cut the frame short. Step runs the updates, then the quit
    // notifications, then the teardown, and answers false.
    EXPECT_FALSE(mEngine.Step(0.25f));
    // "b" has no OnDisable line here, because it was disabled earlier by SetActive(false).
    EXPECT_EQ(Take(), (Events{"a.Update", "a.LateUpdate", "a.Quit", "b.Quit", "a.OnDisable", "a.OnDestroy",
                              "b.OnDestroy"}));
    EXPECT_TRUE(mEngine.IsTearingDown());
    EXPECT_EQ(SceneObject::Create("late"), nullptr);
    EXPECT_FALSE(mEngine.Step(0.25f));
}

// A quit handler that looks something up which does not exist yet must not create it: it would miss
// its own quit notification and be torn down half-made.
SceneObject* gMadeDuringQuit = nullptr;
// gMadeDuringQuit starts as null, so finding it null proves nothing alone; this flag shows that
// the handler really ran.
bool gQuitHandlerRan = false;

class CreatesOnQuit : public Component {
protected:
    void OnApplicationQuit() override {
        gQuitHandlerRan = true;
        gMadeDuringQuit = SceneObject::Create("made during quit");
    }
};

TEST_F(EngineTest, NoObjectIsAcceptedFromTheFirstQuitNotificationOn) {
    SceneObject::Create("c")->AddComponent<CreatesOnQuit>();
    mEngine.Step(0.25f);
    EXPECT_FALSE(mEngine.IsRefusingNewObjects());
    mEngine.RequestQuit();
    EXPECT_FALSE(mEngine.Step(0.25f));
    EXPECT_TRUE(gQuitHandlerRan);
    EXPECT_EQ(gMadeDuringQuit, nullptr);
    EXPECT_TRUE(mEngine.IsRefusingNewObjects());
}

// --- routines ------------------------------------------------------------------------------------

class Waiter : public Component {
public:
    // Lines of the form "<tag>@<frame>". Not the mLog of the fixture, which is the log sink.
    std::vector<std::string> mLog;
    // Runs up to its first co_await inside StartRoutine, so f0 carries the frame in which the
    // routine was started.
    Routine Frames() {
        mLog.push_back("f0@" + std::to_string(Time::FrameCount()));
        co_await NextFrame{};
        mLog.push_back("f1@" + std::to_string(Time::FrameCount()));
        co_await NextFrame{};
        mLog.push_back("f2@" + std::to_string(Time::FrameCount()));
    }
    Routine Seconds(float s) {
        co_await WaitSeconds{s};
        mLog.push_back("s@" + std::to_string(Time::FrameCount()));
    }
    Routine Realtime(float s) {
        co_await WaitSecondsRealtime{s};
        mLog.push_back("r@" + std::to_string(Time::FrameCount()));
    }
    Routine EndOfFrame() {
        co_await WaitEndOfFrame{};
        mLog.push_back("eof@" + std::to_string(Time::FrameCount()));
    }
    // Awaits another routine and goes on in the same frame in which that one ends.
    Routine Parent() {
        co_await Seconds(0.5f);
        mLog.push_back("parent@" + std::to_string(Time::FrameCount()));
    }
    // Counts through a pointer so that the number can still be read once the component is gone;
    // the int must outlive the routine.
    Routine Forever(int* counter) {
        while (true) {
            ++*counter;
            co_await NextFrame{};
        }
    }
    Routine Throws() {
        // Waits one frame first, so that the exception is thrown during a Step and not inside
        // StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }

protected:
    void LateUpdate() override { mLog.push_back("late@" + std::to_string(Time::FrameCount())); }
};

TEST_F(EngineTest, RoutinesWaitFramesScaledAndUnscaledSecondsAndTheEndOfTheFrame) {
    auto* w = SceneObject::Create("w")->AddComponent<Waiter>();
    mEngine.Step(0.25f);  // frame 1
    w->mLog.clear();
    w->StartRoutine(w->Frames());
    w->StartRoutine(w->Seconds(0.5f));
    w->StartRoutine(w->Realtime(0.5f));
    Time::SetTimeScale(0.5f);  // scaled time now runs at half speed
    // Each step adds 0.25 s of unscaled but 0.125 s of scaled time, so the scaled sum runs 0.125,
    // 0.25, 0.375, 0.5. These fractions are exact in binary, so no rounding can move a wait to the
    // next frame.
    for (int i = 0; i < 4; ++i) mEngine.Step(0.25f);  // frames 2..5
    std::vector<std::string> routineLines;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    for (auto& l : w->mLog) if (l.rfind("late", 0) != 0) routineLines.push_back(l);
    // 0.5 s of unscaled time has passed at frame 3; 0.5 s of scaled time at frame 5.
    EXPECT_EQ(routineLines, (std::vector<std::string>{"f0@1", "f1@2", "f2@3", "r@3", "s@5"}));
}

TEST_F(EngineTest, EndOfFrameRoutinesRunAfterLateUpdateAndNestedRoutinesAreAwaited) {
    // Time is set through static calls and another test sets half speed. At that speed the 0.5 s
    // wait below would take four steps instead of two.
    Time::SetTimeScale(1.f);
    auto* w = SceneObject::Create("w")->AddComponent<Waiter>();
    mEngine.Step(0.25f);  // frame 1
    w->mLog.clear();
    w->StartRoutine(w->EndOfFrame());
    w->StartRoutine(w->Parent());
    mEngine.Step(0.25f);  // frame 2
    mEngine.Step(0.25f);  // frame 3: 0.5 s after the start
    mEngine.Step(0.25f);
    // Timed routines resume before LateUpdate (s@3, parent@3, late@3), end-of-frame ones after it
    // (late@2, eof@2).
    EXPECT_EQ(w->mLog, (std::vector<std::string>{"late@2", "eof@2", "s@3", "parent@3", "late@3", "late@4"}));
}

TEST_F(EngineTest, RoutinesStopWhenTheirComponentGoesOrTheirObjectIsDeactivated) {
    auto* w = SceneObject::Create("w")->AddComponent<Waiter>();
    int counter = 0;
    w->StartRoutine(w->Forever(&counter));
    mEngine.Step(0.25f);
    mEngine.Step(0.25f);
    // One count inside StartRoutine and one for each of the two steps.
    EXPECT_EQ(counter, 3);
    w->GetSceneObject().SetActive(false);
    mEngine.Step(0.25f);
    EXPECT_EQ(counter, 3);
    w->GetSceneObject().SetActive(true);  // a deactivated routine does not come back
    mEngine.Step(0.25f);
    EXPECT_EQ(counter, 3);

    auto* v = SceneObject::Create("v")->AddComponent<Waiter>();
    int other = 0;
    v->StartRoutine(v->Forever(&other));
    v->StartRoutine(v->Throws());
    mEngine.Step(0.25f);
    EXPECT_TRUE(mLog->Contains("routine failed"));
    v->Destroy();
    mEngine.Step(0.25f);
    mEngine.Step(0.25f);
    // One count at the start and one in the first step. Destroy was asked for before the next
    // step, so the routine does not run in it again.
    EXPECT_EQ(other, 2);
}

TEST_F(EngineTest, TransformsComposeParentPosesAndKeepWorldPoseOnReparent) {
    SceneObject* parent = SceneObject::Create("p");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    SceneObject* child = SceneObject::Create("c", &parent->GetTransform());
    child->GetTransform().SetLocalPosition({0, 0, 1});
    const Vector3 world = child->GetTransform().GetPosition();
    // The parent's turn of 90 degrees about Y carries the child's local +Z onto world +X, giving
    // 10 + 1 = 11 for x and 0 for z.
    EXPECT_NEAR(world.x, 11.f, 1e-5f);
    EXPECT_NEAR(world.z, 0.f, 1e-5f);
    // With true, the local pose is worked out anew so that the world pose stays the same without
    // the parent.
    child->GetTransform().SetParent(nullptr, true);
    EXPECT_NEAR(child->GetTransform().GetPosition().x, 11.f, 1e-5f);
    EXPECT_NEAR(child->GetTransform().GetEulerAngles().y, 90.f, 1e-3f);
    // A transform below itself would form a loop, so the call is refused with false.
    EXPECT_FALSE(parent->GetTransform().SetParent(&parent->GetTransform()));
    EXPECT_EQ(mEngine.FindObject("c"), child);
}

}  // namespace
}  // namespace kelv
