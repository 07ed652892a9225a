/*
 * Lets the user drag the ends of a tube over the target's surface. The tool owns the points and
 * this UI mirrors them: PointAdded, PointRemoved and PointMoved create, drop and move one handle
 * widget per point ID. Mouse events go the other way: a press on a handle begins an interactive
 * update in the tool, drags send it new surface points, and the release ends it. m_nDragHandleID
 * ties the three together and holds InvalidID while nothing is dragged. BindToTool sets up the
 * connections and the handle set; Shutdown and the destructor end the connections.
 */
#include "libgui/toolui/CurveHandleToolUI.h"

#include <QString>

#include "Core/MeshToolsAssert.h"
#include "EditTools/CurveHandleTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/IHandleWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/view/InputEvent.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Ray3.h"

/// The handle of one tube end; it draws nothing itself (the set draws it).
class CurveHandleEndpointWidget : public xgm::IPointHandleWidget
{
public:
    // A frame together with the ID of the surface triangle it sits on; the two have to be changed
    // together to stay consistent.
    typedef fc::CurveHandleToolUI::SurfaceFrame SurfaceFrame;

    CurveHandleEndpointWidget(fc::Tool* pOwner, uint32_t nID) : m_pOwner(pOwner), m_nID(nID) {}

    xgm::Frame3f GetFrame() override { return m_CurrentFrame.frame; }
    void OnBeginTranslate() override { m_DragStartFrame = m_CurrentFrame; }
    void OnTranslate(const Wm4::Vector3f& p, bool bRelative) override
    {
        // With the origin at (1, 0, 0) and p = (0, 2, 0), a relative move gives (1, 2, 0) and an
        // absolute one (0, 2, 0). Axes and triangle ID are left as they were.
        m_CurrentFrame.frame.GetOrigin() = bRelative ? m_CurrentFrame.frame.GetOrigin() + p : p;
        m_DragLastFrame = m_CurrentFrame;
    }
    // An endpoint cannot be turned.
    void OnRotate(const Wm4::Matrix3f&, bool) override { fcASSERT(false); }
    // Handle sets use signed IDs and the tool unsigned ones; lookups here cast the same way, and
    // OnMouseDown casts back.
    int32_t GetID() override { return static_cast<int32_t>(m_nID); }
    void OnRemoved() override {}
    Wm4::Vector3f GetPosition() override { return m_CurrentFrame.frame.GetOrigin(); }

    /// Onto the nearest point of the handle's surface, Z along that
    /// triangle's normal; nothing without a surface.
    void SetPosition(const Wm4::Vector3f& p)
    {
        if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
            return;
        }
        Wm4::Vector3f vNearest;
        unsigned tID = xgm::IMesh::InvalidID;
        if (!m_pSurface->GetOctree().FindNearestPoint(p, vNearest, tID)) {
            return;
        }
        xgm::Frame3f frame(vNearest);
        frame.AlignZAxis(m_pSurface->GetMesh()->GetTriNormal(tID));
        m_CurrentFrame.frame = frame;
        m_CurrentFrame.tID = tID;
    }
    void SetSurfaceFrame(const SurfaceFrame& frame) { m_CurrentFrame = frame; }
    void GetDragFrames(SurfaceFrame& start, SurfaceFrame& last) const
    {
        start = m_DragStartFrame;
        last = m_DragLastFrame;
    }
    fc::Tool* GetOwner() const { return m_pOwner; }

private:
    // Not owned and not dereferenced in this class; GetOwner just hands it out.
    fc::Tool* m_pOwner;
    // The UI leaves it empty.
    std::shared_ptr<xgm::GSurface> m_pSurface;
    uint32_t m_nID;
    // The place the handle shows now; the two frames below record where a translation began and
    // where it last went.
    SurfaceFrame m_CurrentFrame;
    SurfaceFrame m_DragStartFrame;
    SurfaceFrame m_DragLastFrame;
};

namespace {

fc::InteractionResult Answer(bool bHandled)
{
    return fc::InteractionResult(bHandled ? fc::InteractionResult::Handled : fc::InteractionResult::NotHandled);
}

}  // namespace

namespace fc {

CurveHandleToolUI::CurveHandleToolUI() : m_nDragHandleID(xgm::IMesh::InvalidID) {}

// The slots capture a bare this and use the handle set, so the connections are ended before the
// set is released.
CurveHandleToolUI::~CurveHandleToolUI()
{
    DisconnectSignals();
    m_pHandleSet.reset();
    m_pTool.reset();
}

// The clone is a fresh, unbound UI: no tool, handles or drag state are carried over.
std::shared_ptr<ToolUI> CurveHandleToolUI::Clone() { return std::make_shared<CurveHandleToolUI>(); }

// The slots may run before the handle set exists further down, which is why each of them checks it
// for null. Handles are made in OnPointAdded alone, so a point gets one when its signal arrives
// after the set is in place.
void CurveHandleToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<CurveHandleTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    if (const auto pAddOn = std::dynamic_pointer_cast<SurfacePointToolAddOn>(pTool)) {
        m_AddedConnection = pAddOn->PointAdded.Connect(
            [this](std::shared_ptr<Tool> p, uint32_t nID) { OnPointAdded(p, nID); });
        m_RemovedConnection = pAddOn->PointRemoved.Connect(
            [this](std::shared_ptr<Tool> p, uint32_t nID) { OnPointRemoved(p, nID); });
        m_MovedConnection = pAddOn->PointMoved.Connect(
            [this](std::shared_ptr<Tool> p, uint32_t nID, const SurfaceFrame& before, const SurfaceFrame& after) {
                OnPointMoved(p, nID, before, after);
            });
    }
    m_pHandleSet = std::make_shared<xgm::HandleWidgetSet>(GetCamera());
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->AddWidget(m_pHandleSet);
    }
    m_pPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(false);
}

void CurveHandleToolUI::Shutdown()
{
    ToolUI::Shutdown();
    if (GetWidgetSet() != nullptr) {
        // This empties the whole widget set, including widgets that were put there by other code,
        // not just the handle set.
        GetWidgetSet()->RemoveAllWidgets();
    }
    if (m_pPivotAddOn != nullptr) {
        m_pPivotAddOn->ClearSelectedPivot();
    }
    DisconnectSignals();
}

// Runs at Shutdown and again from the destructor, so it has to bear being called twice.
void CurveHandleToolUI::DisconnectSignals()
{
    m_AddedConnection.Disconnect();
    m_RemovedConnection.Disconnect();
    m_MovedConnection.Disconnect();
}

void CurveHandleToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    // BooleanError is the one code with its own text; the others keep the base class's message.
    if (nErrorCode != CurveHandleTool::BooleanError) {
        ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
        return;
    }
    sTitle = QStringLiteral("Tube Not Combined!");
    sText = QStringLiteral("The tube could not be combined with the object, which is unchanged. Move its ends, "
                           "change its shape or radius, or choose Append or New Object.");
}

// ---- mirroring the points --------------------------------------------------------------------------

void CurveHandleToolUI::OnPointAdded(const std::shared_ptr<Tool>& pTool, uint32_t nID)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    auto pHandle = std::make_shared<CurveHandleEndpointWidget>(pTool.get(), nID);
    // Stays at its default if the tool does not offer the add-on interface.
    SurfaceFrame point;
    if (const auto pAddOn = std::dynamic_pointer_cast<SurfacePointToolAddOn>(pTool)) {
        pAddOn->GetPoint(nID, point);
    }
    // The frame is set before the handle joins the set, so the set does not meet a handle without
    // its place.
    pHandle->SetSurfaceFrame(point);
    m_pHandleSet->AddHandle(pHandle);
}

void CurveHandleToolUI::OnPointRemoved(const std::shared_ptr<Tool>&, uint32_t nID)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    // An ID without a handle is ignored. The removal is a statement of its own, outside the
    // assertion, so it runs however assertions are built.
    if (const std::shared_ptr<xgm::IHandleWidget> pHandle = m_pHandleSet->FindHandle(static_cast<int32_t>(nID))) {
        const bool bOK = m_pHandleSet->RemoveHandle(pHandle);
        fcASSERT(bOK);
    }
}

void CurveHandleToolUI::OnPointMoved(const std::shared_ptr<Tool>&, uint32_t nID, const SurfaceFrame&,
                                     const SurfaceFrame& after)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    const auto pHandle =
        std::dynamic_pointer_cast<CurveHandleEndpointWidget>(m_pHandleSet->FindHandle(static_cast<int32_t>(nID)));
    if (pHandle != nullptr) {
        // This is how a handle follows a drag: OnMouseDrag changes the point in the tool and does
        // not touch the handle, which moves when PointMoved comes back here.
        pHandle->SetSurfaceFrame(after);
        m_pHandleSet->UpdateHandles();
    }
}

// ---- dragging ------------------------------------------------------------------------------------------

InteractionResult CurveHandleToolUI::OnMouseDown(const MouseEvent& event)
{
    // Cleared before any check, so a press that fails leaves no old ID for later drag and release
    // events to act on.
    m_nDragHandleID = xgm::IMesh::InvalidID;
    if (m_pTool == nullptr || m_pHandleSet == nullptr) {
        return Answer(false);
    }
    const auto pHandle = std::dynamic_pointer_cast<CurveHandleEndpointWidget>(
        m_pHandleSet->FindHitHandle(Wm4::Ray3f(event.vRayOrigin, event.vRayDirection)));
    if (pHandle == nullptr) {
        return Answer(false);
    }
    const uint32_t nID = static_cast<uint32_t>(pHandle->GetID());
    // The release of an earlier drag was lost: that drag ends unrecorded.
    if (m_pTool->IsInInteractiveUpdate()) {
        m_pTool->CancelInteractiveUpdate();
    }
    // The tool may refuse the update; the ID is then still InvalidID, and the following drag and
    // release are answered as not handled.
    if (!m_pTool->BeginInteractiveUpdate(nID)) {
        return Answer(false);
    }
    m_nDragHandleID = nID;
    // The capture is given a weak pointer, which is empty unless a shared_ptr holds this UI; Clone
    // makes it that way.
    return InteractionResult::MakeCapture(weak_from_this());
}

InteractionResult CurveHandleToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_nDragHandleID == xgm::IMesh::InvalidID || m_pTool == nullptr) {
        return Answer(false);
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    // Without a surface the event still counts as handled, so the drag goes on and may pick up
    // again later.
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return Answer(true);
    }
    xgm::GSurface& surface = *pTarget->GetSurface();
    Wm4::Vector3f vHit;
    unsigned tHit = xgm::IMesh::InvalidID;
    // The triangle ID is checked as well, because GetTriNormal below is called with it.
    if (!surface.GetOctree().FindRayIntersection(event.vRayOrigin, event.vRayDirection, vHit, tHit) ||
        !surface.GetMesh()->IsTriangle(tHit)) {
        // Off the surface the point stays where it was.
        return Answer(true);
    }
    SurfaceFrame point;
    point.frame = xgm::Frame3f(vHit);
    point.frame.AlignZAxis(surface.GetMesh()->GetTriNormal(tHit));
    point.tID = tHit;

    // A pivot under the cursor takes precedence over the plain hit. It is looked for after the ray
    // has met the surface, so a pivot seen beside the object does not attract the point.
    if (m_pPivotAddOn != nullptr) {
        if (const std::shared_ptr<PivotSO> pPivot = m_pPivotAddOn->FindPivotHit(event, GetScene())) {
            // A copy: permuting its axes leaves the pivot itself unchanged.
            xgm::Frame3f pivotFrame = pPivot->GetFrame();
            // Y up to Z up: the pivot's Y axis becomes the normal.
            pivotFrame.PermuteAxes();
            xgm::Frame3f projected;
            unsigned tProjected = xgm::IMesh::InvalidID;
            // The pivot's frame is projected because the point must lie on the target; if that
            // fails, the surface hit found above is used.
            if (pTarget->FindNearestFrame(pivotFrame, projected, &tProjected)) {
                point.frame = projected;
                point.tID = tProjected;
            }
        }
    }
    m_pTool->UpdatePoint(m_nDragHandleID, point);
    return Answer(true);
}

InteractionResult CurveHandleToolUI::OnMouseUp(const MouseEvent&)
{
    if (m_nDragHandleID == xgm::IMesh::InvalidID || m_pTool == nullptr) {
        return Answer(false);
    }
    // The update is ended before the ID is cleared, since the tool needs the ID. Later drags and
    // releases then find InvalidID and are not handled.
    m_pTool->EndInteractiveUpdate(m_nDragHandleID);
    m_nDragHandleID = xgm::IMesh::InvalidID;
    return Answer(true);
}

bool CurveHandleToolUI::WantsDoubleClick() { return true; }

InteractionResult CurveHandleToolUI::OnMouseDoubleClickUp(const MouseEvent&) { return Answer(false); }

// ---- wheel ---------------------------------------------------------------------------------------------

InteractionResult CurveHandleToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // A pending change of another kind is flushed first, so that it does not overlap with change
    // 1. Further wheel events find change 1 pending and join it: three in a row begin it once, as
    // long as it stays pending.
    if (m_pTool->IsOtherAsyncChangePending(1)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    if (!m_pTool->IsAsyncChangePending(1)) {
        m_pTool->BeginAsyncParameterChange(1);
    }
    return Answer(true);
}

}  // namespace fc
