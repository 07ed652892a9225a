/*
 * Computes distances, projections and crossings for planes whose normals may have any non-zero
 * length. The triangle test classifies corners by signed distance and leaves the crossing points
 * to the segment routine, which also serves the line intersection. The nearest point to several
 * planes is solved separately, as a least-squares problem.
 */
#include "fab/basics/plane.h"

#include <Eigen/Dense>

#include <cmath>
#include <limits>

#include "quill/Format.h"

namespace quillfab {

namespace {

using Vec3 = quill::Vector<double, 3>;

int sign_of(double x)
{
    return (x > 0) - (x < 0);
}

}  // namespace

double plane_t::distance(const Vec3& p) const
{
    return std::fabs(n.dot(p - x0)) / n.length();
}

double plane_t::signed_distance(const Vec3& p) const
{
    return n.dot(x0 - p) / n.length();
}

int intersect_segment_plane(const segment_t<3>& s, const plane_t& plane, Vec3* out)
{
    const Vec3& a = s.p0;
    const Vec3& b = s.p1;
    // Solves n.(a + t(b - a) - x0) = 0 for t. With the plane z = 0 and unit normal, a at z = 1 and
    // b at z = -3 give dn = -4, num = -1 and t = 0.25.
    const double dn = plane.n.dot(b - a);
    const double num = -plane.n.dot(a - plane.x0);
    if (std::fabs(dn) < 1e-8) return num == 0 ? 2 : 0;
    const double t = num / dn;
    if (out) *out = a + t * (b - a);
    return (t >= 0 && t <= 1) ? 1 : 0;
}

Vec3 line_plane_intersection(const plane_t& plane, const segment_t<3>& s)
{
    Vec3 point;
    // Only 2 needs handling here: a result of 0 can also mean a crossing beyond the segment's
    // ends, which has been written to point and is wanted.
    if (intersect_segment_plane(s, plane, &point) == 2) {
        const double inf = std::numeric_limits<double>::infinity();
        return Vec3(inf, inf, inf);
    }
    return point;
}

bool is_intersect_triangle_plane(const triangle_t<3>& tri, const plane_t& plane, Vec3 (&out)[2])
{
    const Vec3 corners[3] = {tri.p0, tri.p1, tri.p2};
    double dist[3];
    double largest = 0;
    for (int i = 0; i < 3; ++i) {
        dist[i] = plane.signed_distance(corners[i]);
        largest = std::fmax(largest, std::fabs(dist[i]));
    }
    // Relative to the largest distance, so the test does not depend on the triangle's scale. When
    // all three distances are 0 the tolerance is 0 too, nothing throws, and the equal signs below
    // return false.
    const double tol = 1e-11 * largest;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(dist[i]) < tol)
            throw degeneracy_error(
                quill::format_helper("is_intersect_triangle_plane: degenerate triangle/plane intersection: %g %g %g",
                                     dist[0], dist[1], dist[2]));

    const int s0 = sign_of(dist[0]);
    const int s1 = sign_of(dist[1]);
    const int s2 = sign_of(dist[2]);
    if (s0 == s1 && s1 == s2) return false;

    // The signs differ and none is 0 here, so exactly one corner is alone. Distances -1, 2, 3 make
    // corner 0 the lone one, with sides to corners 1 and 2.
    const int lone = s0 == s1 ? 2 : (s0 == s2 ? 1 : 0);
    const int first = lone == 0 ? 1 : 0;
    const int second = lone == 2 ? 1 : 2;
    const int code0 = intersect_segment_plane({corners[lone], corners[first]}, plane, &out[0]);
    const int code1 = intersect_segment_plane({corners[lone], corners[second]}, plane, &out[1]);
    // A side can still fail although its ends have opposite signs, for instance when it is so
    // short that the segment routine treats it as parallel.
    if (code0 != 0 && code1 != 0) return true;
    throw degeneracy_error(
        quill::format_helper("is_intersect_triangle_plane: line/plane intersection failure: %d %d", code0, code1));
}

Vec3 project_onto_plane(const plane_t& plane, const Vec3& p)
{
    // Dividing by n.n cancels the normal's length: n = (0, 0, 2) and p = (0, 0, 3) about the
    // origin give g = 1.5, which moves p to z = 0.
    const double g = plane.n.dot(p - plane.x0) / plane.n.dot(plane.n);
    return p - g * plane.n;
}

// Least squares by the singular value decomposition N = U S V^T of the matrix
// whose rows are the normals: x = c + V S^+ U^T b.
Vec3 closest_point_to_planes(const std::vector<plane_t>& planes, double tolerance, double* product)
{
    const Eigen::Index m = static_cast<Eigen::Index>(planes.size());
    Vec3 c;
    for (const plane_t& p : planes) c += p.x0;
    if (m > 0) c /= static_cast<double>(m);

    Eigen::MatrixXd N(m, 3);
    Eigen::VectorXd b(m);
    for (Eigen::Index j = 0; j < m; ++j) {
        const plane_t& p = planes[static_cast<size_t>(j)];
        for (int i = 0; i < 3; ++i) N(j, i) = p.n[i];
        // Offsets are taken from the centroid, so the minimum-norm solution is the smallest move
        // away from c.
        b(j) = p.n.dot(p.x0 - c);
    }
    if (product) *product = 1;
    if (m == 0) return c;

    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(N, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    if (product)
        for (Eigen::Index i = 0; i < sigma.size(); ++i) *product *= sigma(i);

    Eigen::VectorXd inverse(sigma.size());
    // Zeroing the inverse suppresses movement along directions the planes barely constrain. Planes
    // x = 1 through (1, 0, 0) and y = 3 through (0, 3, 4), with unit normals, give (1, 3, 2),
    // where z = 2 comes from the centroid.
    for (Eigen::Index i = 0; i < sigma.size(); ++i) inverse(i) = sigma(i) < tolerance ? 0 : 1 / sigma(i);
    const Eigen::Vector3d x = svd.matrixV() * inverse.asDiagonal() * (svd.matrixU().transpose() * b);
    return c + Vec3(x(0), x(1), x(2));
}

}  // namespace quillfab
