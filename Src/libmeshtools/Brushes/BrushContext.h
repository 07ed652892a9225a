#pragma once
// What a brush operation works on during one application: the tool builds a
// new context for every application. Nothing here is owned except the
// shared projection target.

#include <memory>

namespace xgm {

class GSurface;
class IMeshOctree;
class ISpatialTargetQuery;
class MeshChangeTracker;
class MeshDisplacement;
class VFTriangleMesh;

struct BrushContext
{
    /// The target surface and its mesh (the mesh the operation edits).
    GSurface* pSurface = nullptr;
    VFTriangleMesh* pMesh = nullptr;
    /// Used by the displacing surface operations only; null for volume brushes.
    MeshDisplacement* pDisplacement = nullptr;
    IMeshOctree* pOctree = nullptr;
    MeshChangeTracker* pChangeTracker = nullptr;
    /// Empty when the scene has no projection target.
    std::shared_ptr<ISpatialTargetQuery> pProjectionTarget;
    /// 0 when attraction is off.
    float fAttractStrength = 0.0f;
};

}  // namespace xgm
