/*
 * Builds the band in two passes over the path. The first measures how far along the line each
 * point lies; the second places a pair of vertices at each point, sideways to both the line and
 * the view direction. Triangles then join neighbouring pairs, so the band is only right for the
 * viewer it was built for.
 */
#include "platform/render/LineGeometry.h"

#include <vector>

namespace kelv {

void BuildRibbonMesh(std::span<const Vector3> points, bool loop, const Vector3& viewer,
                     const std::function<float(float)>& widthAt, const std::function<Color(float)>& colorAt,
                     Mesh& out) {
    out.Clear();
    if (points.size() < 2) return;
    std::vector<Vector3> path(points.begin(), points.end());
    // Repeating the first point adds the closing segment: a square of 4 points becomes a path of
    // 5, and the start colour meets the end colour there.
    if (loop) path.push_back(points.front());

    // Fraction along the line by length, so width and colour do not bunch up at dense points.
    std::vector<float> along(path.size(), 0.f);
    float total = 0.f;
    for (size_t i = 1; i < path.size(); ++i) {
        total += glm::length(path[i] - path[i - 1]);
        along[i] = total;
    }
    for (size_t i = 0; i < path.size(); ++i) {
        // Segments of length 1 and 3 give 0, 0.25 and 1. If all points coincide the total is 0,
        // and spacing by index avoids dividing by it.
        along[i] =
            total > 0.f ? along[i] / total : static_cast<float>(i) / static_cast<float>(path.size() - 1);
    }

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    Vector3 lastSide(1.f, 0.f, 0.f);
    for (size_t i = 0; i < path.size(); ++i) {
        // An end point stands in for its missing neighbour, so its tangent follows its single
        // segment.
        const Vector3 prev = path[i > 0 ? i - 1 : i];
        const Vector3 next = path[i + 1 < path.size() ? i + 1 : i];
        const Vector3 tangent = Normalized(next - prev);
        const Vector3 toViewer = Normalized(viewer - path[i]);
        Vector3 side = Normalized(glm::cross(tangent, toViewer));
        // The cross product vanishes when the line points straight at the viewer, so the up axis
        // takes over.
        if (glm::length(side) == 0.f) side = Normalized(glm::cross(tangent, Vec3::Up));
        if (glm::length(side) == 0.f) side = lastSide;  // a vertical line seen from its end
        lastSide = side;
        const float half = widthAt(along[i]) * 0.5f;
        const Color c = colorAt(along[i]);
        vertices.push_back(path[i] - side * half);
        vertices.push_back(path[i] + side * half);
        normals.push_back(toViewer);
        normals.push_back(toViewer);
        colors.push_back(c);
        colors.push_back(c);
        uvs.emplace_back(along[i], 0.f);
        uvs.emplace_back(along[i], 1.f);
    }
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i + 1 < path.size(); ++i) {
        // Segment 1 uses vertices 2 to 5: a and b at its start, c and d at its end.
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        const auto wound = [&](uint32_t p, uint32_t q, uint32_t r) {
            const Vector3 face = glm::cross(vertices[q] - vertices[p], vertices[r] - vertices[p]);
            // Swapping two corners reverses the winding, so that the face points the same way as
            // the vertex normals.
            if (glm::dot(face, normals[p]) < 0.f) std::swap(q, r);
            indices.insert(indices.end(), {p, q, r});
        };
        wound(a, c, d);
        wound(a, d, b);
    }
    out.SetVertices(std::move(vertices));
    out.SetNormals(std::move(normals));
    out.SetColors(std::move(colors));
    out.SetUVs(std::move(uvs));
    out.SetTriangles(std::move(indices));
}

}  // namespace kelv
