#pragma once
// Combine (tool type 40, "Combine"): merges several mesh objects into one.
// One-shot: applied right after activation, one undo step.
//
// The target is the first object with the strictly largest triangle count
// (the first one when all are empty). Apply appends every other object's
// surface to the target's, with materials and UV layers (none when the layer
// counts differ), as one recorded surface change; then the pivots linked to
// the others follow the target and the others leave the scene. The target
// keeps its name, frame and file transform; the appended vertices keep their
// positions.

#include <memory>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/ObjectsOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class MeshSO;

class CombineTool : public ObjectsOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::Combine;

    int GetType() const override;
    std::string GetTypeName() const override;
    void Apply() override;

    /// Holds the mesh objects (in order) and picks the target.
    void SetObjects(const std::vector<std::shared_ptr<MeshSO>>& vObjects);
    unsigned GetTargetIndex() const { return m_nTargetIndex; }

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;

private:
    std::vector<std::shared_ptr<MeshSO>> m_vObjects;
    unsigned m_nTargetIndex = 0;
};

/// Builds the tool when at least two objects are selected, on the mesh
/// objects among them (in selection order); fewer than two give no tool.
class CombineToolBuilder : public ShellToolBuilder
{
public:
    CombineToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[CombineTool - ActivationChanged (Activated)]" / "(Deactivated)"; the
/// duplicate tool records it too.
class CombineActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit CombineActivationChangedHistoryNode(bool bActivated);
};
