/*
 * Steps workflows frame by frame through the manager, with scripted classes in place of the real
 * ones and no network. A test registers a template for a type, creates a workflow of that type and
 * steps the engine, whose frame reaches UpdateInMainThreadOnly of the active workflows. The
 * scripted workflow then waits until the test itself calls mPendingReply, so each test decides
 * between which frames a reply arrives, or whether it comes after the workflow was destroyed.
 * Template factories are static state shared by the tests, so the fixture resets them before and
 * after each one.
 */
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "server/WorkflowManager.h"
#include "server/WorkflowSequence.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

using Type = WorkflowSequence::SequenceType;
using Final = WorkflowSequence::FinalStateEnum;
using SeqError = WorkflowSequence::SequenceError;
using WfError = WorkflowManager::WorkflowError;

// A family base with a final-status callback, the way the real families add theirs.
class ScriptedFamily : public WorkflowSequence {
public:
    // Start moves to RequestData, the next step to WaitingForData, the reply to RequestEnd and a
    // further step to End. The step that finds End completes the workflow, so a callback comes two
    // steps after the reply, not during it.
    enum class StepEnum { Start = 0, RequestData = 1, WaitingForData = 2, RequestEnd = 3, End = 4 };
    using FinalStatusCallback = std::function<void(ScriptedFamily& workflow, Final finalState)>;

    std::function<void(bool)> mPendingReply;  // what the "server client" holds until it answers
    FinalStatusCallback mOnFinal;
    std::function<void()> mOnStep;  // runs at every step, before the step itself
    int mCancelCount = 0;
    int mFinalCount = 0;
    int mStepCount = 0;
    StepEnum mStep = StepEnum::Start;

    SeqError Cancel() override {
        // Cancel only counts and leaves mStep alone. When a late reply changes nothing after a
        // destruction, that is therefore not the work of this method.
        ++mCancelCount;
        return SeqError::None;
    }
    SeqError Pause() override { return SeqError::None; }
    SeqError Start() override {
        if (mStep != StepEnum::Start) return SeqError::AlreadyStarted;
        WorkflowStarted();
        mStep = StepEnum::RequestData;
        return SeqError::None;
    }
    void UpdateInMainThreadOnly() override {
        // The count goes up before the hook and before the completed check, so steps that throw
        // and steps of a finished workflow are counted too. The hook can rely on it: during the
        // first step it reads 1.
        ++mStepCount;
        if (mOnStep) mOnStep();
        if (IsWorkflowCompleted()) return;
        switch (mStep) {
            case StepEnum::RequestData:
                mStep = StepEnum::WaitingForData;
                // The binding must not own the workflow: it is stored in the workflow's own
                // member, and a shared pointer there would form a cycle that keeps the object
                // alive for good.
                mPendingReply = BindWeak(&ScriptedFamily::HandleReply);
                break;
            case StepEnum::RequestEnd:
                mStep = StepEnum::End;
                break;
            case StepEnum::End:
                // Completion is recorded before the callback runs. The callback thus sees a
                // completed workflow, and if it throws, the check at the top still stops later
                // steps from calling it again.
                WorkflowCompleted();
                ++mFinalCount;
                InvokeCallback("ScriptedFamily.PerformFinalStatusCallback", mOnFinal, *this, mFinalState);
                break;
            default:
                break;
        }
    }
    void HandleReply(bool ok) {
        // The reply only notes the result and asks for the end. The listener is called from a
        // later step, so it runs in the frame pass and not wherever the reply came in.
        mFinalState = ok ? Final::SuccessfulEndOfWorkflow : Final::CommunicationErrorInWorkflow;
        mStep = StepEnum::RequestEnd;
    }
};

// Each class ties the same scripted behaviour to another sequence type. Since a type can have just
// one workflow at a time, tests that need several workflows side by side need several types.
class NetworkScripted : public WorkflowOfType<NetworkScripted, ScriptedFamily, Type::NetworkLogin> {};
class OfflineScripted : public WorkflowOfType<OfflineScripted, ScriptedFamily, Type::OfflineLogin> {};
class ProfileScripted : public WorkflowOfType<ProfileScripted, ScriptedFamily, Type::NetworkUserProfile> {};
// A class of no family, to see CreateWorkflowOf refuse it.
class Loner : public WorkflowOfType<Loner, WorkflowSequence, Type::NetworkAssetInfo> {
public:
    SeqError Cancel() override { return SeqError::None; }
    SeqError Pause() override { return SeqError::None; }
    SeqError Start() override { return SeqError::None; }
    void UpdateInMainThreadOnly() override {}
};

class WorkflowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::AddSink(mLog);
        WorkflowManager::ResetTemplateFactories();
        mManager = WorkflowManager::Instance();
        ASSERT_NE(mManager, nullptr);
    }
    void TearDown() override {
        // A factory set by a test can hold references to that test's local variables, as in the
        // start-up test, so it must not remain for the next test.
        WorkflowManager::ResetTemplateFactories();
        Log::RemoveSink(mLog);
    }

    template <class T>
    void Register() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(mManager->RegisterWorkflow(T::kSequenceType, T::CreateWorkflowRegistrationInstance()),
                  WfError::WorkflowRegistered);
    }
    std::shared_ptr<ScriptedFamily> Create(Type type, WfError expected = WfError::WorkflowCreated) {
        WfError error = WfError::Success;
        auto workflow = mManager->CreateWorkflowOf<ScriptedFamily>(type, error);
        EXPECT_EQ(error, expected);
        return workflow;
    }
    // An eighth of a second is exact in binary, so summed frame times carry no rounding error.
    void Frame() { mEngine.Step(0.125f); }

    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    Engine mEngine;
    WorkflowManager* mManager = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Stepping and timing

TEST_F(WorkflowTest, AfterTheReplyThatRequestsTheEndTheFirstPassMovesToEndAndTheSecondCallsBack) {
    Register<NetworkScripted>();
    auto workflow = Create(Type::NetworkLogin);
    ASSERT_NE(workflow, nullptr);
    std::vector<Final> finals;
    workflow->mOnFinal = [&](ScriptedFamily&, Final f) { finals.push_back(f); };
    ASSERT_EQ(workflow->Start(), SeqError::None);
    EXPECT_EQ(workflow->Start(), SeqError::AlreadyStarted);

    Frame();  // first pass: the request goes out
    ASSERT_TRUE(workflow->mPendingReply);
    EXPECT_EQ(workflow->mStep, ScriptedFamily::StepEnum::WaitingForData);
    Frame();  // still waiting: no workflow times out
    EXPECT_EQ(workflow->mStep, ScriptedFamily::StepEnum::WaitingForData);

    workflow->mPendingReply(true);  // the reply arrives between passes
    // The reply alone has moved the step on, but nobody has been told yet; that takes the two
    // frames that follow.
    EXPECT_EQ(workflow->mStep, ScriptedFamily::StepEnum::RequestEnd);
    Frame();
    EXPECT_EQ(workflow->mStep, ScriptedFamily::StepEnum::End);
    EXPECT_TRUE(finals.empty());
    EXPECT_FALSE(workflow->IsWorkflowCompleted());
    Frame();
    EXPECT_EQ(finals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_TRUE(workflow->IsWorkflowCompleted());

    // Finished workflows stay listed and keep being passed, but call back only once.
    Frame();
    Frame();
    EXPECT_EQ(finals.size(), 1u);
    // Two frames before the reply, two to reach the callback and two after it make 6 steps, and 6
    // x 0.125 s is 0.75 s. Time goes on counting after completion.
    EXPECT_EQ(workflow->mStepCount, 6);
    EXPECT_FLOAT_EQ(workflow->GetTimeInWorkflowInSeconds(), 0.75f);
    EXPECT_TRUE(mManager->IsActive(workflow));
}

TEST_F(WorkflowTest, EveryActiveWorkflowIsSteppedOncePerFrameInCreationOrderWithTheFrameTime) {
    Register<NetworkScripted>();
    Register<OfflineScripted>();
    std::vector<std::string> order;
    // Created in the opposite order to their registration, so the expected sequence can come only
    // from the order of creation.
    auto first = Create(Type::OfflineLogin);
    auto second = Create(Type::NetworkLogin);
    first->mOnStep = [&] { order.push_back("offline"); };
    second->mOnStep = [&] { order.push_back("network"); };
    mEngine.Step(0.25f);
    mEngine.Step(0.125f);
    EXPECT_EQ(order, (std::vector<std::string>{"offline", "network", "offline", "network"}));
    EXPECT_FLOAT_EQ(first->GetTimeInWorkflowInSeconds(), 0.375f);

    // The single-workflow helper does what the pass does.
    second->UpdateTimeInMainThreadOnly(0.5f);
    // The frames gave 0.25 + 0.125 = 0.375 s, and 0.5 s more makes 0.875 s. The direct call also
    // runs a step, the third after two frames.
    EXPECT_FLOAT_EQ(second->GetTimeInWorkflowInSeconds(), 0.875f);
    EXPECT_EQ(second->mStepCount, 3);
}

TEST_F(WorkflowTest, AStepThatThrowsIsLoggedAndTheOtherWorkflowsStillGetTheirStep) {
    Register<NetworkScripted>();
    Register<OfflineScripted>();
    // The throwing workflow is created first and so stepped first. If its exception ended the
    // pass, the other one would have no step.
    auto bad = Create(Type::NetworkLogin);
    auto good = Create(Type::OfflineLogin);
    bad->mOnStep = [] { throw std::runtime_error("step broke"); };
    Frame();
    EXPECT_EQ(good->mStepCount, 1);
    EXPECT_TRUE(
        mLog->Contains("WorkflowManager.UpdateWorkflowTimeInMainThreadOnly: Workflow error [step broke]"));
}

// ---------------------------------------------------------------------------------------------
// Uniqueness, registration, creation

TEST_F(WorkflowTest, ATypeStaysTakenUntilItsWorkflowIsDestroyedEvenAfterItFinished) {
    Register<NetworkScripted>();
    auto workflow = Create(Type::NetworkLogin);
    workflow->Start();
    Frame();
    // A failed reply takes the same way to the end as a good one: one frame to End, one to
    // complete.
    workflow->mPendingReply(false);
    Frame();
    Frame();
    ASSERT_TRUE(workflow->IsWorkflowCompleted());
    EXPECT_EQ(Create(Type::NetworkLogin, WfError::AlreadyRunningUniqueWorkflow), nullptr);

    EXPECT_EQ(mManager->DestroyWorkflow(workflow), WfError::Success);
    // Destroying cancels even a workflow that has already finished, so Cancel has to cope with
    // that.
    EXPECT_EQ(workflow->mCancelCount, 1);
    auto again = Create(Type::NetworkLogin);
    ASSERT_NE(again, nullptr);
    // The test still holds the old workflow, so its address can't have been reused and the
    // comparison means something.
    EXPECT_NE(again, workflow);
    EXPECT_EQ(again->TheSequenceType(), Type::NetworkLogin);
    EXPECT_EQ(again->mStep, ScriptedFamily::StepEnum::Start);  // nothing of the template is copied
    EXPECT_GT(again->UniqueID(), workflow->UniqueID());
}

TEST_F(WorkflowTest, CreationFailsForUnregisteredTypesAndWrongClasses) {
    struct Case {
        const char* name;
        Type type;
        WfError error;
    };
    // The first two types have no template at all. The third is registered below, but its instance
    // isn't a ScriptedFamily, so it is refused only once its class is looked at.
    const Case cases[] = {
        {"a type not registered", Type::NetworkUserProfile, WfError::WorkflowNotRegistered},
        {"Unknown", Type::Unknown, WfError::WorkflowNotRegistered},
        {"a class outside the family", Type::NetworkAssetInfo, WfError::InvalidParameters},
    };
    Register<Loner>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Create(c.type, c.error), nullptr);
    }
    // The refused instance did not keep its type taken.
    WfError error = WfError::Unknown;
    // Were the refused instance still listed, this would report AlreadyRunningUniqueWorkflow. The
    // plain CreateWorkflow asks for no family, so the class is no obstacle here.
    EXPECT_NE(mManager->CreateWorkflow(Type::NetworkAssetInfo, error), nullptr);
    EXPECT_EQ(error, WfError::WorkflowCreated);
}

TEST_F(WorkflowTest, RegistrationRefusesBadTemplatesAndKeepsTheFirstOfAType) {
    auto first = NetworkScripted::CreateWorkflowRegistrationInstance();
    EXPECT_EQ(first->TheSequenceType(), Type::NetworkLogin);  // typed from construction
    struct Case {
        const char* name;
        Type type;
        std::shared_ptr<WorkflowSequence> workflowTemplate;
        WfError error;
    };
    // The order matters, because all cases use the same manager: the second is a duplicate only
    // because the first was accepted. The other five are refused, which leaves the count of 1
    // checked at the end.
    const Case cases[] = {
        {"first", Type::NetworkLogin, first, WfError::WorkflowRegistered},
        {"second of the type", Type::NetworkLogin, NetworkScripted::CreateWorkflowRegistrationInstance(),
         WfError::WorkflowAlreadyRegistered},
        {"no template", Type::OfflineLogin, nullptr, WfError::InvalidParameters},
        {"Unknown", Type::Unknown, OfflineScripted::CreateWorkflowRegistrationInstance(),
         WfError::InvalidParameters},
        {"the missing value 13", static_cast<Type>(13), OfflineScripted::CreateWorkflowRegistrationInstance(),
         WfError::InvalidParameters},
        {"a template of another type", Type::OfflineLogin,
         NetworkScripted::CreateWorkflowRegistrationInstance(), WfError::InvalidParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mManager->RegisterWorkflow(c.type, c.workflowTemplate), c.error);
    }
    EXPECT_EQ(mManager->GetNumRegisteredWorkflows(), 1u);
}

TEST_F(WorkflowTest, TheStartUpStepRegistersEveryClassOnceInItsOrder) {
    std::vector<Type> built;
    // Wraps a class's own maker so that the type is noted at the moment the manager asks for the
    // template, not when the factory is set.
    auto factory = [&built](Type type, std::function<std::shared_ptr<WorkflowSequence>()> make) {
        WorkflowManager::SetTemplateFactory(type, [&built, type, make] {
            built.push_back(type);
            return make();
        });
    };
    factory(Type::OfflineLogin, &OfflineScripted::CreateWorkflowRegistrationInstance);
    factory(Type::NetworkUserProfile, &ProfileScripted::CreateWorkflowRegistrationInstance);
    factory(Type::NetworkLogin, &NetworkScripted::CreateWorkflowRegistrationInstance);

    EXPECT_EQ(Create(Type::NetworkLogin, WfError::WorkflowNotRegistered), nullptr);  // before the step
    WorkflowManagerInitializationStep step;
    ASSERT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "WorkflowManager initialized");
    // The factories were set as OfflineLogin, NetworkUserProfile, NetworkLogin, yet they are
    // called in another order, so the manager follows its own registration order and not the order
    // of setting.
    EXPECT_EQ(built, (std::vector<Type>{Type::NetworkLogin, Type::NetworkUserProfile, Type::OfflineLogin}));
    EXPECT_TRUE(mManager->AreWorkflowsRegistered());

    WorkflowManager::RegisterAllWorkflows();  // a second time registers nothing
    EXPECT_EQ(built.size(), 3u);
    EXPECT_EQ(mManager->GetNumRegisteredWorkflows(), WorkflowManager::GetRegistrationOrder().size());
    EXPECT_NE(Create(Type::NetworkUserProfile), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Destruction and late replies

TEST_F(WorkflowTest, DestroyRefusesNothingAndReportsAWorkflowNoLongerListedAfterCancellingIt) {
    Register<NetworkScripted>();
    EXPECT_EQ(mManager->DestroyWorkflow(nullptr), WfError::InvalidParameters);
    auto workflow = Create(Type::NetworkLogin);
    EXPECT_EQ(mManager->DestroyWorkflow(workflow), WfError::Success);
    EXPECT_EQ(mManager->DestroyWorkflow(workflow), WfError::NotFound);
    // The second call returns NotFound but still cancels, so a workflow's Cancel may run more than
    // once and must allow it.
    EXPECT_EQ(workflow->mCancelCount, 2);
    EXPECT_EQ(mManager->GetNumActiveWorkflows(), 0u);
}

TEST_F(WorkflowTest, AWorkflowDestroyedBeforeItsEndIsNeverSteppedAgainAndIgnoresItsLateReply) {
    Register<NetworkScripted>();
    auto workflow = Create(Type::NetworkLogin);
    int finals = 0;
    workflow->mOnFinal = [&](ScriptedFamily&, Final) { ++finals; };
    workflow->Start();
    Frame();
    // A copy stands for the one a server client would hold; the workflow's own member is cleared
    // further down.
    std::function<void(bool)> reply = workflow->mPendingReply;
    ASSERT_EQ(mManager->DestroyWorkflow(workflow), WfError::Success);

    reply(true);  // the reply was already on its way
    // The workflow is still alive here, held by the test, so an expired pointer can't be what
    // stops the reply. Had it been delivered, the step would now be RequestEnd.
    EXPECT_EQ(workflow->mStep, ScriptedFamily::StepEnum::WaitingForData);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(workflow->mStepCount, 1);
    EXPECT_EQ(finals, 0);

    // Once the caller drops it too, the reply handler still holds nothing it could reach.
    std::weak_ptr<ScriptedFamily> weak = workflow;
    workflow->mPendingReply = nullptr;
    workflow.reset();
    // The copy in `reply` still exists at this point, so expiry shows that it holds no owning
    // reference. The call after it has to do nothing instead of reaching the freed object.
    EXPECT_TRUE(weak.expired());
    reply(false);
}

TEST_F(WorkflowTest, ThePassSurvivesWorkflowsCreatedAndDestroyedByCallbacksDuringIt) {
    Register<NetworkScripted>();
    Register<OfflineScripted>();
    Register<ProfileScripted>();
    auto first = Create(Type::NetworkLogin);
    auto second = Create(Type::OfflineLogin);
    std::shared_ptr<ScriptedFamily> made;
    // The first one's step destroys itself and the one after it, and creates a third.
    first->mOnStep = [&] {
        // Everything happens in the first step, while the manager is in the middle of its pass:
        // the second workflow goes before its turn, the first during its own step, and a new one
        // joins the list. The test's own pointers keep the two destroyed objects valid for the
        // checks.
        if (first->mStepCount != 1) return;
        mManager->DestroyWorkflow(second);
        mManager->DestroyWorkflow(first);
        made = Create(Type::NetworkUserProfile);
    };
    Frame();
    EXPECT_EQ(first->mStepCount, 1);
    EXPECT_EQ(second->mStepCount, 0);  // skipped in the pass that destroyed it
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mStepCount, 0);  // first stepped in the next frame
    Frame();
    EXPECT_EQ(first->mStepCount, 1);
    EXPECT_EQ(second->mStepCount, 0);
    EXPECT_EQ(made->mStepCount, 1);
    EXPECT_EQ(mManager->GetNumActiveWorkflows(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Callbacks

TEST_F(WorkflowTest, ThrowingCallbacksAreLoggedWithTheirWrapperAndTheWorkflowGoesOn) {
    Register<NetworkScripted>();
    auto workflow = Create(Type::NetworkLogin);
    std::vector<std::string> debugTexts;
    workflow->SetDebugStatusCallback([&](const std::string& text, Final) {
        debugTexts.push_back(text);
        throw std::runtime_error("listener broke");
    });
    // The callback is raised directly, without Start or a frame, so the base class itself has to
    // catch the exception.
    workflow->PerformDebugStatusCallback("step 1", Final::NotDetermined);
    EXPECT_EQ(debugTexts, std::vector<std::string>{"step 1"});
    EXPECT_TRUE(
        mLog->Contains("WorkflowSequence.PerformDebugStatusCallback: Callback error [listener broke]"));

    workflow->mOnFinal = [](ScriptedFamily&, Final) { throw std::runtime_error("screen broke"); };
    workflow->Start();
    Frame();
    workflow->mPendingReply(true);
    Frame();
    Frame();
    EXPECT_TRUE(workflow->IsWorkflowCompleted());
    EXPECT_TRUE(mLog->Contains("ScriptedFamily.PerformFinalStatusCallback: Callback error [screen broke]"));
    Frame();  // the pass carries on
    // One frame for the request, one to End, one for the throwing callback and this one make 4
    // steps.
    EXPECT_EQ(workflow->mStepCount, 4);
}

}  // namespace
}  // namespace kelv
