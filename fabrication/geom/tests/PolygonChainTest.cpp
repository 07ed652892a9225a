// Chaining segments into rings and polylines: closed, open and directed.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "PolygonTestUtil.h"
#include "fab/polygon/chain.h"

namespace {

using namespace quillfab;
using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

const char* const pairing_message =
    "lines_to_polygons: failed to pair up points; input mesh must be nonmanifold or have a boundary";
const char* const parity_message =
    "lines_to_polygons_parity: failed to pair up points; input mesh must be nonmanifold or have a boundary";

std::vector<segment_t<2>> ring_edges(const polygon_t& ring)
{
    std::vector<segment_t<2>> edges;
    for (size_t i = 0; i < ring.size(); ++i) edges.push_back(segment_t<2>{ring[i], ring[(i + 1) % ring.size()]});
    return edges;
}

std::string message_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "nothing thrown";
}

bool same_points(polygon_t a, polygon_t b)
{
    auto less = [](const Vec2& p, const Vec2& q) { return p[0] < q[0] || (p[0] == q[0] && p[1] < q[1]); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return a == b;
}

TEST(PolygonChain, SquareInAnyOrderAndDirection)
{
    const polygon_t square = polytest::rectangle(Vec2(0.0, 0.0), Vec2(1.0, 1.0));
    std::mt19937 random(7);
    for (int trial = 0; trial < 48; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<segment_t<2>> edges = ring_edges(square);
        std::shuffle(edges.begin(), edges.end(), random);
        for (segment_t<2>& e : edges)
            if (random() & 1) std::swap(e.p0, e.p1);
        const polygon_set_t rings = lines_to_polygons<2>(edges);
        ASSERT_EQ(rings.size(), 1u);
        ASSERT_EQ(rings[0].size(), 4u);
        EXPECT_TRUE(same_points(rings[0], square));
        // The ring starts at the first segment's first end and runs its way.
        EXPECT_EQ(rings[0][0], edges[0].p0);
        EXPECT_EQ(rings[0][1], edges[0].p1);
        EXPECT_DOUBLE_EQ(poly_area(rings[0]), 1);
    }
}

TEST(PolygonChain, SmallGapsAndSeveralRings)
{
    const double size = 1000;
    std::vector<segment_t<2>> edges = ring_edges(polytest::rectangle(Vec2(0.0, 0.0), Vec2(size, size)));
    edges.back().p1 += Vec2(1e-7 * size, 0.0);
    edges.back().p0 -= Vec2(0.0, 1e-7 * size);
    EXPECT_EQ(lines_to_polygons<2>(edges).size(), 1u);

    // Two triangles: rings come in the order of their lowest end point.
    std::vector<segment_t<2>> two = ring_edges({Vec2(5.0, 0.0), Vec2(6.0, 0.0), Vec2(5.0, 1.0)});
    const std::vector<segment_t<2>> first = ring_edges({Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(0.0, 1.0)});
    two.insert(two.begin() + 1, first.begin(), first.end());
    const polygon_set_t rings = lines_to_polygons<2>(two);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0][0], Vec2(5.0, 0.0));
    EXPECT_EQ(rings[1][0], Vec2(0.0, 0.0));
    EXPECT_TRUE(lines_to_polygons<2>({}).empty());
}

TEST(PolygonChain, ThreeDimensionalRing)
{
    const std::vector<Vec3> corners{Vec3(0.0, 0.0, 0.0), Vec3(1.0, 0.0, 1.0), Vec3(1.0, 1.0, 2.0)};
    const std::vector<segment_t<3>> edges{segment_t<3>{corners[2], corners[0]}, segment_t<3>{corners[1], corners[0]},
                                          segment_t<3>{corners[1], corners[2]}};
    const auto rings = lines_to_polygons<3>(edges);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0], (std::vector<Vec3>{corners[2], corners[0], corners[1]}));
}

TEST(PolygonChain, UnpairableEndsThrow)
{
    const segment_t<2> lone{Vec2(0.0, 0.0), Vec2(1.0, 0.0)};
    EXPECT_EQ(message_of([&] { lines_to_polygons<2>({lone}); }), pairing_message);
    EXPECT_EQ(message_of([] { lines_to_polygons<3>({segment_t<3>{Vec3(), Vec3(0.0, 0.0, 1.0)}}); }),
              pairing_message);
    // An open chain of two segments leaves two ends without partners.
    EXPECT_EQ(message_of([&] { lines_to_polygons<2>({lone, segment_t<2>{Vec2(1.0, 0.0), Vec2(1.0, 1.0)}}); }),
              pairing_message);
    // End points that all coincide give no radius to search.
    EXPECT_EQ(message_of([] {
                  lines_to_polygons<2>({segment_t<2>{Vec2(2.0, 2.0), Vec2(2.0, 2.0)},
                                        segment_t<2>{Vec2(2.0, 2.0), Vec2(2.0, 2.0)}});
              }),
              pairing_message);
}

// Rings cut into pieces at their vertices and at extra points on their edges;
// a joint at a vertex is exact, one at a cut point has a gap of `gap` (as the
// two rings' pieces meet at a crossing computed from either edge). Joined
// lists the exact joints, which the caller of the joined chaining knows.
struct cut_soup
{
    std::vector<segment_t<2>> pieces;
    std::vector<int> joined;
};

cut_soup cut_rings(const std::vector<polygon_t>& rings, double gap, std::mt19937& random)
{
    cut_soup soup;
    std::uniform_real_distribution<double> where(0.2, 0.8);
    for (const polygon_t& ring : rings) {
        const int first = static_cast<int>(soup.pieces.size());
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
            const bool cut = (random() % 3) == 0;
            const int piece = static_cast<int>(soup.pieces.size());
            if (piece > first) {
                soup.joined[2 * piece - 1] = 2 * piece;
                soup.joined.push_back(2 * piece - 1);
            } else {
                soup.joined.push_back(-1);
            }
            if (cut) {
                const Vec2 m = a + where(random) * (b - a);
                soup.pieces.push_back(segment_t<2>{a, m});
                soup.pieces.push_back(segment_t<2>{m + Vec2(gap, -gap), b});
                soup.joined.push_back(-1);
                soup.joined.push_back(-1);
            } else {
                soup.pieces.push_back(segment_t<2>{a, b});
            }
            soup.joined.push_back(-1);
        }
        // The ring's last piece runs into its first at vertex 0.
        const int last = static_cast<int>(soup.pieces.size()) - 1;
        soup.joined[2 * last + 1] = 2 * first;
        soup.joined[2 * first] = 2 * last + 1;
    }
    return soup;
}

TEST(PolygonChain, JoinedEndsChainExactlyAsTheFullMatchingDoes)
{
    const std::vector<polygon_t> rings{polytest::rectangle(Vec2(0.0, 0.0), Vec2(10.0, 10.0)),
                                       {Vec2(2.0, 2.0), Vec2(2.0, 8.0), Vec2(8.0, 8.0), Vec2(8.0, 2.0)},
                                       {Vec2(20.0, 0.0), Vec2(23.0, 0.5), Vec2(21.0, 4.0)},
                                       polytest::rectangle(Vec2(10.5, 0.0), Vec2(12.0, 1e-3))};
    std::mt19937 random(11);
    for (const double gap : {0.0, 1e-12, 1e-9}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(std::to_string(gap) + " / " + std::to_string(trial));
            cut_soup soup = cut_rings(rings, gap, random);
            // Whatever the order the soup comes in, with its joints renumbered.
            std::vector<int> order(soup.pieces.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
            std::shuffle(order.begin(), order.end(), random);
            std::vector<int> place(order.size());
            for (size_t i = 0; i < order.size(); ++i) place[order[i]] = static_cast<int>(i);
            std::vector<segment_t<2>> pieces(order.size());
            std::vector<int> joined(2 * order.size(), -1);
            for (size_t i = 0; i < order.size(); ++i) {
                pieces[i] = soup.pieces[order[i]];
                for (int e = 0; e < 2; ++e) {
                    const int j = soup.joined[2 * order[i] + e];
                    if (j >= 0) joined[2 * i + e] = 2 * place[j / 2] + (j & 1);
                }
            }
            const polygon_set_t full = lines_to_polygons<2>(pieces);
            EXPECT_EQ(lines_to_polygons(pieces, joined), full);
            // Nothing joined is the full matching itself.
            EXPECT_EQ(lines_to_polygons(pieces, std::vector<int>(joined.size(), -1)), full);
            ASSERT_EQ(full.size(), rings.size());
        }
    }
    // Every end joined: no search at all, the same rings.
    std::vector<segment_t<2>> square = ring_edges(polytest::rectangle(Vec2(0.0, 0.0), Vec2(1.0, 1.0)));
    std::vector<int> all{7, 2, 1, 4, 3, 6, 5, 0};
    EXPECT_EQ(lines_to_polygons(square, all), lines_to_polygons<2>(square));
    EXPECT_TRUE(lines_to_polygons(std::vector<segment_t<2>>{}, std::vector<int>{}).empty());
    // Open ends still fail as they do without joints.
    const segment_t<2> lone{Vec2(0.0, 0.0), Vec2(1.0, 0.0)};
    EXPECT_EQ(message_of([&] { lines_to_polygons({lone}, {-1, -1}); }), pairing_message);
}

TEST(PolygonChain, OpenPolylines)
{
    const polygon_set_t lone = lines_to_open_polygons<2>({segment_t<2>{Vec2(0.0, 0.0), Vec2(1.0, 0.0)}}, 1e-6);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0], (polygon_t{Vec2(1.0, 0.0), Vec2(0.0, 0.0)}));

    // Two chains given out of order and direction: each comes out from one
    // open end to the other.
    const std::vector<segment_t<2>> chains{
        segment_t<2>{Vec2(2.0, 0.0), Vec2(1.0, 0.0)}, segment_t<2>{Vec2(5.0, 5.0), Vec2(6.0, 5.0)},
        segment_t<2>{Vec2(0.0, 0.0), Vec2(1.0, 0.0)}, segment_t<2>{Vec2(2.0, 0.0), Vec2(3.0, 1.0)}};
    const polygon_set_t lines = lines_to_open_polygons<2>(chains, 1e-6);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (polygon_t{Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(2.0, 0.0), Vec2(3.0, 1.0)}));
    EXPECT_EQ(lines[1], (polygon_t{Vec2(6.0, 5.0), Vec2(5.0, 5.0)}));

    // A closed triangle ends with the far end of its last segment, which is
    // its first point again.
    const polygon_set_t closed =
        lines_to_open_polygons<2>(ring_edges({Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(0.0, 1.0)}), 1e-6);
    ASSERT_EQ(closed.size(), 1u);
    ASSERT_EQ(closed[0].size(), 4u);
    EXPECT_EQ(closed[0].front(), closed[0].back());

    // Tolerance 0 pairs coincident ends only.
    std::vector<segment_t<2>> gap = ring_edges({Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(0.0, 1.0)});
    gap[1].p0 += Vec2(1e-9, 0.0);
    EXPECT_EQ(lines_to_open_polygons<2>(gap, 0).size(), 1u);
    EXPECT_EQ(lines_to_open_polygons<2>(gap, 0)[0].size(), 4u);
    EXPECT_NE(lines_to_open_polygons<2>(gap, 0)[0].front(), lines_to_open_polygons<2>(gap, 0)[0].back());
    EXPECT_TRUE(lines_to_open_polygons<3>({}, 1e-6).empty());
    EXPECT_EQ(lines_to_open_polygons<3>({segment_t<3>{Vec3(), Vec3(1.0, 2.0, 3.0)}}, 1e-6)[0].size(), 2u);
}

TEST(PolygonChain, DirectedChainingFollowsSegments)
{
    const polygon_t square = polytest::rectangle(Vec2(0.0, 0.0), Vec2(2.0, 2.0));
    std::vector<segment_t<2>> edges = ring_edges(square);
    std::swap(edges[0], edges[2]);
    const polygon_set_t rings = lines_to_polygons_parity(edges, 1e-10);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0], (polygon_t{square[2], square[3], square[0], square[1]}));
    EXPECT_TRUE(lines_to_polygons_parity({}, 1e-10).empty());
}

TEST(PolygonChain, DirectedChainingFailureWritesDiagnostics)
{
    testing::internal::CaptureStderr();
    // Two parallel segments: the last one, taken first, finds no start near
    // its end.
    const std::string message = message_of([] {
        lines_to_polygons_parity(
            {segment_t<2>{Vec2(0.0, 0.0), Vec2(1.0, 0.0)}, segment_t<2>{Vec2(0.0, 2.0), Vec2(1.0, 2.0)}}, 1e-10);
    });
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, parity_message);
    EXPECT_EQ(diagnostics,
              "failed to find match for segment [[0,2],[1,2]]\n"
              "problem in lines_to_polygons_parity, segments: [[[0,0],[1,0]], [[0,2],[1,2]]]\n"
              "eps 2e-10 max_dim 0.57735\n");

    // A zero tolerance gives no radius: it always fails, even on a square.
    testing::internal::CaptureStderr();
    EXPECT_EQ(message_of([] { lines_to_polygons_parity(ring_edges(polytest::rectangle(Vec2(), Vec2(1.0, 1.0))), 0); }),
              parity_message);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("eps 0 max_dim"), std::string::npos);
}

}  // namespace
