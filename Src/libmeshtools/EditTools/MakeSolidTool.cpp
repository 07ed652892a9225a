/*
 * Drives a solid-making operator from a set of tool settings and adds the mesh it computes to the
 * scene as a new object. The settings live in fields: Activate fills them from the operator's
 * defaults, the setters change them through ToolShell, and ApplySettings hands them to the
 * operator. GetResult is the one place that starts a computation, and drawing, accepting and Apply
 * all go through it. SetTarget has to come before Activate, since only Activate gives the target's
 * surface to the operator. A stopped computation stays stopped until ApplySettings clears that
 * state.
 */
#include "EditTools/MakeSolidTool.h"

#include <algorithm>
#include <cmath>

#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "base/ProgressMonitor.h"
#include "CreationTools/DerivedObjectSteps.h"
#include "Operators/MakeSolid.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/TranslationProvider.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kGroup = MakeSolidTool::ParameterGroup;
const char* const kAdvancedGroup = MakeSolidTool::AdvancedParameterGroup;

// The resolutions a cell-size edit may lead to.
constexpr int kCellSizeResolutionMin = 1;
constexpr int kCellSizeResolutionMax = 4095;

// Limits a resolution typed directly, so a value below MinResolution becomes MinResolution and one
// above MaxResolution becomes MaxResolution. Edits made through a cell size don't pass through
// here; they have their own range in ResolutionForCellSize.
int ClampResolution(int n)
{
    return std::min(std::max(n, MakeSolidTool::MinResolution), MakeSolidTool::MaxResolution);
}

}  // namespace

MakeSolidTool::MakeSolidTool() { RegisterParameters(); }

// Covers a tool destroyed without Shutdown. After a Shutdown the hold is already gone and this
// call does nothing.
MakeSolidTool::~MakeSolidTool() { ReleaseTarget(); }

// Binds each key to a getter and setter of this tool, so edits made by key follow the same
// clamping and notification as direct calls. The cell-size and world-unit entries have no field of
// their own: they convert to and from the resolution or scene-unit fields. This runs in the
// constructor, before there is an operator, which is why the cell-size getters must cope with a
// null one.
void MakeSolidTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        MakeSolidTool::kSolidType, [this] { return GetSolidType(); }, [this](int n) { SetSolidType(n); }));
    set.AddIntParameter(ToolIntParameter(
        MakeSolidTool::kSolidResolution, [this] { return GetSolidResolution(); },
        [this](int n) { SetSolidResolution(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakeSolidTool::kSolidCellSize, [this] { return GetSolidCellSize(); },
        [this](float f) { SetSolidCellSize(f); }));
    set.AddIntParameter(ToolIntParameter(
        MakeSolidTool::kMeshResolution, [this] { return GetMeshResolution(); },
        [this](int n) { SetMeshResolution(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakeSolidTool::kMeshCellSize, [this] { return GetMeshCellSize(); }, [this](float f) { SetMeshCellSize(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakeSolidTool::kOffsetDistance, [this] { return GetOffsetDistance(); },
        [this](float f) { SetOffsetDistance(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakeSolidTool::kOffsetDistanceWorld, [this] { return GetOffsetDistanceWorld(); },
        [this](float f) { SetOffsetDistanceWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakeSolidTool::kMinThickness, [this] { return GetMinThickness(); }, [this](float f) { SetMinThickness(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakeSolidTool::kMinThicknessWorld, [this] { return GetMinThicknessWorld(); },
        [this](float f) { SetMinThicknessWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakeSolidTool::kEdgeCollapseThresh, [this] { return GetEdgeCollapseThreshold(); },
        [this](float f) { SetEdgeCollapseThreshold(f); }));
    set.AddIntParameter(ToolIntParameter(
        MakeSolidTool::kColorTransferMode, [this] { return GetColorTransferMode(); },
        [this](int n) { SetColorTransferMode(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        MakeSolidTool::kCloseHoles, [this] { return GetCloseHoles(); }, [this](bool b) { SetCloseHoles(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        MakeSolidTool::kAutoRepair, [this] { return GetAutoRepair(); }, [this](bool b) { SetAutoRepair(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        MakeSolidTool::kTransferFaceGroups, [this] { return GetTransferFaceGroups(); },
        [this](bool b) { SetTransferFaceGroups(b); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
    ToolShell::AddGroup(
        *this, kAdvancedGroup, [this] { OnAdvancedStateCheckpoint(); }, [this] { OnResetAdvancedToDefaults(); });
}

int MakeSolidTool::GetType() const { return TypeID; }

std::string MakeSolidTool::GetTypeName() const { return "MakeSolid"; }

// Builds a new operator at each activation and starts the fields from its defaults. The operator
// receives bare pointers to the surface and the job manager, so it doesn't keep them alive;
// m_pJobManager holds the manager for that reason. The notifications come after the fields are
// filled, so listeners read the new values.
bool MakeSolidTool::Activate()
{
    Tool::Activate();
    m_pMakeSolid = std::make_shared<xgm::MakeSolid>();
    m_pMakeSolid->SetInput(m_pTarget != nullptr ? m_pTarget->GetSurface().get() : nullptr);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    m_pJobManager = pManager != nullptr ? pManager->GetJobManager() : nullptr;
    m_pMakeSolid->SetJobManager(m_pJobManager.get());
    m_pMakeSolid->SetDefaultParameters();
    ReadFieldsFromOperator();
    NotifyParametersChanged();
    NotifyAdvancedParametersChanged();
    PushActivationChange(true);
    return true;
}

// Copies in one direction, from operator to fields, and overwrites whatever the fields held. A
// setting changed before activation is therefore lost.
void MakeSolidTool::ReadFieldsFromOperator()
{
    const xgm::MakeSolid& op = *m_pMakeSolid;
    m_nSolidType = op.GetSolidType();
    m_nSolidResolution = op.GetSolidResolution();
    m_nMeshResolution = op.GetMeshResolution();
    m_fOffsetDistance = op.GetOffsetDistance();
    m_fEdgeCollapseThresh = op.GetEdgeCollapseThreshold();
    m_bCloseHoles = op.GetCloseHoles();
    m_bTransferFaceGroups = op.GetTransferFaceGroups();
    m_nColorTransferMode = op.GetColorTransferMode();
    m_fMinThickness = op.GetMinThickness();
    m_bAutoRepair = op.GetAutoRepair();
}

bool MakeSolidTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

// Asks for the result before each draw, so this is where a computation normally starts after
// activation or after new settings. The returned surface isn't needed here. With a valid or
// stopped operator nothing is recomputed.
void MakeSolidTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    GetResult();
}

void MakeSolidTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

// May itself run the computation, through HasSolidToAdd, before it decides. There are three
// outcomes: a mesh with triangles is applied, a stop by the user keeps the tool open, and anything
// else, including a finished but empty mesh, reports ErrorNoResult and cancels.
int MakeSolidTool::GetAcceptAction()
{
    if (!HasSolidToAdd()) {
        // The flag tells that the user caused the stop, and IsAborted tells that the stop still
        // stands. A computation that failed for another reason leaves the flag false and goes on
        // to the error.
        if (m_bStoppedByUser && m_pMakeSolid != nullptr && m_pMakeSolid->IsAborted()) {
            // The user stopped the computation: no error, and the tool stays
            // open with its panel until Update.
            return ToolActionStayActive;
        }
        ReportFatalError(ErrorNoResult);
        return ToolActionCancelAll;
    }
    return ToolActionApply;
}

int MakeSolidTool::GetCancelAction() { return ToolActionClose; }

void MakeSolidTool::Apply()
{
    // Checked again so that a call without a prior accept can't add an empty object.
    if (!HasSolidToAdd()) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pResult = GetResult();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene == nullptr || m_pTarget == nullptr) {
        return;
    }
    auto pObject = std::make_shared<MeshSO>();
    // Has to run while the source is still the selection. AddDerivedObject selects the new object,
    // so a toggle after it would act on the new solid and leave the source visible.
    DerivedObjectSteps::ToggleSelectionVisibility(*pScene);
    // The new solid is the one selected: with the source hidden, an empty
    // selection would leave the user nothing to export or edit.
    DerivedObjectSteps::AddDerivedObject(*pManager, *pScene, *m_pTarget, pObject, pResult,
                                         L" (" + xgm::Translate(std::string("solid")) + L")", true, true);
    PushInteractionGuard();
}

// Gives up the old target before taking the new one, so each PushOwner is matched by one PopOwner,
// even when the same object is set twice. Null is allowed and leaves the tool without a target.
void MakeSolidTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

// Can be called repeatedly: m_bHoldsTarget lets only the first call after a SetTarget pop the
// owner. m_pTarget itself stays set, so the object remains reachable after the release.
void MakeSolidTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    m_bHoldsTarget = false;
}

// Returns the solid, computing it first if the operator is neither valid nor stopped. Null means
// there is no operator, the computation failed or was stopped, or the executor didn't run it.
std::shared_ptr<xgm::GSurface> MakeSolidTool::GetResult()
{
    if (m_pMakeSolid == nullptr) {
        return nullptr;
    }
    // A stopped computation waits for Update; asking the executor again
    // would only flash its progress display on every draw.
    if (!m_pMakeSolid->IsValid() && !m_pMakeSolid->IsAborted()) {
        xgm::MakeSolid* pOperator = m_pMakeSolid.get();
        bool& bStoppedByUser = m_bStoppedByUser;
        // Cleared before the run so that a stop from an earlier computation can't be taken for one
        // in this run, even if the executor never calls the function.
        bStoppedByUser = false;
        // The function refers to the operator and to the member behind bStoppedByUser, not to
        // local copies, so the tool must outlive the computation.
        ToolShell::ComputeWithProgress(*this, [pOperator, &bStoppedByUser](xgm::ProgressMonitor* pMonitor) {
            const bool bDone = pOperator->Validate(pMonitor);
            // Counts as a user stop only when the computation didn't finish and its monitor was
            // cancelled. A cancel that arrives after Validate has succeeded leaves the flag false
            // and the solid usable.
            bStoppedByUser = !bDone && pMonitor != nullptr && pMonitor->IsCancelled();
            return bDone;
        });
    }
    // Sent on every call that has an operator, whether or not anything was computed, and so on
    // each draw too. Listeners should be cheap.
    GetParameterSet()->NotifyGroupChanged(kGroup);
    // Never computed outside the executor: when it did not run the
    // computation, there is no solid yet.
    return m_pMakeSolid->IsValid() ? m_pMakeSolid->GetResult(nullptr) : nullptr;
}

bool MakeSolidTool::HasSolidToAdd()
{
    // A solid without triangles is no solid: accepting it would add an
    // empty object in place of the one asked for.
    const std::shared_ptr<xgm::GSurface> pResult = GetResult();
    return pResult != nullptr && pResult->GetMesh() != nullptr && pResult->GetMesh()->GetTriangleCount() > 0;
}

// Hands settings from the fields to the operator; does nothing before activation.
void MakeSolidTool::ApplySettings()
{
    if (m_pMakeSolid == nullptr) {
        return;
    }
    xgm::MakeSolid& op = *m_pMakeSolid;
    op.SetSolidType(m_nSolidType);
    op.SetSolidResolution(m_nSolidResolution);
    op.SetMeshResolution(m_nMeshResolution);
    op.SetOffsetDistance(m_fOffsetDistance);
    op.SetMinThickness(m_fMinThickness);
    op.SetEdgeCollapseThreshold(m_fEdgeCollapseThresh);
    op.SetCloseHoles(m_bCloseHoles);
    op.SetTransferFaceGroups(m_bTransferFaceGroups);
    op.SetColorTransferMode(m_nColorTransferMode);
    // Without this a stopped operator would keep reporting IsAborted, and GetResult would never
    // start another computation.
    op.ClearStopped();
}

// Only the material-to-vertex-color mode has a condition: the target's surface must have a
// material set. This answers a question and enforces nothing, since SetColorTransferMode stores a
// mode without asking here.
bool MakeSolidTool::IsColorTransferModeAvailable(int nMode)
{
    if (nMode != MaterialToVertexColorTransfer) {
        return true;
    }
    if (m_pTarget == nullptr) {
        return false;
    }
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    return pSurface != nullptr && pSurface->GetMaterialSet() != nullptr;
}

// ---- scales, notification, history ------------------------------------------------------------

double MakeSolidTool::SceneToWorld() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
}

double MakeSolidTool::WorldToScene() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0;
}

void MakeSolidTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

void MakeSolidTool::NotifyAdvancedParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_AdvancedParametersChangedSignal, kAdvancedGroup);
}

void MakeSolidTool::PushActivationChange(bool bActivated)
{
    // Passes a function that makes the history node instead of a finished node, so a node exists
    // only once ToolShell calls it.
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<MakeSOlidActivationChangedHistoryNode>(bActivated); });
}

void MakeSolidTool::OnStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void MakeSolidTool::OnAdvancedStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

// Puts the operator back to its defaults first and then reads the values from it, so the default
// numbers are kept in one place, the operator. It needs the operator made by Activate. The solid
// type isn't read back, so its field keeps the user's choice.
void MakeSolidTool::OnResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            xgm::MakeSolid& op = *m_pMakeSolid;
            op.SetDefaultParameters();
            m_nSolidResolution = op.GetSolidResolution();
            m_nMeshResolution = op.GetMeshResolution();
            m_fOffsetDistance = op.GetOffsetDistance();
            m_fMinThickness = op.GetMinThickness();
            m_fEdgeCollapseThresh = op.GetEdgeCollapseThreshold();
            m_nColorTransferMode = op.GetColorTransferMode();
            m_bAutoRepair = op.GetAutoRepair();
        },
        [this] { NotifyParametersChanged(); });
}

void MakeSolidTool::OnResetAdvancedToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_bCloseHoles = m_pMakeSolid->GetCloseHoles();
            m_bTransferFaceGroups = m_pMakeSolid->GetTransferFaceGroups();
        },
        [this] { NotifyAdvancedParametersChanged(); });
}

// ---- settings ----------------------------------------------------------------------------------

int MakeSolidTool::GetSolidResolution() { return m_nSolidResolution; }

void MakeSolidTool::SetSolidResolution(int nResolution)
{
    ToolShell::SetParameter(*this, m_nSolidResolution, ClampResolution(nResolution),
                            [this] { NotifyParametersChanged(); });
}

// Derived from the resolution field, not from the resolution last given to the operator, so the
// size follows an edit before ApplySettings has run. It is 0 before activation.
float MakeSolidTool::GetSolidCellSize()
{
    if (m_pMakeSolid == nullptr) {
        return 0.0f;
    }
    return static_cast<float>(m_pMakeSolid->GetSolidCellSize(m_nSolidResolution) * SceneToWorld());
}

// Takes the cell size to be inversely proportional to the resolution, so resolution times size
// stays constant. With a resolution of 128 and a size of 0.5, a wanted size of 0.25 gives 64 /
// 0.25 = 256, and 0.3 gives 213.33, cut to 213. Returns 0 when no resolution fits, which callers
// take as no change.
int MakeSolidTool::ResolutionForCellSize(int nCurrent, float fCurrent, float fWanted)
{
    // A size of 0, below 0 or not a number has no resolution; nothing is
    // divided by it.
    if (!(fWanted > 0.0f) || !std::isfinite(fWanted)) {
        return 0;
    }
    const double dResolution = static_cast<double>(nCurrent) * static_cast<double>(fCurrent) / fWanted;
    // Tested before the conversion, because converting a double outside the int range is
    // undefined. The upper test allows for the cut: 4095.9 passes and becomes 4095, while 4096 is
    // refused. A current size of 0 gives 0 here and is refused as well.
    if (!std::isfinite(dResolution) || dResolution < kCellSizeResolutionMin ||
        dResolution >= kCellSizeResolutionMax + 1) {
        return 0;
    }
    return static_cast<int>(dResolution);
}

void MakeSolidTool::SetSolidCellSize(float fCellSize)
{
    // The current size comes from the operator, which exists only after activation, so earlier
    // edits are ignored.
    if (!IsActive()) {
        return;
    }
    const float fCurrent = GetSolidCellSize();
    // Writing back the exact value just read changes nothing and makes no undo step.
    if (fCellSize == fCurrent) {
        return;
    }
    const int nResolution = ResolutionForCellSize(m_nSolidResolution, fCurrent, fCellSize);
    // An unusable size is dropped and the old resolution stays. After an accepted edit the size
    // read back can differ slightly from the one asked for, because the resolution is a whole
    // number.
    if (nResolution != 0) {
        ToolShell::SetParameter(*this, m_nSolidResolution, nResolution, [this] { NotifyParametersChanged(); });
    }
}

int MakeSolidTool::GetMeshResolution() { return m_nMeshResolution; }

void MakeSolidTool::SetMeshResolution(int nResolution)
{
    ToolShell::SetParameter(*this, m_nMeshResolution, ClampResolution(nResolution),
                            [this] { NotifyParametersChanged(); });
}

// The operator is given both resolutions, so an edit of the solid resolution can change this size
// while the mesh resolution stays the same.
float MakeSolidTool::GetMeshCellSize()
{
    if (m_pMakeSolid == nullptr) {
        return 0.0f;
    }
    return static_cast<float>(m_pMakeSolid->GetMeshCellSize(m_nMeshResolution, m_nSolidResolution) * SceneToWorld());
}

void MakeSolidTool::SetMeshCellSize(float fCellSize)
{
    if (!IsActive()) {
        return;
    }
    const float fCurrent = GetMeshCellSize();
    if (fCellSize == fCurrent) {
        return;
    }
    // Scales only the mesh resolution; the solid resolution that also went into the current size
    // is left alone.
    const int nResolution = ResolutionForCellSize(m_nMeshResolution, fCurrent, fCellSize);
    if (nResolution != 0) {
        ToolShell::SetParameter(*this, m_nMeshResolution, nResolution, [this] { NotifyParametersChanged(); });
    }
}

int MakeSolidTool::GetSolidType() { return m_nSolidType; }

void MakeSolidTool::SetSolidType(int nType)
{
    ToolShell::SetParameter(*this, m_nSolidType, nType, [this] { NotifyParametersChanged(); });
}

int MakeSolidTool::GetColorTransferMode() { return m_nColorTransferMode; }

void MakeSolidTool::SetColorTransferMode(int nMode)
{
    ToolShell::SetParameter(*this, m_nColorTransferMode, nMode, [this] { NotifyParametersChanged(); });
}

float MakeSolidTool::GetOffsetDistance() { return m_fOffsetDistance; }

void MakeSolidTool::SetOffsetDistance(float fDistance)
{
    ToolShell::SetParameter(*this, m_fOffsetDistance, fDistance, [this] { NotifyParametersChanged(); });
}

float MakeSolidTool::GetMinThickness() { return m_fMinThickness; }

void MakeSolidTool::SetMinThickness(float fThickness)
{
    ToolShell::SetParameter(*this, m_fMinThickness, fThickness, [this] { NotifyParametersChanged(); });
}

float MakeSolidTool::GetEdgeCollapseThreshold() { return m_fEdgeCollapseThresh; }

// Kept within 0 and 0.5, so 0.8 is stored as 0.5 and -0.1 as 0.
void MakeSolidTool::SetEdgeCollapseThreshold(float fThreshold)
{
    ToolShell::SetParameter(*this, m_fEdgeCollapseThresh, std::min(std::max(fThreshold, 0.0f), 0.5f),
                            [this] { NotifyParametersChanged(); });
}

float MakeSolidTool::GetOffsetDistanceWorld()
{
    return static_cast<float>(m_fOffsetDistance * SceneToWorld());
}

// Only the scene value is stored. With a world-to-scene factor of 0.1, a world distance of 5 is
// stored as 0.5. Going through SetOffsetDistance gives both keys the same notification and
// history.
void MakeSolidTool::SetOffsetDistanceWorld(float fDistance)
{
    SetOffsetDistance(static_cast<float>(fDistance * WorldToScene()));
}

float MakeSolidTool::GetMinThicknessWorld() { return static_cast<float>(m_fMinThickness * SceneToWorld()); }

void MakeSolidTool::SetMinThicknessWorld(float fThickness)
{
    SetMinThickness(static_cast<float>(fThickness * WorldToScene()));
}

bool MakeSolidTool::GetCloseHoles() { return m_bCloseHoles; }

// Belongs to the advanced group, so it raises the advanced signal rather than the one the
// resolutions and distances use.
void MakeSolidTool::SetCloseHoles(bool bClose)
{
    ToolShell::SetParameter(*this, m_bCloseHoles, bClose, [this] { NotifyAdvancedParametersChanged(); });
}

bool MakeSolidTool::GetAutoRepair() { return m_bAutoRepair; }

void MakeSolidTool::SetAutoRepair(bool bRepair)
{
    ToolShell::SetParameter(*this, m_bAutoRepair, bRepair, [this] { NotifyAdvancedParametersChanged(); });
}

bool MakeSolidTool::GetTransferFaceGroups() { return m_bTransferFaceGroups; }

void MakeSolidTool::SetTransferFaceGroups(bool bTransfer)
{
    ToolShell::SetParameter(*this, m_bTransferFaceGroups, bTransfer, [this] { NotifyAdvancedParametersChanged(); });
}

// ---- builder -----------------------------------------------------------------------------------

MakeSolidToolBuilder::MakeSolidToolBuilder() : ShellToolBuilder(MakeSolidTool::TypeID) {}

std::shared_ptr<Tool> MakeSolidToolBuilder::MakeTool() { return std::make_shared<MakeSolidTool>(); }

// The cast relies on MakeTool above, which makes only MakeSolidTool objects. Only the first target
// is used; an empty list, or a first object that isn't a MeshSO, gives a null target.
void MakeSolidToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<MakeSolidTool&>(tool).SetTarget(vTargets.empty() ? nullptr
                                                                  : std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

// Defined outside namespace fc, unlike the tool that creates it, so the base class needs its fc
// qualifier. The label passed to the base is "MakeSolidTool", which differs from the "MakeSolid"
// that GetTypeName returns.
MakeSOlidActivationChangedHistoryNode::MakeSOlidActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("MakeSolidTool", bActivated)
{
}
