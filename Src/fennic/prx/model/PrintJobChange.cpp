/*
 * Records per-object states before and after a print run and puts one side or the other back into
 * the print tool. Apply and Revert share one routine and differ only in the side they choose.
 */
#include "prx/model/PrintJobChange.h"

#include <utility>

#include "prx/model/PRXTool.h"

namespace prx {

bool PrintObjectState::operator==(const PrintObjectState& other) const
{
    const PrintObjectStatus& a = status;
    const PrintObjectStatus& b = other.status;
    // Surfaces and graph compare by pointer, so a new surface with identical geometry still counts
    // as a change.
    return a.bRepaired == b.bRepaired && a.bHollowed == b.bHollowed && a.fHollowValue == b.fHollowValue &&
           a.bThickened == b.bThickened && a.fThickenValue == b.fThickenValue && pKept == other.pKept &&
           supports.pSurface == other.supports.pSurface && supports.pGraph == other.supports.pGraph;
}

void PrintJobChange::Add(std::shared_ptr<fc::MeshSO> pObject, PrintObjectState before, PrintObjectState after)
{
    if (before != after) {
        m_vEntries.push_back(Entry{std::move(pObject), std::move(before), std::move(after)});
    }
}

bool PrintJobChange::Apply(const std::shared_ptr<fc::Tool>& pTool) { return Put(pTool, true); }

bool PrintJobChange::Revert(const std::shared_ptr<fc::Tool>& pTool) { return Put(pTool, false); }

std::string PrintJobChange::Describe() const { return "[PrintJobChange]"; }

bool PrintJobChange::Put(const std::shared_ptr<fc::Tool>& pTool, bool bAfter) const
{
    const auto pPrint = std::dynamic_pointer_cast<PRXTool>(pTool);
    if (pPrint == nullptr) {
        // Any other kind of tool, or null, is refused before a single state is put.
        return false;
    }
    for (const Entry& entry : m_vEntries) {
        pPrint->PutObjectState(entry.pObject, bAfter ? entry.after : entry.before);
    }
    // Called once, after the last entry, so the tool sees the whole set in place.
    pPrint->OnObjectStatesPut();
    return true;
}

}  // namespace prx
