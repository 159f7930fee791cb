/*
 * Compares numbers held as text and does small per-component and rotation arithmetic on vectors.
 * The text comparisons first turn each side into a number through VString, with a fixed smallest
 * value for a side that does not parse, so they need no error result. The other functions work on
 * their arguments alone.
 */
#include "core/VMath.h"

#include "core/VString.h"

#include <cmath>

namespace kelv {

namespace {

int ParseIntOrSmallest(std::string_view text) {
    int value = VMath::UnparsableInt;
    return VString::TryParseInt32(text, value) ? value : VMath::UnparsableInt;
}

float ParseFloatOrSmallest(std::string_view text) {
    float value = VMath::UnparsableFloat;
    return VString::TryParseFloat(text, value) ? value : VMath::UnparsableFloat;
}

}  // namespace

bool VMath::CompareInts(std::string_view lhsText, std::string_view rhsText, ComparisonEnum comparison) {
    // Two unparsable sides are equal here: "" against "abc" is false for GreaterThan but true for
    // GreaterThanOrEqualTo.
    const int lhs = ParseIntOrSmallest(lhsText);
    const int rhs = ParseIntOrSmallest(rhsText);
    switch (comparison) {
        case ComparisonEnum::GreaterThan:
            return lhs > rhs;
        case ComparisonEnum::GreaterThanOrEqualTo:
            return lhs >= rhs;
        case ComparisonEnum::LessThan:
            return lhs < rhs;
        case ComparisonEnum::LessThanOrEqualTo:
            return lhs <= rhs;
    }
    return false;
}

bool VMath::IsFloatGreaterThan(std::string_view lhsText, std::string_view rhsText) {
    const float lhs = ParseFloatOrSmallest(lhsText);
    const float rhs = ParseFloatOrSmallest(rhsText);
    return lhs > rhs && !IsEpsilon(lhs - rhs);
}

bool VMath::IsEpsilon(float value) { return -Epsilon < value && value < Epsilon; }

bool VMath::IsApproximately(float value1, float value2, float tolerance) {
    // With a tolerance of 0 even equal values fail, since both limits are strict.
    return value2 - tolerance < value1 && value1 < value2 + tolerance;
}

Vector3 VMath::ComponentDivision(const Vector3& dividend, const Vector3& divisor) {
    Vector3 result;
    for (int i = 0; i < 3; ++i) {
        // (6, 5, 8) by (2, 0, 4) gives (3, 0, 2); the test keeps the infinity or NaN of a zero
        // divisor out of the result.
        result[i] = IsEpsilon(divisor[i]) ? 0.0f : dividend[i] / divisor[i];
    }
    return result;
}

Vector3 VMath::ComponentMultiplication(const Vector3& factor1, const Vector3& factor2) {
    return factor1 * factor2;
}

Vector3 VMath::RotateAroundYAxis(float angleInRadians, const Vector3& offset) {
    // Sine and cosine in double, rounded to float once, like the engine's float maths.
    const float c = static_cast<float>(std::cos(static_cast<double>(angleInRadians)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angleInRadians)));
    // An angle of 0 gives (-x, y, z), not the offset itself, and the same angle applied twice
    // leads back to the start, apart from rounding.
    return Vector3(-offset.x * c - offset.y * s, offset.y * c - offset.x * s, offset.z);
}

Vector3 VMath::RotatePointAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& angles) {
    return pivot + EulerToQuaternion(angles) * (point - pivot);
}

}  // namespace kelv
