/*
 * Builds the message from the first two ints at edge, so that array must still be alive when str
 * runs.
 */
#include "fab/joinery/axis_error.h"

#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

std::string axis_error_t::str() const
{
    return quill::format_helper("axis computation for the cylinder between vertices %d and %d failed to converge: "
                                "error %g",
                                edge[0], edge[1], error);
}

}  // namespace edge_joinery
}  // namespace quillfab
