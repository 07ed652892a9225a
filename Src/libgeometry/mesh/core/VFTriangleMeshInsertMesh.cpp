// Bringing a whole other mesh into a VFTriangleMesh (appending it, or
// inserting it through id maps), and small edits made of the element
// operations: interpolated vertices, filling or welding a gap between two
// boundary edges, removing duplicate triangles, and reservation.

#include "mesh/core/VFTriangleMesh.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "platform/DebugOutput.h"

namespace xgm {

bool VFTriangleMesh::AppendMesh(const VFTriangleMesh& other, std::vector<unsigned>& vVertexMap, unsigned nGroupID)
{
    if (&other == this) {
        // Appending would add to the tables being read: append a copy instead.
        const VFTriangleMesh source(other);
        return AppendMesh(source, vVertexMap, nGroupID);
    }

    vVertexMap.resize(other.GetMaxVertexID(), 0);
    for (unsigned v : other.m_vVertices) {
        const Vertex& source = other.m_vVertices[v];
        const unsigned nNewID = AppendVertex(source.vPosition, &source.vNormal);
        m_VertexColors.Set(nNewID, other.m_VertexColors.Get(v));
        m_VertexAux.Set(nNewID, other.m_VertexAux.Get(v));
        vVertexMap[v] = nNewID;
    }
    for (unsigned t : other.m_vTriangles) {
        const Triangle& source = other.m_vTriangles[t];
        const unsigned tNew = AppendTriangle(vVertexMap[source.nVertices[0]], vVertexMap[source.nVertices[1]],
                                             vVertexMap[source.nVertices[2]]);
        if (tNew != InvalidID) {
            m_TriangleGroups.Set(tNew, nGroupID);
        }
    }
    return true;
}

bool VFTriangleMesh::InsertMeshAtIDs(const VFTriangleMesh& other, IDMap& vertexMap, IDMap* pTriangleMap,
                                     const IDMap* pPresetVertexMap, IDMap* pGroupMap, IDMap* pGroup2Map,
                                     bool bResetGroupMaps)
{
    if (&other == this) {
        const VFTriangleMesh source(other);
        return InsertMeshAtIDs(source, vertexMap, pTriangleMap, pPresetVertexMap, pGroupMap, pGroup2Map,
                               bResetGroupMaps);
    }

    const unsigned nOtherMaxVertexID = other.GetMaxVertexID();
    const unsigned nOtherMaxTriangleID = other.GetMaxTriangleID();
    vertexMap.Initialize(nOtherMaxVertexID, nOtherMaxVertexID + GetMaxVertexID());
    if (pTriangleMap != nullptr) {
        pTriangleMap->Initialize(nOtherMaxTriangleID, nOtherMaxTriangleID + GetMaxTriangleID());
    }

    // New ids, kept here as well: the triangles below read them from this table
    // rather than back from a map whose mode the caller chose.
    std::vector<unsigned> vNewVertex(nOtherMaxVertexID, InvalidID);
    auto CopyVertexData = [&](unsigned vNew, unsigned vSource) {
        m_VertexColors.Set(vNew, other.m_VertexColors.Get(vSource));
        m_VertexAux.Set(vNew, other.m_VertexAux.Get(vSource));
    };

    // Vertices whose id is given beforehand: create them at that id, or share
    // the vertex already there.
    if (pPresetVertexMap != nullptr) {
        for (unsigned v : other.m_vVertices) {
            const unsigned g = pPresetVertexMap->GetNew(v);
            if (g == InvalidID) {
                continue;
            }
            if (!IsVertex(g)) {
                const Vertex& source = other.m_vVertices[v];
                const bool bOK =
                    InsertVertexWithColor(g, source.vPosition, source.vNormal, other.m_VertexColors.Get(v));
                lgASSERT(bOK);
                if (bOK) {
                    CopyVertexData(g, v);
                }
            }
            vertexMap.SetMapping(v, g);
            vNewVertex[v] = g;
        }
    }
    for (unsigned v : other.m_vVertices) {
        if (vNewVertex[v] != InvalidID) {
            continue;
        }
        const Vertex& source = other.m_vVertices[v];
        const unsigned vNew = AppendVertex(source.vPosition, &source.vNormal);
        CopyVertexData(vNew, v);
        vertexMap.SetMapping(v, vNew);
        vNewVertex[v] = vNew;
    }

    // Group maps: by default the incoming groups are shifted above every group
    // of this mesh (one id, the old next group id, is left unused).
    const unsigned nShift = m_nNextGroupID + 1;
    IDMap localGroupMap(IDMap::Shift);
    IDMap localGroup2Map(IDMap::Shift);
    auto PrepareGroupMap = [&](IDMap* pGiven, IDMap& local) -> IDMap& {
        IDMap& map = (pGiven != nullptr) ? *pGiven : local;
        if (pGiven == nullptr || bResetGroupMaps) {
            map.SetMode(IDMap::Shift);
            map.SetShift(nShift);
        }
        return map;
    };
    const IDMap& groupMap = PrepareGroupMap(pGroupMap, localGroupMap);
    const IDMap& group2Map = PrepareGroupMap(pGroup2Map, localGroup2Map);

    for (unsigned t : other.m_vTriangles) {
        const Triangle& source = other.m_vTriangles[t];
        unsigned nTri[3];
        for (int j = 0; j < 3; ++j) {
            nTri[j] = vNewVertex[source.nVertices[j]];
        }
        // Two corners preset onto the same vertex would make the triangle
        // degenerate; AppendTriangle then refuses it.
        lgASSERT(nTri[0] != nTri[1] && nTri[0] != nTri[2] && nTri[1] != nTri[2]);
        const unsigned tNew = AppendTriangle(nTri[0], nTri[1], nTri[2]);
        if (pTriangleMap != nullptr) {
            pTriangleMap->SetMapping(t, tNew);
        }
        if (tNew == InvalidID) {
            continue;
        }
        const unsigned nGroup = groupMap.GetNew(other.m_TriangleGroups.Get(t));
        m_TriangleGroups.Set(tNew, nGroup);
        if (nGroup + 1 > m_nNextGroupID) {
            m_nNextGroupID = nGroup + 1;
        }
        const unsigned nSourceGroup2 = other.m_TriangleGroups2.Get(t);
        m_TriangleGroups2.Set(tNew, nSourceGroup2 == InvalidID ? InvalidID : group2Map.GetNew(nSourceGroup2));
    }
    return true;
}

unsigned VFTriangleMesh::AppendInterpolatedVertex(unsigned e1, unsigned e2, float t)
{
    lgASSERT(IsVertex(e1) && IsVertex(e2));
    if (!IsVertex(e1) || !IsVertex(e2)) {
        return InvalidID;  // nothing to read from
    }
    const float s = 1.0f - t;
    const Vertex v1 = m_vVertices[e1];
    const Vertex v2 = m_vVertices[e2];
    Wm4::Vector3f vNormal = v1.vNormal * s + v2.vNormal * t;
    vNormal.Normalize();

    const unsigned vNew = AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    Vertex& v = m_vVertices[vNew];
    v.vPosition = v1.vPosition * s + v2.vPosition * t;
    v.vNormal = vNormal;
    if (m_VertexAux.IsAllocated()) {
        m_VertexAux.Set(vNew, m_VertexAux.Get(e1) * s + m_VertexAux.Get(e2) * t);
    }
    if (m_VertexColors.IsAllocated()) {
        m_VertexColors.Set(vNew, m_VertexColors.Get(e1) * s + m_VertexColors.Get(e2) * t);
    }
    return vNew;
}

bool VFTriangleMesh::JoinBoundaryEdges(unsigned a, unsigned b, unsigned c, unsigned d)
{
    if (a == InvalidID || b == InvalidID || c == InvalidID || d == InvalidID) {
        return false;
    }
    if (a == c && b == d) {
        return false;
    }
    const unsigned e1 = FindEdge(a, b);
    const unsigned e2 = FindEdge(c, d);
    // Also the same edge named in the other direction: nothing to fill.
    if (e1 == InvalidID || e2 == InvalidID || e1 == e2 || !IsBoundaryEdge(e1) || !IsBoundaryEdge(e2)) {
        return false;
    }
    unsigned o = InvalidID, t = InvalidID, u = InvalidID, r = InvalidID;
    if (!GetOrientedBoundaryEdge(e1, o, t) || !GetOrientedBoundaryEdge(e2, u, r)) {
        return false;
    }
    if (o == r) {
        return AppendTriangle(t, o, u) != InvalidID;
    }
    if (t == u) {
        return AppendTriangle(t, o, r) != InvalidID;
    }
    // Both edges leave (o == u) or both enter (t == r) a shared vertex: a fill
    // triangle would run with one of them, so there is no consistent fill.
    if (o == u || t == r) {
        return false;
    }
    const unsigned t1 = AppendTriangle(t, o, u);
    const unsigned t2 = AppendTriangle(o, r, u);
    return t1 != InvalidID && t2 != InvalidID;
}

bool VFTriangleMesh::MergeBoundaryEdges(unsigned a, unsigned b, unsigned c, unsigned d)
{
    if (a == c && b == d) {
        return false;
    }
    const unsigned e1 = FindEdge(a, b);
    const unsigned e2 = FindEdge(c, d);
    if (e1 == InvalidID || e2 == InvalidID || e1 == e2 || !IsBoundaryEdge(e1) || !IsBoundaryEdge(e2)) {
        return false;
    }
    // MergeVertices needs the two vertices not to share a triangle (that is,
    // not to be joined by an edge); otherwise it would stop half way.
    if ((a != c && FindEdge(a, c) != InvalidID) || (b != d && FindEdge(b, d) != InvalidID)) {
        return false;
    }
    if (a != c) {
        MergeVertices(a, c);
    }
    if (b != d) {
        MergeVertices(b, d);
    }
    return true;
}

void VFTriangleMesh::RemoveDuplicateTriangles()
{
    // Among the triangles on one vertex set the lowest id survives. The others
    // go in the order of repeated passes over ascending ids: set by set in the
    // order of their lowest ids, and ascending within a set.
    std::map<std::array<unsigned, 3>, std::vector<unsigned>> sets;
    std::vector<std::array<unsigned, 3>> vFirstSeen;
    for (unsigned tID : m_vTriangles) {
        std::array<unsigned, 3> key = {m_vTriangles[tID].nVertices[0], m_vTriangles[tID].nVertices[1],
                                       m_vTriangles[tID].nVertices[2]};
        std::sort(key.begin(), key.end());
        std::vector<unsigned>& vIDs = sets[key];
        if (vIDs.empty()) {
            vFirstSeen.push_back(key);
        }
        vIDs.push_back(tID);
    }
    int nRemoved = 0;
    for (const std::array<unsigned, 3>& key : vFirstSeen) {
        const std::vector<unsigned>& vIDs = sets[key];
        for (size_t k = 1; k < vIDs.size(); ++k) {
            RemoveTriangle(vIDs[k]);
            ++nRemoved;
        }
    }
    DebugPrintf("Removed %d tris\n", nRemoved);
}

void VFTriangleMesh::Reserve(unsigned nVertices, unsigned nTriangles)
{
    m_vVertices.reserve(nVertices);
    m_vTriangles.reserve(nTriangles);
    // A closed surface of genus 0 has V + F - 2 edges.
    const unsigned long long nEdges = static_cast<unsigned long long>(nVertices) + nTriangles;
    m_vEdges.reserve(static_cast<unsigned>(std::min<unsigned long long>(nEdges, RefCountedVector<Edge>::MaxSize)));
}

}  // namespace xgm
