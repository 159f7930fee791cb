/*
 * Builds one record per row of the start-up table when the object awakens, then works through the
 * records either in a single call or in small timed sub-steps from Update. Replacement factories
 * live outside the instance and are read only while the records are built, so they have to be set
 * before Awake. A request that comes before the list is ready sets one of two wait flags, which
 * Update picks up later. In reporting mode an index and a sub-step state say where the run stands,
 * and listeners are told through two callback lists that are swapped whole.
 */
#include "core/ApplicationInitialization.h"

#include <exception>

#include "core/ApplicationManager.h"
#include "core/ApplicationPreferences.h"
#include "core/AssetBundleManager.h"
#include "core/AudioManager.h"
#include "core/EncryptionKeyManager.h"
#include "core/EventManager.h"
#include "core/SoundManager.h"
#include "core/SpriteManager.h"
#include "core/StateManagerIO.h"
#include "core/StorageManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace kelv {

namespace {

using StepName = InitializationStepEnum;

// One row of the start-up table. Its index is the position, and the same index is used for the
// factory override, the built record and the status text.
struct StartupPosition {
    StepName name;
    InitializationStepFactory builtIn;  // nullptr: the manager has no step yet
    const char* statusText;
};

// The start-up order. A position's status text is shown while its step runs in reporting mode.
// Give a core manager its step here, on its own row (see the header).
const std::array<StartupPosition, ApplicationInitialization::StepCount>& StartupTable() {
    // Built on the first call, so other static code can use it without depending on the order of
    // static initialization. The array size catches a surplus row at compile time but not a
    // missing one: the last element would then have a null statusText, from which no std::string
    // may be made.
    static const std::array<StartupPosition, ApplicationInitialization::StepCount> table{{
        {StepName::ApplicationManager, MakeStep<ApplicationManagerInitializationStep>, "Hello..."},
        {StepName::StateManagerIO, MakeStep<StateManagerIOInitializationStep>, "Welcome Back."},
        {StepName::ActionManager, nullptr, "Accessing Your Files."},
        {StepName::ApplicationPreferences, MakeStep<ApplicationPreferencesInitializationStep>, "Getting Team Data."},
        {StepName::AssetBundleManager, MakeStep<AssetBundleManagerInitializationStep>, "Team Data... OK. "},
        {StepName::AudioManager, MakeStep<AudioManagerInitializationStep>, "Personalizing Files..."},
        {StepName::CommunicationManager, nullptr, "Personalized... OK."},
        {StepName::EncryptionKeyManager, MakeStep<EncryptionKeyManagerInitializationStep>, "Getting Announcements..."},
        {StepName::EventManager, MakeStep<EventManagerInitializationStep>, "Announcements... OK."},
        {StepName::DownloadManager, nullptr, "Practice Plan... OK."},
        {StepName::GameManager, nullptr, "Getting 3D Skills..."},
        {StepName::MediaManager, nullptr, "Getting 3D Drills..."},
        {StepName::MediaIconManager, nullptr, "3D Drills... OK."},
        {StepName::SoundManager, MakeStep<SoundManagerInitializationStep>, "Getting Videos."},
        {StepName::SpriteManager, MakeStep<SpriteManagerInitializationStep>, "Videos... OK."},
        {StepName::StorageManager, MakeStep<StorageManagerInitializationStep>, "Staying Hydrated."},
        {StepName::UserState, nullptr, "Having Fun!"},
        {StepName::WorkflowManager, nullptr, "Ready. OK."},
    }};
    return table;
}

// Runs parallel to StartupTable: slot i replaces the built-in factory of row i. An empty
// std::function, the state of each slot at first, means that the row's own factory applies.
std::array<InitializationStepFactory, ApplicationInitialization::StepCount>& FactoryOverrides() {
    static std::array<InitializationStepFactory, ApplicationInitialization::StepCount> overrides;
    return overrides;
}

// Searches the rows in order and gives the index of the first match, e.g. 5 for AudioManager.
// Callers must test for -1 before they use the result as an index.
int PositionOf(StepName name) {
    const auto& table = StartupTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Each callback gets its own guard, so one that throws is logged and the callbacks after it in the
// list are still called.
template <class F>
void CallGuarded(const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(Format("ApplicationInitialization.{0}: Callback error [{1}]", where, e.what()));
    } catch (...) {
        // Reached by thrown values that do not derive from std::exception and so carry no what()
        // text.
        Log::Error(Format("ApplicationInitialization.{0}: Callback error [{1}]", where, "unknown exception"));
    }
}

// A step's Initialize keeps its own failures in its error list; one that throws anyway must not
// stall the start-up.
void InitializeStep(InitializationStep& step) {
    // After a failure control returns normally, so QuickInit goes on to the next record and
    // reporting mode still reaches its ReportEnding sub-step.
    try {
        step.Initialize();
    } catch (const std::exception& e) {
        Log::Error(
            Format("ApplicationInitialization: step [{0}] failed [{1}]", step.GetStartupMessage(), e.what()));
    } catch (...) {
        Log::Error(Format("ApplicationInitialization: step [{0}] failed", step.GetStartupMessage()));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Step factories

const std::array<InitializationStepEnum, ApplicationInitialization::StepCount>&
ApplicationInitialization::GetStartupOrder() {
    // Copied out of the table once, on the first call. Later calls return a reference to the same
    // array, which lives until the program ends.
    static const auto order = [] {
        std::array<InitializationStepEnum, StepCount> out{};
        for (size_t i = 0; i < StepCount; ++i) out[i] = StartupTable()[i].name;
        return out;
    }();
    return order;
}

// Only fills the override slot. Records that are already built keep their step, and a second call
// for the same name replaces the first factory.
void ApplicationInitialization::SetStepFactory(InitializationStepEnum name,
                                               InitializationStepFactory factory) {
    const int position = PositionOf(name);
    if (position < 0) return;
    FactoryOverrides()[static_cast<size_t>(position)] = std::move(factory);
}

void ApplicationInitialization::ResetStepFactories() {
    // Assigning nullptr empties the std::function, which is what CreateInitializationSteps tests
    // for.
    for (auto& f : FactoryOverrides()) f = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building the list

void ApplicationInitialization::Awake() {
    // Both lists are filled from StartupTable in the same order, so one index fits a record and
    // its text.
    CreateInitializationSteps();
    CreateInitializationStepMessages();
}

void ApplicationInitialization::CreateInitializationSteps() {
    // The list is built once. Rebuilding it would destroy the steps and break references handed
    // out by GetInitializationSteps.
    if (mInitializationState != InitializationStateEnum::Starting) return;
    // While the factories run, a start-up request made by one of them finds a state other than
    // Ready and is remembered instead of running over a half-built list.
    mInitializationState = InitializationStateEnum::Preparing;
    mInitializationSteps.clear();
    const auto& table = StartupTable();
    for (size_t i = 0; i < table.size(); ++i) {
        InitialzationStepRecord record;
        record.mInitializationStepName = table[i].name;
        // An override wins over the built-in factory. For WorkflowManager at position 17 the
        // built-in one is null, so without an override the record stays without a step.
        const InitializationStepFactory& factory =
            FactoryOverrides()[i] ? FactoryOverrides()[i] : table[i].builtIn;
        // Calling an empty std::function would throw. The record is pushed even without a step,
        // because leaving it out would shift the later positions against their status texts.
        if (factory) record.mInitializationStep = factory();
        mInitializationSteps.push_back(std::move(record));
    }
    // From here on a request starts at once, and one remembered earlier is taken up by the next
    // Update.
    mInitializationState = InitializationStateEnum::Ready;
}

void ApplicationInitialization::CreateInitializationStepMessages() {
    // Cleared first so that a repeated call does not append the texts a second time.
    mInitializationStepMessages.clear();
    for (const auto& position : StartupTable()) mInitializationStepMessages.emplace_back(position.statusText);
}

std::string ApplicationInitialization::GetInitializationStepMessage(int index) const {
    // Has to come before the range check, since back() on an empty vector is undefined. With the
    // full list, index 5 gives "Personalizing Files..." and index 18 gives the last text, "Ready.
    // OK.".
    if (mInitializationStepMessages.empty()) return "Initializing...";
    if (index < 0 || static_cast<size_t>(index) >= mInitializationStepMessages.size()) {
        return mInitializationStepMessages.back();
    }
    return mInitializationStepMessages[static_cast<size_t>(index)];
}

void ApplicationInitialization::CompleteInitialization() { Singleton::CompleteInitialization(); }

// ---------------------------------------------------------------------------------------------
// States

bool ApplicationInitialization::IsInitialized() const {
    return mInitializationState == InitializationStateEnum::Initialized;
}

bool ApplicationInitialization::IsInitialzingOrInitialized() const { return IsRunningOrDone(); }

// Tells whether a new start-up request must be ignored. Starting, Preparing and Ready give false,
// because a request can still be taken or remembered in those states.
bool ApplicationInitialization::IsRunningOrDone() const {
    return mInitializationState == InitializationStateEnum::ReportingInitialzing ||
           mInitializationState == InitializationStateEnum::QuickInitializing ||
           mInitializationState == InitializationStateEnum::Initialized;
}

// ---------------------------------------------------------------------------------------------
// Callbacks

void ApplicationInitialization::SetReportingInitCallbacks(InitializationStepEndedCallback ended,
                                                          InitializationStepStartedCallback starting) {
    // Each list is completed before it is stored, so a reader never meets one that is half filled.
    // The handles issued here are not returned: callbacks set this way leave only when the lists
    // are replaced again.
    auto startedList = std::make_shared<StartedList>();
    if (starting) startedList->push_back({mNextCallbackHandle++, std::move(starting)});
    auto endedList = std::make_shared<EndedList>();
    if (ended) endedList->push_back({mNextCallbackHandle++, std::move(ended)});
    mOnInitializationStepStarting.store(std::move(startedList));
    mOnInitializationStepEnded.store(std::move(endedList));
}

namespace {

// Adds by copy on write: it copies the current list, appends to the copy and swaps it in only if
// no other change came between. Lists already published are not modified, so a report that is
// walking one is not disturbed.
template <class List, class Callback>
uint64_t AddTo(std::atomic<std::shared_ptr<const List>>& target, std::atomic<uint64_t>& nextHandle,
               Callback callback) {
    // Real handles start at 1, so 0 tells the caller that nothing was added and matches no entry
    // on removal.
    if (!callback) return 0;
    // Taken once, before the loop, so that a retry keeps the same handle.
    const uint64_t handle = nextHandle++;
    std::shared_ptr<const List> current = target.load();
    std::shared_ptr<const List> next;
    do {
        auto list = std::make_shared<List>(*current);
        // The callback is copied, not moved, because the loop may run again and need it for a
        // fresh list.
        list->push_back({handle, callback});
        next = std::move(list);
    } while (!target.compare_exchange_weak(current, next));
    return handle;
}

template <class List>
void RemoveFrom(std::atomic<std::shared_ptr<const List>>& target, uint64_t handle) {
    std::shared_ptr<const List> current = target.load();
    std::shared_ptr<const List> next;
    do {
        auto list = std::make_shared<List>(*current);
        // An unknown or already removed handle erases nothing, and the published list is left as
        // it is.
        if (std::erase_if(*list, [&](const auto& entry) { return entry.handle == handle; }) == 0) return;
        next = std::move(list);
    } while (!target.compare_exchange_weak(current, next));
}

}  // namespace

ApplicationInitialization::CallbackHandle ApplicationInitialization::AddOnInitializationStepStarting(
    InitializationStepStartedCallback callback) {
    return AddTo(mOnInitializationStepStarting, mNextCallbackHandle, std::move(callback));
}

void ApplicationInitialization::RemoveOnInitializationStepStarting(CallbackHandle handle) {
    RemoveFrom(mOnInitializationStepStarting, handle);
}

ApplicationInitialization::CallbackHandle ApplicationInitialization::AddOnInitializationStepEnded(
    InitializationStepEndedCallback callback) {
    return AddTo(mOnInitializationStepEnded, mNextCallbackHandle, std::move(callback));
}

void ApplicationInitialization::RemoveOnInitializationStepEnded(CallbackHandle handle) {
    RemoveFrom(mOnInitializationStepEnded, handle);
}

void ApplicationInitialization::ReportStepStarting(const std::string& message) {
    // The loaded pointer keeps this list alive for the whole loop. A callback added during the
    // report is first called at the next one; a callback removed during it may still be called
    // this time.
    const auto callbacks = mOnInitializationStepStarting.load();
    for (const auto& entry : *callbacks)
        CallGuarded("ProcessInitializationStep", [&] { entry.callback(message); });
}

void ApplicationInitialization::ReportStepEnded(const std::vector<std::string>& errorList) {
    // A snapshot as in ReportStepStarting, so a listener may remove itself from inside its own
    // call.
    const auto callbacks = mOnInitializationStepEnded.load();
    for (const auto& entry : *callbacks)
        CallGuarded("ProcessInitializationStep", [&] { entry.callback(errorList); });
}

// ---------------------------------------------------------------------------------------------
// Start-up

void ApplicationInitialization::BeginReporting() {
    // Only sets the starting point; the first sub-step comes from Update once the countdown has
    // run out. Both wait flags are cleared so that a remembered request does not act a second
    // time.
    mInitializationState = InitializationStateEnum::ReportingInitialzing;
    mInitializtionIndex = 0;
    mInitializtionIndexState = InitializtionStepStateEnum::ReportStarting;
    mPerformQuickInitWhenReady = false;
    mPerformReportingInitWhenReady = false;
}

void ApplicationInitialization::ReportingInit() {
    if (IsRunningOrDone()) return;
    if (mInitializationState == InitializationStateEnum::Ready) {
        BeginReporting();
        return;
    }
    // The two wait flags exclude each other, so of several early requests the last one decides the
    // mode.
    mPerformReportingInitWhenReady = true;
    mPerformQuickInitWhenReady = false;
}

void ApplicationInitialization::QuickInit() {
    if (IsRunningOrDone()) return;
    if (mInitializationState != InitializationStateEnum::Ready) {
        mPerformQuickInitWhenReady = true;
        mPerformReportingInitWhenReady = false;
        return;
    }
    // Set before the loop, so a step that asks for a start-up from its own Initialize is turned
    // away by the check at the top.
    mInitializationState = InitializationStateEnum::QuickInitializing;
    mPerformQuickInitWhenReady = false;
    mPerformReportingInitWhenReady = false;
    for (auto& record : mInitializationSteps) {
        if (record.mInitializationStep) InitializeStep(*record.mInitializationStep);
    }
    // Reached even when steps failed: Initialized means that the whole list was gone through, not
    // that each step succeeded.
    mInitializationState = InitializationStateEnum::Initialized;
}

void ApplicationInitialization::Update() {
    // If the list is still not ready, QuickInit sets the flag again and the next frame tries anew.
    // If it ran, the state is Initialized and the rest of Update does nothing.
    if (mPerformQuickInitWhenReady) QuickInit();
    if (mPerformReportingInitWhenReady && !IsRunningOrDone()) {
        if (mInitializationState != InitializationStateEnum::Ready) {
            mPerformQuickInitWhenReady = false;
            return;
        }
        BeginReporting();
    }
    if (mInitializationState != InitializationStateEnum::ReportingInitialzing) return;
    // Counts down from 0.1 s. With frames of 0.04 s the timer goes 0.06, 0.02, -0.02, and the
    // fourth frame runs the sub-step. The overshoot is dropped, so a long frame never causes two
    // sub-steps.
    if (mTimeToNextInitializationStepSeconds < 0.f) {
        ProcessInitializationStep();
        mTimeToNextInitializationStepSeconds = TimeBetweenInitilizationStepsSeconds;
    } else {
        mTimeToNextInitializationStepSeconds -= Time::DeltaTime();
    }
}

// Does one sub-step per call. A position with a step takes four calls and an empty one takes a
// single call. With the built-in table, 10 steps and 8 empty rows, that is 40 + 8 calls, and the
// 49th finds the end.
void ApplicationInitialization::ProcessInitializationStep() {
    // The index is -1 until BeginReporting sets it, and it must not reach the cast to size_t.
    if (mInitializtionIndex < 0) return;
    const size_t index = static_cast<size_t>(mInitializtionIndex);
    // The index has moved past the last record, e.g. 18 with 18 records, so the run is over.
    if (index >= mInitializationSteps.size()) {
        mInitializationState = InitializationStateEnum::Initialized;
        return;
    }
    InitializationStep* step = mInitializationSteps[index].mInitializationStep.get();
    // An empty position goes straight to the next one without calling the listeners.
    if (!step) {
        ++mInitializtionIndex;
        mInitializtionIndexState = InitializtionStepStateEnum::ReportStarting;
        return;
    }
    switch (mInitializtionIndexState) {
        case InitializtionStepStateEnum::ReportStarting:
            // Advanced first: a callback that fails does not hold the start-up at this sub-step.
            mInitializtionIndexState = InitializtionStepStateEnum::StartInitializing;
            ReportStepStarting(GetInitializationStepMessage(mInitializtionIndex));
            break;
        case InitializtionStepStateEnum::StartInitializing:
            // Marks the step as under way, so a nested call made from inside Initialize lands in
            // the idle case below and does not run the step twice.
            mInitializtionIndexState = InitializtionStepStateEnum::Initializing;
            InitializeStep(*step);
            // Also reached after a step that threw, since InitializeStep lets no exception out.
            mInitializtionIndexState = InitializtionStepStateEnum::ReportEnding;
            break;
        case InitializtionStepStateEnum::ReportEnding:
            mInitializtionIndexState = InitializtionStepStateEnum::MoveToNext;
            // Passes on what the step has collected in its own list. An exception caught by
            // InitializeStep is in the log and is not added here.
            ReportStepEnded(step->GetErrorList());
            break;
        case InitializtionStepStateEnum::MoveToNext:
            ++mInitializtionIndex;
            mInitializtionIndexState = InitializtionStepStateEnum::ReportStarting;
            break;
        // Nothing to do: Initializing is left by the call that set it, and Unknown is only the
        // value before BeginReporting.
        case InitializtionStepStateEnum::Initializing:
        case InitializtionStepStateEnum::Unknown:
            break;
    }
}

}  // namespace kelv
