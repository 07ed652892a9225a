#pragma once
// Draws the mirror tool's preview: the target object as it is and, through the
// renderer's mirror-plane mode, reflected across the plane; the mirrored
// result highlighted (and reflected); a grey grid 2 units wide with 0.1 cells
// on the plane; and the red line of the UI's screen-line gesture while it is
// drawn. The operator's region of interest is put in force on the target's
// mesh renderer at the first draw after construction or after a tool signal,
// left in place across camera changes, and ended when a signal arrives while
// the tool is inactive. The 3D pass can be reused from the view's frame cache
// until the camera, the view settings or the tool change.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class IMirror;
class MeshSORenderer;

class MirrorToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    MirrorToolRenderer();
    /// Listens to the tool's activation and change signals.
    MirrorToolRenderer(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~MirrorToolRenderer() override;

    /// A renderer for a mirror tool whose target object has a mesh renderer in
    /// the scene renderer; the preconditions are asserted.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    /// The gesture line of the tool's active UI (see SimpleCutSOToolRenderer::DrawScreenLine).
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    bool CanReuseLastFrame() override;

    bool HasEditRegion() const { return m_bEditRegionBegun; }

private:
    void OnToolStateChanged();
    void OnToolChanged();

    std::shared_ptr<IMirror> m_pMirror;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    bool m_bEditRegionBegun = false;
    bool m_bDrawn = false;
    xgm::ScopedSignalConnection m_StateChanged;
    xgm::ScopedSignalConnection m_ToolChanged;
};

}  // namespace fc
