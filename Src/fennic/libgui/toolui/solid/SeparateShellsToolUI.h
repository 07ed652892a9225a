#pragma once
// The user interface of the separate-shells tool: no picking and no widgets
// of its own; input goes to the base operations. It only keeps the tool it is
// bound to.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class SeparateShellsTool;

class SeparateShellsToolUI : public ToolUI
{
public:
    SeparateShellsToolUI();
    ~SeparateShellsToolUI() override;

    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, then keeps the tool as a separate-shells tool (reported
    /// as "m_pTool" when it is not one).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;

    std::shared_ptr<SeparateShellsTool> GetSeparateShellsTool() const { return m_pTool; }

private:
    std::shared_ptr<SeparateShellsTool> m_pTool;
};

}  // namespace fc
