/*
 * Keeps a small editable triangle mesh in flat index arrays and does local edits on it: edge
 * split, flip and collapse. Vertices, edges and triangles are slots addressed by id; a removed
 * slot goes on a free list and is handed out again, last freed first, so an id can come back for
 * another element. An edit has to leave three records in agreement: the corner array, the
 * per-vertex lists of triangles and edges, and the triangle slots of the edges. Reference counts
 * decide when a vertex disappears, and an edge goes with its last triangle. Invalid corners raise
 * a broken flag that later edits leave set. CopyTo hands the result to a VFTriangleMesh.
 */
#include "mesh_processing/HolePatchMesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Math.h"

namespace xgm {

namespace {

// As the general mesh's triangle normal: unit edges from the first corner by
// the fast reciprocal square root, their cross product normalised exactly.
Wm4::Vector3f UnitTriangleNormal(const Wm4::Vector3f& p0f, const Wm4::Vector3f& p1f, const Wm4::Vector3f& p2f)
{
    const Wm4::Vector3d p0(p0f[0], p0f[1], p0f[2]);
    const Wm4::Vector3d p1(p1f[0], p1f[1], p1f[2]);
    const Wm4::Vector3d p2(p2f[0], p2f[1], p2f[2]);
    Wm4::Vector3d u = p1 - p0;
    Wm4::Vector3d w = p2 - p0;
    // The fast root is approximate, so the edges are only nearly unit. That changes the length of
    // the cross product but not its direction, and the exact division at the end removes the
    // error.
    u *= Wm4::FastInvSqrt(u.SquaredLength());
    w *= Wm4::FastInvSqrt(w.SquaredLength());
    const Wm4::Vector3d n = u.Cross(w);
    const double fLength = n.Length();
    // With near-unit edges the length is about the sine of the angle at p0, so this tests shape
    // and not size: a right angle with edges of 0.001 gives about 1 and passes, while a sliver or
    // a non-finite corner gives the zero vector.
    if (!std::isfinite(fLength) || fLength < 1.1920928955078125e-7) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    return Wm4::Vector3f(static_cast<float>(n[0] / fLength), static_cast<float>(n[1] / fLength),
                         static_cast<float>(n[2] / fLength));
}

}  // namespace

void HolePatchMesh::Clear()
{
    m_vPositions.clear();
    m_vNormals.clear();
    m_vRefCount.clear();
    m_vVertexMark.clear();
    m_vTriangles.clear();
    m_vTriFirst.clear();
    m_vEdges.clear();
    m_vEdgeFirst.clear();
    m_vEdgeXor.clear();
    // The outer array keeps its size and the inner lists are emptied here, because NewEdge takes a
    // slot without clearing its extra list.
    for (std::vector<unsigned>& vExtra : m_vEdgeExtra) {
        vExtra.clear();
    }
    m_vFreeVertices.clear();
    m_vFreeTriangles.clear();
    m_vFreeEdges.clear();
    // The per-vertex lists stay allocated; a slot's lists are emptied when it is taken.
    m_nVertexSlots = 0;
    m_nTriangles = 0;
    m_nExtra = 0;
    m_bBroken = false;
}

void HolePatchMesh::RemoveValue(std::vector<unsigned>& v, unsigned x)
{
    // Short lists whose entries come in no order: the first x is found and
    // the entries after it moved down by selects over the whole list rather
    // than by loops that stop where x is (a mispredicted branch each) or a
    // library call.
    unsigned* p = v.data();
    const size_t n = v.size();
    // Scanning from the back leaves i at the first match, or at n when x is absent or the list is
    // empty. For {4, 9, 6, 9} and x = 9, i goes 3, then 1, and the list becomes {4, 6, 9}: one
    // occurrence goes and the rest keep their order.
    size_t i = n;
    for (size_t k = n; k-- > 0;) {
        i = p[k] == x ? k : i;
    }
    if (i == n) {
        return;
    }
    for (size_t k = 0; k + 1 < n; ++k) {
        p[k] = p[k + static_cast<size_t>(k >= i)];
    }
    v.pop_back();
}

// ---- Elements -----------------------------------------------------------------------

unsigned HolePatchMesh::AppendVertex(const Wm4::Vector3f& p, const Wm4::Vector3f* pNormal)
{
    // A freed slot is used before the arrays grow, so the new id is not necessarily the highest
    // one.
    unsigned vID;
    if (!m_vFreeVertices.empty()) {
        vID = m_vFreeVertices.back();
        m_vFreeVertices.pop_back();
    } else {
        vID = static_cast<unsigned>(m_vRefCount.size());
        m_vPositions.emplace_back();
        m_vNormals.emplace_back();
        m_vRefCount.push_back(0);
        m_vVertexMark.push_back(InvalidID);
        // After Clear these two arrays can be longer than the slot count; they grow only when the
        // id lies beyond what is already allocated.
        if (m_vVertexTris.size() <= vID) {
            m_vVertexTris.emplace_back();
            m_vVertexEdges.emplace_back();
        }
    }
    m_vPositions[vID] = p;
    m_vNormals[vID] = pNormal != nullptr ? *pNormal : Wm4::Vector3f::UNIT_Z;
    // The count starts at 1 for the vertex itself and gains one per triangle corner. A live vertex
    // in six triangles has 7, one without triangles has 1, and 0 marks a free slot.
    m_vRefCount[vID] = 1;
    m_vVertexMark[vID] = 0;
    m_vVertexTris[vID].clear();
    m_vVertexEdges[vID].clear();
    return vID;
}

// Expects that no triangle or edge refers to the vertex any more: it only empties the vertex's own
// lists and does not visit its neighbours.
void HolePatchMesh::FreeVertex(unsigned vID)
{
    m_vRefCount[vID] = 0;
    m_vVertexMark[vID] = InvalidID;
    m_vVertexTris[vID].clear();
    m_vVertexEdges[vID].clear();
    m_vFreeVertices.push_back(vID);
}

// Expects a < b, as AddTriangleToEdge arranges, and that the edge does not exist yet. The first
// triangle goes into slot 2; InvalidID in slot 3 means that there is no second one.
unsigned HolePatchMesh::NewEdge(unsigned a, unsigned b, unsigned tID)
{
    unsigned eID;
    if (!m_vFreeEdges.empty()) {
        eID = m_vFreeEdges.back();
        m_vFreeEdges.pop_back();
    } else {
        eID = static_cast<unsigned>(m_vEdgeFirst.size());
        m_vEdgeFirst.push_back(InvalidID);
        m_vEdges.resize(m_vEdges.size() + 4);
        m_vEdgeXor.push_back(0);
        if (m_vEdgeExtra.size() <= eID) {
            m_vEdgeExtra.emplace_back();
        }
    }
    m_vEdgeFirst[eID] = a;
    // The XOR of both ends gives either end from the other without a branch: for ends 5 and 9 it
    // holds 12, and 12 ^ 5 = 9.
    m_vEdgeXor[eID] = a ^ b;
    // Taken only after the resize above, which may move the array.
    unsigned* e = &m_vEdges[4 * eID];
    e[0] = a;
    e[1] = b;
    e[2] = tID;
    e[3] = InvalidID;
    m_vVertexEdges[a].push_back(eID);
    m_vVertexEdges[b].push_back(eID);
    return eID;
}

void HolePatchMesh::AddTriangleToEdge(unsigned tID, unsigned a, unsigned b)
{
    // Ends are stored in ascending order, so both triangles of an edge reach the same record
    // although they run along it in opposite directions.
    if (a > b) {
        std::swap(a, b);
    }
    const unsigned eID = FindEdge(a, b);
    if (eID == InvalidID) {
        NewEdge(a, b, tID);
        return;
    }
    unsigned* e = &m_vEdges[4 * eID];
    if (e[3] != InvalidID) {
        // A third triangle (for a moment, while a collapse re-points the
        // triangles around an edge whose own two are still there): the one
        // in the second slot waits in the edge's extra list, as in the
        // general mesh.
        m_vEdgeExtra[eID].push_back(e[3]);
        ++m_nExtra;
    }
    e[3] = tID;
}

// Keeps the slots filled from the front: slot 2 is occupied as long as the edge lives. With slots
// 5, 9 and extra list {7}, removing 5 gives slots 9, 7 and an empty list.
void HolePatchMesh::RemoveTriangleFromEdge(unsigned tID, unsigned eID)
{
    unsigned* e = &m_vEdges[4 * eID];
    std::vector<unsigned>& vExtra = m_vEdgeExtra[eID];
    if (!vExtra.empty()) {
        const size_t nBefore = vExtra.size();
        if (e[2] == tID) {
            e[2] = e[3];
            e[3] = vExtra.front();
            vExtra.erase(vExtra.begin());
        } else if (e[3] == tID) {
            e[3] = vExtra.front();
            vExtra.erase(vExtra.begin());
        } else {
            RemoveValue(vExtra, tID);
        }
        m_nExtra -= static_cast<unsigned>(nBefore - vExtra.size());
        return;
    }
    // The edge's only triangle is leaving, so the edge is unlinked from both ends and its slot
    // freed. Its extra list is known to be empty at this point, which is what NewEdge relies on
    // when it reuses the slot.
    if (e[3] == InvalidID) {
        if (e[2] != tID) {
            return;
        }
        RemoveValue(m_vVertexEdges[e[0]], eID);
        RemoveValue(m_vVertexEdges[e[1]], eID);
        m_vEdgeFirst[eID] = InvalidID;
        e[2] = InvalidID;
        m_vFreeEdges.push_back(eID);
        return;
    }
    if (e[2] == tID) {
        e[2] = e[3];
    } else if (e[3] != tID) {
        return;
    }
    e[3] = InvalidID;
}

// The three corners must already be in the triangle array. Corners are live and distinct, checked
// by AppendTriangle, so each vertex list receives the id once.
void HolePatchMesh::ConnectTriangle(unsigned tID)
{
    const unsigned* v = &m_vTriangles[3 * tID];
    for (int k = 0; k < 3; ++k) {
        ++m_vRefCount[v[k]];
    }
    for (int k = 0; k < 3; ++k) {
        m_vVertexTris[v[k]].push_back(tID);
    }
    for (int k = 0; k < 3; ++k) {
        AddTriangleToEdge(tID, v[k], v[(k + 1) % 3]);
    }
}

unsigned HolePatchMesh::AppendTriangle(unsigned a, unsigned b, unsigned c)
{
    // A dead or repeated corner changes nothing but the broken flag. Testing before a slot is
    // taken keeps the free list and the triangle count right.
    if (!IsVertex(a) || !IsVertex(b) || !IsVertex(c) || a == b || a == c || b == c) {
        m_bBroken = true;
        return InvalidID;
    }
    unsigned tID;
    if (!m_vFreeTriangles.empty()) {
        tID = m_vFreeTriangles.back();
        m_vFreeTriangles.pop_back();
    } else {
        tID = static_cast<unsigned>(m_vTriFirst.size());
        m_vTriFirst.push_back(InvalidID);
        m_vTriangles.resize(m_vTriangles.size() + 3);
    }
    m_vTriangles[3 * tID] = a;
    m_vTriangles[3 * tID + 1] = b;
    m_vTriangles[3 * tID + 2] = c;
    m_vTriFirst[tID] = a;
    ++m_nTriangles;
    ConnectTriangle(tID);
    return tID;
}

void HolePatchMesh::RemoveTriangle(unsigned tID)
{
    if (!IsTriangle(tID)) {
        return;
    }
    // The corners are copied because they are needed through all three passes: first the lists and
    // counts, then the edges, and last the vertices left without a triangle.
    const unsigned t[3] = {m_vTriangles[3 * tID], m_vTriangles[3 * tID + 1], m_vTriangles[3 * tID + 2]};
    for (int j = 0; j < 3; ++j) {
        RemoveValue(m_vVertexTris[t[j]], tID);
        --m_vRefCount[t[j]];
    }
    for (int j = 0; j < 3; ++j) {
        const unsigned eID = FindEdge(t[j], t[(j + 1) % 3]);
        if (eID != InvalidID) {
            RemoveTriangleFromEdge(tID, eID);
        }
    }
    for (int j = 0; j < 3; ++j) {
        // A count of 1 means that this was the vertex's last triangle, so the vertex goes too. Its
        // triangle list is already empty, so RemoveVertex does not come back to this triangle.
        if (IsVertex(t[j]) && m_vRefCount[t[j]] == 1) {
            RemoveVertex(t[j]);
        }
    }
    m_vTriFirst[tID] = InvalidID;
    m_vFreeTriangles.push_back(tID);
    --m_nTriangles;
}

void HolePatchMesh::RemoveVertex(unsigned vID)
{
    if (!IsVertex(vID)) {
        return;
    }
    // RemoveTriangle shortens this list, so the first entry is taken until none is left. The last
    // removal usually frees the vertex itself, hence the liveness test in the loop and again after
    // it: freeing twice would put the id on the free list twice.
    while (IsVertex(vID) && !m_vVertexTris[vID].empty()) {
        RemoveTriangle(m_vVertexTris[vID][0]);
    }
    if (!IsVertex(vID)) {
        return;
    }
    if (m_vRefCount[vID] == 1) {
        FreeVertex(vID);
    }
}

void HolePatchMesh::DecrementVertexRefCount(unsigned vID)
{
    if (!IsVertex(vID)) {
        return;
    }
    --m_vRefCount[vID];
    if (m_vRefCount[vID] == 1) {
        RemoveVertex(vID);
    }
}

bool HolePatchMesh::SetTriangle(unsigned tID, unsigned a, unsigned b, unsigned c)
{
    if (!IsTriangle(tID) || !IsVertex(a) || !IsVertex(b) || !IsVertex(c) || a == b || a == c || b == c) {
        m_bBroken = true;
        return false;
    }
    unsigned* t = &m_vTriangles[3 * tID];
    const unsigned nOld[3] = {t[0], t[1], t[2]};
    // Old edges are looked up before anything changes, so a refusal leaves the connectivity as it
    // was.
    const unsigned nOldEdges[3] = {FindEdge(nOld[0], nOld[1]), FindEdge(nOld[1], nOld[2]), FindEdge(nOld[2], nOld[0])};
    if (nOldEdges[0] == InvalidID || nOldEdges[1] == InvalidID || nOldEdges[2] == InvalidID) {
        m_bBroken = true;
        return false;
    }
    // New corners are counted before old ones are released, so a corner in both sets never dips.
    // Old corners that fall to 1 are not removed here; CollapseInterior depends on that while it
    // moves triangles off a vertex.
    ++m_vRefCount[a];
    ++m_vRefCount[b];
    ++m_vRefCount[c];
    for (int j = 0; j < 3; ++j) {
        // An edge that had only this triangle is freed here and made again below if the new
        // corners still span it, so its id may change.
        if (IsEdge(nOldEdges[j])) {
            RemoveTriangleFromEdge(tID, nOldEdges[j]);
        }
    }
    for (int j = 0; j < 3; ++j) {
        RemoveValue(m_vVertexTris[nOld[j]], tID);
    }
    for (int j = 0; j < 3; ++j) {
        --m_vRefCount[nOld[j]];
    }
    t[0] = a;
    t[1] = b;
    t[2] = c;
    m_vTriFirst[tID] = a;
    m_vVertexTris[a].push_back(tID);
    m_vVertexTris[b].push_back(tID);
    m_vVertexTris[c].push_back(tID);
    AddTriangleToEdge(tID, a, b);
    AddTriangleToEdge(tID, b, c);
    AddTriangleToEdge(tID, c, a);
    return true;
}

// ---- Queries ------------------------------------------------------------------------

unsigned HolePatchMesh::FindTriangle(unsigned a, unsigned b, unsigned c) const
{
    // Sorting both corner triples makes the match independent of winding and of the starting
    // corner. Only the edge's two slots are searched, not its extra list.
    unsigned nSorted[3] = {a, b, c};
    std::sort(nSorted, nSorted + 3);
    const unsigned eID = FindEdge(a, b);
    if (eID == InvalidID) {
        return InvalidID;
    }
    for (int k = 2; k < 4; ++k) {
        const unsigned tID = m_vEdges[4 * eID + k];
        if (tID == InvalidID) {
            continue;
        }
        unsigned nTri[3] = {m_vTriangles[3 * tID], m_vTriangles[3 * tID + 1], m_vTriangles[3 * tID + 2]};
        std::sort(nTri, nTri + 3);
        if (nTri[0] == nSorted[0] && nTri[1] == nSorted[1] && nTri[2] == nSorted[2]) {
            return tID;
        }
    }
    return InvalidID;
}

void HolePatchMesh::GetEdgeOpposingVertices(unsigned eID, unsigned nOpposing[2]) const
{
    const unsigned* e = &m_vEdges[4 * eID];
    for (int k = 0; k < 2; ++k) {
        const unsigned tID = e[2 + k];
        nOpposing[k] = InvalidID;
        if (tID == InvalidID) {
            continue;
        }
        // The first corner that is neither end.
        const unsigned* t = &m_vTriangles[3 * tID];
        for (int j = 0; j < 3; ++j) {
            if (t[j] != e[0] && t[j] != e[1]) {
                nOpposing[k] = t[j];
                break;
            }
        }
    }
}

bool HolePatchMesh::IsBoundaryVertex(unsigned vID) const
{
    if (!IsVertex(vID)) {
        return false;
    }
    for (unsigned eID : m_vVertexEdges[vID]) {
        if (IsBoundaryEdge(eID)) {
            return true;
        }
    }
    return false;
}

// The neighbours come in the order of the vertex's edge list, not in order around the vertex.
void HolePatchMesh::GetVertexOneRing(unsigned vID, std::vector<unsigned>& vRing, bool) const
{
    vRing.clear();
    for (unsigned eID : m_vVertexEdges[vID]) {
        vRing.push_back(OtherEnd(eID, vID));
    }
}

void HolePatchMesh::ComputeTriNormal(unsigned tID, Wm4::Vector3f& n) const
{
    const unsigned* t = &m_vTriangles[3 * tID];
    n = UnitTriangleNormal(m_vPositions[t[0]], m_vPositions[t[1]], m_vPositions[t[2]]);
}

Wm4::Vector3f HolePatchMesh::EstimateNormal(unsigned vID) const
{
    Wm4::Vector3d vSum(0.0, 0.0, 0.0);
    for (unsigned tID : m_vVertexTris[vID]) {
        const unsigned* t = &m_vTriangles[3 * tID];
        Wm4::Vector3d v[3];
        for (int j = 0; j < 3; ++j) {
            v[j] = ToDouble(m_vPositions[t[j]]);
        }
        double dArea = 0.0;
        const Wm4::Vector3d vNormal = TriangleNormal<double>(v[0], v[1], v[2], &dArea);
        // Weighting by area lets large triangles count for more than slivers; the sum stays in
        // double until it has been normalised.
        vSum += vNormal * dArea;
    }
    vSum.Normalize();
    return ToFloat(vSum);
}

void HolePatchMesh::EstimateNormals()
{
    // Normals are computed from positions alone, so writing them in place does not affect the
    // vertices still to come.
    for (auto it = VerticesBegin(); it != VerticesEnd(); ++it) {
        m_vNormals[*it] = EstimateNormal(*it);
    }
}

// ---- Edits --------------------------------------------------------------------------

bool HolePatchMesh::SplitEdge(unsigned eID, unsigned& vNew, unsigned newT[2])
{
    if (!IsEdge(eID) || IsBoundaryEdge(eID)) {
        return false;
    }
    const unsigned a = m_vEdges[4 * eID];
    const unsigned b = m_vEdges[4 * eID + 1];
    unsigned vTris[2] = {m_vEdges[4 * eID + 2], m_vEdges[4 * eID + 3]};
    // Taking the lower triangle id first makes newT[0] belong to it, whatever order the edge holds
    // its triangles in.
    if (vTris[1] < vTris[0]) {
        std::swap(vTris[0], vTris[1]);
    }
    vNew = AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f), nullptr);
    for (int i = 0; i < 2; ++i) {
        const unsigned tID = vTris[i];
        const unsigned* pTri = &m_vTriangles[3 * tID];
        int k = 2;
        if (pTri[0] != a && pTri[0] != b) {
            k = 0;
        } else if (pTri[1] != a && pTri[1] != b) {
            k = 1;
        }
        // With the corner off the edge first, the triangle reads (vOpp, vP, vQ) in its own winding
        // and becomes (vOpp, vP, vNew) and (vOpp, vNew, vQ), both wound as before. The ids are
        // copied out first because SetTriangle overwrites the corners and AppendTriangle may move
        // the array.
        const unsigned vOpp = pTri[k];
        const unsigned vP = pTri[(k + 1) % 3];
        const unsigned vQ = pTri[(k + 2) % 3];
        SetTriangle(tID, vOpp, vP, vNew);
        newT[i] = AppendTriangle(vOpp, vNew, vQ);
    }
    m_vPositions[vNew] = (m_vPositions[a] + m_vPositions[b]) * 0.5f;
    Wm4::Vector3f vNormal = m_vNormals[a] + m_vNormals[b];
    vNormal.Normalize();
    m_vNormals[vNew] = vNormal;
    return !m_bBroken;
}

bool HolePatchMesh::GetEdgeNbrhood(unsigned eID, EdgeNbrhood& nb) const
{
    if (!IsEdge(eID)) {
        return false;
    }
    const unsigned* e = &m_vEdges[4 * eID];
    const unsigned a = e[0];
    const unsigned b = e[1];
    nb.vEdge[0] = a;
    nb.vEdge[1] = b;
    nb.tEdge[0] = e[2];
    nb.tEdge[1] = e[3];
    if (e[2] == InvalidID || e[3] == InvalidID) {
        return false;
    }
    // Turns the triangle until the corner off the edge is in the middle, and reports the corner
    // before it. For (a, b, c) one turn gives (b, c, a): opposite c, preceding b.
    auto Opposite = [&](unsigned tID, unsigned& vPreceding) {
        const unsigned* pTri = &m_vTriangles[3 * tID];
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
    const unsigned vOpposite0 = Opposite(e[2], vPreceding0);
    const unsigned vOpposite1 = Opposite(e[3], vPreceding1);
    // Two triangles wound alike run along the edge in opposite directions, so their preceding
    // corners differ: (a, b, c) gives b and (b, a, d) gives a. Equal ones mean mismatched winding,
    // for which a flip has no consistent result.
    if (vOpposite0 == InvalidID || vOpposite1 == InvalidID || vPreceding0 == vPreceding1) {
        return false;
    }
    nb.vOpposite[0] = vOpposite0;
    nb.vOpposite[1] = vOpposite1;
    return true;
}

bool HolePatchMesh::FlipEdge(unsigned eID, EdgeNbrhood* pNb)
{
    EdgeNbrhood local;
    EdgeNbrhood* pN = pNb;
    // A neighbourhood passed in is used as it stands and eID is then not read, so it must come
    // from a successful GetEdgeNbrhood with no edit of these triangles since.
    if (pN == nullptr) {
        if (!GetEdgeNbrhood(eID, local)) {
            return false;
        }
        pN = &local;
    }
    EdgeNbrhood& nbr = *pN;
    const unsigned c = nbr.vOpposite[0];
    const unsigned d = nbr.vOpposite[1];
    // If c and d are already joined, the flipped edge would coincide with that edge and give it
    // more than two triangles.
    if (c == d || FindEdge(c, d) != InvalidID) {
        return false;
    }
    const unsigned t0 = nbr.tEdge[0];
    const unsigned t1 = nbr.tEdge[1];
    const unsigned old0[3] = {m_vTriangles[3 * t0], m_vTriangles[3 * t0 + 1], m_vTriangles[3 * t0 + 2]};
    const unsigned old1[3] = {m_vTriangles[3 * t1], m_vTriangles[3 * t1 + 1], m_vTriangles[3 * t1 + 2]};
    auto Preceding = [](const unsigned* t, unsigned v) {
        for (int nStep = 0; nStep < 3; ++nStep) {
            const int j = (1 + nStep) % 3;
            if (t[j] == v) {
                return t[(j + 2) % 3];
            }
        }
        return InvalidID;
    };
    const unsigned pc = Preceding(old0, c);
    const unsigned pd = Preceding(old1, d);
    // Both triangles leave all their edges before either is attached again, so no edge has to hold
    // a third one in between. An outer edge without another triangle is freed and recreated,
    // possibly under another id.
    for (int j = 0; j < 3; ++j) {
        const unsigned e = FindEdge(old0[j], old0[(j + 1) % 3]);
        if (e != InvalidID) {
            RemoveTriangleFromEdge(t0, e);
        }
    }
    for (int j = 0; j < 3; ++j) {
        const unsigned e = FindEdge(old1[j], old1[(j + 1) % 3]);
        if (e != InvalidID) {
            RemoveTriangleFromEdge(t1, e);
        }
    }
    for (int j = 0; j < 3; ++j) {
        RemoveValue(m_vVertexTris[old0[j]], t0);
    }
    for (int j = 0; j < 3; ++j) {
        RemoveValue(m_vVertexTris[old1[j]], t1);
    }
    // From (a, b, c) and (b, a, d), pc is b and pd is a, giving (b, c, d) and (a, d, c): the outer
    // edges keep their direction and the new edge c-d is run once each way.
    const unsigned nNew0[3] = {pc, c, d};
    const unsigned nNew1[3] = {pd, d, c};
    for (int j = 0; j < 3; ++j) {
        m_vTriangles[3 * t0 + j] = nNew0[j];
        m_vTriangles[3 * t1 + j] = nNew1[j];
    }
    m_vTriFirst[t0] = pc;
    m_vTriFirst[t1] = pd;
    for (int j = 0; j < 3; ++j) {
        m_vVertexTris[nNew0[j]].push_back(t0);
    }
    for (int j = 0; j < 3; ++j) {
        m_vVertexTris[nNew1[j]].push_back(t1);
    }
    for (int j = 0; j < 3; ++j) {
        AddTriangleToEdge(t0, nNew0[j], nNew0[(j + 1) % 3]);
    }
    for (int j = 0; j < 3; ++j) {
        AddTriangleToEdge(t1, nNew1[j], nNew1[(j + 1) % 3]);
    }
    // Each old end loses one of the two triangles and each opposite corner gains one. The old ends
    // still have a corner in one of the new triangles, so no vertex can become unused.
    --m_vRefCount[nbr.vEdge[0]];
    --m_vRefCount[nbr.vEdge[1]];
    ++m_vRefCount[c];
    ++m_vRefCount[d];
    nbr.tFlipped[0] = t0;
    nbr.tFlipped[1] = t1;
    return true;
}

void HolePatchMesh::ChooseCollapse(unsigned eID, unsigned nForceKeep, unsigned& vKeep, unsigned& vErase,
                                   bool& bKeepFixed) const
{
    const unsigned* e = &m_vEdges[4 * eID];
    const unsigned a = e[0];
    const unsigned b = e[1];
    // By default the kept end is the first edge end among the corners of the lower-numbered
    // triangle: for corners (7, 3, 9) and edge 3-9 it is 3. If only 9 is on the boundary the two
    // are swapped, and 9 stays with its position fixed.
    const unsigned tLow = std::min(e[2], e[3]);
    const unsigned* pLow = &m_vTriangles[3 * tLow];
    vKeep = InvalidID;
    for (int k = 0; k < 3 && vKeep == InvalidID; ++k) {
        if (pLow[k] == a || pLow[k] == b) {
            vKeep = pLow[k];
        }
    }
    vErase = vKeep == a ? b : a;
    const bool bForced = nForceKeep != InvalidID && (nForceKeep == a || nForceKeep == b);
    if (bForced && nForceKeep != vKeep) {
        std::swap(vKeep, vErase);
    }
    if (!bForced && IsBoundaryVertex(vErase) && !IsBoundaryVertex(vKeep)) {
        std::swap(vKeep, vErase);
    }
    bKeepFixed = IsBoundaryVertex(vKeep);
}

bool HolePatchMesh::CanCollapseInterior(unsigned eID, unsigned vKeep, unsigned vErase) const
{
    // An interior edge between two boundary vertices spans the mesh; merging its ends would pinch
    // the boundary together at one vertex.
    if (IsBoundaryVertex(vKeep) && IsBoundaryVertex(vErase)) {
        return false;
    }
    const unsigned* e = &m_vEdges[4 * eID];
    unsigned vTris[2] = {e[2], e[3]};
    if (vTris[1] < vTris[0]) {
        std::swap(vTris[0], vTris[1]);
    }
    unsigned vThird[2];
    for (int i = 0; i < 2; ++i) {
        const unsigned* t = &m_vTriangles[3 * vTris[i]];
        vThird[i] = InvalidID;
        for (int j = 0; j < 3; ++j) {
            if (t[j] != vKeep && t[j] != vErase) {
                vThird[i] = t[j];
                break;
            }
        }
    }
    if (vThird[0] == vThird[1]) {
        return false;
    }
    // A common neighbour other than the two third corners would be joined to
    // the merged vertex twice. The erased vertex's neighbours are stamped,
    // then the kept one's are looked up.
    if (m_vStamp.size() < m_vRefCount.size()) {
        m_vStamp.resize(m_vRefCount.size(), 0);
    }
    // Raising the stamp invalidates all earlier marks without clearing the array. Zero is reserved
    // for unmarked, so a counter that wraps to 0 resets the array and restarts at 1.
    if (++m_nStamp == 0) {
        std::fill(m_vStamp.begin(), m_vStamp.end(), 0);
        m_nStamp = 1;
    }
    for (unsigned eE : m_vVertexEdges[vErase]) {
        m_vStamp[OtherEnd(eE, vErase)] = m_nStamp;
    }
    // The two ends and the third corners are expected to be shared, so their marks are taken back.
    // If the erased vertex also has neighbour 6 and the kept one does too, 6 is still marked and
    // the collapse is refused.
    m_vStamp[vKeep] = 0;
    m_vStamp[vErase] = 0;
    for (unsigned vT : vThird) {
        if (vT != InvalidID) {
            m_vStamp[vT] = 0;
        }
    }
    bool bShared = false;
    for (unsigned eK : m_vVertexEdges[vKeep]) {
        bShared = bShared || m_vStamp[OtherEnd(eK, vKeep)] == m_nStamp;
    }
    return !bShared;
}

bool HolePatchMesh::CanCollapseEdge(unsigned eID, const void*, bool) const
{
    if (!IsEdge(eID) || IsBoundaryEdge(eID)) {
        return false;
    }
    unsigned vKeep, vErase;
    bool bKeepFixed;
    // CollapseEdge makes the same choice with the same arguments, so the answer holds for it as
    // long as the mesh is not edited in between.
    ChooseCollapse(eID, InvalidID, vKeep, vErase, bKeepFixed);
    return CanCollapseInterior(eID, vKeep, vErase);
}

bool HolePatchMesh::CollapseInterior(unsigned eID, unsigned vKeep, unsigned vErase, bool bKeepFixed)
{
    const unsigned* e = &m_vEdges[4 * eID];
    unsigned vErased[2] = {e[2], e[3]};
    if (vErased[1] < vErased[0]) {
        std::swap(vErased[0], vErased[1]);
    }
    // The triangles to move are listed first, since SetTriangle shrinks the erased vertex's list
    // while it works. The loop also finishes its checks before anything is changed, so returning
    // false leaves the mesh as it was.
    thread_local std::vector<unsigned> vRewire;
    vRewire.clear();
    for (unsigned tID : m_vVertexTris[vErase]) {
        if (tID == vErased[0] || tID == vErased[1]) {
            continue;
        }
        vRewire.push_back(tID);
        const unsigned* t = &m_vTriangles[3 * tID];
        if (t[0] == vKeep || t[1] == vKeep || t[2] == vKeep) {
            return false;
        }
    }
    // A kept vertex on the boundary keeps its position and normal, so collapses do not shift the
    // loop; otherwise both are averaged with those of the erased vertex.
    if (!bKeepFixed) {
        m_vPositions[vKeep] = (m_vPositions[vKeep] + m_vPositions[vErase]) * 0.5f;
        Wm4::Vector3f vNormal = (m_vNormals[vKeep] + m_vNormals[vErase]) * 0.5f;
        vNormal.Normalize();
        m_vNormals[vKeep] = vNormal;
    }
    for (unsigned tID : vRewire) {
        unsigned t[3] = {m_vTriangles[3 * tID], m_vTriangles[3 * tID + 1], m_vTriangles[3 * tID + 2]};
        for (unsigned& v : t) {
            if (v == vErase) {
                v = vKeep;
            }
        }
        SetTriangle(tID, t[0], t[1], t[2]);
    }
    // The edge's own triangles go last, and that frees the erased vertex: with six triangles its
    // count is 7, moving four leaves 3, and these two removals bring it to 1, where RemoveTriangle
    // drops it.
    RemoveTriangle(vErased[0]);
    RemoveTriangle(vErased[1]);
    return true;
}

void HolePatchMesh::CollapseEdge(unsigned eID)
{
    // An id that is no longer an edge is passed over quietly, whereas a live boundary edge raises
    // the broken flag.
    if (!IsEdge(eID) || IsBoundaryEdge(eID)) {
        // The filler only collapses interior edges here (CanCollapseEdge said so).
        m_bBroken = m_bBroken || IsEdge(eID);
        return;
    }
    unsigned vKeep, vErase;
    bool bKeepFixed;
    ChooseCollapse(eID, InvalidID, vKeep, vErase, bKeepFixed);
    CollapseInterior(eID, vKeep, vErase, bKeepFixed);
}

void HolePatchMesh::CopyTo(VFTriangleMesh& mesh) const
{
    // Appended in id order, free slots as placeholders removed afterwards, so
    // that every vertex has what a new vertex of the general mesh has.
    mesh.Clear(true);
    const unsigned nVertices = GetMaxVertexID();
    for (unsigned v = 0; v < nVertices; ++v) {
        mesh.AppendVertex(m_vPositions[v], &m_vNormals[v]);
    }
    for (unsigned v = 0; v < nVertices; ++v) {
        if (!IsVertex(v)) {
            mesh.RemoveVertex(v);
        }
    }
    // Triangles follow once the vertices are in place, each handed over with its own id; free
    // slots are skipped.
    for (unsigned t = 0; t < GetMaxTriangleID(); ++t) {
        if (IsTriangle(t)) {
            const unsigned* p = &m_vTriangles[3 * t];
            mesh.InsertTriangle(t, p[0], p[1], p[2]);
        }
    }
}

}  // namespace xgm
