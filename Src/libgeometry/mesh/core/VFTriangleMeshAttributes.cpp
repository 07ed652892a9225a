// Per-element data of VFTriangleMesh besides positions and adjacency: face
// groups, vertex colours and the lent flag bits.

#include "mesh/core/VFTriangleMesh.h"

#include <set>
#include <utility>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"

namespace xgm {

namespace {

// Keeps face groups, vertex colours and flag bits in step with the ids of the mesh tables. Groups,
// colours and triangle flags sit in side tables reached through Get and Set, while vertex flags
// live in the vertex record itself. The group queries walk a vertex's or edge's adjacency and
// compare the stored ids. Flag bits are lent out through two masks, one for triangles and one for
// vertices: a caller acquires a bit, sets and clears it per element, and releases it. The setters
// do not check that the bit was acquired.
constexpr uint32_t BoundaryFlag = 2u;  // vertex flag bit 1

uint32_t BitMask(unsigned nBit)
{
    // Shifting a 32-bit value by 32 or more is undefined, so the index wraps: bit 33 becomes bit 1
    // and gives mask 2.
    return 1u << (nBit & 31u);
}

}  // namespace

// ---- Face groups -------------------------------------------------------------------------

void VFTriangleMesh::SetTriangleGroup(unsigned tID, unsigned nGroupID)
{
    if (tID < m_vTriangles.size()) {
        m_TriangleGroups.Set(tID, nGroupID);
    }
    // Unsigned: InvalidID + 1 wraps to 0 and leaves the counter alone.
    if (nGroupID + 1 > m_nNextGroupID) {
        // Keeps the counter above each group id assigned here: after group 7 the next allocated id
        // is at least 8.
        m_nNextGroupID = nGroupID + 1;
    }
}

void VFTriangleMesh::SetTriangleGroup(const std::vector<unsigned>& vTris, unsigned nGroupID)
{
    for (unsigned tID : vTris) {
        SetTriangleGroup(tID, nGroupID);
    }
}

void VFTriangleMesh::SetTriangleSecondaryGroup(unsigned tID, unsigned nGroupID2)
{
    // Ids beyond the table are not triangles; the side table must not grow to them.
    if (tID < m_vTriangles.size()) {
        m_TriangleGroups2.Set(tID, nGroupID2);
    }
}

unsigned VFTriangleMesh::AllocateGroupID()
{
    return m_nNextGroupID++;
}

// Reports by slot, so nGroups[k] belongs to the edge's triangle k. An empty slot gives InvalidID,
// which reads as -1 in the int output. pGroups2 may be null when the secondary groups are not
// wanted.
void VFTriangleMesh::GetEdgeTriangleGroups(unsigned eID, int nGroups[2], int* pGroups2) const
{
    const Edge& e = m_vEdges[eID];
    for (int k = 0; k < 2; ++k) {
        const unsigned tID = e.nTriangles[k];
        nGroups[k] = static_cast<int>(tID == InvalidID ? InvalidID : m_TriangleGroups.Get(tID));
        if (pGroups2 != nullptr) {
            pGroups2[k] = static_cast<int>(tID == InvalidID ? InvalidID : m_TriangleGroups2.Get(tID));
        }
    }
}

bool VFTriangleMesh::IsGroupBoundaryEdge(unsigned eID) const
{
    if (eID == InvalidID || !m_vEdges.isValid(eID)) {
        lgASSERT(m_vEdges.isValid(eID));
        return false;
    }
    // The common case, an edge of at most two triangles, without a list.
    if (!IsNonManifold(eID)) {
        const Edge& e = m_vEdges[eID];
        // Both slots must be filled: an edge with one triangle is an open border, not a border
        // between groups.
        return e.nTriangles[0] != InvalidID && e.nTriangles[1] != InvalidID &&
               m_TriangleGroups.Get(e.nTriangles[0]) != m_TriangleGroups.Get(e.nTriangles[1]);
    }
    std::vector<unsigned> vTris;
    GetEdgeTriangles(eID, vTris);
    // The set drops repeats, so triangles in groups 4, 4 and 6 leave two entries and make a
    // boundary, while 4, 4 and 4 leave one.
    std::set<unsigned> groups;
    for (unsigned tID : vTris) {
        if (tID != InvalidID) {
            groups.insert(m_TriangleGroups.Get(tID));
        }
    }
    return groups.size() > 1;
}

bool VFTriangleMesh::IsGroupBoundaryEdge(unsigned v1, unsigned v2) const
{
    const unsigned eID = FindEdge(v1, v2);
    // The InvalidID test comes first because an unjoined pair is an ordinary false here, whereas
    // the overload would assert on it.
    return eID != InvalidID && IsGroupBoundaryEdge(eID);
}

bool VFTriangleMesh::IsGroupBoundaryVertex(unsigned vID) const
{
    bool bBoundary = false;
    GetData(vID)->vEdges.ForEach([&](uint32_t eID) {
        const Edge& e = m_vEdges[eID];
        // ForEach is not stopped early, so bBoundary guards the comparison; without it a later
        // edge inside one group would overwrite a true result.
        if (!bBoundary && e.nTriangles[0] != InvalidID && e.nTriangles[1] != InvalidID) {
            bBoundary = m_TriangleGroups.Get(e.nTriangles[0]) != m_TriangleGroups.Get(e.nTriangles[1]);
        }
    });
    return bBoundary;
}

// Compares sets of (primary, secondary) pairs, so neither triangle count nor order matters: (1,4),
// (1,4), (2,4) around one vertex equals (2,4), (1,4) around the other. Two vertices without
// triangles also match.
bool VFTriangleMesh::HaveSameGroupPairs(unsigned vID1, unsigned vID2) const
{
    auto GroupPairs = [&](unsigned vID) {
        std::set<std::pair<unsigned, unsigned>> pairs;
        GetData(vID)->vTris.ForEach([&](uint32_t tID) {
            pairs.insert(std::make_pair(m_TriangleGroups.Get(tID), m_TriangleGroups2.Get(tID)));
        });
        return pairs;
    };
    return GroupPairs(vID1) == GroupPairs(vID2);
}

// Returns 0 for at most one group around the vertex, 1 for exactly two and 2 for three or more.
// Groups 5, 5, 9 fill nSeen with 5 and 9 and give 1; a further 12 sets bThird and gives 2.
int VFTriangleMesh::ClassifyVertexGroups(unsigned vID) const
{
    unsigned nSeen[2] = {InvalidID, InvalidID};
    int nDistinct = 0;
    bool bThird = false;
    GetData(vID)->vTris.ForEach([&](uint32_t tID) {
        if (bThird) {
            // Leaves only this callback; the remaining triangles are still visited but skipped.
            return;
        }
        const unsigned nGroup = m_TriangleGroups.Get(tID);
        for (int i = 0; i < nDistinct; ++i) {
            if (nSeen[i] == nGroup) {
                return;
            }
        }
        if (nDistinct == 2) {
            bThird = true;
            return;
        }
        nSeen[nDistinct++] = nGroup;
    });
    if (bThird) {
        return 2;
    }
    return nDistinct == 2 ? 1 : 0;
}

// ---- Colours ------------------------------------------------------------------------------

void VFTriangleMesh::GetVertexColor(unsigned vID, Wm4::Vector4f& vColor) const
{
    lgASSERT(m_vVertices.isValid(vID));
    // For an invalid id vColor keeps the caller's value, so it should be initialised beforehand.
    if (m_vVertices.isValid(vID)) {
        vColor = m_VertexColors.Get(vID);
    }
}

void VFTriangleMesh::SetVertexColor(unsigned vID, const Wm4::Vector4f& vColor)
{
    lgASSERT(m_vVertices.isValid(vID));
    if (m_vVertices.isValid(vID)) {
        m_VertexColors.Set(vID, vColor);
    }
}

// tID is used unchecked and must be a live triangle.
void VFTriangleMesh::GetTriInterpolatedColor(unsigned tID, const Wm4::Vector3f& vPoint, Wm4::Vector4f& vColor) const
{
    const unsigned* pTri = m_vTriangles[tID].nVertices;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    BarycentricCoords(m_vVertices[pTri[0]].vPosition, m_vVertices[pTri[1]].vPosition, m_vVertices[pTri[2]].vPosition,
                      vPoint, b0, b1, b2);
    vColor = m_VertexColors.Get(pTri[0]) * b0 + m_VertexColors.Get(pTri[1]) * b1 + m_VertexColors.Get(pTri[2]) * b2;
    // The weighted sum has blended the fourth component as well; it is replaced, so the result is
    // always 1 there whatever the corners hold.
    vColor[3] = 1.0f;
}

Wm4::Vector4f VFTriangleMesh::TriInterpolatedColor(unsigned tID, const Wm4::Vector3f& vPoint) const
{
    Wm4::Vector4f vColor(0.0f, 0.0f, 0.0f, 0.0f);
    GetTriInterpolatedColor(tID, vPoint, vColor);
    return vColor;
}

// ---- Flag bits -------------------------------------------------------------------------------

bool VFTriangleMesh::AcquireFlagBit(unsigned nBit)
{
    const bool bSet = (m_nTriangleFlagBits & BitMask(nBit)) != 0;
    if (bSet) {
        lgASSERT(!bSet);
        return false;
    }
    m_nTriangleFlagBits |= BitMask(nBit);
    return true;
}

// Ends the reservation only: triangles that carry the bit keep it, and the next holder would see
// it. ClearTriangleFlagBit wipes it, and must run before the release because it asserts that the
// bit is still held.
void VFTriangleMesh::ReleaseFlagBit(unsigned nBit)
{
    const bool bSet = (m_nTriangleFlagBits & BitMask(nBit)) != 0;
    lgASSERT(bSet);
    m_nTriangleFlagBits &= ~BitMask(nBit);
}

bool VFTriangleMesh::AcquireVertexFlagBit(unsigned nBit)
{
    const bool bSet = (m_nVertexFlagBits & BitMask(nBit)) != 0;
    if (bSet) {
        lgASSERT(!bSet);
        return false;
    }
    m_nVertexFlagBits |= BitMask(nBit);
    return true;
}

void VFTriangleMesh::ReleaseVertexFlagBit(unsigned nBit)
{
    const bool bSet = (m_nVertexFlagBits & BitMask(nBit)) != 0;
    lgASSERT(bSet);
    m_nVertexFlagBits &= ~BitMask(nBit);
}

void VFTriangleMesh::SetTriangleFlag(unsigned tID, unsigned nBit)
{
    lgASSERT(m_vTriangles.isValid(tID));
    if (m_vTriangles.isValid(tID)) {
        // Reads, changes and writes back the whole word, so bits lent to other holders survive.
        m_TriangleFlags.Set(tID, m_TriangleFlags.Get(tID) | BitMask(nBit));
    }
}

void VFTriangleMesh::ClearTriangleFlag(unsigned tID, unsigned nBit)
{
    lgASSERT(m_vTriangles.isValid(tID));
    if (m_vTriangles.isValid(tID)) {
        m_TriangleFlags.Set(tID, m_TriangleFlags.Get(tID) & ~BitMask(nBit));
    }
}

void VFTriangleMesh::SetVertexFlag(unsigned vID, unsigned nBit)
{
    lgASSERT(m_vVertices.isValid(vID));
    if (m_vVertices.isValid(vID)) {
        m_vVertices[vID].nFlags |= BitMask(nBit);
    }
}

void VFTriangleMesh::ClearVertexFlag(unsigned vID, unsigned nBit)
{
    lgASSERT(m_vVertices.isValid(vID));
    if (m_vVertices.isValid(vID)) {
        m_vVertices[vID].nFlags &= ~BitMask(nBit);
    }
}

void VFTriangleMesh::ClearTriangleFlagBit(unsigned nBit)
{
    const bool bAllocated = (m_nTriangleFlagBits & BitMask(nBit)) != 0;
    lgASSERT(bAllocated);
    if (!m_TriangleFlags.IsAllocated()) {
        return;  // no triangle has a bit set
    }
    for (unsigned tID : m_vTriangles) {
        m_TriangleFlags.Set(tID, m_TriangleFlags.Get(tID) & ~BitMask(nBit));
    }
}

// Unlike the triangle version this does not assert that the bit is held, and it visits each vertex
// because the flags are part of the record.
void VFTriangleMesh::ClearVertexFlagBit(unsigned nBit)
{
    for (unsigned vID : m_vVertices) {
        m_vVertices[vID].nFlags &= ~BitMask(nBit);
    }
}

void VFTriangleMesh::UpdateBoundaryFlag(unsigned vID)
{
    lgASSERT(m_vVertices.isValid(vID));
    if (!m_vVertices.isValid(vID)) {
        return;
    }
    Vertex& v = m_vVertices[vID];
    // Cleared first, so a vertex that has left the boundary loses its old mark; the other flag
    // bits stay, as 7 becomes 5.
    v.nFlags &= ~BoundaryFlag;
    if (IsBoundaryVertex(vID)) {
        v.nFlags |= BoundaryFlag;
    }
}

void VFTriangleMesh::UpdateBoundaryFlags()
{
    for (unsigned vID : m_vVertices) {
        UpdateBoundaryFlag(vID);
    }
}

}  // namespace xgm
