#include "fab/cutting/convex_decomp.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "fab/basics/error.h"
#include "fab/basics/segment.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/simplify.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using point_t = quill::Vector<double, 2>;

double cross(const point_t& a, const point_t& b)
{
    return a[0] * b[1] - a[1] * b[0];
}

/// Point i of the ring, the index taken modulo its size.
const point_t& at(const polygon_t& ring, int i)
{
    const int n = static_cast<int>(ring.size());
    return ring[static_cast<size_t>(((i % n) + n) % n)];
}

/// Phase 1 of the simplification: removes the cheapest reflex or straight
/// vertex while the doubled areas removed stay within a tenth of the ring's
/// area.
void fill_shallow_notches(polygon_t& ring)
{
    double budget = 0.1 * poly_area(ring);
    while (ring.size() > 3) {
        const int n = static_cast<int>(ring.size());
        int candidate = -1;
        double cheapest = 0;
        for (int i = 0; i < n; ++i) {
            const double cost = -cross(at(ring, i) - at(ring, i - 1), at(ring, i + 1) - at(ring, i));
            if (cost >= 0 && cost < budget && (candidate < 0 || cost < cheapest)) {
                candidate = i;
                cheapest = cost;
            }
        }
        if (candidate < 0) return;
        ring.erase(ring.begin() + candidate);
        budget -= cheapest;
    }
}

/// Phase 2 of the simplification: an edge b-c between two convex corners goes
/// when the meeting point X of its neighbours' lines lies close to it, the
/// detour b-X-c being less than sqrt(1.04) times as long as b-c.
void cut_short_bevels(polygon_t& ring)
{
    while (ring.size() >= 4) {
        const int n = static_cast<int>(ring.size());
        double best = std::sqrt(1.04);
        int candidate = -1;
        point_t corner;
        for (int j = 0; j < n; ++j) {
            const point_t &a = at(ring, j), &b = at(ring, j + 1), &c = at(ring, j + 2), &d = at(ring, j + 3);
            if (cross(b - a, c - b) < 0 || cross(c - b, d - c) < 0) continue;
            point_t x;
            try {
                x = line_intersection(a, b, c, d);
            } catch (const degeneracy_error&) {
                continue;
            }
            const double ratio = ((x - b).length() + (c - x).length()) / (c - b).length();
            if (ratio < best) {
                best = ratio;
                candidate = j;
                corner = x;
            }
        }
        if (candidate < 0) return;
        ring[static_cast<size_t>((candidate + 1) % n)] = corner;
        ring.erase(ring.begin() + (candidate + 2) % n);
    }
}

/// Whether vertex i can join the convex fan whose last two vertices are s and
/// l and which closes back to vertex 0.
bool extends_fan(const polygon_t& ring, int s, int l, int i)
{
    const point_t &p0 = ring[0], &p1 = ring[1], &ps = ring[static_cast<size_t>(s)],
                  &pl = ring[static_cast<size_t>(l)], &pi = ring[static_cast<size_t>(i)];
    return cross(pl - ps, pi - pl) >= 0 && cross(pi - pl, p0 - pi) >= 0 && cross(p0 - pi, p1 - p0) >= 0 &&
           segment_inside_polygon(ring, l, i) && segment_inside_polygon(ring, i, 0);
}

/// Peels the convex fan from vertex 0 of the working ring into pieces and
/// pushes the pockets it cuts off onto the stack.
void peel_convex_fan(const polygon_t& ring, polygon_set_t& pieces, polygon_set_t& stack)
{
    const int n = static_cast<int>(ring.size());
    std::vector<int> cur_list{0, 1};
    if (n == 3) {
        cur_list.push_back(2);
    } else {
        for (int i = 2; i < n; ++i)
            if (extends_fan(ring, cur_list[cur_list.size() - 2], cur_list.back(), i)) cur_list.push_back(i);
    }
    QUILL_ASSERT("quillfab::convex_decomp_experimental", cur_list.size() >= 3);

    polygon_t piece;
    for (int k : cur_list) piece.push_back(ring[static_cast<size_t>(k)]);
    pieces.push_back(piece);

    for (size_t j = 0; j < cur_list.size(); ++j) {
        const int from = j == 0 ? cur_list.back() : cur_list[j - 1];
        const int gap = (cur_list[j] - from + n) % n;
        if (gap <= 1) continue;
        polygon_t pocket;
        for (int k = 0; k <= gap; ++k) pocket.push_back(at(ring, from + k));
        stack.push_back(pocket);
    }
}

/// Every piece cut to at most 8 vertices and simplified; a piece that
/// simplification leaves with fewer than three points is no polygon and goes.
polygon_set_t finish_pieces(const polygon_set_t& pieces)
{
    polygon_set_t result;
    for (const polygon_t& piece : pieces)
        for (const polygon_t& part : split_convex_polygon(piece, 8)) {
            polygon_t simple = polygon_simplify(part, 1e-4);
            if (simple.size() >= 3) result.push_back(simple);
        }
    return result;
}

void check_pieces(const polygon_set_t& grown, const polygon_set_t& pieces)
{
    for (const polygon_t& c : pieces) QUILL_ASSERT("quillfab::convex_decomp_experimental", is_convex(c));
    const double area = signed_poly_area(grown);
    const double uncovered = signed_poly_area(polygon_difference(grown, pieces));
    if (uncovered > 0.001 * area && uncovered > 1e-5)
        quill::debug::assertion_failed("quillfab::convex_decomp_experimental", __FILE__, __LINE__,
                                       "uncovered <= 1e-3*area", nullptr);
}

}  // namespace

void append_convex_parts_for_polygon(const polygon_t& ring, polygon_set_t& pieces)
{
    if (!(signed_poly_area(ring) > 0)) return;
    polygon_t simple = ring;
    simplify_for_convex_decomp(simple);
    convex_decomp_experimental(simple, pieces);
}

void convex_decomp_experimental(const polygon_t& ring, polygon_set_t& pieces)
{
    const polygon_set_t grown = polygon_offset(remove_self_intersections(polygon_set_t{ring}), 1e-5, true);
    polygon_set_t stack = grown;
    while (!stack.empty()) {
        const polygon_t current = stack.back();
        stack.pop_back();
        const size_t n = current.size();
        QUILL_ASSERT("quillfab::convex_decomp_experimental", n > 2);
        if (!(signed_poly_area(current) > 0)) {
            std::cout << "poly area negative" << std::endl;
            continue;
        }
        peel_convex_fan(current, pieces, stack);
    }
    pieces = finish_pieces(pieces);
    check_pieces(grown, pieces);
}

void simplify_for_convex_decomp(polygon_t& ring)
{
    fill_shallow_notches(ring);
    cut_short_bevels(ring);
}

bool segment_inside_polygon(const polygon_t& ring, int k0, int k1)
{
    using std::max;
    using std::min;
    const int n = static_cast<int>(ring.size());
    QUILL_ASSERT("quillfab::segment_inside_polygon", 0 <= min(k0,k1) && max(k0,k1) < n);
    if (k1 == (k0 + 1) % n || k0 == (k1 + 1) % n) return true;

    const point_t u = at(ring, k1) - at(ring, k0);
    const point_t e_in = at(ring, k0) - at(ring, k0 - 1);
    const point_t e_out = at(ring, k0 + 1) - at(ring, k0);
    if (cross(e_in, e_out) >= 0) {
        if (!(cross(e_out, u) >= 0 && cross(e_in, u) >= 0)) return false;
    } else if (cross(u, e_out) >= 0 && cross(u, e_in) >= 0) {
        return false;
    }

    for (int i = 0; i < n; ++i) {
        const int r = (i + n - 1) % n;
        if (r == k0 || r == k1 || i == k0 || i == k1) continue;
        point_t hit;
        if (segments_intersect(at(ring, k0), at(ring, k1), at(ring, r), at(ring, i), hit) == 1) return false;
    }
    return true;
}

polygon_set_t split_convex_polygon(const polygon_t& ring, int limit)
{
    const char* function = "quillfab::split_convex_polygon";
    QUILL_ASSERT(function, limit >= 3);
    const int n = static_cast<int>(ring.size());
    // Fewer than three points would make no piece and divide by zero below.
    QUILL_ASSERT(function, n > 2);
    const int count = (n + limit - 5) / (limit - 2);
    const int size = (n + count - 3) / count + 1;
    QUILL_ASSERT(function, size < limit);
    const int small = (size - 1) * count - n + 2;
    QUILL_ASSERT(function, 0 <= small && small < count);

    polygon_set_t pieces;
    int start = 1;
    for (int i = 0; i < count; ++i) {
        const int piece_size = i < small ? size : size + 1;
        polygon_t piece{ring[0]};
        for (int k = 0; k < piece_size - 1; ++k) piece.push_back(ring[static_cast<size_t>(start + k)]);
        pieces.push_back(piece);
        start += piece_size - 2;
    }
    QUILL_ASSERT(function, start == n-1);
    return pieces;
}

bool is_convex(const polygon_t& ring)
{
    const int n = static_cast<int>(ring.size());
    for (int i = 0; i < n; ++i) {
        const point_t e1 = at(ring, i + 1) - at(ring, i);
        const point_t e2 = at(ring, i + 2) - at(ring, i + 1);
        if (std::atan2(cross(e1, e2), e1.dot(e2)) < -1e-6) return false;
    }
    return true;
}

}  // namespace quillfab
