#pragma once
// The factories of the create-pivot tool (type 506): its builder, its tool-UI
// prototype and its renderer prototype, for start-up registration.

namespace fc {

class ToolFactoryTable;

void AddCreatePivotToolFactories(ToolFactoryTable& factories);

}  // namespace fc
