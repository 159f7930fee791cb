/*
 * Builds small scenes in front of a camera, passes a recording backend to RenderFrame and compares
 * the record with what should have been drawn. Objects come from static Create calls and are not
 * handed to RenderFrame, which finds them and the cameras itself. After a frame the backend offers
 * the drawn items in order, that frame's counts, and totals that run on over its frames. A trail
 * also needs an engine step before the frame, because it takes its points there.
 */
#include "platform/render/Camera.h"
#include "platform/render/Layers.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kelv {
namespace {

class RenderBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(800, 600);
        mCamera = SceneObject::Create("Camera")->AddComponent<Camera>();  // at the origin, looking +z
        mCamera->SetFarClipPlane(100.f);
    }
    MeshRenderer* Cube(const std::string& name, const Vector3& at) {
        SceneObject* cube = Primitives::CreateObject(PrimitiveType::Cube);
        cube->SetName(name);
        cube->GetTransform().SetPosition(at);
        return cube->GetComponent<MeshRenderer>();
    }
    // Keeps the draw order, so a test can compare the sequence itself. It reads names through the
    // recorded renderer pointers, so call it while the drawn objects still exist.
    std::vector<std::string> DrawnNames() const {
        std::vector<std::string> names;
        for (const auto& drawn : mBackend.GetLastFrameItems())
            names.push_back(drawn.item.renderer->GetName());
        return names;
    }

    // Declared first: the engine is built before SetUp creates the first object and is destroyed
    // after the backend.
    Engine mEngine;
    Camera* mCamera = nullptr;
    NullRenderBackend mBackend;
};

TEST_F(RenderBackendTest, OnlyWhatTheCameraSeesIsDrawn) {
    Cube("Front", {0, 0, 10});
    Cube("Behind", {0, 0, -10});
    Cube("Beyond", {0, 0, 150});  // past the far plane
    Cube("Aside", {80, 0, 10});   // outside the field of view
    // The cube is one unit wide, so its box begins at x = 7.5. A test of the centre alone, at x =
    // 8, would drop it.
    Cube("Edge", {8.f, 0, 10});   // only its box's near edge is in view
    Cube("Off", {0, 1, 10})->SetEnabled(false);
    Cube("Hidden", {0, 2, 10})->GetSceneObject().SetActive(false);
    MeshRenderer* ui = Cube("UI", {0, -1, 10});
    Layers::Set(ui->GetSceneObject(), Layers::UI);
    // The inverted mask clears only the UI bit, so the other cubes stay visible to the camera.
    mCamera->SetCullingMask(~Layers::MaskOf(Layers::UI));
    auto* shortLine = SceneObject::Create("Dot")->AddComponent<LineRenderer>();
    shortLine->SetPositions(std::vector<Vector3>{{0, 0, 5}});  // one point: nothing to draw

    RenderFrame(mBackend);
    std::vector<std::string> names = DrawnNames();
    // Draw order is not the subject here, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Edge", "Front"}));
    EXPECT_EQ(mBackend.GetLastFrame().cameras, 1u);
    // Two cubes of 12 triangles each.
    EXPECT_EQ(mBackend.GetLastFrame().triangles, 24u);

    mCamera->SetCullingMask(Layers::kEverything);
    RenderFrame(mBackend);
    // The UI cube joins Front and Edge, giving 3 calls in this frame. The total keeps the first
    // frame's 2 as well, hence 5.
    EXPECT_EQ(mBackend.GetLastFrame().drawCalls, 3u);
    EXPECT_EQ(mBackend.GetTotal().frames, 2u);
    EXPECT_EQ(mBackend.GetTotal().drawCalls, 5u);
}

TEST_F(RenderBackendTest, OpaqueDrawsNearFirstAndTransparentFarFirst) {
    auto glass = Material::Create("Glass", ShaderKind::UnlitTransparent);
    // The far solid is created first, so drawing in creation order would fail the check below.
    Cube("FarSolid", {0, 0, 30});
    Cube("NearSolid", {0, 0, 5});
    Cube("FarGlass", {0, 0, 40})->SetSharedMaterial(glass);
    Cube("NearGlass", {0, 0, 8})->SetSharedMaterial(glass);
    MeshRenderer* overlay = Cube("Overlay", {0, 0, 9});
    auto top = Material::Create("Top");
    // The queue outranks distance: at z = 9 the overlay is nearer than FarSolid and FarGlass, yet
    // it has to come last.
    top->SetRenderQueue(RenderQueue::Overlay);
    overlay->SetSharedMaterial(top);

    RenderFrame(mBackend);
    EXPECT_EQ(DrawnNames(),
              (std::vector<std::string>{"NearSolid", "FarSolid", "FarGlass", "NearGlass", "Overlay"}));
}

TEST_F(RenderBackendTest, EveryKindOfRendererIsCountedAndCamerasGoInDepthOrder) {
    auto* line = SceneObject::Create("Route")->AddComponent<LineRenderer>();
    line->SetPositions(std::vector<Vector3>{{0, 0, 5}, {1, 0, 6}});
    SceneObject* ball = SceneObject::Create("Ball");
    ball->AddComponent<TrailRenderer>();
    ball->GetTransform().SetPosition({0, 0, 10});
    auto* sprite = SceneObject::Create("Canvas")->AddComponent<SpriteRenderer>();
    // 10 pixels at 10 pixels per unit make a sprite one unit square.
    sprite->SetSprite(Sprite::Create(Texture::Create(10, 10), Rect(0, 0, 10, 10), {0.5f, 0.5f}, 10.f));
    sprite->GetTransform().SetPosition({0, 0, 3});
    // A mesh of two parts drawn with two materials, the second slot empty.
    auto mesh = Primitives::MakeBox({1, 1, 1});
    auto tris = mesh->GetTriangles(0);
    // Six indices are two triangles. They are copied into a vector before SetTriangles runs, so
    // changing the mesh cannot disturb its own input.
    mesh->SetTriangles(std::vector<uint32_t>(tris.begin(), tris.begin() + 6), 1);
    SceneObject* two = Primitives::CreateObject(PrimitiveType::Cube);
    two->GetComponent<MeshFilter>()->SetSharedMesh(mesh);
    two->GetTransform().SetPosition({0, 0, 20});

    Camera* overlayCamera = SceneObject::Create("Overlay")->AddComponent<Camera>();
    // Both cameras stand at the origin with the same view, so each renderer's count doubles. The
    // higher depth puts this camera second.
    overlayCamera->SetDepth(10.f);
    mEngine.Step(0.125f);  // the trail takes its first point
    // The stored point stays at y = 0 while the ball moves to y = 1, which gives the trail a
    // length to draw.
    ball->GetTransform().SetPosition({0, 1, 10});
    RenderFrame(mBackend);

    const RenderStats& frame = mBackend.GetLastFrame();
    EXPECT_EQ(frame.cameras, 2u);
    EXPECT_EQ(frame.Count(DrawKind::Line), 2u);
    EXPECT_EQ(frame.Count(DrawKind::Trail), 2u);
    EXPECT_EQ(frame.Count(DrawKind::Sprite), 2u);
    EXPECT_EQ(frame.Count(DrawKind::Mesh), 4u);  // two parts, two cameras
    ASSERT_FALSE(mBackend.GetLastFrameItems().empty());
    EXPECT_EQ(mBackend.GetLastFrameItems().front().camera, mCamera);
    EXPECT_EQ(mBackend.GetLastFrameItems().back().camera, overlayCamera);
    // Starts false, so the test also fails if no item for sub-mesh 1 was recorded at all.
    bool sawEmptySlot = false;
    for (const auto& drawn : mBackend.GetLastFrameItems()) {
        if (drawn.item.kind == DrawKind::Mesh && drawn.item.subMesh == 1)
            sawEmptySlot = drawn.item.material == nullptr;
    }
    EXPECT_TRUE(sawEmptySlot);
}

}  // namespace
}  // namespace kelv
