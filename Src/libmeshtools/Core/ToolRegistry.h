#pragma once
// The tool types of one tool manager: ids that are taken, and the builder
// registered under each.
//
// At start-up every tool type's fixed id is reserved and then given its
// builder; later the manager only looks builders up. Ids are unsigned and
// compared as such. Entries are never removed. Used on the UI thread only.

#include <map>
#include <memory>
#include <set>

namespace fc {

class ToolBuilder;

class ToolRegistry
{
public:
    ToolRegistry();
    ~ToolRegistry();

    ToolRegistry(const ToolRegistry&) = delete;
    ToolRegistry& operator=(const ToolRegistry&) = delete;

    /// Takes the id: false, changing nothing, when it is taken already.
    /// Otherwise the next free id becomes at least nID + 1 (an id whose
    /// successor wraps to 0 leaves it unchanged).
    bool ReserveID(unsigned int nID);
    /// Takes and returns the next free id (1 on a new registry).
    unsigned int ReserveNextID();
    /// Registers the builder under a reserved id and gives it the id. Refused
    /// (reported, false, nothing registered) when the id is not reserved, the
    /// builder is null or already registered (its id is not 0). A builder
    /// registered earlier under the same id is replaced and released.
    bool RegisterBuilder(unsigned int nID, const std::shared_ptr<ToolBuilder>& pBuilder);
    /// The builder under the id; empty when none is registered.
    std::shared_ptr<ToolBuilder> FindBuilder(unsigned int nID) const;

private:
    struct BuilderEntry
    {
        unsigned int nID = 0;
        std::shared_ptr<ToolBuilder> pBuilder;
    };

    unsigned int m_nNextFreeID = 1;
    std::set<unsigned int> m_ReservedIDs;
    std::map<unsigned int, BuilderEntry> m_Builders;
};

}  // namespace fc
