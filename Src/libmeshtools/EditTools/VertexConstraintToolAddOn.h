#pragma once
// A tool's set of per-vertex constraints: vertices of the edited mesh pinned
// to positions the user places and drags with handles in the 3D view. The
// add-on keeps the constraints (each frame as the owner's operator reports
// it; the origin is the pinned position), tells listeners when one is added,
// removed or moved, records every user-level change as an undoable tool
// state change on its owner, and folds a handle drag into one undo step.
//
// The owning tool supplies the six operations that reach its operator
// (FindConstraintVertex, AddVertexConstraint, RemoveVertexConstraint,
// MoveVertexConstraint, GetVertexConstraint) and itself as the tool the
// changes are recorded on (GetConstraintTool). While the history undoes or
// redoes, the changes that call back into the add-on record nothing.
//
// Sound where a plain reading is not: adding a constraint to a vertex that
// already has one is a move (recorded as one, so its undo puts the earlier
// position back and keeps the constraint); ending a drag always ends the
// drag state, also when the constraint went away meanwhile.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "mesh/core/IMesh.h"

namespace fc {

class Tool;

class VertexConstraintToolAddOn
{
public:
    typedef xgm::Signal<std::shared_ptr<Tool>, unsigned> ConstraintSignal;
    typedef xgm::Signal<std::shared_ptr<Tool>, unsigned, xgm::Frame3f, xgm::Frame3f> ConstraintMovedSignal;
    typedef std::vector<std::pair<unsigned, xgm::Frame3f>> ConstraintList;

    /// A drag shorter than this records nothing.
    static constexpr float MinimumMove = 1.1920929e-7f;

    VertexConstraintToolAddOn();
    virtual ~VertexConstraintToolAddOn();

    virtual bool SupportsConstraints() { return true; }
    virtual bool SupportsOrientedConstraints() { return false; }

    /// FindConstraintVertex.
    virtual unsigned PickConstraintVertex(const Wm4::Vector3f& vPoint, float fRadius);
    virtual bool AddConstraint(unsigned vID, const Wm4::Vector3f& vPosition);
    virtual bool RemoveConstraint(unsigned vID);
    virtual bool MoveConstraint(unsigned vID, const Wm4::Vector3f& vPosition);
    virtual bool BeginInteractiveUpdate(unsigned vID);
    virtual bool IsInInteractiveUpdate() { return m_bInInteractiveUpdate; }
    /// Ends the drag of vID: one recorded move when the constraint moved.
    virtual bool EndInteractiveUpdate(unsigned vID);
    /// Ends the drag where it is, recording nothing.
    virtual bool CancelInteractiveUpdate();
    virtual bool HasConstraint(unsigned vID);
    virtual bool GetConstraint(unsigned vID, xgm::Frame3f& frame);
    /// Appends (vertex, frame) per constraint, ascending by vertex.
    virtual void GetConstraints(ConstraintList& vConstraints);

    /// The owner: the tool itself.
    virtual std::shared_ptr<Tool> GetConstraintTool() = 0;
    /// The nearest eligible vertex within the radius; InvalidID for none.
    virtual unsigned FindConstraintVertex(const Wm4::Vector3f& vPoint, float fRadius) = 0;
    virtual bool AddVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition) = 0;
    virtual bool RemoveVertexConstraint(unsigned vID) = 0;
    virtual bool MoveVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition) = 0;
    virtual bool GetVertexConstraint(unsigned vID, xgm::Frame3f& frame) = 0;

    virtual void RecordConstraintAdded(unsigned vID, const xgm::Frame3f& frame);
    virtual void RecordConstraintRemoved(unsigned vID, const xgm::Frame3f& frame);
    virtual void RecordConstraintMoved(unsigned vID, const xgm::Frame3f& oldFrame, const xgm::Frame3f& newFrame);
    /// With constraints: one composite change that re-adds every one of them
    /// when undone (and does nothing when redone).
    virtual void RecordConstraintSnapshot(bool bPushGuard);

    ConstraintSignal& GetConstraintAddedSignal() { return m_ConstraintAddedSignal; }
    ConstraintSignal& GetConstraintRemovedSignal() { return m_ConstraintRemovedSignal; }
    ConstraintMovedSignal& GetConstraintMovedSignal() { return m_ConstraintMovedSignal; }
    unsigned GetUpdatingVertex() const { return m_nUpdating; }

private:
    ConstraintSignal m_ConstraintAddedSignal;
    ConstraintSignal m_ConstraintRemovedSignal;
    ConstraintMovedSignal m_ConstraintMovedSignal;
    std::map<unsigned, xgm::Frame3f> m_Constraints;
    bool m_bInInteractiveUpdate = false;
    unsigned m_nUpdating = xgm::IMesh::InvalidID;
    xgm::Frame3f m_UpdateStartFrame;
};

}  // namespace fc
