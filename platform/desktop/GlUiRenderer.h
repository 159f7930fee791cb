#pragma once
// GlUiRenderer: draws the interface's draw list (UiDrawList) over whatever the cameras drew, in
// list order, with blending and without depth. Texts go through the TextRasterizer, one textured
// quad per line; without one, texts are skipped and everything else still draws. Quads that share a
// texture and a clip go to the GPU in one call.

#include "platform/desktop/GlApi.h"
#include "platform/desktop/GlTextures.h"
#include "platform/desktop/TextRasterizer.h"
#include "platform/desktop/UiDrawList.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelv {

class GlUiRenderer {
public:
    // Needs the GL context current; nothing (and `error` says why) when the shaders do not build.
    static std::unique_ptr<GlUiRenderer> Create(GlTextures& textures, TextRasterizer* text,
                                                std::string& error);
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    // Draws into the bound framebuffer of `width` x `height` pixels.
    void Draw(std::span<const UiDrawCommand> commands, int width, int height);

    // Draw calls of the last Draw (for tests and tuning).
    size_t GetLastDrawCalls() const { return mLastDrawCalls; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Batch {
        std::shared_ptr<const Texture> texture;  // kept alive until drawn
        std::optional<Rect> clip;
        size_t first = 0;
        size_t count = 0;
    };

    GlUiRenderer(GlTextures& textures, TextRasterizer* text) : mTextures(textures), mText(text) {}
    void AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs, const Color& color,
                 const std::shared_ptr<const Texture>& texture, const std::optional<Rect>& clip);
    void AddText(const UiDrawCommand& command);

    GlTextures& mTextures;
    TextRasterizer* mText;
    GLuint mProgram = 0;
    GLint mScreenLocation = -1;
    GLuint mVertexArray = 0;
    GLuint mBuffer = 0;
    std::vector<Vertex> mVertices;
    std::vector<Batch> mBatches;
    size_t mLastDrawCalls = 0;
};

}  // namespace kelv
