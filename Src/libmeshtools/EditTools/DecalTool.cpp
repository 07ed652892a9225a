/*
 * Edits the radius, angle and position of a decal and brackets the edits of one interaction with
 * two undo nodes. A setter that gets a new value calls BeginDecalEdit, changes the decal and calls
 * EndDecalEdit: the first may record the state before the edit, the last signals the change and
 * marks the parameters as changed. OnStateCheckpoint then records the state after it and clears
 * the mark. Two flags carry this sequence, m_bInteractionBegun, set through OnToolEvent, and
 * m_bParametersChanged. Without a decal the setters do nothing and the getters return zeros or a
 * default frame.
 */
#include "EditTools/DecalTool.h"

#include "Core/ToolManager.h"
#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

// ---- History nodes ---------------------------------------------------------------------------

int32_t DecalActivationChangedHistoryNode::GetType() const { return 1; }

std::string DecalActivationChangedHistoryNode::Describe() const
{
    return std::string("[DecalTool - ActivationChanged (") + (m_nActivated != 0 ? "Activated" : "Deactivated") +
           ")]";
}

void DecalActivationChangedHistoryNode::Apply(const std::shared_ptr<Tool>&, bool) {}

int32_t DecalParamsChangedHistoryNode::GetType() const { return m_nValue == 0 ? 1 : 0; }

std::string DecalParamsChangedHistoryNode::Describe() const { return "[DecalTool - ParamsChanged]"; }

// The direction is ignored because the node holds a full state, not a difference. The values go
// through the tool's own setters, so signals and listeners fire as for a user edit; while
// IsInUndoRedo() holds, those setters record no nodes and leave the changed mark alone.
void DecalParamsChangedHistoryNode::Apply(const std::shared_ptr<Tool>& pTool, bool)
{
    DecalTool* pDecalTool = dynamic_cast<DecalTool*>(pTool.get());
    if (pDecalTool == nullptr) {
        return;
    }
    if (const std::shared_ptr<DecalSO> pDecal = pDecalTool->GetDecal()) {
        pDecal->RestoreFrame(m_PlacementFrame);
    }
    if (pDecalTool->SupportsRadius()) {
        pDecalTool->SetRadius(m_fRadius);
    }
    if (pDecalTool->SupportsAngle()) {
        pDecalTool->SetAngle(m_fAngle);
    }
    if (pDecalTool->SupportsPosition()) {
        pDecalTool->SetPosition(m_vPosition);
    }
    // When the position was already shown (only the radius or the angle
    // changed), the restored frame still carries its offset: move the decal
    // back onto the stored position so that it does not jump on its next edit.
    const std::shared_ptr<DecalSO> pDecal = pDecalTool->GetDecal();
    if (pDecal && pDecal->GetPlacementFrame().GetOrigin() != m_PlacementFrame.GetOrigin()) {
        pDecal->MoveTo(m_vPosition);
    }
}

// ---- Tool ------------------------------------------------------------------------------------

DecalTool::DecalTool()
{
    // The lambdas call the tool when a parameter is read or written, so GetRadius, SetRadius and
    // the other virtual accessors reach the override of a derived tool.
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        IDecal::kRadius, [this] { return GetRadius(); }, [this](float f) { SetRadius(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDecal::kRadiusWorld, [this] { return GetRadiusWorld(); }, [this](float f) { SetRadiusWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDecal::kAngle, [this] { return GetAngle(); }, [this](float f) { SetAngle(f); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        IDecal::kPosition, [this] { return GetPosition(); }, [this](const Wm4::Vector3f& v) { SetPosition(v); }));
    ToolShell::AddGroup(
        *this, GetParameterGroupName(), [this] { OnStateCheckpoint(); }, [] {});
}

DecalTool::~DecalTool() = default;

int DecalTool::GetType() const { return TypeID; }

std::string DecalTool::GetTypeName() const { return "Decal"; }

bool DecalTool::Activate()
{
    Tool::Activate();
    ToolShell::PushActivationChange(*this, [] { return std::make_shared<DecalActivationChangedHistoryNode>(true); });
    if (m_pDecal) {
        m_pDecal->InvalidateUVs();
    }
    // Changes made before activation must not count as an edit, or the next checkpoint would
    // record a node for them.
    m_bParametersChanged = false;
    return true;
}

bool DecalTool::Deactivate()
{
    Tool::Deactivate();
    ToolShell::PushActivationChange(*this, [] { return std::make_shared<DecalActivationChangedHistoryNode>(false); });
    return true;
}

void DecalTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTargets(this, m_pTarget, m_pDecal);
}

int DecalTool::GetAcceptAction() { return 2; }

int DecalTool::GetCancelAction() { return 4; }

void DecalTool::OnToolEvent(int nCode)
{
    // Code 1 is what OnStateCheckpoint sends at the end of an interaction, so it must not arm the
    // flag again.
    if (nCode != 1) {
        m_bInteractionBegun = true;
    }
}

void DecalTool::SetTargets(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<DecalSO>& pDecal)
{
    // The owner travels as a const void*, so the cast settles that the address of the Tool base is
    // the one pushed.
    HoldTargets(static_cast<const Tool*>(this), this, pTarget, pDecal);
    m_pTarget = pTarget;
    m_pDecal = pDecal;
}

void DecalTool::HoldTargets(const void* pOwner, SceneObject::IListener* pListener,
                            const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<DecalSO>& pDecal)
{
    if (pTarget) {
        pTarget->PushOwner(pOwner);
    }
    if (pDecal) {
        pDecal->PushOwner(pOwner);
        pDecal->AddListener(pListener);
        pDecal->AddUser();
    }
}

void DecalTool::ReleaseTargets(SceneObject::IListener* pListener, const std::shared_ptr<MeshSO>& pTarget,
                               const std::shared_ptr<DecalSO>& pDecal)
{
    if (pTarget) {
        pTarget->PopOwner();
    }
    if (pDecal) {
        // The tool stops listening before it gives up its use, so the decal's removal no longer
        // calls back into it.
        pDecal->RemoveListener(pListener);
        pDecal->PopOwner();
        // The parameter is a reference, possibly to a member that is reset while the decal leaves
        // the scene; the local copy keeps the object alive until ReleaseUser has returned.
        const std::shared_ptr<DecalSO> pKeep = pDecal;
        pKeep->ReleaseUser();
    }
}

void DecalTool::OnDecalChanged(bool) {}

void DecalTool::OnChanged(SceneObject* pObject, SOChangedFlagSet flags)
{
    if (m_pDecal && pObject == m_pDecal.get()) {
        OnDecalChanged((flags & DecalSO::DecalChanged) != 0);
    }
}

const xgm::IMesh::UVSet* DecalTool::GetDecalUVSet() { return m_pDecal ? &m_pDecal->GetUVSet() : nullptr; }

float DecalTool::GetRadiusWorld()
{
    // Without a manager the factor is 1 and the world radius equals the scene radius. With a scene
    // to world scale of 0.001, a radius of 5 reads as 0.005.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const double dScale = pManager ? pManager->GetSceneToWorldScale() : 1.0;
    return static_cast<float>(GetRadius() * dScale);
}

void DecalTool::SetRadiusWorld(float fRadius)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const double dScale = pManager ? pManager->GetWorldToSceneScale() : 1.0;
    SetRadius(static_cast<float>(fRadius * dScale));
}

// Must run before the decal is touched, since the node reads the current values. Only the first
// edit after the flag was set records: a drag of the radius over 1, 2 and 3 gives one node holding
// 1, and the checkpoint later adds one holding 3. Edits without a marked start record no node
// here.
void DecalTool::BeginDecalEdit()
{
    if (!m_bInteractionBegun) {
        return;
    }
    if (!IsInUndoRedo()) {
        RecordParametersNode(0);
    }
    m_bInteractionBegun = false;
}

void DecalTool::EndDecalEdit()
{
    m_DecalChangedSignal.Emit();
    NotifyListeners();
    // Replaying a node must not leave the mark set, or the next checkpoint would record the undo
    // itself as a new edit.
    if (!IsInUndoRedo()) {
        m_bParametersChanged = true;
    }
}

void DecalTool::RecordParametersNode(int nValue) { m_HistorySignal.Emit(MakeDecalParamsNode(nValue)); }

std::shared_ptr<DecalParamsChangedHistoryNode> DecalTool::MakeDecalParamsNode(int nValue)
{
    auto pNode = std::make_shared<DecalParamsChangedHistoryNode>(nValue);
    // Values the tool does not support keep the node's zeros, which is harmless because Apply asks
    // the same Supports methods before it uses them.
    if (SupportsRadius()) {
        pNode->m_fRadius = GetRadius();
    }
    if (SupportsAngle()) {
        pNode->m_fAngle = GetAngle();
    }
    if (SupportsPosition()) {
        pNode->m_vPosition = GetPosition();
    }
    if (m_pDecal) {
        pNode->m_PlacementFrame = m_pDecal->GetPlacementFrame();
    }
    return pNode;
}

float DecalTool::GetRadius() { return m_pDecal ? m_pDecal->GetRadius() : 0.0f; }

void DecalTool::SetRadius(float fRadius)
{
    // The comparison is exact. Setting the current value leaves the interaction flag armed, so the
    // first real change still records its starting state.
    if (!m_pDecal || fRadius == m_pDecal->GetRadius()) {
        return;
    }
    BeginDecalEdit();
    m_pDecal->SetRadius(fRadius);
    EndDecalEdit();
}

float DecalTool::GetAngle() { return m_pDecal ? m_pDecal->GetAngle() : 0.0f; }

void DecalTool::SetAngle(float fAngle)
{
    if (!m_pDecal || fAngle == m_pDecal->GetAngle()) {
        return;
    }
    BeginDecalEdit();
    m_pDecal->SetAngle(fAngle);
    EndDecalEdit();
}

Wm4::Vector3f DecalTool::GetPosition()
{
    return m_pDecal ? m_pDecal->GetFrame().GetOrigin() : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

void DecalTool::SetPosition(const Wm4::Vector3f& vPosition)
{
    if (!m_pDecal || (vPosition - m_pDecal->GetFrame().GetOrigin()).SquaredLength() == 0.0f) {
        return;
    }
    BeginDecalEdit();
    m_pDecal->MoveTo(vPosition);
    EndDecalEdit();
}

xgm::Frame3f DecalTool::GetFrame() { return m_pDecal ? m_pDecal->GetFrame() : xgm::Frame3f(); }

// Several callers end an interaction here, and the cleared mark makes a repeated call do nothing.
// Before the tool's first update it returns early and keeps the mark for a later checkpoint.
void DecalTool::OnStateCheckpoint()
{
    if (!IsUpdated() || !m_bParametersChanged) {
        return;
    }
    if (!IsInUndoRedo()) {
        RecordParametersNode(1);
    }
    OnToolEvent(1);
    m_bParametersChanged = false;
}

}  // namespace fc
