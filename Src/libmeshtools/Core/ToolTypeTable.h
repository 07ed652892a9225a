#pragma once
// The tool types of the application, keyed by tool type id.
//
// One row per id in use: 0 to 73, 501 to 506 and 525, all below 1000 (the
// tool-UI registry is a vector of 1000 entries indexed by id). A row names
// what start-up binds to the id in each scene UI context:
//
//   type name      the settings-section name of its tools (Tool::TypeToString);
//                  some types have none of their own and share the fallback text
//   contexts       the contexts whose tool registry holds a builder for it
//                  ("Fennic", the modelling context; "PRX", print preparation);
//                  none for the six ids that only have a name
//   accept/cancel  what its builder's UsesAcceptCancel answers
//   UI class       the class of its tool-UI prototype in those contexts;
//                  none: its tools get the input handler's default UI
//   renderer key   its tools' GetTypeName, under which the scene renderer
//                  files its tool-renderer prototype; none: the default renderer
//   help page      the name of its page in the resources' "tool_help/" folder;
//                  only the modelling context's help database is filled
//
// The classes themselves come with their tools: this table names them only.

#include <cstddef>

namespace fc {

/// The scene UI contexts a tool type is registered in (bits of ToolTypeInfo::nContexts).
enum ToolContextFlag : unsigned int
{
    ToolContextFennic = 1,  ///< the modelling context "Fennic"
    ToolContextPRX = 2      ///< the print-preparation context "PRX"
};

struct ToolTypeInfo
{
    unsigned int nType;
    /// The type's settings-section name; null where the type has none of its own.
    const char* pTypeName;
    /// ToolContextFlag bits; 0 when no context registers a builder for the type.
    unsigned int nContexts;
    /// The answer of the type's builder to UsesAcceptCancel (false when it has none).
    bool bUsesAcceptCancel;
    /// Class of the tool-UI prototype; null when the type has none.
    const char* pUIClass;
    /// Key of the tool-renderer prototype (the tool's type name); null when none.
    const char* pRendererKey;
    /// Help page name; null when the type has no help page.
    const char* pHelpPage;
};

/// The rows in ascending id order, and their number.
const ToolTypeInfo* GetToolTypeTable(size_t& nCount);

/// The row of the id; null when the table has none.
const ToolTypeInfo* FindToolType(unsigned int nType);

}  // namespace fc
