#include "prx/model/PRXTool.h"

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneObject.h"

namespace prx {
namespace {

const int kPrintToolType = 504;

std::vector<std::shared_ptr<fc::MeshSO>> MeshObjectsAmong(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    std::vector<std::shared_ptr<fc::MeshSO>> vMeshes;
    for (const std::shared_ptr<fc::SceneObject>& pObject : vObjects) {
        if (std::shared_ptr<fc::MeshSO> pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject)) {
            vMeshes.push_back(pMesh);
        }
    }
    return vMeshes;
}

}  // namespace

PRXTool::PRXTool() = default;

PRXTool::~PRXTool() = default;

int PRXTool::GetType() const { return kPrintToolType; }

std::string PRXTool::GetTypeName() const { return "3D Print Preview"; }

int PRXTool::GetAcceptAction() { return fc::ToolActionApply; }

int PRXTool::GetCancelAction() { return fc::ToolActionClose; }

void PRXTool::SetPrintObjects(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    m_vPrintObjects = MeshObjectsAmong(vObjects);
}

void PRXTool::SetSelectionFromScene(const std::vector<std::shared_ptr<fc::SceneObject>>& vSelection)
{
    m_vSelectedObjects = MeshObjectsAmong(vSelection);
}

}  // namespace prx
