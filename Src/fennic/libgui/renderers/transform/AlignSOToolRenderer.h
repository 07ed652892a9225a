#pragma once
// Draws the align-objects tool (AlignSOTool) in the 3D view: the objects
// ghosted in place with the x-ray shader, the same objects at their aligned
// place (a deferred draw of the same frame, so the preview follows every
// change of the frames at once), the target frame with a 0.8 x 0.8 grid of
// 9 x 9 lines in its XZ plane and both frames as axis crosses 0.2 long, and
// on top, while the user scribbles, the stroke (red on the source side,
// blue on the target side).
//
// The object renderers are collected once, when the renderer is made for
// the tool. UI thread only.

#include <memory>
#include <vector>

#include "geometry/Frame3.h"
#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class AlignSOTool;
class MeshSORenderer;

class AlignSOToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    AlignSOToolRenderer();
    AlignSOToolRenderer(const std::shared_ptr<AlignSOTool>& pTool,
                        std::vector<std::shared_ptr<MeshSORenderer>> vRenderers);
    ~AlignSOToolRenderer() override;

    /// The mesh renderers of the tool's objects, in order; a tool of another
    /// kind, an object without renderer or with one of another kind is reported.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The ghosts with the x-ray shader, then the aligned preview queued.
    void Render(Renderer* pRenderer) override;
    /// The frames and the target's grid.
    void RenderOverlay(Renderer* pRenderer) override;
    /// The scribble in progress.
    void RenderOnTop(Renderer* pRenderer) override;
    /// False: the preview follows the tool on every frame.
    bool CanReuseLastFrame() override;
    /// The objects under the alignment, with the normal shader.
    virtual void RenderTransformed(Renderer* pRenderer);

    /// Lines in the frame's XZ plane: n + 1 each way, s apart, centred on the origin.
    static void DrawFrameGrid(const xgm::Frame3f& frame, int nCells, float fCellSize);
    /// Red, green and blue lines of length L along X, Y and Z, 2 wide.
    static void DrawFrameAxes(const xgm::Frame3f& frame, float fLength);

private:
    std::shared_ptr<AlignSOTool> m_pTool;
    std::vector<std::shared_ptr<MeshSORenderer>> m_vSourceRenderers;
    std::shared_ptr<class AlignSO_TransformedObject> m_pTransformedPreview;
};

}  // namespace fc
