#pragma once
// Close cracks (tool type 37, "WeldCracks"): merges every boundary vertex of
// one mesh object that lies at exactly the same position as a lower-numbered
// vertex whose normal does not point the opposite way, so that seams of
// duplicated vertices become connected (xgm::CrackWelder). One-shot: applied
// right after activation, one undo step holding one surface change.
//
// The tool keeps the triangles a face selection may hand it, as the other
// one-shot tools do, but welds the whole mesh.

#include <memory>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/SelectedAreaOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class WeldCracksTool : public SelectedAreaOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::WeldCracks;

    int GetType() const override;
    std::string GetTypeName() const override;
    /// Flushes a pending parameter change, then 8.
    int GetAcceptAction() override;
    /// Flushes a pending parameter change, then 4.
    int GetCancelAction() override;
    /// Nothing: the tool has no parameters.
    void ApplyAsyncParameterChange(bool bApply) override;
    void Apply() override;

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;
};

/// Builds the tool on the one selected mesh object while no tool is active;
/// the tool is not ended with Accept or Cancel.
class WeldCracksToolBuilder : public ShellToolBuilder
{
public:
    WeldCracksToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[WeldCracksTool - ActivationChanged (Activated)]" / "(Deactivated)".
class WeldCracksctivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit WeldCracksctivationChangedHistoryNode(bool bActivated);
};
