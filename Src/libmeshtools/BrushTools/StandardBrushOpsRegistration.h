#pragma once
// Registers the standard volume brush operations with a brush settings
// manager: one prototype per class (Pinch in mode 0, Draw2 with the default
// depth factor), and, when no volume brush is chosen yet, Drag as the primary
// and RobustSmooth as the secondary brush. Called once at start-up on the
// tool manager's brush settings manager.

namespace fc {

class BrushSettingsManager;

void RegisterStandardBrushOps3D(BrushSettingsManager& manager);

}  // namespace fc
