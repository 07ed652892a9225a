/*
 * Deforms a mesh by solving two sparse linear systems, first for a frame at each vertex and then
 * for the vertex positions. UpdateVertexInfo records the rest shape: a tangent frame per vertex
 * and the vertex's weighted Laplacian expressed in that frame, which does not change when the
 * surface is rotated. Solve finds frames that keep the rest rotations between neighbours, then
 * positions whose Laplacians match the stored coordinates in those frames. A mesh must be bound
 * before constraints are set, and each connected part needs a frame and a position constraint of
 * nonzero weight. The matrices are kept between solves and rebuilt when m_bUpToDate is false;
 * moving a target changes just the right-hand sides.
 */
#include "mesh_processing/RotInvCoordDeformer.h"

#include <chrono>
#include <cmath>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/DeformerAnchors.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "solvers/TaucsSymmetricSolver.h"

namespace xgm {

namespace {

// Marks a vertex without neighbours. Its reference direction is then taken as zero, which gives
// zero X and Y axes.
constexpr unsigned InvalidID = 0xFFFFFFFFu;

// Very short vectors become zero, which avoids dividing by a length near 0; callers have to cope
// with a zero axis or a zero dot product.
Wm4::Vector3f Normalised(const Wm4::Vector3f& v)
{
    const float fLength = v.Length();
    return fLength > 1e-6f ? v / fLength : Wm4::Vector3f::ZERO;
}

// X along r projected into the plane normal to n, Y = n x X, Z = n.
void SetTangentAxes(Frame3f& frame, const Wm4::Vector3f& n, const Wm4::Vector3f& r)
{
    // The double cross product removes the part of r along the unit normal n: with n = (0,0,1) and
    // r = (1,0,1) it leaves (1,0,0). If r is zero or parallel to n nothing is left, and both X and
    // Y are zero.
    const Wm4::Vector3f x = Normalised(n.Cross(r.Cross(n)));
    frame.SetAxes(x, n.Cross(x), n);
}

// Each Report prints the seconds since the previous mark and sets a new one, so successive calls
// time successive stages. The format must take exactly one double.
class StageTimer
{
public:
    StageTimer() : m_start(std::chrono::steady_clock::now()) {}
    void Report(const char* pFormat)
    {
        const auto now = std::chrono::steady_clock::now();
        DebugPrintf(pFormat, std::chrono::duration<double>(now - m_start).count());
        m_start = now;
    }
    void Restart() { m_start = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

// The state kept from one Solve to the next. Frame data has three rows per vertex, rows 3i to 3i+2
// for the X, Y and Z axes of vertex i, and one column per coordinate; position data has one row
// per vertex.
struct RotInvCoordDeformer::Systems
{
    TaucsSymmetricSolver::SparseMatrix frameMatrix;
    TaucsSymmetricSolver::DenseMatrix frameRHS;
    TaucsSymmetricSolver frameSolver;
    TaucsSymmetricSolver::SparseMatrix positionMatrix;
    TaucsSymmetricSolver::DenseMatrix positionRHS;
    TaucsSymmetricSolver positionSolver;
    bool bFramesHeld = false;     // every connected part holds a frame constraint of positive weight
    bool bPositionsHeld = false;  // the same for position constraints
};

RotInvCoordDeformer::RotInvCoordDeformer()
    : m_pMesh(nullptr), m_nNeighbourTotal(0), m_pSystems(new Systems()), m_bUpToDate(false), m_nRebuilds(0)
{
    m_fOffsetScale = 1.0f;
}

RotInvCoordDeformer::~RotInvCoordDeformer() = default;

void RotInvCoordDeformer::SetMesh(VFTriangleMesh* pMesh)
{
    // A refused mesh leaves the earlier binding and its constraints in place. Null is accepted and
    // unbinds.
    if (pMesh != nullptr && !pMesh->IsCompact()) {
        // Every later step addresses vertices by record index.
        DebugOutput("RotInvCoordDeformer::SetMesh - the mesh is not compact, binding refused\n");
        return;
    }
    m_pMesh = pMesh;
    // Constraints name vertices by index, so those of the previous mesh mean nothing for the new
    // one.
    m_vFrameConstraints.clear();
    m_vPositionConstraints.clear();
    m_bUpToDate = false;
    UpdateVertexInfo();
}

// Pins boundary vertices where they are now, but with the frames recorded when the vertex info was
// last built. Vertices without a record are skipped.
void RotInvCoordDeformer::FixBoundary(float fWeight)
{
    if (m_pMesh == nullptr) {
        return;
    }
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (vID < m_vVertexInfo.size() && m_pMesh->IsBoundaryVertex(vID)) {
            SetPositionConstraint(static_cast<int>(vID), m_pMesh->GetVertexRef(vID), fWeight);
            SetFrameConstraint(static_cast<int>(vID), m_vVertexInfo[vID].restFrame, fWeight);
        }
    }
}

void RotInvCoordDeformer::ClearConstraints()
{
    m_vFrameConstraints.clear();
    m_vPositionConstraints.clear();
    // Both matrices hold the old constraint weights.
    m_bUpToDate = false;
}

void RotInvCoordDeformer::SetPositionConstraint(int nVertex, const Wm4::Vector3f& vTarget, float fWeight)
{
    if (nVertex < 0 || static_cast<size_t>(nVertex) >= m_vVertexInfo.size()) {
        lgASSERT_AS(false, "nVertex >= 0 && nVertex < (int)m_vVertexInfo.size()");
        return;
    }
    for (PositionConstraint& c : m_vPositionConstraints) {
        if (c.nVertex == nVertex) {
            c.vTarget = vTarget;
            // The target enters just the right-hand side, which Solve refills each time, so
            // dragging a handle costs no rebuild. The weight sits in the matrix, so a change of it
            // does. Written this way, a NaN weight also counts as a change.
            if (!(c.fWeight == fWeight)) {
                c.fWeight = fWeight;
                m_bUpToDate = false;
            }
            return;
        }
    }
    PositionConstraint c;
    c.nVertex = nVertex;
    c.vTarget = vTarget;
    c.fWeight = fWeight;
    m_vPositionConstraints.push_back(c);
    m_bUpToDate = false;
}

// Holds at most one constraint per vertex, replacing an earlier one, with the same split between
// target and weight as for positions. The solve reads the axes of the frame and ignores its
// origin.
void RotInvCoordDeformer::SetFrameConstraint(int nVertex, const Frame3f& frame, float fWeight)
{
    if (nVertex < 0 || static_cast<size_t>(nVertex) >= m_vVertexInfo.size()) {
        lgASSERT_AS(false, "nVertex >= 0 && nVertex < (int)m_vVertexInfo.size()");
        return;
    }
    for (FrameConstraint& c : m_vFrameConstraints) {
        if (c.nVertex == static_cast<unsigned>(nVertex)) {
            c.frame = frame;
            if (!(c.fWeight == fWeight)) {
                c.fWeight = fWeight;
                m_bUpToDate = false;
            }
            return;
        }
    }
    FrameConstraint c;
    c.nVertex = static_cast<unsigned>(nVertex);
    c.frame = frame;
    c.fWeight = fWeight;
    m_vFrameConstraints.push_back(c);
    m_bUpToDate = false;
}

// Before the first successful Solve this is the rest frame; an index out of range gives a default
// frame.
Frame3f RotInvCoordDeformer::GetSolvedFrame(unsigned vID) const
{
    return vID < m_vVertexInfo.size() ? m_vVertexInfo[vID].solvedFrame : Frame3f();
}

void RotInvCoordDeformer::SetVertexScale(unsigned vID, float fScale)
{
    if (vID >= m_vVertexInfo.size()) {
        lgASSERT_AS(false, "vID < m_vVertexInfo.size()");
        return;
    }
    // The scale is applied in the position right-hand side and in GetDeviation, not in the
    // matrices, so no rebuild is needed.
    m_vVertexInfo[vID].fScale = fScale;
}

// Takes the mesh as it stands as the new rest shape. The matrices are built from these frames and
// weights, which is why SetMesh clears m_bUpToDate before calling it.
void RotInvCoordDeformer::UpdateVertexInfo()
{
    m_vVertexInfo.clear();
    m_nNeighbourTotal = 0;
    if (m_pMesh == nullptr) {
        return;
    }
    const unsigned n = m_pMesh->GetMaxVertexID();
    m_vVertexInfo.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        VertexInfo& info = m_vVertexInfo[i];
        info.nVertex = i;
        m_pMesh->GetVertexOneRing(i, info.vNeighbours, false);
        // Counts directed neighbour pairs, so an edge counts once from each end: a tetrahedron
        // gives 4 * 3 = 12. UpdateMatrices sizes the frame equations from this total.
        m_nNeighbourTotal += static_cast<int>(info.vNeighbours.size());
        MeshUtils::GetCotangentWeights(*m_pMesh, i, info.vNeighbours, info.vWeights, false);
        const Wm4::Vector3f p = m_pMesh->GetVertexRef(i);
        const Wm4::Vector3f normal = MeshUtils::EstimateNormal(*m_pMesh, i, 1);

        // The neighbour along the most tangential edge; the first of equals wins.
        float fBest = 1.0f;
        info.nReferenceNbr = info.vNeighbours.empty() ? InvalidID : info.vNeighbours[0];
        for (unsigned j : info.vNeighbours) {
            // This is 0 for an edge lying in the tangent plane and 1 for one along the normal. A
            // small value keeps the projection in SetTangentAxes well away from zero length.
            const float d = std::fabs(Normalised(m_pMesh->GetVertexRef(j) - p).Dot(normal));
            if (d < fBest) {
                fBest = d;
                info.nReferenceNbr = j;
            }
        }

        const Wm4::Vector3f r =
            info.nReferenceNbr != InvalidID ? m_pMesh->GetVertexRef(info.nReferenceNbr) - p : Wm4::Vector3f::ZERO;
        info.restFrame = Frame3f(p);
        SetTangentAxes(info.restFrame, normal, r);
        info.solvedFrame = info.restFrame;

        info.vLaplacian = MeshUtils::GetWeightedLaplacian(*m_pMesh, i, info.vNeighbours, info.vWeights);
        // The Laplacian measured along the vertex's own axes. Combining these three numbers with
        // the axes of a turned frame gives the Laplacian turned with it.
        info.vLocalCoords = Wm4::Vector3f(info.vLaplacian.Dot(info.restFrame.GetAxisX()),
                                          info.vLaplacian.Dot(info.restFrame.GetAxisY()),
                                          info.vLaplacian.Dot(info.restFrame.GetZAxis()));
        info.fScale = 1.0f;
    }
}

void RotInvCoordDeformer::UpdateMatrices()
{
    if (m_bUpToDate) {
        return;
    }
    Systems& s = *m_pSystems;
    typedef Eigen::Triplet<double> Triplet;
    typedef TaucsSymmetricSolver::SparseMatrix SparseMatrix;
    const int n = static_cast<int>(m_vVertexInfo.size());
    const int m = m_nNeighbourTotal;
    StageTimer timer;

    // UpdateFrameRHS writes just the rows of constrained vertices, so this zero fill is what
    // clears the rows of constraints that have since been removed.
    s.frameRHS = TaucsSymmetricSolver::DenseMatrix::Zero(3 * n, 3);

    // One column per equation "axis l of j = sum_k R_ij[l][k] * axis k of i".
    std::vector<Triplet> triplets;
    // Each directed pair yields three equations with four entries each: three axes of i and one of
    // j.
    triplets.reserve(12 * static_cast<size_t>(m));
    int e = 0;
    for (int i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[static_cast<size_t>(i)];
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            const int j = static_cast<int>(info.vNeighbours[k]);
            const double w = info.vWeights[k];
            const Frame3f& fi = info.restFrame;
            const Frame3f& fj = m_vVertexInfo[static_cast<size_t>(j)].restFrame;
            for (int l = 0; l < 3; ++l) {
                for (int c = 0; c < 3; ++c) {
                    // The entries of R_ij: how far axis l of j points along axis c of i at rest.
                    // For parallel rest frames it is the identity, and the equation just says that
                    // the matching axes of i and j stay equal. Unknowns are rows here, so axis c =
                    // 1 of vertex i = 2 is row 7.
                    const double dRij = fj.GetAxis(l).Dot(fi.GetAxis(c));
                    triplets.emplace_back(3 * i + c, e + l, w * dRij);
                }
                triplets.emplace_back(3 * j + l, e + l, -w);
            }
            e += 3;
        }
    }
    SparseMatrix Rs(3 * n, 3 * m);
    Rs.setFromTriplets(triplets.begin(), triplets.end());
    timer.Report("UpdateMatrices() : Rs setup time was %f\n");

    // As equations are columns, this product is the least-squares normal matrix, of size 3n by 3n.
    // It is singular by itself, because the rest frames, and any common rotation of them, satisfy
    // every equation; the constraint diagonal added below removes that freedom.
    const SparseMatrix RsRst = Rs * Rs.transpose();
    timer.Report("UpdateMatrices() : RsRs^t multiply time was %f\n");

    std::vector<bool> bFrameHeld(static_cast<size_t>(n), false);
    std::vector<Triplet> diagonal;
    for (const FrameConstraint& c : m_vFrameConstraints) {
        // Least squares turns the weighted equation w * x = w * t into w^2 * x = w^2 * t. A weight
        // of 10 therefore adds 100 to the diagonal, and UpdateFrameRHS must use the same square.
        const double dWeight2 = static_cast<double>(c.fWeight) * c.fWeight;
        for (int k = 0; k < 3; ++k) {
            diagonal.emplace_back(3 * static_cast<int>(c.nVertex) + k, 3 * static_cast<int>(c.nVertex) + k, dWeight2);
        }
        // A constraint of weight 0 adds nothing to the matrix, so its vertex does not count as
        // held.
        bFrameHeld[c.nVertex] = dWeight2 > 0.0;
    }
    SparseMatrix frameCons(3 * n, 3 * n);
    frameCons.setFromTriplets(diagonal.begin(), diagonal.end());
    s.frameMatrix = RsRst + frameCons;
    timer.Report("UpdateMatrices() : RsT_Rs + RsCons setup time was %f\n");
    s.frameSolver.SetMatrix(s.frameMatrix);

    s.positionRHS = TaucsSymmetricSolver::DenseMatrix::Zero(n, 3);
    timer.Restart();
    triplets.clear();
    for (int i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[static_cast<size_t>(i)];
        double dSum = 0.0;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            triplets.emplace_back(static_cast<int>(info.vNeighbours[k]), i, info.vWeights[k]);
            dSum += info.vWeights[k];
        }
        // The diagonal cancels the neighbour weights: weights 1, 1 and 2 give -4. Each column thus
        // sums to 0, and with symmetric weights moving all vertices together changes no Laplacian,
        // so the positions need a constraint to fix them in space.
        triplets.emplace_back(i, i, -dSum);
    }
    SparseMatrix Ls(n, n);
    Ls.setFromTriplets(triplets.begin(), triplets.end());
    // This equals the normal matrix L^T * L where Ls is symmetric, that is, where the weight from
    // i to j equals the weight from j to i.
    const SparseMatrix LsLs = Ls * Ls;
    timer.Report("UpdateMatrices() : LsLs setup time was %f\n");

    std::vector<bool> bPositionHeld(static_cast<size_t>(n), false);
    diagonal.clear();
    for (const PositionConstraint& c : m_vPositionConstraints) {
        const double dWeight2 = static_cast<double>(c.fWeight) * c.fWeight;
        diagonal.emplace_back(c.nVertex, c.nVertex, dWeight2);
        bPositionHeld[static_cast<size_t>(c.nVertex)] = dWeight2 > 0.0;
    }
    SparseMatrix positionCons(n, n);
    positionCons.setFromTriplets(diagonal.begin(), diagonal.end());
    s.positionMatrix = LsLs + positionCons;
    timer.Report("UpdateMatrices() : LsLs+posCons setup time was %f\n");
    s.positionSolver.SetMatrix(s.positionMatrix);

    // Worked out together with the matrices because they depend on the same constraint weights;
    // Solve reads them to turn down a system that is not pinned. Ls supplies the connections
    // between vertices.
    s.bFramesHeld = EveryPartHeld(Ls, bFrameHeld);
    s.bPositionsHeld = EveryPartHeld(Ls, bPositionHeld);
    m_bUpToDate = true;
    ++m_nRebuilds;
}

void RotInvCoordDeformer::UpdateFrameRHS()
{
    Systems& s = *m_pSystems;
    for (const FrameConstraint& c : m_vFrameConstraints) {
        const double dWeight2 = static_cast<double>(c.fWeight) * c.fWeight;
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f axis = c.frame.GetAxis(k);
            for (int col = 0; col < 3; ++col) {
                // Assigned, not added, so that repeated solves with the same matrices do not
                // accumulate. No two constraints share a vertex, so none overwrites another.
                s.frameRHS(3 * static_cast<int>(c.nVertex) + k, col) = dWeight2 * axis[col];
            }
        }
    }
}

void RotInvCoordDeformer::UpdatePositionRHS(const std::vector<Frame3f>& vFrames)
{
    Systems& s = *m_pSystems;
    const size_t n = m_vVertexInfo.size();
    const float fOffsetScale = GetOffsetScale();
    std::vector<Wm4::Vector3f> vTargets(n);
    for (size_t i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[i];
        const Frame3f& f = vFrames[i];
        // Puts the stored local coordinates back into space with the solved axes: (0, 0, 0.2) with
        // Z turned to (1, 0, 0) becomes (0.2, 0, 0).
        const Wm4::Vector3f target = info.vLocalCoords.X() * f.GetAxisX() + info.vLocalCoords.Y() * f.GetAxisY() +
                                     info.vLocalCoords.Z() * f.GetZAxis();
        vTargets[i] = fOffsetScale * info.fScale * target;
    }
    // A second pass, because each row needs the finished targets of its neighbours.
    for (size_t i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[i];
        double dSum[3] = {0.0, 0.0, 0.0};
        double dWeightSum = 0.0;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            const double w = info.vWeights[k];
            const Wm4::Vector3f& b = vTargets[info.vNeighbours[k]];
            for (int c = 0; c < 3; ++c) {
                dSum[c] += w * b[c];
            }
            dWeightSum += w;
        }
        for (int c = 0; c < 3; ++c) {
            // Applies the Laplacian to the targets, matching the squared matrix on the left side.
            // With neighbour weights 1 and 1, neighbour targets 3 and 5 and an own target of 2,
            // the row is 8 - 2 * 2 = 4.
            s.positionRHS(static_cast<int>(i), c) = dSum[c] - dWeightSum * vTargets[i][c];
        }
    }
    for (const PositionConstraint& c : m_vPositionConstraints) {
        const double dWeight2 = static_cast<double>(c.fWeight) * c.fWeight;
        for (int k = 0; k < 3; ++k) {
            // Added on top of the Laplacian part. The loop above has just assigned every row, so
            // nothing is left over from an earlier solve.
            s.positionRHS(c.nVertex, k) += dWeight2 * c.vTarget[k];
        }
    }
}

bool RotInvCoordDeformer::Solve()
{
    // The records are indexed by vertex, so a mesh whose vertex count has changed since binding is
    // turned down too.
    if (m_pMesh == nullptr || m_vVertexInfo.size() != m_pMesh->GetMaxVertexID()) {
        DebugOutput("RotInvCoordDeformer::Solve - no mesh bound, nothing solved\n");
        return false;
    }
    UpdateMatrices();
    Systems& s = *m_pSystems;
    // Checked before any solving, since a part with no held vertex could turn or drift freely and
    // would leave its matrix singular.
    if (!s.bFramesHeld || !s.bPositionsHeld) {
        DebugOutput("RotInvCoordDeformer::Solve - a part of the mesh holds no frame or no position constraint, "
                    "mesh left unchanged\n");
        return false;
    }
    const size_t n = m_vVertexInfo.size();

    UpdateFrameRHS();
    TaucsSymmetricSolver::DenseMatrix frames = TaucsSymmetricSolver::DenseMatrix::Zero(3 * static_cast<int>(n), 3);
    // Mesh and stored frames are written after both systems have succeeded, so a failure in either
    // leaves them as they were.
    if (!s.frameSolver.Solve(s.frameRHS, frames)) {
        DebugOutput("RotInvCoordDeformer::Solve - the frame system could not be solved, mesh left unchanged\n");
        return false;
    }
    std::vector<Frame3f> vFrames(n);
    // The solved rows need not be unit length or perpendicular, so a proper frame is rebuilt from
    // the Y and Z rows; the X row is not read. Rows (0,2,0) and (0,0,3) give z = (0,0,1), x = y
    // cross z = (1,0,0) and y = z cross x = (0,1,0). Rows that are parallel or nearly zero give
    // zero axes.
    for (size_t i = 0; i < n; ++i) {
        const int r = 3 * static_cast<int>(i);
        const Wm4::Vector3f a1(static_cast<float>(frames(r + 1, 0)), static_cast<float>(frames(r + 1, 1)),
                               static_cast<float>(frames(r + 1, 2)));
        const Wm4::Vector3f a2(static_cast<float>(frames(r + 2, 0)), static_cast<float>(frames(r + 2, 1)),
                               static_cast<float>(frames(r + 2, 2)));
        const Wm4::Vector3f z = Normalised(a2);
        const Wm4::Vector3f x = Normalised(Normalised(a1).Cross(z));
        const Wm4::Vector3f y = Normalised(z.Cross(x));
        // Starts from the stored frame and replaces its axes. The solved vertex position is not
        // written into the frame.
        vFrames[i] = m_vVertexInfo[i].solvedFrame;
        vFrames[i].SetAxes(x, y, z);
    }

    UpdatePositionRHS(vFrames);
    TaucsSymmetricSolver::DenseMatrix X = TaucsSymmetricSolver::DenseMatrix::Zero(static_cast<int>(n), 3);
    if (!s.positionSolver.Solve(s.positionRHS, X)) {
        DebugOutput("RotInvCoordDeformer::Solve - the position system could not be solved, mesh left unchanged\n");
        return false;
    }

    for (size_t i = 0; i < n; ++i) {
        VertexInfo& info = m_vVertexInfo[i];
        info.solvedFrame = vFrames[i];
        // Stored without the offset and vertex scales, which GetDeviation applies itself. The rest
        // frames and local coordinates stay untouched, so the next Solve starts again from the
        // rest shape and deformations do not build up.
        info.vLaplacian = info.vLocalCoords.X() * vFrames[i].GetAxisX() +
                          info.vLocalCoords.Y() * vFrames[i].GetAxisY() + info.vLocalCoords.Z() * vFrames[i].GetZAxis();
        m_pMesh->SetVertex(static_cast<unsigned>(i),
                           Wm4::Vector3f(static_cast<float>(X(static_cast<int>(i), 0)),
                                         static_cast<float>(X(static_cast<int>(i), 1)),
                                         static_cast<float>(X(static_cast<int>(i), 2))));
    }
    return true;
}

// Measures the frame on the mesh as it is now, unlike GetSolvedFrame. It uses the reference
// neighbour chosen for the rest shape, so the result can be compared with the rest frame.
Frame3f RotInvCoordDeformer::GetVertexFrame(unsigned vID)
{
    if (m_pMesh == nullptr || vID >= m_vVertexInfo.size()) {
        return Frame3f();
    }
    const Wm4::Vector3f normal = MeshUtils::EstimateNormal(*m_pMesh, vID, 1);
    const Wm4::Vector3f p = m_pMesh->GetVertexRef(vID);
    const unsigned nRef = m_vVertexInfo[vID].nReferenceNbr;
    const Wm4::Vector3f r = nRef != InvalidID ? m_pMesh->GetVertexRef(nRef) - p : Wm4::Vector3f::ZERO;
    Frame3f frame(p);
    SetTangentAxes(frame, normal, r);
    return frame;
}

float RotInvCoordDeformer::GetDeviation() const
{
    if (m_pMesh == nullptr) {
        return 0.0f;
    }
    const float fOffsetScale = GetOffsetScale();
    float fSum = 0.0f;
    for (size_t i = 0; i < m_vVertexInfo.size(); ++i) {
        const VertexInfo& info = m_vVertexInfo[i];
        const Wm4::Vector3f current = Normalised(
            MeshUtils::GetWeightedLaplacian(*m_pMesh, static_cast<unsigned>(i), info.vNeighbours, info.vWeights));
        const Wm4::Vector3f target = Normalised(fOffsetScale * info.fScale * info.vLaplacian);
        // One minus the cosine between the current and the wanted Laplacian: angles of 0, 90 and
        // 180 degrees add 0, 1 and 2. Lengths do not count. A Laplacian too short to normalise is
        // zero and adds 1, so a flat region raises the sum even when it fits.
        fSum += 1.0f - current.Dot(target);
    }
    return fSum;
}

void RotInvCoordDeformer::DebugRender()
{
    if (m_pMesh == nullptr) {
        return;
    }
    IGLApi& gl = GL();
    // Covers the lighting switch, point size and line width changed below, which PopAttrib puts
    // back at the end.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    gl.Begin(GL_POINTS);
    for (const PositionConstraint& c : m_vPositionConstraints) {
        gl.Color3f(0.0f, 1.0f, 0.0f);
        gl.Vertex3fv(m_pMesh->GetVertexRef(static_cast<unsigned>(c.nVertex)));
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Vertex3fv(c.vTarget);
    }
    gl.End();
    gl.Color3f(0.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    for (const PositionConstraint& c : m_vPositionConstraints) {
        gl.Vertex3fv(m_pMesh->GetVertexRef(static_cast<unsigned>(c.nVertex)));
        gl.Vertex3fv(c.vTarget);
    }
    gl.End();
    // Line width cannot be changed between Begin and End, so the axes are drawn in a batch of
    // their own after the constraint lines.
    gl.LineWidth(4.0f);
    gl.Begin(GL_LINES);
    // Bounded by both counts because the mesh may have gained or lost vertices since binding.
    for (size_t i = 0; i < m_vVertexInfo.size() && i < m_pMesh->GetMaxVertexID(); ++i) {
        const Wm4::Vector3f& p = m_pMesh->GetVertexRef(static_cast<unsigned>(i));
        const Frame3f& f = m_vVertexInfo[i].solvedFrame;
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Vertex3fv(p);
        // Axes start at the current vertex position rather than at the frame's origin. Lengths are
        // in mesh units, with Z drawn longer than X and Y.
        gl.Vertex3fv(p + 0.015f * f.GetAxisX());
        gl.Color3f(0.0f, 1.0f, 0.0f);
        gl.Vertex3fv(p);
        gl.Vertex3fv(p + 0.015f * f.GetAxisY());
        gl.Color3f(0.0f, 0.0f, 1.0f);
        gl.Vertex3fv(p);
        gl.Vertex3fv(p + 0.025f * f.GetZAxis());
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace xgm
