/*
 * Hair is built here in stages, each behind a flag and rebuilt only when needed: guides are
 * sampled, their helices shaped, fill hairs tied to nearby guides, and fill points blended from
 * the guides' current curves. Setters store a value under the lock and clear the flags of the
 * stages that depend on it. Drawing and meshing then run the stale stages in that order, since
 * fill hairs store indices into the guide list. Simulation steps the guides' rods and marks only
 * the fill points stale. SetSurface must precede Initialize, which takes the spacing and length
 * from the surface; until the spacing is positive, sampling yields nothing.
 */
#include "Operators/HairPatch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <thread>

#include "Operators/HairCurve.h"
#include "base/IExectionController.h"
#include "base/ProgressMonitor.h"
#include "curve/DiscreteRod.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshPointSampler.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

// Candidates rejected in a row before a sampling pass stops.
constexpr unsigned kMaxFailures = 50;
// Simulation threads of one request, and the guide count from which they are used.
constexpr int kThreads = 6;
constexpr size_t kThreadedGuides = 12;

float Clamp(float f, float fMin, float fMax) { return std::min(std::max(f, fMin), fMax); }

// Sides of a drawn tube.
constexpr int kDrawnSides = 8;

}  // namespace

// Holds the controller's lock for a scope (nothing without a controller).
class HairPatch::Lock
{
public:
    // Takes the shared pointer by reference, so const getters can lock as well.
    explicit Lock(const std::shared_ptr<IExectionController>& p) : m_p(p.get())
    {
        if (m_p != nullptr) {
            m_p->LockContext();
        }
    }
    ~Lock()
    {
        if (m_p != nullptr) {
            m_p->UnlockContext();
        }
    }
    // A copy would unlock the same controller a second time.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    // Not owning: the patch sets its shared pointer only at construction, so the controller
    // outlives every scope inside the patch.
    IExectionController* m_p;
};

// Both generators start from the fixed seed 1. The base spacing of 0 makes SampleRegion return no
// samples, so no guides are sampled before Initialize has run.
HairPatch::HairPatch(std::shared_ptr<IExectionController> pController)
    : m_pController(std::move(pController)),
      m_SurfaceBounds(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      m_bSimulating(false),
      m_fBaseSpacing(0.0f),
      m_fDensity(0.5f),
      m_nCurvePoints(25),
      m_fLength(0.0f),
      m_fCurlPitch(1.0f),
      m_fCurlRadius(0.0f),
      m_fHairStiffness(0.1f),
      m_fTipStiffness(0.1f),
      m_vGravity(0.0f, -0.001f, 0.0f),
      m_vImpulse(V3f::ZERO),
      m_fImpulseDamping(0.95f),
      m_bGuidesGenerated(false),
      m_bGuideCurvesValid(false),
      m_nFillHairDensity(0),
      m_bFillAssigned(false),
      m_bFillCurvesValid(false),
      m_Random(1),
      m_ShadeRandom(1)
{
}

HairPatch::~HairPatch() = default;

void HairPatch::SetSurface(std::shared_ptr<GSurface> pSurface)
{
    Lock lock(m_pController);
    m_pSurface = std::move(pSurface);
    // Without a mesh the previous bounds stay in place; Initialize does not read them in that
    // case.
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        m_pSurface->GetMesh()->GetBounds(m_SurfaceBounds);
    }
    ResetGenerated();
}

// The ids are stored as given and the result is true whatever they are. SampleRegion drops those
// that are no triangles of the mesh.
bool HairPatch::SetROI(const std::set<int>& triangles)
{
    Lock lock(m_pController);
    m_ROITriangles = triangles;
    ResetGenerated();
    return true;
}

void HairPatch::Initialize()
{
    Lock lock(m_pController);
    double dArea = 0.0;
    const VFTriangleMesh* pMesh = m_pSurface != nullptr ? m_pSurface->GetMesh() : nullptr;
    if (pMesh != nullptr) {
        for (auto it = pMesh->TrianglesBegin(); it != pMesh->TrianglesEnd(); ++it) {
            V3f v[3];
            pMesh->GetTriVertices(*it, v);
            // Half the cross product's length is the triangle's area. The sum is kept in double so
            // that small triangles still count against a large running total.
            dArea += 0.5 * static_cast<double>((v[1] - v[0]).Cross(v[2] - v[0]).Length());
        }
    }
    // The radius of a disc covering a thousandth of the surface. An area of 3141.6 gives
    // sqrt(3.1416 / pi) = 1. The whole surface counts, not just the region, so choosing another
    // region does not change the spacing.
    m_fBaseSpacing = static_cast<float>(std::sqrt(dArea / 1000.0 / M_PI));
    m_fDensity = 0.5f;
    ResetGenerated();
    float fDiagonal = 0.0f;
    if (pMesh != nullptr && pMesh->GetVertexCount() > 0) {
        const V3f vMin(m_SurfaceBounds.Min[0], m_SurfaceBounds.Min[1], m_SurfaceBounds.Min[2]);
        const V3f vMax(m_SurfaceBounds.Max[0], m_SurfaceBounds.Max[1], m_SurfaceBounds.Max[2]);
        fDiagonal = (vMax - vMin).Length();
    }
    // A tenth of the box diagonal: a box of 3 x 4 x 12 has the diagonal 13 and gives hairs of
    // length 1.3. Without vertices the length is 0.
    m_fLength = Clamp(0.1f * fDiagonal, 0.0f, FLT_MAX);
    for (HairGuide& guide : m_vGuides) {
        guide.fLength = m_fLength;
    }
    m_fCurlPitch = 1.0f;
    m_fCurlRadius = 0.0f;
    m_fHairStiffness = 0.1f;
    m_fTipStiffness = 0.1f;
    m_vGravity = V3f(0.0f, -0.001f, 0.0f);
    m_vImpulse = V3f::ZERO;
    m_fImpulseDamping = 0.95f;
    m_nCurvePoints = 25;
    m_nFillHairDensity = 0;
}

// A higher density means a smaller spacing: density 0 gives 1.9 times the base, 0.5 gives 0.05 +
// 0.95 = 1 times, and 1 gives 0.1 times. It never reaches zero for a positive base. The lock is
// not taken here, because callers such as GenerateGuides already hold it.
float HairPatch::GetGuideSpacing() const
{
    return m_fBaseSpacing * (0.1f * m_fDensity + 1.9f * (1.0f - m_fDensity));
}

void HairPatch::SetDensity(float fDensity)
{
    Lock lock(m_pController);
    m_fDensity = Clamp(fDensity, 0.0f, 1.0f);
    ResetGenerated();
}

void HairPatch::SetCurvePoints(int nPoints)
{
    Lock lock(m_pController);
    // The value is the number of helix segments, so a guide gets one point more than this. The
    // minimum of 2 leaves a fill hair, which gets exactly this many points, at least one segment.
    m_nCurvePoints = std::min(std::max(nPoints, MinCurvePoints), MaxCurvePoints);
    ResetGenerated();
}

// Unlike the curl setters this has no early return for an unchanged value: brushed guides may
// differ from m_fLength, and setting the same length again still has to overwrite them.
void HairPatch::SetLength(float fLength)
{
    Lock lock(m_pController);
    m_fLength = Clamp(fLength, 0.0f, FLT_MAX);
    for (HairGuide& guide : m_vGuides) {
        guide.fLength = m_fLength;
    }
    Invalidate();
}

void HairPatch::SetCurlPitch(float fPitch)
{
    Lock lock(m_pController);
    const float f = Clamp(fPitch, 0.0f, FLT_MAX);
    // Compared after clamping, so -1 on a pitch of 0 is no change either. Without the return,
    // Invalidate would drop the planted guides for nothing when no simulation runs.
    if (f == m_fCurlPitch) {
        return;
    }
    m_fCurlPitch = f;
    // Matters while simulating, when the guides are kept: UpdateGuideCurves finds the changed ones
    // by comparing these values with the built ones.
    for (HairGuide& guide : m_vGuides) {
        guide.fCurlPitch = f;
    }
    Invalidate();
}

void HairPatch::SetCurlRadius(float fRadius)
{
    Lock lock(m_pController);
    const float f = Clamp(fRadius, 0.0f, FLT_MAX);
    if (f == m_fCurlRadius) {
        return;
    }
    m_fCurlRadius = f;
    for (HairGuide& guide : m_vGuides) {
        guide.fCurlRadius = f;
    }
    Invalidate();
}

void HairPatch::SetHairStiffness(float fStiffness)
{
    Lock lock(m_pController);
    // No flag to clear: Simulate passes both stiffnesses and the gravity to the rods anew at each
    // request.
    m_fHairStiffness = fStiffness;
}

void HairPatch::SetTipStiffness(float fStiffness)
{
    Lock lock(m_pController);
    m_fTipStiffness = fStiffness;
}

void HairPatch::SetGravity(const V3f& vGravity)
{
    Lock lock(m_pController);
    m_vGravity = vGravity;
}

void HairPatch::SetImpulse(const V3f& vImpulse)
{
    Lock lock(m_pController);
    m_vImpulse = vImpulse;
}

V3f HairPatch::GetImpulse() const
{
    // Simulate changes the impulse on its own thread, so an unlocked read could mix components of
    // two values.
    Lock lock(m_pController);
    return m_vImpulse;
}

void HairPatch::SetImpulseDamping(float fDamping)
{
    Lock lock(m_pController);
    m_fImpulseDamping = fDamping;
}

// Guides are untouched; only the fill is dropped and sampled again at the next use. Zero or a
// negative density means no fill hairs.
void HairPatch::SetFillHairDensity(int nDensity)
{
    Lock lock(m_pController);
    m_nFillHairDensity = nDensity;
    m_vFillHairs.clear();
    m_bFillAssigned = false;
    m_bFillCurvesValid = false;
}

// Starts no thread and steps nothing. The flag decides whether a length or curl change keeps the
// guides (Invalidate) and whether a new helix becomes a rest shape or the current curve
// (UpdateGuideCurves).
void HairPatch::StartSimulation()
{
    Lock lock(m_pController);
    m_bSimulating = true;
}

void HairPatch::StopSimulation()
{
    Lock lock(m_pController);
    m_bSimulating = false;
}

// ---- guides ------------------------------------------------------------------------------------

void HairPatch::AddGuideAt(const V3f& vPoint, int tID)
{
    Lock lock(m_pController);
    // The guides must have been generated before: while m_bGuidesGenerated is false, the next
    // GenerateGuides clears the list, this guide included. A point on an invalid triangle adds
    // nothing.
    AddGuide(vPoint, tID);
    // The new guide brings no fill hairs with it until they are assigned again.
    m_vFillHairs.clear();
    m_bFillAssigned = false;
    m_bFillCurvesValid = false;
}

void HairPatch::ScaleLengthsInBrush(const V3f& vCentre, float fRadius, float fFactor)
{
    Lock lock(m_pController);
    const float f = Clamp(fFactor, 0.01f, 100.0f);
    const float fRadius2 = fRadius * fRadius;
    bool bChanged = false;
    for (HairGuide& guide : m_vGuides) {
        // Measured from the first point of the current curve, so the brush hits hairs where they
        // are now, not where they were planted.
        const PolyLine3<float>& curve = guide.pCurve->GetCurrentCurve();
        if (curve.IsEmpty()) {
            continue;
        }
        const float g = (curve.GetVertex(0) - vCentre).SquaredLength();
        // Strictly less: with a radius of 0 no guide passes, which also keeps the division below
        // from dividing by zero.
        if (g < fRadius2) {
            // The weight falls with the squared distance, from 1 at the centre to 0 at the rim.
            // With radius 2, a root at distance 1 gets w = 1 - 1/4 = 0.75, and a factor of 2
            // scales its length by 0.25 + 0.75 * 2 = 1.75.
            const float w = 1.0f - g / fRadius2;
            guide.fLength *= 1.0f - w + w * f;
            bChanged = true;
        }
    }
    if (bChanged) {
        // In both regimes the guides stay: only their helices are rebuilt.
        m_bGuideCurvesValid = false;
        // The assignment stays valid: fill weights depend on root distances, not on lengths.
        m_bFillCurvesValid = false;
    }
}

void HairPatch::UpdateRootPositions(const XForm3d* pTransform)
{
    Lock lock(m_pController);
    const VFTriangleMesh* pMesh = m_pSurface != nullptr ? m_pSurface->GetMesh() : nullptr;
    if (pMesh == nullptr) {
        return;
    }
    for (HairGuide& guide : m_vGuides) {
        // A triangle that is gone from the mesh leaves its guide at the last root it had.
        if (guide.nTriangle < 0 || !pMesh->IsTriangle(static_cast<unsigned>(guide.nTriangle))) {
            continue;
        }
        V3f c = pMesh->GetTriCentroid(static_cast<unsigned>(guide.nTriangle));
        if (pTransform != nullptr) {
            const Wm4::Vector3d p = pTransform->TransformPoint(Wm4::Vector3d(c[0], c[1], c[2]));
            c = V3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        }
        // Only the curve's root moves. RootFrame keeps the planted position, from which helices
        // are rebuilt and fill weights measured.
        guide.pCurve->SetRoot(c);
    }
}

void HairPatch::Simulate(int nSteps, const std::shared_ptr<GSurface>& pCollider)
{
    Lock lock(m_pController);
    // Decays once per request, whatever nSteps is, and before the rods get it. At 0.95 about half
    // of an impulse is left after 14 requests.
    m_vImpulse *= m_fImpulseDamping;
    // Stiffness 0.1 gives 5 + 5 = 10 iterations, and a stiffness of 0 still gives 5. Below, a tip
    // stiffness of 0.1 gives the clamp level 2.
    const int nIterations = static_cast<int>(m_fHairStiffness * 50.0f) + 5;
    const int nClampLevel = static_cast<int>(m_fTipStiffness * 20.0f);
    // All rods are set up here, before a thread starts, so the workers read shared values but do
    // not write them.
    for (HairGuide& guide : m_vGuides) {
        const std::shared_ptr<DiscreteRod> pRod = guide.pCurve->GetRod();
        if (pRod == nullptr) {
            continue;
        }
        pRod->m_nIterations = nIterations;
        pRod->m_vGravity = m_vGravity;
        pRod->SetClampLevel(nClampLevel);
        pRod->m_vAcceleration = m_vImpulse;
    }
    const std::vector<std::pair<size_t, size_t>> vRanges = SimulationRanges(m_vGuides.size());
    if (vRanges.empty()) {
        SimulateRange(0, m_vGuides.size(), nSteps, pCollider);
    } else {
        // A surface whose octree is not built yet would have it built by the
        // first collision query of every thread at once: it is built here.
        if (pCollider != nullptr && pCollider->GetOctree().IsEmpty()) {
            pCollider->GetOctree().Rebuild();
        }
        std::vector<std::thread> vThreads;
        vThreads.reserve(vRanges.size());
        // The workers take no lock of their own: this call holds it for them until they are
        // joined. They need none among themselves, as the ranges do not overlap and each guide is
        // stepped by one thread.
        for (const auto& range : vRanges) {
            // The range is copied into the closure. The collider can go by reference, because
            // every thread is joined before this call returns.
            vThreads.emplace_back([this, range, nSteps, &pCollider] {
                SimulateRange(range.first, range.second, nSteps, pCollider);
            });
        }
        for (std::thread& thread : vThreads) {
            thread.join();
        }
    }
    // The guides' curves are up to date; the fill follows at the next drawing.
    m_bFillCurvesValid = false;
}

std::vector<std::pair<size_t, size_t>> HairPatch::SimulationRanges(size_t nGuides)
{
    std::vector<std::pair<size_t, size_t>> vRanges;
    if (nGuides < kThreadedGuides) {
        return vRanges;
    }
    // The + 1 makes six chunks cover any remainder, and the clamping below cuts off the excess. 12
    // guides give chunks of 3: [0,3), [3,6), [6,9), [9,12) and twice [12,12). 13 guides give the
    // same four, then [12,13) and [13,13).
    const size_t nChunk = nGuides / kThreads + 1;
    for (size_t k = 0; k < static_cast<size_t>(kThreads); ++k) {
        vRanges.emplace_back(std::min(k * nChunk, nGuides), std::min((k + 1) * nChunk, nGuides));
    }
    return vRanges;
}

void HairPatch::SimulateRange(size_t nBegin, size_t nEnd, int nSteps, const std::shared_ptr<GSurface>& pCollider)
{
    for (size_t i = nBegin; i < nEnd; ++i) {
        m_vGuides[i].pCurve->Simulate(nSteps, pCollider);
    }
}

int HairPatch::EnsureGuides()
{
    Lock lock(m_pController);
    EnsureGuideCurvesLocked();
    return static_cast<int>(m_vGuides.size());
}

// Counts the records as they stand. After a reset these are still the old guides until the next
// generation; EnsureGuides returns the current number.
int HairPatch::GetGuideCount() const
{
    Lock lock(m_pController);
    return static_cast<int>(m_vGuides.size());
}

// Fill hairs are made on demand, so this is 0 after a reset until curves are copied with their
// fill or meshed.
int HairPatch::GetFillHairCount() const
{
    Lock lock(m_pController);
    return static_cast<int>(m_vFillHairs.size());
}

std::vector<HairPatch::HairGuide> HairPatch::GetGuides() const
{
    Lock lock(m_pController);
    return m_vGuides;
}

// The caller holds the lock. While simulating, the fill assignment is kept too, since neither
// roots nor weights change.
void HairPatch::Invalidate()
{
    if (m_bSimulating) {
        m_bGuideCurvesValid = false;
        m_bFillCurvesValid = false;
    } else {
        ResetGenerated();
    }
}

// The caller holds the lock. The guide records stay until GenerateGuides replaces them, so
// Simulate still steps the old ones meanwhile. The fill hairs go at once, because their indices
// would point into a different list after regeneration.
void HairPatch::ResetGenerated()
{
    m_bGuidesGenerated = false;
    m_bGuideCurvesValid = false;
    m_vFillHairs.clear();
    m_bFillAssigned = false;
    m_bFillCurvesValid = false;
}

void HairPatch::EnsureGuideCurvesLocked()
{
    if (m_bGuideCurvesValid) {
        return;
    }
    // Generation comes first. Fresh guides are planted with equal current and built values, so the
    // update then touches only guides that were kept and changed.
    GenerateGuides();
    UpdateGuideCurves();
    m_bGuideCurvesValid = true;
}

void HairPatch::SampleRegion(float fRadius, std::vector<std::pair<V3f, int>>& vSamples)
{
    vSamples.clear();
    const VFTriangleMesh* pMesh = m_pSurface != nullptr ? m_pSurface->GetMesh() : nullptr;
    // Written as a negation so that a NaN radius is refused as well as zero and negative ones.
    if (pMesh == nullptr || !(fRadius > 0.0f)) {
        return;
    }
    std::vector<unsigned> vTriangles;
    vTriangles.reserve(m_ROITriangles.size());
    for (int tID : m_ROITriangles) {
        // The sign is tested before the cast, which would turn -1 into a huge unsigned id.
        if (tID >= 0 && pMesh->IsTriangle(static_cast<unsigned>(tID))) {
            vTriangles.push_back(static_cast<unsigned>(tID));
        }
    }
    if (vTriangles.empty()) {
        return;
    }
    MeshPointSampler sampler;
    sampler.SetMesh(pMesh);
    sampler.SetTriangles(vTriangles);
    sampler.Initialize(2.0f * fRadius);
    // A seed of the patch's own generator: every regeneration places the
    // samples anew, and the same patch history gives the same samples.
    const unsigned nSeed = static_cast<unsigned>(m_Random.Next()) + 1u;
    // Guides and fill hairs draw their seeds from the same generator, so sampling the fill again
    // also changes where the next guides land. The early returns above use up no seed.
    sampler.AppendRandomSamples(fRadius, kMaxFailures, nSeed, 0);
    for (const MeshPointSampler::Sample& sample : sampler.GetSamples()) {
        vSamples.emplace_back(sample.vPosition, static_cast<int>(sample.nTriangleID));
    }
}

void HairPatch::GenerateGuides()
{
    if (m_bGuidesGenerated) {
        return;
    }
    m_vGuides.clear();
    std::vector<std::pair<V3f, int>> vSamples;
    // Samples at least twice the spacing apart.
    SampleRegion(GetGuideSpacing(), vSamples);
    m_vGuides.reserve(vSamples.size());
    for (const auto& sample : vSamples) {
        AddGuide(sample.first, sample.second);
    }
    DebugPrintf("Generated %d hairs\n", static_cast<int>(m_vGuides.size()));
    // Set even when no sample was found, so an empty region is not sampled again at every drawing.
    m_bGuidesGenerated = true;
}

// The caller holds the lock. Nothing is added, and nothing reported, when the triangle is invalid
// or has no usable normal.
void HairPatch::AddGuide(const V3f& vPoint, int tID)
{
    const VFTriangleMesh* pMesh = m_pSurface != nullptr ? m_pSurface->GetMesh() : nullptr;
    if (pMesh == nullptr || tID < 0 || !pMesh->IsTriangle(static_cast<unsigned>(tID))) {
        return;
    }
    const V3f c = pMesh->GetTriCentroid(static_cast<unsigned>(tID));
    V3f u, v, n;
    // The frame is taken at the centroid, while the hair is planted at vPoint.
    pMesh->GetTriInterpolatedFrame(static_cast<unsigned>(tID), c, u, v, n);
    // Refuses normals shorter than half a unit; the negated test catches NaN as well.
    if (!(n.SquaredLength() > 0.25f)) {
        // Vertex normals that cancel out (or are missing): the face's own.
        n = pMesh->GetTriNormal(static_cast<unsigned>(tID));
        if (!(n.SquaredLength() > 0.25f)) {
            return;  // a degenerate triangle has no direction to grow along
        }
        Frame3f face(c);
        face.SetFromNormal(n);
        u = face.GetAxisX();
        v = face.GetAxisY();
    }
    HairGuide guide;
    guide.pCurve = std::make_shared<HairCurve>();
    // The lift of 0.01 goes into the frame's origin, so a helix rebuilt later from this frame
    // starts at the same height.
    guide.RootFrame = Frame3f(vPoint + 0.01f * n, u, v, n);
    guide.nTriangle = tID;
    // Current and built values start equal: UpdateGuideCurves leaves the guide alone until a
    // setter or the brush changes one of them.
    guide.fLength = guide.fBuiltLength = m_fLength;
    guide.fCurlPitch = guide.fBuiltCurlPitch = m_fCurlPitch;
    guide.fCurlRadius = guide.fBuiltCurlRadius = m_fCurlRadius;
    std::vector<V3f> vHelix;
    MakeHelix(m_nCurvePoints, guide.RootFrame, guide.fLength, guide.fCurlRadius, guide.fCurlPitch, vHelix);
    guide.pCurve->SetCurve(vHelix);
    guide.pCurve->SetRoot(c);
    m_vGuides.push_back(guide);
}

void HairPatch::UpdateGuideCurves()
{
    std::vector<V3f> vHelix;
    for (HairGuide& guide : m_vGuides) {
        // Exact float comparison is enough here, because the built values are plain copies and not
        // computed.
        if (guide.fLength == guide.fBuiltLength && guide.fCurlPitch == guide.fBuiltCurlPitch &&
            guide.fCurlRadius == guide.fBuiltCurlRadius) {
            continue;
        }
        guide.fBuiltLength = guide.fLength;
        guide.fBuiltCurlPitch = guide.fCurlPitch;
        guide.fBuiltCurlRadius = guide.fCurlRadius;
        MakeHelix(m_nCurvePoints, guide.RootFrame, guide.fLength, guide.fCurlRadius, guide.fCurlPitch, vHelix);
        if (m_bSimulating) {
            // The current curve follows at the next step.
            guide.pCurve->SetRestShape(vHelix);
        } else {
            // Nothing steps the rod: the hair takes its new shape now.
            const V3f vRoot = guide.pCurve->GetRoot();
            guide.pCurve->SetCurve(vHelix);
            guide.pCurve->SetRoot(vRoot);
        }
    }
}

// Needs the guides in place: callers run EnsureGuideCurvesLocked first and hold the lock.
void HairPatch::AssignFillHairs()
{
    if (m_bFillAssigned) {
        return;
    }
    m_vFillHairs.clear();
    // Also keeps the division by the density below away from zero.
    if (m_nFillHairDensity <= 0) {
        m_bFillAssigned = true;
        return;
    }
    std::vector<std::pair<V3f, int>> vSamples;
    // The density divides the distance, so the number of hairs grows roughly with its square:
    // density 4 gives about 16 times as many per area as the guides.
    SampleRegion(GetGuideSpacing() / static_cast<float>(m_nFillHairDensity), vSamples);
    const float R = 3.0f * GetGuideSpacing();
    m_vFillHairs.reserve(vSamples.size());
    for (size_t i = 0; i < vSamples.size(); ++i) {
        FillHair hair;
        hair.RootFrame = Frame3f(vSamples[i].first);
        float fSum = 0.0f;
        for (size_t j = 0; j < m_vGuides.size(); ++j) {
            const float d = (vSamples[i].first - m_vGuides[j].RootFrame.GetOrigin()).Length();
            if (d < R) {
                hair.vGuides.push_back(static_cast<unsigned>(j));
                // Weights fall linearly to 0 at R. With R = 3, guides at 1.5 and 2.25 get 0.5 and
                // 0.25, which the division by their sum turns into 2/3 and 1/3.
                hair.vWeights.push_back(1.0f - d / R);
                fSum += hair.vWeights.back();
            }
        }
        // A hair with no guide within R keeps empty lists. It stays in the list, with all its
        // points on its root.
        if (!hair.vGuides.empty() && fSum > 0.0f) {
            for (float& w : hair.vWeights) {
                w /= fSum;
            }
        }
        DebugPrintf("Fill %d has %d guies\n", static_cast<int>(i), static_cast<int>(hair.vGuides.size()));
        m_vFillHairs.push_back(std::move(hair));
    }
    m_bFillAssigned = true;
}

void HairPatch::UpdateFillCurves()
{
    if (m_bFillCurvesValid) {
        return;
    }
    AssignFillHairs();
    const size_t n = static_cast<size_t>(m_nCurvePoints);
    for (FillHair& hair : m_vFillHairs) {
        // The count is m_nCurvePoints, one less than a guide has, so a fill hair follows the
        // guides' first n - 1 segments. Every point starts on the root, which is where a hair
        // without guides remains.
        hair.vPoints.assign(n, hair.RootFrame.GetOrigin());
        for (size_t k = 0; k + 1 < n; ++k) {
            V3f D = V3f::ZERO;
            float S = 0.0f;
            for (size_t g = 0; g < hair.vGuides.size(); ++g) {
                const PolyLine3<float>& curve = m_vGuides[hair.vGuides[g]].pCurve->GetCurrentCurve();
                if (k + 1 >= curve.VertexCount()) {
                    continue;
                }
                const V3f d = curve.GetVertex(static_cast<unsigned>(k + 1)) - curve.GetVertex(static_cast<unsigned>(k));
                const float fLength = d.Length();
                // Tiny segments have no reliable direction; leaving them out of both sums avoids
                // dividing by almost zero.
                if (fLength > 1e-6f) {
                    D += (hair.vWeights[g] / fLength) * d;
                    S += hair.vWeights[g] * fLength;
                }
            }
            // D blends the unit directions and S the segment lengths. Two parallel guides of
            // weight 0.5 with segments of 1 and 3 give a step of 2. Where directions differ D is
            // shorter than 1, so the step shrinks: at right angles with equal weights it is about
            // 0.71 S.
            hair.vPoints[k + 1] = hair.vPoints[k] + S * D;
        }
    }
    m_bFillCurvesValid = true;
}

// The path from patch to drawing: stale stages are rebuilt and copied under one lock, so guides
// and fill belong to the same state. A null pFill skips the fill work.
void HairPatch::CopyCurves(std::vector<std::vector<V3f>>& vGuides, std::vector<std::vector<V3f>>* pFill)
{
    Lock lock(m_pController);
    EnsureGuideCurvesLocked();
    vGuides.resize(m_vGuides.size());
    for (size_t i = 0; i < m_vGuides.size(); ++i) {
        vGuides[i] = m_vGuides[i].pCurve->GetCurrentCurve().GetVertices();
    }
    if (pFill != nullptr) {
        UpdateFillCurves();
        pFill->resize(m_vFillHairs.size());
        for (size_t i = 0; i < m_vFillHairs.size(); ++i) {
            (*pFill)[i] = m_vFillHairs[i].vPoints;
        }
    }
}

// ---- shapes ------------------------------------------------------------------------------------

void HairPatch::MakeHelix(int n, const Frame3f& frame, float fLength, float fRadius, float fPitch,
                          std::vector<V3f>& vPoints)
{
    vPoints.clear();
    if (n < 1) {
        return;
    }
    const V3f X = frame.GetAxisX(), Y = frame.GetAxisY(), Z = frame.GetZAxis();
    // The pitch is an angle in radians per unit of length along Z: pitch 1 makes one turn every
    // 6.28 units. The length is measured along the axis, so a curled hair's curve is longer than
    // fLength.
    auto q = [&](float s) { return fRadius * std::cos(fPitch * s) * X + fRadius * std::sin(fPitch * s) * Y + s * Z; };
    // The raw helix starts fRadius to the side of the axis; subtracting its first point puts the
    // start on the frame's origin.
    const V3f q0 = q(0.0f);
    vPoints.reserve(static_cast<size_t>(n) + 1);
    // Inclusive bound: n segments have n + 1 points, so 25 gives 26.
    for (int i = 0; i <= n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n) * fLength;
        vPoints.push_back(frame.GetOrigin() + q(s) - q0);
    }
}

void HairPatch::CornerCut(const std::vector<V3f>& p, std::vector<V3f>& q)
{
    // Cleared before p is read, so p and q must be different vectors.
    q.clear();
    const size_t m = p.size();
    if (m == 0) {
        return;
    }
    q.push_back(p[0]);
    for (size_t i = 0; i + 1 < m; ++i) {
        const V3f d = p[i + 1] - p[i];
        // The first point is kept instead of a quarter point, so the curve still starts on the
        // root. (0,0), (4,0), (4,4) becomes (0,0), (3,0), (4,1), (4,3), (4,4): m points turn into
        // 2m - 1.
        if (i > 0) {
            q.push_back(p[i] + 0.25f * d);
        }
        q.push_back(p[i] + 0.75f * d);
    }
    if (m > 1) {
        q.push_back(p[m - 1]);
    }
}

void HairPatch::MakeTubeMesh(const std::vector<V3f>& p, VFTriangleMesh& mesh, float fBaseRadius, float fTipRadius,
                             int nSlices)
{
    const size_t m = p.size();
    // Too few points leave the mesh as it was; the test also keeps m - 1 below from being zero.
    if (m < 2) {
        return;
    }
    Frame3f frame(p[0]);
    frame.SetFromNormal(p[1] - p[0]);
    GeneralizedCylinderGenerator generator;
    generator.m_nSlices = static_cast<unsigned>(nSlices);
    for (size_t i = 0; i < m; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(m - 1);
        GeneralizedCylinderGenerator::Section section;
        // The radius runs linearly over the point index, not over the length: radii 1 and 0 on
        // five points give 1, 0.75, 0.5, 0.25, 0.
        section.fRadius = (1.0f - t) * fBaseRadius + t * fTipRadius;
        section.vOrigin = p[i];
        section.vAxisA = frame.GetAxisX();
        section.vAxisB = frame.GetAxisY();
        generator.m_vSections.push_back(section);
        if (i + 1 < m) {
            const V3f d = p[i + 1] - p[i];
            if (d.SquaredLength() > 0.0f) {
                // The frame is turned on from section to section instead of being made anew from
                // each direction, which could spin the axes and twist the tube. As it turns after
                // the section is stored, an inner ring stands across the segment that ends at it.
                // A segment of zero length keeps the frame.
                frame.AlignZAxis(d);
            }
        }
    }
    generator.Generate(mesh);
}

// ---- drawing and meshing -----------------------------------------------------------------------

float HairPatch::NextShade()
{
    // 0.8 to 1.2 from a generator whose range is known (0 .. 32767).
    return 0.8f + 0.4f * static_cast<float>(m_ShadeRandom.Next()) / static_cast<float>(LegacyRandom::Max);
}

namespace {

// Emits the same points as CornerCut, straight to GL without a buffer. The two must stay in step
// for lines and tubes to show the same curve.
void DrawSmoothLineStrip(IGLApi& gl, const std::vector<V3f>& p)
{
    if (p.size() < 2) {
        return;
    }
    gl.Begin(GL_LINE_STRIP);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const V3f d = p[i + 1] - p[i];
        const V3f a = i == 0 ? p[0] : V3f(p[i] + 0.25f * d);
        gl.Vertex3f(a[0], a[1], a[2]);
        const V3f b = p[i] + 0.75f * d;
        gl.Vertex3f(b[0], b[1], b[2]);
    }
    gl.Vertex3f(p.back()[0], p.back()[1], p.back()[2]);
    gl.End();
}

void RingVertex(IGLApi& gl, const Frame3f& f, float r, int j, bool bNormal)
{
    const float theta = static_cast<float>(j) * 2.0f * static_cast<float>(M_PI) / static_cast<float>(kDrawnSides);
    const V3f radial = std::cos(theta) * f.GetAxisX() + std::sin(theta) * f.GetAxisY();
    // The normal goes out before the vertex, because GL attaches the current normal when the
    // vertex is issued. It points straight outwards and does not account for the taper.
    if (bNormal) {
        gl.Normal3f(radial[0], radial[1], radial[2]);
    }
    const V3f v = f.GetOrigin() + r * radial;
    gl.Vertex3f(v[0], v[1], v[2]);
}

void DrawCap(IGLApi& gl, const Frame3f& f, float r, const V3f& vNormal)
{
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Normal3f(vNormal[0], vNormal[1], vNormal[2]);
    gl.Vertex3f(f.GetOrigin()[0], f.GetOrigin()[1], f.GetOrigin()[2]);
    // Inclusive bound: vertex 8 repeats vertex 0 and closes the ring. The ring vertices send no
    // normals, so the cap's flat one holds for the whole fan.
    for (int j = 0; j <= kDrawnSides; ++j) {
        RingVertex(gl, f, r, j, false);
    }
    gl.End();
}

void DrawSmoothTube(IGLApi& gl, const std::vector<V3f>& q, float rb, float rt)
{
    if (q.size() < 2) {
        return;
    }
    const size_t nLast = q.size() - 2;
    const float c = static_cast<float>(q.size() - 1);
    Frame3f A(q[0]);
    A.SetFromNormal(q[1] - q[0]);
    for (size_t i = 0; i <= nLast; ++i) {
        // B starts as a copy of A, so the axes carry over and side j of one ring faces side j of
        // the next.
        Frame3f B = A;
        B.SetOrigin(q[i + 1]);
        const V3f d = q[i + 1] - q[i];
        if (d.SquaredLength() > 0.0f) {
            B.AlignZAxis(d);
        }
        const float ti = static_cast<float>(i) / c, tj = static_cast<float>(i + 1) / c;
        const float ri = (1.0f - ti) * rb + ti * rt, rj = (1.0f - tj) * rb + tj * rt;
        if (i == 0) {
            DrawCap(gl, A, ri, -A.GetZAxis());
        }
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int j = 0; j <= kDrawnSides; ++j) {
            RingVertex(gl, B, rj, j, true);
            RingVertex(gl, A, ri, j, true);
        }
        gl.End();
        if (i == nLast) {
            DrawCap(gl, B, rj, B.GetZAxis());
        }
        // The next segment starts from exactly this ring, so the tube has no gaps at its joints.
        A = B;
    }
}

}  // namespace

void HairPatch::DrawLines()
{
    std::vector<std::vector<V3f>> vGuides, vFill;
    CopyCurves(vGuides, &vFill);
    IGLApi& gl = GL();
    for (const std::vector<V3f>& curve : vGuides) {
        // The generator is used outside the lock and runs on from one drawing to the next, so a
        // hair's shade differs between redraws.
        const float a = NextShade();
        gl.Color3f(0.2f * a, 0.9f * a, 0.2f * a);
        DrawSmoothLineStrip(gl, curve);
    }
    for (const std::vector<V3f>& points : vFill) {
        const float a = NextShade();
        gl.Color3f(0.9f * a, 0.2f * a, 0.2f * a);
        DrawSmoothLineStrip(gl, points);
    }
}

void HairPatch::DrawCurves()
{
    std::vector<std::vector<V3f>> vGuides, vFill;
    CopyCurves(vGuides, &vFill);
    IGLApi& gl = GL();
    for (const std::vector<V3f>& curve : vGuides) {
        DrawSmoothLineStrip(gl, curve);
    }
    for (const std::vector<V3f>& points : vFill) {
        DrawSmoothLineStrip(gl, points);
    }
}

void HairPatch::DrawTubes(const std::vector<std::vector<V3f>>& vCurves, float fBaseRadius, float fTipRadius)
{
    IGLApi& gl = GL();
    for (const std::vector<V3f>& curve : vCurves) {
        // The scratch vector is shared by all tubes to save an allocation per hair. It is used
        // outside the lock, so only one thread may draw tubes.
        CornerCut(curve, m_vScratch);
        DrawSmoothTube(gl, m_vScratch, fBaseRadius, fTipRadius);
    }
}

void HairPatch::DrawGuideTubes(float fBaseRadius, float fTipRadius)
{
    std::vector<std::vector<V3f>> vGuides;
    CopyCurves(vGuides, nullptr);
    DrawTubes(vGuides, fBaseRadius, fTipRadius);
}

void HairPatch::DrawFillTubes(float fBaseRadius, float fTipRadius)
{
    std::vector<std::vector<V3f>> vFill;
    {
        // The block ends the lock before the GL calls, so a waiting simulation is not held up by
        // the drawing.
        Lock lock(m_pController);
        EnsureGuideCurvesLocked();
        // The fill hairs as the last line drawing left them.
        vFill.reserve(m_vFillHairs.size());
        for (const FillHair& hair : m_vFillHairs) {
            vFill.push_back(hair.vPoints);
        }
    }
    DrawTubes(vFill, fBaseRadius, fTipRadius);
}

bool HairPatch::AppendTubeMeshes(VFTriangleMesh& mesh, float fBaseRadius, float fTipRadius, ProgressMonitor* pMonitor)
{
    // Held for the whole meshing, as the curves are read in place rather than copied. A background
    // simulation waits meanwhile, and the monitor must not call back into the patch's locking
    // operations.
    Lock lock(m_pController);
    // Hairs that were never drawn are meshed as the next drawing would show them.
    EnsureGuideCurvesLocked();
    UpdateFillCurves();
    const size_t nHairs = m_vGuides.size() + m_vFillHairs.size();
    size_t nDone = 0;
    if (pMonitor != nullptr) {
        pMonitor->SetStepCount(static_cast<unsigned>(nHairs));
    }
    VFTriangleMesh scratch;
    std::vector<unsigned> vMap;
    // False once the user cancelled.
    auto append = [&](const std::vector<V3f>& points) {
        if (pMonitor != nullptr) {
            // Asked before the hair is meshed, so a cancel leaves whole tubes only.
            if (pMonitor->IsCancelled()) {
                return false;
            }
            pMonitor->SetCurrentStep(static_cast<unsigned>(nDone));
        }
        // Counted before the collapse test, so skipped hairs still advance the progress towards
        // the announced total.
        ++nDone;
        // A fill hair without guides lies collapsed on its root: no tube.
        if (points.size() < 2 || points.front() == points.back()) {
            return true;
        }
        scratch.Clear(true);
        MakeTubeMesh(points, scratch, fBaseRadius, fTipRadius, TubeSlices);
        mesh.AppendMesh(scratch, vMap, mesh.AllocateGroupID());
        return true;
    };
    for (const HairGuide& guide : m_vGuides) {
        if (!append(guide.pCurve->GetCurrentCurve().GetVertices())) {
            return false;
        }
    }
    for (const FillHair& hair : m_vFillHairs) {
        if (!append(hair.vPoints)) {
            return false;
        }
    }
    // Asked once more after the loops: a cancel during the last hair returns false too, although
    // all tubes are in the mesh by then.
    return pMonitor == nullptr || !pMonitor->IsCancelled();
}

}  // namespace xgm
