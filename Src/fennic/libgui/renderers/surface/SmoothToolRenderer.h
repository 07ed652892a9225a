#pragma once
// Draws an active smooth tool: on the first 3D pass that finds a non-empty
// smoothed region, the target object's mesh renderer leaves the region's
// triangles out of its buffers (its edit region, ended when the tool is
// deactivated); every 3D pass then draws the smoothed region, computed by the
// tool when a value changed, in the renderer's selection colour, and the rest
// of the target through its mesh renderer. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "sg/BufferROI.h"
#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class SmoothTool;

class SmoothToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    SmoothToolRenderer();
    /// Listens to the tool's activation changes until destroyed.
    SmoothToolRenderer(const std::shared_ptr<SmoothTool>& pTool, const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~SmoothToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;

    /// The tool was activated or deactivated: a deactivated tool gives the
    /// target its whole buffers back.
    void OnToolStateChanged();

    bool IsEditRegionBegun() const { return m_bEditRegionBegun; }

private:
    std::shared_ptr<SmoothTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    bool m_bEditRegionBegun = false;
    bool m_bEditRegionEnded = false;
    BufferROI m_Region;
    xgm::ScopedSignalConnection m_StateConnection;
};

}  // namespace fc
