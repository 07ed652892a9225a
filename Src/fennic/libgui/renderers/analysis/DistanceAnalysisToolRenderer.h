#pragma once
// What the deviation and clearance renderers share. While the tool is
// active the first object's vertices show a three-colour ramp of their
// distance to the second object (the twin's ramp), the second object is
// drawn once more under the x-ray shader, and every region the analysis
// found is outlined by its border loops (one display list per result).
//
// Activation keeps the first object's own vertex colours and switches the
// scene to vertex colours; deactivation writes the colours back (only for
// the vertex ids both then and now exist: new vertices keep theirs) and
// restores the colour mode read when the renderer was made. The second
// object's colours are never touched. Colours go stale on a committed edit,
// on every live change for meshes under 200000 triangles, and whenever a
// recomputation is pending at the start of a frame. UI thread only.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/renderers/analysis/VertexColorBackup.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

class DistanceAnalysisTool;
class MeshSORenderer;
class SimpleRenderCache;

class DistanceAnalysisToolRenderer : public ToolRenderer
{
public:
    /// Meshes with this many live triangles or more are recoloured only when an edit ends.
    static constexpr unsigned LiveRecolorLimit = 200000;
    static const Wm4::Vector4f BaseColor;
    static const Wm4::Vector4f OrangeColor;
    static const Wm4::Vector4f RedColor;
    static const Wm4::Vector4f RegionLoopColor;

    /// vMeshRenderers: those of the first and the second object.
    DistanceAnalysisToolRenderer(const std::shared_ptr<DistanceAnalysisTool>& pTool,
                                 const std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers);
    ~DistanceAnalysisToolRenderer() override;

    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override { m_bNeedsRedraw = false; }
    void OnSettingsChanged() override { m_bNeedsRedraw = false; }
    bool NeedsRedraw() const { return m_bNeedsRedraw; }

    /// The twin's ramp: the colour of distance d against threshold c.
    virtual Wm4::Vector4f RampColor(float d, float c) const = 0;
    /// Recolours the first object when its colours are stale; vertices
    /// without a distance record get cNoData.
    void UpdateColors(const Wm4::Vector4f& cNoData);

    void OnToolActivationChanged();
    void OnParameterChanged();
    void OnParameterEditEnded() { m_bColorsValid = false; }
    void OnResultsChanged() { m_bRegionCacheValid = false; }

    // ---- state for checks -----------------------------------------------------------
    bool AreColorsValid() const { return m_bColorsValid; }
    bool IsLiveRecolor() const { return m_bLiveRecolor; }
    bool IsRegionCacheValid() const { return m_bRegionCacheValid; }
    uint32_t GetSavedColorMode() const { return m_nSavedColorMode; }
    /// How many times the colours and the region loops were rebuilt.
    int GetRecolorCount() const { return m_nRecolors; }
    int GetRegionRecordCount() const { return m_nRegionRecords; }

protected:
    /// The mesh renderers of the tool's two objects, first object first;
    /// false, reported ("pSORen1 && pSORen2"), when either has none.
    static bool FindMeshRenderers(const std::shared_ptr<DistanceAnalysisTool>& pTool,
                                  const std::shared_ptr<SceneRenderer>& pSceneRenderer,
                                  std::vector<std::shared_ptr<MeshSORenderer>>& vMeshRenderers);

private:
    std::shared_ptr<DistanceAnalysisTool> m_pTool;
    std::vector<std::shared_ptr<MeshSORenderer>> m_vMeshRenderers;
    bool m_bColorsValid = false;
    bool m_bLiveRecolor = false;
    uint32_t m_nSavedColorMode = 0;
    VertexColorBackup m_SavedColors;
    std::shared_ptr<SimpleRenderCache> m_pRegionCache;
    bool m_bRegionCacheValid = false;
    bool m_bNeedsRedraw = false;
    int m_nRecolors = 0;
    int m_nRegionRecords = 0;
    std::vector<xgm::SignalConnection> m_vConnections;
};

}  // namespace fc
