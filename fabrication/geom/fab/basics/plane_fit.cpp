#include "fab/basics/plane_fit.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <limits>

#include "quill/Debug.h"

namespace quillfab {

namespace {

using Vec3 = quill::Vector<double, 3>;

// |b| / a for the eigenvalues sorted a <= b <= c; |b| / 0 (infinite, or NaN
// when b is 0 too) when a is not positive.
double flatness_of(double l0, double l1, double l2)
{
    if (std::isnan(l0) || std::isnan(l1) || std::isnan(l2)) return std::numeric_limits<double>::quiet_NaN();
    double sorted[3] = {l0, l1, l2};
    std::sort(sorted, sorted + 3);
    const double b = std::fabs(sorted[1]);
    if (sorted[0] > 0) return b / sorted[0];
    return b == 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
}

}  // namespace

// The second moment of a triangle's area about the origin is
// sum over ordered corner pairs (i, j) of c(i, j) p_i p_j^T with c = A/6 on the
// diagonal and A/12 off it.
plane_fit_t::plane_fit_t(const triangle_t<3>& tri)
{
    const Vec3 p[3] = {tri.p0, tri.p1, tri.p2};
    w = tri.area();
    s = (w / 3) * (p[0] + p[1] + p[2]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double c = i == j ? w / 6 : w / 12;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) m[a][b] += c * p[i][a] * p[j][b];
        }
    const Vec3 e = (p[1] - p[0]).cross(p[2] - p[0]);
    const double length = e.length();
    r = w * (length == 0 ? Vec3(1, 0, 0) : e / length);
}

plane_fit_t& plane_fit_t::operator+=(const plane_fit_t& other)
{
    w += other.w;
    s += other.s;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) m[a][b] += other.m[a][b];
    r += other.r;
    return *this;
}

plane_fit_t plane_fit_t::operator+(const plane_fit_t& other) const
{
    plane_fit_t sum = *this;
    return sum += other;
}

plane_t plane_fit_t::fit(double* flatness) const
{
    plane_t result;
    const double k = 1 / w;
    result.x0 = k * s;

    Eigen::Matrix3d C;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) C(i, j) = (m[i][j] - k * s[i] * s[j]) * k;

    // Eigen's solver returns the eigenvalues in ascending order, or none when
    // it fails; a covariance holding non-numbers gives non-numbers.
    Eigen::VectorXd lambda_v(3);
    Eigen::Matrix3d vectors;
    if (C.allFinite()) {
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(C);
        if (solver.info() == Eigen::Success) {
            lambda_v = solver.eigenvalues();
            vectors = solver.eigenvectors();
        } else {
            lambda_v.resize(0);
        }
    } else {
        lambda_v.setConstant(std::numeric_limits<double>::quiet_NaN());
        vectors.setConstant(std::numeric_limits<double>::quiet_NaN());
    }
    QUILL_ASSERT("quillfab::plane_fit_t::fit", lambda_v.size() == 3);

    const double l0 = lambda_v(0), l1 = lambda_v(1), l2 = lambda_v(2);
    int smallest;
    if (l2 > l0)
        smallest = l0 > l1 ? 1 : 0;
    else
        smallest = l1 > l2 ? 2 : 1;
    result.n = Vec3(vectors(0, smallest), vectors(1, smallest), vectors(2, smallest));
    if (result.n.dot(r) < 0) result.n = -result.n;

    if (flatness) *flatness = flatness_of(l0, l1, l2);
    return result;
}

}  // namespace quillfab
