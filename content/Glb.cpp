/*
 * Appends simple shapes to indexed triangle lists and packs meshes, materials, nodes and
 * animations into the bytes of a binary glTF 2.0 file. Flat shapes go through AddTriangle and
 * curved ones mostly through AddGrid; both append to the same positions, normals and indices, so
 * one primitive can hold several shapes, and positions and normals stay equal in number. The
 * builder's Add methods return list indices, which are how nodes, meshes and materials refer to
 * one another. Write leaves the builder unchanged: it gathers the raw data first, because the JSON
 * has to state offsets and lengths within it.
 */
#include "content/Glb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <numbers>

namespace kelv::content {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The 1 in the fourth component makes the translation count. The result's own fourth component is
// dropped without a division, so the matrix must be affine.
Vec3 Apply(const Mat4& m, const Vec3& p) { return Vec3(m * glm::vec4(p, 1.f)); }

// Any unit vector at a right angle to `v`.
Vec3 Perpendicular(const Vec3& v) {
    // The helper axis must not be nearly parallel to v, or the cross product would vanish and
    // normalising it would give NaN. Expects a unit vector, since 0.9 is compared with a plain
    // component: (0, 1, 0) switches to the x axis.
    const Vec3 other = std::fabs(v.y) < 0.9f ? Vec3(0.f, 1.f, 0.f) : Vec3(1.f, 0.f, 0.f);
    return glm::normalize(glm::cross(v, other));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry. Flat faces get their own vertices; round surfaces share theirs and shade smooth.
// ---------------------------------------------------------------------------------------------

void Primitive::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Mat4& transform) {
    // The normal is taken from the corners after the transform, so it needs no matrix of its own.
    // It points to the side from which a, b, c run counter-clockwise.
    const Vec3 pa = Apply(transform, a), pb = Apply(transform, b), pc = Apply(transform, c);
    const Vec3 cross = glm::cross(pb - pa, pc - pa);
    const float length = glm::length(cross);
    if (!(length > 1e-12f)) return;  // degenerate: nothing to draw, and no normal to give
    const Vec3 normal = cross / length;
    // Corners are not shared with neighbouring triangles, since a shared vertex could carry one
    // normal only and the edge would look rounded.
    for (const Vec3& p : {pa, pb, pc}) {
        indices.push_back(static_cast<uint32_t>(positions.size()));
        positions.push_back(p);
        normals.push_back(normal);
    }
}

// Normals use the inverse transpose so that they stay at right angles to a surface under uneven
// scaling. Stretching x by 2 turns a normal of (0.71, 0.71, 0) towards y, where the plain matrix
// would turn it towards x. A zero normal becomes straight up, so the file still holds a unit
// vector.
uint32_t Primitive::AddVertex(const Vec3& p, const Vec3& n, const Mat4& transform) {
    const glm::mat3 normalTransform = glm::transpose(glm::inverse(glm::mat3(transform)));
    positions.push_back(Apply(transform, p));
    const Vec3 turned = normalTransform * n;
    const float length = glm::length(turned);
    normals.push_back(length > 1e-12f ? turned / length : Vec3(0.f, 1.f, 0.f));
    return static_cast<uint32_t>(positions.size() - 1);
}

// Asks the callback for (rows + 1) x (columns + 1) points, so a closed surface gets its seam
// column twice. The callback also decides the facing: the direction of growing columns crossed
// with that of growing rows must point outwards.
void Primitive::AddGrid(int rows, int columns, const std::function<void(int, int, Vec3&, Vec3&)>& at,
                        const Mat4& transform) {
    // Earlier shapes may already have filled the lists, so indices count from here.
    const uint32_t first = static_cast<uint32_t>(positions.size());
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            Vec3 p, n;
            at(r, c, p, n);
            AddVertex(p, n, transform);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(columns + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rows); ++r) {
        for (uint32_t c = 0; c < static_cast<uint32_t>(columns); ++c) {
            // For a six-sided tube added first, the stride is 7 and the first cell uses vertices
            // 0, 1, 7 and 8.
            const uint32_t i00 = first + r * stride + c, i01 = i00 + 1, i10 = i00 + stride, i11 = i10 + 1;
            // Cells at a pole collapse to one triangle; the other has no area and is left out.
            for (const auto& t :
                 {std::array<uint32_t, 3>{i00, i01, i11}, std::array<uint32_t, 3>{i00, i11, i10}}) {
                // The cross product's length over the two edge lengths is the sine of the corner,
                // so the limit works alike for large and small shapes. It has to be above zero
                // because the sine of pi is not exactly 0 in floats, which leaves the lower pole's
                // points slightly apart. A zero edge fails the test too, as 0 is not greater than
                // 0.
                const Vec3 e1 = positions[t[1]] - positions[t[0]], e2 = positions[t[2]] - positions[t[0]];
                if (glm::length(glm::cross(e1, e2)) > 1e-4f * glm::length(e1) * glm::length(e2))
                    indices.insert(indices.end(), t.begin(), t.end());
            }
        }
    }
}

// Makes the quad visible from both sides: the last two triangles repeat the first two in reverse
// order, with opposite normals. The corners must follow one another around the edge, since the
// split runs from a to c.
void Primitive::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Mat4& transform) {
    AddTriangle(a, b, c, transform);
    AddTriangle(a, c, d, transform);
    AddTriangle(a, c, b, transform);
    AddTriangle(a, d, c, transform);
}

void Primitive::AddBox(const Vec3& center, const Vec3& size, const Mat4& transform) {
    const Vec3 h = size * 0.5f;
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sides: 1 for x, 2 for y, 4 for z. Corner 5 is therefore at +x,
        // -y, +z, and the first face below lists the four odd corners, all at +x.
        corner[i] = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    }
    // Counter-clockwise seen from outside.
    static constexpr int kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                         {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const auto& f : kFaces) {
        AddTriangle(corner[f[0]], corner[f[1]], corner[f[2]], transform);
        AddTriangle(corner[f[0]], corner[f[2]], corner[f[3]], transform);
    }
}

// Draws a tapered tube with closed ends. With six segments and two non-zero radii it adds 14 side
// vertices and 7 for each cap, 28 in all. segments must be positive, as it is a divisor.
void Primitive::AddTube(const Vec3& a, const Vec3& b, float ra, float rb, int segments,
                        const Mat4& transform) {
    const Vec3 axis = b - a;
    const float length = glm::length(axis);
    // Without a length there is no direction to build the circle around, so nothing is added.
    if (!(length > 1e-6f)) return;
    const Vec3 dir = axis / length;
    const Vec3 u = Perpendicular(dir);
    // This order makes u, v and dir right-handed, so the circle runs counter-clockwise seen from b
    // and the side faces outwards.
    const Vec3 v = glm::cross(dir, u);
    auto around = [&](int i) {
        const float t = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        return u * std::cos(t) + v * std::sin(t);
    };
    // The side leans with the taper; its normal tilts by the same slope.
    const float slope = (ra - rb) / length;
    AddGrid(
        1, segments,
        [&](int r, int c, Vec3& p, Vec3& n) {
            const Vec3 d = around(c);
            p = r == 0 ? a + d * ra : b + d * rb;
            n = glm::normalize(d + dir * slope);
        },
        transform);
    // Flat caps: a at the far side from b.
    for (const bool atA : {true, false}) {
        // Caps get vertices of their own, because the same rim points carry sideways normals on
        // the side wall.
        const Vec3 center = atA ? a : b;
        const float radius = atA ? ra : rb;
        // A zero radius makes a cone's tip, which has no cap.
        if (!(radius > 0.f)) continue;
        const Vec3 n = atA ? -dir : dir;
        const uint32_t c = AddVertex(center, n, transform);
        const uint32_t first = static_cast<uint32_t>(positions.size());
        for (int i = 0; i < segments; ++i) AddVertex(center + around(i) * radius, n, transform);
        for (int i = 0; i < segments; ++i) {
            const uint32_t i0 = first + static_cast<uint32_t>(i);
            // The last segment wraps round to the first rim vertex; no doubled seam is needed, as
            // the whole cap shares one normal. The two caps face opposite ways, hence the swapped
            // order below.
            const uint32_t i1 = first + static_cast<uint32_t>((i + 1) % segments);
            if (atA)
                indices.insert(indices.end(), {c, i1, i0});
            else
                indices.insert(indices.end(), {c, i0, i1});
        }
    }
}

void Primitive::AddSphere(const Vec3& center, float radius, int rings, int segments, const Mat4& transform) {
    AddGrid(
        rings, segments,
        [&](int ring, int segment, Vec3& p, Vec3& n) {
            // Runs from the top pole at 0 to the bottom at pi. With 4 rings and 8 segments there
            // are 5 x 9 = 45 vertices and 48 triangles, as the 16 pole cells keep one triangle
            // each.
            const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
            const float phi = 2.f * kPi * static_cast<float>(segment) / static_cast<float>(segments);
            n = Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            p = center + radius * n;
        },
        transform);
}

// Deals the panels out in turn to this primitive and the other, so that each can have its own
// material. An even number of segments keeps the pattern going across the seam; with an odd number
// the first and last panels of a ring would fall to the same primitive. The panels are flat
// shaded.
void Primitive::AddCheckeredSphere(Primitive& other, const Vec3& center, float radius, int rings,
                                   int segments) {
    auto at = [&](int ring, int segment) {
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2.f * kPi * static_cast<float>(segment) / static_cast<float>(segments);
        return center + radius * Vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                      std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            Primitive& into = ((r + s) % 2 == 0) ? *this : other;
            const Vec3 p00 = at(r, s), p01 = at(r, s + 1), p10 = at(r + 1, s), p11 = at(r + 1, s + 1);
            into.AddTriangle(p00, p01, p11, Mat4(1.f));
            into.AddTriangle(p00, p11, p10, Mat4(1.f));
        }
    }
}

// The ring lies flat around the y axis. radius reaches to the middle of the tube and thickness is
// the tube's own radius, so the outer edge is at radius + thickness.
void Primitive::AddTorus(const Vec3& center, float radius, float thickness, int segments,
                         const Mat4& transform) {
    constexpr int kSides = 6;
    AddGrid(
        segments, kSides,
        [&](int segment, int side, Vec3& p, Vec3& n) {
            const float phi = 2.f * kPi * static_cast<float>(segment) / static_cast<float>(segments);
            const float theta = 2.f * kPi * static_cast<float>(side) / static_cast<float>(kSides);
            n = Vec3(std::cos(theta) * std::cos(phi), std::sin(theta), std::cos(theta) * std::sin(phi));
            p = center + Vec3(radius * std::cos(phi), 0.f, radius * std::sin(phi)) + thickness * n;
        },
        transform);
}

// ---------------------------------------------------------------------------------------------
// The .glb container: a JSON chunk and one binary chunk, both padded to four bytes.
// ---------------------------------------------------------------------------------------------

int GlbBuilder::AddMaterial(GlbMaterial material) {
    // The returned index is what a primitive's material field must hold.
    mMaterials.push_back(std::move(material));
    return static_cast<int>(mMaterials.size()) - 1;
}

// Copies the primitives, so later changes to the caller's do not reach the mesh. Empty ones are
// dropped because Write reads the first position for the bounds. With nothing left the result is
// -1, which Write treats as a node without a mesh.
int GlbBuilder::AddMesh(const std::string& name, const std::vector<Primitive>& primitives) {
    MeshData mesh{name, {}};
    for (const Primitive& p : primitives) {
        if (!p.Empty()) mesh.primitives.push_back(p);
    }
    if (mesh.primitives.empty()) return -1;
    mMeshes.push_back(std::move(mesh));
    return static_cast<int>(mMeshes.size()) - 1;
}

// Children, scene roots and animation tracks refer to nodes by this index, so the order of the
// list must not change.
int GlbBuilder::AddNode(GlbNode node) {
    mNodes.push_back(std::move(node));
    return static_cast<int>(mNodes.size()) - 1;
}

namespace {

using nlohmann::json;

constexpr int kFloat = 5126, kUnsignedShort = 5123, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// Collects all raw data in one buffer. Views are found by byte offset, so bytes may be added at
// the end but not inserted or removed earlier.
class BinaryChunk {
public:
    // A buffer view of the bytes, aligned to four bytes.
    int View(const void* data, size_t size, int target, json& views) {
        while (mBytes.size() % 4) mBytes.push_back(0);
        // Taken after the padding: if 30 bytes of indices came before, the next view starts at 32.
        // Four-byte floats and indices must start on such a boundary in glTF.
        json view = {{"buffer", 0}, {"byteOffset", mBytes.size()}, {"byteLength", size}};
        // Vertex and index data name their use; animation data passes 0 and the key is left out.
        if (target) view["target"] = target;
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
        views.push_back(std::move(view));
        return static_cast<int>(views.size()) - 1;
    }
    std::vector<uint8_t>& Bytes() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

json Floats(const float* values, size_t count) {
    json out = json::array();
    for (size_t i = 0; i < count; ++i) out.push_back(values[i]);
    return out;
}

// Lowest byte first whatever the machine, as the container demands: 0x46546C67 comes out as 67 6C
// 54 46, the letters glTF.
void Append32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// Padding, lengths and offsets depend on one another, so the order is fixed: fill the binary
// chunk, pad it, write the JSON, pad that, then compute the total for the header.
std::vector<uint8_t> GlbBuilder::Write() const {
    BinaryChunk bin;
    json views = json::array(), accessors = json::array();
    auto accessor = [&](int view, int componentType, size_t count, const char* type) {
        accessors.push_back(
            {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(accessors.size()) - 1;
    };
    auto vec3Accessor = [&](const std::vector<Vec3>& values, int target, bool bounds) {
        // No stride is stated in the view, so readers expect 12 bytes for each vector; Vec3 must
        // therefore be three packed floats.
        const int view = bin.View(values.data(), values.size() * sizeof(Vec3), target, views);
        const int index = accessor(view, kFloat, values.size(), "VEC3");
        // glTF requires the smallest and largest values for positions. The list must not be empty
        // here.
        if (bounds) {
            Vec3 lo = values[0], hi = values[0];
            for (const Vec3& v : values) lo = glm::min(lo, v), hi = glm::max(hi, v);
            accessors[static_cast<size_t>(index)]["min"] = Floats(&lo.x, 3);
            accessors[static_cast<size_t>(index)]["max"] = Floats(&hi.x, 3);
        }
        return index;
    };

    json meshes = json::array();
    for (const MeshData& mesh : mMeshes) {
        json primitives = json::array();
        for (const Primitive& p : mesh.primitives) {
            const int position = vec3Accessor(p.positions, kArrayBuffer, true);
            const int normal = vec3Accessor(p.normals, kArrayBuffer, false);
            int indices;
            // At the limit of 65535 vertices the highest index is 65534, which leaves out 65535, a
            // value glTF does not allow as a 16-bit index. One more vertex switches to 32 bits.
            if (p.positions.size() <= 0xFFFF) {
                std::vector<uint16_t> small(p.indices.begin(), p.indices.end());
                indices = accessor(bin.View(small.data(), small.size() * 2, kElementArrayBuffer, views),
                                   kUnsignedShort, small.size(), "SCALAR");
            } else {
                indices =
                    accessor(bin.View(p.indices.data(), p.indices.size() * 4, kElementArrayBuffer, views),
                             kUnsignedInt, p.indices.size(), "SCALAR");
            }
            primitives.push_back({{"attributes", {{"POSITION", position}, {"NORMAL", normal}}},
                                  {"indices", indices},
                                  {"material", p.material},
                                  {"mode", 4}});
        }
        meshes.push_back({{"name", mesh.name}, {"primitives", std::move(primitives)}});
    }

    json materials = json::array();
    for (const GlbMaterial& m : mMaterials) {
        json material = {
            {"name", m.name},
            {"pbrMetallicRoughness",
             {{"baseColorFactor", Floats(m.rgba, 4)}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.9}}}};
        // Blended surfaces are drawn from both sides, so the far wall of a see-through shape shows
        // as well.
        if (m.blend) {
            material["alphaMode"] = "BLEND";
            material["doubleSided"] = true;
        }
        materials.push_back(std::move(material));
    }

    json nodes = json::array();
    for (const GlbNode& n : mNodes) {
        json node = {{"name", n.name}};
        // Values equal to glTF's defaults are left out. The children key has to be omitted when
        // there are none, since the format does not allow an empty list there.
        if (n.translation != Vec3(0.f)) node["translation"] = Floats(&n.translation.x, 3);
        if (n.rotation != Quat(1.f, 0.f, 0.f, 0.f))
            node["rotation"] = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        if (n.mesh >= 0) node["mesh"] = n.mesh;
        if (!n.children.empty()) node["children"] = n.children;
        nodes.push_back(std::move(node));
    }

    json animations = json::array();
    for (const GlbAnimation& a : mAnimations) {
        // All tracks of an animation share this one list of times, so each track needs as many
        // values as there are times. The list must not be empty and must rise, because its first
        // and last entries are written as the bounds.
        const int timeView = bin.View(a.times.data(), a.times.size() * sizeof(float), 0, views);
        const int input = accessor(timeView, kFloat, a.times.size(), "SCALAR");
        accessors[static_cast<size_t>(input)]["min"] = {a.times.front()};
        accessors[static_cast<size_t>(input)]["max"] = {a.times.back()};
        json channels = json::array(), samplers = json::array();
        auto channel = [&](int node, const char* path, int output) {
            // The sampler is added before its channel, which refers to it as the last one in the
            // list.
            samplers.push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
            channels.push_back(
                {{"sampler", samplers.size() - 1}, {"target", {{"node", node}, {"path", path}}}});
        };
        // A track can yield two channels, one for movement and one for rotation; an empty list
        // yields none.
        for (const GlbTrack& t : a.tracks) {
            if (!t.translations.empty()) {
                channel(t.node, "translation", vec3Accessor(t.translations, 0, false));
            }
            if (!t.rotations.empty()) {
                std::vector<float> xyzw;
                // Written out by component because glTF wants w last, while the Quat constructor
                // takes it first.
                for (const Quat& q : t.rotations) xyzw.insert(xyzw.end(), {q.x, q.y, q.z, q.w});
                const int view = bin.View(xyzw.data(), xyzw.size() * sizeof(float), 0, views);
                channel(t.node, "rotation", accessor(view, kFloat, t.rotations.size(), "VEC4"));
            }
        }
        animations.push_back(
            {{"name", a.name}, {"channels", std::move(channels)}, {"samplers", std::move(samplers)}});
    }

    // The buffer length in the JSON is read from these bytes, so no view may be added after this
    // point.
    std::vector<uint8_t>& binary = bin.Bytes();
    while (binary.size() % 4) binary.push_back(0);
    json document = {{"asset", {{"version", "2.0"}, {"generator", "kelv-content-gen"}}},
                     {"scene", 0},
                     {"scenes", {{{"nodes", mRoots}}}},
                     {"nodes", std::move(nodes)},
                     {"meshes", std::move(meshes)},
                     {"materials", std::move(materials)},
                     {"accessors", std::move(accessors)},
                     {"bufferViews", std::move(views)},
                     {"buffers", {{{"byteLength", binary.size()}}}}};
    if (!animations.empty()) document["animations"] = std::move(animations);
    // Throws if a name is not valid UTF-8. The padding that follows uses spaces, which JSON
    // ignores at its end.
    std::string text = document.dump();
    while (text.size() % 4) text.push_back(' ');

    std::vector<uint8_t> out;
    // A 12-byte header plus an 8-byte head for each chunk: 400 bytes of JSON and 100 of data give
    // 528. It counts the padded sizes, so both chunks must be final.
    const size_t total = 12 + 8 + text.size() + 8 + binary.size();
    out.reserve(total);
    Append32(out, 0x46546C67);  // "glTF"
    Append32(out, 2);
    Append32(out, static_cast<uint32_t>(total));
    Append32(out, static_cast<uint32_t>(text.size()));
    Append32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    Append32(out, static_cast<uint32_t>(binary.size()));
    Append32(out, 0x004E4942);  // "BIN"
    out.insert(out.end(), binary.begin(), binary.end());
    return out;
}

}  // namespace kelv::content
