/*
 * Lets the user pin boundary vertices and drag the pins, and steps the iteration count by wheel
 * and arrow keys. The mouse handlers do not edit the handles: they ask the tool to add, move or
 * remove a constraint, and the add-on's signals come back through the OnConstraint methods, which
 * mirror the change into the handle set. A handle uses its vertex ID as its handle ID, so both
 * directions look up the same number. m_nDragHandleID links press, drag and release and is
 * InvalidID outside a drag. BindToTool has to run first; until then the handlers decline their
 * input.
 */
#include "libgui/toolui/surface/SmoothBoundaryToolUI.h"

#include <algorithm>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "geometry/Frame3.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/IHandleWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"

namespace fc {

namespace {

InteractionResult Answer(bool bHandled)
{
    return InteractionResult(bHandled ? InteractionResult::Handled : InteractionResult::NotHandled);
}

Wm4::Ray3f RayOf(const MouseEvent& event) { return Wm4::Ray3f(event.vRayOrigin, event.vRayDirection); }

// The handle of one pinned vertex: a point whose frame follows translations;
// it cannot be turned.
class SmoothBoundaryToolVertexHandleWidget : public xgm::IPointHandleWidget
{
public:
    explicit SmoothBoundaryToolVertexHandleWidget(unsigned nID) : m_nID(nID) {}

    xgm::Frame3f GetFrame() override { return m_Frame; }
    int32_t GetID() override { return static_cast<int32_t>(m_nID); }
    void OnRemoved() override {}
    Wm4::Vector3f GetPosition() override { return m_Frame.GetOrigin(); }
    void SetPosition(const Wm4::Vector3f& p) { m_Frame.SetOrigin(p); }
    // Both frames are default-built until the first drag. After OnBeginTranslate alone, start is
    // already the new one while last still comes from the drag before.
    void GetDragFrames(xgm::Frame3f& start, xgm::Frame3f& last) const
    {
        start = m_DragStart;
        last = m_Last;
    }

protected:
    // Taken before OnTranslate overwrites m_Frame, so the start of the drag stays available.
    void OnBeginTranslate() override { m_DragStart = m_Frame; }
    void OnTranslate(const Wm4::Vector3f& p, bool bRelative) override
    {
        m_Frame.SetOrigin(p, bRelative);
        m_Last = m_Frame;
    }
    void OnRotate(const Wm4::Matrix3f& /*R*/, bool /*bFlag*/) override { fcASSERT_AS(false, "false"); }

private:
    unsigned m_nID;
    xgm::Frame3f m_Frame;
    xgm::Frame3f m_DragStart;
    xgm::Frame3f m_Last;
};

// The pinned vertex whose handle the ray hits; InvalidID for none.
unsigned HitVertexHandle(xgm::HandleWidgetSet& handles, const MouseEvent& event)
{
    const std::shared_ptr<xgm::IHandleWidget> pHit = handles.FindHitHandle(RayOf(event));
    // The cast is null for a miss as well as for a handle of another type, so pHit is dereferenced
    // below only when it is a vertex handle.
    if (std::dynamic_pointer_cast<SmoothBoundaryToolVertexHandleWidget>(pHit) == nullptr) {
        return xgm::IMesh::InvalidID;
    }
    return static_cast<unsigned>(pHit->GetID());
}

}  // namespace

SmoothBoundaryToolUI::SmoothBoundaryToolUI() : m_nDragHandleID(xgm::IMesh::InvalidID) {}

SmoothBoundaryToolUI::~SmoothBoundaryToolUI()
{
    // Disconnect before the other members go: the slots capture this, and a signal arriving during
    // teardown would run on a partly destroyed object.
    m_AddedConnection = xgm::ScopedSignalConnection();
    m_RemovedConnection = xgm::ScopedSignalConnection();
    m_MovedConnection = xgm::ScopedSignalConnection();
    m_pHandleSet.reset();
    m_pTool.reset();
}

void SmoothBoundaryToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<SmoothBoundaryTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // The signals belong to the add-on interface. A tool without it gets no connections and so no
    // handles, while the iterations can still be stepped.
    if (auto* pAddOn = dynamic_cast<VertexConstraintToolAddOn*>(pTool.get())) {
        m_AddedConnection = pAddOn->GetConstraintAddedSignal().Connect(
            [this](std::shared_ptr<Tool> p, unsigned v) { OnConstraintAdded(p, v); });
        m_RemovedConnection = pAddOn->GetConstraintRemovedSignal().Connect(
            [this](std::shared_ptr<Tool> p, unsigned v) { OnConstraintRemoved(p, v); });
        m_MovedConnection = pAddOn->GetConstraintMovedSignal().Connect(
            [this](std::shared_ptr<Tool> p, unsigned v, xgm::Frame3f a, xgm::Frame3f b) {
                OnConstraintMoved(p, v, a, b);
            });
    }
    // Created after the connections are made; a signal that arrives earlier finds m_pHandleSet
    // null and is ignored by the slots.
    m_pHandleSet = std::make_shared<xgm::HandleWidgetSet>(GetCamera());
    GetWidgetSet()->AddWidget(m_pHandleSet);
}

void SmoothBoundaryToolUI::Shutdown()
{
    m_AddedConnection = xgm::ScopedSignalConnection();
    m_RemovedConnection = xgm::ScopedSignalConnection();
    m_MovedConnection = xgm::ScopedSignalConnection();
    ToolUI::Shutdown();
}

std::shared_ptr<ToolUI> SmoothBoundaryToolUI::Clone() { return std::make_shared<SmoothBoundaryToolUI>(); }

// ---- mirroring the pins --------------------------------------------------------------------------

void SmoothBoundaryToolUI::OnConstraintAdded(const std::shared_ptr<Tool>& pTool, unsigned vID)
{
    auto* pAddOn = dynamic_cast<VertexConstraintToolAddOn*>(pTool.get());
    if (pAddOn == nullptr || m_pHandleSet == nullptr) {
        return;
    }
    auto pHandle = std::make_shared<SmoothBoundaryToolVertexHandleWidget>(vID);
    xgm::Frame3f frame;
    pAddOn->GetConstraint(vID, frame);
    // Only the origin of the pin is taken over; the handle keeps its default orientation.
    pHandle->SetPosition(frame.GetOrigin());
    m_pHandleSet->AddHandle(pHandle);
}

void SmoothBoundaryToolUI::OnConstraintRemoved(const std::shared_ptr<Tool>& /*pTool*/, unsigned vID)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    // A vertex without a handle is passed over silently. Only a handle that was found but could
    // not be removed trips the assertion.
    if (const std::shared_ptr<xgm::IHandleWidget> pHandle = m_pHandleSet->FindHandle(static_cast<int32_t>(vID))) {
        const bool bOK = m_pHandleSet->RemoveHandle(pHandle);
        fcASSERT_AS(bOK, "bOK");
    }
}

void SmoothBoundaryToolUI::OnConstraintMoved(const std::shared_ptr<Tool>& /*pTool*/, unsigned vID,
                                             const xgm::Frame3f& /*oldFrame*/, const xgm::Frame3f& newFrame)
{
    if (m_pHandleSet == nullptr) {
        return;
    }
    const auto pHandle = std::dynamic_pointer_cast<SmoothBoundaryToolVertexHandleWidget>(
        m_pHandleSet->FindHandle(static_cast<int32_t>(vID)));
    if (pHandle != nullptr) {
        pHandle->SetPosition(newFrame.GetOrigin());
        m_pHandleSet->UpdateHandles();
    }
}

// ---- dragging a pin --------------------------------------------------------------------------------

InteractionResult SmoothBoundaryToolUI::OnMouseDown(const MouseEvent& event)
{
    // Start from "no drag", so that after each early return below the drag and release handlers
    // have nothing to act on.
    m_nDragHandleID = xgm::IMesh::InvalidID;
    if (m_pTool == nullptr || m_pHandleSet == nullptr) {
        return Answer(false);
    }
    const unsigned vID = HitVertexHandle(*m_pHandleSet, event);
    if (vID == xgm::IMesh::InvalidID) {
        return Answer(false);
    }
    // An update still open is cancelled first, because a new one is about to begin for the vertex
    // just hit.
    if (m_pTool->IsInInteractiveUpdate()) {
        m_pTool->CancelInteractiveUpdate();
    }
    if (!m_pTool->BeginInteractiveUpdate(vID)) {
        return Answer(false);
    }
    // Set only once the tool has accepted the vertex, so a drag cannot move a pin for which no
    // update was begun.
    m_nDragHandleID = vID;
    return CaptureSelf();
}

InteractionResult SmoothBoundaryToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_nDragHandleID == xgm::IMesh::InvalidID || m_pTool == nullptr) {
        return Answer(false);
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    SceneHitInfo hit;
    // When the ray leaves the target mesh the pin stays at its last place. The event still counts
    // as handled, so the drag resumes when the ray meets the mesh again.
    if (pTarget != nullptr && pTarget->FindRayIntersection(RayOf(event), hit)) {
        const bool bOK = m_pTool->MoveConstraint(m_nDragHandleID, hit.HitFrame.GetOrigin());
        fcASSERT_AS(bOK, "bOK");
    }
    return Answer(true);
}

InteractionResult SmoothBoundaryToolUI::OnMouseUp(const MouseEvent& /*event*/)
{
    if (m_nDragHandleID == xgm::IMesh::InvalidID || m_pTool == nullptr) {
        return Answer(false);
    }
    // Ending the update needs the vertex ID, so the ID is cleared only afterwards.
    m_pTool->EndInteractiveUpdate(m_nDragHandleID);
    m_nDragHandleID = xgm::IMesh::InvalidID;
    return Answer(true);
}

// ---- double clicks ---------------------------------------------------------------------------------

InteractionResult SmoothBoundaryToolUI::OnMouseDoubleClickUp(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    if (m_pTool->IsOtherAsyncChangePending(KeyChange)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    // A press on a handle may have begun an update. It is cancelled before the toggle, which could
    // otherwise remove the very pin being dragged.
    if (m_pTool->IsInInteractiveUpdate()) {
        m_pTool->CancelInteractiveUpdate();
        m_nDragHandleID = xgm::IMesh::InvalidID;
    }
    return Answer(TryToggleHandle(event));
}

bool SmoothBoundaryToolUI::TryToggleHandle(const MouseEvent& event)
{
    if (m_pTool == nullptr || m_pHandleSet == nullptr) {
        return false;
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    SceneHitInfo hit;
    const bool bHit = pTarget != nullptr && pTarget->FindRayIntersection(RayOf(event), hit);
    // A hit handle takes precedence over the mesh hit, and removing its pin needs neither a mesh
    // hit nor a camera.
    const unsigned vHandle = HitVertexHandle(*m_pHandleSet, event);
    if (vHandle != xgm::IMesh::InvalidID) {
        m_pTool->RemoveConstraint(vHandle);
        return true;
    }
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (!bHit || pCamera == nullptr) {
        return false;
    }
    const Wm4::Vector3f& vPoint = hit.HitFrame.GetOrigin();
    // Turns the pixel distance into a world length at the depth of the hit point. If 100 pixels
    // span 5 units there, one pixel is 0.05 and the radius for 10 pixels is 0.5.
    const float fRadius = pCamera->PixelsToWorldLength(vPoint, 100.0f, true) / 100.0f * PickPixels;
    const unsigned vID = m_pTool->PickConstraintVertex(vPoint, fRadius);
    if (vID == xgm::IMesh::InvalidID) {
        return false;
    }
    // The picked vertex already has a handle although the ray missed it; its pin is removed rather
    // than added a second time.
    if (m_pHandleSet->FindHandle(static_cast<int32_t>(vID)) != nullptr) {
        xgm::DebugOutput("[SmoothBoundaryToolUI::TryToggleHandle] Should not get here...\n");
        return m_pTool->RemoveConstraint(vID);
    }
    // pTarget cannot be null here, because bHit is true only when it was set.
    const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    if (!mesh.IsVertex(vID)) {
        return false;
    }
    return m_pTool->AddConstraint(vID, mesh.GetVertexRef(vID));
}

// ---- iterations ------------------------------------------------------------------------------------

void SmoothBoundaryToolUI::WriteIterations(int nChangeID, int nIterations)
{
    SmoothBoundaryTool& tool = *m_pTool;
    // Two levels of bracket: BeginAsyncParameterChange opens a run once per change ID, while the
    // BeginAsyncParamChange and EndAsyncParamChange pair encloses each single write. The caller
    // must have checked m_pTool.
    if (!tool.IsAsyncChangePending(nChangeID)) {
        tool.BeginAsyncParameterChange(nChangeID);
    }
    tool.BeginAsyncParamChange();
    // With 3 iterations, Down asks for -2 and 0 is stored.
    tool.SetIterations(std::max(nIterations, 0));
    tool.EndAsyncParamChange();
}

InteractionResult SmoothBoundaryToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    if (m_pTool->IsOtherAsyncChangePending(WheelChange)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    // Truncation goes towards zero: an amount of 2.7 adds 2 and -0.7 adds nothing. Such a small
    // amount still opens the change and is handled.
    WriteIterations(WheelChange, m_pTool->GetIterations() + static_cast<int>(std::trunc(event.fAmount)));
    return Answer(true);
}

InteractionResult SmoothBoundaryToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    if (m_pTool->IsOtherAsyncChangePending(KeyChange)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    const int n = m_pTool->GetIterations();
    if (event.nCode == KeyEvent::UpArrow) {
        WriteIterations(KeyChange, n + 5);
    } else if (event.nCode == KeyEvent::DownArrow) {
        WriteIterations(KeyChange, n - 5);
    }
    // The answer depends on the pending change, not on this key: another key pressed while an
    // arrow run is open is reported as handled too.
    return Answer(m_pTool->IsAsyncChangePending(KeyChange));
}

}  // namespace fc
