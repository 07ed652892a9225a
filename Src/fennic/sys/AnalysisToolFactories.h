#pragma once
// The factories of the analysis tools that are built: their builders, UIs and
// renderers, added to the standard tool factory table.

namespace fc {

class ToolFactoryTable;

void AddAnalysisToolFactories(ToolFactoryTable& factories);

}  // namespace fc
