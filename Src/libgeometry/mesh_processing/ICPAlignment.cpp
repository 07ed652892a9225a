/*
 * Finds the rigid motion that lays a set of mesh vertices on a target surface, by repeatedly
 * pairing points, solving for a motion and composing it. Initialize copies the positions and sizes
 * the arrays, which share one index per source vertex, so it has to follow the choice of source
 * and precede the steps. RunOneStep chains DoStep, Accumulate and UpdatePoints, and Solve adds
 * stop tests on the deviations that DoStep records.
 */
#include "mesh_processing/ICPAlignment.h"

#include <cfloat>

#include <Eigen/Dense>

#include "base/ProgressMonitor.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V3d = Wm4::Vector3d;
using M3d = Wm4::Matrix3<double>;

// The rotation R that best maps the centred source points onto the centred
// target points, from H = U D V^T (rows: source, columns: target):
// R = V U^T, with V's third column negated when that would be a reflection.
M3d BestRotation(const M3d& H)
{
    Eigen::Matrix3d h;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            h(r, c) = H(r, c);
        }
    }
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::Matrix3d U = svd.matrixU();
    Eigen::Matrix3d V = svd.matrixV();
    // Eigen orders singular values from large to small, so column 2 belongs to the weakest
    // direction and turning it round costs the least fit. Determinants of 1 and -1 give -1, so V
    // is flipped and R ends with determinant +1.
    if (U.determinant() * V.determinant() < 0.0) {
        V.col(2) = -V.col(2);
    }
    const Eigen::Matrix3d R = V * U.transpose();
    M3d result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            result(r, c) = R(r, c);
        }
    }
    return result;
}

}  // namespace

ICPAlignment::ICPAlignment()
    : m_pJobManager(nullptr), m_pSourceMesh(nullptr), m_pTarget(nullptr), m_fTotalWeight(0.0), m_nSteps(0)
{
}

ICPAlignment::~ICPAlignment() {}

void ICPAlignment::SetSource(VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertexIDs,
                             ISpatialTargetQuery* pTarget)
{
    m_pSourceMesh = pMesh;
    m_pTarget = pTarget;
    m_vSourceVertices = vVertexIDs;
}

void ICPAlignment::SetSourceAllVertices(VFTriangleMesh* pMesh, ISpatialTargetQuery* pTarget)
{
    m_pSourceMesh = pMesh;
    m_pTarget = pTarget;
    m_vSourceVertices.clear();
    if (pMesh != nullptr) {
        MeshIndexUtil::GetAllVertices(*pMesh, m_vSourceVertices);
    }
}

void ICPAlignment::Initialize()
{
    const size_t n = m_vSourceVertices.size();
    m_vWeights.assign(n, 1.0);
    m_fTotalWeight = 0.0;
    for (double w : m_vWeights) {
        m_fTotalWeight += w;
    }
    m_vCurrentPoints.assign(n, V3d(0.0, 0.0, 0.0));
    for (size_t i = 0; i < n && m_pSourceMesh != nullptr; ++i) {
        m_pSourceMesh->GetVertex(m_vSourceVertices[i], m_vCurrentPoints[i]);
    }
    m_vInitialPoints = m_vCurrentPoints;
    m_vNearestPoints.assign(n, V3d(0.0, 0.0, 0.0));
    m_xAccumulated = XForm3d();
    m_nSteps = 0;
}

void ICPAlignment::DoStep(XForm3d& xStep)
{
    DebugOutput("BEGIN_STEP\n");
    const size_t n = m_vCurrentPoints.size();
    ParallelUtils::ProjectPointsToTarget(m_vCurrentPoints, m_pTarget, m_pJobManager, m_vNearestPoints);
    DebugOutput("FOUND_NEAREST\n");

    V3d cs(0.0, 0.0, 0.0), ct(0.0, 0.0, 0.0);
    if (m_fTotalWeight == 0.0) {
        // Without points the weights sum to zero and the divisions below would be 0/0. Both
        // centroids get the same value, so the translation ct - cs is still zero.
        cs = ct = V3d(DBL_MAX, DBL_MAX, DBL_MAX);
    } else {
        for (size_t i = 0; i < n; ++i) {
            cs += m_vWeights[i] * m_vCurrentPoints[i];
            ct += m_vWeights[i] * m_vNearestPoints[i];
        }
        cs /= m_fTotalWeight;
        ct /= m_fTotalWeight;
    }

    // In Wm4, true asks for the zero matrix, which the sums below start from.
    M3d H(true);
    m_stats.Reset();
    for (size_t i = 0; i < n; ++i) {
        const V3d a = m_vCurrentPoints[i] - cs;
        const V3d b = m_vNearestPoints[i] - ct;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                H(r, c) += m_vWeights[i] * a[r] * b[c];
            }
        }
        // Both points are relative to their centroids, so this is what remains once the shift is
        // removed but before this step's rotation.
        m_stats.Add((a - b).Length());
    }
    m_stats.Finish(n);
    DebugOutput("CONSTRUCTED_COVARIANCE\n");

    const M3d R = BestRotation(H);
    DebugOutput("SOLVED\n");

    xStep = XForm3d();
    xStep.SetCenter(cs);
    xStep.SetRotation(R);
    xStep.SetScale(V3d(1.0, 1.0, 1.0));
    xStep.SetTranslation(ct - cs);
    xStep.SetTranslateFirst(false);
}

void ICPAlignment::Accumulate(const XForm3d& xStep, int nStepIndex)
{
    // Taking the first step whole adopts its centroid as the centre, so that ca + ta is the moved
    // centroid about which the next step turns.
    if (nStepIndex == 0) {
        m_xAccumulated = xStep;
        return;
    }
    // The step acts on points the accumulated transform has already moved,
    // so it is applied after it: p -> Rs (Ra (p - ca) + ca + ta - cs) + cs + ts,
    // which keeps the centre ca with rotation Rs Ra and translation
    // Rs (ca + ta - cs) + cs + ts - ca. When the step turns about the moved
    // centroid (cs = ca + ta, as every step of DoStep does) the translation is
    // ta + ts.
    const M3d& Ra = m_xAccumulated.GetRotation();
    const V3d& ca = m_xAccumulated.GetCenter();
    const V3d& ta = m_xAccumulated.GetTranslation();
    const M3d& Rs = xStep.GetRotation();
    const V3d& cs = xStep.GetCenter();
    const V3d& ts = xStep.GetTranslation();
    m_xAccumulated.SetRotation(Rs * Ra);
    // The sum is complete before the old translation is overwritten. Without rotation, ca = 0, ta
    // = 1, cs = 1 and ts = 2 give 0 + 1 + 2 - 0 = 3.
    m_xAccumulated.SetTranslation(Rs * (ca + ta - cs) + cs + ts - ca);
}

void ICPAlignment::UpdatePoints()
{
    for (size_t i = 0; i < m_vInitialPoints.size(); ++i) {
        // Starting from the initial points each time keeps rounding errors from building up in the
        // points themselves.
        m_vCurrentPoints[i] = m_xAccumulated.TransformPoint(m_vInitialPoints[i]);
    }
}

void ICPAlignment::RunOneStep()
{
    XForm3d xStep;
    DoStep(xStep);
    Accumulate(xStep, m_nSteps);
    ++m_nSteps;
    UpdatePoints();
}

bool ICPAlignment::Solve(double fTolerance, unsigned nMaxSteps, ProgressMonitor* pProgress)
{
    // Runs even when nMaxSteps is 0 and supplies the first fPrev; the tolerance is first tested
    // after the second step.
    RunOneStep();
    double fPrev = m_stats.fMax;
    if (pProgress != nullptr) {
        pProgress->SetProgress(0, nMaxSteps, std::string("Solving..."));
    }
    unsigned nDone = 1;
    int nStall = 0;
    while (nDone < nMaxSteps && nStall < 5) {
        RunOneStep();
        ++nDone;
        if (fTolerance > m_stats.fMax) {
            return true;
        }
        // Compares with the step before, not the best so far: maxima of 5, 6 and 5.5 give a stall
        // count of 1, then 0. An equal maximum counts as a stall.
        nStall = fPrev > m_stats.fMax ? 0 : nStall + 1;
        fPrev = m_stats.fMax;
        if (pProgress != nullptr) {
            pProgress->SetTextArgs(nDone, nMaxSteps);
            pProgress->SetProgress(nDone + 1, nMaxSteps, std::string("Solving (step %1 of %2)..."));
            if (pProgress->IsCancelled()) {
                return false;
            }
        }
    }
    // Stalling or running out of steps also ends here, so true does not mean that the tolerance
    // was met.
    return true;
}

void ICPAlignment::RunSteps(unsigned nSteps)
{
    for (unsigned i = 0; i < nSteps; ++i) {
        RunOneStep();
    }
}

std::shared_ptr<MeshTransform> ICPAlignment::GetTransform() const
{
    auto pTransform = std::make_shared<MeshTransform>();
    pTransform->Set(m_xAccumulated);
    return pTransform;
}

}  // namespace xgm
