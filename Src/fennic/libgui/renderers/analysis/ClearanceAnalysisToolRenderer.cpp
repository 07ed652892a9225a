/*
 * Supplies the clearance case of the distance display: a factory that accepts only clearance
 * tools, and the ramp the base class reaches through RampColor when it recolours vertices.
 */
#include "libgui/renderers/analysis/ClearanceAnalysisToolRenderer.h"

#include <cmath>

#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "Core/MeshToolsAssert.h"
#include "libgui/renderers/MeshSORenderer.h"

namespace fc {

namespace {

Wm4::Vector4f Blend(float u)
{
    using R = DistanceAnalysisToolRenderer;
    Wm4::Vector4f c = R::BaseColor * (1.0f - u) + R::OrangeColor * u;
    return c;
}

}  // namespace

ClearanceAnalysisToolRenderer::ClearanceAnalysisToolRenderer() : DistanceAnalysisToolRenderer(nullptr, {}) {}

ClearanceAnalysisToolRenderer::ClearanceAnalysisToolRenderer(const std::shared_ptr<ClearanceAnalysisTool>& pTool,
                                                   const std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers)
    : DistanceAnalysisToolRenderer(pTool, vMeshRenderers)
{
}

std::shared_ptr<ToolRenderer> ClearanceAnalysisToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                     const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pTyped = std::dynamic_pointer_cast<ClearanceAnalysisTool>(pTool);
    fcASSERT_AS(pTyped != nullptr, "pTool");
    std::vector<std::shared_ptr<MeshSORenderer>> vMeshRenderers;
    // A failed cast leaves pTyped null, which FindMeshRenderers answers with false, so no separate
    // test is needed.
    if (!FindMeshRenderers(pTyped, pSceneRenderer, vMeshRenderers)) {
        return nullptr;
    }
    return std::make_shared<ClearanceAnalysisToolRenderer>(pTyped, vMeshRenderers);
}

Wm4::Vector4f ClearanceAnalysisToolRenderer::ClearanceColor(float d, float c)
{
    // NaN fails every comparison and would otherwise reach the blend. With c at 0 this test or the
    // next one catches every d, so the division is never by zero.
    if (std::isnan(d) || d >= 2.0f * c) {
        return BaseColor;
    }
    if (d < c) {
        return RedColor;
    }
    // With c = 2, d = 2 gives u = 1 (orange) and d = 3 gives 0.5; d = 4 has already returned the
    // base colour.
    return Blend((2.0f * c - d) / c);
}

}  // namespace fc
