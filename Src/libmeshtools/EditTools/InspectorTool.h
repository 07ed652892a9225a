#pragma once
// The inspector tool (tool type 36, "Inspector"): shows the defects of one
// mesh object (open boundaries, non-manifold areas, small components) through
// its defect tracker and repairs them on request, one at a time or all at
// once. Transient; it changes the object only by repairs, each one recorded
// surface change followed by an interaction guard.
//
// Parameters "replaceType" (the fill type of new repairs: 0 "Minimal Fill",
// 1 "Flat Fill", 2 "Smooth Fill") and "smallComponentThreshold" (a fraction of
// the mesh's area; a change searches again), group "IDefectRepair". Both
// setters act only once the tool is updated.
//
// Repair-all may run its passes on a worker: BeginRepairAll (UI thread)
// opens the object's outside edit, ComputeRepairAll (any thread, the UI
// thread waiting) runs the tracker's passes, EndRepairAll (UI thread) records
// the edit, so that the object's listeners and the history are only told on
// the UI thread. RepairAll does all three on the calling thread. Whatever
// draws the tracker's list skips it while IsRepairRunning.
//
// Any other change of the target's mesh while the tool is active (an undo or
// redo of a repair, above all) leaves the tracker's ids stale: the tool then
// searches again, so that the list matches the mesh.

#include <atomic>
#include <memory>
#include <string>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "base/Signal.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshDefect;
class MeshDefectTracker;
class ProgressMonitor;
class SurfaceChange;
}  // namespace xgm

namespace fc {

class MeshSO;

class InspectorTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::Inspector;
    static constexpr const char* ParameterGroup = "IDefectRepair";
    /// The keys of the parameters.
    static constexpr const char* kReplaceType = "replaceType";
    static constexpr const char* kSmallComponentThreshold = "smallComponentThreshold";

    /// A tracker, no target, fill type 1, threshold 0.01; the two parameters and their group.
    InspectorTool();
    ~InspectorTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool IsTransient() const override { return true; }
    /// Copies the tracker's settings into the parameters, finds the defects
    /// and refreshes the panel group.
    bool Activate() override;
    bool Deactivate() override;
    /// Then leaves the target's owner stack.
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    void Apply() override;

    /// Joins the object's owner stack and binds the tracker to its surface;
    /// the parameters go back to 1 and 0.01.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    virtual std::shared_ptr<MeshSO> GetTargetSO() const { return m_pTargetSO; }
    /// Never empty.
    virtual std::shared_ptr<xgm::MeshDefectTracker> GetDefectAnalysis() const { return m_pDefectTracker; }

    /// Repairs the one defect on the target as one recorded change followed
    /// by an interaction guard; false, with nothing recorded, when it cannot.
    virtual bool RepairDefect(const std::shared_ptr<xgm::MeshDefect>& pDefect);
    /// Repairs every listed defect in up to ten passes and records whatever
    /// changed as one change followed by a guard; nothing without a target or defects.
    void RepairAll(xgm::ProgressMonitor* pMonitor = nullptr);

    /// UI thread: false when there is nothing to repair; else the outside
    /// edit is open and IsRepairRunning is true until EndRepairAll.
    bool BeginRepairAll();
    /// The repair passes; any thread, between BeginRepairAll and EndRepairAll.
    void ComputeRepairAll(xgm::ProgressMonitor* pMonitor);
    /// UI thread: records the collected change (when it holds anything) or
    /// cancels the outside edit. When the monitor given to ComputeRepairAll
    /// was cancelled, the repairs made are taken back and nothing is recorded.
    void EndRepairAll();
    bool IsRepairRunning() const { return m_bRepairRunning.load(); }

    int GetReplaceType() const { return m_nReplaceType; }
    void SetReplaceType(int nType);
    float GetSmallComponentThreshold() const { return m_fSmallComponentThreshold; }
    void SetSmallComponentThreshold(float fThreshold);

protected:
    std::shared_ptr<MeshSO> m_pTargetSO;
    int m_nReplaceType = 1;
    float m_fSmallComponentThreshold = 0.01f;
    std::shared_ptr<xgm::MeshDefectTracker> m_pDefectTracker;

private:
    void RefreshPanel();
    /// The target's mesh changed: a search again unless the change is the tool's own.
    void OnTargetMeshChanged();

    bool m_bOwnerPushed = false;
    bool m_bOwnEdit = false;
    xgm::ScopedSignalConnection m_MeshChangedConnection;
    std::atomic<bool> m_bRepairRunning{false};
    std::atomic<bool> m_bRepairCancelled{false};
    std::shared_ptr<xgm::SurfaceChange> m_pRepairAllChange;
};

/// Builds the inspector for exactly one selected mesh object while no tool,
/// or only a transient one without a selection, is active.
class InspectorToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
