#pragma once
// The print-bed layout tool's UI: it starts the packing right after the
// tool's activation. It has no widgets and no settings of its own; all input
// goes the ToolUI way. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class PrintBedLayoutTool;

class PrintBedLayoutToolUI : public ToolUI
{
public:
    PrintBedLayoutToolUI();
    ~PrintBedLayoutToolUI() override;

    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Binds; a tool of another kind is reported ("m_pTool").
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Starts the packing (not while the history undoes or redoes).
    void RestoreSettings() override;
    void Shutdown() override;

    std::shared_ptr<PrintBedLayoutTool> GetLayoutTool() const { return m_pTool; }

private:
    std::shared_ptr<PrintBedLayoutTool> m_pTool;
};

}  // namespace fc
