#pragma once
// The registration functions of the tool subsystems: each adds to the table
// the factories of the tools of its subsystem that are built so far, under
// their type ids. AddStandardToolFactories calls them in order.

namespace fc {

class ToolFactoryTable;

/// Face selection.
void AddSelectionToolFactories(ToolFactoryTable& factories);
/// Edit and creation tools (boolean, make solid, make pattern, hollow, drop,
/// align, extrude, ...).
void AddEditToolFactories(ToolFactoryTable& factories);
/// Object-level and UV tools (discard, flip normals, transform, combine, ...).
void AddObjectToolFactories(ToolFactoryTable& factories);
/// Parts, stamps, hole filling and paste.
void AddPartToolFactories(ToolFactoryTable& factories);

}  // namespace fc
