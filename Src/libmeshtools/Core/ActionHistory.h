#pragma once
// The undo history of one tools context.
//
// Every undoable change is an entry in one linear list: the tool manager
// pushes tool actions, the scene pushes scene actions, and tools and the main
// window close each user interaction with an interaction guard. The position
// is the index of the newest entry whose change is in effect; entry 0 is never
// undone. Undo applies entries backward from the position and stops on an
// interaction-state entry, so that one undo covers one interaction; redo
// applies the entries after the position forward up to where the latest undo
// (or step backward) started, so that it re-applies exactly what that undo
// reverted.
//
// Memory is held within a budget of bytes: a push that takes the total above
// the soft limit drops the oldest interactions down to the target size, always
// keeping a number of interactions and cutting only just before an
// interaction-state entry, so that no interaction is cut in half. The total
// always equals the summed sizes of the entries kept.
//
// While an undo, a redo or a step backward runs, IsInUndoRedo() is true; the
// tool manager, the tools and the scene then record nothing. When it is done,
// the tool target hears it once (IToolActionTarget::OnHistoryStepDone).
//
// Diagnostic lines go to the debug output (xgm::DebugPrintf). Used from one
// thread at a time.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/History.h"

namespace fc {

class ActionHistoryNode;
class HistoryNode;
class IToolActionTarget;
class ISceneActionTarget;

class ActionHistory
{
public:
    /// The undo budget when the configuration sets none ("Options"/"MaxUndoMemorySize").
    static constexpr uint64_t DefaultUndoBudget = 262144000;
    /// Interactions that compaction always keeps.
    static constexpr int32_t KeptUndoSteps = 10;
    /// The node count limit that both compaction callers pass.
    static constexpr uint64_t UnlimitedNodes = 2147483647;

    /// One interaction guard at position 0, limits disabled. The targets apply
    /// tool and scene actions; an expired target applies nothing.
    ActionHistory(std::weak_ptr<IToolActionTarget> pToolTarget, std::weak_ptr<ISceneActionTarget> pSceneTarget);
    virtual ~ActionHistory();

    ActionHistory(const ActionHistory&) = delete;
    ActionHistory& operator=(const ActionHistory&) = delete;

    // ---- limits -------------------------------------------------------------

    /// Stores the four values; nothing else happens until the next push.
    void SetMemoryLimits(bool bEnabled, uint64_t nSoftLimit, uint64_t nTargetSize, int32_t nKeptUndoSteps);
    bool AreMemoryLimitsEnabled() const { return m_bLimitsEnabled; }
    uint64_t GetSoftLimit() const { return m_nSoftLimit; }
    uint64_t GetTargetSize() const { return m_nTargetSize; }
    int32_t GetKeptUndoSteps() const { return m_nKeptUndoSteps; }
    /// The limits of an undo budget in bytes: enabled, soft limit 1.5 budgets,
    /// target one budget, KeptUndoSteps interactions.
    void SetUndoBudget(uint64_t nBudgetBytes);
    /// The idle compaction: Compact with the kept undo steps, no node limit
    /// and the target size. Changes nothing while the total is below the target.
    void CompactToTarget();

    // ---- recording ----------------------------------------------------------

    /// Appends a tool or scene action, dropping the entries after the position,
    /// adds its bytes and compacts when limits are enabled and the total passes
    /// the soft limit. A push during undo or redo is a programming error: it
    /// raises a developer break and goes on. An entry without a node is refused.
    void PushActionNode(const std::shared_ptr<ActionHistoryNode>& pEntry);
    /// Appends a control action holding a new guard (even after another guard).
    void PushInteractionGuard();

    // ---- stepping -----------------------------------------------------------

    /// Undoes the single entry at the position. Nothing at position 0.
    void StepBackward();
    /// Undoes one interaction: applies entries backward from the position until
    /// a tool or scene action has been undone and the entry now at the position
    /// is interaction state. With bSkipTools and a non-transient tool other
    /// than the face-selection tool active, tool actions and guards do not stop
    /// it; with the face-selection tool active only its interaction-state nodes
    /// (selection changes) count as undone tool actions.
    void Undo(bool bSkipTools);
    /// Redoes what the latest undo or step backward reverted: applies the
    /// entries after the position forward up to where it started. Without such
    /// a start (only after a push from inside an undo) it mirrors Undo's rules.
    void Redo(bool bSkipTools);

    // ---- joined steps ---------------------------------------------------------
    //
    // A finished tool is one user action however many steps its session
    // recorded (its start, parameter edits, its end and result, the tool
    // started after it): the tool manager joins them. An undo from within or
    // from the end of a joined span goes back to its start at once; so does
    // an undo whose own step only started or ended tools right after the
    // span. The redo that follows brings back everything that undo reverted.

    /// The interaction boundary at or before the position: where a step that
    /// begins now will be undone to.
    uint32_t GetStepStart() const { return FindBoundaryAtOrBefore(GetPosition()); }
    /// Joins the entries after nStart up to the newest into one undo step.
    /// Nothing when nStart is not before the position.
    void JoinStepsSince(uint32_t nStart);
    /// Marks the entries after nStart up to the newest as a session that left
    /// nothing behind (a cancelled tool): an undo from its end passes over it
    /// and undoes the step before it, so the session never comes back. Nothing
    /// when nStart is not before the position, or when the session holds a
    /// scene action (a change it may have left in the scene).
    void PassOverStepsSince(uint32_t nStart);

    // ---- trimming -----------------------------------------------------------

    /// Drops the oldest entries when the list has nMaxNodes entries or more or
    /// the total is nMaxBytes or more: keeps the newest entries while they stay
    /// below both limits and always at least nMinUndoSteps interactions, and
    /// cuts just before an interaction-state entry (or keeps entry 0). Never
    /// cuts past the position, so what was undone can still be redone.
    void Compact(uint64_t nMinUndoSteps, uint64_t nMaxNodes, uint64_t nMaxBytes);
    /// Drops the entries after the position, recomputes the total and dumps.
    void DiscardRedoNodes();
    /// No entries at all (no guard), position 0, total 0.
    void Clear();

    // ---- state ----------------------------------------------------------------

    bool IsInUndoRedo() const { return m_bInUndoRedo; }
    uint64_t GetTotalBytes() const { return m_nTotalBytes; }
    uint32_t GetPosition() const { return m_Entries.GetPosition(); }
    uint32_t GetSize() const { return m_Entries.Size(); }
    /// The entry at nIndex, or empty past the end.
    std::shared_ptr<ActionHistoryNode> GetEntry(uint32_t nIndex) const;
    bool CanUndo() const { return m_Entries.CanStepBack(); }
    bool CanRedo() const { return m_Entries.CanStepForward(); }

    /// One line "[%3d] %-70s %-15s %s %dkb" per entry, then "...%d actions, %d kb".
    void DumpHistory() const;

    /// "[ControlAction]", "[ToolAction]", "[SceneAction]", else "UNKNOWN ACTION".
    static const char* ActionKindToString(int32_t nKind);
    /// "[InteractionState]", "[ApplicationState]", else "UNKNOWN STATETYPE".
    static const char* StateTypeToString(int32_t nStateType);

private:
    struct ActiveToolState;

    void StepOverInteraction(bool bForward, bool bSkipTools);
    // The earliest start of a joined span holding the index (start < index <= end).
    bool FindJoinedStart(uint32_t nIndex, uint32_t& nStart) const;
    // The same, for the first span reached going back from the index over
    // entries that only start or end tools.
    bool FindJoinedBehindToolSteps(uint32_t nIndex, uint32_t& nStart) const;
    // Undoes entries until the position is nTarget.
    void StepBackTo(uint32_t nTarget);
    // Drops the spans that reach past the position (their end goes with the redo part).
    void DropJoinedAfterPosition();
    // Undoes the passed-over sessions that end at the position.
    void StepBackOverPassedSessions();
    void StepForwardTo(uint32_t nTarget);
    // Remembers where an undo or step backward started, when it moved.
    void AddRedoMark(uint32_t nStart);
    bool TakeRedoMark(uint32_t& nTarget);
    // Tells the tool target that a step is done, unless it runs inside another.
    void NotifyStepDone();
    bool CanStep(bool bForward) const;
    // Moves one entry back (the entry at the position) or forward (the entry
    // after it) and returns that entry.
    std::shared_ptr<ActionHistoryNode> TakeStep(bool bForward);
    ActiveToolState QueryActiveTool() const;
    // Applies a tool or scene action; false for a control action or an unknown kind.
    bool ApplyEntry(const ActionHistoryNode& entry, bool bForward);
    bool IsInteractionStateAt(uint32_t nIndex) const;
    uint64_t SumBytes(uint32_t nFirst, uint32_t nEnd) const;
    uint32_t FindCropPoint(uint64_t nMinUndoSteps, uint64_t nMaxNodes, uint64_t nMaxBytes) const;
    uint32_t FindBoundaryAtOrBefore(uint32_t nIndex) const;
    // Pushes after dropping the redo part, keeping the total equal to the kept entries' sum.
    void AppendEntry(const std::shared_ptr<ActionHistoryNode>& pEntry);

    std::weak_ptr<IToolActionTarget> m_pToolTarget;
    std::weak_ptr<ISceneActionTarget> m_pSceneTarget;
    bool m_bLimitsEnabled = false;
    uint64_t m_nSoftLimit = 2147483647;
    uint64_t m_nTargetSize = 2147483647;
    int32_t m_nKeptUndoSteps = 2147483647;
    History<std::shared_ptr<ActionHistoryNode>> m_Entries;
    uint64_t m_nTotalBytes = 0;
    bool m_bInUndoRedo = false;
    // Where the undos and steps backward since the last change started, the
    // latest last; every mark lies after the position, in decreasing order.
    std::vector<uint32_t> m_vRedoMarks;
    // Joined spans: (start, end) entry indices, one undo step between them.
    std::vector<std::pair<uint32_t, uint32_t>> m_vJoined;
    // Passed-over sessions: (start, end) entry indices that an undo from the
    // end crosses without stopping.
    std::vector<std::pair<uint32_t, uint32_t>> m_vPassed;
};

}  // namespace fc
