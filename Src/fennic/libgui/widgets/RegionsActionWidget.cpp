/*
 * Gives each region that a source lists a numbered ball, and turns a press and release on the same
 * ball into a signal. The source's change signal only sets the dirty flag; the next RenderOverlay
 * call runs UpdateGeometry, which renumbers the regions, lays the balls out if the flag is set and
 * rebuilds the geometry. Mouse handlers and HitTest pick against that geometry, and a ball's
 * number is both its pick id and its key in m_markers, which leads from a hit back to the region.
 */
#include "libgui/widgets/RegionsActionWidget.h"

#include <list>
#include <vector>

#include "libgui/widgets/IRegionsSource.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

RegionsActionWidget::RegionsActionWidget() = default;

RegionsActionWidget::~RegionsActionWidget()
{
    m_SourceConnection.Disconnect();
}

void RegionsActionWidget::SetSource(const std::shared_ptr<xgm::GSurface>& pSurface,
                                    const std::shared_ptr<IRegionsSource>& pSource)
{
    m_SourceConnection.Disconnect();
    m_pSurface = pSurface;
    m_pSource = pSource;
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        m_bounds = m_pSurface->GetMesh()->GetBounds();
    }
    if (m_pSource != nullptr) {
        // The connection is dropped by the destructor, before the widget is gone.
        m_SourceConnection = m_pSource->m_signalRegionsChanged.Connect([this]() { m_bLayoutDirty = true; });
    }
}

// ---- input -------------------------------------------------------------------------

InteractionResult RegionsActionWidget::OnMouseDown(const MouseEvent& event)
{
    // An event with both bRight and bLeft set counts as action 1; one with neither leaves both
    // fields as they were.
    if (event.bRight || (event.bLeft && (event.bShift || event.bCtrl))) {
        m_nPressedMarker = FindMarker(event.vPosition[0], event.vPosition[1]);
        m_nPressAction = 1;
    } else if (event.bLeft) {
        m_nPressedMarker = FindMarker(event.vPosition[0], event.vPosition[1]);
        m_nPressAction = 0;
    }
    return m_nPressedMarker != 0 ? CaptureSelf() : InteractionResult(InteractionResult::NotHandled);
}

InteractionResult RegionsActionWidget::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult RegionsActionWidget::OnMouseUp(const MouseEvent& event)
{
    const int a = FindMarker(event.vPosition[0], event.vPosition[1]);
    // The test against 0 is needed because a press and a release that both miss every ball would
    // otherwise match.
    if (a != 0 && a == m_nPressedMarker) {
        const auto found = m_markers.find(a);
        if (found != m_markers.end()) {
            m_signalRegionSelected.Emit(found->second);
        }
    }
    // Cleared whether or not a region was reported, so the next build draws the ball in its
    // region's colour again.
    m_nPressedMarker = 0;
    return InteractionResult(InteractionResult::Handled);
}

// ---- drawing and picking ---------------------------------------------------------------

void RegionsActionWidget::Render(Renderer*) {}

void RegionsActionWidget::RenderOverlay(Renderer*)
{
    UpdateGeometry();
    MarkerBallLayout::Draw(m_geometry);
}

bool RegionsActionWidget::HitTest(float x, float y, float& fDistance)
{
    int nID = 0;
    return MarkerBallLayout::Pick(m_geometry, GetCamera(), x, y, nID, fDistance);
}

int RegionsActionWidget::FindMarker(float x, float y) const
{
    int nID = 0;
    float fDistance = 0.0f;
    return MarkerBallLayout::Pick(m_geometry, GetCamera(), x, y, nID, fDistance) ? nID : 0;
}

void RegionsActionWidget::UpdateGeometry()
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return;
    }
    if (m_bLayoutDirty) {
        // This also drops regions that are no longer listed. Until then their placements stay in
        // the map but are not drawn, since drawing goes by m_markers.
        m_placements.clear();
    }
    const Vector3f vCentre = (Vector3f(m_bounds.Min) + Vector3f(m_bounds.Max)) * 0.5f;
    // Half the box's diagonal, so the sphere encloses the box and passes through its corners: a 6
    // by 8 by 0 box gives R = 5.
    const float R = (Vector3f(m_bounds.Max) - Vector3f(m_bounds.Min)).Length() * 0.5f;
    m_fPixelSize = MarkerBallLayout::PixelSizeAtOrigin(pCamera);
    const float r = 10.0f * m_fPixelSize;
    m_geometry.Clear(true);
    m_geometry.m_fLineWidth = 2.0f;

    m_markers.clear();
    std::list<RegionPtr> lRegions;
    if (m_pSource != nullptr) {
        m_pSource->GetRegions(lRegions);
    }
    int nCounter = 1;
    for (const RegionPtr& pRegion : lRegions) {
        if (pRegion == nullptr) {
            continue;
        }
        // Null entries use up no number. A region listed twice gets two numbers but shares one
        // placement.
        m_markers[nCounter++] = pRegion;
        if (m_bLayoutDirty || m_placements.count(pRegion) == 0) {
            Placement placement;
            placement.vLocation = m_pSource->GetRegionLocation(pRegion);
            placement.vBall = MarkerBallLayout::StartPosition(vCentre, R, placement.vLocation);
            // In a dirty pass the layer shift is left to LayoutMarkers: it has to follow Spread,
            // which puts the balls it pushes back on the sphere.
            if (!m_bLayoutDirty) {
                // Entered without a change signal: unspread until the next layout.
                const int n = m_pSource->GetRegionLayer(pRegion);
                placement.vBall += MarkerBallLayout::TowardsCentre(placement.vBall, vCentre) *
                                   (static_cast<float>(n) * 2.0f * r);
            }
            m_placements[pRegion] = placement;
        }
    }
    if (m_bLayoutDirty) {
        LayoutMarkers(vCentre, R, r);
    }

    for (const auto& marker : m_markers) {
        // The loop above gave every marker a placement, so this lookup adds no entry.
        const Placement& P = m_placements[marker.second];
        const Color colour = m_pSource->GetRegionColour(marker.second);
        // AppendBall leaves the pick id at 0, so it is set again for each marker's line.
        m_geometry.m_nPickID = marker.first;
        m_geometry.AppendLine(P.vLocation, P.vBall, colour);
        MarkerBallLayout::AppendBall(m_geometry, P.vBall, r, marker.first == m_nPressedMarker ? kWhite : colour,
                                     marker.first);
    }
    // Cleared last, because the placement loop and the layout test above still read it.
    m_bLayoutDirty = false;
}

void RegionsActionWidget::LayoutMarkers(const Vector3f& vCentre, float fRadius, float fBallRadius)
{
    ++m_nLayoutCount;
    std::vector<Vector3f> vBalls;
    vBalls.reserve(m_placements.size());
    // The balls go in the map's owner_less order, not the source's. Spread moves them one after
    // another, so this order can affect where they end up.
    for (const auto& placement : m_placements) {
        vBalls.push_back(placement.second.vBall);
    }
    MarkerBallLayout::Spread(vBalls, vCentre, fRadius, fBallRadius);
    size_t i = 0;
    // The map has not changed since the first loop, so the index i pairs each ball with its own
    // region.
    for (auto& placement : m_placements) {
        const Vector3f vBall = vBalls[i++];
        const int n = m_pSource != nullptr ? m_pSource->GetRegionLayer(placement.first) : 0;
        // With a sphere radius of 5 and a ball radius of 0.1, layer 2 moves a ball 0.4 inwards to
        // 4.6 from the centre, layer -1 moves it out to 5.2, and layer 0 leaves it where it is.
        placement.second.vBall =
            vBall + MarkerBallLayout::TowardsCentre(vBall, vCentre) * (static_cast<float>(n) * 2.0f * fBallRadius);
    }
}

}  // namespace fc
