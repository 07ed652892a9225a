/*
 * Makes closed test surfaces from a radius function over the unit sphere, and rotates, moves and
 * compares them. The radius function decides the symmetry of the shape, and the choice of quad
 * diagonals carries the x = 0 mirror over to the triangles. Random rotations are built on
 * axis_rotation and take their numbers from the caller's generator, so a fixed seed repeats them.
 */
#include "MeshToolsTestUtil.h"

#include <cmath>
#include <vector>

namespace geomtest {

using quill::Rotation;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

double radius_mirror_x(const Vec3& u)
{
    // x enters only squared, so u and its mirror image get the same radius. The value stays
    // positive for unit u, which keeps the surface from folding through the centre.
    return 1 + 0.3 * u.y() + 0.3 * u.z() * u.z() + 0.25 * u.y() * u.z() + 0.2 * u.x() * u.x() * u.y();
}

double radius_asymmetric(const Vec3& u)
{
    // The odd terms separate the two sides: (1, 0, 0) gives 1.2 and (-1, 0, 0) gives 0.8.
    return radius_mirror_x(u) + 0.2 * u.x() + 0.2 * u.x() * u.z();
}

void add_lumpy_sphere(TriMesh& mesh, int rings, int segments, const Vec3& centre, radius_fn radius)
{
    // Stretched along x and squashed along z, so that turning the shape about
    // any axis moves its surface well away from itself.
    auto add = [&](const Vec3& u) {
        const Vec3 p = radius(u) * u;
        return mesh.add_vertex(quill::to_ovec(centre + Vec3(1.8 * p.x(), p.y(), 0.6 * p.z())));
    };
    const VH north = add(Vec3(0, 0, 1));
    const VH south = add(Vec3(0, 0, -1));
    std::vector<std::vector<VH>> row(rings - 1);
    for (int r = 1; r < rings; ++r) {
        const double theta = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * M_PI * s / segments;
            row[r - 1].push_back(
                add(Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta))));
        }
    }
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        // The mirror image of quad s is quad segments/2 - 1 - s, on the other
        // side of x = 0: it takes the other diagonal.
        const bool on_positive_side = std::cos(2 * M_PI * (s + 0.5) / segments) > 0;
        mesh.add_face(north, row[0][s], row[0][t]);
        for (int r = 0; r + 1 < rings - 1; ++r) {
            const VH a = row[r][s], b = row[r + 1][s], c = row[r + 1][t], d = row[r][t];
            // Mirroring in x swaps a with d and b with c, so diagonal a-c on one side becomes b-d
            // on the other. With 8 segments quad 0 pairs with quad 3; with 6, quad 1 would
            // straddle x = 0.
            if (on_positive_side) {
                mesh.add_face(a, b, c);
                mesh.add_face(a, c, d);
            } else {
                mesh.add_face(a, b, d);
                mesh.add_face(d, b, c);
            }
        }
        mesh.add_face(south, row[rings - 2][t], row[rings - 2][s]);
    }
}

void move_mesh(TriMesh& mesh, const Rotation& q, const Vec3& t)
{
    // The rotation is about the origin and comes before the shift. Only positions change.
    for (auto v : mesh.vertices()) mesh.set_point(v, quill::to_ovec(q * quill::to_vector(mesh.point(v)) + t));
}

Rotation axis_rotation(const Vec3& axis, double angle)
{
    // A unit quaternion holds the half angle: 90 degrees about z gives (0.707, 0, 0, 0.707).
    const Vec3 a = axis.unit_vector() * std::sin(angle / 2);
    return Rotation(std::cos(angle / 2), a.x(), a.y(), a.z());
}

Rotation random_rotation(std::mt19937& random, double max_angle)
{
    std::normal_distribution<double> normal;
    // Independent normal draws have no preferred direction, unlike uniform draws from a box.
    const Vec3 axis(normal(random), normal(random), normal(random));
    return axis_rotation(axis, std::uniform_real_distribution<double>(0, max_angle)(random));
}

double rotation_distance(const Rotation& a, const Rotation& b)
{
    // For unit quaternions the conjugate is the inverse, so the product is the turn from a to b.
    return (a.conjugate() * b).angle();
}

}  // namespace geomtest
