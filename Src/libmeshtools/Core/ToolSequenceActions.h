#pragma once
// Sequence actions that bring the face selection back after a tool.
//
// RestoreSelectionSequenceAction is pushed for a tool that edits a selected
// area (ISelectedAreaManipulationTool) started from the face selection. When
// that tool has been accepted, the action starts the face-selection tool
// again on the same object and, as that activation's initializer, selects
// the area the finished tool reports.
//
// SetSelectionSequenceAction is chained after a tool (the analysis tools use
// it) to start the face-selection tool on a given object with given
// triangles selected. A copy made by Clone carries neither, and then starts
// nothing.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ToolInitializer.h"
#include "Core/ToolSequenceAction.h"

namespace fc {

class ISelectedAreaManipulationTool;
class SceneObject;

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

class SetSelectionSequenceAction : public ToolSequenceAction, public ToolInitializer
{
public:
    SetSelectionSequenceAction();
    ~SetSelectionSequenceAction() override;

    /// Stores the object and adds the ids to the stored set (ids of earlier
    /// calls stay; negative ids are skipped).
    void SetSelection(const std::shared_ptr<SceneObject>& pTarget, const std::vector<int>& vTriangles);
    std::shared_ptr<SceneObject> GetTarget() const { return m_pTarget; }
    const std::set<int>& GetTriangles() const { return m_Triangles; }

    // ---- ToolSequenceAction ----------------------------------------------------------

    /// "SetSelection".
    std::string GetName() const override;
    /// Makes the target the only selected object and starts the
    /// face-selection tool on it with this action as initializer. Without a
    /// target, or with a target no longer in the scene, nothing is selected
    /// or started.
    void Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
             const std::vector<std::shared_ptr<Tool>>& vCompletedTools) override;
    /// A new action with no target and no triangles.
    std::shared_ptr<ToolSequenceAction> Clone() const override;

    // ---- ToolInitializer -----------------------------------------------------------

    /// Adds the stored triangles to the new face-selection tool's selection,
    /// recording no selection step; Continue.
    int32_t OnAfterActivate(const std::shared_ptr<Tool>& pTool) override;

private:
    std::shared_ptr<SceneObject> m_pTarget;
    std::set<int> m_Triangles;
};

}  // namespace fc
