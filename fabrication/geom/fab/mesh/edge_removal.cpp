/*
 * Resolves edges that can be neither collapsed nor flipped by changing the topology around them.
 * Both entry points read the apexes of the edge's two faces and the vertex valences, delete a
 * doubled triangle or a lone tetrahedron outright, and leave cutting a tunnel for last, where the
 * openings of the cut are closed again with new faces. The returned vertices are those around the
 * change; an empty list means the whole piece was deleted.
 */
#include "fab/mesh/detail/edge_removal.h"

#include <iostream>
#include <limits>
#include <unordered_set>

#include "quill/Debug.h"

namespace quillfab {
namespace detail {

using quill::TriMesh;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;
using EH = OpenMesh::EdgeHandle;
using FH = OpenMesh::FaceHandle;

namespace {

// The vertices opposite the edge in the faces of its halfedges 2e and 2e + 1.
struct apexes
{
    VH x;
    VH y;
};

apexes edge_apexes(const TriMesh& mesh, EH e)
{
    const HH h0 = mesh.halfedge_handle(e, 0), h1 = mesh.halfedge_handle(e, 1);
    apexes vhs;
    // In a triangle the halfedge after h0 ends at the corner opposite the edge. On a side without
    // a face the apex keeps its default invalid handle, so two missing faces would also compare as
    // equal apexes.
    if (mesh.face_handle(h0).is_valid()) vhs.x = mesh.to_vertex_handle(mesh.next_halfedge_handle(h0));
    if (mesh.face_handle(h1).is_valid()) vhs.y = mesh.to_vertex_handle(mesh.next_halfedge_handle(h1));
    return vhs;
}

bool is_isolated_tetrahedron(const TriMesh& mesh, VH a, VH b, const apexes& vhs)
{
    // Four interior corners of valence 3 that are all joined to each other leave no room for any
    // other face. The apex handles are tested first because valence needs a valid vertex.
    return vhs.x.is_valid() && vhs.y.is_valid() && mesh.valence(a) == 3 && mesh.valence(b) == 3 &&
           mesh.valence(vhs.x) == 3 && mesh.valence(vhs.y) == 3 && mesh.edge_handle(vhs.x, vhs.y).is_valid() &&
           !mesh.is_boundary(a) && !mesh.is_boundary(b);
}

// Deletes b with its three faces and then x with the last one; the other two
// corners go with it as isolated vertices.
void delete_tetrahedron(TriMesh& mesh, VH b, VH x)
{
    mesh.delete_vertex(b, true);
    mesh.delete_vertex(x, true);
}

}  // namespace

std::vector<VH> remove_uncollapsible_edge(TriMesh& mesh, EH eh, bool verbose)
{
    static const char* const function = "quillfab::remove_uncollapsible_edge";
    if (verbose) std::cout << "  dealing with non-collapsible edge " << eh.idx() << std::endl;
    QUILL_ASSERT(function, !mesh.status(eh).deleted());
    // With faces on both sides both apexes are valid, so equal apexes below really mean one shared
    // vertex.
    QUILL_ASSERT(function, !mesh.is_boundary(eh));
    const HH h0 = mesh.halfedge_handle(eh, 0);
    const VH a = mesh.from_vertex_handle(h0), b = mesh.to_vertex_handle(h0);
    const apexes vhs = edge_apexes(mesh, eh);
    // Both faces have the corners a, b and x, so they share all three edges and form a closed
    // piece of their own. Deleting a takes both faces, and the true flag removes the vertices left
    // isolated.
    if (vhs.x == vhs.y) {
        mesh.delete_vertex(a, true);
        return {};
    }

    // A separate tetrahedron has no tunnel to cut; the collapse is refused
    // because nothing but a doubled triangle would remain, so it goes whole.
    if (is_isolated_tetrahedron(mesh, a, b, vhs)) {
        delete_tetrahedron(mesh, b, vhs.x);
        return {};
    }

    // A third vertex joined to both ends by edges that do not bound a face
    // with e: the triangle a-b-x is a tunnel through the surface.
    std::unordered_set<int> ring;
    // A collapse is refused when the ends share a neighbour besides the apexes. With rings {b, x,
    // y, w} around a and {a, x, y, w} around b, the search skips x and y and takes w.
    for (VH w : mesh.vertex_one_ring(a)) ring.insert(w.idx());
    VH vx;
    for (HH out : mesh.voh_range(b)) {
        const VH w = mesh.to_vertex_handle(out);
        if (w != vhs.x && w != vhs.y && ring.count(w.idx())) {
            vx = w;
            break;
        }
    }
    // Nothing has been changed up to here, so a failed check leaves the mesh as it was.
    QUILL_ASSERT(function, vx.is_valid());

    const std::vector<VH> cut = mesh.separate_edges({eh, mesh.edge_handle(b, vx), mesh.edge_handle(vx, a)});
    int filled = 0;
    // OpenMesh keeps a boundary halfedge as the outgoing one of a boundary vertex, so one look per
    // vertex finds an opening. Once a loop is filled its vertices have a face there and are passed
    // over, which leads the scan on to the second loop.
    for (VH v : cut) {
        if (filled == 2) break;
        const HH out = mesh.halfedge_handle(v);
        if (!out.is_valid() || mesh.face_handle(out).is_valid()) continue;
        mesh.fill_hole(mesh.boundary_loop(out), std::numeric_limits<double>::infinity());
        ++filled;
    }
    return cut;
}

std::vector<VH> remove_unflippable_edge(TriMesh& mesh, EH eh, bool verbose)
{
    static const char* const function = "quillfab::remove_unflippable_edge";
    if (verbose) std::cout << "  cannot flip edge " << eh.idx() << ", not allowed." << std::endl;
    const apexes vhs = edge_apexes(mesh, eh);
    if (vhs.x == vhs.y) {
        if (verbose) std::cout << "  removing double face" << std::endl;
        mesh.delete_vertex(vhs.x, true);
        return {};
    }
    // A flip would join the apexes, and it is refused when they already have an edge. That edge is
    // the one cut further down.
    QUILL_ASSERT(function, vhs.x == vhs.y || mesh.edge_handle(vhs.x, vhs.y).is_valid());

    const HH h0 = mesh.halfedge_handle(eh, 0), h1 = mesh.halfedge_handle(eh, 1);
    const VH a = mesh.from_vertex_handle(h0), b = mesh.to_vertex_handle(h0);
    if (mesh.valence(b) == 3 && mesh.valence(a) == 3) {
        if (verbose) std::cout << "  removing isolated tet" << std::endl;
        QUILL_ASSERT(function, mesh.valence(vhs.x) == 3);
        QUILL_ASSERT(function, mesh.valence(vhs.y) == 3);
        delete_tetrahedron(mesh, b, vhs.x);
        return {};
    }
    // A collapse OpenMesh refuses would leave a broken structure behind.
    if (mesh.valence(b) == 3) {
        if (verbose) std::cout << "  removing corner at " << b.idx() << std::endl;
        // h1 runs from b to a, so b disappears and a stays. The three faces around b become the
        // single face on a, x and y.
        QUILL_ASSERT(function, mesh.is_collapse_ok(h1));
        mesh.collapse(h1);
        return {a};
    }
    if (mesh.valence(a) == 3) {
        if (verbose) std::cout << "  removing corner at " << a.idx() << std::endl;
        QUILL_ASSERT(function, mesh.is_collapse_ok(h0));
        mesh.collapse(h0);
        return {b};
    }

    if (verbose) std::cout << "  splitting tunnel" << std::endl;
    const EH e2 = mesh.edge_handle(vhs.x, vhs.y);
    // Deleting the edge with its two faces opens a four-sided hole through a, x, b and y. Cutting
    // the edge x-y then divides it into two three-sided holes, one at a and one at b, each bounded
    // by one copy of that edge.
    mesh.delete_edge(eh, true);
    const std::vector<EH> new_edges = mesh.separate_edge(e2);
    QUILL_ASSERT(function, new_edges.size() == 2);
    std::vector<VH> result;
    for (EH e : new_edges) {
        QUILL_ASSERT(function, mesh.is_boundary(e));
        // Starting on the faceless side gives the corners in the order the new face must have to
        // agree with its neighbours.
        const HH start = mesh.is_boundary(mesh.halfedge_handle(e, 0)) ? mesh.halfedge_handle(e, 0)
                                                                          : mesh.halfedge_handle(e, 1);
        std::vector<VH> v;
        HH h = start;
        do {
            v.push_back(mesh.to_vertex_handle(h));
            // The size limit stops the walk at a fourth corner, so a longer loop fails the check
            // below instead of being followed to its end.
            h = mesh.next_halfedge_handle(h);
        } while (h != start && v.size() <= 3);
        QUILL_ASSERT(function, v.size() == 3);
        const FH fh = mesh.add_face(v[0], v[1], v[2]);
        QUILL_ASSERT(function, fh.is_valid());
        result.insert(result.end(), v.begin(), v.end());
    }
    // This looks at the whole mesh, so a hole that existed before the call fails it too.
    QUILL_ASSERT(function, !mesh.has_boundary());
    return result;
}

}  // namespace detail
}  // namespace quillfab
