#pragma once
// The thickness analysis tool (tool type 63, "ThicknessAnalysis"): with one
// mesh object selected, marks the regions whose wall is thinner than the
// minimum thickness ("minThickness", scene units; "minThicknessWorld" in
// world units) of the group "IThicknessAnalysis". It owns one
// xgm::MeshThicknessAnalysis over the object's surface.
//
// The analysis is recomputed lazily: activation, a reset and a checkpoint
// after which the analysis holds another threshold mark it out of date, and
// UpdateAnalysis (the renderer calls it before each draw) runs it through the
// tool manager's progress executor, behind the progress window with its
// Cancel. The defects-changed signal is sent from the calling (user-interface)
// thread once the executor returned. A cancelled run leaves no regions and no
// thickness until the next change asks again.
//
// The tool changes the mesh only through a repair. A repair that changed the
// surface is always recorded (one surface change and an interaction guard),
// whatever the count of regions left; one that changed nothing records
// nothing. Generic thin regions have no automatic repair. UI thread only,
// except the repair rounds of repair-all, which the main window runs on a
// progress window's worker (see BeginRepairAll).

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"

namespace xgm {
class MeshThicknessAnalysis;
class ProgressMonitor;
class SurfaceChange;
class ThicknessDefect;
}  // namespace xgm

namespace fc {

class MeshSO;
class SceneObject;

class ThicknessAnalysisTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::ThicknessAnalysis;
    static constexpr const char* Group = "IThicknessAnalysis";
    /// The keys of the parameters.
    static constexpr const char* kMinThickness = "minThickness";
    static constexpr const char* kMinThicknessWorld = "minThicknessWorld";

    ThicknessAnalysisTool();
    ~ThicknessAnalysisTool() override;

    /// Every change of the minimum thickness (before the group is refreshed).
    xgm::Signal<> m_ChangedSignal;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override { return "ThicknessAnalysis"; }
    bool IsTransient() const override { return true; }
    /// Job manager and the 1 mm default to the analysis, which is then out of date.
    bool Activate() override;
    /// Hands the object back.
    void Shutdown() override;
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }
    void Apply() override {}

    virtual float GetMinThicknessWorld() const;
    virtual void SetMinThicknessWorld(float f);

    /// Pushes the tool as the object's owner and hands its surface to the analysis. Builder only.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    const std::shared_ptr<MeshSO>& GetTargetSO() const { return m_pTarget; }
    const std::shared_ptr<xgm::MeshThicknessAnalysis>& GetThicknessAnalysis() const { return m_pAnalysis; }

    float GetMinThickness() const { return m_fMinThickness; }
    /// Only while active and for another value (NaN counts as another): one
    /// edit, no recomputation yet.
    void SetMinThickness(float f);

    /// False while a recomputation is pending.
    bool IsAnalysisCurrent() const { return !m_bNeedsUpdate; }
    /// Recomputes when out of date (see the file comment). Nothing while a
    /// computation runs (a frame drawn by the progress window's event loop).
    void UpdateAnalysis();
    void UpdateIfNeeded() { UpdateAnalysis(); }
    /// The analysis's thickness and regions must not be read until it returns.
    bool IsAnalysisRunning() const { return m_bRunning; }

    /// The group's checkpoint: commits the edit and marks the analysis out of
    /// date when it holds another threshold.
    void CommitParameters();
    /// The group's reset: 1 mm, while active.
    void ResetParameters();

    /// One thin region repaired as one undo step; false (nothing recorded)
    /// without a target, for a region not listed, or when the repair fails.
    bool RepairDefect(const std::shared_ptr<xgm::ThicknessDefect>& pDefect);
    /// Every region the analysis can repair, at most 10 rounds, the regions
    /// found again after each; one undo step when the surface changed.
    /// BeginRepairAll, ComputeRepairAll and EndRepairAll on the calling thread.
    void RepairAll(xgm::ProgressMonitor* pMonitor);
    /// UI thread: false without target or regions or while the analysis or a
    /// repair runs; else the outside edit is open and IsAnalysisRunning is
    /// true until EndRepairAll.
    bool BeginRepairAll();
    /// The repair rounds; any thread, between BeginRepairAll and EndRepairAll.
    /// Stops between two regions once the monitor is cancelled.
    void ComputeRepairAll(xgm::ProgressMonitor* pMonitor);
    /// UI thread: records what was repaired (one surface change and a guard)
    /// or, after a cancelled run, takes it back, records nothing and leaves
    /// the regions to be found again.
    void EndRepairAll();

private:
    float DefaultMinThickness() const;
    void NotifyChanged();

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bTargetOwned = false;
    float m_fMinThickness = 0.0f;
    std::shared_ptr<xgm::MeshThicknessAnalysis> m_pAnalysis;
    bool m_bNeedsUpdate = false;
    bool m_bRunning = false;
    std::shared_ptr<xgm::SurfaceChange> m_pRepairAllChange;
    bool m_bRepairCancelled = false;
};

/// Builds the tool for exactly one selected mesh object.
class ThicknessAnalysisToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    /// One selected object; no tool active, or a transient one; no selection
    /// held by the active tool.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
