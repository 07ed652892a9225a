#pragma once
// Whether the program's slicing export is the stand-in that slices nothing
// (ConvertMeshToSlicesStandIn.cpp). The program keeps Make Slices disabled
// while it is; a test's fake slicer answers false. Goes with the stand-in.

namespace Bwx {

bool IsSlicerStandIn();

}  // namespace Bwx
