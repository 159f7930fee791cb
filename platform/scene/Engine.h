#pragma once
// The engine: scenes, the frame loop, time, routines, templates and the quit sequence.
//
// One Engine exists at a time (tests make one per test); the static calls of SceneObject, Time and
// the finders use the current one. All of it runs on the main thread.
//
// One frame (Step):
//   time advances; pending components join the update list; Start of every component due;
//   Update; routines; LateUpdate; end-of-frame routines; deferred destroys; a requested scene load
//   (every object not kept across loads is destroyed, the new scene is built, and every new
//   object's creation callbacks run before any Start, which comes in the next frame); the quit
//   sequence when a quit was asked (from here on no new object is accepted; OnApplicationQuit to
//   every live component, then teardown: every object is destroyed).

#include "platform/scene/SceneObject.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelv {

class Scene {
public:
    explicit Scene(std::string name) : mName(std::move(name)) {}
    const std::string& GetName() const { return mName; }

private:
    std::string mName;
};

struct TimeState {
    float deltaTime = 0.f;          // scaled, seconds
    float unscaledDeltaTime = 0.f;  // seconds
    float timeScale = 1.f;
    double time = 0.0;          // scaled seconds since start
    double unscaledTime = 0.0;  // seconds since start
    uint64_t frameCount = 0;
    float maximumDeltaTime = 1.f / 3.f;  // a long stall counts as at most this much
};

// The current engine's clock.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative values become 0
    static double TimeSinceStart();
    static double UnscaledTimeSinceStart();
    static uint64_t FrameCount();
};

class Engine {
public:
    using SceneBuilder = std::function<void(Scene& scene)>;
    using TemplateBuilder = std::function<SceneObject*(Transform* parent)>;

    Engine();
    // Tears down what is left (without quit notifications) and stops being the current engine.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    // Counts engines made in this process: state cached per engine (the managers' single
    // instances) compares it to notice a new engine.
    uint64_t GetGeneration() const { return mGeneration; }

    // [SECTION] Scenes
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Loads the scene at the end of this frame (replacing the current one). False for a scene
    // that is not registered; nothing changes then.
    bool LoadScene(const std::string& name);
    // Builds the scene now, outside a frame: for start-up and tests.
    bool LoadSceneImmediately(const std::string& name);
    const std::string& GetActiveSceneName() const;
    std::function<void(const std::string& sceneName)> OnSceneLoaded;

    // [SECTION] Templates (prefabs) by resource path, as "Templates/DaisController".
    void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    bool HasTemplate(const std::string& path) const;
    // A new object built by the template's builder; creation callbacks run once it has returned.
    // nullptr for an unknown path or a failed build.
    SceneObject* Instantiate(const std::string& path, Transform* parent = nullptr);
    // Runs `build` with creation callbacks held until it returns (what scene and template builds
    // use; nests).
    void BuildBatch(const std::function<void()>& build);

    // [SECTION] Frames
    // Runs one frame of `unscaledSeconds`. Answers false once the quit sequence has run.
    bool Step(float unscaledSeconds);
    void RequestQuit();
    bool IsQuitRequested() const { return mQuitRequested; }
    // From the end of the quit notifications on: every object is being destroyed. New objects are
    // refused earlier, from the first quit notification on, so that nothing made while the app
    // quits (a manager looked up by a quit handler) misses its notification and outlives the rest.
    bool IsTearingDown() const { return mTearingDown; }
    bool IsRefusingNewObjects() const { return mQuitNotifying || mTearingDown; }
    void NotifyFocus(bool hasFocus);
    void NotifyPause(bool paused);
    TimeState& GetTime() { return mTime; }
    const TimeState& GetTime() const { return mTime; }

    // [SECTION] Finding
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& object : mObjects) {
            if (object->IsDestroyed() || (!includeInactive && !object->IsActiveInHierarchy())) continue;
            if (T* t = object->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& object : mObjects) {
            if (object->IsDestroyed() || (!includeInactive && !object->IsActiveInHierarchy())) continue;
            for (T* t : object->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    // An active object by name, or by a path from a root ("Canvas/Panel/Button").
    SceneObject* FindObject(const std::string& nameOrPath) const;
    size_t GetObjectCount() const { return mObjects.size(); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend struct NextFrame;
    friend struct WaitSeconds;
    friend struct WaitSecondsRealtime;
    friend struct WaitEndOfFrame;

    struct UpdateEntry {
        int order;
        uint64_t id;
        Component* component;  // alive while listed: entries go before their component does
    };
    struct RoutineEntry {
        std::weak_ptr<Component> owner;
        Routine::Handle handle;
    };

    // Called by SceneObject and Component.
    SceneObject* CreateObject(const std::string& name, Transform* parent);
    bool AttachComponent(SceneObject& object, std::shared_ptr<Component> component);
    void AskDestroy(SceneObject& object);
    void AskDestroy(Component& component);
    void Activate(SceneObject& object);    // object became active in hierarchy
    void Deactivate(SceneObject& object);  // object became inactive in hierarchy
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void AddRoutine(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);
    Scene* ActiveScene() const { return mActiveScene.get(); }
    Scene* KeptScene() const { return mKeptScene.get(); }

    void WakeComponent(Component& component);  // Awake + OnEnable if active
    void FlushBatch();
    void MergePendingComponents();
    void RunStarts();
    void RunUpdates(bool late);
    void RunRoutines(bool endOfFrame);
    bool StepRoutine(Routine::Handle handle, bool endOfFrame);  // true when finished
    void ProcessDestroys();
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void DoSceneLoad(const std::string& name);
    void RunQuitSequence();
    void DestroyEverything();

    template <class F>
    void Guard(Component& component, const char* callback, F&& f);

    std::unique_ptr<Scene> mActiveScene;
    std::unique_ptr<Scene> mKeptScene;
    std::map<std::string, SceneBuilder> mScenes;
    std::map<std::string, TemplateBuilder> mTemplates;
    std::string mPendingScene;
    bool mSceneLoadPending = false;

    std::vector<std::shared_ptr<SceneObject>> mObjects;  // creation order
    std::vector<UpdateEntry> mUpdateList;                 // sorted by (order, id)
    std::vector<UpdateEntry> mPendingUpdates;             // joined at the next frame start
    std::vector<Ref<Component>> mToStart;
    std::vector<Ref<Component>> mBatchWake;
    int mBatchDepth = 0;
    std::vector<RoutineEntry> mRoutines;
    std::vector<RoutineEntry> mNewRoutines;
    bool mInRoutinePass = false;
    std::vector<SceneObject*> mDestroyObjects;
    std::vector<Component*> mDestroyComponents;
    bool mDestroyedSomething = false;

    TimeState mTime;
    uint64_t mNextId = 1;
    uint64_t mGeneration = 0;
    bool mQuitRequested = false;
    bool mQuitNotifying = false;
    bool mTearingDown = false;
    bool mFinished = false;
};

}  // namespace kelv
