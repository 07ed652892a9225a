#pragma once
// Draws the UV layout tool: the target in the 3D pass; in the overlay every
// painted strip in blue under the UV checker, the brush disc over the stamp
// region (fainter while a stroke is painted), the brush point in red and the
// last stroke's frames as a grey polyline with their axes; on top, the
// stroke's screen positions as a dark line. The last frame can be reused
// until the camera, the view settings or the tool's area selection change.
// UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"

namespace xgm {
class Texture;
}  // namespace xgm

namespace fc {

class MeshSORenderer;
class UVLayoutTool;

class UVLayoutToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    UVLayoutToolRenderer();
    UVLayoutToolRenderer(const std::shared_ptr<UVLayoutTool>& pTool,
                         const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~UVLayoutToolRenderer() override;

    /// A renderer for a UV layout tool whose target has a mesh renderer;
    /// otherwise reported ("pTool", "pSORen", "pMeshSORen") and none.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override { m_bDrawn = false; }
    void OnSettingsChanged() override { m_bDrawn = false; }
    bool CanReuseLastFrame() override { return m_bDrawn; }

private:
    void OnToolStateChanged(bool bActive);

    std::shared_ptr<UVLayoutTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    std::unique_ptr<xgm::Texture> m_pDiscTexture;
    bool m_bTextureBuilt = false;
    bool m_bDrawn = false;
    xgm::ScopedSignalConnection m_ActivationConnection;
    xgm::ScopedSignalConnection m_SelectionConnection;
};

}  // namespace fc
