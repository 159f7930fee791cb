/*
 * Keeps the points, widths and colour ramp of a line, and turns them into a mesh on request.
 * BakeMesh and GetBounds both start from GetWorldPositions, so the space the points are kept in
 * matters only there. Nothing is cached: each call works from the current points and transform.
 */
#include "platform/render/LineRenderer.h"

#include "platform/render/LineGeometry.h"
#include "platform/render/Mesh.h"

#include <cmath>

namespace kelv {

namespace {
// Infinity becomes 0 as well, which keeps it out of the vertices and the bounds.
float SafeWidth(float w) { return std::isfinite(w) && w > 0.f ? w : 0.f; }
}  // namespace

bool LineRenderer::SetPositionCount(size_t count) {
    if (count > kMaxPositions) return false;
    mPositions.resize(count, Vector3(0.f));
    return true;
}

bool LineRenderer::SetPosition(size_t index, const Vector3& position) {
    if (index >= mPositions.size()) return false;
    mPositions[index] = position;
    return true;
}

Vector3 LineRenderer::GetPosition(size_t index) const {
    return index < mPositions.size() ? mPositions[index] : Vector3(0.f);
}

bool LineRenderer::SetPositions(std::span<const Vector3> positions) {
    if (positions.size() > kMaxPositions) return false;
    mPositions.assign(positions.begin(), positions.end());
    return true;
}

std::vector<Vector3> LineRenderer::GetWorldPositions() const {
    if (mUseWorldSpace) return mPositions;
    std::vector<Vector3> out;
    out.reserve(mPositions.size());
    const Matrix4 m = GetTransform().GetLocalToWorldMatrix();
    // The fourth component of 1 makes the object's position count, not just its rotation and
    // scale.
    for (const Vector3& p : mPositions) out.emplace_back(m * Vector4(p, 1.f));
    return out;
}

void LineRenderer::SetStartWidth(float width) { mStartWidth = SafeWidth(width); }
void LineRenderer::SetEndWidth(float width) { mEndWidth = SafeWidth(width); }

float LineRenderer::GetWidthAt(float fraction) const { return Lerp(mStartWidth, mEndWidth, fraction); }

// The other end's colour is read from the old ramp before that is replaced. Keys in between are
// lost, and so is a Fixed mode, since the new ramp starts from the default.
void LineRenderer::SetStartColor(const Color& color) { mGradient = Gradient::Between(color, GetEndColor()); }
void LineRenderer::SetEndColor(const Color& color) { mGradient = Gradient::Between(GetStartColor(), color); }

void LineRenderer::BakeMesh(Mesh& out, const Vector3& viewer) const {
    const std::vector<Vector3> points = GetWorldPositions();
    BuildRibbonMesh(
        points, mLoop, viewer, [this](float f) { return GetWidthAt(f); },
        [this](float f) { return mGradient.Evaluate(f); }, out);
}

Bounds LineRenderer::GetBounds() const {
    const std::vector<Vector3> points = GetWorldPositions();
    // Without points there is still a place to report: a box of no size at the object's position.
    if (points.empty()) return Bounds(GetTransform().GetPosition(), Vector3(0.f));
    Bounds b(points.front(), Vector3(0.f));
    for (const Vector3& p : points) b.Encapsulate(p);
    // The band reaches half its widest width beyond the points.
    const float half = std::max(mStartWidth, mEndWidth) * 0.5f;
    // The band can turn towards any viewer, so every axis grows: widths 1 and 3 add 1.5 to each
    // extent.
    b.extents += Vector3(half);
    return b;
}

}  // namespace kelv
