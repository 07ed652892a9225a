#pragma once
// The tool types of the application, keyed by tool type id.
//
// One row per id in use: 0 to 73, 501 to 506 and 525, all below 1000 (the
// tool-UI registry is a vector of 1000 entries indexed by id). The type name
// of a row is the settings-section name of its tools (Tool::TypeToString);
// some types have none of their own and share the fallback text.

#include <cstddef>

namespace fc {

struct ToolTypeInfo
{
    unsigned int nType;
    /// The type's settings-section name; null where the type has none of its own.
    const char* pTypeName;
};

/// The rows in ascending id order, and their number.
const ToolTypeInfo* GetToolTypeTable(size_t& nCount);

/// The row of the id; null when the table has none.
const ToolTypeInfo* FindToolType(unsigned int nType);

}  // namespace fc
