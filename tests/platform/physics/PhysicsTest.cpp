/*
 * Casts rays at box, sphere, capsule and mesh colliders one at a time, then at whole scenes
 * through Physics::Raycast, which returns the nearest enabled collider on a layer in the mask.
 * Both ways fill the same RaycastHit, from which the tests read distance, point, normal and owner.
 * The last tests join the pieces: a screen point becomes a camera ray that finds a loaded model,
 * and primitives are checked for the collider they are created with.
 */
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Primitive.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Layers.h"
#include "platform/render/ModelLoader.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kelv {
namespace {

// Compares the length of the difference, so the tolerance bounds the error of the three components
// together. A NaN component fails as well, since no comparison with NaN is true.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(a - b), tolerance) << ToString(a) << " vs " << ToString(b);
}

class PhysicsTest : public ::testing::Test {
protected:
    // Lives from before the test body until after it. The raw pointers that SceneObject::Create
    // returns are used within that span and are not deleted by the tests.
    Engine mEngine;
};

// ---------------------------------------------------------------------------------------------
// One collider at a time
// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, BoxesAreHitOnTheFaceTheRayEntersThroughWhateverTheirPose) {
    auto* box = SceneObject::Create("Box")->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    RaycastHit hit;
    // ASSERT ends the test on a miss, so hit is read only after a successful cast. From z = -10
    // the face at z = -1 is 9 away.
    ASSERT_TRUE(box->Raycast(Ray({0, 0, -10}, {0, 0, 1}), hit));
    EXPECT_FLOAT_EQ(hit.distance, 9.f);
    ExpectNear(hit.point, {0, 0, -1});
    ExpectNear(hit.normal, {0, 0, -1});
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.GetSceneObject(), &box->GetSceneObject());

    // Moved, turned a quarter about y and stretched in its own x: 3 wide along world z.
    Transform& t = box->GetTransform();
    t.SetPosition({5, 0, 0});
    t.SetEulerAngles({0, 90, 0});
    t.SetLocalScale({3, 1, 1});
    box->SetCenter({0, 0, 0});
    // The scaled half size of 3 now lies along world z, so the near face is at z = -3 and the
    // distance is 10 - 3 = 7.
    ASSERT_TRUE(box->Raycast(Ray({5, 0, -10}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.distance, 7.f, 1e-4f);
    ExpectNear(hit.normal, {0, 0, -1});
    ASSERT_TRUE(box->Raycast(Ray({5, 10, 0}, {0, -1, 0}), hit));
    ExpectNear(hit.point, {5, 1, 0});
    ExpectNear(hit.normal, {0, 1, 0});

    EXPECT_FALSE(box->Raycast(Ray({5, 0, 0}, {0, 0, 1}), hit));         // starts inside
    EXPECT_FALSE(box->Raycast(Ray({5, 0, -10}, {0, 0, -1}), hit));      // points away
    // The same ray hits at 7 when its reach allows it; 6 ends one unit short.
    EXPECT_FALSE(box->Raycast(Ray({5, 0, -10}, {0, 0, 1}), hit, 6.f));  // too far
    EXPECT_FALSE(box->Raycast(Ray({5, 0, -10}, {0, 0, 0}), hit));       // no direction
    // A reach that is not a number gives a miss and does not count as unlimited.
    EXPECT_FALSE(box->Raycast(Ray({5, 0, -10}, {0, 0, 1}), hit, std::numeric_limits<float>::quiet_NaN()));
    t.SetLocalScale({0, 1, 1});  // flattened: no volume, never hit, no division by zero
    EXPECT_FALSE(box->Raycast(Ray({5, 0, -10}, {0, 0, 1}), hit));
}

TEST_F(PhysicsTest, SpheresGrowWithTheirLargestScale) {
    auto* sphere = SceneObject::Create("Ball")->AddComponent<SphereCollider>();
    sphere->GetTransform().SetPosition({0, 1, 0});
    sphere->GetTransform().SetLocalScale({1, 4, 2});
    RaycastHit hit;
    ASSERT_TRUE(sphere->Raycast(Ray({-10, 1, 0}, {1, 0, 0}), hit));
    EXPECT_NEAR(hit.distance, 8.f, 1e-4f);  // radius 0.5 x 4
    ExpectNear(hit.normal, {-1, 0, 0});
    EXPECT_FALSE(sphere->Raycast(Ray({0, 1, 0}, {1, 0, 0}), hit));  // from inside
    // With the centre at y = 1 and a radius of 2 the sphere ends at y = 3, so a ray at 3.1 just
    // clears it.
    EXPECT_FALSE(sphere->Raycast(Ray({-10, 3.1f, 0}, {1, 0, 0}), hit));
    // A negative radius is not kept as given: -1 reads back as 1.
    sphere->SetRadius(-1.f);
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 1.f);
}

TEST_F(PhysicsTest, CapsulesAreHitOnTheSideAndOnTheCaps) {
    auto* capsule =
        SceneObject::Create("Player")->AddComponent<CapsuleCollider>();  // y from -1 to 1, radius 0.5
    RaycastHit hit;
    // The straight part of the capsule runs from y = -0.5 to 0.5, so a ray at 0.3 meets the wall
    // at x = -0.5.
    ASSERT_TRUE(capsule->Raycast(Ray({-10, 0.3f, 0}, {1, 0, 0}), hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ExpectNear(hit.normal, {-1, 0, 0});
    ASSERT_TRUE(capsule->Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit));
    EXPECT_NEAR(hit.distance, 9.f, 1e-4f);  // the top of the cap
    ExpectNear(hit.normal, {0, 1, 0});
    ASSERT_TRUE(capsule->Raycast(Ray({-10, 0.8f, 0}, {1, 0, 0}), hit));  // through the cap's side
    // The cap is a sphere about y = 0.5. At 0.8 the ray runs 0.3 above that centre, so the surface
    // is at x = -sqrt(0.25 - 0.09) = -0.4 and not at the wall's -0.5.
    EXPECT_NEAR(hit.point.x, -std::sqrt(0.25f - 0.09f), 1e-4f);
    EXPECT_FALSE(capsule->Raycast(Ray({-10, 1.2f, 0.f}, {1, 0, 0}), hit));  // passes over the top
    EXPECT_FALSE(capsule->Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit));         // from inside

    capsule->SetDirection(CapsuleCollider::Direction::X);
    // Scale along the capsule's axis stretches its length from 2 to 4 and leaves the radius at
    // 0.5, which the bounds of 4 x 1 x 1 confirm.
    capsule->GetTransform().SetLocalScale({2, 1, 1});  // 4 long along x
    ASSERT_TRUE(capsule->Raycast(Ray({-10, 0, 0}, {1, 0, 0}), hit));
    EXPECT_NEAR(hit.distance, 8.f, 1e-4f);
    const Bounds b = capsule->GetBounds();
    ExpectNear(b.GetSize(), {4, 1, 1});
}

TEST_F(PhysicsTest, MeshesAreHitOnTheFrontOfTheirTrianglesOnly) {
    SceneObject* field = CreatePrimitive(PrimitiveType::Plane);  // 10 x 10 facing up
    auto* collider = field->GetComponent<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    RaycastHit hit;
    ASSERT_TRUE(collider->Raycast(Ray({2.5f, 10, 1.5f}, {0, -1, 0}), hit));
    EXPECT_NEAR(hit.distance, 10.f, 1e-4f);
    ExpectNear(hit.normal, {0, 1, 0});
    // Which triangle is hit depends on how the plane's mesh is laid out, so the test asks only for
    // an index that is not negative.
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_FALSE(collider->Raycast(Ray({2.5f, -10, 1.5f}, {0, 1, 0}), hit));  // from below
    EXPECT_FALSE(collider->Raycast(Ray({20, 10, 0}, {0, -1, 0}), hit));       // beside it

    // A mirroring scale keeps the side the plane faces, as drawing does.
    field->GetTransform().SetLocalScale({-2, 1, 1});
    // x = 9 is beyond the unscaled half width of 5 but within the doubled one of 10. A negative
    // scale also reverses the winding of the triangles, so judging the front by winding alone
    // would swap the two sides here.
    ASSERT_TRUE(collider->Raycast(Ray({9, 10, 0}, {0, -1, 0}), hit));
    ExpectNear(hit.normal, {0, 1, 0});
    EXPECT_FALSE(collider->Raycast(Ray({9, -10, 0}, {0, 1, 0}), hit));

    // Without a mesh of its own the collider tests its object's mesh, read at every test.
    SceneObject* cube = Primitives::CreateObject(PrimitiveType::Cube);
    auto* cubeCollider = cube->AddComponent<MeshCollider>();
    // GetSharedMesh reports only what was set on the collider and stays null, while
    // GetEffectiveMesh falls back to the mesh of the object.
    EXPECT_EQ(cubeCollider->GetSharedMesh(), nullptr);
    EXPECT_EQ(cubeCollider->GetEffectiveMesh(), Primitives::GetMesh(PrimitiveType::Cube).get());
    ASSERT_TRUE(cubeCollider->Raycast(Ray({0, 0, -5}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_FALSE(cubeCollider->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));  // from inside: back faces only
    // With no mesh on the collider or its object there is nothing to test, and the cast is a plain
    // miss.
    auto* bare = SceneObject::Create("Bare")->AddComponent<MeshCollider>();
    EXPECT_FALSE(bare->Raycast(Ray({0, 0, -5}, {0, 0, 1}), hit));
}

// ---------------------------------------------------------------------------------------------
// The scene
// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, TheNearestColliderOnATestedLayerWins) {
    // Both objects sit on the ray: the cube's front is at z = 4.5 and the sphere's at 9.5.
    // Whatever hides the cube therefore lets the sphere answer.
    auto near = CreatePrimitive(PrimitiveType::Cube);
    near->GetTransform().SetPosition({0, 0, 5});
    auto far = CreatePrimitive(PrimitiveType::Sphere);
    far->GetTransform().SetPosition({0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetSceneObject(), near);
    EXPECT_EQ(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1})).size(), 2u);

    Layers::Set(*near, Layers::IgnoreRaycast);  // left out unless asked for
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetSceneObject(), far);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1000.f, Layers::kEverything));
    EXPECT_EQ(hit.GetSceneObject(), near);
    // The cube stays on layer 9 from here on, so the later casts with MaskOf(0) can meet only the
    // sphere.
    Layers::Set(*near, 9);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1000.f, Layers::MaskOf(9)));
    EXPECT_EQ(hit.GetSceneObject(), near);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1000.f, Layers::kNothing));

    far->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1000.f, Layers::MaskOf(0)));
    far->GetComponent<SphereCollider>()->SetEnabled(true);
    far->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1000.f, Layers::MaskOf(0)));
    far->SetActive(true);
    // The sphere's surface starts at 10 - 0.5 = 9.5, just past the reach of 9.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 9.f, Layers::MaskOf(0)));  // out of reach
}

TEST_F(PhysicsTest, TappingAPlayerOnScreenFindsItsModelThroughTheCamera) {
    // Must come before the conversions below, because screen points are counted in pixels of this
    // size.
    Screen::SetSize(1280, 720);
    // The playbook camera's default pose.
    SceneObject* rig = SceneObject::Create("Rig");
    rig->GetTransform().SetPosition({0, 13, 30});
    rig->GetTransform().SetEulerAngles({20, 180, 0});
    Camera* camera = rig->AddComponent<Camera>();
    camera->SetFieldOfView(37.5f);
    camera->SetNearClipPlane(0.25f);
    camera->SetFarClipPlane(250.f);

    // A player placeholder under an entity object, placed with the import scale and given a mesh
    // collider as the model pools do.
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    const std::string text =
        "kelv-placeholder-mesh 1\nmodel PlayerIdle\nshape cylinder\nsize 0.450 1.700 0.450\nmaterial "
        "Uniform\n";
    // The model is null until a load succeeds, so this assertion also guards the Instantiate call
    // below.
    ASSERT_EQ(ModelLoader::Load("PlayerIdle", {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                model, message),
              ModelLoadResult::Ok);
    SceneObject* entity = SceneObject::Create("Entity");
    entity->GetTransform().SetPosition({3, 0, 2});
    SceneObject* instance = model->Instantiate(&entity->GetTransform());
    // The scale of 100 brings the loaded mesh to the sizes in the text: a width of 0.450 becomes
    // the radius of 0.225 checked below.
    instance->GetTransform().SetLocalScale(Vector3(100.f));
    instance->AddComponent<MeshCollider>();
    SceneObject* field = CreatePrimitive(PrimitiveType::Plane);
    // The 10 x 10 plane becomes 70 x 110, wide enough to lie under both the entity and the grass
    // point.
    field->GetTransform().SetLocalScale({7, 1, 11});

    // The point is on the model's upright axis, so the ray aimed at it should stop earlier, where
    // it enters the surface.
    const Vector3 chest = camera->WorldToScreenPoint({3, 1, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(chest), hit, 1000.f));
    EXPECT_EQ(hit.GetSceneObject(), instance);
    // The hit names the instance that carries the collider. The entity is reached from it through
    // the parent transform.
    EXPECT_EQ(hit.GetTransform()->GetParent(), &entity->GetTransform());
    EXPECT_NEAR(glm::length(Vector2(hit.point.x - 3, hit.point.z - 2)), 0.225f, 0.01f);  // on the surface

    // Beside the player the ray reaches the field.
    const Vector3 grass = camera->WorldToScreenPoint({-6, 0, -4});
    ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(grass), hit, 1000.f));
    EXPECT_EQ(hit.GetSceneObject(), field);
    ExpectNear(hit.point, {-6, 0, -4}, 1e-2f);
}

// The collider need not have the shape's own form: a cylinder gets a capsule, and the flat shapes
// get mesh colliders.
TEST_F(PhysicsTest, PrimitivesComeWithTheEnginesColliders) {
    struct Case {
        PrimitiveType type;
        bool box, sphere, capsule, mesh;
    };
    const Case cases[] = {
        {PrimitiveType::Cube, true, false, false, false},
        {PrimitiveType::Sphere, false, true, false, false},
        {PrimitiveType::Capsule, false, false, true, false},
        {PrimitiveType::Cylinder, false, false, true, false},
        {PrimitiveType::Plane, false, false, false, true},
        {PrimitiveType::Quad, false, false, false, true},
        {PrimitiveType::Disc, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveTypeName(c.type));
        SceneObject* object = CreatePrimitive(c.type);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetComponent<BoxCollider>() != nullptr, c.box);
        EXPECT_EQ(object->GetComponent<SphereCollider>() != nullptr, c.sphere);
        EXPECT_EQ(object->GetComponent<CapsuleCollider>() != nullptr, c.capsule);
        EXPECT_EQ(object->GetComponent<MeshCollider>() != nullptr, c.mesh);
        // Asking for the base type counts colliders of every kind, so a second one would show here
        // even if it had the expected type.
        EXPECT_EQ(object->GetComponents<Collider>().size(), 1u);
    }
}

}  // namespace
}  // namespace kelv
