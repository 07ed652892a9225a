#pragma once
// Joints between the parts of a stack of slices. Biscuits are small square
// holes cut at the same spot in two overlapping parts of adjacent slices,
// with a matching number etched beside them and a small biscuit piece to
// glue in; dowels are holes in every part a straight rod through the stack
// passes, at points the user gives (dowel_points). Each joint ties its parts
// together for the connectivity check that follows.

#include <set>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/basics/box.h"
#include "fab/cutting/part.h"
#include "fab/slicer/slice.h"

namespace quillfab {

class error_t;
class prop_manager;

namespace slicer {

/// The slices one dowel passes through: its point and the first and last
/// slice positions in the list.
struct dowel_span_t
{
    part_t::point_t point;
    unsigned first = 0;
    unsigned last = 0;
};

/// Biscuits between adjacent slices, or dowels at dowel_points when do_dowels
/// is set and the dowel diameter (0.2756 for six sides) is not 0. The parts
/// get their holes, marks and joint positions in place; the biscuit pieces
/// made are returned (none on the dowel path). suggested, the automatic
/// dowel points, is not read.
part_list_t make_biscuits(std::vector<boost::shared_ptr<slice_t>>& slices,
                          std::vector<boost::shared_ptr<error_t>>& errors, const prop_manager& props,
                          const std::vector<part_t::point_t>& suggested);

/// Adds a span for every joint position of every part, positions within
/// 1e-8 of each other sharing one, and returns the box of all parts.
box_t<2> dowel_spans(const std::vector<boost::shared_ptr<slice_t>>& slices, std::vector<dowel_span_t>& spans);

/// From slice position start, the run of slices start + step, start + 2 step,
/// ... whose parts hold the footprint: the (slice, part) positions of the
/// first holding part of each, until a slice holds none. A step of 0 tests
/// start itself once.
void walk_slices(const std::vector<boost::shared_ptr<slice_t>>& slices, int start, int step,
                 const box_t<2>& footprint, std::set<std::pair<int, int>>& pairs);

}  // namespace slicer
}  // namespace quillfab
