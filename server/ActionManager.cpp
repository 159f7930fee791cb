/*
 * Records user actions, posts them to the server and keeps a copy on disk, so that unanswered ones
 * can outlive the run. An action first waits in the to-be-queued list; a timed pass of Update
 * moves it to the queue, saves, and posts it if the user is logged in and online. While posted it
 * sits in the sent list, where the answer finds it by unique id and either drops it or returns it
 * to the waiting list. Actions loaded from disk stay in the stored list until their user's hash is
 * passed in.
 */
#include "server/ActionManager.h"

#include "core/ApplicationConstants.h"
#include "core/VEnum.h"
#include "core/VString.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/SaveFile.h"
#include "server/CommunicationManager.h"
#include "server/LocalSaveFile.h"
#include "server/UserState.h"

#include <algorithm>
#include <stdexcept>
#include <time.h>

namespace kelv {

namespace {

using CP = CommunicationPackages;
using ActionPtr = ActionManager::ActionPtr;

constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks since 0001-01-01

// The replaceable send function and clock, shared by the whole process behind one lock. While they
// are empty, posts go through the server client and the time comes from VDateTime.
struct Edges {
    std::mutex lock;
    ActionManager::ActionSender sender;
    ActionManager::WallClock clock;
};

// The static is built on first use, so an edge can be set however early the call comes.
Edges& GetEdges() {
    static Edges edges;
    return edges;
}

// The local time of a universal instant, by the machine's zone rules at that instant.
DateTime ToLocal(const DateTime& utc) {
    // Whole seconds serve only to look up the zone offset. The offset is added to the original
    // ticks, so fractions of a second survive; one hour east of Greenwich, tm_gmtoff is 3600.
    const time_t unixSeconds = static_cast<time_t>((utc.mTicks - kUnixEpochTicks) / DateTime::TicksPerSecond);
    tm local{};
    if (!localtime_r(&unixSeconds, &local)) return utc;
    return DateTime{utc.mTicks + static_cast<int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond};
}

DateTime AddSeconds(const DateTime& dateTime, int64_t seconds) {
    return DateTime{dateTime.mTicks + seconds * DateTime::TicksPerSecond};
}

// "yyyy-MM-ddTHH:mm:ss", with "Z" for universal time. Empty outside the date-time range.
std::string DateTimeText(const DateTime& dateTime, bool universal) {
    const std::string packed = VDateTime::PackDateUTCTime(dateTime);  // "yyyyMMddTHHmmssZ"
    // The fixed positions below hold only for the 16-character form: 20240305T070809Z becomes
    // 2024-03-05T07:08:09, plus the Z if universal.
    if (packed.size() != 16) return {};
    std::string text = packed.substr(0, 4) + "-" + packed.substr(4, 2) + "-" + packed.substr(6, 2) + "T" +
                       packed.substr(9, 2) + ":" + packed.substr(11, 2) + ":" + packed.substr(13, 2);
    if (universal) text += "Z";
    return text;
}

// Saving, loading and deleting all locate the file here, so they agree on its path and options.
LocalSaveFile ActionsFile() {
    return LocalSaveFile::Locate(ActionManager::SecureStorageName, ActionManager::InsecureStorageName);
}

// The post through the server client: only its Success (a 200) counts as accepted.
bool SendThroughServerClient(const CP::ActionRequest& request, ActionManager::ActionAnswerHandler onAnswer,
                             std::any userData) {
    CommunicationManager* comms = CommunicationManager::Instance();
    // False means the post never started. SendActionsFromQueue then takes the action off the sent
    // list and lets it wait for a later pass.
    if (!comms) return false;
    auto answer = [onAnswer = std::move(onAnswer)](
                      CommunicationManager::CommunicationStatus status, const std::string&, bool,
                      const std::string&, const CP::ActionResponse&, const std::any& answeredUserData) {
        onAnswer(status == CommunicationManager::CommunicationStatus::Success, answeredUserData);
    };
    return comms->SendActionNotification(&request, std::move(answer), std::move(userData)) != 0;
}

// Seconds within this run, so send times taken from it mean nothing after a restart; the file
// leaves them out.
float RunningTime() { return static_cast<float>(Time::UnscaledTimeSinceStart()); }

// Each list is locked on its own, never two at once.
template <class Mutex>
std::vector<ActionPtr> Snapshot(Mutex& lock, const std::vector<ActionPtr>& list) {
    // Copies the pointers, not the actions. The caller can walk the result without the lock, but
    // still shares each action with the lists.
    std::lock_guard guard(lock);
    return list;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Action

ActionManager::Action::Action() : mUniqueID(++sUniqueIDCounter) { Reset(); }

// A copy gets its own unique id, because CopyFrom leaves the id alone. Answers are matched by id,
// so two actions must not share one.
ActionManager::Action::Action(const Action* copyFrom) : mUniqueID(++sUniqueIDCounter) { CopyFrom(copyFrom); }

void ActionManager::Action::Reset() {
    mActionCode = ActionCodeEnum::Unknown;
    mActionTarget.clear();
    mUsernameMD5Hash.clear();
    SetActionUTCDateTime(DateTime{});
    mCreationLocalDateTime = DateTime{};
    mTimeSendAcknowledgedInSeconds = 0.f;
    mTimeSentInSeconds = 0.f;
}

void ActionManager::Action::CopyFrom(const Action* copyFrom) {
    // Reset would wipe the source if an action were copied onto itself. A null source, tested
    // after the reset, leaves a blank action.
    if (copyFrom == this) return;
    Reset();
    if (!copyFrom) return;
    mActionTarget = copyFrom->mActionTarget;
    mActionCode = copyFrom->mActionCode;
    SetActionUTCDateTime(copyFrom->mActionUTCDateTime);
    mCreationLocalDateTime = copyFrom->mCreationLocalDateTime;
    mTimeSendAcknowledgedInSeconds = copyFrom->mTimeSendAcknowledgedInSeconds;
    mTimeSentInSeconds = copyFrom->mTimeSentInSeconds;
    mUsernameMD5Hash = copyFrom->mUsernameMD5Hash;
}

// Keeps the packed text in step with the date. Requests send the packed form, so a date written to
// the field directly would go out stale.
void ActionManager::Action::SetActionUTCDateTime(const DateTime& utc) {
    mActionUTCDateTime = utc;
    mPackedActionUTCDateTime = VDateTime::PackDateUTCTime(utc);
}

void ActionManager::Action::FillActionRequest(CP::ActionRequest& actionRequest) const {
    actionRequest.mActionCode = mActionCode;
    actionRequest.mActionTarget = mActionTarget;
    actionRequest.mPackedActionDateTime = mPackedActionUTCDateTime;
}

// Drops the T and the Z from the packed form: 20240305T070809Z becomes 20240305070809. No zone
// conversion happens here; the caller passes a time that is already local.
std::string ActionManager::Action::PackLocalDateTime(const DateTime& dateTime) {
    const std::string packed = VDateTime::PackDateUTCTime(dateTime);
    if (packed.size() != 16) return {};
    return packed.substr(0, 8) + packed.substr(9, 6);
}

// ---------------------------------------------------------------------------------------------
// Edges

void ActionManager::SetActionSender(ActionSender sender) {
    Edges& edges = GetEdges();
    std::lock_guard lock(edges.lock);
    edges.sender = std::move(sender);
}

void ActionManager::SetWallClock(WallClock clock) {
    Edges& edges = GetEdges();
    std::lock_guard lock(edges.lock);
    edges.clock = std::move(clock);
}

DateTime ActionManager::UtcNow() {
    WallClock clock;
    {
        Edges& edges = GetEdges();
        std::lock_guard lock(edges.lock);
        // The clock is copied under the lock and called after its release, so a clock that itself
        // reaches the edges does not deadlock on the mutex.
        clock = edges.clock;
    }
    return clock ? clock() : VDateTime::UtcNow();
}

DateTime ActionManager::LocalNow() { return ToLocal(UtcNow()); }

// ---------------------------------------------------------------------------------------------
// Life cycle

ActionManager::ActionManager()
    : mMaximumActionQuietTimeInSeconds(ApplicationConstants::ActionManagerMaximumActionQuietTimeInSeconds),
      mLastUserActivityDateTime(LocalNow()),
      mSendAllActions(ApplicationConstants::ActionManagerSendAllActions) {}

// Has to run before the first save. A save writes only what the lists hold, so the actions of an
// earlier run would be missing from it.
void ActionManager::Start() { LoadSavedActionsFromDisk(); }

void ActionManager::Update() {
    // Counts down until the value is below zero, so reaching exactly zero still waits a frame.
    // From 1 with frames of 0.5 s it goes 0.5, 0, -0.5, and the fourth call does the work.
    if (mQueueProcessingTimeoutInSeconds >= 0.f) {
        mQueueProcessingTimeoutInSeconds -= Time::DeltaTime();
        return;
    }
    TransferActionsToQueue();
    SendActionsFromQueue();
    mQueueProcessingTimeoutInSeconds = ApplicationConstants::ActionManagerQueueProcessingTimeoutInSeconds;
}

// ---------------------------------------------------------------------------------------------
// Recording

bool ActionManager::IsActionTrivial(ActionCodeEnum actionCode) {
    return actionCode == ActionCodeEnum::DidSomething || !VEnum::IsDefined(actionCode);
}

// Drops a null action or an undefined code, and also a trivial action while offline; a missing
// UserState counts as offline. The list receives a copy with a new id, so the caller keeps its own
// object and may reuse it.
void ActionManager::AddActionToSendQueue(const Action* action) {
    if (!action || !VEnum::IsDefined(action->GetActionCode())) return;
    const UserState* userState = UserState::Instance();
    const bool workingOnline = userState && userState->IsWorkingOnline();
    if (!workingOnline && IsActionTrivial(action->GetActionCode())) return;
    auto copy = std::make_shared<Action>(action);
    std::lock_guard lock(mActionsToBeQueuedLock);
    mActionsToBeQueued.push_back(std::move(copy));
}

void ActionManager::TransferUserActionsFromStorageToQueue(std::string_view usernameMD5Hash) {
    if (VString::IsBlank(usernameMD5Hash)) return;
    // The one place that holds two list locks, always in this order.
    std::lock_guard storedLock(mStoredActionsLock);
    // Holding both locks means nobody can find a moving action in neither list.
    std::lock_guard queuedLock(mActionsToBeQueuedLock);
    std::vector<ActionPtr> moving;
    std::erase_if(mStoredActions, [&](const ActionPtr& action) {
        if (action->GetUsernameMD5Hash() != usernameMD5Hash) return false;
        moving.push_back(action);
        return true;
    });
    // Stored actions go in front because they are older than those waiting, and they keep their
    // own order.
    mActionsToBeQueued.insert(mActionsToBeQueued.begin(), moving.begin(), moving.end());
}

void ActionManager::RegisterUserAction() { mLastUserActivityDateTime = LocalNow(); }

// The limit itself does not count as timed out: with a timeout of 600, 600 seconds of quiet is
// still active and anything beyond is not.
bool ActionManager::IsUserTimedOut() const {
    const int64_t timeout =
        static_cast<int64_t>(ApplicationConstants::ActionManagerUserInactivityTimeoutInSeconds);
    return LocalNow() > AddSeconds(mLastUserActivityDateTime, timeout);
}

// ---------------------------------------------------------------------------------------------
// The tick

void ActionManager::TransferActionsToQueue() {
    std::vector<ActionPtr> moving;
    {
        std::lock_guard lock(mActionsToBeQueuedLock);
        if (mActionsToBeQueued.empty()) return;
        // The swap empties the shared list in one step, so this lock is released before the
        // queue's lock is taken. An empty list returns earlier and causes no needless save.
        moving.swap(mActionsToBeQueued);
    }
    std::lock_guard lock(mActionQueueLock);
    mActionQueue.insert(mActionQueue.end(), moving.begin(), moving.end());
    mWriteActionsToDisk = true;
}

ActionManager::ActionAnswerHandler ActionManager::MakeAnswerHandler() {
    // The answer can come after the manager is gone (the app quitting): it then does nothing.
    Ref<ActionManager> self = GetRef<ActionManager>();
    return [self](bool accepted, const std::any& userData) {
        if (ActionManager* manager = self.Get()) manager->HandleActionResponse(accepted, userData);
    };
}

void ActionManager::SendActionsFromQueue() {
    // Saving comes before the login and online checks, so actions recorded offline reach the disk
    // too. It also precedes the posts, so the file already holds whatever is about to be sent.
    if (mWriteActionsToDisk) {
        SaveActionsToDisk();
        mWriteActionsToDisk = false;
    }
    const UserState* userState = UserState::Instance();
    if (!userState || !userState->IsLoggedIn() || !userState->IsWorkingOnline()) return;

    std::vector<ActionPtr> queue;
    {
        std::lock_guard lock(mActionQueueLock);
        if (mActionQueue.empty()) return;
        // Posting works on a private list with no list lock held. An answer delivered at once runs
        // HandleActionResponse on this same thread, and that takes the sent and to-be-queued
        // locks.
        queue.swap(mActionQueue);
    }
    ActionSender sender;
    {
        Edges& edges = GetEdges();
        std::lock_guard lock(edges.lock);
        sender = edges.sender;
    }
    for (const ActionPtr& action : queue) {
        // A trivial action is dropped if another post started within the quiet time. With a quiet
        // time of 30 and the last post at 100, one handled at 120 is dropped and one at 131 is
        // sent. A post made earlier in this loop counts as well.
        if (!mSendAllActions && IsActionTrivial(action->GetActionCode()) &&
            RunningTime() - mLastConfimedSendActionTime < mMaximumActionQuietTimeInSeconds) {
            std::lock_guard lock(mActionsToBeDeletedLock);
            mActionsToBeDeleted.push_back(action);
            continue;
        }
        CP::ActionRequest request;
        action->FillActionRequest(request);
        // Listed as sent before the post, so that an answer delivered at once still finds it.
        {
            std::lock_guard lock(mActionsSentLock);
            mActionsSent.push_back(action);
        }
        // HandleActionResponse reads this back with any_cast, which demands the exact type, so the
        // id must be stored as int32_t.
        const std::any userData(action->GetUniqueID());
        const bool sent = sender ? sender(request, MakeAnswerHandler(), userData)
                                 : SendThroughServerClient(request, MakeAnswerHandler(), userData);
        // True says only that the post started. The action stays in the sent list until its answer
        // arrives.
        if (sent) {
            action->SetTimeSentInSeconds(RunningTime());
            mLastConfimedSendActionTime = RunningTime();
            continue;
        }
        {
            std::lock_guard lock(mActionsSentLock);
            std::erase(mActionsSent, action);
        }
        {
            // Waiting here instead of rejoining mActionQueue puts the retry off to the next pass,
            // whose transfer also asks for a new save.
            std::lock_guard lock(mActionsToBeQueuedLock);
            mActionsToBeQueued.push_back(action);
        }
        Log::Error("ActionManager.DispatchActionEvents: Send failture.");
    }
    std::lock_guard lock(mActionsToBeDeletedLock);
    // The dropped actions were gathered only for this pass and are released here.
    mActionsToBeDeleted.clear();
}

// Takes the answered action off the sent list; a refused one goes back to wait for another
// attempt. User data of another type is ignored, and an id that is no longer listed changes no
// list.
void ActionManager::HandleActionResponse(bool accepted, const std::any& userData) {
    const int32_t* uniqueID = std::any_cast<int32_t>(&userData);
    if (!uniqueID) return;
    ActionPtr answered;
    {
        std::lock_guard lock(mActionsSentLock);
        auto found = std::find_if(mActionsSent.begin(), mActionsSent.end(), [&](const ActionPtr& action) {
            return action->GetUniqueID() == *uniqueID;
        });
        if (found != mActionsSent.end()) {
            answered = *found;
            mActionsSent.erase(found);
        }
    }
    if (!accepted && answered) {
        std::lock_guard lock(mActionsToBeQueuedLock);
        mActionsToBeQueued.push_back(std::move(answered));
    }
    // The file may still hold the answered action, so the next pass has to rewrite it.
    mWriteActionsToDisk = true;
}

// ---------------------------------------------------------------------------------------------
// The file

void ActionManager::SaveActionsToDisk() {
    // Everything held, oldest first: the other users' stored actions, those awaiting an answer,
    // the queue, and those waiting to join it.
    std::vector<ActionPtr> all = Snapshot(mStoredActionsLock, mStoredActions);
    // Posted actions are included until they are answered, so one still open when the app quits
    // can be loaded and sent again.
    for (const std::vector<ActionPtr>& more :
         {Snapshot(mActionsSentLock, mActionsSent), Snapshot(mActionQueueLock, mActionQueue),
          Snapshot(mActionsToBeQueuedLock, mActionsToBeQueued)}) {
        all.insert(all.end(), more.begin(), more.end());
    }
    const size_t cap = static_cast<size_t>(ApplicationConstants::ActionManagerMaxNumStoredActions);
    // Over the cap, the oldest are left out: with 105 held and a cap of 100, first is 5 and the
    // last 100 are written.
    const size_t first = all.size() > cap ? all.size() - cap : 0;

    const LocalSaveFile file = ActionsFile();
    storage::SaveFileWriter writer(file.mOptions);
    // LoadSavedActionsFromDisk reads these fields in exactly this order. A change of layout needs
    // a new version number, which makes the loader skip older files.
    writer.WriteInt32(ActionFileCurrentVersion);
    writer.WriteInt32(static_cast<int32_t>(all.size() - first));
    for (size_t i = first; i < all.size(); ++i) {
        const Action& action = *all[i];
        // The code is stored by name, so renaming an enum entry would make its saved actions
        // unreadable, while renumbering would not.
        writer.WriteText(VEnum::GetName(action.GetActionCode()));
        writer.WriteText(DateTimeText(action.GetActionUTCDateTime(), true));
        writer.WriteText(action.GetActionTarget());
        writer.WriteText(DateTimeText(action.GetCreationLocalDateTime(), false));
        writer.WriteText(action.GetUsernameMD5Hash());
    }
    if (writer.Save(file.mPath) != storage::SaveFileResult::Ok) {
        Log::Error(Format("ActionManager.SaveActionsToDisk.2: Writer write error [{0}]", writer.ErrorText()));
    }
}

void ActionManager::LoadSavedActionsFromDisk() {
    const LocalSaveFile file = ActionsFile();
    if (!storage::SaveFile::Exists(file.mPath)) {
        Log::Warning("ActionManager.LoadSavedActionsFromDisk.3: File does not exist");
        return;
    }
    storage::SaveFileReader reader(file.mOptions);
    if (reader.Open(file.mPath) != storage::SaveFileResult::Ok) {
        Log::Error(Format("ActionManager.LoadSavedActionsFromDisk.1: Reader create error [{0}]",
                          reader.ErrorText()));
        return;
    }
    // Turns a failed read into an exception, so that the record loop below needs no check after
    // every field.
    auto text = [&reader] {
        std::string value;
        if (!reader.ReadText(value)) throw std::runtime_error(reader.ErrorText());
        return value;
    };
    // The age limit as a local time, to match the creation time it is compared with. A life of 30
    // days gives an offset of -2592000 seconds.
    const DateTime oldestKept =
        AddSeconds(LocalNow(),
                   -int64_t{ApplicationConstants::ActionManagerMaximumStoredActionLifeInDays} * 24 * 60 * 60);

    std::lock_guard lock(mStoredActionsLock);
    try {
        int32_t version = 0;
        int32_t count = 0;
        if (!reader.ReadInt32(version)) throw std::runtime_error(reader.ErrorText());
        // A file of another version is passed over without an error, and nothing is loaded from
        // it.
        if (version != ActionFileCurrentVersion) return;
        if (!reader.ReadInt32(count)) throw std::runtime_error(reader.ErrorText());
        for (int32_t i = 0; i < count; ++i) {
            // All five texts are read before any is judged, so skipping a bad record leaves the
            // reader at the start of the next.
            const std::string codeText = text();
            const std::string utcText = text();
            const std::string target = text();
            const std::string localText = text();
            const std::string digest = text();
            ActionCodeEnum code = ActionCodeEnum::Unknown;
            DateTime utc;
            DateTime local;
            // Skips a record that does not parse or is too old. One with a blank hash goes too,
            // since TransferUserActionsFromStorageToQueue refuses blank hashes and could never
            // release it.
            if (!VEnum::TryParseString(ActionCodeEnum{}, codeText, code) ||
                !VDateTime::TryParseDateTime(utcText, utc) ||
                !VDateTime::TryParseDateTime(localText, local) || local < oldestKept ||
                VString::IsBlank(digest)) {
                continue;
            }
            auto action = std::make_shared<Action>();
            action->SetActionCode(code);
            action->SetActionTarget(target);
            action->SetActionUTCDateTime(utc);
            action->SetCreationLocalDateTime(local);
            action->SetUsernameMD5Hash(digest);
            mStoredActions.push_back(std::move(action));
        }
    } catch (const std::exception& e) {
        // Records added before the failure stay in the stored list; only the rest of the file is
        // lost to this run.
        Log::Error(Format("ActionManager.LoadSavedActionsFromDisk.2: Reader create error [{0}]", e.what()));
    }
}

// Removes only the file. The lists in memory are untouched, so a later save writes their actions
// out again. A file that does not exist is not an error.
void ActionManager::DeleteSavedActions() {
    const LocalSaveFile file = ActionsFile();
    if (!storage::SaveFile::Exists(file.mPath)) return;
    const storage::FileStatus removed = storage::SaveFile::Remove(file.mPath);
    if (!removed) Log::Error(Format("ActionManager.DeleteSavedActions: [{0}]", removed.error));
}

// These counts are each taken under their own list's lock. Actions can move between calls, so
// adding them up need not give an exact total.
size_t ActionManager::GetNumActionsToBeQueued() const {
    return Snapshot(mActionsToBeQueuedLock, mActionsToBeQueued).size();
}
size_t ActionManager::GetNumQueuedActions() const { return Snapshot(mActionQueueLock, mActionQueue).size(); }
size_t ActionManager::GetNumSentActions() const { return Snapshot(mActionsSentLock, mActionsSent).size(); }
size_t ActionManager::GetNumStoredActions() const {
    return Snapshot(mStoredActionsLock, mStoredActions).size();
}

}  // namespace kelv
