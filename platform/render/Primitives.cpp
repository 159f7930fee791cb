/*
 * Builds the vertex, normal, texture coordinate and index arrays of simple shapes in code and
 * wraps them in Mesh objects. Each maker fills a local Builder, directly or through Revolve for
 * surfaces round the y axis and Cap for flat discs, then calls Finish. The makers need not care
 * about winding, since Builder::Triangle settles it from the normals. GetMesh makes one mesh per
 * shape on first use and keeps it for the life of the program; CreateObject puts that shared mesh
 * on a new scene object.
 */
#include "platform/render/Primitives.h"

#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

#include <array>
#include <cmath>
#include <mutex>

namespace kelv {

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects vertices and triangles; every triangle is wound so that its face normal agrees with
// the vertex normals, which keeps the front-face rule of Mesh whatever order the loops produce.
struct Builder {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;

    uint32_t Add(const Vector3& p, const Vector3& n, const Vector2& uv) {
        vertices.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        // The cross product's length is twice the triangle's area. At a pole the float cosine of
        // kPi / 2 is tiny but not zero, so a test against exactly zero would let slivers through.
        const Vector3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        if (glm::length(face) < 1e-9f) return;  // collapsed at a pole
        if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0.f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // The corners must go round the outline, since the split runs along a-c. Each half is tested
    // on its own, so a quad with one edge collapsed at a pole still gives one triangle.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto mesh = Mesh::Create(name);
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUVs(std::move(uvs));
        mesh->SetTriangles(std::move(indices));
        return mesh;
    }
};

// A surface of revolution about y: rings of (radius, height, normal) profiles.
struct ProfilePoint {
    float radius, y;
    Vector2 normal;  // (outward, up)
    float v;
};

// Adds segments + 1 vertices per profile point and joins neighbouring rings with quads, so the
// order of the points decides which rings are connected. The sphere's 17 points with 24 segments
// give 17 * 25 = 425 vertices.
void Revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments, const Vector3& center) {
    const uint32_t first = static_cast<uint32_t>(b.vertices.size());
    const int columns = segments + 1;  // the seam is doubled for the texture coordinates
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float ca = std::cos(a), sa = std::sin(a);
            b.Add(center + Vector3(p.radius * ca, p.y, p.radius * sa),
                  Normalized(Vector3(p.normal.x * ca, p.normal.y, p.normal.x * sa)),
                  Vector2(static_cast<float>(s) / static_cast<float>(segments), p.v));
        }
    }
    for (size_t r = 0; r + 1 < profile.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            // Row r, column s of the grid: with first = 0 and 25 columns, r = 1 and s = 2 give i0
            // = 27, i1 = 28, j0 = 52 and j1 = 53.
            const uint32_t i0 = first + static_cast<uint32_t>(r * columns + s);
            const uint32_t i1 = i0 + 1;
            const uint32_t j0 = i0 + static_cast<uint32_t>(columns);
            const uint32_t j1 = j0 + 1;
            b.Quad(i0, i1, j1, j0);
        }
    }
}

// A flat disc facing +y or -y at height y.
void Cap(Builder& b, float radius, float y, bool up, int segments, const Vector3& center) {
    const Vector3 n(0.f, up ? 1.f : -1.f, 0.f);
    const uint32_t middle = b.Add(center + Vector3(0.f, y, 0.f), n, Vector2(0.5f, 0.5f));
    std::vector<uint32_t> ring;
    for (int s = 0; s < segments; ++s) {
        const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float ca = std::cos(a), sa = std::sin(a);
        ring.push_back(b.Add(center + Vector3(radius * ca, y, radius * sa), n,
                             Vector2(0.5f + 0.5f * ca, 0.5f + 0.5f * sa)));
    }
    // The modulo closes the circle on ring[0]; no doubled seam is needed because the texture
    // coordinates here follow position, not angle.
    for (int s = 0; s < segments; ++s) b.Triangle(middle, ring[s], ring[(s + 1) % segments]);
}

std::shared_ptr<Mesh> MakeSphere() {
    Builder b;
    constexpr int kRings = 16;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= kRings; ++r) {
        const float phi = -kPi / 2.f + kPi * static_cast<float>(r) / kRings;
        profile.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), Vector2(std::cos(phi), std::sin(phi)),
                           static_cast<float>(r) / kRings});
    }
    Revolve(b, profile, 24, Vector3(0.f));
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCapsule() {
    Builder b;
    constexpr int kHalfRings = 8;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= kHalfRings; ++r) {  // lower half sphere, centred at y = -0.5
        const float phi = -kPi / 2.f + (kPi / 2.f) * static_cast<float>(r) / kHalfRings;
        profile.push_back(
            {0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), Vector2(std::cos(phi), std::sin(phi)), 0.f});
    }
    // Starts at phi = 0 again on purpose: Revolve joins the last lower ring at y = -0.5 to this
    // one at y = +0.5, and that strip is the capsule's straight side.
    for (int r = 0; r <= kHalfRings; ++r) {  // upper half sphere, centred at y = +0.5
        const float phi = (kPi / 2.f) * static_cast<float>(r) / kHalfRings;
        profile.push_back(
            {0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), Vector2(std::cos(phi), std::sin(phi)), 0.f});
    }
    // v follows height over the whole capsule: y = -1 gives 0, the lower seam at -0.5 gives 0.25
    // and the top gives 1.
    for (ProfilePoint& p : profile) p.v = (p.y + 1.f) / 2.f;
    Revolve(b, profile, 24, Vector3(0.f));
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MakePlane() {
    Builder b;
    constexpr int kCells = 10;
    for (int z = 0; z <= kCells; ++z) {
        for (int x = 0; x <= kCells; ++x) {
            b.Add(Vector3(-5.f + x, 0.f, -5.f + z), Vec3::Up, Vector2(x / float(kCells), z / float(kCells)));
        }
    }
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            // Rows are kCells + 1 = 11 vertices long, so x = 2, z = 1 gives i = 13 and the quad
            // 13, 14, 25, 24.
            const uint32_t i = static_cast<uint32_t>(z * (kCells + 1) + x);
            b.Quad(i, i + 1, i + kCells + 2, i + kCells + 1);
        }
    }
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
    Builder b;
    const Vector3 n(0.f, 0.f, -1.f);
    const uint32_t a = b.Add(Vector3(-0.5f, -0.5f, 0.f), n, Vector2(0.f, 0.f));
    const uint32_t c = b.Add(Vector3(0.5f, -0.5f, 0.f), n, Vector2(1.f, 0.f));
    const uint32_t d = b.Add(Vector3(0.5f, 0.5f, 0.f), n, Vector2(1.f, 1.f));
    const uint32_t e = b.Add(Vector3(-0.5f, 0.5f, 0.f), n, Vector2(0.f, 1.f));
    b.Quad(a, c, d, e);
    return b.Finish("Quad");
}

std::shared_ptr<Mesh> MakeDisc() {
    Builder b;
    Cap(b, 0.5f, 0.f, true, 32, Vector3(0.f));
    return b.Finish("Disc");
}

}  // namespace

// There is no default case, so that compilers can warn when a new enumerator is missing here;
// Count and values outside the enum end at "Unknown".
const char* PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
        case PrimitiveType::Disc:
            return "Disc";
        case PrimitiveType::Count:
            break;
    }
    return "Unknown";
}

namespace Primitives {

std::shared_ptr<Mesh> MakeBox(const Vector3& size, const Vector3& center) {
    Builder b;
    // The absolute value makes a negative size give the same box as a positive one.
    const Vector3 h = glm::abs(size) * 0.5f;
    // Per face: its normal and two axes across it with cross(u, v) = n.
    const std::array<std::array<Vector3, 3>, 6> faces{{
        {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},
        {Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)},
        {Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)},
        {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0)},
    }};
    for (const auto& [n, u, v] : faces) {
        // n, u and v are unit axes, so multiplying by h picks one half extent each: size (2, 4, 6)
        // gives h = (1, 2, 3), and the +x face gets du = (0, 2, 0) and dv = (0, 0, 3). Each face
        // adds its own four corners, because a shared corner could hold only one normal.
        const Vector3 c = center + n * h;
        const Vector3 du = u * h, dv = v * h;
        const uint32_t p0 = b.Add(c - du - dv, n, Vector2(0, 0));
        const uint32_t p1 = b.Add(c + du - dv, n, Vector2(1, 0));
        const uint32_t p2 = b.Add(c + du + dv, n, Vector2(1, 1));
        const uint32_t p3 = b.Add(c - du + dv, n, Vector2(0, 1));
        b.Quad(p0, p1, p2, p3);
    }
    return b.Finish("Cube");
}

std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments, const Vector3& center) {
    Builder b;
    if (segments < 3) segments = 3;
    const float half = height * 0.5f;
    // The wall and the caps each add their own rim vertices, with outward normals for the wall and
    // vertical ones for the caps, which keeps the rim a sharp edge in the lighting.
    Revolve(b, {{radius, -half, Vector2(1.f, 0.f), 0.f}, {radius, half, Vector2(1.f, 0.f), 1.f}}, segments,
            center);
    Cap(b, radius, half, true, segments, center);
    Cap(b, radius, -half, false, segments, center);
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> GetMesh(PrimitiveType type) {
    static std::once_flag once;
    static std::array<std::shared_ptr<Mesh>, static_cast<size_t>(PrimitiveType::Count)> meshes;
    // call_once makes concurrent first callers wait until the array is full. A new shape needs an
    // entry here as well as in the enum; without it the slot stays empty and CreateObject returns
    // nullptr.
    std::call_once(once, [] {
        meshes[static_cast<size_t>(PrimitiveType::Sphere)] = MakeSphere();
        meshes[static_cast<size_t>(PrimitiveType::Capsule)] = MakeCapsule();
        meshes[static_cast<size_t>(PrimitiveType::Cylinder)] = MakeCylinder(0.5f, 2.f);
        meshes[static_cast<size_t>(PrimitiveType::Cube)] = MakeBox(Vector3(1.f));
        meshes[static_cast<size_t>(PrimitiveType::Plane)] = MakePlane();
        meshes[static_cast<size_t>(PrimitiveType::Quad)] = MakeQuad();
        meshes[static_cast<size_t>(PrimitiveType::Disc)] = MakeDisc();
    });
    const size_t index = static_cast<size_t>(type);
    return index < meshes.size() ? meshes[index] : nullptr;
}

SceneObject* CreateObject(PrimitiveType type, Transform* parent) {
    auto mesh = GetMesh(type);
    // Tested before the object is created, so Count leaves no bare object in the scene.
    if (!mesh) return nullptr;
    SceneObject* object = SceneObject::Create(PrimitiveTypeName(type), parent);
    if (!object) return nullptr;
    object->AddComponent<MeshFilter>(std::move(mesh));
    if (auto* renderer = object->AddComponent<MeshRenderer>())
        renderer->SetSharedMaterial(Material::GetDefault());
    return object;
}

}  // namespace Primitives

}  // namespace kelv
