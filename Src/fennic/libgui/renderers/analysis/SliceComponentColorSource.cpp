/*
 * Answers the mesh renderer's colour queries by looking up each triangle's component in the tool's
 * slice set at the time of the call; no colour is cached here, so a new result shows as soon as
 * the faces are asked for again.
 */
#include "libgui/renderers/analysis/SliceComponentColorSource.h"

#include "AnalysisTools/SliceAnalysisTool.h"
#include "Operators/MeshSliceAnalysis.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace fc {

SA_OverhangObjectSource::SA_OverhangObjectSource(const xgm::VFTriangleMesh* pMesh,
                                                 std::shared_ptr<SliceAnalysisTool> pTool)
    : m_pMesh(pMesh), m_pTool(std::move(pTool))
{
}

Wm4::Vector4f SA_OverhangObjectSource::GetFaceColor(unsigned tID)
{
    // Passes false, where the slice renderer's Render has already asked with true before drawing
    // the faces.
    const std::shared_ptr<xgm::MeshSliceAnalysis> pSlices = m_pTool != nullptr ? m_pTool->GetSliceSet(false) : nullptr;
    if (pSlices == nullptr) {
        return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 0.0f);
    }
    int nComponent = 0;
    bool bFromFirstSlice = false;
    if (!pSlices->GetComponentInfo(tID, nComponent, bFromFirstSlice)) {
        return Wm4::Vector4f(0.83f, 0.07f, 0.07f, 1.0f);
    }
    // Tested before the palette, so such a component gets this colour whatever its number.
    if (bFromFirstSlice) {
        return Wm4::Vector4f(0.95f, 1.0f, 0.95f, 1.0f);
    }
    return MeshUtils::GetFaceGroupColor(static_cast<unsigned>(nComponent));
}

Wm4::Vector4f SA_OverhangObjectSource::GetBackFaceColor(unsigned) { return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f); }

}  // namespace fc
