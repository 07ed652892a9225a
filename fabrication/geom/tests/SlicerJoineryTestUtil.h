#pragma once
// Small fixtures of the slicer's joinery tests: rectangles and rings as a CAD
// export gives them, parts made of them, and slices of two crossing families
// or of a plain stack.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/cutting/part.h"
#include "fab/slicer/slice.h"

namespace joinerytest {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using ring_t = quillfab::part_t::ring_t;
using slice_ptr = boost::shared_ptr<quillfab::slice_t>;

/// The rectangle x0..x1 by y0..y1, counter-clockwise from its lower left
/// (clockwise when asked, as a hole).
ring_t rect(double x0, double y0, double x1, double y1, bool clockwise = false);

/// A part of one blue outer ring and green holes, box set.
boost::shared_ptr<quillfab::part_t> make_part(const ring_t& outer, const std::vector<ring_t>& holes = {});

/// The frame whose in-plane axes and normal are x, y and x cross y.
quillfab::slice_t::frame_t frame_of(const Vec3& x, const Vec3& y);

/// A slice of the parts (they are renamed after the slice).
slice_ptr make_slice(const std::string& prefix, const quillfab::slice_t::frame_t& frame, int index, double depth,
                     const quillfab::part_list_t& parts);

/// Net area of the part's rings, as oriented.
double net_area(const quillfab::part_t& part);

}  // namespace joinerytest
