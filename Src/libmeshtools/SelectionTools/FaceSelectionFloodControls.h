#pragma once
// The two tests that steer the face selection's flood from its saved seeds:
// across an edge only where the surface turns by less than an angle, or into
// triangles whose mean vertex colour lies close to a reference colour.

#include "mesh/selection/SurfaceAreaSelection.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

/// Crosses from one triangle into its neighbour when their unit normals differ
/// by less than the angle (degrees, clamped to [0, 90]); at 0 nothing is crossed.
class CreaseAngleFloodControl : public xgm::SurfaceAreaSelection::IFloodControl
{
public:
    CreaseAngleFloodControl(const xgm::VFTriangleMesh* pMesh, float fAngleDegrees);
    bool CanFlood(unsigned fromTriangle, unsigned toTriangle) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
    float m_fCosLimit;
    Wm4::Vector3f m_vFromNormal;
    Wm4::Vector3f m_vToNormal;
    unsigned m_nFromTriangle;
};

/// Enters a triangle when the mean colour of its corners lies closer than the
/// distance to the reference (red, green and blue; alpha ignored).
class VertexColorFloodControl : public xgm::SurfaceAreaSelection::IFloodControl
{
public:
    VertexColorFloodControl(const xgm::VFTriangleMesh* pMesh, float fMaxDistance, const Wm4::Vector4f& vReference);
    bool CanFlood(unsigned fromTriangle, unsigned toTriangle) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
    float m_fMaxDistance;
    Wm4::Vector4f m_vReference;
};

}  // namespace fc
