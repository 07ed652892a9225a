#pragma once
// The tool registration table: one row per tool type that start-up can make,
// naming the factories of its builder, tool-UI prototype and tool-renderer
// prototype. AddStandardToolFactories (sys/startup/fcSetup.h) adds every row to the
// factory table; a new tool adds its row here.

#include <cstddef>
#include <memory>

namespace fc {

class Tool;
class ToolBuilder;
class ToolFactoryTable;
class ToolRenderer;
class ToolUI;

struct ToolRegistration
{
    unsigned int nType;
    /// A new builder; null when the type has none.
    std::shared_ptr<ToolBuilder> (*makeBuilder)();
    /// A new tool-UI prototype; null when the type takes the default UI.
    std::shared_ptr<ToolUI> (*makeUI)();
    /// A new tool-renderer prototype; null when the type takes the default renderer.
    std::shared_ptr<ToolRenderer> (*makeRenderer)();
    /// A new tool that supplies the renderer's key; null when a stand-in
    /// answering the type table's renderer key does.
    std::shared_ptr<Tool> (*makeTool)();
};

/// The rows in ascending id order, and their number.
const ToolRegistration* GetToolRegistrations(size_t& nCount);

/// Adds the factories of every row to the table.
void AddToolRegistrations(ToolFactoryTable& factories);

}  // namespace fc
