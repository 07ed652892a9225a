#include "AnalysisTools/OrientationTool.h"

#include "Operators/OrientationOptimization.h"

namespace fc {

OrientationTool::OrientationTool() : m_pOptimizer(std::make_shared<xgm::OrientationOptimization>()) {}

OrientationTool::~OrientationTool() = default;

std::string OrientationTool::GetTypeName() const { return "Orientation"; }

int OrientationTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int OrientationTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void OrientationTool::SetSelectedOrientation(int) {}

void OrientationTool::ComputeOrientations() {}

xgm::XForm3f OrientationTool::GetCurrentTransform() const
{
    xgm::XForm3f xform;
    xform.SetCenter(m_vPivot);
    xform.SetRotation(m_mRotation);
    xform.SetTranslation(m_vCenter - m_vPivot);
    return xform;
}

}  // namespace fc
