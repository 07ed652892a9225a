// Biscuits and dowels between stacked slices: biscuit counts, names, holes
// and marks, the alternating direction, user dowel runs and their hole
// shapes, the dowel diameter rules and the dowel spans.

#include "fab/slicer/biscuits.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerJoineryTestUtil.h"
#include "SlicerTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/error.h"
#include "fab/polygon/polygon.h"

using namespace quillfab;
using namespace joinerytest;

namespace {

using error_list = std::vector<boost::shared_ptr<quillfab::error_t>>;

// A plain stack: one slice per list of parts, 0.15 apart, numbered from 1.
std::vector<slice_ptr> Stack(const std::vector<part_list_t>& parts)
{
    std::vector<slice_ptr> slices;
    // Index and depth start differently: the third slice has index 3 but depth 0.3. Names of
    // joints use the index, while dowel spans use the position in this vector.
    for (size_t k = 0; k < parts.size(); ++k)
        slices.push_back(make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), static_cast<int>(k + 1),
                                    0.15 * k, parts[k]));
    return slices;
}

// What one call gives back; the holes and marks it makes are found on the slices themselves.
struct JointRun
{
    part_list_t pieces;
    error_list errors;
    std::string out;
};

// Changes the parts of the given slices in place, so a test must build a new stack for each run.
JointRun Biscuits(std::vector<slice_ptr>& slices, const prop_manager& props)
{
    JointRun run;
    testing::internal::CaptureStdout();
    run.pieces = slicer::make_biscuits(slices, run.errors, props, {});
    // Ends the capture and restores normal output, so it has to come after the call it watches.
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

// The first polygon is the outline and the others are holes. The part must have an outline,
// because size() - 1 would wrap round to a huge number for an empty list.
size_t Holes(const part_t& part)
{
    return part.polygons.size() - 1;
}

TEST(Biscuits, TwoOverlappingPartsGetTwoBiscuitsOnOppositeSides)
{
    auto props = slicertest::slicer_props();
    auto slices = Stack({{make_part(rect(0, 0, 2, 2))}, {make_part(rect(0, 0, 2, 2))}});
    const JointRun run = Biscuits(slices, *props);
    ASSERT_EQ(run.pieces.size(), 2u);
    for (const auto& piece : run.pieces) {
        // Both biscuits of a pair share one name. L takes the slice's index, counted from 1, and P
        // the part's place in its slice, counted from 0.
        EXPECT_EQ(piece->name, "L1P0-L2P0");
        EXPECT_EQ(piece->colors[0], part_t::color_t(0.0, 0.0, 1.0));
    }
    part_t& P = *slices[0]->parts[0];
    part_t& B = *slices[1]->parts[0];
    EXPECT_EQ(Holes(P), 2u);
    EXPECT_EQ(Holes(B), 2u);
    // Along x for the pair at position 0: the box centre +- 0.4 of its width.
    ASSERT_EQ(P.connector_centers.size(), 2u);
    // The overlap is 2 wide with its centre at 1, so the centres are 1 + 0.4 * 2 = 1.8 and 1 - 0.8
    // = 0.2, the larger one first.
    EXPECT_NEAR(P.connector_centers[0][0], 1.8, 1e-12);
    EXPECT_NEAR(P.connector_centers[0][1], 1.0, 1e-12);
    EXPECT_NEAR(P.connector_centers[1][0], 0.2, 1e-12);
    // Exact equality: both parts must receive the same computed points, or the holes would not
    // line up.
    EXPECT_EQ(P.connector_centers, B.connector_centers);
    // The square hole of side a / 2, clockwise as holes are, and the same
    // marks on both parts.
    EXPECT_NEAR(signed_poly_area(P.polygons[1]), -0.0225 * 0.0225, 1e-15);
    EXPECT_EQ(P.labels, B.labels);
    EXPECT_FALSE(P.labels.empty());
    EXPECT_EQ(P.label_colors[0], part_t::color_t(0.6, 0.2, 1.0));
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.out, "");
}

TEST(Biscuits, DirectionAlternatesBetweenPairs)
{
    auto props = slicertest::slicer_props();
    auto slices = Stack({{make_part(rect(0, 0, 2, 2))}, {make_part(rect(0, 0, 2, 2))}, {make_part(rect(0, 0, 2, 2))}});
    const JointRun run = Biscuits(slices, *props);
    ASSERT_EQ(run.pieces.size(), 4u);
    // Each pair of slices adds two pieces, so entry 2 is the first biscuit of the second pair.
    EXPECT_EQ(run.pieces[2]->name, "L2P0-L3P0");
    // The last slice takes part in the second pair only, so its two centres show that pair's
    // direction alone: x stays at 1.0 while y moves to 1.8 and 0.2.
    const part_t& last = *slices[2]->parts[0];
    ASSERT_EQ(last.connector_centers.size(), 2u);
    EXPECT_NEAR(last.connector_centers[0][0], 1.0, 1e-12);
    EXPECT_NEAR(last.connector_centers[0][1], 1.8, 1e-12);
    EXPECT_NEAR(last.connector_centers[1][1], 0.2, 1e-12);
    // Marks of the second pair differ from those on the middle slice already.
    EXPECT_EQ(Holes(*slices[1]->parts[0]), 4u);
}

struct OverlapCase
{
    const char* name;
    ring_t upper;
    size_t biscuits;
};

class BiscuitOverlap : public testing::TestWithParam<OverlapCase>
{
};

TEST_P(BiscuitOverlap, BiscuitsOnlyWhereTheOverlapIsLargeEnough)
{
    const OverlapCase c = GetParam();
    auto props = slicertest::slicer_props();
    auto slices = Stack({{make_part(rect(0, 0, 2, 2))}, {make_part(c.upper)}});
    const JointRun run = Biscuits(slices, *props);
    EXPECT_EQ(run.pieces.size(), c.biscuits) << c.name;
    // Each biscuit cuts one hole in the lower part, so the two counts agree.
    EXPECT_EQ(Holes(*slices[0]->parts[0]), c.biscuits) << c.name;
    // Unjoined parts fall apart.
    EXPECT_EQ(run.errors.size(), c.biscuits ? 0u : 1u) << c.name;
}

// The sliver overlaps by only 0.01 in x. Both strips cross the full width of 2 and differ just in
// height, 0.4 against 0.2, so the size that decides lies between those heights and not in the
// length of the overlap.
INSTANTIATE_TEST_SUITE_P(Overlaps, BiscuitOverlap,
                         testing::Values(OverlapCase{"apart", rect(3, 0, 5, 2), 0},
                                         OverlapCase{"sliver", rect(1.99, 0, 4, 2), 0},
                                         OverlapCase{"half", rect(1, 0, 3, 2), 2},
                                         // Long thin strips across the square: one
                                         // holds the biscuit, one is too narrow.
                                         OverlapCase{"strip", rect(-5, 0.8, 7, 1.2), 2},
                                         OverlapCase{"narrow strip", rect(-5, 0.9, 7, 1.1), 0}));

TEST(Biscuits, OneSliceMakesNothingAndStaysConnected)
{
    auto props = slicertest::slicer_props();
    auto slices = Stack({{make_part(rect(0, 0, 2, 2))}});
    const JointRun run = Biscuits(slices, *props);
    EXPECT_TRUE(run.pieces.empty());
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(Holes(*slices[0]->parts[0]), 0u);
}

// Slices 1..8; the point (1, 1) lies in parts of slices 3 to 6 only.
std::vector<slice_ptr> DowelStack()
{
    std::vector<part_list_t> parts;
    for (int k = 0; k < 8; ++k) {
        // Positions 2 to 5 are slices 3 to 6. The other parts start at x = 5, well clear of the
        // point.
        const bool holds = k >= 2 && k <= 5;
        parts.push_back({make_part(holds ? rect(0, 0, 2, 2) : rect(5, 0, 7, 2))});
    }
    return Stack(parts);
}

TEST(Dowels, PointInSlicesThreeToSixGivesOneRunWithFourHoles)
{
    auto props = slicertest::slicer_props();
    props->set_prop<bool>("do_dowels", true);
    // The second point lies in no part, so it must leave neither a hole nor a span.
    props->set_prop<std::vector<Vec2>>("dowel_points", {Vec2(1, 1), Vec2(20, 20)});
    auto slices = DowelStack();
    const JointRun run = Biscuits(slices, *props);
    // User dowels replace the biscuits: they cut holes but add no pieces.
    EXPECT_TRUE(run.pieces.empty());
    for (int k = 0; k < 8; ++k) {
        const part_t& part = *slices[k]->parts[0];
        const bool holds = k >= 2 && k <= 5;
        ASSERT_EQ(Holes(part), holds ? 1u : 0u) << k;
        if (!holds) continue;
        EXPECT_EQ(part.polygons[1].size(), 16u);
        // The corners lie on a circle whose diameter is the dowel's 0.25 plus 0.002, so the first
        // one is 0.126 from the point.
        EXPECT_NEAR((part.polygons[1][0] - Vec2(1, 1)).length(), (0.25 + 0.002) / 2, 1e-12);
        EXPECT_LT(signed_poly_area(part.polygons[1]), 0);
        ASSERT_EQ(part.connector_centers.size(), 1u);
    }
    std::vector<slicer::dowel_span_t> spans;
    // The spans are worked out from the connector centres left on the parts by the run above. The
    // returned box covers the parts of the whole stack, including those the dowel misses, hence x
    // from 0 to 7.
    const box_t<2> box = slicer::dowel_spans(slices, spans);
    ASSERT_EQ(spans.size(), 1u);
    // First and last are positions in the vector and both are included: 2 and 5 stand for slices 3
    // and 6.
    EXPECT_EQ(spans[0].first, 2u);
    EXPECT_EQ(spans[0].last, 5u);
    EXPECT_EQ(box.min, Vec2(0, 0));
    EXPECT_EQ(box.max, Vec2(7, 2));
}

struct DowelKindCase
{
    int sides;
    double diameter;
    size_t hole_points;  // 0: biscuits instead
    double width, height;  // of the hole's box
};

class DowelKind : public testing::TestWithParam<DowelKindCase>
{
};

TEST_P(DowelKind, HoleShapeFollowsTheSidesAndDiameter)
{
    const DowelKindCase c = GetParam();
    auto props = slicertest::slicer_props();
    props->set_prop<bool>("do_dowels", true);
    props->set_prop<int>("dowel_sides", c.sides);
    props->set_prop<double>("dowel_diameter", c.diameter);
    props->set_prop<std::vector<Vec2>>("dowel_points", {Vec2(1, 1)});
    auto slices = Stack({{make_part(rect(0, 0, 2, 2))}, {make_part(rect(0, 0, 2, 2))}});
    const JointRun run = Biscuits(slices, *props);
    const part_t& part = *slices[0]->parts[0];
    if (c.hole_points == 0) {
        EXPECT_EQ(run.pieces.size(), 2u);
        // The remaining checks need a dowel hole at polygons[1], which the biscuit case does not
        // have.
        return;
    }
    EXPECT_TRUE(run.pieces.empty());
    ASSERT_EQ(Holes(part), 1u);
    const part_t::ring_t& hole = part.polygons[1];
    EXPECT_EQ(hole.size(), c.hole_points);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const Vec2& p : hole) {
        x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
    }
    // The box tells apart shapes with equal corner counts, such as a rectangle and the same one
    // turned by 90 degrees.
    EXPECT_NEAR(x1 - x0, c.width, 1e-12);
    EXPECT_NEAR(y1 - y0, c.height, 1e-12);
}

// Each size grows by 0.002. The hexagon is 0.2776 from corner to corner along x and narrower along
// y by the factor sqrt(3) / 2. The stock side is 0.155, giving 0.157: kind 13 has it along y and
// kind 14 along x. Twelve sides at 0.2 fall below 2 * 0.155 = 0.31 and become a rectangle, while
// 0.4 stays round. A diameter of 0.1 is below the stock and is raised to it, which gives a square.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DowelKind,
    testing::Values(DowelKindCase{16, 0.0, 0, 0, 0},
                    // Six sides: the hexagonal dowel of 0.2756, whatever the diameter.
                    DowelKindCase{6, 0.0, 6, 0.2776, 0.2776 * std::sqrt(3.0) / 2},
                    DowelKindCase{4, 0.25, 4, 0.252, 0.252},
                    // 12 below twice the stock becomes the 13 rectangle.
                    DowelKindCase{12, 0.2, 4, 0.202, 0.157}, DowelKindCase{12, 0.4, 12, 0.402, 0.402},
                    DowelKindCase{13, 0.1, 4, 0.157, 0.157}, DowelKindCase{14, 0.3, 4, 0.157, 0.302}));

TEST(Dowels, JointPositionsWithinTolerenceShareASpan)
{
    auto slices = Stack({{make_part(rect(0, 0, 2, 2))},
                         {make_part(rect(0, 0, 2, 2))},
                         {make_part(rect(0, 0, 2, 2))},
                         {make_part(rect(0, 0, 2, 2))}});
    slices[0]->parts[0]->connector_centers = {Vec2(1, 1), Vec2(0.5, 0.5)};
    // The first point is off by 5e-9 on each axis and still counts as the same position. The
    // second is off by 2e-8 and counts as a new one, so the limit lies between the two.
    slices[3]->parts[0]->connector_centers = {Vec2(1 + 5e-9, 1 - 5e-9), Vec2(0.5 + 2e-8, 0.5)};
    std::vector<slicer::dowel_span_t> spans;
    slicer::dowel_spans(slices, spans);
    ASSERT_EQ(spans.size(), 3u);
    // The span keeps the coordinates it met first; the later, slightly shifted point only extends
    // it.
    EXPECT_EQ(spans[0].point, Vec2(1, 1));
    EXPECT_EQ(spans[0].first, 0u);
    // The two middle slices have no centre here, yet the span reaches from 0 to 3, since it
    // records just the first and last slice that have one.
    EXPECT_EQ(spans[0].last, 3u);
    EXPECT_EQ(spans[1].last, 0u);
    // The shifted point opens a third span of its own instead of extending the one that ended at
    // slice 0.
    EXPECT_EQ(spans[2].first, 3u);
}

}  // namespace
