#pragma once
// GlRenderBackend: the scene's cameras drawn with OpenGL, the desktop's RenderBackend.
//
// Each camera draws into its viewport of the window, cleared as its clear flags say (a skybox
// clears to the background colour: there is no sky). Standard materials are lit by one fixed light
// from above and in front plus an even ambient; every other kind is unlit. Materials colour with
// "_Color", "_MainTex" and, with the "_EMISSION" keyword, "_EmissionColor"; meshes add their vertex
// colours. From RenderQueue::Transparent on, and for the blended kinds, surfaces blend and leave
// depth alone. Faces are drawn from both sides.
//
// Meshes are uploaded once per revision (keyed by identity, like textures); lines, trails, sprites
// and skinned meshes are baked on the CPU every frame and streamed.

#include "platform/desktop/GlApi.h"
#include "platform/desktop/GlTextures.h"
#include "platform/desktop/GpuResourceCache.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderBackend.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelv {

class GlRenderBackend : public RenderBackend {
public:
    // Needs the GL context current; nothing (and `error` says why) when the shaders do not build.
    static std::unique_ptr<GlRenderBackend> Create(GlTextures& textures, std::string& error);
    ~GlRenderBackend() override;

    // Sets the window's size; clears it for the frame.
    void SetWindowSize(int width, int height);
    void BeginFrame() override;
    void DrawCamera(const Camera& camera, std::span<const DrawItem> items) override;
    void EndFrame() override;

    size_t GetLastFrameDrawCalls() const { return mDrawCalls; }

private:
    struct GlMesh {
        GLuint vertexArray = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        std::vector<std::pair<size_t, size_t>> subMeshes;  // first index, count
        bool hasNormals = false;
    };
    class MeshUploader : public GpuResourceCache<Mesh, GlMesh>::Uploader {
    public:
        bool Create(const Mesh& mesh, GlMesh& handle) override;
        bool Update(const Mesh& mesh, GlMesh& handle) override;
        void Release(GlMesh& handle) override;
    };

    explicit GlRenderBackend(GlTextures& textures) : mTextures(textures) {}
    const GlMesh* MeshFor(const DrawItem& item, const Camera& camera, Matrix4& model,
                          std::shared_ptr<const Texture>& spriteTexture);
    void Draw(const DrawItem& item, const Camera& camera);

    GlTextures& mTextures;
    MeshUploader mMeshUploader;
    GpuResourceCache<Mesh, GlMesh> mMeshes{mMeshUploader};
    GlMesh mStream;  // baked geometry of this draw
    std::shared_ptr<Mesh> mBaked = Mesh::Create("Baked");
    const Renderer* mBakedFor = nullptr;  // whose geometry mStream holds, within one camera
    GLuint mProgram = 0;
    struct {
        GLint model, viewProjection, normalMatrix, color, emission, lit, hasNormals, lightDirection;
    } mUniforms{};
    int mWidth = 0;
    int mHeight = 0;
    size_t mDrawCalls = 0;
};

}  // namespace kelv
