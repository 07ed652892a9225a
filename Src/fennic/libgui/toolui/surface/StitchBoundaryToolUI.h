#pragma once
// The user interface of the weld-boundaries tool. It draws nothing; once the
// tool has an edit region the wheel and the Up and Down keys double or halve
// the weld tolerance, each run of one kind folded into one asynchronous
// parameter change (one undo step):
//
//   change id 1: the wheel, x2 per notch away from the user, x0.5 towards;
//   change id 2: Up x2, Down x0.5.
//
// Input of one kind first applies a pending change of the other. A key is
// handled exactly when a key change is pending afterwards. The mouse buttons
// keep the base behaviour.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class StitchBoundaryTool;

class StitchBoundaryToolUI : public ToolUI
{
public:
    static constexpr int WheelChange = 1;
    static constexpr int KeyChange = 2;

    ~StitchBoundaryToolUI() override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding; a tool that is not the weld tool is reported ("m_pTool").
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

private:
    /// Opens change nChangeID unless pending, then scales the tolerance inside it.
    void ToleranceStep(int nChangeID, float fFactor);

    std::shared_ptr<StitchBoundaryTool> m_pTool;
};

}  // namespace fc
