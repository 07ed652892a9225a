#pragma once
// Where the 3D view offers input that neither navigation nor a capture took:
// the tools of one scene UI context, through their tool UIs.
//
// It keeps the context's registry of tool-UI prototypes (one entry per tool
// type id below 1000, filled at start-up) and a DefaultToolUI prototype for
// the ids without one. At every stack-changed signal of the context's tool
// manager it shuts down the UIs it had and, for each tool of the input list
// (the stack from the top down to the first tool that blocks the ones below,
// normally the top tool alone), clones the tool's prototype and binds the
// clone; so a started tool's UI is bound before the tool's activation. At the
// after-activation signal the active tool's UI restores its settings: a tool
// reactivated because the one above it ended already got its new UI after the
// activation and restores nothing.
//
// Input: each event goes to the UIs in list order; the first answer that is
// not 0 is returned unchanged (with its capture). Hover moves, drags and
// double-click drags reach no UI while the top tool is inactive.
//
// It is also the tool manager's error handler: a tool's fatal error, warning
// and abort-or-continue question become message boxes whose texts the top
// tool's UI gives, and the manager's yes/no questions a "Warning!" box. The
// boxes go through an IToolErrorBoxes service (the program's modal boxes
// unless another is set).
//
// Made by its scene UI context, which calls Initialize once. UI thread only.

#include <memory>
#include <vector>

#include "Core/ToolErrorHandler.h"
#include "base/Signal.h"
#include "libgui/toolui/InteractionHandler.h"

namespace fc {

class GenericClipboard;
class IToolErrorBoxes;
struct KeyEvent;
class MeshToolsContext;
class MouseEvent;
class SlideEvent;
class Tool;
class ToolManager;
class ToolUI;

class ToolManagerInputHandler : public std::enable_shared_from_this<ToolManagerInputHandler>,
                                public ToolErrorHandler
{
public:
    ToolManagerInputHandler();
    ~ToolManagerInputHandler() override;
    ToolManagerInputHandler(const ToolManagerInputHandler&) = delete;
    ToolManagerInputHandler& operator=(const ToolManagerInputHandler&) = delete;

    /// Keeps the context (weakly), makes the default UI prototype, connects to
    /// the tool manager's stack-changed and after-activation signals and
    /// becomes the manager's error handler. Held by a shared pointer first.
    void Initialize(const std::shared_ptr<MeshToolsContext>& pContext);

    /// Files the prototype under the tool type id, replacing an earlier one. An
    /// id outside the registry is reported and ignored.
    void RegisterToolUI(unsigned int eType, const std::shared_ptr<ToolUI>& pPrototype);
    /// The prototype under the id; empty when there is none.
    std::shared_ptr<ToolUI> GetToolUIPrototype(unsigned int eType) const;
    /// The active UI bound to the tool; empty when none is.
    std::shared_ptr<ToolUI> FindActiveToolUI(const std::shared_ptr<Tool>& pTool) const;
    /// The UIs of the tools that take input, top tool first.
    const std::vector<std::shared_ptr<ToolUI>>& GetActiveToolUIs() const { return m_vToolStackUIs; }

    virtual InteractionResult OnMouseDown(const MouseEvent& event);
    virtual InteractionResult OnMouseDrag(const MouseEvent& event);
    virtual InteractionResult OnMouseUp(const MouseEvent& event);
    virtual InteractionResult OnMouseMove(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClick(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickDrag(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickUp(const MouseEvent& event);
    virtual InteractionResult OnMouseWheel(const SlideEvent& event);
    virtual InteractionResult OnKeyEvent(const KeyEvent& event);
    /// Whether some active UI takes double clicks as such.
    virtual bool WantsDoubleClick();
    /// Offers the clipboard to the UIs in order until one answers.
    virtual void OnCopy(const std::shared_ptr<GenericClipboard>& pClipboard);
    /// The view released a capture that a UI of the stack made; nothing here.
    virtual void ForgetCapture();

    /// The tool manager's stack changed: shut the UIs down, clone and bind new ones.
    void OnToolStackChanged();
    /// The top tool was activated: its UI restores its settings. A transient
    /// tool that a redo builds again restores them once the history step is
    /// done, since settings are neither read nor written inside one;
    /// otherwise it would run on defaults and store those when it ends.
    void OnToolActivated();
    /// The history step is done: a UI activated inside it restores its settings.
    void OnToolStackSettled();

    // ---- ToolErrorHandler -------------------------------------------------------------

    /// Logs "Tool <type name> failed in <step>: <exception text>", then
    /// reports the fatal error ToolExceptionErrorCode.
    void ReportToolException(const std::shared_ptr<Tool>& pTool, const char* pWhat) override;
    /// Logs the failure (a tool's own code with the tool manager's current
    /// step) and the box's words, then shows the top UI's box.
    void ReportFatalError(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) override;
    bool AskAbortOrContinue(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) override;
    void ReportWarning(const std::shared_ptr<Tool>& pTool, unsigned int nErrorCode) override;
    bool AskYesNo(const char* pQuestion) override;

    /// Replaces the box service; empty restores the program's modal boxes.
    void SetErrorBoxes(const std::shared_ptr<IToolErrorBoxes>& pBoxes);

    /// The tool manager of the context; empty before Initialize or once it is gone.
    std::shared_ptr<ToolManager> GetToolManager() const;

    /// Number of entries of the tool-UI registry: every tool type id is below it.
    static constexpr unsigned int ToolUIRegistrySize = 1000;

private:
    template <class Offer>
    InteractionResult OfferToUIs(Offer offer, bool bNeedsActiveTop);
    /// The top UI when it is bound to the tool; for a tool not on the tool
    /// stack an unbound copy of its type's UI; reported ("false") otherwise.
    std::shared_ptr<ToolUI> TopUIOf(const std::shared_ptr<Tool>& pTool) const;
    std::shared_ptr<IToolErrorBoxes> Boxes() const;

    std::weak_ptr<MeshToolsContext> m_pContext;
    std::vector<std::shared_ptr<ToolUI>> m_vToolStackUIs;
    std::vector<std::shared_ptr<ToolUI>> m_vToolUIRegistry;
    std::shared_ptr<ToolUI> m_pDefaultToolUI;
    std::shared_ptr<IToolErrorBoxes> m_pErrorBoxes;
    xgm::ScopedSignalConnection m_StackChangedConnection;
    xgm::ScopedSignalConnection m_ActivatedConnection;
    xgm::ScopedSignalConnection m_SettledConnection;
    std::weak_ptr<ToolUI> m_pSettingsPendingUI;
};

}  // namespace fc
