/*
 * Keeps a set of points by id and reports changes to it. An edit runs the matching hook, changes
 * the map, records an undo change and then emits its signal, so receivers see the finished state.
 * An interactive update brackets a series of UpdatePoint calls: the start value is saved, the
 * steps go unrecorded, and the end records one move from start to finish. m_nNextID supplies new
 * ids and stays above the ids in the map, including those restored by undo.
 */
#include "EditTools/SurfacePointToolAddOn.h"

#include <cfloat>

#include "Core/MeshToolsAssert.h"
#include "Core/Tool.h"
#include "Core/ToolStateChange.h"
#include "EditTools/SurfacePointChanges.h"

namespace fc {

uint32_t SurfacePointToolAddOn::FindNearestPoint(const Wm4::Vector3f& vPosition, float fMaxDistance) const
{
    uint32_t nNearest = NoPoint;
    float fNearest = fMaxDistance;
    // Ascending ids and a strict comparison: on equal distances the lower id
    // stays, and a point at exactly fMaxDistance is not found.
    for (const auto& entry : m_Points) {
        const float fDistance = (entry.second.frame.GetOrigin() - vPosition).Length();
        // fNearest starts as the limit and shrinks to the best distance so far, so one test serves
        // both. With limit 1.0 and distances 1.0, 0.6 and 0.6 for ids 1, 2 and 5, the result is 2.
        if (fDistance < fNearest) {
            fNearest = fDistance;
            nNearest = entry.first;
        }
    }
    return nNearest;
}

bool SurfacePointToolAddOn::AddPoint(const SurfacePoint& point, uint32_t& nID)
{
    // A point the tool cannot place on its surface is refused before it uses
    // up an id: nothing changes.
    SurfacePoint validated = point;
    const bool bOK = ValidatePoint(validated);
    fcASSERT(bOK);
    // The !bOK part keeps a failed validation from being reported a second time here.
    fcASSERT_AS(!bOK || validated.tID != xgm::IMesh::InvalidID, "fValidated.tID != IMesh::InvalidID");
    if (!bOK || validated.tID == xgm::IMesh::InvalidID) {
        return false;
    }
    // The counter is raised before the call below, which accepts only ids smaller than the
    // counter.
    nID = m_nNextID++;
    return AddPointWithID(nID, point, false);
}

bool SurfacePointToolAddOn::AddPointWithID(uint32_t nID, const SurfacePoint& point, bool bKeepID)
{
    // Moves the counter past a restored id so that AddPoint cannot hand it out again: with the
    // counter at 4, id 9 raises it to 10 and id 2 leaves it alone. For the largest 32-bit id the
    // sum wraps to 0, so the counter stays and the next test refuses the id.
    if (bKeepID && nID + 1 > m_nNextID) {
        m_nNextID = nID + 1;
    }
    if (nID >= m_nNextID) {
        fcASSERT(false);
        return false;
    }
    if (!OnAddPoint(nID, point)) {
        return false;
    }
    fcASSERT_AS(point.tID != xgm::IMesh::InvalidID, "fResult.tID != IMesh::InvalidID");
    m_Points.insert(std::make_pair(nID, point));
    PushAddPointChange(PointEntry(nID, point), true);
    PointAdded.Emit(GetTool(), nID);
    return true;
}

bool SurfacePointToolAddOn::RemovePoint(uint32_t nID)
{
    const auto it = m_Points.find(nID);
    if (it == m_Points.end() || !OnRemovePoint(nID)) {
        return false;
    }
    // Copied before the erase invalidates the iterator, because the undo record needs the point's
    // value.
    const PointEntry entry = *it;
    m_Points.erase(it);
    PushRemovePointChange(entry, true);
    PointRemoved.Emit(GetTool(), nID);
    return true;
}

bool SurfacePointToolAddOn::RemoveAllPoints()
{
    while (!m_Points.empty()) {
        const PointEntry entry = *m_Points.begin();
        // The hook's answer is not consulted, unlike in RemovePoint, so a refusal does not stop
        // the removal.
        OnRemovePoint(entry.first);
        m_Points.erase(m_Points.begin());
        // One guard after the last removal: one undo step for all of them.
        PushRemovePointChange(entry, m_Points.empty());
        PointRemoved.Emit(GetTool(), entry.first);
    }
    return true;
}

bool SurfacePointToolAddOn::UpdatePoint(uint32_t nID, const SurfacePoint& point)
{
    const auto it = m_Points.find(nID);
    if (it == m_Points.end()) {
        return false;
    }
    // Copied because the map entry is overwritten below, while the undo record and the signal both
    // need the old value.
    const SurfacePoint before = it->second;
    SurfacePoint validated = point;
    const bool bOK = ValidatePoint(validated);
    fcASSERT(bOK);
    fcASSERT_AS(!bOK || validated.tID != xgm::IMesh::InvalidID, "vResult.tID != IMesh::InvalidID");
    // A value that cannot be snapped onto the surface is refused unchanged.
    if (!bOK || validated.tID == xgm::IMesh::InvalidID) {
        return false;
    }
    if (!OnMovePoint(nID, point)) {
        return false;
    }
    // The hook may have changed the map; look the point up again.
    const auto itNow = m_Points.find(nID);
    if (itNow == m_Points.end()) {
        return false;
    }
    itNow->second = validated;
    // During an interactive update only the signal goes out for each step; EndInteractiveUpdate
    // records the whole movement at once.
    if (!m_bInInteractiveUpdate) {
        PushMovePointChange(nID, before, validated, true);
    }
    PointMoved.Emit(GetTool(), nID, before, validated);
    return true;
}

bool SurfacePointToolAddOn::BeginInteractiveUpdate(uint32_t nID)
{
    // Only one update can run at a time. A second begin is refused and leaves the saved point of
    // the first intact.
    if (m_bInInteractiveUpdate) {
        fcASSERT(!m_bInInteractiveUpdate);
        return false;
    }
    const auto it = m_Points.find(nID);
    if (it == m_Points.end()) {
        return false;
    }
    m_bInInteractiveUpdate = true;
    // Serves as the "before" value when the update ends and as the value to return to when it is
    // cancelled.
    m_SavedPoint = it->second;
    m_nUpdating = nID;
    return true;
}

bool SurfacePointToolAddOn::IsInInteractiveUpdate() const { return m_bInInteractiveUpdate; }

bool SurfacePointToolAddOn::EndInteractiveUpdate(uint32_t nID)
{
    if (!m_bInInteractiveUpdate) {
        return false;
    }
    const uint32_t pID = nID;
    fcASSERT(m_nUpdating == pID);
    // The session is closed before the lookup, so it ends even if the point was removed meanwhile;
    // the result is then false.
    m_nUpdating = NoPoint;
    m_bInInteractiveUpdate = false;
    const auto it = m_Points.find(nID);
    if (it == m_Points.end()) {
        return false;
    }
    // Measures start against end and not the path between them: a point moved away and back to the
    // same place gives 0, so nothing is recorded and false is returned.
    const float fMoved = (it->second.frame.GetOrigin() - m_SavedPoint.frame.GetOrigin()).Length();
    if (fMoved < FLT_EPSILON) {
        return false;
    }
    PushMovePointChange(nID, m_SavedPoint, it->second, true);
    return true;
}

bool SurfacePointToolAddOn::CancelInteractiveUpdate()
{
    if (!m_bInInteractiveUpdate) {
        return false;
    }
    // Copied out because the member is reset before the restore needs it. True means that a
    // session was ended, whether or not the point was put back.
    const uint32_t nUpdating = m_nUpdating;
    m_nUpdating = NoPoint;
    m_bInInteractiveUpdate = false;
    if (m_bRestoreOnCancel) {
        UpdatePoint(nUpdating, m_SavedPoint);
    }
    return true;
}

void SurfacePointToolAddOn::GetPoints(std::vector<PointEntry>& vPoints) const
{
    // Appends in ascending id order and keeps what the caller's vector already holds.
    vPoints.insert(vPoints.end(), m_Points.begin(), m_Points.end());
}

bool SurfacePointToolAddOn::GetPoint(uint32_t nID, SurfacePoint& point) const
{
    const auto it = m_Points.find(nID);
    // For an unknown id the caller's point is left untouched.
    if (it == m_Points.end()) {
        return false;
    }
    point = it->second;
    return true;
}

// ---- recording -----------------------------------------------------------------------------------

void SurfacePointToolAddOn::Record(const std::shared_ptr<ToolStateChange>& pChange, bool bPushGuard)
{
    if (!m_bHistoryEnabled) {
        return;
    }
    const std::shared_ptr<Tool> pTool = GetTool();
    // Without a tool the change is dropped, while the edit to the points stands.
    if (pTool != nullptr) {
        pTool->PushToolStateChange(pChange, bPushGuard);
    }
}

void SurfacePointToolAddOn::PushAddPointChange(const PointEntry& entry, bool bPushGuard)
{
    // Tested here as well as in Record, so that no change object is built while history is off.
    if (m_bHistoryEnabled) {
        Record(std::make_shared<AddRemoveSurfacePointChange>(entry.first, entry.second,
                                                             AddRemoveSurfacePointChange::Added),
               bPushGuard);
    }
}

void SurfacePointToolAddOn::PushRemovePointChange(const PointEntry& entry, bool bPushGuard)
{
    if (m_bHistoryEnabled) {
        Record(std::make_shared<AddRemoveSurfacePointChange>(entry.first, entry.second,
                                                             AddRemoveSurfacePointChange::Removed),
               bPushGuard);
    }
}

void SurfacePointToolAddOn::PushMovePointChange(uint32_t nID, const SurfacePoint& before, const SurfacePoint& after,
                                                bool bPushGuard)
{
    if (m_bHistoryEnabled) {
        Record(std::make_shared<MoveSurfacePointChange>(nID, before, after), bPushGuard);
    }
}

void SurfacePointToolAddOn::PushPointsReleasedChange(bool bPushGuard)
{
    if (!m_bHistoryEnabled || m_Points.empty()) {
        return;
    }
    // One composite holds a Released change for each point, so a single history entry brings them
    // all back on undo. The map is only read here, not emptied.
    auto pComposite = std::make_shared<ToolStateCompositeChange>();
    for (const auto& entry : m_Points) {
        pComposite->Add(std::make_shared<AddRemoveSurfacePointChange>(entry.first, entry.second,
                                                                      AddRemoveSurfacePointChange::Released));
    }
    Record(pComposite, bPushGuard);
}

void SurfacePointToolAddOn::PushPointsCheckpointChange(bool bPushGuard)
{
    if (!m_bHistoryEnabled || m_Points.empty()) {
        return;
    }
    auto pComposite = std::make_shared<ToolStateCompositeChange>();
    for (const auto& entry : m_Points) {
        // Before and after are the same value, so replaying in either direction asks for the state
        // the point had at this checkpoint.
        pComposite->Add(std::make_shared<MoveSurfacePointChange>(entry.first, entry.second, entry.second));
    }
    Record(pComposite, bPushGuard);
}

}  // namespace fc
