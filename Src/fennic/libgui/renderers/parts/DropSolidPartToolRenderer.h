#pragma once
// Draws an active drop-solid-part tool: the target object, then the placed
// part in colour mode 2, first through the x-ray shader (so that the parts
// inside the target show) and again plainly. The 3D view may reuse the last
// frame until the tool, the camera or the settings change. UI thread only.

#include <memory>

#include "libgui/renderers/TargetToolRenderer.h"

namespace fc {

class DropSolidPartTool;

class DropSolidPartToolRenderer : public TargetToolRenderer
{
public:
    /// A prototype (no tool).
    DropSolidPartToolRenderer();
    DropSolidPartToolRenderer(const std::shared_ptr<DropSolidPartTool>& pTool,
                              const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~DropSolidPartToolRenderer() override;

    /// As the drop tool's renderer, for a drop-solid-part tool.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;

private:
    std::shared_ptr<DropSolidPartTool> m_pTool;
};

}  // namespace fc
