#include "fab/mesh/symmetry.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "fab/basics/align.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Rotation.h"
#include "quill/Debug.h"

namespace quillfab {

using quill::Rotation;
using quill::TriMesh;
using TV = quill::Vector<double, 3>;

namespace {

// The rotation turning direction a into direction b by the shortest way; a
// half turn about an axis perpendicular to a when they are opposite.
Rotation rotation_between(TV a, TV b)
{
    a = a.unit_vector();
    b = b.unit_vector();
    const double c = std::clamp(a.dot(b), -1.0, 1.0);
    TV k = a.cross(b);
    if (k == TV()) {
        if (std::fabs(a.y()) > std::fabs(a.x()))
            k = std::fabs(a.x()) < std::fabs(a.z()) ? TV(0, a.z(), -a.y()) : TV(a.y(), -a.x(), 0);
        else
            k = std::fabs(a.y()) < std::fabs(a.z()) ? TV(-a.z(), 0, a.x()) : TV(a.y(), -a.x(), 0);
    }
    const TV axis = k.unit_vector() * std::sqrt((1 - c) / 2);
    return Rotation(std::sqrt((1 + c) / 2), axis.x(), axis.y(), axis.z());
}

// The mesh mirrored in the trial plane.
quill::Ref<TriMesh> mirrored_copy(const TriMesh& mesh, const plane_t& trial)
{
    quill::Ref<TriMesh> image = mesh.copy();
    mirror(*image, trial);
    return image;
}

// The symmetry plane read off the motion x -> q(x) + t that takes the mesh
// onto its image in the trial plane: the trial plane turned back by half the
// rotation, through the point halfway between the trial point and where the
// motion takes it.
plane_t plane_from_motion(const plane_t& trial, const Rotation& motion, const TV& t)
{
    Rotation q = motion;
    if (q.s < 0) {
        q.x = -q.x;
        q.y = -q.y;
        q.z = -q.z;
    }
    const TV v(q.x, q.y, q.z);
    const TV axis = v.unit_vector();
    const double theta = 2 * std::atan2(v.length(), std::fabs(q.s));
    const TV half = -std::sin(theta / 4) * axis;
    const Rotation back(std::cos(theta / 4), half.x(), half.y(), half.z());

    // The motion turns about the origin; measured at the trial point, which
    // lies on the symmetry plane of a symmetric mesh, its shift is q(p) + t - p.
    const TV shift = motion * trial.x0 + t - trial.x0;
    plane_t plane;
    plane.x0 = trial.x0 - shift / 2;
    plane.n = back * trial.n;
    return plane;
}

}  // namespace

plane_t find_global_symmetry_plane(const TriMesh& mesh)
{
    plane_t trial;
    trial.x0 = mesh.centroid();
    trial.n = TV(0, 0, 1);
    const quill::Ref<TriMesh> image = mirrored_copy(mesh, trial);

    double best_error = std::numeric_limits<double>::infinity();
    Rotation best;
    for (const TV& direction : symmetry_directions()) {
        Rotation q = rotation_between(TV(0, 0, 1), direction);
        TV t;
        double scale = 0, error = 0;
        align_meshes(mesh, *image, t, q, scale, error, 1.0, 20);
        if (error < best_error) {
            best_error = error;
            best = q;
        }
    }
    std::cout << "symmetry detection, best error: " << best_error << std::endl;

    Rotation q = best;
    TV t;
    double scale = 0, error = 0;
    align_meshes(mesh, *image, t, q, scale, error, 0.01, 100);
    std::cout << "symmetry detection, final error: " << error << std::endl;
    return plane_from_motion(trial, q, t);
}

plane_t snap_global_symmetry_plane(const TriMesh& mesh, const TV& normal)
{
    plane_t trial;
    trial.x0 = mesh.centroid();
    trial.n = normal.unit_vector();
    const quill::Ref<TriMesh> image = mirrored_copy(mesh, trial);

    Rotation q;
    TV t;
    double scale = 0, error = 0;
    align_meshes(mesh, *image, t, q, scale, error, 0.01, 100);
    const plane_t plane = plane_from_motion(trial, q, t);
    if (!(std::fabs(plane.n.length() - 1) < 1e-10))
        quill::debug::assertion_failed("quillfab::snap_global_symmetry_plane", __FILE__, __LINE__,
                                       "abs(len(plane.n) - 1) < 1e-10", nullptr);
    return plane;
}

}  // namespace quillfab
