#pragma once
// quillfab::slicer::largest_scale_fitting_on_pages: how large the model can be
// made so that its slices still fit on a number of stock pages. Each tested
// scale runs the whole pipeline and the nesting on a scaled copy; the scale
// doubles until one does not fit, then the bracket is bisected.

#include "quill/TriMesh.h"

namespace quillfab {

class prop_manager;

namespace slicer {

/// The largest tested scale (about the origin) whose parts fit on pages
/// pages, 0 when none did. The first guess makes the model's volume one
/// page of slice_depth; then doubling or halving, then bisection, until the
/// bracket is narrower than scale_search_tolerance times its lower end or
/// scale_search_iterations scales were tested. Each test writes "tested
/// scale S: fits on N pages" or "...: doesn't fit on P pages" to standard
/// error. pages below 1 fail the precondition; a mesh whose volume is not
/// positive (and finite) throws std::invalid_argument; a test that fails
/// other than by too many pages throws std::runtime_error
/// "largest_scale_fitting_on_pages: slicing failed".
double largest_scale_fitting_on_pages(const quill::TriMesh& mesh, const prop_manager& props, int pages);

}  // namespace slicer
}  // namespace quillfab
