#include "mesh_processing/MeshRefinement.h"

#include <cmath>
#include <mutex>
#include <set>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"

// Triangle removals of the remesher: tip collapse (a valence-3 vertex and its
// three triangles become one triangle), the clean-up of sliver triangles on
// the mesh boundary, and the peeling of fins (triangles hanging on by at most
// one edge).

namespace xgm {

// Nominates tip vertices: block i looks at the corners of work-list triangle
// i. Only reads the mesh and the remesher; the nominations are collected in
// an ordered set so that the serial edits afterwards visit them in ascending
// id order whatever the number of workers was.
class RefineTipCollapseAnalysisJob : public ISimpleBlockJob
{
public:
    RefineTipCollapseAnalysisJob(const MeshRefinement* pRefine, const std::vector<unsigned>* pWorkList,
                                 const VFTriangleMesh* pMesh)
        : m_pRefine(pRefine), m_pWorkList(pWorkList), m_pMesh(pMesh)
    {
    }
    ~RefineTipCollapseAnalysisJob() override {}

    unsigned NumBlocks() override { return static_cast<unsigned>(m_pWorkList->size()); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData.reset(); }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override;

    const std::set<unsigned>& GetCandidates() const { return m_Candidates; }

private:
    bool IsTipCandidate(unsigned v) const;

    const MeshRefinement* m_pRefine;
    const std::vector<unsigned>* m_pWorkList;
    const VFTriangleMesh* m_pMesh;
    std::set<unsigned> m_Candidates;
    std::mutex m_CandidateMutex;
};

bool RefineTipCollapseAnalysisJob::IsTipCandidate(unsigned v) const
{
    if (m_pMesh->GetTriangleCount(v) != 3) {
        return false;
    }
    if (m_pRefine->HasBoundaryMark(v)) {
        return false;
    }
    if (m_pRefine->PreserveGroupBoundaries() && m_pMesh->IsGroupBoundaryVertex(v)) {
        return false;
    }
    if (m_pRefine->HasConstrainedEdges() && m_pRefine->IsOnConstrainedEdge(v)) {
        return false;
    }
    return !m_pRefine->ClaimedByConstraint(v);
}

void RefineTipCollapseAnalysisJob::ProcessBlock(IBlockData*, unsigned nBlock)
{
    const unsigned tID = (*m_pWorkList)[nBlock];
    if (!m_pMesh->IsTriangle(tID)) {
        return;
    }
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    for (int j = 0; j < 3; ++j) {
        if (IsTipCandidate(pTri[j])) {
            std::lock_guard<std::mutex> lock(m_CandidateMutex);
            m_Candidates.insert(pTri[j]);
        }
    }
}

namespace {

// Corner of v in a triangle, or -1.
int CornerOf(const unsigned* pTri, unsigned v)
{
    for (int j = 0; j < 3; ++j) {
        if (pTri[j] == v) {
            return j;
        }
    }
    return -1;
}

// Every layer holds the three triangles, and none of their layer vertices lies
// on the layer boundary (a UV seam runs through or around the tip otherwise).
bool LayersAllowTip(const std::vector<UVLayerMesh*>& vLayers, const unsigned tris[3])
{
    for (const UVLayerMesh* pLayer : vLayers) {
        for (int k = 0; k < 3; ++k) {
            if (!pLayer->IsTriangle(tris[k])) {
                return false;
            }
        }
        for (int k = 0; k < 3; ++k) {
            const unsigned* pUVTri = pLayer->GetTriangle(tris[k]);
            for (int j = 0; j < 3; ++j) {
                if (pLayer->IsBoundaryVertex(pUVTri[j])) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The replacement triangle can be created in the mesh and in every layer: three
// distinct vertices that do not already carry a triangle (a closed
// tetrahedron-like pocket would otherwise get a doubled face, and the layers
// refuse to insert one).
bool TipTriangleFits(const VFTriangleMesh& mesh, const unsigned newTri[3], const std::vector<UVLayerMesh*>& vLayers,
                     const std::vector<unsigned>& vLayerUVs)
{
    auto fits = [](const VFTriangleMesh& m, const unsigned* pTri) {
        if (pTri[0] == IMesh::InvalidID || pTri[1] == IMesh::InvalidID || pTri[2] == IMesh::InvalidID) {
            return false;
        }
        if (pTri[0] == pTri[1] || pTri[1] == pTri[2] || pTri[0] == pTri[2]) {
            return false;
        }
        return m.FindTriangle(pTri[0], pTri[1], pTri[2]) == IMesh::InvalidID;
    };
    if (!fits(mesh, newTri)) {
        return false;
    }
    if (vLayerUVs.size() != 3 * vLayers.size()) {
        return false;
    }
    for (size_t k = 0; k < vLayers.size(); ++k) {
        if (!fits(*vLayers[k], &vLayerUVs[3 * k])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Tip collapse ---------------------------------------------------------------------------------

void MeshRefinement::ComputeTipTriangle(unsigned vCenter, const unsigned tris[3], unsigned newTri[3],
                                        std::vector<unsigned>& vLayerUVs) const
{
    newTri[0] = newTri[1] = newTri[2] = IMesh::InvalidID;
    vLayerUVs.clear();

    const unsigned* pTri0 = m_pMesh->GetTriangle(tris[0]);
    const int i = CornerOf(pTri0, vCenter);
    if (i < 0) {
        return;
    }
    // The two other corners of the first triangle in its winding order keep
    // its orientation; the third vertex is the far corner of the second one.
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    newTri[0] = pTri0[i1];
    newTri[1] = pTri0[i2];
    const unsigned* pTri1 = m_pMesh->GetTriangle(tris[1]);
    int nFar = -1;
    for (int j = 0; j < 3 && nFar < 0; ++j) {
        if (pTri1[j] != vCenter && pTri1[j] != newTri[0] && pTri1[j] != newTri[1]) {
            nFar = j;
        }
    }
    if (nFar < 0) {
        return;
    }
    newTri[2] = pTri1[nFar];

    // The layers take their UV vertices from the same corners.
    for (const UVLayerMesh* pLayer : m_vUVLayers) {
        vLayerUVs.push_back(pLayer->GetUVVertex(tris[0], static_cast<unsigned>(i1)));
        vLayerUVs.push_back(pLayer->GetUVVertex(tris[0], static_cast<unsigned>(i2)));
        vLayerUVs.push_back(pLayer->GetUVVertex(tris[1], static_cast<unsigned>(nFar)));
    }
}

void MeshRefinement::TipCollapsePass()
{
    RefineTipCollapseAnalysisJob job(this, &m_vWorkList, m_pMesh);
    JobManager()->RunJob(&job, nullptr);
    // The nominations stay as they are while the tips go: a tip whose
    // replacement would use another nominated tip is left for a later step, so
    // two neighbouring tips never both change in one pass.
    const std::set<unsigned>& candidates = job.GetCandidates();

    std::vector<unsigned> vTris;
    std::vector<unsigned> vLayerUVs;
    std::vector<unsigned> vLayerGroups;
    for (unsigned vCenterID : candidates) {
        // Nominated tips do not border one another once the rule below holds,
        // so their fans are as the job saw them; still, never remove a vertex
        // that does not have exactly its three triangles.
        if (!m_pMesh->IsVertex(vCenterID) || m_pMesh->GetTriangleCount(vCenterID) != 3) {
            continue;
        }
        vTris.clear();
        m_pMesh->GetVertexTriangles(vCenterID, vTris, false);
        if (vTris.size() < 3) {
            continue;
        }
        const unsigned tNbrs[3] = {vTris[0], vTris[1], vTris[2]};
        if (m_ROITriangles.count(tNbrs[0]) == 0 || m_ROITriangles.count(tNbrs[1]) == 0 ||
            m_ROITriangles.count(tNbrs[2]) == 0) {
            continue;
        }
        if (m_bHasUVLayers && !LayersAllowTip(m_vUVLayers, tNbrs)) {
            continue;
        }
        if (ClaimedByConstraint(vCenterID)) {
            continue;
        }

        unsigned newTri[3];
        ComputeTipTriangle(vCenterID, tNbrs, newTri, vLayerUVs);
        if (candidates.count(newTri[0]) != 0 || candidates.count(newTri[1]) != 0 ||
            candidates.count(newTri[2]) != 0) {
            continue;
        }
        if (!TipTriangleFits(*m_pMesh, newTri, m_vUVLayers, vLayerUVs)) {
            continue;
        }
        // A tip on three successive vertices of a border no pass may change
        // (the preserved ROI border, a fixed mesh boundary) would leave their
        // triangle for good: where they run nearly straight, a sliver.
        if (m_bRefuseBorderSlivers && OnFrozenBorder(newTri[0]) && OnFrozenBorder(newTri[1]) &&
            OnFrozenBorder(newTri[2])) {
            Wm4::Vector3f p[3];
            for (int k = 0; k < 3; ++k) {
                GetVertex(newTri[k], p[k]);
            }
            if (IsSliverTriangle(p)) {
                continue;
            }
        }

        if (m_pChangeTracker != nullptr) {
            m_pChangeTracker->MarkVertexTrianglesModified(vCenterID);
        }
        const unsigned nGroupID = m_pMesh->GetTriangleGroup(tNbrs[0]);
        const unsigned nGroupID2 = m_pMesh->GetTriangleSecondaryGroup(tNbrs[0]);

        // The outer vertices would go with the last of their triangles when
        // the tip is the only thing holding them; keep them alive until the
        // replacement exists.
        for (int k = 0; k < 3; ++k) {
            m_pMesh->IncrementVertexRefCount(newTri[k]);
        }
        m_pMesh->RemoveVertex(vCenterID);
        int nInExternal = 0;
        for (int k = 0; k < 3; ++k) {
            lgASSERT(! m_pMesh->IsTriangle( tNbrs[k] ));
            if (m_pExternalROISet != nullptr && m_pExternalROISet->count(tNbrs[k]) != 0) {
                ++nInExternal;
            }
            OnTriangleRemoved(tNbrs[k]);
        }
        m_ROIVertices.erase(vCenterID);

        vLayerGroups.assign(m_vUVLayers.size(), 0);
        for (size_t l = 0; l < m_vUVLayers.size(); ++l) {
            UVLayerMesh* pLayer = m_vUVLayers[l];
            vLayerGroups[l] = pLayer->GetTriangleGroup(tNbrs[0]);
            for (int k = 0; k < 3; ++k) {
                pLayer->IncrementVertexRefCount(vLayerUVs[3 * l + k]);
            }
            for (int k = 0; k < 3; ++k) {
                pLayer->RemoveTriangle(tNbrs[k]);
            }
        }

        const unsigned tNew = m_pMesh->AppendTriangleInGroup(newTri[0], newTri[1], newTri[2], nGroupID, nGroupID2);
        if (tNew != IMesh::InvalidID) {
            m_pMesh->SetTriangleGroup(tNew, nGroupID);
            InsertROITriangle(tNew);
            if (m_pExternalROISet != nullptr && nInExternal >= 2) {
                m_pExternalROISet->insert(tNew);
            }
            for (size_t l = 0; l < m_vUVLayers.size(); ++l) {
                UVLayerMesh* pLayer = m_vUVLayers[l];
                const unsigned* pUV = &vLayerUVs[3 * l];
                const bool bInserted = pLayer->InsertTriangle(tNew, pUV[0], pUV[1], pUV[2]);
                lgASSERT(bInserted);
                if (bInserted) {
                    pLayer->SetTriangleGroup(tNew, vLayerGroups[l]);
                }
            }
        }
        for (size_t l = 0; l < m_vUVLayers.size(); ++l) {
            for (int k = 0; k < 3; ++k) {
                m_vUVLayers[l]->DecrementVertexRefCount(vLayerUVs[3 * l + k]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            m_pMesh->DecrementVertexRefCount(newTri[k]);
        }
        lgASSERT(!m_pMesh->IsVertex( vCenterID ));

        if (m_bEmitEditSignals && tNew != IMesh::InvalidID) {
            TipCollapseSignal.Emit(vCenterID, tNew);
        }
    }
}

// ---- Sliver triangles on the boundary -------------------------------------------------------------

void MeshRefinement::RemoveDegenerateBoundaryTriangles()
{
    if (m_nBoundaryMode != BoundaryFree) {
        return;
    }
    const double fMaxAspect = static_cast<double>(m_fDegenerateAspectRatio);
    auto it = m_ROITriangles.begin();
    while (it != m_ROITriangles.end()) {
        const unsigned tID = *it;
        ++it;  // tID may leave the set below
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        if (m_bHasConstrainedEdges && TriangleHasConstrainedEdge(tID)) {
            continue;
        }
        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        int nBoundaryEdges = 0;
        for (int j = 0; j < 3; ++j) {
            if (m_pMesh->IsBoundaryEdge(nTri[j], nTri[(j + 1) % 3])) {
                ++nBoundaryEdges;
            }
        }
        if (nBoundaryEdges == 0) {
            continue;
        }
        Wm4::Vector3f vTri[3];
        GetTriVertices(tID, vTri);
        Wm4::Vector3d vTrid[3];
        for (int j = 0; j < 3; ++j) {
            vTrid[j] = ToDouble(vTri[j]);
        }
        const double fAspect = TriangleAspectRatio<double>(vTrid[0], vTrid[1], vTrid[2]);
        // Rounding can give a flat triangle a negative value instead of an
        // infinite one; the true ratio is never below 1.
        if (std::isfinite(fAspect) && fAspect >= 0.0 && fAspect < fMaxAspect) {
            continue;
        }
        int nBoundaryVertices = 0;
        for (int j = 0; j < 3; ++j) {
            if (m_pMesh->IsBoundaryVertex(nTri[j])) {
                ++nBoundaryVertices;
            }
        }
        // A sliver with one boundary edge whose apex also lies on the boundary
        // joins two parts of the boundary: removing it would pinch the mesh.
        if (nBoundaryEdges == 1 && nBoundaryVertices == 3) {
            continue;
        }

        if (m_pChangeTracker != nullptr) {
            m_pChangeTracker->MarkTriangleModified(tID);
        }
        m_pMesh->RemoveTriangle(tID);
        for (UVLayerMesh* pLayer : m_vUVLayers) {
            pLayer->RemoveTriangle(tID);
        }
        OnTriangleRemoved(tID);
        for (int j = 0; j < 3; ++j) {
            if (!m_pMesh->IsVertex(nTri[j])) {
                m_ROIVertices.erase(nTri[j]);
            }
        }
        if (m_bEmitEditSignals) {
            DegenerateTriangleSignal.Emit(nTri[0], nTri[1], nTri[2], tID);
        }
    }
}

// ---- Fins -------------------------------------------------------------------------------------------

namespace {

// A triangle hangs on by at most one edge, may leave the ROI (none of its
// corners is fixed as the ROI's border) and may leave the mesh boundary (only
// when the boundary is free to change).
bool IsRemovableFin(const VFTriangleMesh& mesh, unsigned tID, bool bPreserveROIBoundary,
                    const std::set<unsigned>& roiBorder, int nBoundaryMode)
{
    unsigned nNbrs[3];
    mesh.GetTriNeighbourTris(tID, nNbrs);
    int nTriangles = 0;
    for (int j = 0; j < 3; ++j) {
        if (nNbrs[j] != IMesh::InvalidID && mesh.IsTriangle(nNbrs[j])) {
            ++nTriangles;
        }
    }
    if (nTriangles > 1) {
        return false;
    }
    const unsigned* pTri = mesh.GetTriangle(tID);
    if (bPreserveROIBoundary) {
        for (int j = 0; j < 3; ++j) {
            if (roiBorder.count(pTri[j]) != 0) {
                return false;
            }
        }
    }
    if (nBoundaryMode != MeshRefinement::BoundaryFree && mesh.IsBoundaryTriangle(tID)) {
        return false;
    }
    return true;
}

}  // namespace

void MeshRefinement::RemoveFins(bool bAlways)
{
    // A fin that holds a constrained edge stays: removing it would drop the edge.
    auto qualifies = [this](unsigned tID) {
        return IsRemovableFin(*m_pMesh, tID, m_bPreserveROIBoundary, m_ROIBoundaryVertices, m_nBoundaryMode) &&
               !(m_bHasConstrainedEdges && TriangleHasConstrainedEdge(tID));
    };

    std::vector<unsigned> vStack;
    for (unsigned tID : m_ROITriangles) {
        if (m_pMesh->IsTriangle(tID) && qualifies(tID)) {
            vStack.push_back(tID);
        }
    }

    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }

        unsigned nNbrs[3];
        m_pMesh->GetTriNeighbourTris(tID, nNbrs);
        for (int j = 0; j < 3; ++j) {
            if (nNbrs[j] != IMesh::InvalidID && !m_pMesh->IsTriangle(nNbrs[j])) {
                nNbrs[j] = IMesh::InvalidID;
            }
        }
        if (!m_bPreserveROIBoundary) {
            for (int j = 0; j < 3; ++j) {
                if (nNbrs[j] != IMesh::InvalidID) {
                    AddTriangleToROI(nNbrs[j]);
                }
            }
        }

        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        if (m_pChangeTracker != nullptr) {
            m_pChangeTracker->MarkTriangleModified(tID);
        }
        m_pMesh->RemoveTriangle(tID);
        OnTriangleRemoved(tID);
        for (int j = 0; j < 3; ++j) {
            if (!m_pMesh->IsVertex(nTri[j])) {
                m_ROIVertices.erase(nTri[j]);
            }
        }
        for (UVLayerMesh* pLayer : m_vUVLayers) {
            if (pLayer->IsTriangle(tID)) {
                pLayer->RemoveTriangle(tID);
            }
        }

        unsigned tNbr = IMesh::InvalidID;
        for (int j = 0; j < 3; ++j) {
            if (nNbrs[j] != IMesh::InvalidID) {
                lgASSERT(tNbr == IMesh::InvalidID);
                tNbr = nNbrs[j];
            }
        }

        if (tNbr != IMesh::InvalidID || bAlways) {
            if (m_bEmitEditSignals) {
                FinRemovedSignal.Emit(nTri[0], nTri[1], nTri[2], tID, tNbr);
            }
            for (int j = 0; j < 3; ++j) {
                if (nNbrs[j] != IMesh::InvalidID && m_pMesh->IsTriangle(nNbrs[j]) && qualifies(nNbrs[j])) {
                    vStack.push_back(nNbrs[j]);
                }
            }
        }
    }
}

}  // namespace xgm
