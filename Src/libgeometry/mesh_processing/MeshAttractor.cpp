/*
 * Moves a mesh toward a target surface by repeated gather-then-apply passes. A pass clears the
 * shared per-vertex arrays, fills them from mesh positions that stay unchanged meanwhile, and only
 * then writes vertices, so one move cannot feed into another. The arrays change meaning with the
 * pass: StepTangentPlanes keeps weighted position sums in m_vDirections and weights in m_vSteps.
 * SolveAttract_V2 alternates two of the passes with an optional remesher and reads m_fTotalStep as
 * the error right after each.
 */
#include "mesh_processing/MeshAttractor.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "geometry/Frame3.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/NullBlockData.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

// Length of a float vector through a double square root, stored as float.
float Length(const V3f& v)
{
    const double dx = v[0], dy = v[1], dz = v[2];
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// v / |v|, or zero when |v| <= 1e-6.
V3f UnitOrZero(const V3f& v)
{
    const float fLen = Length(v);
    return fLen > 1e-6f ? v / fLen : V3f(0.0f, 0.0f, 0.0f);
}

// Calls visit(corner ids, corner positions, centroid) for every live triangle
// in id order.
template <class Visit>
void ForEachTriangleCentroid(const VFTriangleMesh& mesh, Visit visit)
{
    // Ids may have gaps, so dead ones are skipped. The visitors here only collect and leave the
    // mesh unchanged until the loop has ended.
    const unsigned nMaxTriID = mesh.GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMaxTriID; ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        V3f p[3];
        mesh.GetTriVertices(tID, p);
        const V3f c = (p[0] + p[1] + p[2]) * 0.33333334f;
        visit(pTri, p, c);
    }
}

// Adds its own lifetime in seconds to the referenced total on destruction, so the enclosing braces
// decide what is measured.
class ScopedSeconds
{
public:
    explicit ScopedSeconds(double& fTotal) : m_fTotal(fTotal), m_start(std::chrono::steady_clock::now()) {}
    ~ScopedSeconds()
    {
        m_fTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    double& m_fTotal;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

// One StepV pass over every vertex id as blocks: pass 0 finds directions and
// step lengths, pass 1 the new positions. Each block writes only its vertex's
// entries; pass 1 reads the neighbours' pass-0 results, which a separate run
// has finished.
class MeshAttractor_StepVJob : public ISimpleBlockJob
{
public:
    MeshAttractor* pAttractor = nullptr;
    float fStep = 0.0f;
    bool bSmooth = false;
    int nPass = 0;

    void Begin() override { lgASSERT(nPass == 0 || nPass == 1); }
    // Blocks are counted by id range, dead ids included; pass 0 leaves their step at 0 and pass 1
    // then skips them.
    unsigned NumBlocks() override { return pAttractor->m_pMesh->GetMaxVertexID(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<NullBlockData>(); }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        pAttractor->StepVertex(nBlock, nPass, fStep, bSmooth);
    }
};

MeshAttractor::MeshAttractor()
    : m_pMesh(nullptr),
      m_pTarget(nullptr),
      m_pJobManager(nullptr),
      m_bHoldBoundary(true),
      m_fMeanStep(0.0f),
      m_fTotalStep(0.0f),
      m_fNormalOffset(0.0f),
      m_fStepVSeconds(0.0),
      m_fStepFSeconds(0.0),
      m_fRefineSeconds(0.0)
{
}

MeshAttractor::~MeshAttractor() {}

bool MeshAttractor::NearestPoint(const V3f& p, V3f& q, V3f& n) const
{
    // A query that leaves n unwritten then adds no offset to q.
    n = V3f(0.0f, 0.0f, 0.0f);
    if (!m_pTarget->FindNearestPoint(p, q, &n, FLT_MAX)) {
        return false;
    }
    q += m_fNormalOffset * n;
    return true;
}

bool MeshAttractor::CanMove(unsigned vID) const
{
    return m_pMesh->IsVertex(vID) && !(m_bHoldBoundary && m_pMesh->IsBoundaryVertex(vID));
}

void MeshAttractor::ResetLists()
{
    // Runs at the start of every pass, since remeshing can change the id range in between. The
    // zeros carry meaning: a zero step or weight marks a vertex that nothing has asked to move.
    const size_t n = m_pMesh->GetMaxVertexID();
    m_vDirections.assign(n, V3f(0.0f, 0.0f, 0.0f));
    m_vNewPositions.assign(n, V3f(0.0f, 0.0f, 0.0f));
    m_vSteps.assign(n, 0.0f);
    m_vTargetSums.assign(n, V3d(0.0, 0.0, 0.0));
    m_vWeights.assign(n, 0.0);
}

void MeshAttractor::StepVertex(unsigned vID, int nPass, float s, bool bSmooth)
{
    if (nPass == 0) {
        if (!CanMove(vID)) {
            return;
        }
        const V3f p = m_pMesh->GetVertexRef(vID);
        V3f q, n;
        if (!NearestPoint(p, q, n)) {
            return;
        }
        float d = Length(q - p);
        if (d > 1e-6f) {
            m_vDirections[vID] = (q - p) / d;
        } else {
            d = 0.0f;
            m_vDirections[vID] = V3f(0.0f, 0.0f, 0.0f);
        }
        // The cap prevents overshoot: with s = 0.1, a vertex 0.03 away gets step 0.03 and one 0.5
        // away gets 0.1. Distances up to 1e-6 became 0 above, so such a vertex counts as arrived.
        m_vSteps[vID] = std::min(s, d);
        return;
    }
    // A zero step covers dead and held vertices, failed queries and vertices already on the
    // target; their new position stays unset and StepVertices must not apply it.
    if (nPass != 1 || vID >= m_vSteps.size() || m_vSteps[vID] == 0.0f) {
        return;
    }
    const V3f p = m_pMesh->GetVertexRef(vID);
    V3f vDir = m_vDirections[vID];
    if (bSmooth) {
        V3f a(0.0f, 0.0f, 0.0f);
        IMesh::VtxNbrIterator it;
        it.vID = vID;
        m_pMesh->BeginVtxEdges(it);
        for (unsigned wID = m_pMesh->GetNextVtxNeighbour(it); wID != IMesh::InvalidID;
             wID = m_pMesh->GetNextVtxNeighbour(it)) {
            const float fDist = Length(p - m_pMesh->GetVertexRef(wID));
            if (fDist > 0.0f) {
                // Near neighbours count more, and a neighbour that is held or has arrived adds
                // nothing because its direction is zero.
                a += (1.0f / fDist) * m_vDirections[wID];
            }
        }
        a = UnitOrZero(a);
        // After UnitOrZero the length is 1 or 0, so this picks an even blend, or the vertex's own
        // direction when the neighbours give none. Own (1, 0, 0) with neighbours' (0, 1, 0) gives
        // about (0.707, 0.707, 0); exactly opposite directions cancel and the vertex stays put.
        const float fBeta = std::fabs(1.0f - Length(a)) < 1e-4f ? 0.5f : 0.0f;
        vDir = UnitOrZero((1.0f - fBeta) * vDir + fBeta * a);
    }
    m_vNewPositions[vID] = p + m_vSteps[vID] * vDir;
}

void MeshAttractor::StepVertices(float s, bool bSmoothDirections, float fMoveLimit)
{
    m_fTotalStep = 0.0f;
    m_fMeanStep = 0.0f;
    if (m_pMesh == nullptr || m_pTarget == nullptr) {
        return;
    }
    ResetLists();
    const unsigned nMaxID = m_pMesh->GetMaxVertexID();
    if (m_pJobManager != nullptr) {
        m_pTarget->Prepare();
        MeshAttractor_StepVJob job;
        job.pAttractor = this;
        job.fStep = s;
        job.bSmooth = bSmoothDirections;
        for (int nPass = 0; nPass < 2; ++nPass) {
            job.nPass = nPass;
            m_pJobManager->RunJob(&job, nullptr);
        }
    } else {
        for (int nPass = 0; nPass < 2; ++nPass) {
            for (unsigned vID = 0; vID < nMaxID; ++vID) {
                StepVertex(vID, nPass, s, bSmoothDirections);
            }
        }
    }
    unsigned nCount = 0;
    for (unsigned vID = 0; vID < nMaxID; ++vID) {
        const float fStep = m_vSteps[vID];
        // The totals add the capped steps, not the full distances, and a step at or over
        // fMoveLimit is neither applied nor counted.
        if (fStep != 0.0f && fStep < fMoveLimit) {
            m_pMesh->SetVertex(vID, m_vNewPositions[vID]);
            m_fTotalStep += fStep;
            ++nCount;
        }
    }
    m_fMeanStep = nCount > 0 ? m_fTotalStep / static_cast<float>(nCount) : 0.0f;
}

void MeshAttractor::StepTriangles(float s, int, float fMoveLimit)
{
    m_fTotalStep = 0.0f;
    m_fMeanStep = 0.0f;
    if (m_pMesh == nullptr || m_pTarget == nullptr) {
        return;
    }
    lgASSERT(m_pTarget->HasNormals());
    ResetLists();
    unsigned nCorners = 0;
    ForEachTriangleCentroid(*m_pMesh, [&](const unsigned* pTri, const V3f* p, const V3f& c) {
        const V3f n = TriangleNormal(p[0], p[1], p[2]);
        V3f q, nq;
        // A triangle without a nearest point or without a plane of its own
        // has nothing to ask of its corners.
        if (n == V3f(0.0f, 0.0f, 0.0f) || !NearestPoint(c, q, nq)) {
            return;
        }
        Frame3f F1(c);
        F1.SetFromNormal(n);
        // F2 starts with F1's axes and is turned so that its z axis follows the target normal. The
        // corners keep their in-plane coordinates from F1 to F2, so the triangle keeps its shape
        // and t is where the corner would land.
        Frame3f F2(F1);
        F2.SetOrigin(q);
        F2.AlignZAxis(nq);
        for (int k = 0; k < 3; ++k) {
            const V3f t = F2.FromPlaneUV(F1.ToPlaneUV(p[k], 2), 2);
            float R = Length(t - p[k]);
            if (R <= 1e-6f) {
                R = 0.0f;
            }
            const unsigned vID = pTri[k];
            // A corner this close would get a huge weight, so DBL_MAX pins the vertex for the
            // whole pass instead, whatever other triangles ask of it.
            if (R < 1e-4f) {
                m_vWeights[vID] = DBL_MAX;
                continue;
            }
            if (m_vWeights[vID] == DBL_MAX) {
                // Pinned by an earlier triangle; the distance still counts as error although the
                // vertex will not move.
                m_fTotalStep += R;
                continue;
            }
            const float u = std::min(s, R);
            // With R = 0.1 the weight is 100 and with R = 0.2 it is 25, so the nearer request
            // pulls four times as hard. R is at least 1e-4 here, which bounds one weight near 1e8,
            // far from the DBL_MAX marker.
            const double w = 1.0 / (static_cast<double>(R) * static_cast<double>(R));
            const V3f vTarget = p[k] + u * (t - p[k]) / R;
            m_vTargetSums[vID] += w * V3d(vTarget[0], vTarget[1], vTarget[2]);
            m_vWeights[vID] += w;
            m_fTotalStep += R;
        }
        nCorners += 3;
    });
    const unsigned nMaxID = m_pMesh->GetMaxVertexID();
    for (unsigned vID = 0; vID < nMaxID; ++vID) {
        const double w = m_vWeights[vID];
        if (w == 0.0 || w == DBL_MAX || !CanMove(vID)) {
            continue;
        }
        const V3d vMean = m_vTargetSums[vID] / w;
        const V3f pNew(static_cast<float>(vMean[0]), static_cast<float>(vMean[1]), static_cast<float>(vMean[2]));
        if (Length(pNew - m_pMesh->GetVertexRef(vID)) < fMoveLimit) {
            m_pMesh->SetVertex(vID, pNew);
        }
    }
    m_fMeanStep = nCorners > 0 ? m_fTotalStep / static_cast<float>(nCorners) : 0.0f;
}

void MeshAttractor::StepTangentPlanes(float fReach, float)
{
    m_fTotalStep = 0.0f;
    m_fMeanStep = 0.0f;
    if (m_pMesh == nullptr || m_pTarget == nullptr || !(fReach > 0.0f)) {
        return;
    }
    ResetLists();
    unsigned nCorners = 0;
    ForEachTriangleCentroid(*m_pMesh, [&](const unsigned* pTri, const V3f* p, const V3f& c) {
        V3f q, nq;
        if (!NearestPoint(c, q, nq) || Length(c - q) > fReach) {
            return;
        }
        nCorners += 3;
        for (int k = 0; k < 3; ++k) {
            const float h = (p[k] - q).Dot(nq);
            const float U = std::fabs(h);
            const V3f vDir = U > 1e-6f ? UnitOrZero(-h * nq) : V3f(0.0f, 0.0f, 0.0f);
            // The move is capped at a third of the reach while the weight grows with the full
            // distance. With fReach = 3, U = 0.5 moves 0.5 with weight 1/6, and U = 2 moves 1 with
            // weight 2/3. A corner already in the plane has weight 0 and does not resist its other
            // triangles.
            const float u = std::min(fReach / 3.0f, U);
            const float w = U / fReach;
            const unsigned vID = pTri[k];
            m_vDirections[vID] += (p[k] + u * vDir) * w;
            m_vSteps[vID] += w;
            m_fTotalStep += U;
        }
    });
    const unsigned nMaxID = m_pMesh->GetMaxVertexID();
    for (unsigned vID = 0; vID < nMaxID; ++vID) {
        const float w = m_vSteps[vID];
        if (w == 0.0f || !CanMove(vID)) {
            continue;
        }
        const V3f pNew = m_vDirections[vID] / w;
        if (Length(pNew - m_pMesh->GetVertexRef(vID)) < fReach) {
            m_pMesh->SetVertex(vID, pNew);
        }
    }
    m_fMeanStep = nCorners > 0 ? m_fTotalStep / static_cast<float>(nCorners) : 0.0f;
}

float MeshAttractor::SolveAttract_V2(float s, MeshRefinement* pRefine)
{
    m_fStepVSeconds = m_fStepFSeconds = m_fRefineSeconds = 0.0;
    int nStep = 0;
    int nLimit = 10;
    int nWorse = 0;
    float fPrevError = 9999999.0f;
    float fLastError = fPrevError;
    while (nStep < 50) {
        float fError;
        {
            ScopedSeconds timer(m_fStepVSeconds);
            StepVertices(s, true, FLT_MAX);
            fError = m_fTotalStep;
        }
        {
            ScopedSeconds timer(m_fStepFSeconds);
            StepTriangles(s, 0, FLT_MAX);
            fError += m_fTotalStep;
        }
        // Counts rises in a row against the previous step, not the best one; a step without a rise
        // resets it.
        nWorse = fError > fPrevError ? nWorse + 1 : 0;
        if (pRefine != nullptr) {
            ScopedSeconds timer(m_fRefineSeconds);
            pRefine->RefineStep(nullptr);
        }
        // The sixth rise in a row ends the run before the error is stored, so the returned value
        // is from the step before.
        if (nWorse > 5) {
            break;
        }
        const float fImprove = fError / fPrevError;
        DebugPrintf("  [VertTri] step %d:  error %f   improve %f \n", nStep, fError, fImprove);
        fLastError = fError;
        // Two steps before the limit, an error drop of more than 2 percent buys five more steps:
        // the check at nStep 8 raises 10 to 15, and the next comes at 13. The loop condition still
        // stops at 50.
        if (nStep == nLimit - 2 && fImprove < 0.98f) {
            nLimit += 5;
        }
        fPrevError = fError;
        ++nStep;
        if (nStep >= nLimit) {
            break;
        }
    }
    DebugPrintf("[AttractToTarget::SolveAttract_V2] StepV %f  StepF %f  Refine %f\n", m_fStepVSeconds, m_fStepFSeconds,
                m_fRefineSeconds);
    return fLastError;
}

void MeshAttractor::AttractAtScales(float s, float e, MeshRefinement* pRefine)
{
    const float fScales[3] = {2.0f, 1.5f, 1.0f};
    for (float f : fScales) {
        if (pRefine != nullptr) {
            // For e = 0.03 the first scale allows edges from 0.04 to 0.08 and the last from 0.02
            // to 0.04.
            pRefine->SetEdgeLengthRange(e * f * 0.6666667f, e * f * 1.3333334f);
        }
        if (SolveAttract_V2(s, pRefine) > FLT_MAX) {
            break;
        }
    }
}

void MeshAttractor::ConfigureRefinement(MeshRefinement* pRefine, float e)
{
    if (pRefine == nullptr || m_pMesh == nullptr) {
        return;
    }
    pRefine->Initialize(m_pMesh, nullptr);
    std::vector<unsigned> vTriangles;
    MeshIndexUtil::GetAllTriangles(*m_pMesh, vTriangles);
    pRefine->SetROI(vTriangles, false);
    pRefine->ConstrainBoundaryEdges(true);
    pRefine->AddConstraint(MeshRefinement::BuildCreaseConstraint(*m_pMesh, 0.0f));
    pRefine->SetCollapseTest(MeshRefinement::CollapseTestPlainLength);
    pRefine->SetEdgeLengthRange(e * 0.6666667f, e * 1.3333334f);
    pRefine->SetSmoothingAlpha(1.0f);
    pRefine->SetFixedBoundary(false);
    pRefine->SetSplitInterpolation(0);
}

void MeshAttractor::AttractWithRefinement(float fReach, MeshRefinement* pRefine, int nRounds,
                                          ProgressMonitor* pMonitor)
{
    const auto cancelled = [pMonitor]() { return pMonitor != nullptr && pMonitor->IsCancelled(); };
    // Read before the rounds, which overwrite the maximum with FLT_MAX; the closing steps need the
    // caller's value.
    const float fSavedMax = pRefine != nullptr ? pRefine->GetMaxEdgeLength() : 0.0f;
    for (int i = 0; i < nRounds && !cancelled(); ++i) {
        if (pRefine != nullptr) {
            pRefine->SetSmoothingAlpha(0.01f);
            pRefine->SetSplitInterpolation(0);
            // No finite edge is longer than FLT_MAX, so the rounds cannot split by length, while
            // the minimum still governs collapses.
            pRefine->SetEdgeLengthRange(pRefine->GetMinEdgeLength(), FLT_MAX);
            pRefine->RefineStep(pMonitor);
            if (cancelled()) {
                return;
            }
        }
        StepTangentPlanes(fReach);
    }
    if (pRefine != nullptr) {
        pRefine->SetSmoothingAlpha(0.0f);
        // The roles are now reversed: with a minimum of 0 no edge is too short, so only the
        // maximum acts.
        pRefine->SetEdgeLengthRange(0.0f, fSavedMax);
        for (int i = 0; i < 3 && !cancelled(); ++i) {
            pRefine->RefineStep(pMonitor);
        }
    }
}

}  // namespace xgm
