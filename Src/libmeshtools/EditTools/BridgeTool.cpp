/*
 * Specialises the shared two-region edit for bridging: the constructor hands the base a boundary
 * bridge operator, whose refusal text then decides both validation and the failure reason. The
 * builder creates the tool and binds the first selected object as its target.
 */
#include "EditTools/BridgeTool.h"

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Operators/BoundaryBridge.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

/// "[BridgeTool - ActivationChanged (Activated)]" / "(Deactivated)".
class BridgeActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<BridgeTool>
{
public:
    BridgeActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<BridgeTool>("BridgeTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

BridgeTool::BridgeTool() : TwoRegionEditTool(std::make_unique<xgm::BoundaryBridge>(), ParameterGroup, true) {}

BridgeTool::~BridgeTool() = default;

int BridgeTool::GetType() const { return TypeID; }

std::string BridgeTool::GetTypeName() const { return "Bridge"; }

const char* BridgeTool::SourceName() const { return "Src/libmeshtools/EditTools/BridgeTool"; }

bool BridgeTool::ValidateEdit()
{
    // The base check runs first, and the operator is asked only if it passes; any refusal text
    // makes the edit invalid.
    return TwoRegionEditTool::ValidateEdit() && GetBridge()->GetTubeRefusal().empty();
}

// Empty when only the base check failed, since the text covers the operator's refusal alone.
std::string BridgeTool::EditFailureReason() { return GetBridge()->GetTubeRefusal(); }

// The unchecked cast relies on the constructor having given the base a BoundaryBridge.
xgm::BoundaryBridge* BridgeTool::GetBridge() const { return static_cast<xgm::BoundaryBridge*>(GetTwoRegionOperator()); }

std::shared_ptr<ToolHistoryNode> BridgeTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<BridgeActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

BridgeToolBuilder::BridgeToolBuilder() : ShellToolBuilder(BridgeTool::TypeID) {}

std::shared_ptr<Tool> BridgeToolBuilder::MakeTool() { return std::make_shared<BridgeTool>(); }

void BridgeToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Needs a non-empty list; an object that is not a MeshSO arrives as null.
    static_cast<BridgeTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
