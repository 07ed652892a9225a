#pragma once
// The user interface of the smooth boundary tool: every pinned loop vertex
// (a constraint of the tool's vertex-constraint add-on, added after binding)
// shows as a point handle at its pin.
//
//   - a double click on the mesh within 10 pixels of a loop vertex pins it
//     there; a double click on a handle removes its pin, also off the mesh;
//   - pressing a handle and dragging moves its pin over the target mesh; the
//     release records one move when the pin moved;
//   - the wheel (change id 1, +-1 per notch) and Up / Down (change id 2, +-5)
//     change "iterations", never below 0; each run of one kind is one
//     asynchronous change, and input of the other kind applies it first.
//
// The handles follow the add-on's signals. The connections are scoped and
// dropped in Shutdown: the add-on belongs to the tool, which history nodes
// may keep alive after this UI is gone.

#include <memory>

#include "base/Signal.h"
#include "libgui/toolui/ToolUI.h"

namespace xgm {
template <class Real>
class Frame3;
class HandleWidgetSet;
}  // namespace xgm

namespace fc {

class SmoothBoundaryTool;

class SmoothBoundaryToolUI : public ToolUI
{
public:
    static constexpr int WheelChange = 1;
    static constexpr int KeyChange = 2;
    /// The pick distance of a double click around a loop vertex.
    static constexpr float PickPixels = 10.0f;

    SmoothBoundaryToolUI();
    ~SmoothBoundaryToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    bool WantsDoubleClick() override { return true; }
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, the add-on's three signals, the handle set.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Drops the signal connections, then the base's shutdown.
    void Shutdown() override;

    /// Adds or removes one pin at the event; true when the event is taken.
    bool TryToggleHandle(const MouseEvent& event);
    void OnConstraintAdded(const std::shared_ptr<Tool>& pTool, unsigned vID);
    void OnConstraintRemoved(const std::shared_ptr<Tool>& pTool, unsigned vID);
    void OnConstraintMoved(const std::shared_ptr<Tool>& pTool, unsigned vID, const xgm::Frame3<float>& oldFrame,
                           const xgm::Frame3<float>& newFrame);

    const std::shared_ptr<xgm::HandleWidgetSet>& GetHandleSet() const { return m_pHandleSet; }
    unsigned GetDragHandleID() const { return m_nDragHandleID; }

private:
    /// Opens change nChangeID unless pending and writes the iterations inside it.
    void WriteIterations(int nChangeID, int nIterations);

    std::shared_ptr<SmoothBoundaryTool> m_pTool;
    std::shared_ptr<xgm::HandleWidgetSet> m_pHandleSet;
    unsigned m_nDragHandleID;
    xgm::ScopedSignalConnection m_AddedConnection;
    xgm::ScopedSignalConnection m_RemovedConnection;
    xgm::ScopedSignalConnection m_MovedConnection;
};

}  // namespace fc
