#pragma once
// Draws the inspector tool: its target object without the renderer's
// boundary and marked-edge highlighting, so that the defect marks stand
// alone, and over it every defect of the tool's tracker in list order, in a
// colour and line width by kind: open boundaries blue lines of width 4,
// non-manifold areas red lines of width 4 with red triangles, small
// components magenta triangles (lines of width 1), any other kind green.
//
// The two highlight switches are restored after the target's draw to the
// value the second one (the marked edges) had, as the main window keeps them
// as one setting. Nothing of the tracker is read while the tool repairs all
// defects. The renderer never asks for continuous redraws. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class InspectorTool;
class MeshSORenderer;

class InspectorToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    InspectorToolRenderer();
    InspectorToolRenderer(const std::shared_ptr<InspectorTool>& pTool,
                          const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~InspectorToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The target without highlighting.
    void Render(Renderer* pRenderer) override;
    /// The defects.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// Always false: nothing of the inspector animates.
    bool NeedsRedraw() const { return m_bNeedsRedraw; }

private:
    std::shared_ptr<InspectorTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    bool m_bNeedsRedraw = false;
};

}  // namespace fc
