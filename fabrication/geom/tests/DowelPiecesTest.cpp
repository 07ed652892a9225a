// Dowel pieces: slot dowels as chamfered strips, cross dowels with and
// without their catch and holes, the diameter adjustments and their
// messages, and the dowel kinds that draw nothing.

#include "fab/slicer/dowel_pieces.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerJoineryTestUtil.h"
#include "SlicerTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/polygon/polygon.h"

using namespace quillfab;
using namespace joinerytest;

namespace {

// Four stacked slices at the depths, a dowel's joint position (1, 1) in the
// first and the last; the parts reach from x = -2.
std::vector<slice_ptr> DowelledStack(double first_depth, double last_depth)
{
    const double depths[] = {first_depth, first_depth + 0.2, first_depth + 0.4, last_depth};
    std::vector<slice_ptr> slices;
    for (int k = 0; k < 4; ++k) {
        slices.push_back(make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), k + 1, depths[k],
                                    {make_part(rect(-2, 0, 2, 2))}));
    }
    slices[0]->parts[0]->connector_centers = {Vec2(1, 1)};
    slices[3]->parts[0]->connector_centers = {Vec2(1, 1)};
    return slices;
}

struct DowelRun
{
    bool added = false;
    std::string out;
};

DowelRun AddDowels(std::vector<slice_ptr>& slices, int sides, double diameter, double tool = 0)
{
    auto props = slicertest::slicer_props();
    props->set_prop<bool>("do_dowels", true);
    props->set_prop<int>("dowel_sides", sides);
    props->set_prop<double>("dowel_diameter", diameter);
    props->set_prop<double>("tool_diameter", tool);
    DowelRun run;
    testing::internal::CaptureStdout();
    run.added = slicer::add_dowel_slice(slices, *props);
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

class SlotDowel : public testing::TestWithParam<int>
{
};

// A span from depth 0.5 to 2.5: a strip 2 long, 0.25 wide, its corners cut
// by l / 8, at 3 l from the parts' left edge.
TEST_P(SlotDowel, KindsThirteenAndFourteenGiveTheChamferedOctagon)
{
    auto slices = DowelledStack(0.5, 2.5);
    const DowelRun run = AddDowels(slices, GetParam(), 0.25);
    ASSERT_TRUE(run.added);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(slices.size(), 5u);
    EXPECT_EQ(slices[4]->prefix, "Dowel");
    EXPECT_EQ(slices[4]->index, 4);
    ASSERT_EQ(slices[4]->parts.size(), 1u);
    const part_t& piece = *slices[4]->parts[0];
    ASSERT_EQ(piece.polygons.size(), 1u);
    const double l = 0.125, c = l / 8, x = -2 + 3 * l, v = 1;
    const std::vector<Vec2> octagon{Vec2(x + l, -v + c), Vec2(x + l, v - c),  Vec2(x + l - c, v),  Vec2(x - l + c, v),
                                    Vec2(x - l, v - c),  Vec2(x - l, -v + c), Vec2(x - l + c, -v), Vec2(x + l - c, -v)};
    EXPECT_NEAR(poly_area(piece.polygons[0]), 0.25 * 2 - 2 * c * c, 1e-12);
    ASSERT_EQ(piece.polygons[0].size(), 8u);
    for (const Vec2& corner : octagon) {
        double nearest = 1e9;
        for (const Vec2& p : piece.polygons[0]) nearest = std::min(nearest, (p - corner).length());
        EXPECT_LT(nearest, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlotDowel, testing::Values(13, 14));

struct CrossCase
{
    double last_depth;  // from 0.5: the dowel's length is the difference
    double tool;
    bool lock;
    size_t ring_points;  // of each of the two pieces
};

class CrossDowel : public testing::TestWithParam<CrossCase>
{
};

TEST_P(CrossDowel, LockAndHolesOnlyWhenLongEnough)
{
    const CrossCase c = GetParam();
    auto slices = DowelledStack(0.5, c.last_depth);
    const DowelRun run = AddDowels(slices, 12, 0.4, c.tool);
    ASSERT_TRUE(run.added);
    EXPECT_EQ(run.out, "");
    const part_list_t& pieces = slices[4]->parts;
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces) {
        EXPECT_EQ(piece->polygons.size(), c.lock ? 2u : 1u);
        EXPECT_EQ(piece->polygons[0].size(), c.ring_points);
        if (c.lock) {
            // The hole is t wide and d high.
            EXPECT_NEAR(-signed_poly_area(piece->polygons[1]), 0.155 * 0.4, c.tool ? 1e-3 : 1e-12);
        }
    }
    // Piece B sits 3 l beyond piece A.
    EXPECT_NEAR(part_extent(*pieces[0])[0], 0.4, 1e-12);
    EXPECT_NEAR(pieces[1]->box.min[0] - pieces[0]->box.min[0], 0.6, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CrossDowel,
                         testing::Values(CrossCase{2.5, 0, true, 20},   // v = 1 >= 5 l
                                         CrossCase{2.0, 0, false, 12},  // v = 0.75 < 5 l
                                         // Reliefs at the six inside corners: the slot's end
                                         // and two at each catch.
                                         CrossCase{2.5, 0.02, true, 20 + 6 * 8}));

TEST(DowelPieces, ThinDiameterPrintsBothMessagesAndDrawsSlotDowels)
{
    auto slices = DowelledStack(0.5, 2.5);
    const DowelRun run = AddDowels(slices, 12, 0.1);
    ASSERT_TRUE(run.added);
    EXPECT_EQ(run.out,
              "dowel diameter is too small - modifying\n"
              "can't fabricate a cross dowel this small - changing to slot\n");
    ASSERT_EQ(slices[4]->parts.size(), 1u);
    EXPECT_EQ(slices[4]->parts[0]->polygons[0].size(), 8u);
    EXPECT_NEAR(part_extent(*slices[4]->parts[0])[0], 0.155, 1e-12);
}

struct NothingCase
{
    int sides;
    double diameter;
    bool joints;
};

class NoDowelPieces : public testing::TestWithParam<NothingCase>
{
};

TEST_P(NoDowelPieces, DrawNothing)
{
    const NothingCase c = GetParam();
    auto slices = DowelledStack(0.5, 2.5);
    if (!c.joints)
        for (auto& slice : slices) slice->parts[0]->connector_centers.clear();
    const DowelRun run = AddDowels(slices, c.sides, c.diameter);
    EXPECT_FALSE(run.added);
    EXPECT_EQ(slices.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDowelPieces,
                         testing::Values(NothingCase{16, 0.25, true}, NothingCase{4, 0.25, true},
                                         NothingCase{6, 0.25, true}, NothingCase{13, 0.0, true},
                                         NothingCase{13, 0.25, false}));

}  // namespace
