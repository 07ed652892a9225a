#pragma once
// The orientation tool's UI: it starts the tool's orientation analysis right
// after the tool's activation and shows the scored candidates with a
// direction-set widget, through which a click selects one. It keeps no
// settings of its own; all input goes the ToolUI way to the widget set.
// UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class DirectionSetWidget;
class OrientationTool;

class OrientationToolUI : public ToolUI
{
public:
    OrientationToolUI();
    ~OrientationToolUI() override;

    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Binds; a tool of another kind is reported ("m_pTool") and gets no widget.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Starts the tool's analysis (not while the history undoes or redoes).
    void RestoreSettings() override;
    /// Detaches and empties the widget set and drops the widget.
    void Shutdown() override;

    /// A direction-set widget with this UI's camera, showing the bound tool.
    virtual std::shared_ptr<DirectionSetWidget> CreateDirectionWidget();

    std::shared_ptr<OrientationTool> GetOrientationTool() const { return m_pTool; }
    std::shared_ptr<DirectionSetWidget> GetDirectionWidget() const { return m_pDirectionWidget; }

private:
    std::shared_ptr<OrientationTool> m_pTool;
    std::shared_ptr<DirectionSetWidget> m_pDirectionWidget;
};

}  // namespace fc
