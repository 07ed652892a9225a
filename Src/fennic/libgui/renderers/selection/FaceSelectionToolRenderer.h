#pragma once
// Draws the face selection tool: hands the target's mesh renderer the
// selection as its edit region (started at the first 3D pass, updated with
// the changed box after each selection change, ended when the tool leaves),
// draws the target with the symmetry plane shown while symmetry is on, the
// surface curve, the brush disc over the triangles under the brush with red
// points at the stamp centres (and a translucent ball for the sphere brush),
// and the screen lasso on top.
//
// The tool's UI follows the brush settings into and out of its
// symmetry-plane editing itself; while the plane is edited the overlay shows
// its grid. No pass changes the UI.
//
// Binding switches the tool to deferred updates: stamps, growth and floods
// are applied by the tool just before each frame. UI thread only.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "sg/BufferROI.h"
#include "libgui/renderers/ToolRenderer.h"

namespace xgm {
class SurfaceAreaSelection;
class Texture;
}  // namespace xgm

namespace fc {

class FaceSelectionTool;
class MeshSORenderer;

class FaceSelectionToolRenderer : public ToolRenderer
{
public:
    /// Side of the brush texture, in texels.
    static const int BrushTextureSize = 512;

    /// A prototype (no tool).
    FaceSelectionToolRenderer();
    FaceSelectionToolRenderer(const std::shared_ptr<FaceSelectionTool>& pTool,
                              const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~FaceSelectionToolRenderer() override;

    /// A renderer for a face selection tool whose target has a mesh renderer;
    /// otherwise reported ("pTool", "pSORen", "pMeshSORen") and none.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// False: the selection may change every frame.
    bool CanReuseLastFrame() override { return false; }

    /// The falloff disc: RGBA texels, alpha 70 inside the inscribed circle,
    /// 0 outside it and on the border.
    static std::vector<unsigned char> MakeBrushTexturePixels();

    bool IsRegionStarted() const { return m_bRegionStarted; }

private:
    bool IsEditingSymmetryPlane() const;
    void OnToolStateChanged(bool bActive);
    void OnSelectionChanged();
    void FillRegion(bool bUpdate);
    void EndRegion();
    void DrawBrush(Renderer* pRenderer);

    std::shared_ptr<FaceSelectionTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshRenderer;
    bool m_bRegionStarted = false;
    bool m_bSelectionChanged = false;
    std::unique_ptr<xgm::Texture> m_pBrushTexture;
    bool m_bTextureFilled = false;
    BufferROI m_Region;
    xgm::ScopedSignalConnection m_ActivationConnection;
    xgm::ScopedSignalConnection m_SelectionConnection;
};

}  // namespace fc
