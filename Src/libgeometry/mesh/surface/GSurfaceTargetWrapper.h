#pragma once
// The target query over a surface: every query goes through the surface's
// octree, normals are the mesh's triangle normals. The surface is neither owned
// nor shared and must outlive the wrapper.

#include "mesh/surface/ISpatialTargetQuery.h"

namespace xgm {

class GSurface;

class GSurfaceTargetWrapper : public ISpatialTargetQuery
{
public:
    explicit GSurfaceTargetWrapper(GSurface* pSurface) : m_pSurface(pSurface) {}

    // Builds the octree over all triangles when it has no root yet.
    void Prepare() override;
    // fSearchRadius is ignored. A degenerate nearest triangle gives the zero normal.
    bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, Wm4::Vector3f* pNormal,
                          float fSearchRadius) override;
    bool HasNormals() override { return true; }
    bool HasInsideTest() override { return true; }
    // Majority vote of 4 rays in random directions.
    bool IsInside(const Wm4::Vector3f& vPoint) override;
    bool HasRayIntersection() override { return true; }
    bool FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit,
                             Wm4::Vector3f* pNormal) override;

private:
    GSurface* m_pSurface;
};

}  // namespace xgm
