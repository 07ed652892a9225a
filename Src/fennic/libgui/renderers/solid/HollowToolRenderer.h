#pragma once
// Draws the x-ray preview of an active hollow tool: the inner shell as an
// ordinary shaded mesh, the object over it through the x-ray shader so that
// the shell shows through the wall, each hole that reaches the outside as its
// tube in translucent green, and each hole that does not as a short red stub
// fading outwards from its point.
//
// The shell is kept in one display list, recorded again only when the
// operator has computed anew or the renderer's drawing state changed. The
// overlay leaves the x-ray shader's override switched off again, so that
// other objects drawn with it are not tinted. The tool computes the shell and
// the tubes in the frame's update step (PreRenderUpdate); the passes only
// draw them. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace xgm {
class GeometryBuffer;
class GSurface;
class MeshRenderCache;
}  // namespace xgm

namespace fc {

class HollowTool;
class MeshSORenderer;

class HollowToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    HollowToolRenderer();
    HollowToolRenderer(const std::shared_ptr<HollowTool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~HollowToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The cached shell, then the object through the x-ray shader.
    void Render(Renderer* pRenderer) override;
    /// The hole tubes and stubs.
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;

    bool HasResult() const { return m_bHaveResult; }
    /// Counts of what the last overlay drew.
    int GetLastTubeCount() const { return m_nLastTubes; }
    int GetLastStubCount() const { return m_nLastStubs; }

private:
    std::shared_ptr<HollowTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    std::unique_ptr<xgm::MeshRenderCache> m_pCache;
    // The display list keeps no reference of its own.
    std::shared_ptr<xgm::GSurface> m_pCachedResult;
    int m_nCachedResultCount = 0;
    int m_nCachedRendererState = 0;
    bool m_bHaveResult = false;
    int m_nLastTubes = 0;
    int m_nLastStubs = 0;
};

}  // namespace fc
