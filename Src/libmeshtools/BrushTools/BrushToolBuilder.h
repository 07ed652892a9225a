#pragma once
// The builder of the sculpting brush tools: a brush is made for exactly one
// selected mesh object, bound to it and handed the tool manager. The concrete
// builders only say which brush they make.

#include <memory>

#include "Core/ToolBuilder.h"

namespace fc {

class BrushTool;

class BrushToolBuilder : public ToolBuilder
{
public:
    /// False: the brush is ended by starting another tool.
    bool UsesAcceptCancel() override { return false; }
    /// Exactly one selected object, and no tool or a transient one active.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    /// A brush bound to the object when the list holds exactly one mesh
    /// object; nothing otherwise.
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

protected:
    /// A new, unbound brush of the concrete kind.
    virtual std::shared_ptr<BrushTool> MakeBrushTool() = 0;
};

}  // namespace fc
