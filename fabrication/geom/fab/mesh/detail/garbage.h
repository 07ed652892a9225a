#pragma once
// Internal: garbage collection that is passed over when no vertex, edge or
// face is deleted. OpenMesh's collection then moves nothing and maps every
// handle onto itself, yet walks and remaps the whole mesh; the repair steps
// collect after every step, mostly with nothing to collect.

#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

inline bool has_garbage(const quill::TriMesh& mesh)
{
    if (mesh.has_vertex_status())
        for (const auto v : mesh.all_vertices())
            if (mesh.status(v).deleted()) return true;
    if (mesh.has_edge_status())
        for (const auto e : mesh.all_edges())
            if (mesh.status(e).deleted()) return true;
    if (mesh.has_face_status())
        for (const auto f : mesh.all_faces())
            if (mesh.status(f).deleted()) return true;
    return false;
}

/// mesh.garbage_collection(): the same moves in the same order, so the same
/// mesh and properties element for element, but compiled here. The
/// library's own build reads every status flag through a checked property
/// lookup that builds the property's type name as a string each time, which
/// made a collection of a 200k-face mesh cost about 280 million instructions.
void collect_all_garbage(quill::TriMesh& mesh);

/// mesh.garbage_collection(), which changes nothing when nothing is deleted.
inline void collect_garbage(quill::TriMesh& mesh)
{
    if (has_garbage(mesh)) collect_all_garbage(mesh);
}

}  // namespace detail
}  // namespace quillfab
