#pragma once
// The factories of the transform tool (type 43) and of the tools that place
// a plane with the same gizmo (plane cut on an object, 44; mirror, 38): their
// builders, tool-UI prototypes and renderer prototypes, for start-up
// registration.

namespace fc {

class ToolFactoryTable;

void AddTransformToolFactories(ToolFactoryTable& factories);

}  // namespace fc
