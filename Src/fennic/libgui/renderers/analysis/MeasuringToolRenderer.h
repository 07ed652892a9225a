#pragma once
// Draws, while the measuring tool fits a cylinder, the points collected on
// the surface as red dots and, once the fit holds, the fitted cylinder's side
// in translucent blue (32 segments), both on top of the scene. In the other
// modes it draws nothing: the dimension widget shows the measurement. UI thread.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MeasuringTool;

class MeasuringToolRenderer : public ToolRenderer
{
public:
    static constexpr int CylinderSegments = 32;

    /// The registered prototype: no tool.
    MeasuringToolRenderer();
    explicit MeasuringToolRenderer(const std::shared_ptr<MeasuringTool>& pTool);
    ~MeasuringToolRenderer() override;

    /// A renderer for a measuring tool; another tool is reported ("pTool").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;

    /// The side of a cylinder as a quad strip: nSegments + 1 pairs of points
    /// round the axis at the two ends (centre -/+ axis * fHalfHeight).
    static std::vector<Wm4::Vector3f> CylinderSideStrip(const Wm4::Vector3d& vCenter, const Wm4::Vector3d& vAxis,
                                                        double fRadius, double fHalfHeight, int nSegments);

    // What the last on-top pass drew, for checks.
    size_t GetLastPointCount() const { return m_nLastPoints; }
    const std::vector<Wm4::Vector3f>& GetLastCylinderStrip() const { return m_vLastStrip; }

private:
    std::shared_ptr<MeasuringTool> m_pTool;
    size_t m_nLastPoints = 0;
    std::vector<Wm4::Vector3f> m_vLastStrip;
};

}  // namespace fc
