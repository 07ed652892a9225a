// Flat parts: grouping rings into parts, installing rings, rotation, the
// best rotation and the error texts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "PolygonTestUtil.h"
#include "fab/cutting/part.h"
#include "fab/cutting/part_errors.h"
#include "quill/Debug.h"

namespace {

using polytest::rectangle;
using polytest::reversed;
using polytest::Vec2;
using quillfab::part_t;
using Vec3 = quill::Vector<double, 3>;

// Outer rings come out of make_parts blue and holes green. Red is refused for a ring by
// install_polygon, while a label may carry it.
const Vec3 blue(0.0, 0.0, 1.0), green(0.0, 1.0, 0.0), red(1.0, 0.0, 0.0);

part_t::ring_t centred_square(double half) { return rectangle(Vec2(-half, -half), Vec2(half, half)); }

// Joins the function and condition of the failed quill assertion into one text, so a test can pin
// down which check fired. Only assertion_error is caught; another exception passes through and
// fails the test.
std::string assertion_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const quill::debug::assertion_error& e) {
        return e.function() + ": " + e.condition();
    }
    return "no failure";
}

/// One ring of a part as the tests expect it: its signed area, colour and gap.
struct RingExpect
{
    // Signed: positive for an outer ring, negative for a hole, so comparing it also checks which
    // way the ring runs.
    double area;
    Vec3 color;
    double gap;
};

TEST(FlatPart, MakePartsGroupsRingsByNesting)
{
    struct Case
    {
        const char* name;
        part_t::ring_list_t rings;
        std::vector<std::vector<RingExpect>> parts;
    };
    const double gap = 0.25;
    // Nesting depth decides the role. With half sides 3, 2 and 1 the areas are 36, 16 and 4: the
    // outermost ring is a part, the second its hole, and the third, lying inside that hole, starts
    // a new part. Rings of no area, such as three points on one line, vanish without leaving an
    // empty part.
    const Case cases[] = {
        {"no rings", {}, {}},
        {"only rings of no area", {{Vec2(0, 0), Vec2(1, 1), Vec2(2, 2)}, {Vec2(0, 0), Vec2(1, 0)}}, {}},
        {"two nested squares", {centred_square(1), centred_square(0.5)}, {{{4, blue, gap}, {-1, green, 0}}}},
        {"hole listed first", {centred_square(0.5), centred_square(1)}, {{{4, blue, gap}, {-1, green, 0}}}},
        {"three nested squares: the innermost is a part of its own",
         {centred_square(3), centred_square(2), centred_square(1)},
         {{{36, blue, gap}, {-16, green, 0}}, {{4, blue, gap}}}},
        {"disjoint squares keep their order",
         {rectangle(Vec2(5, 0), Vec2(6, 1)), rectangle(Vec2(0, 0), Vec2(2, 2))},
         {{{1, blue, gap}}, {{4, blue, gap}}}},
        {"clockwise outer and counter-clockwise hole are turned",
         {reversed(centred_square(2)), centred_square(1)},
         {{{16, blue, gap}, {-4, green, 0}}}},
        {"two holes in input order",
         {rectangle(Vec2(0, 0), Vec2(10, 4)), rectangle(Vec2(6, 1), Vec2(8, 2)), rectangle(Vec2(1, 1), Vec2(2, 2))},
         {{{40, blue, gap}, {-2, green, 0}, {-1, green, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quillfab::part_list_t parts = quillfab::make_parts(c.rings, 2.0, gap, 0.01);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            const part_t& part = *parts[i];
            EXPECT_EQ(part.gap_spacing, 2.0);
            EXPECT_EQ(part.min_point_spacing, 0.01);
            ASSERT_EQ(part.polygons.size(), c.parts[i].size()) << "part " << i;
            // Colours and gaps run parallel to the polygons, one entry per ring; the inner loop
            // reads all three with the same index k.
            ASSERT_EQ(part.colors.size(), part.polygons.size());
            ASSERT_EQ(part.gaps.size(), part.polygons.size());
            for (size_t k = 0; k < part.polygons.size(); ++k) {
                EXPECT_DOUBLE_EQ(quillfab::signed_poly_area(part.polygons[k]), c.parts[i][k].area) << i << "/" << k;
                EXPECT_EQ(part.colors[k], c.parts[i][k].color) << i << "/" << k;
                EXPECT_EQ(part.gaps[k], c.parts[i][k].gap) << i << "/" << k;
            }
        }
    }
}

TEST(FlatPart, BoxFollowsInstalledRingsOnly)
{
    part_t part(0, 0);
    EXPECT_GT(part.box.min[0], part.box.max[0]) << "a new part's box is empty";
    part.install_polygon({Vec2(0, 0), Vec2(5, 5)}, blue, 0);
    EXPECT_TRUE(part.polygons.empty()) << "two points are no ring";
    EXPECT_GT(part.box.min[0], part.box.max[0]);
    part.install_polygon(rectangle(Vec2(1, 2), Vec2(3, 7)), blue, 0.5);
    // The label reaches from -10 to 20, far beyond the ring, so the box checks that follow would
    // fail if labels widened the box.
    part.add_raw_label({Vec2(-10, -10), Vec2(20, 20)}, red);
    EXPECT_EQ(part.box.min, Vec2(1, 2));
    EXPECT_EQ(part.box.max, Vec2(3, 7));
    EXPECT_EQ(quillfab::part_extent(part), Vec2(2, 5));
    ASSERT_EQ(part.labels.size(), 1u);
    EXPECT_EQ(part.label_colors, std::vector<Vec3>{red});
}

TEST(FlatPart, RedRingIsRefused)
{
    part_t part(0, 0);
    // The expected text holds the qualified function name and the condition as written in
    // install_polygon, so rewording either one breaks this comparison.
    EXPECT_EQ(assertion_of([&] { part.install_polygon(centred_square(1), red, 0); }),
              "quillfab::part_t::install_polygon: color != Vec3(1,0,0)");
    // Only exact red is reserved.
    part.install_polygon(centred_square(1), Vec3(1.0, 0.0, 0.5), 0);
    EXPECT_EQ(part.polygons.size(), 1u);
}

TEST(FlatPart, MakePartsLikeTakesTheModelsSpacingAndGap)
{
    // The constructor takes gap_spacing, then min_point_spacing. The model's ring is magenta, so
    // the blue found below shows that its colour is not taken over, while its gap of 0.7 is.
    boost::shared_ptr<part_t> model(new part_t(3.0, 0.2));
    model->install_polygon(centred_square(1), Vec3(1.0, 0.0, 1.0), 0.7);
    const quillfab::part_list_t parts = quillfab::make_parts_like(model, {centred_square(4), centred_square(3)});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->gap_spacing, 3.0);
    EXPECT_EQ(parts[0]->min_point_spacing, 0.2);
    EXPECT_EQ(parts[0]->gaps, (std::vector<double>{0.7, 0}));
    EXPECT_EQ(parts[0]->colors[0], blue);

    // With no ring in the model there is no gap to pass on, which has to show as std::out_of_range
    // and not as a default.
    boost::shared_ptr<part_t> empty(new part_t(1, 1));
    EXPECT_THROW(quillfab::make_parts_like(empty, {centred_square(1)}), std::out_of_range);
}

TEST(FlatPart, RotationTurnsRingsAndLabelsAboutTheBoxCentre)
{
    part_t part(0, 0);
    part.install_polygon(rectangle(Vec2(0, 0), Vec2(4, 2)), blue, 0);
    part.add_raw_label({Vec2(1, 1), Vec2(3, 1)}, red);
    const part_t::ring_list_t before = part.polygons;
    // Compared with == and not within a tolerance: a turn by 0 must leave the coordinates exactly
    // equal.
    part.rot(0);
    EXPECT_EQ(part.polygons, before);

    part.rot(M_PI / 2);  // about (2, 1): the 4 x 2 box becomes 2 x 4 around the same centre
    EXPECT_NEAR(part.box.min[0], 1, 1e-12);
    EXPECT_NEAR(part.box.min[1], -1, 1e-12);
    EXPECT_NEAR(part.box.max[0], 3, 1e-12);
    EXPECT_NEAR(part.box.max[1], 3, 1e-12);
    // The label turns with the ring about (2, 1): its first point (1, 1) lies at (-1, 0) from
    // there, a quarter turn makes that (0, -1), and so it lands on (2, 0).
    EXPECT_NEAR(part.labels[0][0][0], 2, 1e-12);
    EXPECT_NEAR(part.labels[0][0][1], 0, 1e-12);
    EXPECT_NEAR(part.labels[0][1][1], 2, 1e-12);
    EXPECT_NEAR(quillfab::signed_poly_area(part.polygons[0]), 8, 1e-12);

    // Here the centre is given: a half turn about the origin negates both coordinates, so the box
    // from (1, -1) to (3, 3) becomes (-3, -3) to (-1, 1).
    quillfab::rotate_part(part, M_PI, Vec2(0, 0));
    EXPECT_NEAR(part.box.min[0], -3, 1e-12);
    EXPECT_NEAR(part.box.max[1], 1, 1e-12);
}

TEST(FlatPart, BestRotationIsOneOfTheListedAngles)
{
    struct Case
    {
        const char* name;
        part_t::ring_t ring;
    };
    const Case cases[] = {
        {"wide rectangle", rectangle(Vec2(0, 0), Vec2(10, 1))},
        {"tall rectangle", rectangle(Vec2(0, 0), Vec2(1, 10))},
        {"square", centred_square(2)},
        {"slanted strip", {Vec2(0, 0), Vec2(8, 6), Vec2(7.4, 6.8), Vec2(-0.6, 0.8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double angle = quillfab::part_best_rot(c.ring);
        // The result is one of 0, 10, 20 and so on up to 180, the same nineteen values that the
        // loop over i tries.
        EXPECT_EQ(std::fmod(angle, 10.0), 0.0);
        EXPECT_GE(angle, 0);
        EXPECT_LE(angle, 180);
        // Applied with rot, the chosen angle leaves the part at least as wide
        // as high, with no smaller such box among the other angles.
        auto box_after = [&](double a) {
            part_t part(0, 0);
            part.install_polygon(c.ring, blue, 0);
            part.rot(a);
            return quillfab::part_extent(part);
        };
        const Vec2 chosen = box_after(angle);
        EXPECT_GE(chosen[0], chosen[1]);
        for (int i = 0; i <= 18; ++i) {
            const Vec2 e = box_after(10.0 * i);
            if (e[0] >= e[1]) {
                EXPECT_GE(e[0] * e[1], chosen[0] * chosen[1]) << "angle " << 10 * i;
            }
        }
    }
    EXPECT_EQ(quillfab::part_best_rot(cases[0].ring), 0.0) << "a wide rectangle needs no turn";
    // Too few points to enclose an area give 0, even for the upright segment on the next line.
    EXPECT_EQ(quillfab::part_best_rot({}), 0.0);
    EXPECT_EQ(quillfab::part_best_rot({Vec2(0, 0), Vec2(0, 5)}), 0.0);
}

TEST(FlatPart, ErrorTexts)
{
    EXPECT_EQ(quillfab::split_part_error_t().str(), "joinery split part into multiple components");
    EXPECT_EQ(quillfab::thin_part_error_t({{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)}}).str(),
              "part is thin near [[[0,0], [1,0], [1,1]]]");
    // Coordinates print with six significant digits, as a default stream does: 1.0 / 3 gives
    // 0.333333 and 1e7 gives 1e+07. Each ring has its own brackets, and an empty list still prints
    // one pair.
    EXPECT_EQ(quillfab::thin_part_error_t({{Vec2(0.5, -2.25)}, {Vec2(1.0 / 3, 1e7)}}).str(),
              "part is thin near [[[0.5,-2.25]], [[0.333333,1e+07]]]");
    EXPECT_EQ(quillfab::thin_part_error_t({}).str(), "part is thin near []");
}

}  // namespace
