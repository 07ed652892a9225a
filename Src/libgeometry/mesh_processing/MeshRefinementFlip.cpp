// The flip pass of the remesher.
//
// Every work-list triangle nominates at most one of its edges: in shape mode
// its longest edge when the flip does not worsen the mean aspect ratio of the
// two triangles, in valence mode the edge whose flip best brings the four
// vertices towards their target valence. Nomination runs as a block job that
// only reads the mesh; the nominated triangles are then re-tested and flipped
// one by one on the calling thread in ascending id, so the outcome does not
// depend on how many workers ran the job.
//
// With angle improvement on, valence flips that would leave a small angle
// smaller are refused, and a second round of nominations follows the first:
// each triangle's edge across its largest angle, where the two triangles lie
// nearly in one plane, the new edge bends no further from the surface than
// the old one, and the flip raises the smallest angle of the two triangles or
// (keeping that angle at 30 degrees or where it was) lets the new edge bend
// clearly less. Each such flip strictly lowers the bend or keeps it while
// strictly raising that angle, so the round cannot cycle.

#include "mesh_processing/MeshRefinement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/RefinementConstraint.h"

namespace xgm {

namespace {

constexpr int ValenceFlipMode = 1;

// Above this aspect ratio a triangle is bad enough that a flip is not held
// back by the planarity test.
constexpr double PlanarityExemptAspectRatio = 10.0;

// Valence flips are refused when the two new triangles together are this much
// worse (in aspect ratio) than the two old ones.
constexpr double ValenceFlipShapeFactor = 8.0;


// With angle improvement on: a valence flip may lower the two triangles'
// smallest angle only while it stays at or above this (radians).
constexpr double ValenceFlipAngleFloor = 30.0 * 3.14159265358979323846 / 180.0;

// Angle flips: the two triangles' normals agree at least this well (20
// degrees), and the smallest angle grows by more than this (radians).
constexpr double AngleFlipMinNormalCos = 0.93969262078590838;
constexpr double AngleFlipMinGain = 1e-6;
// A flip for the surface's sake: the new edge bends at most this fraction of
// the old one's bend.
constexpr double AngleFlipBendFactor = 0.3;

// Smallest angle of a triangle in radians; 0 for a degenerate one.
double MinAngle(const Wm4::Vector3d& p0, const Wm4::Vector3d& p1, const Wm4::Vector3d& p2)
{
    const Wm4::Vector3d p[3] = {p0, p1, p2};
    double fMin = 3.14159265358979323846;
    for (int j = 0; j < 3; ++j) {
        const Wm4::Vector3d u = p[(j + 1) % 3] - p[j];
        const Wm4::Vector3d w = p[(j + 2) % 3] - p[j];
        fMin = std::min(fMin, std::atan2(u.Cross(w).Length(), u.Dot(w)));
    }
    return fMin;
}

// The float overload of TriangleAspectRatio computes in double but rounds the
// result to float, so sums of nearly equal shapes could compare differently
// from their exact values; the pass keeps the whole measure in double.
double AspectRatio(const Wm4::Vector3d& p0, const Wm4::Vector3d& p1, const Wm4::Vector3d& p2)
{
    return TriangleAspectRatio<double>(p0, p1, p2);
}

Wm4::Vector3d Normal(const Wm4::Vector3d& p0, const Wm4::Vector3d& p1, const Wm4::Vector3d& p2)
{
    return TriangleNormal<double>(p0, p1, p2);
}

// TriangleNormal gives the zero vector for a degenerate triangle.
bool IsUnitNormal(const Wm4::Vector3d& n)
{
    return std::abs(n.SquaredLength() - 1.0) < 1e-4;
}

// Index of the largest of three values; ties go to the later index.
int LargestOfThree(const double f[3])
{
    if (f[0] > f[1] && f[0] > f[2]) {
        return 0;
    }
    return f[1] > f[2] ? 1 : 2;
}

// Puts vFirst at the front of the edge's two opposite vertices; false when it
// is neither of them (the triangle is not one of the edge's two).
bool OrderOpposite(const unsigned nOpposing[2], unsigned vFirst, unsigned opposite[2])
{
    if (nOpposing[0] == vFirst) {
        opposite[0] = nOpposing[0];
        opposite[1] = nOpposing[1];
        return true;
    }
    if (nOpposing[1] == vFirst) {
        opposite[0] = nOpposing[1];
        opposite[1] = nOpposing[0];
        return true;
    }
    return false;
}

// Edge b-c with the triangles (b, c, q) and (c, b, r) becomes q-r with the
// triangles (b, r, q) and (c, q, r). False when a new triangle is degenerate
// or points against one of the old ones. Degenerate old triangles give no
// reference direction, so the test passes then.
bool FlipKeepsOrientation(const Wm4::Vector3d& b, const Wm4::Vector3d& c, const Wm4::Vector3d& q,
                          const Wm4::Vector3d& r)
{
    const Wm4::Vector3d n1 = Normal(b, c, q);
    const Wm4::Vector3d n2 = Normal(c, b, r);
    if (!IsUnitNormal(n1) || !IsUnitNormal(n2)) {
        return true;
    }
    const Wm4::Vector3d n3 = Normal(b, r, q);
    const Wm4::Vector3d n4 = Normal(c, q, r);
    if (!IsUnitNormal(n3) || !IsUnitNormal(n4)) {
        return false;
    }
    return n1.Dot(n3) >= 0.0 && n3.Dot(n2) >= 0.0 && n1.Dot(n4) >= 0.0 && n4.Dot(n2) >= 0.0;
}

}  // namespace

// Nominates the work-list triangles that have an edge worth flipping. Reads
// the mesh, the remesher's settings and sets; writes only its result list.
class RefineFlipAnalysisJob : public ISimpleBlockJob
{
public:
    RefineFlipAnalysisJob(const MeshRefinement* pRefine, const std::vector<unsigned>* pWorkList,
                          const VFTriangleMesh* pMesh, bool bAngleFlips = false)
        : m_pRefine(pRefine), m_pWorkList(pWorkList), m_pMesh(pMesh), m_bAngleFlips(bAngleFlips)
    {
    }
    ~RefineFlipAnalysisJob() override {}

    unsigned NumBlocks() override { return static_cast<unsigned>(m_pWorkList->size()); }

    // The blocks need no scratch data.
    void MakeBlockData(std::shared_ptr<IBlockData>&) override {}

    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        const unsigned tID = (*m_pWorkList)[nBlock];
        if (!m_pMesh->IsTriangle(tID)) {
            return;
        }
        unsigned eID = IMesh::InvalidID;
        unsigned opposite[2] = {IMesh::InvalidID, IMesh::InvalidID};
        if (m_bAngleFlips ? m_pRefine->AngleFlipCandidate(tID, eID, opposite)
                          : m_pRefine->FlipCandidate(tID, eID, opposite)) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_vResults.push_back(tID);
        }
    }

    // Workers append in any order; the flips must not depend on it.
    void Finish(std::vector<std::shared_ptr<IBlockData>>&) override
    {
        std::sort(m_vResults.begin(), m_vResults.end());
    }

    // The nominated triangles, ascending once the job has finished.
    const std::vector<unsigned>& GetResults() const { return m_vResults; }

private:
    const MeshRefinement* m_pRefine;
    const std::vector<unsigned>* m_pWorkList;
    const VFTriangleMesh* m_pMesh;
    bool m_bAngleFlips;
    std::vector<unsigned> m_vResults;
    std::mutex m_Mutex;
};

void MeshRefinement::FlipPass()
{
    RefineFlipAnalysisJob job(this, &m_vWorkList, m_pMesh);
    JobManager()->RunJob(&job, nullptr);

    // Earlier flips may have changed a nominated triangle or its neighbour,
    // so every nomination is tested again right before its flip.
    for (unsigned tID : job.GetResults()) {
        unsigned eID = IMesh::InvalidID;
        unsigned opposite[2] = {IMesh::InvalidID, IMesh::InvalidID};
        if (FlipCandidate(tID, eID, opposite)) {
            FlipEdge(eID, opposite);
        }
    }
}

bool MeshRefinement::FlipCandidate(unsigned tID, unsigned& eID, unsigned opposite[2]) const
{
    if (!m_pMesh->IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    const unsigned v[3] = {pTri[0], pTri[1], pTri[2]};

    // Pick the edge (b, c) = (v[g], v[g+1]) and find its opposite vertices,
    // t's own third corner first.
    int g = 0;
    unsigned nEdge = IMesh::InvalidID;
    unsigned nOpposing[2] = {IMesh::InvalidID, IMesh::InvalidID};
    if (m_nFlipMode == ValenceFlipMode) {
        // The three edges and their opposite vertices, looked up once: the
        // chosen one is used below as it was found here.
        double fGain[3] = {0.0, 0.0, 0.0};
        unsigned nEdges[3] = {IMesh::InvalidID, IMesh::InvalidID, IMesh::InvalidID};
        unsigned nOpposites[3][2];
        for (int i = 0; i < 3; ++i) {
            nEdges[i] = m_pMesh->FindEdge(v[i], v[(i + 1) % 3]);
            if (nEdges[i] == IMesh::InvalidID) {
                continue;
            }
            unsigned* o = nOpposites[i];
            m_pMesh->GetEdgeOpposingVertices(nEdges[i], o);
            if (o[0] != IMesh::InvalidID && o[1] != IMesh::InvalidID) {
                fGain[i] = ValenceFlipBenefit(v[i], v[(i + 1) % 3], o[0], o[1]);
            }
        }
        g = LargestOfThree(fGain);
        // A positive gain comes only from an edge with two opposite vertices.
        if (fGain[g] <= 0.0) {
            return false;
        }
        nEdge = nEdges[g];
        nOpposing[0] = nOpposites[g][0];
        nOpposing[1] = nOpposites[g][1];
    } else {
        Wm4::Vector3f p[3];
        GetTriVertices(tID, p);
        const double fSqrLength[3] = {ToDouble(p[1] - p[0]).SquaredLength(), ToDouble(p[2] - p[1]).SquaredLength(),
                                      ToDouble(p[0] - p[2]).SquaredLength()};
        g = LargestOfThree(fSqrLength);
        nEdge = m_pMesh->FindEdge(v[g], v[(g + 1) % 3]);
        if (nEdge == IMesh::InvalidID) {
            return false;
        }
        m_pMesh->GetEdgeOpposingVertices(nEdge, nOpposing);
    }

    const unsigned b = v[g];
    const unsigned c = v[(g + 1) % 3];
    if (nOpposing[0] == IMesh::InvalidID || nOpposing[1] == IMesh::InvalidID) {
        return false;
    }
    unsigned nOpposite[2];
    if (!OrderOpposite(nOpposing, v[(g + 2) % 3], nOpposite)) {
        return false;  // t is an extra triangle of a non-manifold edge
    }

    Wm4::Vector3f fb, fc, fq, fr;
    GetVertex(b, fb);
    GetVertex(c, fc);
    GetVertex(nOpposite[0], fq);
    GetVertex(nOpposite[1], fr);
    const Wm4::Vector3d pb = ToDouble(fb), pc = ToDouble(fc), pq = ToDouble(fq), pr = ToDouble(fr);

    // The two triangles now, (b, c, q) and (b, c, r), and after the flip,
    // (b, q, r) and (c, q, r).
    const double fBefore0 = AspectRatio(pb, pc, pq);
    const double fBefore1 = AspectRatio(pb, pc, pr);
    const double fAfter0 = AspectRatio(pb, pq, pr);
    const double fAfter1 = AspectRatio(pc, pq, pr);
    if (!std::isfinite(fAfter0) || !std::isfinite(fAfter1)) {
        return false;
    }
    const bool bBeforeFinite = std::isfinite(fBefore0) && std::isfinite(fBefore1);
    if (m_nFlipMode == ValenceFlipMode) {
        if (bBeforeFinite && fAfter1 + fAfter0 > ValenceFlipShapeFactor * (fBefore0 + fBefore1)) {
            return false;
        }
    } else {
        if (bBeforeFinite && (fAfter1 + fAfter0) * 0.5 > (fBefore1 + fBefore0) * 0.5) {
            return false;
        }
        // Two well-shaped triangles folded along the edge: their diagonals'
        // midpoints lie far apart, and a flip would cut across the fold.
        const double fTol = m_fFlipPlanarityTolerance;
        if (!(fBefore0 > PlanarityExemptAspectRatio) && !(fBefore1 > PlanarityExemptAspectRatio) && fTol < 1.0) {
            const Wm4::Vector3d m1 = (pb + pc) * 0.5;
            const Wm4::Vector3d m2 = (pq + pr) * 0.5;
            if ((m1 - m2).SquaredLength() > fTol * fTol * (pc - pb).SquaredLength()) {
                return false;
            }
        }
    }

    if (m_nFlipMode == ValenceFlipMode && m_bAngleImprovement) {
        // A valence flip may not leave a small angle smaller than the two
        // triangles had.
        const double fMinBefore = std::min(MinAngle(pb, pc, pq), MinAngle(pb, pc, pr));
        const double fMinAfter = std::min(MinAngle(pb, pq, pr), MinAngle(pc, pq, pr));
        if (fMinAfter < fMinBefore && fMinAfter < ValenceFlipAngleFloor) {
            return false;
        }
    }

    if (!FlipAllowed(b, c, nEdge, nOpposite, pb, pc, pq, pr)) {
        return false;
    }
    eID = nEdge;
    opposite[0] = nOpposite[0];
    opposite[1] = nOpposite[1];
    return true;
}

bool MeshRefinement::FlipAllowed(unsigned b, unsigned c, unsigned eID, const unsigned opposite[2],
                                 const Wm4::Vector3d& pb, const Wm4::Vector3d& pc, const Wm4::Vector3d& pq,
                                 const Wm4::Vector3d& pr) const
{
    if (m_bPreventNormalFlips && !FlipKeepsOrientation(pb, pc, pq, pr)) {
        return false;
    }
    if (m_bHasConstrainedEdges && IsConstrainedEdge(b, c)) {
        return false;
    }
    if (m_bPreserveROIBoundary && m_ROIBoundaryVertices.count(b) != 0 && m_ROIBoundaryVertices.count(c) != 0) {
        return false;
    }
    if (m_pMesh->IsNonManifold(eID)) {
        return false;
    }
    VFTriangleMesh::EdgeNbrhood nbrhood;
    if (!m_pMesh->GetEdgeNbrhood(eID, nbrhood)) {
        return false;
    }
    for (const auto& pConstraint : m_vConstraints) {
        if (pConstraint->HasEdge(b, c)) {
            return false;
        }
        if (pConstraint->IsConstrainedVertex(opposite[0]) && pConstraint->IsConstrainedVertex(opposite[1])) {
            return false;
        }
    }
    if (m_bHasUVLayers && UVFlipBlocked(nbrhood.tEdge[0], nbrhood.tEdge[1])) {
        return false;
    }
    return true;
}

void MeshRefinement::AngleFlipPass()
{
    RefineFlipAnalysisJob job(this, &m_vWorkList, m_pMesh, true);
    JobManager()->RunJob(&job, nullptr);
    for (unsigned tID : job.GetResults()) {
        unsigned eID = IMesh::InvalidID;
        unsigned opposite[2] = {IMesh::InvalidID, IMesh::InvalidID};
        if (AngleFlipCandidate(tID, eID, opposite)) {
            FlipEdge(eID, opposite);
        }
    }
}

bool MeshRefinement::AngleFlipCandidate(unsigned tID, unsigned& eID, unsigned opposite[2]) const
{
    if (!m_pMesh->IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    const unsigned v[3] = {pTri[0], pTri[1], pTri[2]};
    Wm4::Vector3f p[3];
    GetTriVertices(tID, p);
    // The edge across the triangle's largest angle.
    const double fSqrLength[3] = {ToDouble(p[1] - p[0]).SquaredLength(), ToDouble(p[2] - p[1]).SquaredLength(),
                                  ToDouble(p[0] - p[2]).SquaredLength()};
    const int g = LargestOfThree(fSqrLength);
    const unsigned b = v[g];
    const unsigned c = v[(g + 1) % 3];
    const unsigned nEdge = m_pMesh->FindEdge(b, c);
    if (nEdge == IMesh::InvalidID) {
        return false;
    }
    unsigned nOpposing[2] = {IMesh::InvalidID, IMesh::InvalidID};
    m_pMesh->GetEdgeOpposingVertices(nEdge, nOpposing);
    if (nOpposing[0] == IMesh::InvalidID || nOpposing[1] == IMesh::InvalidID) {
        return false;
    }
    unsigned nOpposite[2];
    if (!OrderOpposite(nOpposing, v[(g + 2) % 3], nOpposite)) {
        return false;
    }
    Wm4::Vector3f fq, fr;
    GetVertex(nOpposite[0], fq);
    GetVertex(nOpposite[1], fr);
    const Wm4::Vector3d pb = ToDouble(p[g]), pc = ToDouble(p[(g + 1) % 3]), pq = ToDouble(fq), pr = ToDouble(fr);

    // Only where the two triangles lie nearly in one plane, so the flip
    // leaves the surface where it is.
    const Wm4::Vector3d n1 = Normal(pb, pc, pq);
    const Wm4::Vector3d n2 = Normal(pc, pb, pr);
    if (!IsUnitNormal(n1) || !IsUnitNormal(n2) || n1.Dot(n2) < AngleFlipMinNormalCos) {
        return false;
    }
    // How far each diagonal bends away from the surface, as the ends' normals
    // tell it: on a curved surface the diagonal across the stronger curvature
    // lies further from the surface.
    Wm4::Vector3f nb, nc, nq, nr, x;
    GetVertex(b, x, &nb);
    GetVertex(c, x, &nc);
    GetVertex(nOpposite[0], x, &nq);
    GetVertex(nOpposite[1], x, &nr);
    const double fBendBefore = std::abs(ToDouble(nb - nc).Dot(pc - pb));
    const double fBendAfter = std::abs(ToDouble(nq - nr).Dot(pr - pq));
    // The new edge may never bend further than the old one.
    if (fBendAfter > fBendBefore) {
        return false;
    }
    // Either the smallest angle grows, or the new edge follows the surface
    // clearly better while the smallest angle stays at 30 degrees or more (or
    // where it was). Since no flip ever bends further, the second kind is
    // never undone by the first.
    const double fMinBefore = std::min(MinAngle(pb, pc, pq), MinAngle(pb, pc, pr));
    const double fMinAfter = std::min(MinAngle(pb, pq, pr), MinAngle(pc, pq, pr));
    const bool bRaisesAngle = fMinAfter > fMinBefore + AngleFlipMinGain;
    const bool bFollowsSurface = fBendAfter < AngleFlipBendFactor * fBendBefore &&
                                 fMinAfter >= std::min(fMinBefore, ValenceFlipAngleFloor);
    if (!bRaisesAngle && !bFollowsSurface) {
        return false;
    }
    if (!FlipAllowed(b, c, nEdge, nOpposite, pb, pc, pq, pr)) {
        return false;
    }
    eID = nEdge;
    opposite[0] = nOpposite[0];
    opposite[1] = nOpposite[1];
    return true;
}

bool MeshRefinement::FlipEdge(unsigned eID, const unsigned opposite[2])
{
    if (!m_pMesh->IsEdge(eID)) {
        return false;
    }
    unsigned nEdgeV[2];
    unsigned nEdgeT[2];
    m_pMesh->GetEdge(eID, nEdgeV, nEdgeT);
    if (!m_bPreserveROIBoundary) {
        for (unsigned tID : nEdgeT) {
            if (tID != IMesh::InvalidID) {
                AddTriangleToROI(tID);
            }
        }
    }
    if (m_pChangeTracker != nullptr) {
        for (unsigned tID : nEdgeT) {
            if (tID != IMesh::InvalidID) {
                m_pChangeTracker->MarkTriangleModified(tID);
            }
        }
    }

    VFTriangleMesh::EdgeNbrhood nbrhood;
    if (!m_pMesh->GetEdgeNbrhood(eID, nbrhood)) {
        return false;
    }
    if (!m_pMesh->FlipEdge(eID, &nbrhood)) {
        return false;
    }
    for (UVLayerMesh* pLayer : m_vUVLayers) {
        const bool bUVOK = pLayer->FlipEdge(nbrhood);
        lgASSERT(bUVOK);
    }
    if (m_bEmitEditSignals) {
        EdgeFlipSignal.Emit(nbrhood.vEdge[0], nbrhood.vEdge[1], opposite[0], opposite[1]);
    }
    // Both triangles keep their ids, so the ROI sets stay as they are.
    return true;
}

float MeshRefinement::ValenceFlipBenefit(unsigned a, unsigned b, unsigned c, unsigned d) const
{
    // Deviation from the target valence: 4 triangles at a (marked) boundary
    // vertex, 6 inside.
    auto Deviation = [this](unsigned v) {
        const int nTarget = HasBoundaryMark(v) ? 4 : 6;
        return static_cast<int>(m_pMesh->GetTriangleCount(v)) - nTarget;
    };
    const int nDevA = Deviation(a);
    const int nDevB = Deviation(b);
    const int nDevC = Deviation(c);
    const int nDevD = Deviation(d);
    // The flip takes a triangle from each end of the edge and gives one to
    // each opposite vertex.
    const int nBefore = std::abs(nDevA) + std::abs(nDevB) + std::abs(nDevC) + std::abs(nDevD);
    const int nAfter = std::abs(nDevA - 1) + std::abs(nDevB - 1) + std::abs(nDevC + 1) + std::abs(nDevD + 1);
    return nAfter < nBefore ? static_cast<float>(nBefore - nAfter) : 0.0f;
}

bool MeshRefinement::UVFlipBlocked(unsigned t0, unsigned t1) const
{
    for (const UVLayerMesh* pLayer : m_vUVLayers) {
        if (!pLayer->IsTriangle(t0) || !pLayer->IsTriangle(t1)) {
            return true;
        }
        // Different materials: the diagonal would move a material border.
        if (pLayer->GetTriangleGroup(t0) != pLayer->GetTriangleGroup(t1)) {
            return true;
        }
        unsigned vA = IMesh::InvalidID;
        unsigned vB = IMesh::InvalidID;
        if (!pLayer->FindSharedEdge(t0, t1, vA, vB)) {
            return true;  // a UV seam
        }
    }
    return false;
}

}  // namespace xgm
