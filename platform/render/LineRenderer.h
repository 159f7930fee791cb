#pragma once
// Draws a polyline as a flat band facing the camera: the route lines on the field. Points are in
// world space, or in the object's space with SetUseWorldSpace(false). Width and colour run from the
// start values at the first point to the end values at the last.

#include "platform/render/Gradient.h"
#include "platform/render/Renderer.h"

#include <span>
#include <vector>

namespace kelv {

class Mesh;

class LineRenderer : public Renderer {
public:
    // More points than this are refused.
    static constexpr size_t kMaxPositions = 100000;

    // [SECTION] Points
    size_t GetPositionCount() const { return mPositions.size(); }
    // Grows with points at the origin, or drops the last points. False above kMaxPositions.
    bool SetPositionCount(size_t count);
    // False, and nothing changes, for an index past the count.
    bool SetPosition(size_t index, const Vector3& position);
    // The origin for an index past the count.
    Vector3 GetPosition(size_t index) const;
    // Replaces every point (the count follows). False above kMaxPositions.
    bool SetPositions(std::span<const Vector3> positions);
    const std::vector<Vector3>& GetPositions() const { return mPositions; }
    // The points in world space, whichever space they are kept in.
    std::vector<Vector3> GetWorldPositions() const;

    bool GetUseWorldSpace() const { return mUseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace) { mUseWorldSpace = worldSpace; }
    // A loop joins the last point back to the first.
    bool GetLoop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }

    // [SECTION] Look
    float GetStartWidth() const { return mStartWidth; }
    float GetEndWidth() const { return mEndWidth; }
    // Widths below 0 (or not numbers) become 0.
    void SetStartWidth(float width);
    void SetEndWidth(float width);
    // The width at a fraction of the length (0 start, 1 end).
    float GetWidthAt(float fraction) const;
    Color GetStartColor() const { return mGradient.Evaluate(0.f); }
    Color GetEndColor() const { return mGradient.Evaluate(1.f); }
    // Each replaces the colour ramp by one from the start to the end colour.
    void SetStartColor(const Color& color);
    void SetEndColor(const Color& color);
    const Gradient& GetColorGradient() const { return mGradient; }
    void SetColorGradient(const Gradient& gradient) { mGradient = gradient; }

    // [SECTION] Drawing
    // The band as seen from `viewer`, in world space.
    void BakeMesh(Mesh& out, const Vector3& viewer) const;
    Bounds GetBounds() const override;
    bool HasGeometry() const override { return mPositions.size() >= 2; }

private:
    std::vector<Vector3> mPositions;
    bool mUseWorldSpace = true;
    bool mLoop = false;
    float mStartWidth = 1.f;
    float mEndWidth = 1.f;
    Gradient mGradient;
};

}  // namespace kelv
