#pragma once
// Where the 3D view offers input that neither navigation nor a capture took:
// the tool stack of one scene UI context.
//
// Each operation answers what the first UI on the tool stack (top first) that
// does not answer 0 answers. Tool UIs do not exist yet, so every operation
// answers 0 (not handled) and the view selects on an unhandled press; the
// tool UI framework extends this class in place.

#include <memory>

#include "libgui/InteractionHandler.h"

namespace fc {

struct KeyEvent;
class MouseEvent;
class SlideEvent;
class ToolManager;

class ToolManagerInputHandler
{
public:
    explicit ToolManagerInputHandler(std::weak_ptr<ToolManager> pToolManager = std::weak_ptr<ToolManager>());
    virtual ~ToolManagerInputHandler();
    ToolManagerInputHandler(const ToolManagerInputHandler&) = delete;
    ToolManagerInputHandler& operator=(const ToolManagerInputHandler&) = delete;

    virtual InteractionResult OnMouseDown(const MouseEvent& event);
    virtual InteractionResult OnMouseDrag(const MouseEvent& event);
    virtual InteractionResult OnMouseUp(const MouseEvent& event);
    virtual InteractionResult OnMouseMove(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClick(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickDrag(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickUp(const MouseEvent& event);
    virtual InteractionResult OnMouseWheel(const SlideEvent& event);
    virtual InteractionResult OnKeyEvent(const KeyEvent& event);
    /// Whether a double click goes to the tools as one; false here.
    virtual bool WantsDoubleClick();
    /// The view released a capture that a UI of the stack made.
    virtual void ForgetCapture();

    std::shared_ptr<ToolManager> GetToolManager() const { return m_pToolManager.lock(); }

private:
    std::weak_ptr<ToolManager> m_pToolManager;
};

}  // namespace fc
