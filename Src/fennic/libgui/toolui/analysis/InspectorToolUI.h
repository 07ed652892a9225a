#pragma once
// The inspector tool's UI: bound to an inspector tool, it puts an inspector
// widget with the view's camera into its widget set, which marks the tool's
// defects, repairs one on a plain left click and reports one on a right or
// Shift/Ctrl click. A reported defect with triangles ends the inspector and
// starts face selection on the target with exactly those triangles selected
// (no selection step in the history); one without triangles changes nothing.
// Keys are never handled. A tool of another kind gets no widget.
//
// The switch of tools runs from the UI thread's event queue, after the
// widget's click has returned: ending the inspector shuts this UI down and
// drops the widget, which must not happen inside the widget's own call.
//
// The widget holds this UI; Shutdown drops the widget, which ends that
// reference. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/toolui/ToolUI.h"

namespace xgm {
class MeshDefect;
}

namespace fc {

class InspectorManipWidget;
class InspectorTool;

class InspectorToolUI : public ToolUI
{
public:
    ~InspectorToolUI() override;

    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;
    /// A new widget with this UI's camera, bound to this UI.
    virtual std::shared_ptr<InspectorManipWidget> CreateInspectorWidget();

    /// The bound inspector tool; empty when unbound or bound to another kind.
    std::shared_ptr<InspectorTool> GetInspectorTool() const { return m_pTool; }
    std::shared_ptr<InspectorTool> GetTool() const { return m_pTool; }
    std::shared_ptr<InspectorManipWidget> GetWidget() const { return m_pInspectorWidget; }

    /// Queues the switch to face selection on the defect's triangles (see the
    /// file comment); nothing for a defect without triangles.
    void OnDefectSelected(const std::shared_ptr<xgm::MeshDefect>& pDefect);

private:
    std::shared_ptr<InspectorTool> m_pTool;
    std::shared_ptr<InspectorManipWidget> m_pInspectorWidget;
    xgm::SignalConnection m_DefectSelectedConnection;
};

}  // namespace fc
