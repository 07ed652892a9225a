#pragma once
// The overhang and support tool (tool type 59), first form: its target
// objects, the box and height of the last target's mesh and the
// contact-tolerance range its "Overhangs" panel offers, set by
// SetTargetObject (ComputeContactToleranceRange). The analysis, the support
// generation, and what accepting and cancelling do, come with the tool's
// work.

#include <memory>
#include <vector>

#include "AnalysisTools/IOverhangAnalysis.h"
#include "Core/Tool.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {

class MeshSO;

class OverhangTool : public Tool, public IOverhangAnalysis
{
public:
    /// 59.
    int GetType() const override;

    /// Adds the object to the targets and takes the range from its mesh.
    void SetTargetObject(const std::shared_ptr<MeshSO>& pObject);
    const std::vector<std::shared_ptr<MeshSO>>& GetTargetObjects() const { return m_vTargets; }
    /// The box of the last target's mesh (all zero without vertices).
    const Wm4::AxisAlignedBox3f& GetTargetBounds() const { return m_TargetBounds; }
    float GetTargetHeight() const { return m_fTargetHeight; }

    float GetContactToleranceMin() const { return m_fContactToleranceMin; }
    float GetContactToleranceMax() const { return m_fContactToleranceMax; }

protected:
    std::vector<std::shared_ptr<MeshSO>> m_vTargets;
    Wm4::AxisAlignedBox3f m_TargetBounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float m_fTargetHeight = 0.0f;
    float m_fContactToleranceMin = 0.0f;
    float m_fContactToleranceMax = 0.0f;
};

}  // namespace fc
