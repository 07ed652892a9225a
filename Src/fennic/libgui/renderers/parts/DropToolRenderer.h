#pragma once
// Draws an active drop tool: the target object, narrowed to the region the
// drop replaces once the tool has a preview (the region is taken once per
// change of the tool and given back when the tool leaves), and over it the
// tool's previews of the pasted part: colour mode 2, or 3 for a paste that
// could not be computed. The 3D view may reuse the last frame until the
// tool, the camera or the settings change. UI thread only.

#include <memory>

#include "libgui/renderers/TargetToolRenderer.h"

namespace fc {

class DropTool;

class DropToolRenderer : public TargetToolRenderer
{
public:
    /// A prototype (no tool).
    DropToolRenderer();
    DropToolRenderer(const std::shared_ptr<DropTool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~DropToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;

    void OnToolStateChanged(const std::shared_ptr<Tool>& pTool) override;
    void OnToolUpdated(const std::shared_ptr<Tool>& pTool) override;
    bool IsEditROIBegun() const { return m_bEditROIBegun; }

private:
    void EndRegionWhenInactive();

    std::shared_ptr<DropTool> m_pTool;
    bool m_bEditROIBegun = false;
};

}  // namespace fc
