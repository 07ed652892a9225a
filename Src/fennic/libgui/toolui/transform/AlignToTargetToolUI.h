#pragma once
// The user interface of the align-to-target tool: the tool is driven from
// its panel, so the UI takes almost nothing in the 3D view. A press is left
// to the view (a click selects as it would without the tool), the release
// and a double click are taken without effect, hover moves and keys pass.
// AlignToTargetToolRenderer draws the preview. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class AlignToTargetTool;

class AlignToTargetToolUI : public ToolUI
{
public:
    AlignToTargetToolUI();
    ~AlignToTargetToolUI() override;

    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, then keeps the tool as an align-to-target tool
    /// (reported as "m_pTool" when it is not one).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Nothing: the UI keeps no settings.
    void RestoreSettings() override;
    /// Base shutdown, then the widget set is emptied.
    void Shutdown() override;

    /// Not handled, and not offered to the widgets: the view's own click runs.
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    /// Handled without effect.
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    /// True: the second click of a double click does nothing.
    bool WantsDoubleClick() override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    /// Not handled: no key reaches the widgets.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    std::shared_ptr<AlignToTargetTool> GetAlignToTargetTool() const { return m_pTool; }

private:
    std::shared_ptr<AlignToTargetTool> m_pTool;
};

}  // namespace fc
