/*
 * Turns a picture file into a texture and a texture into a sprite, with a null pointer as the only
 * sign of failure at either stage. Loading a sprite simply chains the two, so callers need one
 * null check at the end. Failures while loading are logged, except for a missing file; failures
 * while making the sprite are silent.
 */
#include "core/ImageAndSpriteHelper.h"

#include "platform/log/Log.h"
#include "platform/render/ImageCodec.h"

#include <exception>

namespace kelv {

std::shared_ptr<Texture> ImageAndSpriteHelper::LoadTextureFromDisk(const std::string& filePath) {
    try {
        std::shared_ptr<Texture> texture;
        const ImageResult result = LoadImageFile(filePath, texture);
        if (result == ImageResult::Ok) return texture;
        // A missing file is an ordinary answer (pictures not downloaded yet); anything else means a
        // damaged or refused picture, worth a line when a user reports a blank logo.
        if (result != ImageResult::NotFound) {
            Log::Warning(Format("ImageAndSpriteHelper.LoadTextureFromDisk: picture not loaded [{0}]: {1}",
                                filePath, ImageResultName(result)));
        }
    } catch (const std::exception& e) {
        Log::Warning(Format("ImageAndSpriteHelper.LoadTextureFromDisk: picture not loaded [{0}]: {1}",
                            filePath, e.what()));
    }
    return nullptr;
}

std::shared_ptr<Sprite> ImageAndSpriteHelper::LoadSpriteFromDisk(const std::string& filePath,
                                                                 float pixelsPerUnit,
                                                                 SpriteMeshType meshType) {
    // A failed load passes null on, which the conversion returns as null.
    return ConvertTextureToSprite(LoadTextureFromDisk(filePath), pixelsPerUnit, meshType);
}

std::shared_ptr<Sprite> ImageAndSpriteHelper::ConvertTextureToSprite(const std::shared_ptr<Texture>& texture,
                                                                     float pixelsPerUnit,
                                                                     SpriteMeshType meshType) {
    if (!texture) return nullptr;
    try {
        const Rect whole(0.f, 0.f, static_cast<float>(texture->GetWidth()),
                         static_cast<float>(texture->GetHeight()));
        std::shared_ptr<Sprite> sprite =
            Sprite::Create(texture, whole, Vector2(0.f, 0.f), pixelsPerUnit, 0, meshType);
        // Creation may give null without throwing, so the name is copied only onto a real sprite.
        if (sprite) sprite->SetName(texture->GetName());
        return sprite;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace kelv
