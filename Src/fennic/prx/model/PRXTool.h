#pragma once
// The print tool: the tool that is active while the application prepares
// its objects for printing in the print context ("PRX"). The print context's
// registry of contexts tells it when the scene's selection changes.
//
// So far the tool keeps its print objects (the mesh objects it was built
// for) and its selection among the scene's mesh objects; the print state of
// the objects and the print actions are still to come. UI thread only.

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

    /// The mesh objects among the given ones, in order, become the print
    /// objects; other objects are ignored.
    void SetPrintObjects(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects);
    const std::vector<std::shared_ptr<fc::MeshSO>>& GetPrintObjects() const { return m_vPrintObjects; }

    /// The selected objects become the mesh objects among the given ones, in order.
    void SetSelectionFromScene(const std::vector<std::shared_ptr<fc::SceneObject>>& vSelection);
    const std::vector<std::shared_ptr<fc::MeshSO>>& GetSelectedObjects() const { return m_vSelectedObjects; }

private:
    std::vector<std::shared_ptr<fc::MeshSO>> m_vPrintObjects;
    std::vector<std::shared_ptr<fc::MeshSO>> m_vSelectedObjects;
};

}  // namespace prx
