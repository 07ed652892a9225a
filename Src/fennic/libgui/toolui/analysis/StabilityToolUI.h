#pragma once
// The stability tool's UI, first form: bound to a stability tool, it puts a
// mass-properties widget with the view's camera into its widget set, which
// shows the centre of mass, its plumb line and the support polygon. The wheel
// and the rest of the UI's work come later. A tool of another kind gets no
// widget.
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
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;

    /// The bound stability tool; empty when unbound or bound to another kind.
    std::shared_ptr<StabilityTool> GetTool() const { return m_pStabilityTool; }
    std::shared_ptr<MassPropsWidget> GetWidget() const { return m_pWidget; }

private:
    std::shared_ptr<StabilityTool> m_pStabilityTool;
    std::shared_ptr<MassPropsWidget> m_pWidget;
};

}  // namespace fc
