/*
 * Checks the helpers that change one coordinate of a transform, reset its local pose, or look up
 * the hierarchy for a component. The fixture's engine is there before a test creates its scene
 * objects. The transforms are compared within a small tolerance, because values that pass through
 * a parent's rotation and scale pick up rounding errors.
 */
#include <gtest/gtest.h>

#include "core/SceneObjectUtilities.h"
#include "core/TransformUtil.h"
#include "platform/scene/Engine.h"

namespace kelv {
namespace {

// Two empty component types, so that the ancestor search can be tested for telling one type from
// another.
class Marker : public Component {};
class Other : public Component {};

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class SceneHelpersTest : public ::testing::Test {
protected:
    Engine mEngine;
};

TEST_F(SceneHelpersTest, OneCoordinateChangesAndTheOtherTwoStay) {
    // A parent that is moved, turned a quarter about y and scaled, so local and world differ.
    SceneObject* parent = SceneObject::Create("parent");
    parent->GetTransform().SetPosition({10.f, 0.f, 0.f});
    parent->GetTransform().SetEulerAngles({0.f, 90.f, 0.f});
    parent->GetTransform().SetLocalScale({2.f, 2.f, 2.f});
    Transform& child = SceneObject::Create("child", &parent->GetTransform())->GetTransform();

    struct Case {
        // The setters share one signature, so a single loop can drive them all; the flag says in
        // which space the pose is set and read back.
        void (*set)(Transform*, float);
        bool world;
        Vector3 expected;
    };
    const Case cases[] = {
        {TransformUtil::SetLocalX, false, {7.f, 2.f, 3.f}},
        {TransformUtil::SetLocalY, false, {1.f, 7.f, 3.f}},
        {TransformUtil::SetLocalZ, false, {1.f, 2.f, 7.f}},
        {TransformUtil::SetX, true, {7.f, 2.f, 3.f}},
        {TransformUtil::SetY, true, {1.f, 7.f, 3.f}},
        {TransformUtil::SetZ, true, {1.f, 2.f, 7.f}},
    };
    for (const Case& c : cases) {
        // The start pose is restored for each row, or the coordinate changed by the previous row
        // would still be 7.
        if (c.world) {
            child.SetPosition({1.f, 2.f, 3.f});
        } else {
            child.SetLocalPosition({1.f, 2.f, 3.f});
        }
        // Under this parent a world setter cannot simply write the matching local coordinate.
        // Moving world x from 1 to 7 is a shift of 6, which the quarter turn and the scale of 2
        // make a shift of 3 along the child's local z.
        c.set(&child, 7.f);
        ExpectNear(c.world ? child.GetPosition() : child.GetLocalPosition(), c.expected);
        c.set(nullptr, 7.f);  // ignored
    }
}

TEST_F(SceneHelpersTest, ResetAllValuesGivesTheIdentityPose) {
    Transform& t = SceneObject::Create("o")->GetTransform();
    t.SetLocalPosition({1.f, 2.f, 3.f});
    t.SetLocalEulerAngles({10.f, 20.f, 30.f});
    t.SetLocalScale({4.f, 5.f, 6.f});
    TransformUtil::ResetAllValues(&t);
    ExpectNear(t.GetLocalPosition(), Vec3::Zero);
    ExpectNear(t.GetLocalEulerAngles(), Vec3::Zero);
    ExpectNear(t.GetLocalScale(), Vec3::One);
    // With null there is nothing to compare; the call only has to return.
    TransformUtil::ResetAllValues(nullptr);
}

TEST_F(SceneHelpersTest, TheClosestAncestorWithTheComponentIsTheObjectItselfOrItsNearestParent) {
    SceneObject* root = SceneObject::Create("root");
    root->AddComponent<Marker>();
    SceneObject* middle = SceneObject::Create("middle", &root->GetTransform());
    // The root carries a Marker as well, so a search from the leaf that went on past the nearest
    // match would return the wrong object.
    middle->AddComponent<Marker>();
    middle->SetActive(false);  // inactive ancestors count
    SceneObject* leaf = SceneObject::Create("leaf", &middle->GetTransform());
    SceneObject* lonely = SceneObject::Create("lonely");
    // Has a component, but of the other type, and no parent, so the search runs out of ancestors
    // and gives null.
    lonely->AddComponent<Other>();

    EXPECT_EQ(SceneObjectUtilities::FindClosestAncestorWithComponentType<Marker>(leaf), middle);
    // The search begins with the object itself, so middle is its own answer although its parent
    // would match too.
    EXPECT_EQ(SceneObjectUtilities::FindClosestAncestorWithComponentType<Marker>(middle), middle);
    EXPECT_EQ(SceneObjectUtilities::FindClosestAncestorWithComponentType<Marker>(root), root);
    EXPECT_EQ(SceneObjectUtilities::FindClosestAncestorWithComponentType<Marker>(lonely), nullptr);
    EXPECT_EQ(SceneObjectUtilities::FindClosestAncestorWithComponentType<Marker>(nullptr), nullptr);
}

}  // namespace
}  // namespace kelv
