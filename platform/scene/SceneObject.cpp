/*
 * Implements the object tree and the operations components and transforms offer on it. The tree
 * lives in the transforms: each holds its parent object and an ordered list of child objects, and
 * world position, rotation and scale are worked out from local values up the parent chain on each
 * call, with nothing cached. Creation, destruction, activation and routines are passed to
 * Engine::Current(), and without an engine those requests are dropped. Where a flag or parent
 * changes, the new state is stored first and the engine told afterwards, so its callbacks see the
 * finished change.
 */
#include "platform/scene/SceneObject.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>

namespace kelv {

// Drops the namespaces but keeps template arguments whole. The search for "::" runs backwards from
// the first '<', so "kelv::Pool<kelv::Item>" is cut at index 4 and gives "Pool<kelv::Item>". If
// demangling fails, the raw type name is used instead.
std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is released here, after the copy into
    // name; free accepts the null of a failed call.
    std::free(demangled);
    const size_t templateStart = name.find('<');
    const size_t cut = name.rfind("::", templateStart == std::string::npos ? std::string::npos : templateStart);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}

// ---------------------------------------------------------------------------------------------
// Component

Component::Component() = default;
Component::~Component() = default;

// Needs an owner: mOwner is followed without a check, so call this only on an attached component.
Transform& Component::GetTransform() const { return mOwner->GetTransform(); }
const std::string& Component::GetName() const { return mOwner->GetName(); }

// Before the component has an owner, or once it is destroyed, only the flag changes and the engine
// is not told.
void Component::SetEnabled(bool enabled) {
    if (enabled == mEnabled) return;
    mEnabled = enabled;
    Engine* engine = Engine::Current();
    if (!engine || !mOwner || IsDestroyed()) return;
    if (enabled) {
        engine->EnableComponent(*this);
    } else {
        engine->DisableComponent(*this);
    }
}

bool Component::IsActiveAndEnabled() const { return mEnabled && mOwner && mOwner->IsActiveInHierarchy(); }

void Component::Destroy() {
    if (Engine* engine = Engine::Current()) engine->AskDestroy(*this);
}

// The routine has already run up to its first co_await when it arrives here, so refusing it only
// stops the rest. On refusal the by-value parameter destroys the coroutine frame, and the warning
// is skipped if nothing was left to run. Only the object's active state counts: a disabled
// component can still start routines.
void Component::StartRoutine(Routine routine) {
    Engine* engine = Engine::Current();
    if (!engine || IsDestroyed() || !mOwner || !mOwner->IsActiveInHierarchy()) {
        if (!routine.Done()) {
            Log::Warning(Format("{0}: routine not started, the object is inactive or being destroyed",
                                GetTypeName()));
        }
        return;
    }
    engine->AddRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (Engine* engine = Engine::Current()) engine->StopRoutines(*this);
}

// ---------------------------------------------------------------------------------------------
// Transform

Transform* Transform::GetParent() const { return mParent ? &mParent->GetTransform() : nullptr; }

Transform* Transform::GetChild(size_t index) const {
    return index < mChildren.size() ? &mChildren[index]->GetTransform() : nullptr;
}

// Takes one path segment per pass and looks among direct children only: "Panel/Button" finds
// "Panel", then searches its children from offset 6. Inactive children match too. The first live
// match in sibling order is final, with no return to a later sibling of the same name if the rest
// of the path fails.
Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (SceneObject* child : current->mChildren) {
            if (!child->IsDestroyed() && child->GetName() == part) {
                next = &child->GetTransform();
                break;
            }
        }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (!mParent) return 0;
    const auto& siblings = mParent->GetTransform().mChildren;
    auto it = std::find(siblings.begin(), siblings.end(), &mOwner);
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

// The index counts positions after the object has been taken out: moving A to 1 in [A, B, C]
// leaves [B, C], then gives [B, A, C]. Out-of-range values are clamped to the first or last place.
void Transform::SetSiblingIndex(int index) {
    if (!mParent) return;
    auto& siblings = mParent->GetTransform().mChildren;
    auto it = std::find(siblings.begin(), siblings.end(), &mOwner);
    if (it == siblings.end()) return;
    siblings.erase(it);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, &mOwner);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// A transform counts as its own child here, which SetParent relies on to refuse itself as parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->GetParent()) {
        if (t == other) return true;
    }
    return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* newParent = parent ? &parent->GetSceneObject() : nullptr;
    if (newParent == mParent) return true;
    // A cycle would make every walk up the parent chain endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Error(Format("Transform.SetParent: [{0}] cannot become a child of itself or of its own child",
                          mOwner.GetName()));
        return false;
    }
    // These are all derived from the current parent chain, so they must be read before mParent
    // changes.
    const bool wasActive = mOwner.IsActiveInHierarchy();
    const Vector3 worldPosition = GetPosition();
    const Quaternion worldRotation = GetRotation();
    const Vector3 worldScale = GetLossyScale();
    Scene* scene = mOwner.GetScene();

    if (mParent) {
        auto& siblings = mParent->GetTransform().mChildren;
        std::erase(siblings, &mOwner);
    }
    mParent = newParent;
    if (mParent) {
        mParent->GetTransform().mChildren.push_back(&mOwner);
    } else {
        // The scene is read from the root object, so an object that becomes a root must take over
        // the scene of the tree it left.
        mOwner.mScene = scene;
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = mParent ? mParent->GetTransform().GetLossyScale() : Vector3(1.f);
        for (int i = 0; i < 3; ++i) {
            // Per axis, a world scale of 6 under a parent scale of 2 becomes a local 3. A parent
            // scale of 0 cannot be divided out, so the world value is stored as it is.
            mLocalScale[i] = parentScale[i] != 0.f ? worldScale[i] / parentScale[i] : worldScale[i];
        }
    }
    const bool isActive = mOwner.IsActiveInHierarchy();
    if (Engine* engine = Engine::Current(); engine && wasActive != isActive) {
        if (isActive) {
            engine->Activate(mOwner);
        } else {
            engine->Deactivate(mOwner);
        }
    }
    return true;
}

Matrix4 Transform::LocalMatrix() const {
    Matrix4 m = glm::mat4_cast(mLocalRotation);
    // Scaling the rotation's columns applies scale before rotation; the translation column comes
    // last and is not scaled.
    m[0] *= mLocalScale.x;
    m[1] *= mLocalScale.y;
    m[2] *= mLocalScale.z;
    m[3] = Vector4(mLocalPosition, 1.f);
    return m;
}

Matrix4 Transform::GetLocalToWorldMatrix() const {
    return mParent ? mParent->GetTransform().GetLocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

Matrix4 Transform::GetWorldToLocalMatrix() const { return glm::inverse(GetLocalToWorldMatrix()); }

Vector3 Transform::GetPosition() const {
    return mParent ? mParent->GetTransform().TransformPoint(mLocalPosition) : mLocalPosition;
}

void Transform::SetPosition(const Vector3& p) {
    mLocalPosition = mParent ? mParent->GetTransform().InverseTransformPoint(p) : p;
}

Quaternion Transform::GetRotation() const {
    // Normalizing keeps rounding errors from building up along a deep chain.
    return mParent ? glm::normalize(mParent->GetTransform().GetRotation() * mLocalRotation) : mLocalRotation;
}

void Transform::SetRotation(const Quaternion& q) {
    mLocalRotation = glm::normalize(mParent ? glm::inverse(mParent->GetTransform().GetRotation()) * q : q);
}

// A per-axis product that ignores rotation, so it is only approximate when a rotated child sits
// under an unevenly scaled parent.
Vector3 Transform::GetLossyScale() const {
    return mParent ? mParent->GetTransform().GetLossyScale() * mLocalScale : mLocalScale;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    const Vector3 direction = worldTarget - GetPosition();
    // With the target practically at this position there is no direction to face, so the rotation
    // is kept.
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(LookRotation(direction, worldUp));
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    // In Self space the delta is rotated but not scaled, so its length stays in world units.
    SetPosition(GetPosition() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion q = EulerToQuaternion(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        SetLocalRotation(mLocalRotation * q);
    } else {
        SetRotation(q * GetRotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = AngleAxis(degrees, axis);
    // Rotates the offset from the point: at (3,0,0), 180 degrees about the y axis through (1,0,0)
    // turns the offset (2,0,0) into (-2,0,0), giving (-1,0,0).
    SetPosition(point + q * (GetPosition() - point));
    SetRotation(q * GetRotation());
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(GetLocalToWorldMatrix() * Vector4(p, 1.f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(GetWorldToLocalMatrix() * Vector4(p, 1.f));
}

// Directions use rotation only and keep their length, whereas TransformVector also applies scale;
// neither is moved by position.
Vector3 Transform::TransformDirection(const Vector3& d) const { return GetRotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(GetRotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return glm::mat3(GetLocalToWorldMatrix()) * v; }

// ---------------------------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(std::string name) : mName(std::move(name)) {}
SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(const std::string& name, Transform* parent) {
    Engine* engine = Engine::Current();
    return engine ? engine->CreateObject(name, parent) : nullptr;
}

void SceneObject::Destroy(SceneObject* object) {
    if (Engine* engine = Engine::Current(); engine && object) engine->AskDestroy(*object);
}

void SceneObject::Destroy(Component* component) {
    if (Engine* engine = Engine::Current(); engine && component) engine->AskDestroy(*component);
}

// Only the root's mScene is consulted; a child's own value plays no part while it has a parent.
Scene* SceneObject::GetScene() const {
    const SceneObject* root = this;
    while (root->mTransform.mParent) root = root->mTransform.mParent;
    return root->mScene;
}

bool SceneObject::IsActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->mTransform.mParent) {
        if (!o->mActiveSelf) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == mActiveSelf) return;
    const bool was = IsActiveInHierarchy();
    mActiveSelf = active;
    const bool now = IsActiveInHierarchy();
    Engine* engine = Engine::Current();
    // Under an inactive parent the flag changes but the effective state does not, so the engine is
    // told nothing; the stored flag takes effect when the parent becomes active.
    if (!engine || IsDestroyed() || was == now) return;
    if (now) {
        engine->Activate(*this);
    } else {
        engine->Deactivate(*this);
    }
}

// Marks the root, so calling this on a child keeps its whole tree.
void SceneObject::KeepAcrossSceneLoads() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    SceneObject* root = this;
    while (root->mTransform.mParent) root = root->mTransform.mParent;
    root->mScene = engine->KeptScene();
}

bool SceneObject::IsKeptAcrossSceneLoads() const {
    Engine* engine = Engine::Current();
    return engine && GetScene() == engine->KeptScene();
}

bool SceneObject::Attach(std::shared_ptr<Component> component) {
    Engine* engine = Engine::Current();
    if (!engine || IsDestroyed()) return false;
    return engine->AttachComponent(*this, std::move(component));
}

}  // namespace kelv
