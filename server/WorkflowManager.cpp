/*
 * Builds a catalogue of workflow templates, one per type, and makes running workflows from them on
 * request. Registration asks a factory for each type's template, taking an override in preference
 * to the class's own row, and puts the result in the catalogue. Creation finds the template,
 * clones it through CreateInstance and adds the clone to the active list, where it stays until it
 * is destroyed. Each frame, Update gives the listed workflows the elapsed time. The catalogue, the
 * active list and the overrides each have their own lock, and workflow steps run with none of the
 * three held by the pass. Registration has to come before creation, since a type missing from the
 * catalogue is refused.
 */
#include "server/WorkflowManager.h"

#include "server/NetworkAssetInfoWorkflow.h"
#include "server/NetworkExternalLoginWorkflow.h"
#include "server/NetworkImageWorkflow.h"
#include "server/NetworkLoginWorkflow.h"
#include "server/NetworkPlaybookModelWorkflow.h"
#include "server/NetworkPlaybookWorkflow.h"
#include "server/NetworkSessionValidationWorkflow.h"
#include "server/NetworkTechniqueWorkflow.h"
#include "server/NetworkUserProfileWorkflow.h"
#include "server/OfflineImageWorkflow.h"
#include "server/OfflineLoginWorkflow.h"
#include "server/OfflinePlaybookModelWorkflow.h"
#include "server/OfflinePlaybookWorkflow.h"
#include "server/OfflineTechniqueWorkflow.h"
#include "server/OfflineUserProfileWorkflow.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <exception>
#include <map>

namespace kelv {

namespace {

using SequenceType = WorkflowSequence::SequenceType;
using TemplateFactory = WorkflowManager::TemplateFactory;

// ---------------------------------------------------------------------------------------------
// The catalogue: one row per workflow class, giving its type the class's registration template.
// Add a class here when it exists, e.g.
//     {SequenceType::NetworkLogin, &NetworkLoginWorkflow::CreateWorkflowRegistrationInstance},
// A type without a row is not registered, and creating it gives WorkflowNotRegistered.
// ---------------------------------------------------------------------------------------------
const std::map<SequenceType, TemplateFactory>& ClassFactories() {
    // A row here only supplies a factory. RegisterAllWorkflows walks the list in
    // GetRegistrationOrder, so a new type has to be added there as well or its row is never used
    // by that call.
    static const std::map<SequenceType, TemplateFactory> factories{
        {SequenceType::NetworkAssetInfo, &NetworkAssetInfoWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkDisplayImage, &NetworkImageWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkDisplayPlaybook, &NetworkPlaybookWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkDisplayTechnique, &NetworkTechniqueWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkExternalLogin, &NetworkExternalLoginWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkLogin, &NetworkLoginWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkPlaybookModel, &NetworkPlaybookModelWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkSessionValidataion,
         &NetworkSessionValidationWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::NetworkUserProfile, &NetworkUserProfileWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::OfflineDisplayImage, &OfflineImageWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::OfflineDisplayPlaybook, &OfflinePlaybookWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::OfflineDisplayTechnique, &OfflineTechniqueWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::OfflineLogin, &OfflineLoginWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::OfflinePlaybookModel, &OfflinePlaybookModelWorkflow::CreateWorkflowRegistrationInstance},
        {SequenceType::OfflineUserProfile, &OfflineUserProfileWorkflow::CreateWorkflowRegistrationInstance},
    };
    return factories;
}

// Replacement factories by type, consulted before the class rows. The lock guards the map, and
// every access has to hold it.
struct FactoryOverrides {
    std::mutex lock;
    std::map<SequenceType, TemplateFactory> factories;
};

// A function-local static is built on first use, so an override can be set from another file's
// static initialisation without depending on the order in which files are initialised.
FactoryOverrides& Overrides() {
    static FactoryOverrides overrides;
    return overrides;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

void WorkflowManager::Awake() { Initialize(); }

void WorkflowManager::Initialize() {
    if (mInitialized) return;
    // Takes both locks in one step. scoped_lock avoids deadlock whatever order another thread
    // takes them in, which two separate guards would not promise.
    std::scoped_lock lock(mActiveWorkflowsLock, mWorkflowCatalogLock);
    mActiveWorkflows.clear();
    mWorkflowCatalog.clear();
    // The flag stays down, as the manager has always done: a second call clears nothing more than
    // the first would on a fresh manager.
}

void WorkflowManager::Update() {
    UpdateWorkflowTimeInMainThreadOnly(Time::TimeSinceStart(), Time::DeltaTime());
}

// ---------------------------------------------------------------------------------------------
// Registration

const std::vector<SequenceType>& WorkflowManager::GetRegistrationOrder() {
    // The order in which templates enter the catalogue when all are registered together. A type
    // listed here without a factory is skipped, not treated as an error.
    static const std::vector<SequenceType> order{
        SequenceType::NetworkAssetInfo,       SequenceType::NetworkDisplayImage,
        SequenceType::NetworkDisplayPlaybook, SequenceType::NetworkDisplayTechnique,
        SequenceType::NetworkExternalLogin,   SequenceType::NetworkLogin,
        SequenceType::NetworkPlaybookModel,   SequenceType::NetworkSessionValidataion,
        SequenceType::NetworkUserProfile,     SequenceType::OfflineDisplayImage,
        SequenceType::OfflineDisplayPlaybook, SequenceType::OfflineDisplayTechnique,
        SequenceType::OfflineLogin,           SequenceType::OfflinePlaybookModel,
        SequenceType::OfflineUserProfile,
    };
    return order;
}

// Returns a copy of the factory, so the caller runs it after the override lock is released and a
// factory may itself change the overrides. The result is empty when the type has neither an
// override nor a class row, so test it before calling.
WorkflowManager::TemplateFactory WorkflowManager::GetTemplateFactory(SequenceType workflowType) {
    {
        FactoryOverrides& overrides = Overrides();
        std::lock_guard lock(overrides.lock);
        auto found = overrides.factories.find(workflowType);
        if (found != overrides.factories.end()) return found->second;
    }
    auto found = ClassFactories().find(workflowType);
    return found != ClassFactories().end() ? found->second : TemplateFactory{};
}

// An empty factory removes the override, which brings the class's own row back; it does not
// disable the type. Templates already in the catalogue are unaffected, because factories are
// consulted only during registration.
void WorkflowManager::SetTemplateFactory(SequenceType workflowType, TemplateFactory factory) {
    FactoryOverrides& overrides = Overrides();
    std::lock_guard lock(overrides.lock);
    if (factory) {
        overrides.factories[workflowType] = std::move(factory);
    } else {
        overrides.factories.erase(workflowType);
    }
}

void WorkflowManager::ResetTemplateFactories() {
    FactoryOverrides& overrides = Overrides();
    std::lock_guard lock(overrides.lock);
    overrides.factories.clear();
}

bool WorkflowManager::IsWorkflowType(SequenceType workflowType) {
    return workflowType != SequenceType::Unknown && VEnum::IsDefined(workflowType);
}

WorkflowManager::WorkflowError WorkflowManager::RegisterWorkflow(SequenceType workflowType,
                                                                 WorkflowPtr workflowTemplate) {
    // The null test has to come first, because the last test calls the template. That last test
    // keeps a template from being filed under a type other than the one it reports, which matters
    // because later lookups go by the reported type.
    if (!workflowTemplate || !IsWorkflowType(workflowType) ||
        workflowTemplate->TheSequenceType() != workflowType) {
        return WorkflowError::InvalidParameters;
    }
    std::lock_guard lock(mWorkflowCatalogLock);
    for (const WorkflowPtr& registered : mWorkflowCatalog) {
        // The first template registered for a type wins; a later one is dropped and the catalogue
        // is left as it was.
        if (registered->TheSequenceType() == workflowType) return WorkflowError::WorkflowAlreadyRegistered;
    }
    mWorkflowCatalog.push_back(std::move(workflowTemplate));
    return WorkflowError::WorkflowRegistered;
}

void WorkflowManager::RegisterAllWorkflows() {
    WorkflowManager* manager = Instance();
    if (!manager || manager->mWorkflowsRegistered) return;
    for (SequenceType type : GetRegistrationOrder()) {
        const TemplateFactory factory = GetTemplateFactory(type);
        if (!factory) continue;
        // The result is ignored on purpose of the loop going on: a type registered earlier by hand
        // keeps its template, and a factory that returns null leaves its type unregistered while
        // the rest proceed.
        manager->RegisterWorkflow(type, factory());
    }
    // Set even if some types were skipped, so later calls return at once and an override set after
    // this point is not picked up here.
    manager->mWorkflowsRegistered = true;
}

size_t WorkflowManager::GetNumRegisteredWorkflows() const {
    std::lock_guard lock(mWorkflowCatalogLock);
    return mWorkflowCatalog.size();
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

WorkflowManager::WorkflowPtr WorkflowManager::CreateWorkflow(SequenceType workflowType,
                                                             WorkflowError& workflowError) {
    // Each exit below overwrites this except a failed CreateInstance, so Unknown with a null
    // result means the template was found but produced nothing.
    workflowError = WorkflowError::Unknown;
    WorkflowPtr found;
    {
        std::lock_guard lock(mWorkflowCatalogLock);
        for (const WorkflowPtr& registered : mWorkflowCatalog) {
            if (registered->TheSequenceType() == workflowType) {
                // Copying the pointer keeps the template usable after the catalogue lock is
                // released. The two locks are therefore never held together here.
                found = registered;
                break;
            }
        }
    }
    if (!found) {
        workflowError = WorkflowError::WorkflowNotRegistered;
        return nullptr;
    }

    // Held from the uniqueness test to the insertion. If it were released between them, two
    // threads asking for the same unique type could both find the list free and both add one.
    std::lock_guard lock(mActiveWorkflowsLock);
    if (!found->AllowMultipleInParallel()) {
        // A finished workflow keeps its type taken until it is destroyed.
        for (const WorkflowPtr& active : mActiveWorkflows) {
            if (active->TheSequenceType() == workflowType) {
                workflowError = WorkflowError::AlreadyRunningUniqueWorkflow;
                return nullptr;
            }
        }
    }
    WorkflowPtr created = found->CreateInstance();
    if (!created) return nullptr;  // stays Unknown
    workflowError = WorkflowError::WorkflowCreated;
    mActiveWorkflows.push_back(created);
    return created;
}

// Cancel and the destroyed mark come before the removal, and outside the list lock. A pass already
// under way works from its own copy of the list, so the mark, not the removal, is what makes it
// skip this workflow. A second call for the same workflow cancels and marks it again, then returns
// NotFound.
WorkflowManager::WorkflowError WorkflowManager::DestroyWorkflow(const WorkflowPtr& workflow) {
    if (!workflow) return WorkflowError::InvalidParameters;
    workflow->Cancel();
    // Marked whether or not it was listed: a workflow handed to DestroyWorkflow is finished with.
    workflow->MarkDestroyed();
    return RemoveFromActiveList(workflow) ? WorkflowError::Success : WorkflowError::NotFound;
}

bool WorkflowManager::RemoveFromActiveList(const WorkflowPtr& workflow) {
    std::lock_guard lock(mActiveWorkflowsLock);
    auto found = std::find(mActiveWorkflows.begin(), mActiveWorkflows.end(), workflow);
    if (found == mActiveWorkflows.end()) return false;
    mActiveWorkflows.erase(found);
    return true;
}

// Counts finished workflows too, until they are destroyed.
size_t WorkflowManager::GetNumActiveWorkflows() const {
    std::lock_guard lock(mActiveWorkflowsLock);
    return mActiveWorkflows.size();
}

bool WorkflowManager::IsActive(const WorkflowPtr& workflow) const {
    std::lock_guard lock(mActiveWorkflowsLock);
    return workflow &&
           std::find(mActiveWorkflows.begin(), mActiveWorkflows.end(), workflow) != mActiveWorkflows.end();
}

// ---------------------------------------------------------------------------------------------
// The per-frame pass

void WorkflowManager::UpdateWorkflowTimeInMainThreadOnly(double /*timeSinceStart*/, float deltaTime) {
    if (mInPass) return;  // a step that somehow re-enters the pass gets no second pass
    {
        std::lock_guard lock(mActiveWorkflowsLock);
        if (mActiveWorkflows.empty()) return;
        // The pass walks a copy because a step may create or destroy workflows, which changes the
        // list and needs its lock. With A, B and C listed, if A destroys C and creates D, then B
        // is still updated, C is skipped by its mark, and D gets its first update in the next
        // pass.
        mPassSnapshot.assign(mActiveWorkflows.begin(), mActiveWorkflows.end());
    }
    mInPass = true;
    for (const WorkflowPtr& workflow : mPassSnapshot) {
        // Destroyed by an earlier workflow's callback in this same pass.
        if (workflow->IsWorkflowDestroyed()) continue;
        // Catching per workflow lets the others still get their time and ensures mInPass is
        // lowered afterwards; an escaping exception would leave it raised and every later pass
        // would return at once. A workflow that throws stays listed and is tried again next frame
        // unless something destroys it.
        try {
            workflow->UpdateTimeInMainThreadOnly(deltaTime);
        } catch (const std::exception& e) {
            Log::Error(
                Format("WorkflowManager.UpdateWorkflowTimeInMainThreadOnly: Workflow error [{0}]", e.what()));
        } catch (...) {
            Log::Error(
                "WorkflowManager.UpdateWorkflowTimeInMainThreadOnly: Workflow error [unknown exception]");
        }
    }
    mInPass = false;
    // Drop the references now, so that a destroyed workflow is released at the end of its pass.
    mPassSnapshot.clear();
}

}  // namespace kelv
