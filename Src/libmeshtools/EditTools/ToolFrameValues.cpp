/*
 * Compares rotations, maps points through a coordinate transform created anew for each call, and
 * records parameter values by opening a values change and closing it with no edit in between.
 */
#include "EditTools/ToolFrameValues.h"

#include <cstring>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "geometry/ICoordinateXForm3.h"

namespace fc {

bool SameMatrixBits(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b)
{
    // Comparing bytes tells 0.0 from -0.0 and finds a NaN equal to an identical NaN, where a float
    // comparison would do the opposite.
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 9 * sizeof(float)) == 0;
}

Wm4::Vector3f SceneToWorldPoint(const Tool& tool, const Wm4::Vector3f& vScene)
{
    const std::shared_ptr<ToolManager> pManager = tool.GetToolManager();
    const auto pXForm = pManager != nullptr ? pManager->CreateCoordinateXForm() : nullptr;
    return pXForm != nullptr ? pXForm->UnmapPoint(vScene) : vScene;
}

Wm4::Vector3f WorldToScenePoint(const Tool& tool, const Wm4::Vector3f& vWorld)
{
    const std::shared_ptr<ToolManager> pManager = tool.GetToolManager();
    const auto pXForm = pManager != nullptr ? pManager->CreateCoordinateXForm() : nullptr;
    return pXForm != nullptr ? pXForm->MapPoint(vWorld) : vWorld;
}

void RecordCurrentParameterValues(Tool& tool)
{
    ToolParameterSet& set = *tool.GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
}

}  // namespace fc
