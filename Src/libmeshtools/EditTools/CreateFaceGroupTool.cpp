/*
 * Writes one face group id to the selected triangles of a mesh object. Apply filters the
 * selection, settles the id, records the group change, applies it to the target and last reports
 * the id to the tool manager. The builder must have set the target before that.
 */
#include "EditTools/CreateFaceGroupTool.h"

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

CreateFaceGroupTool::CreateFaceGroupTool() : m_nGroupID(xgm::IMesh::InvalidID) {}

int CreateFaceGroupTool::GetType() const { return TypeID; }

std::string CreateFaceGroupTool::GetTypeName() const { return "CreateFaceGroup"; }

void CreateFaceGroupTool::Apply()
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    const std::set<unsigned> sTriangles = GetValidTriangles();
    if (pTarget == nullptr || sTriangles.empty()) {
        return;
    }
    xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    // Works on a local copy: an allocated id is not stored in m_nGroupID, so GetGroupID still
    // answers InvalidID afterwards and a further Apply would allocate another group.
    uint32_t nGroupID = m_nGroupID;
    if (nGroupID == xgm::IMesh::InvalidID) {
        nGroupID = mesh.AllocateGroupID();
    }
    auto pGroups = std::make_shared<xgm::FaceGroupChange>();
    // Filled from the mesh before the change is applied, while the triangles still carry their old
    // groups.
    pGroups->AddTriangles(mesh, sTriangles, static_cast<int>(nGroupID));
    pChange->AddChange(pGroups);
    pTarget->ApplySurfaceChange(pChange);
    // The edit is already in the mesh here; without a manager only the report is dropped.
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        ToolManager::NewGroupRecord record;
        record.nGroupID = static_cast<int32_t>(nGroupID);
        pManager->AddNewGroupID(record);
    }
}

std::shared_ptr<ActivationChangedHistoryNode> CreateFaceGroupTool::MakeActivationNode(bool bActivated) const
{
    // The node takes the selected ids as they are, not the filtered set that Apply uses.
    return std::make_shared<CreateFaceGroupActivationChangedHistoryNode>(bActivated, SelectedTriangles());
}

CreateFaceGroupToolBuilder::CreateFaceGroupToolBuilder() : ShellToolBuilder(CreateFaceGroupTool::TypeID) {}

std::shared_ptr<Tool> CreateFaceGroupToolBuilder::MakeTool() { return std::make_shared<CreateFaceGroupTool>(); }

void CreateFaceGroupToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<CreateFaceGroupTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

CreateFaceGroupActivationChangedHistoryNode::CreateFaceGroupActivationChangedHistoryNode(
    bool bActivated, const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::CreateFaceGroupTool>("CreateFaceGroupTool", bActivated,
                                                                           sTriangles)
{
}
