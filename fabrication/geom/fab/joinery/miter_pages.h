#pragma once
// The pieces of the miter board pages that tests and other page writers
// reach: a board's extent, the two angles of an end cut as label texts, and
// a two-line label on an open EPS page.

#include <cstdio>
#include <string>
#include <utility>

#include "fab/joinery/board.h"

namespace quillfab {
namespace edge_joinery {

/// The extent of the board's solid along its direction; 0 for an empty solid.
double board_extent(const board_t& board);

/// ("M %g", "B %g") of the cut: M = atan2(n.x, n.y) and B = asin(n.z) in
/// degrees rounded to tenths, n the plane's normal.
std::pair<std::string, std::string> miter_bevel_labels(const plane_t& plane, const quill::Vector<double, 3>& x,
                                                       const quill::Vector<double, 3>& y,
                                                       const quill::Vector<double, 3>& z);

/// The first text above the second about the anchor, s tall, scaled by k;
/// alignment 0 starts at the anchor, 1 centres on it, 2 ends there.
void write_two_line_label(FILE* out, const std::pair<std::string, std::string>& texts,
                          const quill::Vector<double, 2>& anchor, double s, double k, int alignment);

}  // namespace edge_joinery
}  // namespace quillfab
