#pragma once
// Points that a tool lets the user place, drag and delete on a surface: the
// hollow tool's escape holes and the curve-handle tool's handles.
//
// A tool derives from Tool and from this add-on. The add-on owns the points
// (ascending ids, never reused while it lives, 0 never handed out), keeps the
// state of one drag, announces every change through its three signals and
// records every change as an undoable tool-state change. The tool supplies
// the hooks: its identity (GetTool), permission and bookkeeping for add,
// remove and move, and the snapping of a point onto its surface
// (ValidatePoint). A hook that refuses leaves the points, the history and the
// signals untouched.
//
// A drag (BeginInteractiveUpdate .. EndInteractiveUpdate) applies and signals
// every UpdatePoint but records only one move at its end, and none when the
// point ends where it started. RemoveAllPoints is one undo step.
//
// UI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "mesh/core/IMesh.h"

namespace fc {

class Tool;
class ToolStateChange;

class SurfacePointToolAddOn
{
public:
    static constexpr uint32_t NoPoint = 0xFFFFFFFFu;

    /// One point: the surface triangle it lies on and its frame, whose origin
    /// is the point; ValidatePoint sets the axes.
    struct SurfacePoint
    {
        uint32_t tID = xgm::IMesh::InvalidID;
        xgm::Frame3f frame;
    };
    typedef std::pair<uint32_t, SurfacePoint> PointEntry;
    typedef xgm::Signal<std::shared_ptr<Tool>, uint32_t> PointSignal;
    typedef xgm::Signal<std::shared_ptr<Tool>, uint32_t, const SurfacePoint&, const SurfacePoint&> MoveSignal;

    SurfacePointToolAddOn() = default;
    virtual ~SurfacePointToolAddOn() = default;

    SurfacePointToolAddOn(const SurfacePointToolAddOn&) = delete;
    SurfacePointToolAddOn& operator=(const SurfacePointToolAddOn&) = delete;

    PointSignal PointAdded;
    PointSignal PointRemoved;
    MoveSignal PointMoved;

    /// The point whose origin is nearest to vPosition among those strictly
    /// nearer than fMaxDistance (equal distances: the lower id); NoPoint.
    virtual uint32_t FindNearestPoint(const Wm4::Vector3f& vPosition, float fMaxDistance) const;
    /// Hands out the next id (used up even when the point is refused) and
    /// inserts the caller's point under it.
    virtual bool AddPoint(const SurfacePoint& point, uint32_t& nID);
    virtual bool RemovePoint(uint32_t nID);
    /// Removes every point, lowest id first, whatever OnRemovePoint answers;
    /// one undo step brings them all back. True.
    virtual bool RemoveAllPoints();
    /// Stores the validated value when OnMovePoint allows the caller's value;
    /// recorded unless a drag runs.
    virtual bool UpdatePoint(uint32_t nID, const SurfacePoint& point);
    virtual bool BeginInteractiveUpdate(uint32_t nID);
    virtual bool IsInInteractiveUpdate() const;
    /// Ends the drag of nID: one recorded move, or nothing (false) when the
    /// point did not move.
    virtual bool EndInteractiveUpdate(uint32_t nID);
    /// Ends the drag recording nothing; the point keeps its last value.
    virtual bool CancelInteractiveUpdate();
    /// Appends every point with its id, ascending ids.
    virtual void GetPoints(std::vector<PointEntry>& vPoints) const;

    virtual std::shared_ptr<Tool> GetTool() = 0;
    /// Before a point is inserted; false refuses.
    virtual bool OnAddPoint(uint32_t nID, const SurfacePoint& point) = 0;
    /// Before a point is erased; false refuses (not in RemoveAllPoints).
    virtual bool OnRemovePoint(uint32_t nID) = 0;
    /// Before a point's value changes, with the caller's value; false refuses.
    virtual bool OnMovePoint(uint32_t nID, const SurfacePoint& point) = 0;
    /// Snaps the point onto the tool's surface in place; false when it cannot.
    virtual bool ValidatePoint(SurfacePoint& point) = 0;

    virtual void PushAddPointChange(const PointEntry& entry, bool bPushGuard);
    virtual void PushRemovePointChange(const PointEntry& entry, bool bPushGuard);
    virtual void PushMovePointChange(uint32_t nID, const SurfacePoint& before, const SurfacePoint& after,
                                     bool bPushGuard);
    /// One composite change that brings every point back on undo; nothing
    /// without points. Tools call it when they are about to be deactivated.
    virtual void PushPointsReleasedChange(bool bPushGuard);
    /// One composite change holding every point's current value; nothing
    /// without points.
    virtual void PushPointsCheckpointChange(bool bPushGuard);
    /// Inserts under nID; with bKeepID the next id is raised past nID first.
    /// An id at or above the next id is refused.
    virtual bool AddPointWithID(uint32_t nID, const SurfacePoint& point, bool bKeepID);

    bool GetPoint(uint32_t nID, SurfacePoint& point) const;
    void SetHistoryEnabled(bool bEnabled) { m_bHistoryEnabled = bEnabled; }
    size_t GetPointCount() const { return m_Points.size(); }

protected:
    uint32_t m_nNextID = 1;
    std::map<uint32_t, SurfacePoint> m_Points;
    bool m_bInInteractiveUpdate = false;
    // Never set: a cancelled drag leaves the point where the last update put it.
    bool m_bRestoreOnCancel = false;
    uint32_t m_nUpdating = NoPoint;
    SurfacePoint m_SavedPoint;
    bool m_bHistoryEnabled = true;

private:
    void Record(const std::shared_ptr<ToolStateChange>& pChange, bool bPushGuard);
};

}  // namespace fc
