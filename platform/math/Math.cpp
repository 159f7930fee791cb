/*
 * Rotations, angles, interpolation and vector helpers as free functions with no shared state, so
 * they can be called in any order. The rotation builders take degrees, hand radians to glm and
 * return identity when a direction is too short to normalise. Angle wrapping rests on Repeat:
 * DeltaAngle and NormalizeAngle360 use it, and QuaternionToEuler sends its results through the
 * latter.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelv {

Quaternion EulerToQuaternion(const Vector3& degrees) {
    const Quaternion qx = glm::angleAxis(degrees.x * kDeg2Rad, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(degrees.y * kDeg2Rad, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(degrees.z * kDeg2Rad, Vector3(0, 0, 1));
    // The rightmost factor acts first. QuaternionToEuler takes apart exactly this order, so the
    // two must change together.
    return qy * qx * qz;
}

Vector3 QuaternionToEuler(const Quaternion& qin) {
    const Quaternion q = glm::normalize(qin);
    // Rotation matrix of qy * qx * qz; its (row 1, column 2) entry is -sin(pitch).
    const glm::mat3 m = glm::mat3_cast(q);
    // glm matrices are column-major: m[col][row].
    const float sinPitch = std::clamp(-m[2][1], -1.f, 1.f);
    // The clamp keeps rounding from pushing the input past 1, where asin gives NaN. Pitch comes
    // out in -90..90, so an original pitch of 100 reads back as 80 with yaw and roll turned by
    // 180.
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    // 0.9999 is a pitch of about 89.2 degrees; closer to vertical, both atan2 arguments shrink
    // towards zero and yaw and roll become noise.
    if (std::fabs(sinPitch) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into yaw.
        roll = 0.f;
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    return Vector3(NormalizeAngle360(pitch * kRad2Deg), NormalizeAngle360(yaw * kRad2Deg),
                   NormalizeAngle360(roll * kRad2Deg));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float len = glm::length(forward);
    // The negated test also catches a NaN length.
    if (!(len > 1e-6f) || !std::isfinite(len)) return Quaternion(1, 0, 0, 0);
    const Vector3 z = forward / len;
    Vector3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward parallel to up: any perpendicular serves; prefer the one that keeps +z/−z sensible.
        const Vector3 alt = std::fabs(z.z) < 0.9f ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
        x = glm::cross(alt, z);
        // The flip gives straight up and straight down the same x axis, (-1, 0, 0), under the
        // default up.
        if (z.y < 0.f) x = -x;
    }
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    glm::mat3 m;
    m[0] = x;
    m[1] = y;
    m[2] = z;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float len = glm::length(axis);
    if (!(len > 1e-9f)) return Quaternion(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = Normalized(from), t = Normalized(to);
    if (glm::length(f) == 0.f || glm::length(t) == 0.f) return Quaternion(1, 0, 0, 0);
    const float d = std::clamp(glm::dot(f, t), -1.f, 1.f);
    if (d > 0.999999f) return Quaternion(1, 0, 0, 0);
    // Opposite directions have no usable cross product, so a perpendicular axis is picked: from x,
    // or from y when f itself lies along x.
    if (d < -0.999999f) {
        Vector3 axis = glm::cross(Vector3(1, 0, 0), f);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vector3(0, 1, 0), f);
        return glm::angleAxis(3.14159265358979f, glm::normalize(axis));
    }
    return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(f, t)));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the dot is the cosine of half the
    // angle, hence the doubling below.
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
    return d > 0.999999f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

float Repeat(float t, float length) {
    if (!(length > 0.f)) return 0.f;
    float r = t - std::floor(t / length) * length;
    // A tiny negative t can round up to length itself. Ordinary case: Repeat(-30, 360) is -30 +
    // 360 = 330.
    if (r >= length || r < 0.f) r = 0.f;
    return r;
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    // Exactly 180 stays positive.
    if (d > 180.f) d -= 360.f;
    return d;
}

float NormalizeAngle360(float degrees) {
    float r = Repeat(degrees, 360.f);
    // Snaps rounding noise just below a full turn to 0, so -0.00005 does not read as 359.99995.
    if (r >= 359.9999f && r < 360.f && std::fabs(r - 360.f) < 1e-4f) r = 0.f;
    return r;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
bool Approximately(float a, float b) {
    // The tolerance is relative, about 0.001 near 1000; the tiny floor lets 0 equal 0 under the
    // strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-45f * 8.f);
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
float Magnitude(const Vector3& v) { return glm::length(v); }
Vector3 Normalized(const Vector3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.f);
}
Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float len = glm::length(v);
    // The second test prevents a division by zero when maxLength is negative.
    return len > maxLength && len > 0.f ? v * (maxLength / len) : v;
}

std::string ToString(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

std::string ToString(const Quaternion& q) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
    return buf;
}

}  // namespace kelv
