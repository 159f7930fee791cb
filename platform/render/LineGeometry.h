#pragma once
// The flat strip that lines and trails draw: a band along a polyline, turned towards the viewer,
// its width and colour varying along its length.

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

#include <functional>
#include <span>

namespace kelv {

// Fills `out` with two vertices per point and two triangles per segment, facing `viewer`
// (world positions in, world positions out). `widthAt` and `colorAt` get the fraction along the
// line (0 at the first point, 1 at the last). Fewer than two points give an empty mesh.
void BuildRibbonMesh(std::span<const Vector3> points, bool loop, const Vector3& viewer,
                     const std::function<float(float)>& widthAt, const std::function<Color(float)>& colorAt,
                     Mesh& out);

}  // namespace kelv
