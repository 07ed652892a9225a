#pragma once
// Draws the align-to-target tool (AlignToTargetTool) in the 3D view: the
// edited object under the tool's current transform, a green x-ray ghost of
// it at its old place, and in the overlay its frame before and after the
// transform as axis crosses 0.2 long.
//
// Asking for the current transform may start a solve (the first frame after
// activation or after a source-type or mode change). The x-ray program's
// parameters and the view's wireframe flag are changed only for the ghost
// and put back before Render returns. The object's renderer is taken once,
// when the renderer is made for the tool. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class AlignToTargetTool;
class MeshSORenderer;

class AlignToTargetToolRenderer : public ToolRenderer
{
public:
    /// The ghost colour: red 15, green 134, blue 21 of 255, alpha 0.2.
    static const float GhostColor[4];

    /// A prototype (no tool).
    AlignToTargetToolRenderer();
    AlignToTargetToolRenderer(const std::shared_ptr<AlignToTargetTool>& pTool,
                              std::shared_ptr<MeshSORenderer> pTargetRenderer);
    ~AlignToTargetToolRenderer() override;

    /// The mesh renderer of the tool's object; a tool of another kind is
    /// reported ("pTool"), an object without a mesh renderer draws nothing.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The object under the transform, then the ghost in place.
    void Render(Renderer* pRenderer) override;
    /// The object's frame mapped by the transform, then as it is.
    void RenderOverlay(Renderer* pRenderer) override;
    /// False: the preview follows the tool on every frame.
    bool CanReuseLastFrame() override;

    const std::shared_ptr<MeshSORenderer>& GetTargetRenderer() const { return m_pTargetRenderer; }

private:
    std::shared_ptr<AlignToTargetTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
};

}  // namespace fc
