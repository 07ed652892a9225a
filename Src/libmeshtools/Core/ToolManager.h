#pragma once
// The tool manager of one tools context: which tools are alive.
//
// It keeps a stack of tools. The top one is the active tool; the tools below
// it are suspended (deactivated, not shut down). ActivateTool asks the type's
// builder whether the tool may be made for the targets, makes it, runs the
// caller's initializer around its activation, pushes and activates it;
// AcceptActiveTool and CancelActiveTool carry out the action code the tool
// answers. Every change of the stack and of activation is recorded as a tool
// action in the context's history (ToolManagerHistoryNodes.h), and the
// manager undoes and redoes those itself (UndoToolAction / RedoToolAction),
// so that undo and redo rebuild the stack. While the history undoes or
// redoes, nothing records.
//
// Stacked tools have the manager as listener and its handlers connected to
// their signals: tool signals 1 and 2 are relayed, history nodes become tool
// actions and published frames are kept. A popped tool is shut down.
//
// Besides that it offers what tools consult: the history, scene, camera,
// error handler, registry, brush settings and job manager; the selection
// summary builders judge; the large-memory confirmation; unit conversions;
// the records of what the last tool created. Its activation and accept paths
// (ActivateTool, AcceptActiveTool, CancelActiveTool, and the activations and
// updates its undo and redo make) catch what a tool throws and report it
// through the error handler; the stack and the history stay consistent.
//
// Tool jobs and guarded executions (ToolManagerExecution.cpp): the job
// manager follows SetThreadCount; long tool functions run through
// ExecuteBoolFunction / ExecuteFunction under the execution lock and the
// application's progress-tracking executor; LockContext / UnlockContext take
// the context's mutex for algorithms that share its data.
//
// Held by a shared pointer; the context owns it and the manager holds the
// context weakly, tools and UIs hold the manager weakly. Used on the UI
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Core/HistoryActionTargets.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolExecutionLock.h"
#include "base/IExectionController.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class Camera;
class IParallelJobManager;
class ISpatialTargetQuery;
template <class Real>
class ICoordinateXForm3;
class IFrameBufferManager;
}  // namespace xgm

namespace fc {

class ActionHistory;
class BrushSettingsManager;
class HistoryNode;
class MeshToolsContext;
class Scene;
class SceneObject;
class SemanticDB;
class ToolErrorHandler;
class ToolInitializer;
class ToolRegistry;
class ToolSequenceAction;
class ToolStackChangeHistoryNode;

class ToolManager : public std::enable_shared_from_this<ToolManager>,
                    public Tool::Tool_IListener,
                    public IToolActionTarget,
                    public xgm::IExectionController
{
public:
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;
    typedef std::vector<std::shared_ptr<Tool>> ToolList;
    typedef xgm::Signal<> NotifySignal;

    /// A face group a tool created: its ID and a value the tool sets (0 from
    /// the face-group tool).
    struct NewGroupRecord
    {
        int32_t nGroupID = 0;
        int32_t nValue = 0;
    };

    /// An empty stack, a new tool registry, brush settings manager,
    /// single-threaded job manager and GenericToolErrorHandler; the memory
    /// warning off. The context gives it its history (SetActionHistory).
    explicit ToolManager(std::weak_ptr<MeshToolsContext> pContext = std::weak_ptr<MeshToolsContext>());
    /// Drops its references to stacked tools without deactivating them.
    ~ToolManager() override;

    ToolManager(const ToolManager&) = delete;
    ToolManager& operator=(const ToolManager&) = delete;

    // ---- signals (public: other subsystems connect to them) -------------------

    /// A stacked tool called NotifyListeners.
    NotifySignal m_ToolChangedSignal;
    /// A stacked tool emitted its tool signal 1 / its selection-changed signal.
    NotifySignal m_ToolSignal1Relay;
    NotifySignal m_ToolSignal2Relay;
    /// The stack changed (push, pop on request, accept, cancel, revert).
    NotifySignal m_StackChangedSignal;
    /// Around every activation attempt of the top tool.
    NotifySignal m_BeforeActivationSignal;
    NotifySignal m_AfterActivationSignal;
    /// An undo or redo step, or the deactivation of all tools, is done: the
    /// tools it passed through on the way (see IsPassingThroughTools) are gone.
    NotifySignal m_StackSettledSignal;

    // ---- queries ----------------------------------------------------------------

    /// The top tool; empty with an empty stack.
    std::shared_ptr<Tool> GetActiveTool() const;
    bool HasActiveTool() override;
    bool IsActiveToolTransient() override;
    /// The active tool's type id (0 without one).
    int32_t GetActiveToolType() override;
    /// Appends the stacked tools from the top down; with bStopAtBlocking it
    /// stops after the first blocking tool.
    void GetToolStack(ToolList& vTools, bool bStopAtBlocking) const;
    /// What the active tool's builder answers; false without either.
    bool ActiveToolUsesAcceptCancel();
    /// The type's builder judges the summary of the objects (of the scene's
    /// selection when pvObjects is null); false without a builder.
    bool CanActivateTool(unsigned int nToolType, const ObjectList* pvObjects);
    /// True exactly while a tool's Activate runs.
    bool IsInToolActivation() const { return m_bInToolActivation; }

    // ---- commands -----------------------------------------------------------------

    /// Builds, pushes and activates a tool of the type for the targets (hidden
    /// objects other than decals are left out unless bKeepHiddenObjects). A
    /// transient tool on top is closed first, with everything below it. The
    /// new active tool, or empty: no builder or it refused, no tool made, the
    /// initializer aborted, activation failed, or a one-shot tool that has
    /// already been applied.
    std::shared_ptr<Tool> ActivateTool(unsigned int nToolType, const ObjectList& vTargets,
                                       ToolInitializer* pInitializer,
                                       const std::shared_ptr<ToolSequenceAction>& pSequenceAction,
                                       bool bKeepHiddenObjects);
    /// The targets ActivateTool builds a tool on when given vTargets: in their
    /// order, without empty entries and (unless bKeepHiddenObjects) without
    /// hidden objects other than decals.
    ObjectList KeptTargets(const ObjectList& vTargets, bool bKeepHiddenObjects) const;
    /// Carries out the active tool's accept action: 8 closes the whole stack
    /// and then applies the tool (or runs the pending sequence action), 4
    /// closes the tool, 16 cancels all tools, 2 stays. Nothing with an empty
    /// stack; otherwise the stack-changed signal at the end.
    void AcceptActiveTool();
    /// Carries out the active tool's cancel action: 4 and 8 close the tool,
    /// anything else stays. Nothing with an empty stack.
    void CancelActiveTool();
    /// Closes every tool and, with bPushGuard, ends the interaction; nothing
    /// with an empty stack.
    void CancelAllTools(bool bPushGuard);
    /// Pops every tool, recording each step; one stack-changed signal.
    void DeactivateAllTools();
    /// Removes, deactivates and shuts down the top tool and reactivates the
    /// one below. False with an empty stack.
    bool PopTool(bool bEmitStackChanged, bool bRecord);
    bool ActivateTopTool(bool bRecord);
    bool DeactivateTopTool(bool bRecord);
    /// OnCameraChanged / OnViewInvalidated on every stacked tool, top down.
    void NotifyCameraChanged();
    void NotifyViewInvalidated();
    /// Completes a pending asynchronous parameter change of the active tool.
    void CompleteActiveToolParameterChange();
    /// The context's notification hook; nothing.
    void OnContextNotification() {}

    // ---- Tool::Tool_IListener -----------------------------------------------------------

    void OnToolChanged(const std::shared_ptr<Tool>& pTool) override;

    // ---- sequence actions ---------------------------------------------------------------

    /// Makes the action the pending one (a pending one is dropped, with a
    /// trace) and records it. Always true.
    bool PushToolSequenceAction(const std::shared_ptr<ToolSequenceAction>& pAction);
    /// As PushToolSequenceAction; reports a call without an active tool.
    void PushSequenceActionForActiveTool(const std::shared_ptr<ToolSequenceAction>& pAction);
    /// Takes the first pending action (recorded); empty when none.
    std::shared_ptr<ToolSequenceAction> PopToolSequenceAction();
    /// Takes the first pending action and runs it; the tool it started.
    std::shared_ptr<Tool> RunNextSequenceAction(const ToolList& vCompletedTools);
    size_t GetPendingSequenceActionCount() const { return m_vSequenceActions.size(); }

    // ---- history --------------------------------------------------------------------------

    /// Records (while the history is not undoing or redoing) one of the
    /// manager's own steps about the top stack entry, and returns the node.
    std::shared_ptr<HistoryNode> RecordStackChange(bool bPushed, bool bTransient);
    std::shared_ptr<HistoryNode> RecordActivationChange(bool bActivated);
    std::shared_ptr<HistoryNode> RecordTransientActivation();
    /// Records a clone of the action.
    std::shared_ptr<HistoryNode> RecordSequenceActionChange(const std::shared_ptr<ToolSequenceAction>& pAction,
                                                            bool bPushed);
    /// Pushes the node as a tool action unless the history undoes or redoes;
    /// every stacked tool's history signal ends here.
    void PushToolHistoryNode(const std::shared_ptr<HistoryNode>& pNode);
    /// Applies a tool action backward / forward (called by the history).
    void UndoToolAction(const std::shared_ptr<HistoryNode>& pNode) override;
    void RedoToolAction(const std::shared_ptr<HistoryNode>& pNode) override;
    /// Emits m_StackSettledSignal (called by the history).
    void OnHistoryStepDone() override;
    /// Builds the tool a stack node describes for the objects it names and
    /// pushes it, inactive. False when an object is gone or no tool was made.
    bool RestoreToolFromStackNode(const std::shared_ptr<ToolStackChangeHistoryNode>& pNode);

    // ---- selection summary ------------------------------------------------------------------

    /// The summary of the objects (of the scene's selection when pvObjects is null).
    ToolSelectionSummary MakeSelectionSummary(const ObjectList* pvObjects);

    // ---- errors and confirmation ------------------------------------------------------------

    /// The handler tools report errors to; never empty (setting an empty one
    /// is reported and keeps the current handler).
    std::shared_ptr<ToolErrorHandler> GetErrorHandler() const { return m_pErrorHandler; }
    /// The tool call the manager is running ("Activate", "Apply", "Undo" ...),
    /// so that an error a tool reports from inside it can say where it
    /// happened; empty between calls.
    const char* GetCurrentStep() const { return m_pCurrentStep != nullptr ? m_pCurrentStep : ""; }
    void SetErrorHandler(const std::shared_ptr<ToolErrorHandler>& pHandler);
    void SetMemoryWarningEnabled(bool bEnabled) { m_bMemoryWarningEnabled = bEnabled; }
    void SetMemoryWarningThreshold(uint64_t nBytes) { m_nMemoryWarningThreshold = nBytes; }
    bool IsMemoryWarningEnabled() const { return m_bMemoryWarningEnabled; }
    uint64_t GetMemoryWarningThreshold() const { return m_nMemoryWarningThreshold; }
    /// True without asking while the warning is off or the estimate is below
    /// the threshold; otherwise the error handler's yes/no answer to "This
    /// operation may require over N MB of RAM. ...".
    bool ConfirmLargeMemoryUse(uint64_t nEstimatedBytes);

    // ---- units (of the context's scene; without a scene: millimetres, scale 1) -------------

    int GetSceneUnits() const;
    double GetWorldToSceneScale() const;
    double GetSceneToWorldScale() const;
    float WorldToScene(float x) const;
    float SceneToWorld(float x) const;
    float MillimetersToWorld(float x) const;
    float WorldToMillimeters(float x) const;
    float MillimetersToScene(float x) const;
    float SceneToMillimeters(float x) const;
    double GetSceneGridIncrement() const;
    /// The world origin mapped by the scene transform.
    Wm4::Vector3d GetWorldOriginInScene() const;
    /// A mapping between world and scene coordinates through the scene transform.
    std::shared_ptr<xgm::ICoordinateXForm3<float>> CreateCoordinateXForm() const;

    // ---- scene and services -----------------------------------------------------------------

    std::shared_ptr<MeshToolsContext> GetContext() const { return m_pContext.lock(); }
    std::shared_ptr<Scene> GetScene() const;
    /// The history of the manager's context (a weak reference: the context owns it).
    void SetActionHistory(std::weak_ptr<ActionHistory> pHistory) { m_pHistory = std::move(pHistory); }
    /// Empty before SetActionHistory or after the history is gone.
    std::shared_ptr<ActionHistory> GetActionHistory() const { return m_pHistory.lock(); }
    /// The history undoes or redoes.
    bool IsInUndoRedo() const;
    /// An undo, a redo or the deactivation of all tools runs: tools become
    /// active for a moment on its way, and what shows the active tool can
    /// wait for m_StackSettledSignal.
    bool IsPassingThroughTools() const { return m_bDeactivatingAll || IsInUndoRedo(); }
    std::shared_ptr<SemanticDB> GetSemanticDB() const;
    /// A query over the scene's projection target; empty without one.
    std::shared_ptr<xgm::ISpatialTargetQuery> GetProjectionTarget() const;
    bool HasProjectionTarget() const;
    /// The builders of the context's tool types, made with the manager.
    std::shared_ptr<ToolRegistry> GetToolRegistry() const { return m_pToolRegistry; }
    /// The view camera that tools read; the 3D view sets it.
    std::shared_ptr<xgm::Camera> GetCamera() const { return m_pCamera; }
    void SetCamera(const std::shared_ptr<xgm::Camera>& pCamera) { m_pCamera = pCamera; }
    /// What grabs images of the 3D view (thumbnails, PNG files); the view installs it.
    std::shared_ptr<xgm::IFrameBufferManager> GetImageRenderer() const { return m_pImageRenderer; }
    void SetImageRenderer(const std::shared_ptr<xgm::IFrameBufferManager>& p) { m_pImageRenderer = p; }
    std::shared_ptr<BrushSettingsManager> GetBrushSettingsManager() const { return m_pBrushSettingsManager; }
    void SetBrushSettingsManager(const std::shared_ptr<BrushSettingsManager>& p) { m_pBrushSettingsManager = p; }
    /// The manager block jobs of tools run on; never empty (setting an empty
    /// one is reported and keeps the current one).
    std::shared_ptr<xgm::IParallelJobManager> GetJobManager() const { return m_pJobManager; }
    void SetJobManager(const std::shared_ptr<xgm::IParallelJobManager>& pJobManager);

    // ---- tool jobs and guarded executions ---------------------------------------------------

    /// The application's progress display for guarded executions.
    using IProgressTrackingExecutor = ToolExecutionLock::IProgressTrackingExecutor;

    /// Below 2 a single-threaded job manager, otherwise a threaded one with
    /// that many workers, whose blocks that throw are reported through the
    /// error handler (on the thread that ran the job). The previous one is
    /// released.
    virtual void SetThreadCount(unsigned nThreads);
    /// Not owned: the caller keeps it alive as long as the manager.
    void SetProgressTrackingExecutor(IProgressTrackingExecutor* pExecutor);
    /// Through the executor under the execution lock when there is one,
    /// otherwise at once (ToolExecutionLock). Reported when a tool's
    /// activation runs ("m_bInToolActivation == false"); it goes on.
    bool ExecuteBoolFunction(std::function<bool()> function, bool bFlag) override;
    void ExecuteFunction(std::function<void()> function, bool bFlag) override;
    /// The same for a job that reports progress and watches for cancel: it
    /// gets the progress display's monitor, or none without an executor.
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancelable) override;
    /// The context's mutex (MeshToolsContext::LockMutex / UnlockMutex);
    /// nothing without a context.
    void LockContext() override;
    void UnlockContext() override;
    /// Whether a guarded execution is running.
    virtual bool IsExecutionLocked();
    /// Returns once no guarded execution runs.
    virtual void WaitForExecution();

    // ---- records of what tools created ------------------------------------------------------

    void AddNewObjectID(const std::shared_ptr<SceneObject>& pObject);
    /// The recorded objects still in the scene, in recording order.
    void GetNewObjects(ObjectList& vObjects) const;
    void AddNewGroupID(const NewGroupRecord& record);
    void AddNewGroupIDs(const std::vector<NewGroupRecord>& vRecords);
    std::vector<NewGroupRecord> GetNewGroupIDs() const { return m_vNewGroups; }
    /// Keeps a copy of the frames a stacked tool published.
    void OnToolFramesPublished(const std::vector<xgm::Frame3f>& vFrames) { m_vPublishedFrames = vFrames; }
    std::vector<xgm::Frame3f> GetPublishedFrames() const { return m_vPublishedFrames; }

protected:
    /// Builds a tool with the type's builder; empty (reported) without one.
    std::shared_ptr<Tool> BuildTool(unsigned int nToolType, const ObjectList& vTargets);
    /// Makes the tool the inactive top of the stack, deactivating the former
    /// top, and connects the manager to it. Always true.
    bool PushTool(const std::shared_ptr<Tool>& pTool, const ObjectList& vTargets, bool bRecord);
    /// Takes a pushed tool back by one undo step, which cannot be redone.
    bool RevertToolActivation();

private:
    struct StackEntry
    {
        int32_t nType = 0;
        ObjectList vTargets;
        std::shared_ptr<Tool> pTool;
        // Where the step that started the tool begins in the history (-1:
        // unknown, the tool came back through undo or redo); its accept joins
        // everything since into one undo step.
        int64_t nHistoryStart = -1;
        // The history's position when the tool was asked for (-1: unknown);
        // a cancel passes over everything since.
        int64_t nHistoryPosition = -1;
    };

    /// Deactivates, (records,) removes and shuts down the top tool, then
    /// reactivates the one below or empties the sequence actions.
    void RemoveTopTool(bool bRecordPop);
    /// Runs a tool call; what it throws is reported through the error handler.
    /// False when it threw.
    bool Guarded(const std::shared_ptr<Tool>& pTool, const char* pWhere, const std::function<void()>& call);
    void ReportToolException(const std::shared_ptr<Tool>& pTool, const char* pWhere, const char* pWhat);

    std::weak_ptr<MeshToolsContext> m_pContext;
    std::weak_ptr<ActionHistory> m_pHistory;
    std::shared_ptr<xgm::IFrameBufferManager> m_pImageRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<ToolRegistry> m_pToolRegistry;
    std::shared_ptr<BrushSettingsManager> m_pBrushSettingsManager;
    std::shared_ptr<xgm::IParallelJobManager> m_pJobManager;
    ToolExecutionLock m_ExecutionLock;
    std::vector<StackEntry> m_vToolStack;
    bool m_bInToolActivation = false;
    bool m_bDeactivatingAll = false;
    std::vector<std::shared_ptr<ToolSequenceAction>> m_vSequenceActions;
    std::vector<NewGroupRecord> m_vNewGroups;
    std::vector<xgm::Frame3f> m_vPublishedFrames;
    std::vector<int32_t> m_vNewObjectIDs;
    std::shared_ptr<ToolErrorHandler> m_pErrorHandler;
    const char* m_pCurrentStep = nullptr;
    uint64_t m_nMemoryWarningThreshold = UINT64_MAX;
    bool m_bMemoryWarningEnabled = false;
};

}  // namespace fc
