#pragma once
// Copies of flat parts, and laid-out pages put through one planar transform
// (a mirror, a change of sheet frame): each placement and the transform are
// baked into a copy of its part, so the new placement is the box corner with
// angle 0. The inputs are never changed; results refer only to new parts.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/cutting/layout_info.h"
#include "quill/Matrix.h"

namespace quillfab {
class part_t;
}

namespace quill {

/// One independent copy per part, in order. The parts must stand alone:
/// one nested in another part (a parent) or notched with others fails the
/// precondition.
std::vector<boost::shared_ptr<quillfab::part_t>> copy_parts(
    const std::vector<boost::shared_ptr<quillfab::part_t>>& base);

/// The transform is 3 x 3, row by row, acting on column vectors (x, y, 1);
/// a mirroring one keeps every ring's orientation.
boost::shared_ptr<quillfab::layout_t> make_transformed_layout(const quillfab::layout_t& layout,
                                                              const Matrix<double, 3, 3>& transform);
quillfab::layout_page_t make_transformed_layout_page(const quillfab::layout_page_t& page,
                                                     const Matrix<double, 3, 3>& transform);

}  // namespace quill
