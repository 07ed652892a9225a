#pragma once
// The factories of the brush tools: the surface brush's builder and tool UI
// (it draws itself and has no renderer), the smoothing brush's builder (it
// draws itself and takes the default UI), the volume brush's and the stamp
// tool's builder, tool UI and renderer.

namespace fc {

class ToolFactoryTable;

void AddBrushToolFactories(ToolFactoryTable& factories);

}  // namespace fc
