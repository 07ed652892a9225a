/*
 * Lets the user place, drag and delete hole points of a hollow tool in the 3D view. The tool owns
 * the points; this UI mirrors them as handles, one per point id, which are created, moved and
 * removed in the slots for the tool's point signals. Mouse methods therefore change only the tool
 * and leave the handles to those slots. A drag runs from OnMouseDown, which opens an interactive
 * update, through OnMouseDrag to OnMouseUp, with m_nDragHandleID marking it as active. A double
 * click adds or removes a point when the button is released.
 */
#include "libgui/toolui/HollowToolUI.h"

#include <QStringList>

#include "Core/MeshToolsAssert.h"
#include "EditTools/HollowTool.h"
#include "SceneGraph/Camera.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/IHandleWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "qtui/view/InputEvent.h"
#include "wm4/Wm4Ray3.h"

namespace {

/// The handle of one hole point; it draws nothing itself (the set draws it).
class HollowToolVertexHandleWidget : public xgm::IPointHandleWidget
{
public:
    typedef fc::HollowToolUI::SurfaceFrame SurfaceFrame;

    explicit HollowToolVertexHandleWidget(uint32_t nID) : m_nID(nID) {}

    xgm::Frame3f GetFrame() override { return m_Current.frame; }
    void OnBeginTranslate() override { m_DragStart = m_Current; }
    void OnTranslate(const Wm4::Vector3f& p, bool bRelative) override
    {
        // A relative p is an offset, an absolute one the new position: with the origin at (1,0,0)
        // and p = (2,0,0) the results are (3,0,0) and (2,0,0). Only the origin changes, while the
        // frame's axes stay as they were.
        m_Current.frame.GetOrigin() = bRelative ? m_Current.frame.GetOrigin() + p : p;
        m_Last = m_Current;
    }
    void OnRotate(const Wm4::Matrix3f&, bool) override { fcASSERT(false); }
    int32_t GetID() override { return static_cast<int32_t>(m_nID); }
    void OnRemoved() override {}
    Wm4::Vector3f GetPosition() override { return m_Current.frame.GetOrigin(); }

    // Sets the current frame alone; the frames recorded for a drag are left as they are.
    void SetSurfaceFrame(const SurfaceFrame& frame) { m_Current = frame; }
    // Both frames are default values until OnBeginTranslate and OnTranslate have run.
    void GetDragFrames(SurfaceFrame& start, SurfaceFrame& last) const
    {
        start = m_DragStart;
        last = m_Last;
    }

private:
    // The id of the mirrored point. It passes through a signed 32-bit value in GetID and is cast
    // back by the callers, so 3000000000 travels as -1294967296 and returns unchanged.
    uint32_t m_nID;
    SurfaceFrame m_Current;
    SurfaceFrame m_DragStart;
    SurfaceFrame m_Last;
};

fc::InteractionResult Answer(bool bHandled)
{
    return fc::InteractionResult(bHandled ? fc::InteractionResult::Handled : fc::InteractionResult::NotHandled);
}

Wm4::Ray3f RayOf(const fc::MouseEvent& event) { return Wm4::Ray3f(event.vRayOrigin, event.vRayDirection); }

}  // namespace

namespace fc {

HollowToolUI::HollowToolUI() : m_nDragHandleID(xgm::IMesh::InvalidID) {}

HollowToolUI::~HollowToolUI()
{
    // The connected lambdas hold a raw pointer to this object, so they must be cut off before its
    // members go.
    DisconnectSignals();
    m_pHandleSet.reset();
    m_pTool.reset();
}

std::shared_ptr<ToolUI> HollowToolUI::Clone() { return std::make_shared<HollowToolUI>(); }

void HollowToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<HollowTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    if (const auto pAddOn = std::dynamic_pointer_cast<SurfacePointToolAddOn>(pTool)) {
        // Captures this without owning it; the stored connection is what lets DisconnectSignals
        // end the calls in time.
        m_AddedConnection = pAddOn->PointAdded.Connect(
            [this](std::shared_ptr<Tool> p, uint32_t nID) { OnPointAdded(p, nID); });
        m_RemovedConnection = pAddOn->PointRemoved.Connect(
            [this](std::shared_ptr<Tool> p, uint32_t nID) { OnPointRemoved(p, nID); });
        m_MovedConnection = pAddOn->PointMoved.Connect(
            [this](std::shared_ptr<Tool> p, uint32_t nID, const SurfaceFrame& before, const SurfaceFrame& after) {
                OnPointMoved(p, nID, before, after);
            });
    }
    // The set is built after the signals are connected, which is why each slot checks for a null
    // set first.
    m_pHandleSet = std::make_shared<xgm::HandleWidgetSet>(GetCamera());
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->AddWidget(m_pHandleSet);
    }
}

void HollowToolUI::Shutdown()
{
    // Disconnected before the base shuts down, so that no point signal reaches a UI that is
    // already being taken apart.
    DisconnectSignals();
    ToolUI::Shutdown();
}

void HollowToolUI::DisconnectSignals()
{
    m_AddedConnection.Disconnect();
    m_RemovedConnection.Disconnect();
    m_MovedConnection.Disconnect();
}

void HollowToolUI::GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    // Only the undrilled-holes warning has its own text, and it needs the tool for the list of
    // ids; everything else gets the base's text.
    if (nErrorCode != HollowTool::WarningHolesNotDrilled || m_pTool == nullptr) {
        ToolUI::GetWarningMessage(nErrorCode, sTitle, sText);
        return;
    }
    QStringList ids;
    for (uint32_t nID : m_pTool->GetFailedHoles()) {
        ids << QString::number(nID);
    }
    sTitle = QStringLiteral("Holes Not Drilled!");
    // The ids are joined with commas, so failed holes 2 and 5 appear as "2, 5".
    sText = QStringLiteral("The object was hollowed, but these escape holes could not be drilled: %1. "
                           "The cavity may trap material; undo and move or resize the holes.")
                .arg(ids.join(QStringLiteral(", ")));
}

// ---- mirroring the points --------------------------------------------------------------------------

void HollowToolUI::OnPointAdded(const std::shared_ptr<Tool>& pTool, uint32_t nID)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    // The handle takes the point's id, which is how the other slots and the mouse methods get from
    // one to the other.
    auto pHandle = std::make_shared<HollowToolVertexHandleWidget>(nID);
    SurfaceFrame point;
    // Without the add-on interface the handle is still added, with a default frame.
    if (const auto pAddOn = std::dynamic_pointer_cast<SurfacePointToolAddOn>(pTool)) {
        pAddOn->GetPoint(nID, point);
    }
    pHandle->SetSurfaceFrame(point);
    m_pHandleSet->AddHandle(pHandle);
}

void HollowToolUI::OnPointRemoved(const std::shared_ptr<Tool>&, uint32_t nID)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    // A point without a handle is no error here and is passed over.
    if (const std::shared_ptr<xgm::IHandleWidget> pHandle = m_pHandleSet->FindHandle(static_cast<int32_t>(nID))) {
        const bool bOK = m_pHandleSet->RemoveHandle(pHandle);
        fcASSERT(bOK);
    }
}

void HollowToolUI::OnPointMoved(const std::shared_ptr<Tool>&, uint32_t nID, const SurfaceFrame&,
                                const SurfaceFrame& after)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    // The cast gives an empty pointer both for an unknown id and for a handle of another type, and
    // the move is then ignored.
    const auto pHandle =
        std::dynamic_pointer_cast<HollowToolVertexHandleWidget>(m_pHandleSet->FindHandle(static_cast<int32_t>(nID)));
    if (pHandle != nullptr) {
        pHandle->SetSurfaceFrame(after);
        m_pHandleSet->UpdateHandles();
    }
}

// ---- dragging ------------------------------------------------------------------------------------------

InteractionResult HollowToolUI::OnMouseDown(const MouseEvent& event)
{
    // Forgets any earlier drag first, so every early exit below leaves OnMouseDrag and OnMouseUp
    // inactive.
    m_nDragHandleID = xgm::IMesh::InvalidID;
    if (m_pTool == nullptr || m_pHandleSet == nullptr) {
        return Answer(false);
    }
    const auto pHandle = std::dynamic_pointer_cast<HollowToolVertexHandleWidget>(m_pHandleSet->FindHitHandle(RayOf(event)));
    if (pHandle == nullptr) {
        return Answer(false);
    }
    const uint32_t nID = static_cast<uint32_t>(pHandle->GetID());
    // An update still open, such as from a gesture whose release never arrived, is cancelled
    // before a new one begins.
    if (m_pTool->IsInInteractiveUpdate()) {
        m_pTool->CancelInteractiveUpdate();
    }
    if (!m_pTool->BeginInteractiveUpdate(nID)) {
        return Answer(false);
    }
    // Set only once the tool has accepted the update; after a refusal no drag is active and the
    // press stays free for others.
    m_nDragHandleID = nID;
    // The capture names this UI rather than the handle, so the view sends the following drags and
    // the release straight to the methods below.
    return InteractionResult::MakeCapture(weak_from_this());
}

InteractionResult HollowToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_nDragHandleID == xgm::IMesh::InvalidID || m_pTool == nullptr) {
        return Answer(false);
    }
    SurfaceFrame hit;
    // When the ray misses, the point keeps its last position, but the event still counts as
    // handled so that the drag goes on.
    if (m_pTool->FindRayHit(event.vRayOrigin, event.vRayDirection, hit.frame, hit.tID)) {
        const bool bOK = m_pTool->UpdatePoint(m_nDragHandleID, hit);
        fcASSERT(bOK);
    }
    return Answer(true);
}

InteractionResult HollowToolUI::OnMouseUp(const MouseEvent&)
{
    if (m_nDragHandleID == xgm::IMesh::InvalidID || m_pTool == nullptr) {
        return Answer(false);
    }
    m_pTool->EndInteractiveUpdate(m_nDragHandleID);
    // Cleared after the update has ended, because the call above still needs the id.
    m_nDragHandleID = xgm::IMesh::InvalidID;
    return Answer(true);
}

// ---- double click ---------------------------------------------------------------------------------------

bool HollowToolUI::WantsDoubleClick() { return true; }

InteractionResult HollowToolUI::OnMouseDoubleClickUp(const MouseEvent& event)
{
    // A press belonging to the double click may have started a drag on a handle. It is cancelled
    // before toggling, so that the point isn't removed or added in the middle of an update.
    if (m_pTool != nullptr && m_pTool->IsInInteractiveUpdate()) {
        m_pTool->CancelInteractiveUpdate();
        m_nDragHandleID = xgm::IMesh::InvalidID;
    }
    return Answer(TryToggleHandle(event));
}

// Toggles a point under the pointer, trying in order the handle hit by the ray, a point near the
// surface hit, and a new point. Returns true when a point was removed or added.
bool HollowToolUI::TryToggleHandle(const MouseEvent& event)
{
    if (m_pTool == nullptr || m_pHandleSet == nullptr) {
        return false;
    }
    SurfaceFrame hit;
    // The surface hit comes first, so a ray that passes through a handle but misses the surface
    // changes nothing.
    if (!m_pTool->FindRayHit(event.vRayOrigin, event.vRayDirection, hit.frame, hit.tID)) {
        return false;
    }
    if (const auto pHandle =
            std::dynamic_pointer_cast<HollowToolVertexHandleWidget>(m_pHandleSet->FindHitHandle(RayOf(event)))) {
        m_pTool->RemovePoint(static_cast<uint32_t>(pHandle->GetID()));
        return true;
    }
    // The world length of 10 pixels at the depth of the hit.
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    // Measures 100 pixels and scales down to 10: if 100 pixels span 5 units at that depth, the
    // tolerance is 0.5. Without a camera it is 0.
    const float fTolerance =
        pCamera != nullptr ? pCamera->PixelsToWorldLength(hit.frame.GetOrigin(), 100.0f, true) / 100.0f * 10.0f : 0.0f;
    // Catches clicks just beside a handle, which would otherwise put a second point almost on top
    // of the first.
    const uint32_t nNear = m_pTool->FindNearestPoint(hit.frame.GetOrigin(), fTolerance);
    if (nNear != SurfacePointToolAddOn::NoPoint) {
        if (m_pHandleSet->FindHandle(static_cast<int32_t>(nNear)) != nullptr) {
            return m_pTool->RemovePoint(nNear);
        }
        fcASSERT_AS(false, "pExisting");
    }
    uint32_t nID = 0;
    // The new id isn't needed here, since OnPointAdded receives it with the signal and makes the
    // handle.
    return m_pTool->AddPoint(hit, nID);
}

// ---- wheel and keys ------------------------------------------------------------------------------------

InteractionResult HollowToolUI::OnMouseWheel(const SlideEvent&) { return Answer(false); }

InteractionResult HollowToolUI::OnKeyEvent(const KeyEvent&) { return Answer(false); }

}  // namespace fc
