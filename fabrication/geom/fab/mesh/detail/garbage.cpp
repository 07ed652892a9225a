#include "fab/mesh/detail/garbage.h"

// OpenMesh's collection itself (its template, which the mesh headers bring
// in), instantiated here for a handle list type of its own (an empty one: no
// handles to update), so that it is compiled with this project's flags
// instead of called in the library.

namespace quillfab {
namespace detail {

namespace {

// An always empty list of handles to update.
template <class Handle>
struct no_handles
{
    using iterator = Handle**;
    bool empty() const { return true; }
    iterator begin() { return nullptr; }
    iterator end() { return nullptr; }
};

}  // namespace

void collect_all_garbage(quill::TriMesh& mesh)
{
    no_handles<OpenMesh::VertexHandle> vertices;
    no_handles<OpenMesh::HalfedgeHandle> halfedges;
    no_handles<OpenMesh::FaceHandle> faces;
    mesh.garbage_collection(vertices, halfedges, faces, true, true, true);
}

}  // namespace detail
}  // namespace quillfab
