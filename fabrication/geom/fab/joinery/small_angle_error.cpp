/*
 * Words the error for the reader, naming the shared vertex first in both edges, with the angle in
 * radians.
 */
#include "fab/joinery/small_angle_error.h"

#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

std::string small_angle_error_t::str() const
{
    return quill::format_helper("small angle %g between edges %d-%d and %d-%d", angle, vertex, first_end, vertex,
                                second_end);
}

}  // namespace edge_joinery
}  // namespace quillfab
