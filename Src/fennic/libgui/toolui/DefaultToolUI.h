#pragma once
// The tool UI of tools that register none.
//
// It has no widgets, settings or logic of its own: when its tool also derives
// from RenderableTool, every pointer, wheel and key event (and the
// double-click query) goes to the tool's operation of the same name and the
// tool's answer comes back unchanged, so a capture names the tool; the fatal
// and abort-or-continue texts come from the tool too. For any other tool it
// answers "not handled" (false), and the 3D view's own handling takes the
// event. The tool is looked at afresh on every call.
//
// It does not apply pending asynchronous changes and never offers its (empty)
// widget set an event. Hold ticks, the warning text, binding, settings and
// shutdown are the base's.

#include "libgui/toolui/ToolUI.h"

namespace fc {

class DefaultToolUI : public ToolUI
{
public:
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    bool WantsDoubleClick() override;
    InteractionResult OnMouseDoubleClick(const MouseEvent& event) override;
    InteractionResult OnMouseDoubleClickDrag(const MouseEvent& event) override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    /// A new DefaultToolUI.
    std::shared_ptr<ToolUI> Clone() override;

    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;
    void GetAbortContinueMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;
};

}  // namespace fc
