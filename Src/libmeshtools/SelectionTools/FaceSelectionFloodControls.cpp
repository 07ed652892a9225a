/*
 * Each test holds a candidate triangle against a strict limit, one by how far the surface turns
 * from its neighbour, the other by how far its mean colour lies from a reference.
 */
#include "SelectionTools/FaceSelectionFloodControls.h"

#include <algorithm>
#include <cmath>

#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

CreaseAngleFloodControl::CreaseAngleFloodControl(const xgm::VFTriangleMesh* pMesh, float fAngleDegrees)
    : m_pMesh(pMesh),
      m_fCosLimit(std::cos(std::min(std::max(fAngleDegrees, 0.0f), 90.0f) * static_cast<float>(M_PI) / 180.0f)),
      m_vFromNormal(0.0f, 0.0f, 0.0f),
      m_vToNormal(0.0f, 0.0f, 0.0f),
      m_nFromTriangle(xgm::IMesh::InvalidID)
{
}

bool CreaseAngleFloodControl::CanFlood(unsigned fromTriangle, unsigned toTriangle)
{
    // Consecutive calls with the same source triangle reuse its normal, so the mesh must not be
    // deformed while the control is in use.
    if (fromTriangle != m_nFromTriangle) {
        m_pMesh->ComputeTriNormal(fromTriangle, m_vFromNormal);
        m_nFromTriangle = fromTriangle;
    }
    m_pMesh->ComputeTriNormal(toTriangle, m_vToNormal);
    // At 30 degrees the limit is about 0.866: a 20 degree turn (0.940) passes, a 40 degree turn
    // (0.766) does not.
    return m_vFromNormal.Dot(m_vToNormal) > m_fCosLimit;
}

VertexColorFloodControl::VertexColorFloodControl(const xgm::VFTriangleMesh* pMesh, float fMaxDistance,
                                                 const Wm4::Vector4f& vReference)
    : m_pMesh(pMesh), m_fMaxDistance(fMaxDistance), m_vReference(vReference)
{
}

bool VertexColorFloodControl::CanFlood(unsigned /*fromTriangle*/, unsigned toTriangle)
{
    const unsigned* pV = m_pMesh->GetTriangle(toTriangle);
    Wm4::Vector4f vSum(0.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k) {
        Wm4::Vector4f vColor;
        m_pMesh->GetVertexColor(pV[k], vColor);
        vSum = vSum + vColor;
    }
    const Wm4::Vector4f c = vSum * 0.33333334f;
    const float dr = c.X() - m_vReference.X();
    const float dg = c.Y() - m_vReference.Y();
    const float db = c.Z() - m_vReference.Z();
    return std::sqrt(dr * dr + dg * dg + db * db) < m_fMaxDistance;
}

}  // namespace fc
