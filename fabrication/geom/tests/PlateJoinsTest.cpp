// Joins and corners of plates built in code: a three-plate corner box, an
// egg-crate, a shelf with a T, plates that only touch, a wall crossed by two
// sides (split at both corners, or kept whole), and the set's deep copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "PlateTestUtil.h"
#include "fab/plate/plate_set.h"

using platetest::slab_plate;
using platetest::Vec3;
using quillfab::plate_join_ptr;
using quillfab::plate_ptr;
using quillfab::plate_set_t;

namespace {

/// "x", "t", "l" or "e" (a join within one corner).
std::string kind(const plate_join_ptr& j)
{
    return j->is_x() ? "x" : j->is_t() ? "t" : j->is_l() ? "l" : "e";
}

/// The ids of the join's plates, ascending: "0,1".
std::string ids(const plate_join_ptr& j)
{
    std::vector<int> v;
    for (const auto& p : j->unique_plates()) v.push_back(p->id);
    std::sort(v.begin(), v.end());
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

/// Kind letters of all joins, with their plate ids: "l(0,1) t(1,2)".
std::string kinds(const plate_set_t& set)
{
    std::string s;
    for (const auto& j : set.joins) s += (s.empty() ? "" : " ") + kind(j) + "(" + ids(j) + ")";
    return s;
}

/// Three 5 x 5 slabs of thickness 0.5 sharing the corner cube [0, 0.5]^3.
std::vector<plate_ptr> corner_box()
{
    return {slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 5, 5), 0), slab_plate(1, Vec3(0, 0, 0), Vec3(5, 0.5, 5), 1),
            slab_plate(2, Vec3(0, 0, 0), Vec3(5, 5, 0.5), 2)};
}

/// A back wall and a floor, 10 long, crossed by two sides at x = 2 and 7.
std::vector<plate_ptr> wall_with_two_sides()
{
    return {slab_plate(0, Vec3(0, 0, 0), Vec3(10, 0.5, 5), 1), slab_plate(1, Vec3(0, 0, 0), Vec3(10, 5, 0.5), 2),
            slab_plate(2, Vec3(2, 0, 0), Vec3(2.5, 5, 5), 0), slab_plate(3, Vec3(7, 0, 0), Vec3(7.5, 5, 5), 0)};
}

}  // namespace

TEST(PlateJoins, KindsOfCoarseArrangements)
{
    const struct
    {
        const char* name;
        std::vector<plate_ptr> plates;
        const char* kinds;
        std::size_t corners;
    } cases[] = {
        {"corner box", corner_box(), "l(0,1) l(0,2) l(1,2)", 1},
        {"egg-crate", {slab_plate(0, Vec3(2, 0, 0), Vec3(2.5, 5, 5), 0), slab_plate(1, Vec3(0, 2, 0), Vec3(5, 2.5, 5), 1)},
         "x(0,1)", 0},
        {"shelf", {slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 4, 6), 0), slab_plate(1, Vec3(0, 0, 3), Vec3(4, 4, 3.5), 2)},
         "t(0,1)", 0},
        {"flipped shelf", {slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 4, 6), 0, true),
                           slab_plate(1, Vec3(0, 0, 3), Vec3(4, 4, 3.5), 2, true)},
         "t(0,1)", 0},
        // One plate's edge against the other's face, not reaching into it.
        {"touching", {slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 5, 5), 0), slab_plate(1, Vec3(0.5, 0, 0), Vec3(5, 5, 0.5), 2)},
         "", 0},
        // A wall standing on two floor plates with a gap between them.
        {"two floors", {slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 9, 3), 0), slab_plate(1, Vec3(0, 0, 0), Vec3(5, 4, 0.5), 2),
                           slab_plate(2, Vec3(0, 5, 0), Vec3(5, 9, 0.5), 2)},
         "l(0,1) l(0,2)", 0},
        // A long thin strip crossing a wide plate.
        {"thin strip", {slab_plate(0, Vec3(0, 0, 0), Vec3(400, 300, 0.4), 2), slab_plate(1, Vec3(150, -10, -2), Vec3(150.2, 310, 2), 0)},
         "x(0,1)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plate_set_t set(c.plates);
        EXPECT_EQ(kinds(set), c.kinds);
        EXPECT_EQ(set.corners.size(), c.corners);
        for (const auto& j : set.joins) {
            EXPECT_EQ(j->c0, nullptr);
            EXPECT_EQ(j->c1, nullptr);
        }
    }
}

TEST(PlateJoins, TwoStretchesOfOnePairGiveTwoJoins)
{
    // A wall on x in [0, 0.5] with a notch in its lower edge at y in [4, 5]
    // standing on a floor: the wall reaches the floor in two stretches.
    auto wall = slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 9, 3), 0);
    const double yz[8][2] = {{0, 0}, {4, 0}, {4, 1}, {5, 1}, {5, 0}, {9, 0}, {9, 3}, {0, 3}};
    quillfab::polygon_t ring;
    for (const auto& c : yz) {
        const Vec3 p(0, c[0], c[1]);
        ring.push_back(platetest::Vec2(wall->axes.u().dot(p), wall->axes.v().dot(p)));
    }
    if (quillfab::signed_poly_area(ring) < 0) std::reverse(ring.begin(), ring.end());
    wall->polygons = {ring};
    plate_set_t set({wall, slab_plate(1, Vec3(0, 0, 0), Vec3(5, 9, 0.5), 2)});
    EXPECT_EQ(kinds(set), "l(0,1) l(0,1)");
    ASSERT_EQ(set.joins.size(), std::size_t(2));
    for (const auto& j : set.joins) EXPECT_NEAR(j->box.max - j->box.min, 4, 1e-9);
    EXPECT_LT(set.joins[0]->box.max, set.joins[1]->box.min);
}

TEST(PlateJoins, CornerBoxLinksJoinsAndCornerBothWays)
{
    plate_set_t set(corner_box());
    ASSERT_EQ(set.corners.size(), std::size_t(1));
    ASSERT_EQ(set.joins.size(), std::size_t(3));
    const auto corner = set.corners[0];
    EXPECT_EQ(corner->joins.size(), std::size_t(3));
    set.split_joins();
    ASSERT_EQ(set.joins.size(), std::size_t(3));
    EXPECT_EQ(corner->joins.size(), std::size_t(3));
    for (const auto& j : set.joins) {
        SCOPED_TRACE(::testing::Message() << "join along " << j->axis);
        EXPECT_TRUE(j->is_l());
        EXPECT_TRUE((j->c0 == corner.get()) != (j->c1 == corner.get()));
        EXPECT_TRUE(j->middles.empty());
        bool listed = false;
        for (const auto& k : corner->joins) listed = listed || k == j;
        EXPECT_TRUE(listed);
    }
    std::ostringstream os;
    os << corner;
    EXPECT_EQ(os.str(), "corner:\n  plates = 0 1 2\n  joins = e(1,0) e(2,0) e(2,1)\n");
}

TEST(PlateJoins, JoinThroughTwoCornersIsCutOrKeptWhole)
{
    plate_set_t set(wall_with_two_sides());
    EXPECT_EQ(kinds(set), "l(0,1) t(0,2) t(0,3) t(1,2) t(1,3)");
    ASSERT_EQ(set.corners.size(), std::size_t(2));
    const plate_join_ptr along = set.joins[0];  // wall and floor, along x

    const auto copy = set.copy();
    const auto copied_along = copy->joins[0];

    set.split_joins();
    // The wall-floor join is cut at both corners into three overlapping pieces.
    std::vector<plate_join_ptr> pieces;
    for (const auto& j : set.joins)
        if (ids(j) == "0,1") pieces.push_back(j);
    ASSERT_EQ(pieces.size(), std::size_t(3));
    const double bounds[3][2] = {{0, 2.5}, {2, 7.5}, {7, 10}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::abs(pieces[i]->box.min), bounds[i][0], 1e-9);
        EXPECT_NEAR(std::abs(pieces[i]->box.max), bounds[i][1], 1e-9);
    }
    EXPECT_EQ(pieces[0]->c0, nullptr);
    EXPECT_EQ(pieces[0]->c1, pieces[1]->c0);
    EXPECT_EQ(pieces[1]->c1, pieces[2]->c0);
    EXPECT_EQ(pieces[2]->c1, nullptr);
    EXPECT_NE(pieces[1]->c0, pieces[1]->c1);
    for (const auto& c : set.corners) EXPECT_EQ(c->joins.size(), std::size_t(4));  // two wall-floor pieces, two sides

    // The same join kept whole runs freely past both corners.
    quillfab::plate_join_set keep = {copied_along};
    copy->split_joins(keep);
    EXPECT_EQ(copied_along->c0, nullptr);
    EXPECT_EQ(copied_along->c1, nullptr);
    ASSERT_EQ(copied_along->middles.size(), std::size_t(2));
    EXPECT_NE(copied_along->middles[0], copied_along->middles[1]);
    for (auto* m : copied_along->middles) {
        bool ours = false;
        for (const auto& c : copy->corners) ours = ours || c.get() == m;
        EXPECT_TRUE(ours) << "a middle corner of the copy belongs to the copy";
        bool listed = false;
        for (const auto& j : m->joins) listed = listed || j == copied_along;
        EXPECT_TRUE(listed);
    }
    (void)along;
}

TEST(PlateJoins, CopyIsIndependentAndKeepsNullCorners)
{
    plate_set_t set(corner_box());
    set.split_joins();
    const auto copy = set.copy();
    ASSERT_EQ(copy->plates.size(), set.plates.size());
    ASSERT_EQ(copy->joins.size(), set.joins.size());
    ASSERT_EQ(copy->corners.size(), std::size_t(1));
    for (std::size_t i = 0; i < set.plates.size(); ++i) {
        EXPECT_NE(copy->plates[i], set.plates[i]);
        EXPECT_EQ(copy->plates[i]->id, set.plates[i]->id);
    }
    for (std::size_t i = 0; i < set.joins.size(); ++i) {
        const auto& a = set.joins[i];
        const auto& b = copy->joins[i];
        EXPECT_EQ(a->c0 == nullptr, b->c0 == nullptr);
        EXPECT_EQ(a->c1 == nullptr, b->c1 == nullptr);
        for (auto* c : {b->c0, b->c1})
            if (c) EXPECT_EQ(c, copy->corners[0].get());
        for (int s = 0; s < 4; ++s) {
            ASSERT_EQ(a->plates[s] == nullptr, b->plates[s] == nullptr);
            if (!b->plates[s]) continue;
            bool ours = false;
            for (const auto& p : copy->plates) ours = ours || p == b->plates[s];
            EXPECT_TRUE(ours);
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->corners[0]->plates[i], copy->plates[i]);
    copy->plates[0]->height = 9;
    EXPECT_EQ(set.plates[0]->height, 0.5);
}
