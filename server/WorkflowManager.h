#pragma once
// WorkflowManager: the single manager of the workflows (kept across scene loads). It keeps one
// registered template per workflow type, creates working instances from them, advances every
// active workflow once per frame, and destroys workflows on request. Start-up position 17.
//
// Calling order for every caller:
//   1. choose the type (network when UserState::WorkingOnline, else the offline one);
//   2. CreateWorkflow (or CreateWorkflowOf<T>), and treat an empty result as a failed job;
//   3. set the inputs and callbacks; 4. Start;
//   5. the manager steps it each frame until its final-status callback;
//   6. in a later frame, never from inside a workflow callback, DestroyWorkflow. Until then the
//      type stays taken: a second workflow of that type cannot be created.
//
// The per-frame pass walks a snapshot of the active list, so a workflow created or destroyed
// during the pass cannot disturb it: a workflow destroyed during the pass is skipped from then on,
// and one created during it is first stepped in the next frame. Callers should still act on a
// workflow's callbacks in their own next update rather than inside them.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "server/WorkflowSequence.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kelv {

class WorkflowManager : public Singleton<WorkflowManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class WorkflowError {
        Success = 0,
        AlreadyRunningUniqueWorkflow = 1,
        InvalidParameters = 2,
        NotFound = 3,
        WorkflowCreated = 4,
        WorkflowAlreadyRegistered = 5,
        WorkflowNotRegistered = 6,
        WorkflowRegistered = 7,
        Unknown = 8,  // stays last
    };

    using WorkflowPtr = std::shared_ptr<WorkflowSequence>;
    using SequenceType = WorkflowSequence::SequenceType;
    // Builds the template a type registers (a class's CreateWorkflowRegistrationInstance).
    using TemplateFactory = std::function<WorkflowPtr()>;

    // ========================================================================================
    // [SECTION] Creation and destruction
    // ========================================================================================
    // A new, unstarted workflow of the type, appended to the active list; nullptr with the reason
    // in `workflowError` (WorkflowNotRegistered, AlreadyRunningUniqueWorkflow), else
    // WorkflowCreated.
    WorkflowPtr CreateWorkflow(SequenceType workflowType, WorkflowError& workflowError);
    // The same, accepted only when the workflow is of class T (the family's base, say). A
    // workflow of another class gives nullptr and InvalidParameters, and is taken out of the
    // active list again, unstarted and without Cancel, so that its type is not left taken.
    template <class T>
    std::shared_ptr<T> CreateWorkflowOf(SequenceType workflowType, WorkflowError& workflowError) {
        WorkflowPtr created = CreateWorkflow(workflowType, workflowError);
        if (!created) return nullptr;
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(created);
        if (!typed) {
            RemoveFromActiveList(created);
            workflowError = WorkflowError::InvalidParameters;
        }
        return typed;
    }
    // Cancels the workflow, then removes it from the active list: Success, NotFound when it was not
    // in the list (its Cancel still ran), InvalidParameters for nothing. It is never stepped again.
    WorkflowError DestroyWorkflow(const WorkflowPtr& workflow);

    // ========================================================================================
    // [SECTION] Registration
    // ========================================================================================
    // InvalidParameters for no template, a type that is not a workflow type (Unknown included), or
    // a template of another type; WorkflowAlreadyRegistered (the first template stays); else
    // WorkflowRegistered.
    WorkflowError RegisterWorkflow(SequenceType workflowType, WorkflowPtr workflowTemplate);
    // Registers, once per run, the template of every type that has a class (the catalogue in
    // WorkflowManager.cpp), network types first, then offline types. Nothing when there is no
    // manager.
    static void RegisterAllWorkflows();
    // The types in registration order.
    static const std::vector<SequenceType>& GetRegistrationOrder();
    // The template factory of a type: the override when one is set, else the class's own (the
    // catalogue), else nothing.
    static TemplateFactory GetTemplateFactory(SequenceType workflowType);
    // Replaces the factory of a type (nullptr: back to the class's own). For tests.
    static void SetTemplateFactory(SequenceType workflowType, TemplateFactory factory);
    static void ResetTemplateFactories();
    bool AreWorkflowsRegistered() const { return mWorkflowsRegistered; }

    // ========================================================================================
    // [SECTION] The per-frame pass
    // ========================================================================================
    // For every active workflow in creation order: store the frame time, add it to its time in
    // workflow, run one step. Only deltaTime is used. An exception out of a step is logged and the
    // other workflows still get their step.
    void UpdateWorkflowTimeInMainThreadOnly(double timeSinceStart, float deltaTime);

    // Creates the two empty lists (the creation callback calls it).
    void Initialize();
    // Both do nothing.
    void ConfigureWorkflow(const WorkflowPtr& workflow) {}
    void RemoveFinishedWorkflows() {}

    size_t GetNumActiveWorkflows() const;
    size_t GetNumRegisteredWorkflows() const;
    bool IsActive(const WorkflowPtr& workflow) const;

protected:
    void Awake() override;
    void Update() override;

private:
    static bool IsWorkflowType(SequenceType workflowType);
    bool RemoveFromActiveList(const WorkflowPtr& workflow);

    bool mInitialized = false;
    mutable std::recursive_mutex mActiveWorkflowsLock;
    std::vector<WorkflowPtr> mActiveWorkflows;
    mutable std::recursive_mutex mWorkflowCatalogLock;
    std::vector<WorkflowPtr> mWorkflowCatalog;
    // Per manager, so that each run (and each test's engine) registers once.
    bool mWorkflowsRegistered = false;

    std::vector<WorkflowPtr> mPassSnapshot;  // reused by the pass to avoid an allocation per frame
    bool mInPass = false;
};

// Start-up: complete the manager and register every workflow template.
class WorkflowManagerInitializationStep : public SingletonInitializationStep<WorkflowManager> {
public:
    WorkflowManagerInitializationStep()
        : SingletonInitializationStep("WorkflowManagerInitializationStep",
                                      InitializationStepEnum::WorkflowManager) {}

protected:
    void ExtraWork(WorkflowManager&) override { WorkflowManager::RegisterAllWorkflows(); }
};

}  // namespace kelv
