/*
 * Refines a triangulated hole patch in place, bringing its interior edges towards a length range
 * while the border stays fixed. RefineStep marks the border vertices and lists the live triangles,
 * then splits, collapses, removes tips, flips and smooths, in that order. The passes share the
 * mesh pointer, the vertex marks and m_vWorkList, which the splits extend. Candidates are gathered
 * first and checked again just before the edit, because earlier edits can change or remove what
 * was gathered.
 */
#include "mesh_processing/HolePatchRemesher.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "geometry/VectorUtil.h"
#include "mesh_processing/HolePatchMesh.h"

namespace xgm {

namespace {

using Wm4::Vector3f;
constexpr unsigned kInvalid = HolePatchMesh::InvalidID;

Vector3f UnitVector(Vector3f v)
{
    v.Normalize();
    return v;
}

// Looks for a corner narrower than 15 degrees by comparing dot products with the cosine limit
// times the side lengths. A corner of 10 degrees has cosine 0.985, above 0.966, so the triangle is
// a sliver. The negated length test makes a zero-length side or a NaN count as one too.
bool IsSliverTriangle(const Vector3f p[3])
{
    const float fCos15 = 0.96592583f;
    for (int j = 0; j < 3; ++j) {
        const Vector3f u = p[(j + 1) % 3] - p[j];
        const Vector3f v = p[(j + 2) % 3] - p[j];
        const float fLengths = u.Length() * v.Length();
        if (!(fLengths > 0.0f) || u.Dot(v) > fCos15 * fLengths) {
            return true;
        }
    }
    return false;
}

// The largest corner cosine belongs to the smallest angle, so a higher result means a thinner
// triangle: 0.5 for an equilateral one, 0.985 when the narrowest corner is 10 degrees. A side
// without length gives 1, the worst score.
float SmallestAngleCos(const Vector3f p[3])
{
    float fMaxCos = -1.0f;
    for (int j = 0; j < 3; ++j) {
        const Vector3f u = p[(j + 1) % 3] - p[j];
        const Vector3f v = p[(j + 2) % 3] - p[j];
        const float fLengths = u.Length() * v.Length();
        if (!(fLengths > 0.0f)) {
            return 1.0f;
        }
        fMaxCos = std::max(fMaxCos, u.Dot(v) / fLengths);
    }
    return fMaxCos;
}

// Longest first; ties by the larger end ids (the general remesher's queue order).
bool QueuedBefore(float fKey0, unsigned a0, unsigned b0, float fKey1, unsigned a1, unsigned b1)
{
    if (fKey0 != fKey1) {
        return fKey0 > fKey1;
    }
    if (a0 != a1) {
        return a0 > a1;
    }
    return b0 > b1;
}

// A tie never goes to index 0, and between 1 and 2 it goes to 2: {4, 4, 1} gives 1 and {4, 4, 4}
// gives 2.
int LargestOfThree(const double f[3])
{
    if (f[0] > f[1] && f[0] > f[2]) {
        return 0;
    }
    return f[1] > f[2] ? 1 : 2;
}

}  // namespace

// Takes the middle of a cubic curve that leaves each end in the plane of its normal, so a new
// vertex follows the surface's bend. With ends (0,0,0) and (2,0,0) and normals leaning 45 degrees
// away from each other, the inner control points lie at height 1/3 and the result is (1,0,0.25).
// Normals at right angles to the edge give the plain midpoint.
void HolePatchRemesher::CubicPoint(unsigned a, unsigned b, Vector3f& vPosition, Vector3f& vNormal) const
{
    Vector3f pA, pB, nA0, nB0;
    m_pMesh->GetVertex(a, pA, &nA0);
    m_pMesh->GetVertex(b, pB, &nB0);
    const Vector3f nA = UnitVector(nA0);
    const Vector3f nB = UnitVector(nB0);
    const float t = 0.5f;
    const float u = 1.0f - t;
    const float v = nA.Dot(pB - pA);
    const float w = nB.Dot(pA - pB);
    const Vector3f cA = (pA * 2.0f + pB - nA * v) / 3.0f;
    const Vector3f cB = (pB * 2.0f + pA - nB * w) / 3.0f;
    vPosition = pA * (t * t * t) + pB * (u * u * u) + cA * (3.0f * t * t * u) + cB * (3.0f * t * u * u);
    const Vector3f d = pB - pA;
    const Vector3f s = nA + nB;
    const float fDD = d.Dot(d);
    // h is the sum of the normals mirrored in the plane across the edge. Coinciding ends define no
    // such plane, and the test keeps them from dividing by zero.
    const Vector3f h = fDD > 0.0f ? UnitVector(s - d * (2.0f * s.Dot(d) / fDD)) : UnitVector(s);
    vNormal = UnitVector(nA * (t * t) + nB * (u * u) + h * (t * u));
}

void HolePatchRemesher::RefineStep(HolePatchMesh& mesh)
{
    m_pMesh = &mesh;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // The later passes read these marks to know which vertices are fixed, so they have to be
        // set before the first edit.
        mesh.SetMark(*it, mesh.IsBoundaryVertex(*it));
    }
    m_vWorkList.clear();
    for (unsigned tID = 0, nMax = mesh.GetMaxTriangleID(); tID < nMax; ++tID) {
        if (mesh.IsTriangle(tID)) {
            m_vWorkList.push_back(tID);
        }
    }
    const size_t nLive = m_vWorkList.size();
    SplitPass();
    // A minimum of zero turns off both kinds of collapse. CollapsePass runs before the sort and so
    // meets the split triangles in the order they were made; sorting earlier could change which
    // edges collapse first.
    if (m_fMinEdgeLength > 0.0f) {
        CollapsePass();
        // The live triangles come in id order; only the splits' new ones
        // after them need sorting before the two runs are merged.
        std::sort(m_vWorkList.begin() + static_cast<std::ptrdiff_t>(nLive), m_vWorkList.end());
        m_vMerged.resize(m_vWorkList.size());
        std::merge(m_vWorkList.begin(), m_vWorkList.begin() + static_cast<std::ptrdiff_t>(nLive),
                   m_vWorkList.begin() + static_cast<std::ptrdiff_t>(nLive), m_vWorkList.end(), m_vMerged.begin());
        m_vWorkList.swap(m_vMerged);
        TipCollapsePass();
    }
    FlipPass();
    SmoothPass();
}

// ---- Splits ---------------------------------------------------------------------------

bool HolePatchRemesher::ShouldSplit(unsigned a, unsigned b, SplitCandidate& out) const
{
    if (a == b) {
        return false;
    }
    const Vector3f& pA = m_pMesh->GetVertexRef(a);
    const Vector3f& pB = m_pMesh->GetVertexRef(b);
    // The second factor works out to 1, so the key is the squared length: with a maximum of 2, an
    // edge of length 3 gives 9 > 4 and qualifies, while one of exactly 2 does not.
    const float fKey = (pA - pB).SquaredLength() * std::sqrt((1.0f + 1.0f) * 0.5f);
    if (!(fKey > m_fMaxEdgeLength * m_fMaxEdgeLength)) {
        return false;
    }
    const unsigned eID = m_pMesh->FindEdge(a, b);
    if (eID == kInvalid || m_pMesh->IsBoundaryEdge(eID)) {
        return false;
    }
    unsigned v[2], t[2];
    m_pMesh->GetEdge(eID, v, t);
    // The ends follow the edge's stored order, not the caller's, so the two triangles beside an
    // edge produce identical candidates and SplitPass can drop one.
    out.a = v[0];
    out.b = v[1];
    out.fKey = fKey;
    return true;
}

// Queues the over-long interior edges once, longest first, then splits them. Edges made by these
// splits are not queued in the same pass: on a flat patch with a maximum of 2, an edge of length 8
// becomes two of length 4, and splitting those takes another RefineStep.
void HolePatchRemesher::SplitPass()
{
    m_vQueue.clear();
    const size_t nTriangles = m_vWorkList.size();
    SplitCandidate candidate;
    for (size_t i = 0; i < nTriangles; ++i) {
        const unsigned tID = m_vWorkList[i];
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        const unsigned nTri[3] = {pTri[0], pTri[1], pTri[2]};
        for (int j = 0; j < 3; ++j) {
            if (ShouldSplit(nTri[j], nTri[(j + 1) % 3], candidate)) {
                m_vQueue.push_back(candidate);
            }
        }
    }
    std::sort(m_vQueue.begin(), m_vQueue.end(), [](const SplitCandidate& x, const SplitCandidate& y) {
        return QueuedBefore(x.fKey, x.a, x.b, y.fKey, y.a, y.b);
    });
    m_vQueue.erase(std::unique(m_vQueue.begin(), m_vQueue.end(),
                               [](const SplitCandidate& x, const SplitCandidate& y) {
                                   return x.fKey == y.fKey && x.a == y.a && x.b == y.b;
                               }),
                   m_vQueue.end());
    for (const SplitCandidate& queued : m_vQueue) {
        SplitEdge(queued);
    }
}

void HolePatchRemesher::SplitEdge(const SplitCandidate& candidate)
{
    const unsigned a = candidate.a;
    const unsigned b = candidate.b;
    if (a == b || !m_pMesh->IsVertex(a) || !m_pMesh->IsVertex(b)) {
        return;
    }
    const unsigned eID = m_pMesh->FindEdge(a, b);
    if (eID == kInvalid) {
        return;
    }
    const Vector3f& pA = m_pMesh->GetVertexRef(a);
    const Vector3f& pB = m_pMesh->GetVertexRef(b);
    if (m_fMaxEdgeLength * m_fMaxEdgeLength > (pA - pB).SquaredLength()) {
        return;
    }
    Vector3f vPosition, vNormal;
    CubicPoint(a, b, vPosition, vNormal);
    unsigned vNew = kInvalid;
    unsigned newT[2] = {kInvalid, kInvalid};
    if (!m_pMesh->SplitEdge(eID, vNew, newT)) {
        return;
    }
    m_pMesh->SetVertex(vNew, vPosition, &vNormal);
    for (unsigned tNew : newT) {
        if (tNew != kInvalid && m_pMesh->IsTriangle(tNew)) {
            m_vWorkList.push_back(tNew);
        }
    }
}

// ---- Collapses ---------------------------------------------------------------------------

bool HolePatchRemesher::CollapseTest(unsigned tID, unsigned& a, unsigned& b) const
{
    if (!m_pMesh->IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    Vector3f p[3];
    for (int j = 0; j < 3; ++j) {
        p[j] = m_pMesh->GetVertexRef(pTri[j]);
    }
    float fLengths[3];
    for (int j = 0; j < 3; ++j) {
        fLengths[j] = (p[(j + 1) % 3] - p[j]).Length();
    }
    // Length j belongs to the side from corner j to the next. Side 0 must be strictly shortest to
    // win, and a tie between 1 and 2 goes to 2: lengths 1, 1, 2 pick side 1, and 3, 1, 1 pick side
    // 2.
    int u = 2;
    if (fLengths[0] < fLengths[1] && fLengths[0] < fLengths[2]) {
        u = 0;
    } else if (fLengths[1] < fLengths[2]) {
        u = 1;
    }
    a = pTri[u];
    b = pTri[(u + 1) % 3];
    if (!m_pMesh->IsVertex(a) || !m_pMesh->IsVertex(b)) {
        return false;
    }
    const float fScale = (1.0f + 1.0f) * 0.5f;
    return fScale * m_fMinEdgeLength > fLengths[u];
}

// Works in batches of triangles that share no vertex. Of (1,2,3), (3,4,5) and (6,7,8), the first
// batch takes the first and third; the second waits because vertex 3 is taken. The loop ends
// because a round takes at least the first live candidate left, the touched list having just been
// cleared.
void HolePatchRemesher::CollapsePass()
{
    m_vCandidates.clear();
    unsigned a = kInvalid;
    unsigned b = kInvalid;
    for (unsigned tID : m_vWorkList) {
        if (CollapseTest(tID, a, b)) {
            m_vCandidates.push_back(tID);
        }
    }
    bool bAnotherBatch = !m_vCandidates.empty();
    while (bAnotherBatch) {
        bAnotherBatch = false;
        m_vTouched.assign(m_pMesh->GetMaxVertexID(), 0);
        m_vBatch.clear();
        for (unsigned& tEntry : m_vCandidates) {
            if (tEntry == kInvalid || !m_pMesh->IsTriangle(tEntry)) {
                continue;
            }
            const unsigned* pTri = m_pMesh->GetTriangle(tEntry);
            if (m_vTouched[pTri[0]] != 0 || m_vTouched[pTri[1]] != 0 || m_vTouched[pTri[2]] != 0) {
                bAnotherBatch = true;
                continue;
            }
            for (int j = 0; j < 3; ++j) {
                m_vTouched[pTri[j]] = 1;
            }
            m_vBatch.push_back(tEntry);
            tEntry = kInvalid;
        }
        for (unsigned tID : m_vBatch) {
            // Tested again because collapses since the first test may have moved a corner,
            // lengthening the side or making another one the shortest.
            if (CollapseTest(tID, a, b)) {
                CollapseEdge(a, b);
            }
        }
    }
}

// Asks whether pulling vMove onto a fixed vKeep would leave a sliver with all three corners on the
// border. SmoothPass does not move marked vertices, so it could not improve such a triangle
// afterwards. Triangles holding both ends vanish with the edge and are passed over.
bool HolePatchRemesher::CollapseFreezesBorderTriangle(unsigned vKeep, unsigned vMove) const
{
    if (!m_pMesh->HasMark(vKeep)) {
        return false;
    }
    for (unsigned tID : m_pMesh->VertexTriangles(vMove)) {
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        if (pTri[0] == vKeep || pTri[1] == vKeep || pTri[2] == vKeep) {
            continue;
        }
        int nOnBorder = 0;
        Vector3f p[3];
        for (int j = 0; j < 3; ++j) {
            nOnBorder += pTri[j] != vMove && m_pMesh->HasMark(pTri[j]) ? 1 : 0;
            p[j] = m_pMesh->GetVertexRef(pTri[j] == vMove ? vKeep : pTri[j]);
        }
        if (nOnBorder == 2 && IsSliverTriangle(p)) {
            return true;
        }
    }
    return false;
}

void HolePatchRemesher::CollapseEdge(unsigned a, unsigned b)
{
    const unsigned eID = m_pMesh->FindEdge(a, b);
    if (!m_pMesh->IsEdge(eID)) {
        return;
    }
    // The fixed boundary's edges never go (the general mesh refuses them
    // after the same tests, which change nothing).
    if (m_pMesh->IsBoundaryEdge(eID)) {
        return;
    }
    unsigned nEdgeV[2], nEdgeT[2];
    m_pMesh->GetEdge(eID, nEdgeV, nEdgeT);
    const unsigned va = nEdgeV[0];
    const unsigned vb = nEdgeV[1];

    // With no mark, both flags stay false and the survivor moves to the cubic point. A mark on va
    // alone sets only bLockVa and pins va. A mark on vb sets both, and the edge is left as it is.
    bool bLockVa = m_pMesh->HasMark(va) || m_pMesh->HasMark(vb);
    bool bLockVb = false;
    Vector3f vPosition, vNormal;
    // Needs both ends, so it has to run before the collapse erases one. Its normal is used even
    // when the position is replaced by that of a fixed vertex.
    CubicPoint(va, vb, vPosition, vNormal);
    bLockVb = bLockVb || m_pMesh->HasMark(vb);
    bLockVa = bLockVa || m_pMesh->HasMark(va);
    if (bLockVa || bLockVb) {
        if (bLockVa && bLockVb) {
            return;
        }
        vPosition = m_pMesh->GetVertexRef(bLockVa ? va : vb);
    }
    if (bLockVa != bLockVb && CollapseFreezesBorderTriangle(bLockVa ? va : vb, bLockVa ? vb : va)) {
        return;
    }
    const unsigned vForce = bLockVb ? vb : va;
    const bool bForceKeep = bLockVa || bLockVb;
    unsigned vKeep, vErase;
    bool bKeepFixed;
    m_pMesh->ChooseCollapse(eID, bForceKeep ? vForce : kInvalid, vKeep, vErase, bKeepFixed);
    if (!m_pMesh->CanCollapseInterior(eID, vKeep, vErase)) {
        return;
    }
    if (!m_pMesh->CollapseInterior(eID, vKeep, vErase, bKeepFixed)) {
        return;
    }
    m_pMesh->SetVertex(vKeep, vPosition, &vNormal);
}

// ---- Tip collapses -----------------------------------------------------------------------

void HolePatchRemesher::TipCollapsePass()
{
    // Replaces the three triangles around an unmarked vertex with the one its neighbours form. For
    // centre 9 with (9,1,2), (9,2,3) and (9,3,1), the first gives 1 and 2 and the second adds 3,
    // so (1,2,3) keeps the winding of the old triangles.
    HolePatchMesh& mesh = *m_pMesh;
    m_vCandidates.clear();
    for (unsigned tID : m_vWorkList) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            if (mesh.GetTriangleCount(pTri[j]) == 3 && !mesh.HasMark(pTri[j])) {
                m_vCandidates.push_back(pTri[j]);
            }
        }
    }
    // A vertex is found once for each of its listed triangles. The sort puts the repeats side by
    // side for std::unique and is also what the binary search needs.
    std::sort(m_vCandidates.begin(), m_vCandidates.end());
    m_vCandidates.erase(std::unique(m_vCandidates.begin(), m_vCandidates.end()), m_vCandidates.end());
    auto IsCandidate = [&](unsigned v) {
        return std::binary_search(m_vCandidates.begin(), m_vCandidates.end(), v);
    };

    for (unsigned vCenter : m_vCandidates) {
        if (!mesh.IsVertex(vCenter) || mesh.GetTriangleCount(vCenter) != 3) {
            continue;
        }
        const std::vector<unsigned>& vTris = mesh.VertexTriangles(vCenter);
        const unsigned tNbrs[3] = {vTris[0], vTris[1], vTris[2]};

        unsigned newTri[3] = {kInvalid, kInvalid, kInvalid};
        const unsigned* pTri0 = mesh.GetTriangle(tNbrs[0]);
        int i = -1;
        for (int j = 0; j < 3; ++j) {
            if (pTri0[j] == vCenter) {
                i = j;
                break;
            }
        }
        if (i >= 0) {
            newTri[0] = pTri0[(i + 1) % 3];
            newTri[1] = pTri0[(i + 2) % 3];
            const unsigned* pTri1 = mesh.GetTriangle(tNbrs[1]);
            for (int j = 0; j < 3; ++j) {
                if (pTri1[j] != vCenter && pTri1[j] != newTri[0] && pTri1[j] != newTri[1]) {
                    newTri[2] = pTri1[j];
                    break;
                }
            }
        }
        // If a neighbour is a candidate too, the centre stays, so removing one listed vertex never
        // changes the fan of another.
        if (IsCandidate(newTri[0]) || IsCandidate(newTri[1]) || IsCandidate(newTri[2])) {
            continue;
        }
        if (newTri[0] == kInvalid || newTri[1] == kInvalid || newTri[2] == kInvalid || newTri[0] == newTri[1] ||
            newTri[1] == newTri[2] || newTri[0] == newTri[2] ||
            mesh.FindTriangle(newTri[0], newTri[1], newTri[2]) != kInvalid) {
            continue;
        }
        // Smoothing cannot move any of three marked corners, so a sliver made here would keep its
        // shape.
        if (mesh.HasMark(newTri[0]) && mesh.HasMark(newTri[1]) && mesh.HasMark(newTri[2])) {
            Vector3f p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = mesh.GetVertexRef(newTri[k]);
            }
            if (IsSliverTriangle(p)) {
                continue;
            }
        }
        // These references are given back only after the new triangle is in, so the outer vertices
        // stay referenced in between, even when the fan held their last triangles.
        for (int k = 0; k < 3; ++k) {
            mesh.IncrementVertexRefCount(newTri[k]);
        }
        mesh.RemoveVertex(vCenter);
        // An outer vertex loses two triangles and gains this one. One that had four now has three,
        // but it is not in the list and waits for a later RefineStep.
        mesh.AppendTriangle(newTri[0], newTri[1], newTri[2]);
        for (int k = 0; k < 3; ++k) {
            mesh.DecrementVertexRefCount(newTri[k]);
        }
    }
}

// ---- Flips -------------------------------------------------------------------------------

bool HolePatchRemesher::FlipCandidate(unsigned tID, unsigned& eID) const
{
    const HolePatchMesh& mesh = *m_pMesh;
    if (!mesh.IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = mesh.GetTriangle(tID);
    const unsigned v[3] = {pTri[0], pTri[1], pTri[2]};
    const Vector3f p[3] = {mesh.GetVertexRef(v[0]), mesh.GetVertexRef(v[1]), mesh.GetVertexRef(v[2])};
    const double fSqrLength[3] = {ToDouble(p[1] - p[0]).SquaredLength(), ToDouble(p[2] - p[1]).SquaredLength(),
                                  ToDouble(p[0] - p[2]).SquaredLength()};
    const int g = LargestOfThree(fSqrLength);
    const unsigned nEdge = mesh.FindEdge(v[g], v[(g + 1) % 3]);
    if (nEdge == kInvalid) {
        return false;
    }
    unsigned nOpposing[2];
    mesh.GetEdgeOpposingVertices(nEdge, nOpposing);
    const unsigned b = v[g];
    const unsigned c = v[(g + 1) % 3];
    if (nOpposing[0] == kInvalid || nOpposing[1] == kInvalid) {
        return false;
    }
    unsigned nOpposite[2];
    const unsigned vFirst = v[(g + 2) % 3];
    // Orders the pair so that index 0 is this triangle's own corner opposite the longest side; the
    // flipped edge would join the two.
    if (nOpposing[0] == vFirst) {
        nOpposite[0] = nOpposing[0];
        nOpposite[1] = nOpposing[1];
    } else if (nOpposing[1] == vFirst) {
        nOpposite[0] = nOpposing[1];
        nOpposite[1] = nOpposing[0];
    } else {
        return false;
    }
    const Wm4::Vector3d pb = ToDouble(mesh.GetVertexRef(b)), pc = ToDouble(mesh.GetVertexRef(c)),
                        pq = ToDouble(mesh.GetVertexRef(nOpposite[0])), pr = ToDouble(mesh.GetVertexRef(nOpposite[1]));
    const double fBefore0 = TriangleAspectRatio<double>(pb, pc, pq);
    const double fBefore1 = TriangleAspectRatio<double>(pb, pc, pr);
    const double fAfter0 = TriangleAspectRatio<double>(pb, pq, pr);
    const double fAfter1 = TriangleAspectRatio<double>(pc, pq, pr);
    if (!std::isfinite(fAfter0) || !std::isfinite(fAfter1)) {
        return false;
    }
    const bool bBeforeFinite = std::isfinite(fBefore0) && std::isfinite(fBefore1);
    // The flip must not raise the mean aspect ratio of the pair: 4 and 6 before against 3 and 5
    // after passes, as 4 is below 5. If an old ratio is not finite there is nothing to compare
    // with, and finite new ones are enough here.
    if (bBeforeFinite && (fAfter1 + fAfter0) * 0.5 > (fBefore1 + fBefore0) * 0.5) {
        return false;
    }
    const double fTol = 0.2f;
    // The midpoints of the old and new edges may lie at most a fifth of the old edge's length
    // apart, so 2 for a length of 10. A ratio above 10 in either old triangle waives this, so that
    // very thin triangles can be flipped in a lopsided pair as well.
    if (!(fBefore0 > 10.0) && !(fBefore1 > 10.0) && fTol < 1.0) {
        const Wm4::Vector3d m1 = (pb + pc) * 0.5;
        const Wm4::Vector3d m2 = (pq + pr) * 0.5;
        if ((m1 - m2).SquaredLength() > fTol * fTol * (pc - pb).SquaredLength()) {
            return false;
        }
    }
    HolePatchMesh::EdgeNbrhood nb;
    if (!mesh.GetEdgeNbrhood(nEdge, nb)) {
        return false;
    }
    eID = nEdge;
    return true;
}

// Repeats the whole test before each flip, since a flip reshapes two triangles and both may be
// listed; the second is then judged by its new shape. The sort matters when the collapses were
// skipped, which leaves the split triangles out of id order.
void HolePatchRemesher::FlipPass()
{
    m_vCandidates.clear();
    for (unsigned tID : m_vWorkList) {
        unsigned eID = kInvalid;
        if (FlipCandidate(tID, eID)) {
            m_vCandidates.push_back(tID);
        }
    }
    std::sort(m_vCandidates.begin(), m_vCandidates.end());
    for (unsigned tID : m_vCandidates) {
        unsigned eID = kInvalid;
        if (FlipCandidate(tID, eID)) {
            HolePatchMesh::EdgeNbrhood nb;
            if (m_pMesh->GetEdgeNbrhood(eID, nb)) {
                m_pMesh->FlipEdge(eID, &nb);
            }
        }
    }
}

// ---- Smoothing ---------------------------------------------------------------------------

bool HolePatchRemesher::MoveMakesBorderSliver(unsigned v, const Vector3f& p) const
{
    for (unsigned tID : m_pMesh->VertexTriangles(v)) {
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        int nOnBorder = 0;
        for (int j = 0; j < 3; ++j) {
            nOnBorder += pTri[j] != v && m_pMesh->HasMark(pTri[j]) ? 1 : 0;
        }
        if (nOnBorder != 2) {
            continue;
        }
        Vector3f vBefore[3], vAfter[3];
        for (int j = 0; j < 3; ++j) {
            vBefore[j] = m_pMesh->GetVertexRef(pTri[j]);
            vAfter[j] = pTri[j] == v ? p : vBefore[j];
        }
        // A triangle already below 15 degrees may still move if it gets no narrower. Going from 10
        // to 12 degrees lowers the cosine from 0.985 to 0.978 and is allowed; going to 8 raises it
        // to 0.990 and is refused.
        if (IsSliverTriangle(vAfter) && SmallestAngleCos(vAfter) > SmallestAngleCos(vBefore)) {
            return true;
        }
    }
    return false;
}

// Moves each unmarked vertex to the average of its edge neighbours: (0,0,0), (2,0,0) and (1,3,0)
// give (1,1,0). The results wait in m_vSmoothed for a second loop, so the averages use old
// positions only; writing them at once would make the outcome depend on vertex order.
void HolePatchRemesher::SmoothPass()
{
    HolePatchMesh& mesh = *m_pMesh;
    m_vVertices.clear();
    for (unsigned vID = 0, nMax = mesh.GetMaxVertexID(); vID < nMax; ++vID) {
        if (mesh.IsVertex(vID)) {
            m_vVertices.push_back(vID);
        }
    }
    const size_t n = m_vVertices.size();
    m_vSmoothed.assign(n, Vector3f::ZERO);
    // The step's factor: weight 1, no damping, smoothing factor 1.
    const float k = static_cast<float>(1.0 * (1.0 - 0.0) * (1.0 - 0.0) * 1.0f);
    for (size_t j = 0; j < n; ++j) {
        const unsigned vID = m_vVertices[j];
        if (mesh.HasMark(vID)) {
            continue;
        }
        const Vector3f c = mesh.GetVertexRef(vID);
        Vector3f g = c;
        const std::vector<unsigned>& vEdges = mesh.VertexEdges(vID);
        if (!vEdges.empty()) {
            Vector3f vSum(0.0f, 0.0f, 0.0f);
            for (unsigned eID : vEdges) {
                vSum += mesh.GetVertexRef(mesh.OtherEnd(eID, vID));
            }
            g = vSum / static_cast<float>(vEdges.size());
            if (g.X() == FLT_MAX || g.Y() == FLT_MAX || g.Z() == FLT_MAX) {
                g = c;
            }
        }
        Vector3f p = c * (1.0f - k) + g * k;
        if (MoveMakesBorderSliver(vID, p)) {
            p = c;
        }
        m_vSmoothed[j] = p;
    }
    for (size_t j = 0; j < n; ++j) {
        // Marked vertices still have a zero entry in m_vSmoothed, so without this test the border
        // would jump to the origin.
        if (!mesh.HasMark(m_vVertices[j])) {
            mesh.SetVertex(m_vVertices[j], m_vSmoothed[j]);
        }
    }
}

}  // namespace xgm
