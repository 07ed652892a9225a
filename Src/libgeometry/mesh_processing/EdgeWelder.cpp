/*
 * Welds two boundary spans edge by edge, either by merging paired vertices or by joining the
 * edges. Both public weld calls decide the direction of span 2 and hand over to Weld, which pairs
 * the vertices, keeps only the edges whose two ends pair up both ways, welds those in order while
 * tracking replaced ids, and may then fill the small holes left. Initialize must bind a mesh
 * before spans are welded or searched; the welder edits that mesh directly and keeps using it
 * between calls.
 */
#include "mesh_processing/EdgeWelder.h"

#include <cfloat>
#include <cmath>
#include <set>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

float SquaredDistance(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    const Wm4::Vector3f d = a - b;
    return d.Dot(d);
}

// Closes a hole loop (oriented along the triangles around it) with triangles
// running against the loop: one triangle for three vertices, otherwise a fan
// around a new vertex at the loop's centroid.
void FillSmallHole(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    const size_t n = vLoop.size();
    if (n < 3) {
        return;
    }
    if (n == 3) {
        mesh.AppendTriangle(vLoop[2], vLoop[1], vLoop[0]);
        return;
    }
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    for (unsigned v : vLoop) {
        vSum += mesh.GetVertexRef(v);
    }
    const unsigned vCentre = mesh.AppendVertex(vSum / static_cast<float>(n));
    // For a loop of four this gives (1, 0, c), (2, 1, c), (3, 2, c) and (0, 3, c): each rim edge
    // is walked opposite to its existing neighbour, which keeps the facing consistent.
    for (size_t j = 0; j < n; ++j) {
        mesh.AppendTriangle(vLoop[(j + 1) % n], vLoop[j], vCentre);
    }
}

}  // namespace

EdgeWelder::EdgeWelder() : m_pMesh(nullptr), m_pChangeTracker(nullptr), m_bFillSmallHoles(false), m_nMaxHoleVertices(5)
{
}

void EdgeWelder::Initialize(VFTriangleMesh* pMesh, MeshChangeTracker* pChangeTracker)
{
    m_pMesh = pMesh;
    m_pChangeTracker = pChangeTracker;
}

void EdgeWelder::SetOptions(bool bFillSmallHoles, int nMaxHoleVertices)
{
    m_bFillSmallHoles = bFillSmallHoles;
    m_nMaxHoleVertices = nMaxHoleVertices;
}

bool EdgeWelder::WeldEdgeSpans(const std::vector<unsigned>& vSpan1, const std::vector<unsigned>& vSpan2, bool bJoin,
                               bool bMatchByIndex)
{
    // Reversing span 2 pairs its last vertex with the first of span 1 when matching by index,
    // which suits spans that run in opposite directions along the crack.
    return Weld(vSpan1, vSpan2, true, bJoin, bMatchByIndex, false);
}

bool EdgeWelder::WeldEdgeSpansVerified(const std::vector<unsigned>& vSpan1, const std::vector<unsigned>& vSpan2,
                                       bool bMatchByIndex)
{
    bool bReverse = false;
    if (m_pMesh != nullptr && !vSpan1.empty() && !vSpan2.empty()) {
        const Wm4::Vector3f& p0 = m_pMesh->GetVertexRef(vSpan1[0]);
        const float s = std::sqrt(SquaredDistance(m_pMesh->GetVertexRef(vSpan2[0]), p0));
        const float e = std::sqrt(SquaredDistance(m_pMesh->GetVertexRef(vSpan2.back()), p0));
        // With span 2 starting 5 away from p0 and ending 1 away, it is reversed; pairing by index
        // keeps the given order whatever the distances.
        bReverse = (s > e) && !bMatchByIndex;
    }
    return Weld(vSpan1, vSpan2, bReverse, false, bMatchByIndex, true);
}

// True means the pass ran, even if some edges stayed open; false comes back before the mesh has
// been changed.
bool EdgeWelder::Weld(const std::vector<unsigned>& vSpan1, const std::vector<unsigned>& vSpan2, bool bReverse2,
                      bool bJoin, bool bMatchByIndex, bool bReport)
{
    if (m_pMesh == nullptr) {
        return false;
    }
    VFTriangleMesh& mesh = *m_pMesh;

    std::set<unsigned> region;
    // Gathered before the weld, while the span vertices still exist; merging can replace span 2
    // vertices by those of span 1.
    if (m_bFillSmallHoles) {
        MeshIndexUtil::VerticesToTriangles(mesh, vSpan1, region);
        MeshIndexUtil::VerticesToTriangles(mesh, vSpan2, region);
    }

    const int nCount1 = static_cast<int>(vSpan1.size());
    const int nCount2 = static_cast<int>(vSpan2.size());
    // Past this point both counts are positive, so the modulo steps are defined and each nearest
    // search yields a valid index.
    if (nCount1 == 0 || nCount2 == 0) {
        return false;
    }
    const std::vector<unsigned>& S = vSpan1;
    std::vector<unsigned> T(vSpan2);
    if (bReverse2) {
        for (int j = 0; j < nCount2; ++j) {
            T[j] = vSpan2[nCount2 - 1 - j];
        }
    }

    std::vector<int> match12(nCount1, -1);
    std::vector<int> match21(nCount2, -1);
    if (bMatchByIndex) {
        lgASSERT(nCount1 == nCount2);
        // The identity pairing cannot cover spans of different lengths.
        if (nCount1 != nCount2) {
            return false;
        }
        for (int i = 0; i < nCount1; ++i) {
            match12[i] = i;
            match21[i] = i;
        }
    } else {
        for (int i = 0; i < nCount1; ++i) {
            match12[i] = FindNearestSpanVertex(mesh.GetVertexRef(S[i]), T);
        }
        for (int j = 0; j < nCount2; ++j) {
            match21[j] = FindNearestSpanVertex(mesh.GetVertexRef(T[j]), S);
        }
    }

    BitSet agree(nCount1);
    BitSet contiguous(nCount1);
    int nDisagree = 0;
    // An edge counts only if both its ends and their partners choose each other and the partners
    // are neighbours too. With four vertices each, match12 = {0, 1, 1, 3} and match21 = {0, 1, 3,
    // 3} keep edges 0-1 and 3-0; i = 1 fails because the partner after 1 is 2 while match12[2] is
    // 1, and i = 2 fails because match21[1] is 1. nDisagree is then 2.
    for (int i = 0; i < nCount1; ++i) {
        const int m = match12[i];
        const int iNext = (i + 1) % nCount1;
        const int mNext = (m + 1) % nCount2;
        const bool bAgree = (match21[m] == i);
        const bool bContiguous = bAgree && mNext == match12[iNext] && match21[mNext] == iNext;
        agree.Set(i, bAgree);
        contiguous.Set(i, bContiguous);
        nDisagree += bContiguous ? 0 : 1;
    }

    if (bReport && nDisagree > 0) {
        DebugPrintf("Failed to agree on weld at %d of %d points\n", nDisagree, nCount1);
        for (int i = 0; i < nCount1; ++i) {
            // span 2 may be shorter than span 1: its column ends with it.
            const int n21 = (i < nCount2) ? match21[i] : -1;
            DebugPrintf("[%3d] v1: %3d   v2: %3d   agree: %d   congit: %d\n", i, match12[i], n21,
                        agree.Get(i) ? 1 : 0, contiguous.Get(i) ? 1 : 0);
        }
    }

    IDMap vertexMap(IDMap::Sparse);
    vertexMap.Initialize(mesh.GetMaxVertexID(), mesh.GetMaxVertexID());
    // Ids without a mapping come back unchanged, so vertices not yet welded need no entry.
    vertexMap.m_bPassThrough = true;
    for (int i = 0; i < nCount1; ++i) {
        if (!contiguous.Get(i)) {
            continue;
        }
        const int iNext = (i + 1) % nCount1;
        // Neighbouring edges share a vertex, so an end may already have been merged by an earlier
        // step; the map gives the id that stands for it now.
        const unsigned a = vertexMap.GetNew(S[i]);
        const unsigned b = vertexMap.GetNew(S[iNext]);
        const unsigned c0 = vertexMap.GetNew(T[match12[i]]);
        const unsigned d0 = vertexMap.GetNew(T[match12[iNext]]);
        // An earlier merge may have collapsed this edge to one vertex or closed it, so it is
        // checked against the mesh as it is now.
        if (a == b || !mesh.IsVertex(a) || !mesh.IsVertex(b) || !mesh.IsBoundaryEdge(a, b)) {
            continue;
        }
        if (m_pChangeTracker != nullptr) {
            m_pChangeTracker->MarkVertexModified(a);
            m_pChangeTracker->MarkVertexModified(b);
            m_pChangeTracker->MarkVertexModified(c0);
            m_pChangeTracker->MarkVertexModified(d0);
        }
        if (bJoin) {
            mesh.JoinBoundaryEdges(a, b, c0, d0);
        } else {
            // An edge already welded to its partner (both ends mapped onto
            // it) has nothing left to weld. A partner pair that is no
            // boundary edge (where the loops of a group meet at a point,
            // the span runs from one loop on to the next) or whose ends
            // share a triangle with ours cannot be welded: the edge stays
            // open for the hole filling after the weld.
            if (a == c0 && b == d0) {
                continue;
            }
            const bool bOK = mesh.MergeBoundaryEdges(a, b, c0, d0);
            if (!bOK && bReport) {
                DebugPrintf("Edge (%u %u) not welded to (%u %u)\n", a, b, c0, d0);
            }
            // Only a weld that happened redirects later edges to the survivors.
            if (bOK) {
                if (c0 != a) {
                    vertexMap.SetMapping(c0, a);
                }
                if (d0 != b) {
                    vertexMap.SetMapping(d0, b);
                }
            }
        }
    }

    if (nDisagree > 0 && m_bFillSmallHoles && !bJoin) {
        std::set<unsigned> liveRegion;
        // Triangles of the region may have gone during the weld, so only live ids are passed on.
        for (unsigned tID : region) {
            if (mesh.IsTriangle(tID)) {
                liveRegion.insert(tID);
            }
        }
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindROIBoundaryLoops(static_cast<const VFTriangleMesh&>(mesh), liveRegion, vLoops);
        for (const std::vector<unsigned>& vLoop : vLoops) {
            const int nSize = static_cast<int>(vLoop.size());
            // With the default limit of 5, loops of three or four vertices qualify.
            if (nSize >= m_nMaxHoleVertices) {
                continue;
            }
            // A loop around the region can also run through the inside of the mesh, where the
            // region merely ends; one edge that is not a mesh boundary rules the loop out.
            bool bHole = true;
            for (int j = 0; j < nSize && bHole; ++j) {
                bHole = mesh.IsBoundaryEdge(vLoop[j], vLoop[(j + 1) % nSize]);
            }
            if (bHole) {
                FillSmallHole(mesh, vLoop);
            }
        }
    }
    return true;
}

bool EdgeWelder::DebugCheckEdgeSpan(const std::vector<unsigned>& vSpan, bool bClosed) const
{
    const size_t n = vSpan.size();
    if (m_pMesh == nullptr || n < 2) {
        return true;
    }
    const size_t nEdges = bClosed ? n : n - 1;
    std::vector<double> vLengths(nEdges);
    double fSum = 0.0;
    for (size_t i = 0; i < nEdges; ++i) {
        vLengths[i] = std::sqrt(static_cast<double>(
            SquaredDistance(m_pMesh->GetVertexRef(vSpan[i]), m_pMesh->GetVertexRef(vSpan[(i + 1) % n]))));
        fSum += vLengths[i];
    }
    // The sum has to be complete first, hence the second pass. An open span of three vertices with
    // edges 1 and 2 long gives 3 / 3 * 1e-5 = 1e-5.
    const double fThreshold = (fSum / static_cast<double>(n)) * 1e-5;
    bool bOK = true;
    for (size_t i = 0; i < nEdges; ++i) {
        if (vLengths[i] < fThreshold) {
            DebugPrintf("[EdgeWelder::DebugCheckEdgeSpan] distance between %d and %d is %f\n", static_cast<int>(i),
                        static_cast<int>((i + 1) % n), vLengths[i]);
            bOK = false;
        }
    }
    return bOK;
}

int EdgeWelder::FindNearestSpanVertex(const Wm4::Vector3f& vPoint, const std::vector<unsigned>& vSpan) const
{
    int nBest = -1;
    float fBest = FLT_MAX;
    for (size_t j = 0; j < vSpan.size(); ++j) {
        const float fDist = SquaredDistance(vPoint, m_pMesh->GetVertexRef(vSpan[j]));
        // The test on nBest accepts the first vertex whatever its distance, so a span with
        // vertices never yields -1.
        if (nBest < 0 || fDist < fBest) {
            fBest = fDist;
            nBest = static_cast<int>(j);
        }
    }
    return nBest;
}

float EdgeWelder::FindClosestSpanPair(const std::vector<unsigned>& vSpanA, const std::vector<unsigned>& vSpanB,
                                      float& fDistance, int& nIndexA, int& nIndexB) const
{
    float fBest = FLT_MAX;
    nIndexA = -1;
    nIndexB = -1;
    for (size_t i = 0; i < vSpanA.size(); ++i) {
        for (size_t j = 0; j < vSpanB.size(); ++j) {
            const float fDist = SquaredDistance(m_pMesh->GetVertexRef(vSpanA[i]), m_pMesh->GetVertexRef(vSpanB[j]));
            // Squared values are enough for comparing; the root is taken once, for the winner.
            if (fDist < fBest) {
                fBest = fDist;
                nIndexA = static_cast<int>(i);
                nIndexB = static_cast<int>(j);
            }
        }
    }
    fDistance = std::sqrt(fBest);
    return fDistance;
}

}  // namespace xgm
