/*
 * Builds small meshes with known vertex and face numbering, and inspects halfedge links. The
 * builders append to the mesh they are given and wind their triangles counterclockwise as seen
 * from outside, or from +z for the flat ones, unless a flip is asked for. Tests rely on the order
 * in which vertices and faces are added, so reordering the calls changes the handles they expect.
 * One checker flattens the links into a list for comparing two states, the other tests a single
 * state for consistency.
 */
#include "MeshTestUtil.h"

#include <cmath>
#include <sstream>

#include "fab/mesh/mesh_utils.h"

namespace geomtest {

using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

void add_cube(TriMesh& mesh, const Vec3& origin, double size)
{
    // make_cube takes the centre and the full edge lengths, so the min corner is shifted by half
    // the size: origin 5 and size 2 give a centre at 6.
    quillfab::make_cube(mesh, origin + Vec3(size / 2, size / 2, size / 2), Vec3(size, size, size),
                        quill::OVec<unsigned char, 4>(255, 255, 255, 255));
}

void add_cad_box(TriMesh& mesh, const Vec3& lo, const Vec3& hi, bool flipped)
{
    VH v[8];
    // Bits 0, 1 and 2 of the index choose hi over lo in x, y and z: i = 5 is (hi x, lo y, hi z).
    // The face table below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        v[i] = mesh.add_vertex(TriMesh::Point(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]));
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    // Swapping the last two corners reverses the winding, which turns the normal inward.
    for (const auto& f : faces)
        if (flipped)
            mesh.add_face(v[f[0]], v[f[2]], v[f[1]]);
        else
            mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
}

void add_open_grid(TriMesh& mesh, int n)
{
    // Handles are counted from here, so the grid can be appended to a mesh that already has
    // vertices.
    const int first = static_cast<int>(mesh.n_vertices());
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) mesh.add_vertex(TriMesh::Point(i, j, 0));
    // Rows hold n + 1 vertices: for n = 3, at(1, 2) is first + 9.
    auto at = [&](int i, int j) { return VH(first + j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and face +z.
            mesh.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

void add_interleaved_tetrahedra(TriMesh& mesh)
{
    VH a[4], b[4];
    const Vec3 corners[4] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    // Adding the corners in pairs interleaves the vertices too: in an empty mesh a gets the even
    // indices and b the odd ones.
    for (int i = 0; i < 4; ++i) {
        a[i] = mesh.add_vertex(quill::to_ovec(corners[i]));
        b[i] = mesh.add_vertex(quill::to_ovec(corners[i] + Vec3(5, 0, 0)));
    }
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& f : faces) {
        mesh.add_face(a[f[0]], a[f[1]], a[f[2]]);
        mesh.add_face(b[f[0]], b[f[1]], b[f[2]]);
    }
}

void add_bowtie(TriMesh& mesh)
{
    // Added first, so the shared centre is vertex 0 when the mesh starts empty.
    const VH c = mesh.add_vertex(TriMesh::Point(0, 0, 0));
    VH p[6];
    const double xy[6][2] = {{1, -1}, {1.5, 0}, {1, 1}, {-1, 1}, {-1.5, 0}, {-1, -1}};
    for (int i = 0; i < 6; ++i) p[i] = mesh.add_vertex(TriMesh::Point(xy[i][0], xy[i][1], 0));
    // No face spans p[2] to p[3] or p[5] to p[0], which leaves two boundary gaps around c.
    mesh.add_face(c, p[0], p[1]);
    mesh.add_face(c, p[1], p[2]);
    mesh.add_face(c, p[3], p[4]);
    mesh.add_face(c, p[4], p[5]);
}

void add_sphere(TriMesh& mesh, int rings, int segments, double radius, const Vec3& centre)
{
    const VH north = mesh.add_vertex(quill::to_ovec(centre + Vec3(0, 0, radius)));
    const VH south = mesh.add_vertex(quill::to_ovec(centre - Vec3(0, 0, radius)));
    // The poles are single vertices, so only rings - 1 rows lie between them. rings must be at
    // least 2 and segments at least 3; 4 rings of 8 segments give 26 vertices and 48 faces.
    std::vector<std::vector<VH>> row(rings - 1);
    for (int r = 1; r < rings; ++r) {
        const double theta = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * M_PI * s / segments;
            const Vec3 u(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            row[r - 1].push_back(mesh.add_vertex(quill::to_ovec(centre + radius * u)));
        }
    }
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        mesh.add_face(north, row[0][s], row[0][t]);
        for (int r = 0; r + 1 < rings - 1; ++r) {
            mesh.add_face(row[r][s], row[r + 1][s], row[r + 1][t]);
            mesh.add_face(row[r][s], row[r + 1][t], row[r][t]);
        }
        // t comes before s here, the reverse of the north cap, so that the south cap also faces
        // outward.
        mesh.add_face(south, row[rings - 2][t], row[rings - 2][s]);
    }
}

std::vector<int> links(const TriMesh& mesh)
{
    std::vector<int> out;
    // Boundary halfedges are included, with -1 as their face.
    for (size_t i = 0; i < mesh.n_halfedges(); ++i) {
        const OpenMesh::HalfedgeHandle h(static_cast<int>(i));
        out.push_back(mesh.next_halfedge_handle(h).idx());
        out.push_back(mesh.prev_halfedge_handle(h).idx());
        out.push_back(mesh.to_vertex_handle(h).idx());
        out.push_back(mesh.face_handle(h).idx());
    }
    for (size_t i = 0; i < mesh.n_vertices(); ++i) out.push_back(mesh.halfedge_handle(VH(static_cast<int>(i))).idx());
    return out;
}

std::string connectivity_fault(const TriMesh& mesh)
{
    std::ostringstream fault;
    for (auto h : mesh.halfedges()) {
        const auto n = mesh.next_halfedge_handle(h);
        if (mesh.prev_halfedge_handle(n) != h) fault << "prev(next(" << h.idx() << ")) ";
        if (mesh.from_vertex_handle(n) != mesh.to_vertex_handle(h)) fault << "next of " << h.idx() << " starts elsewhere ";
        // Boundary halfedges have an invalid face, so this also requires a boundary loop to stay
        // on the boundary.
        if (mesh.face_handle(n) != mesh.face_handle(h)) fault << "next of " << h.idx() << " on another face ";
        if (mesh.opposite_halfedge_handle(mesh.opposite_halfedge_handle(h)) != h) fault << "opposite " << h.idx();
        if (!fault.str().empty()) return fault.str();
    }
    for (auto f : mesh.faces()) {
        auto h = mesh.halfedge_handle(f);
        if (mesh.next_halfedge_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h))) != h)
            return "face " + std::to_string(f.idx()) + " is not a triangle";
    }
    for (auto v : mesh.vertices()) {
        const auto o = mesh.halfedge_handle(v);
        // An isolated vertex has no outgoing halfedge and is not a fault.
        if (!o.is_valid()) continue;
        if (mesh.from_vertex_handle(o) != v) return "outgoing halfedge of " + std::to_string(v.idx());
        bool on_boundary = false;
        for (auto g : mesh.voh_range(v)) on_boundary |= mesh.is_boundary(g);
        // OpenMesh decides whether a vertex is on the boundary from its outgoing halfedge alone,
        // so that one has to be a boundary halfedge if the vertex has one.
        if (on_boundary && !mesh.is_boundary(o)) return "vertex " + std::to_string(v.idx()) + " not outgoing on boundary";
    }
    return "";
}

}  // namespace geomtest
