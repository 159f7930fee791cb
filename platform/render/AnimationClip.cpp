/*
 * Checks keyframe curves on the way in and interpolates them on the way out to pose a tree of
 * transforms. AddCurve is the gate: a malformed curve is refused whole, so sampling can search and
 * divide without repeating the checks. It also keeps the clip's length at the latest key time, and
 * SampleAnimation clamps the requested time to that length before it walks the curves.
 */
#include "platform/render/AnimationClip.h"

#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
    const float length = glm::length(q);  // overflows to infinity for huge components
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           std::isfinite(length) && length > 1e-6f;
}

template <class T>
bool Valid(const Keyframes<T>& k) {
    if (k.times.size() != k.values.size() || k.times.size() > AnimationClip::kMaxKeysPerChannel) return false;
    for (size_t i = 0; i < k.times.size(); ++i) {
        if (!std::isfinite(k.times[i]) || k.times[i] < 0.f) return false;
        // Strictly increasing times keep the divisor in Sample above zero; two keys at 1.0 would
        // make it 0.
        if (i > 0 && !(k.times[i] > k.times[i - 1])) return false;
        if (!Finite(k.values[i])) return false;
    }
    return true;
}

template <class T>
float LastTime(const Keyframes<T>& k) {
    return k.times.empty() ? 0.f : k.times.back();
}

Vector3 Blend(const Vector3& a, const Vector3& b, float f) { return a + (b - a) * f; }
Quaternion Blend(const Quaternion& a, const Quaternion& b, float f) {
    // glm::slerp takes the shorter arc itself.
    return glm::normalize(glm::slerp(a, b, f));
}

template <class T>
T Sample(const Keyframes<T>& k, float t) {
    // An empty channel has no front(), so callers test Empty() first. Handling both ends here
    // leaves the search below a key on either side of t.
    if (t <= k.times.front()) return k.values.front();
    if (t >= k.times.back()) return k.values.back();
    const auto it = std::upper_bound(k.times.begin(), k.times.end(), t);
    const size_t i = static_cast<size_t>(it - k.times.begin());  // 1..size-1
    if (k.interpolation == KeyInterpolation::Step) return k.values[i - 1];
    // With keys at 1 s and 3 s, t = 1.5 gives i = 1 and f = 0.25, a quarter of the way to the
    // second value.
    const float f = (t - k.times[i - 1]) / (k.times[i] - k.times[i - 1]);
    return Blend(k.values[i - 1], k.values[i], f);
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name) {
    return std::shared_ptr<AnimationClip>(new AnimationClip(std::move(name)));
}

void AnimationClip::SetFrameRate(float fps) {
    if (std::isfinite(fps) && fps > 0.f) mFrameRate = fps;
}

bool AnimationClip::AddCurve(TransformCurve curve) {
    if (mCurves.size() >= kMaxCurves) return false;
    if (!Valid(curve.position) || !Valid(curve.rotation) || !Valid(curve.scale)) return false;
    // Valid accepts lengths down to 1e-6, so rotations are brought to unit length before they are
    // stored.
    for (Quaternion& q : curve.rotation.values) q = glm::normalize(q);
    mLength = std::max({mLength, LastTime(curve.position), LastTime(curve.rotation), LastTime(curve.scale)});
    mCurves.push_back(std::move(curve));
    return true;
}

void AnimationClip::SampleAnimation(SceneObject& root, float time) const {
    // std::clamp would let a NaN through, so a time that is not finite poses the start.
    const float t = std::isfinite(time) ? std::clamp(time, 0.f, mLength) : 0.f;
    Transform& rootTransform = root.GetTransform();
    for (const TransformCurve& curve : mCurves) {
        Transform* target = curve.path.empty() ? &rootTransform : rootTransform.Find(curve.path);
        if (!target) continue;  // the model lacks that object: the rest still poses
        if (!curve.position.Empty()) target->SetLocalPosition(Sample(curve.position, t));
        if (!curve.rotation.Empty()) target->SetLocalRotation(Sample(curve.rotation, t));
        if (!curve.scale.Empty()) target->SetLocalScale(Sample(curve.scale, t));
    }
}

}  // namespace kelv
