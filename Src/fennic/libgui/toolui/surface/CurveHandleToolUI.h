#pragma once
// The 3D-view input of Add Tube: each of the tool's surface points is shown as
// an endpoint handle. Pressing a handle and dragging moves its point over the
// target's surface (one undo step per drag that moved it); over a pivot the
// point goes to the surface point nearest the pivot, with the pivot's Y axis
// as its normal. A ray that meets neither keeps the point where it was. A
// wheel step opens the tool's asynchronous change 1 (flushing a change of
// another id first) and changes nothing itself.
//
// The handles follow the points through the add-on's signals; points that
// existed before the UI was bound get none. The UI keeps no settings and
// draws nothing itself: the handle set does, and the tool's renderer draws
// the tube. UI thread only.

#include <cstdint>
#include <memory>

#include "libgui/toolui/SurfacePointHandles.h"
#include "libgui/toolui/ToolUI.h"

namespace fc {

class CurveHandleTool;
class ToolUIPivotHitAddOn;

class CurveHandleToolUI : public ToolUI
{
public:
    typedef SurfacePointToolAddOn::SurfacePoint SurfaceFrame;

    CurveHandleToolUI();
    ~CurveHandleToolUI() override;

    /// Captures a press on an endpoint handle whose drag the add-on opens.
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// True: the second press of a double click never starts a drag.
    bool WantsDoubleClick() override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, the add-on's signals, a handle set in the widget set and
    /// the pivot picking.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Base shutdown, every widget out of the widget set, no pivot marked,
    /// the signals released.
    void Shutdown() override;
    /// The text of the failed boolean at accept.
    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

    void OnPointAdded(const std::shared_ptr<Tool>& pTool, uint32_t nID);
    void OnPointRemoved(const std::shared_ptr<Tool>& pTool, uint32_t nID);
    void OnPointMoved(const std::shared_ptr<Tool>& pTool, uint32_t nID, const SurfaceFrame& before,
                      const SurfaceFrame& after);

    const std::shared_ptr<xgm::HandleWidgetSet>& GetHandleSet() const { return m_Handles.GetSet(); }
    uint32_t GetDragHandleID() const { return m_Handles.GetDragID(); }

private:
    std::shared_ptr<CurveHandleTool> m_pTool;
    SurfacePointHandles m_Handles;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pPivotAddOn;
};

}  // namespace fc
