/*
 * Keeps a handle set in step with a tool's surface points and turns presses on handles into
 * interactive updates. Bind connects three add-on signals, whose callbacks add, remove or move the
 * handle with the point's ID. Drags go the other way, from a ray to a handle, to its ID, to the
 * add-on. The add-on is a plain pointer that does not keep the tool alive, so the tool must
 * outlast the drag calls until Release clears it.
 */
#include "libgui/toolui/SurfacePointHandles.h"

#include "Core/MeshToolsAssert.h"
#include "Core/Tool.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

void SurfacePointHandleWidget::OnTranslate(const Wm4::Vector3f& p, bool bRelative)
{
    // From origin (1, 0, 0), p = (0, 2, 0) gives (1, 2, 0) when relative and (0, 2, 0) when
    // absolute; the axes stay as they are.
    m_Current.frame.GetOrigin() = bRelative ? m_Current.frame.GetOrigin() + p : p;
    m_Last = m_Current;
}

void SurfacePointHandleWidget::OnRotate(const Wm4::Matrix3f&, bool) { fcASSERT(false); }

SurfacePointHandles::SurfacePointHandles() : m_nDragID(xgm::IMesh::InvalidID) {}

SurfacePointHandles::~SurfacePointHandles() { Release(); }

void SurfacePointHandles::Bind(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<xgm::Camera>& pCamera,
                               WidgetSet* pWidgets, HandleFactory makeHandle)
{
    // A new tool without an add-on makes no connections below, so the old tool's signals have to
    // be cut here.
    Disconnect();
    m_MakeHandle = std::move(makeHandle);
    m_nDragID = xgm::IMesh::InvalidID;
    const auto pAddOn = std::dynamic_pointer_cast<SurfacePointToolAddOn>(pTool);
    m_pAddOn = pAddOn.get();
    if (pAddOn != nullptr) {
        m_AddedConnection =
            pAddOn->PointAdded.Connect([this](std::shared_ptr<Tool> p, uint32_t nID) { OnPointAdded(p, nID); });
        m_RemovedConnection =
            pAddOn->PointRemoved.Connect([this](std::shared_ptr<Tool>, uint32_t nID) { OnPointRemoved(nID); });
        m_MovedConnection = pAddOn->PointMoved.Connect(
            [this](std::shared_ptr<Tool>, uint32_t nID, const SurfaceFrame&, const SurfaceFrame& after) {
                OnPointMoved(nID, after);
            });
    }
    m_pSet = std::make_shared<xgm::HandleWidgetSet>(pCamera);
    if (pWidgets != nullptr) {
        pWidgets->AddWidget(m_pSet);
    }
}

void SurfacePointHandles::Disconnect()
{
    m_AddedConnection.Disconnect();
    m_RemovedConnection.Disconnect();
    m_MovedConnection.Disconnect();
}

void SurfacePointHandles::Release()
{
    Disconnect();
    // Without a set the point callbacks return at once and no ray hits a handle.
    m_pSet.reset();
    m_pAddOn = nullptr;
}

void SurfacePointHandles::OnPointAdded(const std::shared_ptr<Tool>& pTool, uint32_t nID)
{
    if (m_pSet == nullptr || !m_MakeHandle) {
        return;
    }
    const std::shared_ptr<SurfacePointHandleWidget> pHandle = m_MakeHandle(pTool, nID);
    // The signal carries only the ID, so the starting frame is read from the add-on.
    SurfaceFrame point;
    if (const auto pAddOn = std::dynamic_pointer_cast<SurfacePointToolAddOn>(pTool)) {
        pAddOn->GetPoint(nID, point);
    }
    pHandle->SetSurfaceFrame(point);
    m_pSet->AddHandle(pHandle);
}

void SurfacePointHandles::OnPointRemoved(uint32_t nID)
{
    if (m_pSet == nullptr) {
        return;
    }
    // Finding no handle is normal: points older than the binding never got one.
    if (const std::shared_ptr<xgm::IHandleWidget> pHandle = m_pSet->FindHandle(static_cast<int32_t>(nID))) {
        const bool bOK = m_pSet->RemoveHandle(pHandle);
        fcASSERT(bOK);
    }
}

void SurfacePointHandles::OnPointMoved(uint32_t nID, const SurfaceFrame& after)
{
    if (m_pSet == nullptr) {
        return;
    }
    const auto pHandle =
        std::dynamic_pointer_cast<SurfacePointHandleWidget>(m_pSet->FindHandle(static_cast<int32_t>(nID)));
    if (pHandle != nullptr) {
        pHandle->SetSurfaceFrame(after);
        m_pSet->UpdateHandles();
    }
}

std::shared_ptr<SurfacePointHandleWidget> SurfacePointHandles::FindHitHandle(const Wm4::Ray3f& ray) const
{
    return m_pSet != nullptr ? std::dynamic_pointer_cast<SurfacePointHandleWidget>(m_pSet->FindHitHandle(ray))
                             : nullptr;
}

bool SurfacePointHandles::BeginDrag(const Wm4::Ray3f& ray)
{
    // Cleared first, so that each failing return leaves IsDragging() false.
    m_nDragID = xgm::IMesh::InvalidID;
    if (m_pAddOn == nullptr) {
        return false;
    }
    const std::shared_ptr<SurfacePointHandleWidget> pHandle = FindHitHandle(ray);
    if (pHandle == nullptr) {
        return false;
    }
    const uint32_t nID = static_cast<uint32_t>(pHandle->GetID());
    // The release of an earlier drag was lost: that drag ends unrecorded.
    if (m_pAddOn->IsInInteractiveUpdate()) {
        m_pAddOn->CancelInteractiveUpdate();
    }
    if (!m_pAddOn->BeginInteractiveUpdate(nID)) {
        return false;
    }
    // Recorded only after the add-on has accepted the update, so EndDrag never ends one that did
    // not begin.
    m_nDragID = nID;
    return true;
}

bool SurfacePointHandles::EndDrag()
{
    if (!IsDragging() || m_pAddOn == nullptr) {
        return false;
    }
    m_pAddOn->EndInteractiveUpdate(m_nDragID);
    m_nDragID = xgm::IMesh::InvalidID;
    return true;
}

void SurfacePointHandles::CancelDrag()
{
    // Asks the add-on and not m_nDragID, so an open update that this object did not record is
    // cancelled too.
    if (m_pAddOn != nullptr && m_pAddOn->IsInInteractiveUpdate()) {
        m_pAddOn->CancelInteractiveUpdate();
    }
    m_nDragID = xgm::IMesh::InvalidID;
}

}  // namespace fc
