#pragma once
// Marks every defect that the inspector tool's tracker found on the target
// mesh (open boundaries, non-manifold spots, small components) with a ball
// floating outside the mesh, joined to the defect by a line, and acts on a
// click on a ball: a plain left click asks the tool to repair that defect; a
// right click, or a left click with Shift or Ctrl, emits
// m_signalDefectSelected with it. The press must land on a ball and the
// release on the same ball; anything else does nothing.
//
// Balls lie on the sphere S around the target's bounds (radius R, half their
// diagonal), spread about r apart (ten pixels at the world origin, see
// MarkerBallLayout); then a non-manifold spot's ball moves out to R + 2r, a
// small component's in to R - 2r. Colours: blue for a boundary, red for a
// non-manifold spot, magenta for a small component, white while pressed,
// dark grey after a failed repair (until the next layout).
//
// The layout is kept until the tracker signals a change; every overlay draw
// only rebuilds the geometry from the kept placements, numbering the balls
// 1, 2, 3 ... in the tracker's order. A defect that entered the list without
// a signal gets its start position, unspread, until the next layout. The
// bounds are taken once, by SetToolUI. UI thread only; the tracker's change
// signal may come from another thread and is handed over to the UI thread.
// While the tool repairs all defects the geometry is kept as it was.

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "base/Signal.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class MeshDefect;
}

namespace fc {

class InspectorTool;
class InspectorToolUI;

class InspectorManipWidget : public Widget
{
public:
    typedef std::shared_ptr<xgm::MeshDefect> DefectPtr;
    typedef std::owner_less<DefectPtr> DefectOrder;

    /// Where a defect's ball stands.
    struct Placement
    {
        Wm4::Vector3f vLocation{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vSecond{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vBall{0.0f, 0.0f, 0.0f};
    };

    enum PressAction
    {
        Repair = 0,
        Select = 1
    };

    InspectorManipWidget();
    ~InspectorManipWidget() override;

    xgm::Signal<DefectPtr> m_signalDefectSelected;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    virtual void SetToolUI(const std::shared_ptr<InspectorToolUI>& pToolUI);
    /// Lays out when dirty and builds the geometry; nothing without a camera.
    virtual void UpdateGeometry();
    /// Spreads the placed balls over the sphere, then moves them by type.
    virtual void LayoutMarkers(const Wm4::Vector3f& vCentre, float fRadius, float fBallRadius);

    /// The pick id of the ball under the screen point, 0 for none.
    int FindMarker(float x, float y) const;

    // ---- state for tests --------------------------------------------------------------
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    const std::map<int, DefectPtr>& GetMarkers() const { return m_markers; }
    const std::map<DefectPtr, Placement, DefectOrder>& GetPlacements() const { return m_placements; }
    bool IsRepairFailed(const DefectPtr& pDefect) const { return m_repairFailed.count(pDefect) != 0; }
    bool IsLayoutDirty() const { return m_bLayoutDirty; }
    int GetPressedMarker() const { return m_nPressedMarker; }
    float GetPixelSize() const { return m_fPixelSize; }
    /// How many layouts ran.
    int GetLayoutCount() const { return m_nLayoutCount; }

private:
    void Disconnect();

    std::shared_ptr<InspectorToolUI> m_pToolUI;
    std::shared_ptr<InspectorTool> m_pTool;
    int m_nPressAction = Repair;
    bool m_bLayoutDirty = true;
    Wm4::AxisAlignedBox3f m_bounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int m_nPressedMarker = 0;
    xgm::GeometrySet m_geometry;
    std::map<int, DefectPtr> m_markers;
    std::map<DefectPtr, Placement, DefectOrder> m_placements;
    std::set<DefectPtr, DefectOrder> m_repairFailed;
    float m_fPixelSize = 0.0f;
    xgm::SignalConnection m_TrackerConnection;
    int m_nLayoutCount = 0;
};

}  // namespace fc
