// The entity components' repairs and placements.
#include "platform/physics/MeshCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "play/EntityBall.h"
#include "play/EntityBallComponent.h"
#include "play/EntityBoxComponent.h"
#include "play/EntityFieldComponent.h"
#include "play/EntityPlayer.h"
#include "play/EntityPlayerComponent.h"
#include "play/EntityProp.h"
#include "play/EntityPropComponent.h"
#include "play/EntityStaticModelComponent.h"
#include "play/PlayClock.h"
#include "play/VisualizationConversion.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

// The conversion settings and the play clock are static and outlive a test, so they are put back
// afterwards; otherwise one test's anchor or time would leak into the next.
class PosingTest : public ::testing::Test {
protected:
    void SetUp() override { VisualizationConversion::Reset(); }
    void TearDown() override {
        VisualizationConversion::Reset();
        PlayClock::SetCurrentPlayTimeInSeconds(0.f);
    }
    Engine mEngine;
};

TEST_F(PosingTest, ColliderIsOffInTheFourthUpdateOnly) {
    EntityBall ball;
    SceneObject* object = SceneObject::Create("Ball");
    auto* component = object->AddComponent<EntityBallComponent>(&ball);
    SceneObject* model = SceneObject::Create("Model", &object->GetTransform());
    auto* collider = model->AddComponent<MeshCollider>();
    component->RegisterAndFixMeshCollider(collider);
    std::vector<bool> enabled;
    // The repair is counted in updates, not seconds. One reading per step makes entry 3 the fourth
    // update, the single one in which the collider is off before it comes back on.
    for (int i = 0; i < 6; ++i) {
        mEngine.Step(0.125f);
        enabled.push_back(collider->IsEnabled());
    }
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false, true, true}));
}

TEST_F(PosingTest, EmissionIsSwitchedOffInTheFirstAndThirdUpdate) {
    EntityBall ball;
    SceneObject* object = SceneObject::Create("Ball");
    auto* component = object->AddComponent<EntityBallComponent>(&ball);
    SceneObject* model = SceneObject::Create("Model", &object->GetTransform());
    // An inactive child with its own material shows that the repair walks the whole hierarchy,
    // including objects that are switched off.
    SceneObject* inactiveChild = SceneObject::Create("Part", &model->GetTransform());
    inactiveChild->SetActive(false);
    auto material = Material::Create("Lit");
    auto childMaterial = Material::Create("LitChild");
    model->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    inactiveChild->AddComponent<MeshRenderer>()->SetSharedMaterial(childMaterial);
    component->RegisterAndFixEmissiveColor(model);
    std::vector<bool> switchedOff;
    for (int i = 0; i < 5; ++i) {
        // The keyword is switched on again before each step, so a reading tells what that one
        // update did. Without this, the first switch-off would hide the later ones.
        material->EnableKeyword("_EMISSION");
        childMaterial->EnableKeyword("_EMISSION");
        mEngine.Step(0.125f);
        switchedOff.push_back(!material->IsKeywordEnabled("_EMISSION"));
        EXPECT_EQ(material->IsKeywordEnabled("_EMISSION"), childMaterial->IsKeywordEnabled("_EMISSION"));
    }
    EXPECT_EQ(switchedOff, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(PosingTest, BallWithoutRouteStandsAtItsVisualPosition) {
    EntityBall ball;
    ball.mAnimationType = EntityBall::AnimationTypeEnum::Waypoint;
    ball.m2DVisualPosition = Vector2(0.25f, 0.5f);
    ball.m3DElevation = 0.11f;
    SceneObject* object = SceneObject::Create("Ball");
    object->AddComponent<EntityBallComponent>(&ball);
    // With no route assigned the moment is irrelevant: at 3 s the ball must still stand where its
    // visual position puts it.
    PlayClock::SetCurrentPlayTimeInSeconds(3.f);
    mEngine.Step(0.125f);
    const Vector3 p = object->GetTransform().GetPosition();
    // (-(0.5 + 70 (0.25 - 0)), 0.11, 0.5 + 70 (0.5 - 0))
    EXPECT_NEAR(p.x, -18.f, 1e-4f);
    EXPECT_NEAR(p.y, 0.11f, 1e-6f);
    EXPECT_NEAR(p.z, 35.5f, 1e-4f);
    EXPECT_NEAR(object->GetTransform().GetEulerAngles().y, 0.f, 1e-3f);
}

// For the point (1, 2), World scales by 70 and negates x, giving (-70, 140). Field adds half a
// unit before the negation, giving (-70.5, 140.5). Zero ignores position, elevation and rotation
// alike.
TEST_F(PosingTest, PropPlacements) {
    struct Case {
        EntityProp::PlacementEnum placement;
        Vector3 position;
        float yaw;
    };
    const float rotation = 0.5f;  // radians
    for (const Case& c :
         {Case{EntityProp::PlacementEnum::World, {-70.f, 0.2f, 140.f}, -57.29578f * rotation},
          Case{EntityProp::PlacementEnum::Field, {-70.5f, 0.2f, 140.5f}, -57.29578f * rotation},
          Case{EntityProp::PlacementEnum::Zero, {0.f, 0.f, 0.f}, 0.f}}) {
        // An anchor at the origin keeps the Field case at exactly 0.5 + 70 times the coordinate.
        VisualizationConversion::mAnchorCenterOfPlay = Vector2(0.f);
        EntityProp prop;
        prop.SetPlacement(c.placement);
        prop.m2DVisualPosition = Vector2(1.f, 2.f);
        prop.m3DElevation = 0.2f;
        prop.m3DRotationInRadians = rotation;
        // An invisible prop is still placed and scaled, and just its model is switched off. A
        // hidden player behaves differently and keeps its old place.
        prop.mVisible = false;
        SceneObject* object = SceneObject::Create("Prop");
        SceneObject* model = SceneObject::Create("Model", &object->GetTransform());
        prop.mActiveModel = model->GetRef();
        object->AddComponent<EntityPropComponent>(&prop);
        mEngine.Step(0.125f);
        const Vector3 p = object->GetTransform().GetPosition();
        EXPECT_NEAR(p.x, c.position.x, 1e-3f);
        EXPECT_NEAR(p.y, c.position.y, 1e-5f);
        EXPECT_NEAR(p.z, c.position.z, 1e-3f);
        float yaw = object->GetTransform().GetEulerAngles().y;
        // Angles are read back between 0 and 360, so the negative yaw is shifted first: -28.65
        // degrees becomes 331.35.
        float expected = std::fmod(c.yaw + 360.f, 360.f);
        EXPECT_NEAR(yaw, expected, 1e-2f);
        EXPECT_FALSE(model->IsActiveSelf());
        EXPECT_EQ(model->GetTransform().GetLocalScale(), Vector3(100.f));
    }
}

TEST_F(PosingTest, HiddenPlayerDeactivatesItsModelAndStaysPut) {
    EntityPlayer player;
    player.mVisible = true;
    player.m2DVisualPosition = Vector2(0.1f, 0.1f);
    SceneObject* object = SceneObject::Create("Player");
    SceneObject* model = SceneObject::Create("Model", &object->GetTransform());
    player.mActiveModel = model->GetRef();
    object->AddComponent<EntityPlayerComponent>(&player);
    // The first step, with the player visible, sets the position that the hidden step is measured
    // against.
    mEngine.Step(0.125f);
    const Vector3 placed = object->GetTransform().GetPosition();
    // A player without a route faces 180 degrees, where a ball in the same situation faces 0.
    EXPECT_NEAR(object->GetTransform().GetEulerAngles().y, 180.f, 1e-3f);
    EXPECT_TRUE(model->IsActiveSelf());

    player.mVisible = false;
    // The target moves while the player is hidden, so an unchanged position proves that placement
    // was skipped. Exact equality is right here, because nothing may write to the transform.
    player.m2DVisualPosition = Vector2(0.5f, 0.5f);
    mEngine.Step(0.125f);
    EXPECT_FALSE(model->IsActiveSelf());
    EXPECT_EQ(object->GetTransform().GetPosition(), placed);
}

}  // namespace
}  // namespace kelv
