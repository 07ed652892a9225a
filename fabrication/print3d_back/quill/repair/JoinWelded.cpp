/*
 * Joins two surfaces by appending, welding, then repairing in place; the weld comes first so that
 * the repair sees joined boundaries.
 */
#include "quill/repair/JoinWelded.h"

#include "quill/bridge/MeshProcessing.h"

#include "fab/mesh/repair.h"

namespace quill {

Ref<TriMesh> join_welded(const Ref<TriMesh>& a, const Ref<const TriMesh>& b, double tolerance)
{
    a->add_mesh(*b);
    const Ref<TriMesh> welded = weld_boundaries(*a, tolerance, tolerance);
    quillfab::repair_mesh(*welded, 1e-6, 179, 1e-5, 0);
    return welded;
}

}  // namespace quill
