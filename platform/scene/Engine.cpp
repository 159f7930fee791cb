/*
 * Runs the frame loop: it owns the objects, calls their components and drives their coroutines.
 * Step moves the clock, merges new components, runs the due Starts, then Update, routines,
 * LateUpdate and end-of-frame routines, and after that carries out destroys, a waiting scene load
 * and a quit. Destroying has two stages: asking marks and queues, and ProcessDestroys later runs
 * the callbacks and removes the entries that point at components before it frees the objects. Time
 * and the awaiters reach the engine through one global pointer, which the newest engine takes
 * over.
 */
#include "platform/scene/Engine.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <exception>

namespace kelv {
namespace {

Engine* gCurrent = nullptr;

// Ids rise with each attached component, so components of equal order run in the order they were
// attached.
bool EntryLess(const auto& a, const auto& b) { return a.order != b.order ? a.order < b.order : a.id < b.id; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Time

float Time::DeltaTime() { return gCurrent ? gCurrent->GetTime().deltaTime : 0.f; }
float Time::UnscaledDeltaTime() { return gCurrent ? gCurrent->GetTime().unscaledDeltaTime : 0.f; }
float Time::TimeScale() { return gCurrent ? gCurrent->GetTime().timeScale : 1.f; }
// A negative scale or NaN fails the test and becomes 0, which stops scaled time. Without an engine
// the call does nothing.
void Time::SetTimeScale(float scale) {
    if (gCurrent) gCurrent->GetTime().timeScale = scale > 0.f ? scale : 0.f;
}
double Time::TimeSinceStart() { return gCurrent ? gCurrent->GetTime().time : 0.0; }
double Time::UnscaledTimeSinceStart() { return gCurrent ? gCurrent->GetTime().unscaledTime : 0.0; }
uint64_t Time::FrameCount() { return gCurrent ? gCurrent->GetTime().frameCount : 0; }

// ---------------------------------------------------------------------------------------------
// Awaiters

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::NextFrame;
    // The next frame's number, because a routine may suspend in Update, before this frame's
    // routine pass, which would otherwise resume it at once.
    p.readyFrame = Time::FrameCount() + 1;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Seconds;
    p.readyFrame = Time::FrameCount() + 1;
    // Both limits must be reached. Waiting 0.5 seconds from frame 10 at time 2.0 ends no earlier
    // than frame 11 and time 2.5, and a wait of 0 seconds still lasts until the next frame.
    p.readyTime = Time::TimeSinceStart() + seconds;
}

void WaitSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::SecondsRealtime;
    p.readyFrame = Time::FrameCount() + 1;
    // Measured on the unscaled clock, so a time scale of 0 does not hold the wait up.
    p.readyTime = Time::UnscaledTimeSinceStart() + seconds;
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::EndOfFrame;
    // The present frame is enough: a wait begun in Update ends in this frame's last routine pass.
    // One begun in that last pass has already had its step, so it ends a frame later.
    p.readyFrame = Time::FrameCount();
}

// ---------------------------------------------------------------------------------------------
// Construction

Engine::Engine() : mActiveScene(std::make_unique<Scene>("")), mKeptScene(std::make_unique<Scene>("KeptAcrossSceneLoads")) {
    static uint64_t generations = 0;
    if (gCurrent) Log::Warning("Engine: a second engine replaces the current one");
    // Counts from 1, which leaves 0 to mean no engine. State kept outside the engine, such as the
    // screen size, compares this number to notice a new engine.
    mGeneration = ++generations;
    gCurrent = this;
}

// gCurrent may still point here while everything is destroyed, so OnDestroy callbacks can read
// Time. The remaining routine handles are destroyed by hand, as their entries do not do it, and
// the pointer is left alone when a newer engine has taken it over.
Engine::~Engine() {
    mTearingDown = true;
    if (!mFinished) DestroyEverything();
    for (auto& r : mRoutines) r.handle.destroy();
    for (auto& r : mNewRoutines) r.handle.destroy();
    mRoutines.clear();
    mNewRoutines.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }

// Runs one callback and logs what it throws, so a failing component does not stop the callbacks
// after it. Flags set before the call stay set: a component whose Awake threw counts as awoken and
// goes on to OnEnable.
template <class F>
void Engine::Guard(Component& component, const char* callback, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(Format("{0}.{1}: Exception caught [{2}]", component.GetTypeName(), callback, e.what()));
    } catch (...) {
        Log::Error(Format("{0}.{1}: Unknown exception caught", component.GetTypeName(), callback));
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes and templates

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { mScenes[name] = std::move(builder); }
bool Engine::HasScene(const std::string& name) const { return mScenes.count(name) > 0; }

// Only notes the name; Step does the load at the end of the frame. Of several requests in one
// frame the last wins.
bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name) || mTearingDown) return false;
    mPendingScene = name;
    mSceneLoadPending = true;
    return true;
}

// Destroys the old scene's objects and builds the new scene before it returns, so pointers the
// caller holds into the old scene are dead afterwards.
bool Engine::LoadSceneImmediately(const std::string& name) {
    if (!HasScene(name) || mTearingDown) return false;
    DoSceneLoad(name);
    return true;
}

const std::string& Engine::GetActiveSceneName() const { return mActiveScene->GetName(); }

void Engine::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    mTemplates[path] = std::move(builder);
}

bool Engine::HasTemplate(const std::string& path) const { return mTemplates.count(path) > 0; }

// Builds inside a batch, so the new components wake only when the whole model stands. Null for an
// unknown path, during teardown, or when the builder throws a std::exception.
SceneObject* Engine::Instantiate(const std::string& path, Transform* parent) {
    auto it = mTemplates.find(path);
    if (it == mTemplates.end() || mTearingDown) return nullptr;
    SceneObject* result = nullptr;
    BuildBatch([&] {
        try {
            result = it->second(parent);
        } catch (const std::exception& e) {
            Log::Error(Format("Engine.Instantiate: template [{0}] failed [{1}]", path, e.what()));
        }
    });
    return result;
}

// Batches nest by depth and only the outermost wakes components: a template inside a scene builder
// goes from depth 1 to 2 and back to 1, so nothing wakes until the scene is built. The depth is
// restored on an exception too, or later components would stay queued.
void Engine::BuildBatch(const std::function<void()>& build) {
    ++mBatchDepth;
    try {
        build();
    } catch (...) {
        --mBatchDepth;
        if (mBatchDepth == 0) FlushBatch();
        throw;
    }
    --mBatchDepth;
    if (mBatchDepth == 0) FlushBatch();
}

void Engine::FlushBatch() {
    // Wakes may add components; those run at once, since the batch is over.
    std::vector<Ref<Component>> wake = std::move(mBatchWake);
    mBatchWake.clear();
    for (auto& ref : wake) {
        Component* c = ref.Get();
        // The object may have been deactivated since the component was queued; Activate then wakes
        // it later.
        if (c && c->mOwner->IsActiveInHierarchy()) WakeComponent(*c);
    }
}

// Needs a registered name, which LoadScene and LoadSceneImmediately check. Roots outside the kept
// scene go with their subtrees. The destroys run at once, because those objects point at the Scene
// that is replaced next.
void Engine::DoSceneLoad(const std::string& name) {
    for (const auto& object : mObjects) {
        if (!object->GetTransform().mParent && object->mScene != mKeptScene.get()) AskDestroy(*object);
    }
    ProcessDestroys();
    mActiveScene = std::make_unique<Scene>(name);
    auto it = mScenes.find(name);
    Scene& scene = *mActiveScene;
    BuildBatch([&] {
        try {
            it->second(scene);
        } catch (const std::exception& e) {
            Log::Error(Format("Engine.LoadScene: building [{0}] failed [{1}]", name, e.what()));
        }
    });
    if (OnSceneLoaded) OnSceneLoaded(name);
}

// Finds active objects only, in creation order. A plain name matches at any depth, but a path
// starts at a root: "Menu/Panel/Ok" takes a root named Menu and asks its transform for "Panel/Ok".
// If that fails, the search goes on to the next root of that name.
SceneObject* Engine::FindObject(const std::string& nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    const std::string first = nameOrPath.substr(0, slash);
    for (const auto& object : mObjects) {
        if (object->IsDestroyed() || !object->IsActiveInHierarchy()) continue;
        if (slash == std::string::npos) {
            if (object->GetName() == nameOrPath) return object.get();
        } else if (!object->GetTransform().mParent && object->GetName() == first) {
            Transform* t = object->GetTransform().Find(nameOrPath.substr(slash + 1));
            if (t && t->GetSceneObject().IsActiveInHierarchy()) return &t->GetSceneObject();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects and components

SceneObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    if (IsRefusingNewObjects()) {
        Log::Warning(Format("Engine: object [{0}] refused, the app is quitting", name));
        return nullptr;
    }
    auto object = std::make_shared<SceneObject>(name);
    object->mCreationId = mNextId++;
    // A scene load reads this on roots only, so a child goes or stays with its root, whatever
    // scene was active when it was made.
    object->mScene = mActiveScene.get();
    SceneObject* raw = object.get();
    mObjects.push_back(std::move(object));
    if (parent) raw->GetTransform().SetParent(parent, false);
    return raw;
}

// The component must not be null. It is queued for updates and for Start even while its object is
// inactive, because those passes test the state themselves. Its execution order is read once,
// since the update list is kept sorted by it.
bool Engine::AttachComponent(SceneObject& object, std::shared_ptr<Component> component) {
    if (mTearingDown || object.IsDestroyed()) return false;
    Component& c = *component;
    c.mOwner = &object;
    c.mCreationId = mNextId++;
    c.mOrder = c.ExecutionOrder();
    object.mComponents.push_back(std::move(component));
    mPendingUpdates.push_back({c.mOrder, c.mCreationId, &c});
    mToStart.push_back(c.GetRef<Component>());
    if (object.IsActiveInHierarchy()) {
        if (mBatchDepth > 0) {
            mBatchWake.push_back(c.GetRef<Component>());
        } else {
            WakeComponent(c);
        }
    }
    return true;
}

// Awake runs once in a component's life, even for a disabled one, while OnEnable waits until it is
// enabled. Each flag is set before its callback, so a callback that toggles its own object does
// not start itself again. The state is tested anew after Awake, which may have destroyed or
// disabled the component.
void Engine::WakeComponent(Component& c) {
    if (c.IsDestroyed()) return;
    if (!c.mAwoken) {
        c.mAwoken = true;
        Guard(c, "Awake", [&] { c.Awake(); });
    }
    if (!c.IsDestroyed() && c.mEnabled && !c.mEnableCalled && c.mOwner->IsActiveInHierarchy()) {
        c.mEnableCalled = true;
        Guard(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

// Parents come before children, and a child that is itself switched off stays asleep with its
// subtree. During a batch, components that have not awoken are queued, so their Awake also sees
// the finished model.
void Engine::Activate(SceneObject& object) {
    const auto components = object.mComponents;  // callbacks may add components
    for (const auto& c : components) {
        if (c->IsDestroyed()) continue;
        if (!c->mAwoken && mBatchDepth > 0) {
            mBatchWake.push_back(c->GetRef<Component>());
        } else {
            WakeComponent(*c);
        }
    }
    const auto children = object.GetTransform().mChildren;
    for (SceneObject* child : children) {
        if (child->mActiveSelf && !child->IsDestroyed()) Activate(*child);
    }
}

// Routines end for good here and do not carry on when the object is active again. OnDisable goes
// only to components that were given OnEnable, which keeps the two paired.
void Engine::Deactivate(SceneObject& object) {
    const auto components = object.mComponents;
    for (const auto& c : components) {
        StopRoutines(*c);
        if (c->mEnableCalled && !c->mDestroyed) {
            c->mEnableCalled = false;
            Guard(*c, "OnDisable", [&] { c->OnDisable(); });
        }
    }
    const auto children = object.GetTransform().mChildren;
    for (SceneObject* child : children) {
        if (child->mActiveSelf) Deactivate(*child);
    }
}

void Engine::EnableComponent(Component& c) {
    if (c.mOwner->IsActiveInHierarchy()) WakeComponent(c);
}

// Routines are left alone: RunRoutines asks only whether the object is active, so those of a
// disabled component go on.
void Engine::DisableComponent(Component& c) {
    if (c.mEnableCalled) {
        c.mEnableCalled = false;
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Engine::AskDestroy(Component& c) {
    if (c.mDestroyAsked || c.mDestroyed) return;
    c.mDestroyAsked = true;
    mDestroyComponents.push_back(&c);
}

void Engine::AskDestroy(SceneObject& object) {
    if (object.mDestroyAsked || object.mDestroyed) return;
    // Mark the whole subtree now: none of it gets another update.
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->mDestroyAsked = true;
        for (auto& c : o->mComponents) c->mDestroyAsked = true;
        for (SceneObject* child : o->GetTransform().mChildren) stack.push_back(child);
    }
    // Only the top is queued, as DestroyNow collects the subtree itself.
    mDestroyObjects.push_back(&object);
}

// OnDisable comes before OnDestroy, and a component that never awoke gets neither. This only marks
// the component; its memory stays until ProcessDestroys sweeps the lists.
void Engine::DestroyComponentNow(Component& c) {
    if (c.mDestroyed) return;
    c.mDestroyAsked = true;
    StopRoutines(c);
    if (c.mEnableCalled) {
        c.mEnableCalled = false;
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.mAwoken) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.mDestroyed = true;
    mDestroyedSomething = true;
}

void Engine::DestroyNow(SceneObject& object) {
    if (object.mDestroyed) return;
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        // Pushed in reverse because the stack hands out the last one first: for A with children B
        // and C it holds C, B, so the order becomes A, B, C.
        for (auto it = o->GetTransform().mChildren.rbegin(); it != o->GetTransform().mChildren.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    for (SceneObject* o : subtree) {
        o->mDestroyAsked = true;
        const auto components = o->mComponents;
        for (const auto& c : components) DestroyComponentNow(*c);
        o->mDestroyed = true;
    }
    if (SceneObject* parent = object.GetTransform().mParent; parent && !parent->mDestroyed) {
        std::erase(parent->GetTransform().mChildren, &object);
        object.GetTransform().mParent = nullptr;
    }
    mDestroyedSomething = true;
}

void Engine::ProcessDestroys() {
    // OnDestroy may ask for more destroys: run until none is left.
    while (!mDestroyObjects.empty() || !mDestroyComponents.empty()) {
        // Taken out before the callbacks run, since those may add to the members; such requests
        // get the next round.
        auto objects = std::move(mDestroyObjects);
        auto components = std::move(mDestroyComponents);
        mDestroyObjects.clear();
        mDestroyComponents.clear();
        for (Component* c : components) {
            if (!c->mOwner->mDestroyed) DestroyComponentNow(*c);
        }
        for (SceneObject* o : objects) DestroyNow(*o);
    }
    if (!mDestroyedSomething) return;
    mDestroyedSomething = false;

    // Entries go before their components do; routines of gone owners are ended here, outside any
    // routine, so that no coroutine frame is destroyed while it runs.
    auto dead = [](const UpdateEntry& e) { return e.component->mDestroyed; };
    std::erase_if(mUpdateList, dead);
    std::erase_if(mPendingUpdates, dead);
    auto deadRoutine = [](RoutineEntry& r) {
        auto owner = r.owner.lock();
        if (owner && !owner->mDestroyed) return false;
        r.handle.destroy();
        return true;
    };
    std::erase_if(mRoutines, deadRoutine);
    std::erase_if(mNewRoutines, deadRoutine);
    for (const auto& object : mObjects) {
        if (!object->mDestroyed) std::erase_if(object->mComponents, [](const auto& c) { return c->mDestroyed; });
    }
    // Comes last, because it frees the objects and with them components that the update entries
    // point at.
    std::erase_if(mObjects, [](const auto& o) { return o->mDestroyed; });
}

// ---------------------------------------------------------------------------------------------
// Routines

void Engine::AddRoutine(Component& owner, Routine routine) {
    if (routine.Done()) return;
    // The entry now owns the coroutine frame, so whoever removes it has to destroy the handle. The
    // owner is held weakly: a routine does not keep its component alive.
    mNewRoutines.push_back({owner.weak_from_this(), routine.Release()});
}

void Engine::StopRoutines(const Component& owner) {
    // Only unlink the owner here: the routine may be the caller. Its frame is destroyed in the next
    // routine pass or destroy pass.
    for (auto* list : {&mRoutines, &mNewRoutines}) {
        for (auto& r : *list) {
            if (auto o = r.owner.lock(); o && o.get() == &owner) r.owner.reset();
        }
    }
}

// Resumes the routine if its wait is over and returns true when it has finished or failed, after
// which the caller destroys the handle.
bool Engine::StepRoutine(Routine::Handle handle, bool endOfFrame) {
    auto& p = handle.promise();
    bool resume = false;
    switch (p.wait) {
        case Routine::WaitKind::Child: {
            Routine::Handle child = p.child;
            // The innermost routine is stepped first, and its parent goes on in the same pass once
            // it has finished.
            if (child && !child.done() && !StepRoutine(child, endOfFrame)) return false;
            const bool failed = child && child.promise().error;
            if (child) {
                if (failed) {
                    try {
                        std::rethrow_exception(child.promise().error);
                    } catch (const std::exception& e) {
                        Log::Error(Format("Routine: Exception caught [{0}]", e.what()));
                    } catch (...) {
                        Log::Error("Routine: Unknown exception caught");
                    }
                }
                child.destroy();
                p.child = nullptr;
            }
            // A failed child ends this routine too, without resuming it.
            if (failed) return true;
            resume = true;
            break;
        }
        case Routine::WaitKind::NextFrame: resume = !endOfFrame && mTime.frameCount >= p.readyFrame; break;
        case Routine::WaitKind::Seconds:
            resume = !endOfFrame && mTime.frameCount >= p.readyFrame && mTime.time >= p.readyTime;
            break;
        case Routine::WaitKind::SecondsRealtime:
            resume = !endOfFrame && mTime.frameCount >= p.readyFrame && mTime.unscaledTime >= p.readyTime;
            break;
        case Routine::WaitKind::EndOfFrame: resume = endOfFrame && mTime.frameCount >= p.readyFrame; break;
        case Routine::WaitKind::None: resume = true; break;
    }
    if (!resume) return false;
    // Cleared before the resume, because the next co_await inside it sets a new wait that must
    // survive.
    p.wait = Routine::WaitKind::None;
    handle.resume();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            Log::Error(Format("Routine: Exception caught [{0}]", e.what()));
        } catch (...) {
            Log::Error("Routine: Unknown exception caught");
        }
        return true;
    }
    return handle.done();
}

void Engine::RunRoutines(bool endOfFrame) {
    for (auto& r : mNewRoutines) mRoutines.push_back(r);
    mNewRoutines.clear();
    const size_t count = mRoutines.size();  // routines started during the pass wait for the next
    for (size_t i = 0; i < count; ++i) {
        auto owner = mRoutines[i].owner.lock();
        // An inactive object ends its routine instead of pausing it. Resetting the owner marks the
        // entry for the sweep below.
        if (!owner || owner->IsDestroyed() || !owner->mOwner->IsActiveInHierarchy()) {
            mRoutines[i].owner.reset();
            continue;
        }
        if (StepRoutine(mRoutines[i].handle, endOfFrame)) mRoutines[i].owner.reset();
    }
    // Also takes the routines that StopRoutines unlinked during the pass, even one that stopped
    // itself, now that the pass has left its frame.
    std::erase_if(mRoutines, [](RoutineEntry& r) {
        if (!r.owner.expired()) return false;
        r.handle.destroy();
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Frames

void Engine::MergePendingComponents() {
    if (mPendingUpdates.empty()) return;
    std::sort(mPendingUpdates.begin(), mPendingUpdates.end(), [](const auto& a, const auto& b) { return EntryLess(a, b); });
    const size_t middle = mUpdateList.size();
    mUpdateList.insert(mUpdateList.end(), mPendingUpdates.begin(), mPendingUpdates.end());
    mPendingUpdates.clear();
    // Both halves are sorted, so merging is enough: orders 0 and 10 with a new 5 become 0, 5, 10.
    std::inplace_merge(mUpdateList.begin(), mUpdateList.begin() + static_cast<std::ptrdiff_t>(middle),
                       mUpdateList.end(), [](const auto& a, const auto& b) { return EntryLess(a, b); });
}

void Engine::RunStarts() {
    if (mToStart.empty()) return;
    // Taken out first, because a Start may attach components; those land in mToStart and are
    // looked at in the next frame.
    std::vector<Ref<Component>> due = std::move(mToStart);
    mToStart.clear();
    std::vector<Component*> starting;
    for (auto& ref : due) {
        Component* c = ref.Get();
        if (!c || c->mStarted) continue;
        if (c->mAwoken && c->IsActiveAndEnabled()) {
            starting.push_back(c);
        } else {
            mToStart.push_back(ref);  // starts once it is enabled and active
        }
    }
    std::sort(starting.begin(), starting.end(), [](const Component* a, const Component* b) {
        return a->mOrder != b->mOrder ? a->mOrder < b->mOrder : a->mCreationId < b->mCreationId;
    });
    for (Component* c : starting) {
        if (c->IsDestroyed() || c->mStarted || !c->IsActiveAndEnabled()) continue;
        c->mStarted = true;
        Guard(*c, "Start", [&] { c->Start(); });
    }
}

void Engine::RunUpdates(bool late) {
    // The list does not change during a frame: new components wait in mPendingUpdates and
    // destroyed ones leave at the end of the frame.
    for (size_t i = 0; i < mUpdateList.size(); ++i) {
        Component* c = mUpdateList[i].component;
        // No Update comes before Start: a component first enabled during this pass waits for the
        // next frame's RunStarts.
        if (!c->mStarted || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (late) {
            Guard(*c, "LateUpdate", [&] { c->LateUpdate(); });
        } else {
            Guard(*c, "Update", [&] { c->Update(); });
        }
    }
}

bool Engine::Step(float unscaledSeconds) {
    if (mFinished) return false;
    // Written this way round so that NaN becomes 0 as well as a negative time.
    if (!(unscaledSeconds >= 0.f)) unscaledSeconds = 0.f;
    mTime.frameCount++;
    mTime.unscaledDeltaTime = unscaledSeconds;
    // Only scaled time is capped: with a maximum of 0.1 and a scale of 0.5, a hitch of 2 seconds
    // moves time by 0.05 and unscaledTime by 2.
    mTime.deltaTime = std::min(unscaledSeconds, mTime.maximumDeltaTime) * mTime.timeScale;
    mTime.time += mTime.deltaTime;
    mTime.unscaledTime += unscaledSeconds;

    MergePendingComponents();
    RunStarts();
    RunUpdates(false);
    RunRoutines(false);
    RunUpdates(true);
    RunRoutines(true);
    // Waits for both routine passes and the updates, because it destroys coroutine frames and
    // shrinks the update list.
    ProcessDestroys();
    if (mSceneLoadPending) {
        mSceneLoadPending = false;
        DoSceneLoad(mPendingScene);
    }
    if (mQuitRequested) {
        RunQuitSequence();
        return false;
    }
    return true;
}

void Engine::RequestQuit() { mQuitRequested = true; }

void Engine::NotifyFocus(bool hasFocus) {
    // The copies keep the objects alive and the loops steady while callbacks create or destroy.
    // Disabled and inactive components are told too, as long as they have awoken.
    const auto objects = mObjects;
    for (const auto& o : objects) {
        const auto components = o->mComponents;
        for (const auto& c : components) {
            if (c->mAwoken && !c->mDestroyed) Guard(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(hasFocus); });
        }
    }
}

void Engine::NotifyPause(bool paused) {
    const auto objects = mObjects;
    for (const auto& o : objects) {
        const auto components = o->mComponents;
        for (const auto& c : components) {
            if (c->mAwoken && !c->mDestroyed) Guard(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

// The OnApplicationQuit calls all come before the teardown, so the callbacks can still reach other
// objects. mFinished then makes Step return false and keeps the destructor from tearing down
// again.
void Engine::RunQuitSequence() {
    mQuitNotifying = true;
    const auto objects = mObjects;
    for (const auto& o : objects) {
        const auto components = o->mComponents;
        for (const auto& c : components) {
            if (c->mAwoken && !c->mDestroyed) Guard(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
        }
    }
    mTearingDown = true;
    DestroyEverything();
    mFinished = true;
}

// Takes the kept scene's roots too. The flag goes up first, so that OnDestroy callbacks cannot
// load scenes, instantiate templates or attach components while everything is going.
void Engine::DestroyEverything() {
    mTearingDown = true;
    mSceneLoadPending = false;
    for (const auto& object : mObjects) {
        if (!object->GetTransform().mParent) AskDestroy(*object);
    }
    ProcessDestroys();
    mToStart.clear();
    mBatchWake.clear();
}

}  // namespace kelv
