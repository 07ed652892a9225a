#include "Core/ToolRegistry.h"

#include "Core/MeshToolsAssert.h"
#include "Core/ToolBuilder.h"

namespace fc {

ToolRegistry::ToolRegistry() = default;

ToolRegistry::~ToolRegistry() = default;

bool ToolRegistry::ReserveID(unsigned int nID)
{
    if (!m_ReservedIDs.insert(nID).second) {
        return false;
    }
    if (m_nNextFreeID < nID + 1u) {
        m_nNextFreeID = nID + 1u;
    }
    return true;
}

unsigned int ToolRegistry::ReserveNextID()
{
    const unsigned int nID = m_nNextFreeID++;
    m_ReservedIDs.insert(nID);
    return nID;
}

bool ToolRegistry::RegisterBuilder(unsigned int nID, const std::shared_ptr<ToolBuilder>& pBuilder)
{
    // Registering under an id nobody reserved is a programming error of the
    // caller: reported as a developer break, never thrown at the caller.
    if (m_ReservedIDs.count(nID) == 0) {
        fcASSERT_AS(false, "tool type id not reserved");
        return false;
    }
    fcASSERT(pBuilder != nullptr);
    if (pBuilder == nullptr) {
        return false;
    }
    if (pBuilder->GetID() != 0) {
        fcASSERT(false);  // the builder is registered already, under this or another id
        return false;
    }
    pBuilder->SetID(nID);
    BuilderEntry& entry = m_Builders[nID];
    entry.nID = nID;
    entry.pBuilder = pBuilder;
    return true;
}

std::shared_ptr<ToolBuilder> ToolRegistry::FindBuilder(unsigned int nID) const
{
    auto found = m_Builders.find(nID);
    return found != m_Builders.end() ? found->second.pBuilder : std::shared_ptr<ToolBuilder>();
}

}  // namespace fc
