#pragma once
// The intersection curves of the boolean's inputs, shared by its loop
// pairing (MeshBooleanLoops.cpp) and its refinement (MeshBooleanJoin.cpp).

#include <array>
#include <map>
#include <vector>

#include "wm4/Wm4Segment3.h"

namespace xgm {

// The connected curves of the intersection: segments whose end points lie
// within a rounding tolerance of each other are on the same curve. Fills the
// curve of every segment and returns the number of curves.
unsigned ConnectIntersectionSegments(const std::vector<Wm4::Segment3f>& vSegments, std::vector<unsigned>& vCurve);

// The gap of every segment: its least distance to the segments of the other
// curves, and with bBesideItself to those of its own curve that lie further
// than 2 fReach from it along the curve (where the curve comes back beside
// itself), measured from the end points of each to the other, where that is
// below fReach; FLT_MAX where nothing comes that close. With pMeasured, only
// pairs of segments it marks (non-zero) are measured; the curves are still
// traced through every segment.
std::vector<float> IntersectionCurveGaps(const std::vector<Wm4::Segment3f>& vSegments, float fReach,
                                         const std::vector<char>* pMeasured = nullptr, bool bBesideItself = true);

// The largest extent (box diagonal) of a connected curve, over the segments
// vMeasured marks (non-zero; all when it is empty); FLT_MAX when it marks none.
float LargestCurveExtent(const std::vector<Wm4::Segment3f>& vSegments, const std::vector<char>& vMeasured);

// The segments of the intersection curves, looked up by cells of the reach:
// each segment is listed in every cell its box, grown by the reach (and a
// little more, for rounding), meets, so that a point's own cell lists every
// segment within reach of it. Keeps pointers into the segments.
class CurveSegmentCells
{
public:
    CurveSegmentCells(const std::vector<Wm4::Segment3f>& vSegments, float fReach);

    // Whether a segment lies within the reach of the point (its squared
    // distance to the segment no more than the reach's square).
    bool WithinReach(const Wm4::Vector3f& p) const;

private:
    long long Cell(float x) const;

    float m_fReach;
    std::map<std::array<long long, 3>, std::vector<const Wm4::Segment3f*>> m_Cells;
    std::vector<const Wm4::Segment3f*> m_vEverywhere;
};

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
