#pragma once
// Draws a tool that edits a selected area (FaceSelectionEditTool and every
// tool built on it): the target object's buffers are narrowed to everything
// but the tool's edit region (started at the first 3D pass that finds a
// preview, ended when the tool leaves), the target is drawn in the tool's 3D
// pass, and the preview (one set of meshes and one line buffer per region)
// is drawn in the overlay pass from a display list that is recorded again
// only when the tool's preview version changes, the renderer's drawing state
// changes, or the version is 0.
//
// After its first 3D pass the renderer lets the view reuse its last frame
// until the camera or the view settings change, so that a preview change
// redraws only the overlay. UI thread only.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "sg/BufferROI.h"
#include "libgui/renderers/ToolRenderer.h"
#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {
class MeshRenderCache;
}

namespace fc {

class FaceSelectionEditTool;
class MeshSORenderer;

class FaceSelectionEditToolRenderer : public ToolRenderer
{
public:
    typedef xgm::MultiComponentMeshEdit::EditPreview PreviewEntry;

    /// A prototype (no tool).
    FaceSelectionEditToolRenderer();
    FaceSelectionEditToolRenderer(const std::shared_ptr<FaceSelectionEditTool>& pTool,
                                  const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~FaceSelectionEditToolRenderer() override;

    /// A renderer for an edit tool whose target has a mesh renderer;
    /// otherwise reported ("pTool", "pSORen", "pMeshSORen") and none.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// Starts the edit region when needed, then draws the target.
    void Render(Renderer* pRenderer) override;
    /// DrawPreview(pRenderer, false).
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// True from a 3D pass until the camera or the settings change.
    bool CanReuseLastFrame() override;

    /// Draws the cached preview, rebuilding the cache first when needed.
    void DrawPreview(Renderer* pRenderer, bool bPassFlag);

    bool IsRegionStarted() const { return m_bRegionStarted; }
    /// How many times the cache was filled (tests).
    int GetCacheBuildCount() const { return m_nCacheBuilds; }
    const std::vector<PreviewEntry>& GetPreview() const { return m_vPreview; }

protected:
    /// The target's mesh renderer, or null (reported) when there is none.
    static std::shared_ptr<MeshSORenderer> FindTargetMeshRenderer(const std::shared_ptr<FaceSelectionEditTool>& pTool,
                                                                  const std::shared_ptr<SceneRenderer>& pSceneRenderer);

private:
    void EndRegion();

    std::shared_ptr<FaceSelectionEditTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshRenderer;
    bool m_bRegionStarted = false;
    bool m_bDrawn = false;
    std::vector<PreviewEntry> m_vPreview;
    std::unique_ptr<xgm::MeshRenderCache> m_pCache;
    int m_nPreviewVersion = 0;
    int m_nRendererState = 0;
    int m_nCacheBuilds = 0;
    BufferROI m_Region;
    xgm::ScopedSignalConnection m_ActivationConnection;
    xgm::ScopedSignalConnection m_ChangedConnection;
};

}  // namespace fc
