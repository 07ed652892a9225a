// Labels on the slicer's parts: the fits map's runs and its size limit, the
// largest label box (its height a whole number of cells, its box inside the
// part, checked by brute force on a rectangle, an L and a ring), the
// box-centre fallback of a thin ring, empty names, nearest fits, marks in
// single precision, rectangles and tabs.

#include "fab/slicer/labels.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerTestUtil.h"
#include "fab/common/font.h"
#include "fab/slicer/fits_map.h"
#include "fab/slicer/slice.h"
#include "quill/Debug.h"

using namespace quillfab;
using namespace slicertest;

namespace {

using ring_t = part_t::ring_t;

ring_t rect(double x0, double y0, double x1, double y1)
{
    return {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
}

ring_t reversed(ring_t r)
{
    std::reverse(r.begin(), r.end());
    return r;
}

boost::shared_ptr<part_t> part_of(const part_t::ring_list_t& rings, const std::string& name)
{
    auto parts = make_parts(rings, 4, 0, 0.002);
    EXPECT_EQ(parts.size(), 1u);
    parts[0]->name = name;
    return parts[0];
}

box_t<2> box_of(double x0, double y0, double x1, double y1)
{
    box_t<2> b;
    b.min = Vec2(x0, y0);
    b.max = Vec2(x1, y1);
    return b;
}

}  // namespace

TEST(SliceLabelsTest, FitsMapRunsReachTheBoundary)
{
    // An L: the 4 x 4 square without its upper right quarter.
    const part_t::ring_list_t L = {{Vec2(0, 0), Vec2(4, 0), Vec2(4, 2), Vec2(2, 2), Vec2(2, 4), Vec2(0, 4)}};
    fits_map_t map(1.0, box_of(0, 0, 4, 4), L);
    EXPECT_EQ(map.counts[0], 4);
    EXPECT_EQ(map.counts[1], 4);
    struct Case
    {
        int i, j;
        Vec2 runs;
    };
    const std::vector<Case> cases = {
        {0, 0, Vec2(0.5, 0.5)},    {1, 1, Vec2(1.5, 1.5)},   {3, 1, Vec2(0.5, 0.5)},
        {1, 3, Vec2(0.5, 0.5)},    {3, 0, Vec2(0.5, 0.5)},   {2, 1, Vec2(1.5, 0.5)},
        {3, 3, Vec2(-1.5, -1.5)},  // outside, beyond the last crossing on both lines
        {2, 2, Vec2(-0.5, -0.5)},  // outside, just past the inner corner
        {-1, 0, Vec2(0, 0)},       {4, 4, Vec2(0, 0)},       // off the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
        EXPECT_NEAR(map.runs(c.i, c.j)[0], c.runs[0], 1e-12);
        EXPECT_NEAR(map.runs(c.i, c.j)[1], c.runs[1], 1e-12);
    }
}

TEST(SliceLabelsTest, FitsMapRefusesTenThousandCellsAlongAnAxis)
{
    const part_t::ring_list_t square = {rect(0, 0, 1, 1)};
    struct Case
    {
        box_t<2> box;
        const char* message;
    };
    const std::vector<Case> cases = {
        {box_of(0, 0, 10000, 1), "invalid fits map size 10000 by 1"},
        {box_of(0, 0, 2, 12345), "invalid fits map size 2 by 12345"},
    };
    for (const Case& c : cases) {
        try {
            fits_map_t map(1.0, c.box, square);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    fits_map_t wide(1.0, box_of(0, 0, 9999, 1), square);
    EXPECT_EQ(wide.counts[0], 9999);
}

// The label's box, centre -/+ (W H / 2, H / 2), lies inside the part: every
// sample of it shrunk by one grid cell is inside, and so is every point of the
// strokes written.
TEST(SliceLabelsTest, LabelBoxesLieInsideTheirParts)
{
    struct Case
    {
        const char* shape;
        part_t::ring_list_t rings;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"rectangle", {rect(0, 0, 4, 1)}, "12"},
        {"tall rectangle", {rect(0, 0, 0.5, 6)}, "Z-3"},
        {"L", {{Vec2(0, 0), Vec2(6, 0), Vec2(6, 1), Vec2(1, 1), Vec2(1, 5), Vec2(0, 5)}}, "Y-14-2"},
        {"ring", {rect(0, 0, 10, 10), reversed(rect(2, 2, 8, 8))}, "slice-7"},
        {"long thin sliver", {{Vec2(0, 0), Vec2(30, 0.2), Vec2(0, 1)}}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        auto part = part_of(c.rings, c.name);
        slicer::label_place_t place;
        ASSERT_TRUE(slicer::find_label_place(*part, place));
        ASSERT_GT(place.spacing, 0);
        // A whole number k >= 1 of cells in the half-height.
        const double k = place.height / (2 * place.spacing);
        EXPECT_GE(k, 1 - 1e-9);
        EXPECT_NEAR(k, std::round(k), 1e-9);

        const double W = get_width_of(c.name, 0.3);
        const double hx = W * place.height / 2 - place.spacing, hy = place.height / 2 - place.spacing;
        for (int a = 0; a <= 20 && hx > 0 && hy > 0; ++a)
            for (int b = 0; b <= 20; ++b) {
                const Vec2 p = place.centre + Vec2(hx * (a / 10.0 - 1), hy * (b / 10.0 - 1));
                ASSERT_TRUE(inside_part(*part, p)) << p[0] << ", " << p[1];
            }

        slicer::label(part);
        ASSERT_FALSE(part->labels.empty());
        for (size_t n = 0; n < part->labels.size(); ++n) {
            EXPECT_EQ(part->label_colors[n], part_t::color_t(1, 0, 0));
            for (const Vec2& p : part->labels[n]) EXPECT_TRUE(inside_part(*part, p)) << p[0] << ", " << p[1];
        }
    }
}

TEST(SliceLabelsTest, ThinRingFallsBackToItsBoxCentre)
{
    auto part = part_of({rect(0, 0, 10, 6), reversed(rect(0.003, 0.003, 9.997, 5.997))}, "Z-12");
    slicer::label_place_t place;
    ASSERT_TRUE(slicer::find_label_place(*part, place));
    EXPECT_EQ(place.spacing, 0);
    EXPECT_NEAR(place.centre[0], 5, 1e-12);
    EXPECT_NEAR(place.centre[1], 3, 1e-12);
    const double W = get_width_of("Z-12", 0.3);
    EXPECT_NEAR(place.height, std::min(6.0, 10 / std::max(W, 0.8)), 1e-12);
    slicer::label(part);
    EXPECT_FALSE(part->labels.empty());
}

TEST(SliceLabelsTest, EmptyNamesGetNoStrokes)
{
    auto part = part_of({rect(0, 0, 4, 1)}, "");
    slicer::label_place_t place;
    EXPECT_FALSE(slicer::find_label_place(*part, place));
    slicer::label(part);
    EXPECT_TRUE(part->labels.empty());
    // A named part without rings has nothing to write on.
    boost::shared_ptr<part_t> bare(new part_t(4, 0.002));
    bare->name = "3";
    slicer::label(bare);
    EXPECT_TRUE(bare->labels.empty());
}

TEST(SliceLabelsTest, SliceLabelsEachPart)
{
    auto parts = make_parts({rect(0, 0, 3, 1), rect(5, 0, 8, 1), rect(0, 3, 3, 4)}, 4, 0, 0.002);
    boost::shared_ptr<slice_t> slice(new slice_t("Z", slice_t::frame_t::identity(), 4, 0, parts));
    slicer::label(slice);
    for (const auto& part : slice->parts) EXPECT_FALSE(part->labels.empty()) << part->name;
}

TEST(SliceLabelsTest, NearestFitStaysInTheTargetsCellWhenItFits)
{
    const part_t::ring_list_t square = {rect(0, 0, 10, 10)};
    fits_map_t map(0.5, box_of(0, 0, 10, 10), square);
    struct Case
    {
        Vec2 target;
        Vec2 centre;
    };
    const std::vector<Case> cases = {
        {Vec2(3.2, 4.1), Vec2(3.25, 4.25)},  // fits where it is
        {Vec2(0.1, 0.1), Vec2(1.25, 1.25)},  // the nearest cell a unit half box fits
        {Vec2(-5, 5.1), Vec2(1.25, 5.25)},   // outside the grid, to the left
    };
    for (const Case& c : cases) {
        Vec2 centre;
        ASSERT_TRUE(map.nearest_fit(Vec2(1, 1), c.target, centre));
        EXPECT_NEAR(centre[0], c.centre[0], 1e-12);
        EXPECT_NEAR(centre[1], c.centre[1], 1e-12);
    }
    Vec2 centre;
    EXPECT_FALSE(map.nearest_fit(Vec2(6, 1), Vec2(5, 5), centre));  // wider than the part
}

TEST(SliceLabelsTest, MarksAreRaysInSinglePrecision)
{
    const Vec2 centre(1.5, -2);
    const Vec2 size(0.3, 0.2);
    const float L = 1.25f * 0.3f;
    auto end = [&](double degrees) {
        const float theta = static_cast<float>(degrees * M_PI / 180);
        return Vec2(centre[0] + std::sin(theta) * L, centre[1] + std::cos(theta) * L);
    };
    struct Case
    {
        int mark;
        std::vector<double> angles;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {5, {0, 180}},
        {1, {0}},
        {16, {45}},
        {255, {0, 90, 180, 270, 45, 135, 225, 315}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        const auto rays = slicer::make_mark(c.mark, centre, size);
        ASSERT_EQ(rays.size(), c.angles.size());
        for (size_t k = 0; k < rays.size(); ++k) {
            ASSERT_EQ(rays[k].size(), 2u);
            EXPECT_EQ(rays[k][0], centre);
            EXPECT_EQ(rays[k][1], end(c.angles[k]));
        }
    }
    // The ray down keeps single precision's sine of pi, off the axis.
    const auto down = slicer::make_mark(4, centre, size);
    EXPECT_NE(down[0][1][0], centre[0]);
    EXPECT_NEAR(down[0][1][0], centre[0], 1e-6);
    EXPECT_THROW(slicer::make_mark(256, centre, size), quill::debug::assertion_error);
}

TEST(SliceLabelsTest, RectanglesAndTabs)
{
    const ring_t r = slicer::rectangle_polygon(Vec2(0, 0), Vec2(1, 2));
    const ring_t expected = {Vec2(-1, -2), Vec2(1, -2), Vec2(1, 2), Vec2(-1, 2)};
    EXPECT_EQ(r, expected);
    EXPECT_GT(ring_area(r), 0);
    const ring_t tab = slicer::tab_polygon(Vec2(1, 1), Vec2(3, 1));
    const ring_t tab_expected = {Vec2(-2, 0), Vec2(4, 0), Vec2(4, 1), Vec2(3, 2), Vec2(-1, 2), Vec2(-2, 1)};
    ASSERT_EQ(tab.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(tab[k][0], tab_expected[k][0], 1e-12);
        EXPECT_NEAR(tab[k][1], tab_expected[k][1], 1e-12);
    }
}
