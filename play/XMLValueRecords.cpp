/*
 * Copies math vectors into the document records component by component. Only the integer record
 * changes the values, through a rounding helper that gives a valid int32 for any float.
 */
#include "play/XMLValueRecords.h"

#include <cmath>
#include <limits>

namespace kelv {

namespace {

int32_t RoundHalfToEven(float v) {
    // NaN fails both range tests below and would reach the cast.
    if (std::isnan(v)) return 0;
    // nearbyint rounds in the current mode, which the app never changes from to-nearest-even.
    double r = std::nearbyint(static_cast<double>(v));
    // Casting an out-of-range double is undefined, so the limits come first: 3e9 gives 2147483647.
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

}  // namespace

void XMLVector2f::FromVector2(const Vector2& v) {
    mX = v.x;
    mY = v.y;
}

void XMLVector2i::FromVector2(const Vector2& v) {
    mX = RoundHalfToEven(v.x);
    mY = RoundHalfToEven(v.y);
}

void XMLVector3f::FromVector3(const Vector3& v) {
    mX = v.x;
    mY = v.y;
    mZ = v.z;
}

void XMLVector4f::FromVector4(const Vector4& v) {
    mX = v.x;
    mY = v.y;
    mZ = v.z;
    mW = v.w;
}

}  // namespace kelv
