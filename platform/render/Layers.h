#pragma once
// Layers: each scene object sits on one of 32 layers (0, "Default", unless set). Cameras draw the
// layers in their culling mask and ray casts test the layers in their layer mask, so the scene can
// keep, say, the scratchpad's work area out of every other test.
//
// The layer is held by a small ObjectLayer component on the object; Layers::Of and Layers::Set are
// the only ways in and out, so that callers never depend on where it is kept.

#include "platform/scene/SceneObject.h"

#include <cstdint>

namespace kelv {

using LayerMask = uint32_t;

namespace Layers {
inline constexpr int kCount = 32;
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int UI = 5;

inline constexpr LayerMask kEverything = 0xFFFFFFFFu;
inline constexpr LayerMask kNothing = 0u;
// What a ray cast tests when no mask is given: every layer but IgnoreRaycast.
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << IgnoreRaycast);

// The mask of one layer; 0 for a number outside 0..31.
constexpr LayerMask MaskOf(int layer) {
    return layer >= 0 && layer < kCount ? LayerMask{1} << layer : LayerMask{0};
}

// The object's layer (Default when none was set).
int Of(const SceneObject& object);
// False, and nothing changes, for a layer outside 0..31.
bool Set(SceneObject& object, int layer);
// The object and every descendant.
bool SetRecursively(SceneObject& object, int layer);
bool IsInMask(const SceneObject& object, LayerMask mask);
}  // namespace Layers

// Holder of an object's layer; use Layers::Of and Layers::Set rather than this directly.
class ObjectLayer : public Component {
public:
    int GetLayer() const { return mLayer; }
    void SetLayer(int layer) { mLayer = layer; }

private:
    int mLayer = Layers::Default;
};

}  // namespace kelv
