/*
 * Turns mouse input into edits of the tool's surface points. A press lets m_Handles pick a handle
 * and open a drag; each drag event casts the ray onto the target surface, lets a pivot under the
 * cursor override the result, and sends the new point to the tool. The handles are not moved here
 * directly: the OnPoint methods pass the tool's changes on to m_Handles, so the tool stays the one
 * source of positions.
 */
#include "libgui/toolui/surface/CurveHandleToolUI.h"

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
#include "core/InputEvent.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Ray3.h"

/// The handle of one tube end; it draws nothing itself (the set draws it).
class CurveHandleEndpointWidget : public fc::SurfacePointHandleWidget
{
public:
    CurveHandleEndpointWidget(fc::Tool* pOwner, uint32_t nID) : SurfacePointHandleWidget(nID), m_pOwner(pOwner) {}

    /// Onto the nearest point of the handle's surface, Z along that
    /// triangle's normal; nothing without a surface.
    void SetPosition(const Wm4::Vector3f& p)
    {
        // Both the surface and its mesh are needed below, the octree for the position and the mesh
        // for the normal.
        if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
            return;
        }
        Wm4::Vector3f vNearest;
        unsigned tID = xgm::IMesh::InvalidID;
        if (!m_pSurface->GetOctree().FindNearestPoint(p, vNearest, tID)) {
            return;
        }
        SurfaceFrame point;
        point.frame = xgm::Frame3f(vNearest);
        point.frame.AlignZAxis(m_pSurface->GetMesh()->GetTriNormal(tID));
        point.tID = tID;
        SetCurrent(point);
    }
    fc::Tool* GetOwner() const { return m_pOwner; }

private:
    // Not owned: it comes from get() on the tool's shared_ptr, so it must not be used once the
    // tool is gone.
    fc::Tool* m_pOwner;
    // The UI leaves it empty.
    std::shared_ptr<xgm::GSurface> m_pSurface;
};

namespace {

fc::InteractionResult Answer(bool bHandled)
{
    return fc::InteractionResult(bHandled ? fc::InteractionResult::Handled : fc::InteractionResult::NotHandled);
}

}  // namespace

namespace fc {

CurveHandleToolUI::CurveHandleToolUI() = default;

CurveHandleToolUI::~CurveHandleToolUI()
{
    // The handles are released while this object still holds the tool, and only then is that
    // reference dropped.
    m_Handles.Release();
    m_pTool.reset();
}

std::shared_ptr<ToolUI> CurveHandleToolUI::Clone() { return std::make_shared<CurveHandleToolUI>(); }

void CurveHandleToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<CurveHandleTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // The factory makes one endpoint widget for a point, carrying the point's id so that handle
    // and point can be matched later.
    m_Handles.Bind(pTool, GetCamera(), GetWidgetSet().get(), [](const std::shared_ptr<Tool>& pOwner, uint32_t nID) {
        return std::make_shared<CurveHandleEndpointWidget>(pOwner.get(), nID);
    });
    m_pPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(false);
}

void CurveHandleToolUI::Shutdown()
{
    ToolUI::Shutdown();
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->RemoveAllWidgets();
    }
    if (m_pPivotAddOn != nullptr) {
        m_pPivotAddOn->ClearSelectedPivot();
    }
    m_Handles.Disconnect();
}

void CurveHandleToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    // Only the failed boolean has its own text; other codes get whatever the base class writes.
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
    m_Handles.OnPointAdded(pTool, nID);
}

void CurveHandleToolUI::OnPointRemoved(const std::shared_ptr<Tool>&, uint32_t nID) { m_Handles.OnPointRemoved(nID); }

void CurveHandleToolUI::OnPointMoved(const std::shared_ptr<Tool>&, uint32_t nID, const SurfaceFrame&,
                                     const SurfaceFrame& after)
{
    m_Handles.OnPointMoved(nID, after);
}

// ---- dragging ------------------------------------------------------------------------------------------

InteractionResult CurveHandleToolUI::OnMouseDown(const MouseEvent& event)
{
    // BeginDrag is tried only when there is a tool, so a refused press without one leaves no drag
    // open.
    if (m_pTool == nullptr || !m_Handles.BeginDrag(Wm4::Ray3f(event.vRayOrigin, event.vRayDirection))) {
        return Answer(false);
    }
    // The capture gets a weak pointer, so it does not keep the UI alive by itself; the UI must be
    // held by a shared_ptr for it to be usable.
    return InteractionResult::MakeCapture(weak_from_this());
}

InteractionResult CurveHandleToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (!m_Handles.IsDragging() || m_pTool == nullptr) {
        return Answer(false);
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    // Still answered as handled: the drag belongs to this UI even when there is no surface to move
    // over.
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return Answer(true);
    }
    xgm::GSurface& surface = *pTarget->GetSurface();
    Wm4::Vector3f vHit;
    unsigned tHit = xgm::IMesh::InvalidID;
    // The triangle id is checked only after a hit, and before GetTriNormal uses it.
    if (!surface.GetOctree().FindRayIntersection(event.vRayOrigin, event.vRayDirection, vHit, tHit) ||
        !surface.GetMesh()->IsTriangle(tHit)) {
        // Off the surface the point stays where it was.
        return Answer(true);
    }
    SurfaceFrame point;
    point.frame = xgm::Frame3f(vHit);
    point.frame.AlignZAxis(surface.GetMesh()->GetTriNormal(tHit));
    point.tID = tHit;

    if (m_pPivotAddOn != nullptr) {
        if (const std::shared_ptr<PivotSO> pPivot = m_pPivotAddOn->FindPivotHit(event, GetScene())) {
            xgm::Frame3f pivotFrame = pPivot->GetFrame();
            // Y up to Z up: the pivot's Y axis becomes the normal.
            pivotFrame.PermuteAxes();
            xgm::Frame3f projected;
            unsigned tProjected = xgm::IMesh::InvalidID;
            // Frame and triangle id are replaced together, so the point never pairs one position
            // with another's triangle. If the projection fails, the point found by the ray stands.
            if (pTarget->FindNearestFrame(pivotFrame, projected, &tProjected)) {
                point.frame = projected;
                point.tID = tProjected;
            }
        }
    }
    // Only the tool is told; the handle follows when the change comes back through OnPointMoved.
    m_pTool->UpdatePoint(m_Handles.GetDragID(), point);
    return Answer(true);
}

InteractionResult CurveHandleToolUI::OnMouseUp(const MouseEvent&)
{
    // Handled only if a drag was really open, so other releases stay available to the view.
    return Answer(m_pTool != nullptr && m_Handles.EndDrag());
}

bool CurveHandleToolUI::WantsDoubleClick() { return true; }

InteractionResult CurveHandleToolUI::OnMouseDoubleClickUp(const MouseEvent&) { return Answer(false); }

// ---- wheel ---------------------------------------------------------------------------------------------

InteractionResult CurveHandleToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // A pending change with another id is flushed first, so that two changes do not overlap.
    // Change 1 is then opened only if it is not pending: of three wheel steps in a row, the first
    // opens it and the other two find it open.
    if (m_pTool->IsOtherAsyncChangePending(1)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    if (!m_pTool->IsAsyncChangePending(1)) {
        m_pTool->BeginAsyncParameterChange(1);
    }
    return Answer(true);
}

}  // namespace fc
