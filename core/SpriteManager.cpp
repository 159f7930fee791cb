/*
 * Keeps named sprite records in the order they were added and finds them by linear search, by name
 * or by identifier. Those look-ups end in the LoadSprite overload that takes a record, which reads
 * the image and stores it in the record. AddSpriteInstance drops null records, so the searches
 * dereference without a check.
 */
#include "core/SpriteManager.h"

#include "core/ImageAndSpriteHelper.h"

#include <algorithm>
#include <cctype>

namespace kelv {

namespace {

bool IsBlank(const std::string& text) {
    // An empty text counts as blank, since all_of is true for an empty range. The unsigned char
    // parameter matters: std::isspace is undefined for negative values, which a plain char above
    // 0x7F can be.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void SpriteManager::AddSpriteInstance(std::shared_ptr<SpriteInstance> spriteInstance) {
    if (spriteInstance) mSprites.push_back(std::move(spriteInstance));
}

std::shared_ptr<SpriteInstance> SpriteManager::GetSpriteInstance(const std::string& spriteName) const {
    if (IsBlank(spriteName)) return nullptr;
    for (const auto& record : mSprites) {
        if (record->GetName() == spriteName) return record;
    }
    return nullptr;
}

std::shared_ptr<Sprite> SpriteManager::LoadSprite(const std::string& spriteName) {
    const std::shared_ptr<SpriteInstance> record = GetSpriteInstance(spriteName);
    return record ? LoadSprite(record, false) : nullptr;
}

std::shared_ptr<Sprite> SpriteManager::LoadSprite(int uniqueID) {
    if (uniqueID <= 0) return nullptr;
    for (const auto& record : mSprites) {
        if (record->GetUniqueID() == uniqueID) return LoadSprite(record, false);
    }
    return nullptr;
}

std::shared_ptr<Sprite> SpriteManager::LoadSprite(const std::shared_ptr<SpriteInstance>& spriteInstance,
                                                  bool forceReload) {
    if (!spriteInstance) return nullptr;
    if (spriteInstance->GetSpriteImage() && !forceReload) return spriteInstance->GetSpriteImage();
    spriteInstance->SetSpriteImage(ImageAndSpriteHelper::LoadSpriteFromDisk(
        spriteInstance->GetFileName(), kPixelsPerUnit, SpriteMeshType::Tight));
    return spriteInstance->GetSpriteImage();
}

void SpriteManager::RemoveSpriteInstance(const std::string& spriteName) {
    if (IsBlank(spriteName)) return;
    const auto found = std::find_if(mSprites.begin(), mSprites.end(),
                                    [&](const auto& record) { return record->GetName() == spriteName; });
    // With duplicate names, the next record of that name becomes the one look-ups return.
    if (found != mSprites.end()) mSprites.erase(found);
}

}  // namespace kelv
