/*
 * Smooths a selected triangle region with a ThinPlateRegionSmoother and keeps copies of its values
 * in fields. SetTarget and SetSelectedTriangles have to come before Activate, which builds the
 * smoother's region from them and copies its reset values back. A setter stores the clamped value,
 * then its callback passes the field on to the smoother; Update later commits the edit as an undo
 * step. GetAcceptAction computes the vertex change into m_pResult and Apply hands it to the
 * object, so Apply depends on an accept that succeeded.
 */
#include "EditTools/SmoothTool.h"

#include <algorithm>

#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ThinPlateRegionSmoother.h"

namespace fc {

namespace {

// NaN is no value: the setters ignore it.
bool IsNumber(float f) { return f == f; }

}  // namespace

SmoothTool::SmoothTool() : m_pSmoother(std::make_unique<xgm::ThinPlateRegionSmoother>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        ISmoother::kSmoothType, [this] { return GetSmoothType(); }, [this](int n) { SetSmoothType(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        ISmoother::kSmooth, [this] { return GetSmooth(); }, [this](float f) { SetSmooth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        ISmoother::kScale, [this] { return GetScale(); }, [this](float f) { SetScale(f); }));
    set.AddIntParameter(ToolIntParameter(
        ISmoother::kConstraintRings, [this] { return GetConstraintRings(); },
        [this](int n) { SetConstraintRings(n); }));
    ToolShell::AddGroup(
        *this, ParameterGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

// Covers a tool destroyed without Shutdown; after a Shutdown the release does nothing.
SmoothTool::~SmoothTool() { ReleaseTarget(); }

int SmoothTool::GetType() const { return TypeID; }

std::string SmoothTool::GetTypeName() const { return "Smooth"; }

bool SmoothTool::Activate()
{
    Tool::Activate();
    xgm::GSurface* pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface().get() : nullptr;
    // Set even when null, so the smoother does not keep the surface of an earlier activation.
    m_pSmoother->SetSurface(pSurface);
    // Ids that are no triangles of the mesh are left out of the region.
    std::set<unsigned> triangles;
    if (pSurface != nullptr && pSurface->GetMesh() != nullptr) {
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        for (int tID : m_SelectedTriangles) {
            // The sign test must come first: -1 cast to unsigned would be 4294967295. Negatives
            // being skipped, ids arrive in ascending order, which makes the end of the set the
            // right insertion hint.
            if (tID >= 0 && mesh.IsTriangle(static_cast<unsigned>(tID))) {
                triangles.insert(triangles.end(), static_cast<unsigned>(tID));
            }
        }
    }
    const bool bInitialized = m_pSmoother->SetRegion(triangles);
    m_pSmoother->ResetParameters();
    // Before the notification and the snapshot, so both see the reset values.
    CopySmootherValues();
    NotifyParametersChanged();
    ToolShell::BeginActivationSnapshot(*this);
    PushActivationChange(true);
    return bInitialized;
}

bool SmoothTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void SmoothTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

// Nothing is recorded during undo or redo, because a new node would enter the history while it is
// being walked.
void SmoothTool::OnBeforeDeactivate()
{
    // The values as they stand, so that undoing into the tool finds them.
    if (!IsInUndoRedo()) {
        ToolParameterSet& set = *GetParameterSet();
        set.BeginValuesChange();
        set.EndValuesChange();
    }
    Tool::OnBeforeDeactivate();
}

void SmoothTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int SmoothTool::GetAcceptAction()
{
    // Pending edits are committed first, so that the change is computed from the final values.
    FlushAsyncParameterChange(true);
    // A new object for each accept: Apply shares the previous one with the mesh object, so
    // refilling it could alter a change already handed over.
    m_pResult = std::make_shared<xgm::VertexChange>();
    xgm::ThinPlateRegionSmoother* pSmoother = m_pSmoother.get();
    xgm::VertexChange* pChange = m_pResult.get();
    if (ToolShell::ComputeOnDemand(*this, [pSmoother, pChange] { return pSmoother->MakeVertexChange(*pChange); })) {
        return ToolActionApply;
    }
    // Nothing is written when the result could not be made.
    m_pResult.reset();
    ReportFatalError(ResultError);
    return ToolActionCancelAll;
}

int SmoothTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void SmoothTool::Apply()
{
    if (m_pTargetSO != nullptr && m_pResult != nullptr) {
        m_pTargetSO->ApplyVertexChange(m_pResult);
    }
}

// The flag is ignored; a pending edit is committed either way.
void SmoothTool::ApplyAsyncParameterChange(bool) { CommitParameterEdit(); }

// ---- ISmoother ------------------------------------------------------------------------------

bool SmoothTool::HasSmoothType() const { return true; }

bool SmoothTool::CanSetSmoothType() const { return true; }

int SmoothTool::GetSmoothType() const { return m_nSmoothType; }

void SmoothTool::SetSmoothType(int nType)
{
    // The callback reads the field, so it relies on the value being stored first. Type 1 gives
    // constraint mode 0 and shape keeping 1, type 2 gives 1 and 0, type 0 gives 1 and 1. Type 7
    // also gives 1 and 1 and reads back as 7 until CopySmootherValues turns it into 0.
    ToolShell::SetParameter(*this, m_nSmoothType, nType, [this] {
        // 1: uniform weights, inner vertices held; 2: cotangent weights, only
        // the border and the rings held; anything else: cotangent, held.
        m_pSmoother->SetConstraintMode(m_nSmoothType == 1 ? 0 : 1);
        m_pSmoother->SetShapeKeeping(m_nSmoothType == 2 ? 0 : 1);
        NotifyParametersChanged();
    });
}

bool SmoothTool::SupportsSmooth() const { return true; }

float SmoothTool::GetSmooth() const { return m_fSmooth; }

void SmoothTool::SetSmooth(float fSmooth)
{
    // NaN would pass through the clamp below, since every comparison with it is false, and would
    // reach the smoother.
    if (!IsNumber(fSmooth)) {
        return;
    }
    // Clamping precedes the comparison with the current value: SetSmooth(5) while the field is 1
    // becomes 1 and is ignored as no change.
    ToolShell::SetParameter(*this, m_fSmooth, std::min(std::max(fSmooth, MinSmooth), MaxSmooth), [this] {
        m_pSmoother->SetSmoothAmount(m_fSmooth);
        NotifyParametersChanged();
    });
}

bool SmoothTool::SupportsScale() const { return true; }

float SmoothTool::GetScale() const { return m_fScale; }

void SmoothTool::SetScale(float fScale)
{
    if (!IsNumber(fScale)) {
        return;
    }
    // Infinities are clamped, not ignored: the positive one becomes 1000000, the negative one
    // 0.0001.
    ToolShell::SetParameter(*this, m_fScale, std::min(std::max(fScale, MinScale), MaxScale), [this] {
        m_pSmoother->SetScale(m_fScale);
        NotifyParametersChanged();
    });
}

bool SmoothTool::SupportsConstraintRings() const { return true; }

int SmoothTool::GetConstraintRings() const { return m_nConstraintRings; }

void SmoothTool::SetConstraintRings(int nRings)
{
    // 0 becomes 1 and 250 becomes 100, so at least one ring is always requested.
    ToolShell::SetParameter(*this, m_nConstraintRings,
                            std::min(std::max(nRings, MinConstraintRings), MaxConstraintRings), [this] {
                                m_pSmoother->SetConstraintRings(m_nConstraintRings);
                                NotifyParametersChanged();
                            });
}

void SmoothTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void SmoothTool::ResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_pSmoother->ResetParameters();
            CopySmootherValues();
        },
        [this] { NotifyParametersChanged(); });
}

// ---- ISelectedAreaManipulationTool -----------------------------------------------------------

std::shared_ptr<MeshSO> SmoothTool::GetTargetSO() { return m_pTargetSO; }

void SmoothTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
}

// Edits made through this reference, like a new set, reach the smoother only at the next Activate,
// where the region is built.
std::set<int>& SmoothTool::GetSelectedTriangles() { return m_SelectedTriangles; }

// ---- helpers --------------------------------------------------------------------------------

const xgm::VFTriangleMesh& SmoothTool::GetSmoothedRegionMesh() { return m_pSmoother->GetResultMesh(); }

// Releasing first keeps pushes and pops paired: setting the same object twice leaves the tool on
// its owner stack once.
void SmoothTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    ReleaseTarget();
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

// PopOwner names no owner, so a second call would take off another entry; the flag allows one pop
// per push. The pointer is kept, and GetTargetSO still answers afterwards.
void SmoothTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_bHoldsTarget = false;
}

void SmoothTool::CopySmootherValues()
{
    m_fSmooth = m_pSmoother->GetSmoothAmount();
    m_fScale = m_pSmoother->GetScale();
    m_nConstraintRings = m_pSmoother->GetConstraintRings();
    // The type follows from the smoother's two switches.
    if (m_pSmoother->GetShapeKeeping() == 0) {
        m_nSmoothType = 2;
    } else {
        m_nSmoothType = m_pSmoother->GetConstraintMode() == 1 ? 0 : 1;
    }
}

void SmoothTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_SmootherChangedSignal, ParameterGroup);
}

void SmoothTool::PushActivationChange(bool bActivated)
{
    // Copied into the callback, so the node gets the selection as it stands now, whatever happens
    // to the member later.
    std::set<int> triangles = m_SelectedTriangles;
    ToolShell::PushActivationChange(*this, [bActivated, triangles] {
        return std::make_shared<SmoothActivationChangedHistoryNode>(bActivated, triangles);
    });
}

// Runs at every Update, so an idle tool must leave by the first branch, which drops the open
// change without a node. The guard follows only a values change that was really ended, and true
// means an undo step was made.
bool SmoothTool::CommitParameterEdit()
{
    ToolParameterSet& set = *GetParameterSet();
    if (!set.HasValueChangedSinceSnapshot()) {
        set.DiscardValuesChange();
        return false;
    }
    if (!set.EndValuesChange()) {
        return false;
    }
    PushInteractionGuard();
    return true;
}

SmoothToolBuilder::SmoothToolBuilder() : ShellToolBuilder(SmoothTool::TypeID) {}

std::shared_ptr<Tool> SmoothToolBuilder::MakeTool() { return std::make_shared<SmoothTool>(); }

// The list must not be empty; an object of another type becomes a null target, which SetTarget
// accepts without pushing an owner.
void SmoothToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<SmoothTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

// Defined at global scope, hence the fc:: qualifiers; code inside fc still finds the name by
// ordinary lookup.
SmoothActivationChangedHistoryNode::SmoothActivationChangedHistoryNode(bool bActivated,
                                                                       const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::SmoothTool>("SmoothTool", bActivated, sTriangles)
{
}
