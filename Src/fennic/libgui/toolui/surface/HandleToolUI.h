#pragma once
// The user interface of Tube Handle. It draws nothing and keeps no settings;
// while the tool builds a handle the wheel and the Up and Down keys step the
// tool's "refine", each run of one kind folded into one asynchronous
// parameter change (one undo step):
//
//   change id 1: the wheel, +0.025 per notch away from the user, -0.025 towards;
//   change id 2: Up +0.01, Down -0.01.
//
// Input of one kind first applies a pending change of the other; a press in
// the view applies either (the base press). Without a handle being built the
// wheel goes on down the input chain and keys are not handled. A key is
// handled exactly when a key change is pending afterwards.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class HandleTool;

class HandleToolUI : public ToolUI
{
public:
    static constexpr int WheelChange = 1;
    static constexpr int KeyChange = 2;
    static constexpr float WheelStep = 0.025f;
    static constexpr float KeyStep = 0.01f;

    ~HandleToolUI() override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding; a tool that is not the handle tool is reported ("m_pTool").
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

private:
    /// Opens change nChangeID unless pending, then moves "refine" by fStep inside it.
    void RefineStep(int nChangeID, float fStep);

    std::shared_ptr<HandleTool> m_pTool;
};

}  // namespace fc
