#pragma once
// Comparisons of text-encoded numbers and small vector operations. Texts are parsed as VString
// does; a blank or unparsable side takes the smallest value of its type, so it loses every
// "greater" comparison.

#include "platform/math/Math.h"

#include <limits>
#include <string_view>

namespace kelv {

class VMath {
public:
    VMath() = delete;

    enum class ComparisonEnum {
        GreaterThan = 0,
        GreaterThanOrEqualTo = 1,
        LessThan = 2,
        LessThanOrEqualTo = 3
    };
    enum class ComparisonResultsEnum { False = 0, True = 1, InvalidParameter = 2 };

    // What an unparsable side counts as.
    static constexpr int UnparsableInt = std::numeric_limits<int>::min();         // -2147483648
    static constexpr float UnparsableFloat = -std::numeric_limits<float>::max();  // -3.4028235e38
    // The smallest positive float (about 1.4e-45), so that only zero is "within epsilon".
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    // Both sides parsed as 32-bit integers, then compared as asked; false for a comparison
    // outside the enumeration.
    static bool CompareInts(std::string_view lhsText, std::string_view rhsText, ComparisonEnum comparison);
    // Both sides parsed as floats; true when lhs > rhs and the difference is not within epsilon.
    static bool IsFloatGreaterThan(std::string_view lhsText, std::string_view rhsText);

    // -Epsilon < value < Epsilon.
    static bool IsEpsilon(float value);
    // value2 - tolerance < value1 < value2 + tolerance (strict on both sides).
    static bool IsApproximately(float value1, float value2, float tolerance);

    // Per component: dividend / divisor, or 0 where that divisor component is zero.
    static Vector3 ComponentDivision(const Vector3& dividend, const Vector3& divisor);
    static Vector3 ComponentMultiplication(const Vector3& factor1, const Vector3& factor2);
    // (-x cos a - y sin a, y cos a - x sin a, z): a turn in the play's 2D x-y plane that also
    // mirrors x. Ball attach offsets and posing rely on this exact form.
    static Vector3 RotateAroundYAxis(float angleInRadians, const Vector3& offset);
    // pivot + rotation(Euler degrees) applied to (point - pivot), in the engine's Euler order.
    static Vector3 RotatePointAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& angles);
};

}  // namespace kelv
