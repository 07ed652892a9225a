#pragma once
// The user interface of the unify patches tool: an upper-case S runs one
// unification step on the tool's copies; the wheel and keys first flush a
// pending asynchronous change of the tool (the wheel one other than change 1,
// a key one other than change 2). Nothing else is handled. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class UnifyPatchesTool;

class UnifyPatchesToolUI : public ToolUI
{
public:
    UnifyPatchesToolUI();
    ~UnifyPatchesToolUI() override;

    /// Not handled.
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// 'S': one step, handled; other keys are not handled.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Reports "m_pTool" for a tool that is not a unify patches tool.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

private:
    std::shared_ptr<UnifyPatchesTool> m_pTool;
};

}  // namespace fc
