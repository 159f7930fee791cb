/*
 * Exercises the rules a Mesh enforces on its own data, then the built-in shapes and the scene
 * objects that draw them. The mesh tests show that a rejected call changes nothing and that a
 * changed vertex count affects the attributes. The shape tests judge geometry by bounds, enclosed
 * volume and the direction of the triangles instead of by vertex lists, so the tessellation may
 * change without breaking them. Shape meshes are shared between callers, which the object test
 * relies on when it compares pointers.
 */
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kelv {
namespace {

constexpr float kPi = 3.14159265358979f;

TEST(Mesh, TrianglesMustNameExistingVerticesInThrees) {
    auto mesh = Mesh::Create("m");
    ASSERT_TRUE(mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_FALSE(mesh->SetTriangles({0, 1}));     // not a multiple of 3
    EXPECT_FALSE(mesh->SetTriangles({0, 1, 4}));  // past the vertices
    // Neither rejected call may leave a trace, not even an empty sub-mesh.
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_TRUE(mesh->SetTriangles({0, 2, 1}, 1));  // sub-mesh 1 makes sub-mesh 0 exist, empty
    EXPECT_EQ(mesh->GetSubMeshCount(), 2u);
    EXPECT_TRUE(mesh->GetTriangles(0).empty());
    EXPECT_TRUE(mesh->GetTriangles(7).empty());
    EXPECT_EQ(mesh->GetTriangleCount(), 1u);

    // Positions may not shrink under a triangle; attributes must match the count.
    EXPECT_FALSE(mesh->SetVertices({{0, 0, 0}, {1, 0, 0}}));
    // Triangle (0, 2, 1) still needs vertex 2, so a list of two is refused and the four old
    // positions stay.
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_FALSE(mesh->SetNormals({{0, 0, 1}}));
    EXPECT_FALSE(mesh->SetUVs({{0, 0}, {1, 1}}));
    EXPECT_TRUE(mesh->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // A new count drops attributes that no longer fit.
    EXPECT_TRUE(mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    // Three vertices are enough for the highest index, 2, so the call succeeds; the four UVs no
    // longer match and are cleared.
    EXPECT_TRUE(mesh->GetUVs().empty());
}

TEST(Mesh, BoundsFollowTheVerticesAndNormalsFollowTheWinding) {
    auto mesh = Mesh::Create();
    EXPECT_EQ(mesh->GetBounds(), Bounds());
    mesh->SetVertices({{-1, 0, -2}, {3, 0, -2}, {-1, 0, 4}});
    EXPECT_EQ(mesh->GetBounds().GetMin(), Vector3(-1, 0, -2));
    EXPECT_EQ(mesh->GetBounds().GetMax(), Vector3(3, 0, 4));
    // (a, c, b) on the ground: cross(c - a, b - a) points up.
    mesh->SetTriangles({0, 2, 1});
    // With a = (-1, 0, -2), b = (3, 0, -2) and c = (-1, 0, 4), the product of (0, 0, 6) and (4, 0,
    // 0) is (0, 24, 0), which normalises to straight up.
    mesh->RecalculateNormals();
    for (const Vector3& n : mesh->GetNormals()) EXPECT_EQ(n, Vector3(0, 1, 0));

    const uint64_t revision = mesh->GetRevision();
    auto copy = mesh->Clone();
    // The count stays at three, so the triangles copied by Clone remain valid and the change is
    // accepted.
    copy->SetVertices({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(mesh->GetRevision(), revision);  // the copy shares nothing
    EXPECT_EQ(mesh->GetVertices()[1], Vector3(3, 0, -2));
}

// The signed volume a closed mesh encloses: positive exactly when every face points outwards.
float SignedVolume(const Mesh& mesh) {
    float volume = 0.f;
    const auto& v = mesh.GetVertices();
    for (size_t s = 0; s < mesh.GetSubMeshCount(); ++s) {
        auto t = mesh.GetTriangles(s);
        // Each triangle spans a tetrahedron with the origin, whose signed volume is a · (b x c) /
        // 6. For a unit cube around the origin, a half face has area 0.5 at distance 0.5 and adds
        // 1/12; twelve of them give 1. The sum means a volume only if the surface is closed.
        for (size_t i = 0; i < t.size(); i += 3)
            volume += glm::dot(v[t[i]], glm::cross(v[t[i + 1]], v[t[i + 2]])) / 6.f;
    }
    return volume;
}

TEST(Primitives, ClosedShapesHaveTheirSizesAndFaceOutwards) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
        float volume;  // of the ideal shape; the tessellated one is a little smaller
    };
    // The round shapes have radius 0.5, so the cylinder holds about 1.571. The capsule is a
    // cylinder of height 1 plus one whole sphere, 0.785 + 0.524, about 1.309.
    const Case cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}, 1.f},
        {PrimitiveType::Sphere, {1, 1, 1}, 4.f / 3.f * kPi * 0.125f},
        {PrimitiveType::Cylinder, {1, 2, 1}, kPi * 0.25f * 2.f},
        {PrimitiveType::Capsule, {1, 2, 1}, kPi * 0.25f + 4.f / 3.f * kPi * 0.125f},
    };
    for (const Case& c : cases) {
        auto mesh = Primitives::GetMesh(c.type);
        ASSERT_NE(mesh, nullptr);
        SCOPED_TRACE(PrimitiveTypeName(c.type));
        const Vector3 size = mesh->GetBounds().GetSize();
        EXPECT_NEAR(size.x, c.size.x, 1e-4f);
        EXPECT_NEAR(size.y, c.size.y, 1e-4f);
        EXPECT_NEAR(size.z, c.size.z, 1e-4f);
        EXPECT_EQ(mesh->GetBounds().center, Vector3(0.f));
        const float volume = SignedVolume(*mesh);
        // A face turned inwards subtracts its share instead of adding it, so reversed faces pull
        // the sum down. The 5 % allows for flat facets, and the tiny excess below only for
        // rounding.
        EXPECT_GT(volume, c.volume * 0.95f);
        EXPECT_LE(volume, c.volume * 1.0001f);
        EXPECT_EQ(mesh->GetNormals().size(), mesh->GetVertexCount());
        EXPECT_EQ(mesh->GetUVs().size(), mesh->GetVertexCount());
    }
}

TEST(Primitives, FlatShapesFaceTheirSide) {
    struct Case {
        PrimitiveType type;
        Vector3 facing;
        Vector3 size;
    };
    const Case cases[] = {
        {PrimitiveType::Plane, {0, 1, 0}, {10, 0, 10}},
        {PrimitiveType::Disc, {0, 1, 0}, {1, 0, 1}},
        {PrimitiveType::Quad, {0, 0, -1}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveTypeName(c.type));
        auto mesh = Primitives::GetMesh(c.type);
        ASSERT_NE(mesh, nullptr);
        const Vector3 size = mesh->GetBounds().GetSize();
        EXPECT_NEAR(size.x, c.size.x, 1e-4f);
        EXPECT_NEAR(size.y, c.size.y, 1e-4f);
        EXPECT_NEAR(size.z, c.size.z, 1e-4f);
        const auto& v = mesh->GetVertices();
        auto t = mesh->GetTriangles();
        // Without this an empty mesh would skip the loop and pass.
        ASSERT_FALSE(t.empty());
        for (size_t i = 0; i < t.size(); i += 3) {
            // Flat shapes enclose no volume, so each triangle is checked by itself. A dot product
            // near 1 means the normal matches the expected side; a reversed triangle would give
            // -1.
            const Vector3 face = Normalized(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]));
            EXPECT_NEAR(glm::dot(face, c.facing), 1.f, 1e-4f) << "triangle " << i / 3;
        }
    }
    EXPECT_EQ(Primitives::GetMesh(PrimitiveType::Count), nullptr);
    // Both calls return the same pointer, so code that edits a shape's mesh in place changes it
    // for every user of that shape.
    EXPECT_EQ(Primitives::GetMesh(PrimitiveType::Cube), Primitives::GetMesh(PrimitiveType::Cube));  // shared
}

TEST(Primitives, ObjectsAreNamedAfterTheShapeAndDrawItWithTheDefaultMaterial) {
    Engine engine;
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* cylinder = Primitives::CreateObject(PrimitiveType::Cylinder, &parent->GetTransform());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->GetName(), "Cylinder");
    EXPECT_EQ(cylinder->GetTransform().GetParent(), &parent->GetTransform());
    ASSERT_NE(cylinder->GetComponent<MeshFilter>(), nullptr);
    // Compares pointers, not contents: the object must refer to the shared mesh and not to a copy.
    EXPECT_EQ(cylinder->GetComponent<MeshFilter>()->GetSharedMesh(),
              Primitives::GetMesh(PrimitiveType::Cylinder));
    auto* renderer = cylinder->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMaterial(), Material::GetDefault());
    EXPECT_EQ(renderer->GetSharedMaterial()->GetName(), "Default-Material");

    // Box and cylinder meshes of other sizes stand where they are told.
    auto box = Primitives::MakeBox({2, 4, 6}, {0, 2, 0});
    EXPECT_EQ(box->GetBounds().GetMin(), Vector3(-1, 0, -3));
    // A radius of 0.25 gives the width of 0.5, and a height of 3 centred at 1.5 puts the foot at
    // 0.
    auto post = Primitives::MakeCylinder(0.25f, 3.f, 12, {0, 1.5f, 0});
    EXPECT_NEAR(post->GetBounds().GetMin().y, 0.f, 1e-6f);
    EXPECT_NEAR(post->GetBounds().GetSize().x, 0.5f, 1e-5f);
    EXPECT_GT(SignedVolume(*post), 0.f);
}

}  // namespace
}  // namespace kelv
