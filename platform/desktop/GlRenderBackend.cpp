/*
 * Draws the cameras' items with one shader program, straight into the window's framebuffer.
 * BeginFrame clears the window, DrawCamera narrows the viewport to the camera's rectangle, and for
 * each item Draw gets the geometry from MeshFor, sets blending and uniforms and issues one indexed
 * call. Plain meshes come from mMeshes, while skinned meshes, lines, trails and sprites are baked
 * on the CPU and share the single buffer set mStream. That stream holds one renderer's geometry at
 * a time, and mBakedFor records whose. The GL context must be current throughout, destruction
 * included.
 */
#include "platform/desktop/GlRenderBackend.h"

#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace kelv {

namespace {

// The model matrix is applied apart from the view-projection so that the world position can go on
// to the fragment shader, which derives a face's slope from it when the mesh has no normals.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Without normals the face's own slope is used, from either side.
const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform bool uLit;
uniform bool uHasNormals;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor * vColor;
    vec3 rgb = base.rgb;
    if (uLit) {
        float diffuse;
        if (uHasNormals) {
            diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
        } else {
            diffuse = abs(dot(normalize(cross(dFdx(vWorld), dFdy(vWorld))), uLightDirection));
        }
        rgb *= 0.45 + 0.55 * diffuse;
    }
    fragColor = vec4(rgb + uEmission, base.a);
}
)";

// Where the light travels: downwards and away from a camera that looks along +z.
const Vector3 kLightDirection = glm::normalize(Vector3(0.3f, -1.f, 0.5f));

// One interleaved vertex. Create ties its four groups to attribute locations 0 to 3 of the vertex
// shader, so a change here must be matched in both places.
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
};

// Either the queue or the shader is enough: a Standard material placed in the Transparent queue or
// later blends, and a Sprite blends in whatever queue it is.
bool IsBlended(ShaderKind shader, int queue) {
    return queue >= RenderQueue::Transparent || shader == ShaderKind::UnlitTransparent ||
           shader == ShaderKind::Sprite || shader == ShaderKind::Line;
}

// Rounds to the nearest pixel, halves away from zero: 2.5 gives 3. The clamp keeps huge values
// inside what a GLint holds, also when two results are subtracted, and NaN or infinity becomes 0.
GLint ToPixel(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<GLint>(std::lround(std::clamp(value, -1.0e6f, 1.0e6f)));
}

}  // namespace

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(GlTextures& textures, std::string& error) {
    std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend(textures));
    backend->mProgram = gl::CompileProgram(kVertexShader, kFragmentShader, error);
    if (!backend->mProgram) return nullptr;
    const GLuint p = backend->mProgram;
    // The values fill the struct by position, so their order must be that of its fields.
    backend->mUniforms = {
        glGetUniformLocation(p, "uModel"),        glGetUniformLocation(p, "uViewProjection"),
        glGetUniformLocation(p, "uNormalMatrix"), glGetUniformLocation(p, "uColor"),
        glGetUniformLocation(p, "uEmission"),     glGetUniformLocation(p, "uLit"),
        glGetUniformLocation(p, "uHasNormals"),   glGetUniformLocation(p, "uLightDirection")};
    // glUniform calls act on the program in use, so this comes first. The sampler unit and the
    // light direction are set once here and stay with the program; the other uniforms are set
    // while drawing.
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
    glUniform3fv(backend->mUniforms.lightDirection, 1, glm::value_ptr(kLightDirection));
    return backend;
}

GlRenderBackend::~GlRenderBackend() {
    mMeshes.Clear();
    mMeshUploader.Release(mStream);
    glDeleteProgram(mProgram);
}

// [SECTION] Meshes

bool GlRenderBackend::MeshUploader::Create(const Mesh& mesh, GlMesh& handle) {
    glGenVertexArrays(1, &handle.vertexArray);
    glGenBuffers(1, &handle.vertices);
    glGenBuffers(1, &handle.indices);
    glBindVertexArray(handle.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, handle.vertices);
    // The element buffer binding is stored in the bound vertex array, which is why Update and Draw
    // need only bind the array to get the indices back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, handle.indices);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, r)));
    glBindVertexArray(0);
    return Update(mesh, handle);
}

// Replaces the whole content of the buffers and the sub-mesh table, so one handle can take meshes
// of any size in turn. It expects the buffers and attribute layout that Create made.
bool GlRenderBackend::MeshUploader::Update(const Mesh& mesh, GlMesh& handle) {
    const auto& positions = mesh.GetVertices();
    const auto& normals = mesh.GetNormals();
    const auto& uvs = mesh.GetUVs();
    const auto& colors = mesh.GetColors();
    // The mesh keeps every array either empty or one entry per vertex.
    const bool hasNormals = normals.size() == positions.size();
    const bool hasUvs = uvs.size() == positions.size();
    const bool hasColors = colors.size() == positions.size();
    std::vector<MeshVertex> vertices(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vector3 n = hasNormals ? normals[i] : Vector3(0.f, 1.f, 0.f);
        const Vector2 uv = hasUvs ? uvs[i] : Vector2(0.f);
        const Color c = hasColors ? colors[i] : Colors::White;
        vertices[i] = {
            positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
    }
    std::vector<uint32_t> indices;
    indices.reserve(mesh.GetTriangleCount() * 3);
    handle.subMeshes.clear();
    for (size_t s = 0; s < mesh.GetSubMeshCount(); ++s) {
        const auto triangles = mesh.GetTriangles(s);
        // Records where the sub-mesh starts in the joint index buffer and how many indices it has:
        // sub-meshes of 6 and 3 indices give (0, 6) and (6, 3).
        handle.subMeshes.emplace_back(indices.size(), triangles.size());
        indices.insert(indices.end(), triangles.begin(), triangles.end());
    }
    handle.hasNormals = hasNormals;
    glBindVertexArray(handle.vertexArray);
    // Unlike the element buffer, the GL_ARRAY_BUFFER binding is not part of the vertex array, so
    // it has to be bound by hand before the upload.
    glBindBuffer(GL_ARRAY_BUFFER, handle.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return true;
}

void GlRenderBackend::MeshUploader::Release(GlMesh& handle) {
    if (handle.indices) glDeleteBuffers(1, &handle.indices);
    if (handle.vertices) glDeleteBuffers(1, &handle.vertices);
    if (handle.vertexArray) glDeleteVertexArrays(1, &handle.vertexArray);
    // Clearing the names makes a second Release of the same handle do nothing.
    handle = GlMesh();
}

// Finds the geometry for an item and sets its model matrix; null means there is nothing to draw.
// For the baked kinds the result points at mStream and is good only until another renderer is
// baked, so Draw uses it at once.
const GlRenderBackend::GlMesh* GlRenderBackend::MeshFor(const DrawItem& item, const Camera& camera,
                                                        Matrix4& model,
                                                        std::shared_ptr<const Texture>& spriteTexture) {
    const Transform& transform = item.renderer->GetTransform();
    model = transform.GetLocalToWorldMatrix();
    // Baked geometry is streamed: one upload per renderer per camera (its sub-meshes follow each
    // other in the sorted items, and a line faces the camera that draws it).
    const bool bakedAlready = mBakedFor == item.renderer;
    switch (item.kind) {
        case DrawKind::Mesh: {
            const MeshFilter* filter = item.renderer->GetSceneObject().GetComponent<MeshFilter>();
            return filter ? mMeshes.Get(filter->GetSharedMesh()) : nullptr;
        }
        case DrawKind::SkinnedMesh:
            // After a failed bake mBakedFor is left alone, since the stream still holds the
            // geometry of the renderer it names.
            if (!bakedAlready && !static_cast<const SkinnedMeshRenderer*>(item.renderer)->BakeMesh(*mBaked)) {
                return nullptr;
            }
            break;
        case DrawKind::Line:
            if (!bakedAlready) {
                static_cast<const LineRenderer*>(item.renderer)
                    ->BakeMesh(*mBaked, camera.GetTransform().GetPosition());
            }
            model = Matrix4(1.f);  // baked in world space
            break;
        case DrawKind::Trail:
            if (!bakedAlready) {
                static_cast<const TrailRenderer*>(item.renderer)
                    ->BakeMesh(*mBaked, camera.GetTransform().GetPosition());
            }
            model = Matrix4(1.f);
            break;
        case DrawKind::Sprite: {
            const auto* sprite = static_cast<const SpriteRenderer*>(item.renderer);
            if (!sprite->GetSprite()) return nullptr;
            // Set even when the geometry is already baked, because Draw starts each item with an
            // empty sprite texture.
            spriteTexture = sprite->GetSprite()->GetTexture();
            if (!bakedAlready) sprite->BakeMesh(*mBaked);
            break;
        }
        case DrawKind::Count:
            return nullptr;
    }
    if (!bakedAlready) {
        // The stream's GL objects are made at the first bake and refilled from then on.
        if (!mStream.vertexArray) {
            if (!mMeshUploader.Create(*mBaked, mStream)) return nullptr;
        } else {
            mMeshUploader.Update(*mBaked, mStream);
        }
        mBakedFor = item.renderer;
    }
    return &mStream;
}

// [SECTION] Frames

void GlRenderBackend::SetWindowSize(int width, int height) {
    mWidth = std::max(0, width);
    mHeight = std::max(0, height);
}

void GlRenderBackend::BeginFrame() {
    mDrawCalls = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys both the scissor box and the depth mask, so both are reset before the whole
    // window is cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, mWidth, mHeight);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderBackend::DrawCamera(const Camera& camera, std::span<const DrawItem> items) {
    const Rect pixels = camera.GetPixelRect();
    const GLint x = ToPixel(pixels.x);
    const GLint y = ToPixel(pixels.y);
    // The edges are rounded, not the width, so that neighbouring cameras meet without a gap or
    // overlap: spans 0 to 100.5 and 100.5 to 201 share the edge 101 and get widths 101 and 100.
    const GLsizei width = std::max(0, ToPixel(pixels.x + pixels.width) - x);
    const GLsizei height = std::max(0, ToPixel(pixels.y + pixels.height) - y);
    if (width == 0 || height == 0) return;
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
    // The viewport does not limit glClear; without the scissor a camera's clear would wipe the
    // whole window.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (camera.GetClearFlags()) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const Color& c = camera.GetBackgroundColor();
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours already drawn in this rectangle and forgets their depth, so this
        // camera's items land on top of them.
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    glUseProgram(mProgram);
    glEnable(GL_DEPTH_TEST);
    // With LEQUAL a later item at exactly the same depth still shows.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    const Matrix4 viewProjection = camera.GetProjectionMatrix() * camera.GetWorldToCameraMatrix();
    glUniformMatrix4fv(mUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // Forces a fresh bake for each camera, even if its first renderer was the last one baked for
    // the camera before.
    mBakedFor = nullptr;
    for (const DrawItem& item : items) Draw(item, camera);
    mBakedFor = nullptr;
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderBackend::Draw(const DrawItem& item, const Camera& camera) {
    Matrix4 model(1.f);
    std::shared_ptr<const Texture> spriteTexture;
    const GlMesh* mesh = MeshFor(item, camera, model, spriteTexture);
    // A sub-mesh index beyond what the mesh has is skipped, not drawn.
    if (!mesh || item.subMesh >= mesh->subMeshes.size()) return;
    const auto [first, count] = mesh->subMeshes[item.subMesh];
    if (count == 0) return;

    const Material* material = item.material ? item.material : Material::GetDefault().get();
    const ShaderKind shader = material->GetShader();
    if (IsBlended(shader, item.queue)) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target's opacity survives: a source alpha of 0.5
        // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended items are still tested against depth but do not write it, so they cannot hide
        // what is drawn after them.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    const std::shared_ptr<Texture>& own = material->GetMainTexture();
    // The material's own texture wins over the sprite's.
    glBindTexture(GL_TEXTURE_2D, mTextures.Get(own ? std::shared_ptr<const Texture>(own) : spriteTexture));

    glUniformMatrix4fv(mUniforms.model, 1, GL_FALSE, glm::value_ptr(model));
    const glm::mat3 linear(model);
    // The inverse transpose keeps normals at right angles to the surface under uneven scale: a
    // scale of (2, 1, 1) gives (0.5, 1, 1), and the shader normalises the result. A matrix
    // flattened to no volume has no inverse, so identity stands in.
    const glm::mat3 normalMatrix =
        std::abs(glm::determinant(linear)) > 1e-12f ? glm::inverseTranspose(linear) : glm::mat3(1.f);
    glUniformMatrix3fv(mUniforms.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    const Color color = material->GetColor();
    glUniform4f(mUniforms.color, color.r, color.g, color.b, color.a);
    const Color emission = material->IsKeywordEnabled("_EMISSION")
                               ? material->GetColor(MaterialProperty::EmissionColor)
                               : Colors::Black;
    glUniform3f(mUniforms.emission, emission.r, emission.g, emission.b);
    // Only Standard is lit. Its brightness runs from 0.45 for a face turned away from the light to
    // 1.0 for one facing it; emission is added afterwards, unshaded.
    glUniform1i(mUniforms.lit, shader == ShaderKind::Standard ? 1 : 0);
    glUniform1i(mUniforms.hasNormals, mesh->hasNormals ? 1 : 0);

    glBindVertexArray(mesh->vertexArray);
    // With an index buffer bound, the last argument is a byte offset: a first index of 6 becomes
    // 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * sizeof(uint32_t)));
    ++mDrawCalls;
}

// mStream lies outside mMeshes, so the sweep leaves it in place for the next frame.
void GlRenderBackend::EndFrame() { mMeshes.Sweep(); }

}  // namespace kelv
