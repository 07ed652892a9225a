// The split pass of the remesher: every edge of the step's triangles that is
// longer than the maximum edge length is cut at a new vertex, longest first.
// Also the rule that places a vertex on an edge (InterpolateEdgeVertex), which
// the collapse pass reuses for the merged vertex.

#include "mesh_processing/MeshRefinement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using Wm4::Vector3f;

Vector3f UnitVector(Vector3f v)
{
    v.Normalize();
    return v;
}

// The midpoint of the segment, with the normalised mean of the end normals.
void LinearMidpoint(const Vector3f& pA, const Vector3f& nA, const Vector3f& pB, const Vector3f& nB,
                    MeshRefinement::EdgeVertexData& out)
{
    const float t = 0.5f;
    out.vPosition = pA * (1.0f - t) + pB * t;
    out.vNormal = UnitVector(nA * (1.0f - t) + nB * t);
}

// The middle of the cubic that leaves each end perpendicular to its normal
// (a point-normal curve): each inner control point is the end's third-way
// point along the edge pulled back into the end's tangent plane.
void CubicMidpoint(const Vector3f& pA, const Vector3f& nA, const Vector3f& pB, const Vector3f& nB,
                   MeshRefinement::EdgeVertexData& out)
{
    const float t = 0.5f;
    const float u = 1.0f - t;
    const float v = nA.Dot(pB - pA);
    const float w = nB.Dot(pA - pB);
    const Vector3f cA = (pA * 2.0f + pB - nA * v) / 3.0f;
    const Vector3f cB = (pB * 2.0f + pA - nB * w) / 3.0f;
    out.vPosition = pA * (t * t * t) + pB * (u * u * u) + cA * (3.0f * t * t * u) + cB * (3.0f * t * u * u);

    // The mid normal blends the end normals with their sum mirrored in the
    // plane perpendicular to the edge. A zero-length edge has no such plane:
    // the sum itself is used then.
    const Vector3f d = pB - pA;
    const Vector3f s = nA + nB;
    const float fDD = d.Dot(d);
    const Vector3f h = fDD > 0.0f ? UnitVector(s - d * (2.0f * s.Dot(d) / fDD)) : UnitVector(s);
    out.vNormal = UnitVector(nA * (t * t) + nB * (u * u) + h * (t * u));
}

// What one UV layer holds along the edge about to be split, read before the
// split (afterwards the edge's triangles no longer hold it).
struct LayerEdges
{
    int nCount = 0;
    unsigned uvEdges[2] = {IMesh::InvalidID, IMesh::InvalidID};
};

}  // namespace

bool MeshRefinement::SplitCandidate::operator<(const SplitCandidate& other) const
{
    if (fKey != other.fKey) {
        return fKey > other.fKey;
    }
    if (a != other.a) {
        return a > other.a;
    }
    return b > other.b;
}

void MeshRefinement::SplitPass()
{
    m_SplitQueue.clear();
    // The step's cancel is heard every kSplitsPerPoll triangles looked at and
    // every kSplitsPerPoll edges split: a coarse box against a dense sphere
    // splits the box's region into millions of triangles in one pass. A
    // cancelled pass leaves the mesh whole, split part of the way.
    auto cancelled = [this](size_t n) {
        return n % kSplitsPerPoll == kSplitsPerPoll - 1 && m_pStepMonitor != nullptr && m_pStepMonitor->IsCancelled();
    };

    // Splits append to the work list; only the triangles there now are looked at.
    const size_t nTriangles = m_vWorkList.size();
    SplitCandidate candidate;
    for (size_t i = 0; i < nTriangles; ++i) {
        if (cancelled(i)) {
            return;
        }
        const unsigned tID = m_vWorkList[i];
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        for (int j = 0; j < 3; ++j) {
            if (ShouldSplit(nTri[j], nTri[(j + 1) % 3], candidate)) {
                m_SplitQueue.push_back(candidate);
            }
        }
    }
    // Longest first; an edge met from both its triangles is split once.
    std::sort(m_SplitQueue.begin(), m_SplitQueue.end());
    m_SplitQueue.erase(std::unique(m_SplitQueue.begin(), m_SplitQueue.end(),
                                   [](const SplitCandidate& x, const SplitCandidate& y) {
                                       return !(x < y) && !(y < x);
                                   }),
                       m_SplitQueue.end());

    // Splitting one queued edge leaves every other queued edge in place, so
    // the queue needs no upkeep; edges made by the splits wait for the next step.
    // A split the mesh refuses is asked again by the next step, as a step
    // over the whole region would: its triangles join the front.
    std::vector<unsigned> vEdgeTris;
    size_t nQueued = 0;
    for (const SplitCandidate& queued : m_SplitQueue) {
        if (cancelled(nQueued++)) {
            return;
        }
        if (SplitEdge(queued) == SplitRefusedByMesh && m_bRecordSplitFront) {
            const unsigned eID = m_pMesh->FindEdge(queued.a, queued.b);
            if (eID != IMesh::InvalidID) {
                vEdgeTris.clear();
                m_pMesh->GetEdgeTriangles(eID, vEdgeTris);
                for (unsigned tID : vEdgeTris) {
                    if (tID != IMesh::InvalidID) {
                        m_vSplitFront.push_back(tID);
                    }
                }
            }
        }
    }
}

bool MeshRefinement::ShouldSplit(unsigned a, unsigned b, SplitCandidate& out) const
{
    if (a == b) {
        return false;
    }
    Vector3f pA, pB;
    GetVertex(a, pA);
    GetVertex(b, pB);
    // Without an edge scale the key is the squared length (the scale is 1).
    const bool bScaled = m_bEdgeScaleFromVertexAlpha || m_pEdgeScaleUV != nullptr || m_pEdgeScale3D != nullptr;
    const float fLength2 = (pA - pB).SquaredLength();
    const float fKey = bScaled ? fLength2 * std::sqrt((EdgeScale(a) + EdgeScale(b)) * 0.5f) : fLength2;
    // Written so that a key that is not a number (a negative edge scale) is
    // never queued: the queue can only order comparable keys.
    if (!(fKey > m_fMaxEdgeLength * m_fMaxEdgeLength)) {
        return false;
    }

    const unsigned eID = m_pMesh->FindEdge(a, b);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    if (m_bHasConstrainedEdges && IsConstrainedEdge(a, b)) {
        return false;
    }

    // One list for every edge of the pass (the passes run on one thread).
    unsigned nEdgeV[2];
    thread_local std::vector<unsigned> vIncidentTris;
    vIncidentTris.clear();
    m_pMesh->GetEdge(eID, nEdgeV, vIncidentTris);

    // An edge between the ROI and the rest is a border edge and stays, and so
    // does an edge with any triangle outside the ROI. The test asks the ROI
    // triangle set rather than searching the work list: while the border is
    // preserved, both hold the same triangles during this pass (the step
    // fills the work list from the set; a split adds its new triangles to
    // both; nothing leaves either before the pass ends), and the set answers
    // in logarithmic time, where a search of the list would make large
    // regions quadratic. Each triangle is looked up once.
    int nInROI = 0, nOutsideROI = 0;
    if (m_bPreserveROIBoundary) {
        for (unsigned tID : vIncidentTris) {
            if (tID != IMesh::InvalidID) {
                if (InROI(tID)) {
                    ++nInROI;
                } else {
                    ++nOutsideROI;
                }
            }
        }
        if (nInROI == 1) {
            return false;
        }
    }

    lgASSERT(vIncidentTris.size() > 1);
    const bool bMeshBoundary = vIncidentTris.size() < 2 || vIncidentTris[0] == IMesh::InvalidID ||
                               vIncidentTris[1] == IMesh::InvalidID;
    if (bMeshBoundary && m_nBoundaryMode == BoundaryFixed) {
        return false;
    }

    if (nOutsideROI > 0) {
        return false;
    }

    if (m_bSplitThinTrianglesAtLongestSide && IsShortSideOfThinTriangle(a, b, vIncidentTris)) {
        return false;
    }

    out.a = nEdgeV[0];
    out.b = nEdgeV[1];
    out.fKey = fKey;
    return true;
}

// A sliver, for the longest-side rule: lower over its longest side than a
// sixteenth of the maximum length (this is that part squared). At a half, the
// long thin sides of a cylinder would count as slivers too.
constexpr float kThinHeight2 = 1.0f / 256.0f;

bool MeshRefinement::IsShortSideOfThinTriangle(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris) const
{
    const float fMax2 = m_fMaxEdgeLength * m_fMaxEdgeLength;
    Vector3f pA, pB;
    GetVertex(a, pA);
    GetVertex(b, pB);
    const float fAB2 = (pA - pB).SquaredLength();
    for (unsigned tID : vEdgeTris) {
        if (tID == IMesh::InvalidID || !m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        unsigned c = IMesh::InvalidID;
        for (int j = 0; j < 3; ++j) {
            if (pTri[j] != a && pTri[j] != b) {
                c = pTri[j];
            }
        }
        if (c == IMesh::InvalidID) {
            continue;
        }
        Vector3f pC;
        GetVertex(c, pC);
        const float fLongest2 = std::max(fAB2, std::max((pA - pC).SquaredLength(), (pB - pC).SquaredLength()));
        if (!(fLongest2 > fAB2)) {
            continue;  // (a, b) is this triangle's longest side
        }
        // Height over the longest side, squared: (2 area)^2 / longest^2,
        // against (max / 16)^2.
        const float fDoubleArea2 = (pB - pA).Cross(pC - pA).SquaredLength();
        if (fDoubleArea2 < kThinHeight2 * fMax2 * fLongest2) {
            return true;
        }
    }
    return false;
}

int MeshRefinement::SplitEdge(const SplitCandidate& candidate)
{
    const unsigned a = candidate.a;
    const unsigned b = candidate.b;
    if (a == b || !m_pMesh->IsVertex(a) || !m_pMesh->IsVertex(b)) {
        return SplitNoLongerAnEdge;
    }
    const unsigned eID = m_pMesh->FindEdge(a, b);
    if (eID == IMesh::InvalidID) {
        return SplitNoLongerAnEdge;
    }

    // One list and one split record for every split of the pass (the passes
    // run on one thread; nothing below splits again before they are read).
    thread_local std::vector<unsigned> vEdgeTris;
    vEdgeTris.clear();
    m_pMesh->GetEdgeTriangles(eID, vEdgeTris);
    vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
    std::sort(vEdgeTris.begin(), vEdgeTris.end());

    // The queue key may carry an edge scale; the split itself wants the plain
    // length above the maximum.
    Vector3f pA, pB;
    GetVertex(a, pA);
    GetVertex(b, pB);
    if (m_fMaxEdgeLength * m_fMaxEdgeLength > (pA - pB).SquaredLength()) {
        return SplitNoLongerLongEnough;
    }

    // Each layer's edges along the base edge. A layer can mirror the split of
    // at most two of its triangles (one per side of the edge); a layer that
    // holds three triangles of a non-manifold edge could not follow, so the
    // split is refused before anything changes.
    std::vector<LayerEdges> vLayerEdges(m_vUVLayers.size());
    if (m_bHasUVLayers) {
        for (size_t i = 0; i < m_vUVLayers.size(); ++i) {
            const UVLayerMesh* pLayer = m_vUVLayers[i];
            unsigned tUV[2] = {IMesh::InvalidID, IMesh::InvalidID};
            unsigned nUVTris = 0;
            for (unsigned tID : vEdgeTris) {
                if (pLayer->IsTriangle(tID)) {
                    if (nUVTris < 2) {
                        tUV[nUVTris] = tID;
                    }
                    ++nUVTris;
                }
            }
            lgASSERT(nUVTris < 3);
            if (nUVTris >= 3) {
                return SplitRefusedByMesh;
            }
            vLayerEdges[i].nCount = pLayer->GetUVEdges(tUV[0], tUV[1], a, b, vLayerEdges[i].uvEdges);
        }
    }

    EdgeVertexData data[2];
    InterpolateEdgeVertex(a, b, data);

    if (!m_bPreserveROIBoundary) {
        for (unsigned tID : vEdgeTris) {
            AddTriangleToROI(tID);
        }
    }
    if (m_pChangeTracker != nullptr) {
        for (unsigned tID : vEdgeTris) {
            m_pChangeTracker->MarkTriangleModified(tID);
        }
    }

    thread_local VFTriangleMesh::EdgeSplitInfo info;
    if (!m_pMesh->SplitEdge(eID, &info, m_nBoundaryMode != BoundaryFixed)) {
        DebugPrintf("[EDGE SPLIT FAILED! - was boundary %d\n", m_pMesh->IsBoundaryEdge(eID) ? 1 : 0);
        return SplitRefusedByMesh;
    }

    const unsigned vNew = info.newV;
    m_pMesh->SetVertex(vNew, data[0].vPosition, &data[0].vNormal);
    if (m_pDisplace != nullptr) {
        // The record grows with the mesh when it is attached to it; one that
        // is not would be written past its end.
        if (m_pDisplace->GetRecordCount() <= vNew) {
            m_pDisplace->Resize(vNew + 1);
        }
        m_pDisplace->InitVertex(vNew, data[1].vPosition, data[1].vNormal);
    }

    for (const auto& pConstraint : m_vConstraints) {
        pConstraint->OnEdgeSplit(info.vEdge[0], info.vEdge[1], vNew);
    }

    for (size_t i = 0; i < m_vUVLayers.size() && m_bHasUVLayers; ++i) {
        const bool bUVOK = m_vUVLayers[i]->SplitEdge(info, vLayerEdges[i].nCount, vLayerEdges[i].uvEdges, nullptr);
        lgASSERT(bUVOK);
    }

    if (m_bRecordSplitFront) {
        m_vSplitFront.insert(m_vSplitFront.end(), vEdgeTris.begin(), vEdgeTris.end());
    }
    m_ROIVertices.insert(vNew);
    // New triangle k was cut from split triangle k. A non-manifold edge cuts
    // more than two triangles; their halves join the region alike.
    for (size_t k = 0; k < info.newT.size(); ++k) {
        const unsigned tNew = info.newT[k];
        if (tNew == IMesh::InvalidID || !m_pMesh->IsTriangle(tNew)) {
            continue;
        }
        InsertROITriangle(tNew);
        if (m_pExternalROISet != nullptr && k < info.origT.size() && m_pExternalROISet->count(info.origT[k]) != 0) {
            m_pExternalROISet->insert(tNew);
        }
        m_vWorkList.push_back(tNew);
        if (m_bRecordSplitFront) {
            m_vSplitFront.push_back(tNew);
        }
    }

    ++m_nSplitsDone;
    if (m_bEmitEditSignals) {
        EdgeSplitSignal.Emit(a, b, vNew);
    }
    return SplitDone;
}

void MeshRefinement::InterpolateEdgeVertex(unsigned a, unsigned b, EdgeVertexData data[2]) const
{
    // The cubic may bulge: at the mesh boundary, on face-group borders and on
    // chains of constraints that ask for straight splits it is only used when
    // the settings allow it.
    const bool bInteriorPair =
        m_bSmoothSplitAtBoundaries || (!m_pMesh->IsBoundaryVertex(a) && !m_pMesh->IsBoundaryVertex(b));
    const bool bGroupsAllow =
        m_bSmoothSplitAtBoundaries || (!m_pMesh->IsGroupBoundaryVertex(a) && !m_pMesh->IsGroupBoundaryVertex(b));
    const bool bCubic = bInteriorPair && m_nSplitInterpolation == 1 && bGroupsAllow && FreeForSmoothSplit(a) &&
                        FreeForSmoothSplit(b);
    auto Interpolate = [bCubic](const Vector3f& pA, const Vector3f& nA, const Vector3f& pB, const Vector3f& nB,
                                EdgeVertexData& out) {
        if (bCubic) {
            CubicMidpoint(pA, UnitVector(nA), pB, UnitVector(nB), out);
        } else {
            LinearMidpoint(pA, UnitVector(nA), pB, UnitVector(nB), out);
        }
    };

    Vector3f pA, pB, nA, nB;
    m_pMesh->GetVertex(a, pA, &nA);
    m_pMesh->GetVertex(b, pB, &nB);
    Interpolate(pA, nA, pB, nB, data[0]);

    if (m_pDisplace != nullptr) {
        m_pDisplace->GetVertex(a, pA, &nA);
        m_pDisplace->GetVertex(b, pB, &nB);
        Interpolate(pA, nA, pB, nB, data[1]);
    }
}

}  // namespace xgm
