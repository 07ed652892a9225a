#pragma once
// The user interface of the smooth tool. It draws nothing; the wheel and the
// arrow keys nudge the tool's values, each run of nudges of one kind folded
// into one asynchronous parameter change (one undo step), committed by a
// nudge of another kind, any other key, or the tool manager's own flushing:
//
//   change id 1: the wheel, "smooth" by 0.1 per notch;
//   change id 2: Left / Right, "scale" halved / doubled;
//   change id 3: Up / Down, "smooth" by 0.1.
//
// "smooth" stays in [-2, 1] and "scale" in [0.0001, 10000]. The wheel is
// always handled; arrows are handled, any other key is not (it commits the
// pending change and goes on to the next handler). The mouse buttons keep the
// base behaviour.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class SmoothTool;

class SmoothToolUI : public ToolUI
{
public:
    static constexpr int WheelChange = 1;
    static constexpr int ScaleKeyChange = 2;
    static constexpr int SmoothKeyChange = 3;

    ~SmoothToolUI() override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding; a tool that is not a smooth tool is reported ("m_pTool").
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

private:
    std::shared_ptr<SmoothTool> m_pTool;
};

}  // namespace fc
