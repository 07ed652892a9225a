// The smoothing pass of the remesher: every free ROI vertex moves part of the
// way towards the centroid of its one-ring. New positions are computed by a
// block job from the old positions only (a Jacobi step) and written back on
// the calling thread afterwards, so the result does not depend on how many
// workers ran the job. UV layers follow the moved vertices; normals stay.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "base/BitSet.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/UVLayerMeshUtils.h"

namespace xgm {

namespace {

// A recomputed unit normal whose squared length is further than this from 1
// belongs to a triangle that the move made degenerate.
constexpr float kUnitNormalTolerance = 1e-4f;

// The centroid helpers answer the FLT_MAX vector when no neighbour qualifies.
bool IsNoCentroid(const Wm4::Vector3f& v)
{
    return v.X() == FLT_MAX || v.Y() == FLT_MAX || v.Z() == FLT_MAX;
}

Wm4::Vector3f FltMaxVector() { return Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX); }

}  // namespace

// Computes the smoothed position of every vertex of the pass's list, one block
// per vertex. Reads the mesh, the displacement record, the remesher's settings
// and the two bit vectors; writes only the output slot of its own block.
class RefineSmoothJob : public ISimpleBlockJob
{
public:
    RefineSmoothJob(const MeshRefinement* pRefine, std::vector<Wm4::Vector3f>* pOutput, const BitSet* pFixedBits,
                    const BitSet* pSeamBits, const std::vector<unsigned>* pVertices,
                    const std::vector<double>* pWeights, const VFTriangleMesh* pMesh)
        : m_pRefine(pRefine),
          m_pOutput(pOutput),
          m_pFixedBits(pFixedBits),
          m_pSeamBits(pSeamBits),
          m_pVertices(pVertices),
          m_pWeights(pWeights),
          m_pMesh(pMesh)
    {
    }
    ~RefineSmoothJob() override {}

    unsigned NumBlocks() override { return static_cast<unsigned>(m_pVertices->size()); }
    // The blocks need no scratch data.
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData.reset(); }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override;

private:
    // Where vertex nBlock is pulled to; c is its current position.
    Wm4::Vector3f Target(unsigned nBlock, unsigned vID, const Wm4::Vector3f& c) const;
    // The mean of the centroids of vID's triangles, weighted by their areas.
    Wm4::Vector3f AreaWeightedCentroid(unsigned vID) const;
    // g moved back along the normal of vID's triangles into the plane through c.
    Wm4::Vector3f InTangentPlane(unsigned vID, const Wm4::Vector3f& c, const Wm4::Vector3f& g) const;

    const MeshRefinement* m_pRefine;
    std::vector<Wm4::Vector3f>* m_pOutput;
    const BitSet* m_pFixedBits;
    const BitSet* m_pSeamBits;
    const std::vector<unsigned>* m_pVertices;
    const std::vector<double>* m_pWeights;
    const VFTriangleMesh* m_pMesh;
};

Wm4::Vector3f RefineSmoothJob::Target(unsigned nBlock, unsigned vID, const Wm4::Vector3f& c) const
{
    const MeshDisplacement* pDisplace = m_pRefine->Displacement();
    if (m_pRefine->ClaimedByConstraint(vID)) {
        return m_pMesh->GetVertexRef(vID);
    }
    // A vertex without neighbours has no centroid to move to.
    if (m_pMesh->GetEdgeCount(vID) == 0) {
        return c;
    }
    Wm4::Vector3f g;
    if (m_pSeamBits->Get(nBlock)) {
        g = pDisplace != nullptr ? MeshUtils::GetBoundaryNeighbourCentroid(*pDisplace, vID, false)
                                 : MeshUtils::GetBoundaryNeighbourCentroid(*m_pMesh, vID, false);
    } else if (m_pRefine->MeanValueSmoothing()) {
        g = pDisplace != nullptr ? MeshUtils::GetMeanValueCentroid(*pDisplace, vID)
                                 : MeshUtils::GetMeanValueCentroid(*m_pMesh, vID);
    } else if (m_pRefine->AngleImprovement()) {
        g = AreaWeightedCentroid(vID);
    } else {
        g = pDisplace != nullptr ? MeshUtils::GetOneRingCentroid(*pDisplace, vID)
                                 : MeshUtils::GetOneRingCentroid(*m_pMesh, vID);
    }
    return IsNoCentroid(g) ? c : g;
}

Wm4::Vector3f RefineSmoothJob::AreaWeightedCentroid(unsigned vID) const
{
    std::vector<unsigned> vTris;
    m_pMesh->GetVertexTriangles(vID, vTris, false);
    Wm4::Vector3d vSum = Wm4::Vector3d::ZERO;
    double fAreaSum = 0.0;
    for (unsigned tID : vTris) {
        Wm4::Vector3f p[3];
        m_pRefine->GetTriVertices(tID, p);
        const double fArea = static_cast<double>((p[1] - p[0]).Cross(p[2] - p[0]).Length());
        vSum += ToDouble(p[0] + p[1] + p[2]) * (fArea / 3.0);
        fAreaSum += fArea;
    }
    if (!(fAreaSum > 0.0) || !std::isfinite(fAreaSum)) {
        return FltMaxVector();
    }
    vSum /= fAreaSum;
    return Wm4::Vector3f(static_cast<float>(vSum.X()), static_cast<float>(vSum.Y()), static_cast<float>(vSum.Z()));
}

Wm4::Vector3f RefineSmoothJob::InTangentPlane(unsigned vID, const Wm4::Vector3f& c, const Wm4::Vector3f& g) const
{
    std::vector<unsigned> vTris;
    m_pMesh->GetVertexTriangles(vID, vTris, false);
    // Area-weighted: the sum of the triangles' cross products, from the same
    // positions the centroid was taken from.
    Wm4::Vector3f n = Wm4::Vector3f::ZERO;
    for (unsigned tID : vTris) {
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        Wm4::Vector3f p[3];
        for (int k = 0; k < 3; ++k) {
            m_pRefine->GetVertex(pTri[k], p[k]);
        }
        n += (p[1] - p[0]).Cross(p[2] - p[0]);
    }
    // Not Normalize: its floor would also refuse the normal of a fine mesh.
    const float fLength = n.Length();
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
        return g;
    }
    n /= fLength;
    const Wm4::Vector3f d = g - c;
    return g - n * d.Dot(n);
}

void RefineSmoothJob::ProcessBlock(IBlockData* /*pData*/, unsigned nBlock)
{
    if (m_pFixedBits->Get(nBlock)) {
        return;
    }
    const unsigned vID = (*m_pVertices)[nBlock];
    Wm4::Vector3f c;
    m_pRefine->GetVertex(vID, c);
    Wm4::Vector3f g = Target(nBlock, vID, c);
    if (m_pRefine->TangentialSmoothing()) {
        g = InTangentPlane(vID, c, g);
    }

    // The flip test looks at mesh positions, so it only applies without a
    // displacement record; group-border and crease-aware settings turn it off.
    if (m_pRefine->Displacement() == nullptr && !m_pRefine->PreserveGroupBoundaries() &&
        !m_pRefine->CreaseCollapse() && m_pRefine->PreventNormalFlips() &&
        MeshRefinement::MoveCreatesFlip(*m_pMesh, vID, g)) {
        (*m_pOutput)[nBlock] = c;
        return;
    }

    const double h = m_pRefine->SmoothingDamping(vID);
    const float k = static_cast<float>((*m_pWeights)[nBlock] * (1.0 - h) * (1.0 - h) * m_pRefine->GetSmoothingAlpha());
    (*m_pOutput)[nBlock] = c * (1.0f - k) + g * k;
}

bool MeshRefinement::MoveCreatesFlip(const VFTriangleMesh& mesh, unsigned v, const Wm4::Vector3f& p)
{
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(v, vTris, false);
    for (unsigned tID : vTris) {
        const unsigned* pTri = mesh.GetTriangle(tID);
        Wm4::Vector3f vCorners[3];
        for (int k = 0; k < 3; ++k) {
            vCorners[k] = pTri[k] == v ? p : mesh.GetVertexRef(pTri[k]);
        }
        const Wm4::Vector3f vNew = TriangleNormal(vCorners[0], vCorners[1], vCorners[2]);
        if (std::fabs(vNew.SquaredLength() - 1.0f) > kUnitNormalTolerance) {
            return true;
        }
        if (vNew.Dot(mesh.GetTriNormal(tID)) < 0.0f) {
            return true;
        }
    }
    return false;
}

void MeshRefinement::SmoothPass()
{
    std::vector<unsigned> vVertices;
    vVertices.reserve(m_ROIVertices.size());
    for (unsigned vID : m_ROIVertices) {
        if (m_pMesh->IsVertex(vID)) {
            vVertices.push_back(vID);
        }
    }
    const size_t n = vVertices.size();
    BitSet seamBits(n), fixedBits(n);
    const std::vector<double> vWeights(n, 1.0);

    for (size_t j = 0; j < n; ++j) {
        seamBits.Set(j, HasBoundaryMark(vVertices[j]));
        if (m_pChangeTracker != nullptr) {
            m_pChangeTracker->MarkVertexTrianglesModified(vVertices[j]);
        }
    }

    // UV seams: a corner whose layer vertex lies on the layer's boundary.
    if (m_bHasUVLayers) {
        for (unsigned tID : m_ROITriangles) {
            if (!m_pMesh->IsTriangle(tID)) {
                continue;
            }
            const unsigned* pTri = m_pMesh->GetTriangle(tID);
            for (const UVLayerMesh* pLayer : m_vUVLayers) {
                if (pLayer == nullptr || !pLayer->IsTriangle(tID)) {
                    continue;
                }
                const unsigned* pUV = pLayer->GetTriangle(tID);
                for (int k = 0; k < 3; ++k) {
                    if (!pLayer->IsBoundaryVertex(pUV[k])) {
                        continue;
                    }
                    const auto found = std::lower_bound(vVertices.begin(), vVertices.end(), pTri[k]);
                    if (found != vVertices.end() && *found == pTri[k]) {
                        seamBits.Set(static_cast<size_t>(found - vVertices.begin()));
                    }
                }
            }
        }
    }

    for (size_t j = 0; j < n; ++j) {
        const unsigned vID = vVertices[j];
        const bool bFixed = seamBits.Get(j) ||
                            (m_bPreserveROIBoundary && m_ROIBoundaryVertices.count(vID) != 0) ||
                            (m_bHasConstrainedEdges && IsOnConstrainedEdge(vID)) || ClaimedByConstraint(vID);
        fixedBits.Set(j, bFixed);
    }

    m_vSmoothedPositions.assign(n, Wm4::Vector3f::ZERO);
    RefineSmoothJob job(this, &m_vSmoothedPositions, &fixedBits, &seamBits, &vVertices, &vWeights, m_pMesh);
    if (!JobManager()->RunJob(&job, nullptr)) {
        return;
    }

    if (m_bHasUVLayers) {
        UpdateUVsAfterSmoothing(vVertices, fixedBits);
    }

    for (size_t j = 0; j < n; ++j) {
        if (fixedBits.Get(j)) {
            continue;
        }
        const unsigned vID = vVertices[j];
        if (m_pDisplace != nullptr) {
            // A stale record would become current with the base position and
            // normal of an earlier stroke; it starts from the mesh's instead.
            if (!m_pDisplace->IsCurrent(vID)) {
                if (vID >= m_pDisplace->GetRecordCount()) {
                    m_pDisplace->Resize(m_pMesh->GetMaxVertexID());
                }
                Wm4::Vector3f vPosition, vNormal;
                m_pMesh->GetVertex(vID, vPosition, &vNormal);
                m_pDisplace->InitVertex(vID, vPosition, vNormal);
            }
            m_pDisplace->SetDisplacedPosition(vID, m_vSmoothedPositions[j]);
        } else {
            m_pMesh->SetVertex(vID, m_vSmoothedPositions[j]);
        }
    }
}

void MeshRefinement::UpdateUVsAfterSmoothing(const std::vector<unsigned>& vVertices, const BitSet& fixedBits)
{
    const std::vector<unsigned> vTriangles(m_ROITriangles.begin(), m_ROITriangles.end());
    UVLayerMeshUtils::UpdateUVsForMovedVertices(vVertices, vTriangles, fixedBits, *m_pMesh, m_vSmoothedPositions,
                                                m_pDisplace, m_vUVLayers);
}

}  // namespace xgm
