#pragma once
// The thickness tool's UI (tool type 63): a regions widget in the 3D view
// with one marker per thin region of the tool's analysis (fed by a
// ThicknessRegionsSource over the object's surface). Clicking a marker whose
// region has triangles ends the thickness tool and starts face selection on
// the same object with exactly those triangles selected (no selection step
// in the history); a region without triangles does nothing. Keys are never
// handled; no settings are kept.
//
// The switch of tools runs from the UI thread's event queue after the
// widget's click has returned: ending the tool shuts this UI down and drops
// the widget, which must not happen inside the widget's own call. A switch
// whose tool is no longer the active one by then is dropped. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/toolui/ToolUI.h"

namespace fc {

class IRegionOfInterest;
class RegionsActionWidget;
class ThicknessAnalysisTool;

class ThicknessAnalysisToolUI : public ToolUI
{
public:
    ~ThicknessAnalysisToolUI() override;

    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// A tool of another kind is reported ("m_pTool") and gets no widget.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;
    /// A new widget with this UI's camera over the object and a fresh source.
    virtual std::shared_ptr<RegionsActionWidget> CreateRegionsWidget();

    std::shared_ptr<ThicknessAnalysisTool> GetTool() const { return m_pTool; }
    std::shared_ptr<RegionsActionWidget> GetRegionsWidget() const { return m_pRegionsWidget; }
    /// Queues the switch to face selection (see the file comment).
    void OnRegionClicked(const std::shared_ptr<IRegionOfInterest>& pRegion);

private:
    std::shared_ptr<ThicknessAnalysisTool> m_pTool;
    std::shared_ptr<RegionsActionWidget> m_pRegionsWidget;
    xgm::SignalConnection m_ClickConnection;
};

}  // namespace fc
