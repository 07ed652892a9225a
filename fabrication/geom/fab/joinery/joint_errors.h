#pragma once
// The defects a joinery computation collects instead of throwing: an axis
// that did not converge, and two edges leaving a joint too close in angle.

#include <string>

#include "fab/geom/error.h"

namespace quillfab {
namespace edge_joinery {

/// An axis solve of the cylinder between two vertices left the residual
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

/// The edges vertex-first_end and vertex-second_end meet at `angle` radians,
/// too small for their holes or tubes to clear each other.
class small_angle_error_t : public error_t
{
public:
    small_angle_error_t(int vertex, int first_end, int second_end, double angle)
        : vertex(vertex), first_end(first_end), second_end(second_end), angle(angle)
    {
    }
    std::string str() const override;

    int vertex;
    int first_end;
    int second_end;
    double angle;
};

}  // namespace edge_joinery
}  // namespace quillfab
