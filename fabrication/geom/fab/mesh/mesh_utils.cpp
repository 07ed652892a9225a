/*
 * Reverses, measures, builds and walks triangle meshes at the level of halfedges, and evaluates a
 * few corner and curve formulas. A reversal first records the old links of all halfedges concerned
 * and only then rewrites them, and mirroring ends with one to keep the orientation. Components and
 * volumes work on lists of faces, so a component can be passed on to be measured or flipped by
 * itself. The fan functions share one walk around a vertex and differ in where it starts a new
 * group.
 */
#include "fab/mesh/mesh_utils.h"

#include <boost/random/uniform_real_distribution.hpp>

#include <array>
#include <cmath>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace quillfab {

using quill::TriMesh;
using HH = OpenMesh::HalfedgeHandle;
using VH = OpenMesh::VertexHandle;
using FH = OpenMesh::FaceHandle;
using TV = quill::Vector<double, 3>;

namespace {

// The successor and start vertex of a halfedge before the reversal. The start is read from the
// opposite halfedge's target, which the rewiring overwrites, so every record must exist before the
// first change.
struct OldLinks
{
    HH next;
    VH start;
};

// Rewires the recorded halfedges so that each runs backwards, then gives every
// listed vertex the outgoing halfedge that now leaves it.
template <class VertexRange>
void reverse_halfedges(TriMesh& mesh, const std::unordered_map<int, OldLinks>& old, const VertexRange& vertices)
{
    // For a face A-B-C with halfedges h0 from A to B and h1 from B to C, the record of h0 makes h0
    // follow h1 and end at A, so it now runs from B to A.
    for (const auto& [index, links] : old) {
        HH h(index);
        mesh.set_next_halfedge_handle(links.next, h);  // also sets prev(h) = old next
        mesh.set_vertex_handle(h, links.start);
    }
    for (VH v : vertices) {
        HH o = mesh.halfedge_handle(v);
        // The old outgoing halfedge now ends at v, so its new successor is the one that leaves v.
        // Both lie on the same loop, so a boundary vertex keeps a boundary halfedge. Isolated
        // vertices have none to replace.
        if (o.is_valid()) mesh.set_halfedge_handle(v, mesh.next_halfedge_handle(o));
    }
}

OldLinks old_links(const TriMesh& mesh, HH h)
{
    return {mesh.next_halfedge_handle(h), mesh.to_vertex_handle(mesh.opposite_halfedge_handle(h))};
}

// The three halfedges of a face, from the face's halfedge along next.
std::array<HH, 3> face_halfedges(const TriMesh& mesh, FH f)
{
    HH h0 = mesh.halfedge_handle(f);
    HH h1 = mesh.next_halfedge_handle(h0);
    return {h0, h1, mesh.next_halfedge_handle(h1)};
}

TV position(const TriMesh& mesh, VH v)
{
    return quill::to_vector(mesh.point(v));
}

}  // namespace

// == Orientation =================================================================

void flip_mesh(TriMesh& mesh)
{
    std::unordered_map<int, OldLinks> old;
    old.reserve(mesh.n_halfedges());
    for (HH h : mesh.halfedges()) old.emplace(h.idx(), old_links(mesh, h));
    std::vector<VH> vertices(mesh.vertices().begin(), mesh.vertices().end());
    reverse_halfedges(mesh, old, vertices);
}

// Expects whole components without boundary. Only halfedges of the listed faces are rewired, so
// one outside the list would keep its direction and run the same way as its reversed opposite.
void flip_mesh(TriMesh& mesh, const FaceList& faces)
{
    std::unordered_map<int, OldLinks> old;
    std::unordered_set<int> seen_vertices;
    std::vector<VH> vertices;
    for (FH f : faces) {
        for (HH h : face_halfedges(mesh, f)) {
            old.emplace(h.idx(), old_links(mesh, h));
            VH v = mesh.to_vertex_handle(h);
            // Each vertex may be listed only once: a second update would step one halfedge
            // further, to one that no longer leaves it.
            if (seen_vertices.insert(v.idx()).second) vertices.push_back(v);
        }
    }
    reverse_halfedges(mesh, old, vertices);
}

// == Components and volume =======================================================

std::vector<FaceList> get_connected_components(const TriMesh& mesh)
{
    // Until garbage collection this count includes deleted faces, which therefore need a label
    // slot as well.
    const int n = static_cast<int>(mesh.n_faces());
    std::vector<int> label(n, -1);
    int component = 0;
    std::vector<int> stack;
    for (int i = 0; i < n; ++i) {
        if (label[i] != -1) continue;
        stack.push_back(i);
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            // Labels are set when a face is popped, so two neighbours can both push it before
            // that. The second pop finds it labelled and does not expand it again.
            const bool was_unlabelled = label[f] == -1;
            label[f] = component;
            // A deleted face's halfedges no longer belong to it: it keeps its
            // label but links nothing.
            if (!was_unlabelled || mesh.status(FH(f)).deleted()) continue;
            for (HH h : face_halfedges(mesh, FH(f))) {
                FH g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
                if (g.is_valid() && label[g.idx()] == -1) stack.push_back(g.idx());
            }
        }
        ++component;
    }
    // Components are numbered by their lowest face index, and the faces inside each follow the
    // mesh's order.
    std::vector<FaceList> components(component);
    for (FH f : mesh.faces()) components[label[f.idx()]].push_back(f);
    return components;
}

double measure_volume(const TriMesh& mesh, const FaceList& faces, double* area)
{
    // Cleared before the early return so that an empty selection reports zero area as well.
    if (area) *area = 0;
    if (mesh.n_vertices() == 0 || faces.empty()) return 0;

    // The mean of all face corners, a vertex counting once for each listed face it belongs to. The
    // volume of a closed surface does not depend on this point, but one near the faces keeps the
    // summed terms small. For an open selection the result does depend on it.
    TV m;
    for (FH f : faces)
        for (HH h : face_halfedges(mesh, f)) m += position(mesh, mesh.to_vertex_handle(h));
    m /= 3.0 * static_cast<double>(faces.size());

    double volume = 0;
    for (FH f : faces) {
        const auto hs = face_halfedges(mesh, f);
        const TV c0 = position(mesh, mesh.to_vertex_handle(hs[0]));
        const TV c1 = position(mesh, mesh.to_vertex_handle(hs[1]));
        const TV c2 = position(mesh, mesh.to_vertex_handle(hs[2]));
        const TV n = (c1 - c0).cross(c2 - c0);
        // This is the signed volume of the tetrahedron from m to the face, positive when the face
        // turns away from m. In a unit cube each of the 12 triangles has |n| = 1 at distance 0.5
        // and adds 1/12, which sums to 1.
        volume += (c0 - m).dot(n) / 6;
        if (area) *area += n.length() / 2;
    }
    return volume;
}

double measure_volume(const TriMesh& mesh, double* area)
{
    FaceList faces;
    faces.reserve(mesh.n_faces());
    // Expects a garbage-collected mesh, since handles are made for all indices, deleted faces
    // included.
    for (size_t i = 0; i < mesh.n_faces(); ++i) faces.emplace_back(static_cast<int>(i));
    return measure_volume(mesh, faces, area);
}

// == Construction and placement ==================================================

void make_cube(TriMesh& mesh, const TV& centre, const TV& size, const quill::OVec<unsigned char, 4>& color)
{
    VH corner[8];
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the low or high side in x, y and z: corner 5, binary 101, lies at
        // high x, low y and high z.
        TV p = centre - size / 2.0 + TV((k & 1) * size.x(), ((k >> 1) & 1) * size.y(), ((k >> 2) & 1) * size.z());
        corner[k] = mesh.add_vertex(quill::to_ovec(p));
        if (mesh.has_vertex_colors()) mesh.set_color(corner[k], color);
    }
    // Corners run so that the normals point outwards for a positive size; the first quad, at low
    // x, faces towards negative x. Each quad is split along the diagonal from its first to its
    // third corner.
    static const int quads[6][4] = {{2, 0, 4, 6}, {3, 7, 5, 1}, {0, 1, 5, 4},
                                    {3, 2, 6, 7}, {1, 0, 2, 3}, {6, 4, 5, 7}};
    for (const auto& q : quads) {
        mesh.add_face(corner[q[0]], corner[q[1]], corner[q[2]]);
        mesh.add_face(corner[q[0]], corner[q[2]], corner[q[3]]);
    }
}

void mirror(TriMesh& mesh, const plane_t& plane)
{
    for (size_t i = 0; i < mesh.n_vertices(); ++i) {
        VH v(static_cast<int>(i));
        const TV p = position(mesh, v);
        // The plane normal must have unit length. With the plane z = 1, a point at z = 3 is 2
        // above it and moves to 3 - 2 * 2 = -1.
        mesh.set_point(v, quill::to_ovec(p - 2 * (p - plane.x0).dot(plane.n) * plane.n));
    }
    // A reflection turns every face inside out, so the orientation has to be reversed to match the
    // geometry again.
    flip_mesh(mesh);
}

template <int N>
quill::Vector<double, N> jitter_position(const quill::Vector<double, N>& position, double radius,
                                         boost::random::mt19937& random)
{
    // No draw can succeed without a positive finite radius: the offset would be
    // drawn for ever.
    if (!(radius > 0) || !std::isfinite(radius)) return position;
    boost::random::uniform_real_distribution<double> uniform(-radius, radius);
    quill::Vector<double, N> d;
    // Offsets are drawn from the enclosing cube until one falls inside the ball, which makes them
    // uniform over the ball. The number of draws varies, and with it how far the shared generator
    // advances.
    do {
        for (int i = 0; i < N; ++i) d[i] = uniform(random);
    } while (!(d.length() <= radius));
    return position + d;
}

// The template body is visible only in this source file, so other sources can link just the
// dimensions instantiated here.
template quill::Vector<double, 2> jitter_position<2>(const quill::Vector<double, 2>&, double,
                                                    boost::random::mt19937&);
template quill::Vector<double, 3> jitter_position<3>(const quill::Vector<double, 3>&, double,
                                                    boost::random::mt19937&);
template quill::Vector<double, 4> jitter_position<4>(const quill::Vector<double, 4>&, double,
                                                    boost::random::mt19937&);

// == Fans ========================================================================

namespace {

// Walks the outgoing halfedges of v and groups the faces of the incoming ones;
// `splits(h)` says whether the incoming halfedge h starts a new group before
// its face. The trailing group is left in place, empty or not.
template <class Splits>
std::vector<FaceList> walk_fans(const TriMesh& mesh, VH v, Splits splits)
{
    std::vector<FaceList> groups;
    const HH start = mesh.halfedge_handle(v);
    if (!start.is_valid()) return groups;
    groups.emplace_back();
    HH h = start;
    // The walk turns around v by stepping from each incoming halfedge to its successor. A faceless
    // incoming halfedge is a gap and opens a new group, so faces F1 and F2 followed by a gap give
    // {F1, F2} and an empty group.
    do {
        const HH in = mesh.opposite_halfedge_handle(h);
        const FH f = mesh.face_handle(in);
        if (!f.is_valid()) {
            groups.emplace_back();
        } else {
            if (splits(in)) groups.emplace_back();
            groups.back().push_back(f);
        }
        h = mesh.next_halfedge_handle(in);
    } while (h != start);
    return groups;
}

}  // namespace

std::vector<OpenMesh::EdgeHandle> vertex_edges(const TriMesh& mesh, VH v)
{
    std::vector<OpenMesh::EdgeHandle> edges;
    for (const auto h : mesh.voh_range(v)) edges.push_back(mesh.edge_handle(h));
    return edges;
}

std::vector<OpenMesh::FaceHandle> vertex_faces(const TriMesh& mesh, VH v)
{
    std::vector<OpenMesh::FaceHandle> faces;
    for (const auto h : mesh.voh_range(v))
        if (!mesh.is_boundary(h)) faces.push_back(mesh.face_handle(h));
    return faces;
}

// The corners must be given in the face's own direction, though any of them may come first: a face
// a-b-c is also found as b-c-a but not as a-c-b. The handle is invalid when there is no such face.
OpenMesh::FaceHandle find_face(const TriMesh& mesh, VH a, VH b, VH c)
{
    for (const auto h : mesh.voh_range(a)) {
        if (mesh.is_boundary(h)) continue;
        if (mesh.to_vertex_handle(h) == b && mesh.to_vertex_handle(mesh.next_halfedge_handle(h)) == c)
            return mesh.face_handle(h);
    }
    return OpenMesh::FaceHandle();
}

OpenMesh::FaceHandle find_face(const TriMesh& mesh, const std::vector<int>& corners)
{
    // Fewer than three corners throw std::out_of_range; entries after the third are ignored.
    return find_face(mesh, VH(corners.at(0)), VH(corners.at(1)), VH(corners.at(2)));
}

std::vector<FaceList> vertex_fans(const TriMesh& mesh, VH v)
{
    // A boundary vertex starts its walk on a boundary halfedge, just after a gap, so no fan is
    // broken in two by the starting point.
    auto groups = walk_fans(mesh, v, [](HH) { return false; });
    if (!groups.empty() && groups.back().empty()) groups.pop_back();
    return groups;
}

std::vector<FaceList> vertex_fans_cut(const TriMesh& mesh, VH v, const boost::unordered_set<int>& cuts)
{
    auto groups = walk_fans(mesh, v, [&](HH in) {
        const HH out = mesh.opposite_halfedge_handle(in);
        // A cut counts only with faces on both sides. Next to a gap the walk has already begun a
        // new group, and starting another would leave an empty one between.
        return cuts.count(mesh.edge_handle(in).idx()) && mesh.face_handle(out).is_valid();
    });
    // Around a closed vertex with cuts before F3 and F5, the walk gives {F1, F2}, {F3, F4} and
    // {F5, F6}. The last group continues into the first, so the result is {F1, F2, F5, F6} and
    // {F3, F4}; a merged group is thus not in walking order. A walk starting on a cut has an empty
    // first group, which the merge fills.
    if (groups.empty()) return groups;
    if (groups.back().empty()) {
        groups.pop_back();
    } else if (groups.size() > 1) {
        // The walk started inside the group it ends in.
        groups.front().insert(groups.front().end(), groups.back().begin(), groups.back().end());
        groups.pop_back();
    }
    return groups;
}

// Four polygon vertices give three faces when open and four when closed. The first refused face
// ends the call with -1, and the faces added before it stay in the mesh.
int add_fan(TriMesh& mesh, const std::vector<VH>& polygon, VH centre, bool closed)
{
    const size_t n = polygon.size();
    if (n == 0) return 0;
    int added = 0;
    auto add = [&](VH a, VH b) {
        if (mesh.add_face(centre, a, b).is_valid()) {
            ++added;
            return true;
        }
        std::cerr << "WARNING: tried inserting a non-manifold face: " << centre.idx() << ", " << a.idx() << ", "
                  << b.idx() << std::endl;
        return false;
    };
    if (closed && !add(polygon[n - 1], polygon[0])) return -1;
    for (size_t i = 1; i < n; ++i)
        if (!add(polygon[i - 1], polygon[i])) return -1;
    return added;
}

// == Curves and corners ==========================================================

double corner_circumradius(const TV& c, const TV& a, const TV& b, const TV& n, double& angle)
{
    const TV ab = b - a;
    const TV ac = c - a;
    const TV u = ab.length() == 0 ? TV(1, 0, 0) : ab / ab.length();
    const TV w = ac.length() == 0 ? TV(1, 0, 0) : ac / ac.length();
    // The law of cosines gives the angle at a. Within about a quarter of a degree of a straight
    // line the sine below is close to zero, so a fixed large radius is returned instead of
    // dividing by it.
    const double cos_a = ((a - c).squared_length() + ab.squared_length() - (b - c).squared_length()) /
                         (2 * ab.length() * (a - c).length());
    if (cos_a <= -0.99999) {
        angle = M_PI;
        return 1e10;
    }
    // The angle is signed, counted from the direction of c to that of b around n. With a at the
    // origin, c = (1, 0, 0), b = (0, 1, 0) and n = (0, 0, 1) it is +pi/2, and the law of sines
    // gives the radius sqrt(2) / 2.
    angle = std::atan2(n.dot(w.cross(u)), w.dot(u));
    return (b - c).length() / (2 * std::sin(std::acos(cos_a)));
}

quill::Vector<double, 2> catmull_rom_point(const quill::Vector<double, 2>& p0, const quill::Vector<double, 2>& p1,
                                           const quill::Vector<double, 2>& p2, const quill::Vector<double, 2>& p3,
                                           double t)
{
    quill::Vector<double, 2> r;
    for (int i = 0; i < 2; ++i) {
        const double A = -0.5 * p0[i] + 1.5 * p1[i] - 1.5 * p2[i] + 0.5 * p3[i];
        const double B = p0[i] - 2.5 * p1[i] + 2 * p2[i] - 0.5 * p3[i];
        const double C = -0.5 * p0[i] + 0.5 * p2[i];
        const double D = p1[i];
        r[i] = ((A * t + B) * t + C) * t + D;
    }
    return r;
}

std::vector<quill::Vector<double, 2>> sample_catmull_rom(const std::vector<quill::Vector<double, 2>>& points,
                                                         int count, int i0, int i1, int i2, int i3)
{
    // All four indices are checked before any point is read. They may repeat, so an end point can
    // stand in for its absent neighbour.
    for (int i : {i0, i1, i2, i3})
        if (i < 0 || static_cast<size_t>(i) >= points.size()) throw std::out_of_range("invalid vector<T> subscript");
    std::vector<quill::Vector<double, 2>> samples{points[i1]};
    // A count of 3 gives t = 0.25, 0.5, 0.75 and 1, five samples in all with both end points.
    for (int k = 1; k <= count + 1; ++k)
        samples.push_back(catmull_rom_point(points[i0], points[i1], points[i2], points[i3],
                                            static_cast<double>(k) / (count + 1)));
    return samples;
}

// Prints [1, 2.5] for two values and [] for none. Argument-dependent lookup does not search this
// namespace for a std::vector<double>, so code outside it must bring the operator into scope.
std::ostream& operator<<(std::ostream& out, const std::vector<double>& values)
{
    out << "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out << ", ";
        out << values[i];
    }
    return out << "]";
}

}  // namespace quillfab
