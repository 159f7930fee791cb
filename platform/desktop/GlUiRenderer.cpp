/*
 * Turns the draw list into triangles in one vertex array plus a list of batches, then uploads the
 * array once and issues one draw call per batch. Quads go straight to AddQuad, while AddText
 * rasterizes each line and passes it on as a textured quad. Positions are pixels of the target
 * with the origin at the bottom left, for vertices and clips alike. Create has to build the
 * program and the vertex layout before Draw can run.
 */
#include "platform/desktop/GlUiRenderer.h"

#include "platform/desktop/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelv {

namespace {

// Maps pixels to clip space without flipping y: on a screen 800 wide, x = 200 gives 200 / 800 * 2
// - 1 = -0.5, and y = 0 is the bottom edge.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Window pixels from a layout value, which may be anything a damaged layout makes of it.
GLint ToPixel(float value) {
    // Casting NaN or a float beyond the integer's range is undefined behaviour, so non-finite
    // values become 0 and the rest are clamped before the cast.
    if (!std::isfinite(value)) return 0;
    return static_cast<GLint>(std::clamp(value, -1.0e6f, 1.0e6f));
}

bool SameClip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    // Two absent clips count as the same. Once both sides agree on having a value, testing a alone
    // is enough to guard both dereferences.
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

std::unique_ptr<GlUiRenderer> GlUiRenderer::Create(GlTextures& textures, TextRasterizer* text,
                                                   std::string& error) {
    std::unique_ptr<GlUiRenderer> renderer(new GlUiRenderer(textures, text));
    renderer->mProgram = gl::CompileProgram(kVertexShader, kFragmentShader, error);
    // Leaving here destroys the half-built renderer; its buffer and vertex array names are still
    // 0, which the GL delete calls ignore.
    if (!renderer->mProgram) return nullptr;
    renderer->mScreenLocation = glGetUniformLocation(renderer->mProgram, "uScreen");
    glUseProgram(renderer->mProgram);
    // glUniform1i writes to the program in use, hence glUseProgram first. Unit 0 matches the
    // GL_TEXTURE0 that Draw makes active.
    glUniform1i(glGetUniformLocation(renderer->mProgram, "uTexture"), 0);

    glGenVertexArrays(1, &renderer->mVertexArray);
    glGenBuffers(1, &renderer->mBuffer);
    glBindVertexArray(renderer->mVertexArray);
    // Each glVertexAttribPointer call records the buffer bound at that moment into the vertex
    // array, so both must be bound before the layout is described.
    glBindBuffer(GL_ARRAY_BUFFER, renderer->mBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    return renderer;
}

GlUiRenderer::~GlUiRenderer() {
    glDeleteBuffers(1, &mBuffer);
    glDeleteVertexArrays(1, &mVertexArray);
    glDeleteProgram(mProgram);
}

void GlUiRenderer::AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                           const Color& color, const std::shared_ptr<const Texture>& texture,
                           const std::optional<Rect>& clip) {
    // Only the newest batch can be extended. Textures A, B, A make three batches, because merging
    // the two A quads would move one of them across B in the drawing order.
    if (mBatches.empty() || mBatches.back().texture != texture || !SameClip(mBatches.back().clip, clip)) {
        mBatches.push_back({texture, clip, mVertices.size(), 0});
    }
    // The corners run around the quad, and the two triangles share the diagonal from corner 0 to
    // corner 2.
    for (size_t i : {0, 1, 2, 0, 2, 3}) {
        mVertices.push_back(
            {corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, color.r, color.g, color.b, color.a});
    }
    mBatches.back().count += 6;
}

void GlUiRenderer::AddText(const UiDrawCommand& command) {
    if (!mText) return;
    // Text larger than the rasterizer's largest size is scaled up from it.
    const float largest = static_cast<float>(TextRasterizer::kMaxPixelSize);
    // Sizes below 1 are rasterized at 1. If the largest size were 100, a text of size 150 would be
    // rasterized at 100 and its width, height and line height multiplied by 1.5.
    const int pixels = static_cast<int>(std::lround(std::clamp(command.pixelSize, 1.f, largest)));
    const float scale = command.pixelSize > largest ? command.pixelSize / largest : 1.f;
    const std::vector<std::string_view> lines = SplitTextLines(command.text);
    std::vector<std::shared_ptr<Texture>> pictures;
    std::vector<float> widths;
    pictures.reserve(lines.size());
    for (std::string_view line : lines) {
        pictures.push_back(mText->Rasterize(line, pixels));
        // A line without a picture still takes a slot, with width 0, so pictures, widths and
        // corners stay matched by index.
        widths.push_back(pictures.back() ? static_cast<float>(pictures.back()->GetWidth()) * scale : 0.f);
    }
    const float lineHeight = static_cast<float>(mText->GetLineHeight(pixels)) * scale;
    const std::vector<Vector2> corners = PlaceTextLines(widths, lineHeight, command.rect, command.alignment);
    const std::array<Vector2, 4> uvs = {Vector2(0.f, 0.f), Vector2(1.f, 0.f), Vector2(1.f, 1.f),
                                        Vector2(0.f, 1.f)};
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i]) continue;
        const float width = widths[i];
        const float height = static_cast<float>(pictures[i]->GetHeight()) * scale;
        const Vector2 topLeft = corners[i];
        // Starts at the bottom left to match uvs, where v = 0 is the picture's bottom row; y grows
        // upwards, so the bottom is the top minus the height.
        const std::array<Vector2, 4> quad = {Vector2(topLeft.x, topLeft.y - height),
                                             Vector2(topLeft.x + width, topLeft.y - height),
                                             Vector2(topLeft.x + width, topLeft.y), topLeft};
        AddQuad(quad, uvs, command.color, pictures[i], command.clip);
    }
}

void GlUiRenderer::Draw(std::span<const UiDrawCommand> commands, int width, int height) {
    mVertices.clear();
    mBatches.clear();
    mLastDrawCalls = 0;
    for (const UiDrawCommand& command : commands) {
        if (command.kind == UiDrawKind::Quad) {
            AddQuad(command.corners, command.uvs, command.color, command.texture, command.clip);
        } else {
            AddText(command);
        }
    }
    // A zero width or height would also make the vertex shader divide by zero.
    if (mVertices.empty() || width <= 0 || height <= 0) return;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over an opaque 1 stays
    // 0.5 + 1 * 0.5 = 1, where the colour factors would lower it to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(mProgram);
    glUniform2f(mScreenLocation, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(mVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mVertices.size() * sizeof(Vertex)),
                 mVertices.data(), GL_STREAM_DRAW);
    for (const Batch& batch : mBatches) {
        if (batch.clip) {
            const Rect& c = *batch.clip;
            // Edges round outwards so that partly covered pixels stay visible: x = 10.4 with width
            // 20.2 ends at 30.6 and gives 10 to 31, a width of 21. A negative size would be a GL
            // error, so it becomes 0 and hides the batch.
            const GLint x0 = ToPixel(std::floor(c.x));
            const GLint y0 = ToPixel(std::floor(c.y));
            const GLint x1 = ToPixel(std::ceil(c.x + c.width));
            const GLint y1 = ToPixel(std::ceil(c.y + c.height));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Get may bind another texture while uploading, but it finishes before this bind. A batch
        // without a texture gets the white one and shows its plain vertex colour.
        glBindTexture(GL_TEXTURE_2D, mTextures.Get(batch.texture));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
        ++mLastDrawCalls;
    }
    // The scissor test also limits glClear, so leaving it on would confine a later clear to the
    // last clip.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    // glClear obeys the depth mask too; left off, later depth clears would do nothing.
    glDepthMask(GL_TRUE);
    mBatches.clear();  // lets go of this frame's pictures
}

}  // namespace kelv
