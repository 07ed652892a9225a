// TriMesh: building from a topology, components and nesting, splitting a
// vertex's fans, cylinders, the unit sphere, and writing files.

#include "quill/TriMesh.h"

#include "quill/ClassicLocale.h"
#include "quill/SimplexTree.h"
#include "quill/TriangleMesh.h"
#include "quill/Error.h"
#include "quill/Shapes.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/IO/MeshIO.hh>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <unistd.h>

namespace quill {

using TV = TriMesh::TV;
using VH = TriMesh::VertexHandle;
using FH = TriMesh::FaceHandle;
using HH = TriMesh::HalfedgeHandle;

// Vertices go into an empty mesh in the order of X, so row i of X becomes vertex handle i and the
// topology's indices can be used as handles directly. Rows that no triangle mentions still become
// vertices, without faces. The handle returned by add_face is not looked at, so a triangle that
// OpenMesh refuses is simply absent from the result.
TriMesh::TriMesh(const TriangleMesh& topology, RawArray<const TV> X) : TriMesh()
{
    if (topology.nodes() > X.size()) {
        debug::assertion_failed("quill::TriMesh::TriMesh", __FILE__, __LINE__, "mesh.nodes()<=X.size()", nullptr);
    }
    add_vertices(X);
    for (const auto& t : topology.elements) add_face(VH(t[0]), VH(t[1]), VH(t[2]));
}

namespace {

/// Face sets joined through shared vertices: a label per live face (-1 for
/// deleted ones) numbered in the order of each set's lowest face.
std::vector<int> face_components(const TriMesh& mesh, int& count)
{
    // A union-find forest over face indices. It is sized by n_faces(), which still counts faces
    // marked deleted but not yet collected, so f.idx() is a valid index in either state.
    std::vector<int> parent(mesh.n_faces());
    std::iota(parent.begin(), parent.end(), 0);
    // Follows parents up to the root, pointing each visited face at its grandparent on the way so
    // that later lookups are shorter.
    const auto root = [&](int f) {
        while (parent[f] != f) f = parent[f] = parent[parent[f]];
        return f;
    };
    for (const VH v : mesh.vertices()) {
        int first = -1;
        for (const FH f : mesh.vf_range(v)) {
            if (first < 0) {
                first = root(f.idx());
                continue;
            }
            const int r = root(f.idx());
            // The higher root is hung under the lower, which keeps each root the lowest face index
            // of its set. If faces 4 and 2 meet at a vertex, parent[4] becomes 2, and first
            // carries on as 2 for the vertex's remaining faces.
            if (r != first) parent[std::max(r, first)] = std::min(r, first);
            first = std::min(r, first);
        }
    }
    std::vector<int> label(mesh.n_faces(), -1);
    std::map<int, int> numbers;
    count = 0;
    // Faces come in rising index order, so a set gets its number when its lowest face is reached.
    // Roots 0, 3 and 7 become labels 0, 1 and 2.
    for (const FH f : mesh.faces()) {
        const int r = root(f.idx());
        auto it = numbers.find(r);
        if (it == numbers.end()) it = numbers.emplace(r, count++).first;
        label[f.idx()] = it->second;
    }
    return label;
}

}  // namespace

// Builds one mesh per face set, in label order. The lists are gathered from live faces, whose
// labels are 0 or more, so indexing by label is in range; a vertex without faces is in no list.
std::vector<Ref<TriMesh>> TriMesh::component_meshes() const
{
    int count = 0;
    const std::vector<int> label = face_components(*this, count);
    std::vector<std::vector<FH>> faces(count);
    for (const FH f : this->faces()) faces[label[f.idx()]].push_back(f);
    std::vector<Ref<TriMesh>> meshes;
    meshes.reserve(count);
    for (const auto& list : faces) meshes.push_back(extract_faces(list));
    return meshes;
}

// Groups each outer shell with the cavities directly inside it. Shells at even depth are solid and
// start a group, those at odd depth are cavities. With three spheres inside each other the depths
// are 0, 1 and 2: the first group holds the outer and middle ones, the second holds the innermost
// alone.
std::vector<Ref<TriMesh>> TriMesh::nested_components() const
{
    const std::vector<Ref<TriMesh>> shells = component_meshes();
    const int n = static_cast<int>(shells.size());
    std::vector<Ref<const TriangleTree>> trees;
    for (const auto& shell : shells) trees.push_back(triangle_tree(*shell, 8));
    // depth[i]: how many other shells hold shell i; its parent is the one
    // of them a level up.
    std::vector<int> depth(n, 0), parent(n, -1);
    for (int i = 0; i < n; ++i) {
        // A single vertex stands for the whole shell, which is enough as long as shells do not
        // cross each other.
        const TV probe = to_vector(shells[i]->point(VH(0)));
        for (int j = 0; j < n; ++j) depth[i] += j != i && trees[j]->inside(probe);
    }
    for (int i = 0; i < n; ++i) {
        if (depth[i] == 0) continue;
        const TV probe = to_vector(shells[i]->point(VH(0)));
        for (int j = 0; j < n; ++j) {
            // Of the shells around this one, the direct parent is the one whose own depth is one
            // less; those further out have smaller depths.
            if (j != i && depth[j] == depth[i] - 1 && trees[j]->inside(probe)) parent[i] = j;
        }
    }
    std::vector<Ref<TriMesh>> groups;
    std::vector<int> group_of(n, -1);
    for (int i = 0; i < n; ++i) {
        if (depth[i] % 2 == 0) {
            group_of[i] = static_cast<int>(groups.size());
            groups.push_back(shells[i]->copy());
        }
    }
    // Cavities need a second pass because a cavity can have a lower index than the shell around
    // it, whose group would not exist yet in a single pass.
    for (int i = 0; i < n; ++i) {
        if (depth[i] % 2 == 1 && parent[i] >= 0 && group_of[parent[i]] >= 0) groups[group_of[parent[i]]]->add_mesh(*shells[i]);
    }
    return groups;
}

// Gives each fan of faces around v its own vertex at the same position and returns how many
// vertices were added. The first fan keeps v. Two triangles touching just at v form two fans, so
// one vertex is added and the result is 1; a vertex with one fan, no boundary or no edges gives 0
// and is left unchanged.
int TriMesh::split_nonmanifold_vertex(VertexHandle v)
{
    // The fans, in circulation order: each starts at a boundary halfedge
    // leaving v and takes the faces met turning until the next one.
    std::vector<HH> outgoing;
    for (const HH h : voh_range(v)) outgoing.push_back(h);
    std::vector<std::vector<HH>> fans;  // per fan: its outgoing halfedges
    const auto start = std::find_if(outgoing.begin(), outgoing.end(), [&](HH h) { return is_boundary(h); });
    if (start == outgoing.end()) return 0;
    // Circulation may begin in the middle of a fan. Rotating a boundary halfedge to the front
    // makes the first pass of the loop open a fan, so fans.back() exists and no fan is cut in two.
    std::rotate(outgoing.begin(), start, outgoing.end());
    for (const HH h : outgoing) {
        if (is_boundary(h)) fans.emplace_back();
        fans.back().push_back(h);
    }
    if (fans.size() < 2) return 0;

    std::vector<VH> owner(fans.size(), v);
    for (size_t k = 1; k < fans.size(); ++k) {
        const Point position = point(v);  // add_vertex may move the points
        owner[k] = add_vertex(position);
    }
    // An outgoing halfedge's opposite ends at the fan's vertex, and so does
    // the halfedge before it in its face (or along the boundary).
    std::vector<HH> incoming_boundary(fans.size());
    for (size_t k = 0; k < fans.size(); ++k) {
        for (const HH out : fans[k]) {
            const HH in = opposite_halfedge_handle(out);
            set_vertex_handle(in, owner[k]);
            // Skipped for a boundary halfedge, because its predecessor along the boundary can
            // belong to the neighbouring fan and must keep that fan's vertex.
            if (!is_boundary(out)) set_vertex_handle(prev_halfedge_handle(out), owner[k]);
            if (is_boundary(in)) incoming_boundary[k] = in;
        }
    }
    // Each fan's boundary now runs in and out through its own vertex.
    for (size_t k = 0; k < fans.size(); ++k) {
        if (incoming_boundary[k].is_valid()) set_next_halfedge_handle(incoming_boundary[k], fans[k].front());
        // OpenMesh expects a boundary vertex to store a boundary halfedge as its outgoing one, and
        // its boundary test on vertices relies on this. The front of each fan is such a halfedge.
        set_halfedge_handle(owner[k], fans[k].front());
    }
    return static_cast<int>(fans.size()) - 1;
}

// Builds two rings of vertices around the axis from x0 to x1 and joins them; different radii give
// a truncated cone. With 4 segments there are 8 vertices and 8 side triangles, and closing adds 2
// centre vertices and 8 cap triangles.
void TriMesh::add_cylinder(const TV& x0, const TV& x1, double r0, double r1, int segments, bool closed)
{
    QUILL_ASSERT("quill::TriMesh::add_cylinder", segments >= 3);
    const TV axis = (x1 - x0).unit_vector();
    // Two unit vectors across the axis.
    const TV helper = std::fabs(axis[0]) < 0.9 ? TV(1, 0, 0) : TV(0, 1, 0);
    const TV u = axis.cross(helper).unit_vector(), w = axis.cross(u);
    std::vector<VH> bottom(segments), top(segments);
    for (int i = 0; i < segments; ++i) {
        const double angle = 2 * M_PI * i / segments;
        const TV radial = u * std::cos(angle) + w * std::sin(angle);
        const TV b = x0 + radial * r0, t = x1 + radial * r1;
        bottom[i] = add_vertex(Point(b[0], b[1], b[2]));
        top[i] = add_vertex(Point(t[0], t[1], t[2]));
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        // u, w and the axis are right-handed, so the rings run counterclockwise seen from x1 and
        // this corner order makes the side normals point outward.
        add_face(bottom[i], bottom[j], top[j]);
        add_face(bottom[i], top[j], top[i]);
    }
    if (!closed) return;
    const VH c0 = add_vertex(Point(x0[0], x0[1], x0[2])), c1 = add_vertex(Point(x1[0], x1[1], x1[2]));
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        // The bottom ring is taken backwards so that its cap faces away from x1, while the top cap
        // keeps the ring's order.
        add_face(c0, bottom[j], bottom[i]);
        add_face(c1, top[i], top[j]);
    }
}

// Chooses the format from the extension, ignoring case, and throws IOError for an unknown
// extension or when writing or renaming fails. An existing file is replaced after the new one has
// been written completely.
void TriMesh::write(const std::string& filename) const
{
    const std::string extension = ascii_lower(std::filesystem::path(filename).extension().string());
    if (extension != ".stl" && extension != ".obj" && extension != ".off" && extension != ".ply" &&
        extension != ".om") {
        throw IOError("quill::TriMesh::write: no mesh format for the extension \"" + extension + "\" of " + filename);
    }
    // Written beside the file under a temporary name, then moved over it.
    const std::string pending = filename + ".writing-" + std::to_string(::getpid()) + extension;
    OpenMesh::IO::Options options;
    if (extension == ".stl") options += OpenMesh::IO::Options::Binary;
    const bool written = OpenMesh::IO::write_mesh(static_cast<const Base&>(*this), pending, options);
    std::error_code error;
    if (written) std::filesystem::rename(pending, filename, error);
    if (!written || error) {
        // The error_code form does not throw, so a temporary file that was never created cannot
        // hide the IOError below.
        std::filesystem::remove(pending, error);
        throw IOError("quill::TriMesh::write: could not write " + filename);
    }
}

// The points are copied into an array of the tree's own, so the tree does not read the mesh's
// point storage afterwards.
Ref<TriangleTree> triangle_tree(const TriMesh& mesh, int leaf_size)
{
    const RawArray<const TV> points = mesh.X();
    Array<TV> X(points.size());
    std::copy(points.begin(), points.end(), X.begin());
    return make_ref<TriangleTree>(Ref<const TriangleMesh>(make_ref<TriangleMesh>(mesh.elements())), X, leaf_size);
}

// After n refinements there are 20 * 4^n triangles and 10 * 4^n + 2 vertices: 20 and 12 for n = 0,
// 80 and 42 for n = 1. Work is done on the unit sphere, with radius and centre applied at the end.
Ref<TriMesh> sphere_mesh(int refinements, const TV& centre, double radius)
{
    QUILL_ASSERT("quill::sphere_mesh", refinements >= 0);
    // An icosahedron, each refinement splitting every triangle into four at
    // its edges' midpoints pushed out onto the sphere.
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<TV> points = {TV(-1, t, 0), TV(1, t, 0),  TV(-1, -t, 0), TV(1, -t, 0), TV(0, -1, t),  TV(0, 1, t),
                              TV(0, -1, -t), TV(0, 1, -t), TV(t, 0, -1),  TV(t, 0, 1),  TV(-t, 0, -1), TV(-t, 0, 1)};
    for (TV& p : points) p = p.unit_vector();
    // Corners are listed counterclockwise seen from outside, so normals point outward for a
    // positive radius.
    std::vector<Vector<int, 3>> triangles = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int level = 0; level < refinements; ++level) {
        std::map<std::pair<int, int>, int> midpoints;
        const auto midpoint = [&](int a, int b) {
            // Ordering the pair lets the two triangles at an edge, which run along it in opposite
            // directions, find the same midpoint. Otherwise each would add its own point and the
            // surface would come apart.
            const auto key = std::minmax(a, b);
            const auto found = midpoints.find(key);
            if (found != midpoints.end()) return found->second;
            points.push_back(((points[a] + points[b]) * 0.5).unit_vector());
            const int index = static_cast<int>(points.size()) - 1;
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<Vector<int, 3>> finer;
        for (const auto& tri : triangles) {
            const int ab = midpoint(tri[0], tri[1]), bc = midpoint(tri[1], tri[2]), ca = midpoint(tri[2], tri[0]);
            // Three corner triangles and the middle one, each keeping the winding of the triangle
            // they replace.
            finer.insert(finer.end(), {Vector<int, 3>(tri[0], ab, ca), Vector<int, 3>(tri[1], bc, ab),
                                       Vector<int, 3>(tri[2], ca, bc), Vector<int, 3>(ab, bc, ca)});
        }
        triangles = std::move(finer);
    }
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    // Vertices are added in the order of points to an empty mesh, so the triangle indices serve as
    // vertex handles.
    for (const TV& p : points) {
        const TV q = centre + p * radius;
        mesh->add_vertex(TriMesh::Point(q[0], q[1], q[2]));
    }
    for (const auto& tri : triangles) mesh->add_face(VH(tri[0]), VH(tri[1]), VH(tri[2]));
    return mesh;
}

}  // namespace quill
