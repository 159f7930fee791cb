/*
 * Keeps a renderer's materials in slots, with a flag per slot in mOwned that says whether the
 * material may be handed out for changes as it is or must be cloned first; the setters keep both
 * arrays equally long.
 */
#include "platform/render/Renderer.h"

namespace kelv {

std::shared_ptr<Material> Renderer::GetSharedMaterial() const {
    return mMaterials.empty() ? nullptr : mMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (mMaterials.empty()) {
        mMaterials.push_back(std::move(material));
        mOwned.push_back(false);
        return;
    }
    mMaterials[0] = std::move(material);
    mOwned[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mMaterials = std::move(materials);
    mOwned.assign(mMaterials.size(), false);
}

// Clones a shared material on first access; the flag then stops a second clone and a second
// suffix. An empty slot stays empty but is marked owned too.
std::shared_ptr<Material> Renderer::OwnSlot(size_t index) {
    std::shared_ptr<Material>& slot = mMaterials[index];
    if (slot && !mOwned[index]) {
        auto copy = slot->Clone();
        copy->SetName(slot->GetName() + kInstanceSuffix);
        slot = std::move(copy);
    }
    mOwned[index] = true;
    return slot;
}

std::shared_ptr<Material> Renderer::GetMaterial() { return mMaterials.empty() ? nullptr : OwnSlot(0); }

std::vector<std::shared_ptr<Material>> Renderer::GetMaterials() {
    for (size_t i = 0; i < mMaterials.size(); ++i) OwnSlot(i);
    return mMaterials;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    // SetSharedMaterial has just made sure that slot 0 exists.
    mOwned[0] = true;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mMaterials = std::move(materials);
    mOwned.assign(mMaterials.size(), true);
}

}  // namespace kelv
