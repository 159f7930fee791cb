/*
 * Records where an object has been as timed points and turns them into a ribbon. LateUpdate drops
 * old points and adds new ones at the back of the deque, while drawing and bounds read them newest
 * first through HeadFirstPath.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/render/LineGeometry.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Engine.h"

#include <cmath>

namespace kelv {

namespace {
// Infinity becomes 0 too, so a trail cannot be given an endless time.
float NonNegative(float v) { return std::isfinite(v) && v > 0.f ? v : 0.f; }
}  // namespace

void TrailRenderer::SetTime(float seconds) { mTime = NonNegative(seconds); }
void TrailRenderer::SetMinVertexDistance(float distance) { mMinVertexDistance = NonNegative(distance); }
void TrailRenderer::SetStartWidth(float width) { mStartWidth = NonNegative(width); }
void TrailRenderer::SetEndWidth(float width) { mEndWidth = NonNegative(width); }

Vector3 TrailRenderer::GetPosition(size_t index) const {
    return index < mPoints.size() ? mPoints[index].position : Vector3(0.f);
}

std::vector<Vector3> TrailRenderer::GetPositions() const {
    std::vector<Vector3> out;
    out.reserve(mPoints.size());
    for (const Point& p : mPoints) out.push_back(p.position);
    return out;
}

void TrailRenderer::AddPosition(const Vector3& position) {
    mPoints.push_back({position, Time::TimeSinceStart()});
    while (mPoints.size() > kMaxPoints) mPoints.pop_front();
}

// Points are in order of age, so the loop can stop at the first one that is young enough.
void TrailRenderer::Expire(double now) {
    while (!mPoints.empty() && now - mPoints.front().time > static_cast<double>(mTime)) mPoints.pop_front();
}

void TrailRenderer::LateUpdate() {
    // Runs before the emitting test, so a trail that has stopped emitting still fades away.
    Expire(Time::TimeSinceStart());
    if (!mEmitting) return;
    const Vector3 here = GetTransform().GetPosition();
    if (mPoints.empty() || glm::length(here - mPoints.back().position) >= mMinVertexDistance)
        AddPosition(here);
}

std::vector<Vector3> TrailRenderer::HeadFirstPath() const {
    std::vector<Vector3> path;
    path.reserve(mPoints.size() + 1);
    if (mEmitting && !mPoints.empty()) {
        const Vector3 here = GetTransform().GetPosition();
        // The object may have moved less than the minimum distance since the newest point; adding
        // its position keeps the band attached to it. An equal position is left out, as it would
        // make a segment of no length.
        if (here != mPoints.back().position) path.push_back(here);
    }
    for (auto it = mPoints.rbegin(); it != mPoints.rend(); ++it) path.push_back(it->position);
    return path;
}

void TrailRenderer::BakeMesh(Mesh& out, const Vector3& viewer) const {
    const std::vector<Vector3> path = HeadFirstPath();
    BuildRibbonMesh(
        path, false, viewer, [this](float f) { return GetWidthAt(f); },
        [this](float f) { return mGradient.Evaluate(f); }, out);
}

Bounds TrailRenderer::GetBounds() const {
    const std::vector<Vector3> path = HeadFirstPath();
    if (path.empty()) return Bounds(GetTransform().GetPosition(), Vector3(0.f));
    Bounds b(path.front(), Vector3(0.f));
    for (const Vector3& p : path) b.Encapsulate(p);
    // Half the wider end is added on each axis, since the direction the band spreads in depends on
    // the viewer.
    b.extents += Vector3(std::max(mStartWidth, mEndWidth) * 0.5f);
    return b;
}

bool TrailRenderer::HasGeometry() const { return HeadFirstPath().size() >= 2; }

}  // namespace kelv
