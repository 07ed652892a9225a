#include "fab/mesh/detail/touching_shells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "fab/mesh/nonmanifold_mesh.h"

namespace quillfab {
namespace detail {

// Named so that no file compiled beside this one in a batch can clash with
// or shadow the helpers.
namespace touching_shells_helpers {
namespace {

using point_type = NonManifoldMesh::point_type;

constexpr double kTwoPi = 6.283185307179586;
/// Turns about an edge closer than this (radians) count as one: faces where
/// solids touch lie in one plane up to the rounding of their coordinates.
constexpr double kSameTurn = 1e-6;

/// A triangle on the edge (a, b), a < b: whether it runs from a to b, its
/// third corner and its turn about the edge.
struct wing_t
{
    int32_t face;
    int32_t third;
    bool forward;
    double turn;
};

int32_t find_root(std::vector<int32_t>& parent, int32_t x)
{
    while (parent[size_t(x)] != x) x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
    return x;
}

void join(std::vector<int32_t>& parent, int32_t x, int32_t y)
{
    x = find_root(parent, x);
    y = find_root(parent, y);
    if (x != y) parent[size_t(std::max(x, y))] = std::min(x, y);
}

/// Joins the wings of the edge from a to b that bound one solid. A
/// triangle's outside is where its normal points: for one running from a to
/// b toward increasing turn about b - a. So, turning about the edge, a wing
/// running from b to a and the next wing, running from a to b, enclose a
/// solid. Faces in one plane back to back touch from outside: at one turn
/// the wings running from a to b come first. Wings on one third corner are
/// never joined; nothing is joined about an edge without length or with a
/// wing without width.
void join_wings(const NonManifoldMesh& store, const point_type& a, const point_type& b, std::vector<wing_t>& wings,
                std::vector<int32_t>& parent)
{
    point_type u = b - a;
    const double length = u.length();
    if (!(length > 0) || !std::isfinite(length)) return;
    u /= length;
    point_type x, y;
    for (size_t i = 0; i < wings.size(); ++i) {
        const point_type d = store.positions[uint64_t(wings[i].third)] - a;
        point_type w = d - u * d.dot(u);
        const double width = w.length();
        if (!(width > 1e-12 * length) || !std::isfinite(width)) return;
        w /= width;
        if (i == 0) {
            x = w;
            y = u.cross(x);
        }
        double turn = std::atan2(w.dot(y), w.dot(x));
        if (turn < 0) turn += kTwoPi;
        if (turn > kTwoPi - kSameTurn) turn = 0;
        wings[i].turn = turn;
    }
    std::sort(wings.begin(), wings.end(), [](const wing_t& p, const wing_t& q) {
        return p.turn != q.turn ? p.turn < q.turn : p.face < q.face;
    });
    for (size_t start = 0; start < wings.size();) {
        size_t end = start + 1;
        while (end < wings.size() && wings[end].turn - wings[start].turn < kSameTurn) ++end;
        std::stable_sort(wings.begin() + std::ptrdiff_t(start), wings.begin() + std::ptrdiff_t(end),
                         [](const wing_t& p, const wing_t& q) { return p.forward && !q.forward; });
        start = end;
    }
    for (size_t i = 0; i < wings.size(); ++i) {
        const wing_t& p = wings[i];
        const wing_t& q = wings[(i + 1) % wings.size()];
        if (!p.forward && q.forward && p.third != q.third) join(parent, p.face, q.face);
    }
}

}  // namespace
}  // namespace touching_shells_helpers

bool separate_touching_shells(NonManifoldMesh& store, std::vector<int32_t>& corners)
{
    using namespace touching_shells_helpers;
    const int32_t n = int32_t(corners.size() / 3);
    auto corner = [&](int32_t f, int k) { return corners[3 * size_t(f) + size_t(k)]; };

    // The triangles the store takes: per triangle the first one with its key
    // (itself for a new one), -1 for a degenerate one.
    std::vector<int32_t> first(size_t(n), -1);
    {
        std::vector<std::pair<std::array<int32_t, 3>, int32_t>> keys;
        keys.reserve(size_t(n));
        for (int32_t f = 0; f < n; ++f) {
            std::array<int32_t, 3> v{corner(f, 0), corner(f, 1), corner(f, 2)};
            if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
            std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
            keys.emplace_back(v, f);
        }
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < keys.size(); ++i) {
            const bool repeat = i > 0 && keys[i].first == keys[i - 1].first;
            first[size_t(keys[i].second)] = repeat ? first[size_t(keys[i - 1].second)] : keys[i].second;
        }
    }

    // The sides of the triangles, grouped by edge.
    struct side_t
    {
        uint64_t edge;
        int32_t face;
        int32_t k;
        bool operator<(const side_t& o) const { return edge != o.edge ? edge < o.edge : face < o.face; }
    };
    std::vector<side_t> sides;
    for (int32_t f = 0; f < n; ++f) {
        if (first[size_t(f)] != f) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t p = uint32_t(corner(f, k)), q = uint32_t(corner(f, (k + 1) % 3));
            sides.push_back({uint64_t(std::min(p, q)) << 32 | std::max(p, q), f, k});
        }
    }
    std::sort(sides.begin(), sides.end());

    std::vector<int32_t> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    bool crowded = false;
    std::vector<wing_t> wings;
    for (size_t s = 0; s < sides.size();) {
        size_t e = s + 1;
        while (e < sides.size() && sides[e].edge == sides[s].edge) ++e;
        if (e - s == 2) {
            join(parent, sides[s].face, sides[s + 1].face);
        } else if (e - s > 2) {
            crowded = true;
            const int32_t a = int32_t(sides[s].edge >> 32), b = int32_t(sides[s].edge & 0xffffffffu);
            wings.clear();
            for (size_t i = s; i < e; ++i)
                wings.push_back({sides[i].face, corner(sides[i].face, (sides[i].k + 2) % 3),
                                 corner(sides[i].face, sides[i].k) == a, 0.0});
            join_wings(store, store.positions[uint64_t(a)], store.positions[uint64_t(b)], wings, parent);
        }
        s = e;
    }
    if (!crowded) return false;

    // A shell is open when one of its edges carries other than two of its
    // triangles, or two running the edge the same way.
    std::vector<char> open(size_t(n), 0);
    std::vector<std::pair<int32_t, bool>> on_edge;
    for (size_t s = 0; s < sides.size();) {
        size_t e = s + 1;
        while (e < sides.size() && sides[e].edge == sides[s].edge) ++e;
        on_edge.clear();
        const int32_t a = int32_t(sides[s].edge >> 32);
        for (size_t i = s; i < e; ++i)
            on_edge.emplace_back(find_root(parent, sides[i].face), corner(sides[i].face, sides[i].k) == a);
        std::sort(on_edge.begin(), on_edge.end());
        for (size_t i = 0; i < on_edge.size();) {
            size_t j = i + 1;
            while (j < on_edge.size() && on_edge[j].first == on_edge[i].first) ++j;
            if (j - i != 2 || on_edge[i].second == on_edge[i + 1].second) open[size_t(on_edge[i].first)] = 1;
            i = j;
        }
        s = e;
    }

    // Each vertex stays with the owner (a closed shell, or -1 for all other
    // triangles) met first at it; every other owner gets a copy of it.
    constexpr int32_t kNobody = std::numeric_limits<int32_t>::min();
    std::vector<int32_t> keeper(size_t(store.n_vertices()), kNobody);
    std::unordered_map<uint64_t, int32_t> copies;
    bool changed = false;
    for (int32_t f = 0; f < n; ++f) {
        if (first[size_t(f)] < 0) continue;
        const int32_t root = find_root(parent, first[size_t(f)]);
        const int32_t owner = open[size_t(root)] ? -1 : root;
        for (int k = 0; k < 3; ++k) {
            int32_t& v = corners[3 * size_t(f) + size_t(k)];
            if (keeper[size_t(v)] == kNobody) keeper[size_t(v)] = owner;
            if (keeper[size_t(v)] == owner) continue;
            const uint64_t key = uint64_t(uint32_t(v)) << 32 | uint32_t(owner);
            auto it = copies.find(key);
            if (it == copies.end()) it = copies.emplace(key, store.copy_vertex(v)).first;
            v = it->second;
            changed = true;
        }
    }
    return changed;
}

}  // namespace detail
}  // namespace quillfab
