#pragma once
// The names by which a scripted begin-tool command starts a tool: each name
// runs one parameterless main-window slot, which activates the tool given here
// (the slot does its own checks of the selection and of the running tool).
// Lookup is by exact, case-sensitive text. The names are those of the tool
// descriptors (sys/ToolDescriptors.h).

#include <cstddef>

namespace fc {

struct ToolCommandName
{
    const char* sName;     ///< the name a client sends
    const char* sSlot;     ///< the main-window slot it runs
    int nToolID;           ///< the tool that slot activates
    int nOperation;        ///< the operation the tool starts with; -1 when the tool has no choice of one
    int nFallbackToolID;   ///< the tool started when the first cannot be activated; -1 when none
    bool bClearGroupStart; ///< started with the clear-group initializer
};

// The whole table, ascending by tool type id.
const ToolCommandName* ToolCommandNames(std::size_t& nCount);

// The row of an exact name; null for any other text (also null or empty).
const ToolCommandName* FindToolCommandName(const char* sName);

}  // namespace fc
