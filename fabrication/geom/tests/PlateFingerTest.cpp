// Finger joints and the flat joinery base on plate sets built in code: an L
// pair, a wall with a floor and two sides, an egg-crate, an open box; the
// notch start of cross joins, assembly labels and labelled parts.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

#include "PlateJoineryTestUtil.h"
#include "PlateTestUtil.h"
#include "fab/cutting/part.h"
#include "fab/plate/finger_joinery.h"
#include "fab/plate/join_geometry.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/plate_set.h"
#include "fab/polygon/polygon.h"

using platetest::slab_plate;
using platetest::Vec2;
using platetest::Vec3;
using quillfab::plate_join_ptr;
using quillfab::plate_ptr;
using quillfab::plate_set_t;
using quillfab::plate_joinery::finger_joinery_t;
using quillfab::plate_joinery::flat_joinery_t;
using quillfab::plate_joinery::removal_map_t;

namespace {

/// The along interval [min, max] covered by a removal ring on the plate.
quill::Box<double> along_extent(const plate_join_ptr& join, const plate_ptr& plate, const quillfab::polygon_t& ring)
{
    const Vec2 d = quillfab::plate_joinery::join_direction(join, plate);
    quill::Box<double> b;
    for (const Vec2& p : ring) {
        b.min = std::min(b.min, d.dot(p));
        b.max = std::max(b.max, d.dot(p));
    }
    return b;
}

/// The fingers of one join in along order with their owners, as plate ids:
/// the plate that keeps each finger is the one it is not cut from.
struct finger_t
{
    int owner;
    quill::Box<double> along;
};

std::vector<finger_t> fingers(const plate_join_ptr& join, const removal_map_t& removals)
{
    std::vector<finger_t> result;
    const auto plates = join->unique_plates();
    for (const auto& plate : plates) {
        const auto found = removals.find(plate);
        if (found == removals.end()) continue;
        for (const auto& ring : found->second)
            result.push_back({join->other(plate)->id, along_extent(join, plate, ring)});
    }
    std::sort(result.begin(), result.end(),
              [](const finger_t& a, const finger_t& b) { return a.along.min < b.along.min; });
    return result;
}

/// The owners as positions in the join's plates: "010" is p0, p1, p0.
std::string owners(const plate_join_ptr& join, const std::vector<finger_t>& f)
{
    const auto plates = join->unique_plates();
    std::string s;
    for (const auto& x : f) s += x.owner == plates[0]->id ? "0" : "1";
    return s;
}

}  // namespace

TEST(FingerJoints, AnLPairGetsThreeAlternatingFingersReachingTheBoxEnds)
{
    auto set = boost::make_shared<plate_set_t>(platetest::l_pair());
    finger_joinery_t joinery(set);
    ASSERT_EQ(set->joins.size(), 1u);
    const plate_join_ptr join = set->joins[0];
    removal_map_t removals;
    joinery.subtract(join, removals);
    const auto f = fingers(join, removals);
    EXPECT_EQ(owners(join, f), "010");
    ASSERT_EQ(f.size(), 3u);
    // A thousandth of the thickness past the plate's end, so no hair is left.
    const double margin = 0.001 * 0.5;
    const double third = 5.0 / 3;
    EXPECT_NEAR(f[0].along.min, 0 - margin, 1e-12);
    EXPECT_NEAR(f[0].along.max, third, 1e-12);
    EXPECT_NEAR(f[1].along.min, third, 1e-12);
    EXPECT_NEAR(f[1].along.max, 2 * third, 1e-12);
    EXPECT_NEAR(f[2].along.min, 2 * third, 1e-12);
    EXPECT_NEAR(f[2].along.max, 5 + margin, 1e-12);

    // Cut: each plate loses the fingers it does not own over the other's
    // thickness, 0.5 wide.
    const plate_ptr p0 = join->unique_plates()[0], p1 = join->unique_plates()[1];
    const double before0 = quillfab::poly_area(p0->polygons);
    const double before1 = quillfab::poly_area(p1->polygons);
    joinery.apply();
    EXPECT_NEAR(before0 - quillfab::poly_area(p0->polygons), third * 0.5, 1e-3);
    EXPECT_NEAR(before1 - quillfab::poly_area(p1->polygons), 2 * third * 0.5, 1e-3);
}

TEST(FingerJoints, FingerCountFromWidthAndTheSmallestCount)
{
    const double length = 5;  // the L pair's join
    const struct
    {
        int count;
        double width;
        std::size_t fingers;
    } cases[] = {
        {0, length / 10.4, 10},  // 10.4 widths round to 10
        {0, length / 10.6, 11},
        {0, length / 1.2, 3},  // one width still gives each plate a finger
        {1, 0, 3},
        {4, 0, 4},
        {5, 1, 5},  // the width only counts when the count is 0
    };
    for (const auto& c : cases) {
        auto set = boost::make_shared<plate_set_t>(platetest::l_pair());
        finger_joinery_t joinery(set);
        joinery.finger_count = c.count;
        joinery.finger_width = c.width;
        removal_map_t removals;
        joinery.subtract(set->joins[0], removals);
        EXPECT_EQ(fingers(set->joins[0], removals).size(), c.fingers) << c.count << " " << c.width;
    }

    auto set = boost::make_shared<plate_set_t>(platetest::l_pair());
    finger_joinery_t joinery(set);
    joinery.finger_count = 0;
    try {
        joinery.apply();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "finger_joinery: one of finger_count and finger_width must be nonzero");
    }
    // Nothing was cut.
    EXPECT_EQ(set->plates[0]->polygons, platetest::l_pair()[0]->polygons);
}

TEST(FingerJoints, CornerOwnersFixTheEndFingers)
{
    // A wall and a floor between two sides: the wall-floor join has corners
    // at both ends.
    const struct
    {
        const char* name;
        bool same_owner;
        int count;
        std::size_t fingers;
    } cases[] = {
        {"one plate owns both corners", true, 4, 5},
        {"the two plates own one corner each", false, 4, 4},
        {"odd count, one plate", true, 3, 3},
        {"odd count, two plates", false, 3, 4},
    };
    for (const auto& c : cases) {
        auto set = boost::make_shared<plate_set_t>(platetest::wall_floor_sides());
        finger_joinery_t joinery(set);
        joinery.finger_count = c.count;
        plate_join_ptr join;
        for (const auto& j : set->joins) {
            const auto p = j->unique_plates();
            if (p.size() == 2 && std::min(p[0]->id, p[1]->id) == 0 && std::max(p[0]->id, p[1]->id) == 1) join = j;
        }
        ASSERT_TRUE(join && join->c0 && join->c1) << c.name;
        const plate_ptr first = join->unique_plates()[0];
        joinery.corner_owner[join->c0] = first;
        joinery.corner_owner[join->c1] = c.same_owner ? first : join->other(first);
        removal_map_t removals;
        joinery.subtract(join, removals);
        const auto f = fingers(join, removals);
        ASSERT_EQ(f.size(), c.fingers) << c.name;
        EXPECT_EQ(f.front().owner, first->id) << c.name;
        EXPECT_EQ(f.back().owner, joinery.corner_owner[join->c1]->id) << c.name;
        for (std::size_t i = 1; i < f.size(); ++i) EXPECT_NE(f[i].owner, f[i - 1].owner) << c.name << " " << i;
        // The end fingers take in the corner slabs.
        EXPECT_NEAR(f.front().along.min, join->box.min, 1e-3) << c.name;
        EXPECT_NEAR(f.back().along.max, join->box.max, 1e-3) << c.name;
    }
}

TEST(FingerJoints, ACrossJoinIsHalved)
{
    auto set = boost::make_shared<plate_set_t>(platetest::egg_crate());
    finger_joinery_t joinery(set);
    joinery.finger_count = 7;  // not used by a cross join
    ASSERT_EQ(set->joins.size(), 1u);
    const plate_join_ptr join = set->joins[0];
    ASSERT_TRUE(join->is_x());
    const plate_ptr start = joinery.notch_start(join);
    removal_map_t removals;
    joinery.subtract(join, removals);
    const auto f = fingers(join, removals);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].owner, start->id);
    EXPECT_EQ(f[1].owner, join->other(start)->id);
    EXPECT_NEAR(f[0].along.max, 2.5, 1e-12);
    EXPECT_NEAR(f[1].along.min, 2.5, 1e-12);
    joinery.apply();
    // Each plate keeps half its crossing: half of 5 x 0.5 is gone.
    for (const auto& p : set->plates) EXPECT_NEAR(quillfab::poly_area(p->polygons), 25 - 1.25, 1e-3) << p->id;
}

TEST(FingerJoints, TheSeedDrawsOncePerJoinAndZeroDrawsNothing)
{
    const auto draws_after_apply = [](int seed) {
        auto set = boost::make_shared<plate_set_t>(platetest::open_box());
        finger_joinery_t joinery(set);
        joinery.set_seed(seed);
        joinery.apply();
        return std::make_pair(joinery.rng, set->joins.size());
    };
    const auto unseeded = draws_after_apply(0);
    EXPECT_TRUE(unseeded.first == std::mt19937()) << "seed 0 must not draw";
    for (int seed : {1, 4719, -3}) {
        const auto seeded = draws_after_apply(seed);
        std::mt19937 expected(static_cast<std::uint32_t>(seed));
        expected.discard(seeded.second);
        EXPECT_TRUE(seeded.first == expected) << seed << ": one draw per join, " << seeded.second << " joins";
    }

    // On an L pair the first draw's top bit picks the plate of the first finger.
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        auto set = boost::make_shared<plate_set_t>(platetest::l_pair());
        finger_joinery_t joinery(set);
        joinery.set_seed(seed);
        removal_map_t removals;
        joinery.subtract(set->joins[0], removals);
        const int first = static_cast<int>(std::mt19937(static_cast<std::uint32_t>(seed))() >> 31);
        EXPECT_EQ(owners(set->joins[0], fingers(set->joins[0], removals)), first ? "101" : "010") << seed;
    }
}

TEST(FingerJoints, TwoCrossJoinsAtOneCornerAreRefused)
{
    try {
        finger_joinery_t joinery(boost::make_shared<plate_set_t>(platetest::three_way_cross()));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "finger_joinery_t: multiple x joins incident on a corner");
    }
}

TEST(FingerJoints, ACrossJoinOnAFloorIsCut)
{
    // An egg-crate standing on a floor: the cross join ends in a corner.
    auto set = boost::make_shared<plate_set_t>(platetest::egg_crate_on_floor());
    finger_joinery_t joinery(set);
    joinery.apply();
    for (const auto& p : set->plates) EXPECT_FALSE(p->polygons.empty()) << p->id;
}

TEST(FlatJoineryBase, NotchStartIsTheSameWhateverTheSignOfTheTieBreak)
{
    // Two walls crossing exactly within the join box: neither continues past
    // it, so (11, 13, 17) decides; for the x and y walls along +z it is the
    // x wall.
    auto set = boost::make_shared<plate_set_t>(platetest::egg_crate());
    finger_joinery_t joinery(set);
    const plate_join_ptr join = set->joins[0];
    EXPECT_EQ(joinery.notch_start(join)->id, 0);
    EXPECT_EQ(joinery.notch_start(join), joinery.notch_start(join));
    joinery.generic_direction = -joinery.generic_direction;
    EXPECT_EQ(joinery.notch_start(join)->id, 0);

    // With the plates listed the other way round the same plate is chosen.
    auto plates = platetest::egg_crate();
    std::swap(plates[0], plates[1]);
    auto swapped = boost::make_shared<plate_set_t>(plates);
    finger_joinery_t other(swapped);
    EXPECT_EQ(other.notch_start(swapped->joins[0])->id, 0);
}

TEST(FlatJoineryBase, NotchStartRefusesPlatesRunningOnPastTheJoin)
{
    const struct
    {
        double lo, hi;
        const char* message;
    } cases[] = {
        {1, 4, "joinery_t::notch_start: plate continues on both sides of notch join"},
        {1, 5, "joinery_t::notch_start: both plates continue on the same side of notch join"},
        {0, 4, "joinery_t::notch_start: both plates continue on the same side of notch join"},
    };
    for (const auto& c : cases) {
        auto set = boost::make_shared<plate_set_t>(platetest::egg_crate());
        finger_joinery_t joinery(set);
        auto join = boost::make_shared<quillfab::plate_join_t>(*set->joins[0]);
        join->box = quill::Box<double>(c.lo, c.hi);
        try {
            joinery.notch_start(join);
            ADD_FAILURE() << c.lo << " " << c.hi << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.lo << " " << c.hi;
        }
    }
}

TEST(FlatJoineryBase, LabelsNumberTheSinglePlatesFromTheLastFreed)
{
    using order_t = quillfab::plate_joinery::disassembly_order_t;
    const Vec3 x(1, 0, 0);
    const order_t order = {{{7}, x}, {{3, 4}, x}, {{5}, x}};
    const auto labels = flat_joinery_t::id_to_label(order);
    EXPECT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels.at(5), 0);
    EXPECT_EQ(labels.at(7), 1);
    EXPECT_TRUE(flat_joinery_t::id_to_label(order_t()).empty());
    // A plate freed twice keeps the number of its earlier step.
    const auto twice = flat_joinery_t::id_to_label({{{2}, x}, {{9}, x}, {{2}, x}});
    EXPECT_EQ(twice.at(2), 2);
    EXPECT_EQ(twice.at(9), 1);
}

TEST(FlatJoineryBase, PartsGrowByHalfTheKerfAndCarryTheirLabels)
{
    using order_t = quillfab::plate_joinery::disassembly_order_t;
    auto plates = platetest::l_pair();
    plates.push_back(slab_plate(4, Vec3(20, 0, 0), Vec3(23, 2, 0.5), 2));
    const order_t order = {{{1}, Vec3(0, 1, 0)}, {{0}, Vec3(1, 0, 0)}};
    const double kerf = 0.2;
    const auto parts = flat_joinery_t::parts(plates, kerf, order);
    ASSERT_EQ(parts.size(), 3u);
    const char* names[] = {"0", "1", "0"};  // plate 4 has no label
    const double sides[][2] = {{5, 5}, {5, 5}, {3, 2}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = *parts[i];
        EXPECT_EQ(part.name, names[i]) << i;
        double area = 0;
        for (const auto& ring : part.polygons) area += quillfab::signed_poly_area(ring);
        EXPECT_NEAR(area, (sides[i][0] + kerf) * (sides[i][1] + kerf), 1e-6) << i;
        ASSERT_FALSE(part.labels.empty()) << i;
        for (const auto& line : part.labels)
            for (const Vec2& p : line) EXPECT_TRUE(quillfab::polygon_inside(part.polygons, p)) << i;
    }
}

TEST(FlatJoineryBase, PartsOfSplitAndEmptyContours)
{
    auto split = slab_plate(0, Vec3(0, 0, 0), Vec3(2, 2, 0.5), 2);
    split->polygons.push_back(slab_plate(0, Vec3(5, 0, 0), Vec3(6, 1, 0.5), 2)->polygons[0]);
    testing::internal::CaptureStdout();
    const auto parts = flat_joinery_t::parts({split}, 0, {});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "flat_joinery_t::parts: polygons are split into multiple components; concatenating\n");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->polygons.size(), 2u);

    auto empty = slab_plate(0, Vec3(0, 0, 0), Vec3(2, 2, 0.5), 2);
    empty->polygons.clear();
    try {
        flat_joinery_t::parts({empty}, 0.1, {});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "flat_joinery_t::parts: make_parts returned nothing");
    }
}
