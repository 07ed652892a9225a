/*
 * Turns the selected triangles into one recorded surface change and applies it to the target
 * object. The builder binds the target before Apply runs, and Apply does the whole edit in a
 * single call.
 */
#include "EditTools/FlipNormalsTool.h"

#include "SceneGraph/MeshSO.h"
#include "mesh/changes/FlipNormalsChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"

namespace fc {

int FlipNormalsTool::GetType() const { return TypeID; }

std::string FlipNormalsTool::GetTypeName() const { return "FlipNormals"; }

void FlipNormalsTool::Apply()
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    const std::set<unsigned> sTriangles = GetValidTriangles();
    // Leaving here keeps an empty change from being applied to the object.
    if (pTarget == nullptr || sTriangles.empty()) {
        return;
    }
    auto pFlip = std::make_shared<xgm::FlipNormalsChange>();
    // The record is filled from the mesh as it is before the change is applied.
    pFlip->SetTriangles(*pTarget->GetSurface()->GetMesh(), sTriangles);
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    // The converted pointer shares ownership, so the record lives on with the change after this
    // method returns.
    pChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pFlip));
    pTarget->ApplySurfaceChange(pChange);
}

std::shared_ptr<ActivationChangedHistoryNode> FlipNormalsTool::MakeActivationNode(bool bActivated) const
{
    // The node gets the selection as it stands, not the filtered set that Apply works on.
    return std::make_shared<FlipNormalsActivationChangedHistoryNode>(
        bActivated, SelectedTriangles());
}

FlipNormalsToolBuilder::FlipNormalsToolBuilder() : ShellToolBuilder(FlipNormalsTool::TypeID) {}

std::shared_ptr<Tool> FlipNormalsToolBuilder::MakeTool() { return std::make_shared<FlipNormalsTool>(); }

void FlipNormalsToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Needs a non-empty list; an object that is no MeshSO becomes a null target, which Apply
    // ignores.
    static_cast<FlipNormalsTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

FlipNormalsActivationChangedHistoryNode::FlipNormalsActivationChangedHistoryNode(bool bActivated,
                                                                                 const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::FlipNormalsTool>("FlipNormalsTool", bActivated, sTriangles)
{
}
