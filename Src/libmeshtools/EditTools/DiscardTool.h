#pragma once
// Discard (tool type 9, "Discard"): deletes the triangles selected on one
// mesh object, or the whole object when every one of its triangles is
// selected. One-shot: applied right after activation, one undo step.
//
// Apply deletes through one MeshChange that also takes the same triangles
// out of every UV layer of the surface, recorded as the object's change;
// undo brings mesh, polygons and layers back exactly. A whole object is
// removed through SceneObject::RequestRemoval, which the scene records.
// Selected ids that are no triangles of the mesh are ignored.

#include <memory>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/SelectedAreaOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class DiscardTool : public SelectedAreaOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::Discard;

    int GetType() const override;
    std::string GetTypeName() const override;
    void Apply() override;

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;
};

/// Builds the discard tool on the one mesh object selected while the face
/// selection holds triangles.
class DiscardToolBuilder : public ShellToolBuilder
{
public:
    DiscardToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[DiscardTool - ActivationChanged (Activated)]" / "(Deactivated)".
class DiscardActivationChangedHistoryNode : public fc::SelectedAreaActivationChangedHistoryNode<fc::DiscardTool>
{
public:
    DiscardActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};
