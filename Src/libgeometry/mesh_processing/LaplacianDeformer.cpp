/*
 * Turns a mesh into per-vertex records, assembles those into a sparse symmetric system and solves
 * it for new positions. UpdateVertexInfo fills the records on binding and on changes of the weight
 * settings, UpdateSystem builds the matrix from them, and UpdateRHS builds the right-hand side for
 * each solve. m_bUpToDate ties them together: whatever alters the matrix clears it, and the next
 * Solve rebuilds. Offsets and targets enter only the right-hand side, so changing them leaves the
 * flag alone.
 */
#include "mesh_processing/LaplacianDeformer.h"

#include <algorithm>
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
constexpr unsigned InvalidID = 0xFFFFFFFFu;
}

// Solver state that outlives a single Solve. L is kept because UpdateRHS multiplies the offsets by
// it long after the matrix was handed to the solver; B has one row per vertex and one column per
// coordinate. Defining the struct here keeps Eigen out of the header.
struct LaplacianDeformer::System
{
    TaucsSymmetricSolver::SparseMatrix L;
    TaucsSymmetricSolver::SparseMatrix S0;  // L D L
    TaucsSymmetricSolver solver;
    TaucsSymmetricSolver::DenseMatrix B;
    bool bHeld = false;  // every connected part holds a constraint of positive weight
};

LaplacianDeformer::LaplacianDeformer()
    : m_pMesh(nullptr),
      m_nWeightType(1),
      m_nAreaWeightMode(0),
      m_nNeighbourTotal(0),
      m_pSystem(new System()),
      m_bUpToDate(false)
{
}

// Has to be defined where System is a complete type, since the unique_ptr deletes it here.
LaplacianDeformer::~LaplacianDeformer() = default;

// Old state is dropped before UpdateVertexInfo runs, because that call can throw on a mesh that is
// not compact; no constraint of the former mesh survives even then.
void LaplacianDeformer::SetMesh(VFTriangleMesh* pMesh)
{
    m_pMesh = pMesh;
    m_vConstraints.clear();
    m_vConstraintOfVertex.clear();
    m_bUpToDate = false;
    UpdateVertexInfo();
}

void LaplacianDeformer::FixBoundary(float fWeight)
{
    if (m_pMesh == nullptr) {
        return;
    }
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (m_pMesh->IsBoundaryVertex(vID)) {
            // A boundary vertex that was constrained before loses its old target and weight to
            // this call.
            SetPositionConstraint(static_cast<int>(vID), m_pMesh->GetVertexRef(vID), fWeight);
        }
    }
}

void LaplacianDeformer::ClearConstraints()
{
    m_vConstraints.clear();
    m_vConstraintOfVertex.clear();
    // The system's diagonal holds the old constraint weights.
    m_bUpToDate = false;
}

void LaplacianDeformer::SetPositionConstraint(int nVertex, const Wm4::Vector3f& vTarget, float fWeight)
{
    // The record count is the limit, so with no mesh bound every id is refused. Later code indexes
    // the records, the matrix and the mesh with these ids without checking again.
    if (nVertex < 0 || static_cast<size_t>(nVertex) >= m_vVertexInfo.size()) {
        lgASSERT_AS(false, "nVertex >= 0 && nVertex < (int)m_vVertexInfo.size()");
        return;
    }
    const size_t nIndex = static_cast<size_t>(nVertex);
    if (nIndex >= m_vConstraintOfVertex.size()) {
        // Grows to the full vertex count at once, so constraining many vertices one by one resizes
        // the table only the first time.
        m_vConstraintOfVertex.resize(std::max(nIndex + 1, m_vVertexInfo.size()), -1);
    }
    const int nRecord = m_vConstraintOfVertex[nIndex];
    if (nRecord >= 0) {
        PositionConstraint& c = m_vConstraints[static_cast<size_t>(nRecord)];
        c.vTarget = vTarget;
        // Written as a negated equality so that a NaN weight, which equals nothing, also counts as
        // a change.
        if (!(c.fWeight == fWeight)) {
            m_bUpToDate = false;
        }
        c.fWeight = fWeight;
        return;
    }
    PositionConstraint c;
    c.nVertex = nVertex;
    c.vTarget = vTarget;
    c.fWeight = fWeight;
    // The index is taken before push_back and so names the slot about to be filled. It stays valid
    // because records are never removed singly, only all together with this table.
    m_vConstraintOfVertex[nIndex] = static_cast<int>(m_vConstraints.size());
    m_vConstraints.push_back(c);
    m_bUpToDate = false;
}

void LaplacianDeformer::SetFrameConstraint(int /*nVertex*/, const Frame3f& /*frame*/, float /*fWeight*/) {}

void LaplacianDeformer::SetWeightType(int nType)
{
    if (nType != m_nWeightType) {
        m_nWeightType = nType;
        m_bUpToDate = false;
        UpdateVertexInfo();
    }
}

void LaplacianDeformer::SetAreaWeightMode(int nMode)
{
    if (nMode != m_nAreaWeightMode) {
        m_nAreaWeightMode = nMode;
        m_bUpToDate = false;
        UpdateVertexInfo();
    }
}

void LaplacianDeformer::SetWeightModes(int nWeightType, int nAreaWeightMode)
{
    m_nWeightType = nWeightType;
    m_nAreaWeightMode = nAreaWeightMode;
    m_bUpToDate = false;
    UpdateVertexInfo();
}

void LaplacianDeformer::CopyConstraints(const LaplacianDeformer& other)
{
    for (const PositionConstraint& c : other.m_vConstraints) {
        SetPositionConstraint(c.nVertex, c.vTarget, c.fWeight);
    }
}

// The matrix does not depend on the offsets, so the factor stays usable and the next Solve picks
// up the zeros through UpdateRHS. The record index serves as vertex id, which relies on the mesh
// being compact.
void LaplacianDeformer::ClearVertexOffsets(bool bSkipBoundary)
{
    for (size_t i = 0; i < m_vVertexInfo.size(); ++i) {
        if (bSkipBoundary && m_pMesh->IsBoundaryVertex(static_cast<unsigned>(i))) {
            continue;
        }
        m_vVertexInfo[i].vOffset = Wm4::Vector3f::ZERO;
    }
}

void LaplacianDeformer::ApplyPositionConstraints()
{
    for (const PositionConstraint& c : m_vConstraints) {
        m_pMesh->SetVertex(static_cast<unsigned>(c.nVertex), c.vTarget);
    }
}

unsigned LaplacianDeformer::GetFactorizationCount() const { return m_pSystem->solver.GetFactorizationCount(); }

// Works in two passes: the first fills each record and sums the usable areas, the second gives
// vertices with an unusable area the mean, which is known only once all areas have been seen.
void LaplacianDeformer::UpdateVertexInfo()
{
    m_vVertexInfo.clear();
    m_nNeighbourTotal = 0;
    if (m_pMesh == nullptr) {
        return;
    }
    // Record index, matrix row and vertex id are the same number throughout this class, so gaps in
    // the ids cannot be represented.
    if (!m_pMesh->IsCompact()) {
        (lgASSERT)(__FILE__, __LINE__, "m_pMesh->IsCompact()");
        lgBreakToDebugger();
        return;  // left unbound when the break returns
    }
    const unsigned n = m_pMesh->GetVertexCount();
    m_vVertexInfo.resize(n);
    double dAreaSum = 0.0;
    unsigned nAreas = 0;
    std::vector<unsigned> vBadArea;
    for (unsigned i = 0; i < n; ++i) {
        VertexInfo& info = m_vVertexInfo[i];
        m_pMesh->GetVertexOneRing(i, info.vNeighbours, false);
        m_nNeighbourTotal += static_cast<int>(info.vNeighbours.size());
        if (m_nWeightType == 1) {
            MeshUtils::GetCotangentWeights(*m_pMesh, i, info.vNeighbours, info.vWeights, false);
        } else {
            MeshUtils::GetUniformWeights(*m_pMesh, i, info.vNeighbours, info.vWeights, false);
        }

        Wm4::Vector3f p, m;
        m_pMesh->GetVertex(i, p, &m);
        float fBound = 1.0f;
        // Starting from the first neighbour guarantees a reference for any vertex that has one.
        // The loop then prefers the edge whose direction is closest to perpendicular to m: of
        // |dot| values 0.3 and 0.1, the second wins.
        info.nReferenceNbr = info.vNeighbours.empty() ? InvalidID : info.vNeighbours[0];
        for (unsigned j : info.vNeighbours) {
            Wm4::Vector3f u = m_pMesh->GetVertexRef(j) - p;
            const float fLength = u.Length();
            u = fLength > 1e-6f ? u / fLength : Wm4::Vector3f::ZERO;
            const float c = std::fabs(m.Dot(u));
            if (c < fBound) {
                fBound = c;
                info.nReferenceNbr = j;
            }
        }

        // Needs the neighbours and weights filled in above. The result is a snapshot: later moves
        // of the mesh do not change it until the records are rebuilt.
        info.vOffset = MeshUtils::GetWeightedLaplacian(*m_pMesh, i, info.vNeighbours, info.vWeights);

        info.fArea = 1.0f;
        if (m_nAreaWeightMode == 1) {
            const float fArea = static_cast<float>(MeshUtils::GetMixedVoronoiArea(*m_pMesh, i));
            // Zero, negative, infinite and NaN areas are kept out of the sum, so one degenerate
            // vertex cannot spoil the mean.
            if (std::isfinite(fArea) && fArea > 0.0f) {
                info.fArea = fArea;
                dAreaSum += fArea;
                ++nAreas;
            } else {
                vBadArea.push_back(i);  // 1 / area would not be finite
            }
        }
    }
    // Areas 2, 4 and 0 give a mean of 3, which the third vertex receives. When no area is usable
    // the mass falls back to 1.
    const float fMeanArea = nAreas > 0 ? static_cast<float>(dAreaSum / nAreas) : 1.0f;
    for (unsigned i : vBadArea) {
        m_vVertexInfo[i].fArea = fMeanArea;
    }
}

// Assembles L, then L D L plus the constraint diagonal, and passes the sum to the solver. Since D
// is diagonal, L D L is symmetric as long as L is, which requires both ends of an edge to carry
// the same weight.
void LaplacianDeformer::UpdateSystem()
{
    System& s = *m_pSystem;
    const int n = static_cast<int>(m_vVertexInfo.size());
    typedef Eigen::Triplet<double> Triplet;
    std::vector<Triplet> triplets;
    triplets.reserve(static_cast<size_t>(n) + static_cast<size_t>(m_nNeighbourTotal));
    for (int i = 0; i < n; ++i) {
        const VertexInfo& info = m_vVertexInfo[static_cast<size_t>(i)];
        double dSum = 0.0;
        for (size_t k = 0; k < info.vNeighbours.size(); ++k) {
            triplets.emplace_back(i, static_cast<int>(info.vNeighbours[k]), info.vWeights[k]);
            dSum += info.vWeights[k];
        }
        // The diagonal makes each row sum to zero: three neighbours of weight 1 give -3. Moving a
        // whole connected part by one vector therefore costs nothing, which is why constraints are
        // needed to fix its place.
        triplets.emplace_back(i, i, -dSum);
    }
    s.L.resize(n, n);
    s.L.setFromTriplets(triplets.begin(), triplets.end());

    Eigen::VectorXd D(n);
    for (int i = 0; i < n; ++i) {
        // The division is finite because UpdateVertexInfo leaves only positive, finite areas.
        D[i] = 1.0f / m_vVertexInfo[static_cast<size_t>(i)].fArea;
    }
    const TaucsSymmetricSolver::SparseMatrix LD = s.L * D.asDiagonal();
    s.S0 = LD * s.L;

    std::vector<Triplet> diagonal;
    std::vector<bool> bHeld(static_cast<size_t>(n), false);
    for (const PositionConstraint& c : m_vConstraints) {
        const float fWeight2 = c.fWeight * c.fWeight;
        diagonal.emplace_back(c.nVertex, c.nVertex, fWeight2);
        // The test uses the squared weight, the number that reaches the matrix. A weight of 0
        // holds nothing, nor does 1e-30, whose square underflows to 0 in float.
        bHeld[static_cast<size_t>(c.nVertex)] = fWeight2 > 0.0f;
    }
    TaucsSymmetricSolver::SparseMatrix W(n, n);
    // setFromTriplets adds up entries at the same position, so the single record per vertex is
    // what keeps a weight from being counted twice.
    W.setFromTriplets(diagonal.begin(), diagonal.end());
    const TaucsSymmetricSolver::SparseMatrix S = s.S0 + W;
    if (S.rows() != S.cols()) {
        lgDebugBreak();
    }
    s.solver.SetMatrix(S);
    s.bHeld = EveryPartHeld(s.L, bHeld);
    s.B = TaucsSymmetricSolver::DenseMatrix::Zero(n, 3);
    m_bUpToDate = true;
}

void LaplacianDeformer::UpdateRHS()
{
    System& s = *m_pSystem;
    const int n = static_cast<int>(m_vVertexInfo.size());
    TaucsSymmetricSolver::DenseMatrix O(n, 3);
    for (int i = 0; i < n; ++i) {
        const Wm4::Vector3f& v = m_vVertexInfo[static_cast<size_t>(i)].vOffset;
        O(i, 0) = v.X();
        O(i, 1) = v.Y();
        O(i, 2) = v.Z();
    }
    // Assigning rather than adding discards the targets of the previous solve before the current
    // ones are added below.
    s.B = s.L * O;
    for (const PositionConstraint& c : m_vConstraints) {
        const float fWeight2 = c.fWeight * c.fWeight;
        for (int k = 0; k < 3; ++k) {
            // The factor must equal the one on the matrix diagonal. With weight 2 both sides gain
            // 4, and the constraint term alone is met exactly when the vertex is on its target.
            s.B(c.nVertex, k) += c.vTarget[k] * fWeight2;
        }
    }
}

// Refreshes the matrix if needed, then builds the right-hand side and solves into a separate X.
// The mesh is written only after the solver has succeeded, so the early returns leave it
// untouched.
bool LaplacianDeformer::Solve()
{
    // Empty records beside a mesh with vertices mean that the binding was refused or that the mesh
    // was filled after it.
    if (m_pMesh == nullptr || m_vVertexInfo.size() > m_pMesh->GetMaxVertexID() || (m_vVertexInfo.empty() && m_pMesh->GetVertexCount() > 0)) {
        DebugOutput("LaplacianDeformer::Solve - no mesh bound, nothing solved\n");
        return false;
    }
    if (!m_bUpToDate) {
        UpdateSystem();
    }
    System& s = *m_pSystem;
    // Read only after the rebuild above, since UpdateSystem sets it. Testing it here spares a
    // solve of a singular system.
    if (!s.bHeld) {
        DebugOutput("LaplacianDeformer::Solve - a part of the mesh holds no constraint, mesh left unchanged\n");
        return false;
    }
    UpdateRHS();
    const int n = static_cast<int>(m_vVertexInfo.size());
    TaucsSymmetricSolver::DenseMatrix X = TaucsSymmetricSolver::DenseMatrix::Zero(n, 3);
    if (!s.solver.Solve(s.B, X)) {
        DebugOutput("LaplacianDeformer::Solve - the system could not be solved, mesh left unchanged\n");
        return false;
    }
    // The records keep their offsets, so another Solve starts again from the same detail instead
    // of from the shape written here.
    for (int i = 0; i < n; ++i) {
        m_pMesh->SetVertex(static_cast<unsigned>(i),
                           Wm4::Vector3f(static_cast<float>(X(i, 0)), static_cast<float>(X(i, 1)),
                                         static_cast<float>(X(i, 2))));
    }
    return true;
}

// Position and normal come from the mesh as it is now, while the reference neighbour was chosen
// when the records were built; the frame thus follows a deformation without switching edges.
Frame3f LaplacianDeformer::GetVertexFrame(unsigned vID)
{
    if (m_pMesh == nullptr || vID >= m_vVertexInfo.size()) {
        return Frame3f();
    }
    const Wm4::Vector3f m = MeshUtils::EstimateNormal(*m_pMesh, vID, 1);
    const Wm4::Vector3f p = m_pMesh->GetVertexRef(vID);
    Wm4::Vector3f d = Wm4::Vector3f::ZERO;
    if (m_vVertexInfo[vID].nReferenceNbr != InvalidID) {
        d = m_pMesh->GetVertexRef(m_vVertexInfo[vID].nReferenceNbr) - p;
    }
    // For a unit m this double cross product removes from d its part along m: m = (0,0,1) and d =
    // (1,0,1) give (1,0,0). If d is parallel to m nothing remains, and both x and y become zero.
    Wm4::Vector3f x = m.Cross(d.Cross(m));
    const float fLength = x.Length();
    x = fLength > 1e-6f ? x / fLength : Wm4::Vector3f::ZERO;
    const Wm4::Vector3f y = m.Cross(x);
    Frame3f frame(p);
    frame.SetAxes(x, y, m);
    return frame;
}

// Green points show constrained vertices, red points their targets, and black lines join the
// pairs. The wider red lines show the stored offsets, drawn from the current positions.
void LaplacianDeformer::DebugRender()
{
    if (m_pMesh == nullptr) {
        return;
    }
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    gl.Begin(GL_POINTS);
    for (const PositionConstraint& c : m_vConstraints) {
        gl.Color3f(0.0f, 1.0f, 0.0f);
        gl.Vertex3fv(m_pMesh->GetVertexRef(static_cast<unsigned>(c.nVertex)));
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Vertex3fv(c.vTarget);
    }
    gl.End();
    gl.Color3f(0.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    for (const PositionConstraint& c : m_vConstraints) {
        gl.Vertex3fv(m_pMesh->GetVertexRef(static_cast<unsigned>(c.nVertex)));
        gl.Vertex3fv(c.vTarget);
    }
    gl.End();
    // The width is set between the two batches because OpenGL does not accept this call inside
    // Begin and End.
    gl.LineWidth(2.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    for (size_t i = 0; i < m_vVertexInfo.size(); ++i) {
        const Wm4::Vector3f& p = m_pMesh->GetVertexRef(static_cast<unsigned>(i));
        const Wm4::Vector3f q = p + m_vVertexInfo[i].vOffset;
        gl.Vertex3fv(p);
        gl.Vertex3fv(q);
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace xgm
