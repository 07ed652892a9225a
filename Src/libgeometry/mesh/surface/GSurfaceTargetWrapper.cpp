/*
 * Answers target queries by passing them to the surface's octree and looking up the normal of the
 * triangle it reports.
 */
#include "mesh/surface/GSurfaceTargetWrapper.h"

#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

void GSurfaceTargetWrapper::Prepare()
{
    IMeshOctree& octree = m_pSurface->GetOctree();
    // Doing the build here spares the first query its cost. A tree that already has contents is
    // left alone.
    if (octree.IsEmpty()) {
        octree.Rebuild();
    }
}

bool GSurfaceTargetWrapper::FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest,
                                             Wm4::Vector3f* pNormal, float /*fSearchRadius*/)
{
    unsigned tID = IMesh::InvalidID;
    if (!m_pSurface->GetOctree().FindNearestPoint(vPoint, vNearest, tID)) {
        return false;
    }
    // Reached only after a hit, when tID names the triangle found; a miss returns earlier and
    // leaves the normal untouched.
    if (pNormal != nullptr) {
        *pNormal = m_pSurface->GetMesh()->GetTriNormal(tID);
    }
    return true;
}

bool GSurfaceTargetWrapper::IsInside(const Wm4::Vector3f& vPoint)
{
    // Each ray decides by the parity of its crossings: an odd number means inside.
    return m_pSurface->GetOctree().IsInside(vPoint, 4, IMeshOctree::InsideByParity);
}

bool GSurfaceTargetWrapper::FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                                Wm4::Vector3f& vHit, Wm4::Vector3f* pNormal)
{
    unsigned tID = IMesh::InvalidID;
    if (!m_pSurface->GetOctree().FindRayIntersection(vOrigin, vDirection, vHit, tID)) {
        return false;
    }
    if (pNormal != nullptr) {
        *pNormal = m_pSurface->GetMesh()->GetTriNormal(tID);
    }
    return true;
}

}  // namespace xgm
