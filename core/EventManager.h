#pragma once
// EventManager: the app-wide, queued event broadcast. Any part of the app queues an event type with
// an optional payload; a review, at most every 0.25 s on the main thread, hands every queued event
// in queue order to every subscriber in subscription order. Components of different scenes and the
// long-lived managers use it to tell each other about sign-in changes, workflow ends, camera and
// layout changes without holding references to each other. One instance for the whole run
// (start-up position 8); subscribers of a scene unsubscribe before their scene ends.

#include <any>
#include <atomic>
#include <concepts>
#include <memory>
#include <mutex>
#include <vector>

#include "core/InitializationStep.h"
#include "core/Singleton.h"

namespace kelv {

class EventManager : public Singleton<EventManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    // The values have gaps (6, 7, 13, 19, 27, 29 are not events); IsDefined tells them apart.
    enum class EventTypeEnum {
        ApplyCameraShot = 0,  // payload: CameraShot
        CameraDirectionChanged = 1,
        CameraModeChanged = 2,        // payload: CameraStateType
        ChangeToCameraDirection = 3,  // payload: CameraStateType
        ChangeToCameraMode = 4,       // payload: PlaybooksSceneController::CameraStateEnum
        ExternalLoginWorkflowCompleted = 5,
        LoginWorkflowCompleted = 8,
        NetworkLogoutCompleted = 9,
        PerformUserLoginProfileVerification = 10,
        RefetchUserProfileFromServer = 11,
        SelectCurrentTeamAndPracticePlan = 12,
        SessionValidationWorkflowCompleted = 14,
        ServerNotificationUserNotLoggedIn = 15,
        UILayoutMarkedForRebuild = 16,
        UpdateMediaItemsFromUserSession = 17,
        UpdatePracticePlanUIFromMediaManager = 18,
        UserChangedLoginStatus = 20,
        UserChangedLoginType = 21,
        UserChangedUIType = 22,
        UserLoggedInViaExternalWorkflow = 23,  // payload: the session token (std::string); never log it
        UserLoggedOut = 24,
        UserChangedTeamAndPracticePlan = 25,
        UserProfileWorkflowCompleted = 26,
        WebCommandDisplayScratchpadWindow = 28,
        Unknown = 30,  // stays last
    };
    static bool IsDefined(EventTypeEnum eventType);

    // Any copyable value, or empty. Handlers compare the event type first and then test the
    // payload's type (std::any_cast to a pointer); a payload of another type is ignored.
    using EventPayload = std::any;

    struct BroadcastEvent {
        EventTypeEnum mEventType = EventTypeEnum::Unknown;
        EventPayload mPayload;

        BroadcastEvent() = default;
        BroadcastEvent(EventTypeEnum eventType, EventPayload payload)
            : mEventType(eventType), mPayload(std::move(payload)) {}
        // A copy of `other`; a missing record gives Unknown and no payload.
        explicit BroadcastEvent(const BroadcastEvent* other) { CopyFrom(other); }
        // Copies both fields; a missing record changes nothing.
        void CopyFrom(const BroadcastEvent* other);
    };

    // A subscription: a component's method, with the identity of that (component, method) pair so
    // that the same pair can be unsubscribed later. The component is held weakly: once it is
    // destroyed the callback does nothing.
    class EventCallback {
    public:
        template <class C>
        requires std::derived_from<C, Component>
        static EventCallback Bind(C* subscriber, void (C::*method)(EventTypeEnum, const EventPayload&)) {
            EventCallback callback;
            if (subscriber) callback.mTarget = std::make_shared<const MethodTarget<C>>(subscriber, method);
            return callback;
        }

        // Calls the method; nothing when the subscriber is gone. Exceptions pass through.
        void operator()(EventTypeEnum eventType, const EventPayload& payload) const {
            if (mTarget) mTarget->Call(eventType, payload);
        }
        // The same subscriber and the same method.
        bool IsSameTarget(const EventCallback& other) const {
            return mTarget && other.mTarget && mTarget->Same(*other.mTarget);
        }
        bool IsEmpty() const { return !mTarget; }

    private:
        struct Target {
            virtual ~Target() = default;
            virtual void Call(EventTypeEnum eventType, const EventPayload& payload) const = 0;
            virtual bool Same(const Target& other) const = 0;
        };
        template <class C>
        struct MethodTarget final : Target {
            using Method = void (C::*)(EventTypeEnum, const EventPayload&);
            MethodTarget(C* subscriber, Method method)
                : mAlive(subscriber->template GetRef<C>().Weak()), mSubscriber(subscriber), mMethod(method) {}
            void Call(EventTypeEnum eventType, const EventPayload& payload) const override {
                // Components are freed only between callbacks, on the main thread, so a live owner
                // seen here stays alive for the call; checking without locking the weak reference
                // keeps delivery cheap.
                if (mAlive.expired() || mSubscriber->IsDestroyed()) return;
                (mSubscriber->*mMethod)(eventType, payload);
            }
            bool Same(const Target& other) const override {
                const auto* o = dynamic_cast<const MethodTarget*>(&other);
                return o && o->mSubscriber == mSubscriber && o->mMethod == mMethod;
            }
            std::weak_ptr<C> mAlive;
            C* mSubscriber;  // dereferenced only while mAlive holds
            Method mMethod;
        };
        std::shared_ptr<const Target> mTarget;
    };

    // ========================================================================================
    // [SECTION] Queueing and delivery
    // ========================================================================================
    // Queues one event for the next review. Ignored before the component was created and for a
    // value that is not an event. May be called from any thread (it waits for the queue's lock).
    void AddToBroadcastQueue(EventTypeEnum eventType, EventPayload payload = {});

    // Delivers at once to the current subscribers, without the queue. A subscriber that throws is
    // logged and the others still get the event. A missing record is ignored.
    void Broadcast(EventTypeEnum eventType, const EventPayload& payload = {});
    void Broadcast(const BroadcastEvent* broadcastEvent);

    // One review (the per-frame update runs it at most every 0.25 s): takes the pending events if
    // their lock is free (else they wait for the next review), delivers each to every subscriber,
    // and clears the list. Events queued during the review wait for the next one. A subscriber
    // that throws is logged ("EventManager.ProcessEventQueue: Callback error [...]"), the others
    // still get the event, and the list is cleared all the same.
    void ProcessEventQueue();

    // ========================================================================================
    // [SECTION] Subscriptions (OnEvent)
    // ========================================================================================
    // Both look up Instance() first and do nothing when it is not available (after the app's quit
    // notification); AddOnEvent may create the manager. Removing takes out the last subscription
    // of the same subscriber and method; removing one that is not there changes nothing. Takes
    // effect from the next event delivered.
    static void AddOnEvent(const EventCallback& callback);
    static void RemoveOnEvent(const EventCallback& callback);
    size_t GetSubscriberCount() const;

    static constexpr float QueueReviewPeriodSeconds = 0.25f;

protected:
    void Awake() override;
    void Update() override;

private:
    using CallbackList = std::vector<EventCallback>;
    void Deliver(const char* where, EventTypeEnum eventType, const EventPayload& payload);

    std::atomic<std::shared_ptr<const CallbackList>> mOnEvent{std::make_shared<const CallbackList>()};
    std::atomic<bool> mInitialized{false};
    std::vector<BroadcastEvent> mEventQueue;
    std::mutex mEventsToAddToQueueLock;  // guards mEventsToAddToQueue
    std::vector<BroadcastEvent> mEventsToAddToQueue;
    float mQueueReviewTimeout = 0.f;
};

class EventManagerInitializationStep : public SingletonInitializationStep<EventManager> {
public:
    EventManagerInitializationStep()
        : SingletonInitializationStep("EventManagerInitializationStep",
                                      InitializationStepEnum::EventManager) {}
};

}  // namespace kelv
