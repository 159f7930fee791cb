/*
 * Checks materials, gradients, layers and the renderers by reading back their state, their bounds
 * and the meshes they bake, without drawing a frame. Baking turns a renderer's points, bones or
 * sprite into plain vertices and triangles, so shape, width, colour and facing can be measured
 * directly. Tests with scene objects share a fixture that holds the engine, and the trail tests
 * extend it with a moving parent object. Trails depend on order: the object moves first, then the
 * engine steps, and the step records or drops points.
 */
#include "platform/render/Gradient.h"
#include "platform/render/Layers.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kelv {
namespace {

// Compares by distance, not per component. A NaN in either vector fails the check, since NaN is
// not less than the tolerance.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(a - b), tolerance) << ToString(a) << " vs " << ToString(b);
}

// Alpha is compared like the other channels, which the gradient cases rely on.
void ExpectNear(const Color& a, const Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-5f);
    EXPECT_NEAR(a.g, b.g, 1e-5f);
    EXPECT_NEAR(a.b, b.b, 1e-5f);
    EXPECT_NEAR(a.a, b.a, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Materials
// ---------------------------------------------------------------------------------------------

TEST(Material, PropertiesKeywordsAndQueues) {
    auto material = Material::Create("Uniform");
    EXPECT_EQ(material->GetColor(), Colors::White);
    EXPECT_EQ(material->GetColor("_EmissionColor"), Colors::Black);
    EXPECT_TRUE(material->HasProperty("_EmissionColor"));
    EXPECT_FALSE(material->HasProperty("_Glow"));
    EXPECT_EQ(material->GetRenderQueue(), RenderQueue::Geometry);
    // The starting queue comes from the shader kind: a line begins as transparent, the default
    // material as geometry.
    EXPECT_EQ(Material::Create("Line", ShaderKind::Line)->GetRenderQueue(), RenderQueue::Transparent);

    material->SetColor(Colors::Red);
    material->EnableKeyword("_EMISSION");
    material->SetColor("_EmissionColor", Colors::Blue);
    material->SetGlobalIlluminationFlags(GlobalIlluminationFlags::RealtimeEmissive);
    // An out-of-range queue is refused through the return value. 2450 lies between the named
    // queues and is accepted as a plain number.
    EXPECT_FALSE(material->SetRenderQueue(9000));
    EXPECT_TRUE(material->SetRenderQueue(2450));

    // A clone keeps the name as it is, unlike the copies a renderer makes for itself, which gain "
    // (Instance)".
    auto copy = material->Clone();
    EXPECT_EQ(copy->GetName(), "Uniform");
    EXPECT_EQ(copy->GetColor(), Colors::Red);
    EXPECT_TRUE(copy->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(copy->GetColor("_EmissionColor"), Colors::Blue);
    EXPECT_EQ(copy->GetRenderQueue(), 2450);
    EXPECT_EQ(copy->GetGlobalIlluminationFlags(), GlobalIlluminationFlags::RealtimeEmissive);

    // Switching emission off the way the model repair does touches the copy only.
    copy->DisableKeyword("_EMISSION");
    copy->SetColor("_EmissionColor", Colors::Black);
    copy->SetGlobalIlluminationFlags(GlobalIlluminationFlags::EmissiveIsBlack);
    // Holds only if the clone has its own keywords and colours. If it shared them, changing one
    // model's emission would change the others using that material.
    EXPECT_TRUE(material->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(material->GetColor("_EmissionColor"), Colors::Blue);
}

// The test framework builds a new fixture for each test, so every test here starts with its own
// engine.
class RendererTest : public ::testing::Test {
protected:
    Engine mEngine;
};

TEST_F(RendererTest, OwnMaterialsAreCopiedOnceAndNamedAsInstances) {
    auto shared = Material::Create("Uniform");
    auto trim = Material::Create("Trim");
    SceneObject* a = Primitives::CreateObject(PrimitiveType::Cube);
    SceneObject* b = Primitives::CreateObject(PrimitiveType::Cube);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    // The gap in the middle shows that slots keep their index: Trim must come back at position 2,
    // not move up to 1.
    ra->SetSharedMaterials({shared, nullptr, trim});
    rb->SetSharedMaterials({shared});

    auto own = ra->GetMaterials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0]->GetName(), "Uniform (Instance)");
    EXPECT_EQ(own[1], nullptr);  // an empty slot stays empty
    EXPECT_EQ(own[2]->GetName(), "Trim (Instance)");
    EXPECT_NE(own[0], shared);
    // These compare pointers, not contents. A second copy would look the same but lose the colour
    // changes made to the first.
    EXPECT_EQ(ra->GetMaterials()[0], own[0]);  // copied only once
    EXPECT_EQ(ra->GetMaterial(), own[0]);
    EXPECT_EQ(ra->GetSharedMaterial(), own[0]);  // the slot now holds the copy

    own[0]->SetColor(Colors::Red);
    // The colour change reaches neither the shared material nor the other renderer, whose slot
    // still points to it.
    EXPECT_EQ(shared->GetColor(), Colors::White);
    EXPECT_EQ(rb->GetSharedMaterial(), shared);

    // A material handed over as the renderer's own is taken as it is.
    auto given = Material::Create("Given");
    // Unlike a shared material, this one is neither copied nor renamed when it is read back
    // through GetMaterial.
    rb->SetMaterial(given);
    EXPECT_EQ(rb->GetMaterial(), given);
    EXPECT_EQ(given->GetName(), "Given");
}

TEST_F(RendererTest, MeshBoundsFollowTheObject) {
    SceneObject* cube = Primitives::CreateObject(PrimitiveType::Cube);
    cube->GetTransform().SetPosition({10, 0, 0});
    cube->GetTransform().SetLocalScale({2, 4, 6});
    cube->GetTransform().SetEulerAngles({0, 90, 0});
    // The world box stays aligned to the axes and is built from the scaled and turned cube. The
    // turn goes through sines and cosines, so the result is compared with a tolerance.
    const Bounds b = cube->GetComponent<MeshRenderer>()->GetBounds();
    ExpectNear(b.center, {10, 0, 0});
    ExpectNear(b.GetSize(), {6, 4, 2});  // turned a quarter: x and z swap
    // No mesh: nothing to draw, a point box where the object is.
    SceneObject* empty = SceneObject::Create("Empty");
    empty->GetTransform().SetPosition({1, 2, 3});
    auto* renderer = empty->AddComponent<MeshRenderer>();
    EXPECT_FALSE(renderer->HasGeometry());
    EXPECT_EQ(renderer->GetBounds(), Bounds(Vector3(1, 2, 3), Vector3(0.f)));
}

TEST_F(RendererTest, SkinnedMeshesBendWithTheirBones) {
    auto mesh = Mesh::Create("Arm");
    // One vertex per weighting case, in the order the weights are set below: hip only, hand only,
    // half and half, and no bone.
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 2, 0}});
    mesh->SetTriangles({0, 1, 2});
    // The cases lean on the defaults: root leaves its bone index at 0, and none leaves its weights
    // at zero.
    BoneWeight root, tip, half, none;
    root.weight = {1, 0, 0, 0};
    tip.boneIndex = {1, 0, 0, 0};
    tip.weight = {1, 0, 0, 0};
    half.boneIndex = {0, 1, 0, 0};
    half.weight = {0.5f, 0.5f, 0, 0};
    mesh->SetBoneWeights({root, tip, half, none});
    SceneObject* model = SceneObject::Create("Model");
    SceneObject* hip = SceneObject::Create("Hip", &model->GetTransform());
    SceneObject* hand = SceneObject::Create("Hand", &hip->GetTransform());
    hand->GetTransform().SetLocalPosition({0, 1, 0});
    // Bind poses: the inverse of each bone's matrix when the mesh was bound.
    mesh->SetBindPoses({Matrix4(1.f), glm::inverse(hand->GetTransform().GetLocalToWorldMatrix())});
    auto* skinned = model->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh);
    // The order must match the bind poses and the bone indices in the weights: 0 is the hip, 1 the
    // hand. Swapping them would pair a bone with the other one's bind pose.
    skinned->SetBones({hip->GetRef(), hand->GetRef()});

    auto out = Mesh::Create();
    ASSERT_TRUE(skinned->BakeMesh(*out));
    ExpectNear(out->GetVertices()[1], {0, 1, 0});  // in the bind pose nothing moves

    // The hand's bind pose moves by (0, -1, 0) and its new matrix by (0, 1, 3), which together
    // shift by (0, 0, 3). The vertex on the hand takes the full shift; the half-weighted one takes
    // z = 1.5.
    hand->GetTransform().SetLocalPosition({0, 1, 3});
    ASSERT_TRUE(skinned->BakeMesh(*out));
    ExpectNear(out->GetVertices()[0], {0, 0, 0});
    ExpectNear(out->GetVertices()[1], {0, 1, 3});     // follows the hand
    ExpectNear(out->GetVertices()[2], {1, 0, 1.5f});  // halfway
    ExpectNear(out->GetVertices()[3], {0, 2, 0});     // unweighted: bind position
    EXPECT_EQ(out->GetTriangleCount(), 1u);

    // A bone that is gone leaves its vertices where they were bound.
    SceneObject::Destroy(hand);
    mEngine.Step(0.125f);
    ASSERT_TRUE(skinned->BakeMesh(*out));
    // Back at the bound position, not at the last posed (0, 1, 3): a missing bone counts as one
    // that never moved.
    ExpectNear(out->GetVertices()[1], {0, 1, 0});
}

// ---------------------------------------------------------------------------------------------
// Gradients, lines, trails, sprites
// ---------------------------------------------------------------------------------------------

TEST(Gradient, ColourAndAlphaKeysBlendApart) {
    // The trail ramp the play display builds for a colour.
    const Color c(0.2f, 0.4f, 0.8f);
    Gradient g;
    // The colour holds until 0.5 and then fades to black, while alpha has its own key times. The
    // two lists are blended separately, so they need not match in length.
    g.SetKeys({{c, 0.f}, {c, 0.5f}, {Colors::Black, 1.f}},
              {{1.f, 0.f}, {1.f, 0.4f}, {0.25f, 0.6f}, {0.f, 1.f}});
    struct Case {
        float t;
        Color expected;
    };
    // At 0.5 alpha is halfway between 1 and 0.25, so 0.625. At 0.75 the colour is halfway to
    // black, and alpha has gone 0.375 of the way from 0.25 to 0, leaving 0.15625. Times outside 0
    // to 1 take the nearest end.
    const Case cases[] = {
        {0.f, Color(0.2f, 0.4f, 0.8f, 1.f)},     {0.4f, Color(0.2f, 0.4f, 0.8f, 1.f)},
        {0.5f, Color(0.2f, 0.4f, 0.8f, 0.625f)}, {0.75f, Color(0.1f, 0.2f, 0.4f, 0.15625f)},
        {1.f, Color(0.f, 0.f, 0.f, 0.f)},        {7.f, Color(0.f, 0.f, 0.f, 0.f)},
        {-1.f, Color(0.2f, 0.4f, 0.8f, 1.f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        ExpectNear(g.Evaluate(k.t), k.expected);
    }
    ExpectNear(Gradient().Evaluate(0.3f), Colors::White);
    // NaN is treated like time 0. It compares false with every key time, so a search without a
    // rule for it could end anywhere.
    ExpectNear(g.Evaluate(std::numeric_limits<float>::quiet_NaN()), Color(0.2f, 0.4f, 0.8f, 1.f));
    // Keys are sorted and kept to eight.
    Gradient unsorted;
    // The colour keys arrive in reverse order and the alpha list is four too long. Sorting matters
    // because blending looks for the neighbouring keys by time.
    unsorted.SetKeys({{Colors::White, 1.f}, {Colors::Black, 0.f}}, std::vector<GradientAlphaKey>(12));
    EXPECT_EQ(unsorted.GetColorKeys().front().time, 0.f);
    EXPECT_EQ(unsorted.GetAlphaKeys().size(), Gradient::kMaxKeys);
}

TEST_F(RendererTest, LinePointsAreKeptInWorldOrLocalSpace) {
    SceneObject* route = SceneObject::Create("Route");
    route->GetTransform().SetPosition({0, 0.1f, 0});
    auto* line = route->AddComponent<LineRenderer>();
    EXPECT_FALSE(line->HasGeometry());
    const std::vector<Vector3> points{{0, 0, 0}, {4, 0, 0}, {4, 0, 3}};
    ASSERT_TRUE(line->SetPositions(points));
    EXPECT_EQ(line->GetPositionCount(), 3u);
    // Three points have indices 0 to 2. Writing past them is refused and does not grow the line;
    // reading past them gives zero.
    EXPECT_FALSE(line->SetPosition(3, {1, 1, 1}));
    EXPECT_EQ(line->GetPosition(9), Vector3(0.f));
    EXPECT_EQ(line->GetWorldPositions(), points);  // world space: the object's pose does not move them
    // Only the meaning of the stored points changes. Read as local, (4, 0, 0) gains the object's
    // height of 0.1.
    line->SetUseWorldSpace(false);
    ExpectNear(line->GetWorldPositions()[1], {4, 0.1f, 0});
    EXPECT_TRUE(line->SetPositionCount(1));
    // One point has no segment, so a line needs at least two before there is anything to draw.
    EXPECT_FALSE(line->HasGeometry());
    EXPECT_FALSE(line->SetPositionCount(LineRenderer::kMaxPositions + 1));

    // Negative and NaN widths both become 0, which keeps them out of the baked corners and the
    // bounds.
    line->SetStartWidth(-2.f);
    line->SetEndWidth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(line->GetStartWidth(), 0.f);
    EXPECT_EQ(line->GetEndWidth(), 0.f);
}

TEST_F(RendererTest, ALineBandFacesTheViewerWithItsWidthsAtTheEnds) {
    auto* line = SceneObject::Create("Route")->AddComponent<LineRenderer>();
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}});
    line->SetStartWidth(0.2f);
    line->SetEndWidth(1.f);
    line->SetStartColor(Colors::Red);
    line->SetEndColor(Colors::Blue);
    auto band = Mesh::Create();
    const Vector3 viewer(5, 20, 0);  // straight above
    line->BakeMesh(*band, viewer);
    // A point gives two vertices, one on either side, and a segment gives two triangles. Vertices
    // 0 and 1 are therefore the start, 2 and 3 the end.
    ASSERT_EQ(band->GetVertexCount(), 4u);
    ASSERT_EQ(band->GetTriangleCount(), 2u);
    EXPECT_NEAR(glm::length(band->GetVertices()[1] - band->GetVertices()[0]), 0.2f, 1e-5f);
    EXPECT_NEAR(glm::length(band->GetVertices()[3] - band->GetVertices()[2]), 1.f, 1e-5f);
    EXPECT_EQ(band->GetColors().front(), Colors::Red);
    EXPECT_EQ(band->GetColors().back(), Colors::Blue);
    const auto& v = band->GetVertices();
    auto t = band->GetTriangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        // The cross product follows the order of the corners, so this checks the winding and not
        // just the positions.
        const Vector3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(face.y, 0.f);  // faces up, towards the viewer
    }
    // The bounds hold the band.
    const Bounds b = line->GetBounds();
    // The end is 1 wide, so its edge may lie 0.5 to the side of the point. GetBounds is given no
    // viewer, so the box must leave room without knowing which way the band turns.
    EXPECT_TRUE(b.Contains({10, 0, 0.5f}));
    // A loop closes the band: one more segment.
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    // Three points make two segments when open and three when closed, hence six triangles.
    line->SetLoop(true);
    line->BakeMesh(*band, viewer);
    EXPECT_EQ(band->GetTriangleCount(), 6u);
}

class TrailTest : public RendererTest {
protected:
    void SetUp() override {
        mBall = SceneObject::Create("Ball");
        // The trail sits on a child object, so these tests also show that it follows movement
        // inherited from its parent.
        mTrail = SceneObject::Create("Trail", &mBall->GetTransform())->AddComponent<TrailRenderer>();
        mTrail->SetTime(1.f);
        mTrail->SetMinVertexDistance(0.5f);
    }
    // Moves the ball along x by `step` per frame of 0.25 s.
    void Run(int frames, float step) {
        for (int i = 0; i < frames; ++i) {
            // The move comes before the step, so a point taken in that step lies at the ball's new
            // position.
            mBall->GetTransform().Translate({step, 0, 0}, Space::World);
            mEngine.Step(0.25f);
        }
    }
    SceneObject* mBall = nullptr;
    TrailRenderer* mTrail = nullptr;
};

TEST_F(TrailTest, PointsAreAddedAsTheObjectMovesAndExpireAfterTheirTime) {
    Run(1, 0.f);
    EXPECT_EQ(mTrail->GetPositionCount(), 1u);  // the first point where it stands
    Run(1, 0.25f);
    EXPECT_EQ(mTrail->GetPositionCount(), 1u);  // closer than the minimum distance
    Run(1, 0.25f);
    // The distance is measured from the last stored point, not from the last frame: two moves of
    // 0.25 add up to 0.5. Reaching the minimum exactly is enough.
    EXPECT_EQ(mTrail->GetPositionCount(), 2u);
    // Moving on for good: a point per frame, each gone one second (four frames) after it came.
    Run(12, 1.f);
    // Five and not four: the points are 0, 0.25, 0.5, 0.75 and 1 second old, and one that is
    // exactly as old as the limit is still kept.
    EXPECT_EQ(mTrail->GetPositionCount(), 5u);
    const auto positions = mTrail->GetPositions();
    EXPECT_EQ(positions.back().x, mBall->GetTransform().GetPosition().x);
    EXPECT_LT(positions.front().x, positions.back().x);  // oldest first
    EXPECT_TRUE(mTrail->HasGeometry());

    mTrail->Clear();
    EXPECT_EQ(mTrail->GetPositionCount(), 0u);
    // Clearing drops the points but does not stop new ones. Emission has to be off for the count
    // to stay at zero while the ball moves.
    mTrail->SetEmitting(false);
    Run(3, 1.f);
    EXPECT_EQ(mTrail->GetPositionCount(), 0u);
}

TEST_F(TrailTest, AHiddenTrailCollectsNothingAndItsOldPointsExpireWhenShownAgain) {
    Run(4, 1.f);
    EXPECT_EQ(mTrail->GetPositionCount(), 4u);
    mTrail->GetSceneObject().SetActive(false);
    Run(8, 1.f);
    EXPECT_EQ(mTrail->GetPositionCount(), 4u);  // frozen while hidden
    mTrail->GetSceneObject().SetActive(true);
    // Age follows the engine's time, which ran on for two seconds while the trail was hidden. If
    // only visible frames counted, the old points would be at most one second old and would still
    // be here.
    Run(1, 1.f);
    EXPECT_EQ(mTrail->GetPositionCount(), 1u);  // the old points are long gone; the new one stays
}

TEST_F(TrailTest, TheBandRunsFromTheObjectBackWithStartAndEndWidths) {
    mTrail->SetStartWidth(0.3f);
    mTrail->SetEndWidth(0.1f);
    Run(3, 1.f);
    // No step follows this move, so no point is stored at x = 3.25. The band must read the
    // object's position when it is baked, or it would end at x = 3.
    mBall->GetTransform().Translate({0.25f, 0, 0}, Space::World);  // between points: the head follows
    auto band = Mesh::Create();
    mTrail->BakeMesh(*band, {0, 50, 0});
    ASSERT_EQ(band->GetVertexCount(), 8u);  // the head and three points
    const auto& v = band->GetVertices();
    // The first pair of vertices belongs to the head and the last pair to the oldest point, so the
    // start width is at the object and the end width at the tail.
    ExpectNear((v[0] + v[1]) * 0.5f, mBall->GetTransform().GetPosition());
    EXPECT_NEAR(glm::length(v[1] - v[0]), 0.3f, 1e-5f);
    EXPECT_NEAR(glm::length(v[7] - v[6]), 0.1f, 1e-5f);
    EXPECT_FALSE(std::isnan(mTrail->GetBounds().center.x));
    // A negative lifetime becomes 0, just as a negative line width does.
    mTrail->SetTime(-5.f);
    EXPECT_EQ(mTrail->GetTime(), 0.f);
}

TEST_F(RendererTest, SpriteBoundsComeFromThePivotAndPixelsPerUnit) {
    auto texture = Texture::Create(200, 100);
    auto sprite = Sprite::Create(texture, Rect(0, 0, 200, 100), {0.5f, 0.5f}, 100.f);
    auto* renderer = SceneObject::Create("Canvas")->AddComponent<SpriteRenderer>();
    EXPECT_FALSE(renderer->HasGeometry());
    // The renderer comes with a sprite material of its own, before any sprite or material is set.
    EXPECT_EQ(renderer->GetSharedMaterial()->GetShader(), ShaderKind::Sprite);
    renderer->SetSprite(sprite);
    // 200 by 100 pixels at 100 per unit is 2 by 1 units. With the pivot in the middle, that
    // reaches 1 to either side and 0.5 up and down.
    const Bounds local = renderer->GetLocalBounds();
    ExpectNear(local.GetMin(), {-1, -0.5f, 0});
    ExpectNear(local.GetMax(), {1, 0.5f, 0});
    renderer->GetTransform().SetPosition({3, 0, 0});
    ExpectNear(renderer->GetBounds().center, {3, 0, 0});

    auto quad = Mesh::Create();
    renderer->SetColor(Colors::Green);
    renderer->BakeMesh(*quad);
    ASSERT_EQ(quad->GetTriangleCount(), 2u);
    // The tint travels in the vertex colours, so renderers sharing one material can differ in
    // colour.
    EXPECT_EQ(quad->GetColors()[0], Colors::Green);
    const auto& v = quad->GetVertices();
    auto t = quad->GetTriangles();
    // Facing -z means facing a camera that looks along +z.
    EXPECT_LT(glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]).z, 0.f);  // faces -z
    renderer->SetFlipX(true);
    renderer->BakeMesh(*quad);
    // Fetched again after the second bake, since the mesh's contents have been replaced.
    const auto& w = quad->GetVertices();
    auto u = quad->GetTriangles();
    EXPECT_LT(w[1].x, w[0].x);  // mirrored: the first corner is now on the right
    // Mirroring x alone would reverse the winding and turn the quad away, so the bake has to make
    // up for it.
    EXPECT_LT(glm::cross(w[u[1]] - w[u[0]], w[u[2]] - w[u[0]]).z, 0.f);  // still faces -z
}

TEST_F(RendererTest, LayersDefaultToZeroAndAreKeptPerObject) {
    SceneObject* object = SceneObject::Create("Area");
    SceneObject* child = SceneObject::Create("Child", &object->GetTransform());
    EXPECT_EQ(Layers::Of(*object), Layers::Default);
    // Layers run from 0 to 31, one for each bit of a 32-bit mask. The numbers just outside on both
    // ends are refused.
    EXPECT_FALSE(Layers::Set(*object, 32));
    EXPECT_FALSE(Layers::Set(*object, -1));
    EXPECT_TRUE(Layers::SetRecursively(*object, 8));
    // The child was never set directly; it gets 8 from the recursive call on its parent.
    EXPECT_EQ(Layers::Of(*child), 8);
    EXPECT_TRUE(Layers::IsInMask(*child, Layers::MaskOf(8)));
    EXPECT_FALSE(Layers::IsInMask(*child, Layers::MaskOf(0)));
    // An impossible layer gives an empty mask that matches nothing. Shifting a 32-bit value by 40
    // would be undefined, so the range has to be checked first.
    EXPECT_EQ(Layers::MaskOf(40), 0u);
    EXPECT_FALSE(Layers::kDefaultRaycastLayers & Layers::MaskOf(Layers::IgnoreRaycast));
}

}  // namespace
}  // namespace kelv
