// Local refinements and re-triangulations of VFTriangleMesh: splitting an edge
// at its midpoint, flipping the diagonal of the two triangles on an edge, and
// poking a triangle into three around a new vertex.
//
// The split and the poke can be told the ids at which to create their new
// triangles, so that an edit recorded on one mesh can be replayed with the same
// ids on another (redo, UV layers that mirror a base mesh's triangle ids).

#include "mesh/core/VFTriangleMesh.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/DebugAssert.h"
#include "mesh/core/VertexAttribute.h"

namespace xgm {

namespace {

constexpr uint32_t BoundaryFlag = 2u;  // vertex flag bit 1

// The triangle (opp, p, q) in its own winding, where opp is its corner off the
// edge (a, b): corner 0 when that is off the edge, else corner 1, else 2.
void NameEdgeCorners(const unsigned* pTri, unsigned a, unsigned b, unsigned& vOpp, unsigned& vP, unsigned& vQ)
{
    int k = 2;
    if (pTri[0] != a && pTri[0] != b) {
        k = 0;
    } else if (pTri[1] != a && pTri[1] != b) {
        k = 1;
    }
    vOpp = pTri[k];
    vP = pTri[(k + 1) % 3];
    vQ = pTri[(k + 2) % 3];
}

}  // namespace

// ---- Shared steps --------------------------------------------------------------------

bool VFTriangleMesh::AreFreeTriangleSlots(const unsigned* pIDs, size_t nCount, unsigned tAlsoFree) const
{
    for (size_t i = 0; i < nCount; ++i) {
        const unsigned tID = pIDs[i];
        if (tID >= RefCountedVector<Triangle>::MaxSize || (IsTriangle(tID) && tID != tAlsoFree)) {
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (pIDs[j] == tID) {
                return false;
            }
        }
    }
    return true;
}

unsigned VFTriangleMesh::CreateEditTriangle(unsigned v1, unsigned v2, unsigned v3, const unsigned* pNewTriangleIDs,
                                            size_t nIndex)
{
    if (pNewTriangleIDs == nullptr) {
        return AppendTriangle(v1, v2, v3);
    }
    const unsigned tID = pNewTriangleIDs[nIndex];
    const bool bInserted = InsertTriangle(tID, v1, v2, v3);
    lgASSERT(bInserted);
    return bInserted ? tID : InvalidID;
}

void VFTriangleMesh::SetEdgeMidpointVertex(unsigned vNew, unsigned a, unsigned b)
{
    const Vertex& va = m_vVertices[a];
    const Vertex& vb = m_vVertices[b];
    Vertex& v = m_vVertices[vNew];
    v.vPosition = (va.vPosition + vb.vPosition) * 0.5f;
    Wm4::Vector3f vNormal = va.vNormal + vb.vNormal;
    vNormal.Normalize();
    v.vNormal = vNormal;
    if (m_VertexAux.IsAllocated()) {
        m_VertexAux.Set(vNew, (m_VertexAux.Get(a) + m_VertexAux.Get(b)) * 0.5f);
    }
    if (m_VertexColors.IsAllocated()) {
        m_VertexColors.Set(vNew, (m_VertexColors.Get(a) + m_VertexColors.Get(b)) * 0.5f);
    }
}

// ---- Edge split ------------------------------------------------------------------------

bool VFTriangleMesh::SplitEdge(unsigned eID, EdgeSplitInfo* pInfo, bool bAllowBoundary, const unsigned* pNewTriangleIDs)
{
    if (!IsEdge(eID)) {
        return false;
    }
    if (IsBoundaryEdge(eID)) {
        return bAllowBoundary && SplitBoundaryEdge(eID, pInfo, pNewTriangleIDs);
    }
    return SplitInteriorEdge(eID, pInfo, pNewTriangleIDs);
}

bool VFTriangleMesh::SplitEdge(unsigned vA, unsigned vB, EdgeSplitInfo* pInfo, bool bAllowBoundary,
                               const unsigned* pNewTriangleIDs)
{
    if (!IsVertex(vA) || !IsVertex(vB)) {
        return false;
    }
    const unsigned eID = FindEdge(vA, vB);
    if (eID == InvalidID) {
        return false;
    }
    return SplitEdge(eID, pInfo, bAllowBoundary, pNewTriangleIDs);
}

bool VFTriangleMesh::SplitInteriorEdge(unsigned eID, EdgeSplitInfo* pInfo, const unsigned* pNewTriangleIDs)
{
    if (!IsEdge(eID)) {
        return false;
    }
    unsigned nEdgeV[2];
    std::vector<unsigned> vTris;
    GetEdge(eID, nEdgeV, vTris);
    std::sort(vTris.begin(), vTris.end());
    const unsigned a = nEdgeV[0];
    const unsigned b = nEdgeV[1];

    // A given id that is taken (or given twice) would leave a triangle cut in
    // half with its second half missing: refuse before changing anything.
    if (pNewTriangleIDs != nullptr) {
        // Only an edge split here by mistake has an empty slot; it sorts last.
        const size_t nToCut = static_cast<size_t>(std::count_if(
            vTris.begin(), vTris.end(), [](unsigned tID) { return tID != InvalidID; }));
        const bool bFree = AreFreeTriangleSlots(pNewTriangleIDs, nToCut, InvalidID);
        lgASSERT(bFree);
        if (!bFree) {
            return false;
        }
    }

    if (pInfo != nullptr) {
        pInfo->eID = eID;
        pInfo->vEdge[0] = a;
        pInfo->vEdge[1] = b;
        pInfo->origT = vTris;
        pInfo->newT.clear();
    }
    lgASSERT(!IsBoundaryEdge(eID));

    const unsigned vNew = AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    if (pInfo != nullptr) {
        pInfo->newV = vNew;
    }

    for (size_t i = 0; i < vTris.size(); ++i) {
        const unsigned tID = vTris[i];
        lgASSERT(tID != IMesh::InvalidID);
        if (tID == InvalidID) {
            // The empty slot of a boundary edge split here by mistake: nothing
            // to cut, but the record keeps its positions aligned with origT.
            if (pInfo != nullptr) {
                pInfo->newT.push_back(InvalidID);
            }
            continue;
        }
        unsigned vOpp = InvalidID;
        unsigned vP = InvalidID;
        unsigned vQ = InvalidID;
        NameEdgeCorners(m_vTriangles[tID].nVertices, a, b, vOpp, vP, vQ);
        const bool bOK = SetTriangle(tID, vOpp, vP, vNew);
        lgASSERT(bOK);
        const unsigned tNew = CreateEditTriangle(vOpp, vNew, vQ, pNewTriangleIDs, i);
        if (tNew != InvalidID) {
            m_TriangleGroups2.Set(tNew, m_TriangleGroups2.Get(tID));
            SetTriangleGroup(tNew, m_TriangleGroups.Get(tID));
        }
        if (pInfo != nullptr) {
            pInfo->newT.push_back(tNew);
        }
    }

    SetEdgeMidpointVertex(vNew, a, b);
    NotifyVertexInterpolated(vNew, a, b);
    return true;
}

bool VFTriangleMesh::SplitBoundaryEdge(unsigned eID, EdgeSplitInfo* pInfo, const unsigned* pNewTriangleIDs)
{
    if (!IsEdge(eID)) {
        return false;
    }
    const Edge e = m_vEdges[eID];
    const unsigned a = e.nVertices[0];
    const unsigned b = e.nVertices[1];
    const unsigned tID = e.nTriangles[0] != InvalidID ? e.nTriangles[0] : e.nTriangles[1];

    if (pNewTriangleIDs != nullptr) {
        const bool bFree = AreFreeTriangleSlots(pNewTriangleIDs, 1, InvalidID);
        lgASSERT(bFree);
        if (!bFree) {
            return false;
        }
    }

    if (pInfo != nullptr) {
        pInfo->eID = eID;
        pInfo->vEdge[0] = a;
        pInfo->vEdge[1] = b;
        pInfo->origT.assign(e.nTriangles, e.nTriangles + 2);
        pInfo->newT.clear();
    }

    const unsigned vNew = AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    if (pInfo != nullptr) {
        pInfo->newV = vNew;
    }

    unsigned vOpp = InvalidID;
    unsigned vP = InvalidID;
    unsigned vQ = InvalidID;
    NameEdgeCorners(m_vTriangles[tID].nVertices, a, b, vOpp, vP, vQ);
    const bool bOK = SetTriangle(tID, vOpp, vP, vNew);
    lgASSERT(bOK);
    const unsigned tNew = CreateEditTriangle(vOpp, vNew, vQ, pNewTriangleIDs, 0);
    if (tNew != InvalidID) {
        // The group is copied as it is: this split leaves m_nNextGroupID alone.
        m_TriangleGroups.Set(tNew, m_TriangleGroups.Get(tID));
        m_TriangleGroups2.Set(tNew, m_TriangleGroups2.Get(tID));
    }
    if (pInfo != nullptr) {
        pInfo->newT.push_back(tNew);
        pInfo->newT.push_back(InvalidID);
    }

    SetEdgeMidpointVertex(vNew, a, b);
    m_vVertices[vNew].nFlags |= BoundaryFlag;
    NotifyVertexInterpolated(vNew, a, b);
    return true;
}

// ---- Edge flip -------------------------------------------------------------------------

bool VFTriangleMesh::GetEdgeNbrhood(unsigned eID, EdgeNbrhood& nbrhood) const
{
    if (!IsEdge(eID)) {
        return false;
    }
    const Edge& e = m_vEdges[eID];
    const unsigned a = e.nVertices[0];
    const unsigned b = e.nVertices[1];
    nbrhood.vEdge[0] = a;
    nbrhood.vEdge[1] = b;
    nbrhood.tEdge[0] = e.nTriangles[0];
    nbrhood.tEdge[1] = e.nTriangles[1];
    if (e.nTriangles[0] == InvalidID || e.nTriangles[1] == InvalidID) {
        return false;  // a boundary edge has no second triangle to flip with
    }

    // Rotate the corners until the middle one is off the edge: it is the
    // opposite vertex, and the first corner is the edge end preceding it.
    auto Opposite = [&](unsigned tID, unsigned& vPreceding) {
        const unsigned* pTri = m_vTriangles[tID].nVertices;
        unsigned c[3] = {pTri[0], pTri[1], pTri[2]};
        for (int nTurn = 0; nTurn < 3; ++nTurn) {
            if (c[1] != a && c[1] != b) {
                vPreceding = c[0];
                return c[1];
            }
            const unsigned c0 = c[0];
            c[0] = c[1];
            c[1] = c[2];
            c[2] = c0;
        }
        vPreceding = InvalidID;
        return InvalidID;
    };
    unsigned vPreceding0 = InvalidID;
    unsigned vPreceding1 = InvalidID;
    const unsigned vOpposite0 = Opposite(e.nTriangles[0], vPreceding0);
    const unsigned vOpposite1 = Opposite(e.nTriangles[1], vPreceding1);
    // Both triangles run the edge in the same direction: inconsistently oriented.
    if (vOpposite0 == InvalidID || vOpposite1 == InvalidID || vPreceding0 == vPreceding1) {
        return false;
    }
    nbrhood.vOpposite[0] = vOpposite0;
    nbrhood.vOpposite[1] = vOpposite1;
    return true;
}

bool VFTriangleMesh::FlipEdge(unsigned eID, EdgeNbrhood* pNbrhood)
{
    EdgeNbrhood localNbrhood;
    EdgeNbrhood* pN = pNbrhood;
    if (pN == nullptr) {
        if (!GetEdgeNbrhood(eID, localNbrhood)) {
            return false;
        }
        pN = &localNbrhood;
    } else {
        // The flip rewrites lists directly; a neighbourhood that no longer
        // describes the edge (computed before another edit) would corrupt them.
        const bool bCurrent = DescribesEdge(eID, *pN);
        lgASSERT(bCurrent);
        if (!bCurrent) {
            return false;
        }
    }
    EdgeNbrhood& nbr = *pN;
    const unsigned c = nbr.vOpposite[0];
    const unsigned d = nbr.vOpposite[1];
    if (c == d || FindEdge(c, d) != InvalidID) {
        return false;
    }

    const unsigned t0 = nbr.tEdge[0];
    const unsigned t1 = nbr.tEdge[1];
    const Triangle old0 = m_vTriangles[t0];
    const Triangle old1 = m_vTriangles[t1];
    // The corner before v in the winding, searching from corner 1 onwards.
    auto Preceding = [](const Triangle& t, unsigned v) {
        for (int nStep = 0; nStep < 3; ++nStep) {
            const int j = (1 + nStep) % 3;
            if (t.nVertices[j] == v) {
                return t.nVertices[(j + 2) % 3];
            }
        }
        return InvalidID;
    };
    const unsigned pc = Preceding(old0, c);
    const unsigned pd = Preceding(old1, d);

    for (int j = 0; j < 3; ++j) {
        RemoveTriangleFromEdge(t0, old0.nVertices[j], old0.nVertices[(j + 1) % 3]);
    }
    for (int j = 0; j < 3; ++j) {
        RemoveTriangleFromEdge(t1, old1.nVertices[j], old1.nVertices[(j + 1) % 3]);
    }
    for (int j = 0; j < 3; ++j) {
        RemoveTriangleFromVertex(t0, old0.nVertices[j]);
    }
    for (int j = 0; j < 3; ++j) {
        RemoveTriangleFromVertex(t1, old1.nVertices[j]);
    }

    const unsigned nNew0[3] = {pc, c, d};
    const unsigned nNew1[3] = {pd, d, c};
    Triangle& new0 = m_vTriangles[t0];
    Triangle& new1 = m_vTriangles[t1];
    for (int j = 0; j < 3; ++j) {
        new0.nVertices[j] = nNew0[j];
        new1.nVertices[j] = nNew1[j];
    }
    for (int j = 0; j < 3; ++j) {
        AddTriangleToVertex(t0, nNew0[j]);
    }
    for (int j = 0; j < 3; ++j) {
        AddTriangleToVertex(t1, nNew1[j]);
    }
    for (int j = 0; j < 3; ++j) {
        AddTriangleToEdge(t0, nNew0[j], nNew0[(j + 1) % 3]);
    }
    for (int j = 0; j < 3; ++j) {
        AddTriangleToEdge(t1, nNew1[j], nNew1[(j + 1) % 3]);
    }

    // Each end of the old diagonal leaves one triangle; each opposite vertex joins one.
    m_vVertices.decrement(nbr.vEdge[0]);
    m_vVertices.decrement(nbr.vEdge[1]);
    m_vVertices.increment(c);
    m_vVertices.increment(d);

    nbr.tFlipped[0] = t0;
    nbr.tFlipped[1] = t1;
    return true;
}

bool VFTriangleMesh::DescribesEdge(unsigned eID, const EdgeNbrhood& nbrhood) const
{
    if (!IsEdge(eID)) {
        return false;
    }
    const Edge& e = m_vEdges[eID];
    if (!((nbrhood.vEdge[0] == e.nVertices[0] && nbrhood.vEdge[1] == e.nVertices[1]) ||
          (nbrhood.vEdge[0] == e.nVertices[1] && nbrhood.vEdge[1] == e.nVertices[0]))) {
        return false;
    }
    for (int k = 0; k < 2; ++k) {
        const unsigned tID = nbrhood.tEdge[k];
        if (!IsTriangle(tID)) {
            return false;
        }
        const unsigned* pTri = m_vTriangles[tID].nVertices;
        for (unsigned v : {nbrhood.vEdge[0], nbrhood.vEdge[1], nbrhood.vOpposite[k]}) {
            if (pTri[0] != v && pTri[1] != v && pTri[2] != v) {
                return false;
            }
        }
    }
    return nbrhood.tEdge[0] != nbrhood.tEdge[1];
}

// ---- Triangle poke -----------------------------------------------------------------------

unsigned VFTriangleMesh::PokeTriangle(unsigned tID, const Wm4::Vector3f& vBary, const unsigned* pNewTriangleIDs,
                                      unsigned* pOutTriangleIDs)
{
    const bool bValidTriangle = IsTriangle(tID);
    lgASSERT(bValidTriangle);
    if (!bValidTriangle) {
        return InvalidID;
    }
    // The poked triangle's own id is free by the time the new ones are made.
    if (pNewTriangleIDs != nullptr) {
        const bool bFree = AreFreeTriangleSlots(pNewTriangleIDs, 3, tID);
        lgASSERT(bFree);
        if (!bFree) {
            return InvalidID;
        }
    }

    const Triangle t = m_vTriangles[tID];
    const Vertex& a = m_vVertices[t.nVertices[0]];
    const Vertex& b = m_vVertices[t.nVertices[1]];
    const Vertex& c = m_vVertices[t.nVertices[2]];
    const Wm4::Vector3f vPosition = a.vPosition * vBary[0] + b.vPosition * vBary[1] + c.vPosition * vBary[2];
    const Wm4::Vector2f vAux = m_VertexAux.Get(t.nVertices[0]) * vBary[0] + m_VertexAux.Get(t.nVertices[1]) * vBary[1] +
                               m_VertexAux.Get(t.nVertices[2]) * vBary[2];
    const unsigned vNew = AppendVertex(vPosition);
    m_VertexAux.Set(vNew, vAux);

    // Hold the corners while their only triangle may be gone.
    for (unsigned vID : t.nVertices) {
        IncrementVertexRefCount(vID);
    }
    const unsigned nGroupID = m_TriangleGroups.Get(tID);
    RemoveTriangle(tID);

    for (size_t i = 0; i < 3; ++i) {
        const unsigned tNew =
            CreateEditTriangle(vNew, t.nVertices[i], t.nVertices[(i + 1) % 3], pNewTriangleIDs, i);
        if (tNew != InvalidID) {
            SetTriangleGroup(tNew, nGroupID);
        }
        if (pOutTriangleIDs != nullptr) {
            pOutTriangleIDs[i] = tNew;
        }
    }

    for (unsigned vID : t.nVertices) {
        DecrementVertexRefCount(vID);
    }
    return vNew;
}

}  // namespace xgm
