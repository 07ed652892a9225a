/*
 * Hollows a closed object by computing an offset inner shell, letting holes be placed on that
 * shell, and on accept merging the reversed shell into the target mesh and subtracting a tapered
 * tube for a hole. Settings wait in the tool's members and reach the operator through
 * HandSettingsToOperator; GetResult is the gate that computes the shell on demand and drops the
 * holes of the old one. A hole holds a frame on the shell, a frame on the outer surface and a
 * cached cutter, coarse for display and rebuilt fine by CutHoles. SetTarget has to come before
 * Activate, which reads the target's surface and bounds. In Apply the shell goes in before the
 * holes are cut, because a tube must pierce both walls of one mesh.
 */
#include "EditTools/HollowTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "base/ProgressMonitor.h"
#include "Operators/MakeSolid.h"
#include "Operators/MeshBoolean.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/GraphDistanceSolver.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

const char* const kGroup = HollowTool::ParameterGroup;
constexpr int kMinResolution = 8;
constexpr int kMaxResolution = 4096;
constexpr float kPi = 3.14159265358979f;

// A request of 2 becomes 8 and one of 10000 becomes 4096. The two resolution setters use this;
// Activate applies its own narrower range to the solid resolution.
int ClampResolution(int n) { return std::min(std::max(n, kMinResolution), kMaxResolution); }

// Serves both as the object size that sets the voxel count and as the length along which hole
// spacings are counted.
float LargestSide(const Wm4::AxisAlignedBox3f& box)
{
    return std::max(std::max(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1]), box.Max[2] - box.Min[2]);
}

/// Builds the octree of a surface that has none yet (a fresh operator result).
xgm::IMeshOctree& OctreeOf(xgm::GSurface& surface)
{
    // A filled octree is returned as it stands, so repeated calls are cheap. Code that adds
    // triangles to a mesh has to update the octree itself, as Apply does with InsertTriangles.
    if (surface.GetOctree().IsEmpty()) {
        surface.UpdateSpatialStructures(false, true, false);
    }
    return surface.GetOctree();
}

// Callers depend on the Z axis alone. X and Y may be any perpendicular pair, since they are used
// just for the radial distance x * x + y * y.
xgm::Frame3f FrameAt(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal)
{
    xgm::Frame3f frame(vPoint);
    frame.AlignZAxis(vNormal);
    return frame;
}

/// Six times the signed volume enclosed by the mesh.
double SignedVolume6(const xgm::VFTriangleMesh& mesh)
{
    // Triangles that face outwards give a positive sum. For the tetrahedron on the origin and the
    // three unit points, only the face away from the origin contributes, with 1 = 6 * 1/6. The
    // result means a volume only for a closed mesh, which the cutter is because both its ends are
    // capped.
    double dSum = 0.0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // Ids may have gaps, so the loop runs to the id bound and passes over the unused ones.
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        unsigned v[3];
        mesh.GetTriangle(t, v);
        Wm4::Vector3f a, b, c;
        mesh.GetVertex(v[0], a);
        mesh.GetVertex(v[1], b);
        mesh.GetVertex(v[2], c);
        dSum += static_cast<double>(a.Dot(b.Cross(c)));
    }
    return dSum;
}

/// Admits the triangles whose centroid lies inside the cylinder of the radius
/// around the frame's Z axis and not above half the radius, and keeps the
/// greatest height among them.
class MaxCylDistPairFunc : public xgm::PairValidityFunction<unsigned>
{
public:
    MaxCylDistPairFunc(xgm::GSurface& surface, const xgm::Frame3f& frame, float fRadius)
        : m_Surface(surface), m_Frame(frame), m_fRadius(fRadius)
    {
    }
    // The flood fill of FindConnectedTriangles asks this about the neighbours it reaches, and the
    // height is gathered as a side effect of that walk. It is therefore meaningful only after the
    // fill has run.
    bool IsValid(const unsigned&, const unsigned& tTo) override
    {
        const Wm4::Vector3f d = m_Surface.GetMesh()->GetTriCentroid(tTo) - m_Frame.GetOrigin();
        const float x = d.Dot(m_Frame.GetAxis(0));
        const float y = d.Dot(m_Frame.GetAxis(1));
        const float z = d.Dot(m_Frame.GetAxis(2));
        // With a radius of 2 the height limit is 1: a centroid at 0.8 is admitted, one at 1.2 is
        // refused and the walk does not enter there. A steep wall next to the hole thus cannot
        // stretch the tube without bound.
        if (x * x + y * y > m_fRadius * m_fRadius || z > m_fRadius * 0.5f) {
            return false;
        }
        // Refused triangles return before this line, so they cannot raise the height.
        m_fMaxHeight = std::max(m_fMaxHeight, z);
        return true;
    }
    float GetMaxHeight() const { return m_fMaxHeight; }

private:
    xgm::GSurface& m_Surface;
    xgm::Frame3f m_Frame;
    float m_fRadius;
    // Starting from zero means that a surface falling away from the frame's plane reports 0 and
    // not a negative height, so the tube is not shortened.
    float m_fMaxHeight = 0.0f;
};

// Appends rings from vStart to vEnd, with centre and radius interpolated linearly. The skip flags
// leave out an end ring that a neighbouring section already supplies, since two equal rings would
// enclose triangles without area.
void AppendTubeSection(xgm::GeneralizedCylinderGenerator& generator, const Wm4::Vector3f& u, const Wm4::Vector3f& v,
                       const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, float r0, float r1, float fStep,
                       bool bSkipFirst, bool bSkipLast, int nMinSegments)
{
    const float fLength = (vEnd - vStart).Length();
    // Truncation makes the spacing at least fStep unless nMinSegments takes over: length 10 with
    // step 3 gives 3 segments and 4 rings. nMinSegments must be at least 1, or the division by n
    // below could be by zero.
    const int n = std::max(static_cast<int>(fLength / fStep), nMinSegments);
    for (int i = bSkipFirst ? 1 : 0; i <= (bSkipLast ? n - 1 : n); ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        xgm::GeneralizedCylinderGenerator::Section section;
        section.fRadius = (1.0f - s) * r0 + s * r1;
        section.vOrigin = vStart * (1.0f - s) + vEnd * s;
        section.vAxisA = u;
        section.vAxisB = v;
        generator.m_vSections.push_back(section);
    }
}

/// Average edge length over the triangle and its one-ring.
float LocalEdgeLength(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    // Zero stands for "no edge length"; BuildCutter copes with it by using 8 sides and the minimum
    // segment count.
    if (!mesh.IsTriangle(tID)) {
        return 0.0f;
    }
    // The ring around the triangle is included so that one unusually long or short triangle does
    // not decide the size of the cutter's facets.
    std::set<unsigned> triangles{tID};
    MeshIndexUtil::ExpandByOneRings(mesh, triangles);
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    MeshUtils::GetEdgeLengthStatistics(mesh, triangles, fMin, fMax, fAverage);
    return fAverage;
}

}  // namespace

// ---- hole geometry -------------------------------------------------------------------------------

void HollowTool::Hole::BuildCutter(xgm::GSurface& outer, xgm::GSurface& inner, float fInnerRadius,
                                   float fOuterRadius, bool bCoarse, float e0)
{
    // The tube's axis runs from the outer point to the inner one, in three parts: a straight piece
    // outside, the taper through the wall, and a straight piece in the cavity. Both ends
    // overshoot, because a cap lying on or below the surface would leave part of the wall uncut.
    // The hole must be a through hole, so that tOnSurf names a triangle of the outer mesh.
    const Wm4::Vector3f vOut = outerFrame.GetOrigin();
    const Wm4::Vector3f vIn = innerFrame.GetOrigin();
    Wm4::Vector3f D = vIn - vOut;
    float L = D.Length();
    // When the two points coincide, dividing by the length would blow up, so direction and length
    // become exactly zero.
    if (L <= 1e-6f) {
        D = Wm4::Vector3f::ZERO;
        L = 0.0f;
    } else {
        D /= L;
    }
    Wm4::Vector3f u(1.0f, 0.0f, 0.0f), v(0.0f, 1.0f, 0.0f);
    if (L > 0.0f) {
        // The rings need two axes at right angles to the tube's direction; the X and Y defaults
        // remain when there is no direction.
        xgm::ComputePerpVectors(D, u, v, true);
    }

    const xgm::VFTriangleMesh& outerMesh = *outer.GetMesh();
    fcASSERT_AS(outerMesh.IsTriangle(tOnSurf), "pSurf->Mesh().IsTriangle(hole.tOnSurf)");
    Wm4::Vector3f vNearest;
    unsigned tIn = xgm::IMesh::InvalidID;
    // The inner triangle is looked up from the position and not from a stored id, so renumbering
    // the shell, as Compact may do in Apply, does no harm. An invalid tIn is caught by the
    // IsTriangle tests that follow.
    OctreeOf(inner).FindNearestPoint(vIn, vNearest, tIn);

    const float aOut = LocalEdgeLength(outerMesh, tOnSurf);
    const float aIn = LocalEdgeLength(*inner.GetMesh(), tIn);
    const float h = (aOut + aIn) / 2.0f;

    std::vector<unsigned> vScratch;
    // Height is measured along -D, away from the cavity, so this is how far the outer surface
    // bulges above the entry point. One edge length is added to the radius because triangles are
    // judged by their centroids, and one that crosses the rim may have its centroid outside it.
    const float hOut = outerMesh.IsTriangle(tOnSurf)
                           ? ComputeMaxCylinderHeight(outer, FrameAt(vOut, -D), tOnSurf, fOuterRadius + aOut, vScratch)
                           : 0.0f;
    // The collected triangles are not needed, only the height; the list is emptied for the second
    // walk. That one measures along D, into the cavity.
    vScratch.clear();
    const float hIn = inner.GetMesh()->IsTriangle(tIn)
                          ? ComputeMaxCylinderHeight(inner, FrameAt(vIn, D), tIn, fInnerRadius + aIn, vScratch)
                          : 0.0f;

    // One side for each edge length of the wider circumference: radius 1.5 and h 0.5 give 18.85,
    // hence 18 sides. With h 2 the quotient is 4, which is raised to 8. A zero h skips the
    // division and also ends at 8.
    int nSlices = h > 0.0f ? static_cast<int>(2.0f * kPi * std::max(fOuterRadius, fInnerRadius) / h) : 0;
    if (nSlices < 9) {
        nSlices = 8;
    }
    // In the coarse form the step is 100 wall lengths, so the wall's quotient truncates to 0 and a
    // single segment remains. The fine form keeps at least 9, with steps near the local edge
    // length, so that its triangles are comparable with those they cut.
    const int nMinSegments = bCoarse ? 1 : 9;
    // A zero step (no edge lengths) would make the section counts unbounded.
    const float fStep = bCoarse ? L * 100.0f : h;
    // A step of FLT_MAX makes the quotient in AppendTubeSection truncate to 0, and nMinSegments
    // decides the count.
    const float fSafeStep = fStep > 0.0f ? fStep : FLT_MAX;

    // The margin beyond the surface is at most the wall's own thickness: a wall of 0.2 with e0 0.5
    // overshoots by 0.2.
    const float e = std::min(L, e0);
    // D points inwards, so the outer end is reached by subtracting and the inner end by adding.
    const Wm4::Vector3f aOutside = vOut - D * (hOut + e);
    const Wm4::Vector3f aInside = vIn + D * (hIn + e);

    xgm::GeneralizedCylinderGenerator generator;
    generator.m_nSlices = static_cast<unsigned>(nSlices);
    generator.m_bHalfStepOffset = false;
    generator.m_bCapStart = true;
    generator.m_bCapEnd = true;
    // Outside the wall the radius stays constant, so the opening in the surface has the requested
    // size even where the surface bulges.
    AppendTubeSection(generator, u, v, aOutside, vOut, fOuterRadius, fOuterRadius, fSafeStep, false, false,
                      nMinSegments);
    // This part and the next skip their first ring because the part before ends with it. With one
    // segment each, the tube has 2 + 1 + 1 = 4 rings.
    AppendTubeSection(generator, u, v, vOut, vIn, fOuterRadius, fInnerRadius, fSafeStep, true, false, nMinSegments);
    AppendTubeSection(generator, u, v, vIn, aInside, fInnerRadius, fInnerRadius, fSafeStep, true, false,
                      nMinSegments);

    auto pMesh = new xgm::VFTriangleMesh();
    generator.Generate(*pMesh);
    // The tube must face outwards to be subtracted.
    if (SignedVolume6(*pMesh) < 0.0) {
        pMesh->ReverseOrientation(true);
    }
    pCutter = std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
    pCutter->UpdateSpatialStructures(false, true, false);
}

// Walking over connected triangles from the seed keeps other parts of the surface out, such as an
// opposite wall that the same cylinder crosses. The result is 0 for a flat or receding surface,
// and vTriangles receives the triangles visited.
float HollowTool::ComputeMaxCylinderHeight(xgm::GSurface& surface, const xgm::Frame3f& frame, unsigned tSeed,
                                           float fRadius, std::vector<unsigned>& vTriangles)
{
    MaxCylDistPairFunc admit(surface, frame, fRadius);
    MeshIndexUtil::FindConnectedTriangles(*surface.GetMesh(), tSeed, vTriangles, &admit);
    return admit.GetMaxHeight();
}

// Finds the vertex whose distance along the mesh edges to its nearest placed point is greatest, by
// running one search from all the points together. Repeated calls with a growing list spread
// points evenly. Returns InvalidID when no point could be seeded or nothing was reached.
unsigned HollowTool::FindFurthestVertex(xgm::GSurface& surface, const std::vector<Wm4::Vector3f>& vPlaced)
{
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    xgm::IMeshOctree& octree = OctreeOf(surface);
    GraphDistanceSolver solver;
    xgm::MeshOneRingSource neighbours(&mesh, false);
    xgm::MeshPositionSource positions(&mesh);
    solver.m_pNeighbours = &neighbours;
    solver.m_pPositions = &positions;
    for (const Wm4::Vector3f& vPoint : vPlaced) {
        Wm4::Vector3f vNearest;
        unsigned tNearest = xgm::IMesh::InvalidID;
        if (octree.FindNearestPoint(vPoint, vNearest, tNearest) && mesh.IsTriangle(tNearest)) {
            unsigned v[3];
            mesh.GetTriangle(tNearest, v);
            // A placed point usually lies inside a triangle, not on a vertex, so the three corners
            // start at distance 0; the error is at most about one edge.
            for (unsigned k = 0; k < 3; ++k) {
                solver.AddSeed(v[k], 0.0f);
            }
        }
    }
    if (solver.m_vSeeds.empty()) {
        return xgm::IMesh::InvalidID;
    }
    solver.Compute();
    const std::vector<unsigned>& vOrder = solver.GetOrder();
    // The order runs from near to far, so its last entry is the one wanted.
    return vOrder.empty() ? xgm::IMesh::InvalidID : vOrder.back();
}

// ---- the tool ------------------------------------------------------------------------------------

HollowTool::HollowTool() { RegisterParameters(); }

// Shutdown may have released the target already; ReleaseTarget then does nothing.
HollowTool::~HollowTool() { ReleaseTarget(); }

// Parameters are tied to the getters and setters, so a change made through the set gets the same
// limits and notifications as a direct call. The starting values are not set here but in Activate.
void HollowTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        HollowTool::kHollowType, [this] { return GetHollowType(); }, [this](int n) { SetHollowType(n); }));
    set.AddIntParameter(ToolIntParameter(
        HollowTool::kSolidResolution, [this] { return GetSolidResolution(); },
        [this](int n) { SetSolidResolution(n); }));
    set.AddIntParameter(ToolIntParameter(
        HollowTool::kMeshResolution, [this] { return GetMeshResolution(); }, [this](int n) { SetMeshResolution(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        HollowTool::kOffsetDistance, [this] { return GetOffsetDistance(); },
        [this](float f) { SetOffsetDistance(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HollowTool::kOffsetDistanceWorld, [this] { return GetOffsetDistanceWorld(); },
        [this](float f) { SetOffsetDistanceWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HollowTool::kHoleRadiusWorld, [this] { return GetHoleRadiusWorld(); },
        [this](float f) { SetHoleRadiusWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HollowTool::kHoleTaperWorld, [this] { return GetHoleTaperWorld(); },
        [this](float f) { SetHoleTaperWorld(f); }));
    set.AddIntParameter(ToolIntParameter(
        HollowTool::kHolesPerComponent, [this] { return GetHolesPerComponent(); },
        [this](int n) { SetHolesPerComponent(n); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

int HollowTool::GetType() const { return TypeID; }

std::string HollowTool::GetTypeName() const { return "Hollow"; }

bool HollowTool::IsInteractive() const { return true; }

bool HollowTool::IsTransient() const { return false; }

// Without a manager the value passes unscaled, as if one scene unit were one millimetre.
// WorldToScene behaves in the same way.
float HollowTool::MillimetersToScene(float f) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->MillimetersToScene(f) : f;
}

float HollowTool::WorldToScene(float f) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->WorldToScene(f) : f;
}

// Builds a fresh operator, overrides some of its defaults, then reads the values back into the
// members, so that tool and operator start in agreement.
bool HollowTool::Activate()
{
    Tool::Activate();
    m_pMakeSolid = std::make_shared<xgm::MakeSolid>();
    m_pMakeSolid->SetInput(m_pTarget != nullptr ? m_pTarget->GetSurface().get() : nullptr);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The operator gets a raw pointer, so the member keeps the job manager alive for as long as it
    // may be used.
    m_pJobManager = pManager != nullptr ? pManager->GetJobManager() : nullptr;
    m_pMakeSolid->SetJobManager(m_pJobManager.get());
    // Defaults must come first, or they would overwrite the distance, type and resolution set
    // below.
    m_pMakeSolid->SetDefaultParameters();

    const float fMillimetre = MillimetersToScene(1.0f);
    // The operator's distance has the opposite sign of the tool's: a wall of 2 mm is -2 here and 2
    // in m_fOffsetDistance.
    m_pMakeSolid->SetOffsetDistance(-2.0f * fMillimetre);
    m_pMakeSolid->SetSolidType(2);
    // Voxels of about half a millimetre, within 64..256.
    const float fSize = m_pTarget != nullptr ? LargestSide(m_pTarget->GetBounds(true)) : 0.0f;
    // At one scene unit per millimetre, a side of 100 gives 200 voxels. A side of 20 gives 40,
    // raised to 64, and one of 500 gives 1000, lowered to 256.
    const int nResolution = static_cast<int>(fSize / (0.5f * fMillimetre));
    m_pMakeSolid->SetSolidResolution(std::min(std::max(nResolution, 64), 256));

    // Operator type 1 corresponds to 0 in the tool and the other types to 1;
    // HandSettingsToOperator maps them back.
    m_nHollowType = m_pMakeSolid->GetSolidType() != 1 ? 1 : 0;
    m_nSolidResolution = m_pMakeSolid->GetSolidResolution();
    m_nMeshResolution = m_pMakeSolid->GetMeshResolution();
    m_fOffsetDistance = 2.0f * fMillimetre;
    // Radius and taper are kept in world units and converted where they are used, unlike the
    // offset distance above, which is in scene units.
    m_fHoleRadius = 1.5f;
    m_fHoleTaper = 0.0f;
    m_bHolesMarked = false;
    m_nHolesPerComponent = 2;
    // Comes after the members are filled, because listeners may read them through the getters.
    NotifyParametersChanged();
    PushActivationChange(true);
    return true;
}

bool HollowTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

// Runs before drawing and is cheap when nothing changed: GetResult computes only a pending shell,
// and BuildHoleCutters builds only missing cutters.
void HollowTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    GetResult();
    BuildHoleCutters(true);
}

void HollowTool::OnBeforeDeactivate()
{
    ToolParameterSet& set = *GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
    PushPointsReleasedChange(false);
}

void HollowTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

// Calling GetResult first is essential: it finishes a pending computation, and HasNoInnerShell
// afterwards merely reads the operator's state. Asked beforehand, a pending shell would not count
// as missing.
int HollowTool::GetAcceptAction()
{
    // A shell the user stopped computing is no failure: nothing is written
    // and the tool stays open.
    if (GetResult() == nullptr && m_bStoppedByUser && m_pMakeSolid != nullptr && m_pMakeSolid->IsAborted()) {
        return ToolActionStayActive;
    }
    // No shell to add: accepting would change nothing and close as if done.
    if (HasNoInnerShell()) {
        ReportWarning(WarningNoInnerShell);
        return ToolActionStayActive;
    }
    return ToolActionApply;
}

int HollowTool::GetCancelAction() { return ToolActionClose; }

// The old target is released before the new one is taken, so PushOwner and PopOwner stay paired,
// even when the same object is set again. A null target is allowed and leaves nothing held.
void HollowTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

void HollowTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    // The flag, not the pointer, tells whether an owner is still pushed. m_pTarget stays set, and
    // a second call does not pop again.
    m_bHoldsTarget = false;
}

// ---- the inner shell -----------------------------------------------------------------------------

void HollowTool::HandSettingsToOperator()
{
    // The operator must exist; both callers check it. The six values written here are the ones
    // HasSettingsToPush compares, so a setting added to one belongs in the other too.
    xgm::MakeSolid& op = *m_pMakeSolid;
    op.SetSolidType(m_nHollowType != 0 ? 2 : 1);
    op.SetSolidResolution(m_nSolidResolution);
    op.SetMeshResolution(m_nMeshResolution);
    op.SetOffsetDistance(-m_fOffsetDistance);
    op.SetEdgeCollapseThreshold(1.0f);
    op.SetCloseHoles(true);
}

// Clearing the stopped state is what permits another attempt, since GetResult leaves an aborted
// operator alone. The computation itself waits for the next GetResult.
void HollowTool::PushSettingsToOperator()
{
    if (m_pMakeSolid == nullptr) {
        return;
    }
    HandSettingsToOperator();
    m_pMakeSolid->ClearStopped();
}

// After a stop by the user, the same settings can be pushed again to resume. After a failure of
// the operator itself, something has to differ first, as equal settings would fail again.
bool HollowTool::HasSettingsToPush() const
{
    if (m_pMakeSolid == nullptr) {
        return false;
    }
    const xgm::MakeSolid& op = *m_pMakeSolid;
    if (op.IsAborted() && m_bStoppedByUser) {
        return true;
    }
    return op.GetSolidType() != (m_nHollowType != 0 ? 2 : 1) || op.GetSolidResolution() != m_nSolidResolution ||
           op.GetMeshResolution() != m_nMeshResolution || op.GetOffsetDistance() != -m_fOffsetDistance ||
           op.GetEdgeCollapseThreshold() != 1.0f || !op.GetCloseHoles();
}

// Reads the state without computing. A shell still pending, or one the user stopped, does not
// count as missing, so the answer is false for both.
bool HollowTool::HasNoInnerShell() const
{
    if (m_pMakeSolid == nullptr) {
        return true;
    }
    if (m_pMakeSolid->IsValid()) {
        const std::shared_ptr<xgm::GSurface> pShell = m_pMakeSolid->GetValidResult();
        return pShell == nullptr || pShell->GetMesh() == nullptr || pShell->GetMesh()->GetTriangleCount() == 0;
    }
    // Failed, and not tried again until the settings are pushed.
    return m_pMakeSolid->IsAborted() && !m_bStoppedByUser;
}

// Computes the shell if it is out of date and not aborted. Leaving an aborted one alone matters
// because PreRenderUpdate calls this again and again, and a failed or cancelled computation would
// otherwise restart at once. Returns null when there is no valid shell.
std::shared_ptr<xgm::GSurface> HollowTool::GetResult()
{
    if (m_pMakeSolid == nullptr) {
        return nullptr;
    }
    if (!m_pMakeSolid->IsValid() && !m_pMakeSolid->IsAborted()) {
        // Holes sit on the old shell: a new one drops them all.
        RemoveAllPoints();
        HandSettingsToOperator();
        xgm::MakeSolid* pOperator = m_pMakeSolid.get();
        bool& bStoppedByUser = m_bStoppedByUser;
        bStoppedByUser = false;
        ToolShell::ComputeWithProgress(*this, [pOperator, &bStoppedByUser](xgm::ProgressMonitor* pMonitor) {
            const bool bDone = pOperator->Validate(pMonitor);
            // Only a cancelled monitor marks the stop as the user's. Other failures leave the flag
            // false, and GetAcceptAction and HasNoInnerShell treat them as a missing shell.
            bStoppedByUser = !bDone && pMonitor != nullptr && pMonitor->IsCancelled();
            return bDone;
        });
        // The panel follows what the new shell gives its actions to act on.
        NotifyListeners();
    }
    return m_pMakeSolid->IsValid() ? m_pMakeSolid->GetResult(nullptr) : nullptr;
}

// The ray is tested against the inner shell, not the visible outer surface, and may trigger its
// computation. On a miss, frame and tID stay untouched.
bool HollowTool::FindRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, xgm::Frame3f& frame,
                            uint32_t& tID)
{
    const std::shared_ptr<xgm::GSurface> pShell = GetResult();
    if (pShell == nullptr) {
        return false;
    }
    Wm4::Vector3f vHit;
    unsigned tHit = xgm::IMesh::InvalidID;
    if (!OctreeOf(*pShell).FindRayIntersection(vOrigin, vDirection, vHit, tHit)) {
        return false;
    }
    frame = FrameAt(vHit, pShell->GetMesh()->GetTriNormal(tHit));
    tID = tHit;
    return true;
}

// ---- holes ----------------------------------------------------------------------------------------

std::shared_ptr<Tool> HollowTool::GetTool() { return shared_from_this(); }

std::shared_ptr<HollowTool::Hole> HollowTool::FindHole(uint32_t nID) const
{
    for (const auto& pHole : m_vHoles) {
        if (pHole->nID == nID) {
            return pHole;
        }
    }
    return nullptr;
}

// The hole keeps the point's id, by which OnMovePoint and OnRemovePoint find it again. It is
// completed by UpdateHole before it enters the list, so listeners do not see one without its outer
// end.
bool HollowTool::OnAddPoint(uint32_t nID, const SurfacePoint& point)
{
    auto pHole = std::make_shared<Hole>();
    pHole->nID = nID;
    pHole->innerFrame = point.frame;
    pHole->tID = point.tID;
    UpdateHole(*pHole);
    m_vHoles.push_back(pHole);
    NotifyListeners();
    return true;
}

bool HollowTool::OnRemovePoint(uint32_t nID)
{
    const auto it = std::find_if(m_vHoles.begin(), m_vHoles.end(),
                                 [nID](const std::shared_ptr<Hole>& pHole) { return pHole->nID == nID; });
    if (it == m_vHoles.end()) {
        return false;
    }
    m_vHoles.erase(it);
    NotifyListeners();
    return true;
}

// The hole is changed in place and keeps its id; UpdateHole also discards the cutter, which the
// next PreRenderUpdate builds anew.
bool HollowTool::OnMovePoint(uint32_t nID, const SurfacePoint& point)
{
    const std::shared_ptr<Hole> pHole = FindHole(nID);
    if (pHole == nullptr) {
        return false;
    }
    pHole->innerFrame = point.frame;
    pHole->tID = point.tID;
    UpdateHole(*pHole);
    NotifyListeners();
    return true;
}

// Snaps the point to the nearest spot on the shell and replaces its frame and triangle. Just the
// origin of the incoming frame matters, which is why PlacePoint can pass a bare position. The
// point is unchanged when false is returned.
bool HollowTool::ValidatePoint(SurfacePoint& point)
{
    const std::shared_ptr<xgm::GSurface> pShell = GetResult();
    if (pShell == nullptr) {
        return false;
    }
    Wm4::Vector3f vNearest;
    unsigned tNearest = xgm::IMesh::InvalidID;
    if (!OctreeOf(*pShell).FindNearestPoint(point.frame.GetOrigin(), vNearest, tNearest) ||
        !pShell->GetMesh()->IsTriangle(tNearest)) {
        return false;
    }
    point.tID = tNearest;
    point.frame = FrameAt(vNearest, pShell->GetMesh()->GetTriNormal(tNearest));
    return true;
}

// Shoots a ray from the shell along the hole's axis to find where it leaves the object. The
// shell's normals point towards the outer wall at this stage, as Apply reverses them only on
// accept.
void HollowTool::UpdateHole(Hole& hole)
{
    const Wm4::Vector3f vOrigin = hole.innerFrame.GetOrigin();
    const Wm4::Vector3f vAxis = hole.innerFrame.GetZAxis();
    Wm4::Vector3f vHit;
    unsigned tHit = xgm::IMesh::InvalidID;
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    if (pSurface != nullptr && OctreeOf(*pSurface).FindRayIntersection(vOrigin, vAxis, vHit, tHit)) {
        hole.bThrough = true;
        hole.tOnSurf = tHit;
        hole.outerFrame = FrameAt(vHit, pSurface->GetMesh()->GetTriNormal(tHit));
    } else {
        hole.bThrough = false;
        hole.tOnSurf = xgm::IMesh::InvalidID;
        // With nothing hit, the outer end is put 5 mm along the axis. Since bThrough is false,
        // BuildHoleCutters makes no cutter for such a hole.
        hole.outerFrame = FrameAt(vOrigin + vAxis * MillimetersToScene(5.0f), vAxis);
    }
    // The cached tube was built from the previous frames and no longer fits.
    hole.pCutter.reset();
}

// This is the radius at the inner end. The taper may be negative: radius 1.5 with taper -0.6 gives
// 0.9 before scaling.
float HollowTool::HoleSizeScene() const { return WorldToScene(m_fHoleRadius) + WorldToScene(m_fHoleTaper); }

// Fills in missing cutters and leaves existing ones as they are, whatever their fineness. To
// switch from coarse to fine, ClearHoleCutters has to run first.
void HollowTool::BuildHoleCutters(bool bCoarse)
{
    const std::shared_ptr<xgm::GSurface> pShell = GetResult();
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    // A hole without width cannot be drilled.
    if (pShell == nullptr || pSurface == nullptr || HoleSizeScene() <= MinHoleSize) {
        return;
    }
    const float r = WorldToScene(m_fHoleRadius);
    const float t = WorldToScene(m_fHoleTaper);
    const float e0 = MillimetersToScene(0.5f);
    for (const auto& pHole : m_vHoles) {
        if (pHole->bThrough && pHole->pCutter == nullptr) {
            // The taper is added at the inner end, so the opening in the outer surface keeps the
            // plain radius.
            pHole->BuildCutter(*pSurface, *pShell, r + t, r, bCoarse, e0);
        }
    }
}

void HollowTool::ClearHoleCutters()
{
    for (const auto& pHole : m_vHoles) {
        pHole->pCutter.reset();
    }
}

bool HollowTool::PlacePoint(const Wm4::Vector3f& vPosition)
{
    SurfacePoint point;
    point.frame = xgm::Frame3f(vPosition);
    if (!ValidatePoint(point)) {
        return false;
    }
    uint32_t nID = 0;
    return AddPoint(point, nID);
}

// Spreads holes over the lower part of each shell component: it estimates how many fit, picks a
// low band of vertices, starts at the middle of the band and goes on to the point furthest from
// those placed. Existing holes are removed first, even if no new ones result.
void HollowTool::AutoGenerateHoles()
{
    RemoveAllPoints();
    const std::shared_ptr<xgm::GSurface> pShell = GetResult();
    if (pShell == nullptr) {
        return;
    }
    xgm::VFTriangleMesh& M = *pShell->GetMesh();
    std::vector<std::vector<unsigned>> vComponents;
    MeshUtils::GetConnectedComponents(M, vComponents);

    const float r = WorldToScene(m_fHoleRadius);
    const float t = WorldToScene(m_fHoleTaper);
    // Without width there is no spacing to divide by, and nothing to drill.
    if (r + t <= MinHoleSize) {
        return;
    }
    // Holes are spaced four inner radii apart, and A is the area of a disc of that diameter. With
    // r 1.5 and t 0, D is 6 and A about 28.3.
    const float D = (r + t) * 4.0f;
    const float A = kPi * (D / 2.0f) * (D / 2.0f);

    for (size_t k = 0; k < vComponents.size(); ++k) {
        const std::vector<unsigned>& vTriangles = vComponents[k];
        Wm4::AxisAlignedBox3f B;
        MeshUtils::GetTrianglesBounds(M, vTriangles, B);
        const float fLargest = LargestSide(B);
        // A component shorter than one spacing gets no hole.
        if (fLargest < D) {
            continue;
        }
        xgm::DebugPrintf("     [HollowTool::AutoGenerateHoles] processing component %d\n", static_cast<int>(k));
        std::vector<unsigned> V;
        MeshIndexUtil::TrianglesToVertices(M, vTriangles, V);
        // Y is taken as the height, so the lowest vertex marks the bottom of the component.
        float yMin = FLT_MAX;
        for (unsigned vID : V) {
            Wm4::Vector3f p;
            M.GetVertex(vID, p);
            yMin = std::min(yMin, p.Y());
        }
        const unsigned nLinear = static_cast<unsigned>(fLargest / D);
        const unsigned nArea = static_cast<unsigned>(MeshUtils::ComputeArea(M, vTriangles) / A);
        // A short component is measured by length, since its area would promise more holes than
        // fit in a row. With D 6, a length of 15 gives 2 by length; a length of 20 gives 3, so the
        // area decides, and 1000 / 28.3 gives 35.
        const unsigned nEstimate = nLinear < 3 ? nLinear : nArea;
        // The wanted number is raised to 0 before the cast, because a negative value would wrap to
        // a huge unsigned one.
        const unsigned n = std::min(nEstimate, static_cast<unsigned>(std::max(m_nHolesPerComponent, 0)));
        if (n == 0) {
            continue;
        }
        xgm::DebugPrintf("     [HollowTool::AutoGenerateHoles] estimate can fit %d  (wanted %d, linear %d  area %d)\n",
                         static_cast<int>(n), m_nHolesPerComponent, static_cast<int>(nLinear),
                         static_cast<int>(nArea));

        const float H = B.Max[1] - B.Min[1];
        // If none of the bands below is wide enough, the whole component stays eligible.
        std::set<unsigned> candidates(V.begin(), V.end());
        // Bands grow upwards until one is wide enough, so holes stay as low as possible. For H 10
        // and D 6 the heights are 0.01, 2.5 and 5; for H 40 they are 0.04, 6 and 6, as D caps the
        // last two.
        for (const float K : {0.001f * H, std::min(0.25f * H, D), std::min(0.5f * H, D)}) {
            std::vector<unsigned> vBand;
            for (unsigned vID : V) {
                Wm4::Vector3f p;
                M.GetVertex(vID, p);
                if (p.Y() - yMin < K) {
                    vBand.push_back(vID);
                }
            }
            Wm4::AxisAlignedBox3f bandBox;
            MeshUtils::GetVerticesBounds(M, vBand, bandBox);
            // The band has to be longer than the row of holes: more than 12 for two holes at D 6.
            if (!vBand.empty() && LargestSide(bandBox) > static_cast<float>(n) * D) {
                candidates = std::set<unsigned>(vBand.begin(), vBand.end());
                xgm::DebugPrintf("     [HollowTool::AutoGenerateHoles] using bottom %f%%\n",
                                 static_cast<double>(K * 100.0f));
                break;
            }
        }

        std::vector<unsigned> vBottom;
        // Only triangles with all three corners in the band count, so a band of scattered vertices
        // may yield none, and the component is skipped.
        MeshIndexUtil::VerticesToEnclosedTriangles(M, candidates, vBottom);
        std::sort(vBottom.begin(), vBottom.end());
        if (vBottom.empty()) {
            continue;
        }
        // The band is copied into its own mesh so that distances in FindFurthestVertex run within
        // it and do not take a shortcut through the rest of the shell.
        auto pBottomMesh = new xgm::VFTriangleMesh();
        {
            std::map<unsigned, unsigned> vertexMap;
            for (unsigned tID : vBottom) {
                unsigned tri[3];
                M.GetTriangle(tID, tri);
                for (unsigned& vID : tri) {
                    // A vertex shared by several triangles is copied once. With separate copies
                    // the triangles would not be connected, and the distance search could not
                    // leave the first one.
                    auto it = vertexMap.find(vID);
                    if (it == vertexMap.end()) {
                        Wm4::Vector3f p;
                        M.GetVertex(vID, p);
                        it = vertexMap.emplace(vID, pBottomMesh->AppendVertex(p)).first;
                    }
                    vID = it->second;
                }
                pBottomMesh->AppendTriangle(tri[0], tri[1], tri[2]);
            }
        }
        xgm::GSurface S(pBottomMesh, nullptr, true);
        const Wm4::AxisAlignedBox3f SB = pBottomMesh->GetBounds();
        // The middle of the band in X and Z at its lowest height; the first hole goes to the
        // surface point nearest to it.
        const Wm4::Vector3f c(0.5f * (SB.Min[0] + SB.Max[0]), SB.Min[1], 0.5f * (SB.Min[2] + SB.Max[2]));
        Wm4::Vector3f vFirst;
        unsigned tFirst = xgm::IMesh::InvalidID;
        if (!OctreeOf(S).FindNearestPoint(c, vFirst, tFirst)) {
            continue;
        }
        std::vector<Wm4::Vector3f> vPlaced;
        PlacePoint(vFirst);
        vPlaced.push_back(vFirst);
        // vPlaced grows on each pass whether or not PlacePoint accepted the position, so the loop
        // ends after at most n - 1 passes.
        while (vPlaced.size() < n) {
            const unsigned vFurthest = FindFurthestVertex(S, vPlaced);
            if (!pBottomMesh->IsVertex(vFurthest)) {
                xgm::DebugPrintf("     [HollowTool::AutoGenerateHoles] find-furthest failed after %d holes\n",
                                 static_cast<int>(vPlaced.size()));
                break;
            }
            Wm4::Vector3f p;
            pBottomMesh->GetVertex(vFurthest, p);
            // Pulls the point a quarter of the way back to the centre, because the furthest vertex
            // tends to lie on the band's rim: from 0 to 20 it lands at 15. The position may be off
            // the surface; PlacePoint snaps the hole, and FindFurthestVertex looks up the nearest
            // triangle.
            const Wm4::Vector3f q = c * 0.25f + p * 0.75f;
            PlacePoint(q);
            vPlaced.push_back(q);
        }
    }
}

// ---- accept ---------------------------------------------------------------------------------------

void HollowTool::Apply()
{
    // Failures of an earlier accept must not be reported again.
    m_vFailedHoles.clear();
    const std::shared_ptr<xgm::GSurface> pShell = GetResult();
    if (pShell == nullptr || m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr) {
        return;
    }
    // The shell becomes the wall of a cavity, so its triangles have to face into the cavity for
    // the object to remain a proper solid.
    pShell->GetMesh()->ReverseOrientation(true);
    pShell->Compact(nullptr, nullptr);

    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    m_pTarget->BeginExternalChange();
    // The id range before the inner shell goes in: its undo ends the range
    // there again, so that the object's stored form is the one from before.
    const unsigned nVertexBound = mesh.GetMaxVertexID();
    const unsigned nTriangleBound = mesh.GetMaxTriangleID();
    xgm::IDMap vertexMap, triangleMap;
    // The maps give the new ids of the shell's vertices and triangles in the target; the undo
    // record and the octree update both depend on them.
    mesh.InsertMeshAtIDs(*pShell->GetMesh(), vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);
    auto pMeshChange = std::make_shared<xgm::MeshChange>();
    pMeshChange->SetMeshBounds(nVertexBound, nTriangleBound);
    pMeshChange->SetAddedPart(*pShell->GetMesh(), mesh, vertexMap, triangleMap);
    std::vector<unsigned> vInserted;
    const xgm::VFTriangleMesh& shellMesh = *pShell->GetMesh();
    for (unsigned t = 0; t < shellMesh.GetMaxTriangleID(); ++t) {
        if (shellMesh.IsTriangle(t)) {
            vInserted.push_back(triangleMap.GetNew(t));
        }
    }
    // The octree does not yet know the inserted triangles, and the hole cutting that follows works
    // on this same surface.
    pSurface->GetOctree().InsertTriangles(vInserted, mesh.GetMaxTriangleID());
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    pChange->AddChange(pMeshChange);
    // Closes the bracket opened by BeginExternalChange and hands over the record by which the
    // insertion can be undone.
    m_pTarget->EndExternalSurfaceChange(pChange, true, false);

    if (!m_vHoles.empty()) {
        CutHoles();
    }
    if (!m_vFailedHoles.empty()) {
        ReportWarning(WarningHolesNotDrilled);
    }
}

void HollowTool::CutHoles()
{
    // Display cutters are coarse and would be kept by BuildHoleCutters, so they are dropped first.
    ClearHoleCutters();
    // The cutters are built before the first cut, while tOnSurf still names a triangle of the
    // uncut mesh. Reversing the shell did not affect them, since the axis comes from the two
    // positions and not from normals.
    BuildHoleCutters(false);
    for (const auto& pHole : m_vHoles) {
        // Holes that do not reach the outer surface have no cutter; they are passed over and not
        // listed as failed.
        if (pHole->pCutter == nullptr) {
            continue;
        }
        // A fresh operator for each hole takes the surface as the previous cut left it.
        const std::unique_ptr<xgm::MeshBoolean> pBoolean = MakeHoleBoolean();
        xgm::MeshBoolean& boolean = *pBoolean;
        boolean.m_pJobManager = m_pJobManager.get();
        boolean.SetOperationType(xgm::MeshBoolean::Difference);
        boolean.SetSurfaceA(m_pTarget->GetSurface());
        boolean.SetSurfaceB(pHole->pCutter);
        // Tracking goes with ComputeResultChange below, which delivers the cut as a change to the
        // existing mesh and not as a new mesh.
        boolean.SetTrackChanges(true);
        boolean.SetFastPreview(true);
        const bool bOK1 = boolean.Validate(nullptr);
        // The fast preview alone is not a finished result; it has to be completed before the
        // change is taken from it.
        const bool bOK2 = bOK1 && boolean.Validate_CompleteFastPreview(nullptr);
        auto pChange = std::make_shared<xgm::MeshChange>();
        if (!(bOK1 && bOK2) || !boolean.ComputeResultChange(*pChange)) {
            fcASSERT(bOK1 && bOK2);
            // Reported together after accept: a cavity without its hole traps material.
            m_vFailedHoles.push_back(pHole->nID);
            continue;
        }
        // Reached only after a full success, so a failed hole leaves the target as it was and the
        // remaining holes are still tried.
        m_pTarget->ApplyMeshChange(pChange);
    }
}

std::unique_ptr<xgm::MeshBoolean> HollowTool::MakeHoleBoolean() { return std::make_unique<xgm::MeshBoolean>(); }

// ---- settings ---------------------------------------------------------------------------------------

void HollowTool::NotifyParametersChanged()
{
    // The mark is set by the radius and taper setters. Other settings leave the hole tubes valid,
    // so those are not rebuilt.
    if (m_bHolesMarked) {
        ClearHoleCutters();
        m_bHolesMarked = false;
    }
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

void HollowTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<HollowActivationChangedHistoryNode>(bActivated); });
}

void HollowTool::OnStateCheckpoint()
{
    ToolShell::OnStateCheckpoint(*this);
    if (m_bHolesMarked) {
        ClearHoleCutters();
        m_bHolesMarked = false;
    }
}

void HollowTool::OnResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            // Shell values come from the operator's own defaults, not from the ones Activate
            // derives from the object's size; the offset changes sign on the way. The hole values
            // are the same as in Activate.
            xgm::MakeSolid& op = *m_pMakeSolid;
            op.SetDefaultParameters();
            m_nSolidResolution = op.GetSolidResolution();
            m_nMeshResolution = op.GetMeshResolution();
            m_fOffsetDistance = -op.GetOffsetDistance();
            m_fHoleRadius = 1.5f;
            m_fHoleTaper = 0.0f;
            m_nHolesPerComponent = 2;
        },
        [this] { NotifyParametersChanged(); });
}

int HollowTool::GetSolidResolution() { return m_nSolidResolution; }

// The new value waits in the member. The shell on display stays as it is until the settings are
// pushed, which HasSettingsToPush reports as outstanding; the other shell settings work alike.
void HollowTool::SetSolidResolution(int nResolution)
{
    ToolShell::SetParameter(*this, m_nSolidResolution, ClampResolution(nResolution),
                            [this] { NotifyParametersChanged(); });
}

int HollowTool::GetMeshResolution() { return m_nMeshResolution; }

void HollowTool::SetMeshResolution(int nResolution)
{
    ToolShell::SetParameter(*this, m_nMeshResolution, ClampResolution(nResolution),
                            [this] { NotifyParametersChanged(); });
}

int HollowTool::GetHollowType() { return m_nHollowType; }

// The number is stored unchecked; any value but 0 selects operator type 2.
void HollowTool::SetHollowType(int nType)
{
    ToolShell::SetParameter(*this, m_nHollowType, nType, [this] { NotifyParametersChanged(); });
}

float HollowTool::GetOffsetDistance() { return m_fOffsetDistance; }

void HollowTool::SetOffsetDistance(float fDistance)
{
    // A negative distance becomes 0, so the sign given to the operator cannot flip, and infinity
    // becomes the largest finite value.
    ToolShell::SetParameter(*this, m_fOffsetDistance, std::min(std::max(fDistance, 0.0f), FLT_MAX),
                            [this] { NotifyParametersChanged(); });
}

float HollowTool::GetOffsetDistanceWorld()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return static_cast<float>(m_fOffsetDistance * (pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0));
}

// Converts and then uses the scene setter, so limits and notification exist in one place.
void HollowTool::SetOffsetDistanceWorld(float fDistance)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    SetOffsetDistance(static_cast<float>(fDistance * (pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0)));
}

float HollowTool::GetHoleRadiusWorld() { return m_fHoleRadius; }

void HollowTool::SetHoleRadiusWorld(float fRadius)
{
    ToolShell::SetParameter(*this, m_fHoleRadius, std::min(std::max(fRadius, 0.0f), 100.0f), [this] {
        // A smaller radius raises the lower limit of the taper: with radius 2 and taper -0.8,
        // going to radius 1 moves the taper to -0.4.
        m_fHoleTaper = std::max(m_fHoleTaper, -0.4f * m_fHoleRadius);
        // The mark has to be set before the notification, which is what drops the outdated
        // cutters.
        m_bHolesMarked = true;
        NotifyParametersChanged();
    });
}

float HollowTool::GetHoleTaperWorld() { return m_fHoleTaper; }

void HollowTool::SetHoleTaperWorld(float fTaper)
{
    // The lower limit leaves the inner end at no less than 60 percent of the radius, so a negative
    // taper cannot close the hole.
    ToolShell::SetParameter(*this, m_fHoleTaper, std::min(std::max(fTaper, -0.4f * m_fHoleRadius), 100.0f), [this] {
        m_bHolesMarked = true;
        NotifyParametersChanged();
    });
}

int HollowTool::GetHolesPerComponent() { return m_nHolesPerComponent; }

// Takes effect at the next AutoGenerateHoles; holes already placed stay.
void HollowTool::SetHolesPerComponent(int nHoles)
{
    ToolShell::SetParameter(*this, m_nHolesPerComponent, std::min(std::max(nHoles, 0), 100),
                            [this] { NotifyParametersChanged(); });
}

// ---- builder ------------------------------------------------------------------------------------------

HollowToolBuilder::HollowToolBuilder() : ShellToolBuilder(HollowTool::TypeID) {}

std::shared_ptr<Tool> HollowToolBuilder::MakeTool() { return std::make_shared<HollowTool>(); }

void HollowToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The static cast relies on the tool coming from MakeTool. An empty list, or a first object
    // that is not a mesh, gives a null target, which SetTarget accepts.
    static_cast<HollowTool&>(tool).SetTarget(vTargets.empty() ? nullptr
                                                              : std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

HollowActivationChangedHistoryNode::HollowActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("HollowTool", bActivated)
{
}
