// Caps come from cut curves that run straight through points of their own:
// a cut through the two halves of a planar quad puts the point on the quad's
// diagonal on the line between the points on its sides, and the flat side of
// the cut (a box face) can then hold a face closing that line. Its corner lies
// about 1e-15 from the opposite edge, a near-contact that no push clears, as
// every push folds the flat side against the faces around it.

#include "fab/intersections/detail/flat_caps.h"

#include <cmath>

#include "fab/basics/segment.h"
#include "fab/intersections/detail/mesh_primitives.h"
#include "fab/mesh/detail/garbage.h"

namespace quillfab {
namespace detail {
namespace {

using Mesh = quill::TriMesh;
using VH = Mesh::VertexHandle;
using HH = Mesh::HalfedgeHandle;
using Vec3 = quill::Vector<double, 3>;

// Passes over the faces, at most; a pass folds every cap it can.
constexpr int max_passes = 10;

bool face_has_cap(const Mesh& mesh, Mesh::FaceHandle f, double tol)
{
    for (const HH h : mesh.fh_range(f))
        if (is_cap(mesh, h, tol)) return true;
    return false;
}

// The cap (p, q, r) with its long edge from p to r: flipped when the face
// across the long edge has area and neither face the flip makes is a cap.
// The two new faces cover the cap and that face exactly, as q lies on the
// flipped edge.
bool flip_long_edge(Mesh& mesh, VH p, VH r, double tol)
{
    const HH h = mesh.find_halfedge(p, r);
    const Mesh::EdgeHandle e = mesh.edge_handle(h);
    if (mesh.is_boundary(e) || !mesh.is_flip_ok(e)) return false;
    const segment_t<3> side{position(mesh, p), position(mesh, r)};
    const VH across = mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(h)));
    if (side.distance(position(mesh, across)) < tol) return false;
    mesh.flip(e);
    const HH flipped = mesh.halfedge_handle(e, 0);
    if (face_has_cap(mesh, mesh.face_handle(flipped), tol) ||
        face_has_cap(mesh, mesh.face_handle(mesh.opposite_halfedge_handle(flipped)), tol)) {
        mesh.flip(e);
        return false;
    }
    return true;
}

// Collapses q into p when the topology allows it and every face around q
// that does not have p keeps its side and has p within tol of its plane: the
// faces then cover what they covered, q's faces with p being the ones that go.
bool collapse_corner(Mesh& mesh, VH q, VH p, double tol)
{
    const HH h = mesh.find_halfedge(q, p);
    if (!h.is_valid() || !mesh.is_collapse_ok(h)) return false;
    const Vec3 to = position(mesh, p);
    const Vec3 from = position(mesh, q);
    for (const Mesh::FaceHandle f : mesh.vf_range(q)) {
        if (face_has_vertex(mesh, f, p)) continue;
        const auto corners = mesh.vertex_handles(f);
        Vec3 before[3], after[3];
        for (int i = 0; i < 3; ++i) {
            before[i] = position(mesh, corners[i]);
            after[i] = corners[i] == q ? to : before[i];
        }
        const Vec3 n = (before[1] - before[0]).cross(before[2] - before[0]);
        const Vec3 moved = (after[1] - after[0]).cross(after[2] - after[0]);
        if (!(n.dot(moved) > 0)) return false;
        if (!(std::fabs(n.unit_vector().dot(to - from)) < tol)) return false;
    }
    mesh.collapse(h);
    return true;
}

bool fold(Mesh& mesh, HH h, double tol)
{
    const VH p = mesh.from_vertex_handle(h);
    const VH r = mesh.to_vertex_handle(h);
    const VH q = mesh.to_vertex_handle(mesh.next_halfedge_handle(h));
    if (flip_long_edge(mesh, p, r, tol)) return true;
    // A run of collinear points closes with caps that share their long
    // edges, or that no flip clears without making another: the corner goes,
    // into the nearer end first.
    const bool p_nearer = (position(mesh, q) - position(mesh, p)).length() <=
                          (position(mesh, q) - position(mesh, r)).length();
    const VH first = p_nearer ? p : r;
    const VH second = p_nearer ? r : p;
    return collapse_corner(mesh, q, first, tol) || collapse_corner(mesh, q, second, tol);
}

}  // namespace

bool is_cap(const Mesh& mesh, HH h, double tol)
{
    const segment_t<3> side{position(mesh, mesh.from_vertex_handle(h)), position(mesh, mesh.to_vertex_handle(h))};
    const Vec3 corner = position(mesh, mesh.to_vertex_handle(mesh.next_halfedge_handle(h)));
    const double t = side.t(corner);
    return t > 0 && t < 1 && side.distance(corner) < tol;
}

int fold_caps(Mesh& mesh, double tol)
{
    int folded = 0;
    for (int pass = 0; pass < max_passes; ++pass) {
        int folds = 0;
        for (const Mesh::FaceHandle f : mesh.faces()) {
            if (mesh.status(f).deleted()) continue;
            for (const HH h : mesh.fh_range(f)) {
                if (!is_cap(mesh, h, tol)) continue;
                if (fold(mesh, h, tol)) ++folds;
                break;
            }
        }
        folded += folds;
        if (folds == 0) break;
    }
    collect_garbage(mesh);
    return folded;
}

}  // namespace detail
}  // namespace quillfab
