// Offsets (plain, robust, clamped, open), simplification and the erosion of
// rings by their offsets.

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "PolygonTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/error.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/simplify.h"
#include "quill/Debug.h"

namespace {

using namespace quillfab;
using polytest::rectangle;
using Vec2 = quill::Vector<double, 2>;

const polygon_t unit_square = rectangle(Vec2(0.0, 0.0), Vec2(1.0, 1.0));

/// The ring (0,0), (6,0), (6,2), (3.05,3), (2.95,3), (0,2): a house whose
/// short roof ridge vanishes when it is offset inward by 0.5.
const polygon_t house{Vec2(0.0, 0.0), Vec2(6.0, 0.0), Vec2(6.0, 2.0), Vec2(3.05, 3.0), Vec2(2.95, 3.0), Vec2(0.0, 2.0)};

void expect_ring_near(const polygon_t& got, const polygon_t& expected, double tol)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i][0], expected[i][0], tol) << "point " << i;
        EXPECT_NEAR(got[i][1], expected[i][1], tol) << "point " << i;
    }
}

std::string failure_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const quill::debug::assertion_error& e) {
        return e.function() + ": " + e.condition();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

TEST(PolygonOffset, PlainAndRobustSquares)
{
    struct Case
    {
        const char* name;
        double d;
        bool robust;
        polygon_t expected;
    } cases[] = {
        {"plain outward", 0.1, false, rectangle(Vec2(-0.1, -0.1), Vec2(1.1, 1.1))},
        {"plain inverted", -0.6, false, {Vec2(0.6, 0.6), Vec2(0.4, 0.6), Vec2(0.4, 0.4), Vec2(0.6, 0.4)}},
        {"robust inverted", -0.6, true, {Vec2(0.6, 0.4), Vec2(0.6, 0.6), Vec2(0.4, 0.6), Vec2(0.4, 0.4)}},
        {"robust outward", 0.25, true, {Vec2(-0.25, 1.25), Vec2(-0.25, -0.25), Vec2(1.25, -0.25), Vec2(1.25, 1.25)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_ring_near(polygon_offset(unit_square, c.d, c.robust), c.expected, 1e-12);
    }
    EXPECT_TRUE(polygon_offset(polygon_t(), 1, false).empty());
}

TEST(PolygonOffset, RobustDropsCollapsedEdges)
{
    const polygon_t robust = polygon_offset(house, -0.5, true);
    ASSERT_EQ(robust.size(), 5u);
    EXPECT_NEAR(robust.front()[0], 0.5, 1e-9);
    EXPECT_NEAR(robust.front()[1], 1.6415, 1e-4);
    EXPECT_NEAR(robust.back()[0], 3.0, 1e-9);
    EXPECT_NEAR(robust.back()[1], 2.489, 1e-3);

    // The plain offset keeps six points, the two roof points crossed over.
    const polygon_t plain = polygon_offset(house, -0.5, false);
    ASSERT_EQ(plain.size(), 6u);
    EXPECT_LT(plain[3][0], plain[4][0]);

    // A vertex in the middle of a side: the side's second line is parallel to
    // the first and goes.
    const polygon_t five{Vec2(0.0, 0.0), Vec2(0.5, 0.0), Vec2(1.0, 0.0), Vec2(1.0, 1.0), Vec2(0.0, 1.0)};
    EXPECT_EQ(polygon_offset(five, 0.1, true).size(), 4u);

    // Offset inward past its middle, a thin rectangle turns inside out: its
    // opposite sides are never tested for collapse, so all four lines stay.
    const polygon_t thin = rectangle(Vec2(0.0, 0.0), Vec2(10.0, 1.0));
    const polygon_t inverted = polygon_offset(thin, -0.6, true);
    ASSERT_EQ(inverted.size(), 4u);
    EXPECT_LT(signed_poly_area(inverted), 0);
    EXPECT_EQ(failure_of([] { polygon_offset(polygon_t{Vec2(), Vec2(1.0, 0.0)}, 0.1, true); }),
              "quillfab::polygon_offset: n >= 3");
}

/// The rings of a file under the test data folder: the ring count, then per
/// ring its point count and x y pairs.
polygon_set_t read_rings(const std::string& name)
{
    std::ifstream in(std::string(FENNIC_FAB_TEST_DATA_DIR) + "/" + name);
    size_t rings = 0;
    in >> rings;
    polygon_set_t set(rings);
    for (polygon_t& ring : set) {
        size_t n = 0;
        in >> n;
        ring.resize(n);
        for (Vec2& p : ring) in >> p[0] >> p[1];
    }
    EXPECT_TRUE(in) << name;
    return set;
}

/// The area of Clipper's miter offset of the rings by d, with a miter limit
/// high enough that no corner is squared off.
double clipper_miter_offset_area(const polygon_set_t& rings, double d)
{
    const double scale = 1e9;
    ClipperLib::ClipperOffset offset(1e6);
    for (const polygon_t& ring : rings) {
        ClipperLib::Path path;
        for (const Vec2& p : ring)
            path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p[0] * scale)),
                                                ClipperLib::cInt(std::llround(p[1] * scale))));
        offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    }
    ClipperLib::Paths result;
    offset.Execute(result, d * scale);
    double area = 0;
    for (const ClipperLib::Path& path : result) area += ClipperLib::Area(path);
    return std::fabs(area) / (scale * scale);
}

TEST(PolygonOffset, RobustInwardOffsetsOfStarsKeepTheirDistance)
{
    // Inward, edges at a star's spikes and notches collapse and reverse, and
    // each dropped line lets its neighbours meet, whose edge may collapse
    // only then. United, no corner of the offset may lie nearer the outline
    // than the offset distance, and the region is the miter offset's.
    struct Case
    {
        std::string name;
        polygon_set_t rings;
    };
    std::vector<Case> cases{
        {"star_offset_inward_103.txt", read_rings("star_offset_inward_103.txt")},
        {"star_offset_inward_109.txt", read_rings("star_offset_inward_109.txt")},
        // Two sharp corners with a nearly straight side between them, whose
        // two edges reverse on the offset: dropping them brought the far
        // corner of the united offset nearer the outline.
        {"a bent triangle", {{Vec2(6.0, 0.0), Vec2(-5.5, 8.2), Vec2(-2.3, -1.1), Vec2(0.7, -9.8)}}},
        // A bend of 1e-4 radians: its two lines meet accurately, and merging
        // them would tilt the bottom edge at the far corner.
        {"a slightly bent side", {{Vec2(0.0, 0.0), Vec2(5.0, 0.0), Vec2(10.0, 5e-4), Vec2(10.0, 10.0), Vec2(0.0, 10.0)}}},
    };
    for (unsigned seed = 0; seed < 200; ++seed) {
        polytest::RingSource source(seed);
        cases.push_back({"star of seed " + std::to_string(seed), {source.star(60, Vec2(0.0, 0.0), 10)}});
    }
    // A hole runs clockwise and grows.
    for (unsigned seed = 0; seed < 20; ++seed) {
        polytest::RingSource source(1000 + seed);
        const polygon_t outline = source.star(60, Vec2(0.0, 0.0), 10);
        cases.push_back({"star with a star hole, seed " + std::to_string(1000 + seed),
                         {outline, polytest::reversed(source.star(30, Vec2(0.0, 0.0), 2))}});
    }
    const double d = -0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const polygon_set_t united = polygon_union(polygon_offset(c.rings, d, true));
        ASSERT_FALSE(united.empty());
        double nearest = std::numeric_limits<double>::max();
        for (const polygon_t& ring : united)
            for (const Vec2& p : ring) {
                nearest = std::min(nearest, polygon_distance(c.rings, p));
                EXPECT_TRUE(polygon_inside(c.rings, p)) << p;
            }
        // The union moves every coordinate by up to 1e-9 of the set's size.
        const quillfab::box_t<2> box = quillfab::bounding_box<2>(c.rings);
        const double jitter = 1e-9 * std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
        EXPECT_GE(nearest, -d - 1e-9 - 2 * jitter);
        const double expected = clipper_miter_offset_area(c.rings, d);
        EXPECT_NEAR(poly_area(united), expected, 1e-6 * expected);
    }
}

TEST(PolygonOffset, SpikeIsADegeneracyNotACrash)
{
    // The edge to (2,1) runs straight back: its line and the next one face
    // opposite ways and never meet.
    const polygon_t spike{Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(1.0, 1.0), Vec2(1.0, 2.0), Vec2(1.0, 1.0),
                          Vec2(0.0, 1.0)};
    const polygon_t spike2{Vec2(0.0, 0.0), Vec2(2.0, 0.0), Vec2(2.0, 1.0), Vec2(4.0, 1.0), Vec2(2.0, 1.0),
                           Vec2(0.0, 1.0)};
    for (const polygon_t& ring : {spike, spike2}) {
        try {
            polygon_offset(ring, -0.1, true);
            ADD_FAILURE() << "no error";
        } catch (const degeneracy_error& e) {
            EXPECT_NE(std::string(e.what()).find("180 degree spike"), std::string::npos) << e.what();
        }
    }
    // The plain offset takes the reversal as a zero offset.
    EXPECT_EQ(polygon_offset(spike2, -0.1, false)[3], Vec2(4.0, 1.0));
}

TEST(PolygonOffset, SetsDropEmptyResults)
{
    const polygon_set_t set{unit_square, rectangle(Vec2(5.0, 5.0), Vec2(5.1, 5.1))};
    const polygon_set_t shrunk = polygon_offset(set, -0.2, true);
    ASSERT_EQ(shrunk.size(), 2u);
    EXPECT_NEAR(signed_poly_area(shrunk[0]), 0.36, 1e-12);
    EXPECT_EQ(polygon_offset(polygon_set_t{polygon_t(), unit_square}, 0.1, false).size(), 1u);
    EXPECT_EQ(clamped_polygon_offset(polygon_set_t{polygon_t(), unit_square}, 0.1, 2).size(), 1u);
}

TEST(PolygonOffset, ClampedCorners)
{
    // A spike with a 10 degree tip at (10, 0): its miter would move the tip by
    // |d| / sin 5 degrees; limit 2 holds it to exactly 2 |d|.
    const double half = 5 * M_PI / 180;
    const polygon_t spike{Vec2(0.0, -10 * std::tan(half)), Vec2(10.0, 0.0), Vec2(0.0, 10 * std::tan(half))};
    const double d = 0.1;
    const polygon_t clamped = clamped_polygon_offset(spike, d, 2);
    EXPECT_NEAR((clamped[1] - spike[1]).length(), 2 * d, 1e-12);
    EXPECT_GT(clamped[1][0], spike[1][0]);
    EXPECT_NEAR((polygon_offset(spike, d, false)[1] - spike[1]).length(), d / std::sin(half), 1e-9);

    // Limit 1 is raised to sqrt 2: right angles keep their full miter.
    const polygon_t square = clamped_polygon_offset(unit_square, -d, 1);
    EXPECT_NEAR((square[0] - unit_square[0]).length(), std::sqrt(2.0) * d, 1e-12);
    expect_ring_near(square, rectangle(Vec2(d, d), Vec2(1 - d, 1 - d)), 1e-12);
    EXPECT_TRUE(clamped_polygon_offset(polygon_t(), 1, 2).empty());
}

TEST(PolygonOffset, OpenPolylines)
{
    expect_ring_near(open_polygon_offset({Vec2(0.0, 0.0), Vec2(1.0, 0.0)}, 1), {Vec2(0.0, -1.0), Vec2(1.0, -1.0)}, 0);
    expect_ring_near(open_polygon_offset({Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(1.0, 1.0)}, -0.5),
                     {Vec2(0.0, 0.5), Vec2(0.5, 0.5), Vec2(0.5, 1.0)}, 1e-12);
    EXPECT_EQ(failure_of([] { open_polygon_offset({Vec2()}, 1); }), "quillfab::open_polygon_offset: n >= 2");
}

TEST(PolygonSimplify, Rings)
{
    struct Case
    {
        const char* name;
        polygon_t ring;
        polygon_t expected;
    } cases[] = {
        {"a vertex on a straight edge", {Vec2(0.0, 0.0), Vec2(0.5, 0.0), Vec2(1.0, 0.0), Vec2(1.0, 1.0), Vec2(0.0, 1.0)},
         unit_square},
        {"a vertex near its predecessor",
         {Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(1.0, 1.0), Vec2(0.995, 1.003), Vec2(0.0, 1.0)},
         {Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(1.0, 1.0), Vec2(0.0, 1.0)}},
        {"a turn just above the tolerance", {Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(2.0, 0.03), Vec2(2.0, 2.0)},
         {Vec2(0.0, 0.0), Vec2(1.0, 0.0), Vec2(2.0, 0.03), Vec2(2.0, 2.0)}},
        {"one point", {Vec2(3.0, 3.0)}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(polygon_simplify(c.ring, 0.01), c.expected);
    }
}

TEST(PolygonSimplify, SetsDropTinyRingsByMovingTheLast)
{
    const polygon_t big = rectangle(Vec2(0.0, 0.0), Vec2(10.0, 10.0));
    const polygon_t speck = rectangle(Vec2(1.0, 1.0), Vec2(1.005, 1.005));
    const polygon_t island = rectangle(Vec2(20.0, 0.0), Vec2(22.0, 2.0));
    const polygon_set_t result = polygon_simplify(polygon_set_t{big, speck, island, polygon_t()}, 0.01);
    // The empty ring (area 0) goes first, then the speck, whose slot the
    // island (by then the last ring) takes.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], big);
    EXPECT_EQ(result[1], island);
}

}  // namespace
