/*
 * Copies the triangle ids out of the selection tool held since construction into an ordered set,
 * and gives that set to the tool about to start.
 */
#include "EditTools/SmoothToolInitializers.h"

#include <set>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "EditTools/SmoothTool.h"
#include "SelectionTools/FaceSelectionTool.h"

namespace fc {

FromFaceSelectionTool_SmoothInitializer::FromFaceSelectionTool_SmoothInitializer(
    std::shared_ptr<FaceSelectionTool> pSelectionTool)
    : m_pSelectionTool(std::move(pSelectionTool))
{
}

int32_t FromFaceSelectionTool_SmoothInitializer::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    const auto pSmoothTool = std::dynamic_pointer_cast<SmoothTool>(pTool);
    if (pSmoothTool == nullptr || m_pSelectionTool == nullptr) {
        fcASSERT(false);
        return AbortAll;
    }
    std::set<int> triangles;
    for (unsigned tID : m_pSelectionTool->GetSelectedTriangles()) {
        // The end() hint makes insertion cheap while ids arrive in ascending order. In any other
        // order the set still sorts them and drops duplicates, only more slowly.
        triangles.insert(triangles.end(), static_cast<int>(tID));
    }
    ISelectedAreaManipulationTool& area = *pSmoothTool;
    area.SetSelectedTriangles(triangles);
    return Continue;
}

}  // namespace fc
