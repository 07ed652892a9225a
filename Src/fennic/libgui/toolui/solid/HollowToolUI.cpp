/*
 * Connects mouse input in the view with the escape-hole points of a HollowTool. Input changes the
 * points in the tool, and the handles are updated separately through the OnPoint methods, so they
 * also follow changes that did not start here. A drag runs from OnMouseDown through OnMouseDrag to
 * OnMouseUp, with its state held in m_Handles, while a double click goes through TryToggleHandle.
 * BindToTool must run first: without a HollowTool, the mouse handlers answer that the event was
 * not handled.
 */
#include "libgui/toolui/solid/HollowToolUI.h"

#include <QStringList>

#include "Core/MeshToolsAssert.h"
#include "EditTools/HollowTool.h"
#include "SceneGraph/Camera.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/IHandleWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Ray3.h"

namespace {

fc::InteractionResult Answer(bool bHandled)
{
    return fc::InteractionResult(bHandled ? fc::InteractionResult::Handled : fc::InteractionResult::NotHandled);
}

Wm4::Ray3f RayOf(const fc::MouseEvent& event) { return Wm4::Ray3f(event.vRayOrigin, event.vRayDirection); }

}  // namespace

namespace fc {

HollowToolUI::HollowToolUI() = default;

HollowToolUI::~HollowToolUI()
{
    m_Handles.Release();
    m_pTool.reset();
}

std::shared_ptr<ToolUI> HollowToolUI::Clone() { return std::make_shared<HollowToolUI>(); }

void HollowToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<HollowTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // Each handle is created with the id of its point, which lets TryToggleHandle go from a hit
    // handle to its point and back without a table.
    m_Handles.Bind(pTool, GetCamera(), GetWidgetSet().get(), [](const std::shared_ptr<Tool>&, uint32_t nID) {
        return std::make_shared<SurfacePointHandleWidget>(nID);
    });
}

void HollowToolUI::Shutdown()
{
    // Undoes the steps of BindToTool in reverse: the handles first, then the base.
    m_Handles.Disconnect();
    ToolUI::Shutdown();
}

void HollowToolUI::GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (nErrorCode == HollowTool::WarningNoInnerShell) {
        sTitle = QStringLiteral("Nothing to Hollow");
        sText = QStringLiteral("No inner shell could be made at this wall thickness: the wall is too thick for "
                               "this object. Nothing was changed; make the wall thinner and press Update Hollow, "
                               "or Cancel.");
        return;
    }
    // The list of holes comes from the tool, so without one this warning also falls back to the
    // base class text.
    if (nErrorCode != HollowTool::WarningHolesNotDrilled || m_pTool == nullptr) {
        ToolUI::GetWarningMessage(nErrorCode, sTitle, sText);
        return;
    }
    QStringList ids;
    for (uint32_t nID : m_pTool->GetFailedHoles()) {
        ids << QString::number(nID);
    }
    sTitle = QStringLiteral("Holes Not Drilled!");
    // Failed holes 3 and 8 are listed as "3, 8" in place of %1.
    sText = QStringLiteral("The object was hollowed, but these escape holes could not be drilled: %1. "
                           "The cavity may trap material; undo and move or resize the holes.")
                .arg(ids.join(QStringLiteral(", ")));
}

// ---- mirroring the points --------------------------------------------------------------------------

void HollowToolUI::OnPointAdded(const std::shared_ptr<Tool>& pTool, uint32_t nID) { m_Handles.OnPointAdded(pTool, nID); }

void HollowToolUI::OnPointRemoved(const std::shared_ptr<Tool>&, uint32_t nID) { m_Handles.OnPointRemoved(nID); }

void HollowToolUI::OnPointMoved(const std::shared_ptr<Tool>&, uint32_t nID, const SurfaceFrame&,
                                const SurfaceFrame& after)
{
    // Only the new frame matters for placing the handle. During a drag this is also how the handle
    // moves, as OnMouseDrag itself updates just the point.
    m_Handles.OnPointMoved(nID, after);
}

// ---- dragging ------------------------------------------------------------------------------------------

InteractionResult HollowToolUI::OnMouseDown(const MouseEvent& event)
{
    // A press that starts no drag is passed on, so the view can still use it.
    if (m_pTool == nullptr || !m_Handles.BeginDrag(RayOf(event))) {
        return Answer(false);
    }
    // The capture holds a weak reference and does not keep this UI alive. The object must be owned
    // by a shared_ptr, as Clone makes it, or that reference is empty.
    return InteractionResult::MakeCapture(weak_from_this());
}

InteractionResult HollowToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (!m_Handles.IsDragging() || m_pTool == nullptr) {
        return Answer(false);
    }
    SurfaceFrame hit;
    // When the ray leaves the shell, the point stays at its last place, but the event still counts
    // as handled because the drag goes on.
    if (m_pTool->FindRayHit(event.vRayOrigin, event.vRayDirection, hit.frame, hit.tID)) {
        const bool bOK = m_pTool->UpdatePoint(m_Handles.GetDragID(), hit);
        fcASSERT(bOK);
    }
    return Answer(true);
}

InteractionResult HollowToolUI::OnMouseUp(const MouseEvent&)
{
    return Answer(m_pTool != nullptr && m_Handles.EndDrag());
}

// ---- double click ---------------------------------------------------------------------------------------

bool HollowToolUI::WantsDoubleClick() { return true; }

InteractionResult HollowToolUI::OnMouseDoubleClickUp(const MouseEvent& event)
{
    // A drag still open from the presses of the double click is cancelled before a point is added
    // or removed.
    if (m_pTool != nullptr && m_pTool->IsInInteractiveUpdate()) {
        m_Handles.CancelDrag();
    }
    return Answer(TryToggleHandle(event));
}

bool HollowToolUI::TryToggleHandle(const MouseEvent& event)
{
    if (m_pTool == nullptr || m_Handles.GetSet() == nullptr) {
        return false;
    }
    SurfaceFrame hit;
    // The shell is tested before the handles, so a double click on a part of a handle that sticks
    // out past the shell's outline does nothing.
    if (!m_pTool->FindRayHit(event.vRayOrigin, event.vRayDirection, hit.frame, hit.tID)) {
        return false;
    }
    if (const auto pHandle = m_Handles.FindHitHandle(RayOf(event))) {
        m_pTool->RemovePoint(static_cast<uint32_t>(pHandle->GetID()));
        return true;
    }
    // The world length of 10 pixels at the depth of the hit.
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    // If 100 pixels span 5 world units at the hit, the tolerance is 5 / 100 * 10 = 0.5. Without a
    // camera it is 0.
    const float fTolerance =
        pCamera != nullptr ? pCamera->PixelsToWorldLength(hit.frame.GetOrigin(), 100.0f, true) / 100.0f * 10.0f : 0.0f;
    const uint32_t nNear = m_pTool->FindNearestPoint(hit.frame.GetOrigin(), fTolerance);
    if (nNear != SurfacePointToolAddOn::NoPoint) {
        if (m_Handles.GetSet()->FindHandle(static_cast<int32_t>(nNear)) != nullptr) {
            return m_pTool->RemovePoint(nNear);
        }
        fcASSERT_AS(false, "pExisting");
    }
    uint32_t nID = 0;
    // The new id is not needed here, since OnPointAdded receives it and passes it on to the
    // handles.
    return m_pTool->AddPoint(hit, nID);
}

// ---- wheel and keys ------------------------------------------------------------------------------------

InteractionResult HollowToolUI::OnMouseWheel(const SlideEvent&) { return Answer(false); }

InteractionResult HollowToolUI::OnKeyEvent(const KeyEvent&) { return Answer(false); }

}  // namespace fc
