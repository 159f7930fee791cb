#pragma once
// ApplicationInitialization: the start-up sequencer. It runs the managers' start-up steps in a
// fixed order of 18 positions, either reported (one sub-step every 0.1 s with a status text per
// step, driven by the splash scene) or all at once (quick, when a scene is opened without the
// splash). It runs once per run of the app; a later request does nothing.
//
// [SECTION] Adding a step
// Each position of the start-up order names its manager (InitializationStepEnum). A position
// whose manager has no step yet is an empty record: reporting passes over it in one sub-step and
// shows nothing, quick mode skips it. To give a position its step, add one line:
//   - a manager in core/: in the table of ApplicationInitialization.cpp, put the step's factory on
//     its row, e.g. `{InitializationStepEnum::AudioManager, MakeStep<AudioManagerInitializationStep>}`;
//   - a manager above core/ (play/, server/): in app/InitializationSteps.cpp, call
//     `ApplicationInitialization::SetStepFactory(InitializationStepEnum::WorkflowManager,
//      MakeStep<WorkflowManagerInitializationStep>);`
// (and include the step's header). Factories are read when the sequencer is created.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/InitializationStep.h"
#include "core/Singleton.h"

namespace kelv {

using InitializationStepFactory = std::function<std::unique_ptr<InitializationStep>()>;

template <class Step>
std::unique_ptr<InitializationStep> MakeStep() {
    return std::make_unique<Step>();
}

class ApplicationInitialization : public Singleton<ApplicationInitialization> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    using InitializationStepEnum = ::kelv::InitializationStepEnum;

    enum class InitializationStateEnum {
        Starting = 0,              // nothing built yet
        Preparing = 1,             // the step list is being built
        Ready = 2,                 // the list is built, no start-up has begun
        ReportingInitialzing = 3,  // reporting mode running
        QuickInitializing = 4,     // quick mode running
        Initialized = 5,           // every step has run
    };

    enum class InitializtionStepStateEnum {
        Unknown = 0,
        ReportStarting = 1,
        StartInitializing = 2,
        Initializing = 3,
        ReportEnding = 4,
        MoveToNext = 5,
    };

    struct InitialzationStepRecord {
        InitializationStepEnum mInitializationStepName = InitializationStepEnum::Unknown;
        std::unique_ptr<InitializationStep> mInitializationStep;  // nullptr: no step at this position
    };

    // The booleans the callbacks return are ignored.
    using InitializationStepStartedCallback = std::function<bool(const std::string& message)>;
    using InitializationStepEndedCallback = std::function<bool(const std::vector<std::string>& errorList)>;
    // Names one added callback, for its removal.
    using CallbackHandle = uint64_t;

    static constexpr float TimeBetweenInitilizationStepsSeconds = 0.1f;
    static constexpr size_t StepCount = 18;

    // ========================================================================================
    // [SECTION] Step factories (process-wide; read when the sequencer is created)
    // ========================================================================================
    // The manager of each position, in start-up order.
    static const std::array<InitializationStepEnum, StepCount>& GetStartupOrder();
    // Gives the position of `name` a step made by `factory` (nullptr: back to the built-in one, or
    // to none). Ignored for a name that has no position.
    static void SetStepFactory(InitializationStepEnum name, InitializationStepFactory factory);
    // Every position back to its built-in step (or none): for tests.
    static void ResetStepFactories();

    // ========================================================================================
    // [SECTION] Start-up
    // ========================================================================================
    // The timed, reported start-up from the first step. Ignored while a start-up runs or is
    // done; before the list is ready the request is remembered (and a quick one dropped).
    void ReportingInit();
    // Every step at once, in order, without callbacks. Ignored while a start-up runs or is done;
    // before the list is ready the request is remembered (and a reporting one dropped).
    void QuickInit();
    // Replaces both callback lists at once with these two (either may be empty).
    void SetReportingInitCallbacks(InitializationStepEndedCallback ended,
                                   InitializationStepStartedCallback starting);
    CallbackHandle AddOnInitializationStepStarting(InitializationStepStartedCallback callback);
    void RemoveOnInitializationStepStarting(CallbackHandle handle);
    CallbackHandle AddOnInitializationStepEnded(InitializationStepEndedCallback callback);
    void RemoveOnInitializationStepEnded(CallbackHandle handle);

    InitializationStateEnum GetInitializationState() const { return mInitializationState; }
    void SetInitializationState(InitializationStateEnum state) { mInitializationState = state; }
    bool IsInitialized() const;
    bool IsInitialzingOrInitialized() const;

    // The status text of a position; an index outside the list gives the last text, an empty
    // list "Initializing...".
    std::string GetInitializationStepMessage(int index) const;
    // The records in start-up order: valid for the sequencer's life.
    const std::vector<InitialzationStepRecord>& GetInitializationSteps() const {
        return mInitializationSteps;
    }

    void CompleteInitialization() override;

protected:
    void Awake() override;
    void Update() override;

private:
    template <class Callback>
    struct CallbackEntry {
        CallbackHandle handle;
        Callback callback;
    };
    using StartedList = std::vector<CallbackEntry<InitializationStepStartedCallback>>;
    using EndedList = std::vector<CallbackEntry<InitializationStepEndedCallback>>;

    void CreateInitializationSteps();
    void CreateInitializationStepMessages();
    void BeginReporting();
    void ProcessInitializationStep();
    void ReportStepStarting(const std::string& message);
    void ReportStepEnded(const std::vector<std::string>& errorList);
    bool IsRunningOrDone() const;

    std::vector<InitialzationStepRecord> mInitializationSteps;
    std::vector<std::string> mInitializationStepMessages;
    InitializationStateEnum mInitializationState = InitializationStateEnum::Starting;
    bool mPerformQuickInitWhenReady = false;
    bool mPerformReportingInitWhenReady = false;
    float mTimeToNextInitializationStepSeconds = TimeBetweenInitilizationStepsSeconds;
    int mInitializtionIndex = -1;
    InitializtionStepStateEnum mInitializtionIndexState = InitializtionStepStateEnum::Unknown;
    // Replaced whole (copy on write), so that a callback may add or remove callbacks.
    std::atomic<std::shared_ptr<const StartedList>> mOnInitializationStepStarting{
        std::make_shared<const StartedList>()};
    std::atomic<std::shared_ptr<const EndedList>> mOnInitializationStepEnded{
        std::make_shared<const EndedList>()};
    std::atomic<CallbackHandle> mNextCallbackHandle{1};
};

}  // namespace kelv
