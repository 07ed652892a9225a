/*
 * Answers a mesh renderer's request for a triangle's colour by reading the corners from the mesh
 * and passing them through the colour maps. Nothing is cached per triangle, so a moved vertex
 * shows at the next request. The mesh is held by plain pointer and is not owned, so it must
 * outlive the source, while the tool is kept alive by shared ownership.
 */
#include "libgui/renderers/analysis/MeshQueryColorSources.h"

#include <algorithm>

#include "AnalysisTools/MeshQueryTool.h"
#include "libgui/renderers/analysis/MeshQueryColorMaps.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

namespace {

const Wm4::Vector4f kBack(1.0f, 1.0f, 1.0f, 1.0f);

bool Corners(const xgm::VFTriangleMesh* pMesh, unsigned tID, Wm4::Vector3f c[3])
{
    // On a missing mesh or an id that is no triangle, the corners stay unset; callers must test
    // the result and here fall back to white.
    if (pMesh == nullptr || !pMesh->IsTriangle(tID)) {
        return false;
    }
    unsigned nv[3];
    pMesh->GetTriangle(tID, nv);
    for (int k = 0; k < 3; ++k) {
        pMesh->GetVertex(nv[k], c[k]);
    }
    return true;
}

}  // namespace

MQTR_AspectRatioColorSource::MQTR_AspectRatioColorSource(const xgm::VFTriangleMesh* pMesh,
                                                         std::shared_ptr<MeshQueryTool> pTool)
    : m_pMesh(pMesh), m_pTool(std::move(pTool))
{
}

Wm4::Vector4f MQTR_AspectRatioColorSource::GetFaceColor(unsigned tID)
{
    Wm4::Vector3f c[3];
    if (!Corners(m_pMesh, tID, c)) {
        return MeshQueryColors::White;
    }
    return MeshQueryColors::AspectRatioColor(MeshQueryColors::AspectRatio(c[0], c[1], c[2]), m_fMaxAspectRatio);
}

Wm4::Vector4f MQTR_AspectRatioColorSource::GetBackFaceColor(unsigned) { return kBack; }

MQTR_InternalAngleColorSource::MQTR_InternalAngleColorSource(const xgm::VFTriangleMesh* pMesh,
                                                             std::shared_ptr<MeshQueryTool> pTool)
    : m_pMesh(pMesh), m_pTool(std::move(pTool))
{
    // Without a tool the member defaults of 15 and 165 degrees stay in force.
    if (m_pTool != nullptr) {
        m_pTool->GetInteriorAngleRange(m_fMinAngle, m_fMaxAngle);
    }
}

Wm4::Vector4f MQTR_InternalAngleColorSource::GetFaceColor(unsigned tID)
{
    Wm4::Vector3f c[3];
    if (!Corners(m_pMesh, tID, c)) {
        return MeshQueryColors::White;
    }
    float a[3];
    MeshQueryColors::CornerAngles(c[0], c[1], c[2], a);
    // Only the smallest and largest of the three angles decide the colour.
    return MeshQueryColors::InteriorAngleColor(std::min({a[0], a[1], a[2]}), std::max({a[0], a[1], a[2]}), m_fMinAngle,
                                               m_fMaxAngle);
}

Wm4::Vector4f MQTR_InternalAngleColorSource::GetBackFaceColor(unsigned) { return kBack; }

}  // namespace fc
