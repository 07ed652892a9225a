/*
 * Treats the close-packed lattice as a cubic one seen through a linear map: `warp` takes space to
 * cubic coordinates and `unwarp` brings it back. Positions are computed in the cubic grid and
 * unwarped, while triangles are warped before the cubic rasterizer sees them. Cell indices are the
 * same on both sides, so they need no conversion.
 */
#include "fab/crystal/hcp_crystal.h"

#include <cmath>

#include "quill/Debug.h"

namespace quillfab {

namespace {

using mat3 = mat_t<3, 3, double>;

mat3 basis()
{
    return mat3(1.0, 0.5, 0.5,                                //
                0.0, std::sqrt(3.0) / 2, std::sqrt(3.0) / 6,  //
                0.0, 0.0, std::sqrt(6.0) / 3);
}

quill::Vector<double, 3> times(const mat3& m, const quill::Vector<double, 3>& v)
{
    quill::Vector<double, 3> r;
    for (int i = 0; i < 3; ++i)
        r[i] = m(i, 0) * v[0] + m(i, 1) * v[1] + m(i, 2) * v[2];
    return r;
}

double distance_from_identity(const mat3& m)
{
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double d = m(i, j) - (i == j ? 1.0 : 0.0);
            sum += d * d;
        }
    return std::sqrt(sum);
}

}  // namespace

// `cubic` is built from `warp`, so the header must keep declaring `warp` before it: members are
// initialized in declaration order.
hcp_crystal_t::hcp_crystal_t(double spacing, quill::Vector<double, 3> origin)
    : unwarp(basis()), warp(basis().inv()), cubic(spacing, times(warp, origin))
{
    // Written as a negated comparison so that a NaN distance fails too.
    if (!(distance_from_identity(warp * unwarp) < 1e-10))
        quill::debug::assertion_failed("quillfab::hcp_crystal_t::hcp_crystal_t", __FILE__, __LINE__,
                                       "(warp*unwarp-mat_t<3>::id()).norm() < 1e-10", nullptr);
}

hcp_crystal_t::~hcp_crystal_t() = default;

quill::Vector<double, 3> hcp_crystal_t::position(const cell_t& cell) const
{
    return times(unwarp, cubic.position(cell));
}

std::vector<cell_t> hcp_crystal_t::neighbors() const
{
    std::vector<cell_t> offsets;
    // (1, 1, 0) is left out because a1 + a2 has length sqrt(3), whereas a2 - a1 has length 1.
    for (const cell_t& c :
         {cell_t(1, 0, 0), cell_t(0, 1, 0), cell_t(-1, 1, 0), cell_t(0, 0, 1), cell_t(-1, 0, 1), cell_t(0, -1, 1)}) {
        offsets.push_back(c);
        offsets.push_back(-c);
    }
    return offsets;
}

double hcp_crystal_t::min_distance() const
{
    return cubic.spacing;
}

double hcp_crystal_t::packing_density() const
{
    return M_PI / std::sqrt(18.0);
}

cell_set_t hcp_crystal_t::rasterize(const std::vector<triangle_t<3>>& triangles) const
{
    std::vector<triangle_t<3>> warped(triangles);
    for (triangle_t<3>& t : warped) {
        t.p0 = times(warp, t.p0);
        t.p1 = times(warp, t.p1);
        t.p2 = times(warp, t.p2);
    }
    return cubic.rasterize(warped);
}

}  // namespace quillfab
