#pragma once
// The 3D-view input of the hollow tool: every escape-hole point of the tool is
// shown as a point handle; a double click on the inner shell adds a hole
// point there, and a double click on a handle or within 10 pixels of a point
// removes it; pressing a handle and dragging moves its point over the shell
// (one undo step when it moved). A ray that misses the shell changes nothing.
//
// The handles follow the tool's surface points through the add-on's signals,
// also while the history undoes or redoes; points that existed before the UI
// was bound get none. Wheel and keys are left to the next handlers. The UI
// keeps no settings. UI thread only.

#include <cstdint>
#include <memory>

#include "libgui/toolui/SurfacePointHandles.h"
#include "libgui/toolui/ToolUI.h"

namespace fc {

class HollowTool;

class HollowToolUI : public ToolUI
{
public:
    typedef SurfacePointToolAddOn::SurfacePoint SurfaceFrame;

    HollowToolUI();
    ~HollowToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    bool WantsDoubleClick() override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, the add-on's signals, and a handle set in the widget set.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;
    /// Names the holes an accept could not drill.
    void GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

    /// Adds or removes one hole point for the double click; true when taken.
    bool TryToggleHandle(const MouseEvent& event);
    void OnPointAdded(const std::shared_ptr<Tool>& pTool, uint32_t nID);
    void OnPointRemoved(const std::shared_ptr<Tool>& pTool, uint32_t nID);
    void OnPointMoved(const std::shared_ptr<Tool>& pTool, uint32_t nID, const SurfaceFrame& before,
                      const SurfaceFrame& after);

    const std::shared_ptr<xgm::HandleWidgetSet>& GetHandleSet() const { return m_Handles.GetSet(); }
    uint32_t GetDragHandleID() const { return m_Handles.GetDragID(); }

private:
    std::shared_ptr<HollowTool> m_pTool;
    SurfacePointHandles m_Handles;
};

}  // namespace fc
