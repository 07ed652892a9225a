/*
 * Both projections work the same way: a tree search finds the triangle nearest to the query,
 * barycentric weights are taken in the domain the query came from, and those weights blend the
 * corner values of the other domain. ProjectToUV searches the surface's octree, ProjectFromUV a UV
 * tree bound on first use. The UV mode picks the source of the corner UVs, so it has to be set
 * before projecting. On failure the output argument keeps the caller's value and the flag stays
 * false.
 */
#include "mesh_processing/MeshProjection.h"

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshUVBVTree.h"

namespace xgm {

namespace {

void SetOK(bool* pbOK, bool bOK)
{
    if (pbOK != nullptr) {
        *pbOK = bOK;
    }
}

}  // namespace

MeshProjection::MeshProjection(GSurface* pSurface)
    : m_pSurface(pSurface), m_pUVTree(new IMeshUVBVTree()), m_bUVTreeReady(false), m_eUVMode(SurfaceUV)
{
}

// Defined here, where IMeshUVBVTree is a complete type, because the unique_ptr member must be able
// to delete it.
MeshProjection::~MeshProjection() = default;

bool MeshProjection::GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    switch (m_eUVMode) {
    case MeshVertexUV:
        uv = mesh.GetVertexAux(vID);
        return true;
    case MeshUVSet:
        return mesh.HasUVSet(0) && mesh.GetUV(vID, 0, uv);
    case SurfaceUV: {
        // The vertex ID itself serves as the index here, unlike in GetPolygonCornerUVs, which goes
        // through the polygon's own UV indices and so can give one vertex different UVs in
        // different polygons.
        const UVList& uvs = m_pSurface->GetUVList();
        if (vID >= uvs.size()) {
            return false;
        }
        uv = uvs[vID];
        return true;
    }
    default:
        return false;
    }
}

// The corner UVs of tID through its polygon: every polygon corner whose
// vertex is a corner of the triangle gives that corner the UV-list entry of
// its UV index. True only for exactly three matches.
bool MeshProjection::GetPolygonCornerUVs(unsigned tID, Wm4::Vector2f uv[3]) const
{
    const MeshPolygons* pPolygons = m_pSurface->GetPolygons();
    if (pPolygons == nullptr) {
        return false;
    }
    const int pid = pPolygons->GetPolygonID(tID);
    if (!pPolygons->HasPolygon(pid)) {
        return false;
    }
    const std::vector<unsigned>& vVertices = pPolygons->GetPolygonVertices(pid);
    const std::vector<unsigned>& vUVIndices = pPolygons->GetPolygonUVs(pid);
    if (vVertices.empty()) {
        return false;
    }
    const UVList& uvs = m_pSurface->GetUVList();
    const unsigned* t = m_pSurface->GetMesh()->GetTriangle(tID);
    int nMatches = 0;
    for (size_t i = 0; i < vVertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (t[k] != vVertices[i]) {
                continue;
            }
            // A corner without a stored UV index, or one past the UV list,
            // gives no UV.
            if (i >= vUVIndices.size() || vUVIndices[i] >= uvs.size()) {
                return false;
            }
            uv[k] = uvs[vUVIndices[i]];
            ++nMatches;
        }
    }
    // A polygon listing 4, 7, 9, 12 gives triangle (4, 7, 9) three matches. If it listed 7 twice
    // there would be four, and the lookup fails because the corner's UV would be ambiguous. On
    // failure uv may be partly written.
    return nMatches == 3;
}

Wm4::Vector2f& MeshProjection::ProjectToUV(Wm4::Vector2f& vUV, const Wm4::Vector3f& vPoint, bool* pbOK)
{
    // Cleared first so that each early return below reports failure.
    SetOK(pbOK, false);
    Wm4::Vector3f vNearest;
    unsigned tID = IMesh::InvalidID;
    if (!m_pSurface->GetOctree().FindNearestPoint(vPoint, vNearest, tID) || tID == IMesh::InvalidID) {
        return vUV;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    Wm4::Vector3f p[3];
    mesh.GetTriVertices(tID, p);
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    BarycentricCoords(p[0], p[1], p[2], vNearest, b0, b1, b2);

    Wm4::Vector2f uv[3];
    if (m_eUVMode == SurfaceUV) {
        if (!GetPolygonCornerUVs(tID, uv)) {
            return vUV;
        }
    } else {
        const unsigned* t = mesh.GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            if (!GetVertexUV(t[k], uv[k])) {
                return vUV;
            }
        }
    }
    vUV = b0 * uv[0] + b1 * uv[1] + b2 * uv[2];
    SetOK(pbOK, true);
    return vUV;
}

Wm4::Vector3f& MeshProjection::ProjectFromUV(Wm4::Vector3f& vPoint, const Wm4::Vector2f& vUV, Wm4::Vector3f* pNormal,
                                             bool* pbOK)
{
    SetOK(pbOK, false);
    // The tree is built over the vertex-record UVs while the corners below are read through the
    // mode, so the weights only fit when both are the same source.
    lgASSERT(m_eUVMode == MeshVertexUV);
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    if (!m_bUVTreeReady) {
        m_VertexUVSource.SetMesh(&mesh);
        m_pUVTree->SetMesh(&mesh, &m_VertexUVSource);
        m_bUVTreeReady = true;
    }
    Wm4::Vector2f vNearest;
    unsigned tID = IMesh::InvalidID;
    if (!m_pUVTree->FindNearestUV(vUV, vNearest, tID) || !mesh.IsTriangle(tID)) {
        return vPoint;
    }
    // A query over 0.001 from the nearest UV lies off the triangle and is moved onto it; a closer
    // one is used as given, so its weights can fall slightly outside 0 to 1.
    const Wm4::Vector2f vLookup = (vUV - vNearest).Length() > 0.001f ? vNearest : vUV;

    const unsigned* t = mesh.GetTriangle(tID);
    Wm4::Vector2f uv[3];
    for (int k = 0; k < 3; ++k) {
        if (!GetVertexUV(t[k], uv[k])) {
            return vPoint;
        }
    }
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    BarycentricCoords2(uv[0], uv[1], uv[2], vLookup, b0, b1, b2);
    Wm4::Vector3f p[3], n[3];
    mesh.GetTriVertices(tID, p, n);
    vPoint = b0 * p[0] + b1 * p[1] + b2 * p[2];
    if (pNormal != nullptr) {
        *pNormal = b0 * n[0] + b1 * n[1] + b2 * n[2];
        // A blend of differing unit normals is shorter than one.
        pNormal->Normalize();
    }
    SetOK(pbOK, true);
    return vPoint;
}

}  // namespace xgm
