/*
 * Lets a pair of range rows edit whichever bounds the mesh query's current colour mode uses. The
 * mode is read from the tool on each call and nothing is cached, so the same row reaches another
 * parameter once the mode changes. Reads and writes choose the name through one shared function,
 * which keeps them on the same parameter.
 */
#include "qtui/panels/ToolParamAlias.h"

#include "AnalysisTools/MeshQueryTool.h"
#include "Core/Tool.h"

namespace {

enum MeshQueryColorMode : int
{
    InternalAngleColorMode = 3,
    GaussianCurvatureColorMode = 4,
    MeanCurvatureColorMode = 5
};

/// The mesh query's colour mode; -1 when the tool has none.
int GetColorMode(fc::Tool& tool)
{
    // -1 matches no enumerator, so callers end up in their default branches.
    int nMode = -1;
    tool.GetParameterSet()->GetIntValue(fc::MeshQueryTool::kColorMode, nMode);
    return nMode;
}

const char* RangeParameterName(int nColorMode, bool bMinimum)
{
    switch (nColorMode) {
    case InternalAngleColorMode:
        return bMinimum ? fc::MeshQueryTool::kColorMinInteriorAngle : fc::MeshQueryTool::kColorMaxInteriorAngle;
    case GaussianCurvatureColorMode:
    // Both curvature modes share one pair of bounds, so switching between 4 and 5 keeps the row on
    // the same parameter.
    case MeanCurvatureColorMode:
        return bMinimum ? fc::MeshQueryTool::kColorMinCurvature : fc::MeshQueryTool::kColorMaxCurvature;
    default:
        return fc::MeshQueryTool::kColorInvalidRange;
    }
}

}  // namespace

void MeshQueryTool_MinMaxParamAlias::SetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float fValue)
{
    if (pTool == nullptr || !pTool->IsActive()) {
        return;
    }
    pTool->GetParameterSet()->SetFloatValue(RangeParameterName(GetColorMode(*pTool), m_nMinimum != 0), fValue);
}

void MeshQueryTool_MinMaxParamAlias::GetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float& fValue)
{
    if (pTool == nullptr || !pTool->IsActive()) {
        return;
    }
    pTool->GetParameterSet()->GetFloatValue(RangeParameterName(GetColorMode(*pTool), m_nMinimum != 0), fValue);
}

void MeshQueryTool_MinMaxParamLabelSource::GetLabel(std::shared_ptr<fc::Tool> pTool, std::string& sText)
{
    // Unlike the alias, this does not require an active tool; a null one gets the placeholder
    // caption.
    const int nMode = pTool != nullptr ? GetColorMode(*pTool) : -1;
    // Same convention as the alias: a row's alias and label source need matching selectors, or the
    // caption names the opposite bound.
    const bool bMinimum = m_nMinimum != 0;
    switch (nMode) {
    case InternalAngleColorMode:
        sText = bMinimum ? "Min Angle" : "Max Angle";
        break;
    case GaussianCurvatureColorMode:
    case MeanCurvatureColorMode:
        sText = bMinimum ? "Max Radius" : "Min Radius";
        break;
    default:
        sText = " -- ";
        break;
    }
}
