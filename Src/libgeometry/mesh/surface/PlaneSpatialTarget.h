#pragma once
// A plane as a spatial target: the nearest point is the orthogonal
// projection, which always exists; the normal is the plane's.

#include "mesh/surface/ISpatialTargetQuery.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class PlaneSpatialTarget : public ISpatialTargetQuery
{
public:
    // vNormal need not be unit length; a zero normal gives the plane z = origin z.
    PlaneSpatialTarget(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal);

    bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, Wm4::Vector3f* pNormal,
                          float fSearchRadius) override;
    bool HasNormals() override { return true; }

    const Wm4::Vector3f& Origin() const { return m_vOrigin; }
    const Wm4::Vector3f& Normal() const { return m_vNormal; }

private:
    Wm4::Vector3f m_vOrigin;
    Wm4::Vector3f m_vNormal;
};

}  // namespace xgm
