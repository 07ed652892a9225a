#pragma once
// The inspector tool's UI, first form: bound to an inspector tool, it puts an
// inspector widget with the view's camera into its widget set, which marks
// the tool's defects and repairs or reports one on a click. What the UI does
// with a reported defect comes with the UI's work; the signal is there to
// connect to. A tool of another kind gets no widget.
//
// The widget holds this UI; Shutdown drops the widget, which ends that
// reference. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class InspectorManipWidget;
class InspectorTool;

class InspectorToolUI : public ToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;

    /// The bound inspector tool; empty when unbound or bound to another kind.
    std::shared_ptr<InspectorTool> GetTool() const { return m_pInspectorTool; }
    std::shared_ptr<InspectorManipWidget> GetWidget() const { return m_pWidget; }

private:
    std::shared_ptr<InspectorTool> m_pInspectorTool;
    std::shared_ptr<InspectorManipWidget> m_pWidget;
};

}  // namespace fc
