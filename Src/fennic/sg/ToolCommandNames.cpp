/*
 * Flattens the remote names held by the tool descriptors into one table, built on first use, and
 * looks rows up in it by a linear scan. Both public functions read the same table, so their row
 * pointers stay valid until static destruction.
 */
#include "sg/ToolCommandNames.h"

#include <cstring>
#include <vector>

#include "sys/ToolDescriptors.h"

namespace fc {
namespace {

// Every tool's remote names, ascending by type id.
std::vector<ToolCommandName> MakeNames()
{
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    std::vector<ToolCommandName> vNames;
    for (size_t k = 0; k < nTools; ++k) {
        for (const ToolRemoteName& name : pTools[k].remoteNames) {
            // Only the text pointers are copied, so the descriptors' strings must outlive the
            // table.
            vNames.push_back(ToolCommandName{name.sName, name.sSlot, static_cast<int>(pTools[k].nType),
                                             name.nOperation, name.nFallbackToolID, name.bClearGroupStart});
        }
    }
    return vNames;
}

const std::vector<ToolCommandName>& Names()
{
    // Initialised once, even when threads race for the first call.
    static const std::vector<ToolCommandName> s_vNames = MakeNames();
    return s_vNames;
}

}  // namespace

const ToolCommandName* ToolCommandNames(std::size_t& nCount)
{
    nCount = Names().size();
    return Names().data();
}

const ToolCommandName* FindToolCommandName(const char* sName)
{
    if (sName == nullptr || sName[0] == '\0')
        return nullptr;
    for (const ToolCommandName& row : Names())
        if (std::strcmp(row.sName, sName) == 0)
            return &row;
    return nullptr;
}

}  // namespace fc
