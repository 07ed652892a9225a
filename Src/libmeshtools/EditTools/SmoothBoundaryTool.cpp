/*
 * Keeps parameter fields beside an EdgeLoopSmoother and keeps the two in step. An edit goes from a
 * setter through ChangeParameter into the field and on to the smoother, followed by a
 * notification. Activation and reset run the other way: the smoother takes its defaults first and
 * ReadBackParameters copies them into the fields. Pinned vertices have no copy here; the
 * constraint methods work on the smoother directly.
 */
#include "EditTools/SmoothBoundaryTool.h"

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "Operators/EdgeLoopSmoother.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

/// "[SmoothBoundaryTool - ActivationChanged (Activated)]" / "(Deactivated)".
class SmoothBoundaryActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<SmoothBoundaryTool>
{
public:
    SmoothBoundaryActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<SmoothBoundaryTool>("SmoothBoundaryTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

SmoothBoundaryTool::SmoothBoundaryTool() : m_pSmoother(std::make_unique<xgm::EdgeLoopSmoother>())
{
    // Each parameter writes through the public setter, so a value set by name also reaches the
    // smoother and raises the notification.
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        ISmoothBoundary::kSmoothness, [this] { return GetSmoothness(); }, [this](float f) { SetSmoothness(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        ISmoothBoundary::kPreserveShape, [this] { return GetPreserveShape(); },
        [this](float f) { SetPreserveShape(f); }));
    set.AddIntParameter(ToolIntParameter(
        ISmoothBoundary::kIterations, [this] { return GetIterations(); }, [this](int n) { SetIterations(n); }));
    set.AddIntParameter(ToolIntParameter(
        ISmoothBoundary::kExpandLoops, [this] { return GetExpandLoops(); }, [this](int n) { SetExpandLoops(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        ISmoothBoundary::kPreserveBoundary, [this] { return GetPreserveBoundary(); },
        [this](bool b) { SetPreserveBoundary(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        ISmoothBoundary::kPreserveGroupBorders, [this] { return GetPreserveGroupBorders(); },
        [this](bool b) { SetPreserveGroupBorders(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        ISmoothBoundary::kProjectToTarget, [this] { return GetProjectToTarget(); },
        [this](bool b) { SetProjectToTarget(b); }));
    ToolShell::AddGroup(*this, ParameterGroup, [this] { NotifyPotentialStateCheckpoint(); },
                        [this] { ResetToDefaults(); });
}

SmoothBoundaryTool::~SmoothBoundaryTool() = default;

int SmoothBoundaryTool::GetType() const { return TypeID; }

std::string SmoothBoundaryTool::GetTypeName() const { return "SmoothBoundary"; }

// Lends the base class the same smoother that the setters change; ownership stays with the tool.
xgm::MultiComponentMeshEdit* SmoothBoundaryTool::EditOperator() const { return m_pSmoother.get(); }

const char* SmoothBoundaryTool::SourceName() const { return "Src/libmeshtools/EditTools/SmoothBoundaryTool"; }

bool SmoothBoundaryTool::InitializeEdit()
{
    // A failed binding does not end the sequence: parameters are still reset, read back and
    // announced, and the failure shows only in the return value.
    const bool bOK = BindOperator(*m_pSmoother, false, false);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a tool manager the smoother gets a null target, which also replaces one left from an
    // earlier activation.
    m_pSmoother->SetProjectionTarget(pManager != nullptr ? pManager->GetProjectionTarget() : nullptr);
    m_pSmoother->ResetParameters();
    // Must follow the reset and precede the snapshot, so that the snapshot starts from the
    // smoother's defaults and not from the last session's values.
    ReadBackParameters();
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    return bOK;
}

std::shared_ptr<ToolHistoryNode> SmoothBoundaryTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<SmoothBoundaryActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void SmoothBoundaryTool::OnBeforeDeactivate()
{
    RegionOperatorEditTool::OnBeforeDeactivate();
    RecordConstraintSnapshot(false);
}

// Common path of the seven setters. The store step and the notification travel in one callback, so
// an edit that ToolShell ignores touches neither the smoother nor the listeners. The callback
// holds its own copy of the store step.
template <class T, class Store>
void SmoothBoundaryTool::ChangeParameter(T& field, const T& value, Store store)
{
    ToolShell::SetParameter(*this, field, value, [this, store] {
        store();
        NotifyParametersChanged();
    });
}

void SmoothBoundaryTool::SetSmoothness(float fSmoothness)
{
    ChangeParameter(m_fSmoothness, fSmoothness, [this, fSmoothness] { m_pSmoother->SetSmoothness(fSmoothness); });
}

void SmoothBoundaryTool::SetPreserveShape(float fPreserveShape)
{
    ChangeParameter(m_fPreserveShape, fPreserveShape,
                    [this, fPreserveShape] { m_pSmoother->SetPreserveShape(fPreserveShape); });
}

// The field keeps the raw argument: SetIterations(5000) leaves 5000 here while the smoother works
// with 1000, and -1 stays -1 here but also runs as 1000. The two agree again after the next
// read-back, at activation or reset.
void SmoothBoundaryTool::SetIterations(int nIterations)
{
    ChangeParameter(m_nIterations, nIterations, [this, nIterations] { m_pSmoother->SetIterations(nIterations); });
}

void SmoothBoundaryTool::SetExpandLoops(int nExpandLoops)
{
    ChangeParameter(m_nExpandLoops, nExpandLoops, [this, nExpandLoops] { m_pSmoother->SetExpandLoops(nExpandLoops); });
}

void SmoothBoundaryTool::SetPreserveBoundary(bool bPreserve)
{
    ChangeParameter(m_bPreserveBoundary, bPreserve, [this, bPreserve] { m_pSmoother->SetPreserveBoundary(bPreserve); });
}

void SmoothBoundaryTool::SetPreserveGroupBorders(bool bPreserve)
{
    ChangeParameter(m_bPreserveGroupBorders, bPreserve,
                    [this, bPreserve] { m_pSmoother->SetPreserveGroupBorders(bPreserve); });
}

void SmoothBoundaryTool::SetProjectToTarget(bool bProject)
{
    ChangeParameter(m_bProjectToTarget, bProject, [this, bProject] { m_pSmoother->SetProjectToTarget(bProject); });
}

void SmoothBoundaryTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void SmoothBoundaryTool::ResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_pSmoother->ResetParameters();
            m_pSmoother->InvalidateEdit();
            // Comes last, since the fields must pick up the defaults the smoother has just taken.
            ReadBackParameters();
        },
        [this] { NotifyParametersChanged(); });
}

// Writes the fields directly, past ChangeParameter, so nothing is sent back to the smoother and no
// signal is raised; both callers arrange the notification themselves. A new parameter needs a line
// here, or its field keeps a stale value after a reset.
void SmoothBoundaryTool::ReadBackParameters()
{
    const xgm::EdgeLoopSmoother& op = *m_pSmoother;
    m_fSmoothness = op.GetSmoothness();
    m_fPreserveShape = op.GetPreserveShape();
    m_nIterations = op.GetIterations();
    m_nExpandLoops = op.GetExpandLoops();
    m_bPreserveBoundary = op.GetPreserveBoundary();
    m_bPreserveGroupBorders = op.GetPreserveGroupBorders();
    m_bProjectToTarget = op.GetProjectToTarget();
}

void SmoothBoundaryTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_SmoothBoundaryChangedSignal, ParameterGroup);
}

// Gives null when no shared_ptr owns the tool, where shared_from_this would throw.
std::shared_ptr<Tool> SmoothBoundaryTool::GetConstraintTool() { return weak_from_this().lock(); }

unsigned SmoothBoundaryTool::FindConstraintVertex(const Wm4::Vector3f& vPoint, float fRadius)
{
    return m_pSmoother->FindNearestLoopVertex(vPoint, fRadius);
}

// A refused position also clears whatever pin the smoother holds for vID, and listeners are told
// only of an accepted one.
bool SmoothBoundaryTool::AddVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition)
{
    if (!m_pSmoother->AddVertexConstraint(vID, vPosition)) {
        // No region takes it: the pin is not kept.
        m_pSmoother->RemoveVertexConstraint(vID);
        return false;
    }
    NotifyListeners();
    return true;
}

// Reports success and notifies whether or not vID was pinned.
bool SmoothBoundaryTool::RemoveVertexConstraint(unsigned vID)
{
    m_pSmoother->RemoveVertexConstraint(vID);
    NotifyListeners();
    return true;
}

// A move is an add under the same id, so the notification comes from there and is not repeated
// here.
bool SmoothBoundaryTool::MoveVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition)
{
    AddVertexConstraint(vID, vPosition);
    return true;
}

// Only the origin is written: the frame's axes stay as the caller set them, and an unpinned vertex
// leaves the whole frame untouched.
bool SmoothBoundaryTool::GetVertexConstraint(unsigned vID, xgm::Frame3f& frame)
{
    Wm4::Vector3f vPosition;
    if (!m_pSmoother->GetVertexConstraint(vID, vPosition)) {
        return false;
    }
    frame.SetOrigin(vPosition);
    return true;
}

SmoothBoundaryToolBuilder::SmoothBoundaryToolBuilder() : ShellToolBuilder(SmoothBoundaryTool::TypeID) {}

std::shared_ptr<Tool> SmoothBoundaryToolBuilder::MakeTool() { return std::make_shared<SmoothBoundaryTool>(); }

// Needs a non-empty target list and a tool made by MakeTool, as the static cast is unchecked. An
// object that is no MeshSO arrives in SetTarget as null.
void SmoothBoundaryToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<SmoothBoundaryTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
