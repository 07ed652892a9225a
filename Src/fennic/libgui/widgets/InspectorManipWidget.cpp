/*
 * Turns the tool's list of mesh defects into pickable balls with lines, and a press and release on
 * one ball into a repair call or a selection signal. The overlay pass runs UpdateGeometry, which
 * numbers the defects, places new balls and fills m_geometry; hit tests and mouse handlers then
 * pick in that same geometry, so they answer for what was last built. The pick id leads back to
 * the defect through m_markers, while placements are keyed by the defect itself and so outlast a
 * renumbering. The tracker's signal merely sets the dirty flag, and the layout waits for the next
 * overlay draw.
 */
#include "libgui/widgets/InspectorManipWidget.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <vector>

#include "EditTools/InspectorTool.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/toolui/analysis/InspectorToolUI.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "Operators/MeshDefectTracker.h"
#include "core/InputEvent.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kMagenta(1.0f, 0.0f, 1.0f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kDarkGrey(0.2f, 0.2f, 0.2f, 1.0f);

Color ColourOfType(int nType)
{
    switch (nType) {
    case xgm::MeshDefect::OpenBoundary: return kBlue;
    case xgm::MeshDefect::NonManifold: return kRed;
    case xgm::MeshDefect::SmallComponent: return kMagenta;
    default: return kWhite;
    }
}

// Non-manifold spots sit 2r outside the sphere, small components 2r inside.
Vector3f OffsetByType(int nType, const Vector3f& vBall, const Vector3f& vCentre, float r)
{
    // The direction points inwards, so subtracting it moves a ball out: with r = 0.5, a ball 10
    // from the centre ends at 11 as a non-manifold spot and at 9 as a small component. At the
    // centre itself the direction is zero and the ball stays put.
    const Vector3f d = MarkerBallLayout::TowardsCentre(vBall, vCentre);
    if (nType == xgm::MeshDefect::NonManifold) {
        return vBall - d * (2.0f * r);
    }
    if (nType == xgm::MeshDefect::SmallComponent) {
        return vBall + d * (2.0f * r);
    }
    return vBall;
}

}  // namespace

InspectorManipWidget::InspectorManipWidget() = default;

InspectorManipWidget::~InspectorManipWidget()
{
    Disconnect();
}

void InspectorManipWidget::Disconnect()
{
    m_TrackerConnection.Disconnect();
}

void InspectorManipWidget::SetToolUI(const std::shared_ptr<InspectorToolUI>& pToolUI)
{
    // Dropped before the tool changes, so the former tracker can no longer mark this widget dirty.
    Disconnect();
    m_pToolUI = pToolUI;
    m_pTool = pToolUI != nullptr ? pToolUI->GetTool() : nullptr;
    if (m_pTool == nullptr) {
        return;
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    // Without a mesh the bounds keep their previous value.
    if (pTarget != nullptr && pTarget->GetSurface() != nullptr && pTarget->GetSurface()->GetMesh() != nullptr) {
        m_bounds = pTarget->GetSurface()->GetMesh()->GetBounds();
    }
    const std::shared_ptr<xgm::MeshDefectTracker> pTracker = m_pTool->GetDefectAnalysis();
    if (pTracker != nullptr) {
        // The tracker may signal from the worker of a repair-all: the mark is
        // then handed to the UI thread, for a widget that is still there. The
        // connection is dropped by the destructor, before the widget is gone.
        const std::weak_ptr<Widget> pSelf = weak_from_this();
        m_TrackerConnection = pTracker->m_sigDefectsChanged.Connect([this, pSelf]() {
            QCoreApplication* pApp = QCoreApplication::instance();
            // With no application object there is no event loop to post to, so the flag is set
            // directly, as it is on the UI thread.
            if (pApp == nullptr || QThread::currentThread() == pApp->thread()) {
                m_bLayoutDirty = true;
                return;
            }
            // The queued call holds a weak reference and locks it only on the UI thread. Locking
            // here instead could make the worker drop the last reference and run the destructor
            // there.
            QMetaObject::invokeMethod(
                pApp,
                [pSelf]() {
                    if (const std::shared_ptr<Widget> pWidget = pSelf.lock()) {
                        static_cast<InspectorManipWidget&>(*pWidget).m_bLayoutDirty = true;
                    }
                },
                Qt::QueuedConnection);
        });
    }
}

// ---- input -------------------------------------------------------------------------

InteractionResult InspectorManipWidget::OnMouseDown(const MouseEvent& event)
{
    // Tested first, so a right press selects even while the left button is down.
    if (event.bRight || (event.bLeft && (event.bShift || event.bCtrl))) {
        m_nPressedMarker = FindMarker(event.vPosition[0], event.vPosition[1]);
        m_nPressAction = Select;
    } else if (event.bLeft) {
        m_nPressedMarker = FindMarker(event.vPosition[0], event.vPosition[1]);
        m_nPressAction = Repair;
    }
    // Ids start at 1, so 0 means the press missed and the mouse is not captured.
    return m_nPressedMarker != 0 ? CaptureSelf() : InteractionResult(InteractionResult::NotHandled);
}

InteractionResult InspectorManipWidget::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult InspectorManipWidget::OnMouseUp(const MouseEvent& event)
{
    const int a = FindMarker(event.vPosition[0], event.vPosition[1]);
    // The test for 0 matters: a release on empty space after a missed press would otherwise
    // compare equal.
    if (a != 0 && a == m_nPressedMarker) {
        const auto found = m_markers.find(a);
        if (found != m_markers.end()) {
            // A copy, so the defect stays alive during the repair or the signal even if m_markers
            // is refilled meanwhile.
            const DefectPtr pDefect = found->second;
            if (m_nPressAction == Repair) {
                if (m_pTool != nullptr && !m_pTool->RepairDefect(pDefect)) {
                    m_repairFailed.insert(pDefect);
                }
            } else {
                m_signalDefectSelected.Emit(pDefect);
            }
        }
    }
    m_nPressedMarker = 0;
    return InteractionResult(InteractionResult::Handled);
}

// ---- drawing and picking ---------------------------------------------------------------

void InspectorManipWidget::Render(Renderer*) {}

void InspectorManipWidget::RenderOverlay(Renderer*)
{
    UpdateGeometry();
    MarkerBallLayout::Draw(m_geometry);
}

bool InspectorManipWidget::HitTest(float x, float y, float& fDistance)
{
    int nID = 0;
    return MarkerBallLayout::Pick(m_geometry, GetCamera(), x, y, nID, fDistance);
}

int InspectorManipWidget::FindMarker(float x, float y) const
{
    int nID = 0;
    float fDistance = 0.0f;
    return MarkerBallLayout::Pick(m_geometry, GetCamera(), x, y, nID, fDistance) ? nID : 0;
}

void InspectorManipWidget::UpdateGeometry()
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return;
    }
    if (m_pTool != nullptr && m_pTool->IsRepairRunning()) {
        // The tracker's list is being rebuilt elsewhere: keep the last geometry.
        return;
    }
    // Kept balls are already spread and offset. Clearing them sends every defect through its start
    // position again, so offsets do not add up from layout to layout; it also releases defects
    // that have left the list.
    if (m_bLayoutDirty) {
        m_repairFailed.clear();
        m_placements.clear();
    }
    // The sphere passes through the corners of the bounds: a box from (0,0,0) to (2,4,4) has
    // diagonal 6, giving centre (1,2,2) and R = 3.
    const Vector3f vCentre = (Vector3f(m_bounds.Min) + Vector3f(m_bounds.Max)) * 0.5f;
    const float R = (Vector3f(m_bounds.Max) - Vector3f(m_bounds.Min)).Length() * 0.5f;
    m_fPixelSize = MarkerBallLayout::PixelSizeAtOrigin(pCamera);
    // Recomputed on each build, so balls keep their screen size under zoom, while their centres
    // stay where the last layout put them. A pixel size of 0.05 gives r = 0.5.
    const float r = 10.0f * m_fPixelSize;
    m_geometry.Clear(true);
    m_geometry.m_fLineWidth = 2.0f;

    m_markers.clear();
    if (m_pTool != nullptr && m_pTool->GetDefectAnalysis() != nullptr) {
        int nCounter = 1;
        for (const DefectPtr& pDefect : m_pTool->GetDefectAnalysis()->GetDefects()) {
            if (pDefect == nullptr) {
                continue;
            }
            m_markers[nCounter++] = pDefect;
            if (m_bLayoutDirty || m_placements.count(pDefect) == 0) {
                Placement placement;
                pDefect->GetLocation(placement.vLocation, &placement.vSecond);
                placement.vBall = MarkerBallLayout::StartPosition(vCentre, R, placement.vLocation);
                // In a dirty pass LayoutMarkers applies the offset after spreading; applying it
                // here as well would move the ball twice.
                if (!m_bLayoutDirty) {
                    // Entered without a change signal: unspread until the next layout.
                    placement.vBall = OffsetByType(pDefect->GetType(), placement.vBall, vCentre, r);
                }
                m_placements[pDefect] = placement;
            }
        }
    }
    // Runs after the loop because spreading needs the start positions of all balls together.
    if (m_bLayoutDirty) {
        LayoutMarkers(vCentre, R, r);
    }

    for (const auto& marker : m_markers) {
        const DefectPtr& pDefect = marker.second;
        // The loop above gave each listed defect a placement, so this lookup never inserts an
        // empty one.
        const Placement& P = m_placements[pDefect];
        Color colour = ColourOfType(pDefect->GetType());
        if (marker.first == m_nPressedMarker) {
            colour = kWhite;
        }
        // Comes after the pressed test, so a failed repair stays dark grey even while its ball is
        // pressed.
        if (m_repairFailed.count(pDefect) != 0) {
            colour = kDarkGrey;
        }
        // Set anew for every marker, since AppendBall leaves the id at 0 and the line would lose
        // its link to the defect.
        m_geometry.m_nPickID = marker.first;
        m_geometry.AppendLine(P.vLocation, P.vBall, colour);
        MarkerBallLayout::AppendBall(m_geometry, P.vBall, r, colour, marker.first);
    }
    // Cleared last because the steps above still read it. The early returns skip this line, so a
    // change signalled during a repair-all is laid out once the repair has ended.
    m_bLayoutDirty = false;
}

void InspectorManipWidget::LayoutMarkers(const Vector3f& vCentre, float fRadius, float fBallRadius)
{
    ++m_nLayoutCount;
    std::vector<Vector3f> vBalls;
    vBalls.reserve(m_placements.size());
    // Balls are copied out and written back by position, which works because both loops walk the
    // same unchanged map. Its order comes from pointer ownership, not from the tracker's list.
    for (const auto& placement : m_placements) {
        vBalls.push_back(placement.second.vBall);
    }
    MarkerBallLayout::Spread(vBalls, vCentre, fRadius, fBallRadius);
    size_t i = 0;
    for (auto& placement : m_placements) {
        // The offset must follow Spread, which puts the balls it moves back at radius R and would
        // undo it.
        placement.second.vBall = OffsetByType(placement.first->GetType(), vBalls[i++], vCentre, fBallRadius);
    }
}

}  // namespace fc
