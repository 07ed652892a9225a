/*
 * Carries a sculpting stroke from pointer ray to history step and keeps the brush, refinement,
 * filter and symmetry plane settings it runs with. Activation binds the target's mesh and octree,
 * which casting, refinement and normal smoothing then use through plain pointers. During a stroke
 * a sample is taken or queued, the concrete tool applies its stamp, and the change tracker gathers
 * the edits until RecordStroke hands them to the target. Setters update the tool and the shared
 * settings before they emit, so a listener that reads back sees the new value. The symmetry plane
 * is held as origin and rotation; UpdatePlane must follow a change of either, because Reflect
 * works from the equation derived there.
 */
#include "BrushTools/SculptBrushTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "BrushTools/BrushSettingsManager.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushOperation.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshRefinement.h"
#include "spatial/IMeshOctree.h"
#include "spatial/ViewFrustum.h"

namespace fc {

namespace {

// End mark of the neighbour iteration in SmoothNormals.
constexpr unsigned kInvalid = 0xFFFFFFFFu;

// Clamps to [0, 1] keeping NaN, which then counts as a change.
float ClampRefinementValue(float f) { return std::isnan(f) ? f : std::max(0.0f, std::min(1.0f, f)); }

}  // namespace

// The tracker exists from construction on and StartChangeTracker replaces it with another one, so
// the stroke code here uses it without a null test.
SculptBrushTool::SculptBrushTool() : m_pChangeTracker(std::make_unique<xgm::MeshChangeTracker>())
{
    // The base frame comes first because UpdatePlane copies it. With no origin or rotation set,
    // the result is normal (1, 0, 0) and constant 0.
    m_PlaneBaseFrame = ReferenceFrame();
    UpdatePlane();
}

// Defined here rather than in the header, where MeshChangeTracker is only declared: the unique_ptr
// needs the complete type to delete it.
SculptBrushTool::~SculptBrushTool() = default;

// ---- life cycle ----------------------------------------------------------------------------

void SculptBrushTool::SetToolManager(std::weak_ptr<ToolManager> pManager)
{
    // The base class takes the manager first, because loading goes through Shared(), and
    // ManagerBrushSettings finds the settings through that manager.
    Tool::SetToolManager(std::move(pManager));
    LoadSharedSettings();
}

bool SculptBrushTool::Activate()
{
    Tool::Activate();
    m_fSizeBase = 16.0f;
    BindForActivation();
    StartSymmetryPlane();
    m_bBoundsReset = true;
    ResetForActivation();
    // Announced last, once target, plane and stroke state are in place, since listeners run inside
    // this call and may read them.
    EmitBrushChanged();
    return true;
}

bool SculptBrushTool::Deactivate()
{
    // A running stroke ends before anything is let go, so that it can still be recorded on the
    // bound target.
    if (m_bStrokeActive) {
        EndStroke();
    }
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    if (m_bPolygonsStale && pSurface != nullptr && pSurface->GetPolygons() != nullptr) {
        pSurface->GetPolygons()->Clear();
    }
    // The bound octree pointer is borrowed and the target may have another surface by now. Only
    // the addresses are compared here; SetOctreeTracking, which dereferences the pointer, runs
    // only if the surface still owns that octree.
    if (m_pOctree != nullptr && pSurface != nullptr && &pSurface->GetOctree() == m_pOctree) {
        SetOctreeTracking(false);
    }
    m_bPolygonsStale = false;
    ReleaseForDeactivation();
    Tool::Deactivate();
    return true;
}

void SculptBrushTool::Shutdown()
{
    Tool::Shutdown();
    // Replacing the scoped connection with an empty one ends the subscription, so mesh changes no
    // longer call into the tool.
    m_TargetConnection = xgm::ScopedSignalConnection();
    // Balances the PushOwner of SetTarget.
    if (m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
}

void SculptBrushTool::UpdateSpatialStructures()
{
    // The stroke is finished first so that its edits are complete when the surface brings its
    // structures up to date.
    if (m_bStrokeActive) {
        EndStroke();
    }
    PublishFrame(Shared()->GetSymmetryFrame());
    if (m_pTarget != nullptr && m_pTarget->GetSurface() != nullptr) {
        m_pTarget->GetSurface()->UpdateSpatialStructures(true, false, true);
    }
}

void SculptBrushTool::PreRenderUpdate()
{
    std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera != nullptr) {
        // The region gathered so far is copied before the view matrix changes and added back under
        // the new one. This happens ahead of the stroke steps, so their stamps add to a region
        // that already matches the current view. Without a camera the region stays as it is.
        const xgm::ScreenBoundsAccumulator saved = *m_pScreenBounds;
        m_pScreenBounds->SetView(pCamera->ComputeWorldToScreen());
        m_pScreenBounds->AddBounds(saved);
    }
    RunFrameStrokeSteps();
}

// ---- the target ----------------------------------------------------------------------------

void SculptBrushTool::SetTarget(std::shared_ptr<MeshSO> pTarget)
{
    // The old target is released before the new one is taken, so setting the same object again
    // pops once and pushes once, and its owner stack stays balanced.
    if (m_pTarget != nullptr) {
        m_TargetConnection = xgm::ScopedSignalConnection();
        m_pTarget->PopOwner();
    }
    // The mesh and octree pointers are not touched here; BindTargetMesh has to run before they
    // refer to the new target. A null target ends with no owner pushed and no connection.
    m_pTarget = std::move(pTarget);
    if (m_pTarget == nullptr) {
        return;
    }
    // The owner is the whole tool, as the scene and the renderers see it.
    m_pTarget->PushOwner(dynamic_cast<const void*>(this));
    // The handler captures this, so the connection must not outlive the tool; as a scoped member
    // it ends with it.
    m_TargetConnection = xgm::ScopedSignalConnection(
        m_pTarget->GetMeshChangedSignal().Connect([this](std::shared_ptr<MeshSO>) { OnTargetMeshChanged(); }));
}

std::shared_ptr<xgm::GSurface> SculptBrushTool::BindTargetMesh()
{
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    // Both pointers are borrowed from the surface and hold only while the target keeps that
    // surface. Either all are taken from one surface or, without one, both become null.
    m_pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    m_pOctree = pSurface != nullptr ? &pSurface->GetOctree() : nullptr;
    return pSurface;
}

void SculptBrushTool::StartChangeTracker(const std::shared_ptr<xgm::GSurface>& pSurface)
{
    // A new tracker drops whatever the old one had gathered. Without a mesh it stays
    // uninitialised.
    m_pChangeTracker = std::make_unique<xgm::MeshChangeTracker>();
    if (m_pMesh == nullptr) {
        return;
    }
    // The surface is used without a test, so it must be the one BindTargetMesh answered together
    // with the current mesh: a mesh that is not null implies that surface.
    for (unsigned k = 0; k < pSurface->GetUVLayerCount(); ++k) {
        m_pChangeTracker->AddUVLayer(pSurface->GetUVLayer(k, false));
    }
    m_pChangeTracker->Initialize(m_pMesh);
}

void SculptBrushTool::SetOctreeTracking(bool bTrack)
{
    // The octree is used without a test; the caller makes sure one is bound, as Deactivate does.
    m_pOctree->Compact(false);
    m_pOctree->SetTrackChangedNodes(bTrack);
}

// ---- settings ------------------------------------------------------------------------------

BrushSettingsManager* SculptBrushTool::ManagerBrushSettings() const
{
    if (std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        if (std::shared_ptr<BrushSettingsManager> pSettings = pManager->GetBrushSettingsManager()) {
            // The caller gets a plain pointer that keeps nothing alive, so it should be asked for
            // again rather than stored.
            return pSettings.get();
        }
    }
    return nullptr;
}

void SculptBrushTool::LoadSharedSettings()
{
    BrushSettingsManager* pShared = Shared();
    // The fields are written directly instead of through the setters, which would do nothing on an
    // inactive tool and would emit signals on an active one.
    m_fSize = pShared->GetBrushSize();
    m_vColor = pShared->GetBrushColor();
    m_bSymmetric = pShared->GetSymmetric();
    m_fLazyness = pShared->GetLazyness();
    // The brushes come last, so that LoadBrushes can already use the size and the tool's own
    // values.
    LoadOwnSettings();
    LoadBrushes();
}

bool SculptBrushTool::GetActiveDefaults(xgm::BrushSettings& defaults)
{
    const std::shared_ptr<xgm::BrushOperation> pOperation = m_bSecondary ? GetSecondaryBrush() : GetPrimaryBrush();
    if (!m_bActive || pOperation == nullptr) {
        return false;
    }
    pOperation->GetDefaultSettings(defaults);
    return true;
}

void SculptBrushTool::SelectSecondaryBrush(bool bSecondary, bool bAnnounceBrush)
{
    // Selecting the brush already in use emits nothing.
    if (bSecondary == m_bSecondary) {
        return;
    }
    // The flag changes before any signal, because getters such as GetRefine read the record it
    // selects; a listener would otherwise be shown the values of the brush being left.
    m_bSecondary = bSecondary;
    if (bAnnounceBrush) {
        EmitBrushChanged();
    }
    m_RefinementChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(IMeshRefinement::GetParameterGroupName());
    m_FilterChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(IBrushFilterProp::GetParameterGroupName());
    // shared_from_this requires the tool to be owned by a shared_ptr, here and in the other
    // announcements that pass the tool along.
    m_DynamicChangeSignal.Emit(std::static_pointer_cast<BrushTool>(shared_from_this()), ActiveBrushSwitched);
}

void SculptBrushTool::SetStrengthValue(float fStrength)
{
    if (!m_bActive || fStrength == ActiveSettings().fStrength) {
        return;
    }
    // Strength belongs to the active record, so primary and secondary brush each keep their own,
    // while size, symmetry and lazyness have one value for both.
    ActiveSettings().fStrength = fStrength;
    NotifyBrushChanged();
}

void SculptBrushTool::SetSizeValue(float fSize)
{
    if (!m_bActive || fSize == m_fSize) {
        return;
    }
    // Field, stamps and shared settings are brought into step before anyone is told, so no
    // listener finds a stamp with the old radius.
    m_fSize = fSize;
    ResizeStamps(fSize);
    Shared()->SetBrushSize(fSize);
    NotifyBrushChanged();
}

void SculptBrushTool::SetSymmetryValue(bool bSymmetric)
{
    if (!m_bActive || bSymmetric == m_bSymmetric) {
        return;
    }
    m_bSymmetric = bSymmetric;
    Shared()->SetSymmetric(bSymmetric);
    // The reset is only requested here; ApplyBoundsReset carries it out later.
    m_bBoundsReset = true;
    NotifyBrushChanged();
}

void SculptBrushTool::SetLazynessValue(float fLazyness)
{
    if (!m_bActive || fLazyness == m_fLazyness) {
        return;
    }
    m_fLazyness = fLazyness;
    Shared()->SetLazyness(fLazyness);
    NotifyBrushChanged();
}

// Flow has no copy in the tool: it is read from and compared with the shared settings, unlike size
// or symmetry.
bool SculptBrushTool::GetFlowValue() const { return Shared()->GetContinuous(); }

void SculptBrushTool::SetFlowValue(bool bFlow)
{
    if (!m_bActive || bFlow == Shared()->GetContinuous()) {
        return;
    }
    Shared()->SetContinuous(bFlow);
    NotifyBrushChanged();
}

void SculptBrushTool::SetBrushColor(const Wm4::Vector4f& vColor)
{
    if (!m_bActive || vColor == m_vColor) {
        return;
    }
    m_vColor = vColor;
    Shared()->SetBrushColor(vColor);
    m_DynamicChangeSignal.Emit(std::static_pointer_cast<BrushTool>(shared_from_this()), BrushColorChanged);
    NotifyBrushChanged();
}

void SculptBrushTool::NotifyBrushChanged()
{
    // The record is stored under its operation, so without an active operation there is nothing to
    // store it under. The signals below are sent either way.
    if (std::shared_ptr<xgm::BrushOperation> pOperation = m_bSecondary ? GetSecondaryBrush() : GetPrimaryBrush()) {
        Shared()->SetSettings(pOperation, ActiveSettings());
    }
    EmitBrushChanged();
    // SetFilterFlag announces through this method too, so the filter group is reported with every
    // brush change; a new strength, for instance, also emits the filter signal.
    m_FilterChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(IBrushFilterProp::GetParameterGroupName());
    NotifyListeners();
}

void SculptBrushTool::NotifyRefinementChanged()
{
    if (std::shared_ptr<xgm::BrushOperation> pOperation = m_bSecondary ? GetSecondaryBrush() : GetPrimaryBrush()) {
        Shared()->SetSettings(pOperation, ActiveSettings());
    }
    // Unlike NotifyBrushChanged, this emits neither the brush signal nor the filter signal.
    m_RefinementChangedSignal.Emit();
    NotifyListeners();
    GetParameterSet()->NotifyGroupChanged(IMeshRefinement::GetParameterGroupName());
}

void SculptBrushTool::AddRefinementParameters(ToolParameterSet& parameters)
{
    // Parameters go through the public getters and setters, so a value set by key is clamped,
    // stored and announced like any other. The lambdas capture this, so the tool must outlive
    // their use.
    parameters.AddBooleanParameter(ToolBooleanParameter(
        IMeshRefinement::kEnableRefinement, [this] { return GetEnableRefinement(); },
        [this](bool b) { SetEnableRefinement(b); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kRefine, [this] { return GetRefine(); }, [this](float f) { SetRefine(f); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kReduce, [this] { return GetReduce(); }, [this](float f) { SetReduce(f); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kRefineSmooth, [this] { return GetRefineSmooth(); }, [this](float f) { SetRefineSmooth(f); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kRefineAdaptive, [this] { return GetRefineAdaptive(); },
        [this](float f) { SetRefineAdaptive(f); }));
    parameters.AddGroup(IMeshRefinement::GetParameterGroupName());
    // The first handler ends an interactive change, the second puts the defaults back.
    parameters.SetGroupHandlers(
        IMeshRefinement::GetParameterGroupName(), [this] { RefinementCheckpoint(); }, [this] { ResetRefinementDefaults(); });
}

void SculptBrushTool::AddFilterFlagParameters(ToolParameterSet& parameters, bool bExterior)
{
    parameters.AddBooleanParameter(ToolBooleanParameter(
        IBrushFilterProp::kRestrictToGroup, [this] { return GetRestrictToGroup(); },
        [this](bool b) { SetRestrictToGroup(b); }));
    // This decides only whether the flag is offered as a parameter; its getter and setter work
    // regardless.
    if (bExterior) {
        parameters.AddBooleanParameter(ToolBooleanParameter(
            IBrushFilterProp::kRestrictToExterior, [this] { return GetRestrictToExterior(); },
            [this](bool b) { SetRestrictToExterior(b); }));
    }
    parameters.AddBooleanParameter(ToolBooleanParameter(
        IBrushFilterProp::kHoldBoundary, [this] { return GetHoldBoundary(); }, [this](bool b) { SetHoldBoundary(b); }));
    parameters.AddBooleanParameter(ToolBooleanParameter(
        IBrushFilterProp::kPreserveGroups, [this] { return GetPreserveGroups(); },
        [this](bool b) { SetPreserveGroups(b); }));
}

void SculptBrushTool::AddFilterGroup(ToolParameterSet& parameters)
{
    parameters.AddGroup(IBrushFilterProp::GetParameterGroupName());
    parameters.SetGroupHandlers(
        IBrushFilterProp::GetParameterGroupName(), [this] { FilterCheckpoint(); }, [this] { ResetFilterDefaults(); });
}

void SculptBrushTool::AddSymmetryPlaneParameters(ToolParameterSet& parameters,
                                                 ToolVector3fParameter::Setter setNormal)
{
    parameters.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    // The plane stores a rotation and not a normal, so reading takes the Z axis of the derived
    // frame, while writing is left to the setter passed in by the concrete tool.
    parameters.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kNormal, [this] { return m_PlaneFrame.GetZAxis(); }, std::move(setNormal)));
    parameters.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    parameters.AddGroup(ITransformable::InterfaceName());
}

// ---- IMeshRefinement -----------------------------------------------------------------------

void SculptBrushTool::SetEnableRefinement(bool bEnable)
{
    if (bEnable == ActiveSettings().bRefine) {
        return;
    }
    ActiveSettings().bRefine = bEnable;
    NotifyRefinementChanged();
}

void SculptBrushTool::SetRefinementValue(float& fField, float fValue)
{
    // Clamping before the comparison keeps repeated out-of-range input quiet: 1.7 becomes 1, and
    // if 1 is already stored nothing is announced.
    fValue = ClampRefinementValue(fValue);
    // A NaN never equals the stored value, so it is stored (and announced).
    if (fValue == fField) {
        return;
    }
    // The field must belong to the active record, because NotifyRefinementChanged stores that
    // record and no other.
    fField = fValue;
    NotifyRefinementChanged();
}

void SculptBrushTool::SetRefine(float fRefine) { SetRefinementValue(ActiveSettings().fRefinement, fRefine); }

void SculptBrushTool::SetReduce(float fReduce) { SetRefinementValue(ActiveSettings().fReduce, fReduce); }

void SculptBrushTool::SetRefineSmooth(float fSmooth)
{
    SetRefinementValue(ActiveSettings().fRefineSmoothing, fSmooth);
}

void SculptBrushTool::SetRefineAdaptive(float fAdaptive)
{
    SetRefinementValue(ActiveSettings().fRefineAdaptivity, fAdaptive);
}

// ---- IBrushFilterProp ----------------------------------------------------------------------

void SculptBrushTool::SetFilterFlag(bool (BrushSettingsManager::*getter)() const,
                                    void (BrushSettingsManager::*setter)(bool), bool bValue)
{
    // The flags live in the shared settings alone. The member pointers name one flag's getter and
    // setter, so all flags share the same test and announcement; the two must belong to the same
    // flag.
    BrushSettingsManager* pShared = Shared();
    if (!m_bActive || (pShared->*getter)() == bValue) {
        return;
    }
    (pShared->*setter)(bValue);
    NotifyBrushChanged();
}

bool SculptBrushTool::GetRestrictToGroup() { return Shared()->GetRestrictToGroup(); }

void SculptBrushTool::SetRestrictToGroup(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetRestrictToGroup, &BrushSettingsManager::SetRestrictToGroup, b);
}

bool SculptBrushTool::GetRestrictToExterior() { return Shared()->GetRestrictToExterior(); }

void SculptBrushTool::SetRestrictToExterior(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetRestrictToExterior, &BrushSettingsManager::SetRestrictToExterior, b);
}

bool SculptBrushTool::GetHoldBoundary() { return Shared()->GetHoldBoundary(); }

void SculptBrushTool::SetHoldBoundary(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetHoldBoundary, &BrushSettingsManager::SetHoldBoundary, b);
}

bool SculptBrushTool::GetPreserveGroups() { return Shared()->GetPreserveGroups(); }

void SculptBrushTool::SetPreserveGroups(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetPreserveGroups, &BrushSettingsManager::SetPreserveGroups, b);
}

// ---- strokes -------------------------------------------------------------------------------

void SculptBrushTool::OfferStrokeSample(const BrushStrokeSample& sample)
{
    if (m_bSamplePending || m_StrokeSamples.HasQueued()) {
        // Earlier samples wait for their step: this one waits its turn.
        m_StrokeSamples.Push(sample);
        return;
    }
    TakeStrokeSample(sample);
}

bool SculptBrushTool::CastMesh(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vCentre,
                               Wm4::Vector3f& vSurface, unsigned& nTriangle)
{
    // Without a bound mesh or a hit the output arguments are left as they were, so callers must
    // check the result.
    if (m_pOctree == nullptr || m_pMesh == nullptr) {
        return false;
    }
    std::vector<xgm::IMeshOctree::RayHit> vHits;
    if (!m_pOctree->FindAllRayIntersections(vOrigin, vDirection, vHits, true) || vHits.empty()) {
        return false;
    }
    // The first hit is taken as the entry point and, below, the second as the far side of the
    // wall, which relies on hits ordered along the ray.
    vSurface = vHits[0].vHit;
    nTriangle = vHits[0].tID;
    vCentre = vSurface;
    const float fDepth = ActiveSettings().fDepth;
    // A depth this close to zero leaves the centre on the surface.
    if (std::fabs(fDepth) > 0.0001f) {
        // Wall thickness matters only when pushing inward. For a negative depth, or without a
        // second hit, FLT_MAX makes the thin wall test fail.
        const float t = (fDepth >= 0.0f && vHits.size() >= 2) ? (vHits[1].vHit - vHits[0].vHit).Length() : FLT_MAX;
        // Signed distance along the ray. With size 2 and depth 0.5 it is 1: a wall 1.5 thick puts
        // the centre at its middle, 0.75 in, while a wall 3 thick lets it go the full 1. Depth
        // -0.5 gives -1, which lifts the centre back towards the ray's origin.
        const float g = m_fSize * fDepth;
        // A thin wall: the centre goes no further than its middle.
        if (t < 2.0f * m_fSize && t * 0.5f < g) {
            vCentre = 0.5f * (vHits[0].vHit + vHits[1].vHit);
        } else {
            // The offset is a distance, so the direction is brought to unit length first; the ray
            // may come with any length.
            Wm4::Vector3f vUnit = vDirection;
            vUnit.Normalize();
            vCentre = vSurface + g * vUnit;
        }
    }
    return true;
}

Wm4::Vector3f SculptBrushTool::CastBrushPlane(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection) const
{
    // Starting from the frame's origin gives a defined answer even if the intersection leaves the
    // point unset, since its result is not checked.
    Wm4::Vector3f vPoint = m_BrushFrame.GetOrigin();
    m_BrushFrame.RayPlaneIntersection(vOrigin, vDirection, vPoint, nullptr, 2);
    return vPoint;
}

void SculptBrushTool::SetBrushFrame(const Wm4::Vector3f& vCentre, const Wm4::Vector3f& vRayDirection)
{
    m_BrushFrame = xgm::Frame3f(vCentre);
    std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    // The camera's axis is preferred, then the reversed ray. If that has practically no length,
    // world Z stands in, so that AlignZAxis gets a usable direction.
    Wm4::Vector3f vView = pCamera != nullptr ? pCamera->GetZAxis() : -vRayDirection;
    if (vView.Length() < 1e-8f) {
        vView = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    }
    m_BrushFrame.AlignZAxis(vView);
}

void SculptBrushTool::StampPendingSample(bool bPress)
{
    // The buffers to refresh are those under this stamp alone; the screen
    // region keeps growing over the stroke.
    const xgm::ScreenBoundsAccumulator before = *m_pScreenBounds;
    m_pScreenBounds->Reset();
    // Where the regions are drawn before the stamp moves them: pixels they
    // leave must be redrawn too.
    AddRegionFootprints();
    const bool bApplied = ApplyPendingStamp();
    // A stamp that could not be applied leaves its footprints in the screen region, but the target
    // accumulates nothing and no press stamp is noted.
    if (bApplied && m_pScreenBounds->IsValid()) {
        m_pTarget->AccumulateBounds(m_pScreenBounds->Get3DBounds());
    }
    // The earlier region is merged back only after the target has read the bounds. Done sooner,
    // each stamp would hand the target the region of the whole stroke.
    m_pScreenBounds->AddBounds(before);
    if (bApplied && bPress) {
        m_StrokeSamples.NotePressStamp();
    }
}

void SculptBrushTool::ApplyBoundsReset()
{
    if (m_bBoundsReset) {
        m_pScreenBounds->Reset();
        m_bBoundsReset = false;
    }
}

float SculptBrushTool::PrepareStampSettings(xgm::BrushSettings& settings, bool bInvert, float fPressureWeight)
{
    settings.bInvert = bInvert;
    const float fStrength = settings.fStrength;
    // The record is changed in place, so the returned strength must be put back after the stamp.
    // Otherwise pressure would compound: 0.8 at pressure 0.5 stamps with 0.4, and the next stamp
    // would start from 0.4 and use 0.2.
    settings.fStrength = fStrength * fPressureWeight;
    settings.bHoldBoundary = Shared()->GetHoldBoundary();
    settings.bPreserveGroups = Shared()->GetPreserveGroups();
    return fStrength;
}

void SculptBrushTool::FillBrushContext(xgm::BrushContext& context) const
{
    // The context only borrows these pointers and needs a target that is set; fill it anew for a
    // stamp rather than keeping it.
    context.pSurface = m_pTarget->GetSurface().get();
    context.pMesh = m_pMesh;
    context.pDisplacement = nullptr;
    context.pOctree = m_pOctree;
    context.pChangeTracker = m_pChangeTracker.get();
}

void SculptBrushTool::AttachRefinement(xgm::MeshRefinement& refinement, const std::vector<unsigned>& vTriangles,
                                       bool bROIFlag)
{
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    for (unsigned k = 0; k < pSurface->GetUVLayerCount(); ++k) {
        refinement.AddUVLayer(pSurface->GetUVLayer(k, false));
    }
    // Tracker and region have to be set before RefineOrReinsert runs the step, so that the
    // triangles it replaces can be recorded for the stroke.
    refinement.SetChangeTracker(m_pChangeTracker.get());
    refinement.SetROI(vTriangles, bROIFlag);
}

void SculptBrushTool::RefineOrReinsert(xgm::MeshRefinement& refinement, bool bRefine, std::vector<unsigned>& vTriangles)
{
    if (bRefine) {
        // The step may replace triangles, so the octree is updated from its result and the
        // caller's list is exchanged for the new region; the old ids must not be used afterwards.
        refinement.RefineStep(nullptr);
        refinement.UpdateSpatialIndex(m_pOctree, false);
        m_bPolygonsStale = true;
        vTriangles = refinement.GetROI();
    } else {
        // Inserting again presumes that the caller took these triangles out of the octree before
        // moving their vertices.
        m_pOctree->InsertTriangles(vTriangles);
    }
}

void SculptBrushTool::SmoothNormals(const std::vector<unsigned>& vVertices, float fWeight)
{
    xgm::VFTriangleMesh& mesh = *m_pMesh;
    // Results are collected first and written in a second pass, so each normal is computed from
    // unsmoothed neighbours and the order of the vertices does not matter. Neighbours outside the
    // list contribute but are not changed.
    std::vector<Wm4::Vector3f> vSmoothed(vVertices.size());
    for (size_t i = 0; i < vVertices.size(); ++i) {
        Wm4::Vector3f vOwn;
        mesh.GetNormal(vVertices[i], vOwn);
        Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
        xgm::IMesh::VtxNbrIterator it;
        it.vID = vVertices[i];
        mesh.BeginVtxEdges(it);
        for (unsigned nID = mesh.GetNextVtxNeighbour(it); nID != kInvalid; nID = mesh.GetNextVtxNeighbour(it)) {
            Wm4::Vector3f vNormal;
            mesh.GetNormal(nID, vNormal);
            vSum += vNormal;
        }
        vSum.Normalize();
        // A weight of 1 keeps the vertex's own normal; 0 takes the common direction of its
        // neighbours.
        vSmoothed[i] = fWeight * vOwn + (1.0f - fWeight) * vSum;
    }
    for (size_t i = 0; i < vVertices.size(); ++i) {
        mesh.SetNormal(vVertices[i], vSmoothed[i]);
    }
}

void SculptBrushTool::RecordStroke(bool bMeshChange, bool bRegionAccumulated)
{
    // Recording needs an external change already opened on the target; without one the tracker is
    // left alone.
    if (m_pTarget == nullptr || !m_pTarget->IsInExternalChange()) {
        return;
    }
    // Triangles count as well as vertices, so a stroke that only changed the triangulation is
    // still recorded.
    const bool bAny = !m_pChangeTracker->GetSavedVertices().empty() ||
                      !m_pChangeTracker->GetSavedTriangles().empty() ||
                      !m_pChangeTracker->GetAddedTriangles().empty();
    if (!bAny) {
        // A stroke that changed nothing leaves no history node.
        m_pChangeTracker->BeginTracking(false);
        // The opened change still has to be closed, here without a result.
        m_pTarget->CancelExternalChange();
        return;
    }
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    if (bMeshChange) {
        auto pChange = std::make_shared<xgm::MeshChange>();
        // The change is taken out of the tracker before tracking begins anew for the next stroke.
        // The vertex branch keeps the same order.
        m_pChangeTracker->AccumulateChange(*pChange, false);
        m_pChangeTracker->BeginTracking(false);
        m_pTarget->EndExternalMeshChange(pChange, true, pSurface != nullptr && pSurface->GetUVLayerCount() > 0,
                                         bRegionAccumulated);
    } else {
        // Meant for strokes that only altered vertices; the caller must ask for a mesh change once
        // triangles were replaced.
        auto pChange = std::make_shared<xgm::VertexChange>();
        m_pChangeTracker->GetVertexChange(*pChange, false);
        m_pChangeTracker->BeginTracking(false);
        m_pTarget->EndExternalVertexChange(pChange, true, true);
    }
    if (m_bPolygonsStale && pSurface != nullptr && pSurface->GetPolygons() != nullptr) {
        pSurface->GetPolygons()->Clear();
    }
    // Reached only when a history step was made; the early returns above skip it.
    PushInteractionGuard();
}

void SculptBrushTool::CompactChangedNodes()
{
    if (m_pOctree != nullptr) {
        int nCount = 0;
        m_pOctree->CompactChangedNodes(nCount);
    }
}

// ---- symmetry plane ------------------------------------------------------------------------

void SculptBrushTool::StartSymmetryPlane()
{
    // The plane starts through the middle of the target, turned as it was
    // left.
    BrushSettingsManager* pShared = Shared();
    m_vPlaneOrigin = SymmetryPlaneStart(m_pTarget.get());
    m_mPlaneRotation = pShared->GetSymmetryRotation();
    m_PlaneBaseFrame = ReferenceFrame();
    m_PlaneBaseFrame.SetOrigin(m_vPlaneOrigin);
    // Derived before it is stored, because StorePlane also writes the frame that UpdatePlane
    // computes.
    UpdatePlane();
    StorePlane();
}

xgm::Frame3f SculptBrushTool::ReferenceFrame()
{
    xgm::Frame3f frame(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    frame.AlignZAxis(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    return frame;
}

Wm4::Matrix3f SculptBrushTool::RotationBetween(Wm4::Vector3f a, Wm4::Vector3f b)
{
    // The arguments are copies, so vectors of any length except zero may be passed.
    a.Normalize();
    b.Normalize();
    // Rounding can push the product of two unit vectors slightly past 1, where acos would give
    // NaN.
    const float fDot = std::max(-1.0f, std::min(1.0f, a.Dot(b)));
    Wm4::Vector3f vAxis = a.Cross(b);
    // The cross product's length is the sine of the angle, near zero for both parallel and
    // opposite vectors; the sign of the dot product tells them apart.
    if (vAxis.Length() < 1e-6f) {
        if (fDot > 0.0f) {
            return Wm4::Matrix3f::IDENTITY;
        }
        // Opposite: any axis perpendicular to a.
        vAxis = std::fabs(a.X()) < 0.9f ? a.Cross(Wm4::Vector3f(1.0f, 0.0f, 0.0f))
                                        : a.Cross(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
        // The helper axis is chosen so that it is not nearly parallel to a. For a = (1, 0, 0) and
        // b = (-1, 0, 0) the world Y axis is used, and the half turn is about (0, 0, 1).
        vAxis.Normalize();
        return Wm4::Matrix3f(vAxis, 3.14159265358979324f);
    }
    vAxis.Normalize();
    // Turning X onto Y, for example, gives the axis (0, 0, 1) and acos(0), a quarter turn.
    return Wm4::Matrix3f(vAxis, std::acos(fDot));
}

void SculptBrushTool::UpdatePlane()
{
    // Starting from the base frame each time makes the rotation absolute; applied to the previous
    // frame, repeated updates would add up.
    m_PlaneFrame = m_PlaneBaseFrame;
    m_PlaneFrame.SetOrigin(m_vPlaneOrigin);
    m_PlaneFrame.Rotate(m_mPlaneRotation, true);
    m_vPlaneNormal = m_PlaneFrame.GetZAxis();
    // An unturned plane with origin (3, 0, 0) has normal (1, 0, 0) and constant 3.
    m_fPlaneConstant = m_vPlaneNormal.Dot(m_PlaneFrame.GetOrigin());
}

void SculptBrushTool::StorePlane()
{
    BrushSettingsManager* pShared = Shared();
    pShared->SetSymmetryOrigin(m_vPlaneOrigin);
    pShared->SetSymmetryFrame(m_PlaneFrame);
    pShared->SetSymmetryRotation(m_mPlaneRotation);
}

void SculptBrushTool::MovePlane(const Wm4::Vector3f& vOrigin, const Wm4::Matrix3f& mRotation)
{
    m_vPlaneOrigin = vOrigin;
    m_mPlaneRotation = mRotation;
    // Frame and shared settings are current before the signal, so listeners never read the old
    // plane.
    UpdatePlane();
    StorePlane();
    m_bBoundsReset = true;
    m_ToolChangedSignal.Emit(shared_from_this());
    NotifyListeners();
}

void SculptBrushTool::ResetSymmetryPlane()
{
    // Only the orientation of this frame matters, since UpdatePlane replaces its origin with the
    // plane's.
    m_PlaneBaseFrame = ReferenceFrame();
    MovePlane(SymmetryPlaneStart(GetTargetSO().get()), Wm4::Matrix3f::IDENTITY);
}

Wm4::Vector3f SculptBrushTool::Reflect(const Wm4::Vector3f& vPoint) const
{
    // The bracket is the signed distance to the plane, which needs a unit normal. With the plane x
    // = 3, the point (5, 1, 0) lies 2 in front and maps to (1, 1, 0).
    return vPoint - 2.0f * (m_vPlaneNormal.Dot(vPoint) - m_fPlaneConstant) * m_vPlaneNormal;
}

Wm4::Vector3f SculptBrushTool::ReflectVector(const Wm4::Vector3f& vVector) const
{
    // A direction has no position, so the plane's constant plays no part: across an unturned plane
    // (1, 2, 0) becomes (-1, 2, 0) wherever the plane lies.
    return vVector - 2.0f * m_vPlaneNormal.Dot(vVector) * m_vPlaneNormal;
}

}  // namespace fc
