#pragma once
// The print tool: the tool that is active while the application prepares
// its objects for printing in the print context ("PRX"). The print context's
// registry of contexts tells it when the scene's selection changes.
//
// So far the tool only keeps its selection among the scene's mesh objects;
// the print objects, their print state and the print actions are still to
// come. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"

namespace fc {
class MeshSO;
class SceneObject;
}  // namespace fc

namespace prx {

class PRXTool : public fc::Tool
{
public:
    PRXTool();
    ~PRXTool() override;

    int GetType() const override;              ///< 504
    std::string GetTypeName() const override;  ///< "3D Print Preview"
    int GetAcceptAction() override;            ///< apply, then close
    int GetCancelAction() override;            ///< close

    /// The selected objects become the mesh objects among the given ones, in order.
    void SetSelectionFromScene(const std::vector<std::shared_ptr<fc::SceneObject>>& vSelection);
    const std::vector<std::shared_ptr<fc::MeshSO>>& GetSelectedObjects() const { return m_vSelectedObjects; }

private:
    std::vector<std::shared_ptr<fc::MeshSO>> m_vSelectedObjects;
};

}  // namespace prx
