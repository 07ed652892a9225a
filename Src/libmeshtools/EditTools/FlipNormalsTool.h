#pragma once
// Flip normals (tool type 21, "FlipNormals"): reverses the orientation of
// the triangles selected on one mesh object. One-shot: applied right after
// activation, one undo step.
//
// Apply hands the object one SurfaceChange holding a FlipNormalsChange of
// the selected triangles; the record is its own inverse, so undo and redo
// flip the same triangles again. Selected ids that are no triangles of the
// mesh are ignored.

#include <memory>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/SelectedAreaOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class FlipNormalsTool : public SelectedAreaOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::FlipNormals;

    int GetType() const override;
    std::string GetTypeName() const override;
    void Apply() override;

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;
};

/// Builds the flip-normals tool on the one mesh object selected while the
/// face selection holds triangles.
class FlipNormalsToolBuilder : public ShellToolBuilder
{
public:
    FlipNormalsToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[FlipNormalsTool - ActivationChanged (Activated)]" / "(Deactivated)".
class FlipNormalsActivationChangedHistoryNode
    : public fc::SelectedAreaActivationChangedHistoryNode<fc::FlipNormalsTool>
{
public:
    FlipNormalsActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};
