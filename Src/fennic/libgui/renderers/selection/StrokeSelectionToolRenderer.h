#pragma once
// Draws the stroke selection tool: hands the target's mesh renderer the
// tool's (always empty) selection as its edit region and draws the target in
// the 3D pass; in the overlay the stroke region in one of its display modes
// (0 blue under the UV checker, 1 the stamp texture along the stroke, 2 plain
// blue, 3 the crease guide surface with its texture and the snapped stroke
// in red), the brush footprint under the cursor, the cursor point in red and
// the working stroke as a grey polyline; on top, the raw screen stroke. The
// guide texture is made again whenever the tool's guide image version is not
// the one this renderer last uploaded. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "sg/BufferROI.h"
#include "libgui/renderers/ToolRenderer.h"

namespace xgm {
class Texture;
}  // namespace xgm

namespace fc {

class MeshSORenderer;
class StrokeSelectionTool;

class StrokeSelectionToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    StrokeSelectionToolRenderer();
    StrokeSelectionToolRenderer(const std::shared_ptr<StrokeSelectionTool>& pTool,
                                const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~StrokeSelectionToolRenderer() override;

    /// A renderer for a stroke selection tool whose target has a mesh
    /// renderer; otherwise reported ("pTool", "pSORen", "pMeshSORen") and none.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override { m_bDrawn = false; }
    void OnSettingsChanged() override { m_bDrawn = false; }
    /// True from a drawn 3D pass until the camera, the settings or the selection change.
    bool CanReuseLastFrame() override { return m_bDrawn; }

    int GetDisplayMode() const { return m_nDisplayMode; }
    void SetDisplayMode(int nMode) { m_nDisplayMode = nMode; }
    /// 0 -> 1 -> 2 -> 0 (3 goes to 0).
    void StepDisplayModeForward();
    /// 0 -> 2, otherwise one back (never 3).
    void StepDisplayModeBack();
    bool GetShowStrokePolyline() const { return m_bShowStrokePolyline; }
    void SetShowStrokePolyline(bool bShow) { m_bShowStrokePolyline = bShow; }

    /// The stamp texture of display mode 1: opaque green inside 0.95 of the
    /// inscribed circle, clear outside.
    static std::vector<unsigned char> MakeStampTexturePixels();

private:
    void OnToolStateChanged(bool bActive);
    void DrawRegion(Renderer* pRenderer);
    void DrawGuide(Renderer* pRenderer);

    std::shared_ptr<StrokeSelectionTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    bool m_bDrawn = false;
    bool m_bEditROIActive = false;
    bool m_bEditROIDirty = false;
    std::unique_ptr<xgm::Texture> m_pFootprintTexture;
    bool m_bFootprintTextureBuilt = false;
    int m_nDisplayMode = 2;
    std::unique_ptr<xgm::Texture> m_pStampTexture;
    bool m_bStampTextureBuilt = false;
    bool m_bShowStrokePolyline = true;
    std::unique_ptr<xgm::Texture> m_pGuideTexture;
    int m_nUploadedGuideVersion = -1;
    BufferROI m_Region;
    xgm::ScopedSignalConnection m_ActivationConnection;
    xgm::ScopedSignalConnection m_SelectionConnection;
};

}  // namespace fc
