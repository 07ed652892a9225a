// Boolean edits of flat parts and the thinness check.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>


#include "PolygonTestUtil.h"
#include "fab/cutting/part.h"
#include "fab/cutting/part_errors.h"
#include "quill/Debug.h"

namespace {

using polytest::rectangle;
using polytest::Vec2;
using quillfab::part_t;
using Vec3 = quill::Vector<double, 3>;

// Green is the colour that subtract_polygons demands of holes. Magenta marks the board's outer
// ring, and blue serves as a colour that is wrong for a hole.
const Vec3 magenta(1.0, 0.0, 1.0), green(0.0, 1.0, 0.0), blue(0.0, 0.0, 1.0);

/// A 10 x 4 board in magenta with gap 0.3, as a joinery style makes it.
part_t board()
{
    part_t part(1.0, 0.0);
    part.install_polygon(rectangle(Vec2(0, 0), Vec2(10, 4)), magenta, 0.3);
    return part;
}

// The points run counter-clockwise and the first is not repeated at the end. They lie on the
// circle, so the ring's area is a little below the circle's: about 3.12 for radius 1 and 32
// points.
part_t::ring_t disc(const Vec2& centre, double r, int n = 32)
{
    part_t::ring_t ring;
    for (int i = 0; i < n; ++i)
        ring.push_back(centre + Vec2(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)));
    return ring;
}

// The cast gives null for other kinds of error, so this counts split errors alone. Comparing it
// with errors.size() shows whether anything else was reported.
int split_errors(const part_t& part)
{
    int n = 0;
    for (const auto& e : part.errors) n += boost::dynamic_pointer_cast<quillfab::split_part_error_t>(e) ? 1 : 0;
    return n;
}

// Runs f and returns the failed assertion as "function: condition". When nothing fails it returns
// a text that matches no expected failure, so a missing check shows up as a mismatch.
std::string assertion_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const quill::debug::assertion_error& e) {
        return e.function() + ": " + e.condition();
    }
    return "no failure";
}

TEST(PartEditing, SubtractCuttingTheBoardInTwo)
{
    struct Case
    {
        const char* name;
        // Pieces smaller than this are dropped before the split is judged: at 17 the 16 piece
        // goes, and the one piece left counts as no split.
        double min_area;
        std::vector<double> areas;  // of the rings left, in order
        int split_errors;
    };
    // The cut leaves a 4 x 4 piece on the left and a 5 x 4 piece on the right.
    const Case cases[] = {
        {"both pieces kept", 0, {20, 16}, 1},
        {"a negative minimum keeps every piece", -1, {20, 16}, 1},
        {"minimum between the pieces", 17, {20}, 0},
        {"minimum above both", 21, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part_t part = board();
        // The cutter reaches 1 beyond the board at top and bottom, so it severs the board without
        // sharing an edge with it.
        part.subtract_polygons({rectangle(Vec2(4, -1), Vec2(5, 5))}, c.min_area);
        // Rings, colours and gaps are parallel lists. Their sizes are asserted first because the
        // loop below indexes all three.
        ASSERT_EQ(part.polygons.size(), c.areas.size());
        ASSERT_EQ(part.colors.size(), c.areas.size());
        ASSERT_EQ(part.gaps.size(), c.areas.size());
        for (size_t k = 0; k < c.areas.size(); ++k) {
            EXPECT_NEAR(quillfab::signed_poly_area(part.polygons[k]), c.areas[k], 1e-6) << k;
            EXPECT_EQ(part.colors[k], magenta) << k;
            EXPECT_EQ(part.gaps[k], 0.3) << k;
        }
        EXPECT_EQ(split_errors(part), c.split_errors);
        // No other kind of error may appear. This also guards the access to errors[0] below.
        EXPECT_EQ(part.errors.size(), static_cast<size_t>(c.split_errors));
        if (c.split_errors) {
            EXPECT_EQ(part.errors[0]->str(), "joinery split part into multiple components");
        }
    }
}

TEST(PartEditing, SubtractRefreshesTheBox)
{
    // Cutting the right end off the board must shrink its box: a stale box
    // would place and plot the part as if the end were still there.
    part_t part = board();
    part.subtract_polygons({rectangle(Vec2(6, -1), Vec2(11, 5))}, 0);
    ASSERT_EQ(part.polygons.size(), 1u);
    EXPECT_NEAR(part.box.max[0], 6, 1e-6);
    EXPECT_NEAR(part.box.min[0], 0, 1e-6);
    EXPECT_NEAR(part.box.max[1], 4, 1e-6);
    EXPECT_TRUE(part.errors.empty());
}

TEST(PartEditing, SubtractADiscMakesAGreenHole)
{
    part_t part = board();
    // The disc lies wholly inside the board, so it becomes a second, clockwise ring. Its signed
    // area is about -3.12, below the minimum of 1e-4, yet the hole must stay: the minimum is not
    // meant to drop holes.
    part.subtract_polygons({disc(Vec2(5, 2), 1)}, 1e-4);
    ASSERT_EQ(part.polygons.size(), 2u);
    // A ring's area ignores the holes in it, so the outer ring still measures the full 10 x 4.
    EXPECT_NEAR(quillfab::signed_poly_area(part.polygons[0]), 40, 1e-6);
    EXPECT_EQ(part.colors[0], magenta);
    EXPECT_EQ(part.gaps[0], 0.3);
    EXPECT_LT(quillfab::signed_poly_area(part.polygons[1]), 0);
    EXPECT_EQ(part.colors[1], green);
    EXPECT_EQ(part.gaps[1], 0);
    EXPECT_TRUE(part.errors.empty());

    // A second cut into the holed part keeps the hole and the conventions.
    part.subtract_polygons({rectangle(Vec2(8, 3), Vec2(11, 5))}, 0);
    ASSERT_EQ(part.polygons.size(), 2u);
    EXPECT_NEAR(quillfab::signed_poly_area(part.polygons[0]), 38, 1e-6);
    EXPECT_EQ(part.colors[1], green);
}

TEST(PartEditing, SubtractingEverythingLeavesAnEmptyPart)
{
    part_t part = board();
    // Copied before the cut, because with no ring left to measure the part is expected to keep its
    // former box.
    const quillfab::box_t<2> box = part.box;
    part.subtract_polygons({rectangle(Vec2(-1, -1), Vec2(11, 5))}, 0);
    EXPECT_TRUE(part.polygons.empty());
    EXPECT_TRUE(part.colors.empty());
    EXPECT_TRUE(part.gaps.empty());
    EXPECT_TRUE(part.errors.empty());
    EXPECT_EQ(part.box.min, box.min);
    EXPECT_EQ(part.box.max, box.max);
}

TEST(PartEditing, UnionWithTabsAndDisjointSquares)
{
    part_t part = board();
    // The tab measures 2 x 3 = 6 and overlaps the board by 2 x 1 = 2, so the joined ring has 40 +
    // 6 - 2 = 44.
    part.union_polygons({rectangle(Vec2(3, 3), Vec2(5, 6))});
    ASSERT_EQ(part.polygons.size(), 1u);
    EXPECT_NEAR(quillfab::signed_poly_area(part.polygons[0]), 44, 1e-6);
    EXPECT_NEAR(part.box.max[1], 6, 1e-6);
    EXPECT_TRUE(part.errors.empty());

    // This square touches nothing and stays a ring of its own. It takes over the colour and gap of
    // the board, and the part is now reported as split.
    part.union_polygons({rectangle(Vec2(20, 0), Vec2(21, 1))});
    ASSERT_EQ(part.polygons.size(), 2u);
    EXPECT_NEAR(quillfab::signed_poly_area(part.polygons[0]), 44, 1e-6) << "the larger ring first";
    EXPECT_EQ(part.colors, (std::vector<Vec3>{magenta, magenta}));
    EXPECT_EQ(part.gaps, (std::vector<double>{0.3, 0.3}));
    EXPECT_NEAR(part.box.max[0], 21, 1e-6);
    EXPECT_EQ(split_errors(part), 1);
}

TEST(PartEditing, BrokenConventionsAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(part_t&)> spoil;
        bool subtract;
        // The expected text holds the condition as it is spelled in the source, so rewording an
        // assertion there means changing it here too.
        const char* failure;
    };
    // Each spoiled ring breaks a single rule, so the failure can only come from the check under
    // test. The blue hole, for example, is clockwise and has gap 0, and the hole with a gap is
    // clockwise and green.
    const Case cases[] = {
        {"union of a part without rings", [](part_t& p) { p = part_t(0, 0); }, false,
         "quillfab::part_t::union_polygons: polygons.size()"},
        {"subtract from a part without rings", [](part_t& p) { p = part_t(0, 0); }, true,
         "quillfab::part_t::subtract_polygons: polygons.size()"},
        {"clockwise outer ring", [](part_t& p) { p.polygons[0] = polytest::reversed(p.polygons[0]); }, true,
         "quillfab::part_t::subtract_polygons: signed_poly_area(polygons[0]) > 0"},
        {"counter-clockwise second ring",
         [](part_t& p) { p.install_polygon(rectangle(Vec2(1, 1), Vec2(2, 2)), green, 0); }, true,
         "quillfab::part_t::subtract_polygons: signed_poly_area(polygons[k]) <= 0"},
        {"blue hole",
         [](part_t& p) { p.install_polygon(polytest::reversed(rectangle(Vec2(1, 1), Vec2(2, 2))), blue, 0); }, true,
         "quillfab::part_t::subtract_polygons: colors[k]==Vec3(0,1,0)"},
        {"hole with a gap",
         [](part_t& p) { p.install_polygon(polytest::reversed(rectangle(Vec2(1, 1), Vec2(2, 2))), green, 0.1); },
         true, "quillfab::part_t::subtract_polygons: gaps[k]==0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part_t part = board();
        // Runs on a fresh board, where install_polygon appends the added ring as polygons[1]
        // behind the valid outer ring.
        c.spoil(part);
        const part_t::ring_list_t cut{rectangle(Vec2(4, -1), Vec2(5, 5))};
        EXPECT_EQ(assertion_of([&] {
                      if (c.subtract)
                          part.subtract_polygons(cut, 0);
                      else
                          part.union_polygons(cut);
                  }),
                  c.failure);
    }
}

TEST(PartEditing, ThinnessFindsNarrowRegions)
{
    struct Case
    {
        const char* name;
        part_t::ring_list_t rings;
        double width;
        bool thin;
    };
    // The sides of the turned square as components: about 8.66 and 5, which give the corners
    // (8.66, 5), (3.66, 13.66) and (-5, 8.66).
    const double c30 = 10 * std::cos(M_PI / 6), s30 = 10 * std::sin(M_PI / 6);
    // The strip is exactly as wide as the limit and counts as thin. In the slotted board only the
    // 0.5 bridge under the hole is narrow; the other three sides of the frame are 2 wide.
    const Case cases[] = {
        {"10 x 10 square", {rectangle(Vec2(0, 0), Vec2(10, 10))}, 1, false},
        // Its right angles come out a hair sharper or blunter in floating
        // point; neither makes a corner thin.
        {"10 x 10 square turned by 30 degrees", {{Vec2(0, 0), Vec2(c30, s30), Vec2(c30 - s30, s30 + c30), Vec2(-s30, c30)}},
         1, false},
        // A sharp corner on its own is no thin region.
        {"triangle with a 14 degree tip", {{Vec2(0, 0), Vec2(20, 0), Vec2(0, 5)}}, 1, false},
        {"10 x 1 strip", {rectangle(Vec2(0, 0), Vec2(10, 1))}, 1, true},
        {"10 x 3 board", {rectangle(Vec2(0, 0), Vec2(10, 3))}, 1, false},
        {"board with a slot leaving a 0.5 bridge",
         {rectangle(Vec2(0, 0), Vec2(10, 10)), polytest::reversed(rectangle(Vec2(2, 0.5), Vec2(8, 8)))}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part_t part(0, 0);
        for (size_t k = 0; k < c.rings.size(); ++k) part.install_polygon(c.rings[k], k ? green : blue, 0);
        part.check_thinness(c.width);
        // One error carries all thin regions of a part, however many there are.
        ASSERT_EQ(part.errors.size(), c.thin ? 1u : 0u);
        if (!c.thin) continue;
        const auto thin = boost::dynamic_pointer_cast<quillfab::thin_part_error_t>(part.errors[0]);
        ASSERT_TRUE(thin);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(thin->str().rfind("part is thin near [[[", 0), 0u) << thin->str();
        ASSERT_FALSE(thin->regions.empty());
        for (const part_t::ring_t& region : thin->regions) {
            EXPECT_GT(quillfab::signed_poly_area(region), 0);
            // A region may share its edge with the part, where rounding can put a point just
            // outside; such a point passes if it is within 1e-6 of the outline.
            for (const Vec2& p : region) EXPECT_TRUE(quillfab::polygon_inside(part.polygons, p) ||
                                                     quillfab::polygon_distance(part.polygons, p) < 1e-6)
                << p;
        }
    }
}

TEST(PartEditing, ThinnessOnAStarFindsItsThinArmsOnly)
{
    // Eight arms from a disc of radius 4 out to radius 8, alternately 0.4
    // and 2 wide at their base: with width 0.5 the narrow arms are thin
    // along their whole length, the wide ones only at their tips.
    const double inner = 4, outer = 8;
    part_t::ring_t star;
    for (int k = 0; k < 8; ++k) {
        // Half the base width divided by the radius gives the half angle: 0.2 / 4 = 0.05 for even
        // arms and 1 / 4 = 0.25 for odd ones. Arms are about 0.785 apart, so their bases do not
        // overlap and the ring runs counter-clockwise.
        const double a = 2 * M_PI * k / 8, half = (k % 2 ? 1.0 : 0.2) / inner;
        for (const auto& p : {std::make_pair(inner, a - half), std::make_pair(outer, a), std::make_pair(inner, a + half)})
            star.push_back(Vec2(p.first * std::cos(p.second), p.first * std::sin(p.second)));
    }
    part_t part(0, 0);
    part.install_polygon(star, blue, 0);
    // A wide arm narrows from 2 at radius 4 to nothing at 8, so it falls below 0.5 at about radius
    // 7. The bound of 6 used below leaves some room.
    part.check_thinness(0.5);
    ASSERT_EQ(part.errors.size(), 1u);
    const auto thin = boost::dynamic_pointer_cast<quillfab::thin_part_error_t>(part.errors[0]);
    ASSERT_TRUE(thin);
    std::vector<bool> found(8, false);
    for (const part_t::ring_t& region : thin->regions) {
        const Vec2 c = quillfab::polygon_centroid(region);
        double a = std::atan2(c[1], c[0]);
        // atan2 returns angles from -pi to pi; this moves them to 0 to 2 pi, so that they can be
        // turned into arm numbers.
        if (a < 0) a += 2 * M_PI;
        // Rounds to the nearest arm. The remainder folds 8 back to 0: an angle of 6.2 gives 7.9,
        // rounds to 8 and belongs to arm 0.
        const int arm = int(std::lround(a / (2 * M_PI / 8))) % 8;
        // A wide arm is thin only near its tip, the narrow ones far down.
        if (arm % 2) EXPECT_GT(c.length(), outer - 2) << "region at " << c;
        found[size_t(arm)] = true;
    }
    // Only the narrow arms have to be found. Whether the tips of the wide ones are reported is
    // left open.
    for (int k = 0; k < 8; k += 2) EXPECT_TRUE(found[size_t(k)]) << "narrow arm " << k;
}

}  // namespace
