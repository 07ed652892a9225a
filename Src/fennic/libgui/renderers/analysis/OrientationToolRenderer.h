#pragma once
// Draws the orientation tool's target object in the previewed orientation:
// turned by the tool's rotation about its origin, under the overhang shader,
// whose "world_up" is set for the pass to the world's up axis in the object's
// own coordinates (the transposed rotation times (0, 1, 0)) and put back to
// (0, 1, 0) afterwards, so that the faces are shaded as they will overhang
// after the turn. The candidate arrows come from the tool UI's widget set.
// The view never reuses a cached frame while this tool is active. UI thread.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class OrientationTool;

class OrientationToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    OrientationToolRenderer();
    OrientationToolRenderer(const std::shared_ptr<OrientationTool>& pTool,
                            const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~OrientationToolRenderer() override;

    /// A renderer for an orientation tool whose target has a mesh renderer in
    /// the scene renderer; a failed precondition is reported ("pTool",
    /// "pSORen", "pMeshSORen") and gives no renderer.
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

    std::shared_ptr<MeshSORenderer> GetTargetRenderer() const { return m_pTargetRenderer; }

private:
    std::shared_ptr<OrientationTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    bool m_bDrawn = false;
};

}  // namespace fc
