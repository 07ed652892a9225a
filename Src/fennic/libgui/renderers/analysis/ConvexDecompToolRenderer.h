#pragma once
// Draws an open convex decomposition tool: its target object see-through
// (the x-ray override program), then each part's hull and Voronoi cell in the
// part's group colour (flat shaded, vertex colours left out); over the scene a red line
// from each centre to its marker, the centre (size 3) and marker (size 6) as
// points in the part's colour, and every sample as a black point of size 2.
// Nothing on top. The scene leaves the target to this renderer while the
// tool holds it; the see-through target writes no depth, so the hulls that
// lie on its surface show over it. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class ConvexDecompTool;
class MeshSORenderer;

class ConvexDecompToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    ConvexDecompToolRenderer();
    ConvexDecompToolRenderer(const std::shared_ptr<ConvexDecompTool>& pTool,
                             const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~ConvexDecompToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;

private:
    std::weak_ptr<ConvexDecompTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
};

}  // namespace fc
