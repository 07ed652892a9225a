#pragma once
// The factories of the transform tool (type 43): its builder, its tool-UI
// prototype and its renderer prototype, for start-up registration.

namespace fc {

class ToolFactoryTable;

void AddTransformToolFactories(ToolFactoryTable& factories);

}  // namespace fc
