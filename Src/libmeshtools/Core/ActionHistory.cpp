/*
 * Keeps a linear list of recorded actions with a current position, and undoes or redoes by moving
 * that position and handing the passed entries to a tool target or a scene target. Pushing cuts
 * off the entries ahead of the position, updates the byte total and may trim the front of the
 * list. Undo joins several entries into one user step, guided by entry types and by recorded index
 * spans, and leaves marks so that redo can return to where the undo began. Spans and marks are
 * plain indices into the list, so whatever truncates, crops or clears the entries must adjust them
 * too. A shared flag is set while entries are applied and holds back the end-of-step notice until
 * the outermost step is over.
 */
#include "Core/ActionHistory.h"

#include <algorithm>

#include "Core/HistoryActionTargets.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolTypeIds.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// Sets a flag for the life of the scope and gives it back its old value, also
// when a target throws.
class FlagScope
{
public:
    // Saving the old value instead of clearing on exit lets scopes nest: Undo sets the flag and
    // StepBackTo sets it again, and leaving the inner scope keeps it true for the rest of the
    // undo.
    explicit FlagScope(bool& bFlag) : m_bFlag(bFlag), m_bOld(bFlag) { m_bFlag = true; }
    ~FlagScope() { m_bFlag = m_bOld; }
    // A copy would write the old value back a second time, possibly in the middle of a later step.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_bFlag;
    bool m_bOld;
};

// Whole kilobytes for the log, rounded down: 1535 bytes print as 1.
int KB(uint64_t nBytes) { return static_cast<int>(nBytes >> 10); }

}  // namespace

// Snapshot of the tool target, taken for each entry a step passes. All flags stay false when the
// target is gone or no tool is active, so the skip rules then see no running tool.
struct ActionHistory::ActiveToolState
{
    bool bActive = false;
    bool bSelectionTool = false;
    bool bTransient = false;
};

ActionHistory::ActionHistory(std::weak_ptr<IToolActionTarget> pToolTarget,
                             std::weak_ptr<ISceneActionTarget> pSceneTarget)
    : m_pToolTarget(std::move(pToolTarget)), m_pSceneTarget(std::move(pSceneTarget))
{
    // Entry 0 is a floor for undo to rest on; the backward walks in this class stop at index 0 and
    // do not examine it.
    PushInteractionGuard();
}

ActionHistory::~ActionHistory() = default;

// Only stores the limits. Nothing is trimmed until the next PushActionNode or an explicit
// compaction.
void ActionHistory::SetMemoryLimits(bool bEnabled, uint64_t nSoftLimit, uint64_t nTargetSize, int32_t nKeptUndoSteps)
{
    m_bLimitsEnabled = bEnabled;
    m_nSoftLimit = nSoftLimit;
    m_nTargetSize = nTargetSize;
    m_nKeptUndoSteps = nKeptUndoSteps;
}

// Trimming starts above 1.5 budgets and aims for one budget, so a full history is not cropped
// again on each push. With a budget of 100 MB, a push that brings the total above 150 MB cuts it
// back to about 100 MB.
void ActionHistory::SetUndoBudget(uint64_t nBudgetBytes)
{
    // 1.5 budgets without the overflow of 3 * budget.
    SetMemoryLimits(true, nBudgetBytes + nBudgetBytes / 2, nBudgetBytes, KeptUndoSteps);
}

// Works even when the automatic limits are disabled. A negative step count is clamped first,
// because converted to unsigned it would become huge and keep everything.
void ActionHistory::CompactToTarget()
{
    Compact(static_cast<uint64_t>(std::max(0, m_nKeptUndoSteps)), UnlimitedNodes, m_nTargetSize);
}

// ---- recording -----------------------------------------------------------------

void ActionHistory::PushActionNode(const std::shared_ptr<ActionHistoryNode>& pEntry)
{
    // Recording from inside an undo or redo would cut off the very entries the step is moving away
    // from.
    if (m_bInUndoRedo) {
        lgDebugBreak();
    }
    if (!pEntry || !pEntry->GetNode()) {
        fcASSERT(pEntry && pEntry->GetNode());
        return;
    }
    const std::shared_ptr<HistoryNode> pNode = pEntry->GetNode();
    // Appending comes before the new bytes are added, since it first takes the dropped redo
    // entries out of the same total.
    AppendEntry(pEntry);
    const uint64_t nBytes = pNode->GetSizeBytes();
    m_nTotalBytes += nBytes;

    xgm::DebugPrintf("[ActionHistory] Pushed Action Node: %-20s  (%d kb)\n", pNode->Describe().c_str(), KB(nBytes));
    xgm::DebugPrintf("[ActionHistory] cur total is %d of %d kb  (actual max is %dkb)\n", KB(m_nTotalBytes),
                     KB(m_nSoftLimit), KB(m_nTargetSize));

    if (m_bLimitsEnabled && m_nTotalBytes > m_nSoftLimit) {
        Compact(static_cast<uint64_t>(std::max(0, m_nKeptUndoSteps)), UnlimitedNodes, m_nTargetSize);
    }
}

void ActionHistory::PushInteractionGuard()
{
    AppendEntry(std::make_shared<ActionHistoryNode>(ControlAction, std::make_shared<InteractionGuardHistoryNode>()));
}

void ActionHistory::AppendEntry(const std::shared_ptr<ActionHistoryNode>& pEntry)
{
    // Marks name positions ahead of the current one, and the push replaces those entries.
    m_vRedoMarks.clear();
    DropJoinedAfterPosition();
    // The push drops the redo part; its bytes leave the total with it.
    if (m_Entries.CanStepForward()) {
        // Must be summed before the push, while the entries still exist. At position 4 of 8
        // entries, this subtracts entries 5 to 7.
        m_nTotalBytes -= SumBytes(GetPosition() + 1, GetSize());
    }
    m_Entries.Push(pEntry);
}

// ---- stepping --------------------------------------------------------------------

void ActionHistory::StepBackward()
{
    if (!m_Entries.CanStepBack()) {
        return;
    }
    const uint32_t nStart = GetPosition();
    {
        // The inner block ends the flagged span before NotifyStepDone, which would otherwise
        // return without notifying.
        FlagScope inUndoRedo(m_bInUndoRedo);
        DumpHistory();
        const std::shared_ptr<ActionHistoryNode> pEntry = TakeStep(false);
        ApplyEntry(*pEntry, false);
    }
    AddRedoMark(nStart);
    NotifyStepDone();
}

void ActionHistory::Undo(bool bSkipTools)
{
    const uint32_t nStart = GetPosition();
    {
        // One flagged span for the whole undo: the passed-over sessions and
        // the interaction are one step for whoever waits for its end.
        FlagScope inUndoRedo(m_bInUndoRedo);
        // Sessions marked as passed over are undone first without counting as the user's step; the
        // step proper starts from where they began.
        StepBackOverPassedSessions();
        uint32_t nJoined = 0;
        if (FindJoinedBehindToolSteps(GetPosition(), nJoined)) {
            StepBackTo(nJoined);
        } else {
            StepOverInteraction(false, bSkipTools);
        }
    }
    AddRedoMark(nStart);
    NotifyStepDone();
}

void ActionHistory::NotifyStepDone()
{
    // A step started by a target during another step stays silent here; the outermost one notifies
    // once the flag is back to false.
    if (m_bInUndoRedo) {
        return;
    }
    if (const std::shared_ptr<IToolActionTarget> pTools = m_pToolTarget.lock()) {
        pTools->OnHistoryStepDone();
    }
}

// Walks back from nIndex over entries that only start or end tools (and
// guards): true, with the span's start, when that reaches into a joined span.
bool ActionHistory::FindJoinedBehindToolSteps(uint32_t nIndex, uint32_t& nStart) const
{
    // With a joined span covering entries 4 to 6 and tool start-up entries at 7 and 8, an undo
    // from 8 walks to 6, finds the span and returns 3, so entries 8 down to 4 are undone together.
    for (uint32_t i = nIndex; i > 0; --i) {
        if (FindJoinedStart(i, nStart)) {
            return true;
        }
        const std::shared_ptr<ActionHistoryNode> pEntry = GetEntry(i);
        // A scene change or a user's step inside a tool (a stroke, an edit)
        // stops the walk; a tool's own start-up records do not.
        if (pEntry == nullptr || pEntry->GetKind() == SceneAction ||
            (pEntry->GetKind() == ToolAction && pEntry->GetNode()->GetType() == InteractionState &&
             std::dynamic_pointer_cast<ToolHistoryNode>(pEntry->GetNode()) != nullptr)) {
            return false;
        }
    }
    return false;
}

// Undoes the entries after nTarget, newest first, and leaves the position on nTarget, whose own
// entry stays in effect.
void ActionHistory::StepBackTo(uint32_t nTarget)
{
    FlagScope inUndoRedo(m_bInUndoRedo);
    while (GetPosition() > nTarget && m_Entries.CanStepBack()) {
        const std::shared_ptr<ActionHistoryNode> pEntry = TakeStep(false);
        ApplyEntry(*pEntry, false);
    }
}

// Makes everything recorded after nStart one undo step. A span excludes its start and includes its
// end: from position 3 to 7 it holds entries 4 to 7. If nothing was recorded since nStart, no span
// is added.
void ActionHistory::JoinStepsSince(uint32_t nStart)
{
    const uint32_t nEnd = GetPosition();
    if (nStart >= nEnd) {
        return;
    }
    // A span inside the new one is covered by it.
    m_vJoined.erase(std::remove_if(m_vJoined.begin(), m_vJoined.end(),
                                   [&](const std::pair<uint32_t, uint32_t>& span) {
                                       return span.first >= nStart && span.second <= nEnd;
                                   }),
                    m_vJoined.end());
    m_vJoined.emplace_back(nStart, nEnd);
}

void ActionHistory::PassOverStepsSince(uint32_t nStart)
{
    const uint32_t nEnd = GetPosition();
    if (nStart >= nEnd) {
        return;
    }
    // A session that contains a scene change is not marked, so its scene change still counts as a
    // step of its own instead of being undone along with another one.
    for (uint32_t i = nStart + 1; i <= nEnd; ++i) {
        const std::shared_ptr<ActionHistoryNode> pEntry = GetEntry(i);
        if (pEntry == nullptr || pEntry->GetKind() == SceneAction) {
            return;
        }
    }
    // A joined span inside the session goes with it.
    m_vJoined.erase(std::remove_if(m_vJoined.begin(), m_vJoined.end(),
                                   [&](const std::pair<uint32_t, uint32_t>& span) {
                                       return span.first >= nStart && span.second <= nEnd;
                                   }),
                    m_vJoined.end());
    m_vPassed.emplace_back(nStart, nEnd);
}

// The loop handles sessions that lie back to back: with spans 2 to 5 and 5 to 8, an undo at 8 goes
// to 5 and then to 2. Only a span ending exactly at the position matches, so a session followed by
// other entries is left for later.
void ActionHistory::StepBackOverPassedSessions()
{
    for (;;) {
        const uint32_t nPosition = GetPosition();
        const auto it = std::find_if(m_vPassed.begin(), m_vPassed.end(),
                                     [nPosition](const std::pair<uint32_t, uint32_t>& span) {
                                         return span.second == nPosition && span.first < nPosition;
                                     });
        if (it == m_vPassed.end()) {
            return;
        }
        StepBackTo(it->first);
    }
}

// Spans may overlap, and the earliest start wins. With spans 2 to 6 and 4 to 9, index 5 gives 2
// and index 8 gives 4. When no span holds the index, nStart is left untouched.
bool ActionHistory::FindJoinedStart(uint32_t nIndex, uint32_t& nStart) const
{
    bool bFound = false;
    for (const std::pair<uint32_t, uint32_t>& span : m_vJoined) {
        if (span.first < nIndex && nIndex <= span.second && (!bFound || span.first < nStart)) {
            nStart = span.first;
            bFound = true;
        }
    }
    return bFound;
}

// Call before the list grows, while the position still marks the last entry that survives. A span
// ending exactly at the position is kept; one reaching beyond it would cover entries that are
// being replaced.
void ActionHistory::DropJoinedAfterPosition()
{
    const uint32_t nPosition = GetPosition();
    for (std::vector<std::pair<uint32_t, uint32_t>>* pSpans : {&m_vJoined, &m_vPassed}) {
        pSpans->erase(std::remove_if(pSpans->begin(), pSpans->end(),
                                     [nPosition](const std::pair<uint32_t, uint32_t>& span) {
                                         return span.second > nPosition;
                                     }),
                      pSpans->end());
    }
}

// A mark takes precedence, so a redo covers the same entries as the undo that left it, including
// joined spans and passed sessions. Without one, the step ends by the entry types.
void ActionHistory::Redo(bool bSkipTools)
{
    uint32_t nTarget = 0;
    if (TakeRedoMark(nTarget)) {
        StepForwardTo(nTarget);
    } else {
        StepOverInteraction(true, bSkipTools);
    }
    NotifyStepDone();
}

// The marks form a stack with the nearest position on top. Undoing from 9 to 6 and then from 6 to
// 2 leaves 9 and 6, so the redos stop at 6 and then at 9. An undo that did not move leaves no
// mark.
void ActionHistory::AddRedoMark(uint32_t nStart)
{
    if (GetPosition() < nStart && nStart < GetSize()) {
        while (!m_vRedoMarks.empty() && m_vRedoMarks.back() <= nStart) {
            m_vRedoMarks.pop_back();
        }
        m_vRedoMarks.push_back(nStart);
    }
}

bool ActionHistory::TakeRedoMark(uint32_t& nTarget)
{
    // Marks at or behind the position were overtaken by other steps, and marks past the end name
    // no entry; both are discarded.
    while (!m_vRedoMarks.empty() && (m_vRedoMarks.back() <= GetPosition() || m_vRedoMarks.back() >= GetSize())) {
        m_vRedoMarks.pop_back();
    }
    if (m_vRedoMarks.empty()) {
        return false;
    }
    nTarget = m_vRedoMarks.back();
    m_vRedoMarks.pop_back();
    return true;
}

// Undo and redo apply the entry they pass: undo the entry at the position
// before it moves back, redo the entry after the position as it moves onto it.
// The position thus always names the newest entry in effect.
void ActionHistory::StepForwardTo(uint32_t nTarget)
{
    FlagScope inUndoRedo(m_bInUndoRedo);
    while (GetPosition() < nTarget && m_Entries.CanStepForward()) {
        const std::shared_ptr<ActionHistoryNode> pEntry = TakeStep(true);
        ApplyEntry(*pEntry, true);
    }
}

// One loop for both directions. The stop test looks at the entry now at the
// position: an undo stops where the newest entry in effect is interaction
// state, once a tool or scene action was undone and no skip rule forces it on.
void ActionHistory::StepOverInteraction(bool bForward, bool bSkipTools)
{
    FlagScope inUndoRedo(m_bInUndoRedo);
    if (!bForward) {
        DumpHistory();
    }
    // Becomes true once an entry counts as the user's step. Guards do not set it, so a run of them
    // is passed without ending the step; if nothing ever counts, the loop runs to the end of the
    // history.
    bool bApplied = false;
    while (CanStep(bForward)) {
        const std::shared_ptr<ActionHistoryNode> pEntry = TakeStep(bForward);
        // Asked before the entry is applied, because applying it may start or end the tool.
        const ActiveToolState tool = QueryActiveTool();
        bool bForce = false;
        switch (pEntry->GetKind()) {
        case ControlAction:
            bForce = bSkipTools && tool.bActive && !tool.bSelectionTool && !tool.bTransient;
            break;
        case ToolAction:
            ApplyEntry(*pEntry, bForward);
            // When skipping tools, tool entries are applied but do not count, except
            // interaction-state entries while the face-selection tool is active.
            if (bSkipTools && !(tool.bSelectionTool && pEntry->GetNode()->GetType() == InteractionState)) {
                bForce = true;
            } else {
                bApplied = true;
            }
            break;
        case SceneAction:
            ApplyEntry(*pEntry, bForward);
            bApplied = true;
            break;
        default:
            lgDebugBreak();
            break;
        }
        // Take entry 0 as interaction state and entries 1 and 2 as scene actions of another type.
        // An undo from 2 reverts 2, sees 1 at the position and goes on, reverts 1, and stops at 0.
        if (!bForce && bApplied && IsInteractionStateAt(GetPosition())) {
            break;
        }
    }
}

bool ActionHistory::CanStep(bool bForward) const
{
    return bForward ? m_Entries.CanStepForward() : m_Entries.CanStepBack();
}

// The caller must have checked that a step is possible, since the entry is used without a null
// test. Going back returns the entry being left, going forward the one being reached. The position
// has already moved when the caller applies the entry.
std::shared_ptr<ActionHistoryNode> ActionHistory::TakeStep(bool bForward)
{
    std::shared_ptr<ActionHistoryNode> pEntry;
    if (bForward) {
        m_Entries.StepForward(pEntry);
    } else {
        std::shared_ptr<ActionHistoryNode> pBefore;
        m_Entries.GetCurrent(pEntry);
        m_Entries.StepBack(pBefore);
    }
    xgm::DebugPrintf("[ActionHistory] %s into state %-20s\n", bForward ? "StepForward" : "StepBackward",
                     pEntry->GetNode()->Describe().c_str());
    return pEntry;
}

ActionHistory::ActiveToolState ActionHistory::QueryActiveTool() const
{
    ActiveToolState state;
    const std::shared_ptr<IToolActionTarget> pTools = m_pToolTarget.lock();
    if (pTools && pTools->HasActiveTool()) {
        state.bActive = true;
        // The face-selection tool's selection changes stop a skip-tools undo or redo.
        state.bSelectionTool = pTools->GetActiveToolType() == ToolTypeId::FaceSelection;
        state.bTransient = pTools->IsActiveToolTransient();
    }
    return state;
}

// The targets are held weakly and locked per entry. If one is gone, the position still moves over
// the entry but nothing is applied, and the result is true all the same.
bool ActionHistory::ApplyEntry(const ActionHistoryNode& entry, bool bForward)
{
    const std::shared_ptr<HistoryNode> pNode = entry.GetNode();
    switch (entry.GetKind()) {
    case ControlAction:
        return false;
    case ToolAction:
        if (const std::shared_ptr<IToolActionTarget> pTools = m_pToolTarget.lock()) {
            if (bForward) {
                pTools->RedoToolAction(pNode);
            } else {
                pTools->UndoToolAction(pNode);
            }
        }
        return true;
    case SceneAction:
        if (const std::shared_ptr<ISceneActionTarget> pScene = m_pSceneTarget.lock()) {
            if (bForward) {
                pScene->RedoSceneAction(pNode);
            } else {
                pScene->UndoSceneAction(pNode);
            }
        }
        return true;
    default:
        lgDebugBreak();
        return false;
    }
}

bool ActionHistory::IsInteractionStateAt(uint32_t nIndex) const
{
    std::shared_ptr<ActionHistoryNode> pEntry;
    return m_Entries.Get(nIndex, pEntry) && pEntry->GetNode()->GetType() == InteractionState;
}

// ---- trimming ----------------------------------------------------------------------

void ActionHistory::Compact(uint64_t nMinUndoSteps, uint64_t nMaxNodes, uint64_t nMaxBytes)
{
    const uint32_t nSize = GetSize();
    // Both totals must be under their limits to skip the work. The test for an empty list also
    // protects FindCropPoint, which subtracts one from the size.
    if (nSize == 0 || (nSize < nMaxNodes && m_nTotalBytes < nMaxBytes)) {
        return;
    }
    uint32_t nCrop = FindCropPoint(nMinUndoSteps, nMaxNodes, nMaxBytes);
    // Cropping past the position would drop entries whose changes are not in
    // effect while keeping later ones that a redo would then apply.
    if (nCrop > GetPosition()) {
        nCrop = FindBoundaryAtOrBefore(GetPosition());
    }

    uint32_t nUndoSteps = 0;
    for (uint32_t i = nCrop + 1; i < nSize; ++i) {
        nUndoSteps += IsInteractionStateAt(i) ? 1 : 0;
    }
    xgm::DebugPrintf("[ActionHistory::Compact]\n");
    xgm::DebugPrintf("  Cropped from %d nodes, %d kb  to %d nodes, %d kb (%d undo steps)\n", static_cast<int>(nSize),
                     KB(m_nTotalBytes), static_cast<int>(nSize - nCrop - 1), KB(SumBytes(nCrop + 1, nSize)),
                     static_cast<int>(nUndoSteps));

    // Old entry nCrop becomes entry 0, so the index records below shift down by nCrop. The bytes
    // are recounted from the entries that are left.
    m_Entries.CropFront(nCrop, nSize);
    m_nTotalBytes = SumBytes(0, GetSize());
    for (uint32_t& nMark : m_vRedoMarks) {
        // The crop point is never beyond the position, so marks still ahead of the position stay
        // above zero.
        nMark -= nCrop;
    }
    // A span that began before the cut loses its start: it is no longer one step.
    for (std::vector<std::pair<uint32_t, uint32_t>>* pSpans : {&m_vJoined, &m_vPassed}) {
        pSpans->erase(std::remove_if(pSpans->begin(), pSpans->end(),
                                     [nCrop](const std::pair<uint32_t, uint32_t>& span) { return span.first < nCrop; }),
                      pSpans->end());
        for (std::pair<uint32_t, uint32_t>& span : *pSpans) {
            span.first -= nCrop;
            span.second -= nCrop;
        }
    }
}

// Walks from the newest entry toward the front (never onto entry 0): keeps
// entries while both limits hold, and always until nMinUndoSteps
// interaction-state entries have been kept; then goes on to the next
// interaction-state entry, which becomes the first kept entry.
uint32_t ActionHistory::FindCropPoint(uint64_t nMinUndoSteps, uint64_t nMaxNodes, uint64_t nMaxBytes) const
{
    uint64_t nNodes = 0;
    uint64_t nBytes = 0;
    uint64_t nUndoSteps = 0;
    uint32_t i = GetSize() - 1;
    // The limits are tested before an entry is added, so the one that crosses a limit is still
    // kept and the result can exceed nMaxBytes. With interaction states at 0, 2, 4 and 6, one step
    // to keep and entry 6 alone over the byte limit, the walk stops at 5 and the next loop moves
    // on to 4: entries 4 to 6 remain.
    while (i > 0 && ((nNodes < nMaxNodes && nBytes < nMaxBytes) || nUndoSteps < nMinUndoSteps)) {
        ++nNodes;
        nBytes += SumBytes(i, i + 1);
        nUndoSteps += IsInteractionStateAt(i) ? 1 : 0;
        --i;
    }
    while (i > 0 && !IsInteractionStateAt(i)) {
        --i;
    }
    return i;
}

// Falls back to 0 when no earlier entry is interaction state, which makes the crop remove nothing.
uint32_t ActionHistory::FindBoundaryAtOrBefore(uint32_t nIndex) const
{
    while (nIndex > 0 && !IsInteractionStateAt(nIndex)) {
        --nIndex;
    }
    return nIndex;
}

// Sums the range from nFirst up to but not including nEnd, and ends early at the first index
// without an entry.
uint64_t ActionHistory::SumBytes(uint32_t nFirst, uint32_t nEnd) const
{
    uint64_t nSum = 0;
    std::shared_ptr<ActionHistoryNode> pEntry;
    for (uint32_t i = nFirst; i < nEnd && m_Entries.Get(i, pEntry); ++i) {
        nSum += pEntry->GetNode()->GetSizeBytes();
    }
    return nSum;
}

// The entries are cut first, so that the recount covers only what is left. Spans that reached into
// the redo part go as well.
void ActionHistory::DiscardRedoNodes()
{
    m_Entries.TruncateAfterCurrent();
    m_vRedoMarks.clear();
    DropJoinedAfterPosition();
    m_nTotalBytes = SumBytes(0, GetSize());
    DumpHistory();
}

// Spans and marks must go with the entries, or they would apply to unrelated entries pushed later
// at the same indices. No new guard is pushed here.
void ActionHistory::Clear()
{
    m_Entries.Clear();
    m_vRedoMarks.clear();
    m_vJoined.clear();
    m_vPassed.clear();
    m_nTotalBytes = 0;
}

// ---- state -----------------------------------------------------------------------------

std::shared_ptr<ActionHistoryNode> ActionHistory::GetEntry(uint32_t nIndex) const
{
    std::shared_ptr<ActionHistoryNode> pEntry;
    m_Entries.Get(nIndex, pEntry);
    return pEntry;
}

void ActionHistory::DumpHistory() const
{
    // Summed afresh from the entries instead of read from the running total, so the log can be
    // compared with the total printed on a push.
    uint64_t nSum = 0;
    std::shared_ptr<ActionHistoryNode> pEntry;
    for (uint32_t i = 0; m_Entries.Get(i, pEntry); ++i) {
        const std::shared_ptr<HistoryNode> pNode = pEntry->GetNode();
        const uint64_t nBytes = pNode->GetSizeBytes();
        xgm::DebugPrintf("[%3d] %-70s %-15s %s %dkb\n", static_cast<int>(i), pNode->Describe().c_str(),
                         ActionKindToString(pEntry->GetKind()), StateTypeToString(pNode->GetType()), KB(nBytes));
        nSum += nBytes;
    }
    xgm::DebugPrintf("...%d actions, %d kb\n", static_cast<int>(GetSize()), KB(nSum));
}

const char* ActionHistory::ActionKindToString(int32_t nKind)
{
    switch (nKind) {
    case ControlAction:
        return "[ControlAction]";
    case ToolAction:
        return "[ToolAction]";
    case SceneAction:
        return "[SceneAction]";
    default:
        return "UNKNOWN ACTION";
    }
}

const char* ActionHistory::StateTypeToString(int32_t nStateType)
{
    switch (nStateType) {
    case InteractionState:
        return "[InteractionState]";
    case ApplicationState:
        return "[ApplicationState]";
    default:
        return "UNKNOWN STATETYPE";
    }
}

}  // namespace fc
