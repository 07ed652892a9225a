#pragma once
// The flat helpers of the ball print-out, one per vertex in vertex order,
// with the texts written on each helper's arms (the edge numbers of the
// edges report, in the order of the vertex's neighbour list). print nests
// the parts; tests read the labels.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace quillfab {

class part_t;

namespace edge_joinery {

class ball_joinery_t;

struct ball_helper_t
{
    boost::shared_ptr<part_t> part;
    std::vector<std::string> arm_labels;
};

/// Throws std::runtime_error "failed to find a decent center point, degree
/// %d" for a vertex whose edges leave no admissible centre direction.
std::vector<ball_helper_t> make_ball_helpers(const ball_joinery_t& style);

}  // namespace edge_joinery
}  // namespace quillfab
