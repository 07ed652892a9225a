#pragma once
// The base of every interactive or one-shot operation of the editor.
//
// A tool is made by its ToolBuilder, handed its manager (SetToolManager),
// given the manager as listener, activated, updated, accepted or cancelled,
// and finally deactivated and shut down by the ToolManager. It talks to the
// rest of the system only through its signals, its listeners, its parameter
// set and its weak reference to the manager. Tools are always held by shared
// pointers: every signal and listener call passes the tool as one.
//
// Parameter edits. A tool changes parameters either synchronously (a slider
// drag, committed when released) or asynchronously (applied later, under a
// change id the tool chooses):
//   - BeginParameterEdit, before every user change: flushes a pending
//     asynchronous change (unless inside BeginAsyncParamChange /
//     EndAsyncParamChange) and snapshots the values once for the coming change;
//   - BeginAsyncParameterChange(id) opens an asynchronous change and snapshots;
//   - FlushAsyncParameterChange runs the tool's ApplyAsyncParameterChange and
//     closes the pending change. A typical ApplyAsyncParameterChange ends the
//     parameter set's values change and, when that made a node, pushes an
//     interaction guard: one undo step.
// The camera moving and the next synchronous edit both flush. While the
// history undoes or redoes, edits neither flush nor snapshot and nothing the
// tool records reaches the history.
//
// Without a manager, or once its history is gone, the tool is never "in undo
// or redo", pushes no guard and reports errors only to the debug output (a
// fatal abort-or-continue answer is abort).
//
// Used on the UI thread only.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ToolParameterSet.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"

namespace xgm {
class Camera;
class ScreenBoundsAccumulator;
}  // namespace xgm

namespace fc {

class Attachment;
class ToolHistoryNode;
class ToolManager;
class ToolStateChange;

/// Action codes of GetAcceptAction and GetCancelAction, carried out by the
/// tool manager.
enum ToolActionCode : int
{
    ToolActionStayActive = 2,  ///< the tool stays active
    ToolActionClose = 4,       ///< close the tool (without applying it)
    ToolActionApply = 8,       ///< on accept: apply the tool and close it; on cancel: close it
    ToolActionCancelAll = 16   ///< on accept: cancel all tools; on cancel: stay active
};

class Tool : public std::enable_shared_from_this<Tool>
{
public:
    /// Told whenever the tool calls NotifyListeners; the tool manager is one.
    class Tool_IListener
    {
    public:
        virtual ~Tool_IListener() = default;
        virtual void OnToolChanged(const std::shared_ptr<Tool>& pTool) = 0;
    };

    typedef xgm::Signal<std::shared_ptr<Tool>> ToolSignal;
    typedef xgm::Signal<const std::vector<xgm::Frame3f>&> FrameSignal;
    typedef xgm::Signal<std::shared_ptr<ToolHistoryNode>> HistorySignal;
    typedef std::vector<std::weak_ptr<Attachment>> AttachmentList;

    /// Inactive, not updated, no change pending; the parameter set's nodes
    /// leave through the history signal (ForwardHistoryNode).
    Tool();
    virtual ~Tool();

    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // ---- signals ------------------------------------------------------------
    // Slots connected to these are disconnected by Shutdown.

    /// Tool signal 1, emitted by subclasses; the tool manager relays it.
    ToolSignal m_ToolSignal1;
    /// Tool signal 2: a selection tool emits it after each change of its
    /// selection; the tool manager relays it.
    ToolSignal m_SelectionChangedSignal;
    /// Tool signal 3: emitted by Activate and Deactivate after the flag changed.
    ToolSignal m_ActivationChangedSignal;
    /// Tool signal 4: emitted by subclasses after a change that alters what the
    /// tool displays; renderers listen to it.
    ToolSignal m_ToolChangedSignal;
    /// Emitted by PublishFrame; the tool manager keeps the last list.
    FrameSignal m_FrameSignal;
    /// Every undoable step of the tool leaves through it.
    HistorySignal m_HistorySignal;

    // ---- identity and kind ----------------------------------------------------

    /// Tool type id; 0 (the generic tool) in the base.
    virtual int GetType() const;
    /// "[UNKNOWN]" in the base; each tool its own name.
    virtual std::string GetTypeName() const;
    /// True; one-shot tools answer false and are applied right after activation.
    virtual bool IsInteractive() const;
    /// False; tools that leave no deactivation step answer true.
    virtual bool IsTransient() const;
    /// True: the tools below this one on the stack take no input and draw nothing.
    virtual bool IsBlocking() const;

    // ---- life cycle -----------------------------------------------------------

    /// Stores the manager (weak). Overrides call the base first.
    virtual void SetToolManager(std::weak_ptr<ToolManager> pManager);
    /// Sets the active flag and emits the activation signal; true.
    virtual bool Activate();
    /// Clears the active and updated flags and emits the activation signal; true.
    virtual bool Deactivate();
    virtual bool IsActive() const;
    /// Sets the updated flag while the tool is active.
    virtual void Update();
    virtual bool IsUpdated() const;
    /// Called before Deactivate when the tool leaves; nothing in the base.
    virtual void OnBeforeDeactivate();
    /// Disconnects every slot of the six signals and forgets every listener:
    /// afterwards nothing the tool does reaches an old slot or listener.
    virtual void Shutdown();
    /// What accepting the tool does (a ToolActionCode).
    virtual int GetAcceptAction() = 0;
    /// What cancelling the tool does (a ToolActionCode).
    virtual int GetCancelAction() = 0;
    /// Does a one-shot tool's work; nothing in the base.
    virtual void Apply();
    /// Called on the active tool before each frame is drawn; nothing in the base.
    virtual void PreRenderUpdate();
    /// The camera moved: flushes a pending asynchronous change.
    virtual void OnCameraChanged();
    /// The whole view must be redrawn; nothing in the base.
    virtual void OnViewInvalidated();
    /// Whether the view may redraw only GetChangedRegion; false in the base.
    virtual bool HasChangedRegion();
    /// Adds what the tool changed since the last frame; nothing in the base.
    virtual void GetChangedRegion(xgm::ScreenBoundsAccumulator& region);
    /// A tool of type nToolType committed a change; nothing in the base.
    virtual void NotifyStateCommitted(int nToolType);
    /// Applies one of the tool's history nodes, forward when bRedo.
    virtual void ApplyStateChange(const std::shared_ptr<ToolHistoryNode>& pNode, bool bRedo);

    // ---- asynchronous parameter changes ---------------------------------------

    /// Opens change nChangeID (one already pending is reported and replaced)
    /// and snapshots the parameter values.
    virtual void BeginAsyncParameterChange(int nChangeID);
    /// A change is pending under another id.
    virtual bool IsOtherAsyncChangePending(int nChangeID) const;
    /// A change is pending and nChangeID is 0 or its id.
    virtual bool IsAsyncChangePending(int nChangeID) const;
    /// FlushAsyncParameterChange(bApply).
    virtual void CompleteAsyncParameterChange(bool bApply);
    /// Brackets code that opens an asynchronous change: inside the bracket
    /// BeginParameterEdit does not flush. Unbalanced calls are reported.
    virtual void BeginAsyncParamChange();
    virtual void EndAsyncParamChange();
    /// Applies the pending change. Every tool that opens asynchronous changes
    /// overrides it; the base reports the call and does nothing.
    virtual void ApplyAsyncParameterChange(bool bApply);
    /// With a change pending: ApplyAsyncParameterChange(bApply), then the
    /// change is closed (id 0). Else nothing.
    virtual void FlushAsyncParameterChange(bool bApply);

    // ---- attachments ------------------------------------------------------------

    /// Appends a weak reference.
    virtual void AddAttachment(const std::shared_ptr<Attachment>& pAttachment);
    /// Removes the first entry that refers to it; nothing when none does.
    virtual void RemoveAttachment(const std::shared_ptr<Attachment>& pAttachment);
    virtual void ClearAttachments();
    /// The list in insertion order; entries may have expired.
    virtual const AttachmentList& GetAttachments() const;

    // ---- error reports ------------------------------------------------------------

    /// Hands the code to the manager's error handler.
    virtual void ReportFatalError(unsigned int nErrorCode);
    /// The handler's answer: true to continue, false to abort.
    virtual bool ReportAbortContinueError(unsigned int nErrorCode);
    virtual void ReportWarning(unsigned int nErrorCode);

    /// What the tool can tell the user of a failure it reported under the code (a fatal
    /// error or a warning): the heading and the text, in the user's words, of the box the
    /// tool UI shows for it.
    struct FailureMessage
    {
        std::string sHeading;
        std::string sText;
    };
    /// The message of a failure reported under the code; an empty text when the tool can
    /// say no more than its UI's generic message (the default, for every code).
    virtual FailureMessage GetFailureMessage(unsigned int nErrorCode) const;

    // ---- non-virtual operations ----------------------------------------------------

    /// The manager; empty when unset or gone.
    std::shared_ptr<ToolManager> GetToolManager() const;
    /// The manager's camera; empty without one.
    std::shared_ptr<xgm::Camera> GetCamera() const;
    /// The history of the manager's context is undoing or redoing.
    bool IsInUndoRedo() const;
    /// Called before every user change of a parameter (see the file comment).
    void BeginParameterEdit();
    /// Closes the current interaction in the manager's history.
    void PushInteractionGuard();
    /// Records a change of the tool's internal state as one node (state type 1)
    /// on the history signal, followed by an interaction guard when bPushGuard.
    /// Nothing while undo or redo runs. The change itself is not applied.
    void PushToolStateChange(const std::shared_ptr<ToolStateChange>& pChange, bool bPushGuard);
    /// Emits the frame signal with a list holding the one frame.
    void PublishFrame(const xgm::Frame3f& frame);
    /// Tells each listener, in address order.
    void NotifyListeners();
    /// Adds a listener (not owned); a second addition of the same one does nothing.
    void AddListener(Tool_IListener* pListener);
    ToolParameterSet* GetParameterSet() { return &m_ParameterSet; }
    /// Emits the node on the history signal unless undo or redo runs.
    void ForwardHistoryNode(const std::shared_ptr<ToolHistoryNode>& pNode);

    /// The settings-section name of a tool type ("GENERIC_TOOL" for 0,
    /// "FACE_SELECTION_TOOL" for 2, ...); a type without a name of its own
    /// gives "HEY_YOU_NEED_TO_ADD_THIS_TYPE_TO_Tool::TypeToString".
    static std::string TypeToString(int nToolType);

protected:
    bool m_bActive = false;
    bool m_bUpdated = false;
    bool m_bAsyncParameterChangePending = false;
    int m_nPendingAsyncChangeID = 0;
    bool m_bAboutToMakeAsyncParamChange = false;

private:
    std::shared_ptr<Tool> Self();

    std::set<Tool_IListener*> m_Listeners;
    ToolParameterSet m_ParameterSet;
    std::weak_ptr<ToolManager> m_pToolManager;
    AttachmentList m_vAttachments;
};

}  // namespace fc
