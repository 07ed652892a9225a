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

// The gap of every segment: its least distance to the segments of the other
// curves (from the end points of each to the other), where that is below
// fReach; FLT_MAX where no other curve comes that close, and for every
// segment when there are fewer than two curves.
std::vector<float> IntersectionCurveGaps(const std::vector<Wm4::Segment3f>& vSegments, float fReach);

// The intersection curves of inputs that cross along two curves lying close
// together, as taken at the first level that needed them: the triangles
// around the curves come down to a third of the least gap between two
// curves, the rest of the crossing region keeps the level's edge. Later
// levels scale both edges with the level's.
struct CloseCurveBands
{
    // The computation (validation count) they were measured for, and
    // whether its curves lie close together.
    int nValidation = -1;
    bool bTaken = false;
    std::vector<Wm4::Segment3f> vSegments;
    // The edge around the curves (the level's edge from then on) and the
    // edge the rest of the crossing region keeps, at the level taken.
    float fEdge = 0.0f;
    float fRegionEdge = 0.0f;
};

}  // namespace xgm
