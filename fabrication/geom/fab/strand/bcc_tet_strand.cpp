/*
 * Places the tetrahedral strand's pieces in a sheared lattice: positions and link length go
 * through the matrix of bcc_shear(), while the face and joint logic is inherited from
 * tet_strand_t. compute_strand() applies bcc_shear_inverse() to the mesh, so cells are found in
 * the unsheared frame and position() carries them back.
 */
#include "fab/strand/bcc_tet_strand.h"

#include <cmath>

namespace quillfab {

namespace {

quill::Vector<double, 3> apply(const mat_t<3, 3, double>& m, const quill::Vector<double, 3>& p)
{
    quill::Vector<double, 3> q;
    for (int r = 0; r < 3; ++r)
        q[r] = m(r, 0) * p[0] + m(r, 1) * p[1] + m(r, 2) * p[2];
    return q;
}

}  // namespace

mat_t<3, 3, double> bcc_shear()
{
    const double r2 = std::sqrt(2.0), r6 = std::sqrt(6.0);
    return mat_t<3, 3, double>(1.0, -1.0 / 3, 1.0 / 3, 0.0, 2 * r2 / 3, r2 / 3, 0.0, 0.0, r6 / 3);
}

mat_t<3, 3, double> bcc_shear_inverse()
{
    // Derived from bcc_shear(), so a change to the shear carries over to its inverse.
    return bcc_shear().inv();
}

bcc_tet_strand_t::bcc_tet_strand_t(const quill::Vector<int, 3>& cell) : tet_strand_t(cell) {}

bcc_tet_strand_t::bcc_tet_strand_t(const std::vector<element_t>& elements) : tet_strand_t(elements) {}

bcc_tet_strand_t::~bcc_tet_strand_t() = default;

int bcc_tet_strand_t::kind() const
{
    return 2;
}

strand_t::vec3 bcc_tet_strand_t::position(const element_t& e) const
{
    static const mat_t<3, 3, double> shear = bcc_shear();
    return apply(shear, tet_strand_t::position(e));
}

double bcc_tet_strand_t::link_length() const
{
    // The sheared step is (-1/3, sqrt2/6, -sqrt6/6); its squares 1/9 + 1/18 + 1/6 add up to 1/3.
    return apply(bcc_shear(), vec3(0, 0.5, -0.5)).length();
}

std::vector<strand_t::vec3> bcc_tet_strand_t::piece_vertices() const
{
    const double c = link_length();
    return {vec3(0, -c, 0), vec3(c, 0, -c), vec3(0, c, 0), vec3(c, 0, c)};
}

}  // namespace quillfab
