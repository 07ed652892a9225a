/*
 * Mirrors the deform tool's handles as widgets and feeds mouse input back to the tool. A press
 * picks a handle and records its vertex in m_nPressed; drags go to the handle set, whose widget
 * passes the new position to the tool, and the release commits the move. In the other direction,
 * the tool's added, removed and moved signals update the set. m_nPressed ties the two together: it
 * tells whether a drag is running and which handle's signals belong to it.
 */
#include "libgui/toolui/surface/DeformToolUI.h"

#include <QString>

#include "Core/MeshToolsAssert.h"
#include "EditTools/DeformTool.h"
#include "SceneGraph/PivotSO.h"
#include "core/InputEvent.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/IHandleWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "wm4/Wm4Ray3.h"

namespace {

/// One handle of the tool: the set drags it, and every translation moves the
/// tool's handle of the same vertex.
class DeformToolVertexHandleWidget : public xgm::IPointHandleWidget
{
public:
    DeformToolVertexHandleWidget(const std::shared_ptr<fc::DeformTool>& pTool, int vID, const Wm4::Vector3f& p)
        : m_pTool(pTool), m_vID(vID), m_vPosition(p)
    {
    }

    xgm::Frame3f GetFrame() override { return xgm::Frame3f(m_vPosition); }
    // The vertex id doubles as the handle id, so the set can be searched with the ids the tool's
    // signals carry.
    int32_t GetID() override { return m_vID; }
    void OnRemoved() override {}
    Wm4::Vector3f GetPosition() override { return m_vPosition; }
    // Changes only the widget and does not call the tool, so OnHandleMoved can use it without
    // starting another drag step.
    void SetPosition(const Wm4::Vector3f& p) { m_vPosition = p; }

protected:
    void OnBeginTranslate() override
    {
        if (const std::shared_ptr<fc::DeformTool> pTool = m_pTool.lock()) {
            pTool->BeginHandleDrag(m_vID);
        }
    }
    void OnTranslate(const Wm4::Vector3f& p, bool bRelative) override
    {
        // A relative p is added and an absolute one replaces the position: from (1, 0, 0), p = (0,
        // 2, 0) gives (1, 2, 0) when relative and (0, 2, 0) otherwise. The tool gets the absolute
        // result either way.
        m_vPosition = bRelative ? m_vPosition + p : p;
        if (const std::shared_ptr<fc::DeformTool> pTool = m_pTool.lock()) {
            pTool->DragHandleTo(m_vID, m_vPosition);
        }
    }

private:
    // Weak, so a widget in the set does not keep the tool alive; once the tool is gone, drags only
    // move the widget.
    std::weak_ptr<fc::DeformTool> m_pTool;
    int m_vID;
    Wm4::Vector3f m_vPosition;
};

fc::InteractionResult Answer(bool bHandled)
{
    return fc::InteractionResult(bHandled ? fc::InteractionResult::Handled : fc::InteractionResult::NotHandled);
}

}  // namespace

namespace fc {

DeformToolUI::DeformToolUI() = default;

DeformToolUI::~DeformToolUI() = default;

std::shared_ptr<ToolUI> DeformToolUI::Clone() { return std::make_shared<DeformToolUI>(); }

void DeformToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<DeformTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // -1 means that no handle is pressed; the drag and release code treats a value of 0 or more as
    // a vertex id.
    m_nPressed = -1;
    m_pSet = std::make_shared<xgm::HandleWidgetSet>(GetCamera());
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->AddWidget(m_pSet);
    }
    m_pPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(false);
    if (m_pTool == nullptr) {
        return;
    }
    m_AddedConnection = m_pTool->m_HandleAddedSignal.Connect([this](int vID) { OnHandleAdded(vID); });
    m_RemovedConnection = m_pTool->m_HandleRemovedSignal.Connect([this](int vID) { OnHandleRemoved(vID); });
    m_MovedConnection = m_pTool->m_HandleMovedSignal.Connect([this](int vID) { OnHandleMoved(vID); });
    // Handles that already exist raise no added signal, so they are entered by hand through the
    // same method the signal uses.
    for (const auto& entry : m_pTool->GetHandles()) {
        OnHandleAdded(entry.first);
    }
}

void DeformToolUI::Shutdown()
{
    ToolUI::Shutdown();
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->RemoveAllWidgets();
    }
    if (m_pPivotAddOn != nullptr) {
        m_pPivotAddOn->ClearSelectedPivot();
    }
    // The slots capture a raw this, so the old connections are replaced with empty ones and the
    // tool's signals no longer reach a UI that has been shut down.
    m_AddedConnection = xgm::ScopedSignalConnection();
    m_RemovedConnection = xgm::ScopedSignalConnection();
    m_MovedConnection = xgm::ScopedSignalConnection();
    m_nPressed = -1;
}

void DeformToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (nErrorCode != DeformTool::BakeFailedError) {
        ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
        return;
    }
    sTitle = QStringLiteral("Deform Failed");
    sText = QStringLiteral("The Deform operation failed when it tried to bake the deformation back into the mesh. "
                           "The operation will now be canceled.");
}

// ---- following the tool's handles -------------------------------------------------------------------

void DeformToolUI::OnHandleAdded(int vID)
{
    // HasHandle also protects the at() call below, which throws for an unknown id.
    if (m_pSet == nullptr || m_pTool == nullptr || !m_pTool->HasHandle(vID)) {
        return;
    }
    m_pSet->AddHandle(
        std::make_shared<DeformToolVertexHandleWidget>(m_pTool, vID, m_pTool->GetHandles().at(vID).vPosition));
}

void DeformToolUI::OnHandleRemoved(int vID)
{
    if (m_pSet == nullptr) {
        return;
    }
    // If the pressed handle vanishes during its drag, the press is forgotten; later drag events
    // are then not handled and the release commits nothing.
    if (m_nPressed == vID) {
        m_nPressed = -1;
    }
    if (const std::shared_ptr<xgm::IHandleWidget> pHandle = m_pSet->FindHandle(vID)) {
        m_pSet->RemoveHandle(pHandle);
    }
}

void DeformToolUI::OnHandleMoved(int vID)
{
    if (m_pSet == nullptr || m_pTool == nullptr || !m_pTool->HasHandle(vID)) {
        return;
    }
    // The cast gives null both for an id the set does not know and for a handle of another type.
    const auto pHandle = std::dynamic_pointer_cast<DeformToolVertexHandleWidget>(m_pSet->FindHandle(vID));
    if (pHandle == nullptr) {
        return;
    }
    pHandle->SetPosition(m_pTool->GetHandles().at(vID).vPosition);
    // During its own drag the set keeps its active constraint; afterwards
    // (undo, redo, the end of the drag) the constraints follow the handle.
    if (m_nPressed != vID) {
        m_pSet->UpdateHandles();
    }
}

// ---- input --------------------------------------------------------------------------------------------

bool DeformToolUI::ToggleAt(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return false;
    }
    if (m_pPivotAddOn != nullptr) {
        if (const std::shared_ptr<PivotSO> pPivot = m_pPivotAddOn->FindPivotHit(event, GetScene())) {
            // A local copy, because its address is passed on; the pointer is good only for the
            // length of the call.
            const Wm4::Vector3f vOrigin = pPivot->GetFrame().GetOrigin();
            return m_pTool->ToggleHandleAt(event.vRayOrigin, event.vRayDirection, &vOrigin);
        }
    }
    return m_pTool->ToggleHandleAt(event.vRayOrigin, event.vRayDirection, nullptr);
}

InteractionResult DeformToolUI::OnMouseDown(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // Pending input is flushed before the press is interpreted, and any earlier press is then
    // forgotten.
    m_pTool->FlushInput(true, true);
    m_nPressed = -1;
    // The right button alone toggles a handle and captures nothing. With both buttons down the
    // press goes on to the dragging path.
    if (event.bRight && !event.bLeft) {
        return Answer(ToggleAt(event));
    }
    // The hover is worked out again from this press's own ray, so the active id read below does
    // not depend on an earlier mouse move.
    if (m_pSet == nullptr || m_pSet->UpdateHoverHandle(Wm4::Ray3f(event.vRayOrigin, event.vRayDirection)) == nullptr) {
        return Answer(false);
    }
    m_nPressed = m_pSet->GetActiveHandleId();
    return InteractionResult::MakeCapture(weak_from_this());
}

InteractionResult DeformToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_nPressed < 0 || m_pSet == nullptr || m_pTool == nullptr) {
        return Answer(false);
    }
    // A pivot under the cursor wins over the ray: the handle jumps to the pivot's exact origin.
    if (m_pPivotAddOn != nullptr) {
        if (const std::shared_ptr<PivotSO> pPivot = m_pPivotAddOn->FindPivotHit(event, GetScene())) {
            m_pSet->DragActiveToPoint(pPivot->GetFrame().GetOrigin());
            return Answer(true);
        }
    }
    m_pSet->DragActiveWithRay(Wm4::Ray3f(event.vRayOrigin, event.vRayDirection));
    return Answer(true);
}

InteractionResult DeformToolUI::OnMouseUp(const MouseEvent&)
{
    bool bEnded = false;
    if (m_nPressed >= 0 && m_pTool != nullptr) {
        const int vID = m_nPressed;
        // Cleared before the commit, so that a moved signal raised by it no longer counts as part
        // of the drag and OnHandleMoved refreshes the constraints.
        m_nPressed = -1;
        m_pTool->CommitHandleMove(vID);
        if (m_pSet != nullptr) {
            m_pSet->UpdateHandles();
        }
        bEnded = true;
    }
    m_nPressed = -1;
    // The end of a handle drag is answered as handled, so that the view
    // draws the handles where they now are (their picking is laid out by
    // that frame); any other release is left to the view.
    return Answer(bEnded);
}

bool DeformToolUI::WantsDoubleClick() { return true; }

InteractionResult DeformToolUI::OnMouseDoubleClickUp(const MouseEvent& event)
{
    // No drag may remain open from the clicks before; the double click then toggles a handle just
    // as a right press does.
    m_nPressed = -1;
    return Answer(ToggleAt(event));
}

InteractionResult DeformToolUI::OnMouseWheel(const SlideEvent&)
{
    // The slide amount is not passed on; the tool alone decides whether the step was used.
    return Answer(m_pTool != nullptr && m_pTool->OnWheel());
}

InteractionResult DeformToolUI::OnKeyEvent(const KeyEvent& event)
{
    // Only the key code reaches the tool, and its answer decides whether the key counts as
    // handled.
    return Answer(m_pTool != nullptr && m_pTool->OnKey(event.nCode));
}

}  // namespace fc
