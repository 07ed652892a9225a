/*
 * Seeds a support graph with its anchors and supplies the height, bed, clearance and flatness
 * helpers this needs. InitializeGraph copies the ground frame into the graph, then adds tips,
 * object landings and ground feet in that order. Each anchor is a pair of nodes joined by one
 * edge: the open lower ends of tips go into m_Front, while the upper ends of landings and feet are
 * registered as terminator tops. The surface, graph, policy and sizes must be set before seeding,
 * since the stages read them directly.
 */
#include "fabrication/SupportForestGenerator.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "fabrication/Generic3DPrintPolicy.h"
#include "fabrication/StandardSupportPolicies.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

typedef Wm4::Vector3f V3f;
const unsigned kInvalid = 0xFFFFFFFFu;

// Stage timer of the diagnostic lines.
class StageTimer
{
public:
    // Starts at construction, so a timer declared at the top of a stage covers all of it; the
    // steady clock is not affected by changes of the system time.
    StageTimer() { Start(); }
    void Start() { m_Start = std::chrono::steady_clock::now(); }
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }

private:
    std::chrono::steady_clock::time_point m_Start;
};

// Shows the stage text at zero of one steps; without a monitor it does nothing, so callers need no
// check.
void ReportProgress(ProgressMonitor* pProgress, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetProgress(0u, 1u, std::string(pText));
    }
}

}  // namespace

// The sizes start from the literals here and are not read from the policy: the layer height is
// 0.1, while the copied FDM policy answers 0.2. Whoever changes the policy must set the sizes as
// well.
SupportForestGenerator::SupportForestGenerator()
    : m_pProgress(nullptr),
      m_pJobManager(nullptr),
      m_pGeometrySink(nullptr),
      m_pPolicy(std::make_shared<Generic3DPrintPolicy>(StandardFDMPolicy())),
      m_fMillimetre(1.0f),
      m_fLayerHeight(0.1f),
      m_fPostRadius(1.5f),
      m_fTipRadius(0.25f),
      m_fTipHeight(1.0f),
      m_fDiscRadius(4.0f),
      m_fDiscHeight(0.5f),
      m_fDiscFlare(5.0f),
      m_fClearance(0.0f),
      m_fSurfaceSampleDensity(1.0f),
      m_nStrutThreshold(INT_MAX),
      m_nMeshSides(16),
      m_nOptimizeRounds(20),
      m_bAllowTopSupport(true),
      m_BedRegion(-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX),
      m_bUseBedRegion(false),
      m_nAbortedMode(1),
      m_fMaxDraftAngle(45.0f)
{
}

SupportForestGenerator::~SupportForestGenerator() = default;

// Replaces only the graph pointer; m_Front and m_vAborted keep whatever handles they hold.
void SupportForestGenerator::SetSupportGraph(std::shared_ptr<SupportPostGraph> pGraph)
{
    m_pGraph = std::move(pGraph);
}

// Compares coordinates exactly, without a tolerance, which keeps the ordering consistent for the
// sort. Two tips at height 2 with x 1 and x 3 come out in that order, and tips at the same
// position keep their input order.
void SupportForestGenerator::SortTips()
{
    const V3f vUp = UpAxis();
    std::stable_sort(m_vTips.begin(), m_vTips.end(), [&vUp](const TipRecord& a, const TipRecord& b) {
        const float ha = a.vPosition.Dot(vUp);
        const float hb = b.vPosition.Dot(vUp);
        if (ha != hb) {
            return ha < hb;
        }
        for (int k = 0; k < 3; ++k) {
            if (a.vPosition[k] != b.vPosition[k]) {
                return a.vPosition[k] < b.vPosition[k];
            }
        }
        return false;
    });
}

// ---- shared operations ------------------------------------------------------------

float SupportForestGenerator::GrowthConeAngle() const
{
    return (90.0f - m_fMaxDraftAngle) * static_cast<float>(M_PI / 180.0);
}

// Signed: negative below the plane. Subtracting this height times the up axis from a point
// projects it onto the ground, as AddTipNode does for a foot.
float SupportForestGenerator::HeightAboveGround(const V3f& vPoint) const
{
    return (vPoint - m_GroundFrame.GetOrigin()).Dot(UpAxis());
}

// The comparison is strict, so equal components keep the lower axis. An up axis near Z gives axes
// 0 and 1, near Y gives 0 and 2, near X gives 1 and 2.
void SupportForestGenerator::BedAxes(int& nFirst, int& nSecond) const
{
    const V3f vUp = UpAxis();
    int nUp = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(vUp[k]) > std::fabs(vUp[nUp])) {
            nUp = k;
        }
    }
    nFirst = (nUp == 0) ? 1 : 0;
    nSecond = (nUp == 2) ? 1 : 2;
}

// The distance carries no sign, so a point outside the region also gets a positive value;
// IsInBedRegion therefore checks the range first. With sides at 0 and 100, a point at 103 would
// otherwise pass a clearance of 1.5 with its distance of 3.
float SupportForestGenerator::BedRegionDistance(const V3f& vPoint) const
{
    int a = 0, b = 2;
    BedAxes(a, b);
    return std::min(std::min(std::fabs(vPoint[a] - m_BedRegion.Min[a]), std::fabs(vPoint[a] - m_BedRegion.Max[a])),
                    std::min(std::fabs(vPoint[b] - m_BedRegion.Min[b]), std::fabs(vPoint[b] - m_BedRegion.Max[b])));
}

bool SupportForestGenerator::IsInBedRegion(const V3f& vPoint, float fClearance) const
{
    if (!m_bUseBedRegion) {
        return true;
    }
    int a = 0, b = 2;
    BedAxes(a, b);
    // Written as a negated conjunction so that a coordinate that is not a number is rejected too.
    if (!(vPoint[a] >= m_BedRegion.Min[a] && vPoint[a] <= m_BedRegion.Max[a] && vPoint[b] >= m_BedRegion.Min[b] &&
          vPoint[b] <= m_BedRegion.Max[b])) {
        return false;
    }
    return BedRegionDistance(vPoint) >= fClearance;
}

// Calls nest: from 0.3, pushing 0.15 and then 0 makes two pops give back 0.15 and then 0.3. Each
// push needs its own pop on every path out of the caller.
void SupportForestGenerator::PushTolerance(float fValue)
{
    lgASSERT(m_vToleranceStack.size() < 10);
    m_vToleranceStack.push_back(m_fClearance);
    m_fClearance = fValue;
}

void SupportForestGenerator::PopTolerance()
{
    lgASSERT(!m_vToleranceStack.empty());
    if (!m_vToleranceStack.empty()) {
        m_fClearance = m_vToleranceStack.back();
        m_vToleranceStack.pop_back();
    }
}

bool SupportForestGenerator::FindNearbyNodePosition(const V3f& vPoint, V3f& vPosition)
{
    if (!m_pGraph) {
        return false;
    }
    NodeHandle hNode = m_pGraph->FindNearestNode(vPoint, false);
    // The None() test must come first, since the handle is dereferenced after it. With the default
    // post radius of 1.5 the reach is 4.5.
    if (hNode == m_pGraph->None() || (hNode->vPosition - vPoint).Length() > 3.0f * m_fPostRadius) {
        return false;
    }
    vPosition = hNode->vPosition;
    return true;
}

// One triangle within the limit is enough, so a vertex on the rim of a flat face counts as flat.
bool SupportForestGenerator::IsFlatVertex(unsigned vID, float fLimitDegrees) const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<unsigned> vTris;
    if (!mesh.GetVertexTriangles(vID, vTris, false)) {
        return false;
    }
    // The absolute dot product of unit vectors grows as the face nears horizontal: a limit of 10
    // degrees asks for more than about 0.985, a limit of 1 degree for more than about 0.99985.
    const float fCos = std::cos(fLimitDegrees * static_cast<float>(M_PI / 180.0));
    const V3f vUp = UpAxis();
    for (unsigned tID : vTris) {
        V3f p[3];
        mesh.GetTriVertices(tID, p);
        V3f n = (p[1] - p[0]).Cross(p[2] - p[0]);
        // A triangle with almost no area has no usable normal and has no say.
        if (n.Normalize() <= 1e-6f) {
            continue;
        }
        if (std::fabs(n.Dot(vUp)) > fCos) {
            return true;
        }
    }
    return false;
}

// Each corner may qualify through a different neighbouring triangle, so the test looks at the
// surroundings of tID and not at its own normal alone.
bool SupportForestGenerator::IsFlatTriangle(unsigned tID, float fLimitDegrees) const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    if (!mesh.IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = mesh.GetTriangle(tID);
    return IsFlatVertex(pTri[0], fLimitDegrees) && IsFlatVertex(pTri[1], fLimitDegrees) &&
           IsFlatVertex(pTri[2], fLimitDegrees);
}

// ---- seeding -------------------------------------------------------------------------

void SupportForestGenerator::AddLinkedEdge(NodeHandle hUpper, NodeHandle hLower)
{
    m_pGraph->AddEdge(hUpper, hLower, true);
    m_pGraph->Link(hUpper, hLower);
}

// Checks its inputs before changing anything. Tips are taken in the order of m_vTips, so SortTips
// has to run earlier if they are to be seeded by height.
void SupportForestGenerator::InitializeGraph()
{
    if (!m_pGraph || !m_pSurface || m_pSurface->GetMesh() == nullptr) {
        lgASSERT(m_pGraph && m_pSurface);
        return;
    }
    m_pGraph->BaseFrame = m_GroundFrame;
    AddTipNodes();
    AddObjectTerminators();
    AddGroundTerminators();
}

void SupportForestGenerator::AddTipNodes()
{
    StageTimer timer;
    for (const TipRecord& tip : m_vTips) {
        AddTipNode(tip);
    }
    DebugPrintf("[SupportForestGenerator] InitializeGraph: tips took %f\n", timer.Seconds());
}

// Rejects or places one tip. Every early return before the first AddNode leaves the graph
// untouched, so a rejected tip leaves no stray node behind.
void SupportForestGenerator::AddTipNode(const TipRecord& tip)
{
    const V3f vUp = UpAxis();
    IMeshOctree& octree = m_pSurface->GetOctree();
    const bool bVertexTip = tip.nVertexID != kInvalid;
    V3f p = tip.vPosition;

    // 1. Bed region.
    if (m_bUseBedRegion && !IsInBedRegion(p, m_fPostRadius)) {
        return;
    }
    // 2. Height above the ground.
    const float h = std::fabs(HeightAboveGround(p));
    // Tips practically on the plate need no support. Points inside a triangle are also dropped
    // below the foot height, while vertex tips there stay: with the defaults, a tip at 0.3 is kept
    // only if it is a vertex.
    if (h < 0.01f * m_fLayerHeight || (!bVertexTip && h < m_fDiscHeight)) {
        return;
    }
    // 3. The surface just below faces up.
    if (octree.IsInside(p - vUp * (0.01f * m_fLayerHeight), 4, IMeshOctree::InsideByParity)) {
        return;
    }
    // 4. Contact point and radius.
    float r = m_fTipRadius;
    const float e = m_pPolicy->GetTipPenetration();
    bool bFlat = false;
    if (e <= 0.0f) {
        if (bVertexTip) {
            bFlat = IsFlatVertex(tip.nVertexID, 10.0f);
            // A flat contact moves slightly down, by 0.001 at the default layer height of 0.1; any
            // other vertex moves half a layer up, by 0.05, into the overhang.
            p += vUp * (bFlat ? -0.01f * m_fLayerHeight : 0.5f * m_fLayerHeight);
        }
    } else {
        p += vUp * (e * m_fMillimetre);
        bFlat = bVertexTip ? IsFlatVertex(tip.nVertexID, 1.0f) : IsFlatTriangle(tip.nTriangleID, 1.0f);
    }
    const float fFlatScale = m_pPolicy->GetFlatContactTipScale();
    if (bFlat && fFlatScale > 1.0f) {
        r = fFlatScale * m_fTipRadius;
    }
    // 5. Lower end of the tip post.
    V3f q = p - vUp * m_fTipHeight;
    // 6. A tip post ending inside the object.
    if (m_pPolicy->GetLandTipsOnObject() && octree.IsInside(q, 4, IMeshOctree::InsideByParity)) {
        if (!bVertexTip) {
            return;
        }
        V3f vHit;
        unsigned tHit = kInvalid;
        // Starts the ray slightly below the contact so that it does not hit the tip's own surface
        // at once.
        const V3f vOrigin = tip.vPosition - vUp * (0.0005f * m_fLayerHeight);
        if (!octree.FindRayIntersection(vOrigin, -vUp, vHit, tHit)) {
            return;
        }
        NodeHandle hTip = m_pGraph->AddNode(p, m_fTipRadius);
        hTip->bIsTip = true;
        NodeHandle hObject = m_pGraph->AddNode(vHit, m_fTipRadius);
        hObject->bIsObject = true;
        // This post already ends on the object, so neither node enters m_Front and nothing grows
        // from it.
        AddLinkedEdge(hTip, hObject);
        return;
    }
    // 7. Tip node and the open lower end (or a foot right away).
    if (m_pPolicy->GetSearchTipDirection()) {
        V3f vBetter;
        if (FindBestTipOffset(p, q, GrowthConeAngle(), vBetter, false)) {
            q = vBetter;
        }
    }
    NodeHandle hTip = m_pGraph->AddNode(p, r);
    hTip->bIsTip = true;
    // With the defaults, a contact at height 1.05 has its lower end at 0.05, under one layer, and
    // gets a foot at once; a contact at 3 leaves an open end at 2 for growth.
    if (HeightAboveGround(q) >= m_fLayerHeight) {
        NodeHandle hLower = m_pGraph->AddNode(q, m_fPostRadius);
        m_Front.insert(hLower);
        AddLinkedEdge(hTip, hLower);
    } else {
        // The foot lies straight below the contact p, even when the search has tilted q.
        NodeHandle hGround = m_pGraph->AddNode(p - vUp * HeightAboveGround(p), m_fDiscRadius);
        hGround->bIsGround = true;
        AddLinkedEdge(hTip, hGround);
    }
}

void SupportForestGenerator::AddObjectTerminators()
{
    StageTimer stage;
    ReportProgress(m_pProgress, "Sampling surface...");
    const V3f vUp = UpAxis();
    std::vector<V3f> vPoints;
    // With top support off the list stays empty and the loop below adds nothing.
    if (m_bAllowTopSupport) {
        SampleObjectTerminators(vPoints, vUp, 60.0f);
    }
    StageTimer loop;
    const float e = m_pPolicy->GetTipPenetration();
    const bool bTilt = m_pPolicy->GetSearchTipDirection();
    for (const V3f& s : vPoints) {
        // The landing is sunk below the sampled surface, by half a layer when the policy gives no
        // penetration, so the post overlaps the object.
        const V3f p = (e > 0.0f) ? s - vUp * e : s - vUp * (0.5f * m_fLayerHeight);
        V3f q = p + vUp * m_fTipHeight;
        V3f vBetter;
        if (bTilt && FindBestTipOffset(p, q, GrowthConeAngle(), vBetter, true)) {
            q = vBetter;
        }
        NodeHandle hLanding = m_pGraph->AddNode(p, m_fTipRadius);
        hLanding->bIsObject = true;
        NodeHandle hUpper = m_pGraph->AddNode(q, m_fPostRadius);
        // Only the upper end is registered, as the place where a descending branch can join; the
        // stub down to the landing already exists.
        m_pGraph->AddTerminatorTop(hUpper);
        AddLinkedEdge(hUpper, hLanding);
    }
    DebugPrintf("[SupportForestGenerator] InitializeGraph: object terminators took %f  (optimizing %f)\n",
                stage.Seconds(), loop.Seconds());
}

void SupportForestGenerator::AddGroundTerminators()
{
    StageTimer stage;
    ReportProgress(m_pProgress, "Sampling ground plane...");
    const V3f vUp = UpAxis();
    std::vector<V3f> vPoints;
    // A quarter of the disc radius gives a spacing of 1 for the default radius of 4, so
    // neighbouring feet overlap; they are places to choose from.
    SampleGroundTerminators(vPoints, 0.25f * m_fDiscRadius, m_GroundFrame);
    for (const V3f& s : vPoints) {
        NodeHandle hGround = m_pGraph->AddNode(s, m_fDiscRadius);
        hGround->bIsGround = true;
        // The attachment stands a disc height above the foot and has the post radius, so a branch
        // joins above the disc.
        NodeHandle hUpper = m_pGraph->AddNode(s + vUp * m_fDiscHeight, m_fPostRadius);
        m_pGraph->AddTerminatorTop(hUpper);
        AddLinkedEdge(hUpper, hGround);
    }
    DebugPrintf("[SupportForestGenerator] InitializeGraph: ground terminators took %f\n", stage.Seconds());
}

}  // namespace xgm
