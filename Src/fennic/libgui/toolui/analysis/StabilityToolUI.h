#pragma once
// The stability tool's UI: bound to a stability tool, it puts a
// mass-properties widget with the view's camera into its widget set, which
// shows the centre of mass, its plumb line and the support polygon. Each
// wheel notch moves the contact tolerance by 0.001 (kept within 1e-6 and
// 1e6 here, and within the tool's own range by the tool); the notches of one
// turn make one asynchronous parameter change (id 1), which the tool commits
// as one undo step. A key press completes a pending change of another id.
// A tool of another kind gets no widget and takes no wheel.
//
// The widget holds this UI; Shutdown drops the widget, which ends that
// reference. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class MassPropsWidget;
class StabilityTool;

class StabilityToolUI : public ToolUI
{
public:
    /// The asynchronous change the wheel opens.
    static constexpr int WheelChangeID = 1;
    static constexpr float WheelStep = 0.001f;

    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;
    /// A new widget with this UI's camera, holding this UI.
    virtual std::shared_ptr<MassPropsWidget> CreateMassPropsWidget();

    /// The bound stability tool; empty when unbound or bound to another kind.
    std::shared_ptr<StabilityTool> GetTool() const { return m_pStabilityTool; }
    std::shared_ptr<MassPropsWidget> GetWidget() const { return m_pWidget; }

private:
    std::shared_ptr<StabilityTool> m_pStabilityTool;
    std::shared_ptr<MassPropsWidget> m_pWidget;
};

}  // namespace fc
