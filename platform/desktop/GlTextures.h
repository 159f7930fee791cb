#pragma once
// GlTextures: the GPU copies of textures, shared by the interface and the scene renderers. A
// texture is uploaded when first drawn and again whenever its pixels change (Texture::GetRevision),
// and its copy goes at the first Sweep after the texture itself is gone. Needs the GL context
// current for its whole life.

#include "platform/desktop/GlApi.h"
#include "platform/desktop/GpuResourceCache.h"
#include "platform/render/Texture.h"

#include <memory>

namespace kelv {

struct GlTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
};

class GlTextures {
public:
    GlTextures();
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    // The texture's GL name, uploaded as needed; the 1 x 1 white texture for no texture or one the
    // GPU refuses (larger than its limit), so the colour still shows. Valid until the next Sweep.
    GLuint Get(const std::shared_ptr<const Texture>& texture);
    GLuint GetWhite() const { return mWhite; }

    // Once per frame, after drawing.
    void Sweep() { mCache.Sweep(); }
    size_t GetUploadedCount() const { return mCache.GetSize(); }

private:
    class Uploader : public GpuResourceCache<Texture, GlTexture>::Uploader {
    public:
        bool Create(const Texture& texture, GlTexture& handle) override;
        bool Update(const Texture& texture, GlTexture& handle) override;
        void Release(GlTexture& handle) override;
        GLint mMaxSide = 0;
    };

    Uploader mUploader;
    GpuResourceCache<Texture, GlTexture> mCache{mUploader};
    GLuint mWhite = 0;
};

}  // namespace kelv
