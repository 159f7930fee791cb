/*
 * Serves textures to draw by GL name, going through the cache: Get asks it for a copy, and the
 * cache in turn calls Create for a new texture, Update when the revision has moved and Release
 * when a copy goes. The 1 x 1 white texture lives outside the cache and stands in when the cache
 * hands back nothing. The constructor reads the size limit that Create checks against.
 */
#include "platform/desktop/GlTextures.h"

#include "platform/log/Log.h"

namespace kelv {

namespace {

// Acts on the texture bound at the time, so bind first. Only level 0 is uploaded; with GL's
// default mipmap filter the texture would be incomplete and not sample properly.
void SetSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

GlTextures::GlTextures() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mUploader.mMaxSide);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &mWhite);
    glBindTexture(GL_TEXTURE_2D, mWhite);
    const Color32 white(255, 255, 255, 255);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    SetSampling();
}

GlTextures::~GlTextures() {
    mCache.Clear();
    glDeleteTextures(1, &mWhite);
}

GLuint GlTextures::Get(const std::shared_ptr<const Texture>& texture) {
    const GlTexture* uploaded = mCache.Get(texture);
    return uploaded ? uploaded->id : mWhite;
}

bool GlTextures::Uploader::Create(const Texture& texture, GlTexture& handle) {
    // Refusing before glGenTextures leaves the handle empty, and the cache then holds off until
    // the revision changes, so the warning is not repeated each frame.
    if (texture.GetWidth() > mMaxSide || texture.GetHeight() > mMaxSide) {
        Log::Warning(Format("The texture [{0}] of {1} x {2} pixels is larger than this GPU takes ({3})",
                            texture.GetName(), texture.GetWidth(), texture.GetHeight(), mMaxSide));
        return false;
    }
    glGenTextures(1, &handle.id);
    glBindTexture(GL_TEXTURE_2D, handle.id);
    SetSampling();
    // Both keep row 0 at the bottom, so the pixels go up as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.GetWidth(), texture.GetHeight(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.GetPixels().data());
    handle.width = texture.GetWidth();
    handle.height = texture.GetHeight();
    return true;
}

bool GlTextures::Uploader::Update(const Texture& texture, GlTexture& handle) {
    // A texture never changes size; the check keeps a GL error away all the same.
    if (texture.GetWidth() != handle.width || texture.GetHeight() != handle.height) {
        // Release resets the handle, so if Create refuses the new size no deleted name stays
        // behind in it.
        Release(handle);
        return Create(texture, handle);
    }
    glBindTexture(GL_TEXTURE_2D, handle.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.GetWidth(), texture.GetHeight(), GL_RGBA,
                    GL_UNSIGNED_BYTE, texture.GetPixels().data());
    return true;
}

void GlTextures::Uploader::Release(GlTexture& handle) {
    if (handle.id) glDeleteTextures(1, &handle.id);
    handle = GlTexture();
}

}  // namespace kelv
