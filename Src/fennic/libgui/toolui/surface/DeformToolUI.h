#pragma once
// The 3D-view input of Warp (DeformTool): each of the tool's handles is shown
// as a point handle of a handle set. A right click or a double click on the
// region adds or removes the handle at the picked vertex (over a pivot: at
// the region vertex nearest to the pivot's origin); a left press on a handle
// captures the pointer and the drag moves the handle in the view plane (over
// a pivot: onto the pivot's origin), one undo step per drag that moved it; a
// left press elsewhere is left to the view. The release that ends a handle
// drag is answered as handled (the view then draws the handles anew); other
// releases are not. Wheel and keys go to the tool.
//
// The handles follow the tool's handle signals, so undo and redo move them
// too. The UI draws nothing itself: the handle set does, and the tool's
// renderer draws the bent region. UI thread only.

#include <cstdint>
#include <memory>

#include "base/Signal.h"
#include "libgui/toolui/ToolUI.h"

namespace xgm {
class HandleWidgetSet;
}

namespace fc {

class DeformTool;
class ToolUIPivotHitAddOn;

class DeformToolUI : public ToolUI
{
public:
    DeformToolUI();
    ~DeformToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// True: double clicks add and remove handles.
    bool WantsDoubleClick() override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, the tool's handle signals, a handle set in the widget set
    /// (with a handle for every handle the tool has) and the pivot picking.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Base shutdown, every widget out of the widget set, no pivot marked,
    /// the signals released.
    void Shutdown() override;
    /// "Deform Failed" for a bake that failed.
    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

    const std::shared_ptr<xgm::HandleWidgetSet>& GetHandleSet() const { return m_pSet; }
    /// The vertex id of the handle being dragged, -1 without a drag.
    int GetPressedHandle() const { return m_nPressed; }

private:
    bool ToggleAt(const MouseEvent& event);
    void OnHandleAdded(int vID);
    void OnHandleRemoved(int vID);
    void OnHandleMoved(int vID);

    std::shared_ptr<DeformTool> m_pTool;
    std::shared_ptr<xgm::HandleWidgetSet> m_pSet;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pPivotAddOn;
    int m_nPressed = -1;
    xgm::ScopedSignalConnection m_AddedConnection;
    xgm::ScopedSignalConnection m_RemovedConnection;
    xgm::ScopedSignalConnection m_MovedConnection;
};

}  // namespace fc
