#pragma once
// The square grid in which the brush tools show their symmetry plane: count
// divisions of the given spacing each way, centred on the frame's origin in
// the plane of its first two axes, as one batch of line segments. The caller
// sets colour, line width and lighting. Draws into the current GL context
// through the dispatch layer.

#include "geometry/Frame3.h"

namespace fc {

/// count + 1 segments along each axis, from -h to h with h = count x spacing / 2.
void DrawPlaneGrid(const xgm::Frame3f& frame, int nCount, float fSpacing);

/// The symmetry plane as the brush tools show it while it is edited: the grid
/// of 30 divisions of 0.1, unlit, one pixel wide, grey (0.5, 0.5, 0.5); the GL
/// state is left as it was.
void DrawSymmetryPlaneGrid(const xgm::Frame3f& frame);

}  // namespace fc
