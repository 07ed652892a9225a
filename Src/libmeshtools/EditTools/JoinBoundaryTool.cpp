/*
 * Binds a boundary joiner to the selected regions and lets the base class preview and commit its
 * result. The joiner's error text decides whether an edit may be accepted and is also the reason
 * reported on failure. A successful InitializeEdit outside undo and redo leaves a parameters node
 * pending, and the first checkpoint after the tool is updated forwards it to the history.
 */
#include "EditTools/JoinBoundaryTool.h"

#include "Core/MeshToolsAssert.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Operators/BoundaryJoiner.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

const char* const kSource = "Src/libmeshtools/EditTools/JoinBoundaryTool";

/// "[JoinBoundaryTool - ActivationChanged (Activated)]" / "(Deactivated)".
class StitchBoundaryActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<JoinBoundaryTool>
{
public:
    StitchBoundaryActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<JoinBoundaryTool>("JoinBoundaryTool", bActivated, sTriangles)
    {
    }
};

/// The join's parameters: an interaction-type node, so that an undo ends at it.
class StitchBoundaryParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit StitchBoundaryParamsChangedHistoryNode(float fTolerance) : m_fTolerance(fTolerance) {}

    int32_t GetType() const override { return 0; }
    std::string Describe() const override { return "[JoinBoundaryTool - ParamsChanged]"; }
    // Undo and redo do the same thing, since the node holds a single tolerance. A tool of another
    // type asserts and is otherwise left alone.
    void Apply(const std::shared_ptr<Tool>& pTool, bool /*bRedo*/) override
    {
        const auto pJoin = std::dynamic_pointer_cast<JoinBoundaryTool>(pTool);
        fcASSERT_AS(pJoin != nullptr, "pTool");
        if (pJoin != nullptr && pJoin->HasTolerance()) {
            pJoin->SetTolerance(m_fTolerance);
        }
    }

private:
    float m_fTolerance;
};

}  // namespace

JoinBoundaryTool::JoinBoundaryTool() : m_pJoiner(std::make_unique<xgm::BoundaryJoiner>()) {}

// Defined here, where BoundaryJoiner is a complete type, because the unique_ptr member has to
// delete it.
JoinBoundaryTool::~JoinBoundaryTool() = default;

int JoinBoundaryTool::GetType() const { return TypeID; }

std::string JoinBoundaryTool::GetTypeName() const { return "JoinBoundary"; }

void JoinBoundaryTool::GetResultTriangles(std::set<int>& sResult)
{
    OperatorResultTriangles(m_pJoiner.get(), sResult);
}

xgm::MultiComponentMeshEdit* JoinBoundaryTool::GetOperator() { return m_pJoiner.get(); }

xgm::MultiComponentMeshEdit* JoinBoundaryTool::EditOperator() const { return m_pJoiner.get(); }

// The base check runs first; the joiner's error is read only when that check passes.
bool JoinBoundaryTool::ValidateEdit() { return RegionOperatorEditTool::ValidateEdit() && m_pJoiner->GetError().empty(); }

std::string JoinBoundaryTool::EditFailureReason() { return m_pJoiner->GetError(); }

const char* JoinBoundaryTool::SourceName() const { return kSource; }

bool JoinBoundaryTool::InitializeEdit()
{
    const bool bOK = BindOperator(*m_pJoiner, true, true);
    if (bOK) {
        m_pJoiner->ResetParameters();
        m_StitchBoundaryChangedSignal.Emit();
        NotifyListeners();
        // While history is replayed the nodes already exist, so a new one must not be queued.
        if (!IsInUndoRedo()) {
            m_bParamsNodePending = true;
        }
    } else {
        ReportFatalError(EditFailedErrorCode);
    }
    return bOK;
}

std::shared_ptr<ToolHistoryNode> JoinBoundaryTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<StitchBoundaryActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void JoinBoundaryTool::CommitParameterChanges(bool /*bPushGuard*/) { NotifyPotentialStateCheckpoint(); }

void JoinBoundaryTool::NotifyPotentialStateCheckpoint()
{
    // A call that comes too early returns without clearing the flag, so the node waits for the
    // next checkpoint.
    if (!IsUpdated() || !m_bParamsNodePending) {
        return;
    }
    if (!IsInUndoRedo()) {
        ForwardHistoryNode(
            std::make_shared<StitchBoundaryParamsChangedHistoryNode>(HasTolerance() ? GetTolerance() : 0.0f));
    }
    // Cleared even when undo or redo kept the node from being forwarded, so one initialisation
    // yields at most one node.
    m_bParamsNodePending = false;
}

JoinBoundaryToolBuilder::JoinBoundaryToolBuilder() : ShellToolBuilder(JoinBoundaryTool::TypeID) {}

std::shared_ptr<Tool> JoinBoundaryToolBuilder::MakeTool() { return std::make_shared<JoinBoundaryTool>(); }

void JoinBoundaryToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must hold at least one object. The static cast holds because MakeTool creates
    // exactly this type.
    static_cast<JoinBoundaryTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
