/*
 * Turns pointer rays or points into brush stamps on a triangle mesh. A hit or stroke sample sets
 * the stamp, sample and surface points with their mirror images; RunStrokeStep then gathers the
 * triangles and vertices around the stamp centres and stamps a pending sample or marks the region
 * for redraw. Applying a stamp displaces those vertices, may remesh around them, and brings the
 * octree, normals, boundary flags and screen bounds up to date. The regions in m_vROIs link these
 * stages, and both apply methods refuse to run until m_bRegionReady says they were gathered. A
 * stroke is bracketed by BeginStroke and EndStroke, which opens the change on the target and
 * records it.
 */
#include "BrushTools/VolumeBrushTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/VolumeBrushROIFilters.h"
#include "BrushTools/VolumeBrushStampBuilder.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushOperation3D.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "base/IdPassMarks.h"
#include "geometry/Stamp.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "spatial/ViewFrustum.h"

namespace fc {

namespace {

// Stands for "no triangle" in the octree queries and the flood fill, and for "no group picked yet"
// in m_nStrokeGroup.
constexpr unsigned kInvalid = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265358979324f;
// Squared origin moves up to this (2^-23) leave the symmetry plane alone.
constexpr float kOriginTolerance = 1.1920929e-7f;
constexpr float kNormalSmoothing = 0.25f;

double SecondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Clamps keeping NaN, which then counts as a change.
float ClampTo(float f, float fMin, float fMax) { return std::isnan(f) ? f : std::max(fMin, std::min(fMax, f)); }

// Floats differ when not equal or unordered.
bool Differs(float a, float b) { return !(a == b); }

// The triangles of vRegion reachable from tSeed across edges through
// triangles of the region the filter accepts (the seed included when it
// passes), ascending; empty when the seed is not in the region or refused.
void KeepConnected(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vRegion, unsigned tSeed,
                   xgm::ValidityFunction<unsigned>& filter)
{
    // vRegion is both input and output, so its ids are copied into a set before it is emptied. The
    // set also makes the membership test cheap inside the flood.
    std::unordered_set<unsigned> candidates(vRegion.begin(), vRegion.end());
    vRegion.clear();
    // A failed nearest-point query leaves the seed at kInvalid, which is not among the candidates,
    // so the region comes back empty. Testing membership first also keeps such an id away from the
    // filter.
    if (candidates.count(tSeed) == 0 || !filter.IsValid(tSeed)) {
        return;
    }
    std::unordered_set<unsigned> reached{tSeed};
    std::vector<unsigned> vStack{tSeed};
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        vRegion.push_back(tID);
        std::vector<unsigned> vNeighbours;
        mesh.GetTriNeighbourTris(tID, vNeighbours);
        for (unsigned nID : vNeighbours) {
            if (nID == kInvalid || candidates.count(nID) == 0 || reached.count(nID) != 0) {
                continue;
            }
            // Marked before the filter is asked, so a refused triangle is tested once however many
            // neighbours lead to it. Refused triangles also block the way: in a strip 5-6-7 with
            // seed 5 and 6 refused, the result is 5 alone, even if 7 would pass.
            reached.insert(nID);
            if (filter.IsValid(nID)) {
                vStack.push_back(nID);
            }
        }
    }
    // The stack yields triangles in depth-first order, so the ascending order promised to callers
    // has to be made here.
    std::sort(vRegion.begin(), vRegion.end());
}

void SortUnique(std::vector<unsigned>& v) { MeshIndexUtil::SortUniqueIDs(v); }

}  // namespace

// ---- construction -------------------------------------------------------------------------

VolumeBrushTool::VolumeBrushTool() : m_pStamps(std::make_unique<VolumeBrushStampBuilder>())
{
    m_bBoundsReset = false;

    // Each parameter goes through the tool's own getter and setter, so a value set by name gets
    // the same clamping, change test and notification as a direct call. The lambdas hold a plain
    // pointer to this tool and must not be called once it is gone.
    ToolParameterSet* pSet = GetParameterSet();
    pSet->AddFloatParameter(ToolFloatParameter(
        IVolBrush::kStrength, [this] { return GetStrength(); }, [this](float f) { SetStrength(f); }));
    pSet->AddFloatParameter(ToolFloatParameter(
        IVolBrush::kSize, [this] { return GetSize(); }, [this](float f) { SetSize(f); }));
    pSet->AddFloatParameter(ToolFloatParameter(
        IVolBrush::kDepth, [this] { return GetDepth(); }, [this](float f) { SetDepth(f); }));
    pSet->AddBooleanParameter(ToolBooleanParameter(
        IVolBrush::kVolumetric, [this] { return GetVolumetric(); }, [this](bool b) { SetVolumetric(b); }));
    pSet->AddBooleanParameter(ToolBooleanParameter(
        IVolBrush::kSymmetric, [this] { return GetSymmetry(); }, [this](bool b) { SetSymmetry(b); }));
    pSet->AddBooleanParameter(ToolBooleanParameter(
        IVolBrush::kSurfSnap, [this] { return GetSnapping(); }, [this](bool b) { SetSnapping(b); }));
    pSet->AddFloatParameter(ToolFloatParameter(
        IVolBrush::kLazyness, [this] { return GetLazyness(); }, [this](float f) { SetLazyness(f); }));
    pSet->AddBooleanParameter(ToolBooleanParameter(
        IVolBrush::kContinuous, [this] { return GetFlow(); }, [this](bool b) { SetFlow(b); }));
    pSet->AddGroup(IVolBrush::GetParameterGroupName());
    pSet->SetGroupHandlers(
        IVolBrush::GetParameterGroupName(), [this] { OnInteractionCompleted(); }, [this] { ResetToDefaults(); });
    AddRefinementParameters(*pSet);
    AddFilterFlagParameters(*pSet, true);
    pSet->AddBooleanParameter(ToolBooleanParameter(
        IBrushFilterProp::kBrushOnTarget, [this] { return GetBrushOnTarget(); },
        [this](bool b) { SetBrushOnTarget(b); }));
    pSet->AddFloatParameter(ToolFloatParameter(
        IBrushFilterProp::kAttractStrength, [this] { return GetAttractStrength(); },
        [this](float f) { SetAttractStrength(f); }));
    AddFilterGroup(*pSet);
    AddSymmetryPlaneParameters(*pSet, [this](const Wm4::Vector3f& v) { SetSymmetryNormal(v); });
}

VolumeBrushTool::~VolumeBrushTool() = default;

// The manager's settings win whenever there are any; otherwise the tool makes a private set on
// first use and keeps it. The choice is made anew on each call, so a caller should not hold the
// pointer across a change of manager. The const_cast is there because const methods may be the
// first to need the private set.
BrushSettingsManager* VolumeBrushTool::Shared() const
{
    if (BrushSettingsManager* pSettings = ManagerBrushSettings()) {
        return pSettings;
    }
    if (m_pOwnSettings == nullptr) {
        const_cast<VolumeBrushTool*>(this)->m_pOwnSettings = std::make_unique<BrushSettingsManager>();
    }
    return m_pOwnSettings.get();
}

// Snapping is taken from the shared settings and so carries over, while brushing on the target and
// attraction to it start switched off.
void VolumeBrushTool::LoadOwnSettings()
{
    m_bSurfSnap = Shared()->GetSurfSnap();
    m_bBrushOnTarget = false;
    m_fAttractStrength = 0.0f;
}

void VolumeBrushTool::AnnounceOperation()
{
    m_BrushChangedSignal.Emit();
    m_FilterChangedSignal.Emit();
    m_RefinementChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(IBrushFilterProp::GetParameterGroupName());
    GetParameterSet()->NotifyGroupChanged(IMeshRefinement::GetParameterGroupName());
    NotifyListeners();
}

bool VolumeBrushTool::CanBrushOnTarget()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr && pManager->GetProjectionTarget() != nullptr;
}

bool VolumeBrushTool::CanAttractToTarget() { return CanBrushOnTarget(); }

// With no active operation the brush counts as surface-following, so hit tests still look for the
// mesh when nothing is selected.
bool VolumeBrushTool::FollowsSurface() const
{
    const std::shared_ptr<xgm::BrushOperation3D> pOperation = GetActiveOperation();
    return pOperation == nullptr || pOperation->FollowsSurface();
}

// Does nothing during a stroke: the tool's own stamps change the mesh then, and the tracker holds
// the marks DisplaceStamps made for the stroke's record.
void VolumeBrushTool::OnTargetMeshChanged()
{
    // An undo, redo or another edit while no stroke runs: the tracker starts
    // again from the mesh as it is now.
    if (!m_bActive || m_bStrokeActive || m_pTarget == nullptr || m_pMesh == nullptr) {
        return;
    }
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    if (pSurface == nullptr || pSurface->GetMesh() != m_pMesh) {
        // The surface was replaced: bind the new one.
        BindTargetMesh();
        StartChangeTracker(pSurface);
    } else {
        m_pChangeTracker->BeginTracking(false);
    }
    // The gathered ids belong to the mesh as it was and may now name other elements or none.
    // Dropping them and the ready flag makes ApplyBrush and ApplyDisplacementOnly return false
    // until RunStrokeStep gathers again.
    m_vROIs.clear();
    m_bRegionReady = false;
    m_bBoundsReset = true;
}

// ---- life cycle ----------------------------------------------------------------------------

void VolumeBrushTool::BindForActivation()
{
    // Binding runs first as the inner call: its surface is what the tracker starts on, and m_pMesh
    // is tested only after it.
    StartChangeTracker(BindTargetMesh());
    if (m_pMesh != nullptr) {
        SetOctreeTracking(true);
        m_pMesh->UpdateBoundaryFlags();
    }
}

void VolumeBrushTool::ResetForActivation()
{
    // With no valid hit RunStrokeStep returns at once, so nothing is gathered from a point left
    // over from an earlier activation.
    m_bHitValid = false;
    m_bRegionReady = false;
    m_bPolygonsStale = false;
    m_bButtonDown = false;
}

// ---- settings ------------------------------------------------------------------------------

void VolumeBrushTool::SetStrength(float fStrength) { SetStrengthValue(ClampTo(fStrength, 0.0f, 1.0f)); }

// The limits scale with the base size: a base of 100 allows 0.001 to 20, so a request for 50 gives
// 20. Changing the base does not by itself clamp a size set earlier.
void VolumeBrushTool::SetSize(float fSize) { SetSizeValue(ClampTo(fSize, m_fSizeBase * 0.00001f, m_fSizeBase * 0.2f)); }

// Depth is a signed fraction of the brush size, which CastTarget uses to push the stamp centre
// along the ray. The activity test comes before the first use of ActiveSettings, so an inactive
// tool ignores the call. A NaN passes the clamp and differs even from itself, so it is stored and
// announced each time.
void VolumeBrushTool::SetDepth(float fDepth)
{
    fDepth = ClampTo(fDepth, -1.0f, 1.0f);
    if (!m_bActive || !Differs(fDepth, ActiveSettings().fDepth)) {
        return;
    }
    ActiveSettings().fDepth = fDepth;
    NotifyBrushChanged();
}

void VolumeBrushTool::SetVolumetric(bool bVolumetric)
{
    if (!m_bActive || bVolumetric == ActiveSettings().bVolumetric) {
        return;
    }
    ActiveSettings().bVolumetric = bVolumetric;
    NotifyBrushChanged();
}

void VolumeBrushTool::SetSnapping(bool bSnap)
{
    if (!m_bActive || bSnap == m_bSurfSnap) {
        return;
    }
    // Written to the tool and to the shared settings together, because LoadOwnSettings reads the
    // shared value back and would otherwise undo the change.
    m_bSurfSnap = bSnap;
    Shared()->SetSurfSnap(bSnap);
    NotifyBrushChanged();
}

void VolumeBrushTool::SetBrushOnTarget(bool bOnTarget)
{
    if (!m_bActive || bOnTarget == m_bBrushOnTarget) {
        return;
    }
    m_bBrushOnTarget = bOnTarget;
    NotifyBrushChanged();
}

// The value is stored as given. BuildContext passes it on only when it is above zero and the
// secondary action is off.
void VolumeBrushTool::SetAttractStrength(float fStrength)
{
    if (!m_bActive || !Differs(fStrength, m_fAttractStrength)) {
        return;
    }
    m_fAttractStrength = fStrength;
    NotifyBrushChanged();
}

// Restores how the brush stamps; the refinement fields have their own reset in
// ResetRefinementDefaults. Brush size is left alone. When the active operation has no defaults,
// nothing changes and nobody is notified.
void VolumeBrushTool::ResetToDefaults()
{
    xgm::BrushSettings defaults;
    if (!GetActiveDefaults(defaults)) {
        return;
    }
    xgm::BrushSettings& active = ActiveSettings();
    active.fStrength = defaults.fStrength;
    active.fSpacing = defaults.fSpacing;
    active.fDepth = defaults.fDepth;
    active.nIterations = defaults.nIterations;
    active.bVolumetric = defaults.bVolumetric;
    active.bInvert = defaults.bInvert;
    NotifyBrushChanged();
}

void VolumeBrushTool::ResetRefinementDefaults()
{
    xgm::BrushSettings defaults;
    if (!GetActiveDefaults(defaults)) {
        return;
    }
    xgm::BrushSettings& active = ActiveSettings();
    active.bRefine = defaults.bRefine;
    active.fRefinement = defaults.fRefinement;
    active.fReduce = defaults.fReduce;
    active.fRefineSmoothing = defaults.fRefineSmoothing;
    active.fRefineAdaptivity = defaults.fRefineAdaptivity;
    active.bHoldBoundary = defaults.bHoldBoundary;
    active.bPreserveGroups = defaults.bPreserveGroups;
    NotifyRefinementChanged();
}

// ---- symmetry plane ------------------------------------------------------------------------

void VolumeBrushTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    // The tolerance is on the squared distance, so it corresponds to a move of about 0.000345: a
    // shift of 0.0003 (squared 0.00000009) is ignored and one of 0.0004 (squared 0.00000016) is
    // taken. The negated comparison also turns away an origin containing NaN, which would
    // otherwise reach every mirrored point.
    if (!((vOrigin - m_vPlaneOrigin).SquaredLength() > kOriginTolerance)) {
        return;
    }
    MovePlane(vOrigin, m_mPlaneRotation);
}

void VolumeBrushTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    // All nine entries are compared exactly, with no tolerance, so even a tiny turn moves the
    // plane. A NaN entry equals nothing and therefore counts as a change.
    if (std::equal(static_cast<const float*>(mRotation), static_cast<const float*>(mRotation) + 9,
                   static_cast<const float*>(m_mPlaneRotation))) {
        return;
    }
    MovePlane(m_vPlaneOrigin, mRotation);
}

void VolumeBrushTool::SetSymmetryNormal(const Wm4::Vector3f& vNormal)
{
    // A normal shorter than this has no usable direction. Written as a negated test, it refuses
    // NaN lengths as well.
    if (!(vNormal.Length() >= 1e-8f)) {
        return;
    }
    // The normal is expressed as the rotation that carries the reference frame's Z axis onto it.
    // Going through the rotation setter leaves the plane alone when that rotation is already in
    // place.
    ITransformable_SetRotation(RotationBetween(ReferenceFrame().GetZAxis(), vNormal));
}

// ---- hit testing ---------------------------------------------------------------------------

bool VolumeBrushTool::CastTarget(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                 Wm4::Vector3f& vCentre, Wm4::Vector3f& vSurface)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<xgm::ISpatialTargetQuery> pTarget =
        pManager != nullptr ? pManager->GetProjectionTarget() : nullptr;
    if (pTarget == nullptr || !pTarget->HasRayIntersection()) {
        return false;
    }
    Wm4::Vector3f vHit;
    Wm4::Vector3f vNormal;
    if (!pTarget->FindRayIntersection(vOrigin, vDirection, vHit, &vNormal)) {
        return false;
    }
    // The surface point keeps the true hit, while the centre may sink below or rise above it. With
    // size 2 and depth 0.5 the centre lies 1 unit further along the ray; with depth -0.5 it lies 1
    // unit back towards the ray's origin. The direction is normalised first so that its length
    // does not scale the offset. On a miss neither output is written.
    vSurface = vHit;
    vCentre = vHit;
    const float fDepth = ActiveSettings().fDepth;
    if (std::fabs(fDepth) > 0.0001f) {
        Wm4::Vector3f vUnit = vDirection;
        vUnit.Normalize();
        vCentre = vHit + m_fSize * fDepth * vUnit;
    }
    return true;
}

// Falls back to the given point when there is no octree or the query finds nothing, so callers get
// a usable position in either case. A failed query's output is dropped.
Wm4::Vector3f VolumeBrushTool::NearestSurfacePoint(const Wm4::Vector3f& vPoint) const
{
    Wm4::Vector3f vNearest = vPoint;
    unsigned nTriangle = kInvalid;
    if (m_pOctree != nullptr && m_pOctree->FindNearestPoint(vPoint, vNearest, nTriangle)) {
        return vNearest;
    }
    return vPoint;
}

// Overwrites all three mirrored points from the primary ones, so it must run after those are set.
// It also replaces the mirrored side's own previous position, which is why the callers that track
// that side separately skip it.
void VolumeBrushTool::MirrorAllPoints()
{
    m_vMirrorSurfacePoint = Reflect(m_vSurfacePoint);
    m_vMirrorStampCentre = Reflect(m_vStampCentre);
    m_vMirrorSampleCentre = Reflect(m_vSampleCentre);
}

// Succeeds even when the ray misses: the centre then comes from the brush plane, and
// m_bHitOnSurface is what tells the two cases apart. Stamp and sample centres start out equal, so
// a fresh hit carries no stroke direction.
bool VolumeBrushTool::UpdateHitPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection)
{
    Wm4::Vector3f vCentre;
    Wm4::Vector3f vSurface;
    unsigned nTriangle = kInvalid;
    const bool bHit = m_bBrushOnTarget ? CastTarget(vOrigin, vDirection, vCentre, vSurface)
                                       : CastMesh(vOrigin, vDirection, vCentre, vSurface, nTriangle);
    m_bHitOnSurface = bHit;
    if (!bHit) {
        vCentre = CastBrushPlane(vOrigin, vDirection);
        vSurface = vCentre;
    }
    // Set after the miss case has cast onto the brush plane, since that plane belongs to the
    // previous hit and this call moves it.
    SetBrushFrame(vCentre, vDirection);
    m_vStampCentre = vCentre;
    m_vSampleCentre = vCentre;
    m_vSurfacePoint = vSurface;
    if (m_bSymmetric) {
        bool bMirrored = false;
        // Casting the reflected ray lets the mirrored brush land on the real surface where the two
        // halves of the mesh differ. It needs a primary hit on the mesh, snapping, and an
        // operation that follows the surface. In other cases, or when the reflected ray misses,
        // the plain reflection is used.
        if (bHit && !m_bBrushOnTarget && m_bSurfSnap && FollowsSurface()) {
            Wm4::Vector3f vMirrorCentre;
            Wm4::Vector3f vMirrorSurface;
            unsigned nMirrorTriangle = kInvalid;
            if (CastMesh(Reflect(vOrigin), ReflectVector(vDirection), vMirrorCentre, vMirrorSurface,
                         nMirrorTriangle)) {
                m_vMirrorStampCentre = vMirrorCentre;
                m_vMirrorSampleCentre = vMirrorCentre;
                m_vMirrorSurfacePoint = vMirrorSurface;
                bMirrored = true;
            }
        }
        if (!bMirrored) {
            MirrorAllPoints();
        }
    }
    m_bHitValid = true;
    return true;
}

bool VolumeBrushTool::SetBrushHitAtPoint(const Wm4::Vector3f& vPoint)
{
    // A bare point has no ray, so the brush frame gets a fixed view direction along negative Z.
    SetBrushFrame(vPoint, Wm4::Vector3f(0.0f, 0.0f, -1.0f));
    m_vSurfacePoint = vPoint;
    // The stamp goes to the nearest surface point for operations that follow the surface, while
    // m_vSurfacePoint above keeps the position that was passed in.
    const Wm4::Vector3f q = FollowsSurface() ? NearestSurfacePoint(vPoint) : vPoint;
    m_vStampCentre = q;
    m_vSampleCentre = q;
    if (m_bSymmetric) {
        MirrorAllPoints();
        if (FollowsSurface()) {
            m_vMirrorSampleCentre = NearestSurfacePoint(m_vMirrorSampleCentre);
        }
    }
    m_bHitValid = true;
    return true;
}

void VolumeBrushTool::BeginStroke(float fPressure)
{
    // The pressure is taken before the guard, so a second call during a stroke updates it without
    // restarting anything.
    m_fPressure = fPressure;
    if (m_bStrokeActive || m_pTarget == nullptr || m_pMesh == nullptr) {
        return;
    }
    m_bStrokeActive = true;
    m_bSamplePending = true;
    m_bPressStampDue = true;
    m_StrokeSamples.BeginStroke();
    // The refine setting is latched here for RecordStroke, so toggling it halfway does not alter
    // how the finished stroke is recorded.
    m_bRefineStroke = ActiveSettings().bRefine;
    // Makes the first group-restricted GatherRegions of this stroke pick the group again from the
    // triangle under the brush.
    m_nStrokeGroup = kInvalid;
    // A change may already be open on the target, and opening it a second time would not pair with
    // a single close.
    if (!m_pTarget->IsInExternalChange()) {
        m_pTarget->BeginExternalChange();
    }
}

void VolumeBrushTool::ContinueStroke(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, float fPressure,
                                     bool bApply)
{
    BrushStrokeSample sample;
    sample.vRayOrigin = vOrigin;
    sample.vRayDirection = vDirection;
    sample.fPressure = fPressure;
    sample.bApply = bApply;
    OfferStrokeSample(sample);
}

void VolumeBrushTool::ContinueStrokeAtPoint(const Wm4::Vector3f& vPoint, float fPressure, bool bApply)
{
    BrushStrokeSample sample;
    // This flag decides which fields TakeStrokeSample reads: the point when set, the ray
    // otherwise. The unused ones keep their defaults.
    sample.bAtPoint = true;
    sample.vPoint = vPoint;
    sample.fPressure = fPressure;
    sample.bApply = bApply;
    OfferStrokeSample(sample);
}

void VolumeBrushTool::TakeStrokeSample(const BrushStrokeSample& sample)
{
    m_fPressure = sample.fPressure;
    if (m_bStrokeActive) {
        m_StrokeSamples.NoteTaken(sample);
        if (!sample.bApply) {
            // A sample that only moves the brush: the next stamp no longer
            // lies on the press point.
            m_StrokeSamples.TakePressRepeat();
        }
    }
    if (sample.bAtPoint) {
        TakeStrokePoint(sample.vPoint, sample.bApply);
    } else {
        TakeStrokeRay(sample.vRayOrigin, sample.vRayDirection, sample.bApply);
    }
}

void VolumeBrushTool::TakeStrokeRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bApply)
{
    m_bSamplePending = bApply;
    // The stamp trails one sample behind the pointer: the last sample becomes the stamp centre
    // before the new hit replaces it. After samples at x = 0, 1 and 3 the stamp is at 1 and the
    // sample at 3, and DisplaceStamps hands both to the operation. When the ray misses a followed
    // surface the sample stays put, so both coincide.
    m_vStampCentre = m_vSampleCentre;
    Wm4::Vector3f vCentre;
    Wm4::Vector3f vSurface;
    unsigned nTriangle = kInvalid;
    if (m_bBrushOnTarget) {
        if (CastTarget(vOrigin, vDirection, vCentre, vSurface)) {
            m_vSampleCentre = vCentre;
            m_vSurfacePoint = vSurface;
        }
        // Reflected even after a miss, because the stamp centre has moved on by one sample. The
        // target is not cast against a second time for the mirrored side.
        if (m_bSymmetric) {
            MirrorAllPoints();
        }
        return;
    }
    if (FollowsSurface()) {
        const bool bHit = CastMesh(vOrigin, vDirection, vCentre, vSurface, nTriangle);
        if (bHit) {
            m_vSampleCentre = vCentre;
            m_vSurfacePoint = vSurface;
        }
        if (m_bSymmetric) {
            bool bMirrored = false;
            if (m_bSurfSnap) {
                Wm4::Vector3f vMirrorCentre;
                Wm4::Vector3f vMirrorSurface;
                unsigned nMirrorTriangle = kInvalid;
                if (bHit && CastMesh(Reflect(vOrigin), ReflectVector(vDirection), vMirrorCentre, vMirrorSurface,
                                     nMirrorTriangle)) {
                    // When both rays hit, the mirrored side keeps its own one-sample lag: its old
                    // sample becomes its stamp centre before being overwritten. Reflecting the
                    // primary stamp instead could lift it off an uneven half. If only the
                    // reflected ray misses, that history is given up and all points are reflected.
                    m_vMirrorStampCentre = m_vMirrorSampleCentre;
                    m_vMirrorSampleCentre = vMirrorCentre;
                    m_vMirrorSurfacePoint = vMirrorSurface;
                    bMirrored = true;
                } else if (!bHit) {
                    // A miss: the mirrored stamp follows its own previous sample.
                    m_vMirrorStampCentre = m_vMirrorSampleCentre;
                    bMirrored = true;
                }
            }
            if (!bMirrored) {
                MirrorAllPoints();
            }
        }
        return;
    }
    // Move and drag samples stay on the camera-facing plane of the last hit.
    m_vSampleCentre = CastBrushPlane(vOrigin, vDirection);
    // There is no separate surface hit in this mode, so the indicator's surface point is the
    // sample itself.
    m_vSurfacePoint = m_vSampleCentre;
    if (m_bSymmetric) {
        MirrorAllPoints();
    }
}

void VolumeBrushTool::TakeStrokePoint(const Wm4::Vector3f& vPoint, bool bApply)
{
    m_bSamplePending = bApply;
    m_vSurfacePoint = vPoint;
    const Wm4::Vector3f q = FollowsSurface() ? NearestSurfacePoint(vPoint) : vPoint;
    // Same one-sample lag as in TakeStrokeRay, so the order of these two assignments matters. The
    // brush frame is not touched here and stays as the last hit set it.
    m_vStampCentre = m_vSampleCentre;
    m_vSampleCentre = q;
    if (m_bSymmetric) {
        MirrorAllPoints();
        if (FollowsSurface()) {
            m_vMirrorSampleCentre = NearestSurfacePoint(m_vMirrorSampleCentre);
        }
    }
}

void VolumeBrushTool::EndStroke()
{
    if (!m_bStrokeActive) {
        return;
    }
    // Every stamp of the drag is applied before the stroke is recorded.
    FinishStrokeSteps();
    // Cleared only after the remaining steps have run, because RunStrokeStep stamps only while
    // this flag is set and would otherwise treat them as plain hovering.
    m_bStrokeActive = false;
    m_bSamplePending = false;
    // Every stamp accumulated the region it changed and the view refreshed it
    // frame by frame.
    RecordStroke(m_bRefineStroke, true);
    // Reset after RecordStroke has been given its value; clearing it earlier would record a
    // refining stroke as a non-refining one.
    m_bRefineStroke = false;
    CompactChangedNodes();
    // The frame after the stroke redraws what the release changed over the
    // stroke's last frame.
    EndStrokeRegion(false);
}

// The three lists come back with equal length, 1 or 2, and matching indices: entry 0 is the brush,
// entry 1 its mirror image. Earlier contents are replaced.
void VolumeBrushTool::GetBrushIndicator(std::vector<Wm4::Vector3f>& vSamples, std::vector<Wm4::Vector3f>& vStamps,
                                        std::vector<Wm4::Vector3f>& vSurface) const
{
    const size_t n = m_bSymmetric ? 2 : 1;
    vSamples.resize(n);
    vStamps.resize(n);
    vSurface.resize(n);
    vSamples[0] = m_vSampleCentre;
    vStamps[0] = m_vStampCentre;
    vSurface[0] = m_vSurfacePoint;
    if (n == 2) {
        vSamples[1] = m_vMirrorSampleCentre;
        vStamps[1] = m_vMirrorStampCentre;
        vSurface[1] = m_vMirrorSurfacePoint;
    }
}

// ---- the per-frame update ------------------------------------------------------------------

void VolumeBrushTool::GatherRegions()
{
    xgm::VFTriangleMesh& mesh = *m_pMesh;
    // Region 0 belongs to the stamp centre and region 1 to the mirrored centre. DisplaceStamps
    // relies on this, passing the region index on to pick the matching stamp.
    m_vROIs.resize(m_bSymmetric ? 2 : 1);
    m_pScreenBounds->AddPoint(m_vStampCentre);
    if (m_bSymmetric) {
        m_pScreenBounds->AddPoint(m_vMirrorStampCentre);
    }
    const std::shared_ptr<xgm::ScalarStamp3D> pStamp = SelectedStamp();
    const float r = pStamp != nullptr ? pStamp->GetShapeParameter() : m_fSize;
    for (size_t k = 0; k < m_vROIs.size(); ++k) {
        xgm::BrushROI& roi = m_vROIs[k];
        const Wm4::Vector3f vCentre = k == 0 ? m_vStampCentre : m_vMirrorStampCentre;
        // A cube around the centre that encloses the stamp's sphere: radius 2 at (1, 0, 0) gives x
        // from -1 to 3, and y and z from -2 to 2. The region may thus hold corner triangles beyond
        // the radius.
        const Wm4::AxisAlignedBox3f box(vCentre.X() - r, vCentre.X() + r, vCentre.Y() - r, vCentre.Y() + r,
                                        vCentre.Z() - r, vCentre.Z() + r);
        roi.vTriangles.clear();
        m_pOctree->CollectTrianglesInBox(box, roi.vTriangles);
        roi.vStampCenter = vCentre;
        roi.vNearestPoint = vCentre;
        // Reset before the query, since a reused region still holds the last step's triangle and a
        // query that finds nothing could leave it there as a stale seed.
        roi.nNearestTriangle = kInvalid;
        m_pOctree->FindNearestPoint(vCentre, roi.vNearestPoint, roi.nNearestTriangle);
    }

    const bool bVolumetric = ActiveSettings().bVolumetric;
    const bool bRestrictToGroup = Shared()->GetRestrictToGroup();
    // A volumetric brush without group restriction keeps every triangle in the box, including
    // separate sheets such as the far side of a thin wall. Otherwise only what connects to the
    // nearest triangle is kept, and the far side drops out unless the surface joins it inside the
    // box.
    if (!bVolumetric || bRestrictToGroup) {
        VBT_TriangleROIFilter filter(&mesh);
        if (bRestrictToGroup) {
            // The group is picked once, from the primary region, and then held: dragging onto
            // another group does not switch to it, and the mirrored region is filtered by the same
            // group. The IsTriangle test covers a nearest query that found nothing.
            if (m_nStrokeGroup == kInvalid && mesh.IsTriangle(m_vROIs[0].nNearestTriangle)) {
                m_nStrokeGroup = mesh.GetTriangleGroup(m_vROIs[0].nNearestTriangle);
            }
            filter.SetGroupTest(true, m_nStrokeGroup);
        }
        if (bVolumetric) {
            m_pStamps->SetFalloff(pStamp);
            m_pStamps->SetOperation(GetActiveOperation());
            m_pStamps->SetStampCentres(m_vStampCentre, m_vMirrorStampCentre);
            // Index -1 puts both centres in one stamp, so a single filter serves both regions. The
            // stamp is the builder's reused displacement wrapper, so the filter has to be finished
            // with before DisplaceStamps aims it elsewhere.
            filter.SetStampTest(true, m_pStamps->BuildDisplacementStamp(true, m_bSymmetric, -1));
        }
        for (xgm::BrushROI& roi : m_vROIs) {
            KeepConnected(mesh, roi.vTriangles, roi.nNearestTriangle, filter);
        }
    }

    for (xgm::BrushROI& roi : m_vROIs) {
        roi.vVertices.clear();
        if (bRestrictToGroup) {
            VBT_VertexROIFilter vertexFilter(&mesh);
            vertexFilter.SetGroupBorderTest(true);
            MeshIndexUtil::TrianglesToVertices(mesh, roi.vTriangles, roi.vVertices, nullptr, &vertexFilter);
        } else {
            MeshIndexUtil::TrianglesToVertices(mesh, roi.vTriangles, roi.vVertices);
        }
        // Both conversions give their ids sorted and each once.
        roi.vTriangles.clear();
        // Rebuilding the triangles from the vertices takes in every triangle that touches a
        // movable vertex, even one the box or flood left out. Moving a vertex reshapes all of
        // those, so they must all be in the region.
        MeshIndexUtil::VerticesToTriangles(mesh, roi.vVertices, roi.vTriangles);
    }

    if (Shared()->GetRestrictToExterior()) {
        ExteriorSurfaceTriangleROIFilter exterior(&mesh);
        std::vector<unsigned> vOutside;
        std::vector<unsigned> vAround;
        for (xgm::BrushROI& roi : m_vROIs) {
            // The vertices of the region's exterior triangles, sorted.
            vOutside.clear();
            for (unsigned tID : roi.vTriangles) {
                if (exterior.IsValid(tID)) {
                    unsigned nTri[3];
                    mesh.GetTriangle(tID, nTri);
                    vOutside.insert(vOutside.end(), nTri, nTri + 3);
                }
            }
            SortUnique(vOutside);
            thread_local xgm::IdPassMarks outside;
            outside.Begin(mesh.GetMaxVertexID());
            for (unsigned vID : vOutside) {
                outside.Set(vID);
            }
            // Needs no capture because the marks are thread_local and so have static storage. They
            // are reused from region to region, which makes the Begin call above essential for
            // each one.
            auto isOutside = [](unsigned vID) { return outside.Has(vID); };
            // The triangles around them with all three vertices among them.
            vAround.clear();
            MeshIndexUtil::VerticesToTriangles(mesh, vOutside, vAround);
            for (unsigned tID : vAround) {
                const unsigned* t = mesh.GetTriangle(tID);
                if (isOutside(t[0]) && isOutside(t[1]) && isOutside(t[2])) {
                    roi.vTriangles.push_back(tID);
                }
            }
            SortUnique(roi.vTriangles);
            // Only vertices the region already took: the exterior test must
            // not bring back the group borders the group filter left out.
            roi.vVertices.erase(std::remove_if(roi.vVertices.begin(), roi.vVertices.end(),
                                               [&](unsigned vID) { return !isOutside(vID); }),
                                roi.vVertices.end());
        }
    }
}

void VolumeBrushTool::RunStrokeStep()
{
    if (!m_bHitValid || m_pMesh == nullptr || m_pOctree == nullptr) {
        return;
    }
    // Regions are gathered afresh on each step, since the centres move and the previous stamp may
    // have changed the mesh's triangles.
    GatherRegions();
    m_vRegionTriangles.clear();
    m_bRegionReady = true;

    if (m_bStrokeActive && m_bSamplePending) {
        // The flag is read and cleared before the repeat test. On the press itself the
        // short-circuit leaves TakePressRepeat uncalled, so the repeat is still there to be used
        // up by the next sample.
        const bool bPress = m_bPressStampDue;
        m_bPressStampDue = false;
        // The first sample after the press stamp lands on the press point
        // again: stamping it twice would raise a blob where the stroke starts.
        const bool bPressRepeat = !bPress && m_StrokeSamples.TakePressRepeat();
        if (!bPressRepeat) {
            StampPendingSample(bPress);
        }
        // The sample counts as used even when it was skipped as a repeat; otherwise the next step
        // would stamp it.
        m_bSamplePending = false;
    } else {
        // Without a pending sample nothing is displaced: this branch grows the screen bounds
        // around the region and lists its triangles, so the area under a hovering brush is
        // redrawn.
        bool bAny = false;
        for (const xgm::BrushROI& roi : m_vROIs) {
            bAny = bAny || !roi.vVertices.empty();
        }
        if (bAny) {
            for (const xgm::BrushROI& roi : m_vROIs) {
                for (unsigned vID : roi.vVertices) {
                    Wm4::Vector3f v;
                    m_pMesh->GetVertex(vID, v);
                    m_pScreenBounds->AddPoint(v);
                }
                m_vRegionTriangles.insert(m_vRegionTriangles.end(), roi.vTriangles.begin(), roi.vTriangles.end());
            }
            const std::shared_ptr<xgm::ScalarStamp3D> pStamp = SelectedStamp();
            const float r = pStamp != nullptr ? pStamp->GetShapeParameter() : m_fSize;
            const Wm4::Vector3f& c = m_vStampCentre;
            m_pScreenBounds->AddBox(
                Wm4::AxisAlignedBox3f(c.X() - r, c.X() + r, c.Y() - r, c.Y() + r, c.Z() - r, c.Z() + r));
            // Near the symmetry plane the two regions overlap, and their joined lists then hold
            // some triangles twice.
            SortUnique(m_vRegionTriangles);
        }
    }
    ApplyBoundsReset();
}

void VolumeBrushTool::AddRegionFootprints()
{
    for (const xgm::BrushROI& roi : m_vROIs) {
        xgm::AddTrianglesToBounds(*m_pMesh, roi.vTriangles, *m_pScreenBounds);
    }
}

// ---- stroke application --------------------------------------------------------------------

void VolumeBrushTool::BuildContext(xgm::BrushContext& context) const
{
    FillBrushContext(context);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    context.pProjectionTarget = pManager != nullptr ? pManager->GetProjectionTarget() : nullptr;
    // A zero here means no attraction. Secondary strokes, values at or below zero and NaN all end
    // up as zero.
    context.fAttractStrength = (!m_bSecondary && m_fAttractStrength > 0.0f) ? m_fAttractStrength : 0.0f;
}

float VolumeBrushTool::PrepareSettings(xgm::BrushSettings& settings)
{
    // The square root makes light pressure count for more: 0.25 becomes 0.5, while 1 stays 1.
    // Negative pressure is raised to 0 first, because its root would be NaN. The returned strength
    // is what the caller writes back when the stamp is done.
    const float fStrength = PrepareStampSettings(settings, m_bStrokeModifier, std::sqrt(std::max(0.0f, m_fPressure)));
    m_fLastAppliedStrength = settings.fStrength;
    return fStrength;
}

void VolumeBrushTool::DisplaceStamps(bool bMarkTriangles, xgm::BrushSettings& settings)
{
    const std::shared_ptr<xgm::BrushOperation3D> pOperation = GetActiveOperation();
    xgm::BrushContext context;
    BuildContext(context);
    pOperation->SetColor(m_vColor);
    m_pStamps->SetFalloff(SelectedStamp());
    m_pStamps->SetOperation(pOperation);
    m_pStamps->SetStampCentres(m_vStampCentre, m_vMirrorStampCentre);
    for (size_t k = 0; k < m_vROIs.size(); ++k) {
        xgm::BrushROI& roi = m_vROIs[k];
        // Remeshing can replace whole triangles, so ApplyBrush has the triangles marked, while a
        // pure displacement needs only the vertices. The marks are made before Apply, while the
        // region still has its old shape.
        if (bMarkTriangles) {
            m_pChangeTracker->MarkTrianglesModified(roi.vTriangles);
        } else {
            m_pChangeTracker->MarkVerticesModified(roi.vVertices);
        }
        pOperation->SetPositionNormal(m_vStampCentre, m_vSampleCentre);
        if (k == 1) {
            pOperation->SetPositionNormal(m_vMirrorStampCentre, m_vMirrorSampleCentre);
        }
        // The index selects one centre per region, and without symmetry it is ignored. Each pass
        // gets the same wrapper aimed anew, so a stamp from the previous pass must not be kept.
        const std::shared_ptr<xgm::ScalarStamp3D> pStamp =
            m_pStamps->BuildDisplacementStamp(true, m_bSymmetric, static_cast<int>(k));
        pOperation->Apply(context, roi, settings, pStamp, m_pScreenBounds.get());
        if (m_vROIs.size() > 1) {
            // Both stamps start from the same mesh; the merge combines them.
            roi.RestorePositions(*m_pMesh);
        }
    }
    if (m_vROIs.size() > 1) {
        xgm::MergeROIPositions(m_vROIs, *m_pMesh);
    }
    // Both apply methods work from this list afterwards, so it is collected once the merge has
    // settled the final positions.
    xgm::GetModifiedVertices(m_vROIs, m_vModifiedVertices);
}

bool VolumeBrushTool::ApplyBrush()
{
    const std::shared_ptr<xgm::BrushOperation3D> pOperation = GetActiveOperation();
    // The stamp and operation are tested here because DisplaceStamps uses the operation without a
    // check of its own.
    if (!m_bRegionReady || m_pMesh == nullptr || pOperation == nullptr || SelectedStamp() == nullptr) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    auto step = start;
    xgm::VFTriangleMesh& mesh = *m_pMesh;
    xgm::BrushSettings& settings = ActiveSettings();
    const float fStrength = PrepareSettings(settings);
    // The normals are estimated once, after the refinement, over every vertex
    // of the refined region (which holds every displaced one).
    DisplaceStamps(true, settings);
    xgm::DebugPrintf("[VolumeBrushTool::Apply] displace mesh: %2.5f  (modifiedV %7d)\n", SecondsSince(step),
                     static_cast<int>(m_vModifiedVertices.size()));
    step = std::chrono::steady_clock::now();

    // Sorted and each once, as every conversion below gives them.
    std::vector<unsigned> vTouched;
    MeshIndexUtil::VerticesToTriangles(mesh, m_vModifiedVertices, vTouched);
    // Keeps the remesher off interior triangles, even where a displaced vertex touches one.
    if (Shared()->GetRestrictToExterior()) {
        ExteriorSurfaceTriangleROIFilter exterior(&mesh);
        MeshIndexUtil::FilterInPlace(vTouched, exterior);
    }

    {
        // One remesher per application, released when it ends: nothing reads
        // it afterwards, and it must not outlive the mesh and tracker it is
        // bound to.
        xgm::MeshRefinement remesher;
        m_bHoldsRemesher = true;
        remesher.Initialize(&mesh, nullptr);
        // DisplaceStamps left the shared wrapper aimed at the last region's centre, so it is built
        // again with index -1 to cover both.
        pOperation->SetupRefinement(remesher, settings, m_pStamps->BuildDisplacementStamp(true, m_bSymmetric, -1));
        // Scales the setting down before use: a smoothing of 0.5 gives an alpha of 0.35.
        m_fLastSmoothingAlpha = settings.fRefineSmoothing * 0.7f;
        remesher.SetSmoothingAlpha(m_fLastSmoothingAlpha);
        // The raw pointer outlives the temporary because, with bTransformed set, the result is a
        // wrapper the builder itself owns. The edge scale call below builds the same wrapper again
        // with equal arguments, so this pointer still sees the right stamp.
        remesher.SetSmoothingDampingFunction3D(m_pStamps->BuildRefinementWeightStamp(true, m_bSymmetric, 0.0f).get());
        remesher.SetFixedBoundary(Shared()->GetHoldBoundary());
        remesher.SetPreserveROIBoundary(false);
        remesher.SetEdgeScaleFunction3D(m_pStamps->BuildRefinementWeightStamp(true, m_bSymmetric, 0.0f).get());
        const float a = settings.fRefineAdaptivity;
        if (a > 0.0f) {
            // Higher adaptivity means a stricter angle: 1 gives 5 degrees, 0.5 gives 10, and
            // values near 0 approach 15. At 0 the angle test gives way to plain edge length, and
            // the stored angle of -1 shows that.
            m_fLastAdaptiveAngle = (5.0f + 10.0f * (1.0f - a)) * kPi / 180.0f;
            remesher.SetCollapseTest(xgm::MeshRefinement::CollapseTestKeepNormals);
            remesher.SetCollapseAngles(-kPi, m_fLastAdaptiveAngle);
        } else {
            m_fLastAdaptiveAngle = -1.0f;
            remesher.SetCollapseTest(xgm::MeshRefinement::CollapseTestPlainLength);
        }
        xgm::AddTrianglesToBounds(mesh, vTouched, *m_pScreenBounds);
        // The triangles leave the octree while their ids still name them; once refinement has run,
        // some may be gone or changed. Their old extent was added to the bounds just before for
        // the same reason.
        m_pOctree->RemoveTriangles(vTouched);
        AttachRefinement(remesher, vTouched, false);
        if (Shared()->GetPreserveGroups()) {
            remesher.ConstrainBoundaryEdges(true);
        }
        // Non-manifold edges touching the region stay as they are.
        std::set<std::pair<unsigned, unsigned>> fixedEdges;
        for (unsigned tID : vTouched) {
            unsigned nEdges[3];
            if (!mesh.GetTriEdges(tID, nEdges)) {
                continue;
            }
            for (unsigned eID : nEdges) {
                if (mesh.IsNonManifold(eID)) {
                    unsigned nV[2];
                    mesh.GetEdgeV(eID, nV);
                    // Both directions are stored so that a lookup finds the edge whichever way
                    // round its vertices are given. Edge 4-9 goes in as (4, 9) and (9, 4), and the
                    // loop further down registers it once, through the pair with the smaller id
                    // first.
                    fixedEdges.insert(std::make_pair(nV[0], nV[1]));
                    fixedEdges.insert(std::make_pair(nV[1], nV[0]));
                }
            }
        }
        remesher.AddConstraint(std::make_shared<xgm::RefinementConstraint>(fixedEdges, false));
        // The shared constraint alone lets an edge be split along its line;
        // a fixed edge is also never split or flipped.
        for (const auto& edge : fixedEdges) {
            if (edge.first < edge.second) {
                remesher.AddConstrainedEdge(edge.first, edge.second);
            }
        }
        // Called whether or not refinement is on, since the triangles taken out of the octree have
        // to go back either way. From here on vTouched is read as the region after remeshing.
        RefineOrReinsert(remesher, settings.bRefine, vTouched);
    }
    m_bHoldsRemesher = false;

    std::vector<unsigned> vRegion;
    MeshIndexUtil::TrianglesToVertices(mesh, vTouched, vRegion);
    // Normals come after refinement, so vertices it created are covered too. Smoothing has to
    // follow this estimate, because it works on the normals written here.
    MeshUtils::EstimateNormals(mesh, vRegion, 1, false);
    for (unsigned vID : vRegion) {
        mesh.UpdateBoundaryFlag(vID);
    }
    SmoothNormals(vRegion, kNormalSmoothing);
    // The triangles around the region (the region's own among them) are
    // shaded with its new normals.
    std::vector<unsigned> vShaded;
    MeshIndexUtil::VerticesToTriangles(mesh, vRegion, vShaded);
    xgm::AddTrianglesToBounds(mesh, vShaded, *m_pScreenBounds);
    // settings refers to the live active settings, not a copy. Without this the strength prepared
    // for one stamp would become the starting value of the next.
    settings.fStrength = fStrength;
    ++m_nAppliedStamps;
    xgm::DebugPrintf("[VolumeBrushTool::Apply] refine, update octree, est normals: %2.5f\n", SecondsSince(step));
    xgm::DebugPrintf("[VolumeBrushTool::Apply] total time: %2.5f\n", SecondsSince(start));
    return true;
}

// The counterpart of ApplyBrush for stamps that move vertices without remeshing. The triangles
// stay the same, so no remesher is set up and m_vModifiedVertices remains valid to the end.
bool VolumeBrushTool::ApplyDisplacementOnly()
{
    const std::shared_ptr<xgm::BrushOperation3D> pOperation = GetActiveOperation();
    if (!m_bRegionReady || m_pMesh == nullptr || pOperation == nullptr || SelectedStamp() == nullptr) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    auto step = start;
    xgm::VFTriangleMesh& mesh = *m_pMesh;
    xgm::BrushSettings& settings = ActiveSettings();
    const float fStrength = PrepareSettings(settings);
    DisplaceStamps(false, settings);
    xgm::DebugPrintf("[VolumeBrushTool::ApplyDisplacementOnly] displace mesh: %2.5f  (modifiedV %7d)\n",
                     SecondsSince(step), static_cast<int>(m_vModifiedVertices.size()));
    step = std::chrono::steady_clock::now();

    std::vector<unsigned> vTouched;
    MeshIndexUtil::VerticesToTriangles(mesh, m_vModifiedVertices, vTouched);
    // Taking the triangles out and putting the same ids back files them under their new positions.
    // Left alone, later ray and nearest-point queries would search where they used to be.
    m_pOctree->RemoveTriangles(vTouched);
    m_pOctree->InsertTriangles(vTouched);
    xgm::AddTrianglesToBounds(mesh, vTouched, *m_pScreenBounds);
    MeshUtils::EstimateNormals(mesh, m_vModifiedVertices, 1, false);
    for (unsigned vID : m_vModifiedVertices) {
        mesh.UpdateBoundaryFlag(vID);
    }
    SmoothNormals(m_vModifiedVertices, kNormalSmoothing);
    // Undoes the change PrepareSettings made to the live settings; the early return above comes
    // before that change, so it has nothing to restore.
    settings.fStrength = fStrength;
    ++m_nAppliedStamps;
    xgm::DebugPrintf("[VolumeBrushTool::ApplyDisplacementOnly] refine, update octree, est normals: %2.5f\n",
                     SecondsSince(step));
    xgm::DebugPrintf("[VolumeBrushTool::ApplyDisplacementOnly] total time: %2.5f\n", SecondsSince(start));
    return true;
}

}  // namespace fc
