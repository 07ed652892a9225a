#pragma once
// The user interface of the set-UV tool: everything the user sets goes
// through the tool's property panel. Mouse and wheel input get the base
// behaviour; keys are never offered to the tool or the widget set, so that
// they fall through to the view's own shortcuts.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class SetUVTool;

class SetUVToolUI : public ToolUI
{
public:
    SetUVToolUI();
    ~SetUVToolUI() override;

    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, then keeps the tool as a set-UV tool (reported as
    /// "m_pTool" when it is not one).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Not handled, without offering the key to anyone.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    std::shared_ptr<SetUVTool> GetSetUVTool() const { return m_pTool; }

private:
    std::shared_ptr<SetUVTool> m_pTool;
};

}  // namespace fc
