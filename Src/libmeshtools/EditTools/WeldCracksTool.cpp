/*
 * Welds the cracks of the target mesh object and hands the result to that object as one recorded
 * surface change. The builder makes the tool and binds its mesh object, and Apply then brackets
 * the weld between the target's begin and end calls. Accept and cancel differ only in the action
 * they return, since both flush first.
 */
#include "EditTools/WeldCracksTool.h"

#include "SceneGraph/MeshSO.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/CrackWelder.h"

namespace fc {

int WeldCracksTool::GetType() const { return TypeID; }

std::string WeldCracksTool::GetTypeName() const { return "WeldCracks"; }

int WeldCracksTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int WeldCracksTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void WeldCracksTool::ApplyAsyncParameterChange(bool) {}

void WeldCracksTool::Apply()
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    // Leaving here, before the external change is opened, means a begin call never goes without
    // its end call.
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    pTarget->BeginExternalChange();
    xgm::CrackWelder welder(pTarget->GetSurface().get());
    welder.WeldCracks(pChange);
    pTarget->EndExternalSurfaceChange(pChange, false, false);
}

std::shared_ptr<ActivationChangedHistoryNode> WeldCracksTool::MakeActivationNode(bool bActivated) const
{
    return std::make_shared<WeldCracksctivationChangedHistoryNode>(bActivated);
}

WeldCracksToolBuilder::WeldCracksToolBuilder() : ShellToolBuilder(WeldCracksTool::TypeID) {}

std::shared_ptr<Tool> WeldCracksToolBuilder::MakeTool() { return std::make_shared<WeldCracksTool>(); }

void WeldCracksToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must hold at least one object. The cast gives null for an object that is not a
    // MeshSO.
    static_cast<WeldCracksTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

WeldCracksctivationChangedHistoryNode::WeldCracksctivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("WeldCracksTool", bActivated)
{
}
