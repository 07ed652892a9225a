#include "fab/basics/align.h"

#include <Eigen/Eigenvalues>

#include <cmath>
#include <iostream>
#include <limits>

#include "fab/basics/abb_tree.h"
#include "fab/basics/soup.h"
#include "fab/basics/triangle.h"

namespace quillfab {

using quill::Rotation;
using quill::TriMesh;
using TV = quill::Vector<double, 3>;

namespace {

constexpr double degrees_per_radian = 57.29577951308232;

// Area-weighted vertices of one mesh: a third of the area of the faces around
// every vertex (by index), the total over the live vertices and their
// weighted centroid.
struct weighted_vertices_t
{
    std::vector<double> weight;
    double total = 0;
    TV centroid;
};

weighted_vertices_t weigh_vertices(const TriMesh& mesh)
{
    weighted_vertices_t w;
    w.weight.assign(mesh.n_vertices(), 0.0);
    for (std::size_t i = 0; i < mesh.n_vertices(); ++i) {
        const OpenMesh::VertexHandle v(static_cast<int>(i));
        double area = 0;
        for (auto f : mesh.vf_range(v)) area += mesh.area(f);
        w.weight[i] = area / 3;
    }
    TV sum;
    for (auto v : mesh.vertices()) {
        const double weight = w.weight[v.idx()];
        w.total += weight;
        sum += weight * quill::to_vector(mesh.point(v));
    }
    w.centroid = sum / w.total;
    return w;
}

// The weighted mean squared distance of the vertices from the centroid.
double mean_squared_radius(const TriMesh& mesh, const weighted_vertices_t& w)
{
    double sum = 0;
    for (auto v : mesh.vertices())
        sum += w.weight[v.idx()] * (quill::to_vector(mesh.point(v)) - w.centroid).squared_length();
    return sum / w.total;
}

// The unit quaternion that best turns the centred source points onto their
// centred matches, given their weighted cross-covariance s(a, b) = sum w d_a
// m_b: the eigenvector of the largest eigenvalue of Horn's symmetric matrix.
Rotation best_rotation(const Eigen::Matrix3d& s)
{
    const double xx = s(0, 0), xy = s(0, 1), xz = s(0, 2);
    const double yx = s(1, 0), yy = s(1, 1), yz = s(1, 2);
    const double zx = s(2, 0), zy = s(2, 1), zz = s(2, 2);
    Eigen::Matrix4d n;
    n << xx + yy + zz, yz - zy, zx - xz, xy - yx,  //
        yz - zy, xx - yy - zz, xy + yx, zx + xz,   //
        zx - xz, xy + yx, -xx + yy - zz, yz + zy,  //
        xy - yx, zx + xz, yz + zy, -xx - yy + zz;
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix4d> solver(n);
    // Eigenvalues come in increasing order: the last is the largest.
    const Eigen::Vector4d e = solver.eigenvectors().col(3);
    Rotation q(e[0], e[1], e[2], e[3]);
    q.normalize();
    return q;
}

}  // namespace

std::vector<TV> symmetry_directions()
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    std::vector<TV> directions;
    directions.reserve(20);
    for (int i = -1; i <= 1; i += 2) {
        for (int j = -1; j <= 1; j += 2) {
            directions.push_back(TV(i, j, -1));
            directions.push_back(TV(i, j, 1));
            directions.push_back(TV(0, i / phi, j * phi));
            directions.push_back(TV(i / phi, j * phi, 0));
            directions.push_back(TV(i * phi, 0, j / phi));
        }
    }
    for (TV& d : directions) d /= d.length();
    return directions;
}

bool align_meshes(const TriMesh& source, const TriMesh& target, TV& t, Rotation& q, double& scale, double& error,
                  double tolerance_deg, int max_iter)
{
    const double tolerance = tolerance_deg / 180 * M_PI;
    double best_error = std::numeric_limits<double>::infinity();
    Rotation best;
    Rotation current = q;
    Rotation previous = current;

    const abb_tree_t<3, 2> tree(triangles(target));
    const weighted_vertices_t w1 = weigh_vertices(source);
    const weighted_vertices_t w2 = weigh_vertices(target);
    const TV c1 = w1.centroid;
    const TV c2 = w2.centroid;
    std::cout << "computed translation: " << (c2 - c1) << std::endl;

    int n = 0;
    for (int k = 0;; ++k) {
        // Match every centred, turned source vertex to the target's surface.
        Eigen::Matrix3d s = Eigen::Matrix3d::Zero();
        double e = 0;
        for (auto v : source.vertices()) {
            const double weight = w1.weight[v.idx()];
            const TV d = quill::to_vector(source.point(v)) - c1;
            const TV u = current * d + c2;
            const auto* leaf = tree.closest(u, std::numeric_limits<double>::infinity());
            // A target without faces has no surface to match: non-numbers.
            const TV y = leaf ? closest_point_on_triangle(u, leaf->primitive)
                              : TV(std::numeric_limits<double>::quiet_NaN());
            const TV m = y - c2;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) s(a, b) += weight * d[a] * m[b];
            e += weight * (u - y).squared_length();
        }
        e /= w1.total;
        if (e < best_error) {
            best_error = e;
            best = current;
        }

        const double angle = current.angle();
        const double change = k > 0 ? (previous.conjugate() * current).angle() : 0.0;
        std::cout << "iter " << k << ", error " << e << ", angle diff " << change * degrees_per_radian << ", angle "
                  << angle * degrees_per_radian << std::endl;
        if (k > 0 && std::fabs(change) < tolerance) {
            n = k;
            break;
        }
        n = k + 1;
        if (k > max_iter) break;

        previous = current;
        current = best_rotation(s);
    }

    std::cout << "computed rotation: " << best.angle() * degrees_per_radian << " around " << best.axis() << " in " << n
              << " iterations." << std::endl;
    scale = std::sqrt(mean_squared_radius(target, w2) / mean_squared_radius(source, w1));
    std::cout << "computed scale: " << scale << std::endl;
    q = best;
    t = c2 - best * c1;
    error = best_error;
    std::cout << "final error: " << error << std::endl;
    return n <= max_iter;
}

}  // namespace quillfab
