/*
 * Builds small meshes of known shape and judges the halfedge structure of meshes by walking their
 * links. The builders first add the vertices in a fixed order and then the faces, so tests can
 * name elements by number. The sphere, torus and grid compute vertex handles from those numbers
 * without an offset, so they need a mesh that is empty at the start. The checks only read:
 * connectivity_fault tests the links themselves, while is_manifold, boundary_loop_count and
 * component_volumes follow them and so rest on links that are consistent.
 */
#include "TestMeshes.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace quilltest {

namespace {

constexpr double kPi = 3.14159265358979323846;

using VH = TriMesh::VertexHandle;
using HH = TriMesh::HalfedgeHandle;

std::string describe(const char* what, int index)
{
    std::ostringstream s;
    s << what << " " << index;
    return s.str();
}

}  // namespace

TriMesh::VertexHandle add(TriMesh& mesh, const Vec3& p)
{
    return mesh.add_vertex(quill::to_ovec(p));
}

void make_cube(TriMesh& mesh, const Vec3& origin, double size)
{
    VH v[8];
    // Bits 0, 1 and 2 of i choose x, y and z, so corner 3 is origin + size * (1, 1, 0). The quad
    // table below depends on this numbering.
    for (int i = 0; i < 8; ++i) v[i] = add(mesh, origin + size * Vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    // Each side as a quad seen from outside, counter-clockwise.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        // Both triangles use the diagonal from q[0] to q[2], in opposite directions, as two faces
        // sharing an edge must.
        mesh.add_face(v[q[0]], v[q[1]], v[q[2]]);
        mesh.add_face(v[q[0]], v[q[2]], v[q[3]]);
    }
}

void make_sphere(TriMesh& mesh, int rings, int segments, const std::function<double(const Vec3&)>& radius)
{
    // theta is the angle from the +z axis and phi the turn around it. The radius function is given
    // the unit direction, so a test can dent or stretch the sphere while its connectivity stays
    // the same.
    auto place = [&](double theta, double phi) {
        const Vec3 u(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        return add(mesh, radius(u) * u);
    };
    // The poles must be added first, as vertices 0 and 1; that is where the 2 in the index formula
    // below comes from.
    const VH north = place(0, 0);
    const VH south = place(kPi, 0);
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) place(kPi * r / rings, 2 * kPi * s / segments);
    // The remainder closes each ring: with 8 segments v(2, 8) is 2 + 8 + 0 = 10, the same vertex
    // as v(2, 0).
    auto v = [&](int r, int s) { return VH(2 + (r - 1) * segments + (s % segments)); };

    // The faces go in as north fan, quad rows, south fan. sphere_quad computes face numbers from
    // exactly this order, so the two functions must change together.
    for (int s = 0; s < segments; ++s) mesh.add_face(north, v(1, s), v(1, s + 1));
    for (int r = 1; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            mesh.add_face(v(r, s), v(r + 1, s), v(r + 1, s + 1));
            mesh.add_face(v(r, s), v(r + 1, s + 1), v(r, s + 1));
        }
    }
    for (int s = 0; s < segments; ++s) mesh.add_face(v(rings - 1, s), south, v(rings - 1, s + 1));
}

std::vector<TriMesh::FaceHandle> sphere_quad(int rings, int segments, int row, int column)
{
    // The remainder of a negative number is negative in C++, so the segments are added before a
    // second remainder: column -1 of 8 becomes 7. Callers may thus step past either end of a row.
    column = ((column % segments) + segments) % segments;
    if (row == 0) return {TriMesh::FaceHandle(column)};
    // The north fan has one face per segment and each row of quads two. With 4 rings and 8
    // segments the south fan starts at 8 + 2 * 8 * 2 = 40.
    if (row == rings - 1) return {TriMesh::FaceHandle(segments + 2 * segments * (rings - 2) + column)};
    // Row 2, column 3 with 8 segments gives 8 + 16 + 6 = 30, so the quad's faces are 30 and 31.
    const int first = segments + 2 * segments * (row - 1) + 2 * column;
    return {TriMesh::FaceHandle(first), TriMesh::FaceHandle(first + 1)};
}

void make_torus(TriMesh& mesh, int major, int minor, double R, double r)
{
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            const double u = 2 * kPi * i / major, w = 2 * kPi * j / minor;
            add(mesh, Vec3((R + r * std::cos(w)) * std::cos(u), (R + r * std::cos(w)) * std::sin(u), r * std::sin(w)));
        }
    }
    // Both indices wrap, which joins the last ring to the first and closes the tube without
    // doubled vertices along a seam.
    auto v = [&](int i, int j) { return VH((i % major) * minor + (j % minor)); };
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            mesh.add_face(v(i, j), v(i + 1, j), v(i + 1, j + 1));
            mesh.add_face(v(i, j), v(i + 1, j + 1), v(i, j + 1));
        }
    }
}

void make_grid(TriMesh& mesh, int n)
{
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) add(mesh, Vec3(j, i, 0));
    // Row i runs along y and column j along x: for n = 2, v(1, 2) is vertex 5 at (2, 1, 0). The
    // faces below run counter-clockwise seen from +z.
    auto v = [&](int i, int j) { return VH(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            mesh.add_face(v(i, j), v(i, j + 1), v(i + 1, j + 1));
            mesh.add_face(v(i, j), v(i + 1, j + 1), v(i + 1, j));
        }
    }
}

void delete_faces(TriMesh& mesh, const std::vector<TriMesh::FaceHandle>& faces)
{
    // A deleted face is only marked until garbage is collected, so its status can still be read
    // and a face listed twice is skipped the second time.
    for (TriMesh::FaceHandle f : faces)
        if (!mesh.status(f).deleted()) mesh.delete_face(f, true);
    // Closes the gaps by renumbering, so handles taken before this call may afterwards name other
    // elements.
    mesh.garbage_collection();
}

std::string connectivity_fault(const TriMesh& mesh, bool allow_parallel_edges)
{
    for (HH h : mesh.halfedges()) {
        const HH n = mesh.next_halfedge_handle(h);
        const HH p = mesh.prev_halfedge_handle(h);
        // Comes first because the checks after it look up the status and links of n and p, which
        // needs valid handles.
        if (!n.is_valid() || !p.is_valid()) return describe("halfedge without next or prev:", h.idx());
        if (mesh.status(n).deleted() || mesh.status(p).deleted()) return describe("halfedge linked to a deleted one:", h.idx());
        if (mesh.prev_halfedge_handle(n) != h || mesh.next_halfedge_handle(p) != h)
            return describe("next and prev disagree at halfedge", h.idx());
        if (mesh.to_vertex_handle(h) != mesh.from_vertex_handle(n))
            return describe("halfedge does not end where its next starts:", h.idx());
        if (mesh.face_handle(n) != mesh.face_handle(h)) return describe("halfedge and its next in different faces:", h.idx());
        const VH v = mesh.to_vertex_handle(h);
        if (!v.is_valid() || mesh.status(v).deleted()) return describe("halfedge to a deleted vertex:", h.idx());
        const TriMesh::FaceHandle f = mesh.face_handle(h);
        if (f.is_valid()) {
            if (mesh.status(f).deleted()) return describe("halfedge in a deleted face:", h.idx());
            // Three steps along next must lead back to h. This is asked only of halfedges with a
            // face, since a boundary loop may have any length.
            if (mesh.next_halfedge_handle(mesh.next_halfedge_handle(n)) != h)
                return describe("face is no triangle at halfedge", h.idx());
        }
    }
    for (TriMesh::FaceHandle f : mesh.faces())
        if (mesh.face_handle(mesh.halfedge_handle(f)) != f) return describe("face's halfedge in another face:", f.idx());

    // Notes which vertices have a boundary halfedge leaving them. OpenMesh expects such a vertex
    // to store a boundary halfedge as its outgoing one, because its test for a boundary vertex
    // looks at that halfedge alone.
    std::vector<char> has_boundary_out(mesh.n_vertices(), 0);
    for (HH h : mesh.halfedges())
        if (mesh.is_boundary(h)) has_boundary_out[mesh.from_vertex_handle(h).idx()] = 1;
    for (VH v : mesh.vertices()) {
        const HH out = mesh.halfedge_handle(v);
        // An isolated vertex has no outgoing halfedge, which is no fault.
        if (!out.is_valid()) continue;
        if (mesh.status(out).deleted() || mesh.from_vertex_handle(out) != v)
            return describe("vertex's outgoing halfedge does not leave it:", v.idx());
        if (has_boundary_out[v.idx()] && !mesh.is_boundary(out))
            return describe("boundary vertex's outgoing halfedge has a face:", v.idx());
    }

    std::set<std::pair<int, int>> pairs;
    for (TriMesh::EdgeHandle e : mesh.edges()) {
        const quill::Vector<VH, 2> ends = mesh.vertex_handles(e);
        // The smaller index comes first, so an edge from 7 to 3 and one from 3 to 7 share the key
        // (3, 7).
        const std::pair<int, int> key(std::min(ends[0].idx(), ends[1].idx()), std::max(ends[0].idx(), ends[1].idx()));
        if (!pairs.insert(key).second && !allow_parallel_edges) return describe("two edges join the vertices of edge", e.idx());
    }
    return std::string();
}

bool is_manifold(const TriMesh& mesh)
{
    // Counts the halfedges that leave each vertex by scanning them all, independently of the
    // rotation that is compared with it below.
    std::vector<int> outgoing(mesh.n_vertices(), 0), gaps(mesh.n_vertices(), 0);
    for (HH h : mesh.halfedges()) {
        ++outgoing[mesh.from_vertex_handle(h).idx()];
        if (mesh.is_boundary(h)) ++gaps[mesh.from_vertex_handle(h).idx()];
    }
    for (VH v : mesh.vertices()) {
        const HH out = mesh.halfedge_handle(v);
        if (!out.is_valid()) continue;
        // Each fan with an open side leaves one gap at the vertex, so two gaps mean two fans.
        if (gaps[v.idx()] > 1) return false;
        // Rotation around v must reach every halfedge leaving it.
        int reached = 0;
        HH h = out;
        do {
            ++reached;
            // The opposite of h ends at v, and its next leaves v again, so each step turns to the
            // neighbouring halfedge, across a gap as well.
            h = mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(h));
        } while (h != out && reached <= outgoing[v.idx()]);
        // Fewer reached than counted means that another fan hangs on the same vertex. Links that
        // never return to the start end the loop at one more than the count, which fails here too.
        if (reached != outgoing[v.idx()]) return false;
    }
    for (TriMesh::FaceHandle f : mesh.faces()) {
        const quill::Vector<VH, 3> c = mesh.vertex_handles(f);
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) return false;
    }
    return true;
}

int boundary_loop_count(const TriMesh& mesh)
{
    std::set<int> seen;
    int loops = 0;
    for (HH h : mesh.halfedges()) {
        if (!mesh.is_boundary(h) || seen.count(h.idx())) continue;
        ++loops;
        HH g = h;
        do {
            // Marks the whole loop on its first visit, so its other halfedges are passed over and
            // the loop counts once.
            seen.insert(g.idx());
            g = mesh.next_halfedge_handle(g);
        } while (g != h && seen.size() <= mesh.n_halfedges());
    }
    return loops;
}

std::vector<double> component_volumes(const TriMesh& mesh)
{
    std::vector<int> component(mesh.n_faces(), -1);
    std::vector<double> volumes;
    for (TriMesh::FaceHandle seed : mesh.faces()) {
        if (component[seed.idx()] >= 0) continue;
        const int id = int(volumes.size());
        volumes.push_back(0);
        std::vector<TriMesh::FaceHandle> open = {seed};
        // Faces are marked when they are put on the stack, not when taken off, so none is added
        // twice and its volume counted double.
        component[seed.idx()] = id;
        while (!open.empty()) {
            const TriMesh::FaceHandle f = open.back();
            open.pop_back();
            const quill::Triangle<Vec3> t = mesh.triangle(f);
            // The signed volume of the tetrahedron from the origin to the face. Over a closed
            // component the parts outside cancel, so the sum is the enclosed volume wherever the
            // origin lies, and negative when the faces point inward: a cavity of side 6 gives
            // -216.
            volumes[id] += t.x0.dot(t.x1.cross(t.x2)) / 6;
            for (TriMesh::FaceHandle g : mesh.ff_range(f)) {
                if (component[g.idx()] >= 0) continue;
                component[g.idx()] = id;
                open.push_back(g);
            }
        }
    }
    return volumes;
}

int euler_characteristic(const TriMesh& mesh)
{
    // Vertices and faces add one and edges subtract one: a cube has 8 - 18 + 12 = 2, as any closed
    // surface of sphere type, while a torus gives 0.
    int count = 0;
    for (VH v : mesh.vertices()) ++count, (void)v;
    for (TriMesh::EdgeHandle e : mesh.edges()) --count, (void)e;
    for (TriMesh::FaceHandle f : mesh.faces()) ++count, (void)f;
    return count;
}

}  // namespace quilltest
