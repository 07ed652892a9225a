#pragma once
// Draws the strength tool's target in its strength colours (computed at the
// first frame, behind the progress window), the weak sections' contours when
// "showSections" is on, and at the UI's probe the nearest weak section as a
// ball at its centre with a double arrow along its normal (hidden while the
// probe is dragged). While the tool is active the target's own vertex colours
// are kept and the scene shows vertex colours; when it ends both come back.
// UI thread.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/ToolRenderer.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

class MeshSORenderer;
class StrengthTool;
class StrengthToolUI;

class StrengthToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    StrengthToolRenderer();
    StrengthToolRenderer(const std::shared_ptr<StrengthTool>& pTool,
                         const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~StrengthToolRenderer() override;

    /// A renderer for a strength tool whose target has a mesh renderer; a
    /// failed precondition is reported ("pTool", "pSORen", "pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// Never: the probe and the colours change between frames.
    bool CanReuseLastFrame() override { return false; }

    /// Saves the target's colours and switches to vertex colours while the
    /// tool is active; restores both when it is not.
    void OnToolChanged();

    // What the last overlay showed, for checks.
    bool IsSectionFound() const { return m_bSectionFound; }
    const Wm4::Vector3f& GetLastProbePoint() const { return m_vLastProbePoint; }
    const xgm::GeometryBuffer& GetProbeBall() const { return m_ProbeBall; }
    const xgm::GeometryBuffer& GetSectionArrows() const { return m_SectionArrows; }
    bool AreArrowsShown() const { return m_bArrowsShown; }
    size_t GetLastSectionLoopCount() const { return m_nLastSectionLoops; }

private:
    std::shared_ptr<StrengthToolUI> FindUI() const;
    void BuildProbeGeometry(const Wm4::Vector3f& p);

    std::shared_ptr<StrengthTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    uint32_t m_nSavedColorMode = 0;
    Wm4::Vector3f m_vLastProbePoint{0.0f, 0.0f, 0.0f};
    bool m_bProbeBuilt = false;
    bool m_bSectionFound = false;
    xgm::GeometryBuffer m_ProbeBall;
    xgm::GeometryBuffer m_SectionArrows;
    bool m_bArrowsShown = false;
    bool m_bColorsApplied = false;
    bool m_bColorsSaved = false;
    std::vector<Wm4::Vector4f> m_vSavedVertexColors;
    size_t m_nLastSectionLoops = 0;
    xgm::SignalConnection m_Connection;
};

}  // namespace fc
