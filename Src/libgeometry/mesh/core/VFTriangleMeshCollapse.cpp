// Edge collapse of VFTriangleMesh: the link tests that keep a manifold surface
// manifold, the collapse of boundary and interior edges, the merge of an
// arbitrary vertex pair, and the record that lets a collapse be replayed with
// the same outcome on another mesh with the same ids (undo, UV layers).
//
// A collapse is split into a test (CanCollapseEdge) and an unchecked action
// (CollapseEdge): callers that already know the edge is collapsible (a replay)
// skip the test.

#include "mesh/core/VFTriangleMesh.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/DebugAssert.h"
#include "mesh/core/VertexAttribute.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

constexpr unsigned short MaxCorner = 2;

bool Contains(const std::vector<unsigned>& vValues, unsigned nValue)
{
    return std::find(vValues.begin(), vValues.end(), nValue) != vValues.end();
}

// Replaces every corner vFrom of the triangle by vTo.
void ReplaceCorner(unsigned nTri[3], unsigned vFrom, unsigned vTo)
{
    for (int j = 0; j < 3; ++j) {
        if (nTri[j] == vFrom) {
            nTri[j] = vTo;
        }
    }
}

// The corner of pTri that holds vID, or EdgeCollapseInfo's "not found" value.
unsigned short CornerIndex(const unsigned* pTri, unsigned vID)
{
    for (unsigned short k = 0; k < 3; ++k) {
        if (pTri[k] == vID) {
            return k;
        }
    }
    return VFTriangleMesh::EdgeCollapseInfo::NoCorner;
}

}  // namespace

// ---- Shared steps --------------------------------------------------------------------

void VFTriangleMesh::NotifyVertexInterpolated(unsigned vID, unsigned vSource0, unsigned vSource1)
{
    const unsigned nSources[2] = {vSource0, vSource1};
    for (VertexAttribute* pAttribute : m_vVertexAttributes) {
        pAttribute->OnVertexInterpolated(vID, nSources, 2);
    }
}

void VFTriangleMesh::BlendCollapsedVertex(unsigned vKeep, unsigned vErase, bool bMoveKeep)
{
    if (bMoveKeep) {
        Vertex& keep = m_vVertices[vKeep];
        const Vertex& erase = m_vVertices[vErase];
        keep.vPosition = (keep.vPosition + erase.vPosition) * 0.5f;
        Wm4::Vector3f vNormal = (keep.vNormal + erase.vNormal) * 0.5f;
        vNormal.Normalize();
        keep.vNormal = vNormal;
        if (m_VertexAux.IsAllocated()) {
            m_VertexAux.Set(vKeep, (m_VertexAux.Get(vKeep) + m_VertexAux.Get(vErase)) * 0.5f);
        }
        if (m_VertexColors.IsAllocated()) {
            m_VertexColors.Set(vKeep, (m_VertexColors.Get(vKeep) + m_VertexColors.Get(vErase)) * 0.5f);
        }
    }
    NotifyVertexInterpolated(vKeep, vKeep, vErase);
}

bool VFTriangleMesh::ChooseCollapseVertices(unsigned eID, const EdgeCollapseInfo* pInfo, std::vector<unsigned>& vTris,
                                            unsigned& vKeep, unsigned& vErase) const
{
    vTris.clear();
    unsigned nEdgeV[2];
    GetEdge(eID, nEdgeV, vTris);
    // A boundary edge's empty slot sorts last, so T0 is always a triangle.
    std::sort(vTris.begin(), vTris.end());
    const unsigned* pT0 = m_vTriangles[vTris[0]].nVertices;

    if (pInfo != nullptr) {
        // A record made for another edge (or a hand-made one) could name a
        // corner outside the triangle or a vertex off the edge; collapsing by it
        // would wreck the surface, so it is refused.
        const bool bCornersInRange = pInfo->keepInT0 <= MaxCorner && pInfo->eraseInT0 <= MaxCorner;
        lgASSERT(bCornersInRange);
        if (!bCornersInRange) {
            return false;
        }
        vKeep = pT0[pInfo->keepInT0];
        vErase = pT0[pInfo->eraseInT0];
        const bool bRecordMatchesEdge = (vKeep == nEdgeV[0] && vErase == nEdgeV[1]) ||
                                        (vKeep == nEdgeV[1] && vErase == nEdgeV[0]);
        lgASSERT(bRecordMatchesEdge);
        return bRecordMatchesEdge;
    }

    vKeep = InvalidID;
    for (int k = 0; k < 3 && vKeep == InvalidID; ++k) {
        if (pT0[k] == nEdgeV[0] || pT0[k] == nEdgeV[1]) {
            vKeep = pT0[k];
        }
    }
    vErase = vKeep == nEdgeV[0] ? nEdgeV[1] : nEdgeV[0];
    // A boundary vertex always survives an interior one, so the boundary keeps its shape.
    if (IsBoundaryVertex(vErase) && !IsBoundaryVertex(vKeep)) {
        std::swap(vKeep, vErase);
    }
    return true;
}

// ---- Link tests ----------------------------------------------------------------------

bool VFTriangleMesh::CanCollapseEdge(unsigned eID, const EdgeCollapseInfo* pInfo, bool bAllowBoundary) const
{
    if (!IsEdge(eID)) {
        return false;
    }
    if (IsBoundaryEdge(eID)) {
        // The boundary test needs only the edge; which end survives does not
        // change the outcome.
        return bAllowBoundary && CanCollapseBoundaryEdge(eID);
    }
    // A test calls back into nothing, so one list per thread can be reused
    // from test to test (remeshing asks it for every collapse).
    thread_local std::vector<unsigned> vTris;
    unsigned vKeep = InvalidID;
    unsigned vErase = InvalidID;
    if (!ChooseCollapseVertices(eID, pInfo, vTris, vKeep, vErase)) {
        return false;
    }
    return CanCollapseInteriorEdge(vTris, vKeep, vErase);
}

bool VFTriangleMesh::CanCollapseBoundaryEdge(unsigned eID) const
{
    if (!IsEdge(eID)) {
        return false;
    }
    const Edge& e = m_vEdges[eID];
    const unsigned a = e.nVertices[0];
    const unsigned b = e.nVertices[1];
    unsigned nOpposing[2];
    GetEdgeOpposingVertices(eID, nOpposing);
    const unsigned vOther = nOpposing[0] != InvalidID ? nOpposing[0] : nOpposing[1];

    std::vector<unsigned> vRingA;
    std::vector<unsigned> vRingB;
    GetVertexOneRing(a, vRingA, false);
    GetVertexOneRing(b, vRingB, false);
    // Both ends see only each other and the third corner: a lone triangle,
    // which would collapse to nothing.
    if (vRingA.size() == 2 && vRingB.size() == 2) {
        return false;
    }
    // Any other common neighbour would end up joined to the merged vertex by
    // two edges at once (a pinched or non-manifold result).
    std::sort(vRingB.begin(), vRingB.end());
    for (unsigned x : vRingA) {
        if (x == a || x == b || x == vOther) {
            continue;
        }
        if (std::binary_search(vRingB.begin(), vRingB.end(), x)) {
            return false;
        }
    }
    return true;
}

bool VFTriangleMesh::CanCollapseInteriorEdge(const std::vector<unsigned>& vTris, unsigned vKeep, unsigned vErase) const
{
    // Merging two boundary vertices across the inside would pinch the surface.
    if (IsBoundaryVertex(vKeep) && IsBoundaryVertex(vErase)) {
        return false;
    }
    // Lists reused per thread, as in CanCollapseEdge.
    thread_local std::vector<unsigned> vThirdVertices;
    thread_local std::vector<unsigned> vRingKeep;
    thread_local std::vector<unsigned> vRingErase;
    vThirdVertices.clear();
    vRingKeep.clear();
    vRingErase.clear();
    for (unsigned tID : vTris) {
        if (!IsTriangle(tID)) {
            continue;
        }
        const unsigned vThird = GetOtherTriVertex(tID, vKeep, vErase);
        if (Contains(vThirdVertices, vThird)) {
            std::fprintf(stderr, "WARNING: Duplicate triangle found during collapse\n");
            return false;
        }
        vThirdVertices.push_back(vThird);
    }

    GetVertexOneRing(vKeep, vRingKeep, false);
    GetVertexOneRing(vErase, vRingErase, false);
    std::sort(vRingErase.begin(), vRingErase.end());
    for (unsigned x : vRingKeep) {
        if (x == vKeep || x == vErase || Contains(vThirdVertices, x)) {
            continue;
        }
        if (std::binary_search(vRingErase.begin(), vRingErase.end(), x)) {
            return false;
        }
    }
    // Two third corners x and y may also share a triangle with each end (the
    // edge of a tetrahedron, alone or inside a larger shape): the ring test
    // passes, but the erased end's triangle x-y would land on the kept end's.
    // Mostly x and y are not even joined, which one edge look-up tells.
    for (size_t m = 0; m < vThirdVertices.size(); ++m) {
        for (size_t n = m + 1; n < vThirdVertices.size(); ++n) {
            const unsigned x = vThirdVertices[m], y = vThirdVertices[n];
            if (FindEdge(x, y) != InvalidID && FindTriangle(vKeep, x, y) != InvalidID &&
                FindTriangle(vErase, x, y) != InvalidID) {
                return false;
            }
        }
    }
    return true;
}

// ---- Collapses -------------------------------------------------------------------------

void VFTriangleMesh::CollapseEdge(unsigned eID, unsigned* pRemovedVertex, unsigned* pKeptVertex, bool,
                                  const EdgeCollapseInfo* pInfo)
{
    if (!IsEdge(eID)) {
        lgASSERT(IsEdge(eID));
        return;
    }
    if (IsBoundaryEdge(eID)) {
        CollapseBoundaryEdge(eID, pRemovedVertex, pKeptVertex, pInfo);
    } else {
        CollapseInteriorEdge(eID, pRemovedVertex, pKeptVertex, pInfo);
    }
}

void VFTriangleMesh::CollapseBoundaryEdge(unsigned eID, unsigned* pRemovedVertex, unsigned* pKeptVertex,
                                          const EdgeCollapseInfo* pInfo)
{
    if (!IsEdge(eID)) {
        lgASSERT(IsEdge(eID));
        return;
    }
    const Edge e = m_vEdges[eID];
    unsigned vKeep = e.nVertices[0];
    unsigned vErase = e.nVertices[1];

    if (pInfo != nullptr) {
        const EdgeCollapseInfo* info = pInfo;
        unsigned tCorners = InvalidID;
        unsigned short nKeepCorner = EdgeCollapseInfo::NoCorner;
        unsigned short nEraseCorner = EdgeCollapseInfo::NoCorner;
        if (info->vIncidentTriangles.size() < 2 || info->vIncidentTriangles[1] == InvalidID) {
            tCorners = std::min(e.nTriangles[0], e.nTriangles[1]);
            nKeepCorner = info->keepInT0;
            nEraseCorner = info->eraseInT0;
        } else {
            // The record comes from a mesh where the edge has two triangles (a
            // UV seam is a boundary in the layer only): find which of them
            // survives here.
            const unsigned theTriangle = e.nTriangles[0];
            const unsigned tErase1 = e.nTriangles[1];
            lgASSERT(theTriangle != IMesh::InvalidID);
            lgASSERT(tErase1 == IMesh::InvalidID);
            tCorners = theTriangle;
            if (theTriangle == info->vIncidentTriangles[0]) {
                nKeepCorner = info->keepInT0;
                nEraseCorner = info->eraseInT0;
            } else {
                lgASSERT(info->vIncidentTriangles[1] == theTriangle);
                nKeepCorner = info->keepInT1;
                nEraseCorner = info->eraseInT1;
            }
        }
        const bool bCornersInRange = tCorners != InvalidID && nKeepCorner <= MaxCorner && nEraseCorner <= MaxCorner;
        lgASSERT(bCornersInRange);
        if (!bCornersInRange) {
            return;
        }
        vKeep = m_vTriangles[tCorners].nVertices[nKeepCorner];
        vErase = m_vTriangles[tCorners].nVertices[nEraseCorner];
        const bool bRecordMatchesEdge = (vKeep == e.nVertices[0] && vErase == e.nVertices[1]) ||
                                        (vKeep == e.nVertices[1] && vErase == e.nVertices[0]);
        lgASSERT(bRecordMatchesEdge);
        if (!bRecordMatchesEdge) {
            return;
        }
    }

    if (pRemovedVertex != nullptr) {
        *pRemovedVertex = vErase;
    }
    if (pKeptVertex != nullptr) {
        *pKeptVertex = vKeep;
    }

    const unsigned tRemove = e.nTriangles[0] != InvalidID ? e.nTriangles[0] : e.nTriangles[1];
    unsigned nOpposing[2];
    GetEdgeOpposingVertices(eID, nOpposing);
    const unsigned vOther = nOpposing[0] != InvalidID ? nOpposing[0] : nOpposing[1];

    std::vector<unsigned> vRewire;
    bool bWouldDuplicate = false;
    GetData(vErase)->vTris.ForEach([&](uint32_t tID) {
        if (tID == tRemove) {
            return;
        }
        vRewire.push_back(tID);
        const unsigned* pTri = m_vTriangles[tID].nVertices;
        bWouldDuplicate = bWouldDuplicate || pTri[0] == vKeep || pTri[1] == vKeep || pTri[2] == vKeep;
    });
    if (bWouldDuplicate) {
        return;
    }

    BlendCollapsedVertex(vKeep, vErase, true);
    lgASSERT(m_vVertices.refCount(vErase) == GetTriangleCount(vErase)+1);

    // Hold all three corners of the doomed triangle, so that none of them is
    // removed with it while it still has to be rewired or checked.
    IncrementVertexRefCount(vKeep);
    IncrementVertexRefCount(vOther);
    IncrementVertexRefCount(vErase);
    RemoveTriangle(tRemove);

    for (unsigned tID : vRewire) {
        unsigned nTri[3];
        GetTriangle(tID, nTri);
        ReplaceCorner(nTri, vErase, vKeep);
        const bool bOK = SetTriangle(tID, nTri[0], nTri[1], nTri[2]);
        lgASSERT(bOK);
    }

    DecrementVertexRefCount(vErase);
    RemoveVertex(vErase);
    lgASSERT(! IsVertex(vErase));
    DecrementVertexRefCount(vKeep);
    DecrementVertexRefCount(vOther);

    if (m_vVertices.refCount(vKeep) != GetTriangleCount(vKeep) + 1 ||
        m_vVertices.refCount(vOther) != GetTriangleCount(vOther) + 1) {
        DebugPrintf("[CollapseBoundaryEdge] keep %d  erase %d  other %d\n", static_cast<int>(vKeep),
                    static_cast<int>(vErase), static_cast<int>(vOther));
        DebugPrintf("vKeep=%d is %d  tris %d ref %d\n", static_cast<int>(vKeep), IsVertex(vKeep) ? 1 : 0,
                    static_cast<int>(GetTriangleCount(vKeep)), static_cast<int>(m_vVertices.refCount(vKeep)));
        DebugPrintf("vOther=%d is %d  tris %d ref %d\n", static_cast<int>(vOther), IsVertex(vOther) ? 1 : 0,
                    static_cast<int>(GetTriangleCount(vOther)), static_cast<int>(m_vVertices.refCount(vOther)));
        lgASSERT(m_vVertices.refCount(vKeep) == GetTriangleCount(vKeep)+1);
        lgASSERT(m_vVertices.refCount(vOther) == GetTriangleCount(vOther)+1);
    }
}

void VFTriangleMesh::CollapseInteriorEdge(unsigned eID, unsigned* pRemovedVertex, unsigned* pKeptVertex,
                                          const EdgeCollapseInfo* pInfo)
{
    if (!IsEdge(eID)) {
        lgASSERT(IsEdge(eID));
        return;
    }
    std::vector<unsigned> vTrianglesToErase;
    unsigned vKeep = InvalidID;
    unsigned vErase = InvalidID;
    const bool bChosen = ChooseCollapseVertices(eID, pInfo, vTrianglesToErase, vKeep, vErase);
    // Only an edge called here by mistake has an empty slot; it sorts last.
    vTrianglesToErase.erase(std::remove(vTrianglesToErase.begin(), vTrianglesToErase.end(), InvalidID),
                            vTrianglesToErase.end());
    lgASSERT(vTrianglesToErase.size() > 0);
    if (!bChosen) {
        return;
    }
    if (pRemovedVertex != nullptr) {
        *pRemovedVertex = vErase;
    }
    if (pKeptVertex != nullptr) {
        *pKeptVertex = vKeep;
    }

    std::vector<unsigned> vRewire;
    bool bWouldDuplicate = false;
    GetData(vErase)->vTris.ForEach([&](uint32_t tID) {
        if (std::binary_search(vTrianglesToErase.begin(), vTrianglesToErase.end(), tID)) {
            return;
        }
        vRewire.push_back(tID);
        const unsigned* pTri = m_vTriangles[tID].nVertices;
        bWouldDuplicate = bWouldDuplicate || pTri[0] == vKeep || pTri[1] == vKeep || pTri[2] == vKeep;
    });
    if (bWouldDuplicate) {
        return;
    }

    const bool bKeepFixed = pInfo != nullptr ? pInfo->bKeepFixed : IsBoundaryVertex(vKeep);
    BlendCollapsedVertex(vKeep, vErase, !bKeepFixed);
    lgASSERT(m_vVertices.refCount(vErase) == GetTriangleCount(vErase)+1);
    lgASSERT(IsVertex(vKeep));
    lgASSERT(IsVertex(vErase));

    for (unsigned tID : vRewire) {
        unsigned nTri[3];
        GetTriangle(tID, nTri);
        ReplaceCorner(nTri, vErase, vKeep);
        const bool bOK = SetTriangle(tID, nTri[0], nTri[1], nTri[2]);
        lgASSERT(bOK);
    }

    // vErase now has only the edge's triangles left: the last of them takes it along.
    lgASSERT(IsVertex(vKeep));
    for (unsigned tID : vTrianglesToErase) {
        RemoveTriangle(tID);
    }
    lgASSERT(IsVertex(vKeep));
    lgASSERT(!IsVertex(vErase));
}

void VFTriangleMesh::CollapseVertexPair(unsigned vKeep, unsigned vErase, unsigned* pKept, unsigned* pErased)
{
    // Merging a vertex with itself would delete it, and a dead id has no
    // record to blend: both are refused.
    const bool bDistinctVertices = IsVertex(vKeep) && IsVertex(vErase) && vKeep != vErase;
    lgASSERT(bDistinctVertices);
    if (!bDistinctVertices) {
        return;
    }

    std::vector<unsigned> vRewire;
    GetData(vErase)->vTris.ForEach([&](uint32_t tID) {
        const unsigned* pTri = m_vTriangles[tID].nVertices;
        if (pTri[0] != vKeep && pTri[1] != vKeep && pTri[2] != vKeep) {
            vRewire.push_back(tID);
        }
    });

    // A boundary vertex keeps its place; the attributes hear of the merge either way.
    BlendCollapsedVertex(vKeep, vErase, !IsBoundaryVertex(vKeep));
    lgASSERT(m_vVertices.refCount(vErase) == GetTriangleCount(vErase)+1);

    for (unsigned tID : vRewire) {
        unsigned nTri[3];
        GetTriangle(tID, nTri);
        ReplaceCorner(nTri, vErase, vKeep);
        const bool bOK = SetTriangle(tID, nTri[0], nTri[1], nTri[2]);
        lgASSERT(bOK);
    }
    // What is left on vErase are the triangles it shared with vKeep.
    RemoveVertex(vErase);

    if (pKept != nullptr) {
        *pKept = vKeep;
    }
    if (pErased != nullptr) {
        *pErased = vErase;
    }
}

// ---- Collapse records ------------------------------------------------------------------

void VFTriangleMesh::FillCollapseInfo(unsigned eID, EdgeCollapseInfo& info, bool bGroupBoundaries,
                                      unsigned nForceKeepID) const
{
    if (!IsEdge(eID)) {
        lgASSERT(IsEdge(eID));
        return;
    }
    const Edge& e = m_vEdges[eID];
    const unsigned a = e.nVertices[0];
    const unsigned b = e.nVertices[1];
    // An empty slot (InvalidID) sorts last.
    const unsigned tLow = std::min(e.nTriangles[0], e.nTriangles[1]);
    const unsigned tHigh = std::max(e.nTriangles[0], e.nTriangles[1]);

    const unsigned* pLow = m_vTriangles[tLow].nVertices;
    unsigned vKeep = InvalidID;
    for (int k = 0; k < 3 && vKeep == InvalidID; ++k) {
        if (pLow[k] == a || pLow[k] == b) {
            vKeep = pLow[k];
        }
    }
    unsigned vErase = vKeep == a ? b : a;

    // Only an end of the edge can be forced to stay.
    const bool bForced = nForceKeepID != InvalidID && (nForceKeepID == a || nForceKeepID == b);
    if (bForced && nForceKeepID != vKeep) {
        std::swap(vKeep, vErase);
    }
    auto IsFixed = [&](unsigned vID) {
        return IsBoundaryVertex(vID) || (bGroupBoundaries && IsGroupBoundaryVertex(vID));
    };
    if (!bForced && IsFixed(vErase) && !IsFixed(vKeep)) {
        std::swap(vKeep, vErase);
    }
    info.bKeepFixed = IsFixed(vKeep);

    info.keepInT0 = CornerIndex(pLow, vKeep);
    info.eraseInT0 = CornerIndex(pLow, vErase);
    if (tHigh != InvalidID) {
        const unsigned* pHigh = m_vTriangles[tHigh].nVertices;
        info.keepInT1 = CornerIndex(pHigh, vKeep);
        info.eraseInT1 = CornerIndex(pHigh, vErase);
    }
    // The record describes this edge only: whatever it held before would shift
    // T0 and T1 away from the first two entries.
    info.vIncidentTriangles.clear();
    info.vIncidentTriangles.push_back(tLow);
    info.vIncidentTriangles.push_back(tHigh);
}

}  // namespace xgm
