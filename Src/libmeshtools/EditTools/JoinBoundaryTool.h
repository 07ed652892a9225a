#pragma once
// Join (tool type 19, "JoinBoundary"): joins the open borders of two selected
// regions of one mesh object with new surface (xgm::BoundaryJoiner), previewed
// live and committed as one undoable change on accept; the face selection
// comes back with the new triangles. Any other number of regions reports
// fatal error 100 and the tool does not start.
//
// The tool has no parameters. After each successful initialisation outside
// undo and redo a parameters node ("[JoinBoundaryTool - ParamsChanged]",
// interaction type) is pending; the first parameter commit after the tool was
// marked updated records it, so an undo stops there before the activation.

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/IStitchBoundary.h"
#include "EditTools/RegionOperatorEditTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class BoundaryJoiner;
}

namespace fc {

class JoinBoundaryTool : public RegionOperatorEditTool, public IStitchBoundary
{
public:
    static constexpr int TypeID = ToolTypeId::JoinBoundary;

    JoinBoundaryTool();
    ~JoinBoundaryTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    void GetResultTriangles(std::set<int>& sResult) override;
    bool HasOperatorAccess() override { return true; }
    xgm::MultiComponentMeshEdit* GetOperator() override;
    bool InitializeEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;
    /// Ignores the flag: NotifyPotentialStateCheckpoint.
    void CommitParameterChanges(bool bPushGuard) override;

    // ---- IStitchBoundary -------------------------------------------------------------
    bool IsAvailable() override { return true; }
    bool HasTolerance() override { return true; }
    /// Always 0.
    float GetTolerance() override { return 0.0f; }
    /// Does nothing.
    void SetTolerance(float /*fTolerance*/) override {}
    /// Records the pending parameters node once the tool is updated.
    void NotifyPotentialStateCheckpoint() override;

    xgm::BoundaryJoiner* GetJoiner() const { return m_pJoiner.get(); }
    bool IsParamsNodePending() const { return m_bParamsNodePending; }

protected:
    xgm::MultiComponentMeshEdit* EditOperator() const override;
    const char* SourceName() const override;
    /// A join the operator refused (its error, such as a joined surface that
    /// would pass through itself) cannot be accepted either.
    bool ValidateEdit() override;
    /// The operator's error.
    std::string EditFailureReason() override;

private:
    std::unique_ptr<xgm::BoundaryJoiner> m_pJoiner;
    bool m_bParamsNodePending = false;
};

/// Builds the join tool on the one object selected while the face selection
/// holds triangles.
class JoinBoundaryToolBuilder : public ShellToolBuilder
{
public:
    JoinBoundaryToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
