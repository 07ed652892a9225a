#pragma once
// Pulls points back onto a surface: the nearest point of the surface's
// triangles, found through its octree with no distance limit. The plane cuts
// give it to their operator, which keeps attached boundary vertices on the
// surface with it. No normals, inside test or ray queries.

#include <memory>

#include "mesh/surface/ISpatialTargetQuery.h"

namespace xgm {
class GSurface;
}

namespace fc {

class SimpleProjectionSurface : public xgm::ISpatialTargetQuery
{
public:
    explicit SimpleProjectionSurface(std::shared_ptr<xgm::GSurface> pSurface);
    ~SimpleProjectionSurface() override;

    /// The octree's nearest point; false without a surface or when the octree finds none.
    bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, Wm4::Vector3f* pNormal,
                          float fSearchRadius) override;

private:
    std::shared_ptr<xgm::GSurface> m_pSurface;
};

}  // namespace fc
