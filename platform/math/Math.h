#pragma once
// Vectors, quaternions, colours and Euler angles, on glm, in the app's conventions of space:
// left-handed, y up; a positive yaw (about y) turns +z toward +x; a positive pitch (about x) looks
// down; Euler angles are composed roll (z), then pitch (x), then yaw (y), and read back in [0, 360).
// The numbers of these rotations are glm's own; the handedness only shows in the projection.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace kelv {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm order: w, x, y, z
using Matrix4 = glm::mat4;

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

namespace Vec3 {
inline constexpr Vector3 Zero{0.f, 0.f, 0.f};
inline constexpr Vector3 One{1.f, 1.f, 1.f};
inline constexpr Vector3 Up{0.f, 1.f, 0.f};
inline constexpr Vector3 Down{0.f, -1.f, 0.f};
inline constexpr Vector3 Forward{0.f, 0.f, 1.f};
inline constexpr Vector3 Back{0.f, 0.f, -1.f};
inline constexpr Vector3 Right{1.f, 0.f, 0.f};
inline constexpr Vector3 Left{-1.f, 0.f, 0.f};
}  // namespace Vec3

// An RGBA colour with channels in 0..1.
struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return Color(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
    }
    bool operator==(const Color&) const = default;
};

namespace Colors {
inline constexpr Color White{1.f, 1.f, 1.f, 1.f};
inline constexpr Color Black{0.f, 0.f, 0.f, 1.f};
inline constexpr Color Clear{0.f, 0.f, 0.f, 0.f};
inline constexpr Color Red{1.f, 0.f, 0.f, 1.f};
inline constexpr Color Green{0.f, 1.f, 0.f, 1.f};
inline constexpr Color Blue{0.f, 0.f, 1.f, 1.f};
inline constexpr Color Yellow{1.f, 0.92156863f, 0.015686275f, 1.f};
inline constexpr Color Gray{0.5f, 0.5f, 0.5f, 1.f};
}  // namespace Colors

// Rotation from Euler degrees: roll about z first, then pitch about x, then yaw about y.
Quaternion EulerToQuaternion(const Vector3& degrees);
// The Euler degrees of a rotation, each in [0, 360).
Vector3 QuaternionToEuler(const Quaternion& q);
// A rotation whose forward (+z) points along `forward` and whose up is as near `up` as it can be.
// Stays finite when `forward` is parallel to `up` (another up is chosen) and gives identity for a
// zero forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::Up);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// The smallest rotation taking direction `from` to direction `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees

float Repeat(float t, float length);            // t wrapped into [0, length)
float DeltaAngle(float current, float target);  // shortest signed difference, degrees
float NormalizeAngle360(float degrees);         // into [0, 360)
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
bool Approximately(float a, float b);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
float Distance(const Vector3& a, const Vector3& b);
float Magnitude(const Vector3& v);
Vector3 Normalized(const Vector3& v);  // zero stays zero
Vector3 ClampMagnitude(const Vector3& v, float maxLength);

std::string ToString(const Vector3& v);
std::string ToString(const Quaternion& q);

}  // namespace kelv
