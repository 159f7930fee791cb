#pragma once
// The single-instance base of the app's managers. A manager is found in the loaded scenes or
// created the first time somebody reads Instance(), and lives for the whole run across scene
// loads. Once the app's quit notification has run, Instance() answers nothing: callers treat that
// as "not available" and skip their work.

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

#include <mutex>

namespace kelv {

template <class T>
class Singleton : public Component {
public:
    // The one instance of T, or nullptr once the app is quitting (or there is no engine).
    static T* Instance() {
        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        State& s = GetState();
        std::lock_guard lock(s.lock);
        if (s.generation != engine->GetGeneration()) {
            // A new engine (a new run, or a new test): nothing of the old one carries over.
            s.generation = engine->GetGeneration();
            s.instance.Reset();
            s.applicationIsQuitting = false;
        }
        const std::string typeName = TypeNameOf<T>();
        if (s.applicationIsQuitting || engine->IsTearingDown()) {
            Log::Warning("[Singleton] Instance '" + typeName +
                         "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        if (T* cached = s.instance.Get()) return cached;

        const std::vector<T*> found = engine->FindObjectsOfType<T>();
        if (found.size() > 1) {
            Log::Error(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                "Reopenning the scene might fix it.");
            s.instance = found.front()->template GetRef<T>();
        } else if (found.empty()) {
            SceneObject* object = SceneObject::Create("(singleton) " + typeName);
            if (!object) return nullptr;
            object->KeepAcrossSceneLoads();
            T* created = object->AddComponent<T>();
            if (!created) return nullptr;
            s.instance = created->template GetRef<T>();
            Log::Info("[Singleton] An instance of " + typeName + " is needed in the scene, so '" + object->GetName() +
                      "' was created and kept across scene loads.");
        } else {
            s.instance = found.front()->template GetRef<T>();
            Log::Info("[Singleton] Using instance already created: " + found.front()->GetName());
        }
        return s.instance.Get();
    }

    // Whether Instance() would answer nothing because the app is quitting.
    static bool IsApplicationQuitting() {
        Engine* engine = Engine::Current();
        State& s = GetState();
        std::lock_guard lock(s.lock);
        return !engine || engine->IsTearingDown() ||
               (s.generation == engine->GetGeneration() && s.applicationIsQuitting);
    }

    // Called once by the manager's start-up step after the instance exists.
    virtual void CompleteInitialization() {}

protected:
    // The quit handler: from now on Instance() answers nothing. A manager that overrides it without
    // calling it keeps its flag down (the preferences and the media list do).
    void OnApplicationQuit() override { MarkQuitting(); }

    static void MarkQuitting() {
        State& s = GetState();
        std::lock_guard lock(s.lock);
        if (Engine* engine = Engine::Current()) s.generation = engine->GetGeneration();
        s.applicationIsQuitting = true;
    }

private:
    struct State {
        std::recursive_mutex lock;
        Ref<T> instance;
        bool applicationIsQuitting = false;
        uint64_t generation = 0;
    };
    static State& GetState() {
        static State state;
        return state;
    }
};

}  // namespace kelv
