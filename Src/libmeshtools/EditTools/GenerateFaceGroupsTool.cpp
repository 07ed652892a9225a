/*
 * Computes face groups with a generator and shows them on a separate copy of the mesh until accept
 * applies them to the object. Activate creates the generator, so parameters can only be set after
 * it. A changed parameter goes to the generator and marks the preview stale, and PreRenderUpdate
 * then rebuilds it. SetTarget and ReleaseTarget keep the tool's push and pop of ownership on the
 * object in balance.
 */
#include "EditTools/GenerateFaceGroupsTool.h"

#include <algorithm>

#include "Core/ToolShell.h"
#include "Operators/FaceGroupGenerator.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

// The preview mesh is replaced by an empty one when it is dropped, never by null, so UpdatePreview
// can use it without a test.
GenerateFaceGroupsTool::GenerateFaceGroupsTool() : m_pPreviewMesh(std::make_unique<xgm::VFTriangleMesh>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        GenerateFaceGroupsTool::kMode, [this] { return GetModeAsInt(); }, [this](int n) { SetModeAsInt(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        GenerateFaceGroupsTool::kAngleThreshold, [this] { return GetAngleThreshold(); },
        [this](float f) { SetAngleThreshold(f); }));
    set.AddIntParameter(ToolIntParameter(
        GenerateFaceGroupsTool::kSmallGroupThreshold, [this] { return GetSmallGroupThreshold(); },
        [this](int n) { SetSmallGroupThreshold(n); }));
    ToolShell::AddGroup(
        *this, ParameterGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

GenerateFaceGroupsTool::~GenerateFaceGroupsTool() { ReleaseTarget(); }

int GenerateFaceGroupsTool::GetType() const { return TypeID; }

std::string GenerateFaceGroupsTool::GetTypeName() const { return "GenerateFaceGroups"; }

bool GenerateFaceGroupsTool::Activate()
{
    Tool::Activate();
    m_pGenerator = std::make_unique<xgm::FaceGroupGenerator>();
    m_pPreviewMesh = std::make_unique<xgm::VFTriangleMesh>();
    m_bPreviewValid = false;
    m_pGenerator->SetSurface(m_pTargetSO != nullptr ? m_pTargetSO->GetSurface().get() : nullptr);
    // The generator is the source of the defaults: it is reset first and then copied, which
    // overwrites whatever an earlier activation left in the members.
    m_pGenerator->ResetParameters();
    CopyGeneratorValues();
    NotifyParametersChanged();
    // The snapshot begins once the defaults are in place and announced.
    ToolShell::BeginActivationSnapshot(*this);
    PushActivationChange(true);
    return true;
}

bool GenerateFaceGroupsTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void GenerateFaceGroupsTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
    // The history may keep the tool: it keeps no copy of a large mesh.
    m_pPreviewMesh = std::make_unique<xgm::VFTriangleMesh>();
    m_bPreviewValid = false;
}

int GenerateFaceGroupsTool::GetAcceptAction() { return ToolActionApply; }

int GenerateFaceGroupsTool::GetCancelAction() { return ToolActionClose; }

void GenerateFaceGroupsTool::Apply()
{
    if (m_pTargetSO == nullptr || m_pGenerator == nullptr) {
        return;
    }
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    auto pGroups = std::make_shared<xgm::FaceGroupChange>();
    // The groups are computed again from the current settings and not taken from the preview, so
    // accepting does not depend on a frame having been drawn.
    m_pGenerator->AppendToChange(*pGroups);
    pChange->AddChange(pGroups);
    m_pTargetSO->ApplySurfaceChange(pChange);
}

void GenerateFaceGroupsTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    // Several parameter changes between two frames cost one rebuild.
    if (!m_bPreviewValid) {
        UpdatePreview();
    }
}

void GenerateFaceGroupsTool::UpdatePreview()
{
    if (m_pTargetSO == nullptr || m_pTargetSO->GetSurface() == nullptr || m_pGenerator == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *m_pTargetSO->GetSurface()->GetMesh();
    // A new preview mesh has no triangles and is filled here; later calls reuse the copy while
    // only the groups change. Equal counts do not prove equal ids: triangles 0, 1, 3 and 0, 1, 2
    // both count three, which the loop below catches.
    if (m_pPreviewMesh->GetTriangleCount() != mesh.GetTriangleCount()) {
        m_pPreviewMesh->Copy(mesh, false);
    }
    xgm::FaceGroupChange change;
    // Returning here leaves the preview marked stale, so the next frame tries again.
    if (!m_pGenerator->AppendToChange(change)) {
        return;
    }
    // The record writes by triangle id unchecked: a copy that lacks one of
    // the grouped triangles is taken again first.
    for (const xgm::FaceGroupChange::GroupEntry& entry : change.GetEntries()) {
        if (!m_pPreviewMesh->IsTriangle(entry.tID)) {
            m_pPreviewMesh->Copy(mesh, false);
            break;
        }
    }
    // Only the copy is written; the target's mesh is not changed until Apply.
    change.Apply(*m_pPreviewMesh, true);
    m_bPreviewValid = true;
}

// ---- parameters ---------------------------------------------------------------------------

int GenerateFaceGroupsTool::GetMode() const { return m_nMode; }

void GenerateFaceGroupsTool::SetMode(int nMode)
{
    // The callback reads the member and not the argument, so it relies on SetParameter storing the
    // value before calling it. The other two setters work the same way.
    ToolShell::SetParameter(*this, m_nMode, nMode, [this] {
        m_pGenerator->SetMode(m_nMode);
        NotifyParametersChanged();
    });
}

bool GenerateFaceGroupsTool::SupportsAngleThreshold() const { return true; }

float GenerateFaceGroupsTool::GetAngleThreshold() const { return m_fAngleThreshold; }

void GenerateFaceGroupsTool::SetAngleThreshold(float fDegrees)
{
    // Limited before it is stored, so the getter reports the value in use: -5 becomes 0 and 120
    // becomes 90.
    ToolShell::SetParameter(*this, m_fAngleThreshold, std::min(std::max(fDegrees, 0.0f), 90.0f), [this] {
        m_pGenerator->SetAngleThreshold(m_fAngleThreshold);
        NotifyParametersChanged();
    });
}

int GenerateFaceGroupsTool::GetSmallGroupThreshold() const { return m_nSmallGroupThreshold; }

void GenerateFaceGroupsTool::SetSmallGroupThreshold(int nCount)
{
    // Negative counts become 0, while 1 and above are kept.
    ToolShell::SetParameter(*this, m_nSmallGroupThreshold, nCount < 1 ? 0 : nCount, [this] {
        m_pGenerator->SetSmallGroupThreshold(m_nSmallGroupThreshold);
        NotifyParametersChanged();
    });
}

void GenerateFaceGroupsTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void GenerateFaceGroupsTool::ResetToDefaults()
{
    // The generator is reset directly and not through the three setters, so the values come back
    // together and the notification is passed as one separate step.
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_pGenerator->ResetParameters();
            CopyGeneratorValues();
        },
        [this] { NotifyParametersChanged(); });
}

int GenerateFaceGroupsTool::GetModeAsInt() { return GetMode(); }

void GenerateFaceGroupsTool::SetModeAsInt(int nMode) { SetMode(nMode); }

std::shared_ptr<MeshSO> GenerateFaceGroupsTool::GetTargetSO() { return m_pTargetSO; }

// ---- helpers --------------------------------------------------------------------------------

void GenerateFaceGroupsTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old target has to be released before the pointer is overwritten, or the pop would go to
    // the new object.
    ReleaseTarget();
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

void GenerateFaceGroupsTool::ReleaseTarget()
{
    // The flag lets each push be popped once: after Shutdown has released the target, the
    // destructor's call does nothing. The pointer itself is kept, so GetTargetSO still answers.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_bHoldsTarget = false;
}

void GenerateFaceGroupsTool::CopyGeneratorValues()
{
    m_fAngleThreshold = m_pGenerator->GetAngleThreshold();
    m_nSmallGroupThreshold = m_pGenerator->GetSmallGroupThreshold();
    m_nMode = m_pGenerator->GetMode();
}

void GenerateFaceGroupsTool::NotifyParametersChanged()
{
    // Cleared before the listeners are told, so one that draws at once gets a rebuilt preview.
    m_bPreviewValid = false;
    ToolShell::NotifyParametersChanged(*this, m_ChangedSignal, ParameterGroup);
}

void GenerateFaceGroupsTool::PushActivationChange(bool bActivated)
{
    // The node is passed as a factory, with the flag captured by value, which leaves its creation
    // to ToolShell.
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<GenerateFaceGroupsActivationChangedHistoryNode>(bActivated); });
}

GenerateFaceGroupsToolBuilder::GenerateFaceGroupsToolBuilder() : ShellToolBuilder(GenerateFaceGroupsTool::TypeID) {}

std::shared_ptr<Tool> GenerateFaceGroupsToolBuilder::MakeTool() { return std::make_shared<GenerateFaceGroupsTool>(); }

void GenerateFaceGroupsToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Takes the first object only, so the list must not be empty; a failed cast gives a null
    // target, which SetTarget accepts without pushing an owner.
    static_cast<GenerateFaceGroupsTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

GenerateFaceGroupsActivationChangedHistoryNode::GenerateFaceGroupsActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("GenerateFaceGroupsTool", bActivated)
{
}
