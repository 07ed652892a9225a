// In-place repairs of VFTriangleMesh for meshes read from files: splitting
// bow-tie boundary vertices into one vertex per fan, and removing coincident
// and dangling triangles.

#include "mesh/core/VFTriangleMesh.h"

#include <list>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Disjoint sets over 0 .. n-1; the smallest member of a set is its root.
class FanUnion
{
public:
    explicit FanUnion(size_t n) : m_vParent(n) { std::iota(m_vParent.begin(), m_vParent.end(), size_t(0)); }

    size_t Find(size_t i)
    {
        while (m_vParent[i] != i) {
            m_vParent[i] = m_vParent[m_vParent[i]];
            i = m_vParent[i];
        }
        return i;
    }

    void Join(size_t a, size_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a < b) {
            m_vParent[b] = a;
        } else if (b < a) {
            m_vParent[a] = b;
        }
    }

private:
    std::vector<size_t> m_vParent;
};

}  // namespace

void VFTriangleMesh::DisconnectNonmanifoldBoundaryVertices()
{
    // A manifold boundary vertex has exactly two boundary edges.
    std::vector<unsigned> vCollected;
    for (unsigned vID : m_vVertices) {
        unsigned nBoundaryEdges = 0;
        GetData(vID)->vEdges.ForEach([&](uint32_t eID) {
            const Edge& e = m_vEdges[eID];
            if (e.nTriangles[0] == InvalidID || e.nTriangles[1] == InvalidID) {
                ++nBoundaryEdges;
            }
        });
        if (nBoundaryEdges > 2) {
            vCollected.push_back(vID);
        }
    }

    for (unsigned vID : vCollected) {
        std::vector<unsigned> vEdges;
        GetData(vID)->vEdges.CopyTo(vEdges);

        // Grow spans edge by edge: an edge whose triangles are not at the end
        // of a span starts a new one.
        std::vector<std::list<unsigned>> vGrown;
        for (unsigned eID : vEdges) {
            const unsigned t0 = m_vEdges[eID].nTriangles[0];
            const unsigned t1 = m_vEdges[eID].nTriangles[1];
            bool bAccepted = false;
            for (std::list<unsigned>& span : vGrown) {
                if (AddEdgeToSpan(span, t0, t1)) {
                    bAccepted = true;
                    break;
                }
            }
            if (!bAccepted) {
                std::list<unsigned> span;
                if (t0 != InvalidID) {
                    span.push_back(t0);
                }
                if (t1 != InvalidID) {
                    span.push_back(t1);
                }
                if (!span.empty()) {
                    vGrown.push_back(span);
                }
            }
        }

        // The edge list visits a fan's edges in no particular order, so one fan
        // can have been grown as several spans (then sharing a triangle, put
        // there by the edge that joins them). Splitting those apart would open a
        // slit in a manifold fan: spans whose triangles are joined through an
        // edge of the vertex are merged into one, in order of first appearance.
        std::vector<unsigned> vAppearance;
        std::map<unsigned, size_t> index;
        for (const std::list<unsigned>& span : vGrown) {
            for (unsigned tID : span) {
                if (index.emplace(tID, vAppearance.size()).second) {
                    vAppearance.push_back(tID);
                }
            }
        }
        FanUnion fans(vAppearance.size());
        for (unsigned eID : vEdges) {
            const unsigned t0 = m_vEdges[eID].nTriangles[0];
            const unsigned t1 = m_vEdges[eID].nTriangles[1];
            auto i0 = index.find(t0);
            auto i1 = index.find(t1);
            if (i0 != index.end() && i1 != index.end()) {
                fans.Join(i0->second, i1->second);
            }
        }
        std::vector<std::vector<unsigned>> vTriSpans;
        std::map<size_t, size_t> spanOfRoot;
        for (size_t i = 0; i < vAppearance.size(); ++i) {
            auto found = spanOfRoot.emplace(fans.Find(i), vTriSpans.size());
            if (found.second) {
                vTriSpans.emplace_back();
            }
            vTriSpans[found.first->second].push_back(vAppearance[i]);
        }

        lgASSERT(vTriSpans.size() > 1);
        DebugPrintf("[DisconnectNonmanifoldBoundaryVertices] vertex %d connected to %d triangles in %d spans\n",
                    static_cast<int>(vID), static_cast<int>(GetTriangleCount(vID)),
                    static_cast<int>(vTriSpans.size()));

        // The first fan keeps the vertex; every other fan moves to a copy.
        for (size_t k = 1; k < vTriSpans.size(); ++k) {
            const Vertex source = m_vVertices[vID];
            const unsigned vNew = AppendVertex(source.vPosition, &source.vNormal);
            m_vVertices[vNew].nFlags = source.nFlags;
            for (unsigned tID : vTriSpans[k]) {
                unsigned nTri[3];
                GetTriangle(tID, nTri);
                for (unsigned& vCorner : nTri) {
                    if (vCorner == vID) {
                        vCorner = vNew;
                    }
                }
                SetTriangle(tID, nTri[0], nTri[1], nTri[2]);
            }
        }
    }
    DebugPrintf("[DisconnectNonmanifoldBoundaryVertices] repaired %d vertices\n", static_cast<int>(vCollected.size()));
}

void VFTriangleMesh::RemoveCoincidentTriangles()
{
    const unsigned nMaxTriangleID = GetMaxTriangleID();
    std::vector<unsigned> vCornerTris;
    for (unsigned tID = 0; tID < nMaxTriangleID; ++tID) {
        if (!IsTriangle(tID)) {
            continue;
        }
        const Triangle t = m_vTriangles[tID];
        std::set<unsigned> coincident = {tID};
        for (unsigned vCorner : t.nVertices) {
            vCornerTris.clear();
            GetData(vCorner)->vTris.CopyTo(vCornerTris);
            for (unsigned oID : vCornerTris) {
                if (oID == tID) {
                    continue;
                }
                const Triangle& o = m_vTriangles[oID];
                bool bAllShared = true;
                for (unsigned v : t.nVertices) {
                    bAllShared = bAllShared && (o.nVertices[0] == v || o.nVertices[1] == v || o.nVertices[2] == v);
                }
                if (bAllShared) {
                    coincident.insert(oID);
                }
            }
        }
        if (coincident.size() > 1) {
            for (unsigned oID : coincident) {
                RemoveTriangle(oID);
            }
        }
    }
}

void VFTriangleMesh::RemoveDanglingTriangles()
{
    // Each step takes the lowest-id vertex that has exactly one triangle. A
    // removal changes only the counts of its three corners, so an ordered set of
    // candidates (re-checked when taken) gives the same order as rescanning
    // every vertex from the lowest id after each removal.
    std::set<unsigned> candidates;
    for (unsigned vID : m_vVertices) {
        if (GetData(vID)->vTris.size() == 1) {
            candidates.insert(candidates.end(), vID);
        }
    }
    while (!candidates.empty()) {
        const unsigned vID = *candidates.begin();
        candidates.erase(candidates.begin());
        if (!IsVertex(vID) || GetData(vID)->vTris.size() != 1) {
            continue;
        }
        const unsigned tID = GetData(vID)->vTris.values[0];
        const Triangle t = m_vTriangles[tID];
        RemoveTriangle(tID);
        for (unsigned vCorner : t.nVertices) {
            if (IsVertex(vCorner) && GetData(vCorner)->vTris.size() == 1) {
                candidates.insert(vCorner);
            }
        }
    }
}

}  // namespace xgm
