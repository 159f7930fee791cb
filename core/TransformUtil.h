#pragma once
// Small edits of a transform's pose that keep the parts not named. A missing transform is ignored.

namespace kelv {

class Transform;

class TransformUtil {
public:
    TransformUtil() = delete;

    // Local position zero, local rotation identity, local scale one.
    static void ResetAllValues(Transform* transform);

    // One coordinate of the local position; the other two stay.
    static void SetLocalX(Transform* transform, float value);
    static void SetLocalY(Transform* transform, float value);
    static void SetLocalZ(Transform* transform, float value);

    // One coordinate of the world position; the other two stay.
    static void SetX(Transform* transform, float value);
    static void SetY(Transform* transform, float value);
    static void SetZ(Transform* transform, float value);
};

}  // namespace kelv
