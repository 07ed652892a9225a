// Boundary loops and hole filling of quill::TriMesh.

#include "quill/TriMesh.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace quill {

namespace {

using TV = TriMesh::TV;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using OpenMesh::VertexHandle;

constexpr double kPi = 3.14159265358979323846;

// Polygons with up to this many corners are triangulated in one piece (cubic
// time in the corner count); larger ones are split along chords first.
constexpr int kLargestDirectPolygon = 100;

// Triangulation costs closer than these count as equal.
constexpr double kAngleTolerance = 1e-6;
constexpr double kRelativeAreaTolerance = 1e-9;

// A hole whose corners are all different: halfedge i runs from corner i to
// corner i + 1 (the last one back to corner 0).
using SimpleHole = std::vector<HalfedgeHandle>;

// Splits a closed boundary path at the vertices it passes more than once, so
// that every piece is a simple hole. The pieces partition the halfedges.
std::vector<SimpleHole> split_at_repeated_vertices(const TriMesh& mesh, const std::vector<HalfedgeHandle>& loop)
{
    std::vector<SimpleHole> holes;
    SimpleHole path;
    std::unordered_map<int, size_t> position_on_path;  // vertex index -> halfedge leaving it on the path
    for (HalfedgeHandle h : loop) {
        const int v = mesh.from_vertex_handle(h).idx();
        const auto seen = position_on_path.find(v);
        if (seen != position_on_path.end()) {
            // The path since v's first visit closes a loop of its own.
            const size_t start = seen->second;
            SimpleHole piece(path.begin() + long(start), path.end());
            for (HalfedgeHandle g : piece) position_on_path.erase(mesh.from_vertex_handle(g).idx());
            path.resize(start);
            holes.push_back(piece);
        }
        position_on_path[v] = path.size();
        path.push_back(h);
    }
    if (!path.empty()) holes.push_back(path);
    return holes;
}

// Corner ids at or above the hole's corner count name new vertices.
struct Triangulation
{
    std::vector<std::array<int, 3>> triangles;
    std::vector<TV> new_vertices;
};

struct Cost
{
    double angle = INFINITY;  // the largest dihedral angle
    double area = INFINITY;   // the summed area
    double chords = INFINITY; // the summed length of the new edges

    bool finite() const { return std::isfinite(angle) && std::isfinite(area); }
};

// Lexicographic with tolerances: the largest dihedral angle first, then the
// area, then the length of the new edges (which decides between the many
// triangulations of a flat hole that all have the same area).
bool lighter(const Cost& a, const Cost& b)
{
    if (a.angle < b.angle - kAngleTolerance) return true;
    if (a.angle > b.angle + kAngleTolerance) return false;
    const double area_tolerance = kRelativeAreaTolerance * std::max(std::fabs(a.area), std::fabs(b.area));
    if (a.area < b.area - area_tolerance) return true;
    if (a.area > b.area + area_tolerance) return false;
    return a.chords < b.chords;
}

// The angle between two unit normals; a missing neighbour (zero normal) adds
// nothing.
double dihedral(const TV& n, const TV& neighbour)
{
    if (neighbour == TV()) return 0;
    return std::acos(std::max(-1.0, std::min(1.0, n.dot(neighbour))));
}

// Which hole corners are joined by an edge, by vertex index. Taken from one
// pass over all edges rather than by rotation around each corner: rotation
// does not reach every edge of a vertex whose faces form more than one fan.
using CornerEdges = std::unordered_map<int, std::vector<int>>;

// Triangulates one simple hole. Polygons are lists of corner ids in hole
// order; a polygon's closing side (last corner to first) is either a side of
// the hole or a chord already placed by a split.
class HoleTriangulator
{
public:
    HoleTriangulator(const TriMesh& mesh, const SimpleHole& hole, const CornerEdges& joined);

    Triangulation run();

    /// The fan of triangles around one new centre vertex, which no existing
    /// edge can block.
    Triangulation fan_only();

private:
    void triangulate(const std::vector<int>& polygon);
    bool triangulate_directly(const std::vector<int>& polygon);
    bool split_along_chord(const std::vector<int>& polygon);
    void close_with_fan(const std::vector<int>& polygon);

    bool is_hole_side(int a, int b) const { return b == (a + 1) % m_count; }
    bool edge_exists(int a, int b) const { return m_existing.count(key(a, b)) != 0; }
    static uint64_t key(int a, int b)
    {
        return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
    }

    int m_count;
    std::vector<TV> m_corner;
    std::vector<TV> m_outside_normal;      // per hole side: unit normal of the face across it, or zero
    std::unordered_set<uint64_t> m_existing;  // corner pairs already joined by an edge that is no hole side
    Triangulation m_result;
};

HoleTriangulator::HoleTriangulator(const TriMesh& mesh, const SimpleHole& hole, const CornerEdges& joined)
    : m_count(int(hole.size())), m_corner(hole.size()), m_outside_normal(hole.size())
{
    std::unordered_map<int, int> corner_of_vertex;
    for (int i = 0; i < m_count; ++i) {
        const VertexHandle v = mesh.from_vertex_handle(hole[i]);
        m_corner[i] = to_vector(mesh.point(v));
        corner_of_vertex[v.idx()] = i;
        const FaceHandle outside = mesh.face_handle(mesh.opposite_halfedge_handle(hole[i]));
        if (outside.is_valid()) {
            const Triangle<TV> t = mesh.triangle(outside);
            const TV n = (t.x1 - t.x0).cross(t.x2 - t.x0);
            const double length = n.length();
            if (length > 0 && std::isfinite(length)) m_outside_normal[i] = n / length;
        }
    }
    for (int i = 0; i < m_count; ++i) {
        const auto neighbours = joined.find(mesh.from_vertex_handle(hole[i]).idx());
        if (neighbours == joined.end()) continue;
        for (int w : neighbours->second) {
            const auto other = corner_of_vertex.find(w);
            if (other == corner_of_vertex.end()) continue;
            const int j = other->second;
            if (j != i && !is_hole_side(i, j) && !is_hole_side(j, i)) m_existing.insert(key(i, j));
        }
    }
}

Triangulation HoleTriangulator::run()
{
    std::vector<int> polygon(m_count);
    for (int i = 0; i < m_count; ++i) polygon[i] = i;
    triangulate(polygon);
    return m_result;
}

Triangulation HoleTriangulator::fan_only()
{
    std::vector<int> polygon(m_count);
    for (int i = 0; i < m_count; ++i) polygon[i] = i;
    close_with_fan(polygon);
    return m_result;
}

void HoleTriangulator::triangulate(const std::vector<int>& polygon)
{
    if (int(polygon.size()) <= kLargestDirectPolygon) {
        if (!triangulate_directly(polygon)) close_with_fan(polygon);
    } else if (!split_along_chord(polygon)) {
        close_with_fan(polygon);
    }
}

// Dynamic programming over the sub-polygons (i .. k) of the polygon, each
// closed by the side or chord (i, k): the best apex j gives the triangle
// (i, j, k) plus the best triangulations of (i .. j) and (j .. k). A
// triangle's cost takes in its dihedral angles with the triangles chosen
// across its sides, or with the mesh face across a hole side.
bool HoleTriangulator::triangulate_directly(const std::vector<int>& polygon)
{
    const int m = int(polygon.size());
    if (m < 3) return true;
    std::vector<Cost> cost(size_t(m) * m);
    std::vector<int> apex(size_t(m) * m, -1);
    std::vector<TV> normal(size_t(m) * m);
    auto at = [m](int i, int k) { return size_t(i) * m + k; };

    // The normal across the polygon side (i, i + 1), zero when unknown.
    auto side_normal = [&](int i) {
        const int a = polygon[i], b = polygon[i + 1];
        return is_hole_side(a, b) ? m_outside_normal[a] : TV();
    };

    for (int i = 0; i + 1 < m; ++i) cost[at(i, i + 1)] = Cost{0, 0, 0};
    for (int gap = 2; gap < m; ++gap) {
        for (int i = 0; i + gap < m; ++i) {
            const int k = i + gap;
            const int a = polygon[i], c = polygon[k];
            Cost& best = cost[at(i, k)];
            for (int j = i + 1; j < k; ++j) {
                const Cost& left = cost[at(i, j)];
                const Cost& right = cost[at(j, k)];
                if (!left.finite() || !right.finite()) continue;
                const int b = polygon[j];
                if (j > i + 1 && edge_exists(a, b)) continue;
                if (k > j + 1 && edge_exists(b, c)) continue;

                const TV cross = (m_corner[b] - m_corner[a]).cross(m_corner[c] - m_corner[a]);
                const double length = cross.length();
                Cost candidate;
                candidate.area = left.area + right.area + length / 2;
                candidate.chords = left.chords + right.chords;
                if (j > i + 1) candidate.chords += (m_corner[b] - m_corner[a]).length();
                if (k > j + 1) candidate.chords += (m_corner[c] - m_corner[b]).length();
                double angle = std::max(left.angle, right.angle);
                TV n;
                if (length > 0) {
                    n = cross / length;
                    angle = std::max(angle, dihedral(n, j == i + 1 ? side_normal(i) : normal[at(i, j)]));
                    angle = std::max(angle, dihedral(n, k == j + 1 ? side_normal(j) : normal[at(j, k)]));
                    if (i == 0 && k == m - 1 && is_hole_side(c, a)) angle = std::max(angle, dihedral(n, m_outside_normal[c]));
                } else {
                    angle = kPi;  // a triangle without area: the worst fold
                }
                candidate.angle = angle;
                if (lighter(candidate, best)) {
                    best = candidate;
                    apex[at(i, k)] = j;
                    normal[at(i, k)] = n;
                }
            }
        }
    }
    if (apex[at(0, m - 1)] < 0) return false;

    // Parents before children, so that every triangle after the first one
    // sits on an edge already placed.
    std::vector<std::pair<int, int>> pending = {{0, m - 1}};
    while (!pending.empty()) {
        const auto [i, k] = pending.back();
        pending.pop_back();
        const int j = apex[at(i, k)];
        m_result.triangles.push_back({polygon[i], polygon[j], polygon[k]});
        if (k - j >= 2) pending.emplace_back(j, k);
        if (j - i >= 2) pending.emplace_back(i, j);
    }
    return true;
}

// Splits a large polygon along its shortest chord that leaves at least a
// third of the corners on either side, and triangulates both parts; the
// candidates are thinned out on very large polygons.
bool HoleTriangulator::split_along_chord(const std::vector<int>& polygon)
{
    const int m = int(polygon.size());
    const int stride = std::max(1, m / 512);
    int best_a = -1, best_b = -1;
    double best_length = INFINITY;
    for (int a = 0; a < m; a += stride) {
        for (int b = a + m / 3; b <= a + 2 * m / 3 && b < m; b += stride) {
            const int p = polygon[a], q = polygon[b];
            if (is_hole_side(p, q) || is_hole_side(q, p) || edge_exists(p, q)) continue;
            const double length = (m_corner[q] - m_corner[p]).squared_length();
            if (length < best_length) {
                best_length = length;
                best_a = a;
                best_b = b;
            }
        }
    }
    if (best_a < 0) return false;

    const std::vector<int> first(polygon.begin() + best_a, polygon.begin() + best_b + 1);
    std::vector<int> second(polygon.begin() + best_b, polygon.end());
    second.insert(second.end(), polygon.begin(), polygon.begin() + best_a + 1);
    triangulate(first);
    triangulate(second);
    return true;
}

void HoleTriangulator::close_with_fan(const std::vector<int>& polygon)
{
    TV centre;
    for (int corner : polygon) centre += m_corner[corner];
    centre /= double(polygon.size());
    const int id = m_count + int(m_result.new_vertices.size());
    m_result.new_vertices.push_back(centre);
    for (size_t i = 0; i < polygon.size(); ++i)
        m_result.triangles.push_back({polygon[i], polygon[(i + 1) % polygon.size()], id});
}

// Adds the triangulation's vertices and faces; on a refusal by the kernel,
// takes back what it added and returns false.
bool add_triangulation(TriMesh& mesh, const SimpleHole& hole, const Triangulation& fill,
                       std::vector<FaceHandle>& added)
{
    std::vector<VertexHandle> handle(hole.size());
    for (size_t i = 0; i < hole.size(); ++i) handle[i] = mesh.from_vertex_handle(hole[i]);
    for (const TV& p : fill.new_vertices) handle.push_back(mesh.add_vertex(to_ovec(p)));

    const size_t first_new = added.size();
    for (const std::array<int, 3>& t : fill.triangles) {
        const FaceHandle f = mesh.add_face(handle[t[0]], handle[t[1]], handle[t[2]]);
        if (!f.is_valid()) {
            for (size_t i = first_new; i < added.size(); ++i) mesh.delete_face(added[i], false);
            added.resize(first_new);
            for (size_t i = hole.size(); i < handle.size(); ++i) mesh.delete_vertex(handle[i], false);
            return false;
        }
        added.push_back(f);
    }
    return true;
}

// Fills simple holes of one mesh, keeping track of the edges between their
// corners as it adds faces.
class HoleFiller
{
public:
    HoleFiller(TriMesh& mesh, const std::vector<SimpleHole>& holes) : m_mesh(mesh)
    {
        std::vector<char> corner(mesh.n_vertices(), 0);
        for (const SimpleHole& hole : holes)
            for (HalfedgeHandle h : hole) corner[mesh.from_vertex_handle(h).idx()] = 1;
        for (OpenMesh::EdgeHandle e : mesh.edges()) {
            const HalfedgeHandle h = mesh.halfedge_handle(e, 0);
            const int a = mesh.from_vertex_handle(h).idx(), b = mesh.to_vertex_handle(h).idx();
            if (corner[a] && corner[b]) join(a, b);
        }
    }

    // Closes the hole unless its perimeter exceeds the limit; the new faces
    // are appended to added.
    bool fill(const SimpleHole& hole, double max_perimeter, std::vector<FaceHandle>& added)
    {
        if (hole.size() < 3) return false;
        if (max_perimeter < DBL_MAX) {
            double perimeter = 0;
            for (HalfedgeHandle h : hole) perimeter += m_mesh.segment(h).length();
            if (!(perimeter <= max_perimeter)) return false;
        }
        const size_t first_new = added.size();
        if (!add_triangulation(m_mesh, hole, HoleTriangulator(m_mesh, hole, m_joined).run(), added) &&
            !add_triangulation(m_mesh, hole, HoleTriangulator(m_mesh, hole, m_joined).fan_only(), added))
            return false;
        for (size_t i = first_new; i < added.size(); ++i) {
            for (HalfedgeHandle h : m_mesh.fh_range(added[i]))
                join(m_mesh.from_vertex_handle(h).idx(), m_mesh.to_vertex_handle(h).idx());
        }
        return true;
    }

private:
    void join(int a, int b)
    {
        m_joined[a].push_back(b);
        m_joined[b].push_back(a);
    }

    TriMesh& m_mesh;
    CornerEdges m_joined;
};

}  // namespace

std::vector<HalfedgeHandle> TriMesh::boundary_loop(HalfedgeHandle h) const
{
    QUILL_ASSERT("quill::TriMesh::boundary_loop", h.is_valid() && size_t(h.idx()) < n_halfedges());
    std::vector<HalfedgeHandle> loop;
    HalfedgeHandle g = h;
    do {
        loop.push_back(g);
        g = next_halfedge_handle(g);
        // Next pointers form cycles; a walk longer than the mesh never closes.
        QUILL_ASSERT("quill::TriMesh::boundary_loop", g.is_valid() && loop.size() <= n_halfedges());
    } while (g != h);
    return loop;
}

std::vector<FaceHandle> TriMesh::fill_hole(const std::vector<HalfedgeHandle>& loop, double max_perimeter)
{
    for (size_t i = 0; i < loop.size(); ++i) {
        const HalfedgeHandle h = loop[i];
        QUILL_ASSERT("quill::TriMesh::fill_hole", h.is_valid() && size_t(h.idx()) < n_halfedges());
        QUILL_ASSERT("quill::TriMesh::fill_hole", !status(h).deleted() && is_boundary(h));
        const HalfedgeHandle next = loop[(i + 1) % loop.size()];
        QUILL_ASSERT("quill::TriMesh::fill_hole", next.is_valid() && size_t(next.idx()) < n_halfedges());
        QUILL_ASSERT("quill::TriMesh::fill_hole", to_vertex_handle(h) == from_vertex_handle(next));
    }
    const std::vector<SimpleHole> holes = split_at_repeated_vertices(*this, loop);
    HoleFiller filler(*this, holes);
    std::vector<FaceHandle> added;
    for (const SimpleHole& hole : holes) filler.fill(hole, max_perimeter, added);
    return added;
}

int TriMesh::fill_holes(double max_perimeter)
{
    // All holes are listed before any is filled: filling relinks the
    // boundary around vertices that two holes share.
    std::vector<SimpleHole> holes;
    std::vector<bool> listed(n_halfedges(), false);
    for (HalfedgeHandle h : halfedges()) {
        if (listed[h.idx()] || !is_boundary(h)) continue;
        const std::vector<HalfedgeHandle> loop = boundary_loop(h);
        for (HalfedgeHandle g : loop) listed[g.idx()] = true;
        for (SimpleHole& hole : split_at_repeated_vertices(*this, loop)) holes.push_back(std::move(hole));
    }
    HoleFiller filler(*this, holes);
    int filled = 0;
    std::vector<FaceHandle> added;
    for (const SimpleHole& hole : holes)
        if (filler.fill(hole, max_perimeter, added)) ++filled;
    return filled;
}

}  // namespace quill
