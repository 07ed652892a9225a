#pragma once
// Chaining segments into rings and polylines by nearest-neighbour matching of
// their end points in a point tree. Cutting a mesh with a plane gives an
// unordered soup of segments; these functions join them end to end.
//
// End point 2i is the first end of segment i and 2i+1 its second end. Each
// call builds its own trees and state; concurrent calls are safe.

#include <vector>

#include "fab/basics/segment.h"
#include "quill/Vector.h"

namespace quillfab {

/// Closed chaining: every end point is paired with the nearest end point of
/// another segment, searching from 1e-6 of the cloud's size with a radius
/// that doubles. Rings come in the order of their lowest end point, one point
/// per segment (the end where the walk enters it), running in the direction
/// of the segment holding their first point. Throws std::runtime_error
/// "lines_to_polygons: failed to pair up points; input mesh must be
/// nonmanifold or have a boundary" when an end finds no partner (a single
/// segment, an open chain, end points that all coincide).
template <int d>
std::vector<std::vector<quill::Vector<double, d>>> lines_to_polygons(const std::vector<segment_t<d>>& segments);

/// Closed chaining of a soup in which the caller already knows some pairs of
/// end points that coincide exactly: joined[k] is the end point paired with
/// end point k (each pair given both ways), or -1 for one left to the
/// matching above. The result is that of lines_to_polygons whenever no third
/// end point lies exactly on a joined pair; the joined points never enter the
/// search, so a soup whose ends mostly join where they were made chains in
/// time for the rest only.
std::vector<std::vector<quill::Vector<double, 2>>> lines_to_polygons(const std::vector<segment_t<2>>& segments,
                                                                     const std::vector<int>& joined);

/// Open chaining: ends are paired within tolerance times the cloud's size
/// (coincident ends only for 0); unpaired ends stay open. A closed chain ends
/// with the far end of its last segment, near its first point; an open chain
/// runs from one open end to the other. Never fails.
template <int d>
std::vector<std::vector<quill::Vector<double, d>>> lines_to_open_polygons(const std::vector<segment_t<d>>& segments,
                                                                          double tolerance);

/// Directed chaining: each segment is followed by a segment starting near
/// its end, preferring the sharpest right turn. Rings list the start points
/// in chain order, in the order of their lowest segment. When a segment
/// finds no successor, three diagnostic lines go to the standard error
/// stream and std::runtime_error "lines_to_polygons_parity: failed to pair up
/// points; input mesh must be nonmanifold or have a boundary" is thrown.
std::vector<std::vector<quill::Vector<double, 2>>> lines_to_polygons_parity(const std::vector<segment_t<2>>& segments,
                                                                            double tolerance);

extern template std::vector<std::vector<quill::Vector<double, 2>>> lines_to_polygons<2>(
    const std::vector<segment_t<2>>&);
extern template std::vector<std::vector<quill::Vector<double, 3>>> lines_to_polygons<3>(
    const std::vector<segment_t<3>>&);
extern template std::vector<std::vector<quill::Vector<double, 2>>> lines_to_open_polygons<2>(
    const std::vector<segment_t<2>>&, double);
extern template std::vector<std::vector<quill::Vector<double, 3>>> lines_to_open_polygons<3>(
    const std::vector<segment_t<3>>&, double);

}  // namespace quillfab
