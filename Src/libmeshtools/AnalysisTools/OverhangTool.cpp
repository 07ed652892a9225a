/*
 * Finds the overhangs of one mesh object, builds and edits the support geometry under them, and
 * keeps both in step with the tool's parameters. The tracker does the search and the forest
 * building; the tool holds a copy of each tracker setting, so a setter clamps, stores, forwards
 * and then notifies. Changed settings do not search at once: a checkpoint drops the old result,
 * and the next use that needs overhangs searches again. Changes to the mesh are collected in a
 * surface change between the target's begin and end calls, closed by an interaction guard for the
 * history. The post graph is stored with the object in the semantic database at shutdown and read
 * back at activation, so supports stay editable between two uses of the tool.
 */
#include "AnalysisTools/OverhangTool.h"

#include <algorithm>
#include <set>

#include "AnalysisTools/ContactToleranceRange.h"
#include "AnalysisTools/SupportPostGraphElement.h"
#include "Core/ToolManager.h"
#include "Operators/OverhangTracker.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SemanticDB.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "fabrication/Generic3DPrintPolicy.h"
#include "fabrication/StandardSupportPolicies.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/changes/IndexTagMapChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"

namespace fc {

namespace {

const char* const kSupportGeometryType = "SUPPORT_GEOMETRY";
// Key of the post graph element stored for a target. Shutdown writes it, Activate looks it up and
// ClearSupportTags removes it, so all three must use the same string.
const char* const kSupportGraphKey = "SUPPORT_GRAPH_SEMANTICDB_TAG";
const char* const kAnalysisGroup = IOverhangAnalysis::GetParameterGroupName();
// Unit code passed to the unit conversion in SetOverhangPreset. It also stands in for the scene
// unit when there is no tool manager, which makes that conversion one between equal units.
constexpr int kMillimeters = 3;

}  // namespace

// Makes the tracker but registers no parameters. The default constructor delegates here first, so
// the tracker exists before any accessor is bound.
OverhangTool::OverhangTool(NoParameters) : m_pTracker(std::make_shared<xgm::OverhangTracker>()) {}

OverhangTool::OverhangTool() : OverhangTool(NoParameters{}) { RegisterParameters(); }

OverhangTool::~OverhangTool() = default;

int OverhangTool::GetType() const { return TypeID; }

std::string OverhangTool::GetTypeName() const { return "Overhang"; }

void OverhangTool::RegisterParameters()
{
    // The accessors are bound as member pointers together with the raw tool pointer, so the
    // parameter set must not call them once the tool is gone. The two helper lambdas hold the set
    // by reference, which is enough because they are used only inside this method.
    ToolParameterSet& set = *GetParameterSet();
    auto addFloat = [&set](const char* pName, float (OverhangTool::*get)() const, void (OverhangTool::*put)(float),
                           OverhangTool* pSelf) {
        set.AddFloatParameter(ToolFloatParameter(
            pName, [pSelf, get] { return (pSelf->*get)(); }, [pSelf, put](float f) { (pSelf->*put)(f); }));
    };
    auto addInt = [&set](const char* pName, int (OverhangTool::*get)() const, void (OverhangTool::*put)(int),
                         OverhangTool* pSelf) {
        set.AddIntParameter(ToolIntParameter(
            pName, [pSelf, get] { return (pSelf->*get)(); }, [pSelf, put](int n) { (pSelf->*put)(n); }));
    };
    addInt(IOverhangAnalysis::kOverhangPreset, &OverhangTool::GetOverhangPreset, &OverhangTool::SetOverhangPreset,
           this);
    addFloat(IOverhangAnalysis::kOverhangAngleTolerance, &OverhangTool::GetOverhangAngleTolerance,
             &OverhangTool::SetOverhangAngleTolerance, this);
    addFloat(IOverhangAnalysis::kContactTolerance, &OverhangTool::GetContactTolerance,
             &OverhangTool::SetContactTolerance, this);
    addFloat(IOverhangAnalysis::kVerticalOffset, &OverhangTool::GetVerticalOffset, &OverhangTool::SetVerticalOffset,
             this);
    set.AddGroup(kAnalysisGroup);
    // The first handler runs at a checkpoint of the group and the second on its reset. The support
    // group below is wired the same way to its own pair.
    set.SetGroupHandlers(
        kAnalysisGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
    addFloat(OverhangTool::kMaxDraftAngle, &OverhangTool::GetMaxDraftAngle, &OverhangTool::SetMaxDraftAngle, this);
    addFloat(OverhangTool::kDensity, &OverhangTool::GetDensity, &OverhangTool::SetDensity, this);
    addFloat(OverhangTool::kLayerHeight, &OverhangTool::GetLayerHeight, &OverhangTool::SetLayerHeight, this);
    addFloat(OverhangTool::kPostBaseSize, &OverhangTool::GetPostBaseSize, &OverhangTool::SetPostBaseSize, this);
    addFloat(OverhangTool::kPostTopSize, &OverhangTool::GetPostTopSize, &OverhangTool::SetPostTopSize, this);
    addFloat(OverhangTool::kPostTipSize, &OverhangTool::GetPostTipSize, &OverhangTool::SetPostTipSize, this);
    addFloat(OverhangTool::kPostTipHeight, &OverhangTool::GetPostTipHeight, &OverhangTool::SetPostTipHeight, this);
    addFloat(OverhangTool::kPostDiscSize, &OverhangTool::GetPostDiscSize, &OverhangTool::SetPostDiscSize, this);
    addFloat(OverhangTool::kPostDiscHeight, &OverhangTool::GetPostDiscHeight, &OverhangTool::SetPostDiscHeight, this);
    addFloat(OverhangTool::kStrutDensity, &OverhangTool::GetStrutDensity, &OverhangTool::SetStrutDensity, this);
    addInt(OverhangTool::kPostResolution, &OverhangTool::GetPostResolution, &OverhangTool::SetPostResolution, this);
    addInt(OverhangTool::kOptimizeRounds, &OverhangTool::GetOptimizeRounds, &OverhangTool::SetOptimizeRounds, this);
    set.AddBooleanParameter(ToolBooleanParameter(
        OverhangTool::kAllowTopSupport, [this] { return GetAllowTopSupport(); },
        [this](bool b) { SetAllowTopSupport(b); }));
    addFloat(OverhangTool::kSolidMinOffset, &OverhangTool::GetSolidMinOffset, &OverhangTool::SetSolidMinOffset, this);
    set.AddGroup(kSupportGroup);
    set.SetGroupHandlers(
        kSupportGroup, [this] { NotifySupportGeneratorCheckpoint(); }, [this] { ResetSupportGeneratorDefaults(); });
}

// ---- target and life cycle ------------------------------------------------------------------

void OverhangTool::SetTargetObject(const std::shared_ptr<MeshSO>& pObject)
{
    // A null object is ignored. Any other is appended to the target list, and the bounds, height
    // and contact range are then taken from it, so with several calls the last object decides
    // these values.
    if (pObject == nullptr) {
        return;
    }
    m_vTargets.push_back(pObject);
    const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
    const xgm::VFTriangleMesh* pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    // An object without a surface or mesh, or with a mesh that has no vertices, gets a zero-size
    // box at the origin instead of bounds that mean nothing.
    m_TargetBounds = pMesh != nullptr && pMesh->GetVertexCount() > 0 ? pMesh->GetBounds()
                                                                     : Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
    const ContactToleranceRange range = ComputeContactToleranceRange(pObject);
    m_fTargetHeight = range.fHeight;
    m_fContactToleranceMin = range.fMin;
    m_fContactToleranceMax = range.fMax;
    // A build volume given for an earlier target no longer counts; SetBuildVolume has to follow
    // this call, not precede it.
    m_bHaveBuildVolume = false;
}

void OverhangTool::SetTarget(const std::shared_ptr<MeshSO>& pObject)
{
    // Takes only the first target; later calls change nothing. The flag set below records the push
    // onto the owner stack, so that Shutdown pops exactly what was pushed here.
    if (pObject == nullptr || !m_vTargets.empty()) {
        return;
    }
    pObject->PushOwner(this);
    m_bOwnerPushed = true;
    SetTargetObject(pObject);
}

// Looks the tag up on each call and gives 0 when there is no manager or no database. Callers read
// 0 as "no support tag" and skip their tag work.
unsigned OverhangTool::SupportTagID() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<SemanticDB> pDB = pManager != nullptr ? pManager->GetSemanticDB() : nullptr;
    return pDB != nullptr ? static_cast<unsigned>(pDB->GetTypeID(kSupportGeometryType)) : 0u;
}

bool OverhangTool::Activate()
{
    Tool::Activate();
    m_vOptimalDirections.clear();
    m_vOptimalMetrics.clear();
    m_bDirectionsComputed = false;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pManager != nullptr) {
        // Job manager, coordinate transform, surface and tag are handed over before any parameter
        // is reset or read, and the tracker's Reset comes after all of them.
        m_pTracker->SetJobManager(pManager->GetJobManager().get());
        m_pTracker->SetWorldToSceneXForm(pManager->CreateCoordinateXForm(), pManager->GetSceneUnits());
    }
    if (pTarget != nullptr) {
        m_pTracker->SetSurface(pTarget->GetSurface());
    }
    m_pTracker->SetSupportTagID(SupportTagID());
    // The tracker is the source of the defaults: it is reset first, and its values are then copied
    // into the tool's fields. With the two steps swapped, the fields would show the settings of
    // the previous use.
    m_pTracker->ResetSearchParameters();
    ReadAnalysisParameters();
    m_pTracker->ResetSupportParameters();
    ReadSupportParameters();
    // This value is held by the tool alone, so the tracker reset does not restore it and it is set
    // by hand, here and in ResetSupportGeneratorDefaults.
    m_fSolidMinOffset = 0.02f;
    m_bParametersChanged = false;
    m_bSupportNotifySuppressed = false;
    m_nPreset = 0;
    m_bAnalysisNotifySuppressed = false;
    // Opens the snapshot against which CommitValuesChange later compares. It is left out when the
    // activation itself is part of an undo or redo, which must not start a new values edit.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyOverhangAnalysisChanged();
    NotifySupportGeneratorChanged();
    m_pTracker->SetUpDirection(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    m_pTracker->SetContactTolerance(m_fContactTolerance);
    // Discards whatever the tracker held from an earlier use, so the first request searches again
    // unless a stored graph is restored below.
    m_bAnalysisCurrent = false;
    m_pTracker->Reset();
    const std::shared_ptr<SemanticDB> pDB = pManager != nullptr ? pManager->GetSemanticDB() : nullptr;
    if (pDB != nullptr && pTarget != nullptr) {
        auto pElement = std::dynamic_pointer_cast<SupportPostGraphElement>(pDB->FindElement(pTarget, kSupportGraphKey));
        if (pElement != nullptr && pElement->GetGraph() != nullptr) {
            m_pTracker->RestoreFromGraph(pElement->GetGraph());
            // A restored graph with supports counts as a finished analysis, with the status taken
            // from the tracker. EnsureOverhangsFound then skips its search, and the restored
            // forest stays as it is. An element without a graph, or a graph without supports,
            // leaves the analysis open.
            if (m_pTracker->HasSupports()) {
                m_bAnalysisCurrent = true;
                m_nSearchStatus = m_pTracker->GetResultCode();
            }
        }
    }
    return true;
}

void OverhangTool::Update()
{
    // Pending value edits are committed before the base update runs. The flag passed here has no
    // effect, since ApplyAsyncParameterChange ignores its argument.
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void OverhangTool::Shutdown()
{
    Tool::Shutdown();
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pTarget == nullptr) {
        return;
    }
    // Pops only when SetTarget pushed. A target set through SetTargetObject alone was never
    // pushed, and popping for it would unbalance the owner stack.
    if (m_bOwnerPushed) {
        pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<SemanticDB> pDB = pManager != nullptr ? pManager->GetSemanticDB() : nullptr;
    if (pDB == nullptr) {
        return;
    }
    // The old element goes first, so the object keeps at most one graph. When the tracker has no
    // supports nothing is added again, and the next activation finds no graph to restore.
    pDB->RemoveElements(pTarget, kSupportGraphKey);
    const std::shared_ptr<xgm::SupportPostGraph> pGraph = m_pTracker->GetSupportGraph();
    if (pGraph != nullptr && m_pTracker->HasSupports()) {
        auto pElement = std::make_shared<SupportPostGraphElement>(pGraph);
        pElement->SetTargetObject(pTarget);
        pDB->AddElement(pTarget, pElement, kSupportGraphKey);
    }
}

int OverhangTool::GetAcceptAction()
{
    // Pending edits are flushed before the action is returned, so that they reach the history
    // ahead of the close. GetCancelAction does the same.
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int OverhangTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void OverhangTool::ApplyAsyncParameterChange(bool) { CommitValuesChange(); }

void OverhangTool::CommitValuesChange()
{
    // The parameter set records every value of a snapshot, changed or not:
    // an unchanged snapshot stays open, so no empty step reaches the history.
    ToolParameterSet& set = *GetParameterSet();
    // The order of the two tests matters: EndValuesChange closes the snapshot, so it runs only
    // once a difference is known. The guard follows only if it returns true.
    if (set.HasValueChangedSinceSnapshot() && set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

// ---- parameters --------------------------------------------------------------------------------

void OverhangTool::ReadAnalysisParameters()
{
    // The lengths are read with the flag set to true, the same flag the setters pass when writing
    // them. Both sides must agree, or a value would change on its way through the tracker.
    m_fVerticalOffset = m_pTracker->GetVerticalOffset(true);
    m_fContactTolerance = m_pTracker->GetContactTolerance();
    m_fOverhangAngleTolerance = m_pTracker->GetOverhangAngleTolerance();
}

void OverhangTool::ReadSupportParameters()
{
    const xgm::OverhangTracker& t = *m_pTracker;
    m_fMaxDraftAngle = t.GetMaxDraftAngle();
    m_fDensity = t.GetDensity();
    m_fLayerHeight = t.GetLayerHeight(true);
    m_fPostBaseSize = t.GetPostBaseSize(true);
    m_fPostTopSize = t.GetPostTopSize(true);
    m_fPostTipSize = t.GetPostTipSize(true);
    m_fPostTipHeight = t.GetPostTipHeight(true);
    m_fPostDiscSize = t.GetPostDiscSize(true);
    m_fPostDiscHeight = t.GetPostDiscHeight(true);
    m_fStrutDensity = t.GetStrutDensity();
    m_nPostResolution = t.GetPostResolution();
    m_nOptimizeRounds = t.GetOptimizeRounds();
    m_bAllowTopSupport = t.GetAllowTopSupport();
}

void OverhangTool::RefreshAnalysisValues() { ReadAnalysisParameters(); }

void OverhangTool::RefreshSupportSettings() { ReadSupportParameters(); }

template <class T>
bool OverhangTool::BeginSet(T& field, T value)
{
    // Common entry of the setters: an inactive tool or an equal value means no edit, no tracker
    // call and no notification. Callers pass the value already clamped, so with the angle at 90 a
    // request for 120 becomes 90, compares equal and does nothing. The edit is begun while the
    // field still has its old value.
    if (!IsActive() || field == value) {
        return false;
    }
    BeginParameterEdit();
    field = value;
    return true;
}

void OverhangTool::SetOverhangAngleTolerance(float fDegrees)
{
    if (BeginSet(m_fOverhangAngleTolerance, std::clamp(fDegrees, 0.0f, 90.0f))) {
        m_pTracker->SetOverhangAngleTolerance(m_fOverhangAngleTolerance);
        // Marks the found overhangs as out of date. The next checkpoint acts on this rather than
        // the setter, so a drag through many values does not reset the tracker at each one.
        m_bParametersChanged = true;
        NotifyOverhangAnalysisChanged();
    }
}

void OverhangTool::SetContactTolerance(float f)
{
    // The limits scale with the height of the target: at height 50 they are 0.005 and 0.5, so 0 is
    // stored as 0.005 and 2 as 0.5. A target of zero height allows only 0.
    const float fMin = m_fTargetHeight * 0.0001f;
    const float fMax = m_fTargetHeight * 0.01f;
    if (BeginSet(m_fContactTolerance, std::max(fMin, std::min(f, fMax)))) {
        m_pTracker->SetContactTolerance(m_fContactTolerance);
        NotifyOverhangAnalysisChanged();
    }
}

void OverhangTool::SetVerticalOffset(float f)
{
    if (BeginSet(m_fVerticalOffset, std::clamp(f, 0.0f, 100.0f))) {
        m_pTracker->SetVerticalOffset(m_fVerticalOffset, true);
        NotifyOverhangAnalysisChanged();
    }
}

// Makes a clamped setter for one float. TRACKER_CALL is expanded after BeginSet has written the
// field, so it forwards the clamped value: a density of 1.7 is stored and sent as 1. CHANGES is
// true for settings that make the found overhangs out of date, which the next checkpoint then
// drops.
#define FC_SUPPORT_SETTER(NAME, FIELD, LO, HI, TRACKER_CALL, CHANGES)       \
    void OverhangTool::NAME(float f)                                        \
    {                                                                       \
        if (BeginSet(FIELD, std::clamp(f, LO, HI))) {                       \
            TRACKER_CALL;                                                   \
            if (CHANGES) {                                                  \
                m_bParametersChanged = true;                                \
            }                                                               \
            NotifySupportGeneratorChanged();                                \
        }                                                                   \
    }

// Only the draft angle and the density mark the analysis as changed. The sizes, the layer height
// and the strut density are forwarded without that mark, so changing them keeps the present search
// result.
FC_SUPPORT_SETTER(SetMaxDraftAngle, m_fMaxDraftAngle, 10.0f, 70.0f, m_pTracker->SetMaxDraftAngle(m_fMaxDraftAngle),
                  true)
FC_SUPPORT_SETTER(SetDensity, m_fDensity, 0.0f, 1.0f, m_pTracker->SetDensity(m_fDensity), true)
FC_SUPPORT_SETTER(SetLayerHeight, m_fLayerHeight, 0.0001f, 100.0f, m_pTracker->SetLayerHeight(m_fLayerHeight, true),
                  false)
FC_SUPPORT_SETTER(SetPostBaseSize, m_fPostBaseSize, 0.0001f, 100.0f,
                  m_pTracker->SetPostBaseSize(m_fPostBaseSize, true), false)
FC_SUPPORT_SETTER(SetPostTopSize, m_fPostTopSize, 0.0001f, 100.0f, m_pTracker->SetPostTopSize(m_fPostTopSize, true),
                  false)
FC_SUPPORT_SETTER(SetPostTipSize, m_fPostTipSize, 0.0001f, 100.0f, m_pTracker->SetPostTipSize(m_fPostTipSize, true),
                  false)
FC_SUPPORT_SETTER(SetPostTipHeight, m_fPostTipHeight, 0.0f, 100.0f,
                  m_pTracker->SetPostTipHeight(m_fPostTipHeight, true), false)
FC_SUPPORT_SETTER(SetPostDiscSize, m_fPostDiscSize, 0.0001f, 100.0f,
                  m_pTracker->SetPostDiscSize(m_fPostDiscSize, true), false)
FC_SUPPORT_SETTER(SetPostDiscHeight, m_fPostDiscHeight, 0.0001f, 100.0f,
                  m_pTracker->SetPostDiscHeight(m_fPostDiscHeight, true), false)
FC_SUPPORT_SETTER(SetStrutDensity, m_fStrutDensity, 0.0f, 1.0f, m_pTracker->SetStrutDensity(m_fStrutDensity), false)

#undef FC_SUPPORT_SETTER

void OverhangTool::SetSolidMinOffset(float f)
{
    // The upper limit is one millimetre in scene units, or plain 1 without a manager. The value
    // stays in the tool; no tracker call follows.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const float fMax = pManager != nullptr ? pManager->MillimetersToScene(1.0f) : 1.0f;
    if (BeginSet(m_fSolidMinOffset, std::clamp(f, 0.0f, fMax))) {
        NotifySupportGeneratorChanged();
    }
}

void OverhangTool::SetPostResolution(int n)
{
    // Anything below 3 is raised to 3, the fewest sides a closed polygon can have.
    if (BeginSet(m_nPostResolution, std::max(n, 3))) {
        m_pTracker->SetPostResolution(m_nPostResolution);
        NotifySupportGeneratorChanged();
    }
}

void OverhangTool::SetOptimizeRounds(int n)
{
    if (BeginSet(m_nOptimizeRounds, std::max(n, 0))) {
        m_pTracker->SetOptimizeRounds(m_nOptimizeRounds);
        NotifySupportGeneratorChanged();
    }
}

void OverhangTool::SetAllowTopSupport(bool b)
{
    if (BeginSet(m_bAllowTopSupport, b)) {
        m_pTracker->SetAllowTopSupport(b);
        m_bParametersChanged = true;
        NotifySupportGeneratorChanged();
    }
}

void OverhangTool::NotifyOverhangAnalysisChanged()
{
    if (m_bAnalysisNotifySuppressed) {
        return;
    }
    // Every announced change puts the preset back to 0, so editing a value by hand after choosing
    // a preset leaves that preset. SetOverhangPreset suppresses this path for as long as it
    // applies its own values.
    m_nPreset = 0;
    m_OverhangAnalysisChanged.Emit();
    GetParameterSet()->NotifyGroupChanged(kAnalysisGroup);
    NotifyListeners();
}

void OverhangTool::NotifySupportGeneratorChanged()
{
    if (m_bSupportNotifySuppressed) {
        return;
    }
    m_nPreset = 0;
    m_SupportGeneratorChanged.Emit();
    GetParameterSet()->NotifyGroupChanged(kSupportGroup);
    NotifyListeners();
}

void OverhangTool::InvalidateWithoutSupports()
{
    // While supports exist the analysis is kept, because resetting the tracker would also drop the
    // forest that describes them.
    if (!m_pTracker->HasSupports()) {
        m_bAnalysisCurrent = false;
        m_pTracker->Reset();
    }
}

void OverhangTool::NotifyPotentialStateCheckpoint()
{
    // While supports exist the mark is left set rather than cleared, so the first checkpoint after
    // they are gone still drops the outdated search.
    if (m_bParametersChanged && !m_pTracker->HasSupports()) {
        m_bAnalysisCurrent = false;
        m_pTracker->Reset();
        m_bParametersChanged = false;
    }
    // Values are committed only once the tool is updated; before that the snapshot stays open.
    if (IsUpdated()) {
        CommitValuesChange();
    }
}

void OverhangTool::NotifySupportGeneratorCheckpoint() { NotifyPotentialStateCheckpoint(); }

void OverhangTool::ResetToDefaults()
{
    if (!IsActive()) {
        return;
    }
    // The edit begins before the tracker is reset, and the fields are read back from it
    // afterwards. The notification comes last, so listeners see the defaults and an analysis that
    // is already invalidated.
    BeginParameterEdit();
    m_pTracker->ResetSearchParameters();
    ReadAnalysisParameters();
    InvalidateWithoutSupports();
    NotifyOverhangAnalysisChanged();
}

void OverhangTool::ResetSupportGeneratorDefaults()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    m_pTracker->ResetSupportParameters();
    ReadSupportParameters();
    m_fSolidMinOffset = 0.02f;
    // Set here because the reset may change the draft angle, the density or the top support
    // switch. If supports are present now, the mark carries the invalidation over to a later
    // checkpoint.
    m_bParametersChanged = true;
    InvalidateWithoutSupports();
    NotifySupportGeneratorChanged();
}

void OverhangTool::SetOverhangPreset(int nPreset)
{
    if (!IsActive() || nPreset == m_nPreset) {
        return;
    }
    // Both notifications are held back before the preset number is stored. Otherwise the first
    // reset or setter below would put m_nPreset back to 0 and announce a half-applied preset.
    m_bAnalysisNotifySuppressed = true;
    m_bSupportNotifySuppressed = true;
    m_nPreset = nPreset;
    std::shared_ptr<xgm::Generic3DPrintPolicy> pPolicy;
    // Presets 7 and 8 start from the SLA policy, every other number from the FDM one. Numbers
    // without a case in the switch below, 0 among them, therefore end up with the plain FDM
    // defaults.
    if (nPreset == 7 || nPreset == 8) {
        pPolicy = std::make_shared<xgm::Generic3DPrintPolicy>(xgm::StandardSLAPolicy());
        pPolicy->m_bSampleHeightWatershed = true;
        pPolicy->m_bAllowTopSupport = true;
        if (nPreset == 8) {
            pPolicy->m_fBraceSpacing = 0.0f;
        }
    } else {
        pPolicy = std::make_shared<xgm::Generic3DPrintPolicy>(xgm::StandardFDMPolicy());
    }
    // The policy is in place before the two resets, and the resets run before the switch. A preset
    // thus starts from defaults and sets only what differs, and nothing of the preset chosen
    // before it is left.
    m_pTracker->SetPolicy(pPolicy);
    ResetSupportGeneratorDefaults();
    ResetToDefaults();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const int nUnits = pManager != nullptr ? pManager->GetSceneUnits() : kMillimeters;
    // Factor that turns the millimetre figures of the presets into scene lengths; angles and
    // densities are not multiplied by it.
    const float m = static_cast<float>(xgm::GetUnitsConversionFactorInverse(kMillimeters, nUnits));
    switch (nPreset) {
    case 1:
        SetOverhangAngleTolerance(35.0f);
        break;
    case 2:
        SetPostTopSize(2.0f * m);
        break;
    case 3:
        // Derived from the top size that the reset has just restored, so the tip is half of the
        // default and not half of an earlier user value.
        SetPostTipSize(GetPostTopSize() * 0.5f);
        break;
    case 4:
        SetPostTipSize(GetPostTopSize() * 0.5f);
        SetSolidMinOffset(0.2f * m);
        SetDensity(1.0f);
        break;
    case 5:
        SetOverhangAngleTolerance(45.0f);
        SetPostTopSize(3.0f * m);
        SetPostTipSize(0.4f * m);
        SetPostDiscSize(15.0f * m);
        break;
    case 6:
        SetOverhangAngleTolerance(45.0f);
        SetMaxDraftAngle(45.0f);
        SetDensity(0.5f);
        SetLayerHeight(0.1f * m);
        SetPostTopSize(2.0f * m);
        SetPostTipSize(0.1f * m);
        SetPostDiscSize(3.0f * m);
        break;
    case 7:
    case 8:
        SetOverhangAngleTolerance(45.0f);
        // Zero is below the lower limit of the setter, so what is stored is the smallest tolerance
        // allowed for this target, 0.0001 of its height.
        SetContactTolerance(0.0f);
        SetVerticalOffset(3.0f * m);
        SetMaxDraftAngle(45.0f);
        SetDensity(0.6f);
        SetOptimizeRounds(0);
        // The layer height has to be set before the disc height, which is five layers: for preset
        // 8, 0.025 mm gives a disc of 0.125 mm. Preset 7 uses the default layer height.
        if (nPreset == 8) {
            SetLayerHeight(0.025f * m);
        }
        SetPostDiscHeight(GetLayerHeight() * 5.0f);
        break;
    default:
        break;
    }
    // The signals are emitted directly instead of through the Notify methods, which would set the
    // preset back to 0. The analysis group is announced and checkpointed first, while the support
    // group is still held back.
    m_bAnalysisNotifySuppressed = false;
    m_OverhangAnalysisChanged.Emit();
    GetParameterSet()->NotifyGroupChanged(kAnalysisGroup);
    NotifyListeners();
    NotifyPotentialStateCheckpoint();
    m_bSupportNotifySuppressed = false;
    m_SupportGeneratorChanged.Emit();
    GetParameterSet()->NotifyGroupChanged(kSupportGroup);
    NotifyListeners();
    NotifySupportGeneratorCheckpoint();
}

// ---- analysis and supports -------------------------------------------------------------------------

std::shared_ptr<xgm::OverhangTracker> OverhangTool::GetOverhangTracker()
{
    // Null before the first update and during a generation run, so callers have to test the
    // result. Otherwise a search is requested first.
    if (!IsUpdated() || IsGenerating()) {
        return nullptr;
    }
    EnsureOverhangsFound();
    return m_pTracker;
}

void OverhangTool::EnsureOverhangsFound()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // While execution is locked nothing is searched and the analysis stays open, so a later call
    // tries again. GetOverhangTracker can thus return a tracker that has not searched yet.
    if ((pManager != nullptr && pManager->IsExecutionLocked()) || IsGenerating()) {
        return;
    }
    if (m_bAnalysisCurrent || m_pTracker->GetSurface() == nullptr) {
        return;
    }
    // The closure holds its own shared pointer, so the tracker lives as long as the function given
    // to the manager.
    std::shared_ptr<xgm::OverhangTracker> pTracker = m_pTracker;
    auto search = [pTracker] {
        pTracker->Update(nullptr);
        return true;
    };
    if (pManager != nullptr) {
        pManager->ExecuteBoolFunction(search, false);
    } else {
        search();
    }
    // Set whatever the search returned. A result such as "too small" is an answer too, and
    // repeating the search without a change would give no other; the status tells callers what was
    // found.
    m_bAnalysisCurrent = true;
    m_nSearchStatus = m_pTracker->GetResultCode();
    // Only this outcome is reported here. Nothing to support and too small are reported by
    // CanGenerateSupports, when the caller asks for it.
    if (m_nSearchStatus == xgm::OverhangTracker::ResultTooManySamples) {
        ReportWarning(WarningTooLarge);
    }
}

bool OverhangTool::CanGenerateSupports(bool bReport)
{
    // Judges the status of the last search and does not start one. With bReport false it is a
    // silent query, fit for enabling a button.
    switch (m_nSearchStatus) {
    case xgm::OverhangTracker::ResultNothingToSupport:
        if (bReport) {
            ReportWarning(WarningNoOverhangs);
        }
        return false;
    case xgm::OverhangTracker::ResultTooSmall:
        if (bReport) {
            ReportWarning(WarningTooSmall);
        }
        return false;
    default:
        // Only the explicit "can generate" status allows a run; any other, including too many
        // samples, refuses without a further warning.
        return m_nSearchStatus == xgm::OverhangTracker::ResultCanGenerate;
    }
}

void OverhangTool::GenerateSupports(bool bLift, xgm::ProgressMonitor* pMonitor)
{
    // Runs the three phases in a row. They are separate so that the middle one, the long search
    // and build, can be called apart from the beginning and the end, which open and close the
    // object's change.
    if (BeginGenerateSupports()) {
        ComputeGenerateSupports(pMonitor);
        EndGenerateSupports(bLift);
    }
}

bool OverhangTool::BeginGenerateSupports()
{
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pTarget == nullptr || m_pTracker == nullptr || IsGenerating()) {
        return false;
    }
    // Opens the change on the target. Once this method has returned true, EndGenerateSupports must
    // follow, as it is what closes or cancels the change.
    pTarget->BeginExternalChange();
    m_pGenerateChange = std::make_shared<xgm::SurfaceChange>();
    // Noted before any support group is allocated, so that a cancelled run can put the counter
    // back.
    m_nGenerateNextGroupID = pTarget->GetSurface()->GetMesh()->GetNextGroupID();
    m_bGenerating = true;
    return true;
}

void OverhangTool::ComputeGenerateSupports(xgm::ProgressMonitor* pMonitor)
{
    if (m_pGenerateChange == nullptr) {
        return;
    }
    // Always starts with a new search, even when the analysis is current, so the supports match
    // the present parameters and mesh.
    m_pTracker->Reset();
    m_pTracker->Update(pMonitor);
    // A cancel during the search skips the build entirely. A cancel during the build may leave
    // part of the supports written, which EndGenerateSupports takes back.
    if (pMonitor == nullptr || !pMonitor->IsCancelled()) {
        m_pTracker->GenerateSupports(m_pGenerateChange, pMonitor);
    }
    m_bGenerateCancelled = pMonitor != nullptr && pMonitor->IsCancelled();
}

void OverhangTool::EndGenerateSupports(bool bLift)
{
    if (m_pGenerateChange == nullptr) {
        return;
    }
    // Taking the change out of the member makes a second call return at the test above, so a run
    // is closed only once.
    const std::shared_ptr<xgm::SurfaceChange> pChange = std::move(m_pGenerateChange);
    m_pGenerateChange.reset();
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (m_bGenerateCancelled) {
        // A cancelled run leaves the object and the history as they were:
        // whatever it wrote is taken back and nothing is recorded. Its partial
        // search and forest are dropped; the next use searches again.
        m_bGenerateCancelled = false;
        const bool bWritten = !pChange->GetChanges().empty();
        if (bWritten) {
            // The false selects the backward direction; RemoveAllSupports passes true in the same
            // place to apply its change forward.
            pChange->Apply(*pTarget->GetSurface(), false, true);
            // The support groups it allocated are given back as well, so a
            // later run numbers its groups as this one would have.
            pTarget->GetSurface()->GetMesh()->RestoreNextGroupID(m_nGenerateNextGroupID);
        }
        pTarget->CancelExternalChange();
        // Listeners are told only if the mesh was really written and restored; a cancel during the
        // search left it alone.
        if (bWritten) {
            pTarget->NotifyMeshChanged(false);
        }
        m_pTracker->Reset();
        m_bAnalysisCurrent = false;
        m_bGenerating = false;
        return;
    }
    if (pChange->GetChanges().empty()) {
        // The search found overhangs but no post found room under them (the
        // gaps are narrower than the posts): nothing is recorded or lifted,
        // and the user is told the object is too small for these posts
        // rather than left with a silent success.
        pTarget->CancelExternalChange();
        m_bGenerating = false;
        ReportWarning(WarningTooSmall);
        return;
    }
    pTarget->EndExternalSurfaceChange(pChange, false, true);
    if (bLift) {
        const xgm::VFTriangleMesh* pMesh = pTarget->GetSurface()->GetMesh();
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        if (pMesh->GetVertexCount() > 0 && pManager != nullptr) {
            // Moves the object along Y until its lowest point lies on the ground height: with the
            // ground at 0 and the lowest point at -2.5 the shift is +2.5, and with it at 4 the
            // shift is -4. The bounds are read after the supports were added, so these count as
            // well.
            const float g = static_cast<float>(pManager->GetWorldOriginInScene()[1]);
            auto pTransform = std::make_shared<xgm::MeshTransform>();
            xgm::XForm3d xform;
            xform.SetTranslation(Wm4::Vector3d(0.0, static_cast<double>(g - pMesh->GetBounds().Min[1]), 0.0));
            pTransform->Set(xform);
            pTarget->ApplyTransform(pTransform);
            // The tracker and the post graph must make the same move as the mesh. Otherwise later
            // picks and edits would work at the old height, and Shutdown would store a graph that
            // no longer fits the object.
            m_pTracker->ApplyTransform(pTransform, true);
            if (const std::shared_ptr<xgm::SupportPostGraph> pGraph = m_pTracker->GetSupportGraph()) {
                pGraph->ApplyTransform(*pTransform, false);
            }
        }
    }
    m_bGenerating = false;
    PushInteractionGuard();
}

bool OverhangTool::HasSupportGeometry() const
{
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pTarget == nullptr || m_pTracker == nullptr || IsGenerating()) {
        return false;
    }
    const unsigned nTag = SupportTagID();
    // Both sides must agree: the surface has groups with the support tag, and the tracker knows a
    // forest. Tagged groups alone are not enough, nor is a forest whose geometry is gone.
    return nTag != 0 && !pTarget->GetSurface()->GetTagMap().GetIndices(nTag).empty() && m_pTracker->HasSupports();
}

void OverhangTool::RemoveAllSupports(bool bPushGuard)
{
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    const unsigned nTag = SupportTagID();
    if (pTarget == nullptr || nTag == 0) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget->GetSurface();
    std::set<unsigned> groups;
    for (uint32_t nGroup : pSurface->GetTagMap().GetIndices(nTag)) {
        groups.insert(nGroup);
    }
    // This test and the one on the triangles come before the change is opened, so an object
    // without supports leaves nothing to cancel and no step in the history.
    if (groups.empty()) {
        return;
    }
    std::vector<unsigned> vTriangles;
    FaceGroupUtils::GetTrianglesInGroups(*pSurface->GetMesh(), groups, vTriangles);
    if (vTriangles.empty()) {
        return;
    }
    pTarget->BeginExternalChange();
    auto pTagChange = std::make_shared<xgm::FaceGroupTagChange>();
    for (unsigned nGroup : groups) {
        pTagChange->AddRemovedTag(nTag, nGroup);
    }
    auto pMeshChange = std::make_shared<xgm::MeshChange>();
    // Has to run before Apply, since it records the triangles from the mesh while they are still
    // there; undo rebuilds them from this record.
    pMeshChange->SetRemovedTriangles(*pSurface->GetMesh(), vTriangles, pSurface->GetPolygons());
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    pChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pTagChange));
    pChange->AddChange(pMeshChange);
    // The change is only described up to here. Applying it takes off the tags and the triangles
    // together, and the same record is then handed to the target.
    pChange->Apply(*pSurface, true, true);
    pTarget->EndExternalSurfaceChange(pChange, false, false);
    if (bPushGuard) {
        PushInteractionGuard();
    }
}

void OverhangTool::ClearSupportTags(bool bSearchAgain)
{
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pTarget == nullptr) {
        return;
    }
    const unsigned nTag = SupportTagID();
    if (nTag != 0) {
        xgm::IndexTagMap& tags = pTarget->GetSurface()->GetTagMap();
        // Copied because RemoveTag alters the list that would otherwise be iterated. Only the tags
        // go: the triangles stay and from then on count as ordinary parts of the object.
        const std::vector<uint32_t> vGroups(tags.GetIndices(nTag).begin(), tags.GetIndices(nTag).end());
        for (uint32_t nGroup : vGroups) {
            tags.RemoveTag(nTag, nGroup);
        }
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (const std::shared_ptr<SemanticDB> pDB = pManager != nullptr ? pManager->GetSemanticDB() : nullptr) {
        // Without the tags a stored graph would describe supports that the surface no longer
        // marks, and the next activation would restore it.
        pDB->RemoveElements(pTarget, kSupportGraphKey);
    }
    if (bSearchAgain) {
        std::shared_ptr<xgm::OverhangTracker> pTracker = m_pTracker;
        auto search = [pTracker] {
            pTracker->Update(nullptr);
            return true;
        };
        if (pManager != nullptr) {
            pManager->ExecuteBoolFunction(search, false);
        } else {
            search();
        }
    }
}

void OverhangTool::SetBuildVolume(const Wm4::AxisAlignedBox3f& box)
{
    m_BuildVolume = box;
    m_bHaveBuildVolume = true;
    m_pTracker->SetBedBounds(box);
}

void OverhangTool::SetBasePlanePoint(const Wm4::Vector3f& vPoint) { m_pTracker->SetBasePlanePoint(vPoint); }

// ---- single-support edits --------------------------------------------------------------------------

bool OverhangTool::RunEdit(const std::function<bool(std::shared_ptr<xgm::SurfaceChange>)>& fEdit)
{
    // Frame of all single-support edits: it searches if needed, opens the change, lets fEdit fill
    // it, and then records or cancels. It returns false without a target or during a generation
    // run.
    const std::shared_ptr<MeshSO> pTarget = GetTarget();
    if (pTarget == nullptr || m_pTracker == nullptr || IsGenerating()) {
        return false;
    }
    EnsureOverhangsFound();
    pTarget->BeginExternalChange();
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    // When fEdit returns false the change is cancelled and its record dropped without being played
    // back, so a callback must not have touched the mesh in that case.
    if (!fEdit(pChange)) {
        pTarget->CancelExternalChange();
        return false;
    }
    pTarget->EndExternalSurfaceChange(pChange, false, true);
    PushInteractionGuard();
    return true;
}

bool OverhangTool::AddSupportPost(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& vBase, bool bShift)
{
    // Capturing by reference is enough here, as RunEdit calls the function before it returns and
    // does not keep it.
    return RunEdit([&](std::shared_ptr<xgm::SurfaceChange> pChange) {
        return m_pTracker->AddPost(p, tID, vBase, pChange, bShift);
    });
}

bool OverhangTool::AddSupportStrut(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& q, unsigned uID,
                                   bool bShift)
{
    // A strut needs a triangle at its far end. This is tested before RunEdit, so a missed pick
    // neither starts a search nor opens a change.
    if (uID == xgm::IMesh::InvalidID) {
        return false;
    }
    return RunEdit([&](std::shared_ptr<xgm::SurfaceChange> pChange) {
        return m_pTracker->AddStrut(p, tID, q, uID, pChange, bShift);
    });
}

bool OverhangTool::RemoveSupportNear(const Wm4::Vector3f& p, unsigned tID)
{
    return RemoveSupportGeometryAt(p, tID, false);
}

bool OverhangTool::RemoveSupportGeometryAt(const Wm4::Vector3f& p, unsigned tID, bool bConnected)
{
    return RunEdit([&](std::shared_ptr<xgm::SurfaceChange> pChange) {
        // Mode 1 extends the removal to what is connected with the picked support, mode 0 does
        // not; RemoveSupportNear always uses 0.
        return m_pTracker->RemoveSupportAt(p, tID, pChange, bConnected ? 1 : 0);
    });
}

bool OverhangTool::FindStrutEndPoint(const Wm4::Vector3f& p, unsigned tID, Wm4::Vector3f& q, bool& bOnObject,
                                     bool& bOnSupport)
{
    if (GetTarget() == nullptr) {
        return false;
    }
    EnsureOverhangsFound();
    // Both output flags are cleared before the tracker is asked, so a failed snap reports neither.
    // Without a target the method returns earlier and leaves q and the flags as the caller had
    // them.
    bool bSnapped = false;
    bOnObject = false;
    bOnSupport = false;
    if (!m_pTracker->SnapToSupport(p, tID, q, bOnObject, bSnapped)) {
        return false;
    }
    bOnSupport = bSnapped;
    return true;
}

bool OverhangTool::PickBasePlanePoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                      Wm4::Vector3f& vPoint)
{
    if (GetTarget() == nullptr) {
        return false;
    }
    return m_pTracker->IsOverBasePlane(vOrigin, vDirection, vPoint);
}

bool OverhangTool::IsOnSupport(unsigned tID) const { return m_pTracker->IsOnSupport(tID); }

// ---- builder ---------------------------------------------------------------------------------------

bool OverhangToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    // Needs exactly one selected object. With no active tool that is enough; with one, the tool
    // must be transient and have no selection of its own, so that starting this tool does not cut
    // off work in progress.
    if (s.selectedCount != 1) {
        return false;
    }
    const bool bToolActive = (s.stateFlags & S::ToolActive) != 0;
    if (!bToolActive) {
        return true;
    }
    return (s.stateFlags & S::ToolTransient) != 0 && (s.stateFlags & S::HasSelection) == 0;
}

void OverhangToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Cleared first, so every early return leaves the caller with null. The new tool is assigned
    // only after its manager and target are set.
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    // The cast gives null for an object that is not a mesh object; CanBuild sees only counts and
    // flags, so the type is tested here.
    const std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(vSelected.front());
    if (pMesh == nullptr) {
        return;
    }
    auto pOverhang = std::make_shared<OverhangTool>();
    pOverhang->SetToolManager(pManager);
    pOverhang->SetTarget(pMesh);
    pTool = pOverhang;
}

}  // namespace fc
