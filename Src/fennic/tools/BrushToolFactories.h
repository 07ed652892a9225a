#pragma once
// The factories of the brush tools that are built: the surface brush's
// builder and tool UI (it draws itself and has no renderer).

namespace fc {

class ToolFactoryTable;

void AddBrushToolFactories(ToolFactoryTable& factories);

}  // namespace fc
