// The overhang tool's search for the orientation that needs the least
// support, and the turn onto a direction.

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "AnalysisTools/OverhangTool.h"
#include "Operators/OrientationOptimization.h"
#include "Operators/OverhangTracker.h"
#include "Operators/SupportDirectionMetric.h"
#include "SceneGraph/MeshSO.h"
#include "base/ProgressMonitor.h"
#include "geometry/VectorUtil.h"
#include "geometry/XForm3.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "Core/ToolManager.h"

namespace fc {

namespace {

// Formats into a fixed stack buffer. vsnprintf never writes past the size it is given and ends the
// text with a zero, so a message longer than 1023 characters is cut.
void DebugPrint(const char* pFormat, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    xgm::DebugOutput(buffer);
}

// Compares raw float bytes, not values, so the order has no geometric meaning: on a little-endian
// machine 2.0 can sort before 1.0. It serves SelectOptimalDirections as a repeatable tie-break,
// independent of where a direction stood in the candidate list.
bool BytesBelow(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 3 * sizeof(float)) < 0;
}

}  // namespace

// A cancelled search leaves m_bDirectionsComputed false, so the second step then returns without
// touching the mesh.
void OverhangTool::OptimizeOrientation(xgm::ProgressMonitor* pMonitor)
{
    SearchOrientations(pMonitor);
    ApplyBestOrientation();
}

void OverhangTool::SearchOrientations(xgm::ProgressMonitor* pMonitor)
{
    if (pMonitor != nullptr) {
        pMonitor->SetProgress(0, 1, std::string("Sampling Directions..."));
    }
    FindOptimalOrientations(pMonitor);
}

bool OverhangTool::ApplyBestOrientation()
{
    // Both tests are needed: a completed search over no candidates sets the flag but leaves the
    // list empty, and front() on an empty vector is undefined.
    if (!m_bDirectionsComputed || m_vOptimalDirections.empty()) {
        return false;
    }
    // Selection runs from the lowest metric upward, so the front entry is the best one.
    // ApplyOrientation has early returns of its own, so true means that a direction was handed
    // over.
    ApplyOrientation(m_vOptimalDirections.front());
    return true;
}

void OverhangTool::FindOptimalOrientations(xgm::ProgressMonitor* pMonitor)
{
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    // A finished search is kept: while the flag stays set, further calls return here without
    // sampling again.
    if (m_bDirectionsComputed || pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    const std::vector<Wm4::Vector3f> vDirections = xgm::OrientationOptimization::MakeCandidateDirections();
    if (pMonitor != nullptr) {
        pMonitor->SetProgress(0, static_cast<unsigned>(vDirections.size()), std::string("Analyzing..."));
    }
    xgm::SupportDirectionMetric metric(*pTarget->GetSurface()->GetMesh());
    metric.SetOverhangAngleDeg(m_fOverhangAngleTolerance);
    // Both measures are computed, but only the volume ranks the directions below.
    std::vector<float> vVolume, vArea;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    xgm::IParallelJobManager* pJobs = pManager != nullptr ? pManager->GetJobManager().get() : nullptr;
    if (!metric.Compute(vDirections, vVolume, vArea, pJobs, pMonitor)) {
        // Cancelled: nothing is kept, the next call searches again.
        return;
    }
    // On an empty range minmax_element returns end iterators, which must not be dereferenced.
    if (!vVolume.empty()) {
        const auto range = std::minmax_element(vVolume.begin(), vVolume.end());
        DebugPrint("min %f max %f\n", *range.first, *range.second);
    }
    // SelectOptimalDirections appends and counts what is already in the lists, so old results have
    // to go first.
    m_vOptimalDirections.clear();
    m_vOptimalMetrics.clear();
    // Between unit vectors a distance of 1.0 is an angle of 60 degrees, so the kept directions
    // differ clearly instead of crowding around one minimum.
    SelectOptimalDirections(vDirections, vVolume, m_vOptimalDirections, m_vOptimalMetrics, 1.0f, 8);
    for (size_t i = 0; i < m_vOptimalDirections.size(); ++i) {
        m_vOptimalDirections[i].Normalize();
        DebugPrint("Optimal %d of %d - metric %f\n", static_cast<int>(i), static_cast<int>(m_vOptimalDirections.size()),
                   m_vOptimalMetrics[i]);
    }
    m_bDirectionsComputed = true;
}

// Greedy choice: candidates are taken from the lowest metric upward, and each is kept only if it
// lies at least fSeparation from those already chosen. vChosen and vChosenMetrics grow together,
// so equal indices belong together.
void OverhangTool::SelectOptimalDirections(const std::vector<Wm4::Vector3f>& vDirections,
                                           const std::vector<float>& vMetrics, std::vector<Wm4::Vector3f>& vChosen,
                                           std::vector<float>& vChosenMetrics, float fSeparation, int nMinCount)
{
    const size_t n = std::min(vDirections.size(), vMetrics.size());
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (vMetrics[a] != vMetrics[b]) {
            return vMetrics[a] < vMetrics[b];
        }
        return BytesBelow(vDirections[a], vDirections[b]);
    });
    const float fSeparationSquared = fSeparation * fSeparation;
    const size_t nTenth = n / 10;
    // The best tenth is examined in full, even once nMinCount is reached; later ranks are tried
    // only while too few are chosen. With n = 200 and nMinCount = 8, ranks 0 to 19 are looked at
    // in any case, rank 20 onward only below 8 choices. With n = 5 the tenth is 0 and the count
    // alone decides. Fewer than nMinCount can result when the candidates lie too close together.
    for (size_t k = 0; k < n && (k < nTenth || static_cast<int>(vChosen.size()) < nMinCount); ++k) {
        const Wm4::Vector3f& d = vDirections[order[k]];
        bool bFar = true;
        for (const Wm4::Vector3f& c : vChosen) {
            if ((c - d).SquaredLength() < fSeparationSquared) {
                bFar = false;
                break;
            }
        }
        if (bFar) {
            vChosen.push_back(d);
            vChosenMetrics.push_back(vMetrics[order[k]]);
        }
    }
}

void OverhangTool::ApplyOrientation(const Wm4::Vector3f& vDirection)
{
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr || IsGenerating()) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    // Without vertices fLowest would stay at DBL_MAX and give a meaningless shift.
    if (mesh.GetVertexCount() == 0) {
        return;
    }
    // Copied before anything changes: called from ApplyBestOrientation, vDirection refers to the
    // front of m_vOptimalDirections, which the loop at the end overwrites.
    Wm4::Vector3d d(vDirection[0], vDirection[1], vDirection[2]);
    // Normalize returns the length before scaling; a direction of almost no length defines no
    // rotation.
    if (d.Normalize() < 1e-12) {
        return;
    }
    // R turns d onto +Y: the direction the search took as up becomes up.
    Wm4::Matrix3d R;
    xgm::ComputeAlignRotation(d, Wm4::Vector3d(0.0, 1.0, 0.0), R);

    // About the centre of the bounds, so the object keeps its place over the
    // bed; then its lowest corner goes onto the base plane.
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const Wm4::Vector3d c(0.5 * (static_cast<double>(box.Min[0]) + box.Max[0]),
                          0.5 * (static_cast<double>(box.Min[1]) + box.Max[1]),
                          0.5 * (static_cast<double>(box.Min[2]) + box.Max[2]));
    double fLowest = DBL_MAX;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3d p;
        mesh.GetVertex(*it, p);
        // Measured on the turned vertices, since the corners of a turned box can lie lower than
        // the mesh itself. With c[1] = 10 and a lowest turned offset of -4, fLowest is 6; a base
        // at 0 then gives a shift of -6.
        fLowest = std::min(fLowest, (R * (p - c))[1] + c[1]);
    }
    const double fBase = static_cast<double>(m_pTracker->GetBaseFrame().GetOrigin()[1]);
    const xgm::XForm3d xform(Wm4::Vector3d(0.0, fBase - fLowest, 0.0), 1.0, R, c);
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Set(xform);

    Wm4::Matrix3f Rf;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            Rf(r, k) = static_cast<float>(R(r, k));
        }
    }
    // Taken before the mesh is transformed and written back afterwards, so the final frame is the
    // old one turned by Rf.
    xgm::Frame3f frame = pTarget->GetFrame();
    frame.Rotate(Rf, true);
    pTarget->ApplyTransform(pTransform);
    pTarget->SetFrame(frame, true);

    // The kept directions stay those of the object, now turned.
    for (Wm4::Vector3f& v : m_vOptimalDirections) {
        v = Rf * v;
    }
    // The overhang analysis and the tracker's state belong to the old pose. m_bDirectionsComputed
    // stays set, because the turned directions still fit the mesh.
    m_bAnalysisCurrent = false;
    m_pTracker->Reset();
    PushInteractionGuard();
}

}  // namespace fc
