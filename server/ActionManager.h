#pragma once
// ActionManager: the usage-action log (start-up position 2, kept for the whole run). The 3D scenes
// record that a playbook or technique was opened and closed; the log keeps the actions in a file
// that survives restarts, posts them to the server about once a second while the user is signed
// in and working online, and posts again what the server did not accept, with no limit on tries.
// Saved actions belong to the user whose user-name digest they carry and wait until that user
// signs in again (TransferUserActionsFromStorageToQueue).
//
// Where an action is, from recording to acceptance:
//   mActionsToBeQueued (new, or to send again) -> the tick -> mActionQueue -> posted ->
//   mActionsSent (awaiting the answer) -> accepted: gone; refused: back to mActionsToBeQueued.
//   mStoredActions holds what the file held at start, until its user signs in.
//
// The actions file (QLMSActions.qzv, encrypted with the local-file password while local storage
// encryption is on, else QLMActions.qzv), through the save/load layer: int32 version 1, int32
// count N (at most 2,000), then per action five texts: the code's name ("OpenedFile"), the UTC
// time ("yyyy-MM-ddTHH:mm:ssZ"), the target, the local creation time ("yyyy-MM-ddTHH:mm:ss", no
// zone), the user-name digest. Every action the log holds is written — the stored actions of
// other users and those awaiting the server's answer too — so a rewrite never loses one; only the
// cap drops the oldest. The file is rewritten at the tick after anything changed.
//
// Actions are posted through the server client (CommunicationManager::SendActionNotification);
// SetActionSender replaces it with another sender.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "core/VDateTime.h"
#include "server/ActionCodeEnum.h"
#include "server/CommunicationPackages.h"

#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class ActionManager : public Singleton<ActionManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    using ActionCodeEnum = ::kelv::ActionCodeEnum;

    static constexpr int ActionFileCurrentVersion = 1;
    static constexpr std::string_view InsecureStorageName = "QLMActions.qzv";
    static constexpr std::string_view SecureStorageName = "QLMSActions.qzv";

    // One usage action. Copies take a new unique identifier (the log tells its actions apart by
    // it), so the lists hold actions by pointer and move them without copying.
    class Action {
    public:
        // A new unique identifier, then Reset.
        Action();
        // A new unique identifier, then CopyFrom.
        explicit Action(const Action* copyFrom);
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

        // Code Unknown, empty target and digest, both times the earliest date-time, its packed
        // text, both second counts 0. The identifier stays.
        void Reset();
        // Reset, then every value of the source but its identifier (the packed text derived again).
        void CopyFrom(const Action* copyFrom);
        // Code, target and packed UTC time into the request.
        void FillActionRequest(CommunicationPackages::ActionRequest& actionRequest) const;
        // "yyyyMMddHHmmss"; empty for a value outside the date-time range.
        static std::string PackLocalDateTime(const DateTime& dateTime);

        const std::string& GetActionTarget() const { return mActionTarget; }
        void SetActionTarget(std::string_view target) { mActionTarget = target; }
        ActionCodeEnum GetActionCode() const { return mActionCode; }
        void SetActionCode(ActionCodeEnum code) { mActionCode = code; }
        const DateTime& GetActionUTCDateTime() const { return mActionUTCDateTime; }
        // Also sets the packed text ("yyyyMMddTHHmmssZ").
        void SetActionUTCDateTime(const DateTime& utc);
        const std::string& GetPackedActionUTCDateTime() const { return mPackedActionUTCDateTime; }
        const DateTime& GetCreationLocalDateTime() const { return mCreationLocalDateTime; }
        void SetCreationLocalDateTime(const DateTime& local) { mCreationLocalDateTime = local; }
        float GetTimeSendAcknowledgedInSeconds() const { return mTimeSendAcknowledgedInSeconds; }
        void SetTimeSendAcknowledgedInSeconds(float seconds) { mTimeSendAcknowledgedInSeconds = seconds; }
        float GetTimeSentInSeconds() const { return mTimeSentInSeconds; }
        void SetTimeSentInSeconds(float seconds) { mTimeSentInSeconds = seconds; }
        int32_t GetUniqueID() const { return mUniqueID; }
        const std::string& GetUsernameMD5Hash() const { return mUsernameMD5Hash; }
        void SetUsernameMD5Hash(std::string_view digest) { mUsernameMD5Hash = digest; }

    private:
        std::string mActionTarget;
        ActionCodeEnum mActionCode = ActionCodeEnum::Unknown;
        DateTime mActionUTCDateTime;
        std::string mPackedActionUTCDateTime;
        DateTime mCreationLocalDateTime;
        float mTimeSendAcknowledgedInSeconds = 0.f;
        float mTimeSentInSeconds = 0.f;
        int32_t mUniqueID = 0;
        std::string mUsernameMD5Hash;

        static inline std::atomic<int32_t> sUniqueIDCounter{1};
    };
    using ActionPtr = std::shared_ptr<Action>;

    // The constants' defaults; the last sign-in activity is now.
    ActionManager();

    // ========================================================================================
    // [SECTION] The server and the clock (platform edges)
    // ========================================================================================
    // Called once, later, on the main thread, with whether the server accepted the action, and
    // the user data handed to the sender.
    using ActionAnswerHandler = std::function<void(bool accepted, const std::any& userData)>;
    // Posts one action (the server client's SendActionNotification): true when the request went
    // out, and its answer then comes through the handler; false when it could not be sent.
    using ActionSender = std::function<bool(const CommunicationPackages::ActionRequest& actionRequest,
                                            ActionAnswerHandler onAnswer, std::any userData)>;
    // Process-wide; nullptr: the server client.
    static void SetActionSender(ActionSender sender);
    // The wall clock in universal time (nullptr: the system clock); local time follows from it.
    using WallClock = std::function<DateTime()>;
    static void SetWallClock(WallClock clock);
    static DateTime UtcNow();
    static DateTime LocalNow();

    // ========================================================================================
    // [SECTION] Recording
    // ========================================================================================
    // Appends a copy (with its own identifier) to mActionsToBeQueued. Nothing for no action or an
    // undefined code; while working offline a trivial action is refused too.
    void AddActionToSendQueue(const Action* action);
    // True for DidSomething and for a value the enumeration does not define.
    static bool IsActionTrivial(ActionCodeEnum actionCode);
    // Moves every stored action with that digest to the front of mActionsToBeQueued, in stored
    // order. Nothing for a blank digest.
    void TransferUserActionsFromStorageToQueue(std::string_view usernameMD5Hash);

    // The idle check: the last sign-in activity, and whether 4 hours have passed since.
    void RegisterUserAction();
    bool IsUserTimedOut() const;

    float GetMaximumActionQuietTimeInSeconds() const { return mMaximumActionQuietTimeInSeconds; }
    void SetMaximumActionQuietTimeInSeconds(float seconds) { mMaximumActionQuietTimeInSeconds = seconds; }
    bool GetSendAllActions() const { return mSendAllActions; }
    void SetSendAllActions(bool sendAll) { mSendAllActions = sendAll; }

    // ========================================================================================
    // [SECTION] The tick and the file
    // ========================================================================================
    // Moves mActionsToBeQueued to the end of mActionQueue and flags a write.
    void TransferActionsToQueue();
    // Writes the file when flagged; then, signed in and online, posts every queued action.
    void SendActionsFromQueue();
    // The answer to a post: the user data must be the action's identifier (int32_t). A refused
    // action is queued again; either way the file is rewritten at the next tick.
    void HandleActionResponse(bool accepted, const std::any& userData);

    // Writes the file now.
    void WriteActionsToDisk() { SaveActionsToDisk(); }
    void SaveActionsToDisk();
    void LoadSavedActionsFromDisk();
    void DeleteSavedActions();

    // The sizes of the lists (diagnostics and tests).
    size_t GetNumActionsToBeQueued() const;
    size_t GetNumQueuedActions() const;
    size_t GetNumSentActions() const;
    size_t GetNumStoredActions() const;

protected:
    void Start() override;
    void Update() override;

private:
    ActionAnswerHandler MakeAnswerHandler();

    float mQueueProcessingTimeoutInSeconds = 0.f;
    float mMaximumActionQuietTimeInSeconds;
    float mLastConfimedSendActionTime = 0.f;
    DateTime mLastUserActivityDateTime;
    bool mSendAllActions;
    bool mWriteActionsToDisk = false;

    mutable std::recursive_mutex mActionsToBeQueuedLock;
    std::vector<ActionPtr> mActionsToBeQueued;
    mutable std::recursive_mutex mActionQueueLock;
    std::vector<ActionPtr> mActionQueue;
    mutable std::recursive_mutex mActionsSentLock;
    std::vector<ActionPtr> mActionsSent;
    mutable std::recursive_mutex mActionsToBeDeletedLock;
    std::vector<ActionPtr> mActionsToBeDeleted;
    mutable std::recursive_mutex mStoredActionsLock;
    std::vector<ActionPtr> mStoredActions;
};

class ActionManagerInitializationStep : public SingletonInitializationStep<ActionManager> {
public:
    // This step reports an exception's message alone.
    ActionManagerInitializationStep()
        : SingletonInitializationStep("ActionManagerInitializationStep",
                                      InitializationStepEnum::ActionManager, true) {}
};

}  // namespace kelv
