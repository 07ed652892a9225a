/*
 * Two ways to put a surface around a mesh, both replacing it in place. One rebuilds it through
 * level sets: grow, keep the outer shell, remesh, then shrink by whatever the growth exceeded the
 * grid-dependent minimum. The other keeps the triangles and needs closed, outward-facing
 * components before it moves them along normals.
 */
#include "fab/mesh/shrinkwrap.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "fab/intersections/face_depth.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/offset.h"
#include "fab/mesh/relax.h"

namespace quillfab {

using quill::TriMesh;

namespace {

void relax_wrap(TriMesh& mesh, double h)
{
    // Splits edges over 4/3 h and collapses those up to 0.8 h; the -1 selects a distance tolerance
    // of h / 50.
    relax(mesh, h, 5.0, 0.1, true, 10, true, true, -1, 1.0, 1e-6, false, 0.8, 4.0 / 3.0, 10, true, false);
}

}  // namespace

void shrinkwrap(TriMesh& mesh, double distance, double min_spacing, double spacing, bool relax)
{
    const double m = spacing <= distance / 2 ? spacing : distance / 2;
    // min_spacing wins over both upper limits. With distance 1, spacing 0.3 and min_spacing 0.1, h
    // is 0.3, d about 0.69, r 1, and the shrink about 0.31.
    const double h = m > min_spacing ? m : min_spacing;
    const double d = (1 / std::sqrt(2.0) + 1 + 1 / std::sqrt(3.0)) * 1.01 * h;
    const double r = d > distance ? d : distance;

    // Each level set goes once its surface is extracted, the extracted surface
    // once its outer part is taken, and the old arrays before the copy is
    // made, so that no three of them are held at once.
    {
        const quill::Ref<TriMesh> outer = [&] {
            const quill::Ref<TriMesh> surface = [&] {
                levelset_t grown(mesh, h, false);
                grown.offset(-r, false);
                return grown.extract_surface(0);
            }();
            return extract_depth(*surface, 0);
        }();
        mesh.clear();
        mesh = *outer;
    }
    if (relax) relax_wrap(mesh, h);
    // When d >= distance, r equals d and the grown shell stays as it is.
    if (r - d > 0) {
        const quill::Ref<TriMesh> surface = [&] {
            levelset_t shrunk(mesh, h, true);
            shrunk.offset(r - d, false);
            return shrunk.extract_surface(0);
        }();
        mesh.clear();
        mesh = *surface;
    }
    if (relax) relax_wrap(mesh, h);
}

void fake_shrinkwrap(TriMesh& mesh, double distance)
{
    mesh.fill_holes(std::numeric_limits<double>::max());
    const std::vector<FaceList> components = get_connected_components(mesh);
    std::cout << "mesh has " << components.size() << " components." << std::endl;
    for (size_t i = 0; i < components.size(); ++i) {
        // The sign tells orientation only because the holes were filled first; zero volume is left
        // unflipped.
        const double volume = measure_volume(mesh, components[i]);
        if (volume >= 0) continue;
        std::cout << "flipping component " << i << " with volume " << volume << std::endl;
        flip_mesh(mesh, components[i]);
    }
    // Flipping reverses the winding, so stored normals must be recomputed before the offset.
    if (mesh.has_face_normals()) mesh.update_face_normals();
    if (mesh.has_vertex_normals()) mesh.update_vertex_normals();
    offset_mesh_normal(mesh, distance, 5, 150);
}

}  // namespace quillfab
