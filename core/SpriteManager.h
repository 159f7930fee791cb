#pragma once
// SpriteManager: the app's registry of named sprites, each backed by an image file of the data
// folder and loaded on first use, so screens can share a picture by name (the team logo by its
// asset identifier, the scratchpad's canvas). Names need not be unique: look-ups take the first
// record of a name, in the order records were added. One instance for the whole run (start-up
// position 14); main thread only.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "core/SpriteInstance.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class SpriteManager : public Singleton<SpriteManager> {
public:
    static constexpr float kPixelsPerUnit = 100.f;

    // Appends the record; nullptr is ignored. The manager shares the record with the caller.
    void AddSpriteInstance(std::shared_ptr<SpriteInstance> spriteInstance);
    // The first record of exactly that name; nullptr for a blank name or no match.
    std::shared_ptr<SpriteInstance> GetSpriteInstance(const std::string& spriteName) const;

    // The first record of that name, loaded as LoadSprite(record, false); nullptr without one.
    std::shared_ptr<Sprite> LoadSprite(const std::string& spriteName);
    // The record of that identifier, loaded as LoadSprite(record, false); nullptr for an
    // identifier of 0 or less or without one.
    std::shared_ptr<Sprite> LoadSprite(int uniqueID);
    // The record's sprite when it has one and no reload is forced; otherwise the sprite is loaded
    // from the record's file (100 pixels per unit, tight mesh) and stored in the record, also when
    // that failed (as nullptr, so the next call tries the file again). nullptr for a missing record.
    std::shared_ptr<Sprite> LoadSprite(const std::shared_ptr<SpriteInstance>& spriteInstance,
                                       bool forceReload);

    // Removes the first record of that name; nothing for a blank name or no match. The sprite
    // itself lives on with whoever still holds it.
    void RemoveSpriteInstance(const std::string& spriteName);

private:
    std::vector<std::shared_ptr<SpriteInstance>> mSprites;
};

class SpriteManagerInitializationStep : public SingletonInitializationStep<SpriteManager> {
public:
    SpriteManagerInitializationStep()
        : SingletonInitializationStep("SpriteManagerInitializationStep",
                                      InitializationStepEnum::SpriteManager) {}
};

}  // namespace kelv
