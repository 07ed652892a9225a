/*
 * Moves selected triangles out of one mesh into a new scene object. The target and the ids come
 * from the base class, which still has both after Shutdown has given up the hold. Apply makes its
 * checks before its first change, so a missing surface or scene or an empty selection leaves
 * everything untouched. It then copies the triangles, removes them from the source, and sets up,
 * adds and names the new object.
 */
#include "EditTools/SeparateTool.h"

#include <vector>

#include "Core/ToolManager.h"
#include "EditTools/ObjectSplitSteps.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

int SeparateTool::GetType() const { return TypeID; }

std::string SeparateTool::GetTypeName() const { return "Separate"; }

void SeparateTool::Apply()
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    const std::set<unsigned> sTriangles = GetValidTriangles();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr || pScene == nullptr || sTriangles.empty()) {
        return;
    }
    // Taken from a std::set, the ids are ascending and free of duplicates.
    const std::vector<unsigned> vTriangles(sTriangles.begin(), sTriangles.end());

    // The new surface first, while the triangles are still in the source.
    const std::shared_ptr<xgm::GSurface> pSurface = CopyTrianglesToNewSurface(*pTarget->GetSurface(), vTriangles);
    RemoveTrianglesRecorded(*pTarget, vTriangles, true, false);

    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    // Its frame at the centre of its bounds: an object's frame stays inside
    // them, and reopening a saved scene would move it there.
    {
        const Wm4::AxisAlignedBox3f box = pObject->GetSurface()->GetMesh()->GetBounds();
        // Starts from the object's own frame and replaces just the origin, so the orientation
        // stays. Bounds from (0, 0, 0) to (4, 2, 6) give the origin (2, 1, 3).
        xgm::Frame3f frame = pObject->GetFrame();
        frame.SetOrigin(Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                      0.5f * (box.Min[2] + box.Max[2])));
        pObject->SetFrame(frame, false);
    }
    pObject->SetFileTransform(pTarget->GetFileTransform(), false);
    pObject->SetFilename("no_file");

    // The source is still selected from the tool's start; clearing first leaves the new object
    // alone in the selection.
    pScene->ClearSelection();
    pScene->AddSceneObject(pObject, true);
    pManager->AddNewObjectID(pObject);
    pScene->SetObjectName(pObject, pScene->MakeUniqueName(pTarget->GetName() + L" (part)"), true);
}

std::shared_ptr<ActivationChangedHistoryNode> SeparateTool::MakeActivationNode(bool bActivated) const
{
    return std::make_shared<SeparateActivationChangedHistoryNode>(bActivated);
}

SeparateToolBuilder::SeparateToolBuilder() : ShellToolBuilder(SeparateTool::TypeID) {}

std::shared_ptr<Tool> SeparateToolBuilder::MakeTool() { return std::make_shared<SeparateTool>(); }

void SeparateToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // front() needs at least one target in the list. An object that is not a mesh object becomes
    // null, which SetTarget accepts as no target.
    static_cast<SeparateTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

SeparateActivationChangedHistoryNode::SeparateActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("SeparateTool", bActivated)
{
}
