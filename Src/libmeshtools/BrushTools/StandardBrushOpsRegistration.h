#pragma once
// Registers the standard brush operations with a brush settings manager, one
// prototype per class. Called once at start-up on the tool manager's brush
// settings manager, the volume family and the surface family each once.
//
// Volume: the fourteen standard operations (Pinch in mode 0, Draw2 with the
// default depth factor), Attract, ZipperEdge and PaintVertex; when no volume
// brush is chosen yet, Drag becomes the primary and RobustSmooth the
// secondary brush.
//
// Surface: ShrinkSmooth, BubbleSmooth, Draw, Draw2 (default depth factor),
// Draw3, DrawMax, Inflate, PaintVertex and SmoothColor; when no surface brush
// is chosen yet, Draw2 becomes the primary and ShrinkSmooth the secondary
// brush.
//
// Nudge and GroupBoundarySmooth have no prototype: they are reached only
// through Copy of an existing operation.

namespace fc {

class BrushSettingsManager;

void RegisterStandardBrushOps3D(BrushSettingsManager& manager);
void RegisterStandardBrushOpsUV(BrushSettingsManager& manager);

}  // namespace fc
