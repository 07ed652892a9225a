// Boundary loops and hole filling of quill::TriMesh.

#include "quill/TriMesh.h"
#include "quill/FillHolesByArea.h"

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

// A hole's rim: halfedge i runs from corner i to corner i + 1 (the last one
// back to corner 0). A rim that touches itself passes a vertex more than
// once; a simple one has all corners different.
using Rim = std::vector<HalfedgeHandle>;
using SimpleHole = Rim;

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

// Which hole corners are joined by an edge, by vertex index. Taken from one
// pass over all edges rather than by rotation around each corner: rotation
// does not reach every edge of a vertex whose faces form more than one fan.
using CornerEdges = std::unordered_map<int, std::vector<int>>;

// Triangulates one hole. Polygons are lists of corner ids in rim order; a
// polygon's closing side (last corner to first) is either a side of the hole
// or a chord already placed by a split. On a rim that touches itself no
// triangle holds two corners at one vertex, and no chord joins two vertices
// twice: the corners at such a vertex first may take chords (and the result
// is checked), then take none.
class HoleTriangulator
{
public:
    HoleTriangulator(const TriMesh& mesh, const Rim& rim, const CornerEdges& joined);

    /// False when the hole cannot be closed over its own corners without
    /// doubling an edge and, having a vertex twice, not by a fan either.
    bool run(Triangulation& result);

private:
    bool triangulate(const std::vector<int>& polygon);
    bool triangulate_directly(const std::vector<int>& polygon);
    bool split_along_chord(const std::vector<int>& polygon);
    bool close_with_fan(const std::vector<int>& polygon);

    bool is_hole_side(int a, int b) const { return b == (a + 1) % m_count; }
    bool edge_exists(int a, int b) const { return m_existing.count(key(a, b)) != 0; }
    bool chord_allowed(int a, int b) const
    {
        if (m_vertex[a] == m_vertex[b] || edge_exists(a, b)) return false;
        return !m_strict || (!m_repeated[a] && !m_repeated[b]);
    }
    bool joins_two_vertices_twice() const;

    /// The unit normal of the face or new triangle across the polygon side
    /// from corner a to corner b: the mesh face across a side of the hole, or
    /// a triangle already placed across a chord; zero when none is known.
    TV across(int a, int b) const
    {
        if (is_hole_side(a, b)) return m_outside_normal[a];
        const auto found = m_placed.find((uint64_t(uint32_t(a)) << 32) | uint32_t(b));
        return found == m_placed.end() ? TV() : found->second;
    }
    /// Records the normal of a triangle placed on the side from a to b, for
    /// the polygon that will meet it from the other side.
    void placed(int a, int b, const TV& normal) { m_placed[(uint64_t(uint32_t(b)) << 32) | uint32_t(a)] = normal; }
    static uint64_t key(int a, int b)
    {
        return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
    }

    int m_count;
    std::vector<int> m_vertex;        // vertex index of each corner
    std::vector<char> m_repeated;     // the corner's vertex is on the rim more than once
    bool m_strict = false;            // repeated corners take no chords
    std::vector<TV> m_corner;
    std::vector<TV> m_outside_normal;      // per hole side: unit normal of the face across it, or zero
    std::unordered_set<uint64_t> m_existing;  // corner pairs already joined by an edge that is no hole side
    std::unordered_map<uint64_t, TV> m_placed;  // directed corner pair -> normal of the triangle across it
    Triangulation m_result;
};

HoleTriangulator::HoleTriangulator(const TriMesh& mesh, const Rim& rim, const CornerEdges& joined)
    : m_count(int(rim.size())),
      m_vertex(rim.size()),
      m_repeated(rim.size(), 0),
      m_corner(rim.size()),
      m_outside_normal(rim.size())
{
    std::unordered_map<int, std::vector<int>> corners_of_vertex;
    for (int i = 0; i < m_count; ++i) {
        const VertexHandle v = mesh.from_vertex_handle(rim[i]);
        m_vertex[i] = v.idx();
        m_corner[i] = to_vector(mesh.point(v));
        std::vector<int>& corners = corners_of_vertex[v.idx()];
        corners.push_back(i);
        if (corners.size() > 1)
            for (int c : corners) m_repeated[c] = 1;
        const FaceHandle outside = mesh.face_handle(mesh.opposite_halfedge_handle(rim[i]));
        if (outside.is_valid()) {
            const Triangle<TV> t = mesh.triangle(outside);
            const TV n = (t.x1 - t.x0).cross(t.x2 - t.x0);
            const double length = n.length();
            if (length > 0 && std::isfinite(length)) m_outside_normal[i] = n / length;
        }
    }
    // Every corner pair whose vertices an edge joins, except the rim's own
    // sides; at a vertex the rim passes twice this includes pairs whose
    // vertices a rim side joins elsewhere.
    for (int i = 0; i < m_count; ++i) {
        const auto neighbours = joined.find(m_vertex[i]);
        if (neighbours == joined.end()) continue;
        for (int w : neighbours->second) {
            const auto others = corners_of_vertex.find(w);
            if (others == corners_of_vertex.end()) continue;
            for (int j : others->second)
                if (j != i && !is_hole_side(i, j) && !is_hole_side(j, i)) m_existing.insert(key(i, j));
        }
    }
}

bool HoleTriangulator::run(Triangulation& result)
{
    std::vector<int> polygon(m_count);
    for (int i = 0; i < m_count; ++i) polygon[i] = i;
    const bool touches_itself = std::find(m_repeated.begin(), m_repeated.end(), 1) != m_repeated.end();
    for (bool strict : {false, true}) {
        if (strict && !touches_itself) break;
        m_strict = strict;
        m_result = Triangulation();
        m_placed.clear();
        if (triangulate(polygon) && !joins_two_vertices_twice()) {
            result = m_result;
            return true;
        }
    }
    return false;
}

// Whether two different sides or chords of the result join the same two
// vertices (possible only where the rim passes a vertex twice).
bool HoleTriangulator::joins_two_vertices_twice() const
{
    std::unordered_map<uint64_t, uint64_t> corners_of;  // vertex pair -> the corner pair joining them
    for (const std::array<int, 3>& t : m_result.triangles) {
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            const int va = a < m_count ? m_vertex[a] : -1 - a;  // new vertices get ids of their own
            const int vb = b < m_count ? m_vertex[b] : -1 - b;
            const auto [it, fresh] = corners_of.emplace(key(va, vb), key(a, b));
            if (!fresh && it->second != key(a, b)) return true;
        }
    }
    return false;
}

bool HoleTriangulator::triangulate(const std::vector<int>& polygon)
{
    if (int(polygon.size()) <= kLargestDirectPolygon) {
        if (triangulate_directly(polygon)) return true;
    } else if (split_along_chord(polygon)) {
        return true;
    }
    return close_with_fan(polygon);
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
    auto at = [m](int i, int k) { return size_t(i) * m + k; };

    // Looked up once per polygon rather than once per candidate triangle:
    // corner positions, whether a chord may join two corners, and the normal
    // across each side (zero where nothing lies across yet).
    std::vector<TV> p(polygon.size());
    for (int i = 0; i < m; ++i) p[i] = m_corner[polygon[i]];
    std::vector<char> allowed(size_t(m) * m, 0);
    for (int i = 0; i < m; ++i)
        for (int k = i + 2; k < m; ++k) allowed[at(i, k)] = chord_allowed(polygon[i], polygon[k]);
    std::vector<TV> side(polygon.size());
    for (int i = 0; i < m; ++i) side[i] = across(polygon[i], polygon[(i + 1) % m]);

    std::vector<Cost> cost(size_t(m) * m);
    std::vector<int> apex(size_t(m) * m, -1);
    std::vector<TV> normal(size_t(m) * m);
    for (int i = 0; i + 1 < m; ++i) cost[at(i, i + 1)] = Cost{0, 0, 0};
    for (int gap = 2; gap < m; ++gap) {
        for (int i = 0; i + gap < m; ++i) {
            const int k = i + gap;
            Cost& best = cost[at(i, k)];
            for (int j = i + 1; j < k; ++j) {
                const Cost& left = cost[at(i, j)];
                const Cost& right = cost[at(j, k)];
                if (!left.finite() || !right.finite()) continue;
                if (j > i + 1 && !allowed[at(i, j)]) continue;
                if (k > j + 1 && !allowed[at(j, k)]) continue;
                const int a = polygon[i], b = polygon[j], c = polygon[k];
                if (m_vertex[a] == m_vertex[b] || m_vertex[b] == m_vertex[c] || m_vertex[c] == m_vertex[a]) continue;
                // The parts' own folds already make it heavier than the best.
                const double parts = std::max(left.angle, right.angle);
                if (parts > best.angle + kAngleTolerance) continue;

                const TV cross = (p[j] - p[i]).cross(p[k] - p[i]);
                const double length = cross.length();
                Cost candidate;
                candidate.area = left.area + right.area + length / 2;
                candidate.chords = left.chords + right.chords;
                if (j > i + 1) candidate.chords += (p[j] - p[i]).length();
                if (k > j + 1) candidate.chords += (p[k] - p[j]).length();
                TV n;
                if (length > 0) {
                    n = cross / length;
                    // The largest fold with a neighbour is the smallest cosine.
                    double lowest = 1;
                    auto meet = [&](const TV& neighbour) {
                        if (neighbour != TV()) lowest = std::min(lowest, n.dot(neighbour));
                    };
                    meet(j == i + 1 ? side[i] : normal[at(i, j)]);
                    meet(k == j + 1 ? side[j] : normal[at(j, k)]);
                    if (i == 0 && k == m - 1) meet(side[m - 1]);
                    candidate.angle = std::max(parts, std::acos(std::max(-1.0, lowest)));
                } else {
                    candidate.angle = kPi;  // a triangle without area: the worst fold
                }
                if (lighter(candidate, best)) {
                    best = candidate;
                    apex[at(i, k)] = j;
                    normal[at(i, k)] = n;
                }
            }
        }
    }
    if (apex[at(0, m - 1)] < 0) return false;
    placed(polygon.back(), polygon.front(), normal[at(0, m - 1)]);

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

// Splits a large polygon along the chord that cuts across it most directly,
// the one shortest against the length of the rim it cuts off (the shorter way
// round), among the chords that leave at least a quarter of the corners on
// either side; then triangulates both parts, the second one meeting the
// triangle the first placed on the chord. The candidates are thinned out on
// very large polygons.
bool HoleTriangulator::split_along_chord(const std::vector<int>& polygon)
{
    const int m = int(polygon.size());
    std::vector<double> along(polygon.size() + 1, 0);  // rim length from corner 0
    for (int i = 0; i < m; ++i) along[i + 1] = along[i] + (m_corner[polygon[(i + 1) % m]] - m_corner[polygon[i]]).length();
    const double perimeter = along[m];

    const int stride = std::max(1, m / 512);
    int best_a = -1, best_b = -1;
    double best_ratio = INFINITY;
    for (int a = 0; a < m; a += stride) {
        for (int b = a + m / 4; b <= a + 3 * m / 4 && b < m; b += stride) {
            const int p = polygon[a], q = polygon[b];
            if (is_hole_side(p, q) || is_hole_side(q, p) || !chord_allowed(p, q)) continue;
            const double cut_off = std::min(along[b] - along[a], perimeter - (along[b] - along[a]));
            const double ratio = (m_corner[q] - m_corner[p]).length() / cut_off;
            if (ratio < best_ratio) {
                best_ratio = ratio;
                best_a = a;
                best_b = b;
            }
        }
    }
    if (best_a < 0) return false;

    const std::vector<int> first(polygon.begin() + best_a, polygon.begin() + best_b + 1);
    std::vector<int> second(polygon.begin() + best_b, polygon.end());
    second.insert(second.end(), polygon.begin(), polygon.begin() + best_a + 1);
    return triangulate(first) && triangulate(second);
}

bool HoleTriangulator::close_with_fan(const std::vector<int>& polygon)
{
    // Spokes from two copies of one vertex would join the same two vertices.
    std::unordered_set<int> vertices;
    for (int corner : polygon)
        if (!vertices.insert(m_vertex[corner]).second) return false;
    TV centre;
    for (int corner : polygon) centre += m_corner[corner];
    centre /= double(polygon.size());
    const int id = m_count + int(m_result.new_vertices.size());
    m_result.new_vertices.push_back(centre);
    for (size_t i = 0; i < polygon.size(); ++i)
        m_result.triangles.push_back({polygon[i], polygon[(i + 1) % polygon.size()], id});
    const TV& last = m_corner[polygon.back()];
    const TV cross = (m_corner[polygon.front()] - last).cross(centre - last);
    const double length = cross.length();
    placed(polygon.back(), polygon.front(), length > 0 ? cross / length : TV());
    return true;
}

// Adds the triangulation's vertices and faces. The faces are built from the
// rim's own halfedges and new edges directly rather than one by one through
// the kernel's add_face: at a vertex whose faces form several fans, add_face
// links a new face into whichever gap the vertex's stored halfedge points
// at, and then refuses later faces of the same hole. Here each corner is
// first taken out of the boundary: the boundary halfedges that came into and
// went out of it beside the rim are linked to each other, so that other holes
// at the corner stay intact.
void add_triangulation(TriMesh& mesh, const SimpleHole& hole, const Triangulation& fill, std::vector<FaceHandle>& added)
{
    const int n = int(hole.size());
    std::vector<VertexHandle> vertex(hole.size());
    std::vector<char> adjust(hole.size(), 0);
    for (int i = 0; i < n; ++i) {
        vertex[i] = mesh.from_vertex_handle(hole[i]);
        const HalfedgeHandle in = hole[(i + n - 1) % n];
        const HalfedgeHandle out = hole[i];
        const HalfedgeHandle after = mesh.next_halfedge_handle(in);
        if (after != out) {
            mesh.set_next_halfedge_handle(mesh.prev_halfedge_handle(out), after);
            mesh.set_halfedge_handle(vertex[i], after);  // still on the boundary
        } else {
            adjust[i] = 1;
        }
    }
    for (const TV& p : fill.new_vertices) vertex.push_back(mesh.add_vertex(to_ovec(p)));

    // The halfedge from corner a to corner b: a rim halfedge, or one of a new
    // edge made on first use.
    std::unordered_map<uint64_t, HalfedgeHandle> made;
    auto halfedge = [&](int a, int b) {
        if (a < n && b < n && b == (a + 1) % n) return hole[a];
        const auto found = made.find((uint64_t(uint32_t(a)) << 32) | uint32_t(b));
        if (found != made.end()) return found->second;
        const HalfedgeHandle h = mesh.new_edge(vertex[a], vertex[b]);
        made[(uint64_t(uint32_t(a)) << 32) | uint32_t(b)] = h;
        made[(uint64_t(uint32_t(b)) << 32) | uint32_t(a)] = mesh.opposite_halfedge_handle(h);
        return h;
    };
    for (const std::array<int, 3>& t : fill.triangles) {
        const HalfedgeHandle sides[3] = {halfedge(t[0], t[1]), halfedge(t[1], t[2]), halfedge(t[2], t[0])};
        const FaceHandle f = mesh.new_face();
        mesh.set_halfedge_handle(f, sides[0]);
        for (int k = 0; k < 3; ++k) {
            mesh.set_next_halfedge_handle(sides[k], sides[(k + 1) % 3]);
            mesh.set_face_handle(sides[k], f);
            if (t[k] >= n) mesh.set_halfedge_handle(vertex[t[k]], sides[k]);  // a new vertex, inside the fill
        }
        added.push_back(f);
    }
    for (int i = 0; i < n; ++i)
        if (adjust[i]) mesh.adjust_outgoing_halfedge(vertex[i]);
}

// Fills simple holes of one mesh, keeping track of the edges between their
// corners as it adds faces.
class HoleFiller
{
public:
    HoleFiller(TriMesh& mesh, const std::vector<Rim>& rims, bool by_area = false) : m_mesh(mesh), m_by_area(by_area)
    {
        std::vector<char> corner(mesh.n_vertices(), 0);
        for (const Rim& rim : rims)
            for (HalfedgeHandle h : rim) corner[mesh.from_vertex_handle(h).idx()] = 1;
        for (OpenMesh::EdgeHandle e : mesh.edges()) {
            const HalfedgeHandle h = mesh.halfedge_handle(e, 0);
            const int a = mesh.from_vertex_handle(h).idx(), b = mesh.to_vertex_handle(h).idx();
            if (corner[a] && corner[b]) join(a, b);
        }
    }

    // Closes the hole of a rim unless its perimeter (or, by area, its area)
    // exceeds the limit, and
    // returns the number of holes closed. A rim that touches itself is closed
    // as one hole where its own corners allow it (its vertices then keep a
    // single fan); otherwise it is split at the vertices it passes more than
    // once and each simple hole is closed on its own. The new faces are
    // appended to added.
    int fill(const Rim& rim, double max_perimeter, std::vector<FaceHandle>& added)
    {
        if (rim.size() < 3 || !within(rim, max_perimeter)) return 0;
        Triangulation fill;
        if (HoleTriangulator(m_mesh, rim, m_joined).run(fill)) {
            add(rim, fill, added);
            return 1;
        }
        int filled = 0;
        for (const SimpleHole& hole : split_at_repeated_vertices(m_mesh, rim)) {
            if (hole.size() < 3) continue;
            Triangulation piece;
            // A simple hole always closes: at worst by a fan around a new vertex.
            HoleTriangulator(m_mesh, hole, m_joined).run(piece);
            add(hole, piece, added);
            ++filled;
        }
        return filled;
    }

private:
    bool within(const Rim& rim, double max_perimeter) const
    {
        if (max_perimeter >= DBL_MAX) return true;
        if (m_by_area) {
            TV twice(0, 0, 0);
            for (HalfedgeHandle h : rim) {
                twice += to_vector(m_mesh.point(m_mesh.from_vertex_handle(h)))
                             .cross(to_vector(m_mesh.point(m_mesh.to_vertex_handle(h))));
            }
            return 0.5 * twice.length() <= max_perimeter;
        }
        double perimeter = 0;
        for (HalfedgeHandle h : rim) perimeter += m_mesh.segment(h).length();
        return perimeter <= max_perimeter;
    }

    void add(const Rim& rim, const Triangulation& fill, std::vector<FaceHandle>& added)
    {
        const size_t first_new = added.size();
        add_triangulation(m_mesh, rim, fill, added);
        for (size_t i = first_new; i < added.size(); ++i) {
            for (HalfedgeHandle h : m_mesh.fh_range(added[i]))
                join(m_mesh.from_vertex_handle(h).idx(), m_mesh.to_vertex_handle(h).idx());
        }
    }

    void join(int a, int b)
    {
        m_joined[a].push_back(b);
        m_joined[b].push_back(a);
    }

    TriMesh& m_mesh;
    bool m_by_area;
    CornerEdges m_joined;
};

}  // namespace

std::vector<std::vector<HalfedgeHandle>> TriMesh::boundary_loops() const
{
    std::vector<std::vector<HalfedgeHandle>> loops;
    std::vector<char> seen(n_halfedges(), 0);
    for (const auto v : vertices()) {
        for (const auto h : voh_range(v)) {
            if (!is_boundary(h) || seen[h.idx()]) {
                continue;
            }
            loops.push_back(boundary_loop(h));
            for (const HalfedgeHandle g : loops.back()) {
                seen[g.idx()] = 1;
            }
        }
    }
    return loops;
}

namespace {

// The faces that rotation around v reaches.
std::vector<FaceHandle> faces_around(const TriMesh& mesh, VertexHandle v)
{
    std::vector<FaceHandle> faces;
    for (FaceHandle f : mesh.vf_range(v)) faces.push_back(f);
    return faces;
}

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
    // The faces around each corner, taken while rotation around it reaches
    // them all through the boundary.
    std::vector<VertexHandle> corners;
    std::unordered_map<int, std::vector<FaceHandle>> faces_at;
    for (HalfedgeHandle h : loop) {
        const VertexHandle v = from_vertex_handle(h);
        const auto inserted = faces_at.emplace(v.idx(), std::vector<FaceHandle>());
        if (!inserted.second) continue;
        corners.push_back(v);
        inserted.first->second = faces_around(*this, v);
    }
    HoleFiller filler(*this, {loop});
    std::vector<FaceHandle> added;
    filler.fill(loop, max_perimeter, added);
    for (FaceHandle f : added)
        for (VertexHandle v : fv_range(f)) {
            const auto found = faces_at.find(v.idx());
            if (found != faces_at.end()) found->second.push_back(f);
        }
    for (VertexHandle v : corners) {
        const std::vector<FaceHandle>& faces = faces_at[v.idx()];
        if (faces_around(*this, v).size() != faces.size()) split_unreached_fans(v, faces);
    }
    return added;
}

namespace {

int fill_holes_bounded(TriMesh& mesh, double limit, bool by_area)
{
    // Fans of a vertex that rotation around it does not reach bound holes of
    // their own: they get vertices of their own first.
    mesh.split_unreached_fans();
    // All rims are listed before any hole is filled: filling relinks the
    // boundary around vertices that two holes share.
    std::vector<Rim> rims;
    std::vector<bool> listed(mesh.n_halfedges(), false);
    for (HalfedgeHandle h : mesh.halfedges()) {
        if (listed[h.idx()] || !mesh.is_boundary(h)) continue;
        rims.push_back(mesh.boundary_loop(h));
        for (HalfedgeHandle g : rims.back()) listed[g.idx()] = true;
    }
    size_t rim_edges = 0;
    for (const Rim& rim : rims) rim_edges += rim.size();
    mesh.reserve(mesh.n_vertices() + rims.size(), mesh.n_edges() + rim_edges, mesh.n_faces() + rim_edges);

    HoleFiller filler(mesh, rims, by_area);
    int filled = 0;
    std::vector<FaceHandle> added;
    for (const Rim& rim : rims) filled += filler.fill(rim, limit, added);
    // A piece of a rim that passes a vertex twice can fill the gap between
    // the two sides of one fan there, which closes that fan while the vertex
    // has others: the kernel then reaches only some of the vertex's faces,
    // and would take it for isolated once those are deleted. Such fans go
    // to vertices of their own (the surfaces touch there).
    mesh.split_unreached_fans();
    return filled;
}

}  // namespace

int TriMesh::fill_holes(double max_perimeter) { return fill_holes_bounded(*this, max_perimeter, false); }

int fill_holes_by_area(TriMesh& mesh, double max_area) { return fill_holes_bounded(mesh, max_area, true); }

}  // namespace quill
