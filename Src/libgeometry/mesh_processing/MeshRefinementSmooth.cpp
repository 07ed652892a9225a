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

// Corner normals of a ring triangle within 45 degrees of the ring's normal
// (and of unit length, about) are trusted to describe the surface there.
constexpr double kRingSurfaceMinNormalCos = 0.70710678118654752;
// The way from the tangent plane back onto the ring's surface is at most this
// fraction of the move within the plane.
constexpr double kRingSurfaceMaxReturn = 0.5;

}  // namespace

// Computes the smoothed position of every vertex of the pass's list, one block
// per vertex. Reads the mesh, the displacement record, the remesher's settings
// and the two bit vectors; writes only the output slot of its own block.
class RefineSmoothJob : public ISimpleBlockJob
{
public:
    // pNormals, when not null, receives the normal of every moved vertex
    // (tangential smoothing only).
    RefineSmoothJob(const MeshRefinement* pRefine, std::vector<Wm4::Vector3f>* pOutput,
                    std::vector<Wm4::Vector3f>* pNormals, const BitSet* pFixedBits, const BitSet* pSeamBits,
                    const std::vector<unsigned>* pVertices, const std::vector<double>* pWeights,
                    const VFTriangleMesh* pMesh)
        : m_pRefine(pRefine),
          m_pOutput(pOutput),
          m_pNormals(pNormals),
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
    // Each of these takes vTris, vID's triangles as the mesh lists them
    // (unordered), gathered once per vertex: the job does not change the mesh.
    // Where vertex nBlock is pulled to; c is its current position.
    Wm4::Vector3f Target(unsigned nBlock, unsigned vID, const Wm4::Vector3f& c,
                         const std::vector<unsigned>& vTris) const;
    // The mean of the centroids of vID's triangles, weighted by their areas.
    Wm4::Vector3f AreaWeightedCentroid(const std::vector<unsigned>& vTris) const;
    // The area-weighted normal of vID's triangles; false when they have none.
    bool RingNormal(const std::vector<unsigned>& vTris, Wm4::Vector3f& n) const;
    // p (near c, in the tangent plane across n) carried onto the smooth surface
    // that the one-ring's positions and normals describe: the point-normal
    // cubic patch over the ring triangle that p lies in, which meets the
    // curves the splits place new vertices on along the ring's edges. The
    // normal there is interpolated from the triangle's corner normals.
    void OntoRingSurface(unsigned vID, const std::vector<unsigned>& vTris, const Wm4::Vector3f& c,
                         const Wm4::Vector3f& n, Wm4::Vector3f& p, Wm4::Vector3f& vNormal) const;

    const MeshRefinement* m_pRefine;
    std::vector<Wm4::Vector3f>* m_pOutput;
    std::vector<Wm4::Vector3f>* m_pNormals;
    const BitSet* m_pFixedBits;
    const BitSet* m_pSeamBits;
    const std::vector<unsigned>* m_pVertices;
    const std::vector<double>* m_pWeights;
    const VFTriangleMesh* m_pMesh;
};

Wm4::Vector3f RefineSmoothJob::Target(unsigned nBlock, unsigned vID, const Wm4::Vector3f& c,
                                      const std::vector<unsigned>& vTris) const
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
        g = AreaWeightedCentroid(vTris);
    } else {
        g = pDisplace != nullptr ? MeshUtils::GetOneRingCentroid(*pDisplace, vID)
                                 : MeshUtils::GetOneRingCentroid(*m_pMesh, vID);
    }
    return IsNoCentroid(g) ? c : g;
}

Wm4::Vector3f RefineSmoothJob::AreaWeightedCentroid(const std::vector<unsigned>& vTris) const
{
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

bool RefineSmoothJob::RingNormal(const std::vector<unsigned>& vTris, Wm4::Vector3f& n) const
{
    // Area-weighted: the sum of the triangles' cross products, from the same
    // positions the centroid was taken from.
    n = Wm4::Vector3f::ZERO;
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
        return false;
    }
    n /= fLength;
    return true;
}

void RefineSmoothJob::OntoRingSurface(unsigned vID, const std::vector<unsigned>& vTris, const Wm4::Vector3f& c,
                                      const Wm4::Vector3f& n, Wm4::Vector3f& p, Wm4::Vector3f& vNormal) const
{
    using Wm4::Vector3d;
    const Vector3d N = ToDouble(n);
    const Vector3d C = ToDouble(c);
    const Vector3d D = ToDouble(p) - C;
    // The ring triangle whose shadow along n holds p (the one p is least
    // outside of, should it lie outside them all), and p's barycentric
    // coordinates in it.
    double fBest = -DBL_MAX;
    double fBary[3] = {1.0, 0.0, 0.0};
    unsigned nCorners[2] = {IMesh::InvalidID, IMesh::InvalidID};
    for (unsigned tID : vTris) {
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        int i = 0;
        while (i < 3 && pTri[i] != vID) {
            ++i;
        }
        if (i == 3) {
            continue;
        }
        const unsigned a = pTri[(i + 1) % 3];
        const unsigned b = pTri[(i + 2) % 3];
        Wm4::Vector3f pa, pb;
        m_pRefine->GetVertex(a, pa);
        m_pRefine->GetVertex(b, pb);
        Vector3d e1 = ToDouble(pa) - C;
        Vector3d e2 = ToDouble(pb) - C;
        e1 -= N * e1.Dot(N);
        e2 -= N * e2.Dot(N);
        const double f11 = e1.Dot(e1), f12 = e1.Dot(e2), f22 = e2.Dot(e2);
        const double fDet = f11 * f22 - f12 * f12;
        if (!(fDet > 0.0) || !std::isfinite(fDet)) {
            continue;
        }
        const double d1 = D.Dot(e1), d2 = D.Dot(e2);
        const double u = (d1 * f22 - d2 * f12) / fDet;
        const double v = (d2 * f11 - d1 * f12) / fDet;
        const double w = 1.0 - u - v;
        const double fMin = std::min(w, std::min(u, v));
        if (fMin > fBest) {
            fBest = fMin;
            fBary[0] = w;
            fBary[1] = u;
            fBary[2] = v;
            nCorners[0] = a;
            nCorners[1] = b;
        }
    }
    Wm4::Vector3f vCornerNormal;
    Wm4::Vector3f x;
    m_pRefine->GetVertex(vID, x, &vCornerNormal);
    vNormal = vCornerNormal;
    if (nCorners[0] == IMesh::InvalidID) {
        return;
    }
    // Outside every ring triangle: the nearest point of the best one's shadow.
    double fSum = 0.0;
    for (double& f : fBary) {
        f = std::max(f, 0.0);
        fSum += f;
    }
    if (!(fSum > 0.0)) {
        return;
    }
    for (double& f : fBary) {
        f /= fSum;
    }

    Vector3d P[3], Nn[3];
    P[0] = C;
    Nn[0] = ToDouble(vCornerNormal);
    for (int j = 0; j < 2; ++j) {
        Wm4::Vector3f q, m;
        m_pRefine->GetVertex(nCorners[j], q, &m);
        P[j + 1] = ToDouble(q);
        Nn[j + 1] = ToDouble(m);
    }
    // Vertex normals that disagree with the triangles (not kept up to date
    // by whoever moved the vertices) describe no surface here: the vertex
    // stays in the tangent plane with its normal.
    for (const Vector3d& m : Nn) {
        if (!(m.Dot(N) > kRingSurfaceMinNormalCos)) {
            return;
        }
    }
    // Control points of the cubic patch: each edge's inner points are its
    // third-way points pulled back into the end's tangent plane.
    auto EdgePoint = [&](int i, int j) {
        return (P[i] * 2.0 + P[j] - Nn[i] * (P[j] - P[i]).Dot(Nn[i])) / 3.0;
    };
    Vector3d B[3][3];  // B[i][j]: the control point next to corner i towards j
    Vector3d E = Vector3d::ZERO;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i != j) {
                B[i][j] = EdgePoint(i, j);
                E += B[i][j];
            }
        }
    }
    E /= 6.0;
    const Vector3d V = (P[0] + P[1] + P[2]) / 3.0;
    const Vector3d Middle = E + (E - V) * 0.5;
    const double* t = fBary;
    Vector3d q = Middle * (6.0 * t[0] * t[1] * t[2]);
    for (int i = 0; i < 3; ++i) {
        q += P[i] * (t[i] * t[i] * t[i]);
        for (int j = 0; j < 3; ++j) {
            if (i != j) {
                q += B[i][j] * (3.0 * t[i] * t[i] * t[j]);
            }
        }
    }
    Vector3d m = Nn[0] * t[0] + Nn[1] * t[1] + Nn[2] * t[2];
    const double fLength = m.Length();
    if (!std::isfinite(q.X()) || !std::isfinite(q.Y()) || !std::isfinite(q.Z()) || !(fLength > 0.0) ||
        !std::isfinite(fLength)) {
        return;
    }
    m /= fLength;
    // On a surface that the ring describes, the way back from the tangent
    // plane is far shorter than the move along it (the square of the move
    // over the curvature radius); a longer one comes from normals that do not
    // fit the positions.
    const Vector3d vBack = q - ToDouble(p);
    if (vBack.SquaredLength() > kRingSurfaceMaxReturn * kRingSurfaceMaxReturn * D.SquaredLength()) {
        return;
    }
    p = Wm4::Vector3f(static_cast<float>(q.X()), static_cast<float>(q.Y()), static_cast<float>(q.Z()));
    vNormal = Wm4::Vector3f(static_cast<float>(m.X()), static_cast<float>(m.Y()), static_cast<float>(m.Z()));
}

void RefineSmoothJob::ProcessBlock(IBlockData* /*pData*/, unsigned nBlock)
{
    if (m_pFixedBits->Get(nBlock)) {
        return;
    }
    const unsigned vID = (*m_pVertices)[nBlock];
    // One list per worker thread, reused from vertex to vertex.
    thread_local std::vector<unsigned> vTris;
    vTris.clear();
    m_pMesh->GetVertexTriangles(vID, vTris, false);
    Wm4::Vector3f c;
    m_pRefine->GetVertex(vID, c);
    Wm4::Vector3f g = Target(nBlock, vID, c, vTris);
    Wm4::Vector3f n;
    const bool bTangential = m_pRefine->TangentialSmoothing() && RingNormal(vTris, n);
    if (bTangential) {
        // Only the pull within the plane through c across the ring's normal.
        g -= n * (g - c).Dot(n);
    }

    // The flip test looks at mesh positions, so it only applies without a
    // displacement record; group-border and crease-aware settings turn it off.
    if (m_pRefine->Displacement() == nullptr && !m_pRefine->PreserveGroupBoundaries() &&
        !m_pRefine->CreaseCollapse() && m_pRefine->PreventNormalFlips() &&
        MeshRefinement::MoveCreatesFlip(*m_pMesh, vID, g, vTris)) {
        (*m_pOutput)[nBlock] = c;
        if (m_pNormals != nullptr) {
            m_pRefine->GetVertex(vID, c, &(*m_pNormals)[nBlock]);
        }
        return;
    }

    const double h = m_pRefine->SmoothingDamping(vID);
    const float k = static_cast<float>((*m_pWeights)[nBlock] * (1.0 - h) * (1.0 - h) * m_pRefine->GetSmoothingAlpha());
    Wm4::Vector3f p = c * (1.0f - k) + g * k;
    if (m_pNormals != nullptr) {
        Wm4::Vector3f& vNormal = (*m_pNormals)[nBlock];
        if (bTangential) {
            // The tangent plane leaves a curved surface: the vertex goes back
            // onto it, and its normal turns with it.
            OntoRingSurface(vID, vTris, c, n, p, vNormal);
        } else {
            m_pRefine->GetVertex(vID, c, &vNormal);
        }
    }
    // When asked, a vertex beside a border no pass may change stays rather
    // than being pulled onto a straight run of it.
    if (m_pRefine->RefuseBorderSlivers() && m_pRefine->MoveMakesBorderSliver(vID, p)) {
        p = c;
        if (m_pNormals != nullptr) {
            m_pRefine->GetVertex(vID, c, &(*m_pNormals)[nBlock]);
        }
    }
    (*m_pOutput)[nBlock] = p;
}

bool MeshRefinement::MoveCreatesFlip(const VFTriangleMesh& mesh, unsigned v, const Wm4::Vector3f& p)
{
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(v, vTris, false);
    return MoveCreatesFlip(mesh, v, p, vTris);
}

bool MeshRefinement::MoveCreatesFlip(const VFTriangleMesh& mesh, unsigned v, const Wm4::Vector3f& p,
                                     const std::vector<unsigned>& vTris)
{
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
    // Tangential smoothing turns the normals of the vertices it moves.
    std::vector<Wm4::Vector3f> vNormals(m_bTangentialSmoothing ? n : 0, Wm4::Vector3f::UNIT_Z);
    RefineSmoothJob job(this, &m_vSmoothedPositions, m_bTangentialSmoothing ? &vNormals : nullptr, &fixedBits,
                        &seamBits, &vVertices, &vWeights, m_pMesh);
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
            m_pMesh->SetVertex(vID, m_vSmoothedPositions[j], m_bTangentialSmoothing ? &vNormals[j] : nullptr);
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
