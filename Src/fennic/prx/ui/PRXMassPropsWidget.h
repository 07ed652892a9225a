#pragma once
// The print tool's stability display: the markers of MassPropsMarkers for the
// print tool's first selected object, built into a geometry set that the
// print tool renderer draws on top while the stability analysis is shown.
// The widget itself draws nothing and takes no input.
//
// The geometry is in the object's mesh coordinates (the centre of mass, the
// box, the contact hull and the surface hits); the renderer draws it under
// the pending placement, as it draws the object. It is built once, at its
// first BuildGeometry, and kept: a new analysis shows through a new widget.
// UI thread only.

#include <memory>

#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace prx {

class PRXTool;
class PRXToolUI;

class PRXMassPropsWidget : public fc::Widget
{
public:
    PRXMassPropsWidget();
    ~PRXMassPropsWidget() override;

    void Render(fc::Renderer* pRenderer) override;
    /// Never picked: the gizmo and the view keep every press.
    bool HitTest(float x, float y, float& fDistance) override;

    /// The UI's print tool; the box of its first selected object's mesh.
    void BindToTool(const std::shared_ptr<PRXToolUI>& pUI);
    /// Builds the geometry when it is not built yet; nothing without a tool or camera.
    void BuildGeometry();

    const xgm::GeometrySet& GetGeometry() const { return m_Geometry; }
    xgm::GeometrySet& GetGeometry() { return m_Geometry; }
    bool IsGeometryBuilt() const { return m_bGeometryBuilt; }
    /// The centre's stability at the build (MassPropsMarkers::Stability).
    int GetStability() const { return m_nStability; }

private:
    std::shared_ptr<PRXTool> m_pTool;
    Wm4::AxisAlignedBox3f m_Bounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    xgm::GeometrySet m_Geometry;
    bool m_bGeometryBuilt = false;
    int m_nStability = 0;
};

}  // namespace prx
