/*
 * Checks the camera's conversions between world, screen and viewport against plain trigonometry
 * and against each other. The fixture sets a screen of 1000 x 500, which puts the centre pixel at
 * (500, 250) and gives a full viewport an aspect of 2; the expected values build on those numbers.
 * The remaining tests cover the limits of the setters, the depth range of the projection, the
 * choice of the main camera in a scene, and the screen size that a new Engine resets.
 */
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kelv {
namespace {

// Checks each axis on its own, so a failure shows which one is off, and the message adds both
// whole vectors.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << ToString(actual) << " vs " << ToString(expected);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << ToString(actual) << " vs " << ToString(expected);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << ToString(actual) << " vs " << ToString(expected);
}

class CameraTest : public ::testing::Test {
protected:
    // Runs after mEngine is constructed. The order matters, because a new Engine puts the screen
    // back to its default size and would undo an earlier call.
    void SetUp() override { Screen::SetSize(1000, 500); }

    // The playbook rig's default pose: position (0, 13, 30), yaw 180, pitch 20.
    Camera* MakeRigCamera() {
        SceneObject* position = SceneObject::Create("Position");
        position->GetTransform().SetPosition({0.f, 13.f, 30.f});
        SceneObject* yaw = SceneObject::Create("Yaw", &position->GetTransform());
        yaw->GetTransform().SetLocalEulerAngles({0.f, 180.f, 0.f});
        // Pitch sits below yaw, so the tilt turns about the camera's own right axis. With the two
        // swapped, the half turn would make 20 degrees look up and not down.
        SceneObject* pitch = SceneObject::Create("Pitch", &yaw->GetTransform());
        pitch->GetTransform().SetLocalEulerAngles({20.f, 0.f, 0.f});
        Camera* camera = SceneObject::Create("Camera", &pitch->GetTransform())->AddComponent<Camera>();
        camera->SetFieldOfView(37.5f);
        camera->SetNearClipPlane(0.25f);
        camera->SetFarClipPlane(250.f);
        return camera;
    }

    Engine mEngine;
};

TEST_F(CameraTest, TheRigCameraLooksDownAtTheFieldCentreAlongMinusZ) {
    Camera* camera = MakeRigCamera();
    const float pitch = 20.f * kDeg2Rad;
    const Ray centre = camera->ScreenPointToRay({500.f, 250.f, 0.f});
    ExpectNear(centre.direction, {0.f, -std::sin(pitch), -std::cos(pitch)});
    // The ray starts on the near plane, 0.25 in front of the camera.
    ExpectNear(centre.origin, Vector3(0.f, 13.f, 30.f) + centre.direction * 0.25f);
    // Following it down to the ground lands 13 / tan(20) in front of the camera.
    const float t = -centre.origin.y / centre.direction.y;
    // The ray is followed until y is 0. 13 / tan(20) is about 35.72, so it lands near z = -5.72.
    EXPECT_NEAR(centre.GetPoint(t).z, 30.f - 13.f / std::tan(pitch), 1e-3f);
}

TEST_F(CameraTest, ScreenPointsCountFromTheBottomLeftWithYUp) {
    Camera* camera = MakeRigCamera();
    const Ray centre = camera->ScreenPointToRay({500.f, 250.f, 0.f});
    const Ray higher = camera->ScreenPointToRay({500.f, 400.f, 0.f});
    // 400 pixels to the right of the centre, at the same height.
    const Ray right = camera->ScreenPointToRay({900.f, 250.f, 0.f});
    EXPECT_GT(higher.direction.y, centre.direction.y);  // up on the screen looks up
    // Turned 180 degrees, the camera's right is world -x.
    EXPECT_LT(right.direction.x, -0.1f);
    ExpectNear(camera->GetTransform().GetRight(), {-1.f, 0.f, 0.f});
}

TEST_F(CameraTest, TheVerticalFieldOfViewSpansTheViewportHeight) {
    Camera* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->SetFieldOfView(60.f);
    const float depth = 10.f;
    // Half of the 60 degree angle lies above the view axis: 10 x tan(30) is about 5.77 up, and the
    // aspect of 2 doubles that to about 11.55 sideways.
    const float half = depth * std::tan(30.f * kDeg2Rad);
    ExpectNear(camera->ScreenToWorldPoint({500.f, 500.f, depth}), {0.f, half, depth});
    ExpectNear(camera->ScreenToWorldPoint({1000.f, 250.f, depth}), {half * 2.f, 0.f, depth});  // aspect 2
    ExpectNear(camera->ScreenToWorldPoint({0.f, 0.f, depth}), {-half * 2.f, -half, depth});

    camera->SetOrthographic(true);
    // The orthographic size is half the height of the view: 3 up and, with an aspect of 2, 6 to
    // the side, whatever the depth.
    camera->SetOrthographicSize(3.f);
    ExpectNear(camera->ScreenToWorldPoint({500.f, 500.f, depth}), {0.f, 3.f, depth});
    const Ray ortho = camera->ScreenPointToRay({1000.f, 0.f, 0.f});
    ExpectNear(ortho.direction, {0.f, 0.f, 1.f});
    // Orthographic rays are parallel, so the pixel shows in the origin, which is the bottom right
    // corner of the near plane.
    ExpectNear(ortho.origin, {6.f, -3.f, camera->GetNearClipPlane()});
}

TEST_F(CameraTest, WorldAndScreenPointsConvertBothWays) {
    Camera* camera = MakeRigCamera();
    const Vector3 points[] = {{0.f, 0.f, 0.f}, {5.f, 1.f, -3.f}, {-20.f, 0.f, 10.f}, {3.f, 8.f, 2.f}};
    // Runs the same points through both projections, each with a full viewport and with one that
    // is shifted and halved, so a forgotten viewport offset shows up.
    for (bool orthographic : {false, true}) {
        camera->SetOrthographic(orthographic);
        for (const Rect& rect : {Rect(0.f, 0.f, 1.f, 1.f), Rect(0.5f, 0.25f, 0.5f, 0.5f)}) {
            camera->SetRect(rect);
            for (const Vector3& p : points) {
                const Vector3 screen = camera->WorldToScreenPoint(p);
                // The z of a screen point is its depth in front of the camera. ScreenToWorldPoint
                // needs it to find the way back, since x and y alone give only a ray.
                EXPECT_GT(screen.z, 0.f);
                ExpectNear(camera->ScreenToWorldPoint(screen), p, 1e-3f);
                // The ray through that screen point passes through the world point.
                const Ray ray = camera->ScreenPointToRay(screen);
                const Vector3 toPoint = p - ray.origin;
                // The dot product is the distance along the ray to the spot nearest p, which holds
                // only for a direction of length 1. That spot equals p when the ray passes through
                // it.
                ExpectNear(ray.origin + ray.direction * glm::dot(toPoint, ray.direction), p, 1e-3f);
            }
        }
    }
}

TEST_F(CameraTest, TheViewportRectangleIsInPixelsOfTheScreen) {
    Camera* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->SetRect(Rect(0.5f, 0.f, 0.5f, 1.f));
    EXPECT_EQ(camera->GetPixelRect(), Rect(500.f, 0.f, 500.f, 500.f));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.f);
    // Viewport coordinates count from the viewport's own corner: (750 - 500) / 500 = 0.5. The
    // depth passes through unchanged.
    ExpectNear(camera->ScreenToViewportPoint({750.f, 250.f, 3.f}), {0.5f, 0.5f, 3.f});
    // A rectangle reaching past the screen is cut to it.
    camera->SetRect(Rect(0.8f, -0.5f, 1.f, 1.f));
    // The rectangle asked for runs from 0.8 to 1.8 across and from -0.5 to 0.5 up. Cutting it to
    // 0..1 leaves a width of 0.2 and a height of 0.5.
    EXPECT_FLOAT_EQ(camera->GetRect().x, 0.8f);
    EXPECT_FLOAT_EQ(camera->GetRect().y, 0.f);
    EXPECT_NEAR(camera->GetRect().width, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(camera->GetRect().height, 0.5f);
    // An empty viewport gives aspect 1 and no division by zero.
    Screen::SetSize(0, 0);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.f);
    const Ray ray = camera->ScreenPointToRay({10.f, 10.f, 0.f});
    EXPECT_TRUE(std::isfinite(ray.direction.x) && std::isfinite(ray.origin.y));
}

TEST_F(CameraTest, SettersRefuseValuesThatAreNotNumbersAndKeepTheFieldOfViewInRange) {
    Camera* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // False means the value was refused and the old one stays, which the reading of 60 below
    // confirms.
    EXPECT_FALSE(camera->SetFieldOfView(nan));
    EXPECT_FALSE(camera->SetNearClipPlane(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(camera->SetOrthographicSize(nan));
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 60.f);
    // A finite number out of range is accepted but limited: 500 becomes 179, and -3 becomes
    // something above 0.
    EXPECT_TRUE(camera->SetFieldOfView(500.f));
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 179.f);
    EXPECT_TRUE(camera->SetFieldOfView(-3.f));
    EXPECT_GT(camera->GetFieldOfView(), 0.f);
}

TEST_F(CameraTest, TheProjectionPutsTheNearPlaneAtMinusOneAndTheFarPlaneAtOne) {
    Camera* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->SetNearClipPlane(1.f);
    camera->SetFarClipPlane(50.f);
    const Matrix4 viewProjection = camera->GetProjectionMatrix() * camera->GetWorldToCameraMatrix();
    auto depth = [&](float z) {
        // The camera stands unturned at the origin, so world z is the distance in front of it.
        // Dividing by w turns clip space into the range from -1 to 1.
        const Vector4 clip = viewProjection * Vector4(0.f, 0.f, z, 1.f);
        return clip.z / clip.w;
    };
    EXPECT_NEAR(depth(1.f), -1.f, 1e-5f);
    EXPECT_NEAR(depth(50.f), 1.f, 1e-5f);
    // Depth grows with distance but not evenly: with planes at 1 and 50, z = 10 already gives
    // about 0.84 and z = 20 about 0.94.
    EXPECT_LT(depth(10.f), depth(20.f));  // in front is +z: left-handed
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraMarkedMainAndAllCamerasGoByDepth) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* ui = SceneObject::Create("UI")->AddComponent<Camera>();
    ui->SetDepth(5.f);
    Camera* hidden = SceneObject::Create("Hidden")->AddComponent<Camera>();
    // Marked main and created before the visible one, so it would be chosen if inactive objects
    // were not passed over.
    hidden->SetMainCamera(true);
    hidden->GetSceneObject().SetActive(false);
    Camera* main = SceneObject::Create("Main")->AddComponent<Camera>();
    main->SetMainCamera(true);
    Camera* back = SceneObject::Create("Back")->AddComponent<Camera>();
    back->SetDepth(-1.f);
    EXPECT_EQ(Camera::Main(), main);
    // Ordered by depth: -1, then the untouched default, then 5. The inactive camera is left out.
    EXPECT_EQ(Camera::GetAllCameras(), (std::vector<Camera*>{back, main, ui}));
    main->SetEnabled(false);
    // The other active cameras are not marked, so none of them steps in for the disabled one.
    EXPECT_EQ(Camera::Main(), nullptr);
    hidden->GetSceneObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), hidden);
}

TEST(Screen, ANewEngineStartsFromTheDefaultSize) {
    {
        // The braces end this engine before the next begins. Screen is reached through static
        // calls, so without a reset the 640 would carry over.
        Engine engine;
        EXPECT_TRUE(Screen::SetSize(640, 480));
        // A negative side refuses the whole call, and the width stays 640.
        EXPECT_FALSE(Screen::SetSize(-1, 480));
        EXPECT_EQ(Screen::GetWidth(), 640);
    }
    Engine engine;
    EXPECT_EQ(Screen::GetWidth(), Screen::kDefaultWidth);
    EXPECT_EQ(Screen::GetHeight(), Screen::kDefaultHeight);
}

}  // namespace
}  // namespace kelv
