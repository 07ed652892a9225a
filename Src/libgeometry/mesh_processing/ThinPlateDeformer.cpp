/*
 * Bends a region of a triangle mesh so that it stays smooth while chosen vertices are pulled
 * towards target positions. Setting a region numbers its vertices from 0; each then gets a rest
 * position, neighbour weights, a Laplacian and a relative area. From these a sparse thin-plate
 * matrix is built, constraint weights are added to it, and Solve writes the result back to the
 * mesh. Validity flags mark which stages are stale, and Solve rebuilds them in that order. Set the
 * mesh first, then the region, then the constraints, since each of the first two drops whatever
 * follows it.
 */
#include "mesh_processing/ThinPlateDeformer.h"

#include <atomic>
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

// One switch for all deformers in the process; being atomic, it can be flipped while another
// thread solves.
std::atomic<bool> g_bTimingOutput{false};

// Seconds since construction, written with a format only when timing output is on.
class StepTimer
{
public:
    StepTimer() : m_start(std::chrono::steady_clock::now()) {}
    void Report(const char* pFormat) const
    {
        if (g_bTimingOutput.load()) {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
            DebugPrintf(pFormat, elapsed.count());
        }
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// The detail scale over a vertex's relative area; exactly 0 without detail,
// whatever the area.
float DetailFactor(float a, float fArea) { return a == 0.0f ? 0.0f : a / fArea; }

}  // namespace

// The stages of the linear system, kept apart so that a change can redo less: a new interior
// weight scale adds a new diagonal to thinPlate without multiplying L again.
struct ThinPlateDeformer::System
{
    // Row i holds the weights of vertex i's neighbours and minus their sum on the diagonal, so
    // every row sums to zero.
    TaucsSymmetricSolver::SparseMatrix L;
    TaucsSymmetricSolver::SparseMatrix thinPlate;  // (L M^-1) L
    TaucsSymmetricSolver::SparseMatrix system;     // thin plate + constraint diagonal
    TaucsSymmetricSolver solver;
    TaucsSymmetricSolver::DenseMatrix rhs;
    bool bHeld = false;  // every connected part of the ROI holds a constraint of positive weight
};

void ThinPlateDeformer::SetTimingOutput(bool bOn) { g_bTimingOutput.store(bOn); }

bool ThinPlateDeformer::GetTimingOutput() { return g_bTimingOutput.load(); }

ThinPlateDeformer::ThinPlateDeformer()
    : m_pMesh(nullptr),
      m_nWeightType(1),
      m_nAreaWeighting(1),
      m_nVertices(0),
      m_fMeanArea(1.0f),
      m_bVertexInfoValid(false),
      m_nNeighbourTotal(0),
      m_fDetailScale(0.0f),
      m_fInteriorWeightScale(1.0f),
      m_pSystem(new System()),
      m_bSystemMatrixValid(false),
      m_bSolverMatrixValid(false),
      m_bSolutionReady(false)
{
}

ThinPlateDeformer::~ThinPlateDeformer() = default;

unsigned ThinPlateDeformer::GetFactorizationCount() const { return m_pSystem->solver.GetFactorizationCount(); }

void ThinPlateDeformer::SetMesh(VFTriangleMesh* pMesh)
{
    m_pMesh = pMesh;
    m_Constraints.clear();
    m_ROI.clear();
    m_ROIBoundary.clear();
    m_IDMap.Initialize(0, 0);
    m_nVertices = 0;
    m_vVertexInfo.clear();
    m_bVertexInfoValid = false;
    m_bSystemMatrixValid = false;
    // A solve prepared for the old binding must not be reused.
    m_bSolutionReady = false;
}

// Constraints go with the region because each stores a local index, which means nothing once the
// vertices are numbered anew.
void ThinPlateDeformer::ResetROI()
{
    m_Constraints.clear();
    m_ROI.clear();
    m_ROIBoundary.clear();
    m_nVertices = 0;
}

// Runs after all mappings are set, because it recognises a boundary vertex by a ring neighbour
// that has no local index; vertices on the mesh's own border count too. m_ROI holds mesh IDs while
// m_ROIBoundary holds local indices.
void ThinPlateDeformer::FinishROI()
{
    for (unsigned vID : m_ROI) {
        bool bBoundary = m_pMesh->IsBoundaryVertex(vID);
        if (!bBoundary) {
            std::vector<unsigned> vRing;
            m_pMesh->GetVertexOneRing(vID, vRing, false);
            for (unsigned j : vRing) {
                if (m_IDMap.GetNew(j) == IDMap::InvalidID) {
                    bBoundary = true;
                    break;
                }
            }
        }
        if (bBoundary) {
            m_ROIBoundary.insert(m_IDMap.GetNew(vID));
        }
    }
    // Emptying the list also keeps UpdateVertexInfo from moving vertices back to the old rest
    // positions: the shape found at the next build becomes the new rest shape.
    m_vVertexInfo.clear();
    m_bVertexInfoValid = false;
    m_bSystemMatrixValid = false;
    // A solve prepared for the old region must not be reused.
    m_bSolutionReady = false;
}

void ThinPlateDeformer::SetROI(const std::vector<unsigned>& vVertices)
{
    ResetROI();
    if (m_pMesh == nullptr) {
        return;
    }
    m_IDMap.Initialize(m_pMesh->GetMaxVertexID(), static_cast<unsigned>(vVertices.size()));
    unsigned nNext = 0;
    for (unsigned vID : vVertices) {
        // An isolated vertex would have an empty matrix row, and a repeated one would get two
        // indices. Skipped entries use up no index, so the numbering stays dense: {7, 3, 7, 9}
        // with 3 isolated gives 7 -> 0 and 9 -> 1.
        if (!m_pMesh->IsVertex(vID) || m_pMesh->IsIsolatedVertex(vID) || m_ROI.count(vID) != 0) {
            continue;
        }
        m_ROI.insert(vID);
        m_IDMap.SetMapping(vID, nNext++);
    }
    m_nVertices = nNext;
    FinishROI();
}

void ThinPlateDeformer::SetROIToWholeMesh()
{
    ResetROI();
    if (m_pMesh == nullptr) {
        return;
    }
    m_IDMap.Initialize(m_pMesh->GetMaxVertexID(), m_pMesh->GetVertexCount());
    unsigned nNext = 0;
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (m_pMesh->IsIsolatedVertex(vID)) {
            continue;
        }
        m_ROI.insert(vID);
        m_IDMap.SetMapping(vID, nNext++);
    }
    m_nVertices = nNext;
    FinishROI();
}

// 0 selects uniform weights and any other value cotangent ones. Clearing the vertex info is enough
// for the matrices, as its rebuild marks them stale.
void ThinPlateDeformer::SetWeightType(int nType)
{
    m_nWeightType = static_cast<unsigned>(nType);
    m_bVertexInfoValid = false;
    m_bSolutionReady = false;
}

void ThinPlateDeformer::SetAreaWeighting(int nOn)
{
    m_nAreaWeighting = static_cast<unsigned>(nOn);
    m_bVertexInfoValid = false;
    m_bSolutionReady = false;
}

// The scale enters only the right-hand side, so both matrices stay valid.
void ThinPlateDeformer::SetDetailScale(float fScale)
{
    m_fDetailScale = fScale;
    m_bSolutionReady = false;
}

// The scale changes the constraint diagonal but not L M^-1 L, so only the solver matrix is marked
// stale.
void ThinPlateDeformer::SetInteriorWeightScale(float fScale)
{
    m_fInteriorWeightScale = fScale;
    m_bSolverMatrixValid = false;
    m_bSolutionReady = false;
}

// True means a new constraint was made; false covers both a refused vertex and an updated
// constraint. Vertices outside the region are refused, and Unchanged on a new constraint means
// Soft.
bool ThinPlateDeformer::SetConstraint(unsigned vID, const Wm4::Vector3f& vPosition, float fWeight, unsigned nType)
{
    const unsigned nLocal = m_pMesh == nullptr ? IDMap::InvalidID : m_IDMap.GetNew(vID);
    if (nLocal == IDMap::InvalidID || m_ROI.count(vID) == 0) {
        return false;
    }
    auto it = m_Constraints.find(vID);
    if (it == m_Constraints.end()) {
        Constraint c;
        c.nType = nType == Unchanged ? Soft : nType;
        c.nLocalIndex = nLocal;
        c.vPosition = vPosition;
        c.fWeight = fWeight;
        m_Constraints[vID] = c;
        m_bSystemMatrixValid = false;
        m_bSolutionReady = false;  // the new constraint enters the next solve
        return true;
    }
    Constraint& c = it->second;
    c.vPosition = vPosition;
    // The type matters to the matrix because Interior weights are scaled.
    if (nType != Unchanged && nType != c.nType) {
        c.nType = nType;
        m_bSystemMatrixValid = false;
    }
    if (!(c.fWeight == fWeight)) {
        c.fWeight = fWeight;
        m_bSystemMatrixValid = false;
    }
    m_bSolutionReady = false;
    return false;
}

void ThinPlateDeformer::ClearConstraints()
{
    m_Constraints.clear();
    m_bSystemMatrixValid = false;
    m_bSolutionReady = false;
}

// The cheap way to drag a constraint, since positions appear only in the right-hand side and the
// matrices are kept.
bool ThinPlateDeformer::SetConstraintPosition(unsigned vID, const Wm4::Vector3f& vPosition)
{
    auto it = m_Constraints.find(vID);
    if (it == m_Constraints.end()) {
        return false;
    }
    it->second.vPosition = vPosition;
    m_bSolutionReady = false;
    return true;
}

bool ThinPlateDeformer::SetConstraintWeight(unsigned vID, float fWeight)
{
    auto it = m_Constraints.find(vID);
    if (it == m_Constraints.end()) {
        return false;
    }
    it->second.fWeight = fWeight;
    m_bSystemMatrixValid = false;
    m_bSolutionReady = false;  // the new weight enters the next solve
    return true;
}

unsigned ThinPlateDeformer::GetConstraintType(unsigned vID) const
{
    auto it = m_Constraints.find(vID);
    return it == m_Constraints.end() ? static_cast<unsigned>(NoConstraint) : it->second.nType;
}

// Overwrites constraints already set on interior vertices. UpdateVertexInfo comes first because it
// may move the region back to its rest positions, and the positions read below become the targets.
void ThinPlateDeformer::ConstrainInterior(float fWeight)
{
    if (!UpdateVertexInfo()) {
        return;
    }
    for (unsigned i = 0; i < m_nVertices; ++i) {
        if (m_ROIBoundary.count(i) == 0) {
            const unsigned vID = m_IDMap.GetOld(i);
            SetConstraint(vID, m_pMesh->GetVertexRef(vID), fWeight, Interior);
        }
    }
}

void ThinPlateDeformer::ConstrainBoundary(float fWeight)
{
    if (!UpdateVertexInfo()) {
        return;
    }
    for (unsigned i : m_ROIBoundary) {
        const unsigned vID = m_IDMap.GetOld(i);
        SetConstraint(vID, m_pMesh->GetVertexRef(vID), fWeight, Soft);
    }
}

// Walks inwards from the region's boundary, one ring of neighbours per round. The outermost ring
// is Fixed, the others Soft; with weight 8, three rings and halving, the weights are 8, 4 and 2.
// Once the region is used up the rings are empty and further rounds do nothing.
void ThinPlateDeformer::ConstrainBoundaryRings(float fWeight, int nRings, bool bHalve)
{
    if (!UpdateVertexInfo()) {
        return;
    }
    std::set<unsigned> ring = m_ROIBoundary;
    std::set<unsigned> visited;
    float fRingWeight = fWeight;
    for (int r = 0; r < nRings; ++r) {
        std::set<unsigned> next;
        for (unsigned i : ring) {
            const unsigned vID = m_IDMap.GetOld(i);
            SetConstraint(vID, m_pMesh->GetVertexRef(vID), fRingWeight, r == 0 ? Fixed : Soft);
            visited.insert(i);
        }
        for (unsigned i : ring) {
            for (unsigned j : m_vVertexInfo[i].vNeighbours) {
                if (visited.count(j) == 0 && ring.count(j) == 0) {
                    next.insert(j);
                }
            }
        }
        ring.swap(next);
        if (bHalve) {
            fRingWeight *= 0.5f;
        }
    }
}

void ThinPlateDeformer::InvalidateRHS()
{
    UpdateVertexInfo();
    m_bSolutionReady = false;
}

bool ThinPlateDeformer::UpdateVertexInfo()
{
    if (m_bVertexInfoValid) {
        return true;
    }
    if (m_pMesh == nullptr) {
        return false;
    }
    const size_t n = static_cast<size_t>(m_nVertices);
    // After a change of weighting the mesh may hold the last solve's result, so the vertices are
    // first put back at rest; otherwise weights and Laplacians would be measured on the deformed
    // shape.
    if (!m_vVertexInfo.empty() && m_vVertexInfo.size() == n) {
        for (size_t i = 0; i < n; ++i) {
            m_pMesh->SetVertex(m_IDMap.GetOld(static_cast<unsigned>(i)), m_vVertexInfo[i].vRestPosition);
        }
    }
    std::vector<VertexInfo> vInfo(n);
    m_nNeighbourTotal = 0;
    double dAreaSum = 0.0;
    unsigned nAreas = 0;
    std::vector<unsigned> vRing;
    for (size_t i = 0; i < n; ++i) {
        VertexInfo& info = vInfo[i];
        const unsigned vID = m_IDMap.GetOld(static_cast<unsigned>(i));
        info.vRestPosition = m_pMesh->GetVertexRef(vID);
        m_pMesh->GetVertexOneRing(vID, vRing, false);
        // Neighbours outside the region are left out, so no row refers to an unknown that does not
        // exist. The entries stay mesh IDs until the MeshUtils calls are done and become local
        // indices at the end of the loop.
        for (unsigned j : vRing) {
            if (m_IDMap.GetNew(j) != IDMap::InvalidID) {
                info.vNeighbours.push_back(j);
            }
        }
        if (info.vNeighbours.empty()) {
            (lgASSERT)(__FILE__, __LINE__, "a region vertex without neighbours in the region");
            m_vVertexInfo.clear();
            lgBreakToDebugger();
            return false;
        }
        m_nNeighbourTotal += static_cast<int>(info.vNeighbours.size());
        if (m_nWeightType != 0) {
            MeshUtils::GetCotangentWeights(*m_pMesh, vID, info.vNeighbours, info.vWeights, false);
        } else {
            MeshUtils::GetUniformWeights(*m_pMesh, vID, info.vNeighbours, info.vWeights, false);
        }
        info.vLaplacian = MeshUtils::GetWeightedLaplacian(*m_pMesh, vID, info.vNeighbours, info.vWeights);
        float fArea = 1.0f;
        if (m_nAreaWeighting != 0) {
            fArea = static_cast<float>(MeshUtils::GetMixedVoronoiArea(*m_pMesh, vID));
        }
        // A vertex without a finite area is marked with -1, takes the mean area further down and
        // is put back at its rest position by Solve.
        if (!std::isfinite(fArea)) {
            info.fArea = -1.0f;
            info.bKeepRestPosition = true;
        } else {
            info.fArea = fArea;
            dAreaSum += fArea;
            ++nAreas;
        }
        for (unsigned& j : info.vNeighbours) {
            j = m_IDMap.GetNew(j);
        }
    }
    // Dividing by the mean makes the areas independent of the model's size. Areas 1, 3 and
    // infinity give a mean of 2 and relative areas 0.5, 1.5 and 1.
    m_fMeanArea = static_cast<float>(dAreaSum / (nAreas > 0 ? nAreas : 1u));
    for (VertexInfo& info : vInfo) {
        if (info.fArea == -1.0f) {
            info.fArea = m_fMeanArea;
        }
        info.fArea /= m_fMeanArea;
    }
    m_vVertexInfo.swap(vInfo);
    ++m_nVertexInfoBuilds;
    m_bVertexInfoValid = true;
    m_bSystemMatrixValid = false;
    m_bSolutionReady = false;
    return true;
}

bool ThinPlateDeformer::UpdateSytemMatrix_ThinPlate()
{
    // Has to come before the flag test, because a rebuild of the vertex info clears
    // m_bSystemMatrixValid.
    if (!UpdateVertexInfo()) {
        return false;
    }
    if (m_bSystemMatrixValid) {
        return true;
    }
    System& s = *m_pSystem;
    const int n = static_cast<int>(m_nVertices);
    s.rhs = TaucsSymmetricSolver::DenseMatrix::Zero(n, 3);

    StepTimer setup;
    typedef Eigen::Triplet<double> Triplet;
    std::vector<Triplet> triplets;
    triplets.reserve(static_cast<size_t>(n) + static_cast<size_t>(m_nNeighbourTotal));
    Eigen::VectorXd Minv(n);
    for (int i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[static_cast<size_t>(i)];
        double dSum = 0.0;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            triplets.emplace_back(i, static_cast<int>(info.vNeighbours[k]), info.vWeights[k]);
            dSum += info.vWeights[k];
        }
        // Weights 1, 1 and 2 give a diagonal of -4. L therefore maps a constant shift to zero,
        // which is why constraints are needed to fix the region in place.
        triplets.emplace_back(i, i, -dSum);
        Minv[i] = 1.0 / info.fArea;
    }
    s.L.resize(n, n);
    s.L.setFromTriplets(triplets.begin(), triplets.end());
    setup.Report("   System matrix setup time: %f\n");

    StepTimer multiply;
    const TaucsSymmetricSolver::SparseMatrix LM = s.L * Minv.asDiagonal();
    s.thinPlate = LM * s.L;
    multiply.Report("   Sparse Multiply Time: %f\n");

    ++m_nSystemMatrixBuilds;
    m_bSystemMatrixValid = true;
    m_bSolverMatrixValid = false;
    m_bSolutionReady = false;
    return true;
}

// Matrix and right-hand side must both use this weight; if they differed, a constraint would pull
// towards a scaled copy of its target.
float ThinPlateDeformer::EffectiveWeight(const Constraint& c) const
{
    return c.nType == Interior ? c.fWeight * m_fInteriorWeightScale : c.fWeight;
}

void ThinPlateDeformer::UpdateSolver_ThinPlate()
{
    if (m_bSolverMatrixValid) {
        return;
    }
    System& s = *m_pSystem;
    const int n = static_cast<int>(m_nVertices);
    StepTimer constraints;
    typedef Eigen::Triplet<double> Triplet;
    std::vector<Triplet> diagonal;
    diagonal.reserve(m_Constraints.size());
    std::vector<bool> bHeld(static_cast<size_t>(n), false);
    // Each constraint adds its squared weight to the diagonal, and UpdateRHS_ThinPlate adds the
    // same square times the target: weight 10 and target x = 2 add 100 and 200, whose quotient is
    // 2 again.
    for (const auto& entry : m_Constraints) {
        const float fWeight = EffectiveWeight(entry.second);
        const float fWeight2 = fWeight * fWeight;
        diagonal.emplace_back(static_cast<int>(entry.second.nLocalIndex), static_cast<int>(entry.second.nLocalIndex),
                              fWeight2);
        bHeld[entry.second.nLocalIndex] = fWeight2 > 0.0f;
    }
    TaucsSymmetricSolver::SparseMatrix D(n, n);
    D.setFromTriplets(diagonal.begin(), diagonal.end());
    constraints.Report("   Constraint Matrix Time: %f\n");

    StepTimer addAndSet;
    s.system = s.thinPlate + D;
    s.solver.SetMatrix(s.system);
    // A connected part without a held vertex could shift freely, which makes the system singular;
    // Solve checks this before factorising.
    s.bHeld = EveryPartHeld(s.L, bHeld);
    addAndSet.Report("   Add and Set Time: %f\n");

    m_bSolverMatrixValid = true;
    m_bSolutionReady = false;
}

// Needs current vertex info. Each row sums w (other - self) over the neighbours, which applies L
// to the scaled Laplacians without forming another sparse product.
void ThinPlateDeformer::UpdateRHS_ThinPlate()
{
    System& s = *m_pSystem;
    const size_t n = static_cast<size_t>(m_nVertices);
    s.rhs = TaucsSymmetricSolver::DenseMatrix::Zero(static_cast<Eigen::Index>(n), 3);
    // The detail term is L M^-1 (a delta), the same operator as the system's
    // L M^-1 L: with a = 1 the rest shape solves the system exactly, whatever
    // the areas.
    const float a = m_fDetailScale;
    for (size_t i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[i];
        const Wm4::Vector3f vSelf = info.vLaplacian * DetailFactor(a, info.fArea);
        double dSum[3] = {0.0, 0.0, 0.0};
        double dWeightSum = 0.0;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            const VertexInfo& other = m_vVertexInfo[info.vNeighbours[k]];
            const Wm4::Vector3f vOther = other.vLaplacian * DetailFactor(a, other.fArea);
            const double w = info.vWeights[k];
            for (int c = 0; c < 3; ++c) {
                dSum[c] += w * vOther[c];
            }
            dWeightSum += w;
        }
        for (int c = 0; c < 3; ++c) {
            s.rhs(static_cast<Eigen::Index>(i), c) = dSum[c] - dWeightSum * vSelf[c];
        }
    }
    for (const auto& entry : m_Constraints) {
        const Constraint& c = entry.second;
        const float fWeight = EffectiveWeight(c);
        const double dWeight2 = fWeight * fWeight;
        for (int k = 0; k < 3; ++k) {
            s.rhs(static_cast<Eigen::Index>(c.nLocalIndex), k) += dWeight2 * c.vPosition[k];
        }
    }
    m_bSolutionReady = false;
}

// If nothing changed since the last successful preparation, the stored right-hand side and
// factorisation are used again. A failed factorisation leaves m_bSolutionReady false, so the next
// call prepares the system afresh.
bool ThinPlateDeformer::Solve()
{
    if (m_pMesh == nullptr) {
        return false;
    }
    System& s = *m_pSystem;
    if (!m_bSolutionReady) {
        StepTimer matrix;
        const bool bMatrix = UpdateSytemMatrix_ThinPlate();
        matrix.Report("Time UpdateSytemMatrix_ThinPlate: %f\n");
        if (!bMatrix) {
            return false;
        }
        StepTimer solver;
        // The order is fixed: the solver matrix needs thinPlate, the right-hand side needs the
        // vertex info, and each rebuild clears m_bSolutionReady, so the flag can be set only after
        // the last of them.
        UpdateSolver_ThinPlate();
        solver.Report("Time UpdateSolver_ThinPlate: %f\n");
        StepTimer rhs;
        UpdateRHS_ThinPlate();
        rhs.Report("Time UpdateRHS_ThinPlate: %f\n");
        StepTimer factorize;
        const bool bFactored = s.bHeld && s.solver.Factorize();
        factorize.Report("Time to Factorize: %f\n");
        if (!bFactored) {
            DebugOutput(s.bHeld ? "ThinPlateDeformer::Solve - the system could not be factorised\n"
                                : "ThinPlateDeformer::Solve - a part of the region holds no constraint\n");
            lgBreakToDebugger();
            return false;
        }
        m_bSolutionReady = true;
    }
    const Eigen::Index n = static_cast<Eigen::Index>(m_nVertices);
    TaucsSymmetricSolver::DenseMatrix X = TaucsSymmetricSolver::DenseMatrix::Zero(n, 3);
    StepTimer solve;
    const bool bSolved = s.solver.Solve(s.rhs, X);
    solve.Report("Time to solve was %f\n");
    if (!bSolved) {
        DebugOutput("ThinPlateDeformer::Solve - the system could not be solved\n");
        lgBreakToDebugger();
        return false;
    }
    for (Eigen::Index i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[static_cast<size_t>(i)];
        const unsigned vID = m_IDMap.GetOld(static_cast<unsigned>(i));
        if (info.bKeepRestPosition) {
            m_pMesh->SetVertex(vID, info.vRestPosition);
        } else {
            m_pMesh->SetVertex(vID, Wm4::Vector3f(static_cast<float>(X(i, 0)), static_cast<float>(X(i, 1)),
                                                  static_cast<float>(X(i, 2))));
        }
    }
    return true;
}

// The solve only weighs constraints against smoothness, so even Fixed vertices can end up slightly
// off; call this after Solve to place them exactly. The other types keep their solved positions.
void ThinPlateDeformer::ApplyFixedConstraints()
{
    if (m_pMesh == nullptr) {
        return;
    }
    for (const auto& entry : m_Constraints) {
        if (entry.second.nType == Fixed) {
            m_pMesh->SetVertex(entry.first, entry.second.vPosition);
        }
    }
}

// Green points are the constrained vertices as they stand, red points their targets, with black
// lines between; the thicker red lines show Laplacians. Needs a current GL context.
void ThinPlateDeformer::DebugRender()
{
    if (m_pMesh == nullptr) {
        return;
    }
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    gl.Begin(GL_POINTS);
    for (const auto& entry : m_Constraints) {
        gl.Color3f(0.0f, 1.0f, 0.0f);
        gl.Vertex3fv(m_pMesh->GetVertexRef(entry.first));
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Vertex3fv(entry.second.vPosition);
    }
    gl.End();
    gl.Color3f(0.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    for (const auto& entry : m_Constraints) {
        gl.Vertex3fv(m_pMesh->GetVertexRef(entry.first));
        gl.Vertex3fv(entry.second.vPosition);
    }
    gl.End();
    gl.LineWidth(2.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    // The Laplacians belong to the rest shape but are drawn from the present vertex positions. No
    // such lines appear before the vertex info is built.
    for (size_t i = 0; i < m_vVertexInfo.size(); ++i) {
        const Wm4::Vector3f& p = m_pMesh->GetVertexRef(m_IDMap.GetOld(static_cast<unsigned>(i)));
        const Wm4::Vector3f q = p + m_vVertexInfo[i].vLaplacian;
        gl.Vertex3fv(p);
        gl.Vertex3fv(q);
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace xgm
