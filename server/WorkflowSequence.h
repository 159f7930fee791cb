#pragma once
// WorkflowSequence: the base of every multi-step job that waits on the server, the download queue
// or local storage (sign-in, profile, asset display, playbook models). A workflow is a small step
// machine that WorkflowManager advances by one step per frame on the main thread.
//
// [SECTION] Life of a working instance
//   created by WorkflowManager::CreateWorkflow (not started) -> Start -> one UpdateInMainThreadOnly
//   per frame -> completed (its family's final-status callback called once, IsWorkflowCompleted
//   true, still in the active list, its type still taken) -> WorkflowManager::DestroyWorkflow in a
//   later frame, never from inside a workflow callback. Cancel may come at any point before that.
//   A destroyed workflow is never stepped again and makes no further callback.
//
// [SECTION] Ownership and late replies
// Workflows are shared: the active list and the caller that created it hold it. Replies of the
// server client and the download queue can arrive after the workflow was destroyed, so every
// handler a workflow hands out must come from BindWeak (or hold a weak reference and check
// IsWorkflowDestroyed): it does nothing once the workflow is destroyed or released.
//
// [SECTION] Adding a workflow class
// Derive through WorkflowOfType, which fixes the type from construction and supplies
// CreateInstance and CreateWorkflowRegistrationInstance:
//     class NetworkLoginWorkflow
//         : public WorkflowOfType<NetworkLoginWorkflow, LoginWorkflowBase,
//                                 WorkflowSequence::SequenceType::NetworkLogin> { ... };
// then give it its row in the catalogue at the top of WorkflowManager.cpp (one line).

#include "core/VEnum.h"
#include "platform/log/Log.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kelv {

class WorkflowSequence : public std::enable_shared_from_this<WorkflowSequence> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    // There is no 13.
    enum class SequenceType {
        OfflineDisplayImage = 0,
        OfflineDisplayPlaybook = 1,
        OfflineDisplayTechnique = 2,
        OfflineLogin = 3,
        OfflinePlaybookModel = 4,
        OfflineUserProfile = 5,
        NetworkAssetInfo = 6,
        NetworkDisplayImage = 7,
        NetworkDisplayPlaybook = 8,
        NetworkDisplayTechnique = 9,
        NetworkExternalLogin = 10,
        NetworkLogin = 11,
        NetworkPlaybookModel = 12,
        NetworkSessionValidataion = 14,
        NetworkUserProfile = 15,
        Unknown = 16,  // stays last
    };

    enum class FinalStateEnum {
        SuccessfulEndOfWorkflow = 0,
        UnableToCompleteWorkflow = 1,
        CommunicationErrorInWorkflow = 2,
        WorkflowIncomplete = 3,
        WorkflowCancelled = 4,
        UserNotLoggedIn = 5,
        NotDetermined = 6,
    };

    // The result of Start, Cancel and Pause.
    enum class SequenceError {
        None = 0,
        AlreadyStarted = 1,
        IncompleteConfiguration = 2,
        Unknown = 3,
    };

    using DebugStatusCallback =
        std::function<void(const std::string& debugString, FinalStateEnum finalState)>;
    // Opaque to the workflow: stored, and (for the families' callbacks) handed back unchanged.
    using UserData = std::any;

    // ========================================================================================
    // [SECTION] Construction
    // ========================================================================================
    WorkflowSequence(const WorkflowSequence&) = delete;
    WorkflowSequence& operator=(const WorkflowSequence&) = delete;
    virtual ~WorkflowSequence();

    // ========================================================================================
    // [SECTION] The operations every class gives (in slot order)
    // ========================================================================================
    // Sets mSequenceType to the concrete class's type (WorkflowOfType does it at construction).
    virtual void AssignSequenceType() = 0;
    // Stops the workflow's outstanding work. Called by DestroyWorkflow and by cancel buttons.
    virtual SequenceError Cancel() = 0;
    // A fresh, unstarted object of the same concrete class; nothing of this one is copied.
    virtual std::shared_ptr<WorkflowSequence> CreateInstance() const = 0;
    // Does nothing and returns None in every class; nothing calls it.
    virtual SequenceError Pause() = 0;
    // Checks the inputs, marks the workflow started and moves to its first step.
    virtual SequenceError Start() = 0;
    // One step of the step machine. Only the manager's per-frame pass (or UpdateTimeInMainThreadOnly)
    // calls it.
    virtual void UpdateInMainThreadOnly() = 0;

    // ========================================================================================
    // [SECTION] State
    // ========================================================================================
    bool AllowMultipleInParallel() const { return mAllowMultipleInParallel; }
    FinalStateEnum FinalState() const { return mFinalState; }
    void SetFinalState(FinalStateEnum finalState) { mFinalState = finalState; }
    SequenceType TheSequenceType() const { return mSequenceType; }
    bool IsWorkflowCompleted() const { return mWorkflowCompleted; }
    int32_t UniqueID() const { return mUniqueID; }
    float GetTimeInWorkflowInSeconds() const { return mTimeInWorkflowInSeconds; }
    // True once WorkflowManager::DestroyWorkflow took it; from then on it is never stepped and its
    // handlers do nothing.
    bool IsWorkflowDestroyed() const { return mWorkflowDestroyed.load(); }

    // Clears the completed flag (Start calls it).
    void WorkflowStarted() { mWorkflowCompleted = false; }
    // Sets the completed flag (the end of workflow calls it, before its final-status callback).
    void WorkflowCompleted() { mWorkflowCompleted = true; }

    // What the manager's pass does for one workflow: stores the frame time, adds it to the time in
    // workflow and runs one step.
    void UpdateTimeInMainThreadOnly(float deltaTime);

    // ========================================================================================
    // [SECTION] Debug listener
    // ========================================================================================
    void SetDebugStatusCallback(DebugStatusCallback userCallback, UserData userData = {});
    // Calls the debug listener when one is set; an exception from it is logged and swallowed.
    void PerformDebugStatusCallback(const std::string& debugString, FinalStateEnum finalState);

protected:
    WorkflowSequence();

    // Runs a family's callback: nothing when it is empty; an exception is logged as
    // where + ": Callback error [{0}]" (where names the family and the wrapper) and the workflow
    // goes on.
    template <class Callback, class... Args>
    static void InvokeCallback(std::string_view where, const Callback& callback, Args&&... args) {
        if (!callback) return;
        try {
            callback(std::forward<Args>(args)...);
        } catch (const std::exception& e) {
            LogCallbackError(where, e.what());
        } catch (...) {
            LogCallbackError(where, "unknown exception");
        }
    }
    static void LogCallbackError(std::string_view where, std::string_view what);

    // A handler for the server client or the download queue that calls `method` on this workflow
    // only while it is alive and not destroyed; afterwards the handler does nothing. Safe to call
    // after the workflow is gone.
    template <class Self, class... Params>
    std::function<void(Params...)> BindWeak(void (Self::*method)(Params...)) {
        std::weak_ptr<WorkflowSequence> weak = weak_from_this();
        return [weak, method](Params... args) {
            std::shared_ptr<WorkflowSequence> self = weak.lock();
            if (!self || self->IsWorkflowDestroyed()) return;
            (static_cast<Self*>(self.get())->*method)(std::forward<Params>(args)...);
        };
    }

    bool mAllowMultipleInParallel = false;
    SequenceType mSequenceType = SequenceType::Unknown;
    float mDeltaTime = 0.f;
    FinalStateEnum mFinalState = FinalStateEnum::NotDetermined;
    float mTimeInWorkflowInSeconds = 0.f;
    bool mWorkflowCompleted = false;
    int32_t mUniqueID = 0;
    DebugStatusCallback mDebugStatusCallback;
    UserData mDebugStatusCallbackUserData;

private:
    friend class WorkflowManager;
    void MarkDestroyed() { mWorkflowDestroyed.store(true); }

    std::atomic<bool> mWorkflowDestroyed{false};
    static inline std::atomic<int32_t> sUniqueIDCounter{1};
};

// The concrete-class mixin: `Base` is the family's base class (or WorkflowSequence itself). Fixes
// the type from construction and builds instances and the registration template.
template <class Derived, class Base, WorkflowSequence::SequenceType Type>
class WorkflowOfType : public Base {
public:
    static constexpr WorkflowSequence::SequenceType kSequenceType = Type;

    WorkflowOfType() { this->mSequenceType = Type; }

    void AssignSequenceType() override { this->mSequenceType = Type; }
    std::shared_ptr<WorkflowSequence> CreateInstance() const override { return std::make_shared<Derived>(); }
    // The template the manager registers under Type.
    static std::shared_ptr<WorkflowSequence> CreateWorkflowRegistrationInstance() {
        return std::make_shared<Derived>();
    }
};

template <>
struct EnumNames<WorkflowSequence::SequenceType> {
    using E = WorkflowSequence::SequenceType;
    static constexpr EnumEntry<E> Entries[] = {
        {E::OfflineDisplayImage, "OfflineDisplayImage"},
        {E::OfflineDisplayPlaybook, "OfflineDisplayPlaybook"},
        {E::OfflineDisplayTechnique, "OfflineDisplayTechnique"},
        {E::OfflineLogin, "OfflineLogin"},
        {E::OfflinePlaybookModel, "OfflinePlaybookModel"},
        {E::OfflineUserProfile, "OfflineUserProfile"},
        {E::NetworkAssetInfo, "NetworkAssetInfo"},
        {E::NetworkDisplayImage, "NetworkDisplayImage"},
        {E::NetworkDisplayPlaybook, "NetworkDisplayPlaybook"},
        {E::NetworkDisplayTechnique, "NetworkDisplayTechnique"},
        {E::NetworkExternalLogin, "NetworkExternalLogin"},
        {E::NetworkLogin, "NetworkLogin"},
        {E::NetworkPlaybookModel, "NetworkPlaybookModel"},
        {E::NetworkSessionValidataion, "NetworkSessionValidataion"},
        {E::NetworkUserProfile, "NetworkUserProfile"},
        {E::Unknown, "Unknown"},
    };
};

template <>
struct EnumNames<WorkflowSequence::FinalStateEnum> {
    using E = WorkflowSequence::FinalStateEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::SuccessfulEndOfWorkflow, "SuccessfulEndOfWorkflow"},
        {E::UnableToCompleteWorkflow, "UnableToCompleteWorkflow"},
        {E::CommunicationErrorInWorkflow, "CommunicationErrorInWorkflow"},
        {E::WorkflowIncomplete, "WorkflowIncomplete"},
        {E::WorkflowCancelled, "WorkflowCancelled"},
        {E::UserNotLoggedIn, "UserNotLoggedIn"},
        {E::NotDetermined, "NotDetermined"},
    };
};

}  // namespace kelv
