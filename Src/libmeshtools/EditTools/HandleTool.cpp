/*
 * Plugs a region handle operator into the shared two-region tool, which owns the operator and
 * supplies the editing session. What is added here is the tool's identity, typed access to the
 * operator, and a history node that carries the selected triangles.
 */
#include "EditTools/HandleTool.h"

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Operators/RegionHandle.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

/// "[HandleTool - ActivationChanged (Activated)]" / "(Deactivated)".
class HandleActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<HandleTool>
{
public:
    HandleActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<HandleTool>("HandleTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

HandleTool::HandleTool() : TwoRegionEditTool(std::make_unique<xgm::RegionHandle>(), ParameterGroup, false) {}

HandleTool::~HandleTool() = default;

int HandleTool::GetType() const { return TypeID; }

std::string HandleTool::GetTypeName() const { return "Handle"; }

const char* HandleTool::SourceName() const { return "Src/libmeshtools/EditTools/HandleTool"; }

// The unchecked cast holds because the constructor gives the base a RegionHandle; changing that
// operator's type means changing this too.
xgm::RegionHandle* HandleTool::GetHandle() const { return static_cast<xgm::RegionHandle*>(GetTwoRegionOperator()); }

// Activity is tested first, so the operator is not touched while the tool is inactive.
bool HandleTool::HasHandleOperator() const { return IsActive() && GetHandle()->GetSurface() != nullptr; }

std::shared_ptr<ToolHistoryNode> HandleTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<HandleActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

HandleToolBuilder::HandleToolBuilder() : ShellToolBuilder(HandleTool::TypeID) {}

std::shared_ptr<Tool> HandleToolBuilder::MakeTool() { return std::make_shared<HandleTool>(); }

void HandleToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Expects a tool from MakeTool and at least one target.
    static_cast<HandleTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
