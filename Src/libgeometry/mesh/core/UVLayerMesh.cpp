// UV layer meshes: building a layer from per-vertex UVs, whole-layer edits
// through id maps (copy, append, following a compaction of the base mesh), the
// queries that relate layer edges and vertices to base edges and vertices, and
// the consistency test against the base mesh.

#include "mesh/core/UVLayerMesh.h"

#include <algorithm>
#include <utility>

#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"

namespace xgm {

namespace {

// Reports a layer vertex's edge id that did not map during a compaction.
void CheckEdgeID(const uint32_t* edge_iter, unsigned eMaxID)
{
    lgASSERT(*edge_iter != IMesh::InvalidID);
    lgASSERT(*edge_iter < eMaxID);
}

// The corner of pTri that holds vID, or -1.
int CornerOf(const unsigned* pTri, unsigned vID)
{
    for (int j = 0; j < 3; ++j) {
        if (pTri[j] == vID) {
            return j;
        }
    }
    return -1;
}

bool ValidT(unsigned tID)
{
    return tID != IMesh::InvalidID;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------

UVLayerMesh::UVLayerMesh() : m_pBaseMesh(nullptr)
{
}

UVLayerMesh::UVLayerMesh(const UVLayerMesh& other) : VFTriangleMesh(other), m_pBaseMesh(other.m_pBaseMesh)
{
}

UVLayerMesh& UVLayerMesh::operator=(const UVLayerMesh& other)
{
    VFTriangleMesh::operator=(other);
    m_pBaseMesh = other.m_pBaseMesh;
    return *this;
}

UVLayerMesh::~UVLayerMesh() = default;

// ---- Building ------------------------------------------------------------------------

void UVLayerMesh::BuildFromVertexUVs(const VFTriangleMesh& mesh, int nGroup)
{
    std::vector<Wm4::Vector2f> vUVs(mesh.GetMaxVertexID());
    for (VertexIterator it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vUVs[*it] = mesh.GetVertexAux(*it);
    }
    BuildFromUVArray(mesh, vUVs, nGroup);
}

void UVLayerMesh::BuildFromUVArray(const VFTriangleMesh& mesh, const std::vector<Wm4::Vector2f>& vUVs, int nGroup)
{
    Clear(false);
    const unsigned nMaxVertexID = mesh.GetMaxVertexID();
    // Reading past the array would take UVs from whatever memory follows it.
    const bool bUVForEveryVertex = vUVs.size() >= nMaxVertexID;
    lgASSERT(bUVForEveryVertex);
    if (!bUVForEveryVertex) {
        return;
    }

    // One UV vertex per mesh vertex: the result has no seams.
    std::vector<unsigned> vVertexMap(nMaxVertexID, InvalidID);
    for (VertexIterator it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector2f& uv = vUVs[*it];
        vVertexMap[*it] = AppendVertex(Wm4::Vector3f(uv.X(), uv.Y(), 0.0f));
    }

    BeginMultipleTriangleInsert();
    for (TriangleIterator it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        // A second triangle on the same three vertices is refused; it stays
        // without UVs (and its slot must not receive a group).
        if (InsertTriangle(*it, vVertexMap[pTri[0]], vVertexMap[pTri[1]], vVertexMap[pTri[2]])) {
            SetTriangleGroup(*it, static_cast<unsigned>(nGroup));
        }
    }
    EndMultipleTriangleInsert();
}

// ---- Whole-layer edits -----------------------------------------------------------------

bool UVLayerMesh::IsCompact() const
{
    if (GetVertexCount() != GetMaxVertexID()) {
        return false;
    }
    for (VertexIterator it = VerticesBegin(); it != VerticesEnd(); ++it) {
        if (GetTriangleCount(*it) == 0) {
            return false;
        }
    }
    return true;
}

void UVLayerMesh::CopyWithIDMaps(const UVLayerMesh& from, IDMap& vertexMap, const IDMap& triangleMap, bool bCompact)
{
    if (&from == this) {
        const UVLayerMesh copy(from);
        CopyWithIDMaps(copy, vertexMap, triangleMap, bCompact);
        return;
    }
    const unsigned nFromMaxVertexID = from.GetMaxVertexID();
    vertexMap.Initialize(nFromMaxVertexID, nFromMaxVertexID);

    Clear(false);
    m_nNextGroupID = from.GetNextGroupID();

    if (bCompact) {
        for (VertexIterator it = from.VerticesBegin(); it != from.VerticesEnd(); ++it) {
            if (from.GetEdgeCount(*it) == 0) {
                vertexMap.SetMapping(*it, InvalidID);
            } else {
                vertexMap.SetMapping(*it, AppendVertex(*it, from));
            }
        }
    } else {
        const Wm4::Vector3f vNormal(0.0f, 0.0f, 1.0f);
        BeginMultipleVertexInsert();
        for (VertexIterator it = from.VerticesBegin(); it != from.VerticesEnd(); ++it) {
            InsertVertex(*it, from.GetVertexRef(*it), vNormal);
            vertexMap.SetMapping(*it, *it);
        }
        EndMultipleVertexInsert();
    }

    for (TriangleIterator it = from.TrianglesBegin(); it != from.TrianglesEnd(); ++it) {
        const unsigned tNewID = triangleMap.GetNew(*it);
        lgASSERT(ValidT(tNewID));
        if (!ValidT(tNewID)) {
            continue;
        }
        const unsigned* pTri = from.GetTriangle(*it);
        if (InsertTriangle(tNewID, vertexMap.GetNew(pTri[0]), vertexMap.GetNew(pTri[1]), vertexMap.GetNew(pTri[2]))) {
            SetTriangleGroup(tNewID, from.GetTriangleGroup(*it));
        }
    }
}

bool UVLayerMesh::AppendWithIDMaps(const UVLayerMesh& from, const IDMap& triangleMap, IDMap& vertexMap,
                                   const IDMap* pFixedVertexMap, const IDMap* pGroupMap)
{
    if (&from == this) {
        const UVLayerMesh copy(from);
        return AppendWithIDMaps(copy, triangleMap, vertexMap, pFixedVertexMap, pGroupMap);
    }
    vertexMap.Initialize(from.GetMaxVertexID(), from.GetMaxVertexID() + GetMaxVertexID());

    // Vertices the caller pins to an id here: shared with what the layer holds.
    std::vector<char> bMapped(from.GetMaxVertexID(), 0);
    if (pFixedVertexMap != nullptr) {
        const Wm4::Vector3f vZero(0.0f, 0.0f, 0.0f);
        for (VertexIterator it = from.VerticesBegin(); it != from.VerticesEnd(); ++it) {
            const unsigned vFixedID = pFixedVertexMap->GetNew(*it);
            if (vFixedID == InvalidID) {
                continue;
            }
            if (!IsVertex(vFixedID)) {
                const bool bOK = InsertVertex(vFixedID, from.GetVertexRef(*it), vZero);
                lgASSERT(bOK);
                if (!bOK) {
                    continue;  // appended below instead
                }
            }
            vertexMap.SetMapping(*it, vFixedID);
            bMapped[*it] = 1;
        }
    }
    for (VertexIterator it = from.VerticesBegin(); it != from.VerticesEnd(); ++it) {
        if (!bMapped[*it]) {
            vertexMap.SetMapping(*it, AppendVertex(*it, from));
        }
    }

    // Without a group map the incoming groups land above every group here.
    IDMap shiftGroups(IDMap::Shift);
    shiftGroups.SetShift(GetNextGroupID() + 1);
    const IDMap& groupMap = pGroupMap != nullptr ? *pGroupMap : shiftGroups;

    for (TriangleIterator it = from.TrianglesBegin(); it != from.TrianglesEnd(); ++it) {
        const unsigned tNewID = triangleMap.GetNew(*it);
        const unsigned* pTri = from.GetTriangle(*it);
        unsigned nVertices[3];
        for (int j = 0; j < 3; ++j) {
            nVertices[j] = vertexMap.GetNew(pTri[j]);
        }
        if (tNewID == InvalidID || nVertices[0] == InvalidID || nVertices[1] == InvalidID ||
            nVertices[2] == InvalidID) {
            continue;
        }
        lgASSERT(! IsTriangle(tNewID));
        const bool bOK = InsertTriangle(tNewID, nVertices[0], nVertices[1], nVertices[2]);
        lgASSERT(bOK);
        // A refused insertion leaves whatever holds the id alone, group included.
        if (bOK) {
            SetTriangleGroup(tNewID, groupMap.GetNew(from.GetTriangleGroup(*it)));
        }
    }
    return true;
}

bool UVLayerMesh::CompactWithTriangleMap(IDMap& vertexMap, const IDMap& triangleMap, bool bDropBareVertices)
{
    // A layer triangle has to move where its base triangle went. One whose base
    // triangle is gone (or that would land on the id another one takes) cannot
    // follow: renumbering it would leave dangling ids in the incidence lists,
    // so it is taken out first.
    std::vector<unsigned> vCannotFollow;
    {
        std::vector<std::pair<unsigned, unsigned>> vTargets;  // (new id, old id)
        for (TriangleIterator it = TrianglesBegin(); it != TrianglesEnd(); ++it) {
            const unsigned tNewID = triangleMap.GetNew(*it);
            const bool bMaps = tNewID != InvalidID && tNewID < RefCountedVector<Triangle>::MaxSize;
            lgASSERT(bMaps);
            if (bMaps) {
                vTargets.emplace_back(tNewID, *it);
            } else {
                vCannotFollow.push_back(*it);
            }
        }
        std::sort(vTargets.begin(), vTargets.end());
        for (size_t i = 1; i < vTargets.size(); ++i) {
            const bool bTargetFree = vTargets[i].first != vTargets[i - 1].first;
            lgASSERT(bTargetFree);
            if (!bTargetFree) {
                vCannotFollow.push_back(vTargets[i].second);
            }
        }
    }
    for (unsigned tID : vCannotFollow) {
        RemoveTriangle(tID);
    }

    const unsigned vMax = GetMaxVertexID();
    const unsigned tOldMax = GetMaxTriangleID();

    // Surviving vertices and the edges, numbered densely in ascending order.
    CompactionIDs ids;
    NumberVerticesAndEdges(bDropBareVertices, ids);
    const unsigned vMaxID = static_cast<unsigned>(ids.vVertexNewToOld.size());
    const unsigned eMaxID = static_cast<unsigned>(ids.vEdgeNewToOld.size());
    vertexMap.Initialize(vMax, vMax);
    for (unsigned j = 0; j < vMaxID; ++j) {
        vertexMap.SetMapping(ids.vVertexNewToOld[j], j);
    }

    // Triangles go where the base mesh's map sends them.
    ids.vTriangleOldToNew.assign(tOldMax, InvalidID);
    bool bTrianglesMoved = false;
    for (TriangleIterator it = TrianglesBegin(); it != TrianglesEnd(); ++it) {
        const unsigned tNewID = triangleMap.GetNew(*it);
        ids.vTriangleOldToNew[*it] = tNewID;
        ids.nTriangleBound = std::max(ids.nTriangleBound, tNewID + 1);
        bTrianglesMoved = bTrianglesMoved || tNewID != *it;
    }
    const unsigned tMaxID = ids.nTriangleBound;

    const bool bVerticesMoved = MoveVerticesDown(ids, CheckEdgeID);

    // Triangle records: corners renumbered, and the records moved to their new
    // ids. The new ids follow the base mesh, not an order of their own, so the
    // records are taken out first and the table is rebuilt at its new bound.
    auto NewVertexID = [&](unsigned vOld) {
        const unsigned vNewID = vOld < vMax ? ids.vVertexOldToNew[vOld] : InvalidID;
        lgASSERT(vNewID != IMesh::InvalidID);
        lgASSERT(vNewID < vMaxID);
        return vNewID;
    };
    if (bTrianglesMoved) {
        std::vector<std::pair<unsigned, Triangle>> vRecords;
        vRecords.reserve(GetTriangleCount());
        for (TriangleIterator it = TrianglesBegin(); it != TrianglesEnd(); ++it) {
            Triangle t = m_vTriangles[*it];
            if (bVerticesMoved) {
                for (int k = 0; k < 3; ++k) {
                    t.nVertices[k] = NewVertexID(t.nVertices[k]);
                }
            }
            vRecords.emplace_back(ids.vTriangleOldToNew[*it], t);
        }
        std::vector<char> bUsed(tMaxID, 0);
        m_vTriangles.resize(tMaxID, true);
        for (const auto& record : vRecords) {
            m_vTriangles[record.first] = record.second;
            bUsed[record.first] = 1;
        }
        for (unsigned j = 0; j < tMaxID; ++j) {
            m_vTriangles.setRefCount(j, 1);
            if (!bUsed[j]) {
                m_vTriangles.remove(j);
            }
        }
        m_vTriangles.rebuildFreeList();
        RemapTriangleSideTables(ids.vTriangleOldToNew, tMaxID);
    } else if (bVerticesMoved) {
        for (TriangleIterator it = TrianglesBegin(); it != TrianglesEnd(); ++it) {
            Triangle& t = m_vTriangles[*it];
            for (int k = 0; k < 3; ++k) {
                t.nVertices[k] = NewVertexID(t.nVertices[k]);
            }
        }
    }

    const bool bEdgesMoved = MoveEdgesDown(ids);

    // Cut the vertex and edge tables: every slot below the new bound is in use.
    const bool bVerticesCut = bVerticesMoved || vMaxID != vMax;
    if (bVerticesCut) {
        m_vVertices.resize(vMaxID, true);
    }
    if (bEdgesMoved) {
        m_vEdges.resize(eMaxID, true);
    }
    return !vCannotFollow.empty() || bVerticesCut || bTrianglesMoved || bEdgesMoved;
}

// ---- Queries ---------------------------------------------------------------------------

bool UVLayerMesh::FindSharedEdge(unsigned t0, unsigned t1, unsigned& vA, unsigned& vB) const
{
    if (!IsTriangle(t0) || !IsTriangle(t1)) {
        return false;
    }
    const unsigned* p0 = GetTriangle(t0);
    const unsigned* p1 = GetTriangle(t1);
    for (int j = 0; j < 3; ++j) {
        const unsigned a = p0[j];
        const unsigned b = p0[(j + 1) % 3];
        // Any two corners of a triangle make one of its sides.
        if (CornerOf(p1, a) >= 0 && CornerOf(p1, b) >= 0) {
            vA = std::min(a, b);
            vB = std::max(a, b);
            return true;
        }
    }
    return false;
}

unsigned UVLayerMesh::GetUVVertex(unsigned tID, unsigned nCorner) const
{
    if (!IsTriangle(tID) || nCorner > 2) {
        return InvalidID;
    }
    return GetTriangle(tID)[nCorner];
}

unsigned UVLayerMesh::GetUVVertices(unsigned nBaseVertexID, std::set<unsigned>& uvVertices) const
{
    lgASSERT(m_pBaseMesh != nullptr);
    if (m_pBaseMesh == nullptr || !m_pBaseMesh->IsVertex(nBaseVertexID)) {
        return static_cast<unsigned>(uvVertices.size());
    }
    VtxNbrIterator v;
    v.vID = nBaseVertexID;
    m_pBaseMesh->BeginVtxTriangles(v);
    for (unsigned tID = m_pBaseMesh->GetNextVtxTriangle(v); tID != InvalidID;
         tID = m_pBaseMesh->GetNextVtxTriangle(v)) {
        const unsigned* pTri = m_pBaseMesh->GetTriangle(tID);
        for (unsigned j = 0; j < 3; ++j) {
            if (pTri[j] == nBaseVertexID) {
                uvVertices.insert(GetUVVertex(tID, j));
            }
        }
    }
    return static_cast<unsigned>(uvVertices.size());
}

int UVLayerMesh::GetUVEdges(unsigned t0, unsigned t1, unsigned vA, unsigned vB, unsigned uvEdges[2]) const
{
    uvEdges[0] = InvalidID;
    uvEdges[1] = InvalidID;
    lgASSERT(m_pBaseMesh != nullptr);
    if (m_pBaseMesh == nullptr) {
        return 0;
    }
    int nCount = 0;
    for (unsigned tID : {t0, t1}) {
        if (!IsTriangle(tID) || !m_pBaseMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pBaseTri = m_pBaseMesh->GetTriangle(tID);
        int nSide = -1;
        for (int j = 0; j < 3 && nSide < 0; ++j) {
            const unsigned a = pBaseTri[j];
            const unsigned b = pBaseTri[(j + 1) % 3];
            if ((a == vA && b == vB) || (a == vB && b == vA)) {
                nSide = j;
            }
        }
        if (nSide < 0) {
            continue;
        }
        const unsigned* pUVTri = GetTriangle(tID);
        const unsigned eID = FindEdge(pUVTri[nSide], pUVTri[(nSide + 1) % 3]);
        // The second triangle naming the same layer edge: no seam here.
        if (eID == InvalidID || eID == uvEdges[0]) {
            continue;
        }
        uvEdges[nCount++] = eID;
    }
    return nCount;
}

bool UVLayerMesh::CheckConsistency() const
{
    const VFTriangleMesh* pBase = m_pBaseMesh;
    if (pBase == nullptr) {
        return false;
    }

    // Across every base edge whose two triangles share a UV side, both UV
    // triangles hold the same UV vertex at the corners of each end.
    for (EdgeIterator it = pBase->EdgesBegin(); it != pBase->EdgesEnd(); ++it) {
        if (pBase->IsNonManifold(*it)) {
            continue;
        }
        unsigned nEdgeV[2];
        unsigned nEdgeT[2];
        pBase->GetEdge(*it, nEdgeV, nEdgeT);
        if (!pBase->IsTriangle(nEdgeT[0]) || !pBase->IsTriangle(nEdgeT[1])) {
            continue;
        }
        const unsigned t0 = std::min(nEdgeT[0], nEdgeT[1]);
        const unsigned t1 = std::max(nEdgeT[0], nEdgeT[1]);
        const int a0 = CornerOf(pBase->GetTriangle(t0), nEdgeV[0]);
        const int b0 = CornerOf(pBase->GetTriangle(t0), nEdgeV[1]);
        const int a1 = CornerOf(pBase->GetTriangle(t1), nEdgeV[0]);
        const int b1 = CornerOf(pBase->GetTriangle(t1), nEdgeV[1]);
        if (a0 < 0 || b0 < 0 || a1 < 0 || b1 < 0) {
            return false;
        }
        unsigned uvA = InvalidID;
        unsigned uvB = InvalidID;
        if (FindSharedEdge(t0, t1, uvA, uvB)) {
            const unsigned* pUV0 = GetTriangle(t0);
            const unsigned* pUV1 = GetTriangle(t1);
            if (pUV0[a0] != pUV1[a1] || pUV0[b0] != pUV1[b1]) {
                return false;
            }
        }
    }

    // Every side of a layer triangle is an edge that names the triangle.
    std::vector<unsigned> vEdgeTris;
    for (TriangleIterator it = TrianglesBegin(); it != TrianglesEnd(); ++it) {
        const unsigned* pTri = GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = pTri[j];
            const unsigned b = pTri[(j + 1) % 3];
            if (a == b) {
                return false;
            }
            for (unsigned eID : {FindEdge(a, b), FindEdge(b, a)}) {
                if (eID == InvalidID) {
                    return false;
                }
                GetEdgeTriangles(eID, vEdgeTris);
                if (std::find(vEdgeTris.begin(), vEdgeTris.end(), *it) == vEdgeTris.end()) {
                    return false;
                }
            }
        }
    }

    // Every layer edge is a side of each of its triangles.
    for (EdgeIterator it = EdgesBegin(); it != EdgesEnd(); ++it) {
        const Edge& e = m_vEdges[*it];
        for (unsigned tID : e.nTriangles) {
            if (!IsTriangle(tID)) {
                continue;
            }
            unsigned nTriEdges[3];
            GetTriEdges(tID, nTriEdges);
            if (std::find(nTriEdges, nTriEdges + 3, *it) == nTriEdges + 3) {
                return false;
            }
            const unsigned* pTri = GetTriangle(tID);
            bool bFound = false;
            for (int j = 0; j < 3 && !bFound; ++j) {
                bFound = FindEdge(pTri[j], pTri[(j + 1) % 3]) == *it;
            }
            if (!bFound) {
                return false;
            }
        }
    }

    // Layer triangles texture base triangles that exist.
    for (TriangleIterator it = TrianglesBegin(); it != TrianglesEnd(); ++it) {
        if (!pBase->IsTriangle(*it)) {
            return false;
        }
    }

    // Along a seam both layer edges are boundary edges of the layer.
    for (EdgeIterator it = pBase->EdgesBegin(); it != pBase->EdgesEnd(); ++it) {
        if (pBase->IsNonManifold(*it)) {
            continue;
        }
        unsigned nEdgeV[2];
        unsigned nEdgeT[2];
        pBase->GetEdge(*it, nEdgeV, nEdgeT);
        unsigned uvEdges[2];
        if (GetUVEdges(nEdgeT[0], nEdgeT[1], nEdgeV[0], nEdgeV[1], uvEdges) == 2) {
            for (unsigned eID : uvEdges) {
                if (IsEdge(eID) && !IsBoundaryEdge(eID)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// ---- IUVSource ---------------------------------------------------------------------------

bool UVLayerMesh::HasVertexUV(unsigned) const
{
    return false;
}

bool UVLayerMesh::GetVertexUV(unsigned, Wm4::Vector2f&) const
{
    return false;
}

bool UVLayerMesh::HasTriangleUVs(unsigned tID) const
{
    return IsTriangle(tID);
}

bool UVLayerMesh::GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const
{
    if (!IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = GetTriangle(tID);
    for (int j = 0; j < 3; ++j) {
        const Wm4::Vector3f& p = GetVertexRef(pTri[j]);
        uv[j] = Wm4::Vector2f(p.X(), p.Y());
    }
    return true;
}

}  // namespace xgm
