// Dovetail joints on plate sets built in code: the tail shape, the plate
// sets refused, and whole constructions (a box with a divider, a wall and
// floor between two sides) whose jointed solids must fill exactly the
// original plates without two of them sharing material.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "PlateJoineryTestUtil.h"
#include "PlateTestUtil.h"
#include "fab/plate/dovetail_joinery.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"

using platetest::slab_plate;
using platetest::Vec2;
using platetest::Vec3;
using quillfab::plate_ptr;
using quillfab::plate_set_t;
using quillfab::polymesh_t;
using quillfab::plate_joinery::dovetail_joinery_t;

namespace {

std::string error_text(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

/// The open box with a divider across it at x = 2.75..3.25 standing on the
/// floor between the long walls: six plates, T joins with floor and walls.
std::vector<plate_ptr> divided_box()
{
    auto plates = platetest::open_box();
    plates.push_back(slab_plate(5, Vec3(2.75, 0, 0), Vec3(3.25, 4, 3), 0));
    return plates;
}

/// The volume of the union of axis-aligned slabs, on the grid of their
/// coordinates.
double union_volume(const std::vector<plate_ptr>& plates)
{
    std::vector<quillfab::box_t<3>> boxes;
    std::set<double> coords[3];
    for (const auto& p : plates) {
        boxes.push_back(p->box());
        for (int i = 0; i < 3; ++i) {
            coords[i].insert(boxes.back().min[i]);
            coords[i].insert(boxes.back().max[i]);
        }
    }
    const std::vector<double> c[3] = {{coords[0].begin(), coords[0].end()},
                                      {coords[1].begin(), coords[1].end()},
                                      {coords[2].begin(), coords[2].end()}};
    double volume = 0;
    for (size_t i = 0; i + 1 < c[0].size(); ++i)
        for (size_t j = 0; j + 1 < c[1].size(); ++j)
            for (size_t k = 0; k + 1 < c[2].size(); ++k) {
                const Vec3 mid((c[0][i] + c[0][i + 1]) / 2, (c[1][j] + c[1][j + 1]) / 2, (c[2][k] + c[2][k + 1]) / 2);
                for (const auto& b : boxes)
                    if (mid[0] > b.min[0] && mid[0] < b.max[0] && mid[1] > b.min[1] && mid[1] < b.max[1] &&
                        mid[2] > b.min[2] && mid[2] < b.max[2]) {
                        volume += (c[0][i + 1] - c[0][i]) * (c[1][j + 1] - c[1][j]) * (c[2][k + 1] - c[2][k]);
                        break;
                    }
            }
    return volume;
}

/// Checks that the jointed solids of the plates partition their union: every
/// joined pair overlaps only within the layer by which subtraction grows
/// its cutters, and the solids add up to the union's volume.
void expect_partition(const std::vector<plate_ptr>& plates, const boost::shared_ptr<plate_set_t>& set,
                      const std::vector<boost::shared_ptr<polymesh_t>>& solids, double layer)
{
    ASSERT_EQ(solids.size(), plates.size());
    double total = 0, shared = 0;
    for (const auto& s : solids) total += s->volume();
    std::set<std::pair<int, int>> pairs;
    for (const auto& join : set->joins) {
        const auto two = join->unique_plates();
        if (two.size() != 2) continue;
        const int a = static_cast<int>(std::find(plates.begin(), plates.end(), two[0]) - plates.begin());
        const int b = static_cast<int>(std::find(plates.begin(), plates.end(), two[1]) - plates.begin());
        pairs.insert({std::min(a, b), std::max(a, b)});
    }
    for (const auto& [a, b] : pairs) {
        const double common = solids[a]->volume() - quillfab::subtracted_volume(solids[a], {solids[b]});
        SCOPED_TRACE(testing::Message() << "plates " << plates[a]->id << " and " << plates[b]->id);
        EXPECT_LT(common, layer);
        shared += common;
    }
    EXPECT_NEAR(total - shared, union_volume(plates), 2 * layer);
}

}  // namespace

TEST(PlateDovetailTest, TailIsSevenTenthsWideWithASlopedNarrowEnd)
{
    struct case_t
    {
        double length, depth, narrow;
    };
    for (const case_t& c : {case_t{5, 0.5, 3.5 - 1.0 / 7}, case_t{1, 0.7, 0.5}, case_t{1, 3, 0.3}, case_t{2, 0, 1.4}}) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.depth);
        const auto ring = dovetail_joinery_t::tail_polygon(Vec2(1, 0), quill::Box<double>(10, 10 + c.length),
                                                           quill::Box<double>(-1, -1 + c.depth), 7, 0.7, 0.3, 1);
        ASSERT_EQ(ring.size(), 4u);
        EXPECT_NEAR(ring[1][0] - ring[0][0], c.narrow, 1e-12);
        EXPECT_NEAR(ring[2][0] - ring[3][0], 0.7 * c.length, 1e-12);
        EXPECT_NEAR((ring[0][0] + ring[1][0]) / 2, 10 + c.length / 2, 1e-12);
        EXPECT_DOUBLE_EQ(ring[0][1], -1);
        EXPECT_DOUBLE_EQ(ring[2][1], -1 + c.depth);
    }
}

TEST(PlateDovetailTest, PlateSetsItCannotJoinAreRefused)
{
    // A quarter shelf in the crossing of an egg-crate puts a corner inside the
    // cross join; a stem that ends short of both ends of its wall cannot be
    // slid in.
    auto quarter_shelf = platetest::egg_crate();
    quarter_shelf.push_back(slab_plate(2, Vec3(2, 2, 2), Vec3(5, 5, 2.5), 2));
    const std::vector<plate_ptr> short_stem = {slab_plate(0, Vec3(0, 0, 0), Vec3(10, 0.5, 5), 1),
                                               slab_plate(1, Vec3(4.75, 0, 1), Vec3(5.25, 5, 4), 0)};
    struct case_t
    {
        std::vector<plate_ptr> plates;
        const char* text;
    };
    for (const case_t& c :
         {case_t{platetest::three_way_cross(), "dovetail_joinery_t: multiple x joins incident on a corner"},
          case_t{quarter_shelf, "dovetail_joinery_t: x join has an interior corner"},
          case_t{short_stem,
                 "dovetail_joinery_t: T join doesn't reach the end of both plates in at least one direction"}}) {
        auto set = boost::make_shared<plate_set_t>(c.plates);
        EXPECT_EQ(error_text([&] { dovetail_joinery_t(set).apply(); }), c.text);
    }
}

TEST(PlateDovetailTest, DividedBoxSolidsPartitionThePlates)
{
    const auto plates = divided_box();
    auto set = boost::make_shared<plate_set_t>(plates);
    dovetail_joinery_t joinery(set);
    // The floor runs through the divider's live dovetail, so it is the
    // female of the long wall's joins next to the divider.
    for (const auto& join : set->joins)
        if (join->is_l() && (join->c0 || join->c1)) {
            const auto two = join->unique_plates();
            if (std::find(two.begin(), two.end(), plates[0]) == two.end()) continue;
            for (const auto* c : {join->c0, join->c1})
                if (c && std::find(std::begin(c->plates), std::end(c->plates), plates[5]) != std::end(c->plates))
                    EXPECT_NE(joinery.male_plate.at(join.get()), plates[0]);
        }
    // The divider slides into the floor (the longer join); against the walls
    // it is only cut back.
    int live = 0, plain = 0;
    for (const auto& join : set->joins)
        if (join->is_t()) ++(joinery.skip.count(join.get()) ? plain : live);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(plain, 2);
    const auto solids = joinery.apply();
    for (size_t i = 0; i < solids.size(); ++i) EXPECT_EQ(solids[i]->id, plates[i]->id);
    expect_partition(plates, set, solids, 0.03);
}

TEST(PlateDovetailTest, SolidsFollowPlateIdsNotInputOrder)
{
    // The same wall, floor and sides given in two orders joint the same way
    // (up to the layer by which subtraction grows the cutters; a male or an
    // owner chosen differently would move a whole tail or corner block).
    auto plates = platetest::wall_floor_sides();
    std::vector<double> volumes[2];
    for (int pass = 0; pass < 2; ++pass) {
        auto set = boost::make_shared<plate_set_t>(plates);
        const auto solids = dovetail_joinery_t(set).apply();
        if (pass == 0) expect_partition(plates, set, solids, 0.03);
        volumes[pass].resize(solids.size());
        for (const auto& s : solids) volumes[pass][s->id] = s->volume();
        std::reverse(plates.begin(), plates.end());
    }
    for (size_t i = 0; i < volumes[0].size(); ++i) EXPECT_NEAR(volumes[0][i], volumes[1][i], 1e-3) << "plate " << i;
}

TEST(PlateDovetailTest, CornerOfThreeTeeJoinsKeepsOnlyTheLongestDovetail)
{
    // A pinwheel corner: plate 0 (x) ends against plate 1 (y), 1 against
    // plate 2 (z) and 2 against 0; each through plate reaches 1 past the
    // corner. Along z, x and y the joins are lz, lx and ly long; the longest
    // keeps its sliding dovetail and owns the corner block, the other two
    // are only housed.
    struct case_t
    {
        double lx, ly, lz;
        int kept_axis;  ///< the axis along which the surviving join runs
    };
    for (const case_t& c : {case_t{8, 5, 4, 0}, case_t{4, 8, 5, 1}, case_t{5, 4, 8, 2}}) {
        SCOPED_TRACE(testing::Message() << c.lx << " " << c.ly << " " << c.lz);
        const std::vector<plate_ptr> plates = {slab_plate(0, Vec3(0, 0, -1), Vec3(0.5, c.ly, c.lz), 0),
                                               slab_plate(1, Vec3(-1, 0, 0), Vec3(c.lx, 0.5, c.lz), 1),
                                               slab_plate(2, Vec3(0, -1, 0), Vec3(c.lx, c.ly, 0.5), 2)};
        auto set = boost::make_shared<plate_set_t>(plates);
        dovetail_joinery_t joinery(set);
        ASSERT_EQ(set->corners.size(), 1u);
        int tees = 0;
        quillfab::plate_join_ptr kept;
        for (const auto& join : set->joins) {
            if (!join->is_t()) continue;
            ++tees;
            if (!joinery.skip.count(join.get())) {
                EXPECT_FALSE(kept) << "a second T join kept its dovetail";
                kept = join;
            }
        }
        EXPECT_EQ(tees, 3);
        ASSERT_TRUE(kept);
        EXPECT_NEAR(std::fabs(kept->axis[c.kept_axis]), 1, 1e-12);
        const auto& owner = joinery.corner_owner.at(set->corners[0].get());
        EXPECT_EQ(owner, boost::static_pointer_cast<quillfab::plate_or_join_t>(kept));
        expect_partition(plates, set, joinery.apply(), 0.03);
    }
}

TEST(PlateDovetailTest, CrossWithTwoTeeJoinsKeepsTheDovetailOfTheNotchStart)
{
    // The egg-crate on its floor: at the bottom of the crossing the cross
    // join meets the two T joins of the crossing plates with the floor. The
    // T join of the plate that the crossing's notch starts from keeps its
    // dovetail and owns the corner; the other crossing plate is housed plain.
    const auto plates = platetest::egg_crate_on_floor();
    auto set = boost::make_shared<plate_set_t>(plates);
    dovetail_joinery_t joinery(set);
    ASSERT_EQ(set->corners.size(), 1u);
    const auto& corner = set->corners[0];
    quillfab::plate_join_ptr x;
    std::vector<quillfab::plate_join_ptr> tees;
    for (const auto& join : corner->joins) {
        if (join->is_x()) x = join;
        if (join->is_t()) tees.push_back(join);
    }
    ASSERT_TRUE(x);
    ASSERT_EQ(tees.size(), 2u);
    ASSERT_EQ(x->c0, corner.get());
    const plate_ptr start = joinery.notch_start(x);
    for (const auto& t : tees) {
        const auto two = t->unique_plates();
        const bool holds_start = std::find(two.begin(), two.end(), start) != two.end();
        SCOPED_TRACE(testing::Message() << "T join of plate " << t->other(plates[2])->id);
        EXPECT_EQ(joinery.skip.count(t.get()), holds_start ? 0u : 1u);
        if (holds_start)
            EXPECT_EQ(joinery.corner_owner.at(corner.get()), boost::static_pointer_cast<quillfab::plate_or_join_t>(t));
    }
    expect_partition(plates, set, joinery.apply(), 0.03);
}
