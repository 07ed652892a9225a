/*
 * Simplifies a triangle mesh in place by handing OpenMesh's decimater a quadric module that ranks
 * collapses and two modules that can veto them. Both public entry points go through one helper,
 * which borrows face normals for the run and compacts the mesh at the end. The shape score defined
 * here is also what the thin-part erosion measures faces with.
 */
#include "fab/mesh/decimate.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModNormalFlippingT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>

#include <cmath>
#include <iostream>
#include <limits>

#include "fab/mesh/face_quality_module.h"

namespace quillfab {

using quill::TriMesh;

double triangle_quality(const triangle_t<3>& tri)
{
    const double area = tri.area();
    // Returning here also avoids 0 / 0 when all three corners coincide.
    if (area == 0) return 0;
    const double mean_square = ((tri.p1 - tri.p0).squared_length() + (tri.p2 - tri.p1).squared_length() +
                                (tri.p0 - tri.p2).squared_length()) /
                               3;
    // Scaled so that an equilateral triangle scores 1: a right triangle with legs 1 and 1 has area
    // 0.5 and mean square 4/3, which gives about 0.87.
    return (1 / (std::sqrt(3.0) * 0.25)) * area / mean_square;
}

namespace {

void decimate_with(TriMesh& mesh, int max_collapses, double max_normal_deviation, double max_quadric_error,
                   double min_quality)
{
    using Decimater = OpenMesh::Decimater::DecimaterT<TriMesh>;
    // The request is counted, so each way out must release it once; normals the mesh already had
    // survive the release.
    mesh.request_face_normals();
    mesh.update_face_normals();
    {
        Decimater decimater(mesh);
        OpenMesh::Decimater::ModQuadricT<TriMesh>::Handle quadric;
        OpenMesh::Decimater::ModNormalFlippingT<TriMesh>::Handle flipping;
        FaceQualityModule<TriMesh>::Handle quality;
        decimater.add(quadric);
        decimater.add(flipping);
        decimater.add(quality);

        if (max_quadric_error == std::numeric_limits<double>::infinity())
            decimater.module(quadric).unset_max_err();
        else
            decimater.module(quadric).set_max_err(max_quadric_error, true);
        decimater.module(flipping).set_max_normal_deviation(static_cast<float>(max_normal_deviation));
        // A negative quality leaves the module at its own default.
        if (min_quality >= 0) decimater.module(quality).set_min_quality(min_quality);

        if (!decimater.initialize()) {
            std::cerr << "ERROR: could not initialize decimation." << std::endl;
            mesh.release_face_normals();
            return;
        }
        // A negative bound widens to a count beyond any mesh: no bound.
        decimater.decimate(static_cast<std::size_t>(static_cast<long>(max_collapses)));
        // The decimater keeps the face normals current around every collapse
        // but leaves vertex normals as they were.
        if (mesh.has_vertex_normals()) mesh.update_vertex_normals();
        mesh.release_face_normals();
        mesh.garbage_collection();
    }
}

}  // namespace

void decimate(TriMesh& mesh, int max_collapses, double max_normal_deviation, double max_quadric_error)
{
    decimate_with(mesh, max_collapses, max_normal_deviation, max_quadric_error, -1);
}

}  // namespace quillfab

namespace quill {

int decimate(TriMesh& mesh, int max_remove, double max_normal_deviation, double tolerance, double min_quality)
{
    // Must come first, since the helper reads 0 or less as no bound.
    if (max_remove <= 0) return 0;
    const size_t before = mesh.n_vertices();
    // A quadric error is a squared distance.
    quillfab::decimate_with(mesh, max_remove, max_normal_deviation, tolerance * tolerance, min_quality);
    // n_vertices also counts vertices marked deleted, so this difference depends on the helper's
    // compaction.
    return static_cast<int>(before - mesh.n_vertices());
}

}  // namespace quill
