// Read-only questions asked of VFTriangleMesh: adjacency (edges, triangle
// neighbours, vertex walks and one-rings, boundaries) and geometry (bounds,
// edge statistics, triangle normals, interpolation, frames, creases).

#include "mesh/core/VFTriangleMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <set>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/detail/PointBounds.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Math.h"

namespace xgm {

namespace {

// Unit normal of (p0, p1, p2), computed in double precision. The edges from p0
// are scaled by the fast approximate reciprocal square root, so they are unit
// length only within its accuracy (a zero-length edge becomes the zero vector);
// the cross product is then normalised exactly. The threshold thus bounds the
// sine of the corner angle at p0: below 2^-23, or not finite, gives the zero
// vector.
Wm4::Vector3f UnitTriangleNormal(const Wm4::Vector3f& p0f, const Wm4::Vector3f& p1f, const Wm4::Vector3f& p2f)
{
    // The corners are widened to double before the subtraction, so the edge vectors and the cross
    // product are not rounded to float.
    const Wm4::Vector3d p0(p0f[0], p0f[1], p0f[2]);
    const Wm4::Vector3d p1(p1f[0], p1f[1], p1f[2]);
    const Wm4::Vector3d p2(p2f[0], p2f[1], p2f[2]);
    Wm4::Vector3d u = p1 - p0;
    Wm4::Vector3d w = p2 - p0;
    u *= Wm4::FastInvSqrt(u.SquaredLength());
    w *= Wm4::FastInvSqrt(w.SquaredLength());
    const Wm4::Vector3d n = u.Cross(w);
    const double fLength = n.Length();
    // The finite test is needed beside the threshold because a NaN length compares false with "<"
    // and would pass. Edge lengths hardly matter: two long edges 1e-8 radians apart still give a
    // sine of about 1e-8 and so the zero vector.
    if (!std::isfinite(fLength) || fLength < 1.1920928955078125e-7) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    return Wm4::Vector3f(static_cast<float>(n[0] / fLength), static_cast<float>(n[1] / fLength),
                         static_cast<float>(n[2] / fLength));
}

}  // namespace

// ---- Edges ------------------------------------------------------------------------------

void VFTriangleMesh::GetEdgeTriangles(unsigned eID, std::vector<unsigned>& vTris) const
{
    // GetEdge appends to the vector, so clearing it first is what limits the result to this edge.
    // The end vertices it also returns are dropped.
    vTris.clear();
    unsigned nVertices[2];
    GetEdge(eID, nVertices, vTris);
}

// Appends to vTris without clearing it. Both slots are pushed even when empty, so a boundary edge
// contributes an InvalidID entry that callers must skip; the extra triangles of a non-manifold
// edge follow the two slots. eID must be an edge in use, since it is not checked here.
void VFTriangleMesh::GetEdge(unsigned eID, unsigned nVertices[2], std::vector<unsigned>& vTris) const
{
    const Edge& e = m_vEdges[eID];
    nVertices[0] = e.nVertices[0];
    nVertices[1] = e.nVertices[1];
    vTris.push_back(e.nTriangles[0]);
    vTris.push_back(e.nTriangles[1]);
    // A flagged edge without an entry in the map is tolerated and simply adds nothing beyond its
    // two slots.
    if (IsNonManifold(eID)) {
        auto it = m_NonManifoldEdgeTris.find(eID);
        if (it != m_NonManifoldEdgeTris.end()) {
            vTris.insert(vTris.end(), it->second.begin(), it->second.end());
        }
    }
}

// nOpposing[k] belongs to triangle slot k, so the positions match those of nTriangles, with
// InvalidID for an empty slot. Extra triangles of a non-manifold edge are not looked at.
void VFTriangleMesh::GetEdgeOpposingVertices(unsigned eID, unsigned nOpposing[2]) const
{
    const Edge& e = m_vEdges[eID];
    for (int k = 0; k < 2; ++k) {
        const unsigned tID = e.nTriangles[k];
        nOpposing[k] =
            tID == InvalidID ? InvalidID : m_vTriangles[tID].GetOtherVertex(e.nVertices[0], e.nVertices[1]);
    }
}

// Gives the edge's ends in the winding order of its only triangle, which may differ from the
// stored order. With the edge stored as (3, 7) and the triangle (7, 3, 9), the result is a = 7, b
// = 3. The triangle must sit in slot 0 with slot 1 empty; on false, a and b are left untouched.
bool VFTriangleMesh::GetOrientedBoundaryEdge(unsigned eID, unsigned& a, unsigned& b) const
{
    const Edge& e = m_vEdges[eID];
    if (e.nTriangles[1] != InvalidID || e.nTriangles[0] == InvalidID) {
        return false;
    }
    const Triangle& t = m_vTriangles[e.nTriangles[0]];
    for (int j = 0; j < 3; ++j) {
        const unsigned x = t.nVertices[j];
        const unsigned y = t.nVertices[(j + 1) % 3];
        if ((x == e.nVertices[0] && y == e.nVertices[1]) || (x == e.nVertices[1] && y == e.nVertices[0])) {
            a = x;
            b = y;
            return true;
        }
    }
    return false;
}

// The empty test spares a mesh without non-manifold edges the lookup on each call.
bool VFTriangleMesh::IsNonManifold(unsigned eID) const
{
    return !m_NonManifoldEdges.empty() && m_NonManifoldEdges.count(eID) != 0;
}

// The first stored vertex is judged before the second: 0 when it is neither a nor b, 1 when only
// it matches, 2 when both do. For an edge (4, 9), the pair 9, 4 gives 2 and the pair 4, 5 gives 1,
// while 9, 5 gives 0, so 0 does not mean that the edge and the pair share no vertex.
int VFTriangleMesh::MatchEdgeVertices(const Edge& edge, unsigned a, unsigned b)
{
    if (edge.nVertices[0] != a && edge.nVertices[0] != b) {
        return 0;
    }
    return (edge.nVertices[1] == a || edge.nVertices[1] == b) ? 2 : 1;
}

bool VFTriangleMesh::IsBoundaryEdge(unsigned eID) const
{
    if (eID == InvalidID || !m_vEdges.isValid(eID)) {
        lgASSERT(m_vEdges.isValid(eID));
        return false;
    }
    // Extra triangles exist only while both slots are filled, so exactly one
    // valid triangle means exactly one filled slot.
    const Edge& e = m_vEdges[eID];
    // Slots (5, InvalidID) give true; two filled slots and two empty slots both give false.
    return (e.nTriangles[0] == InvalidID) != (e.nTriangles[1] == InvalidID);
}

// A pair without an edge between them is an ordinary false here; InvalidID is filtered out first
// so that it does not trip the assertion in the overload above.
bool VFTriangleMesh::IsBoundaryEdge(unsigned v1, unsigned v2) const
{
    const unsigned eID = FindEdge(v1, v2);
    return eID != InvalidID && IsBoundaryEdge(eID);
}

// ---- Triangles ----------------------------------------------------------------------------

unsigned VFTriangleMesh::Triangle::GetOtherVertex(unsigned a, unsigned b) const
{
    // Only a is checked to be a corner. For the triangle (2, 5, 8), a = 2 and b = 5 give 8, but b
    // = 6, which is no corner, gives 5, the first corner that differs from both. Callers must pass
    // two real corners to get the opposite one.
    if (nVertices[0] != a && nVertices[1] != a && nVertices[2] != a) {
        lgASSERT(false);
        return InvalidID;
    }
    for (int j = 0; j < 3; ++j) {
        if (nVertices[j] != a && nVertices[j] != b) {
            return nVertices[j];
        }
    }
    return InvalidID;
}

// nEdges[j] is the side from corner j to corner j + 1, wrapping from 2 to 0. The loop does not
// stop at a missing edge, so all three entries are written even when the result is false.
bool VFTriangleMesh::GetTriEdges(unsigned tID, unsigned nEdges[3]) const
{
    const Triangle& t = m_vTriangles[tID];
    bool bAll = true;
    for (int j = 0; j < 3; ++j) {
        nEdges[j] = FindEdge(t.nVertices[j], t.nVertices[(j + 1) % 3]);
        bAll = bAll && nEdges[j] != InvalidID;
    }
    return bAll;
}

// Appends without clearing and without removing duplicates: a triangle that shares two sides with
// tID is listed twice. The result has no fixed relation to the sides; use the array overload when
// that matters.
void VFTriangleMesh::GetTriNeighbourTris(unsigned tID, std::vector<unsigned>& vTris) const
{
    const Triangle& t = m_vTriangles[tID];
    for (int j = 0; j < 3; ++j) {
        const unsigned eID = FindEdge(t.nVertices[j], t.nVertices[(j + 1) % 3]);
        if (eID == InvalidID) {
            continue;
        }
        const Edge& e = m_vEdges[eID];
        for (unsigned nOther : e.nTriangles) {
            if (nOther != tID && nOther != InvalidID) {
                vTris.push_back(nOther);
            }
        }
        if (IsNonManifold(eID)) {
            auto it = m_NonManifoldEdgeTris.find(eID);
            if (it != m_NonManifoldEdgeTris.end()) {
                for (unsigned nOther : it->second) {
                    if (nOther != tID && nOther != InvalidID) {
                        vTris.push_back(nOther);
                    }
                }
            }
        }
    }
}

// nNeighbours[j] is the triangle across the side from corner j to corner j + 1, or InvalidID where
// there is none. There is room for one per side, so the extra triangles of a non-manifold edge are
// not reported.
void VFTriangleMesh::GetTriNeighbourTris(unsigned tID, unsigned nNeighbours[3]) const
{
    const Triangle& t = m_vTriangles[tID];
    for (int j = 0; j < 3; ++j) {
        const unsigned a = t.nVertices[j];
        const unsigned b = t.nVertices[(j + 1) % 3];
        const unsigned eID = FindEdge(a, b);
        if (eID != InvalidID) {
            const Edge& e = m_vEdges[eID];
            // With slots (4, InvalidID) and tID 4 this takes slot 1 and so reports a boundary as
            // InvalidID. A tID held in neither slot gets the triangle of slot 0.
            nNeighbours[j] = e.nTriangles[0] != tID ? e.nTriangles[0] : e.nTriangles[1];
            continue;
        }
        // No edge record: look for another triangle around a that has both ends.
        nNeighbours[j] = InvalidID;
        if (!IsVertex(a)) {
            continue;
        }
        // The return inside the lambda ends only the current item, not the walk, so the test on
        // nNeighbours[j] is what keeps the first match from being overwritten by later ones.
        GetData(a)->vTris.ForEach([&](uint32_t nOther) {
            if (nNeighbours[j] != InvalidID || nOther == tID) {
                return;
            }
            const unsigned* pOther = m_vTriangles[nOther].nVertices;
            const bool bHasA = pOther[0] == a || pOther[1] == a || pOther[2] == a;
            const bool bHasB = pOther[0] == b || pOther[1] == b || pOther[2] == b;
            if (bHasA && bHasB) {
                nNeighbours[j] = nOther;
            }
        });
    }
}

// Unlike Triangle::GetOtherVertex, this does not check that a is a corner: for (2, 5, 8), a = 3
// and b = 4 give 2. The assertion is reached only when each corner equals a or b.
unsigned VFTriangleMesh::GetOtherTriVertex(unsigned tID, unsigned a, unsigned b) const
{
    const Triangle& t = m_vTriangles[tID];
    for (int j = 0; j < 3; ++j) {
        if (t.nVertices[j] != a && t.nVertices[j] != b) {
            return t.nVertices[j];
        }
    }
    lgASSERT(false);
    return InvalidID;
}

// One boundary side is enough; a triangle that merely touches the boundary with a corner does not
// count.
bool VFTriangleMesh::IsBoundaryTriangle(unsigned tID) const
{
    const Triangle& t = m_vTriangles[tID];
    for (int j = 0; j < 3; ++j) {
        const unsigned eID = FindEdge(t.nVertices[j], t.nVertices[(j + 1) % 3]);
        if (eID != InvalidID && IsBoundaryEdge(eID)) {
            return true;
        }
    }
    return false;
}

// ---- Vertex walks --------------------------------------------------------------------------

VFTriangleMesh::ChainStep VFTriangleMesh::NextInChain(const InlineIDList& list, unsigned nPosition,
                                                      const void* pNode)
{
    // Position 8 starts at the head of the chain and ignores pNode; any other position resumes at
    // the entry pNode points to. The returned step carries position 9 and the following entry, so
    // feeding it back continues the chain until a null entry yields InvalidID.
    const InlineIDList::Pool::Entry* pEntry =
        nPosition == 8 ? list.ChainHead() : static_cast<const InlineIDList::Pool::Entry*>(pNode);
    if (pEntry == nullptr) {
        return ChainStep{InvalidID, 0, nullptr};
    }
    return ChainStep{pEntry->value, 9, list.ChainNext(pEntry)};
}

void VFTriangleMesh::BeginVtxTriangles(VtxNbrIterator& v) const
{
    // The caller sets v.vID before this call. A null pData marks a walk with nothing to visit,
    // used both for an unknown vertex and for one without triangles, and GetNextVtxTriangle relies
    // on it to return InvalidID at once. Otherwise the iterator points into the vertex's own list,
    // which must stay unchanged during the walk.
    v.pNode = nullptr;
    if (!IsVertex(v.vID)) {
        lgASSERT(false);
        v.pData = nullptr;
        v.nPosition = 0;
        return;
    }
    const VertexData* pData = GetData(v.vID);
    v.pData = pData->vTris.size() > 0 ? pData : nullptr;
    v.nPosition = v.pData ? 1 : 0;
}

unsigned VFTriangleMesh::GetNextVtxTriangle(VtxNbrIterator& v) const
{
    if (v.pData == nullptr) {
        return InvalidID;
    }
    return NextInList(static_cast<const VertexData*>(v.pData)->vTris, v);
}

// The callback's OnItem receives edge ids here. OnBegin and OnEnd frame the walk and are called
// even when it yields no edge.
void VFTriangleMesh::ForEachVertexEdge(unsigned vID, NeighborTriCallback& callback) const
{
    callback.OnBegin();
    VtxNbrIterator it;
    it.vID = vID;
    BeginVtxEdges(it);
    for (unsigned eID = GetNextVtxEdge(it); eID != InvalidID; eID = GetNextVtxEdge(it)) {
        callback.OnItem(eID);
    }
    callback.OnEnd();
}

// ---- Vertices ---------------------------------------------------------------------------------

bool VFTriangleMesh::IsBoundaryVertex(unsigned vID) const
{
    if (!IsVertex(vID)) {
        return false;
    }
    bool bBoundary = false;
    GetData(vID)->vEdges.ForEach([&](uint32_t eID) {
        const Edge& e = m_vEdges[eID];
        // This is the slot test of IsBoundaryEdge, so an edge without any triangle does not make
        // its vertex a boundary vertex.
        bBoundary = bBoundary || ((e.nTriangles[0] == InvalidID) != (e.nTriangles[1] == InvalidID));
    });
    return bBoundary;
}

// Counts the edges with at least one empty slot, which, unlike IsBoundaryVertex, includes edges
// without any triangle. An interior vertex has 0 and the end of a single open fan has 2, so both
// pass; two open fans meeting only at the vertex give 4 and fail. vID must be a vertex in use.
bool VFTriangleMesh::HasSimpleBoundary(unsigned vID) const
{
    unsigned nOpen = 0;
    GetData(vID)->vEdges.ForEach([&](uint32_t eID) {
        const Edge& e = m_vEdges[eID];
        if (e.nTriangles[0] == InvalidID || e.nTriangles[1] == InvalidID) {
            ++nOpen;
        }
    });
    return nOpen < 3;
}

bool VFTriangleMesh::GetVertexTriangles(unsigned vID, std::vector<unsigned>& vTris, bool bOrdered) const
{
    // Ordered triangles are not supported: the request breaks into the debugger and fails with
    // vTris untouched. An unknown vertex in the unordered case fails with vTris emptied.
    if (bOrdered) {
        lgDebugBreak();
        return false;
    }
    vTris.clear();
    if (!IsVertex(vID)) {
        return false;
    }
    GetData(vID)->vTris.CopyTo(vTris);
    return true;
}

// The ordered form is derived from the ordered one-ring, so the k-th edge leads to the k-th ring
// vertex. pbClosed is written only in that form.
bool VFTriangleMesh::GetVertexEdges(unsigned vID, std::vector<unsigned>& vEdges, bool bOrdered, bool* pbClosed) const
{
    if (!bOrdered) {
        vEdges.clear();
        if (!IsVertex(vID)) {
            return false;
        }
        GetData(vID)->vEdges.CopyTo(vEdges);
        return true;
    }
    std::vector<unsigned> vOneRing;
    if (!GetVertexOneRing(vID, vOneRing, true, pbClosed)) {
        return false;
    }
    // The ring's vertex ids are replaced by edge ids in place, and the swap comes last, so vEdges
    // keeps its old contents when the ring cannot be built.
    for (size_t k = 0; k < vOneRing.size(); ++k) {
        vOneRing[k] = FindEdge(vID, vOneRing[k]);
        lgASSERT(vOneRing[k] != InvalidID);
    }
    vEdges.swap(vOneRing);
    return true;
}

// Unordered, the ring follows the vertex's edge list. Ordered, it is a walk around the fan of
// triangles, and pbClosed tells whether the fan is closed. For an unknown vertex or an unsuitable
// number of boundary edges the result is false, with vRing and pbClosed unchanged.
bool VFTriangleMesh::GetVertexOneRing(unsigned vID, std::vector<unsigned>& vRing, bool bOrdered, bool* pbClosed) const
{
    if (!IsVertex(vID)) {
        return false;
    }
    auto OtherEnd = [&](unsigned eID) {
        const Edge& e = m_vEdges[eID];
        return e.nVertices[0] == vID ? e.nVertices[1] : e.nVertices[0];
    };
    const InlineIDList& vEdgeList = GetData(vID)->vEdges;
    if (!bOrdered) {
        vRing.clear();
        vEdgeList.ForEach([&](uint32_t eID) { vRing.push_back(OtherEnd(eID)); });
        return true;
    }

    // E holds the edges the walk has not used yet and B the boundary edges. Both are ordered sets,
    // so the walk starts at the lowest edge id whatever the order of the vertex's list.
    std::set<unsigned> E;
    std::set<unsigned> B;
    vEdgeList.ForEach([&](uint32_t eID) {
        E.insert(eID);
        if (IsBoundaryEdge(eID)) {
            B.insert(eID);
        }
    });
    // A closed fan has no boundary edge and a single open fan has two; with any other number the
    // neighbours cannot form one chain.
    if (B.size() != 0 && B.size() != 2) {
        DebugPrintf("Vertex %d has %d boundary edges - cannot find proper one-ring", static_cast<int>(vID),
                    static_cast<int>(B.size()));
        return false;
    }
    if (pbClosed != nullptr) {
        *pbClosed = B.empty();
    }
    vRing.clear();
    // A vertex without edges succeeds with an empty ring, and is reported as closed because B is
    // empty too.
    if (E.empty()) {
        return true;
    }

    // Walk from the start edge across the triangles around the vertex: at each
    // edge (vID, x) step to the opposite corner of one of its two triangles that
    // is not where the walk came from.
    unsigned d = B.empty() ? *E.begin() : *B.begin();
    // An open fan has to start at one of its two boundary edges, since a start in the middle would
    // reach only one side. A closed fan may start anywhere.
    vRing.push_back(OtherEnd(d));
    E.erase(d);
    while (true) {
        const Edge& e = m_vEdges[d];
        const unsigned x = vRing.back();
        auto Opposite = [&](unsigned tID) {
            return tID == InvalidID ? InvalidID : m_vTriangles[tID].GetOtherVertex(vID, x);
        };
        const unsigned g = Opposite(e.nTriangles[0]);
        const unsigned h = Opposite(e.nTriangles[1]);
        // p is the ring vertex before x. On the first step there is none, and x itself stands in:
        // GetOtherVertex never returns x, so neither direction is ruled out.
        const unsigned p = vRing.size() > 1 ? vRing[vRing.size() - 2] : x;
        unsigned nNext = InvalidID;
        // A single triangle means an end of an open fan: its opposite corner is either the way in
        // or, at the far end, p. Around vertex 0 with triangles (0, 1, 2) and (0, 2, 3), starting
        // at edge 0-1, the walk steps to 2, then to 3 because 1 is p, and stops at 3, where only 2
        // is left. The ring is 1, 2, 3.
        if (g != InvalidID && h == InvalidID) {
            if (g == p) {
                break;
            }
            nNext = g;
        } else if (g != InvalidID && h != InvalidID) {
            nNext = g == p ? h : g;
        } else {
            if (h == InvalidID || h == p) {
                break;
            }
            nNext = h;
        }
        if (nNext == InvalidID || nNext == vRing.front()) {
            break;  // the ring closed
        }
        d = FindEdge(vID, nNext);
        if (d == InvalidID || E.count(d) == 0) {
            // Not a manifold fan (a non-manifold edge sends the walk back):
            // stop instead of reading a missing edge or circling forever.
            lgDebugBreak();
            break;
        }
        E.erase(d);
        vRing.push_back(nNext);
    }
    return true;
}

// Checks that each vertex lies on the boundary and that each consecutive pair is joined by a
// boundary edge. An empty loop is accepted.
bool VFTriangleMesh::IsValidBoundaryLoop(const std::vector<unsigned>& vLoop) const
{
    const size_t nCount = vLoop.size();
    if (nCount == 0) {
        return true;
    }
    for (unsigned vID : vLoop) {
        if (!IsVertex(vID) || IsIsolatedVertex(vID) || !IsBoundaryVertex(vID)) {
            return false;
        }
    }
    for (size_t i = 0; i + 1 < nCount; ++i) {
        const unsigned eID = FindEdge(vLoop[i], vLoop[i + 1]);
        // IsEdge comes first so that a pair without an edge fails here and does not reach the
        // assertion in IsBoundaryEdge.
        if (!IsEdge(eID) || !IsBoundaryEdge(eID)) {
            return false;
        }
    }
    // The loop closes implicitly: for 4, 7, 9 the edge 9-4 is required besides 4-7 and 7-9, so the
    // first vertex must not be repeated at the end.
    return IsBoundaryEdge(vLoop[nCount - 1], vLoop[0]);
}

// Compact means that vertex and triangle ids each run from 0 without gaps and that each vertex is
// used by a triangle. Vertex ids 0, 1, 3 fail at 3, where 2 is expected.
bool VFTriangleMesh::IsCompact() const
{
    unsigned nExpected = 0;
    for (unsigned vID : m_vVertices) {
        if (vID != nExpected++) {
            return false;
        }
    }
    nExpected = 0;
    for (unsigned tID : m_vTriangles) {
        if (tID != nExpected++) {
            return false;
        }
    }
    // An isolated vertex leaves its bit unset, so the count falls short of GetVertexCount. The
    // size test keeps a corner id beyond the vertex range from being written outside the bit set.
    BitSet usedVertices(GetMaxVertexID());
    for (unsigned tID : m_vTriangles) {
        for (unsigned vID : m_vTriangles[tID].nVertices) {
            if (vID < usedVertices.size()) {
                usedVertices.Set(vID);
            }
        }
    }
    return usedVertices.CountSet() == GetVertexCount();
}

bool VFTriangleMesh::CheckTriangleVertices() const
{
    for (unsigned tID : m_vTriangles) {
        for (unsigned vID : m_vTriangles[tID].nVertices) {
            if (!IsVertex(vID)) {
                return false;
            }
        }
    }
    return true;
}

// ---- Bounds and statistics ----------------------------------------------------------------------

void VFTriangleMesh::GetBounds(Wm4::AxisAlignedBox3f& box) const
{
    detail::SetEmpty<3>(box);
    for (unsigned vID : m_vVertices) {
        detail::Grow<3>(box, m_vVertices[vID].vPosition);
    }
}

Wm4::AxisAlignedBox3f VFTriangleMesh::GetBounds() const
{
    Wm4::AxisAlignedBox3f box;
    GetBounds(box);
    return box;
}

// Covers only vertices that triangles use, so isolated vertices, which GetBounds includes, can
// make that box larger than this one.
void VFTriangleMesh::GetTriangleBounds(Wm4::AxisAlignedBox3f& box) const
{
    detail::SetEmpty<3>(box);
    for (unsigned tID : m_vTriangles) {
        for (unsigned vID : m_vTriangles[tID].nVertices) {
            detail::Grow<3>(box, m_vVertices[vID].vPosition);
        }
    }
}

// The centroid is the plain mean of the vertex positions, isolated ones included and not weighted
// by area, so densely meshed regions pull it towards them. The sums are in double so that many
// float positions add up without losing small terms.
void VFTriangleMesh::GetBoundsAndCentroid(Wm4::AxisAlignedBox3f& box, Wm4::Vector3f& vCentroid) const
{
    detail::SetEmpty<3>(box);
    double dSum[3] = {0.0, 0.0, 0.0};
    for (unsigned vID : m_vVertices) {
        const Wm4::Vector3f& p = m_vVertices[vID].vPosition;
        detail::Grow<3>(box, p);
        for (int k = 0; k < 3; ++k) {
            dSum[k] += p[k];
        }
    }
    const unsigned nCount = GetVertexCount();
    if (nCount == 0) {
        vCentroid = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    vCentroid = Wm4::Vector3f(static_cast<float>(dSum[0] / nCount), static_cast<float>(dSum[1] / nCount),
                              static_cast<float>(dSum[2] / nCount));
}

void VFTriangleMesh::GetBounds2D(Wm4::AxisAlignedBox2f& box) const
{
    detail::SetEmpty<2>(box);
    for (unsigned vID : m_vVertices) {
        detail::Grow<2>(box, m_vVertices[vID].vPosition);
    }
}

// Edges are measured once per triangle side, so an edge shared by two triangles weighs twice in
// the average: two triangles with a common edge contribute six lengths for five edges.
void VFTriangleMesh::GetEdgeLengthStats(float& fMin, float& fMax, float& fAverage) const
{
    fMin = FLT_MAX;
    fMax = 0.0f;
    double dSum = 0.0;
    for (unsigned tID : m_vTriangles) {
        const unsigned* pTri = m_vTriangles[tID].nVertices;
        for (int j = 0; j < 3; ++j) {
            const float fLength =
                (m_vVertices[pTri[(j + 1) % 3]].vPosition - m_vVertices[pTri[j]].vPosition).Length();
            fMin = std::min(fMin, fLength);
            fMax = std::max(fMax, fLength);
            dSum += fLength;
        }
    }
    const unsigned nTris = GetTriangleCount();
    // Without triangles the average is NaN, fMin stays at FLT_MAX and fMax at 0, so callers must
    // check for an empty mesh before using them.
    fAverage = nTris == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(dSum / (3.0 * nTris));
}

// Scales by the larger of the x and y extents, which keeps the proportions, and centres the result
// at (0.5, 0.5, 0). A box of x 0..4 and y 0..2 gets the scale 0.25 and becomes x 0..1 and y
// 0.25..0.75; with bMoveMinToOrigin, y becomes 0..0.5. z is scaled by the same factor.
void VFTriangleMesh::NormalizeToUnitSquare(bool bMoveMinToOrigin)
{
    if (GetVertexCount() == 0) {
        return;
    }
    const Wm4::AxisAlignedBox3f box = GetBounds();
    const float fWidth = box.Max[0] - box.Min[0];
    const float fHeight = box.Max[1] - box.Min[1];
    const float fExtent = fHeight > fWidth ? fHeight : fWidth;
    const Wm4::Vector3f vCenter((box.Min[0] + box.Max[0]) * 0.5f, (box.Min[1] + box.Max[1]) * 0.5f,
                                (box.Min[2] + box.Max[2]) * 0.5f);
    // Without any x/y extent there is nothing to scale to the unit square (the
    // division would make every position infinite); the mesh is only moved.
    const float fScale = fExtent > 0.0f ? 1.0f / fExtent : 1.0f;
    const Wm4::Vector3f vShift(0.5f - vCenter[0], 0.5f - vCenter[1], -vCenter[2]);
    for (unsigned vID : m_vVertices) {
        Wm4::Vector3f& p = m_vVertices[vID].vPosition;
        p = (p - vCenter) * fScale + vCenter;
        p += vShift;
    }
    if (bMoveMinToOrigin) {
        // The bounds are taken again because the positions have just changed. Only x and y move to
        // the origin; z stays centred on 0.
        const Wm4::AxisAlignedBox3f moved = GetBounds();
        const Wm4::Vector3f vToOrigin(-moved.Min[0], -moved.Min[1], 0.0f);
        for (unsigned vID : m_vVertices) {
            m_vVertices[vID].vPosition += vToOrigin;
        }
    }
}

// ---- Triangle geometry ------------------------------------------------------------------------------

Wm4::Vector3f VFTriangleMesh::GetTriCentroid(unsigned tID) const
{
    Wm4::Vector3f vCentroid;
    GetTriCentroid(tID, vCentroid);
    return vCentroid;
}

void VFTriangleMesh::GetTriCentroid(unsigned tID, Wm4::Vector3f& vCentroid) const
{
    const unsigned* pTri = m_vTriangles[tID].nVertices;
    const Wm4::Vector3f& p0 = m_vVertices[pTri[0]].vPosition;
    const Wm4::Vector3f& p1 = m_vVertices[pTri[1]].vPosition;
    const Wm4::Vector3f& p2 = m_vVertices[pTri[2]].vPosition;
    for (int k = 0; k < 3; ++k) {
        vCentroid[k] = (p0[k] + p1[k] + p2[k]) * 0.33333334f;
    }
}

// The direction follows the winding of the corners. A degenerate triangle gives the zero vector,
// not a unit normal, so callers that divide by or compare with the result must allow for it.
Wm4::Vector3f VFTriangleMesh::GetTriNormal(unsigned tID) const
{
    const unsigned* pTri = m_vTriangles[tID].nVertices;
    return UnitTriangleNormal(m_vVertices[pTri[0]].vPosition, m_vVertices[pTri[1]].vPosition,
                              m_vVertices[pTri[2]].vPosition);
}

void VFTriangleMesh::ComputeTriNormal(unsigned tID, Wm4::Vector3f& vNormal) const
{
    vNormal = GetTriNormal(tID);
}

// Blends the stored corner normals with the barycentric weights of vPoint. The returned value is
// the length of the blend before it was normalised: near 1 where unit corner normals agree, and
// small where they oppose each other and the direction means little.
float VFTriangleMesh::GetTriInterpolatedNormal(unsigned tID, const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNormal) const
{
    Wm4::Vector3f vTri[3];
    Wm4::Vector3f vNormals[3];
    GetTriVertices(tID, vTri, vNormals);
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    BarycentricCoords(vTri[0], vTri[1], vTri[2], vPoint, b0, b1, b2);
    vNormal = vNormals[0] * b0 + vNormals[1] * b1 + vNormals[2] * b2;
    return vNormal.Normalize();
}

Wm4::Vector3f VFTriangleMesh::TriInterpolatedNormal(unsigned tID, const Wm4::Vector3f& vPoint) const
{
    Wm4::Vector3f vNormal;
    GetTriInterpolatedNormal(tID, vPoint, vNormal);
    return vNormal;
}

void VFTriangleMesh::GetTriInterpolatedFrame(unsigned tID, const Wm4::Vector3f& vPoint, Wm4::Vector3f& vAxis1,
                                             Wm4::Vector3f& vAxis2, Wm4::Vector3f& vNormal) const
{
    GetTriInterpolatedNormal(tID, vPoint, vNormal);
    ComputePerpVectors(vNormal, vAxis1, vAxis2, true);
}

// Gives the normal of vID as seen from the group of tID, so that shading can break at group
// borders. If all triangles around the vertex are in that group the stored normal is used;
// otherwise the unit normals of the group's triangles are summed with equal weight, whatever their
// size.
void VFTriangleMesh::GetGroupVertexNormal(unsigned vID, unsigned tID, Wm4::Vector3f& vNormal) const
{
    const unsigned nGroup = m_TriangleGroups.Get(tID);
    bool bAllInGroup = true;
    GetData(vID)->vTris.ForEach([&](uint32_t nTri) {
        bAllInGroup = bAllInGroup && m_TriangleGroups.Get(nTri) == nGroup;
    });
    if (bAllInGroup) {
        vNormal = m_vVertices[vID].vNormal;
        return;
    }
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    GetData(vID)->vTris.ForEach([&](uint32_t nTri) {
        const Triangle& t = m_vTriangles[nTri];
        if (m_TriangleGroups.Get(nTri) != nGroup) {
            return;
        }
        // Corners taken from vID onwards, so that vID is the first corner.
        int k = 0;
        // The search need not test corner 2: the triangle comes from vID's own list, so that is
        // the only place left. For (4, 7, 9) and vID 7, k is 1 and the corners are taken as 7, 9,
        // 4, which keeps the winding while the degenerate test of UnitTriangleNormal applies to
        // the angle at vID.
        while (k < 2 && t.nVertices[k] != vID) {
            ++k;
        }
        vSum += UnitTriangleNormal(m_vVertices[t.nVertices[k]].vPosition,
                                   m_vVertices[t.nVertices[(k + 1) % 3]].vPosition,
                                   m_vVertices[t.nVertices[(k + 2) % 3]].vPosition);
    });
    vSum.Normalize();
    vNormal = vSum;
}

Wm4::Vector3f VFTriangleMesh::GroupVertexNormal(unsigned vID, unsigned tID) const
{
    Wm4::Vector3f vNormal;
    GetGroupVertexNormal(vID, tID, vNormal);
    return vNormal;
}

// ---- Edge and vertex geometry ----------------------------------------------------------------------

Wm4::Vector3f VFTriangleMesh::GetEdgeNormal(unsigned eID) const
{
    // Slot 0 must hold a triangle, while slot 1 may be empty. Both normals have unit length, so a
    // large triangle does not outweigh a small one.
    const Edge& e = m_vEdges[eID];
    Wm4::Vector3f vNormal = GetTriNormal(e.nTriangles[0]);
    if (e.nTriangles[1] != InvalidID) {
        vNormal += GetTriNormal(e.nTriangles[1]);
    }
    vNormal.Normalize();
    return vNormal;
}

// Uses the stored normals of the two end vertices, not the triangles, so the result is only as
// current as those normals.
Wm4::Vector3f VFTriangleMesh::GetEdgeAverageNormal(unsigned eID) const
{
    const Edge& e = m_vEdges[eID];
    Wm4::Vector3f vNormal = m_vVertices[e.nVertices[0]].vNormal + m_vVertices[e.nVertices[1]].vNormal;
    vNormal.Normalize();
    return vNormal;
}

float VFTriangleMesh::GetEdgeLine(unsigned eID, EdgeLine& line) const
{
    const Edge& e = m_vEdges[eID];
    line.vOrigin = m_vVertices[e.nVertices[0]].vPosition;
    line.vDirection = m_vVertices[e.nVertices[1]].vPosition - line.vOrigin;
    // The length has to be taken before Normalize, which overwrites the direction.
    line.fLength = line.vDirection.Length();
    line.vDirection.Normalize();
    return line.fLength;
}

void VFTriangleMesh::GetVertexFrame(unsigned vID, Wm4::Vector3f& vAxis1, Wm4::Vector3f& vAxis2, Wm4::Vector3f& vNormal,
                                    unsigned vToward) const
{
    const Wm4::Vector3f n = m_vVertices[vID].vNormal;
    vNormal = n;
    // Without a given target, the first axis aims at the other end of the first edge in the
    // vertex's list, so the frame depends on the order of that list.
    if (vToward == InvalidID) {
        const InlineIDList& vEdges = GetData(vID)->vEdges;
        if (vEdges.size() == 0) {
            // No neighbour to aim at: any tangent frame of the normal.
            ComputePerpVectors(n, vAxis1, vAxis2, false);
            return;
        }
        const Edge& e = m_vEdges[vEdges.values[0]];
        vToward = e.nVertices[0] == vID ? e.nVertices[1] : e.nVertices[0];
    }
    const Wm4::Vector3f d = m_vVertices[vToward].vPosition - m_vVertices[vID].vPosition;
    // For a unit n the double cross product is d with its part along n removed. With n = (0, 0, 1)
    // and d = (3, 0, 4) it is (3, 0, 0), which gives vAxis1 = (1, 0, 0) and vAxis2 = (0, 1, 0). A
    // d parallel to n leaves no direction to normalise.
    vAxis1 = n.Cross(d.Cross(n));
    vAxis1.Normalize();
    vAxis2 = n.Cross(vAxis1);
}

// fDotThreshold is the cosine of the angle between the two triangle normals: 0.5 marks edges whose
// normals are more than 60 degrees apart. An edge with an empty slot is never a crease. A
// degenerate triangle has a zero normal and so a dot product of 0, which makes its edges creases
// for any positive threshold.
bool VFTriangleMesh::IsCreaseEdge(unsigned eID, float fDotThreshold) const
{
    if (eID == InvalidID || !m_vEdges.isValid(eID)) {
        lgASSERT(m_vEdges.isValid(eID));
        return false;
    }
    const Edge& e = m_vEdges[eID];
    if (e.nTriangles[0] == InvalidID || e.nTriangles[1] == InvalidID) {
        return false;
    }
    return fDotThreshold > GetTriNormal(e.nTriangles[0]).Dot(GetTriNormal(e.nTriangles[1]));
}

}  // namespace xgm
