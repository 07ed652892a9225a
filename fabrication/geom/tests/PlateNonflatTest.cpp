// Joinery carved in 3-D on plate sets built in code: the cross-halving of
// an egg-crate, corner blocks, and dowel rows on L pairs of chosen thickness
// and length and on an open box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "PlateJoineryTestUtil.h"
#include "PlateTestUtil.h"
#include "fab/plate/dowel_joinery.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"

using platetest::slab_plate;
using platetest::Vec3;
using quillfab::plate_join_ptr;
using quillfab::plate_ptr;
using quillfab::plate_set_t;
using quillfab::plate_joinery::cutter_map_t;
using quillfab::plate_joinery::dowel_joinery_t;
using quillfab::plate_joinery::nonflat_joinery_t;

namespace {

boost::shared_ptr<plate_set_t> make_set(const std::vector<plate_ptr>& plates)
{
    return boost::make_shared<plate_set_t>(plates);
}

std::string error_text(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

/// The extent of a mesh along a coordinate direction (up to sign).
quill::Box<double> extent(const quillfab::polymesh_t& mesh, const Vec3& dir)
{
    const auto b = mesh.box();
    const double a = dir.dot(b.min), c = dir.dot(b.max);
    return quill::Box<double>(std::min(a, c), std::max(a, c));
}

/// An L pair of plates meeting along z over [0, length]: plate 0 normal to x
/// with the given thickness, plate 1 normal to y.
std::vector<plate_ptr> l_pair(double t0, double t1, double length)
{
    return {slab_plate(0, Vec3(0, 0, 0), Vec3(t0, 5, length), 0),
            slab_plate(1, Vec3(0, 0, 0), Vec3(5, t1, length), 1)};
}

double prism_area(int n, double r)
{
    return n * r * r * std::sin(2 * M_PI / n) / 2;
}

}  // namespace

TEST(PlateNonflatTest, CrossJoinNotchStartPlateIsCutOverTheUpperHalf)
{
    auto set = make_set(platetest::egg_crate());
    dowel_joinery_t joinery(set);
    ASSERT_EQ(set->joins.size(), 1u);
    const plate_join_ptr x = set->joins[0];
    ASSERT_TRUE(x->is_x());
    cutter_map_t cutters;
    joinery.subtract(x, cutters);
    const plate_ptr s = joinery.notch_start(x);
    const plate_ptr o = x->other(s);
    const double mid = (x->box.min + x->box.max) / 2;
    ASSERT_EQ(cutters[s].size(), 1u);
    ASSERT_EQ(cutters[o].size(), 1u);
    const auto along_s = extent(*cutters[s][0], x->axis);
    const auto along_o = extent(*cutters[o][0], x->axis);
    EXPECT_NEAR(along_s.min, mid, 1e-9);
    EXPECT_NEAR(along_s.max, x->box.max, 1e-9);
    EXPECT_NEAR(along_o.min, x->box.min, 1e-9);
    EXPECT_NEAR(along_o.max, mid, 1e-9);
    // Each notch spans the whole band of the plate passing through it.
    for (const auto& [q, other] : {std::make_pair(s, o), std::make_pair(o, s)}) {
        const auto across = extent(*cutters[q][0], other->plane.n);
        const double a = other->plane.n.dot(other->plane.x0), b = other->plane.n.dot(other->top_plane().x0);
        EXPECT_NEAR(across.min, std::min(a, b), 1e-9);
        EXPECT_NEAR(across.max, std::max(a, b), 1e-9);
    }
    // The halved plates together keep exactly the material outside the crossing.
    const auto solids = joinery.apply();
    ASSERT_EQ(solids.size(), 2u);
    const double slab = 5 * 5 * 0.5;
    for (const auto& solid : solids) EXPECT_NEAR(solid->volume(), slab - 0.5 * 0.5 * 2.5, 2e-2);
}

TEST(PlateNonflatTest, CornerWithTwoCrossJoinsIsRefused)
{
    auto set = make_set(platetest::three_way_cross());
    EXPECT_EQ(error_text([&] { dowel_joinery_t joinery(set); }),
              "dowel_joinery_t: multiple x joins incident on a corner");
}

TEST(PlateNonflatTest, CornerBoxOfAPlateOutsideTheCornerIsAnError)
{
    auto set = make_set(platetest::open_box());
    dowel_joinery_t joinery(set);
    ASSERT_FALSE(set->corners.empty());
    const auto& corner = set->corners[0];
    plate_ptr outside;
    for (const auto& p : set->plates)
        if (std::find(std::begin(corner->plates), std::end(corner->plates), p) == std::end(corner->plates)) outside = p;
    ASSERT_TRUE(outside);
    EXPECT_EQ(error_text([&] { nonflat_joinery_t::corner_box(corner, outside); }), "corner_box: no join found");
    // A plate of the corner gets the thickness-by-thickness block there.
    const auto ring = nonflat_joinery_t::corner_box(corner, corner->plates[0]);
    EXPECT_NEAR(std::abs(quillfab::signed_poly_area(ring)), 0.25, 1e-9);
}

TEST(PlateNonflatTest, PlatesWithoutJointsComeBackAsTheirSlabs)
{
    EXPECT_TRUE(dowel_joinery_t(make_set({})).apply().empty());
    auto lone = slab_plate(7, Vec3(20, 20, 20), Vec3(22, 23, 20.5), 2);
    auto set = make_set({lone});
    const auto solids = dowel_joinery_t(set).apply();
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(solids[0]->id, 7);
    EXPECT_NEAR(solids[0]->volume(), 3, 1e-9);
}

TEST(PlateNonflatTest, DowelRowsFollowTheJoinLength)
{
    // With the defaults (diameter 0.125, length 2) and a male of height 1 the
    // dowel centres keep r = 1.1125 from the join ends.
    struct case_t
    {
        double length;
        std::vector<double> centers;  ///< along the join; none: the warning
    };
    const double r = 1.1125;
    for (const case_t& c : {case_t{2.2, {}}, case_t{2 * r + 1.2, {r, r + 1.2}}, case_t{2 * r + 0.5, {r + 0.25}},
                            case_t{2 * r + 2.5, {r, r + 2.5 / 2, r + 2.5}}}) {
        SCOPED_TRACE(c.length);
        auto set = make_set(l_pair(1, 1, c.length));
        dowel_joinery_t joinery(set);
        cutter_map_t cutters;
        testing::internal::CaptureStdout();
        ASSERT_EQ(set->joins.size(), 1u);
        joinery.subtract(set->joins[0], cutters);
        const std::string out = testing::internal::GetCapturedStdout();
        const plate_ptr male = set->plates[0], female = set->plates[1];
        if (c.centers.empty()) {
            char expected[1024];
            std::snprintf(expected, sizeof expected,
                          "warning: dowel_joinery_t: join has no room for any dowels\n"
                          "  join has length %g\n"
                          "  dowel centers should be at least 2.5*(dowel_diameter 0.125) = 0.3125 from the ends for "
                          "good measure\n"
                          "  dowel centers should be at least .5*(dowel_diameter 0.125) + 1.05*(dowel_length 2 - "
                          "male_height 1) = 1.1125 away from the ends to avoid collisions\n"
                          "  length remaining for dowels = %g\n",
                          c.length, c.length - 2 * r);
            EXPECT_EQ(out, expected);
            EXPECT_TRUE(joinery.dowels.empty());
            EXPECT_EQ(cutters[female].size(), 1u);  // the cut back to the male's face stays
            EXPECT_TRUE(cutters[male].empty());
            continue;
        }
        EXPECT_EQ(out, "");
        ASSERT_EQ(joinery.dowels[male].size(), c.centers.size());
        EXPECT_EQ(joinery.dowels[female], joinery.dowels[male]);
        for (size_t i = 0; i < c.centers.size(); ++i) {
            const auto& dowel = *joinery.dowels[male][i];
            EXPECT_EQ(dowel.id, static_cast<int>(i));
            EXPECT_NEAR(dowel.center[2], c.centers[i], 1e-9);
            // Drilled along +x from the male's far face, on the female's mid-plane.
            EXPECT_NEAR(dowel.center[0], 1, 1e-12);
            EXPECT_NEAR(dowel.center[1], 0.5, 1e-12);
            EXPECT_NEAR(dowel.axis[0], 1, 1e-12);
            EXPECT_DOUBLE_EQ(dowel.radius, 0.0625);
            EXPECT_EQ(dowel.resolution, 20);
        }
    }
}

TEST(PlateNonflatTest, DowelHolesAreCutIntoBothPlates)
{
    auto set = make_set(l_pair(0.5, 0.5, 5));
    dowel_joinery_t joinery(set);
    const auto solids = joinery.apply();
    ASSERT_EQ(solids.size(), 2u);
    EXPECT_EQ(solids[0]->id, 0);
    EXPECT_EQ(solids[1]->id, 1);
    ASSERT_EQ(joinery.dowels[set->plates[0]].size(), 2u);  // usable 1.725 at density 1
    const double hole = prism_area(20, 0.0625);
    // The male (lower id) keeps its whole slab but the holes; the female is
    // cut back to the male's face and holds the rest of each dowel.
    EXPECT_NEAR(solids[0]->volume(), 12.5 - 2 * hole * 0.5, 2e-3);
    EXPECT_NEAR(solids[1]->volume(), 12.5 - 1.25 - 2 * hole * 1.5, 2e-3);
}

TEST(PlateNonflatTest, DowelSizesThatDoNotFitThePlatesAreErrors)
{
    struct case_t
    {
        double male, female;
        const char* text;
    };
    for (const case_t& c :
         {case_t{1, 0.3, "dowel_joinery_t: plate is too thin for dowels: female height 0.3 < 0.375 = "
                         "3*(dowel_diameter 0.125)"},
          case_t{1.7, 1, "dowel_joinery_t: plate is too thick for dowels: 1.6 = dowel_depth 0 + .8*(dowel_length 2) "
                         "< 1.7"},
          case_t{1.6, 0.375, ""}}) {
        auto set = make_set(l_pair(c.male, c.female, 5));
        dowel_joinery_t joinery(set);
        EXPECT_EQ(error_text([&] { joinery.apply(); }), c.text);
    }
}

TEST(PlateNonflatTest, DowelIdsRunOnAcrossTheJoinsOfAnOpenBox)
{
    auto set = make_set(platetest::open_box());
    dowel_joinery_t joinery(set);
    joinery.dowel_length = 0.7;
    joinery.dowel_diameter = 0.1;
    joinery.dowel_resolution = 8;
    const auto solids = joinery.apply();
    ASSERT_EQ(solids.size(), 5u);
    std::set<int> ids;
    for (const auto& [plate, list] : joinery.dowels)
        for (const auto& dowel : list) ids.insert(dowel->id);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), joinery.next_id - 1);
    EXPECT_EQ(static_cast<int>(ids.size()), joinery.next_id);
    // Every joint removes material: no solid is bigger than its slab.
    for (size_t i = 0; i < solids.size(); ++i) {
        EXPECT_EQ(solids[i]->id, set->plates[i]->id);
        EXPECT_LT(solids[i]->volume(), set->plates[i]->mesh()->volume());
    }
}
