#pragma once
// Pictures from the data folders as textures and sprites: downloaded images, the team logo, the
// image viewer's pictures. Every failure gives nothing; nothing here throws.

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>

namespace kelv {

class ImageAndSpriteHelper {
public:
    ImageAndSpriteHelper() = delete;

    // The file decoded as a PNG or JPEG into a new texture; nothing when the file does not exist,
    // cannot be decoded, is larger than the texture limits, or anything throws.
    static std::shared_ptr<Texture> LoadTextureFromDisk(const std::string& filePath);

    // LoadTextureFromDisk made into a sprite over the whole texture, pivot at the lower-left corner,
    // no extrusion; nothing on any failure.
    static std::shared_ptr<Sprite> LoadSpriteFromDisk(const std::string& filePath, float pixelsPerUnit,
                                                      SpriteMeshType meshType);

    // The same sprite made from a given texture; nothing for a missing texture or on any failure.
    static std::shared_ptr<Sprite> ConvertTextureToSprite(const std::shared_ptr<Texture>& texture,
                                                          float pixelsPerUnit, SpriteMeshType meshType);
};

}  // namespace kelv
