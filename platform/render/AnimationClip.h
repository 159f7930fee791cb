#pragma once
// An animation clip: named curves of sampled transform values, one curve per animated object of a
// model, addressed by its path of names below the model's root ("" is the root itself,
// "Hips/Spine" a grandchild). Sampling a clip at a time writes the local position, rotation and
// scale of every object it animates; objects and channels it does not name are left alone.

#include "platform/math/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class SceneObject;

// What a state does past the end of its clip. The values are the ones stored clips use.
enum class WrapMode {
    Default = 0,  // the clip's own mode (Once when the clip's is Default too)
    Once = 1,     // stop at the end
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,  // hold the last pose and keep playing
};

enum class KeyInterpolation { Linear = 0, Step };

// Times in seconds, strictly increasing, one value per time.
template <class T>
struct Keyframes {
    std::vector<float> times;
    std::vector<T> values;
    KeyInterpolation interpolation = KeyInterpolation::Linear;

    bool Empty() const { return times.empty(); }
};

struct TransformCurve {
    std::string path;
    Keyframes<Vector3> position;     // local position
    Keyframes<Quaternion> rotation;  // local rotation (interpolated along the shorter arc)
    Keyframes<Vector3> scale;        // local scale
};

class AnimationClip {
public:
    static constexpr size_t kMaxCurves = 4096;
    static constexpr size_t kMaxKeysPerChannel = size_t{1} << 20;

    static std::shared_ptr<AnimationClip> Create(std::string name);
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    // The last key time of any curve (0 for a clip without keys).
    float GetLength() const { return mLength; }
    float GetFrameRate() const { return mFrameRate; }
    void SetFrameRate(float fps);  // values that are not positive numbers are ignored
    WrapMode GetWrapMode() const { return mWrapMode; }
    void SetWrapMode(WrapMode mode) { mWrapMode = mode; }
    // Clips played by the Animation component are marked legacy; kept for callers that ask.
    bool IsLegacy() const { return mLegacy; }
    void SetLegacy(bool legacy) { mLegacy = legacy; }

    // Refused (false, nothing added) when a channel's times and values differ in count, times are
    // not finite and strictly increasing, a value is not finite, or the limits would be passed.
    bool AddCurve(TransformCurve curve);
    const std::vector<TransformCurve>& GetCurves() const { return mCurves; }

    // Poses the objects below `root` as they are at `time` (clamped into 0..length).
    void SampleAnimation(SceneObject& root, float time) const;

private:
    explicit AnimationClip(std::string name) : mName(std::move(name)) {}

    std::string mName;
    std::vector<TransformCurve> mCurves;
    float mLength = 0.f;
    float mFrameRate = 30.f;
    WrapMode mWrapMode = WrapMode::Default;
    bool mLegacy = false;
};

}  // namespace kelv
