/*
 * Stores an object's supports from before and after a change, and lets Apply and Revert share Put,
 * which differs only in the state it is handed.
 */
#include "prx/model/PrintSupportsChange.h"

#include <utility>

#include "prx/model/PRXTool.h"

namespace prx {

PrintSupportsChange::PrintSupportsChange(std::shared_ptr<fc::MeshSO> pObject, Supports before, Supports after)
    : m_pObject(std::move(pObject)), m_Before(std::move(before)), m_After(std::move(after))
{
}

bool PrintSupportsChange::Apply(const std::shared_ptr<fc::Tool>& pTool) { return Put(pTool, m_After); }

bool PrintSupportsChange::Revert(const std::shared_ptr<fc::Tool>& pTool) { return Put(pTool, m_Before); }

std::string PrintSupportsChange::Describe() const { return "[PrintSupportsChange]"; }

bool PrintSupportsChange::Put(const std::shared_ptr<fc::Tool>& pTool, const Supports& supports) const
{
    // Another kind of tool makes the change fail with nothing touched.
    const auto pPrint = std::dynamic_pointer_cast<PRXTool>(pTool);
    if (pPrint == nullptr) {
        return false;
    }
    // The surface alone decides; without one, a stored graph is ignored and the object's supports
    // are cleared.
    if (supports.pSurface != nullptr) {
        pPrint->SetSupportSurface(m_pObject, supports.pSurface, supports.pGraph);
    } else {
        pPrint->ClearSupports({m_pObject});
    }
    return true;
}

}  // namespace prx
