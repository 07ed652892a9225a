// Outlines of the next slice's parts etched onto the parts below them: a
// small square on a large one, equal squares, a part crossing the margin,
// the last slice, and identical lines on every run.

#include "fab/slicer/outline.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerJoineryTestUtil.h"

using namespace quillfab;
using namespace joinerytest;

namespace {

std::vector<slice_ptr> TwoLayers(const ring_t& lower, const ring_t& upper)
{
    return {make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 1, 0, {make_part(lower)}),
            make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 2, 0.15, {make_part(upper)})};
}

const part_t::color_t kYellow(1.0, 1.0, 0.0);

TEST(Outline, SmallSquareOnLargeOneGivesOneClosedYellowLine)
{
    auto slices = TwoLayers(rect(0, 0, 3, 3), rect(1, 1, 2, 2));
    slicer::outline(slices, 0.15);
    const part_t& lower = *slices[0]->parts[0];
    ASSERT_EQ(lower.labels.size(), 1u);
    EXPECT_EQ(lower.label_colors[0], kYellow);
    const ring_t& line = lower.labels[0];
    ASSERT_EQ(line.size(), 5u);
    // The ring's last point, then its four points in order, each jittered by
    // at most 1e-6 of the square's size.
    const std::vector<Vec2> expected{Vec2(1, 2), Vec2(1, 1), Vec2(2, 1), Vec2(2, 2), Vec2(1, 2)};
    for (size_t k = 0; k < 5; ++k) EXPECT_LT((line[k] - expected[k]).length(), 2e-6) << k;
    EXPECT_EQ(line.front(), line.back());
    EXPECT_TRUE(slices[1]->parts[0]->labels.empty());
}

TEST(Outline, EqualSquaresGiveNothing)
{
    auto slices = TwoLayers(rect(0, 0, 2, 2), rect(0, 0, 2, 2));
    slicer::outline(slices, 0.15);
    EXPECT_TRUE(slices[0]->parts[0]->labels.empty());
}

TEST(Outline, PartCrossingTheMarginGivesOpenLinesEndingOnIt)
{
    auto slices = TwoLayers(rect(0, 0, 3, 3), rect(2, 1, 4, 2));
    slicer::outline(slices, 0.15);
    const part_t& lower = *slices[0]->parts[0];
    // The walk starts inside, at the ring's last point (2, 2): down the left
    // side and out across the margin's edge at x = 2.85; back in across it
    // on the top side to (2, 2). Together the two lines run along the
    // square's stretch inside the region.
    ASSERT_EQ(lower.labels.size(), 2u);
    const ring_t& out = lower.labels[0];
    const ring_t& back = lower.labels[1];
    ASSERT_EQ(out.size(), 3u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_LT((out[0] - Vec2(2, 2)).length(), 1e-5);
    EXPECT_LT((out[1] - Vec2(2, 1)).length(), 1e-5);
    EXPECT_NEAR(out[2][0], 2.85, 1e-5);
    EXPECT_NEAR(back[0][0], 2.85, 1e-5);
    EXPECT_EQ(back[1], out[0]);
}

TEST(Outline, SingleSliceAndApartPartsGetNothing)
{
    std::vector<slice_ptr> one{make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 1, 0, {make_part(rect(0, 0, 3, 3))})};
    slicer::outline(one, 0.15);
    EXPECT_TRUE(one[0]->parts[0]->labels.empty());
    auto apart = TwoLayers(rect(0, 0, 3, 3), rect(5, 0, 6, 1));
    slicer::outline(apart, 0.15);
    EXPECT_TRUE(apart[0]->parts[0]->labels.empty());
}

// A ring with a hole above a plate with a hole: several shells and the
// holes' outlines too; the same lines, bit for bit, on a second run.
TEST(Outline, TwoRunsGiveIdenticalLines)
{
    auto make = [] {
        std::vector<slice_ptr> slices{
            make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 1, 0,
                       {make_part(rect(0, 0, 10, 10), {rect(4, 4, 6, 6, true)}), make_part(rect(12, 0, 14, 2))}),
            make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 2, 0.15,
                       {make_part(rect(1, 1, 9, 9), {rect(3, 3, 7, 7, true)}), make_part(rect(11, 0.5, 13, 1.5))})};
        slicer::outline(slices, 0.15);
        return slices;
    };
    const auto first = make(), second = make();
    for (size_t p = 0; p < 2; ++p) {
        const part_t& a = *first[0]->parts[p];
        const part_t& b = *second[0]->parts[p];
        ASSERT_FALSE(a.labels.empty());
        EXPECT_EQ(a.labels, b.labels);
    }
    EXPECT_EQ(first[0]->parts[0]->labels.size(), 2u);
    // The first point of the first line, jittered from (1, 9) by the first
    // draws of the seed-5489 generator.
    const Vec2 p = first[0]->parts[0]->labels[0][0];
    EXPECT_NE(p, Vec2(1, 9));
    EXPECT_LT((p - Vec2(1, 9)).length(), 8e-6 * std::sqrt(2.0));
}

}  // namespace
