#pragma once
// The renderer of the stamp tool: the 3D pass draws the target surface
// through its octree without the triangles the validated stamp replaces (and,
// while the tool reports a changed screen region, only inside it); the
// overlay pass draws each preview region's copy in the scheme's first colour
// times 0.9 when the stamp is validated and its edit succeeded, in its fifth
// (error) colour otherwise, while the stamp has a position. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class StampTool;

class StampToolRenderer : public ToolRenderer
{
public:
    /// A prototype when both are empty.
    StampToolRenderer(const std::shared_ptr<StampTool>& pTool, const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~StampToolRenderer() override;

    /// Reports "pTool", "pSORen" or "pMeshSORen" and answers nothing for a tool
    /// of another kind or a target without a mesh renderer.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer*) override {}

private:
    std::shared_ptr<StampTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshRenderer;
};

}  // namespace fc
