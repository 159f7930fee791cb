#pragma once
// Draws the mesh of its object's MeshFilter at the object's pose, sub-mesh i with material slot i.

#include "platform/render/Renderer.h"

namespace kelv {

class Mesh;

class MeshRenderer : public Renderer {
public:
    // The MeshFilter's mesh, or nothing.
    const Mesh* GetMesh() const;

    Bounds GetBounds() const override;
    bool HasGeometry() const override;
};

}  // namespace kelv
