/*
 * Turns a time into a colour by sampling two independent key lists, one for RGB and one for alpha.
 * SetKeys clamps and sorts both lists, and Evaluate relies on that order when it scans them
 * through Sample. Times outside the keyed range take the nearest end key's value.
 */
#include "platform/render/Gradient.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {

// Clamp alone can't be trusted with NaN; infinities, even positive, also become 0.
float SafeTime(float t) { return std::isfinite(t) ? Clamp01(t) : 0.f; }

// The index of the first key after `t`, and the blend factor from the key before it.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            // Fixed takes the later key: with keys at 0 and 0.5, t = 0.2 returns the second.
            if (mode == GradientMode::Fixed) return get(keys[i]);
            const float span = keys[i].time - keys[i - 1].time;
            // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.25.
            const float f = span > 0.f ? (t - keys[i - 1].time) / span : 1.f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    }
    return get(keys.back());
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // Truncation precedes sorting, so list position decides which keys are dropped, not time.
    if (colorKeys.size() > kMaxKeys) colorKeys.resize(kMaxKeys);
    if (alphaKeys.size() > kMaxKeys) alphaKeys.resize(kMaxKeys);
    for (auto& k : colorKeys) k.time = SafeTime(k.time);
    for (auto& k : alphaKeys) k.time = SafeTime(k.time);
    // Stability keeps equal-time keys in caller order, making a hard step from first to last.
    std::stable_sort(colorKeys.begin(), colorKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    mColorKeys = std::move(colorKeys);
    mAlphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
    const float t = SafeTime(time);
    // Without keys, the result is opaque white.
    const Vector3 rgb = Sample(mColorKeys, t, mMode, Vector3(1.f), [](const GradientColorKey& k) {
        return Vector3(k.color.r, k.color.g, k.color.b);
    });
    const float a = Sample(mAlphaKeys, t, mMode, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return Color(rgb.x, rgb.y, rgb.z, a);
}

Gradient Gradient::Between(const Color& start, const Color& end) {
    Gradient g;
    g.SetKeys({{start, 0.f}, {end, 1.f}}, {{start.a, 0.f}, {end.a, 1.f}});
    return g;
}

}  // namespace kelv
