#pragma once
// quillfab::edge_joinery::axis_error_t: an axis solve of a joint style did
// not converge; collected in the style's error list instead of thrown.

#include <string>

#include "fab/basics/error.h"

namespace quillfab {
namespace edge_joinery {

/// The axis solve of the cylinder between two vertices left the residual
/// `error`. `edge` points at the vertex pair that starts the failed edge
/// record (not owned: valid while the style lives).
class axis_error_t : public error_t
{
public:
    axis_error_t(const int* edge, double error) : edge(edge), error(error) {}
    std::string str() const override;

    const int* edge;
    double error;
};

}  // namespace edge_joinery
}  // namespace quillfab
