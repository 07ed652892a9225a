/*
 * Replays recorded point edits on undo and redo. The base class finds the add-on in the tool and
 * forwards to the subclass, which either inserts or removes a point according to its kind or
 * writes one of two stored values. The edits go through the add-on's own public methods, so its
 * hooks and signals run during replay too.
 */
#include "EditTools/SurfacePointChanges.h"

#include "Core/Tool.h"

namespace fc {

namespace {

// The result shares ownership with the tool. It is null for a null tool or for one that is not
// also an add-on.
std::shared_ptr<SurfacePointToolAddOn> AddOnOf(const std::shared_ptr<Tool>& pTool)
{
    return std::dynamic_pointer_cast<SurfacePointToolAddOn>(pTool);
}

}  // namespace

bool SurfacePointToolStateChange::Apply(const std::shared_ptr<Tool>& pTool)
{
    const std::shared_ptr<SurfacePointToolAddOn> pAddOn = AddOnOf(pTool);
    return pAddOn != nullptr && ApplyToAddOn(pAddOn);
}

bool SurfacePointToolStateChange::Revert(const std::shared_ptr<Tool>& pTool)
{
    const std::shared_ptr<SurfacePointToolAddOn> pAddOn = AddOnOf(pTool);
    return pAddOn != nullptr && RevertToAddOn(pAddOn);
}

AddRemoveSurfacePointChange::AddRemoveSurfacePointChange(uint32_t nID, const SurfacePointToolAddOn::SurfacePoint& point,
                                                         int32_t nKind)
    : m_nID(nID), m_Point(point), m_nKind(nKind)
{
}

std::string AddRemoveSurfacePointChange::Describe() const { return "AddRemoveSurfacePointChange"; }

bool AddRemoveSurfacePointChange::ApplyToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn)
{
    switch (m_nKind) {
    case Added:
        return DoAdd(pAddOn);
    case Removed:
        return DoRemove(pAddOn);
    // Released lands here: nothing is done, yet true is returned, so the redo counts as
    // successful.
    default:
        return true;
    }
}

bool AddRemoveSurfacePointChange::RevertToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn)
{
    switch (m_nKind) {
    case Added:
        return DoRemove(pAddOn);
    case Removed:
    case Released:
        return DoAdd(pAddOn);
    default:
        return true;
    }
}

bool AddRemoveSurfacePointChange::DoAdd(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn)
{
    // Passing true lets the add-on take an id its counter has not reached yet: restoring id 7
    // while the counter is 4 moves the counter to 8.
    return pAddOn->AddPointWithID(m_nID, m_Point, true);
}

bool AddRemoveSurfacePointChange::DoRemove(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn)
{
    // False when the id is not present or the add-on's removal hook refuses.
    return pAddOn->RemovePoint(m_nID);
}

MoveSurfacePointChange::MoveSurfacePointChange(uint32_t nID, const SurfacePointToolAddOn::SurfacePoint& before,
                                               const SurfacePointToolAddOn::SurfacePoint& after)
    : m_nID(nID), m_Before(before), m_After(after)
{
}

std::string MoveSurfacePointChange::Describe() const { return "MoveSurfacePointChange"; }

bool MoveSurfacePointChange::ApplyToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn)
{
    return SetPoint(pAddOn, true);
}

bool MoveSurfacePointChange::RevertToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn)
{
    return SetPoint(pAddOn, false);
}

bool MoveSurfacePointChange::SetPoint(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn, bool bUseAfter)
{
    // Both directions write a complete stored point and not an offset, so replay does not depend
    // on where the point is now. The add-on validates the value again and can refuse it.
    return pAddOn->UpdatePoint(m_nID, bUseAfter ? m_After : m_Before);
}

}  // namespace fc
