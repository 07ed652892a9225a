#pragma once
// Draws the plane-cut tool's preview: the target object split by the cut
// plane (the side the normal points to drawn normally, the other side with the
// override shader of type 1, both through the object's own renderer with the
// renderer's cut-plane mode 1), the cut result and its fill caps, a grey grid
// 4 units wide with 0.1 cells on the plane, and the red line of the UI's
// screen-line gesture while it is drawn. The 3D pass can be reused from the
// view's frame cache until the camera, the view settings or the tool change.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class ISimpleCut;
class PlaneFrameToolUI;
class SORenderer;

class SimpleCutSOToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    SimpleCutSOToolRenderer();
    /// Listens to the tool's change signal.
    SimpleCutSOToolRenderer(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SORenderer>& pTargetRenderer);
    ~SimpleCutSOToolRenderer() override;

    /// A renderer for a plane-cut tool whose target object has a mesh renderer
    /// in the scene renderer; the preconditions are asserted.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    /// The gesture line of the tool's active UI.
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    bool CanReuseLastFrame() override;

    /// The red 4-pixel line from the UI's line start to its line end, only
    /// while a screen-line gesture is in progress.
    static void DrawScreenLine(Renderer* pRenderer, const PlaneFrameToolUI& ui);

private:
    void OnToolChanged();

    std::shared_ptr<ISimpleCut> m_pCut;
    std::shared_ptr<SORenderer> m_pTargetRenderer;
    bool m_bDrawn = false;
    xgm::ScopedSignalConnection m_ToolChanged;
};

}  // namespace fc
