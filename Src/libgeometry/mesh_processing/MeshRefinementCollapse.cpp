// The remesher's edge collapse pass.
//
// Every work-list triangle whose shortest edge is below the (scaled) minimum
// length nominates that edge. The nominated triangles are then taken in
// batches of triangles that share no vertex, so each collapse of a batch sees
// a neighbourhood no other collapse of the same batch has touched; the test
// is run again right before each collapse, since earlier batches change the
// mesh. An end of the edge may be locked (mesh or ROI border, UV seam,
// constraint corner, ...): the surviving vertex then stays where the locked
// end is, and an edge with both ends locked is left alone.

#include "mesh_processing/MeshRefinement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/DebugAssert.h"
#include "base/IdPassMarks.h"
#include "base/ProgressMonitor.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsCleanup.h"
#include "mesh_processing/RefinementConstraint.h"
#include "mesh_processing/UVLayerMeshUtils.h"

namespace xgm {

namespace {

// The shortest side of a triangle with corner positions p[3]: side u joins
// corners u and u + 1. Equal lengths go to the later side.
int ShortestSide(const Wm4::Vector3f p[3], float fLengths[3])
{
    for (int j = 0; j < 3; ++j) {
        fLengths[j] = (p[(j + 1) % 3] - p[j]).Length();
    }
    if (fLengths[0] < fLengths[1] && fLengths[0] < fLengths[2]) {
        return 0;
    }
    return fLengths[1] < fLengths[2] ? 1 : 2;
}

// The corner of the triangle that holds v, or -1.
int CornerOf(const unsigned* pTri, unsigned v)
{
    for (int j = 0; j < 3; ++j) {
        if (pTri[j] == v) {
            return j;
        }
    }
    return -1;
}

}  // namespace

// ---- The pass --------------------------------------------------------------------------------

void MeshRefinement::CollapsePass()
{
    // The step's cancel is heard before each batch and every
    // kCollapsesPerPoll collapses tried: a region refined to millions of
    // triangles takes many seconds to collapse.
    unsigned nTried = 0;
    auto cancelled = [this, &nTried]() {
        return ++nTried % kCollapsesPerPoll == 0 && m_pStepMonitor != nullptr && m_pStepMonitor->IsCancelled();
    };
    std::vector<unsigned> vCandidates;
    unsigned a = IMesh::InvalidID;
    unsigned b = IMesh::InvalidID;
    for (unsigned tID : m_vWorkList) {
        if (ShouldCollapse(tID, a, b)) {
            vCandidates.push_back(tID);
        }
    }

    std::vector<unsigned> vBatch;
    // The corners of the batch so far, a new pass of marks per batch: no walk
    // of the mesh's vertex ids (a brush collapses a region every step).
    thread_local IdPassMarks touched;
    bool bAnotherBatch = !vCandidates.empty();
    while (bAnotherBatch) {
        if (m_pStepMonitor != nullptr && m_pStepMonitor->IsCancelled()) {
            return;
        }
        bAnotherBatch = false;
        touched.Begin(m_pMesh->GetMaxVertexID());
        vBatch.clear();
        for (unsigned& tEntry : vCandidates) {
            // Entries that are no longer triangles stay, skipped in every batch.
            if (tEntry == IMesh::InvalidID || !m_pMesh->IsTriangle(tEntry)) {
                continue;
            }
            const unsigned* pTri = m_pMesh->GetTriangle(tEntry);
            if (touched.Has(pTri[0]) || touched.Has(pTri[1]) || touched.Has(pTri[2])) {
                bAnotherBatch = true;
                continue;
            }
            for (int j = 0; j < 3; ++j) {
                touched.Set(pTri[j]);
            }
            vBatch.push_back(tEntry);
            tEntry = IMesh::InvalidID;
        }
        for (unsigned tID : vBatch) {
            if (cancelled()) {
                return;
            }
            if (ShouldCollapse(tID, a, b)) {
                CollapseEdge(a, b);
            }
        }
    }
}

bool MeshRefinement::ShouldCollapse(unsigned tID, unsigned& a, unsigned& b) const
{
    return m_nCollapseTest == CollapseTestKeepNormals ? CollapseTestNormal(tID, a, b) : CollapseTestPlain(tID, a, b);
}

// ---- Collapse tests -------------------------------------------------------------------------

bool MeshRefinement::CollapseTestPlain(unsigned tID, unsigned& a, unsigned& b) const
{
    if (!m_pMesh->IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    Wm4::Vector3f p[3];
    for (int j = 0; j < 3; ++j) {
        GetVertex(pTri[j], p[j]);
    }
    float fLengths[3];
    const int u = ShortestSide(p, fLengths);
    a = pTri[u];
    b = pTri[(u + 1) % 3];
    if (!m_pMesh->IsVertex(a) || !m_pMesh->IsVertex(b)) {
        return false;
    }
    const float fScale = (EdgeScale(a) + EdgeScale(b)) * 0.5f;
    // No smallest-angle test: its cosine above cos 15 degrees needs all three angles below 15, which no triangle has.
    return fScale * m_fMinEdgeLength > fLengths[u];
}

bool MeshRefinement::CollapseTestNormal(unsigned tID, unsigned& a, unsigned& b) const
{
    if (!m_pMesh->IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    Wm4::Vector3f p[3];
    Wm4::Vector3f n[3];
    for (int j = 0; j < 3; ++j) {
        GetVertex(pTri[j], p[j], &n[j]);
    }
    float fLengths[3];
    const int u = ShortestSide(p, fLengths);
    const int u1 = (u + 1) % 3;
    a = pTri[u];
    b = pTri[u1];
    if (!m_pMesh->IsVertex(a) || !m_pMesh->IsVertex(b)) {
        return false;
    }
    const float fScale = (EdgeScale(a) + EdgeScale(b)) * 0.5f;
    // (No corner-angle test: see CollapseTestPlain.)
    bool bResult = fScale * m_fMinEdgeLength > fLengths[u];

    // Ends whose normals differ by more than the scaled angle lie across a
    // feature: collapsing the edge would flatten it.
    const float fAngle = fScale * m_fCollapseNormalAngle;
    if (std::cos(fAngle) > n[u].Dot(n[u1])) {
        bResult = false;
    } else if (bResult) {
        return true;
    }
    if (!m_bCreaseCollapse) {
        return bResult;
    }

    // Across a crease, an edge with exactly one locked end may still go when
    // moving the free end onto the locked one keeps its triangles' normals.
    bool bLockA = false;
    bool bLockB = false;
    bool bOnConstrainedEdge = false;
    ConstraintLocks(a, b, bLockA, bLockB, bOnConstrainedEdge);
    if (bLockA == bLockB) {
        return bResult;
    }
    const float k = bOnConstrainedEdge ? 0.25f : 0.5f;
    const float fCosLimit = std::cos(k * fAngle);
    if (bLockA) {
        bResult = bResult || MinNormalCosAfterMove(a, b) > fCosLimit;
    }
    if (bLockB) {
        bResult = bResult || MinNormalCosAfterMove(b, a) > fCosLimit;
    }
    return bResult;
}

void MeshRefinement::ConstraintLocks(unsigned a, unsigned b, bool& bLockA, bool& bLockB,
                                     bool& bOnConstrainedEdge) const
{
    // Only two ends of one constrained edge can be on a constrained edge.
    bOnConstrainedEdge = false;
    const bool bClaimedA = ClaimedByConstraint(a);
    const bool bClaimedB = ClaimedByConstraint(b);
    // Fixed: a corner of the constraints, or a constrained vertex on the mesh boundary.
    const bool bFixedA = IsConstraintCorner(a) || (bClaimedA && HasBoundaryMark(a));
    const bool bFixedB = IsConstraintCorner(b) || (bClaimedB && HasBoundaryMark(b));

    if (bFixedA && bFixedB) {
        bLockA = true;
        bLockB = true;
    } else if (!bClaimedA) {
        bLockA = bFixedA;
        bLockB = bClaimedB || bFixedB;
    } else if (!bClaimedB) {
        bLockA = true;
        bLockB = bFixedB;
    } else {
        // Two chain vertices: they may merge along their chain, never across.
        bOnConstrainedEdge = EdgeInConstraints(a, b);
        if (!bOnConstrainedEdge) {
            bLockA = true;
            bLockB = true;
        } else {
            bLockA = bFixedA;
            bLockB = bFixedB;
        }
    }
}

float MeshRefinement::MinNormalCosAfterMove(unsigned vKeep, unsigned vMove) const
{
    Wm4::Vector3f vKeepPosition;
    GetVertex(vKeep, vKeepPosition);
    std::vector<unsigned> vTris;
    m_pMesh->GetVertexTriangles(vMove, vTris, false);
    float fMinCos = 1.0f;
    for (unsigned tID : vTris) {
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        if (CornerOf(pTri, vKeep) >= 0) {
            continue;  // goes away with the collapse
        }
        Wm4::Vector3f p[3];
        GetTriVertices(tID, p);
        const Wm4::Vector3f vBefore = TriangleNormal(p[0], p[1], p[2]);
        p[CornerOf(pTri, vMove)] = vKeepPosition;
        const Wm4::Vector3f vAfter = TriangleNormal(p[0], p[1], p[2]);
        fMinCos = std::min(fMinCos, vBefore.Dot(vAfter));
    }
    return fMinCos;
}

// ---- UV layers -----------------------------------------------------------------------------------

// The preserved ROI border, or else a mesh boundary whose edges are neither
// split nor collapsed.
bool MeshRefinement::OnFrozenBorder(unsigned v) const
{
    if (m_bPreserveROIBoundary) {
        return m_ROIBoundaryVertices.count(v) != 0;
    }
    return m_nBoundaryMode == BoundaryFixed && HasBoundaryMark(v);
}

float MeshRefinement::SmallestAngleCos(const Wm4::Vector3f p[3])
{
    float fMaxCos = -1.0f;
    for (int j = 0; j < 3; ++j) {
        const Wm4::Vector3f u = p[(j + 1) % 3] - p[j];
        const Wm4::Vector3f v = p[(j + 2) % 3] - p[j];
        const float fLengths = u.Length() * v.Length();
        if (!(fLengths > 0.0f)) {
            return 1.0f;
        }
        fMaxCos = std::max(fMaxCos, u.Dot(v) / fLengths);
    }
    return fMaxCos;
}

bool MeshRefinement::IsSliverTriangle(const Wm4::Vector3f p[3])
{
    const float fCos15 = 0.96592583f;
    for (int j = 0; j < 3; ++j) {
        const Wm4::Vector3f u = p[(j + 1) % 3] - p[j];
        const Wm4::Vector3f v = p[(j + 2) % 3] - p[j];
        const float fLengths = u.Length() * v.Length();
        if (!(fLengths > 0.0f) || u.Dot(v) > fCos15 * fLengths) {
            return true;
        }
    }
    return false;
}

bool MeshRefinement::MoveMakesBorderSliver(unsigned v, const Wm4::Vector3f& p) const
{
    std::vector<unsigned> vTris;
    m_pMesh->GetVertexTriangles(v, vTris, false);
    for (unsigned tID : vTris) {
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        int nOnBorder = 0;
        for (int j = 0; j < 3; ++j) {
            nOnBorder += pTri[j] != v && OnFrozenBorder(pTri[j]) ? 1 : 0;
        }
        if (nOnBorder != 2) {
            continue;
        }
        Wm4::Vector3f vBefore[3], vAfter[3];
        for (int j = 0; j < 3; ++j) {
            GetVertex(pTri[j], vBefore[j]);
            vAfter[j] = pTri[j] == v ? p : vBefore[j];
        }
        if (IsSliverTriangle(vAfter) && SmallestAngleCos(vAfter) > SmallestAngleCos(vBefore)) {
            return true;
        }
    }
    return false;
}

bool MeshRefinement::CollapseFreezesBorderTriangle(unsigned vKeep, unsigned vMove) const
{
    if (!OnFrozenBorder(vKeep)) {
        return false;
    }
    std::vector<unsigned> vTris;
    m_pMesh->GetVertexTriangles(vMove, vTris, false);
    for (unsigned tID : vTris) {
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        if (CornerOf(pTri, vKeep) >= 0) {
            continue;  // one of the edge's triangles: it goes
        }
        int nOnBorder = 0;
        Wm4::Vector3f p[3];
        for (int j = 0; j < 3; ++j) {
            nOnBorder += pTri[j] != vMove && OnFrozenBorder(pTri[j]) ? 1 : 0;
            GetVertex(pTri[j] == vMove ? vKeep : pTri[j], p[j]);
        }
        if (nOnBorder == 2 && IsSliverTriangle(p)) {
            return true;
        }
    }
    return false;
}

bool MeshRefinement::CollapseMakesLongEdge(unsigned va, unsigned vb, const Wm4::Vector3f& p) const
{
    if (!(m_fMaxEdgeLength < FLT_MAX)) {
        return false;
    }
    const float fMaxSquared = m_fMaxEdgeLength * m_fMaxEdgeLength;
    const float fEndScale = (EdgeScale(va) + EdgeScale(vb)) * 0.5f;
    std::vector<unsigned> vTris;
    for (unsigned v : {va, vb}) {
        m_pMesh->GetVertexTriangles(v, vTris, false);
        for (unsigned tID : vTris) {
            const unsigned* pTri = m_pMesh->GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                if (pTri[j] == va || pTri[j] == vb) {
                    continue;
                }
                Wm4::Vector3f q;
                GetVertex(pTri[j], q);
                // The split pass's key: squared length times the root of the mean edge scale.
                const float fKey = (q - p).SquaredLength() * std::sqrt((EdgeScale(pTri[j]) + fEndScale) * 0.5f);
                if (fKey > fMaxSquared) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool MeshRefinement::UVCollapseBlocked(const std::vector<unsigned>& vEdgeTriangles, unsigned va, unsigned vb) const
{
    for (const UVLayerMesh* pLayer : m_vUVLayers) {
        for (size_t i = 0; i < vEdgeTriangles.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                const unsigned c = vEdgeTriangles[j];
                const unsigned d = vEdgeTriangles[i];
                const bool bHasC = pLayer->IsTriangle(c);
                const bool bHasD = pLayer->IsTriangle(d);
                // The two sides carry different materials.
                if (bHasC && bHasD && pLayer->GetTriangleGroup(c) != pLayer->GetTriangleGroup(d)) {
                    return true;
                }
                // The edge runs across the chart from one seam to another.
                if ((bHasC && UVLayerMeshUtils::SeamBridge(*m_pMesh, *pLayer, c, va, vb)) ||
                    (bHasD && UVLayerMeshUtils::SeamBridge(*m_pMesh, *pLayer, d, va, vb))) {
                    return true;
                }
                if (m_bCheckUVEdgesOnCollapse) {
                    unsigned u0 = IMesh::InvalidID;
                    unsigned u1 = IMesh::InvalidID;
                    if (!pLayer->FindSharedEdge(c, d, u0, u1)) {
                        return true;
                    }
                    const unsigned eShared = pLayer->FindEdge(u0, u1);
                    if (eShared == IMesh::InvalidID || pLayer->IsBoundaryEdge(eShared) ||
                        (pLayer->IsBoundaryVertex(u0) && pLayer->IsBoundaryVertex(u1))) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// ---- The collapse ----------------------------------------------------------------------------------

// A triangle of the edge bounded by constrained edges on all sides must not
// shrink away.
bool MeshRefinement::EnclosedByConstraints(const std::vector<unsigned>& vEdgeTris) const
{
    if (m_vConstraints.empty()) {
        return false;
    }
    for (unsigned tID : vEdgeTris) {
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        if (EdgeInConstraints(pTri[0], pTri[1]) && EdgeInConstraints(pTri[1], pTri[2]) &&
            EdgeInConstraints(pTri[2], pTri[0])) {
            return true;
        }
    }
    return false;
}

// The ends of edge va-vb (mesh order) that must stay where they are, by the
// lock rules in turn: constrained vertices, the mesh border (unless it may
// move), the preserved ROI border, UV seams.
void MeshRefinement::FindLockedEnds(unsigned va, unsigned vb, const std::vector<unsigned>& vEdgeTris, bool& bLockVa,
                                    bool& bLockVb) const
{
    LockConstrainedEnds(va, vb, bLockVa, bLockVb);
    LockBorderEnds(va, vb, bLockVa, bLockVb);
    LockUVSeamEnds(va, vb, vEdgeTris, bLockVa, bLockVb);
}

void MeshRefinement::LockConstrainedEnds(unsigned va, unsigned vb, bool& bLockVa, bool& bLockVb) const
{
    bLockVa = IsOnConstrainedEdge(va);
    bLockVb = IsOnConstrainedEdge(vb);
    bool bLockA = false;
    bool bLockB = false;
    bool bOnConstrainedEdge = false;
    ConstraintLocks(va, vb, bLockA, bLockB, bOnConstrainedEdge);
    bLockVa = bLockVa || bLockA;
    bLockVb = bLockVb || bLockB;
}

// A marked mesh border locks the first end (the kept one), unless the border
// may move; the preserved ROI border locks each end on it.
void MeshRefinement::LockBorderEnds(unsigned va, unsigned vb, bool& bLockVa, bool& bLockVb) const
{
    if (m_nBoundaryMode != BoundaryFree && (HasBoundaryMark(va) || HasBoundaryMark(vb))) {
        bLockVa = true;
    }
    if (m_bPreserveROIBoundary) {
        bLockVa = bLockVa || m_ROIBoundaryVertices.count(va) != 0;
        bLockVb = bLockVb || m_ROIBoundaryVertices.count(vb) != 0;
    }
}

// An end on a seam (a boundary vertex) of any UV layer, seen through either
// triangle of the edge.
void MeshRefinement::LockUVSeamEnds(unsigned va, unsigned vb, const std::vector<unsigned>& vEdgeTris, bool& bLockVa,
                                    bool& bLockVb) const
{
    if (!m_bHasUVLayers) {
        return;
    }
    for (const UVLayerMesh* pLayer : m_vUVLayers) {
        for (unsigned tID : vEdgeTris) {
            if (!m_pMesh->IsTriangle(tID) || !pLayer->IsTriangle(tID)) {
                continue;
            }
            const unsigned* pTri = m_pMesh->GetTriangle(tID);
            const int v0InTriangle = CornerOf(pTri, va);
            const int v1InTriangle = CornerOf(pTri, vb);
            lgASSERT(v0InTriangle >= 0);
            lgASSERT(v1InTriangle >= 0);
            if (v0InTriangle < 0 || v1InTriangle < 0) {
                continue;
            }
            const unsigned* pUVTri = pLayer->GetTriangle(tID);
            if (pLayer->IsBoundaryVertex(pUVTri[v0InTriangle])) {
                bLockVa = true;
            }
            if (pLayer->IsBoundaryVertex(pUVTri[v1InTriangle])) {
                bLockVb = true;
            }
        }
    }
}

void MeshRefinement::CollapseEdge(unsigned a, unsigned b)
{
    // The edge, its ends in the mesh's order (smaller id first) and its triangles.
    const unsigned eID = m_pMesh->FindEdge(a, b);
    lgASSERT(m_pMesh->IsEdge(eID));
    if (!m_pMesh->IsEdge(eID)) {
        return;
    }
    unsigned nEdgeV[2];
    // One list for every collapse of the pass (the passes run on one thread;
    // nothing below collapses again before it is read).
    thread_local std::vector<unsigned> vEdgeTris;
    vEdgeTris.clear();
    m_pMesh->GetEdge(eID, nEdgeV, vEdgeTris);
    std::sort(vEdgeTris.begin(), vEdgeTris.end());
    lgASSERT(vEdgeTris.size() > 1);
    if (vEdgeTris.size() < 2) {
        return;
    }
    const unsigned va = nEdgeV[0];
    const unsigned vb = nEdgeV[1];

    // UV layers. The layers follow only an edge's two triangle slots, so the
    // further triangles of a non-manifold edge could not be mirrored.
    if (m_bHasUVLayers && (m_pMesh->IsNonManifold(eID) || UVCollapseBlocked(vEdgeTris, va, vb))) {
        return;
    }

    if (EnclosedByConstraints(vEdgeTris)) {
        return;
    }
    bool bLockVa = false;
    bool bLockVb = false;
    FindLockedEnds(va, vb, vEdgeTris, bLockVa, bLockVb);
    if (bLockVa && bLockVb) {
        return;
    }

    // Where the surviving vertex goes: the midpoint, or the locked end. Across
    // the inside, a boundary end also stays.
    EdgeVertexData w[2];
    InterpolateEdgeVertex(va, vb, w);
    const bool bInterior = std::find(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID) == vEdgeTris.end();
    if (bInterior) {
        bLockVb = bLockVb || HasBoundaryMark(vb);
        bLockVa = bLockVa || HasBoundaryMark(va);
    }
    if (bLockVa || bLockVb) {
        if (bLockVa && bLockVb) {
            return;
        }
        // The locked end keeps its place in the displaced positions as well,
        // or a fixed border would drift there while staying in the mesh.
        const unsigned vLocked = bLockVa ? va : vb;
        m_pMesh->GetVertex(vLocked, w[0].vPosition);
        if (m_pDisplace != nullptr) {
            m_pDisplace->GetVertex(vLocked, w[1].vPosition);
        }
    }

    // A free end that goes onto a locked one on the preserved ROI border, or
    // on a fixed mesh boundary, must not leave a sliver whose three corners
    // are all on that border: no later split or collapse may touch its two
    // border sides, and the flip pass's shape rule keeps its third, so the
    // sliver of three successive vertices of a smooth border (a triangle
    // standing across the surface, or lying flat along a curved hole's loop)
    // would stay for good.
    if ((m_bPreserveROIBoundary || m_nBoundaryMode == BoundaryFixed) && bLockVa != bLockVb &&
        CollapseFreezesBorderTriangle(bLockVa ? va : vb, bLockVa ? vb : va)) {
        return;
    }

    if (m_bCollapseWithinMaxLength && CollapseMakesLongEdge(va, vb, w[0].vPosition)) {
        return;
    }

    if (m_bPreventNormalFlips && (MeshUtils::CollapseCreatesFlip(*m_pMesh, va, vb, w[0].vPosition) ||
                                  MeshUtils::CollapseCreatesFlip(*m_pMesh, vb, va, w[0].vPosition))) {
        return;
    }

    // Bookkeeping before the edit.
    if (!m_bPreserveROIBoundary) {
        for (unsigned tID : vEdgeTris) {
            if (m_pMesh->IsTriangle(tID)) {
                AddTriangleToROI(tID);
            }
        }
    }
    if (m_pChangeTracker != nullptr) {
        m_pChangeTracker->MarkVertexTrianglesModified(va);
        m_pChangeTracker->MarkVertexTrianglesModified(vb);
    }

    // The record: a locked end is the one kept; otherwise the mesh decides.
    const unsigned vKeep = bLockVb ? vb : va;
    const unsigned vErase = bLockVb ? va : vb;
    const bool bForceKeep = bLockVa || bLockVb;
    const bool bAllowBoundary = m_nBoundaryMode == BoundaryFree;
    VFTriangleMesh::EdgeCollapseInfo info;
    m_pMesh->FillCollapseInfo(eID, info, false, bForceKeep ? vKeep : IMesh::InvalidID);
    info.bAllowBoundary = bAllowBoundary;
    if (!m_pMesh->CanCollapseEdge(eID, &info, bAllowBoundary)) {
        return;
    }

    // Every layer is asked before anything changes.
    std::vector<std::vector<unsigned>> vUVEdges(m_vUVLayers.size());
    for (size_t i = 0; i < m_vUVLayers.size(); ++i) {
        if (!m_vUVLayers[i]->CanCollapseEdge(info, vUVEdges[i])) {
            return;
        }
    }

    unsigned vRemoved = IMesh::InvalidID;
    unsigned vKept = IMesh::InvalidID;
    m_pMesh->CollapseEdge(eID, &vRemoved, &vKept, bAllowBoundary, &info);
    if (bForceKeep) {
        lgASSERT(vKept == vKeep);
        lgASSERT(vRemoved == vErase);
    }
    // The mesh stops short (unchanged) when the collapse would duplicate a
    // triangle; nothing may then be mirrored or re-keyed.
    if (vRemoved == IMesh::InvalidID || m_pMesh->IsVertex(vRemoved) || !m_pMesh->IsVertex(vKept)) {
        return;
    }
    for (size_t i = 0; i < m_vUVLayers.size(); ++i) {
        m_vUVLayers[i]->CollapseEdges(info, vUVEdges[i]);
    }

    // The survivor takes its place; the constraints follow the merge.
    m_pMesh->SetVertex(vKept, w[0].vPosition, &w[0].vNormal);
    if (m_pDisplace != nullptr) {
        m_pDisplace->InitVertex(vKept, w[1].vPosition, w[1].vNormal);
    }
    for (const auto& pConstraint : m_vConstraints) {
        pConstraint->OnEdgeCollapse(vRemoved, vKept);
    }

    m_ROIVertices.erase(vRemoved);
    for (unsigned tID : vEdgeTris) {
        if (tID != IMesh::InvalidID) {
            OnTriangleRemoved(tID);
        }
    }
    if (m_bEmitEditSignals) {
        EdgeCollapseSignal.Emit(vKept, vRemoved);
    }
}

}  // namespace xgm
