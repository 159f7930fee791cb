/*
 * Drives EventManager through a simulated engine and checks who hears which event, in what order
 * and when. Listener components subscribe when they wake and write to one shared list that the
 * tests read and empty. Events travel either through the queue, which is delivered in a periodic
 * review as the engine steps, or through Broadcast, which calls subscribers at once. Other tests
 * cover subscribers that throw, are destroyed or let go during quit, and events queued from a
 * second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/EventManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace kelv {
namespace {

using E = EventManager::EventTypeEnum;
using Payload = EventManager::EventPayload;

// One list for the whole process, because the order between different listeners is part of what is
// tested. It outlives a single test, so SetUp has to clear it.
std::vector<std::string> gHeard;

// Subscribes its HandleBroadcastEvent when it wakes and notes what it hears as "<tag>:<type>".
class Listener : public Component {
public:
    explicit Listener(std::string tag) : mTag(std::move(tag)) {}
    void Subscribe() {
        EventManager::AddOnEvent(EventManager::EventCallback::Bind(this, &Listener::HandleBroadcastEvent));
    }
    void Unsubscribe() {
        // Bind builds a new callback object on each call, so removal has to match on the object
        // and the method, not on the identity of the callback.
        EventManager::RemoveOnEvent(EventManager::EventCallback::Bind(this, &Listener::HandleBroadcastEvent));
    }
    void SubscribeOther() {
        EventManager::AddOnEvent(EventManager::EventCallback::Bind(this, &Listener::HandleOther));
    }

    std::string mTag;
    bool mThrow = false;
    // Unknown means that nothing is queued in response.
    E mQueueOnHearing = E::Unknown;
    std::string mToken;

    void HandleBroadcastEvent(E type, const Payload& payload) {
        gHeard.push_back(mTag + ":" + std::to_string(static_cast<int>(type)));
        if (type == E::UserLoggedInViaExternalWorkflow) {
            // The pointer form of any_cast returns null on a type mismatch instead of throwing, so
            // a payload of another type leaves the token as it was.
            if (const auto* token = std::any_cast<std::string>(&payload)) mToken = *token;
        }
        // The second condition stops a listener from queuing its own trigger again when that event
        // comes back to it, which would go on without end.
        if (mQueueOnHearing != E::Unknown && type != mQueueOnHearing) {
            EventManager::Instance()->AddToBroadcastQueue(mQueueOnHearing);
        }
        // Comes last, so a listener that throws has already noted the event and still shows up in
        // the expected order.
        if (mThrow) throw std::runtime_error("handler failed");
    }
    void HandleOther(E type, const Payload&) {
        gHeard.push_back(mTag + ".other:" + std::to_string(static_cast<int>(type)));
    }

    // Setting this to false leaves the subscription behind when the component is destroyed, which
    // lets a test check that the manager copes with it.
    bool mUnsubscribeWhenGone = true;

protected:
    void Awake() override { Subscribe(); }
    void OnDestroy() override {
        if (mUnsubscribeWhenGone) Unsubscribe();
    }
    void OnApplicationQuit() override { Unsubscribe(); }
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gHeard.clear();
        Log::AddSink(mLog);
        mManager = EventManager::Instance();
        ASSERT_NE(mManager, nullptr);
    }
    void TearDown() override { Log::RemoveSink(mLog); }
    static Listener* MakeListener(const std::string& tag) {
        // Adding the component to an active object wakes it within this call, so the listener is
        // subscribed on return and hears even an immediate Broadcast.
        return SceneObject::Create(tag)->AddComponent<Listener>(tag);
    }
    std::vector<std::string> Take() {
        auto out = gHeard;
        gHeard.clear();
        return out;
    }
    // Steps until the next review has run (at most `frames` frames of 0.125 s).
    void StepFrames(int frames) {
        // 0.125 is exact in binary floating point, so time adds up without rounding and two frames
        // are exactly 0.25 s.
        for (int i = 0; i < frames; ++i) mEngine.Step(0.125f);
    }

    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    Engine mEngine;
    EventManager* mManager = nullptr;
};

using Heard = std::vector<std::string>;

TEST_F(EventManagerTest, EventsOfOneFrameReachEverySubscriberInQueueThenSubscriptionOrderInOneReview) {
    MakeListener("a");
    MakeListener("b");
    mManager->AddToBroadcastQueue(E::UserLoggedOut);
    mManager->AddToBroadcastQueue(E::UserChangedLoginStatus);
    EXPECT_TRUE(Take().empty());
    mEngine.Step(0.125f);  // the first review runs in the manager's first frame
    // The numbers are the enum values: 24 is UserLoggedOut and 20 is UserChangedLoginStatus. Each
    // event goes to both listeners before the next one starts, and the order follows the queue,
    // not the values.
    EXPECT_EQ(Take(), (Heard{"a:24", "b:24", "a:20", "b:20"}));
    StepFrames(4);
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventManagerTest, AnEventQueuedDuringAReviewWaitsForTheNextReview) {
    Listener* a = MakeListener("a");
    a->mQueueOnHearing = E::UpdatePracticePlanUIFromMediaManager;
    // Uses up the review of the manager's first frame, so the event below has to wait for a
    // regular one.
    mEngine.Step(0.125f);
    mManager->AddToBroadcastQueue(E::UpdateMediaItemsFromUserSession);
    std::vector<std::pair<std::string, double>> when;
    for (int i = 0; i < 10; ++i) {
        mEngine.Step(0.125f);
        for (const auto& h : Take()) when.emplace_back(h, Time::TimeSinceStart());
    }
    ASSERT_EQ(when.size(), 2u);
    EXPECT_EQ(when[0].first, "a:17");
    EXPECT_EQ(when[1].first, "a:18");
    // Hearing 17 makes the listener queue 18 while the review is still running. The gap of at
    // least 0.25 s, or two frames, shows that 18 was not delivered in that same review.
    EXPECT_GE(when[1].second - when[0].second, 0.25);
}

TEST_F(EventManagerTest, UndefinedValuesAndEventsQueuedBeforeTheManagerWokeAreNeverDelivered) {
    MakeListener("a");
    // These integers have no enumerator. Casting them imitates a caller passing a bad value, which
    // must be dropped without reaching a subscriber.
    for (int undefined : {6, 7, 13, 19, 27, 29, 31, -1})
        mManager->AddToBroadcastQueue(static_cast<E>(undefined));
    StepFrames(4);
    EXPECT_TRUE(Take().empty());

    // A manager on an inactive object has not woken yet.
    SceneObject* sleeping = SceneObject::Create("sleeping");
    sleeping->SetActive(false);
    EventManager* early = sleeping->AddComponent<EventManager>();
    early->AddToBroadcastQueue(E::UserLoggedOut);
    // Called directly because an inactive object's component gets no frames. The event was queued
    // before the manager woke, so there is nothing to deliver.
    early->ProcessEventQueue();
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventManagerTest, UnsubscribingTakesOutTheLastSubscriptionOfThatObjectAndMethod) {
    Listener* a = MakeListener("a");
    a->Subscribe();  // twice
    a->SubscribeOther();
    Listener* b = MakeListener("b");
    mManager->Broadcast(E::UserLoggedOut);
    EXPECT_EQ(Take(), (Heard{"a:24", "a:24", "a.other:24", "b:24"}));
    // One call removes one entry: of the two equal subscriptions one remains, and the one for
    // HandleOther is untouched because its method differs.
    a->Unsubscribe();
    mManager->Broadcast(E::UserLoggedOut);
    EXPECT_EQ(Take(), (Heard{"a:24", "a.other:24", "b:24"}));
    a->Unsubscribe();
    a->Unsubscribe();  // not there any more: harmless
    b->Unsubscribe();
    mManager->Broadcast(E::UserLoggedOut);
    EXPECT_EQ(Take(), (Heard{"a.other:24"}));
}

TEST_F(EventManagerTest, AnUnsubscribedListenerHearsNothingFromTheNextReviewOn) {
    Listener* a = MakeListener("a");
    MakeListener("b");
    mEngine.Step(0.125f);
    mManager->AddToBroadcastQueue(E::UserLoggedOut);
    // The event is already queued at this point. Only b hears it, so subscribers are looked up at
    // delivery and not when the event is queued.
    a->Unsubscribe();
    StepFrames(3);
    EXPECT_EQ(Take(), (Heard{"b:24"}));
}

TEST_F(EventManagerTest, WithNoSubscribersAReviewEmptiesTheQueue) {
    mManager->AddToBroadcastQueue(E::UserLoggedOut);
    mEngine.Step(0.125f);
    // Subscribes after a review has passed with nobody listening. The event must be gone by then
    // and not be kept for the first one to arrive.
    MakeListener("late");
    StepFrames(6);
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventManagerTest, AThrowingSubscriberIsLoggedTheOthersStillHearAndNothingIsRepeated) {
    MakeListener("a");
    MakeListener("bad")->mThrow = true;
    MakeListener("c");
    mManager->AddToBroadcastQueue(E::UserChangedLoginStatus);
    mManager->AddToBroadcastQueue(E::UserLoggedOut);
    mEngine.Step(0.125f);
    EXPECT_EQ(Take(), (Heard{"a:20", "bad:20", "c:20", "a:24", "bad:24", "c:24"}));
    // Two events reached the faulty listener, which makes one log entry for each failed call. The
    // failed events are not put back in the queue.
    EXPECT_EQ(mLog->Count("EventManager.ProcessEventQueue: Callback error [handler failed]"), 2u);
    StepFrames(6);
    EXPECT_TRUE(Take().empty());

    mManager->Broadcast(E::UserLoggedOut);
    EXPECT_EQ(Take(), (Heard{"a:24", "bad:24", "c:24"}));
}

TEST_F(EventManagerTest, PayloadsArriveTypedAndADestroyedSubscriberIsSkipped) {
    Listener* a = MakeListener("a");
    Listener* gone = MakeListener("gone");
    // Destroying this listener now leaves its callback in the manager's list, and the later events
    // must pass over it.
    gone->mUnsubscribeWhenGone = false;
    mEngine.Step(0.125f);
    gone->GetSceneObject().Destroy();
    mEngine.Step(0.125f);
    mManager->AddToBroadcastQueue(E::UserLoggedInViaExternalWorkflow, std::string("tok-123"));
    mManager->AddToBroadcastQueue(E::UserLoggedInViaExternalWorkflow, 42);  // wrong type: ignored
    StepFrames(3);
    // Both events reach the listener, including the one carrying 42. Only the token shows that the
    // second payload was not accepted.
    EXPECT_EQ(Take(), (Heard{"a:23", "a:23"}));
    EXPECT_EQ(a->mToken, "tok-123");
}

TEST_F(EventManagerTest, EventsQueuedFromAnotherThreadAreEachDeliveredOnceInOrder) {
    std::vector<int> received;
    class Counter : public Component {
    public:
        std::vector<int>* mOut = nullptr;
        void Handle(E, const Payload& p) {
            if (const int* v = std::any_cast<int>(&p)) mOut->push_back(*v);
        }
    };
    auto* counter = SceneObject::Create("counter")->AddComponent<Counter>();
    // Has to be set before subscribing, as Handle writes through this pointer without checking it.
    counter->mOut = &received;
    EventManager::AddOnEvent(EventManager::EventCallback::Bind(counter, &Counter::Handle));
    constexpr int kCount = 2000;
    std::atomic<bool> done{false};
    // The producer only queues, while reviews run on the test's own thread. The unlocked vector
    // relies on callbacks running on the thread that calls ProcessEventQueue.
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) mManager->AddToBroadcastQueue(E::UILayoutMarkedForRebuild, i);
        done = true;
    });
    while (!done) mManager->ProcessEventQueue();
    producer.join();
    // Events queued after the loop's last review may still be waiting when done is seen. After the
    // join no more can arrive, so one further review collects the rest.
    mManager->ProcessEventQueue();
    ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(received[static_cast<size_t>(i)], i);
}

TEST_F(EventManagerTest, BroadcastEventRecordsCopyAndAMissingRecordChangesNothing) {
    EventManager::BroadcastEvent original(E::ChangeToCameraMode, 3);
    EventManager::BroadcastEvent copy(&original);
    EXPECT_EQ(copy.mEventType, E::ChangeToCameraMode);
    EXPECT_EQ(std::any_cast<int>(copy.mPayload), 3);
    // A record built from a null pointer is an empty Unknown event, whereas CopyFrom with null
    // below keeps what the record already held.
    EventManager::BroadcastEvent none(static_cast<const EventManager::BroadcastEvent*>(nullptr));
    EXPECT_EQ(none.mEventType, E::Unknown);
    EXPECT_FALSE(none.mPayload.has_value());
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.mEventType, E::ChangeToCameraMode);
    MakeListener("a");
    mManager->Broadcast(&original);
    mManager->Broadcast(nullptr);
    // One entry for two calls: the null record was not passed to any subscriber. 4 is
    // ChangeToCameraMode.
    EXPECT_EQ(Take(), (Heard{"a:4"}));
}

TEST_F(EventManagerTest, SubscribersThatLetGoAfterTheQuitNotificationFindNoManagerAndMakeNone) {
    MakeListener("a");  // made after the manager: its quit handler runs after the manager's
    mEngine.Step(0.125f);
    mEngine.RequestQuit();
    // The quit takes effect in this step. The manager was made in SetUp and handles it first, so
    // when the listener unsubscribes there is no manager to find.
    mEngine.Step(0.125f);
    EXPECT_EQ(EventManager::Instance(), nullptr);
    EXPECT_TRUE(mLog->Contains("[Singleton] Instance 'EventManager' already destroyed on application quit."));
    // If unsubscribing had created a new manager during shutdown, its object would still be
    // counted here.
    EXPECT_EQ(mEngine.GetObjectCount(), 0u);
}

}  // namespace
}  // namespace kelv
