// Convex pieces of flat-part rings for the physics nesting.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PolygonTestUtil.h"
#include "fab/cutting/convex_decomp.h"
#include "fab/polygon/boolean.h"
#include "quill/Debug.h"

namespace {

using polytest::rectangle;
using polytest::Vec2;
using quillfab::polygon_set_t;
using quillfab::polygon_t;

// The same ring in the same direction, listed from another vertex; the index wraps at the end.
// Used to show that a result does not depend on where the ring starts.
polygon_t rotated_start(const polygon_t& ring, size_t start)
{
    polygon_t result;
    for (size_t i = 0; i < ring.size(); ++i) result.push_back(ring[(start + i) % ring.size()]);
    return result;
}

// Counter-clockwise from (r, 0), without repeating the first vertex at the end.
polygon_t regular(int n, double r)
{
    polygon_t ring;
    for (int i = 0; i < n; ++i) ring.emplace_back(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n));
    return ring;
}

std::vector<size_t> sizes(const polygon_set_t& pieces)
{
    std::vector<size_t> result;
    for (const polygon_t& piece : pieces) result.push_back(piece.size());
    return result;
}

/// Every piece convex, counter-clockwise and of 3 to 8 vertices, and
/// together covering the ring up to a thousandth of its area.
::testing::AssertionResult good_pieces(const polygon_t& ring, const polygon_set_t& pieces)
{
    if (pieces.empty()) return ::testing::AssertionFailure() << "no pieces";
    for (size_t i = 0; i < pieces.size(); ++i) {
        const polygon_t& piece = pieces[i];
        // Eight is the limit that the direct calls to split_convex_polygon below pass in as well.
        if (piece.size() < 3 || piece.size() > 8)
            return ::testing::AssertionFailure() << "piece " << i << " has " << piece.size() << " vertices";
        if (!quillfab::is_convex(piece)) return ::testing::AssertionFailure() << "piece " << i << " is not convex";
        // Written as a negated comparison so that an area that is not a number fails too.
        if (!(quillfab::signed_poly_area(piece) > 0))
            return ::testing::AssertionFailure() << "piece " << i << " is not counter-clockwise";
    }
    // Measures only the part of the ring left bare. Pieces may reach beyond the ring, as they must
    // once a shallow notch has been filled.
    const double uncovered = quillfab::poly_area(quillfab::polygon_difference({ring}, pieces));
    if (uncovered > 1e-3 * quillfab::poly_area(ring))
        return ::testing::AssertionFailure() << "uncovered area " << uncovered;
    return ::testing::AssertionSuccess();
}

TEST(ConvexDecomp, ShapesGiveTheirPieces)
{
    const polygon_t l_shape{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
    const polygon_t u_shape{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}};
    struct Case
    {
        std::string label;
        polygon_t ring;
        std::vector<size_t> piece_sizes;
    };
    std::vector<Case> cases;
    // Each vertex takes its turn as the first. The L has one inward corner and splits into two
    // quadrilaterals; the U has two and splits into three, whatever the start.
    for (size_t start = 0; start < l_shape.size(); ++start)
        cases.push_back({"L from vertex " + std::to_string(start), rotated_start(l_shape, start), {4, 4}});
    for (size_t start = 0; start < u_shape.size(); ++start)
        cases.push_back({"U from vertex " + std::to_string(start), rotated_start(u_shape, start), {4, 4, 4}});
    // The notch is 0.2 deep and is filled before the split, so the ring comes out as one square
    // and not as three pieces.
    cases.push_back({"square with a shallow notch",
                     {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 9.8}, {4, 9.8}, {4, 10}, {0, 10}},
                     {4}});
    cases.push_back({"triangle", {{0, 0}, {3, 0}, {0, 2}}, {3}});
    cases.push_back({"regular 20-gon", regular(20, 5), {8, 8, 8}});
    cases.push_back({"regular 9-gon", regular(9, 5), {5, 6}});
    cases.push_back({"regular 8-gon", regular(8, 5), {8}});

    for (const Case& c : cases) {
        // A new set for each case, because the call appends and the sizes are compared for the
        // whole set, order included.
        polygon_set_t pieces;
        quillfab::append_convex_parts_for_polygon(c.ring, pieces);
        EXPECT_EQ(c.piece_sizes, sizes(pieces)) << c.label;
        EXPECT_TRUE(good_pieces(c.ring, pieces)) << c.label;
    }
}

TEST(ConvexDecomp, ClockwiseRingAddsNothingAndEarlierPiecesStay)
{
    // A piece of area 1, unlike the square of area 4 added later, so the areas at the end tell
    // which piece is at which index.
    polygon_set_t pieces{rectangle(Vec2(20, 20), Vec2(21, 21))};
    // A clockwise ring is passed over without an error; callers must hand in counter-clockwise
    // rings to get pieces.
    quillfab::append_convex_parts_for_polygon(polytest::reversed(rectangle(Vec2(0, 0), Vec2(2, 2))), pieces);
    ASSERT_EQ(1u, pieces.size());

    quillfab::append_convex_parts_for_polygon(rectangle(Vec2(0, 0), Vec2(2, 2)), pieces);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_NEAR(1.0, quillfab::signed_poly_area(pieces[0]), 1e-9);
    EXPECT_NEAR(4.0, quillfab::signed_poly_area(pieces[1]), 1e-3);
}

TEST(ConvexDecomp, SimplificationFillsShallowNotchesAndCutsShortBevels)
{
    struct Case
    {
        std::string label;
        polygon_t ring;
        size_t vertices_left;
    };
    // The flat roof edge is 1 long between sides of slope 0.1; extended, these meet at (5, 10.5),
    // so two vertices become one and 1 * 0.05 / 2 = 0.025 of area is added. The cut at the
    // square's corner is shorter still but turns 45 degrees at each end, and stays.
    const Case cases[] = {
        {"notch 0.2 deep is filled", {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 9.8}, {4, 9.8}, {4, 10}, {0, 10}}, 4},
        {"notch 5 deep stays", {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}}, 8},
        {"straight vertices go", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, 4},
        {"45 degree corner cut stays", {{0, 0}, {10, 0}, {10, 9.9}, {9.9, 10}, {0, 10}}, 5},
        {"flat roof edge goes for its corner", {{0, 0}, {10, 0}, {10, 10}, {5.5, 10.45}, {4.5, 10.45}, {0, 10}}, 5},
        {"regular 20-gon keeps its corners", regular(20, 5), 20},
        {"triangle", {{0, 0}, {3, 0}, {0, 2}}, 3},
    };
    for (const Case& c : cases) {
        // Simplification changes the ring in place, so it works on a copy and the original remains
        // for the area comparison.
        polygon_t ring = c.ring;
        quillfab::simplify_for_convex_decomp(ring);
        EXPECT_EQ(c.vertices_left, ring.size()) << c.label;
        // Simplification only ever adds area.
        EXPECT_LT(quillfab::poly_area(quillfab::polygon_difference({c.ring}, {ring})), 1e-6) << c.label;
    }
}

TEST(ConvexDecomp, FanSplitSizes)
{
    struct Case
    {
        int n;
        std::vector<size_t> piece_sizes;
    };
    // A convex ring of n vertices holds n - 2 triangles, and a piece of 8 holds 6. For 20 that is
    // 18 = 6 + 6 + 6; for 15 it is 13, too many for two pieces, so three share it as 4 + 4 + 5 and
    // have 6, 6 and 7 vertices.
    const Case cases[] = {{3, {3}}, {8, {8}}, {9, {5, 6}}, {14, {8, 8}}, {15, {6, 6, 7}}, {20, {8, 8, 8}}};
    for (const Case& c : cases) {
        const polygon_t ring = regular(c.n, 1);
        const polygon_set_t pieces = quillfab::split_convex_polygon(ring, 8);
        EXPECT_EQ(c.piece_sizes, sizes(pieces)) << c.n;
        EXPECT_TRUE(good_pieces(ring, pieces)) << c.n;
        // Neighbouring pieces share the edge from the first vertex.
        for (size_t i = 1; i < pieces.size(); ++i) {
            // Each piece starts at the ring's first vertex, and its second vertex is the last one
            // of the piece before, so no gap is left between them.
            EXPECT_EQ(ring[0], pieces[i][0]) << c.n;
            EXPECT_EQ(pieces[i - 1].back(), pieces[i][1]) << c.n;
        }
    }
    // The 9-gon's pieces share the edge from p(0) to p(4).
    const polygon_t nine = regular(9, 1);
    // The first piece is p(0) to p(4), 5 vertices; the second is p(0) followed by p(4) to p(8), 6
    // vertices.
    const polygon_set_t pieces = quillfab::split_convex_polygon(nine, 8);
    EXPECT_EQ(nine[4], pieces[0].back());
    EXPECT_EQ(nine[4], pieces[1][1]);
}

TEST(ConvexDecomp, BrokenPreconditionsAreReported)
{
    const polygon_t square = rectangle(Vec2(0, 0), Vec2(1, 1));
    struct Case
    {
        std::string label;
        // Wrapped in a function so that the call runs inside the try block and not while the table
        // is being built.
        std::function<void()> call;
        std::string function;
        std::string condition;
    };
    // The square has vertices 0 to 3, so 4 is the first index past the end. The conditions are
    // compared as source text and change along with the checks they quote.
    const Case cases[] = {
        {"index past the ring", [&] { quillfab::segment_inside_polygon(square, 0, 4); },
         "quillfab::segment_inside_polygon", "0 <= min(k0,k1) && max(k0,k1) < n"},
        {"negative index", [&] { quillfab::segment_inside_polygon(square, -1, 2); },
         "quillfab::segment_inside_polygon", "0 <= min(k0,k1) && max(k0,k1) < n"},
        {"limit below 3", [&] { quillfab::split_convex_polygon(square, 2); }, "quillfab::split_convex_polygon",
         "limit >= 3"},
        {"two points", [&] { quillfab::split_convex_polygon({{0, 0}, {1, 0}}, 8); }, "quillfab::split_convex_polygon",
         "n > 2"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.label << ": nothing reported";
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(c.function, e.function()) << c.label;
            EXPECT_EQ(c.condition, e.condition()) << c.label;
        }
    }
}

TEST(ConvexDecomp, SegmentInsideRing)
{
    // A U: 0 (0,0), 1 (10,0), 2 (10,10), 3 (6,10), 4 (6,5), 5 (4,5), 6 (4,10), 7 (0,10).
    const polygon_t u_shape{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}};
    struct Case
    {
        int k0, k1;
        bool inside;
    };
    // The segment 1-5 runs from (10, 0) to (4, 5) and passes x = 6 at y = 3.33, below the notch
    // floor at 5, so it stays inside. 3-6 touches the ring only at its ends, with the middle (5,
    // 10) in the open notch. 0-4 and 4-0 are the same segment in both directions and must agree.
    const Case cases[] = {
        {0, 1, true},   // an edge
        {7, 0, true},   // the closing edge
        {1, 5, true},   // to the far notch corner
        {0, 4, true},   // to the notch corner
        {3, 6, false},  // across the notch, outside
        {2, 7, false},  // crosses the notch's sides
        {4, 0, true},   // from a reflex corner into the ring
        {4, 6, false},  // from a reflex corner out through the notch
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, quillfab::segment_inside_polygon(u_shape, c.k0, c.k1)) << c.k0 << "-" << c.k1;
}

TEST(ConvexDecomp, RandomStarAndOrthogonalRingsDecomposeCleanly)
{
    // The fixed seed gives the same rings on each run, so a round number in a failure is enough to
    // find its ring. The rings are drawn in sequence; an extra draw changes all the later ones.
    polytest::RingSource source(74102);
    for (int round = 0; round < 60; ++round) {
        // Odd rounds take a star of 5 to 40, even rounds an orthogonal ring of 2 to 12.
        const polygon_t ring = round % 2 ? source.star(source.integer(5, 40), Vec2(5, 5), 5)
                                         : source.orthogonal(source.integer(2, 12), Vec2(0, 0), 8);
        polygon_set_t pieces;
        // An assertion inside the decomposition is recorded as a failure of that round only, and
        // the remaining rounds still run.
        try {
            quillfab::append_convex_parts_for_polygon(ring, pieces);
        } catch (const quill::debug::assertion_error& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what();
            continue;
        }
        EXPECT_TRUE(good_pieces(ring, pieces)) << "round " << round;
    }
}

}  // namespace
