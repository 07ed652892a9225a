#pragma once
// The tool UI of the UV layout tool: a left drag over the target paints a
// stroke (one stamp per event that hits the surface), the cursor over the
// surface moves the brush, and the wheel, "]" and "[" scale the brush by 1.1
// or 1 / 1.1. Every press first clears the tool's stroke flag; presses and
// drags off the target, and other buttons, are left to the view. UI thread
// only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class UVLayoutTool;

class UVLayoutToolUI : public ToolUI
{
public:
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    bool WantsDoubleClick() override { return true; }
    InteractionResult OnMouseDoubleClick(const MouseEvent& event) override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// "Cannot Accept" and what to do when the strips do not fit; else the base's.
    void GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;
    /// Keeps the tool as a UV layout tool ("m_pTool" when it is not one).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

    /// 0 idle, 1 painting.
    int GetStrokeState() const { return m_nStrokeState; }
    bool IsDoubleClicked() const { return m_bDoubleClicked; }

private:
    /// Hands a hit of the event's pixel ray on the target to the tool as the
    /// brush position.
    bool PickAndMoveBrush(const MouseEvent& event);

    std::shared_ptr<UVLayoutTool> m_pTool;
    int m_nStrokeState = 0;
    bool m_bDoubleClicked = false;
};

}  // namespace fc
