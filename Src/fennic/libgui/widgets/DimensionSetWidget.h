#pragma once
// Draws and picks the units tool's dimensions.
//
// Every overlay pass rebuilds two geometry sets from the markup: the handle
// set (drawn with depth testing, and the only one picked) holds a sphere and
// three dark rings at each end point, 7 pixels in radius at the depth of the
// scene origin (10.5 for the active dimension, whose handles are also
// translucent); the overlay set (drawn on top) holds each dimension's line,
// orange for the active one, and small blue balls at the active ends. Green
// marks dimensions with a target, red those without.
//
// Handle pick names encode the dimension and the end: 1000000 (k + 1) + id
// for end point k (0 for pointA, 1 for pointB). HitTest keeps the name of
// the handle hit; FindDimensionByPickName decodes it. Hits use the geometry
// of the last frame drawn. The widget takes no input itself. UI thread only.

#include <cstdint>
#include <memory>

#include "base/Signal.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"

namespace fc {

class Dimension;
class DimensionMarkup;

class DimensionSetWidget : public Widget
{
public:
    /// The pick name of no handle.
    static constexpr int32_t NoPickName = 0;
    /// Handle spheres' radius in pixels at the scene origin's depth.
    static constexpr float HandleRadiusPixels = 7.0f;

    DimensionSetWidget();
    ~DimensionSetWidget() override;

    void SetMarkup(const std::shared_ptr<DimensionMarkup>& pMarkup);
    std::shared_ptr<DimensionMarkup> GetMarkup() const { return m_pMarkup; }

    /// Nothing: the dimensions are drawn in the overlay pass.
    void Render(Renderer* pRenderer) override;
    /// BuildGeometry, then the handle set with depth testing and the overlay set without.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Whether a handle lies under the screen point; keeps its pick name.
    bool HitTest(float x, float y, float& fDistance) override;

    /// Rebuilds both sets from the markup with the widget's camera.
    void BuildGeometry();
    /// The dimension of the last hit's pick name and its end point (0 or 1);
    /// empty when the name is no handle's or no dimension has the id.
    std::shared_ptr<Dimension> FindDimensionByPickName(int& nEndPoint) const;

    /// The pick name of end point k (0 or 1) of the dimension with the id.
    static int32_t MakeHandlePickName(int32_t nID, int nEndPoint);
    /// The id and end point a handle pick name encodes; false for a name
    /// that is no handle's.
    static bool DecodeHandlePickName(int32_t nName, int32_t& nID, int& nEndPoint);

    const xgm::GeometrySet& GetHandleSet() const { return m_HandleSet; }
    const xgm::GeometrySet& GetOverlaySet() const { return m_OverlaySet; }
    int32_t GetLastHitPickName() const { return m_nLastHitPickName; }
    void SetLastHitPickName(int32_t nName) { m_nLastHitPickName = nName; }

private:
    std::shared_ptr<DimensionMarkup> m_pMarkup;
    xgm::GeometrySet m_HandleSet;
    xgm::GeometrySet m_OverlaySet;
    int32_t m_nLastHitPickName = NoPickName;
    xgm::ScopedSignalConnection m_MarkupConnection;
};

}  // namespace fc
