#pragma once
// quillfab::slicer::outline: where the next layer of a stack goes. Every part
// gets, as yellow etched lines, the outlines of the parts of the following
// slice that overlap it, clipped to the part shrunk by a margin (the slice
// spacing), so that the lines stay clear of its edges.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/slicer/slice.h"

namespace quillfab {
namespace slicer {

/// Etches onto the parts of every slice but the last the outlines of the
/// overlapping parts of the next slice, inside the part shrunk by margin.
/// Ring points are jittered by up to 1e-6 of the outlined part's size (a
/// fresh MT19937 with its default seed per call), so the same input always
/// gives the same lines.
void outline(const std::vector<boost::shared_ptr<slice_t>>& slices, double margin);

}  // namespace slicer
}  // namespace quillfab
