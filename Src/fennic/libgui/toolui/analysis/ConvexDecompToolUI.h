#pragma once
// The user interface of the convex decomposition tool: the wheel and keys
// only flush a pending asynchronous change of the tool (the wheel one other
// than change 1, a key one other than change 2); an upper-case S is taken
// (and does nothing), so that it reaches no other handler while the tool is
// open. Right after the tool's activation the UI has a decomposition that
// activation left pending (a large mesh) computed behind the progress
// display. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class ConvexDecompTool;

class ConvexDecompToolUI : public ToolUI
{
public:
    ConvexDecompToolUI();
    ~ConvexDecompToolUI() override;

    /// Not handled.
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Handled exactly for 'S'.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Reports "m_pTool" for a tool that is not a convex decomposition tool.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Computes the tool's pending decomposition.
    void RestoreSettings() override;

private:
    std::shared_ptr<ConvexDecompTool> m_pTool;
};

}  // namespace fc
