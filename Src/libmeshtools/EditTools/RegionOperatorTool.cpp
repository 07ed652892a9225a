/*
 * Holds the operator for its whole lifetime and fixes the order of a parameter reset: operator and
 * copies first, then the snapshot, then the announcement.
 */
#include "EditTools/RegionOperatorTool.h"

#include <utility>

#include "Operators/MultiComponentMeshEdit.h"

namespace fc {

RegionOperatorTool::RegionOperatorTool(std::unique_ptr<xgm::MultiComponentMeshEdit> pOperator, const char* pSource)
    : m_pOperator(std::move(pOperator)), m_pSource(pSource)
{
}

RegionOperatorTool::~RegionOperatorTool() = default;

void RegionOperatorTool::GetResultTriangles(std::set<int>& sResult)
{
    OperatorResultTriangles(m_pOperator.get(), sResult);
}

bool RegionOperatorTool::StartEditParameters(bool bBound)
{
    ResetOperatorParameters();
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyParametersChanged();
    // A failed bind is reported only after the reset and the announcement, so panels show defaults
    // either way.
    return bBound;
}

void RegionOperatorTool::ResetParametersToDefaults()
{
    ResetParametersAsOneStep([this] { ResetOperatorParameters(); }, [this] { NotifyParametersChanged(); });
}

}  // namespace fc
