#pragma once
// Draws the print-bed layout tool's objects at their packed placements: each
// turned about its own centre and shifted to its place on its bed, and the
// red borders of the extra beds beside the real one (bed i at 1.1 bed widths
// times i along X, on the scene's floor height).
//
// The frame never packs: it draws the layout the packer has finished. While
// a packing runs, or whenever the object list, the renderer list and the
// placements differ in length, the objects are drawn at their own places.
// The view never reuses a cached frame while this tool is active. UI thread.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class PrintBedLayoutTool;

class PrintBedLayoutToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    PrintBedLayoutToolRenderer();
    PrintBedLayoutToolRenderer(const std::shared_ptr<PrintBedLayoutTool>& pTool,
                               std::vector<std::shared_ptr<MeshSORenderer>> vMeshRenderers);
    ~PrintBedLayoutToolRenderer() override;

    /// A renderer over the mesh renderers of the tool's objects, in the tool's
    /// order; a tool of another kind is reported ("pTool") and gives no
    /// renderer, an object without a mesh renderer is reported ("pSORen",
    /// "pMeshSORen") and left out.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// Always false: the flag it reports is never set.
    bool CanReuseLastFrame() override;

    const std::vector<std::shared_ptr<MeshSORenderer>>& GetMeshRenderers() const { return m_vMeshRenderers; }

private:
    void DrawBedBorders() const;

    std::shared_ptr<PrintBedLayoutTool> m_pTool;
    std::vector<std::shared_ptr<MeshSORenderer>> m_vMeshRenderers;
    bool m_bDrawn = false;
};

}  // namespace fc
