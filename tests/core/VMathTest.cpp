/*
 * Pins down number comparison from texts, tolerance checks on floats, component-wise vector
 * arithmetic and two rotations. The comparisons parse both sides and give a text that can't be
 * parsed a very low rank instead of reporting an error. The epsilon used is so small that just a
 * zero difference lies within it, which shapes both the float comparison and the division by
 * components. The two rotations differ in unit: one takes radians, the other degrees.
 */
#include "core/VMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelv {
namespace {

using C = VMath::ComparisonEnum;

TEST(VMath, CompareIntsTreatsBlankAndUnparsableSidesAsTheSmallestInteger) {
    struct Case {
        const char* lhs;
        const char* rhs;
        C comparison;
        bool expected;
    };
    // A side that can't be parsed counts as -2147483648. Two such sides are therefore equal, and
    // the real number -2147483648 equals a blank. 99999999999 doesn't fit an int, so it counts as
    // the smallest integer and loses to 0.
    const Case cases[] = {
        {"7", "x", C::GreaterThan, true},
        {"x", "7", C::GreaterThan, false},
        {"", "", C::GreaterThanOrEqualTo, true},
        {"", "", C::GreaterThan, false},
        {"  ", "junk", C::LessThanOrEqualTo, true},
        {"-2147483648", "", C::GreaterThanOrEqualTo, true},  // equal to what a blank counts as
        {"-2147483648", "", C::GreaterThan, false},
        {"2", "10", C::LessThan, true},  // numbers, not texts
        {"10", "10", C::LessThanOrEqualTo, true},
        {"10", "10", C::LessThan, false},
        {" 3 ", "+3", C::GreaterThanOrEqualTo, true},
        {"99999999999", "0", C::GreaterThan, false},  // out of range is unparsable
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VMath::CompareInts(c.lhs, c.rhs, c.comparison), c.expected)
            << "[" << c.lhs << "] " << static_cast<int>(c.comparison) << " [" << c.rhs << "]";
    }
}

TEST(VMath, CompareIntsIsFalseForAComparisonOutsideTheEnumeration) {
    EXPECT_FALSE(VMath::CompareInts("5", "1", static_cast<C>(4)));
    EXPECT_FALSE(VMath::CompareInts("5", "1", static_cast<C>(-1)));
}

TEST(VMath, IsFloatGreaterThanParsesBothSidesAndLetsUnparsableLose) {
    EXPECT_TRUE(VMath::IsFloatGreaterThan("1.5", "1.25"));
    EXPECT_FALSE(VMath::IsFloatGreaterThan("1.25", "1.5"));
    EXPECT_FALSE(VMath::IsFloatGreaterThan("1.5", "1.5"));
    EXPECT_TRUE(VMath::IsFloatGreaterThan("-1e30", "oops"));
    // A blank left side loses even to a number close to the lowest float.
    EXPECT_FALSE(VMath::IsFloatGreaterThan("", "-3.4e38"));
    // The next float above 1 still counts: epsilon admits only a zero difference.
    EXPECT_TRUE(VMath::IsFloatGreaterThan("1.00000012", "1"));
}

TEST(VMath, EpsilonIsTheSmallestPositiveFloatSoOnlyZeroQualifies) {
    EXPECT_EQ(VMath::Epsilon, std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(VMath::IsEpsilon(0.0f));
    EXPECT_TRUE(VMath::IsEpsilon(-0.0f));
    // Even the smallest positive float fails, so the test is strictly less than Epsilon. NaN fails
    // too, since comparisons with it are false.
    EXPECT_FALSE(VMath::IsEpsilon(std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(VMath::IsEpsilon(-std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(VMath::IsEpsilon(std::numeric_limits<float>::epsilon()));
    EXPECT_FALSE(VMath::IsEpsilon(std::nanf("")));
}

TEST(VMath, IsApproximatelyIsStrictOnBothEdges) {
    // These numbers are exact in binary, so the edges are hit precisely: 1.0 and 1.25 differ by
    // 0.25, within 0.5, while 0.75 and 1.75 each differ by exactly 0.5 and are refused. With a
    // tolerance of 0 even equal values fail.
    EXPECT_TRUE(VMath::IsApproximately(1.0f, 1.25f, 0.5f));
    EXPECT_FALSE(VMath::IsApproximately(0.75f, 1.25f, 0.5f));
    EXPECT_FALSE(VMath::IsApproximately(1.75f, 1.25f, 0.5f));
    EXPECT_FALSE(VMath::IsApproximately(1.0f, 1.0f, 0.0f));
}

// 6/2 gives 3 and -4/0.5 gives -8, while 5/0 gives 0 instead of infinity. In the second division
// 1e-45f rounds to the smallest positive float, and 1 divided by it overflows; the infinity proves
// that the division took place.
TEST(VMath, ComponentDivisionGivesZeroWhereTheDivisorComponentIsZero) {
    const Vector3 r = VMath::ComponentDivision(Vector3(6, 5, -4), Vector3(2, 0, 0.5f));
    EXPECT_EQ(r, Vector3(3, 0, -8));
    // A tiny but non-zero divisor divides (only zero is within epsilon).
    EXPECT_TRUE(std::isinf(VMath::ComponentDivision(Vector3(1, 0, 0), Vector3(1e-45f, 1, 1)).x));
    EXPECT_EQ(VMath::ComponentMultiplication(Vector3(1, 2, 3), Vector3(-1, 0.5f, 2)), Vector3(-1, 1, 6));
}

// The rows fit x' = -x cos a - y sin a and y' = -x sin a + y cos a, with a in radians: x is
// negated first, then the pair is turned. Thus angle 0 still changes (1, 2) to (-1, 2), and half a
// turn gives (1, -2).
TEST(VMath, RotateAroundYAxisMirrorsXAndTurnsInThePlayPlane) {
    struct Case {
        float angle;
        Vector3 offset;
        Vector3 expected;
    };
    const float half = 1.5707963f;
    const Case cases[] = {
        {0.f, Vector3(1, 2, 3), Vector3(-1, 2, 3)},
        {half, Vector3(1, 0, 7), Vector3(0, -1, 7)},
        {half, Vector3(0, 1, 0), Vector3(-1, 0, 0)},
        {2 * half, Vector3(1, 2, 0), Vector3(1, -2, 0)},
    };
    for (const Case& c : cases) {
        const Vector3 r = VMath::RotateAroundYAxis(c.angle, c.offset);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
        // z takes no part in the turn and must come back exactly; x and y need a tolerance because
        // the float for a quarter turn is rounded.
        EXPECT_EQ(r.z, c.expected.z);
    }
}

TEST(VMath, RotatePointAroundPivotTurnsTheOffsetFromThePivot) {
    // A positive yaw turns +z toward +x.
    const Vector3 r = VMath::RotatePointAroundPivot(Vector3(1, 0, 2), Vector3(1, 0, 1), Vector3(0, 90, 0));
    // The offset from the pivot is (0, 0, 1). Turned by 90 degrees it becomes (1, 0, 0), and
    // adding the pivot (1, 0, 1) back gives (2, 0, 1).
    EXPECT_NEAR(r.x, 2.f, 1e-5f);
    EXPECT_NEAR(r.y, 0.f, 1e-5f);
    EXPECT_NEAR(r.z, 1.f, 1e-5f);
    // A point on its own pivot has a zero offset, so any rotation returns it exactly.
    EXPECT_EQ(VMath::RotatePointAroundPivot(Vector3(4, 5, 6), Vector3(4, 5, 6), Vector3(10, 20, 30)),
              Vector3(4, 5, 6));
}

}  // namespace
}  // namespace kelv
