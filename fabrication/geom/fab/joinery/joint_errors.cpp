/*
 * Formats each defect as one message when str is called, naming the vertices involved and the
 * measured value.
 */
#include "fab/joinery/joint_errors.h"

#include "quill/format.h"

namespace quillfab {
namespace edge_joinery {

std::string axis_error_t::str() const
{
    return quill::format_helper("axis computation for the cylinder between vertices %d and %d failed to converge: "
                                "error %g",
                                edge[0], edge[1], error);
}

std::string small_angle_error_t::str() const
{
    // The shared vertex is printed in both edges: vertex 4 with ends 7 and 9 gives 4-7 and 4-9.
    return quill::format_helper("small angle %g between edges %d-%d and %d-%d", angle, vertex, first_end, vertex,
                                second_end);
}

}  // namespace edge_joinery
}  // namespace quillfab
