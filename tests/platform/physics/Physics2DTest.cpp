/*
 * Asks one BoxCollider2D directly whether it holds a point once it is moved, turned and scaled,
 * then lets Physics2D::OverlapPoint and OverlapPointAll choose among the colliders of a whole
 * scene. The fixture is built anew for each test, so each starts with an Engine of its own.
 */
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Layers.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

class Physics2DTest : public ::testing::Test {
protected:
    Engine mEngine;
};

TEST_F(Physics2DTest, ABoxHoldsThePointsOfItsPlacedRectangleWhateverTheDepth) {
    SceneObject* area = SceneObject::Create("WorkArea");
    auto* box = area->AddComponent<BoxCollider2D>();
    box->SetSize({400, 300});
    Transform& t = area->GetTransform();
    t.SetPosition({100, 50, -7});  // z plays no part
    struct Case {
        Vector2 point;
        bool inside;
    };
    // A size of 400 x 300 about (100, 50) spans x from -100 to 300 and y from -100 to 200. Points
    // on the edge count as inside.
    const Case plain[] = {
        {{100, 50}, true}, {{300, 200}, true}, {{-100, -100}, true}, {{301, 50}, false}, {{100, 201}, false}};
    for (const Case& c : plain)
        EXPECT_EQ(box->OverlapPoint(c.point), c.inside) << c.point.x << ", " << c.point.y;

    // Offset, scaled and turned a quarter about z: 300 x 400 world units across, shifted up.
    box->SetOffset({0, 10});
    t.SetLocalScale({0.5f, 2.f, 1.f});
    t.SetEulerAngles({0, 0, 90});
    // The scale gives 200 x 600 and the turn lays the 600 along x. The offset of 10 grows to 20,
    // so the centre is (80, 50): x runs from -220 to 380, y from -50 to 150.
    const Case turned[] = {{{100 - 20, 50}, true},  // the offset, turned onto -x
                           {{100 - 20 + 300, 50}, true},
                           {{100 - 20 - 301, 50}, false},
                           {{100, 50 + 100}, true},
                           {{100, 50 + 101}, false}};
    for (const Case& c : turned)
        EXPECT_EQ(box->OverlapPoint(c.point), c.inside) << c.point.x << ", " << c.point.y;

    t.SetLocalScale({0.f, 1.f, 1.f});  // flattened to a line: holds nothing
    EXPECT_FALSE(box->OverlapPoint({100, 50}));
}

TEST_F(Physics2DTest, ThePointTestSkipsHiddenDisabledAndMaskedColliders) {
    SceneObject* area = SceneObject::Create("WorkArea");
    auto* canvas = area->AddComponent<BoxCollider2D>();
    canvas->SetSize({10, 10});
    Layers::Set(*area, 8);
    SceneObject* other = SceneObject::Create("Panel");
    auto* panel = other->AddComponent<BoxCollider2D>();
    panel->SetSize({4, 4});

    EXPECT_EQ(Physics2D::OverlapPoint({1, 1}, Layers::MaskOf(8)), canvas);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 1}), canvas);  // created first
    EXPECT_EQ(Physics2D::OverlapPointAll({1, 1}).size(), 2u);
    // (4, 4) is inside the canvas but beyond the panel's half size of 2, so a hit here would mean
    // the mask was ignored.
    EXPECT_EQ(Physics2D::OverlapPoint({4, 4}, Layers::MaskOf(0)), nullptr);
    canvas->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 1}, Layers::MaskOf(8)), nullptr);
    // Switched back on so that the next miss can come only from the inactive object.
    canvas->SetEnabled(true);
    area->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 1}, Layers::MaskOf(8)), nullptr);
    area->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({6, 0}, Layers::MaskOf(8)), nullptr);  // outside
}

}  // namespace
}  // namespace kelv
