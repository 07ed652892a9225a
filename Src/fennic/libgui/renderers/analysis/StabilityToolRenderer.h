#pragma once
// Draws the stability tool's target as it is; the support polygon and the
// centre of mass are the mass-properties widget's. UI thread.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class StabilityTool;

class StabilityToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    StabilityToolRenderer();
    StabilityToolRenderer(const std::shared_ptr<StabilityTool>& pTool,
                          const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~StabilityToolRenderer() override;

    /// A failed precondition is reported ("pTool", "pSORen", "pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;

private:
    std::shared_ptr<StabilityTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
};

}  // namespace fc
