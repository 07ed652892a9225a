/*
 * Answers UV queries with points on a source mesh, using a triangulation of known UV samples.
 * SetData stores the mesh, vertex ids and UVs; Build turns the UVs into a flat mesh and hangs a
 * search tree on it; ProjectFromUV finds the nearest flat triangle there and blends the matching
 * source vertices. Build must run after SetData and before the first query.
 */
#include "mesh_processing/DelaunayProjector.h"

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IMesh.h"
#include "mesh_processing/Delaunay2.h"

namespace xgm {

DelaunayProjector::DelaunayProjector() : m_pSourceMesh(nullptr) {}

DelaunayProjector::~DelaunayProjector() = default;

void DelaunayProjector::SetData(const IMesh* pMesh, const std::vector<unsigned>& vVertexIDs,
                                const std::vector<Wm4::Vector2f>& vUVs)
{
    m_pSourceMesh = pMesh;
    m_vVertexIDs = vVertexIDs;
    m_vUVs = vUVs;
}

bool DelaunayProjector::Build()
{
    // Old results go first, so a failed build leaves an empty mesh and a detached tree, which
    // ProjectFromUV answers with its failure result.
    m_UVMesh.Clear(true);
    m_UVTree.SetMesh(nullptr);
    // Every UV point needs its source vertex.
    if (m_vUVs.size() != m_vVertexIDs.size()) {
        return false;
    }
    Delaunay2<double> delaunay;
    for (size_t i = 0; i < m_vUVs.size(); ++i) {
        delaunay.AddVertex(Wm4::Vector2d(m_vUVs[i][0], m_vUVs[i][1]), static_cast<int>(m_vVertexIDs[i]));
    }
    Delaunay2Settings<double> settings;
    settings.bRemoveOutside = false;
    settings.fEpsilon = static_cast<double>(1e-6f);
    settings.nQueryType = 3;
    delaunay.SetSettings(settings);
    if (!delaunay.Compute(nullptr)) {
        return false;
    }
    const Wm4::Vector3f vNormal(0.0f, 1.0f, 0.0f);
    const int nAxes[2] = {0, 1};
    delaunay.ExtractMesh(&m_UVMesh, &vNormal, nAxes);
    m_UVTree.SetMesh(&m_UVMesh);
    return true;
}

Wm4::Vector2f& DelaunayProjector::ProjectToUV(Wm4::Vector2f& vUV, const Wm4::Vector3f&, bool*)
{
    lgDebugBreak();
    vUV = Wm4::Vector2f(0.0f, 0.0f);
    return vUV;
}

Wm4::Vector3f& DelaunayProjector::ProjectFromUV(Wm4::Vector3f& vPoint, const Wm4::Vector2f& vUV,
                                                Wm4::Vector3f* pNormal, bool* pbOK)
{
    if (pbOK != nullptr) {
        *pbOK = true;
    }
    const Wm4::Vector3f q(vUV[0], vUV[1], 0.0f);
    Wm4::Vector3f c;
    unsigned tID = IMesh::InvalidID;
    if (m_pSourceMesh == nullptr || m_UVMesh.GetTriangleCount() == 0 || !m_UVTree.FindNearestPoint(q, c, tID)) {
        if (pbOK != nullptr) {
            *pbOK = false;
        }
        // pNormal is left unwritten on this path.
        vPoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        return vPoint;
    }
    unsigned nTri[3];
    // Corner numbers of the UV mesh serve as positions in both m_vUVs and m_vVertexIDs, so these
    // vectors must stay as they were when Build ran.
    m_UVMesh.GetTriangle(tID, nTri);
    if ((q - c).Length() > 0.1f && pbOK != nullptr) {
        *pbOK = false;
    }
    float b[3];
    // The weights come from vUV itself, not from the nearest point c, so a UV outside the triangle
    // gets a negative weight.
    BarycentricCoords2(m_vUVs[nTri[0]], m_vUVs[nTri[1]], m_vUVs[nTri[2]], vUV, b[0], b[1], b[2]);
    Wm4::Vector3f P[3], N[3];
    for (int k = 0; k < 3; ++k) {
        m_pSourceMesh->GetVertex(m_vVertexIDs[nTri[k]], P[k], &N[k]);
    }
    vPoint = P[0] * b[0] + P[1] * b[1] + P[2] * b[2];
    if (pNormal != nullptr) {
        *pNormal = N[0] * b[0] + N[1] * b[1] + N[2] * b[2];
        pNormal->Normalize();
    }
    return vPoint;
}

}  // namespace xgm
