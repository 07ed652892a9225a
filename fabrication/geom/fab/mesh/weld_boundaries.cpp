/*
 * Builds the store from the mesh, makes it manifold and only then writes it into a new, empty
 * mesh, so the input itself stays as it was.
 */
#include "fab/mesh/weld_boundaries.h"

#include "fab/mesh/nonmanifold_mesh.h"

namespace quillfab {

quill::Ref<quill::TriMesh> weld_boundaries(const quill::TriMesh& mesh, double weld_tolerance, double split_tolerance,
                                           bool verbose)
{
    NonManifoldMesh store(mesh, weld_tolerance, split_tolerance);
    store.manifoldify(true, verbose);
    quill::Ref<quill::TriMesh> result = quill::make_ref<quill::TriMesh>();
    store.add_to_trimesh(*result, false, 0);
    return result;
}

}  // namespace quillfab
