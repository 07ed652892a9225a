#include "EditTools/AlignToTargetTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/SceneProjectionTargetWrapper.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/ICPAlignment.h"

namespace fc {

namespace {

const char* const kGroup = IAlignToTarget::GetParameterGroupName();

/// Equal values change nothing; a NaN never equals anything, so it is stored.
template <class T>
bool SameValue(const T& a, const T& b)
{
    return a == b;
}

}  // namespace

AlignToTargetTool::AlignToTargetTool() { RegisterParameters(); }

AlignToTargetTool::~AlignToTargetTool() { ReleaseObject(); }

void AlignToTargetTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        IAlignToTarget::kSourceType, [this] { return GetSourceType(); }, [this](int n) { SetSourceType(n); }));
    set.AddIntParameter(ToolIntParameter(
        IAlignToTarget::kTransformMode, [this] { return GetTransformMode(); }, [this](int n) { SetTransformMode(n); }));
    set.AddIntParameter(ToolIntParameter(
        IAlignToTarget::kMaxIterations, [this] { return GetMaxIterations(); }, [this](int n) { SetMaxIterations(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IAlignToTarget::kToleranceWorld, [this] { return GetToleranceWorld(); },
        [this](float f) { SetToleranceWorld(f); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

int AlignToTargetTool::GetType() const { return TypeID; }

std::string AlignToTargetTool::GetTypeName() const { return "AlignToTarget"; }

bool AlignToTargetTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    SetDefaults();
    m_bComputed = false;
    m_eStatus = NotComputed;
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    return true;
}

bool AlignToTargetTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void AlignToTargetTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void AlignToTargetTool::OnBeforeDeactivate()
{
    // The values as they stand, so that undoing into the tool finds them.
    ToolParameterSet& set = *GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
}

void AlignToTargetTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseObject();
}

int AlignToTargetTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int AlignToTargetTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void AlignToTargetTool::ApplyAsyncParameterChange(bool) { CommitParameterEdit(); }

void AlignToTargetTool::Apply()
{
    if (m_pTargetSO == nullptr) {
        return;
    }
    if (!m_bComputed) {
        InitializeAlignment();
        UpdateAlignment();
    }
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Set(m_CurrentTransform);
    xgm::Frame3f frame = m_pTargetSO->GetFrame();
    m_pTargetSO->ApplyTransform(pTransform);
    pTransform->TransformFrame(frame, true);
    m_pTargetSO->SetFrame(frame, true);
}

void AlignToTargetTool::SetTargetObject(const std::shared_ptr<MeshSO>& pObject)
{
    ReleaseObject();
    m_pTargetSO = pObject;
    if (m_pTargetSO != nullptr) {
        m_pTargetSO->PushOwner(this);
        m_bHoldsObject = true;
    }
}

void AlignToTargetTool::ReleaseObject()
{
    if (!m_bHoldsObject) {
        return;
    }
    m_pTargetSO->PopOwner();
    m_bHoldsObject = false;
}

// ---- the alignment --------------------------------------------------------------------------

xgm::XForm3d AlignToTargetTool::GetCurrentTransform()
{
    // A frame drawn while the progress display waits on a running solve
    // shows the transform as it stands instead of starting another solve.
    if (!m_bComputed && !m_bSolving) {
        InitializeAlignment();
        UpdateAlignment();
    }
    return m_CurrentTransform;
}

void AlignToTargetTool::InitializeAlignment()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    m_pTargetQuery = pManager != nullptr ? pManager->GetProjectionTarget() : nullptr;
    m_pJobManager = pManager != nullptr ? pManager->GetJobManager() : nullptr;

    std::vector<unsigned> vVertices;
    xgm::VFTriangleMesh* pMesh = nullptr;
    if (m_pTargetSO != nullptr && m_pTargetSO->GetSurface() != nullptr) {
        pMesh = m_pTargetSO->GetSurface()->GetMesh();
    }
    if (pMesh != nullptr) {
        std::vector<unsigned> vTriangles;
        for (int tID : m_SelectedTriangles) {
            if (tID >= 0 && pMesh->IsTriangle(static_cast<unsigned>(tID))) {
                vTriangles.push_back(static_cast<unsigned>(tID));
            }
        }
        MeshIndexUtil::TrianglesToVertices(*pMesh, vTriangles, vVertices);
        std::sort(vVertices.begin(), vVertices.end());
        vVertices.erase(std::unique(vVertices.begin(), vVertices.end()), vVertices.end());
    }

    m_pAlignment = std::make_shared<xgm::ICPAlignment>();
    m_pAlignment->SetSource(pMesh, vVertices, m_pTargetQuery.get());
    m_pAlignment->m_pJobManager = m_pJobManager.get();
    m_pAlignment->Initialize();
}

void AlignToTargetTool::UpdateAlignment()
{
    if (m_bSolving) {
        return;
    }
    // The scene's target may have gone or changed since the alignment was
    // set up: none leaves nothing to align to, another one starts afresh.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr && m_pAlignment != nullptr) {
        const std::shared_ptr<Scene> pScene = pManager->GetScene();
        const std::shared_ptr<SceneObject> pSceneTarget = pScene != nullptr ? pScene->GetTargetSO() : nullptr;
        const auto pWrapper = std::dynamic_pointer_cast<SceneProjectionTargetWrapper>(m_pTargetQuery);
        if (pSceneTarget == nullptr) {
            m_pTargetQuery.reset();
        } else if (pWrapper == nullptr || pWrapper->GetObject() != pSceneTarget) {
            m_pAlignment.reset();
        }
    }
    if (m_pAlignment == nullptr) {
        InitializeAlignment();
    }
    // No target, or no vertex to move: there is nothing to align, and the
    // nearest-point search must never run against an empty target.
    if (m_pTargetQuery == nullptr || m_pAlignment->GetCurrentPoints().empty()) {
        m_CurrentTransform = xgm::XForm3d();
        m_eStatus = m_pTargetQuery == nullptr ? NoTarget : NoSelection;
        m_bComputed = true;
        NotifyToolChanged();
        return;
    }
    m_bSolving = true;
    if (pManager != nullptr) {
        pManager->ExecuteProgressJob([this](xgm::ProgressMonitor* pProgress) { return RunAlignmentSolve(pProgress); },
                                     true);
    } else {
        RunAlignmentSolve(nullptr);
    }
    m_bSolving = false;
    m_eStatus = Aligned;
    m_bComputed = true;
    NotifyToolChanged();
}

bool AlignToTargetTool::RunAlignmentSolve(xgm::ProgressMonitor* pProgress)
{
    if (m_pAlignment == nullptr || m_pTargetQuery == nullptr || m_pAlignment->GetCurrentPoints().empty()) {
        return true;
    }
    m_pAlignment->Solve(m_fToleranceWorld, static_cast<unsigned>(m_nMaxIterations), pProgress);
    m_CurrentTransform = m_pAlignment->m_xAccumulated;
    // A cancelled solve keeps what it reached: reported as done all the same.
    return true;
}

void AlignToTargetTool::ResetAlignment()
{
    m_CurrentTransform = xgm::XForm3d();
    InitializeAlignment();
    m_bComputed = true;
    if (m_pTargetQuery == nullptr) {
        m_eStatus = NoTarget;
    } else {
        m_eStatus = m_pAlignment->GetCurrentPoints().empty() ? NoSelection : Aligned;
    }
    NotifyToolChanged();
}

std::string AlignToTargetTool::GetStatusText() const
{
    switch (m_eStatus) {
    case NoTarget: return "No projection target: no alignment";
    case NoSelection: return "No selected faces: no alignment";
    case Aligned: return "Aligned";
    default: return std::string();
    }
}

int AlignToTargetTool::GetStepCount() const { return m_pAlignment != nullptr ? m_pAlignment->GetStepCount() : 0; }

// ---- notification, history ---------------------------------------------------------------------

void AlignToTargetTool::SetDefaults()
{
    m_nSourceType = DefaultSourceType;
    m_nTransformMode = DefaultTransformMode;
    m_nMaxIterations = DefaultMaxIterations;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    m_fToleranceWorld = pManager != nullptr ? pManager->MillimetersToWorld(DefaultToleranceMM) : DefaultToleranceMM;
}

void AlignToTargetTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

void AlignToTargetTool::NotifyToolChanged()
{
    if (!weak_from_this().expired()) {
        m_ToolChangedSignal.Emit(shared_from_this());
    }
}

void AlignToTargetTool::PushActivationChange(bool bActivated)
{
    const std::set<int> triangles = m_SelectedTriangles;
    ToolShell::PushActivationChange(*this, [triangles, bActivated] {
        return std::make_shared<AlignToTargetActivationChangedHistoryNode>(triangles, bActivated);
    });
}

bool AlignToTargetTool::CommitParameterEdit()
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

template <class T>
void AlignToTargetTool::SetValue(T& field, const T& value, bool bRestart)
{
    if (!IsActive() || SameValue(field, value)) {
        return;
    }
    BeginParameterEdit();
    field = value;
    if (bRestart) {
        m_bComputed = false;
    }
    NotifyParametersChanged();
}

// ---- IAlignToTarget ----------------------------------------------------------------------------

bool AlignToTargetTool::IsAlignToTargetEnabled() { return true; }
bool AlignToTargetTool::HasSourceType() { return true; }
int AlignToTargetTool::GetSourceType() { return m_nSourceType; }
void AlignToTargetTool::SetSourceType(int nType) { SetValue(m_nSourceType, nType, true); }
bool AlignToTargetTool::HasTransformMode() { return true; }
int AlignToTargetTool::GetTransformMode() { return m_nTransformMode; }
void AlignToTargetTool::SetTransformMode(int nMode) { SetValue(m_nTransformMode, nMode, true); }
bool AlignToTargetTool::HasMaxIterations() { return true; }
int AlignToTargetTool::GetMaxIterations() { return m_nMaxIterations; }

void AlignToTargetTool::SetMaxIterations(int nIterations)
{
    SetValue(m_nMaxIterations, std::min(std::max(nIterations, 1), 1000), false);
}

bool AlignToTargetTool::HasToleranceWorld() { return true; }
float AlignToTargetTool::GetToleranceWorld() { return m_fToleranceWorld; }

void AlignToTargetTool::SetToleranceWorld(float fTolerance)
{
    // A NaN passes the clamp unchanged and is stored (it equals nothing).
    const float f = fTolerance < 0.0f ? 0.0f : (fTolerance > 9999.0f ? 9999.0f : fTolerance);
    SetValue(m_fToleranceWorld, f, false);
}

void AlignToTargetTool::OnStateCheckpoint()
{
    if (IsUpdated()) {
        CommitParameterEdit();
    }
}

void AlignToTargetTool::OnResetToDefaults()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    SetDefaults();
    NotifyParametersChanged();
}

// ---- builder -------------------------------------------------------------------------------------------

AlignToTargetToolBuilder::AlignToTargetToolBuilder() : ShellToolBuilder(AlignToTargetTool::TypeID) {}

std::shared_ptr<Tool> AlignToTargetToolBuilder::MakeTool() { return std::make_shared<AlignToTargetTool>(); }

void AlignToTargetToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<AlignToTargetTool&>(tool).SetTargetObject(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

AlignToTargetActivationChangedHistoryNode::AlignToTargetActivationChangedHistoryNode(const std::set<int>& sTriangles,
                                                                                     bool bActivated)
    : fc::ActivationChangedHistoryNode("AlignToTargetTool", bActivated), m_Triangles(sTriangles)
{
}

void AlignToTargetActivationChangedHistoryNode::Apply(const std::shared_ptr<fc::Tool>& pTool, bool)
{
    if (auto pAlign = std::dynamic_pointer_cast<fc::AlignToTargetTool>(pTool)) {
        pAlign->SetSelectedTriangles(m_Triangles);
    }
}
