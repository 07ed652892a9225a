/*
 * Forwards hollowing and offsetting to the mesh library, adding a repair pass to the hollowed
 * shell alone.
 */
#include "quill/print3d/Hollow.h"

#include <quill/TriMesh.h>
#include <quill/implicit_offset.h>
#include <quill/parts/MeshProcessing.h>

namespace quill {

Ref<TriMesh> hollow_mesh(const TriMesh& mesh, double wall_thickness, double spacing)
{
    const Ref<TriMesh> shell = hollow(mesh, wall_thickness, spacing);
    return simple_repair(*shell, 179.0, 1e-6, 1e-9);
}

Ref<TriMesh> offset_mesh(const TriMesh& mesh, double distance, int resolution)
{
    return offset_implicit(mesh, distance, resolution);
}

// The type of the last argument picks the overload: 2 is a resolution, 2.0 a spacing.
Ref<TriMesh> offset_mesh(const TriMesh& mesh, double distance, double spacing)
{
    return offset_implicit(mesh, distance, spacing);
}

}  // namespace quill
