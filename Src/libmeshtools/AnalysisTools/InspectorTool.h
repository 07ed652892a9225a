#pragma once
// The inspector tool (tool type 36), first form: its target object and the
// defect tracker that finds the target's open boundaries, non-manifold spots
// and small components, as the inspector's widget reads them. Finding the
// defects, repairing them and what accepting and cancelling do come with the
// tool's work.

#include <memory>

#include "Core/Tool.h"

namespace xgm {
class MeshDefect;
class MeshDefectTracker;
}  // namespace xgm

namespace fc {

class MeshSO;

class InspectorTool : public Tool
{
public:
    /// A tracker with no defects and no target.
    InspectorTool();
    ~InspectorTool() override;

    /// 36.
    int GetType() const override;

    void SetTarget(const std::shared_ptr<MeshSO>& pTarget) { m_pTarget = pTarget; }
    virtual std::shared_ptr<MeshSO> GetTarget() const { return m_pTarget; }
    /// Never empty.
    virtual std::shared_ptr<xgm::MeshDefectTracker> GetDefectAnalysis() const { return m_pTracker; }
    /// Repairs the one defect on the target as an undoable change; whether it
    /// was repaired. This form repairs nothing and answers false.
    virtual bool RepairDefect(const std::shared_ptr<xgm::MeshDefect>& pDefect);

protected:
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<xgm::MeshDefectTracker> m_pTracker;
};

}  // namespace fc
