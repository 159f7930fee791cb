/*
 * Carries events from the code that raises them to the subscribed callbacks by two routes. Queued
 * events land in a locked intake list, are moved by a timed review into a second list that only
 * the review touches, and are then delivered; direct broadcasts skip both lists. Both routes end
 * in the same delivery loop, which walks an immutable subscriber list. Subscribing and
 * unsubscribing never edit that list but publish a changed copy, so a delivery under way keeps
 * iterating over the one it loaded.
 */
#include "core/EventManager.h"

#include <exception>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace kelv {

// There is no default case, so a number cast to the enum that matches no enumerator, such as 6,
// falls out of the switch and gives false. Unknown counts as defined. A new event type must be
// listed here too, or AddToBroadcastQueue drops it silently.
bool EventManager::IsDefined(EventTypeEnum eventType) {
    switch (eventType) {
        case EventTypeEnum::ApplyCameraShot:
        case EventTypeEnum::CameraDirectionChanged:
        case EventTypeEnum::CameraModeChanged:
        case EventTypeEnum::ChangeToCameraDirection:
        case EventTypeEnum::ChangeToCameraMode:
        case EventTypeEnum::ExternalLoginWorkflowCompleted:
        case EventTypeEnum::LoginWorkflowCompleted:
        case EventTypeEnum::NetworkLogoutCompleted:
        case EventTypeEnum::PerformUserLoginProfileVerification:
        case EventTypeEnum::RefetchUserProfileFromServer:
        case EventTypeEnum::SelectCurrentTeamAndPracticePlan:
        case EventTypeEnum::SessionValidationWorkflowCompleted:
        case EventTypeEnum::ServerNotificationUserNotLoggedIn:
        case EventTypeEnum::UILayoutMarkedForRebuild:
        case EventTypeEnum::UpdateMediaItemsFromUserSession:
        case EventTypeEnum::UpdatePracticePlanUIFromMediaManager:
        case EventTypeEnum::UserChangedLoginStatus:
        case EventTypeEnum::UserChangedLoginType:
        case EventTypeEnum::UserChangedUIType:
        case EventTypeEnum::UserLoggedInViaExternalWorkflow:
        case EventTypeEnum::UserLoggedOut:
        case EventTypeEnum::UserChangedTeamAndPracticePlan:
        case EventTypeEnum::UserProfileWorkflowCompleted:
        case EventTypeEnum::WebCommandDisplayScratchpadWindow:
        case EventTypeEnum::Unknown:
            return true;
    }
    return false;
}

void EventManager::BroadcastEvent::CopyFrom(const BroadcastEvent* other) {
    if (!other) return;
    mEventType = other->mEventType;
    mPayload = other->mPayload;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void EventManager::Awake() { mInitialized = true; }

void EventManager::Update() {
    // The timeout starts at 0, so the first frame with a positive delta runs a review. Each review
    // restarts the full period without carrying over the overshoot: with 0.1 s frames, 0.25 falls
    // to 0.15, 0.05 and -0.05, so reviews come every 0.3 s.
    mQueueReviewTimeout -= Time::DeltaTime();
    if (mQueueReviewTimeout < 0.f) {
        ProcessEventQueue();
        mQueueReviewTimeout = QueueReviewPeriodSeconds;
    }
}

// ---------------------------------------------------------------------------------------------
// Queueing and delivery

void EventManager::AddToBroadcastQueue(EventTypeEnum eventType, EventPayload payload) {
    if (!mInitialized || !IsDefined(eventType)) return;
    std::lock_guard lock(mEventsToAddToQueueLock);
    mEventsToAddToQueue.emplace_back(eventType, std::move(payload));
}

void EventManager::Deliver(const char* where, EventTypeEnum eventType, const EventPayload& payload) {
    // A snapshot: subscribing or unsubscribing during the delivery takes effect from the next event.
    const std::shared_ptr<const CallbackList> subscribers = mOnEvent.load();
    // The pointer is never null: the member starts as an empty list, and each replacement is a
    // newly made one.
    for (const EventCallback& callback : *subscribers) {
        // One subscriber's fault must not cost the others the event, nor repeat it for ever.
        try {
            callback(eventType, payload);
        } catch (const std::exception& e) {
            Log::Error(Format("EventManager.{0}: Callback error [{1}]", where, e.what()));
        } catch (...) {
            Log::Error(Format("EventManager.{0}: Callback error [{1}]", where, "unknown exception"));
        }
    }
}

// Runs the callbacks on the calling thread before returning. Neither IsDefined nor the initialized
// flag is checked on this route.
void EventManager::Broadcast(EventTypeEnum eventType, const EventPayload& payload) {
    Deliver("Broadcast", eventType, payload);
}

void EventManager::Broadcast(const BroadcastEvent* broadcastEvent) {
    if (broadcastEvent) Broadcast(broadcastEvent->mEventType, broadcastEvent->mPayload);
}

void EventManager::ProcessEventQueue() {
    // Never blocks the frame: a queueing thread holding the lock leaves its events for next time.
    if (std::unique_lock lock(mEventsToAddToQueueLock, std::try_to_lock); lock.owns_lock()) {
        // Appending keeps the queueing order. The lock is released at the end of this block,
        // before any callback runs, so a subscriber can queue further events without deadlocking
        // on the non-recursive mutex.
        for (auto& e : mEventsToAddToQueue) mEventQueue.push_back(std::move(e));
        mEventsToAddToQueue.clear();
    }
    if (mEventQueue.empty()) return;
    // Taken out before delivering, so that a review started by a subscriber cannot deliver the same
    // events again.
    std::vector<BroadcastEvent> delivering;
    delivering.swap(mEventQueue);
    for (const BroadcastEvent& e : delivering) Deliver("ProcessEventQueue", e.mEventType, e.mPayload);
}

// ---------------------------------------------------------------------------------------------
// Subscriptions

void EventManager::AddOnEvent(const EventCallback& callback) {
    EventManager* manager = Instance();
    if (!manager || callback.IsEmpty()) return;
    std::shared_ptr<const CallbackList> current = manager->mOnEvent.load();
    std::shared_ptr<const CallbackList> next;
    // A failed exchange loads the newest list into current, and the next pass copies that one, so
    // a subscription made meanwhile on another thread is not lost. Adding the same pair twice
    // gives two entries and two calls per event.
    do {
        auto list = std::make_shared<CallbackList>(*current);
        list->push_back(callback);
        next = std::move(list);
    } while (!manager->mOnEvent.compare_exchange_weak(current, next));
}

void EventManager::RemoveOnEvent(const EventCallback& callback) {
    EventManager* manager = Instance();
    if (!manager) return;
    std::shared_ptr<const CallbackList> current = manager->mOnEvent.load();
    std::shared_ptr<const CallbackList> next;
    do {
        auto list = std::make_shared<CallbackList>(*current);
        auto found = list->rend();
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (it->IsSameTarget(callback)) {
                found = it;
                break;
            }
        }
        // Leaves without publishing anything, so the present list stays in place.
        if (found == list->rend()) return;
        // The base of a reverse iterator points one past its element, hence the step before
        // converting. With [A, B, A] and A to remove, the search stops at index 2,
        // next(found).base() is the forward iterator to index 2, and [A, B] remains.
        list->erase(std::next(found).base());
        next = std::move(list);
    } while (!manager->mOnEvent.compare_exchange_weak(current, next));
}

// Counts entries, not live components: a destroyed subscriber that was not removed is still
// included.
size_t EventManager::GetSubscriberCount() const { return mOnEvent.load()->size(); }

}  // namespace kelv
