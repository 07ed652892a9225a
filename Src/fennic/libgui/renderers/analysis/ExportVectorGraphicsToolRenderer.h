#pragma once
// Draws the view of an active Export SVG tool: only the objects being
// exported, each through its own object renderer with default flags, while
// the scene renderer leaves every scene object out (HidesSceneObjects).
// Nothing is drawn over the scene or on top. UI thread only.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class ExportVectorGraphicsTool;
class SORenderer;

class ExportVectorGraphicsToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    ExportVectorGraphicsToolRenderer();
    ExportVectorGraphicsToolRenderer(const std::shared_ptr<ExportVectorGraphicsTool>& pTool,
                                     std::vector<std::shared_ptr<SORenderer>> vTargetRenderers);
    ~ExportVectorGraphicsToolRenderer() override;

    /// A renderer over the targets' renderers. Reported: a tool of another
    /// kind ("pTool", none made) and a target without a renderer ("pSORen",
    /// left out of the drawing).
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The targets, in the tool's order.
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;
    /// True: the scene's objects are left out.
    bool HidesSceneObjects() override;

    size_t GetTargetRendererCount() const { return m_vTargetRenderers.size(); }

private:
    std::shared_ptr<ExportVectorGraphicsTool> m_pTool;
    std::vector<std::shared_ptr<SORenderer>> m_vTargetRenderers;
};

}  // namespace fc
