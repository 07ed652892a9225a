#pragma once
// The thickness tool's renderer. While the tool is active its object's
// vertices show their wall thickness t against the minimum m: the thick
// colour at or above m, blended towards the thin colour as t falls to 0
// (negative values by their magnitude; with m <= 0 everything is thick);
// the mismatch colour when the analysis does not fit the mesh (after a
// cancelled computation, or an edit since). Every thin region is outlined by
// its boundary loops in dark blue, 4 wide, in the overlay pass.
//
// Activation keeps the object's own vertex colours and switches the scene to
// vertex colours; deactivation writes the colours back (only for the vertex
// ids both then and now exist: new vertices keep theirs) and restores the
// colour mode read when the renderer was made. Colours go stale on every
// change of the tool and whenever a recomputation is pending at the start
// of a frame, and are rebuilt at the next frame. UI thread only.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/renderers/analysis/VertexColorBackup.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

class MeshSORenderer;
class ThicknessAnalysisTool;

class ThicknessAnalysisToolRenderer : public ToolRenderer
{
public:
    static const Wm4::Vector4f ThickColor;
    static const Wm4::Vector4f ThinColor;
    static const Wm4::Vector4f BorderColor;
    static constexpr float BorderWidth = 4.0f;
    /// How far the loops are drawn towards the eye, as a part of their distance.
    static constexpr float LoopLift = 0.01f;

    /// The registered prototype: no tool.
    ThicknessAnalysisToolRenderer();
    ThicknessAnalysisToolRenderer(const std::shared_ptr<ThicknessAnalysisTool>& pTool,
                                  const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~ThicknessAnalysisToolRenderer() override;

    /// A renderer for a thickness tool whose object has a mesh renderer
    /// (reported: "pTool", "pSORen", "pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer*) override {}
    void OnCameraChanged() override { m_bNeedsRedraw = false; }
    void OnSettingsChanged() override { m_bNeedsRedraw = false; }
    bool NeedsRedraw() const { return m_bNeedsRedraw; }

    /// The colour of thickness t against the minimum m.
    static Wm4::Vector4f ThicknessColor(float t, float m);
    /// Recolours the object when its colours are stale.
    void UpdateThicknessColors(const Wm4::Vector4f& cMismatch);

    void OnToolActivationChanged();
    void OnToolChanged() { m_bColorsValid = false; }

    // ---- state for checks -----------------------------------------------------------
    bool AreColorsValid() const { return m_bColorsValid; }
    uint32_t GetSavedColorMode() const { return m_nSavedColorMode; }
    int GetRecolorCount() const { return m_nRecolors; }
    /// Line loops drawn by the last overlay pass.
    size_t GetLastLoopCount() const { return m_nLastLoops; }

private:
    std::shared_ptr<ThicknessAnalysisTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    bool m_bColorsValid = false;
    uint32_t m_nSavedColorMode = 0;
    VertexColorBackup m_SavedColors;
    bool m_bNeedsRedraw = false;
    int m_nRecolors = 0;
    size_t m_nLastLoops = 0;
    std::vector<xgm::SignalConnection> m_vConnections;
};

}  // namespace fc
