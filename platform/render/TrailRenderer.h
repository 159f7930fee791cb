#pragma once
// A fading band behind a moving object. After every frame's updates (LateUpdate) the trail drops
// the points older than its time and, while emitting, adds the object's position once it is at
// least the minimum vertex distance from the newest point. The band runs from the object (start
// width, gradient at 0) to the oldest point (end width, gradient at 1). Ages are in scaled time,
// so a paused play freezes its trails. An inactive object collects nothing.

#include "platform/render/Gradient.h"
#include "platform/render/Renderer.h"

#include <deque>
#include <vector>

namespace kelv {

class Mesh;

class TrailRenderer : public Renderer {
public:
    // The oldest points go first beyond this many.
    static constexpr size_t kMaxPoints = 10000;

    struct Point {
        Vector3 position{0.f};
        double time = 0.0;  // scaled seconds since start when it was added
    };

    // [SECTION] Settings
    // Seconds a point lives; values below 0 (or not numbers) become 0.
    float GetTime() const { return mTime; }
    void SetTime(float seconds);
    float GetMinVertexDistance() const { return mMinVertexDistance; }
    void SetMinVertexDistance(float distance);
    bool IsEmitting() const { return mEmitting; }
    void SetEmitting(bool emitting) { mEmitting = emitting; }
    float GetStartWidth() const { return mStartWidth; }
    float GetEndWidth() const { return mEndWidth; }
    void SetStartWidth(float width);
    void SetEndWidth(float width);
    float GetWidthAt(float fraction) const { return Lerp(mStartWidth, mEndWidth, fraction); }
    const Gradient& GetColorGradient() const { return mGradient; }
    void SetColorGradient(const Gradient& gradient) { mGradient = gradient; }

    // [SECTION] Points, oldest first
    size_t GetPositionCount() const { return mPoints.size(); }
    Vector3 GetPosition(size_t index) const;  // the origin past the count
    std::vector<Vector3> GetPositions() const;
    const std::deque<Point>& GetPoints() const { return mPoints; }
    // Adds a point now, wherever the object is.
    void AddPosition(const Vector3& position);
    // Removes every point at once.
    void Clear() { mPoints.clear(); }

    // [SECTION] Drawing
    // The band as seen from `viewer`, in world space, from the object's position (while emitting)
    // back to the oldest point.
    void BakeMesh(Mesh& out, const Vector3& viewer) const;
    Bounds GetBounds() const override;
    bool HasGeometry() const override;

protected:
    void LateUpdate() override;

private:
    std::vector<Vector3> HeadFirstPath() const;
    void Expire(double now);

    std::deque<Point> mPoints;
    float mTime = 5.f;
    float mMinVertexDistance = 0.1f;
    bool mEmitting = true;
    float mStartWidth = 1.f;
    float mEndWidth = 1.f;
    Gradient mGradient;
};

}  // namespace kelv
