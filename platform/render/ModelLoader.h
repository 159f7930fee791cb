#pragma once
// Model templates from model files: our placeholder mesh description ("kelv-placeholder-mesh 1"
// text) and glTF 2.0 (JSON .gltf or binary .glb). Model files come from content bundles and the
// resources folder, so they are treated as hostile: every size, index and offset is checked
// before use, a glTF file can reach nothing outside its own bytes (no external buffers or images:
// a file that names one is refused), and a damaged file gives a result and a message, never a crash
// or a half-built template.
//
// Space: glTF is right-handed with +z the model's front; our world is left-handed. The loader
// mirrors x (positions, normals, rotations, bind poses and animation keys) and turns the
// triangles' winding, so a model keeps facing +z and keeps its front faces. Texture rows are
// bottom first here, so v is flipped (1 - v).
//
// The placeholder description, one "key value" line each after the first:
//   kelv-placeholder-mesh 1
//   model <name>                 the root object's name (the asset name when absent)
//   shape box | cylinder
//   size <x> <y> <z>             metres; a cylinder's diameter is x
//   material <name>              the one material's name ("Default" when absent)
// The shape stands on its origin (y from 0 up). Sizes are metres of the model as shown: play models
// get a local scale of 100 (the import scale correction) when placed, so the mesh is built at
// ModelLoadOptions::placeholderUnitsPerMetre (1/100) of them.

#include "platform/render/ModelTemplate.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kelv {

namespace bundle {
struct BundleAsset;
class Resources;
}  // namespace bundle

enum class ModelLoadResult {
    Ok = 0,
    NotFound,            // no such resource
    ReadFailed,          // the resource exists but could not be read
    Empty,               // no bytes
    TooLarge,            // above kMaxModelFileBytes
    UnsupportedFormat,   // neither a placeholder description nor glTF
    UnsupportedVersion,  // a placeholder description of another version
    Unsupported,         // glTF that needs what we do not read (other files, sparse accessors)
    Damaged,             // malformed, or sizes and indices that do not hold
};

const char* ModelLoadResultName(ModelLoadResult result);

inline constexpr size_t kMaxModelFileBytes = size_t{256} << 20;

struct ModelLoadOptions {
    float placeholderUnitsPerMetre = 0.01f;
};

namespace ModelLoader {
// Detects the format from the bytes. `name` names the template (and the root object unless the
// file names one). On any result but Ok `out` is left empty and `message` says why.
ModelLoadResult Load(std::string_view name, std::span<const uint8_t> bytes,
                     std::shared_ptr<ModelTemplate>& out, std::string& message,
                     const ModelLoadOptions& options = {});
// A bundle asset, named after the asset.
ModelLoadResult LoadAsset(const bundle::BundleAsset& asset, std::shared_ptr<ModelTemplate>& out,
                          std::string& message, const ModelLoadOptions& options = {});
// A model resource ("Plays/Models/SoccerBall": .gltf, .glb or .mesh), named after its last part.
ModelLoadResult LoadResource(const bundle::Resources& resources, std::string_view resourcePath,
                             std::shared_ptr<ModelTemplate>& out, std::string& message,
                             const ModelLoadOptions& options = {});
}  // namespace ModelLoader

}  // namespace kelv
