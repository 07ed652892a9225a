/*
 * Answers nearest-point queries through the octree of the surface it shares ownership of; the
 * normal argument is left unwritten and the search radius ignored, so the point found may lie at
 * any distance.
 */
#include "EditTools/SimpleProjectionSurface.h"

#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace fc {

SimpleProjectionSurface::SimpleProjectionSurface(std::shared_ptr<xgm::GSurface> pSurface)
    : m_pSurface(std::move(pSurface))
{
}

SimpleProjectionSurface::~SimpleProjectionSurface() = default;

bool SimpleProjectionSurface::FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest,
                                               Wm4::Vector3f* /*pNormal*/, float /*fSearchRadius*/)
{
    if (m_pSurface == nullptr) {
        return false;
    }
    unsigned tID = 0;
    return m_pSurface->GetOctree().FindNearestPoint(vPoint, vNearest, tID);
}

}  // namespace fc
