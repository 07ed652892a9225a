/*
 * Flattens a triangle mesh into the plane, giving a UV to each vertex that has triangles. SetMesh
 * builds one record per such vertex and then finds the boundary loops; a record's index is also
 * its row in the linear systems. Compute picks a solver by method number: the free-boundary solve
 * puts all u before all v in one sparse system, and the rigid method starts from that solve, then
 * alternates between fitting a rotation per triangle and solving for positions. Both end in
 * SetResultStacked, which scales, centres and stores the layout. Smoothing must be set before
 * SetMesh, and constraints before Compute.
 */
#include "parameterization/PlanarParameterization.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include <Eigen/Core>
#include <Eigen/LU>
#include <Eigen/SVD>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/DebugOutput.h"
#include "solvers/TaucsSymmetricSolver.h"

namespace xgm {

namespace {

// Column-major, so the outer index is the column and the inner indices are rows. SetFixedValue
// depends on this when it searches the columns for a row.
typedef Eigen::SparseMatrix<double, Eigen::ColMajor, int> SpMat;
typedef std::chrono::steady_clock Clock;

const float kPi = 3.14159265358979f;

// Cotangent of the angle between a and b.
template <class V>
double CotBetween(const V& a, const V& b)
{
    // The root equals the length of the cross product, because |a|²|b|² - (a·b)² = |a×b|². For
    // (1,0,0) and (1,1,0) this gives 1 / sqrt(1*2 - 1) = 1, the cotangent of 45 degrees. Parallel
    // or zero vectors give infinity or NaN, so callers test the result with isfinite.
    const double d = a.Dot(b);
    return d / std::sqrt(double(a.SquaredLength()) * double(b.SquaredLength()) - d * d);
}

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Symmetric elimination of variable k with value x.
void SetFixedValue(SpMat& A, Eigen::VectorXd& b, int k, double x)
{
    // Clears row k by a binary search in each column. That needs a compressed matrix with sorted
    // row indices, because the end of a column is read from the next outer index. Entries become
    // stored zeros, so the sparsity pattern stays as it was.
    for (int i = 0; i < A.outerSize(); ++i) {
        const int* pBegin = A.innerIndexPtr() + A.outerIndexPtr()[i];
        const int* pEnd = A.innerIndexPtr() + A.outerIndexPtr()[i + 1];
        const int* p = std::lower_bound(pBegin, pEnd, k);
        if (p != pEnd && *p == k) {
            double& a = A.valuePtr()[p - A.innerIndexPtr()];
            if (a != 0) {
                a = 0;
            }
        }
    }
    // Moves the known column to the right side, which keeps the matrix symmetric. With A = [2 -1;
    // -1 2], b = 0, k = 0 and x = 3, A becomes [1 0; 0 2] and b becomes (3, 3), so the other
    // unknown is 1.5, as the original second row demands.
    for (SpMat::InnerIterator it(A, k); it; ++it) {
        if (it.value() != 0) {
            b[it.row()] -= it.value() * x;
            it.valueRef() = 0;
        }
    }
    // The diagonal was cleared by the row pass above, so it is set only now; b[k] is written last,
    // so that it holds exactly x whatever was subtracted before.
    A.coeffRef(k, k) = 1;
    b[k] = x;
}

bool CheckForNanInf(const SpMat& A)
{
    // Stops at the first entry that is not finite. Parameterize_FreeBoundary calls this after the
    // fixed values are in, so a bad weight or a bad constraint value that reached the matrix ends
    // the solve before factorization.
    for (int c = 0; c < A.outerSize(); ++c) {
        for (SpMat::InnerIterator it(A, c); it; ++it) {
            if (!std::isfinite(it.value())) {
                DebugPrintf("[PlanarParameterization::check_for_nan_inf] found %f at (%d%d)\n", it.value(),
                            int(it.row()), int(it.col()));
                lgASSERT(false);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Working state of one rigid solve, filled by Parameterize_ARAP and ARAPSetup and then changed by
// the local and global steps. Vertices are named here by dense index, which is the record index,
// while the constraints keep mesh ids.
struct PlanarParameterization::ARAPProblem
{
    struct PointC
    {
        unsigned vID;
        double u, v;
        // Row of this constraint in the bordered system; -1 until ARAPSetup assigns it, and
        // ARAPGlobalStep writes the target to it.
        int nRow;
    };
    struct FaceC
    {
        unsigned tID;
        // Barycentric weights of the constrained point, in the order of the triangle's corners;
        // they become the coefficients of its constraint row.
        double fBary[3];
        double u, v;
        int nRow;
    };
    // One triangle at rest. Entry k of fCot belongs to corner k, and e[k] is the edge opposite
    // that corner, running from corner k+1 to corner k+2 in a flat copy of the triangle. R is the
    // rotation from the last local step.
    struct Tri
    {
        int nV[3];
        double fCot[3];
        Eigen::Vector2d e[3];
        Eigen::Matrix2d R;
    };

    VFTriangleMesh* pMesh = nullptr;
    std::vector<PointC> vPoints;
    std::vector<FaceC> vFaces;
    std::vector<Tri> vTris;
    std::vector<Eigen::Vector2d> vUVs;
    // One row per vertex followed by one per constraint, with u and v as the two columns, so that
    // a single factorization serves both coordinates.
    Eigen::MatrixXd RHS, X;
    // A general LU is used because the constraint rows have zeros on the diagonal, which makes the
    // matrix indefinite and rules out a plain Cholesky factorization.
    Eigen::SparseLU<SpMat, Eigen::COLAMDOrdering<int>> solver;
    double fFactorSeconds = 0;
};

// BuildNeighbourSet appends to these lists, so they must be emptied first or a rebuilt set would
// hold its entries twice. The centre id is left alone here and assigned right after.
void PlanarParameterization::NeighbourSet::Clear()
{
    vNeighbours.clear();
    nCount = 0;
    vDistances.clear();
    vWeights.clear();
    vPolarMap.clear();
    vPolarMap2.clear();
    vOppositeSegment.clear();
    vOppositePoint2D.clear();
    vOppositePoint3D.clear();
    vCotangents.clear();
    vTriangles.clear();
}

PlanarParameterization::PlanarParameterization() = default;
PlanarParameterization::~PlanarParameterization() = default;

void PlanarParameterization::SetPositionSmoothing(bool bEnable, float fAlpha)
{
    // Smoothing is applied while Initialize builds the records, so a change made after SetMesh
    // would not reach positions already stored.
    lgASSERT(m_pMesh == NULL);
    m_bSmoothPositions = bEnable;
    m_fSmoothAlpha = fAlpha;
}

void PlanarParameterization::SetMesh(VFTriangleMesh* pMesh)
{
    // Only the pointer is kept, so the mesh has to outlive its use here. A null mesh drops the
    // records and loops, and Compute then returns false. Constraints added earlier are not cleared
    // by this call.
    m_pMesh = pMesh;
    Initialize();
}

void PlanarParameterization::AddPointConstraint(unsigned vID, const Wm4::Vector2f& uv)
{
    // The vertex is not checked here. A vertex without triangles has no row in the system and
    // makes the solve that uses the constraint return false.
    m_vPointConstraints.push_back({vID, uv.X(), uv.Y()});
}

void PlanarParameterization::AddFaceConstraint(unsigned tID, const double fBaryPoint[3], const double fUV[2])
{
    // The mesh must be set before this call, since the triangle id is checked against it.
    lgASSERT(m_pMesh->IsTriangle(tID));
    lgASSERT(fBaryPoint[0] >= 0 && fBaryPoint[0] <= 1 && fBaryPoint[1] >= 0 && fBaryPoint[1] <= 1 &&
             fBaryPoint[2] >= 0 && fBaryPoint[2] <= 1);
    FaceConstraint c;
    c.tID = tID;
    std::copy(fBaryPoint, fBaryPoint + 3, c.fBary);
    c.fUV[0] = fUV[0];
    c.fUV[1] = fUV[1];
    m_vFaceConstraints.push_back(c);
}

bool PlanarParameterization::Compute()
{
    // Methods 0 to 3 go to the one-ring weights, 4 to 7 to the free-boundary system and 8 to the
    // rigid solve; a negative or larger number, or a missing mesh, returns false.
    if (m_pMesh == nullptr || m_nMethod < 0) {
        return false;
    }
    if (m_nMethod <= 3) {
        return Parameterize_OneRing();
    }
    if (m_nMethod <= 7) {
        return Parameterize_FreeBoundary();
    }
    if (m_nMethod == 8) {
        return Parameterize_ARAP();
    }
    return false;
}

bool PlanarParameterization::GetUV(unsigned vID, Wm4::Vector2f& uv) const
{
    // An id past the end, or a call before there is any result, yields (0, 0). The return value is
    // true in these cases too, so it does not tell whether the vertex was laid out.
    uv = vID < m_vUVs.size() ? m_vUVs[vID] : Wm4::Vector2f(0, 0);
    return true;
}

bool PlanarParameterization::GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const
{
    unsigned nTri[3];
    m_pMesh->GetTriangle(tID, nTri);
    for (int j = 0; j < 3; ++j) {
        GetUV(nTri[j], uv[j]);
    }
    return true;
}

// Without a progress monitor a run counts as not cancelled.
bool PlanarParameterization::IsCancelled() const { return m_pProgress != nullptr && m_pProgress->IsCancelled(); }

// Position used for building the rings, the boundary and the free-boundary system: the record's
// blended one when smoothing is on, else the mesh's own. Vertices without a record fall back to
// the mesh.
Wm4::Vector3f PlanarParameterization::GetWorkingPosition(unsigned vID) const
{
    if (m_bSmoothPositions) {
        auto it = m_mVertToIndex.find(vID);
        if (it != m_mVertToIndex.end()) {
            return m_vNeighbourSets[it->second].vPosition;
        }
    }
    Wm4::Vector3f v;
    m_pMesh->GetVertex(vID, v);
    return v;
}

// ---- Set-up ----------------------------------------------------------------------

void PlanarParameterization::Initialize()
{
    m_vNeighbourSets.clear();
    m_mVertToIndex.clear();
    m_vBoundaryLoops.clear();
    if (m_pMesh == nullptr) {
        return;
    }
    const unsigned nMax = m_pMesh->GetMaxVertexID();
    for (unsigned vID = 0; vID < nMax; ++vID) {
        // Vertices without triangles get no record. They would add an empty row and make the
        // system singular.
        if (!m_pMesh->IsVertex(vID) || m_pMesh->GetTriangleCount(vID) == 0) {
            continue;
        }
        Record r;
        r.vID = vID;
        m_pMesh->GetVertex(vID, r.vPosition);
        if (m_bSmoothPositions && m_fSmoothAlpha > 0) {
            const Wm4::Vector3f c = MeshUtils::GetOneRingCentroid(*m_pMesh, vID);
            // Blends towards the one-ring centroid: with alpha 0.25, a vertex at x = 0 whose
            // centroid is at x = 4 moves to x = 1. The centroid comes from the mesh, which is not
            // changed here, so the order of the vertices does not matter.
            r.vPosition = r.vPosition * (1.0f - m_fSmoothAlpha) + c * m_fSmoothAlpha;
        }
        m_mVertToIndex[vID] = static_cast<unsigned>(m_vNeighbourSets.size());
        m_vNeighbourSets.push_back(std::move(r));
    }
    // A second pass, because BuildNeighbourSet asks for the working positions of neighbours, and
    // those exist only once all records are in place.
    for (Record& r : m_vNeighbourSets) {
        BuildNeighbourSet(r.vID, r.set);
    }
    FindBoundaryLoops();
}

void PlanarParameterization::BuildNeighbourSet(unsigned vID, NeighbourSet& s)
{
    s.Clear();
    s.nCenter = vID;

    std::vector<unsigned> vEdges;
    m_pMesh->GetVertexEdges(vID, vEdges, false);
    int nBoundary = 0;
    for (unsigned eID : vEdges) {
        nBoundary += m_pMesh->IsBoundaryEdge(eID) ? 1 : 0;
    }
    // An ordered ring needs a single fan of triangles, which has no boundary edge at an inner
    // vertex and two at a boundary vertex.
    if (nBoundary > 2) {
        DebugPrintf("Vertex %d has %d boundary edges - cannot find proper one-ring", int(vID), nBoundary);
        lgDebugBreak();
    }

    m_pMesh->GetVertexOneRing(vID, s.vNeighbours, true);
    const Wm4::Vector3f c = GetWorkingPosition(vID);
    Wm4::Vector3f n;
    m_pMesh->GetNormal(vID, n);
    if (s.vNeighbours.size() >= 2) {
        const Wm4::Vector3f a = GetWorkingPosition(s.vNeighbours[0]);
        const Wm4::Vector3f b = GetWorkingPosition(s.vNeighbours[1]);
        // Compares the turn from the first to the second neighbour with the vertex normal and
        // reverses the list when they disagree, so the ring runs counter-clockwise seen from the
        // normal's side.
        if ((a - c).Cross(b - c).Dot(n) < 0) {
            std::reverse(s.vNeighbours.begin(), s.vNeighbours.end());
        }
    }
    const size_t nNbrs = s.vNeighbours.size();
    std::vector<Wm4::Vector3f> vP(nNbrs), vE(nNbrs);
    for (size_t j = 0; j < nNbrs; ++j) {
        vP[j] = GetWorkingPosition(s.vNeighbours[j]);
        const float fLen = (vP[j] - c).Length();
        s.vDistances.push_back(fLen);
        // A neighbour that coincides with the centre gets a zero direction instead of a division
        // by zero; its dot products are then 0, which counts as an angle of 90 degrees below.
        vE[j] = fLen > 1e-6f ? (vP[j] - c) / fLen : Wm4::Vector3f(0, 0, 0);
    }

    // Geodesic polar map of the one-ring.
    std::vector<float> vTheta(nNbrs + 1, 0.0f);
    // Entry j is the angle between neighbours j-1 and j, and the last entry closes the ring from
    // the last neighbour back to the first. The clamp is needed because rounding can push the dot
    // product of unit vectors just past 1, where acos returns NaN.
    float fSum = 0;
    for (size_t j = 1; j <= nNbrs; ++j) {
        vTheta[j] = std::acos(std::max(-1.0f, std::min(1.0f, vE[j - 1].Dot(vE[j % nNbrs]))));
        fSum += vTheta[j];
    }
    float fAccum = 0;
    for (size_t j = 0; j < nNbrs; ++j) {
        fAccum += vTheta[j];
        // Stretches the angles so that they add up to a full turn while distances stay as they
        // are. Four neighbours 80 degrees apart sum to 320, the factor is 1.125, and they land at
        // 0, 90, 180 and 270 degrees.
        const float fPhi = fSum > 0 ? (2 * kPi / fSum) * fAccum : 0.0f;
        const Wm4::Vector2f q(s.vDistances[j] * std::cos(fPhi), s.vDistances[j] * std::sin(fPhi));
        s.vPolarMap.push_back(q);
        s.vPolarMap2.push_back(q);
        s.vOppositeSegment.push_back(-1);
        s.vOppositePoint2D.push_back(Wm4::Vector2f(0, 0));
        s.vOppositePoint3D.push_back(Wm4::Vector3f(0, 0, 0));
    }

    // For the edge from the centre to neighbour j, takes the angles opposite it at the next and
    // the previous neighbour, and the two angles at neighbour j itself. Indices wrap round the
    // ring.
    for (size_t j = 0; j < nNbrs; ++j) {
        const Wm4::Vector3f& pj = vP[j];
        const Wm4::Vector3f& pn = vP[(j + 1) % nNbrs];
        const Wm4::Vector3f& pp = vP[(j + nNbrs - 1) % nNbrs];
        NeighbourSet::CotRecord r;
        r.fDistSqr = (c - pj).SquaredLength();
        r.fCotNext = float(CotBetween(c - pn, pj - pn));
        r.fCotPrev = float(CotBetween(c - pp, pj - pp));
        r.fCotAtPrevSide = float(CotBetween(c - pj, pp - pj));
        r.fCotAtNextSide = float(CotBetween(c - pj, pn - pj));
        if (!std::isfinite(r.fCotNext) || !std::isfinite(r.fCotPrev) || !std::isfinite(r.fCotAtPrevSide) ||
            !std::isfinite(r.fCotAtNextSide)) {
            DebugOutput("Bad Angles!\n");
        }
        s.vCotangents.push_back(r);
    }

    std::vector<unsigned> vTris;
    m_pMesh->GetVertexTriangles(vID, vTris, false);
    for (unsigned tID : vTris) {
        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        // Corner of the centre vertex in the triangle; the other two corners follow it in the
        // triangle's own order.
        int k = nTri[0] == vID ? 0 : (nTri[1] == vID ? 1 : 2);
        NeighbourSet::TriRecord t;
        t.nFirst = nTri[(k + 1) % 3];
        t.nSecond = nTri[(k + 2) % 3];
        Wm4::Vector3f p1 = GetWorkingPosition(t.nFirst), p2 = GetWorkingPosition(t.nSecond);
        // Swapped together with their positions, so that the first and second vertex turn the same
        // way about the normal as the ring does and the angles below stay matched to the ids.
        if ((p1 - c).Cross(p2 - c).Dot(n) < 0) {
            std::swap(t.nFirst, t.nSecond);
            std::swap(p1, p2);
        }
        // atan2 of the cross product's length and the dot product stays accurate for very thin and
        // very flat corners, where acos loses precision. Coincident points give atan2(0, 0) = 0,
        // so a collapsed triangle shows up as an angle sum that is not pi.
        const double a0 = std::atan2(double((p1 - c).Cross(p2 - c).Length()), double((p1 - c).Dot(p2 - c)));
        const double a1 = std::atan2(double((c - p1).Cross(p2 - p1).Length()), double((c - p1).Dot(p2 - p1)));
        const double a2 = std::atan2(double((c - p2).Cross(p1 - p2).Length()), double((c - p2).Dot(p1 - p2)));
        if (!std::isfinite(a0 + a1 + a2)) {
            lgDebugBreak();
        } else if (std::fabs(a0 + a1 + a2 - M_PI) > 0.001) {
            DebugPrintf("Bad angles for boundary vertex %d - sum is %f\n", int(vID), a0 + a1 + a2);
        }
        t.fCotFirst = float(std::cos(a1) / std::sin(a1));
        t.fCotSecond = float(std::cos(a2) / std::sin(a2));
        s.vTriangles.push_back(t);
    }
    // The weight functions size and walk their arrays by this count, so it has to equal the length
    // of the neighbour list.
    s.nCount = static_cast<unsigned>(nNbrs);
}

void PlanarParameterization::FindBoundaryLoops()
{
    m_vBoundaryLoops.clear();
    std::set<std::pair<unsigned, unsigned>> sEdges;
    const unsigned nMaxEdge = m_pMesh->GetMaxEdgeID();
    for (unsigned eID = 0; eID < nMaxEdge; ++eID) {
        if (m_pMesh->IsEdge(eID) && m_pMesh->IsBoundaryEdge(eID)) {
            unsigned nV[2];
            m_pMesh->GetEdgeV(eID, nV);
            sEdges.insert(std::make_pair(nV[0], nV[1]));
        }
    }
    // Pairs by vertex, so that "the first pair in set order that contains the
    // vertex" is the smallest pair of that vertex's own set.
    std::map<unsigned, std::set<std::pair<unsigned, unsigned>>> mByVertex;
    for (const auto& e : sEdges) {
        mByVertex[e.first].insert(e);
        mByVertex[e.second].insert(e);
    }
    // Each pass starts at the first vertex of the lowest remaining pair and follows unused edges
    // until the current vertex has none left. With pairs (0,1), (0,2) and (1,2) the walk goes 0,
    // 1, 2, 0 and stores 1, 2, 0, so the start vertex comes last.
    while (!sEdges.empty()) {
        unsigned nCur = sEdges.begin()->first;
        BoundaryLoop loop;
        for (;;) {
            auto itV = mByVertex.find(nCur);
            if (itV == mByVertex.end() || itV->second.empty()) {
                break;
            }
            // Copied rather than referenced, because the erase calls below destroy the set
            // element.
            const std::pair<unsigned, unsigned> e = *itV->second.begin();
            const unsigned nNext = e.first == nCur ? e.second : e.first;
            if (!m_pMesh->IsBoundaryVertex(nNext)) {
                lgDebugBreak();
            }
            loop.vVertices.push_back(nNext);
            // A used edge leaves the global set and the sets of both its ends; otherwise the walk
            // would turn straight back along it and the outer loop would not end.
            sEdges.erase(e);
            mByVertex[e.first].erase(e);
            mByVertex[e.second].erase(e);
            nCur = nNext;
        }
        if (loop.vVertices.empty()) {
            lgDebugBreak();
        }
        loop.vUVs.assign(loop.vVertices.size(), Wm4::Vector2f(0, 0));
        m_vBoundaryLoops.push_back(std::move(loop));
    }
}

// Layouts are cached per boundary mode inside the loops, so they last until Initialize discards
// the loops. MapBoundary stores one only after the mapping succeeded.
void PlanarParameterization::StoreBoundaryUVs(int nMode)
{
    for (BoundaryLoop& loop : m_vBoundaryLoops) {
        loop.mCache[nMode] = loop.vUVs;
    }
}

void PlanarParameterization::RestoreBoundaryUVs(int nMode)
{
    for (BoundaryLoop& loop : m_vBoundaryLoops) {
        auto it = loop.mCache.find(nMode);
        if (it != loop.mCache.end()) {
            loop.vUVs = it->second;
        }
    }
}

// ---- Fixed-boundary methods --------------------------------------------------------

void PlanarParameterization::ComputeUniformWeights(NeighbourSet& s)
{
    // Gives 1/n to each neighbour, so the weights sum to one; an empty ring gets an empty list
    // without dividing by zero.
    s.vWeights.assign(s.nCount, s.nCount > 0 ? 1.0f / float(s.nCount) : 0.0f);
}

void PlanarParameterization::ComputeInverseDistanceWeights(NeighbourSet& s)
{
    s.vWeights.assign(s.nCount, 0.0f);
    float fSum = 0;
    for (unsigned j = 0; j < s.nCount; ++j) {
        if (!std::isfinite(s.vDistances[j]) || std::fabs(s.vDistances[j]) < 1e-4f) {
            lgDebugBreak();
        }
        // Near neighbours count more: distances 1 and 3 give 1 and 1/3, which the division by
        // their sum turns into 0.75 and 0.25.
        s.vWeights[j] = 1.0f / s.vDistances[j];
        fSum += s.vWeights[j];
    }
    for (float& w : s.vWeights) {
        w /= fSum;
    }
}

void PlanarParameterization::ComputeShapePreservingWeights(NeighbourSet& s)
{
    const unsigned n = s.nCount;
    s.vWeights.assign(n, 0.0f);
    float fSum = 0;
    for (unsigned i = 0; i < n; ++i) {
        const int r = s.vOppositeSegment[i];
        if (r < 0) {
            continue;
        }
        const unsigned r1 = (unsigned(r) + 1) % n;
        const Wm4::Vector2f& A = s.vPolarMap2[i];
        const Wm4::Vector2f& B = s.vPolarMap2[r];
        const Wm4::Vector2f& C = s.vPolarMap2[r1];
        const float fDet = (B - A).DotPerp(C - A);
        // Barycentric coordinates of the origin, where the centre lies in the polar map, inside
        // triangle ABC: each is the signed area facing a corner divided by the whole. A = (1,0), B
        // = (-1,1), C = (-1,-1) give a determinant of 4 and weights 0.5, 0.25 and 0.25.
        const float a = B.DotPerp(C) / fDet, b = C.DotPerp(A) / fDet, cc = A.DotPerp(B) / fDet;
        s.vWeights[i] += a;
        s.vWeights[r] += b;
        s.vWeights[r1] += cc;
        fSum += a + b + cc;
    }
    for (float& w : s.vWeights) {
        w /= fSum;
    }
}

void PlanarParameterization::ComputeShapePreservingWeights3D(NeighbourSet& s)
{
    const unsigned n = s.nCount;
    s.vWeights.assign(n, 0.0f);
    float fSum = 0;
    const Wm4::Vector3f c = GetWorkingPosition(s.nCenter);
    for (unsigned i = 0; i < n; ++i) {
        const int r = s.vOppositeSegment[i];
        if (r < 0) {
            continue;
        }
        const unsigned r1 = (unsigned(r) + 1) % n;
        const Wm4::Vector3f& x = s.vOppositePoint3D[i];
        const Wm4::Vector3f pi = GetWorkingPosition(s.vNeighbours[i]);
        const Wm4::Vector3f pr = GetWorkingPosition(s.vNeighbours[r]);
        const Wm4::Vector3f pr1 = GetWorkingPosition(s.vNeighbours[r1]);
        // Splits the centre between neighbour i and the opposite point x by distance, then shares
        // x's part between the ends of its segment. With distances 3 to the neighbour and 1 to x,
        // h is 0.25; if x is the segment's midpoint, each end gets 0.375, and the three sum to 1.
        const float h = (c - x).Length() / ((c - pi).Length() + (c - x).Length());
        const float fSeg = (pr - pr1).Length();
        const float wr = ((pr1 - x).Length() / fSeg) * (1 - h);
        const float wr1 = ((pr - x).Length() / fSeg) * (1 - h);
        s.vWeights[i] += h;
        s.vWeights[r] += wr;
        s.vWeights[r1] += wr1;
        fSum += h + wr + wr1;
    }
    for (float& w : s.vWeights) {
        w /= fSum;
    }
}

bool PlanarParameterization::Parameterize_OneRing()
{
    for (Record& r : m_vNeighbourSets) {
        switch (m_nMethod) {
        case 0: ComputeUniformWeights(r.set); break;
        case 1: ComputeInverseDistanceWeights(r.set); break;
        case 2: ComputeShapePreservingWeights(r.set); break;
        case 3: ComputeShapePreservingWeights3D(r.set); break;
        default: lgASSERT(false); break;
        }
    }
    if (!MapBoundary()) {
        return false;
    }
    lgDebugBreak();
    DebugOutput("Solve_FixBoundary failed in PlanarParameterization::Parameterize_OneRing() !\n");
    return false;
}

bool PlanarParameterization::MapBoundary()
{
    const int nMode = m_nBoundaryMode;
    // A layout cached for this mode is reused as it stands. Looking at the first loop is enough,
    // because storing writes the mode into all loops at once.
    if (!m_vBoundaryLoops.empty() && m_vBoundaryLoops[0].mCache.count(nMode) != 0) {
        RestoreBoundaryUVs(nMode);
        return true;
    }
    // These three modes place one outline and therefore refuse a mesh with several loops or with
    // none. Mode 3 takes its outline from a solve and handles all loops; other values are refused.
    if (nMode >= 0 && nMode <= 2) {
        if (m_vBoundaryLoops.size() != 1) {
            return false;
        }
        BoundaryLoop& loop = m_vBoundaryLoops[0];
        const bool bOK = nMode == 0 ? MapBoundary_Projected(loop)
                                    : (nMode == 1 ? MapBoundary_Circle(loop) : MapBoundary_Square(loop));
        if (!bOK) {
            return false;
        }
    } else if (nMode == 3) {
        if (!MapBoundary_Natural()) {
            return false;
        }
    } else {
        return false;
    }
    StoreBoundaryUVs(nMode);
    return true;
}

bool PlanarParameterization::MapBoundary_Projected(BoundaryLoop& loop)
{
    for (size_t k = 0; k < loop.vVertices.size(); ++k) {
        const Wm4::Vector3f p = GetWorkingPosition(loop.vVertices[k]);
        // Projects along the Y axis: a vertex at (2, 5, 3) goes to (2, 3).
        loop.vUVs[k] = Wm4::Vector2f(p.X(), p.Z());
    }
    return true;
}

bool PlanarParameterization::MapBoundary_Circle(BoundaryLoop& loop)
{
    const size_t n = loop.vVertices.size();
    // Running length up to each vertex, with one extra entry for the edge that closes the loop, so
    // the last entry is the full length.
    std::vector<float> vArc(n + 1, 0.0f);
    for (size_t k = 0; k < n; ++k) {
        vArc[k + 1] = vArc[k] + (GetWorkingPosition(loop.vVertices[k]) -
                                 GetWorkingPosition(loop.vVertices[(k + 1) % n])).Length();
    }
    const float L = vArc[n];
    // The radius makes the circumference equal to the loop's length, so spacing along the circle
    // matches spacing along the mesh boundary. Edges of length 1, 1 and 2 give L = 4, R of about
    // 0.64 and angles of 0, 90 and 180 degrees.
    const float R = L / (2 * kPi);
    for (size_t k = 0; k < n; ++k) {
        const float fTheta = L > 0 ? 2 * kPi * vArc[k] / L : 0.0f;
        loop.vUVs[k] = Wm4::Vector2f(R * std::cos(fTheta), R * std::sin(fTheta));
    }
    return true;
}

bool PlanarParameterization::MapBoundary_Square(BoundaryLoop& loop)
{
    const size_t n = loop.vVertices.size();
    auto EdgeLen = [&](size_t a, size_t b) {
        return (GetWorkingPosition(loop.vVertices[a]) - GetWorkingPosition(loop.vVertices[b])).Length();
    };
    float L = 0;
    for (size_t k = 0; k < n; ++k) {
        L += EdgeLen(k, (k + 1) % n);
    }
    std::vector<size_t> vSides[4];
    int nSide = 0;
    float fRun = 0;
    for (size_t k = 0; k < n; ++k) {
        fRun += EdgeLen(k, (k + 1) % n);
        vSides[nSide].push_back(k);
        if (fRun > L / 4) {
            if (nSide == 3) {
                lgDebugBreak();
            } else {
                ++nSide;
                // The corner's index goes into both lists: it ends the length of one side and
                // starts the next at parameter 0.
                vSides[nSide].push_back(k);
                fRun = 0;
            }
        }
    }
    // Closes the last side at the vertex where the first one began, so that the final edge counts
    // in its length.
    vSides[3].push_back(0);
    // Corners of the square from -1 to 1, counter-clockwise; each direction spans a whole side, so
    // a parameter from 0 to 1 walks from one corner to the next.
    const Wm4::Vector2f vStart[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Wm4::Vector2f vDir[4] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    for (int s = 0; s < 4; ++s) {
        const std::vector<size_t>& w = vSides[s];
        if (w.size() < 2) {
            continue;
        }
        float D = 0;
        for (size_t j = 0; j + 1 < w.size(); ++j) {
            D += EdgeLen(w[j], w[j + 1]);
        }
        float fAt = 0;
        // The last entry is measured but not placed here, as the same index also opens the next
        // side's list. Edges of 1 and 3 give D = 4 and parameters 0 and 0.25, which on the bottom
        // side is u = -1 and u = -0.5.
        for (size_t j = 0; j + 1 < w.size(); ++j) {
            const float t = D > 0 ? fAt / D : 0.0f;
            loop.vUVs[w[j]] = vStart[s] + vDir[s] * t;
            fAt += EdgeLen(w[j], w[j + 1]);
        }
    }
    return true;
}

bool PlanarParameterization::MapBoundary_Natural()
{
    const int nSaved = m_nMethod;
    // Method 7 does not call MapBoundary, so this nested solve cannot recurse. The caller's method
    // is put back before the result is tested, so that a failure does not leave the wrong method
    // selected.
    m_nMethod = 7;
    const bool bOK = Parameterize_FreeBoundary();
    m_nMethod = nSaved;
    if (!bOK) {
        return false;
    }
    for (BoundaryLoop& loop : m_vBoundaryLoops) {
        for (size_t k = 0; k < loop.vVertices.size(); ++k) {
            // Read from the stored result, so scaling and centring have already been applied to
            // these boundary positions.
            loop.vUVs[k] = m_vUVs[loop.vVertices[k]];
        }
    }
    return true;
}

// ---- Free-boundary solve ------------------------------------------------------------

bool PlanarParameterization::FindDefaultConstraints(std::vector<PointConstraint>& vConstraints)
{
    lgASSERT(m_vBoundaryLoops.size() != 0);
    if (m_vBoundaryLoops.empty()) {
        return false;
    }
    const BoundaryLoop& loop = m_vBoundaryLoops[0];
    if (loop.vVertices.size() < 2) {
        return false;
    }
    const unsigned b = loop.vVertices[0];
    const Wm4::Vector3f pb = GetWorkingPosition(b);
    float fBest = 0;
    bool bFound = false;
    unsigned c = 0;
    for (size_t k = 1; k < loop.vVertices.size(); ++k) {
        const float d = (GetWorkingPosition(loop.vVertices[k]) - pb).SquaredLength();
        if (d > fBest) {
            fBest = d;
            c = loop.vVertices[k];
            bFound = true;
        }
    }
    if (!bFound) {
        return false;
    }
    vConstraints.push_back({b, 0.0f, 0.0f});
    vConstraints.push_back({c, 1.0f, 0.0f});
    return m_pMesh->IsBoundaryVertex(b) && m_pMesh->IsBoundaryVertex(c);
}

bool PlanarParameterization::Parameterize_FreeBoundary()
{
    std::vector<PointConstraint> vConstraints;
    // The caller's point constraints replace the default pins entirely; the default is sought only
    // when there are none.
    if (m_nMethod == 7) {
        if (!m_vPointConstraints.empty()) {
            vConstraints = m_vPointConstraints;
        } else if (!FindDefaultConstraints(vConstraints)) {
            return false;
        }
    }
    const int n = static_cast<int>(m_vNeighbourSets.size());
    std::vector<Eigen::Triplet<double>> vTriplets;
    // Only a size estimate: a vertex with six neighbours adds 2 * 6 + 2 = 14 entries.
    vTriplets.reserve(16 * size_t(m_pMesh->GetVertexCount()));

    for (int i = 0; i < n; ++i) {
        const NeighbourSet& s = m_vNeighbourSets[i].set;
        const Wm4::Vector3f c = GetWorkingPosition(s.nCenter);
        double fSum = 0;
        for (unsigned nbr : s.vNeighbours) {
            const unsigned eID = m_pMesh->FindEdge(s.nCenter, nbr);
            double w = 0;
            if (eID != IMesh::InvalidID) {
                unsigned nOpp[2];
                m_pMesh->GetEdgeOpposingVertices(eID, nOpp);
                const Wm4::Vector3f pj = GetWorkingPosition(nbr);
                // Sums the cotangents of the angles facing the edge: two inside the mesh, one on
                // the boundary. An edge between two equilateral triangles gets about 0.577 * 2 =
                // 1.155. A degenerate corner adds 0 instead of spoiling the matrix.
                for (unsigned o : nOpp) {
                    if (o == IMesh::InvalidID) {
                        continue;
                    }
                    const Wm4::Vector3f po = GetWorkingPosition(o);
                    const double fCot = CotBetween(c - po, pj - po);
                    w += std::isfinite(fCot) ? fCot : 0.0;
                }
            }
            const int J = static_cast<int>(m_mVertToIndex.find(nbr)->second);
            vTriplets.emplace_back(i, J, -w);
            vTriplets.emplace_back(n + i, n + J, -w);
            fSum += w;
        }
        // The diagonal is the sum of the row's weights, so each row adds up to zero and moving all
        // vertices together changes nothing.
        vTriplets.emplace_back(i, i, fSum);
        vTriplets.emplace_back(n + i, n + i, fSum);
    }

    if (m_nMethod == 7) {
        for (const BoundaryLoop& loop : m_vBoundaryLoops) {
            for (unsigned g : loop.vVertices) {
                const int G = static_cast<int>(m_mVertToIndex.find(g)->second);
                std::vector<unsigned> vTris;
                m_pMesh->GetVertexTriangles(g, vTris, false);
                for (unsigned tID : vTris) {
                    unsigned nTri[3];
                    m_pMesh->GetTriangle(tID, nTri);
                    const int k = nTri[0] == g ? 0 : (nTri[1] == g ? 1 : 2);
                    const int A = static_cast<int>(m_mVertToIndex.find(nTri[(k + 1) % 3])->second);
                    const int D = static_cast<int>(m_mVertToIndex.find(nTri[(k + 2) % 3])->second);
                    // Gradient of the layout's signed area, which couples u and v. Over the fan of
                    // a vertex, a neighbour shared by two triangles gets +1 and -1 and cancels,
                    // leaving only the two boundary neighbours. At an inner vertex everything
                    // would cancel, so only the loops are visited. The cancelling also keeps the
                    // summed matrix symmetric.
                    vTriplets.emplace_back(G, n + D, 1.0);
                    vTriplets.emplace_back(G, n + A, -1.0);
                    vTriplets.emplace_back(n + G, A, 1.0);
                    vTriplets.emplace_back(n + G, D, -1.0);
                }
            }
        }
    }

    SpMat A(2 * n, 2 * n);
    // Entries at the same position are added together; the cancelling of the area terms depends on
    // that. The compressed form that follows is needed by SetFixedValue.
    A.setFromTriplets(vTriplets.begin(), vTriplets.end());
    A.makeCompressed();
    Eigen::VectorXd b = Eigen::VectorXd::Zero(2 * n);

    if (m_nMethod == 7) {
        for (const PointConstraint& pc : vConstraints) {
            auto it = m_mVertToIndex.find(pc.vID);
            if (it == m_mVertToIndex.end()) {
                return false;  // a constraint on a vertex without triangles cannot be honoured
            }
            SetFixedValue(A, b, int(it->second), pc.u);
            SetFixedValue(A, b, n + int(it->second), pc.v);
        }
    } else {
        // Boundary mode 3 may run a nested solve here. This matrix and right side are locals, so
        // only the stored result is overwritten, and the end of this solve replaces it.
        if (!MapBoundary()) {
            return false;
        }
        // Hold the placed boundary fixed so that the system is not singular.
        for (const BoundaryLoop& loop : m_vBoundaryLoops) {
            for (size_t k = 0; k < loop.vVertices.size(); ++k) {
                const int K = int(m_mVertToIndex.find(loop.vVertices[k])->second);
                SetFixedValue(A, b, K, loop.vUVs[k].X());
                SetFixedValue(A, b, n + K, loop.vUVs[k].Y());
            }
        }
    }
    if (CheckForNanInf(A)) {
        return false;
    }

    Eigen::VectorXd x = b;
    // An exception from the solver is turned into a plain false, as are a failed factorization and
    // a solution that is not finite; in these cases nothing from this solve is stored.
    try {
        TaucsSymmetricSolver solver;
        solver.SetMatrix(A);
        if (!solver.Factorize()) {
            return false;
        }
        if (!solver.Solve(b, x)) {
            return false;
        }
    } catch (...) {
        return false;
    }
    if (!x.allFinite()) {
        return false;
    }
    SetResultStacked(std::vector<double>(x.data(), x.data() + x.size()));
    return true;
}

// ---- As-rigid-as-possible ------------------------------------------------------------

bool PlanarParameterization::Parameterize_ARAP()
{
    // Dense indices. Vertices are the records (every vertex with a triangle),
    // so dense index k is record k and isolated vertices take no part.
    const unsigned nMaxT = m_pMesh->GetMaxTriangleID();
    // Deleted ids leave gaps in the mesh numbering, so -1 marks ids without a triangle and the
    // second list maps back from the packed index.
    m_vTriToIndex.assign(nMaxT, -1);
    m_vIndexToTri.clear();
    for (unsigned tID = 0; tID < nMaxT; ++tID) {
        if (m_pMesh->IsTriangle(tID)) {
            m_vTriToIndex[tID] = int(m_vIndexToTri.size());
            m_vIndexToTri.push_back(tID);
        }
    }
    m_vVertToIndexDense.assign(m_pMesh->GetMaxVertexID(), -1);
    m_vIndexToVert.clear();
    for (const Record& r : m_vNeighbourSets) {
        m_vVertToIndexDense[r.vID] = int(m_vIndexToVert.size());
        m_vIndexToVert.push_back(r.vID);
    }
    if (m_vIndexToVert.empty()) {
        return false;
    }

    ARAPProblem p;
    p.pMesh = m_pMesh;
    // One pin removes the free translation, and on a connected mesh that is enough to make the
    // system solvable. Rotation needs no pin, because it carries over from the start layout.
    if (m_vPointConstraints.empty() && m_vFaceConstraints.empty()) {
        // Vertex 0, or the first vertex with triangles when vertex 0 has none.
        const unsigned vPin = m_vVertToIndexDense.empty() || m_vVertToIndexDense[0] < 0 ? m_vIndexToVert[0] : 0;
        p.vPoints.push_back({vPin, 0.0, 0.0, -1});
    } else {
        DebugPrintf("[PlanarParam::ARAP] Have %d point constraints and %d face constraints\n",
                    int(m_vPointConstraints.size()), int(m_vFaceConstraints.size()));
        // When there are face constraints, this system uses them alone; point constraints enter it
        // only if there are none.
        if (m_vFaceConstraints.empty()) {
            for (const PointConstraint& c : m_vPointConstraints) {
                p.vPoints.push_back({c.vID, double(c.u), double(c.v), -1});
            }
        } else {
            for (const FaceConstraint& c : m_vFaceConstraints) {
                p.vFaces.push_back({c.tID, {c.fBary[0], c.fBary[1], c.fBary[2]}, c.fUV[0], c.fUV[1], -1});
            }
        }
    }

    const int nSavedMethod = m_nMethod, nSavedOutput = m_nOutputMode;
    const std::vector<Wm4::Vector2f> vSavedUVs = m_vUVs;
    // Borrows the free-boundary solve for a start layout. Output mode 2 keeps SetResultStacked
    // from writing to the mesh, and both settings are restored before the outcome is tested.
    m_nMethod = 7;
    m_nOutputMode = 2;
    const Clock::time_point tFree = Clock::now();
    const bool bFree = Parameterize_FreeBoundary();
    const double fFreeSeconds = Seconds(tFree);
    m_nMethod = nSavedMethod;
    m_nOutputMode = nSavedOutput;
    if (!bFree) {
        return false;
    }

    const std::vector<Wm4::Vector2f> vInitialUVs = m_vUVs;
    // Puts back the earlier result, so a later failure or a cancelled run leaves the previous UVs
    // in place.
    m_vUVs = vSavedUVs;  // the start layout is not a result of this method
    if (IsCancelled()) {
        return false;
    }
    p.vUVs.resize(m_vIndexToVert.size());
    for (size_t k = 0; k < m_vIndexToVert.size(); ++k) {
        const Wm4::Vector2f& uv = vInitialUVs[m_vIndexToVert[k]];
        p.vUVs[k] = Eigen::Vector2d(uv.X(), uv.Y());
    }

    if (!ARAPSetup(p) || IsCancelled()) {
        return false;
    }

    const Clock::time_point tIter = Clock::now();
    int nSteps = 0;
    // Rotations must be fitted once before the first energy is measured, since the energy compares
    // the layout with the rotated rest edges.
    ARAPLocalStep(p);
    double E = ARAPEnergy(p);
    // A start layout that is already nearly rigid is taken as it is, with zero steps.
    if (std::fabs(E) > 0.001) {
        for (int nStep = 1; nStep <= 20; ++nStep) {
            if (IsCancelled()) {
                return false;
            }
            ARAPLocalStep(p);
            ARAPGlobalStep(p);
            nSteps = nStep;
            const double E2 = ARAPEnergy(p);
            DebugPrintf("ARAP step %d - error from %f to %f\n", nStep, E, E2);
            // Stops once a step changes the energy by 0.001 or less, or after 20 steps. Energies
            // of 5.0, 3.0 and 2.9995 end the loop after the second step.
            if (std::fabs(E2 - E) > 0.001) {
                E = E2;
            } else {
                break;
            }
        }
    }
    m_nLastARAPSteps = nSteps;
    DebugPrintf("[ARAP] DNCP solve %f   ARAP solve %f   ARAP iterate %d %f\n", fFreeSeconds, p.fFactorSeconds,
                nSteps, Seconds(tIter));

    // Tested before SetResult, so a layout that is not finite reaches neither the stored UVs nor
    // the mesh.
    for (const Eigen::Vector2d& uv : p.vUVs) {
        if (!uv.allFinite()) {
            return false;
        }
    }
    std::vector<double> vU(p.vUVs.size()), vV(p.vUVs.size());
    for (size_t k = 0; k < p.vUVs.size(); ++k) {
        vU[k] = p.vUVs[k].x();
        vV[k] = p.vUVs[k].y();
    }
    SetResult(vU, vV);
    return true;
}

// Builds the rest shape of each triangle and factors the bordered matrix once. The matrix holds
// only cotangents and constraint coefficients; rotations and targets go into the right side, so
// all global steps can share the factor.
bool PlanarParameterization::ARAPSetup(ARAPProblem& p)
{
    const int nVerts = int(m_vIndexToVert.size());
    p.vTris.resize(m_vIndexToTri.size());
    std::vector<Eigen::Triplet<double>> vTriplets;
    for (size_t t = 0; t < m_vIndexToTri.size(); ++t) {
        ARAPProblem::Tri& tri = p.vTris[t];
        unsigned nTri[3];
        m_pMesh->GetTriangle(m_vIndexToTri[t], nTri);
        Eigen::Vector3d P[3];
        for (int j = 0; j < 3; ++j) {
            tri.nV[j] = m_vVertToIndexDense[nTri[j]];
            Wm4::Vector3f v;
            m_pMesh->GetVertex(nTri[j], v);
            P[j] = Eigen::Vector3d(v.X(), v.Y(), v.Z());
        }
        auto Unit = [](const Eigen::Vector3d& d, double& fLen) {
            fLen = d.norm();
            return fLen > 1e-12 ? Eigen::Vector3d(d / fLen) : Eigen::Vector3d(0, 0, 0);
        };
        double w, u, v;
        const Eigen::Vector3d d01 = Unit(P[0] - P[1], w);
        const Eigen::Vector3d d12 = Unit(P[1] - P[2], u);
        const Eigen::Vector3d d20 = Unit(P[2] - P[0], v);
        auto Cot = [](const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
            const double d = a.dot(b);
            const double c = d / std::sqrt(a.squaredNorm() * b.squaredNorm() - d * d);
            return std::isfinite(c) ? c : 0.0;  // a degenerate corner adds nothing
        };
        tri.fCot[0] = Cot(-d01, d20);
        tri.fCot[1] = Cot(d01, -d12);
        tri.fCot[2] = Cot(d12, -d20);
        // Law of cosines for the angle at corner 0. Sides w = 3, v = 4 and u = 5 give cosine 0, so
        // the flat triangle is (0,0), (3,0), (0,4) and its edges are (-3,4), (0,-4), (3,0).
        double fCos = (v * v + w * w - u * u) / (2 * w * v);
        // A side of zero length makes the quotient infinite or NaN, and 1 then flattens the
        // triangle onto the x axis; the clamp absorbs rounding for very thin triangles.
        fCos = std::isfinite(fCos) ? std::max(-1.0, std::min(1.0, fCos)) : 1.0;
        const double theta = std::acos(fCos);
        const Eigen::Vector2d Q0(0, 0), Q1(w, 0), Q2(v * std::cos(theta), v * std::sin(theta));
        tri.e[0] = Q2 - Q1;
        tri.e[1] = Q0 - Q2;
        tri.e[2] = Q1 - Q0;
        tri.R.setIdentity();
        for (int i = 0; i < 3; ++i) {
            const int h = (i + 1) % 3, l = (i + 2) % 3;
            // The edge to corner h is weighted by the cotangent at l, the corner facing it, and
            // the other way round. In the 3-4-5 triangle the cotangents are 0, 0.75 and 1.333, so
            // corner 0 adds 2.083 to its diagonal, -1.333 towards corner 1 and -0.75 towards
            // corner 2.
            vTriplets.emplace_back(tri.nV[i], tri.nV[i], tri.fCot[h] + tri.fCot[l]);
            vTriplets.emplace_back(tri.nV[i], tri.nV[h], -tri.fCot[l]);
            vTriplets.emplace_back(tri.nV[i], tri.nV[l], -tri.fCot[h]);
        }
    }
    for (size_t k = 0; k < p.vPoints.size(); ++k) {
        // Constraint rows follow the vertex rows: with 100 vertices and two points they are rows
        // 100 and 101.
        const int r = nVerts + int(k);
        const unsigned vID = p.vPoints[k].vID;
        if (vID >= m_vVertToIndexDense.size() || m_vVertToIndexDense[vID] < 0) {
            return false;  // a constraint on a vertex without triangles
        }
        const int d = m_vVertToIndexDense[vID];
        // A Lagrange multiplier: the row demands that the vertex hits its target exactly, and the
        // mirrored column keeps the matrix symmetric. Two constraints on one vertex give equal
        // rows and so a singular matrix.
        vTriplets.emplace_back(d, r, 1.0);
        vTriplets.emplace_back(r, d, 1.0);
        p.vPoints[k].nRow = r;
    }
    for (size_t k = 0; k < p.vFaces.size(); ++k) {
        ARAPProblem::FaceC& c = p.vFaces[k];
        const int r = nVerts + int(p.vPoints.size() + k);
        lgASSERT(p.pMesh->IsTriangle(c.tID));
        if (!p.pMesh->IsTriangle(c.tID)) {
            return false;
        }
        unsigned pTri[3];
        p.pMesh->GetTriangle(c.tID, pTri);
        for (int j = 0; j < 3; ++j) {
            lgASSERT(pTri[j] < m_vVertToIndexDense.size());
            const int m = m_vVertToIndexDense[pTri[j]];
            // The weighted sum of the three corner UVs has to equal the target, so the chosen
            // point inside the triangle is held rather than a vertex. A live triangle's corners
            // have dense indices, because each has at least that triangle.
            vTriplets.emplace_back(m, r, c.fBary[j]);
            vTriplets.emplace_back(r, m, c.fBary[j]);
        }
        c.nRow = r;
    }
    const int N = nVerts + int(p.vPoints.size() + p.vFaces.size());
    SpMat A(N, N);
    A.setFromTriplets(vTriplets.begin(), vTriplets.end());
    A.makeCompressed();
    const Clock::time_point t0 = Clock::now();
    p.solver.compute(A);
    p.fFactorSeconds = Seconds(t0);
    if (p.solver.info() != Eigen::Success) {
        return false;
    }
    p.RHS = Eigen::MatrixXd::Zero(N, 2);
    p.X = Eigen::MatrixXd::Zero(N, 2);
    return true;
}

void PlanarParameterization::ARAPLocalStep(ARAPProblem& p)
{
    for (ARAPProblem::Tri& tri : p.vTris) {
        const Eigen::Vector2d& q0 = p.vUVs[tri.nV[0]];
        const Eigen::Vector2d& q1 = p.vUVs[tri.nV[1]];
        const Eigen::Vector2d& q2 = p.vUVs[tri.nV[2]];
        const Eigen::Vector2d d[3] = {q2 - q1, q0 - q2, q1 - q0};
        Eigen::Matrix2d S = Eigen::Matrix2d::Zero();
        for (int k = 0; k < 3; ++k) {
            // Weighted covariance between the rest edges and the current edges; its singular
            // vectors give the rotation that best maps the first onto the second.
            S += tri.fCot[k] * tri.e[k] * d[k].transpose();
        }
        Eigen::JacobiSVD<Eigen::Matrix2d> svd(S, Eigen::ComputeFullU | Eigen::ComputeFullV);
        Eigen::Matrix2d U = svd.matrixU();
        const Eigen::Matrix2d V = svd.matrixV();
        Eigen::Matrix2d R = V * U.transpose();
        // A negative determinant means that the best match is a reflection, as happens when a
        // triangle is flipped in the layout. Turning round the direction with the smallest
        // singular value gives the nearest true rotation at the least loss of fit.
        if (R.determinant() < 0) {
            const Eigen::Vector2d sv = svd.singularValues();
            const int nSmall = sv[0] >= sv[1] ? 1 : 0;
            U.col(nSmall) = -U.col(nSmall);
            R = V * U.transpose();
            lgASSERT(R.determinant() >= 0);
        }
        tri.R = R;
    }
}

void PlanarParameterization::ARAPGlobalStep(ARAPProblem& p)
{
    // The entries below are accumulated, so what the previous step left has to be cleared first.
    p.RHS.setZero();
    for (const ARAPProblem::Tri& tri : p.vTris) {
        for (int k = 0; k < 3; ++k) {
            const int a = tri.nV[(k + 1) % 3], b = tri.nV[(k + 2) % 3];
            // With the rotations held fixed, the minimum has the cotangent matrix times the
            // positions equal to these rotated rest edges. Edge k runs from a to b, so it is added
            // at b and subtracted at a.
            const Eigen::Vector2d m = tri.fCot[k] * (tri.R * tri.e[k]);
            p.RHS.row(b) += m.transpose();
            p.RHS.row(a) -= m.transpose();
        }
    }
    for (const ARAPProblem::PointC& c : p.vPoints) {
        p.RHS(c.nRow, 0) = c.u;
        p.RHS(c.nRow, 1) = c.v;
    }
    for (const ARAPProblem::FaceC& c : p.vFaces) {
        p.RHS(c.nRow, 0) = c.u;
        p.RHS(c.nRow, 1) = c.v;
    }
    p.X = p.solver.solve(p.RHS);
    // Only the vertex rows are copied back; the rows after them hold the multipliers of the
    // constraints.
    for (size_t k = 0; k < p.vUVs.size(); ++k) {
        p.vUVs[k] = Eigen::Vector2d(p.X(k, 0), p.X(k, 1));
    }
}

double PlanarParameterization::ARAPEnergy(ARAPProblem& p)
{
    double E = 0;
    for (const ARAPProblem::Tri& tri : p.vTris) {
        const Eigen::Vector2d& q0 = p.vUVs[tri.nV[0]];
        const Eigen::Vector2d& q1 = p.vUVs[tri.nV[1]];
        const Eigen::Vector2d& q2 = p.vUVs[tri.nV[2]];
        const Eigen::Vector2d d[3] = {q2 - q1, q0 - q2, q1 - q0};
        for (int k = 0; k < 3; ++k) {
            // Zero when each triangle is just a rotated copy of its rest shape. A single term can
            // be negative, since the cotangent of an obtuse corner is.
            E += tri.fCot[k] * (d[k] - tri.R * tri.e[k]).squaredNorm();
        }
    }
    return E;
}

// ---- Results -----------------------------------------------------------------------

void PlanarParameterization::SetResult(const std::vector<double>& vU, const std::vector<double>& vV)
{
    // Both inputs are in record order, so appending v after u gives the layout that
    // SetResultStacked reads.
    std::vector<double> vUV(vU);
    vUV.insert(vUV.end(), vV.begin(), vV.end());
    SetResultStacked(vUV);
}

void PlanarParameterization::SetResultStacked(const std::vector<double>& vUV)
{
    const size_t n = m_vNeighbourSets.size();
    // Indexed by mesh vertex id, so vertices without a record keep (0, 0).
    m_vUVs.assign(m_pMesh->GetMaxVertexID(), Wm4::Vector2f(0, 0));
    if (n == 0) {
        return;
    }
    // Needs 2n values, with the u of record i at i and its v at n + i.
    double fMin[2] = {vUV[0], vUV[n]}, fMax[2] = {vUV[0], vUV[n]};
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < 2; ++c) {
            fMin[c] = std::min(fMin[c], vUV[c * n + i]);
            fMax[c] = std::max(fMax[c], vUV[c * n + i]);
        }
    }
    const double fExtent = std::max(fMax[0] - fMin[0], fMax[1] - fMin[1]);
    // One factor from the larger extent serves both axes, which keeps the proportions; a layout
    // shrunk to a point keeps scale 1 instead of dividing by zero. With u from 2 to 6, v from 1 to
    // 3 and target size 1, the factor is 0.25.
    const float s = (m_bScaleToFit && fExtent > 0) ? float(m_fTargetSize / fExtent) : 1.0f;
    const float o[2] = {m_bCenter ? float(-0.5 * (fMin[0] + fMax[0])) : 0.0f,
                        m_bCenter ? float(-0.5 * (fMin[1] + fMax[1])) : 0.0f};
    for (size_t i = 0; i < n; ++i) {
        // The offset is in unscaled units, so it is added before scaling. In the same example the
        // offset is (-4, -2), and the result spans -0.5 to 0.5 in u and -0.25 to 0.25 in v.
        m_vUVs[m_vNeighbourSets[i].vID] =
            Wm4::Vector2f((float(vUV[i]) + o[0]) * s, (float(vUV[n + i]) + o[1]) * s);
    }
    // Mode 0 writes UV set 0, adding it when the mesh has none, and mode 1 writes the per-vertex
    // auxiliary values. With other values the result stays in this object, where GetUV reads it.
    if (m_nOutputMode == 0) {
        if (!m_pMesh->HasUVSet(0)) {
            m_pMesh->AppendUVSet();
            m_pMesh->InitializeUVSet(0);
        }
        m_pMesh->ClearUVSet(0);
        for (const Record& r : m_vNeighbourSets) {
            m_pMesh->SetUVAndGrow(r.vID, 0, m_vUVs[r.vID]);
        }
    } else if (m_nOutputMode == 1) {
        for (const Record& r : m_vNeighbourSets) {
            m_pMesh->SetVertexAux(r.vID, m_vUVs[r.vID]);
        }
    }
}

}  // namespace xgm
