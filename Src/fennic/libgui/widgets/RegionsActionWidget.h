#pragma once
// Marks the regions of interest that an analysis found on a surface with
// balls floating outside the mesh, each joined to its region by a line in the
// region's colour, and reports the region whose ball is clicked through
// m_signalRegionSelected: every click kind (plain left, right, or left with
// Shift or Ctrl) reports, once, on the release over the ball that was
// pressed; anything else does nothing.
//
// The layout and drawing are the inspector widget's (MarkerBallLayout): balls
// on the sphere S around the surface's bounds, spread about r (ten pixels at
// the world origin) apart; then each ball moves n 2r towards S's centre for
// its region's layer n (negative layers move out). A pressed ball is white,
// its line keeps the region's colour.
//
// The layout is kept until the source signals a change; each overlay draw
// rebuilds the geometry, numbering the balls 1, 2, 3 ... in the source's
// order. A region that entered the list without a signal gets its start
// position, unspread, until the next layout. The bounds are taken once, by
// SetSource. UI thread only.

#include <map>
#include <memory>

#include "base/Signal.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class GSurface;
}

namespace fc {

class IRegionOfInterest;
class IRegionsSource;

class RegionsActionWidget : public Widget
{
public:
    typedef std::shared_ptr<IRegionOfInterest> RegionPtr;
    typedef std::owner_less<RegionPtr> RegionOrder;

    /// Where a region's ball stands.
    struct Placement
    {
        Wm4::Vector3f vLocation{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vUnused{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vBall{0.0f, 0.0f, 0.0f};
    };

    RegionsActionWidget();
    ~RegionsActionWidget() override;

    xgm::Signal<RegionPtr> m_signalRegionSelected;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    /// Either may be empty: without a surface the bounds stay as they were.
    virtual void SetSource(const std::shared_ptr<xgm::GSurface>& pSurface,
                           const std::shared_ptr<IRegionsSource>& pSource);
    /// Lays out when dirty and builds the geometry; nothing without a camera.
    virtual void UpdateGeometry();
    /// Spreads the placed balls over the sphere, then moves them by layer.
    virtual void LayoutMarkers(const Wm4::Vector3f& vCentre, float fRadius, float fBallRadius);

    /// The pick id of the ball under the screen point, 0 for none.
    int FindMarker(float x, float y) const;

    // ---- state for tests --------------------------------------------------------------
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    const std::map<int, RegionPtr>& GetMarkers() const { return m_markers; }
    const std::map<RegionPtr, Placement, RegionOrder>& GetPlacements() const { return m_placements; }
    bool IsLayoutDirty() const { return m_bLayoutDirty; }
    int GetPressedMarker() const { return m_nPressedMarker; }
    int GetPressAction() const { return m_nPressAction; }
    float GetPixelSize() const { return m_fPixelSize; }
    /// How many layouts ran.
    int GetLayoutCount() const { return m_nLayoutCount; }

private:
    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::shared_ptr<IRegionsSource> m_pSource;
    int m_nPressAction = 0;
    bool m_bLayoutDirty = true;
    Wm4::AxisAlignedBox3f m_bounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int m_nPressedMarker = 0;
    xgm::GeometrySet m_geometry;
    std::map<int, RegionPtr> m_markers;
    std::map<RegionPtr, Placement, RegionOrder> m_placements;
    float m_fPixelSize = 0.0f;
    xgm::SignalConnection m_SourceConnection;
    int m_nLayoutCount = 0;
};

}  // namespace fc
