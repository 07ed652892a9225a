#pragma once
// Draws the unwrap tool's state: the target object as usual and every
// element of the unwrap, flattened ones in their stretch colours (vertex
// colours) and the others in the error colour. The elements live in two
// render caches, rebuilt only when the unwrap changes (the tool's change
// signal empties them) or the view renderer's state counter moves. The 3D
// pass marks the renderer drawn; a camera, view-setting or unwrap change
// clears the mark. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"

namespace xgm {
class MeshRenderCache;
}

namespace fc {

class MeshSORenderer;
class UnwrapTool;

class UnwrapToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    UnwrapToolRenderer();
    UnwrapToolRenderer(const std::shared_ptr<UnwrapTool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~UnwrapToolRenderer() override;

    /// Reported and none: a tool of another kind ("pTool"), a target without
    /// a renderer ("pSORen") or with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    bool CanReuseLastFrame() override { return m_bDrawn; }
    bool NeedsRedraw() const { return m_bDrawn; }

    const xgm::MeshRenderCache& GetFlattenedCache() const { return *m_pFlattenedCache; }
    const xgm::MeshRenderCache& GetOtherCache() const { return *m_pOtherCache; }

private:
    std::shared_ptr<UnwrapTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    std::unique_ptr<xgm::MeshRenderCache> m_pFlattenedCache;
    std::unique_ptr<xgm::MeshRenderCache> m_pOtherCache;
    int m_nRendererState = 0;
    bool m_bDrawn = false;
    xgm::ScopedSignalConnection m_UnwrapChanged;
};

}  // namespace fc
