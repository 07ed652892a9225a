/*
 * Deforms a mesh as rigidly as possible toward position constraints by alternating two steps:
 * fitting one rotation per vertex to the current positions, then solving a sparse linear system
 * for new positions under those rotations. Binding a mesh gathers neighbours and edge weights,
 * constraints are set after that, and a full solve rebuilds the matrix when m_bBuilt or the system
 * kind calls for it. The soft kind has a row for each vertex and adds squared constraint weights
 * to the diagonal; the fixed kind removes constrained vertices from the unknowns. Both kinds share
 * the solver and solution in m_pSystem.
 */
#include "mesh_processing/ARAPDeformer.h"

#include <cmath>

#include <Eigen/Core>
#include <Eigen/LU>
#include <Eigen/SVD>
#include <Eigen/SparseCore>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/DeformerAnchors.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "mesh_processing/NullBlockData.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "solvers/TaucsSymmetricSolver.h"

namespace xgm {

namespace {

constexpr unsigned InvalidID = 0xFFFFFFFFu;
// A full solve makes 11 linear solves: the initial step and one after each of these 10 rotation
// updates.
constexpr unsigned FullRounds = 10;
// A warm solve continues from the last solution, so it makes 5 linear solves and no initial step.
constexpr unsigned WarmRounds = 5;

typedef TaucsSymmetricSolver::DenseMatrix DenseMatrix;
typedef TaucsSymmetricSolver::SparseMatrix SparseMatrix;

// Row i is a vertex id in a soft solution and in System::positions, but an index among the free
// vertices in a fixed solution, so the caller has to map it first.
Wm4::Vector3f Row(const DenseMatrix& X, unsigned i)
{
    const int r = static_cast<int>(i);
    return Wm4::Vector3f(static_cast<float>(X(r, 0)), static_cast<float>(X(r, 1)), static_cast<float>(X(r, 2)));
}

// Fits vertex i's rotation to the current positions X (N x 3).
void EstimateR(const VFTriangleMesh& mesh, unsigned i, const ARAPDeformer::VertexInfo& info, const DenseMatrix& X,
               double R[9])
{
    // A vertex without neighbours has nothing to fit and gets the identity; k % 4 == 0 picks
    // entries 0, 4 and 8, the diagonal.
    if (info.vNeighbours.empty()) {
        for (int k = 0; k < 9; ++k) {
            R[k] = (k % 4 == 0) ? 1.0 : 0.0;
        }
        return;
    }
    const Wm4::Vector3f pi = mesh.GetVertexRef(i);
    const Wm4::Vector3f xi = Row(X, i);
    double S[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
        const unsigned j = info.vNeighbours[k];
        // Cotangent weights can be negative at obtuse angles. They are clamped for this fit only;
        // the matrix and the right side use them as stored.
        const double w = std::max(info.vWeights[k], 0.0f);
        const Wm4::Vector3f p = pi - mesh.GetVertexRef(j);
        const Wm4::Vector3f x = xi - Row(X, j);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Adds w * p * x^T in row-major order, p being the mesh edge and x the same edge
                // in X. For w = 1, p = (1,0,0) and x = (0,1,0), only S[1] becomes 1, and the
                // fitted rotation turns p onto x.
                S[3 * r + c] += static_cast<double>(p[r]) * w * static_cast<double>(x[c]);
            }
        }
    }
    ARAPDeformer::FitRotation(S, R);
}

}  // namespace

// One block per vertex; each block writes only its own vertex's rotation.
class ARAPDeformer_EstimateR_Job : public ISimpleBlockJob
{
public:
    ARAPDeformer_EstimateR_Job(const VFTriangleMesh* pMesh, std::vector<ARAPDeformer::VertexInfo>* pInfo,
                               const DenseMatrix* pX)
        : m_pMesh(pMesh), m_pInfo(pInfo), m_pX(pX)
    {
    }
    unsigned NumBlocks() override { return static_cast<unsigned>(m_pInfo->size()); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<NullBlockData>(); }
    // Blocks can run side by side because the mesh and positions are only read and no block looks
    // at another vertex's rotation.
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        EstimateR(*m_pMesh, nBlock, (*m_pInfo)[nBlock], *m_pX, (*m_pInfo)[nBlock].R);
    }

private:
    // Borrowed pointers: the objects must outlive the run, and the info vector must not be resized
    // during it.
    const VFTriangleMesh* m_pMesh;
    std::vector<ARAPDeformer::VertexInfo>* m_pInfo;
    const DenseMatrix* m_pX;
};

struct ARAPDeformer::System
{
    // The n x n matrix over all vertices, filled for both kinds and used for the EveryPartHeld
    // test.
    SparseMatrix L;
    TaucsSymmetricSolver solver;
    // One row per unknown and one column per coordinate: n rows for a soft system, m_nFree for a
    // fixed one. X and X0 have the same shape.
    DenseMatrix B;
    DenseMatrix X;   // latest solution
    DenseMatrix X0;  // solution being iterated
    DenseMatrix positions;  // current positions of all vertices (fixed solves)
    // The EveryPartHeld result of the last build, kept so that repeating a refused solve needs no
    // rebuild.
    bool bHeld = false;
};

ARAPDeformer::ARAPDeformer()
    : m_pMesh(nullptr),
      m_nWeightType(1),
      m_nAreaWeightMode(0),
      m_nNeighbourTotal(0),
      m_pSystem(new System()),
      m_bBuilt(false),
      m_builtKind(SystemKind::None),
      m_nFree(0),
      m_bWarm(false),
      m_nLastGlobalSteps(0),
      m_nLastRotationUpdates(0),
      m_nBuilds(0)
{
}

ARAPDeformer::~ARAPDeformer() = default;

// Finds the rotation R that maximizes the trace of R * S, which is the best fit in the weighted
// least-squares sense. With S = U * Sigma * V^T it is V * D * U^T. Both arrays are row-major.
void ARAPDeformer::FitRotation(const double S[9], double R[9])
{
    Eigen::Matrix3d s;
    s << S[0], S[1], S[2], S[3], S[4], S[5], S[6], S[7], S[8];
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(s, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::Matrix3d U = svd.matrixU();
    const Eigen::Matrix3d V = svd.matrixV();
    // V * U^T alone may be a reflection. Eigen sorts singular values in descending order, so the
    // sign change falls on the smallest one, where it costs least. S = diag(3, 2, -1) has
    // determinant -1 here, and d = (1, 1, -1) makes the result the identity.
    Eigen::Vector3d d(1.0, 1.0, (V * U.transpose()).determinant());
    const Eigen::Matrix3d r = V * d.asDiagonal() * U.transpose();
    for (int k = 0; k < 9; ++k) {
        R[k] = r(k / 3, k % 3);
    }
}

bool ARAPDeformer::SetMesh(VFTriangleMesh* pMesh)
{
    // Vertex ids serve as matrix rows and as indices into m_vVertexInfo, so they must run without
    // gaps. A refusal keeps the earlier binding; null is accepted and unbinds.
    if (pMesh != nullptr && !pMesh->IsCompact()) {
        DebugOutput("ARAPDeformer::SetMesh - the mesh is not compact, binding refused\n");
        return false;
    }
    m_pMesh = pMesh;
    // Constraints name vertices of the previous mesh by id, so they cannot carry over.
    m_vConstraints.clear();
    UpdateVertexInfo(pMesh);
    m_bBuilt = false;
    return true;
}

void ARAPDeformer::SetWeightType(int nType)
{
    if (nType != m_nWeightType) {
        SetWeightModes(nType, m_nAreaWeightMode);
    }
}

void ARAPDeformer::SetAreaWeightMode(int nMode)
{
    if (nMode != m_nAreaWeightMode) {
        SetWeightModes(m_nWeightType, nMode);
    }
}

void ARAPDeformer::SetWeightModes(int nWeightType, int nAreaWeightMode)
{
    // The modes are stored only after this check, so after a refusal the single setters still see
    // the same request as a change.
    if (m_pMesh != nullptr && !m_pMesh->IsCompact()) {
        DebugOutput("ARAPDeformer::SetWeightModes - the bound mesh is not compact, weights left as they were\n");
        return;
    }
    m_nWeightType = nWeightType;
    m_nAreaWeightMode = nAreaWeightMode;
    UpdateVertexInfo(m_pMesh);
    // The weights are the matrix entries, so the cached system no longer matches.
    m_bBuilt = false;
}

void ARAPDeformer::ClearConstraints()
{
    m_vConstraints.clear();
    // The system's diagonal holds the old constraint weights, and a warm solve
    // would keep using it: the next solve starts over.
    m_bBuilt = false;
    m_bWarm = false;
}

void ARAPDeformer::CopyConstraints(const ARAPDeformer& other)
{
    // Going through the setter merges entries by vertex with those already here. An id outside
    // this mesh's range asserts and is dropped.
    for (const PositionConstraint& c : other.m_vConstraints) {
        SetPositionConstraint(c.nVertex, c.vTarget, c.fWeight);
    }
}

void ARAPDeformer::SetPositionConstraint(int nVertex, const Wm4::Vector3f& vTarget, float fWeight)
{
    // The range comes from m_vVertexInfo, so constraints can only be set once a mesh is bound.
    if (nVertex < 0 || static_cast<size_t>(nVertex) >= m_vVertexInfo.size()) {
        lgASSERT_AS(false, "nVertex >= 0 && nVertex < (int)m_vVertexInfo.size()");
        return;
    }
    // Keeps at most one entry per vertex. The fixed build relies on this, since nConstraint holds
    // a single index.
    for (PositionConstraint& c : m_vConstraints) {
        if (c.nVertex == nVertex) {
            c.vTarget = vTarget;
            // The target enters only the right side, so moving it keeps the matrix. The weight
            // sits on the soft diagonal and needs a rebuild. Writing the test as a negated ==
            // makes NaN count as a change.
            if (!(c.fWeight == fWeight)) {
                m_bBuilt = false;
            }
            c.fWeight = fWeight;
            return;
        }
    }
    PositionConstraint c;
    c.nVertex = nVertex;
    c.vTarget = vTarget;
    c.fWeight = fWeight;
    m_vConstraints.push_back(c);
    // A new entry changes the soft diagonal and the set of unknowns of the fixed system.
    m_bBuilt = false;
}

// Gathers each vertex's neighbours, their weights in the same order, and the reference neighbour
// that GetVertexFrame uses. A null mesh leaves the info empty, which makes CanSolve refuse.
bool ARAPDeformer::UpdateVertexInfo(VFTriangleMesh* pMesh)
{
    m_vVertexInfo.clear();
    m_nNeighbourTotal = 0;
    if (pMesh == nullptr) {
        return true;
    }
    const unsigned n = pMesh->GetMaxVertexID();
    m_vVertexInfo.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        VertexInfo& info = m_vVertexInfo[i];
        pMesh->GetVertexOneRing(i, info.vNeighbours, false);
        m_nNeighbourTotal += static_cast<int>(info.vNeighbours.size());
        if (m_nWeightType == 1) {
            MeshUtils::GetCotangentWeights(*pMesh, i, info.vNeighbours, info.vWeights, false);
        } else {
            MeshUtils::GetUniformWeights(*pMesh, i, info.vNeighbours, info.vWeights, false);
        }
        Wm4::Vector3f p, normal;
        pMesh->GetVertex(i, p, &normal);
        float fBound = 1.0f;
        // The first neighbour is the fallback when none gets below the starting bound of 1, as
        // when they all lie along the normal.
        info.nReferenceNbr = info.vNeighbours.empty() ? InvalidID : info.vNeighbours[0];
        for (unsigned j : info.vNeighbours) {
            Wm4::Vector3f d = pMesh->GetVertexRef(j) - p;
            const float fLength = d.Length();
            d = fLength > 1e-6f ? d / fLength : Wm4::Vector3f::ZERO;
            // The direction nearest to perpendicular to the normal wins, as it keeps most of its
            // length in the tangent plane. Values 0.4, 0.1, 0.3 pick the second neighbour.
            const float t = std::fabs(normal.Dot(d));
            if (t < fBound) {
                fBound = t;
                info.nReferenceNbr = j;
            }
        }
    }
    return true;
}

bool ARAPDeformer::CanSolve(const char* pWhat) const
{
    // Comparing counts catches a mesh whose vertex range changed after its info was gathered; the
    // loops below would otherwise index with the old size.
    if (m_pMesh == nullptr || m_vVertexInfo.size() != m_pMesh->GetMaxVertexID() || m_vVertexInfo.empty()) {
        DebugPrintf("ARAPDeformer::%s - no mesh bound, nothing solved\n", pWhat);
        return false;
    }
    return true;
}

void ARAPDeformer::BuildSystem(SystemKind kind)
{
    // Both kinds share one solver, so alternating between them rebuilds the matrix each time.
    if (m_bBuilt && m_builtKind == kind) {
        return;
    }
    System& s = *m_pSystem;
    typedef Eigen::Triplet<double> Triplet;
    const int n = static_cast<int>(m_vVertexInfo.size());
    std::vector<Triplet> triplets;
    triplets.reserve(static_cast<size_t>(n) + static_cast<size_t>(m_nNeighbourTotal));
    for (int i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[static_cast<size_t>(i)];
        double dSum = 0.0;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            triplets.emplace_back(i, static_cast<int>(info.vNeighbours[k]), -static_cast<double>(info.vWeights[k]));
            dSum += info.vWeights[k];
        }
        // Weights 0.5, 1, 0.5 give entries -0.5, -1, -0.5 and 2 on the diagonal. Such a row sums
        // to zero, so shifting a whole connected part changes nothing and only constraints fix its
        // place.
        triplets.emplace_back(i, i, dSum);
    }
    s.L.resize(n, n);
    s.L.setFromTriplets(triplets.begin(), triplets.end());

    std::vector<bool> bHeld(static_cast<size_t>(n), false);
    if (kind == SystemKind::Soft) {
        std::vector<Triplet> diagonal;
        for (const PositionConstraint& c : m_vConstraints) {
            const float fWeight2 = c.fWeight * c.fWeight;
            diagonal.emplace_back(c.nVertex, c.nVertex, fWeight2);
            // A weight of 0, or one so small that its square underflows to 0, does not hold its
            // vertex.
            bHeld[static_cast<size_t>(c.nVertex)] = bHeld[static_cast<size_t>(c.nVertex)] || fWeight2 > 0.0f;
        }
        SparseMatrix C(n, n);
        C.setFromTriplets(diagonal.begin(), diagonal.end());
        const SparseMatrix A = s.L + C;
        if (A.rows() != A.cols()) {
            lgDebugBreak();
        }
        s.solver.SetMatrix(A);
        s.B = DenseMatrix::Zero(n, 3);
    } else {
        // Indices from an earlier fixed build must go first, or vertices no longer constrained
        // would be left out of the unknowns.
        for (VertexInfo& info : m_vVertexInfo) {
            info.nConstraint = -1;
        }
        for (size_t k = 0; k < m_vConstraints.size(); ++k) {
            m_vVertexInfo[static_cast<size_t>(m_vConstraints[k].nVertex)].nConstraint = static_cast<int>(k);
            bHeld[static_cast<size_t>(m_vConstraints[k].nVertex)] = true;
        }
        m_vFreeVertices.clear();
        m_vRowMap.assign(static_cast<size_t>(n), -1);
        // Numbers the free vertices in id order. With 5 vertices and constraints on 1 and 3,
        // m_vFreeVertices is 0, 2, 4 and m_vRowMap is 0, -1, 1, -1, 2.
        for (int i = 0; i < n; ++i) {
            if (m_vVertexInfo[static_cast<size_t>(i)].nConstraint == -1) {
                m_vRowMap[static_cast<size_t>(i)] = static_cast<int>(m_vFreeVertices.size());
                m_vFreeVertices.push_back(static_cast<unsigned>(i));
            }
        }
        m_nFree = static_cast<unsigned>(m_vFreeVertices.size());
        triplets.clear();
        for (unsigned ri = 0; ri < m_nFree; ++ri) {
            const VertexInfo& info = m_vVertexInfo[m_vFreeVertices[ri]];
            double dSum = 0.0;
            for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
                const int rj = m_vRowMap[info.vNeighbours[k]];
                // A constrained neighbour has no column; its known term goes to the right side
                // instead. Its weight still counts in dSum, which ties this row to the constraint.
                if (rj != -1) {
                    triplets.emplace_back(static_cast<int>(ri), rj, -static_cast<double>(info.vWeights[k]));
                }
                dSum += info.vWeights[k];
            }
            triplets.emplace_back(static_cast<int>(ri), static_cast<int>(ri), dSum);
        }
        SparseMatrix A(static_cast<int>(m_nFree), static_cast<int>(m_nFree));
        A.setFromTriplets(triplets.begin(), triplets.end());
        s.solver.SetMatrix(A);
        s.B = DenseMatrix::Zero(static_cast<int>(m_nFree), 3);
    }
    // Both kinds are tested on the full matrix, because bHeld is indexed by vertex id and not by
    // reduced row.
    s.bHeld = EveryPartHeld(s.L, bHeld);
    m_bBuilt = true;
    m_builtKind = kind;
    ++m_nBuilds;
}

// Prepares the first step as though every rotation were the identity, so each row sums w * (pi -
// pj) and rotations left from earlier solves have no influence.
void ARAPDeformer::InitializeRHS(SystemKind kind)
{
    System& s = *m_pSystem;
    s.B.setZero();
    const size_t n = m_vVertexInfo.size();
    for (size_t i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[i];
        const int row = kind == SystemKind::Soft ? static_cast<int>(i) : m_vRowMap[i];
        if (row == -1) {
            continue;
        }
        const Wm4::Vector3f pi = m_pMesh->GetVertexRef(static_cast<unsigned>(i));
        Wm4::Vector3f sum = Wm4::Vector3f::ZERO;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            sum += info.vWeights[k] * (pi - m_pMesh->GetVertexRef(info.vNeighbours[k]));
            // Restores the terms that the fixed matrix leaves out, with the target as the
            // neighbour's known position.
            if (kind == SystemKind::Fixed && m_vRowMap[info.vNeighbours[k]] == -1) {
                const int c = m_vVertexInfo[info.vNeighbours[k]].nConstraint;
                sum += info.vWeights[k] * m_vConstraints[static_cast<size_t>(c)].vTarget;
            }
        }
        for (int c = 0; c < 3; ++c) {
            s.B(row, c) = sum[c];
        }
    }
    if (kind == SystemKind::Soft) {
        for (const PositionConstraint& c : m_vConstraints) {
            const float fWeight2 = c.fWeight * c.fWeight;
            for (int k = 0; k < 3; ++k) {
                // Pairs with the squared weight on the diagonal: weight 10 and target 2 add 200
                // here against 100 there, pulling the coordinate toward 2.
                s.B(c.nVertex, k) += fWeight2 * c.vTarget[k];
            }
        }
    }
}

// Does the rotation step and prepares the right side for the next solve. All rotations must be
// finished before the rows are summed, because each row mixes a vertex's rotation with those of
// its neighbours.
void ARAPDeformer::UpdateRotationsAndRHS(IParallelJobManager* pJobs, SystemKind kind)
{
    System& s = *m_pSystem;
    const size_t n = m_vVertexInfo.size();
    const DenseMatrix* pCurrent = &s.X0;
    if (kind == SystemKind::Fixed) {
        // The fit looks up positions by vertex id, while X0 holds only the free rows, so the
        // targets fill in the constrained vertices.
        s.positions.resize(static_cast<int>(n), 3);
        for (size_t i = 0; i < n; ++i) {
            const int ri = m_vRowMap[i];
            for (int c = 0; c < 3; ++c) {
                s.positions(static_cast<int>(i), c) =
                    ri == -1 ? static_cast<double>(
                                   m_vConstraints[static_cast<size_t>(m_vVertexInfo[i].nConstraint)].vTarget[c])
                             : s.X0(ri, c);
            }
        }
        pCurrent = &s.positions;
    }
    if (pJobs != nullptr) {
        ARAPDeformer_EstimateR_Job job(m_pMesh, &m_vVertexInfo, pCurrent);
        // The job lives on this stack and the loop below reads every rotation, so this relies on
        // RunJob returning only after all blocks are done.
        pJobs->RunJob(&job, nullptr);
    } else {
        for (size_t i = 0; i < n; ++i) {
            EstimateR(*m_pMesh, static_cast<unsigned>(i), m_vVertexInfo[i], *pCurrent, m_vVertexInfo[i].R);
        }
    }

    s.B.setZero();
    for (size_t i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[i];
        const int row = kind == SystemKind::Soft ? static_cast<int>(i) : m_vRowMap[i];
        if (row == -1) {
            continue;
        }
        const Wm4::Vector3f pi = m_pMesh->GetVertexRef(static_cast<unsigned>(i));
        Wm4::Vector3f sum = Wm4::Vector3f::ZERO;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            const unsigned j = info.vNeighbours[k];
            const Wm4::Vector3f d = pi - m_pMesh->GetVertexRef(j);
            const double* Ri = info.R;
            const double* Rj = m_vVertexInfo[j].R;
            Wm4::Vector3f rotated;
            for (int r = 0; r < 3; ++r) {
                double dValue = 0.0;
                for (int c = 0; c < 3; ++c) {
                    dValue += (Ri[3 * r + c] + Rj[3 * r + c]) * static_cast<double>(d[c]);
                }
                rotated[r] = static_cast<float>(dValue);
            }
            // The edge is turned by the average of both end rotations. If both are the identity,
            // this is w * (pi - pj), the same term as in InitializeRHS.
            sum += (0.5f * info.vWeights[k]) * rotated;
            if (kind == SystemKind::Fixed && m_vRowMap[j] == -1) {
                sum += info.vWeights[k] * m_vConstraints[static_cast<size_t>(m_vVertexInfo[j].nConstraint)].vTarget;
            }
        }
        for (int c = 0; c < 3; ++c) {
            s.B(row, c) = sum[c];
        }
    }
    if (kind == SystemKind::Soft) {
        for (const PositionConstraint& c : m_vConstraints) {
            const float fWeight2 = c.fWeight * c.fWeight;
            for (int k = 0; k < 3; ++k) {
                s.B(c.nVertex, k) += fWeight2 * c.vTarget[k];
            }
        }
    }
}

// Works on X0 and copies it to X only when every step has succeeded, so a failed run keeps the
// last solution and the last counters.
bool ARAPDeformer::Iterate(unsigned nRounds, bool bInitialStep, IParallelJobManager* pJobs, SystemKind kind)
{
    System& s = *m_pSystem;
    unsigned nSteps = 0;
    if (bInitialStep) {
        InitializeRHS(kind);
        s.X0 = DenseMatrix::Zero(s.B.rows(), 3);
        if (!s.solver.Solve(s.B, s.X0)) {
            return false;
        }
        ++nSteps;
    } else {
        // Needs X to have one row per unknown of the present system; the callers compare the row
        // counts before asking for a warm run.
        s.X0 = s.X;
    }
    for (unsigned k = 0; k < nRounds; ++k) {
        UpdateRotationsAndRHS(pJobs, kind);
        DenseMatrix next = DenseMatrix::Zero(s.B.rows(), 3);
        if (!s.solver.Solve(s.B, next)) {
            return false;
        }
        s.X0.swap(next);
        ++nSteps;
    }
    s.X = s.X0;
    m_nLastGlobalSteps = nSteps;
    m_nLastRotationUpdates = nRounds;
    return true;
}

bool ARAPDeformer::FullSolve(IParallelJobManager* pJobs, SystemKind kind)
{
    BuildSystem(kind);
    // A part without a constraint could slide freely, which makes the matrix singular, so the
    // solver is not called at all.
    if (!m_pSystem->bHeld) {
        DebugOutput("ARAPDeformer - a part of the mesh holds no constraint, mesh left unchanged\n");
        return false;
    }
    if (!Iterate(FullRounds, true, pJobs, kind)) {
        DebugOutput("ARAPDeformer - the system could not be solved, mesh left unchanged\n");
        return false;
    }
    WriteSolution(m_pMesh, kind);
    return true;
}

void ARAPDeformer::WriteSolution(VFTriangleMesh* pMesh, SystemKind kind)
{
    const System& s = *m_pSystem;
    for (size_t i = 0; i < m_vVertexInfo.size(); ++i) {
        // Fixed solves put constrained vertices exactly on their targets, which have no row in X.
        // In soft solves the constrained vertices come from X too and are only drawn toward their
        // targets.
        if (kind == SystemKind::Fixed) {
            const int ri = m_vRowMap[i];
            if (ri == -1) {
                pMesh->SetVertex(static_cast<unsigned>(i),
                                 m_vConstraints[static_cast<size_t>(m_vVertexInfo[i].nConstraint)].vTarget);
            } else {
                pMesh->SetVertex(static_cast<unsigned>(i), Row(s.X, static_cast<unsigned>(ri)));
            }
        } else {
            pMesh->SetVertex(static_cast<unsigned>(i), Row(s.X, static_cast<unsigned>(i)));
        }
    }
}

// Runs all rounds from scratch on the calling thread and does not set m_bWarm.
bool ARAPDeformer::Solve()
{
    if (!CanSolve("Solve")) {
        return false;
    }
    return FullSolve(nullptr, SystemKind::Soft);
}

bool ARAPDeformer::Solve(VFTriangleMesh* pMesh, IParallelJobManager* pJobs)
{
    if (!CanSolve("Solve")) {
        return false;
    }
    // A warm solve needs the solution and factor of the same kind of system;
    // otherwise it starts over.
    const bool bWarmUsable = m_bWarm && m_builtKind == SystemKind::Soft &&
                             m_pSystem->X.rows() == static_cast<int>(m_vVertexInfo.size()) &&
                             m_pSystem->solver.GetSize() == static_cast<int>(m_vVertexInfo.size()) && pMesh != nullptr &&
                             pMesh->GetMaxVertexID() >= m_vVertexInfo.size();
    if (!bWarmUsable) {
        if (!FullSolve(pJobs, SystemKind::Soft)) {
            return false;
        }
        m_bWarm = true;
        return true;
    }
    if (!Iterate(WarmRounds, false, pJobs, SystemKind::Soft)) {
        DebugOutput("ARAPDeformer - the system could not be solved, mesh left unchanged\n");
        return false;
    }
    WriteSolution(pMesh, SystemKind::Soft);
    return true;
}

// Moving targets keeps m_bBuilt, so repeated calls during a drag can take the 5-round path. Adding
// a constraint, changing a weight or clearing the list forces a full solve with fresh row numbers.
bool ARAPDeformer::SolveFixed(VFTriangleMesh* pMesh, IParallelJobManager* pJobs)
{
    if (!CanSolve("SolveFixed")) {
        return false;
    }
    // The row numbering follows the constraint list of the last build.
    const bool bWarmUsable = m_bWarm && m_bBuilt && m_builtKind == SystemKind::Fixed &&
                             m_pSystem->X.rows() == static_cast<int>(m_nFree) &&
                             m_pSystem->solver.GetSize() == static_cast<int>(m_nFree) && pMesh != nullptr &&
                             pMesh->GetMaxVertexID() >= m_vVertexInfo.size() &&
                             m_vRowMap.size() == m_vVertexInfo.size();
    if (!bWarmUsable) {
        if (!FullSolve(pJobs, SystemKind::Fixed)) {
            return false;
        }
        // The flag is shared with the soft solve; m_builtKind tells whose solution X holds, so
        // switching kinds starts over.
        m_bWarm = true;
        return true;
    }
    if (!Iterate(WarmRounds, false, pJobs, SystemKind::Fixed)) {
        DebugOutput("ARAPDeformer - the system could not be solved, mesh left unchanged\n");
        return false;
    }
    WriteSolution(pMesh, SystemKind::Fixed);
    return true;
}

// Builds a frame with z along the estimated normal and x toward the reference neighbour. That
// neighbour stays the same while vertices move, so the frame turns with the surface.
Frame3f ARAPDeformer::GetVertexFrame(unsigned vID)
{
    if (m_pMesh == nullptr || vID >= m_vVertexInfo.size()) {
        return Frame3f();
    }
    const Wm4::Vector3f normal = MeshUtils::EstimateNormal(*m_pMesh, vID, 1);
    const Wm4::Vector3f p = m_pMesh->GetVertexRef(vID);
    const unsigned nRef = m_vVertexInfo[vID].nReferenceNbr;
    const Wm4::Vector3f e = nRef != InvalidID ? m_pMesh->GetVertexRef(nRef) - p : Wm4::Vector3f::ZERO;
    // The double cross product removes the part of e along the normal: normal (0,0,1) and e =
    // (3,0,4) give (3,0,0), so x becomes (1,0,0) and y (0,1,0).
    Wm4::Vector3f x = normal.Cross(e.Cross(normal));
    const float fLength = x.Length();
    // Without a reference neighbour, or with one straight along the normal, x is zero and
    // therefore y is too.
    x = fLength > 1e-6f ? x / fLength : Wm4::Vector3f::ZERO;
    Frame3f frame(p);
    frame.SetAxes(x, normal.Cross(x), normal);
    return frame;
}

}  // namespace xgm
