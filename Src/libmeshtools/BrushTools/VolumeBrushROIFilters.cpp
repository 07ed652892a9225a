/*
 * Decides per triangle or vertex whether it belongs to a brush's region, with cheap flag and group
 * tests ahead of position lookups. The mesh is read through an unowned pointer that must outlive
 * the filter.
 */
#include "BrushTools/VolumeBrushROIFilters.h"

#include "geometry/Stamp.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

namespace {

constexpr float kStampThreshold = 0.0001f;

}  // namespace

bool VBT_TriangleROIFilter::IsValid(const unsigned& tID)
{
    if (m_bGroupTest && m_pMesh->GetTriangleGroup(tID) != m_nGroupID) {
        return false;
    }
    if (!m_bStampTest) {
        return true;
    }
    // An enabled stamp test without a stamp rejects the triangle.
    if (!m_pStamp) {
        return false;
    }
    unsigned nVertices[3];
    m_pMesh->GetTriangle(tID, nVertices);
    for (unsigned vID : nVertices) {
        Wm4::Vector3f vPosition;
        m_pMesh->GetVertex(vID, vPosition);
        // One corner is enough: values 0, 0 and 0.2 pass at the third, while three zeros fail.
        if (m_pStamp->Evaluate(vPosition) > kStampThreshold) {
            return true;
        }
    }
    return false;
}

bool VBT_VertexROIFilter::IsValid(const unsigned& vID)
{
    if (m_bGroupBorderTest && m_pMesh->IsGroupBoundaryVertex(vID)) {
        return false;
    }
    // A null or disabled exclusion object excludes nothing.
    if (m_bExclusionTest && m_pExclusion != nullptr && m_pExclusion->IsEnabled()) {
        Wm4::Vector3f vPosition;
        m_pMesh->GetVertex(vID, vPosition);
        if (m_pExclusion->Contains(vPosition)) {
            return false;
        }
    }
    return true;
}

bool ExteriorSurfaceTriangleROIFilter::IsValid(const unsigned& tID)
{
    // The liveness check comes first, so the group is looked up only for an existing triangle.
    return m_pMesh->IsTriangle(tID) &&
           m_pMesh->GetTriangleSecondaryGroup(tID) == xgm::IMesh::InvalidID;
}

}  // namespace fc
