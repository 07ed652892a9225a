#include "AnalysisTools/StabilityTool.h"

#include "AnalysisTools/ContactToleranceRange.h"

namespace fc {

int StabilityTool::GetType() const { return TypeID; }

void StabilityTool::SetTargetObject(const std::shared_ptr<MeshSO>& pObject)
{
    m_pTarget = pObject;
    const ContactToleranceRange range = ComputeContactToleranceRange(pObject);
    m_fMinContactTolerance = range.fMin;
    m_fMaxContactTolerance = range.fMax;
}

}  // namespace fc
