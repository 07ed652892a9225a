#pragma once
// The first-order upwind update of a distance field on a cubic grid: the
// value u at a cell whose nearest neighbour values along the three axes are
// u1 <= u2 <= u3 solves (u - u1)^2 + (u - u2)^2 + (u - u3)^2 = h^2 over the
// neighbours below u, h being the spacing.

#include <cmath>

namespace quillfab {
namespace detail {

inline double eikonal_solve(double u1, double u2, double u3, double h)
{
    const double s = (u1 - u2) * (u1 - u2) + (u2 - u3) * (u2 - u3) + (u3 - u1) * (u3 - u1);
    if (s <= 2 * (h * h - (u3 - u1) * (u3 - u2))) return (u1 + u2 + u3 + std::sqrt(3 * h * h - s)) / 3;
    if (h <= u2 - u1) return u1 + h;
    return (u1 + u2 + std::sqrt(2 * h * h - (u1 - u2) * (u1 - u2))) / 2;
}

}  // namespace detail
}  // namespace quillfab
