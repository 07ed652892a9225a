/*
 * Scores a fixed set of candidate up directions for a surface and keeps a short, well-separated
 * list of the best. ValidateOrientations does the work in one pass: it gathers directions, has
 * SupportDirectionMetric estimate support for them, normalises and weights the terms, then sorts
 * and selects. The setters only store a value and drop the list; ComputeOrientations searches
 * again when m_bValid is false and is what sets it. The strength axes are cached apart from the
 * list, so that a change of weight or overhang angle does not repeat the strength analysis.
 */
#include "Operators/OrientationOptimization.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Operators/SphereDirectionSampler.h"
#include "Operators/SupportDirectionMetric.h"
#include "base/ProgressMonitor.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "platform/LegacyRandom.h"

namespace xgm {

namespace {

// Fixed, so that the same surface and weights give the same candidates and the same list on every
// run.
const uint32_t kDirectionSeed = 66600049u;

void DebugPrint(const char* pFormat, ...)
{
    // Longer text is cut to 1023 characters plus the terminator by vsnprintf, so a long message
    // cannot overrun the buffer.
    char buffer[1024];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    DebugOutput(buffer);
}

// Limits f to fMin ... fMax; used for the parameters and for the strength factor.
float Clamp(float f, float fMin, float fMax)
{
    // NaN goes to the lower end rather than into the search.
    if (!(f >= fMin)) {
        return fMin;
    }
    return std::min(f, fMax);
}

// The axes of a temporary strength analysis of the surface. Without a weak
// section (a compact solid, or a cancelled run) the weakness tensor is
// isotropic and its axes are only the iteration's start vectors, which would
// tilt the object for nothing: the unanalysed axes (up first) are used then.
OrientationOptimization::StrengthAxes AnalyseStrength(const std::shared_ptr<GSurface>& pSurface, float fScale,
                                                      ProgressMonitor* pProgress)
{
    MeshStrengthAnalysis analysis;
    analysis.SetSurface(pSurface, fScale);
    analysis.ComputeStrength(pProgress);
    OrientationOptimization::StrengthAxes axes{Wm4::Vector3f::UNIT_Y, Wm4::Vector3f::UNIT_X, Wm4::Vector3f::UNIT_Z};
    if (!analysis.GetSections().empty()) {
        analysis.GetStrengthAxes(axes[0], axes[1], axes[2]);
    }
    return axes;
}

}  // namespace

// The initial axes equal the fallback in AnalyseStrength, so a search without a surface on a new
// object measures strength against +Y.
OrientationOptimization::OrientationOptimization()
    : m_StrengthAnalysis(AnalyseStrength),
      m_vStrengthAxes{Wm4::Vector3f::UNIT_Y, Wm4::Vector3f::UNIT_X, Wm4::Vector3f::UNIT_Z}
{
    ResetParameters();
}

OrientationOptimization::~OrientationOptimization() = default;

void OrientationOptimization::SetSurface(const std::shared_ptr<GSurface>& pSurface, float fSceneToWorldScale)
{
    m_pSurface = pSurface;
    m_fSceneToWorldScale = fSceneToWorldScale;
    // The cached axes belong to the old surface and scale, so they go together with the list.
    m_bStrengthComputed = false;
    Invalidate();
}

void OrientationOptimization::SetStrengthAnalysis(StrengthAnalysis analysis)
{
    // An empty function would throw when ComputeStrength calls it, so the default analysis takes
    // its place.
    m_StrengthAnalysis = analysis ? std::move(analysis) : StrengthAnalysis(AnalyseStrength);
    m_bStrengthComputed = false;
    Invalidate();
}

void OrientationOptimization::ResetParameters()
{
    m_nMaxOrientations = 8;
    m_fOverhangAngleDeg = 45.0f;
    m_fStrengthWeight = 0.0f;
    m_fSupportVolumeWeight = 1.0f;
    m_fSupportSurfaceAreaWeight = 0.0f;
}

void OrientationOptimization::SetOverhangAngleDeg(float fDegrees)
{
    m_fOverhangAngleDeg = Clamp(fDegrees, 0.0f, 90.0f);
    Invalidate();
}

void OrientationOptimization::SetStrengthWeight(float fWeight)
{
    m_fStrengthWeight = Clamp(fWeight, 0.0f, 10000.0f);
    Invalidate();
}

void OrientationOptimization::SetSupportVolumeWeight(float fWeight)
{
    m_fSupportVolumeWeight = Clamp(fWeight, 0.0f, 10000.0f);
    Invalidate();
}

void OrientationOptimization::SetSupportSurfaceAreaWeight(float fWeight)
{
    m_fSupportSurfaceAreaWeight = Clamp(fWeight, 0.0f, 10000.0f);
    Invalidate();
}

const std::vector<PrintOrientation>& OrientationOptimization::GetOrientations(bool bCompute)
{
    if (bCompute && !m_bValid) {
        // Runs without a monitor and does not set m_bValid: until ComputeOrientations has
        // succeeded, each call with bCompute searches again.
        ValidateOrientations(m_pJobManager.get(), nullptr);
    }
    return m_vOrientations;
}

bool OrientationOptimization::ComputeOrientations(ProgressMonitor* pProgress)
{
    if (m_bValid) {
        return true;
    }
    // The virtual search may stop half way; the list is emptied then, so that a caller never sees
    // orientations from a cancelled run.
    if (!ValidateOrientations(m_pJobManager.get(), pProgress)) {
        m_vOrientations.clear();
        return false;
    }
    m_bValid = true;
    return true;
}

void OrientationOptimization::Invalidate()
{
    m_bValid = false;
    m_vOrientations.clear();
}

std::vector<Wm4::Vector3f> OrientationOptimization::MakeCandidateDirections()
{
    // The generator is local and seeded anew, so each call returns the same directions in the same
    // order.
    LegacyRandom random(kDirectionSeed);
    std::vector<Wm4::Vector3f> vDirections;
    SampleSphereDirections(1.0f, 0.05f, 200, vDirections, random);
    for (Wm4::Vector3f& d : vDirections) {
        d.Normalize();
    }
    // The axes are added after the samples without a test for duplicates; a repeated direction
    // lies at distance 0 from its twin, so the selection keeps at most one of them.
    vDirections.push_back(Wm4::Vector3f::UNIT_X);
    vDirections.push_back(-Wm4::Vector3f::UNIT_X);
    vDirections.push_back(Wm4::Vector3f::UNIT_Y);
    vDirections.push_back(-Wm4::Vector3f::UNIT_Y);
    vDirections.push_back(Wm4::Vector3f::UNIT_Z);
    vDirections.push_back(-Wm4::Vector3f::UNIT_Z);
    return vDirections;
}

bool OrientationOptimization::IsBetter(const PrintOrientation& a, const PrintOrientation& b)
{
    if (a.fMetric != b.fMetric) {
        return a.fMetric > b.fMetric;
    }
    // Equal metrics are common, for example when several directions need no support. Comparing the
    // bytes gives a fixed order that does not depend on the candidates' positions; it is not a
    // numeric order of the coordinates.
    unsigned char ba[3 * sizeof(float)];
    unsigned char bb[3 * sizeof(float)];
    std::memcpy(ba, static_cast<const float*>(a.vUp), sizeof(ba));
    std::memcpy(bb, static_cast<const float*>(b.vUp), sizeof(bb));
    return std::memcmp(ba, bb, sizeof(ba)) < 0;
}

// Fills m_vStrengthAxes at most once per surface. Without a surface the axes stay as they are and
// count as computed. A cancelled run is counted in m_nStrengthComputeCount but leaves
// m_bStrengthComputed false.
void OrientationOptimization::ComputeStrength(ProgressMonitor* pProgress)
{
    if (m_bStrengthComputed) {
        return;
    }
    if (m_pSurface != nullptr) {
        m_vStrengthAxes = m_StrengthAnalysis(m_pSurface, m_fSceneToWorldScale, pProgress);
        ++m_nStrengthComputeCount;
        if (pProgress != nullptr && pProgress->IsCancelled()) {
            // The search stops at its next check; the next search analyses again.
            return;
        }
    }
    m_bStrengthComputed = true;
}

bool OrientationOptimization::ValidateOrientations(IParallelJobManager* pJobs, ProgressMonitor* pProgress)
{
    // Candidates: sphere samples from the fixed seed, the axes, and with a
    // strength weight the strength axis both ways.
    std::vector<Wm4::Vector3f> vDirections = MakeCandidateDirections();
    // The axis has to be known before the candidate list is complete, so the analysis runs first
    // here. With weight 0 it is put off until after the support estimate.
    if (m_fStrengthWeight > 0.0f) {
        ComputeStrength(pProgress);
        vDirections.push_back(m_vStrengthAxes[0]);
        vDirections.push_back(-m_vStrengthAxes[0]);
    }
    const unsigned N = static_cast<unsigned>(vDirections.size());
    if (pProgress != nullptr) {
        pProgress->SetProgress(0, N, std::string("Analyzing..."));
    }

    // Support estimate; 0.1 world units above the base plane count as resting on it.
    std::vector<float> vVolume(N, 0.0f);
    // Both arrays run parallel to vDirections. Without a mesh they stay zero, so the support terms
    // are the same for every candidate and only strength can tell them apart.
    std::vector<float> vArea(N, 0.0f);
    const VFTriangleMesh* pMesh = m_pSurface != nullptr ? m_pSurface->GetMesh() : nullptr;
    if (pMesh != nullptr) {
        SupportDirectionMetric metric(*pMesh);
        metric.SetOverhangAngleDeg(m_fOverhangAngleDeg);
        // The height is given in world units and the metric works in scene units: with a scale of
        // 10, 0.1 world units become 0.01. A scale of zero or less counts as 1 to keep the
        // division valid.
        const float fScale = m_fSceneToWorldScale > 0.0f ? m_fSceneToWorldScale : 1.0f;
        metric.SetMinHeight(0.1f / fScale);
        if (!metric.Compute(vDirections, vVolume, vArea, pJobs, pProgress)) {
            m_vCandidates.clear();
            return false;
        }
    }

    // Returns at once if the call above already finished. If the flag is still false with a
    // surface present, the analysis was cancelled and the axes must not be used for scoring.
    ComputeStrength(pProgress);
    if (!m_bStrengthComputed && m_pSurface != nullptr) {
        m_vCandidates.clear();
        return false;
    }
    const Wm4::Vector3f& vAxis = m_vStrengthAxes[0];

    m_vCandidates.assign(N, PrintOrientation());
    float fMaxVolume = 0.0f;
    float fMaxArea = 0.0f;
    for (unsigned i = 0; i < N; ++i) {
        PrintOrientation& o = m_vCandidates[i];
        o.vUp = vDirections[i];
        o.fSupportVolume = vVolume[i];
        o.fSupportArea = vArea[i];
        // The absolute value makes an axis and its opposite equally strong. Rounding can lift the
        // product of two unit vectors slightly above 1, hence the clamp.
        o.fStrength = Clamp(std::fabs(o.vUp.Dot(vAxis)), 0.0f, 1.0f);
        fMaxVolume = std::max(fMaxVolume, o.fSupportVolume);
        fMaxArea = std::max(fMaxArea, o.fSupportArea);
    }
    // A maximum of zero means that no candidate needs support; dividing by 1 then leaves the
    // factors at 0 instead of NaN.
    if (fMaxVolume == 0.0f) {
        fMaxVolume = 1.0f;
    }
    if (fMaxArea == 0.0f) {
        fMaxArea = 1.0f;
    }
    float fMinMetric = FLT_MAX;
    float fMaxMetric = 0.0f;
    for (PrintOrientation& o : m_vCandidates) {
        o.fSupportVolume /= fMaxVolume;
        o.fSupportArea /= fMaxArea;
        // Less support and more strength raise the score. With the default weights only the volume
        // counts: volumes 2 and 8 with maximum 8 become 0.25 and 1, which gives metrics of 0.75
        // and 0.
        o.fMetric = (1.0f - o.fSupportArea) * m_fSupportSurfaceAreaWeight +
                    (1.0f - o.fSupportVolume) * m_fSupportVolumeWeight + o.fStrength * m_fStrengthWeight;
        fMinMetric = std::min(fMinMetric, o.fMetric);
        fMaxMetric = std::max(fMaxMetric, o.fMetric);
    }

    // Selection among the best fifth: each at least 60 degrees (distance 1)
    // from every better one kept.
    std::vector<PrintOrientation> vSorted = m_vCandidates;
    // Sorts a copy, since m_vCandidates keeps the drawing order that GetCandidates promises.
    std::stable_sort(vSorted.begin(), vSorted.end(), IsBetter);
    const unsigned nMax = static_cast<unsigned>(std::max(0, m_nMaxOrientations));
    // With a limit of 8, 1000 candidates give 200 to examine. The list may therefore end up
    // shorter than the limit when the best fifth is clustered around a few directions.
    const unsigned nExamine = N < nMax ? N : N / 5;
    m_vOrientations.clear();
    for (unsigned i = 0; i < nExamine && m_vOrientations.size() < nMax; ++i) {
        bool bFar = true;
        for (const PrintOrientation& chosen : m_vOrientations) {
            if ((chosen.vUp - vSorted[i].vUp).Length() < 1.0f) {
                bFar = false;
                break;
            }
        }
        if (bFar) {
            m_vOrientations.push_back(vSorted[i]);
        }
    }
    // The first candidate examined has nothing to be too close to, so the list is empty only when
    // none was examined. The caller still gets one orientation, the object as it stands.
    if (m_vOrientations.empty()) {
        PrintOrientation o;
        o.vUp = Wm4::Vector3f::UNIT_Y;
        o.fMetric = 1.0f;
        m_vOrientations.push_back(o);
    }

    DebugPrint("[OrientationOptimization::ValidateOrientations] (had %d samples)\n", static_cast<int>(N));
    DebugPrint("   metric min %5.3f max %5.3f\n", fMinMetric, fMaxMetric);
    for (size_t i = 0; i < m_vOrientations.size(); ++i) {
        const PrintOrientation& o = m_vOrientations[i];
        DebugPrint("   Orientation %2d  metric %5.3f  (%1.4f, %1.4f, %1.4f)\n", static_cast<int>(i), o.fMetric,
                   o.vUp[0], o.vUp[1], o.vUp[2]);
        DebugPrint("      factors: support_area %5.3f   support_vol %5.3f   strength %5.3f\n", o.fSupportArea,
                   o.fSupportVolume, o.fStrength);
    }
    return true;
}

}  // namespace xgm
