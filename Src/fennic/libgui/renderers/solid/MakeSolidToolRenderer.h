#pragma once
// Draws the preview of an active make-solid tool: the solid it has computed,
// or, while there is none (not computed, failed, cancelled or empty), the
// target object through the x-ray shader.
//
// The solid is kept in one display list, recorded again only when the
// operator has computed anew or the renderer's drawing state changed; the
// renderer holds the solid it recorded, so a replaced one is released with
// the next recording. The tool computes an out-of-date solid in the frame's
// update step (PreRenderUpdate); the passes draw what the operator holds.
// UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace xgm {
class GSurface;
class MeshRenderCache;
}  // namespace xgm

namespace fc {

class MakeSolidTool;
class MeshSORenderer;

class MakeSolidToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    MakeSolidToolRenderer();
    MakeSolidToolRenderer(const std::shared_ptr<MakeSolidTool>& pTool,
                          const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~MakeSolidToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The cached solid, else the x-ray target.
    void Render(Renderer* pRenderer) override;

    /// Whether the last 3D pass drew a solid (one with triangles).
    bool HasPreview() const { return m_bHasPreview; }
    /// The solid the display list was recorded from; empty without one.
    const std::shared_ptr<xgm::GSurface>& GetCachedResult() const { return m_pCachedResult; }
    bool IsCacheEmpty() const;

private:
    std::shared_ptr<MakeSolidTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    std::unique_ptr<xgm::MeshRenderCache> m_pCache;
    std::shared_ptr<xgm::GSurface> m_pCachedResult;
    int m_nLastResultCount = 0;
    int m_nLastRendererState = 0;
    bool m_bHasPreview = false;
};

}  // namespace fc
