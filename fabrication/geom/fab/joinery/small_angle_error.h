#pragma once
// quillfab::edge_joinery::small_angle_error_t: two edges leave a joint too
// close in angle; collected in the style's error list instead of thrown.

#include <string>

#include "fab/basics/error.h"

namespace quillfab {
namespace edge_joinery {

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
