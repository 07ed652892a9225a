#pragma once
// The intersection curves of the boolean's inputs, shared by its loop
// pairing (MeshBooleanLoops.cpp) and its refinement (MeshBooleanJoin.cpp).

#include <vector>

#include "wm4/Wm4Segment3.h"

namespace xgm {

// The connected curves of the intersection: segments whose end points lie
// within a rounding tolerance of each other are on the same curve. Fills the
// curve of every segment and returns the number of curves.
unsigned ConnectIntersectionSegments(const std::vector<Wm4::Segment3f>& vSegments, std::vector<unsigned>& vCurve);

// The least distance between two distinct curves (from the end points of
// each segment to the segments of the other curves); 0 when there are fewer
// than two curves.
float IntersectionCurveGap(const std::vector<Wm4::Segment3f>& vSegments);

}  // namespace xgm
