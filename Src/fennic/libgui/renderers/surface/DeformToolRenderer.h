#pragma once
// Draws an active Warp tool (DeformTool): the target object's buffers leave
// out the tool's region (from the first 3D pass until the tool leaves), the
// target is drawn in the tool's pass when its scene no longer draws it, and
// the region's deformed copy, solved again for every frame, is drawn in the
// renderer's main colour without group or vertex colours. The handles are
// drawn by the tool's UI. Every frame is drawn afresh. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"
#include "sg/BufferROI.h"

namespace fc {

class DeformTool;
class MeshSORenderer;

class DeformToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    DeformToolRenderer();
    DeformToolRenderer(const std::shared_ptr<DeformTool>& pTool, const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~DeformToolRenderer() override;

    /// A renderer over the target's mesh renderer; reported and none for a
    /// tool of another kind or a target without a mesh renderer.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// False: the copy is solved again for every frame.
    bool CanReuseLastFrame() override;

    bool IsRegionStarted() const { return m_bRegionStarted; }

private:
    void EndRegion();

    std::shared_ptr<DeformTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshRenderer;
    BufferROI m_Region;
    bool m_bRegionStarted = false;
    xgm::ScopedSignalConnection m_ActivationConnection;
};

}  // namespace fc
