/*
 * Casts rays against the triangles of a mesh that is looked up anew at each call. The ray is
 * carried into the mesh's space, tried against the mesh's box, then against the triangles of each
 * sub-mesh in turn, and the nearest front hit is taken back to the world. ToLocal keeps the ray's
 * parameter equal to the world distance, so the local result serves as the hit distance without
 * conversion.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/physics/ShapeMath.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <cmath>

namespace kelv {

const Mesh* MeshCollider::GetEffectiveMesh() const {
    if (mMesh) return mMesh.get();
    const SceneObject& object = GetSceneObject();
    if (const auto* filter = object.GetComponent<MeshFilter>(); filter && filter->GetSharedMesh()) {
        return filter->GetSharedMesh().get();
    }
    if (const auto* skinned = object.GetComponent<SkinnedMeshRenderer>();
        skinned && skinned->GetSharedMesh()) {
        return skinned->GetSharedMesh().get();
    }
    return nullptr;
}

Bounds MeshCollider::GetBounds() const {
    const Mesh* mesh = GetEffectiveMesh();
    if (!mesh) return Bounds(GetTransform().GetPosition(), Vector3(0.f));
    return mesh->GetBounds().Transformed(GetTransform().GetLocalToWorldMatrix());
}

bool MeshCollider::Intersect(const Ray& ray, RaycastHit& hit) const {
    const Mesh* mesh = GetEffectiveMesh();
    if (!mesh || mesh->GetTriangleCount() == 0) return false;
    const Matrix4 toWorld = GetTransform().GetLocalToWorldMatrix();
    const LocalRay local = ToLocal(toWorld, ray);
    if (!local.valid) return false;

    // Cheap rejection first: most taps miss most models.
    Ray boundsRay;
    boundsRay.origin = local.origin;
    boundsRay.direction = local.direction;
    float enter = 0.f;
    Bounds padded = mesh->GetBounds();
    // A flat mesh has a box with no thickness; the padding keeps rounding from rejecting a ray
    // that does meet it.
    padded.extents += Vector3(1e-4f);
    if (!padded.IntersectRay(boundsRay, enter)) return false;

    // The test runs in the mesh's own space, so a mirroring scale keeps the side a triangle faces,
    // as drawing does.
    const auto& v = mesh->GetVertices();
    // Negative means no hit yet, which works because accepted distances are never below zero.
    float best = -1.f;
    int bestTriangle = -1;
    Vector3 bestNormal(0.f);
    int triangle = 0;
    for (size_t s = 0; s < mesh->GetSubMeshCount(); ++s) {
        const auto indices = mesh->GetTriangles(s);
        // The triangle count runs on across sub-meshes: after a first one of 12 triangles, the
        // second starts at 12. Indices left over after the last full triple are not read.
        for (size_t i = 0; i + 2 < indices.size(); i += 3, ++triangle) {
            const Vector3& a = v[indices[i]];
            const Vector3 e1 = v[indices[i + 1]] - a, e2 = v[indices[i + 2]] - a;
            // Moller-Trumbore; det > 0 exactly when the ray runs against the face normal
            // cross(e1, e2), that is, meets the front.
            const Vector3 p = glm::cross(local.direction, e2);
            const float det = glm::dot(e1, p);
            // This drops back faces, and also edge-on or zero-area triangles, before the division
            // below could blow up.
            if (det <= 1e-12f) continue;
            const float inv = 1.f / det;
            const Vector3 q = local.origin - a;
            const float u = glm::dot(q, p) * inv;
            if (u < 0.f || u > 1.f) continue;
            const Vector3 r = glm::cross(q, e1);
            const float w = glm::dot(local.direction, r) * inv;
            if (w < 0.f || u + w > 1.f) continue;
            const float t = glm::dot(e2, r) * inv;
            // On equal distances the earlier triangle stays.
            if (t < 0.f || (best >= 0.f && t >= best)) continue;
            best = t;
            bestTriangle = triangle;
            bestNormal = glm::cross(e1, e2);
        }
    }
    if (best < 0.f) return false;
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    // The cross product has no unit length yet; NormalToWorld normalises it, and its inverse
    // transpose keeps the normal facing the ray even under a mirroring scale.
    hit.normal = NormalToWorld(toWorld, bestNormal);
    hit.triangleIndex = bestTriangle;
    return true;
}

}  // namespace kelv
