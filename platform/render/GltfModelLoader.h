#pragma once
// The glTF 2.0 half of ModelLoader (see ModelLoader.h for the rules it keeps).

#include "platform/render/ModelLoader.h"

namespace kelv::gltf {

// `binary`: the bytes are a .glb container, else JSON text.
ModelLoadResult Load(std::string_view name, std::span<const uint8_t> bytes, bool binary,
                     std::shared_ptr<ModelTemplate>& out, std::string& message);

}  // namespace kelv::gltf
