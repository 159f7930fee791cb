#pragma once
// The base of everything a camera draws: an enabled flag (the component's own), a list of material
// slots, a sorting order and the box it covers in the world.
//
// Shared and own materials: the slots start out shared (a template's materials serve every model
// made from it). GetMaterial / GetMaterials give this renderer its own copies the first time they
// are asked for: each shared material in a slot is replaced by a copy named "<name> (Instance)", so
// changes reach only this renderer. SetMaterial / SetMaterials take the given materials as the
// renderer's own, as they are. Copies live as long as some renderer or caller holds them.

#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/scene/SceneObject.h"

#include <memory>
#include <vector>

namespace kelv {

class Renderer : public Component {
public:
    static constexpr const char* kInstanceSuffix = " (Instance)";

    // [SECTION] Materials
    // Slot 0, or empty when the renderer has no slots.
    std::shared_ptr<Material> GetSharedMaterial() const;
    const std::vector<std::shared_ptr<Material>>& GetSharedMaterials() const { return mMaterials; }
    // Replaces slot 0 (adding it when there are no slots).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own copy of slot 0 (made on first use; empty when the slot is empty).
    std::shared_ptr<Material> GetMaterial();
    // This renderer's own copies of every slot (made on first use; empty slots stay empty).
    std::vector<std::shared_ptr<Material>> GetMaterials();
    void SetMaterial(std::shared_ptr<Material> material);
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    size_t GetMaterialCount() const { return mMaterials.size(); }

    // [SECTION] Drawing
    // Within one render queue, a higher order draws later (on top).
    int GetSortingOrder() const { return mSortingOrder; }
    void SetSortingOrder(int order) { mSortingOrder = order; }
    // The world box the renderer covers; a renderer with nothing to draw reports a zero box at its
    // object's position.
    virtual Bounds GetBounds() const = 0;
    // True when there is something to draw (a mesh with triangles, two line points, a sprite).
    virtual bool HasGeometry() const = 0;

private:
    std::shared_ptr<Material> OwnSlot(size_t index);

    std::vector<std::shared_ptr<Material>> mMaterials;
    std::vector<bool> mOwned;  // per slot: the material is this renderer's own
    int mSortingOrder = 0;
};

}  // namespace kelv
