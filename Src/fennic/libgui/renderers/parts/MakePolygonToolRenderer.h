#pragma once
// Draws an active make-polygon tool: the target object in the 3D pass and, on
// top, once the region is flat, a grey panel inset 40 pixels from the view's
// edges with the flat polygon in its middle, scaled so that its largest side
// spans min(width, height) - 200 pixels, and its boundary loops in dark
// lines. A polygon without extent, or a view too small for that span, is
// drawn at scale 1 rather than divided by zero or mirrored. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MakePolygonTool;
class MeshSORenderer;

class MakePolygonToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    MakePolygonToolRenderer();
    MakePolygonToolRenderer(const std::shared_ptr<MakePolygonTool>& pTool,
                            const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~MakePolygonToolRenderer() override;

    /// Reported and none: a tool of another kind ("pTool"), a target without a
    /// renderer ("pSORen") or with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The target through its renderer.
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// The 2-D preview while the tool's region is flat.
    void RenderOnTop(Renderer* pRenderer) override;

    /// The scale of the preview for a view of nWidth x nHeight pixels and a
    /// polygon whose largest side is fMaxSide: (min(W, H) - 200) / fMaxSide;
    /// 1 when either is not positive.
    static float PreviewScale(int nWidth, int nHeight, float fMaxSide);

private:
    std::shared_ptr<MakePolygonTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
};

}  // namespace fc
