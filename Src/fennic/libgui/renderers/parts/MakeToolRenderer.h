#pragma once
// Draws an active make (slices) tool as an exploded stack: every preview
// slice in the face-group colour of its number (1, 2, ...), flat shaded,
// moved along the slicing axis by (i + 1 - n/2) times the tool UI's visual
// offset (integer n/2; in place for an axis other than 0, 1, 2 or without a
// UI), then the target object see-through around them. The scene renderer
// leaves the scene's objects out meanwhile (HidesSceneObjects). The slices
// are copied and moved anew every frame; the tool's own surfaces stay where
// they are. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MakeTool;
class MeshSORenderer;

class MakeToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    MakeToolRenderer();
    MakeToolRenderer(const std::shared_ptr<MakeTool>& pTool, const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~MakeToolRenderer() override;

    /// Reported and none: a tool of another kind ("pTool"), a target without a
    /// renderer ("pSORen") or with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The slices, then the x-ray target; the boundary-edge overlay is off
    /// while the slices are drawn and put back afterwards.
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;
    /// False: every frame is drawn.
    bool CanReuseLastFrame() override;
    /// True: the target is drawn here, the scene's objects not at all.
    bool HidesSceneObjects() override;

    /// How far slice i of n moves for the visual offset d along the axis.
    static Wm4::Vector3f SliceOffset(int i, int n, double d, int nAxis);

private:
    std::shared_ptr<MakeTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
};

}  // namespace fc
