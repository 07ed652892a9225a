#pragma once
// Sequence actions that bring the face selection back after a tool.
//
// RestoreSelectionSequenceAction is pushed for a tool that edits a selected
// area (ISelectedAreaManipulationTool) started from the face selection. When
// that tool has been accepted, the action starts the face-selection tool
// again on the same object and, as that activation's initializer, selects
// the area the finished tool reports.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ToolInitializer.h"
#include "Core/ToolSequenceAction.h"

namespace fc {

class ISelectedAreaManipulationTool;

class RestoreSelectionSequenceAction : public ToolSequenceAction, public ToolInitializer
{
public:
    RestoreSelectionSequenceAction();
    ~RestoreSelectionSequenceAction() override;

    // ---- ToolSequenceAction ----------------------------------------------------------

    /// "RestoreSelection".
    std::string GetName() const override;
    /// When the last completed tool edits a selected area: keeps it as the
    /// selection source and starts the face-selection tool on its object with
    /// this action as initializer. Any other tool, or none, starts nothing.
    void Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
             const std::vector<std::shared_ptr<Tool>>& vCompletedTools) override;
    /// A new action without a source.
    std::shared_ptr<ToolSequenceAction> Clone() const override;

    // ---- ToolInitializer -----------------------------------------------------------

    /// Selects the source's triangles in the new face-selection tool, as one
    /// undo step; Continue.
    int32_t OnAfterActivate(const std::shared_ptr<Tool>& pTool) override;

    std::shared_ptr<ISelectedAreaManipulationTool> GetSelectionSource() const { return m_pSelectionSource; }

private:
    std::shared_ptr<ISelectedAreaManipulationTool> m_pSelectionSource;
};

}  // namespace fc
