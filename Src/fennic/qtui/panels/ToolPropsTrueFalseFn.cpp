/*
 * Answers whether a panel row is enabled by reading the tool's current state at each call, without
 * caching. The parameter predicates compare one value looked up by key, the two selection checks
 * share SelectedPairMode, and nothing here changes the tool.
 */
#include "qtui/panels/ToolPropsTrueFalseFn.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Core/Tool.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"

bool ConstantBoolParamTrueFalseFn::Evaluate(std::shared_ptr<fc::Tool>) { return m_bValue; }

SimpleBoolParamTrueFalseFn::SimpleBoolParamTrueFalseFn(std::string sKey, bool bExpected)
    : m_sKey(std::move(sKey)), m_bExpected(bExpected)
{
}

bool SimpleBoolParamTrueFalseFn::Evaluate(std::shared_ptr<fc::Tool> pTool)
{
    bool bValue = false;
    // Returns before the comparison; otherwise a missing parameter would count as false and match
    // bExpected == false.
    if (pTool == nullptr || !pTool->GetParameterSet()->GetBooleanValue(m_sKey, bValue)) {
        return false;
    }
    return bValue == m_bExpected;
}

SimpleIntParamTrueFalseFn::SimpleIntParamTrueFalseFn(std::string sKey, int nValue0, int nValue1, int nValue2,
                                                     int nValue3, bool bInvert)
    : m_sKey(std::move(sKey)), m_anValues{nValue0, nValue1, nValue2, nValue3}, m_bInvert(bInvert)
{
}

bool SimpleIntParamTrueFalseFn::Evaluate(std::shared_ptr<fc::Tool> pTool)
{
    int nValue = 0;
    // Leaves before m_bInvert is applied, so a missing parameter cannot turn into true.
    if (pTool == nullptr || !pTool->GetParameterSet()->GetIntValue(m_sKey, nValue)) {
        return false;
    }
    const bool bMatch = std::find(std::begin(m_anValues), std::end(m_anValues), nValue) != std::end(m_anValues);
    // Unequal bools act as an optional negation: with the values 1, 2, 2, 2, the parameter 2 gives
    // true, or false when inverted.
    return bMatch != m_bInvert;
}

namespace {

/// The mode of the interior-surface tool's current surface (its selected
/// pair of face groups); 0 for any other tool, while inactive or without one.
int SelectedPairMode(const std::shared_ptr<fc::Tool>& pTool)
{
    const auto* pInterior = dynamic_cast<const fc::CreateInteriorSurfaceTool*>(pTool.get());
    // The cast is null for a null tool too. Mode 0 matches neither check below.
    if (pInterior == nullptr || !pInterior->HasCurrentSurface()) {
        return 0;
    }
    return pInterior->GetCurrentMode();
}

}  // namespace

bool ValidSelectionAndModeIsFillCheck::Evaluate(std::shared_ptr<fc::Tool> pTool)
{
    return SelectedPairMode(pTool) == 1;
}

bool ValidSelectionAndModeIsOffsetCheck::Evaluate(std::shared_ptr<fc::Tool> pTool)
{
    const int nMode = SelectedPairMode(pTool);
    return nMode == 2 || nMode == 3;
}
