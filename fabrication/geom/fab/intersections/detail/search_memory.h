#pragma once
// Internal: what the intersection checks read of a mesh, kept to tell later
// whether a mesh is still exactly as it was, and a per-thread memory of the
// last edge-face search that found nothing.

#include <cstddef>
#include <memory>
#include <vector>

#include "fab/intersections/detail/near_contacts.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

/// The positions of all vertices, the corners of every face in order, the
/// ends of every edge and which elements are deleted.
struct mesh_shape
{
    explicit mesh_shape(const quill::TriMesh& mesh);
    bool operator==(const mesh_shape& other) const;

    std::vector<quill::TriMesh::Point> points;
    std::vector<int> corners;
    size_t faces = 0;
    size_t edges = 0;
    bool deleted = false;  ///< some element is deleted
};

/// While one lives on a thread, an edge-face search that finds no record in
/// a mesh without deleted elements remembers that mesh, and a later search of
/// a mesh exactly like it finds no record without searching again; and the
/// last near-contact measures taken are kept with the mesh they were taken
/// of, for the near-contact removal, the near-contact test and the edge-face
/// search of that mesh. Scopes do not nest: an inner one is inert.
class search_memory_scope
{
public:
    search_memory_scope();
    ~search_memory_scope();
    search_memory_scope(const search_memory_scope&) = delete;
    search_memory_scope& operator=(const search_memory_scope&) = delete;

    /// Whether the mesh is one a search has found clean in the live scope.
    static bool known_clean(const quill::TriMesh& mesh);
    /// Records that a search found no record in the mesh.
    static void found_clean(const quill::TriMesh& mesh);

    /// Whether a scope lives on this thread.
    static bool active();
    /// The near-contacts measured in a mesh exactly like this one in the live
    /// scope, or null.
    static const near_contacts* known_contacts(const quill::TriMesh& mesh);
    /// Keeps the measures of the mesh (which has no deleted elements) in the
    /// live scope, in place of any earlier ones, and returns them.
    static const near_contacts* found_contacts(const quill::TriMesh& mesh, near_contacts measures);

private:
    bool m_owner = false;
};

}  // namespace detail
}  // namespace quillfab
