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

}  // namespace fc
