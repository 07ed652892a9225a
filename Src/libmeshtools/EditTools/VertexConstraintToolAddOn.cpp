/*
 * Keeps a map of pinned vertices in step with the owning tool and its undo history. Adding,
 * removing and moving follow one pattern: the owner's operation runs first, and only if it
 * succeeds is the map changed, the change recorded and the signal emitted. The recorded changes
 * hold a vertex and its frames, and undo or redo by calling the same public methods again. Between
 * BeginInteractiveUpdate and EndInteractiveUpdate moves still reach the owner and the listeners,
 * but recording waits for the end of the drag.
 */
#include "EditTools/VertexConstraintToolAddOn.h"

#include <string>

#include "Core/MeshToolsAssert.h"
#include "Core/Tool.h"
#include "Core/ToolStateChange.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// A change of the add-on's constraints; applied to a tool without the add-on
// it answers false.
class VertexConstraintToolStateChange : public ToolStateChange
{
public:
    bool Apply(const std::shared_ptr<Tool>& pTool) override
    {
        // A cast across to a sibling base: the concrete tool has to derive from both Tool and the
        // add-on. A null tool also gives null here and so answers false.
        auto* pAddOn = dynamic_cast<VertexConstraintToolAddOn*>(pTool.get());
        return pAddOn != nullptr && Redo(*pAddOn);
    }
    bool Revert(const std::shared_ptr<Tool>& pTool) override
    {
        auto* pAddOn = dynamic_cast<VertexConstraintToolAddOn*>(pTool.get());
        return pAddOn != nullptr && Undo(*pAddOn);
    }

protected:
    virtual bool Redo(VertexConstraintToolAddOn& addOn) = 0;
    virtual bool Undo(VertexConstraintToolAddOn& addOn) = 0;
};

// Mode 0: added, 1: removed, 2: part of a snapshot (undo re-adds it).
class AddRemoveVertexConstraintChange : public VertexConstraintToolStateChange
{
public:
    AddRemoveVertexConstraintChange(unsigned vID, const xgm::Frame3f& frame, int nMode)
        : m_nVertexID(vID), m_Frame(frame), m_nMode(nMode)
    {
    }
    std::string Describe() const override { return "AddRemoveVertexConstraintChange"; }

protected:
    bool Redo(VertexConstraintToolAddOn& addOn) override
    {
        switch (m_nMode) {
        case 0:
            return Add(addOn);
        case 1:
            return Remove(addOn);
        // Redoing a snapshot entry changes nothing, yet it answers true so that it does not count
        // as a failure.
        default:
            return true;
        }
    }
    // Modes 1 and 2 share the undo: both put the constraint back at the stored position.
    bool Undo(VertexConstraintToolAddOn& addOn) override { return m_nMode == 0 ? Remove(addOn) : Add(addOn); }
    // Only the origin is handed back; the rest of the frame is whatever the owner reports once the
    // vertex is pinned again.
    bool Add(VertexConstraintToolAddOn& addOn) { return addOn.AddConstraint(m_nVertexID, m_Frame.GetOrigin()); }
    bool Remove(VertexConstraintToolAddOn& addOn) { return addOn.RemoveConstraint(m_nVertexID); }

private:
    unsigned m_nVertexID;
    xgm::Frame3f m_Frame;
    int m_nMode;
};

class MoveVertexConstraintChange : public VertexConstraintToolStateChange
{
public:
    MoveVertexConstraintChange(unsigned vID, const xgm::Frame3f& oldFrame, const xgm::Frame3f& newFrame)
        : m_nVertexID(vID), m_OldFrame(oldFrame), m_NewFrame(newFrame)
    {
    }
    std::string Describe() const override { return "MoveVertexConstraintChange"; }

protected:
    bool Redo(VertexConstraintToolAddOn& addOn) override { return Move(addOn, true); }
    bool Undo(VertexConstraintToolAddOn& addOn) override { return Move(addOn, false); }
    bool Move(VertexConstraintToolAddOn& addOn, bool bToNew)
    {
        // Both directions go through MoveConstraint, so undo fails with false when the vertex no
        // longer has a constraint.
        return addOn.MoveConstraint(m_nVertexID, (bToNew ? m_NewFrame : m_OldFrame).GetOrigin());
    }

private:
    unsigned m_nVertexID;
    xgm::Frame3f m_OldFrame;
    xgm::Frame3f m_NewFrame;
};

}  // namespace

VertexConstraintToolAddOn::VertexConstraintToolAddOn() = default;

VertexConstraintToolAddOn::~VertexConstraintToolAddOn() = default;

unsigned VertexConstraintToolAddOn::PickConstraintVertex(const Wm4::Vector3f& vPoint, float fRadius)
{
    return FindConstraintVertex(vPoint, fRadius);
}

bool VertexConstraintToolAddOn::AddConstraint(unsigned vID, const Wm4::Vector3f& vPosition)
{
    const auto existing = m_Constraints.find(vID);
    if (existing != m_Constraints.end()) {
        // A second pin on a pinned vertex moves the pin: recorded as a move,
        // so that undoing it keeps the constraint at its earlier place.
        xgm::DebugOutput("Constraint exists! Should we do something about this?...\n");
        // Copied before the entry is overwritten below, since both the undo record and the signal
        // need the earlier frame.
        const xgm::Frame3f oldFrame = existing->second;
        if (!AddVertexConstraint(vID, vPosition)) {
            return false;
        }
        xgm::Frame3f newFrame;
        const bool bOK = GetVertexConstraint(vID, newFrame);
        fcASSERT_AS(bOK, "bOK");
        existing->second = newFrame;
        // During a drag the single steps are not recorded, because EndInteractiveUpdate records
        // the whole move; the signal is still emitted so that listeners can follow.
        if (!m_bInInteractiveUpdate) {
            RecordConstraintMoved(vID, oldFrame, newFrame);
        }
        m_ConstraintMovedSignal.Emit(GetConstraintTool(), vID, oldFrame, newFrame);
        return true;
    }
    // The owner may refuse the vertex; nothing has been stored or recorded by then, so the map and
    // the operator still agree.
    if (!AddVertexConstraint(vID, vPosition)) {
        return false;
    }
    xgm::Frame3f frame;
    // The frame is read back rather than built from vPosition, as the owner decides what the
    // constraint really became.
    const bool bOK = GetVertexConstraint(vID, frame);
    fcASSERT_AS(bOK, "bOK");
    m_Constraints.emplace(vID, frame);
    RecordConstraintAdded(vID, frame);
    m_ConstraintAddedSignal.Emit(GetConstraintTool(), vID);
    return true;
}

bool VertexConstraintToolAddOn::RemoveConstraint(unsigned vID)
{
    const auto it = m_Constraints.find(vID);
    // The map is checked first, so the owner is not asked to remove a vertex that has no
    // constraint here.
    if (it == m_Constraints.end() || !RemoveVertexConstraint(vID)) {
        return false;
    }
    // The copy has to be taken before the erase, which destroys the entry; undo needs it to pin
    // the vertex at the same place.
    const xgm::Frame3f frame = it->second;
    m_Constraints.erase(it);
    RecordConstraintRemoved(vID, frame);
    m_ConstraintRemovedSignal.Emit(GetConstraintTool(), vID);
    return true;
}

bool VertexConstraintToolAddOn::MoveConstraint(unsigned vID, const Wm4::Vector3f& vPosition)
{
    const auto it = m_Constraints.find(vID);
    if (it == m_Constraints.end()) {
        return false;
    }
    const xgm::Frame3f oldFrame = it->second;
    if (!MoveVertexConstraint(vID, vPosition)) {
        return false;
    }
    xgm::Frame3f newFrame;
    const bool bOK = GetVertexConstraint(vID, newFrame);
    fcASSERT_AS(bOK, "bOK");
    // The iterator is used again after calls into the owner, so those operations must not remove
    // this vertex from the add-on.
    it->second = newFrame;
    if (!m_bInInteractiveUpdate) {
        RecordConstraintMoved(vID, oldFrame, newFrame);
    }
    m_ConstraintMovedSignal.Emit(GetConstraintTool(), vID, oldFrame, newFrame);
    return true;
}

bool VertexConstraintToolAddOn::BeginInteractiveUpdate(unsigned vID)
{
    // One drag at a time: a second begin is refused and keeps the vertex and start frame of the
    // first.
    fcASSERT_AS(!m_bInInteractiveUpdate, "!m_bInInteractiveUpdate");
    if (m_bInInteractiveUpdate) {
        return false;
    }
    const auto it = m_Constraints.find(vID);
    if (it == m_Constraints.end()) {
        return false;
    }
    m_bInInteractiveUpdate = true;
    // Kept for the whole drag, as each move overwrites the frame in the map. A drag from x = 0
    // over 1 to 3 is recorded as one move from 0 to 3.
    m_UpdateStartFrame = it->second;
    m_nUpdating = vID;
    return true;
}

bool VertexConstraintToolAddOn::EndInteractiveUpdate(unsigned vID)
{
    if (!m_bInInteractiveUpdate) {
        return false;
    }
    // The start frame belongs to the vertex given at the beginning, so the same one has to be
    // passed here.
    fcASSERT_AS(m_nUpdating == vID, "m_nUpdating == vID");
    // The drag ends whatever happened to the constraint meanwhile, so that
    // the next drag can begin.
    m_nUpdating = xgm::IMesh::InvalidID;
    m_bInInteractiveUpdate = false;
    const auto it = m_Constraints.find(vID);
    if (it == m_Constraints.end()) {
        return false;
    }
    // Only the origins are compared, so a click on a handle without a real move adds no undo step;
    // the false result then means that nothing was recorded.
    if ((it->second.GetOrigin() - m_UpdateStartFrame.GetOrigin()).Length() < MinimumMove) {
        return false;
    }
    RecordConstraintMoved(vID, m_UpdateStartFrame, it->second);
    return true;
}

bool VertexConstraintToolAddOn::CancelInteractiveUpdate()
{
    if (!m_bInInteractiveUpdate) {
        return false;
    }
    m_nUpdating = xgm::IMesh::InvalidID;
    m_bInInteractiveUpdate = false;
    // The start frame is not put back, so a caller who wants the old position has to move the
    // constraint itself.
    return true;
}

bool VertexConstraintToolAddOn::HasConstraint(unsigned vID) { return m_Constraints.count(vID) != 0; }

bool VertexConstraintToolAddOn::GetConstraint(unsigned vID, xgm::Frame3f& frame)
{
    const auto it = m_Constraints.find(vID);
    if (it == m_Constraints.end()) {
        return false;
    }
    frame = it->second;
    return true;
}

void VertexConstraintToolAddOn::GetConstraints(ConstraintList& vConstraints)
{
    // The list is not cleared first, so entries the caller already has stay in front.
    for (const auto& entry : m_Constraints) {
        vConstraints.emplace_back(entry.first, entry.second);
    }
}

void VertexConstraintToolAddOn::RecordConstraintAdded(unsigned vID, const xgm::Frame3f& frame)
{
    if (const std::shared_ptr<Tool> pTool = GetConstraintTool()) {
        // The second argument asks for a guard along with the change, the same choice
        // RecordConstraintSnapshot leaves to its caller.
        pTool->PushToolStateChange(std::make_shared<AddRemoveVertexConstraintChange>(vID, frame, 0), true);
    }
}

void VertexConstraintToolAddOn::RecordConstraintRemoved(unsigned vID, const xgm::Frame3f& frame)
{
    if (const std::shared_ptr<Tool> pTool = GetConstraintTool()) {
        pTool->PushToolStateChange(std::make_shared<AddRemoveVertexConstraintChange>(vID, frame, 1), true);
    }
}

void VertexConstraintToolAddOn::RecordConstraintMoved(unsigned vID, const xgm::Frame3f& oldFrame,
                                                      const xgm::Frame3f& newFrame)
{
    if (const std::shared_ptr<Tool> pTool = GetConstraintTool()) {
        pTool->PushToolStateChange(std::make_shared<MoveVertexConstraintChange>(vID, oldFrame, newFrame), true);
    }
}

void VertexConstraintToolAddOn::RecordConstraintSnapshot(bool bPushGuard)
{
    ConstraintList vConstraints;
    GetConstraints(vConstraints);
    const std::shared_ptr<Tool> pTool = GetConstraintTool();
    // With no constraints or no owner nothing is pushed, not even a guard.
    if (vConstraints.empty() || pTool == nullptr) {
        return;
    }
    auto pSnapshot = std::make_shared<ToolStateCompositeChange>();
    for (const auto& entry : vConstraints) {
        // Mode 2 makes each entry act on undo alone, so the snapshot suits a point just before the
        // constraints are dropped as a whole.
        pSnapshot->Add(std::make_shared<AddRemoveVertexConstraintChange>(entry.first, entry.second, 2));
    }
    pTool->PushToolStateChange(pSnapshot, bPushGuard);
}

}  // namespace fc
