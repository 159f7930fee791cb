#pragma once
// A colour ramp over 0..1: colour keys (rgb) and alpha keys, each sorted by time and blended
// separately. Before the first key a channel holds the first key's value, after the last the last
// key's. With no keys at all the ramp is opaque white.

#include "platform/math/Math.h"

#include <vector>

namespace kelv {

struct GradientColorKey {
    Color color;  // its alpha is ignored
    float time = 0.f;
};

struct GradientAlphaKey {
    float alpha = 1.f;
    float time = 0.f;
};

enum class GradientMode { Blend = 0, Fixed };

class Gradient {
public:
    static constexpr size_t kMaxKeys = 8;

    Gradient() = default;
    // Keys beyond kMaxKeys are dropped; times are clamped to 0..1 and the keys sorted.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& GetColorKeys() const { return mColorKeys; }
    const std::vector<GradientAlphaKey>& GetAlphaKeys() const { return mAlphaKeys; }
    GradientMode GetMode() const { return mMode; }
    void SetMode(GradientMode mode) { mMode = mode; }

    // The colour at `time` (clamped to 0..1).
    Color Evaluate(float time) const;

    // A ramp from one colour to another, alpha included.
    static Gradient Between(const Color& start, const Color& end);

private:
    std::vector<GradientColorKey> mColorKeys;
    std::vector<GradientAlphaKey> mAlphaKeys;
    GradientMode mMode = GradientMode::Blend;
};

}  // namespace kelv
