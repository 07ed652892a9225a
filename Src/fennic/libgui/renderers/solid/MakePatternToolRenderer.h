#pragma once
// Draws an active make-pattern tool: the computed pattern when the generator
// holds one, else its light preview (red and lit when it brings no colours),
// always over the target drawn through the x-ray shader; the overlay pass
// draws a two-point gradient's axis with a dark sphere at its start and a
// light one at its end, each 10 pixels across whatever the zoom.
//
// The preview is compiled into one display list, recompiled only when the
// generator rebuilt its preview; the pattern lives in a render cache refilled
// only when the generator computed anew or the renderer's drawing state
// changed. The passes never start a computation. UI thread only.

#include <cstdint>
#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace xgm {
class GSurface;
class MeshRenderCache;
}  // namespace xgm

namespace fc {

class MakePatternTool;
class MeshSORenderer;

class MakePatternToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    MakePatternToolRenderer();
    MakePatternToolRenderer(const std::shared_ptr<MakePatternTool>& pTool,
                            const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~MakePatternToolRenderer() override;
    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;

    /// Whether the last 3D pass drew the computed pattern (else the preview).
    bool DrewResult() const { return m_bDrewResult; }
    /// Whether the last overlay pass drew a gradient axis.
    bool DrewGradient() const { return m_bDrewGradient; }
    /// The pattern the cache was filled from; empty without one.
    const std::shared_ptr<xgm::GSurface>& GetCachedResult() const { return m_pCachedResult; }

private:
    void DrawPreview(Renderer* pRenderer);

    std::shared_ptr<MakePatternTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    std::unique_ptr<xgm::MeshRenderCache> m_pResultCache;
    std::shared_ptr<xgm::GSurface> m_pCachedResult;
    int m_nResultTimestamp = 0;
    int m_nRendererTimestamp = 0;
    bool m_bResultHasTriangles = false;
    int m_nPreviewTimestamp = 0;
    uint32_t m_nPreviewList = 0;
    bool m_bPreviewListValid = false;
    bool m_bDrewResult = false;
    bool m_bDrewGradient = false;
};

}  // namespace fc
