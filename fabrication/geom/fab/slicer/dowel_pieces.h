#pragma once
// Dowel pieces: the dowels that hold a stack together, cut from the same
// stock. Slot dowels (dowel_sides 13 or 14) are flat strips; cross dowels
// (12) are two slotted strips that slide into each other, with a catch and
// two holes when the dowel is long enough. They are drawn into one extra
// slice, "Dowel", laid side by side from the left edge of the other parts,
// so that the pieces are labelled and laid out like any other part.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/slicer/slice.h"

namespace quillfab {

class prop_manager;

namespace slicer {

/// Appends the "Dowel" slice with one strip (or pair of strips) per dowel
/// span of the stack's joint positions, when do_dowels is set, the diameter
/// is not 0 and dowel_sides is 12, 13 or 14; returns whether it did. A
/// diameter not above the stock depth is raised to it, and a cross dowel
/// thinner than twice the stock becomes a slot dowel, each said on standard
/// output.
bool add_dowel_slice(std::vector<boost::shared_ptr<slice_t>>& slices, const prop_manager& props);

}  // namespace slicer
}  // namespace quillfab
