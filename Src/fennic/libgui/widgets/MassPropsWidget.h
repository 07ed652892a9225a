#pragma once
// The stability tool's display: the analysed object's centre of mass as a
// ball coloured by how stably the object stands (red when its projection on
// the floor lies outside the support polygon, yellow inside but near its
// border, green well inside), a plumb line from it down to the floor level
// with a cross there, crosses where horizontal rays from it along +X, -X, +Z
// and -Z meet the object's walls, the support polygon's border in red and a
// faint rectangle at the contact height.
//
// Everything is drawn in the scene coordinates of the object's mesh: the
// tool gives the centre of mass in world coordinates, so it is mapped through
// the scene transform before it is drawn, projected or cast from; the floor
// frame, the support polygon and the bounds are scene coordinates already.
// A centre that is not a number (an object without volume) gets no ball,
// plumb line or rays and counts as outside.
//
// It takes no input: presses and releases pass on to other handlers and it is
// never picked. The drawing is built at the first on-top draw and kept until
// the tool's change signal invalidates it, so its ten-pixel sizes follow the
// zoom of the last build. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class StabilityTool;
class StabilityToolUI;

class MassPropsWidget : public Widget
{
public:
    /// How the centre of mass stands over the support polygon (MassPropsMarkers::Stability).
    enum Stability
    {
        Outside = 0,
        NearEdge = 1,
        Inside = 2
    };

    MassPropsWidget();
    ~MassPropsWidget() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// Never picked.
    bool HitTest(float x, float y, float& fDistance) override;

    virtual void SetToolUI(const std::shared_ptr<StabilityToolUI>& pToolUI);
    /// Rebuilds the drawing when it is not current; nothing without a camera.
    virtual void UpdateGeometry();
    void Invalidate() { m_bGeometryValid = false; }

    // ---- state for tests --------------------------------------------------------------
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    bool IsGeometryValid() const { return m_bGeometryValid; }
    float GetPixelSize() const { return m_fPixelSize; }
    /// The centre of mass in scene coordinates and its stability, as of the last build.
    const Wm4::Vector3f& GetCentre() const { return m_vCentre; }
    int GetStability() const { return m_nStability; }
    /// How many builds ran.
    int GetBuildCount() const { return m_nBuildCount; }

private:
    std::shared_ptr<StabilityToolUI> m_pToolUI;
    std::shared_ptr<StabilityTool> m_pTool;
    Wm4::AxisAlignedBox3f m_bounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    xgm::GeometrySet m_geometry;
    float m_fPixelSize = 0.0f;
    bool m_bGeometryValid = false;
    xgm::SignalConnection m_ToolConnection;
    Wm4::Vector3f m_vCentre{0.0f, 0.0f, 0.0f};
    int m_nStability = Outside;
    int m_nBuildCount = 0;
};

}  // namespace fc
