#pragma once
// SpriteInstance: one named sprite of the sprite registry, backed by an image file and loaded on
// first use. Records are shared: the screen that makes one keeps it and may find it again by name
// or by its identifier.

#include "platform/render/Sprite.h"

#include <memory>
#include <string>

namespace kelv {

class SpriteInstance {
public:
    // Takes the next identifier of the counter all records share (the first record gets 2).
    SpriteInstance();

    const std::string& GetFileName() const { return mFileName; }
    void SetFileName(std::string fileName) { mFileName = std::move(fileName); }
    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    // The loaded sprite, or nullptr before loading or when loading failed.
    const std::shared_ptr<Sprite>& GetSpriteImage() const { return mSpriteImage; }
    void SetSpriteImage(std::shared_ptr<Sprite> sprite) { mSpriteImage = std::move(sprite); }
    int GetUniqueID() const { return mUniqueID; }

private:
    std::string mFileName;  // the image file the sprite is loaded from
    std::string mName;      // the look-up name
    std::shared_ptr<Sprite> mSpriteImage;
    int mUniqueID = 0;
};

}  // namespace kelv
