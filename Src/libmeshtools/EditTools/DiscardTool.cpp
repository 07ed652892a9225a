/*
 * Deletes the selected triangles of one mesh object, choosing between cutting them out of the mesh
 * and asking for the whole object to be removed. The builder creates the tool and binds its
 * target, and Apply then does the work in one pass.
 */
#include "EditTools/DiscardTool.h"

#include <vector>

#include "EditTools/ObjectSplitSteps.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

int DiscardTool::GetType() const { return TypeID; }

std::string DiscardTool::GetTypeName() const { return "Discard"; }

void DiscardTool::Apply()
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    const std::set<unsigned> sTriangles = GetValidTriangles();
    if (pTarget == nullptr || sTriangles.empty()) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget->GetSurface();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Comparing counts suffices because the set holds valid ids without duplicates: 12 valid ids
    // on a 12-triangle mesh remove the object, 11 leave it with one triangle.
    if (sTriangles.size() == mesh.GetTriangleCount()) {
        pTarget->RequestRemoval();
        return;
    }
    RemoveTrianglesRecorded(*pTarget, std::vector<unsigned>(sTriangles.begin(), sTriangles.end()), true, false);
}

std::shared_ptr<ActivationChangedHistoryNode> DiscardTool::MakeActivationNode(bool bActivated) const
{
    return std::make_shared<DiscardActivationChangedHistoryNode>(bActivated, SelectedTriangles());
}

DiscardToolBuilder::DiscardToolBuilder() : ShellToolBuilder(DiscardTool::TypeID) {}

std::shared_ptr<Tool> DiscardToolBuilder::MakeTool() { return std::make_shared<DiscardTool>(); }

void DiscardToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must not be empty. A first object that is not a mesh casts to null, and Apply then
    // does nothing.
    static_cast<DiscardTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

DiscardActivationChangedHistoryNode::DiscardActivationChangedHistoryNode(bool bActivated,
                                                                         const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::DiscardTool>("DiscardTool", bActivated, sTriangles)
{
}
