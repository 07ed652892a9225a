#pragma once
// The builder of an edit or object tool: it judges the selection and picks
// the targets by the tool type's row of ToolBuilderRules, and leaves only
// making the tool and handing it its targets to the tool's own builder.
//
// Build: the row's target picker (refusal: no tool), MakeTool, SetToolManager,
// BindTargets (the tool stores the objects and pushes itself onto their
// owner stacks), the tool.

#include <memory>
#include <vector>

#include "Core/ToolBuilder.h"

namespace fc {

struct ToolBuilderRule;

class ShellToolBuilder : public ToolBuilder
{
public:
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    /// The type must have a row in ToolBuilderRules (reported otherwise; the
    /// builder then builds nothing).
    explicit ShellToolBuilder(unsigned int nType);

    /// The tool type whose row the builder judges by.
    unsigned int GetToolType() const { return m_nType; }

    bool UsesAcceptCancel() override;
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

protected:
    /// A new tool of the type.
    virtual std::shared_ptr<Tool> MakeTool() = 0;
    /// Hands the picked targets to the tool made by MakeTool.
    virtual void BindTargets(Tool& tool, const ObjectList& vTargets) = 0;

private:
    unsigned int m_nType;
    const ToolBuilderRule* m_pRule;
};

}  // namespace fc
