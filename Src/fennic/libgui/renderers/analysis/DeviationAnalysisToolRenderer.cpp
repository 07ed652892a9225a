/*
 * Supplies the deviation case of the distance display: a factory that accepts only deviation
 * tools, and the ramp the base class reaches through RampColor when it recolours vertices.
 */
#include "libgui/renderers/analysis/DeviationAnalysisToolRenderer.h"

#include <cmath>

#include "AnalysisTools/DeviationAnalysisTool.h"
#include "Core/MeshToolsAssert.h"
#include "libgui/renderers/MeshSORenderer.h"

namespace fc {

namespace {

// A plain linear mix without clamping: u = 0 gives the base colour and u = 1 orange, so the caller
// has to keep u within that range.
Wm4::Vector4f Blend(float u)
{
    using R = DistanceAnalysisToolRenderer;
    Wm4::Vector4f c = R::BaseColor * (1.0f - u) + R::OrangeColor * u;
    return c;
}

}  // namespace

DeviationAnalysisToolRenderer::DeviationAnalysisToolRenderer() : DistanceAnalysisToolRenderer(nullptr, {}) {}

DeviationAnalysisToolRenderer::DeviationAnalysisToolRenderer(const std::shared_ptr<DeviationAnalysisTool>& pTool,
                                                   const std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers)
    : DistanceAnalysisToolRenderer(pTool, vMeshRenderers)
{
}

std::shared_ptr<ToolRenderer> DeviationAnalysisToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                     const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pTyped = std::dynamic_pointer_cast<DeviationAnalysisTool>(pTool);
    fcASSERT_AS(pTyped != nullptr, "pTool");
    std::vector<std::shared_ptr<MeshSORenderer>> vMeshRenderers;
    if (!FindMeshRenderers(pTyped, pSceneRenderer, vMeshRenderers)) {
        return nullptr;
    }
    return std::make_shared<DeviationAnalysisToolRenderer>(pTyped, vMeshRenderers);
}

Wm4::Vector4f DeviationAnalysisToolRenderer::DeviationColor(float d, float c)
{
    // NaN is tested by name because it fails every comparison and would otherwise end up in the
    // blend.
    if (std::isnan(d) || d <= 0.5f * c) {
        return BaseColor;
    }
    // With c = 2, d = 1 has already returned the base colour, d = 1.5 gives u = 0.5, and d = 2
    // gives u = 1, which is red, not full orange.
    const float u = (d - 0.5f * c) / (c - 0.5f * c);
    return u >= 1.0f ? RedColor : Blend(u);
}

}  // namespace fc
