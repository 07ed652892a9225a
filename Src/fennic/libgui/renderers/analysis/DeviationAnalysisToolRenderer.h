#pragma once
// The deviation tool's renderer: DistanceAnalysisToolRenderer with the deviation
// ramp. Up to half the
// maximum deviation c (or no number) light green; growing to orange
// towards c; c and beyond red.

#include <memory>
#include <vector>

#include "libgui/renderers/analysis/DistanceAnalysisToolRenderer.h"

namespace fc {

class DeviationAnalysisTool;

class DeviationAnalysisToolRenderer : public DistanceAnalysisToolRenderer
{
public:
    /// The registered prototype: no tool.
    DeviationAnalysisToolRenderer();
    DeviationAnalysisToolRenderer(const std::shared_ptr<DeviationAnalysisTool>& pTool,
                             const std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers);

    /// A renderer for a deviation tool whose two objects have mesh renderers
    /// (reported: "pTool", "pSORen1 && pSORen2").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    Wm4::Vector4f RampColor(float d, float c) const override { return DeviationColor(d, c); }
    static Wm4::Vector4f DeviationColor(float d, float c);
};

}  // namespace fc
