#pragma once
// The stability analysis tool (tool type 58), first form: the object it
// analyses and the contact-tolerance range its property panel offers. Giving
// it an object sets the range from that object's mesh
// (ComputeContactToleranceRange). The analysis itself, and what accepting and
// cancelling do, come with the tool's work.

#include <memory>

#include "AnalysisTools/IStabilityAnalysis.h"
#include "Core/Tool.h"

namespace fc {

class MeshSO;

class StabilityTool : public Tool, public IStabilityAnalysis
{
public:
    /// 58.
    int GetType() const override;

    void SetTargetObject(const std::shared_ptr<MeshSO>& pObject);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }

    float GetMinContactTolerance() const { return m_fMinContactTolerance; }
    float GetMaxContactTolerance() const { return m_fMaxContactTolerance; }

protected:
    std::shared_ptr<MeshSO> m_pTarget;
    float m_fMinContactTolerance = 0.0f;
    float m_fMaxContactTolerance = 0.0f;
};

}  // namespace fc
