/*
 * Pins down the rotation conventions of the vector and quaternion helpers: Euler angles in degrees
 * become a quaternion, and the result is judged by where it turns the basis vectors or by the
 * angles read back. The vector form also holds where one rotation has several sets of angles.
 */
#include "platform/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelv {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, PositiveYawTurnsForwardTowardRightAndPositivePitchLooksDown) {
    ExpectNear(EulerToQuaternion({0, 90, 0}) * Vec3::Forward, Vec3::Right);
    ExpectNear(EulerToQuaternion({90, 0, 0}) * Vec3::Forward, Vec3::Down);
    ExpectNear(EulerToQuaternion({0, 0, 90}) * Vec3::Right, Vec3::Up);
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{30, 45, 60}, {30, 45, 60}},   {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},     {{0, 370, 0}, {0, 10, 0}},      {{10, 200, 350}, {10, 200, 350}},
        {{-45, -45, -45}, {315, 315, 315}},
    };
    for (const auto& c : cases) {
        const Vector3 e = QuaternionToEuler(EulerToQuaternion(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            EXPECT_LT(e[i], 360.f);
        }
        // The error is in degrees after a round trip through float trigonometry, so the tolerance
        // is wider than for unit vectors.
        ExpectNear(e, c.out, 2e-3f);
    }
}

TEST(Math, EulerReadBackAtStraightDownStillRotatesTheSameWay) {
    // At a pitch of 90 yaw and roll turn about the same axis, so other angles may come back; two
    // turned axes fix the whole rotation.
    const Quaternion q = EulerToQuaternion({90, 30, 0});
    const Quaternion back = EulerToQuaternion(QuaternionToEuler(q));
    ExpectNear(back * Vec3::Forward, q * Vec3::Forward);
    ExpectNear(back * Vec3::Up, q * Vec3::Up);
}

TEST(Math, LookRotationPointsForwardAndSurvivesForwardParallelToUp) {
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {0, 1, 0}, {0, -1, 0}, {0, -5, 0}};
    for (const auto& d : dirs) {
        const Quaternion q = LookRotation(d);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(q[i]));
        ExpectNear(q * Vec3::Forward, Normalized(d));
    }
    const Quaternion zero = LookRotation({0, 0, 0});
    ExpectNear(zero * Vec3::Forward, Vec3::Forward);
}

TEST(Math, AngleHelpers) {
    // The shorter way round, signed: from 350 to 10 crosses zero and gives 20.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Clamp01(2), 1);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
}

}  // namespace
}  // namespace kelv
