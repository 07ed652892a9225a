#pragma once
// The clearance tool's renderer: DistanceAnalysisToolRenderer with the clearance
// ramp. Closer than the
// minimum clearance c is red; from c to 2c orange fading to light green;
// farther (or no number) light green.

#include <memory>
#include <vector>

#include "libgui/renderers/analysis/DistanceAnalysisToolRenderer.h"

namespace fc {

class ClearanceAnalysisTool;

class ClearanceAnalysisToolRenderer : public DistanceAnalysisToolRenderer
{
public:
    /// The registered prototype: no tool.
    ClearanceAnalysisToolRenderer();
    ClearanceAnalysisToolRenderer(const std::shared_ptr<ClearanceAnalysisTool>& pTool,
                             const std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers);

    /// A renderer for a clearance tool whose two objects have mesh renderers
    /// (reported: "pTool", "pSORen1 && pSORen2").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    Wm4::Vector4f RampColor(float d, float c) const override { return ClearanceColor(d, c); }
    static Wm4::Vector4f ClearanceColor(float d, float c);
};

}  // namespace fc
