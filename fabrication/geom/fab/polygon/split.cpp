#include "fab/polygon/split.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "fab/basics/abb_tree.h"
#include "fab/basics/bounding_box.h"
#include "fab/polygon/chain.h"
#include "fab/polygon/detail/check.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;
using crossing_t = ray_intersection_result_t<2>;

const uint32_t jitter_seed = 5489;
/// Jitter relative to the set's size.
const double jitter_fraction = 1e-9;
/// Length of the ray that measures a ring's starting winding.
const double far_ray = 1e10;
/// Relative matching radius of the parity chaining.
const double parity_tolerance = 1e-10;

double cross(const Vec2& a, const Vec2& b)
{
    return a[0] * b[1] - a[1] * b[0];
}

int sign(double x)
{
    return x > 0 ? 1 : -1;
}

/// The vector of a crossed edge, end minus start.
Vec2 edge_vector(const crossing_t& c)
{
    return c.leaf->primitive.p1 - c.leaf->primitive.p0;
}

/// Whether any winding can be split: rings of fewer than three points are
/// dropped first; false when nothing with extent remains.
bool prepare(polygon_set_t& polys)
{
    polys.erase(std::remove_if(polys.begin(), polys.end(), [](const polygon_t& p) { return p.size() < 3; }),
                polys.end());
    const box_t<2> box = bounding_box<2>(polys);
    if (polys.empty()) return false;
    const double size = std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
    return size > 0;
}

/// Moves every coordinate by an offset in [-e, e) drawn from the raw outputs
/// of a fresh MT19937 generator (seed 5489): ring by ring, point by point, x
/// then y, each offset -e + 2e u / 2^32, drawn again while not below e.
void jitter(polygon_set_t& polys)
{
    const box_t<2> box = bounding_box<2>(polys);
    const double e = jitter_fraction * std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
    std::mt19937 generator(jitter_seed);
    for (polygon_t& poly : polys)
        for (Vec2& p : poly)
            for (int a = 0; a < 2; ++a) {
                double offset;
                do {
                    offset = -e + 2 * e * static_cast<double>(generator()) / 4294967296.0;
                } while (!(offset < e));
                p[a] += offset;
            }
}

/// The walk over the edges of a jittered set shared by both splittings: for
/// every ring, the crossings of the test ray to the right of its last vertex
/// (counted by the caller) and, edge by edge, the crossings with the edges not
/// adjacent to it, sorted along the edge.
class edge_walker
{
public:
    explicit edge_walker(const polygon_set_t& polys) : polys(polys), tree(polygon_tree(polys))
    {
        int first = 0;
        for (const polygon_t& poly : polys) {
            start.push_back(first);
            first += static_cast<int>(poly.size());
        }
    }

    /// The crossings of the ray from ring k's last vertex to its right, the two
    /// edges at that vertex left out; r is the ray's direction. The vector is
    /// the walker's own, valid until its next query.
    const std::vector<crossing_t>& start_crossings(int k, Vec2& r)
    {
        const polygon_t& poly = polys[k];
        const int n = static_cast<int>(poly.size());
        const Vec2 v = poly[n - 1];
        const Vec2 d1 = (poly[n - 1] - poly[n - 2]).unit_vector();
        const Vec2 d2 = (poly[0] - poly[n - 1]).unit_vector();
        r = Vec2(d1[1] + d2[1], -(d1[0] + d2[0])).unit_vector();
        hits.clear();
        tree->ray_intersection(v, v + far_ray * r, hits);
        const int s = start[k];
        keep_without(s + n - 1, s, s);
        return kept;
    }

    /// The crossings of edge j of ring k (from point j-1 to point j) with
    /// edges other than itself and its two neighbours, by increasing
    /// parameter; equal parameters keep the tree's order. The vector is the
    /// walker's own, valid until its next query.
    const std::vector<crossing_t>& edge_crossings(int k, int j)
    {
        const polygon_t& poly = polys[k];
        const int n = static_cast<int>(poly.size());
        const int s = start[k];
        hits.clear();
        tree->ray_intersection(poly[j == 0 ? n - 1 : j - 1], poly[j], hits);
        keep_without(s + (j == 0 ? n - 1 : j - 1), s + j, s + (j + 1) % n);
        sort_by_parameter(kept);
        return kept;
    }

private:
    /// Keeps in `kept` the hits on edges other than a, b and c, in order.
    void keep_without(int a, int b, int c)
    {
        kept.clear();
        for (const crossing_t& h : hits)
            if (h.leaf->id != a && h.leaf->id != b && h.leaf->id != c) kept.push_back(h);
    }

    /// A stable sort by t: insertion for the few crossings an edge usually
    /// has (no buffer to allocate), the library's stable sort beyond.
    static void sort_by_parameter(std::vector<crossing_t>& v)
    {
        const size_t n = v.size();
        if (n < 2) return;
        if (n > 16) {
            std::stable_sort(v.begin(), v.end(), [](const crossing_t& a, const crossing_t& b) { return a.t < b.t; });
            return;
        }
        for (size_t i = 1; i < n; ++i) {
            if (!(v[i].t < v[i - 1].t)) continue;
            const crossing_t c = v[i];
            size_t j = i;
            for (; j > 0 && c.t < v[j - 1].t; --j) v[j] = v[j - 1];
            v[j] = c;
        }
    }

    const polygon_set_t& polys;
    boost::shared_ptr<abb_tree_t<2, 1>> tree;
    std::vector<int> start;
    std::vector<crossing_t> hits;
    std::vector<crossing_t> kept;
};

}  // namespace

polygon_set_t split_polygons(polygon_set_t polys, int depth)
{
    if (!prepare(polys)) return polygon_set_t();
    jitter(polys);
    edge_walker walker(polys);
    std::vector<segment_t<2>> pieces;
    // Pieces that meet at a vertex of their ring end and start at the very
    // same point: the chaining is told so (joined, by end point) and only
    // matches the ends at crossings, where the two rings' pieces meet at
    // points computed from either edge.
    std::vector<int> joined;
    const auto join = [&joined](int end, int start) {
        joined[end] = start;
        joined[start] = end;
    };
    for (int k = 0; k < static_cast<int>(polys.size()); ++k) {
        const polygon_t& poly = polys[k];
        const int n = static_cast<int>(poly.size());
        Vec2 r;
        int winding = 0;
        for (const crossing_t& c : walker.start_crossings(k, r)) {
            const double delta = cross(r, edge_vector(c));
            QUILL_ASSERT("quillfab::split_polygons", delta);
            winding += sign(delta);
        }
        const int start_winding = winding;
        // The ring's first piece when it starts at the ring's last vertex, and
        // the last piece made when it ended at the vertex just passed.
        int first_piece = -1, tail = -1;
        const auto emit = [&](const Vec2& a, const Vec2& b, bool at_vertex, int j) {
            const int i = static_cast<int>(pieces.size());
            pieces.push_back(segment_t<2>{a, b});
            joined.push_back(-1);
            joined.push_back(-1);
            if (at_vertex) {
                if (tail >= 0)
                    join(2 * tail + 1, 2 * i);
                else if (j == 0)
                    first_piece = i;
            }
            return i;
        };
        for (int j = 0; j < n; ++j) {
            const Vec2& from = poly[j == 0 ? n - 1 : j - 1];
            const Vec2& to = poly[j];
            const Vec2 g = to - from;
            Vec2 cur = from;
            bool at_vertex = true;
            for (const crossing_t& c : walker.edge_crossings(k, j)) {
                if (winding == depth) emit(cur, c.point, at_vertex, j);
                tail = -1;
                at_vertex = false;
                cur = c.point;
                const double delta = cross(edge_vector(c), g);
                QUILL_ASSERT("quillfab::split_polygons", delta);
                winding += sign(delta);
            }
            tail = winding == depth ? emit(cur, to, at_vertex, j) : -1;
        }
        // Around the ring's last vertex: its last piece into its first.
        if (tail >= 0 && first_piece >= 0 && tail != first_piece) join(2 * tail + 1, 2 * first_piece);
        QUILL_ASSERT("quillfab::split_polygons", winding == start_winding);
    }
    return lines_to_polygons(pieces, joined);
}

polygon_set_t split_polygons_parity(polygon_set_t polys, int)
{
    if (!prepare(polys)) return polygon_set_t();
    jitter(polys);
    edge_walker walker(polys);
    std::vector<segment_t<2>> pieces;
    // Each piece is oriented with the odd region on its left: the right side
    // of the walk is odd when the count is.
    auto add_piece = [&pieces](int count, const Vec2& a, const Vec2& b) {
        pieces.push_back((count & 1) ? segment_t<2>{b, a} : segment_t<2>{a, b});
    };
    for (int k = 0; k < static_cast<int>(polys.size()); ++k) {
        const polygon_t& poly = polys[k];
        const int n = static_cast<int>(poly.size());
        Vec2 r;
        int winding = static_cast<int>(walker.start_crossings(k, r).size());
        const int start_winding = winding;
        for (int j = 0; j < n; ++j) {
            const Vec2& from = poly[j == 0 ? n - 1 : j - 1];
            Vec2 cur = from;
            for (const crossing_t& c : walker.edge_crossings(k, j)) {
                add_piece(winding, cur, c.point);
                cur = c.point;
                ++winding;
            }
            add_piece(winding, cur, poly[j]);
        }
        POLYGON_CHECK("quillfab::split_polygons_parity", (winding & 1) == (start_winding & 1),
                      "(winding&1) == (start_winding&1)");
    }
    return lines_to_polygons_parity(pieces, parity_tolerance);
}

}  // namespace quillfab
