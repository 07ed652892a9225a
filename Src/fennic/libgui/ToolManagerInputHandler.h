#pragma once
// Where the 3D view offers input that neither navigation nor a capture took:
// the tool stack of one scene UI context.
//
// Each operation answers what the first UI on the tool stack (top first) that
// does not answer 0 answers. Tool UIs do not exist yet, so every operation
// answers 0 (not handled) and the view selects on an unhandled press; the
// tool UI framework extends this class in place.
//
// It keeps the context's registry of tool-UI prototypes: one entry per tool
// type id below 1000, empty where the id has no UI of its own. Start-up
// registration fills it; the tool UI framework clones from it for each tool on
// the stack.

#include <memory>
#include <vector>

#include "libgui/InteractionHandler.h"

namespace fc {

struct KeyEvent;
class MouseEvent;
class SlideEvent;
class ToolManager;
class ToolUI;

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

    /// Number of entries of the tool-UI registry: every tool type id is below it.
    static constexpr unsigned int ToolUIRegistrySize = 1000;
    /// Files the prototype under the tool type id, replacing an earlier one. An
    /// id outside the registry is reported and ignored.
    void RegisterToolUI(unsigned int eType, const std::shared_ptr<ToolUI>& pPrototype);
    /// The prototype under the id; empty when there is none.
    std::shared_ptr<ToolUI> GetToolUIPrototype(unsigned int eType) const;

private:
    std::weak_ptr<ToolManager> m_pToolManager;
    std::vector<std::shared_ptr<ToolUI>> m_vToolUIRegistry;
};

}  // namespace fc
