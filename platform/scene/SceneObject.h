#pragma once
// Scene objects, their transforms and their components: the engine model every app component
// relies on.
//
// [SECTION] Life cycle of a component — the order every component may rely on:
//   1. Awake: once, synchronously inside AddComponent when the object is active in the hierarchy,
//      otherwise when the object first becomes active. Inside a scene build or a template
//      instantiation, creation callbacks wait until the builder has returned (its fields are wired
//      by then), and run in creation order.
//   2. OnEnable: after Awake, and whenever the component or its object is enabled again.
//   3. Start: once, at the start of the update phase of the next frame in which it is enabled and
//      active, before its first Update.
//   4. Update: every frame, in order of ExecutionOrder() and then creation order.
//   5. Routines: resumed after every Update of the frame.
//   6. LateUpdate: after every Update and routine step of the frame, same order.
//   7. End-of-frame routines.
//   8. OnDisable: when the component or its object is disabled, and before OnDestroy.
//   9. OnDestroy: at the end of the frame in which Destroy was asked (destruction is always
//      deferred); a component asked to be destroyed gets no Update, LateUpdate or routine step
//      after the ask, and no callback at all after OnDestroy.
//   Also OnApplicationFocus, OnApplicationPause and OnApplicationQuit reach every live component.
// Every callback runs inside one guard: an exception is logged with the component's type and the
// callback's name, and the frame goes on.

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace kelv {

class Engine;
class SceneObject;
class Transform;
class Scene;

// The name of a type without its namespaces ("EventManager").
std::string ShortTypeName(const std::type_info& type);
template <class T>
std::string TypeNameOf() {
    return ShortTypeName(typeid(T));
}

// ============================================================================================
// [SECTION] Component
// ============================================================================================
class Component : public std::enable_shared_from_this<Component> {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The owning object: valid for the component's whole life.
    SceneObject& GetSceneObject() const { return *mOwner; }
    Transform& GetTransform() const;
    const std::string& GetName() const;

    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // True once Destroy was asked (the component still exists until the end of the frame).
    bool IsDestroyed() const { return mDestroyAsked || mDestroyed; }
    uint64_t GetCreationId() const { return mCreationId; }
    std::string GetTypeName() const { return ShortTypeName(typeid(*this)); }

    // Deferred to the end of the frame.
    void Destroy();

    template <class T>
    T* GetComponent() const;

    // A weak reference to this component, typed.
    template <class T>
    Ref<T> GetRef() {
        return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

    // Starts a routine owned by this component. Refused (the routine is dropped) when the object
    // is not active or the component is being destroyed.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Lower numbers update first. Components of one type share a number.
    virtual int ExecutionOrder() const { return 0; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* mOwner = nullptr;
    uint64_t mCreationId = 0;
    int mOrder = 0;
    bool mEnabled = true;
    bool mAwoken = false;
    bool mEnableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool mStarted = false;
    bool mDestroyAsked = false;
    bool mDestroyed = false;
};

// ============================================================================================
// [SECTION] Transform
// ============================================================================================
enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : mOwner(owner) {}

    SceneObject& GetSceneObject() const { return mOwner; }

    // Hierarchy. SetParent(nullptr) makes the object a root of its scene. With worldPositionStays
    // the world pose is kept and the local pose recomputed. Refuses a parent that is the object
    // itself or one of its descendants.
    Transform* GetParent() const;
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    size_t GetChildCount() const { return mChildren.size(); }
    Transform* GetChild(size_t index) const;
    // A direct child by name, or a path of names joined by '/'.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform* other) const;  // true for itself too

    // Local pose.
    const Vector3& GetLocalPosition() const { return mLocalPosition; }
    void SetLocalPosition(const Vector3& p) { mLocalPosition = p; }
    const Quaternion& GetLocalRotation() const { return mLocalRotation; }
    void SetLocalRotation(const Quaternion& q) { mLocalRotation = glm::normalize(q); }
    const Vector3& GetLocalScale() const { return mLocalScale; }
    void SetLocalScale(const Vector3& s) { mLocalScale = s; }
    Vector3 GetLocalEulerAngles() const { return QuaternionToEuler(mLocalRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { mLocalRotation = EulerToQuaternion(degrees); }

    // World pose.
    Vector3 GetPosition() const;
    void SetPosition(const Vector3& p);
    Quaternion GetRotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 GetEulerAngles() const { return QuaternionToEuler(GetRotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
    Vector3 GetLossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 GetForward() const { return GetRotation() * Vec3::Forward; }
    Vector3 GetRight() const { return GetRotation() * Vec3::Right; }
    Vector3 GetUp() const { return GetRotation() * Vec3::Up; }

    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vec3::Up);
    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);

    Matrix4 GetLocalToWorldMatrix() const;
    Matrix4 GetWorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;  // rotation only
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;  // rotation and scale

private:
    friend class SceneObject;
    friend class Engine;
    Matrix4 LocalMatrix() const;

    SceneObject& mOwner;
    SceneObject* mParent = nullptr;
    std::vector<SceneObject*> mChildren;
    Vector3 mLocalPosition{0.f};
    Quaternion mLocalRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 mLocalScale{1.f};
};

// ============================================================================================
// [SECTION] SceneObject
// ============================================================================================
class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    // Creates an object in the active scene (or under `parent`). Answers nullptr from the engine's
    // first quit notification on, or when there is no engine.
    static SceneObject* Create(const std::string& name, Transform* parent = nullptr);
    // Deferred to the end of the frame; takes the object's children with it.
    static void Destroy(SceneObject* object);
    static void Destroy(Component* component);

    explicit SceneObject(std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    Transform& GetTransform() { return mTransform; }
    const Transform& GetTransform() const { return mTransform; }
    Scene* GetScene() const;
    uint64_t GetCreationId() const { return mCreationId; }

    bool IsActiveSelf() const { return mActiveSelf; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool active);

    // Keeps a root object (and its children) alive across scene loads.
    void KeepAcrossSceneLoads();
    bool IsKeptAcrossSceneLoads() const;

    void Destroy() { Destroy(this); }
    bool IsDestroyed() const { return mDestroyAsked || mDestroyed; }

    // Adds a component; see the life cycle above. Answers nullptr when the object is being
    // destroyed or the engine tears down.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        return Attach(std::move(component)) ? raw : nullptr;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : mComponents) {
            if (c->mDestroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : mComponents) {
            if (c->mDestroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : mTransform.mChildren) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->mTransform.mParent) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& GetAllComponents() const { return mComponents; }

    Ref<SceneObject> GetRef() { return Ref<SceneObject>(shared_from_this()); }

private:
    friend class Engine;
    friend class Component;
    friend class Transform;

    bool Attach(std::shared_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !IsActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (SceneObject* child : mTransform.mChildren) child->CollectInChildren<T>(out, includeInactive);
    }

    std::string mName;
    Transform mTransform{*this};
    std::vector<std::shared_ptr<Component>> mComponents;
    Scene* mScene = nullptr;  // for roots; children take their root's
    uint64_t mCreationId = 0;
    bool mActiveSelf = true;
    bool mDestroyAsked = false;
    bool mDestroyed = false;
};

template <class T>
T* Component::GetComponent() const {
    return mOwner ? mOwner->GetComponent<T>() : nullptr;
}

}  // namespace kelv
