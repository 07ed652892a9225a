// Slicing a mesh into flat parts: the planar stack and its lattice, listed
// and symmetric depths, the waffle's second stack, radial fins cut back from
// their axis, the spline family and its Catmull-Rom path, the slicing frame,
// and the refusal of spacings that cannot lay out slices. Models are coarse
// CAD boxes, long thin slivers, spheres, several shells, an open box and a
// 1M-triangle torus.

#include "fab/slicer/mesh_slicer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/plane.h"
#include "fab/basics/soup.h"
#include "fab/mesh/cut.h"
#include "fab/mesh/find_mesh_errors.h"
#include "fab/slicer/catmull_rom_tessellator.h"
#include "fab/slicer/detail/plane_sections.h"
#include "fab/slicer/slice.h"
#include "fab/slicer/spline_slices.h"

using namespace quillfab;
using namespace slicertest;

namespace {

using frame_t = slice_t::frame_t;

// The frame's x axis is up cross normal, (0, 1, 0) x (0, 0, 1) = (1, 0, 0), so the columns are the
// world axes and a slice's depth is simply its z.
frame_t identity()
{
    return slicer::slice_frame(Vec3(0, 0, 1), Vec3(0, 1, 0));
}

std::vector<double> depths_of(const slicer::slice_list_t& slices)
{
    std::vector<double> d;
    for (const auto& s : slices) d.push_back(s->depth);
    return d;
}

std::vector<std::string> names_of(const slicer::slice_list_t& slices)
{
    std::vector<std::string> n;
    for (const auto& s : slices) n.push_back(s->name());
    return n;
}

// Expanded along the first row. For an orthonormal frame the result is +1 when right-handed and -1
// when mirrored, which is how the waffle test tells its two stacks apart.
double determinant(const frame_t& f)
{
    return f(0, 0) * (f(1, 1) * f(2, 2) - f(1, 2) * f(2, 1)) - f(0, 1) * (f(1, 0) * f(2, 2) - f(1, 2) * f(2, 0)) +
           f(0, 2) * (f(1, 0) * f(2, 1) - f(1, 1) * f(2, 0));
}

box_t<2> slice_box(const slice_t& slice)
{
    box_t<2> box;
    for (const auto& part : slice.parts) box = box.merge(part->box);
    return box;
}

}  // namespace

// Four spacings of 0.3 are needed to cover the height of 1, so the lattice starts from 0.5 - (4 +
// 0.5) * 0.3 / 2 = -0.175. Steps of 0.3 from there give 0.125, 0.425 and 0.725; the next, 1.025,
// lies above the cube, which leaves three slices.
TEST(MeshSlicerTest, UnitCubeStackSitsOnTheCentredLattice)
{
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    auto props = slicer_props();
    props->set_prop<double>("slice_depth", 0.3);
    // Each capture must be closed by GetCapturedStderr before the next one starts, because gtest
    // allows a single stderr capturer at a time. Here the captured text is also checked for the
    // slice count.
    testing::internal::CaptureStderr();
    const auto slices = slicer::slice(*tree, *props, identity());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("slices = 3\n"), std::string::npos) << err;
    ASSERT_EQ(slices.size(), 3u);
    const double expected[3] = {0.125, 0.425, 0.725};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(slices[k]->depth, expected[k], 1e-12);
        EXPECT_NEAR(slices[k]->station, expected[k], 1e-12);
        EXPECT_EQ(slices[k]->index, k + 1);
        // A lone stack has no prefix, so its parts are named by the bare one-based index. The
        // waffle test shows the prefixed form, such as Z-1.
        EXPECT_EQ(slices[k]->prefix, "");
        ASSERT_EQ(slices[k]->parts.size(), 1u);
        EXPECT_EQ(slices[k]->parts[0]->name, std::to_string(k + 1));
        EXPECT_NEAR(part_area(*slices[k]->parts[0]), 1.0, 1e-7);
    }
}

// Stacks over the models users bring: each row the model, the spacing, the
// normal, and per slice the expected part count and net area.
TEST(MeshSlicerTest, StacksOfUserModels)
{
    struct Case
    {
        const char* name;
        // A function rather than a mesh, so that a row's model is built only when the loop reaches
        // it.
        std::function<quill::Ref<quill::TriMesh>()> model;
        double spacing;
        Vec3 normal;
        std::vector<double> depths;
        size_t parts;
        std::function<double(double)> area;  // expected net area per slice at a depth
        // The flat-sided boxes have exact areas and need only 1e-6. The sphere's sections are
        // polygons standing in for circles of area pi * (1 - h^2), so its row allows 3 percent.
        double tolerance;  // relative; the booleans' jitter is 1e-9 of the model's size
    };
    const std::vector<Case> cases = {
        {"coarse CAD box", [] { return box_mesh(Vec3(-2, -1, 0), Vec3(2, 1, 3)); }, 1.0, Vec3(0, 0, 1),
         {0.75, 1.75, 2.75}, 1, [](double) { return 8.0; }, 1e-6},
        {"long thin slivers across", [] { return box_mesh(Vec3(0, 0, 0), Vec3(10, 0.05, 0.05)); }, 1.0,
         Vec3(1, 0, 0), {0.75, 1.75, 2.75, 3.75, 4.75, 5.75, 6.75, 7.75, 8.75, 9.75}, 1,
         [](double) { return 0.0025; }, 1e-6},
        {"long thin slivers along", [] { return box_mesh(Vec3(0, 0, 0), Vec3(10, 0.05, 1)); }, 0.5,
         Vec3(0, 0, 1), {0.375, 0.875}, 1, [](double) { return 0.5; }, 1e-6},
        {"two shells", [] {
             auto m = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
             add_box(*m, Vec3(3, 0, 0), Vec3(4, 2, 1));
             return m;
         },
         0.5, Vec3(0, 0, 1), {0.375, 0.875}, 2, [](double) { return 3.0; }, 1e-6},
        {"sphere", [] { return sphere_mesh(64, 128, 1.0); }, 0.3, Vec3(0, 0, 1),
         {-0.825, -0.525, -0.225, 0.075, 0.375, 0.675, 0.975}, 1, [](double h) { return M_PI * (1 - h * h); }, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = c.model();
        auto tree = tree_of(*mesh);
        auto props = slicer_props();
        props->set_prop<double>("slice_depth", c.spacing);
        testing::internal::CaptureStderr();
        // The up vector (0, 1, 1) is parallel to neither normal used in the table, so one value
        // serves all rows; slice_frame keeps only the part of it that lies in the slicing plane.
        const auto slices = slicer::slice(*tree, *props, slicer::slice_frame(c.normal, Vec3(0, 1, 1)));
        testing::internal::GetCapturedStderr();
        // The count has to be fatal on a mismatch, since the loop below indexes the expected
        // depths by slice number.
        ASSERT_EQ(slices.size(), c.depths.size());
        for (size_t k = 0; k < slices.size(); ++k) {
            EXPECT_NEAR(slices[k]->depth, c.depths[k], 1e-9);
            ASSERT_EQ(slices[k]->parts.size(), c.parts);
            // Summed over the parts because a slice can hold several: the two shells give 1 * 1 +
            // 1 * 2 = 3 from two parts at each depth.
            double area = 0;
            for (const auto& part : slices[k]->parts) area += part_area(*part);
            const double expected = c.area(c.depths[k]);
            EXPECT_NEAR(area, expected, c.tolerance * expected);
        }
    }
}

TEST(MeshSlicerTest, ListedDepthsAreSortedAndMissesUseNoIndex)
{
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    struct Case
    {
        std::vector<double> listed;
        std::vector<double> depths;
    };
    const std::vector<Case> cases = {
        {{0.9, 0.1, 0.5}, {0.1, 0.5, 0.9}},
        {{2.0, 0.3, -1.0, 0.6}, {0.3, 0.6}},  // planes off the model make no slice
        {{0.5}, {0.5}},
    };
    for (const Case& c : cases) {
        auto props = slicer_props();
        props->set_prop<std::vector<double>>("depths1", c.listed);
        testing::internal::CaptureStderr();
        const auto slices = slicer::slice(*tree, *props, identity());
        testing::internal::GetCapturedStderr();
        // An exact comparison of doubles: listed depths must come through sorted but otherwise
        // unchanged, with no lattice arithmetic applied to them.
        EXPECT_EQ(depths_of(slices), c.depths);
        // Numbering counts the slices made, not the depths listed. In the second row -1.0 sorts
        // first but misses the cube, so 0.3 still gets index 1 and 0.6 index 2.
        for (size_t k = 0; k < slices.size(); ++k) EXPECT_EQ(slices[k]->index, int(k) + 1);
    }
}

// The planes lie at 0.5 plus or minus multiples of 0.2, and -0.1 and 1.1 fall off the model. The
// height of 1.05 puts the box's middle at 0.525, so a stack centred on the box instead of on
// radial_center would miss these depths, as would one that applied the offset.
TEST(MeshSlicerTest, SymmetricStackCentresOnTheRadialCentre)
{
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1.05));
    auto tree = tree_of(*mesh);
    auto props = slicer_props();
    props->set_prop<double>("slice_depth", 0.2);
    props->set_prop<double>("slice_offset", 0.07);  // no effect on a symmetric stack
    props->set_prop<bool>("symmetric", true);
    props->set_prop<Vec3>("radial_center", Vec3(0, 0, 0.5));
    testing::internal::CaptureStderr();
    const auto slices = slicer::slice(*tree, *props, identity());
    testing::internal::GetCapturedStderr();
    const std::vector<double> expected = {0.1, 0.3, 0.5, 0.7, 0.9};
    ASSERT_EQ(slices.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(slices[k]->depth, expected[k], 1e-12);
}

TEST(MeshSlicerTest, WaffleCrossesWithALeftHandedSecondStack)
{
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    auto props = slicer_props();
    props->set_prop<bool>("is_waffle", true);
    props->set_prop<double>("slice_depth", 0.3);
    // One spline point is no path: the second family is the planar stack.
    props->set_prop<std::vector<Vec2>>("spline_points", {Vec2(0, 0)});
    testing::internal::CaptureStderr();
    const auto slices = slicer::slice(*tree, *props, identity());
    testing::internal::GetCapturedStderr();
    // The first stack comes before the second in the list, and each restarts its index at 1. Other
    // tests rely on this order when they skip the first stack by a fixed number of slices.
    const std::vector<std::string> names = {"Z-1", "Z-2", "Z-3", "Y-1", "Y-2", "Y-3"};
    EXPECT_EQ(names_of(slices), names);
    ASSERT_EQ(slices.size(), 6u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(determinant(slices[k]->frame), 1.0, 1e-12);
        const auto& y = *slices[3 + k];
        // With its normal along (0, 1, 0) and its y axis along (0, 0, 1), a determinant of -1
        // means the x axis is (1, 0, 0), the same as the first stack's. A right-handed frame would
        // have to flip x.
        EXPECT_NEAR(determinant(y.frame), -1.0, 1e-12);
        EXPECT_NEAR(y.normal()[1], 1.0, 1e-12);  // normal along the first frame's up
        EXPECT_NEAR(y.frame(2, 1), 1.0, 1e-12);  // y axis along the first normal
        EXPECT_NEAR(y.depth, slices[k]->depth, 1e-12);  // unset waffle depth and offset follow the first
        EXPECT_EQ(y.parts[0]->name, "Y-" + std::to_string(k + 1));
    }
    // The same properties are reused, so the first stack keeps its three slices and only the
    // second family changes.
    props->set_prop<double>("waffle_depth", 0.5);
    props->set_prop<double>("waffle_offset", 0.1);
    testing::internal::CaptureStderr();
    const auto own = slicer::slice(*tree, *props, identity());
    testing::internal::GetCapturedStderr();
    // Its own lattice: m = 0.5 - (2 + 0.5) * 0.5 / 2 + 0.1 = -0.025.
    ASSERT_EQ(own.size(), 5u);
    // The first three entries are the 0.3 stack, so the second family starts at index 3. From
    // -0.025, steps of 0.5 give 0.475 and 0.975, and the next, 1.475, is past the cube.
    EXPECT_NEAR(own[3]->depth, 0.475, 1e-12);
    EXPECT_NEAR(own[4]->depth, 0.975, 1e-12);
}

// Fins that share an axis would run into each other there, so each is cut back to a hub distance.
// With a stock depth of 0.155 and a right angle between neighbours, fins stopping 0.155 / 2 =
// 0.0775 from the axis just meet at their corners. A single fin has no neighbour and needs no cut.
TEST(MeshSlicerTest, RadialFinsStopAtTheHub)
{
    auto mesh = box_mesh(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    struct Case
    {
        int fins;
        // Explicit angles in radians, one per fin; when empty, the fins are spread evenly over the
        // full turn.
        std::vector<double> angles;
        double offset;
        std::vector<double> stations;
        double hub;
    };
    const std::vector<Case> cases = {
        {4, {}, 0, {0, M_PI / 2, M_PI, 3 * M_PI / 2}, 0.0775},
        {4, {}, 0.1, {0.1, 0.1 + M_PI / 2, 0.1 + M_PI, 0.1 + 3 * M_PI / 2}, 0.0775},
        {1, {}, 0, {0}, 0},                             // one fin reaches the axis
        {2, {0, M_PI / 2}, 0, {0, M_PI / 2}, 0.0775},  // the gap to the listed neighbour sets the hub
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fins);
        auto props = slicer_props();
        // Fins take the place of the waffle's second stack, so the waffle setting must be on for
        // them to appear.
        props->set_prop<bool>("is_waffle", true);
        props->set_prop<double>("slice_depth", 0.5);
        props->set_prop<int>("radial_slices", c.fins);
        props->set_prop<double>("radial_offset", c.offset);
        props->set_prop<double>("stock_depth", 0.155);
        props->set_prop<std::vector<double>>("depths2", c.angles);
        testing::internal::CaptureStderr();
        const auto slices = slicer::slice(*tree, *props, identity());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("radial slices = " + std::to_string(c.fins) + "\n"), std::string::npos) << err;
        // The first stack cuts the cube of height 2 at -0.625, -0.125, 0.375 and 0.875, so the
        // fins start at index 4.
        ASSERT_EQ(slices.size(), 4 + c.stations.size());
        for (size_t k = 0; k < c.stations.size(); ++k) {
            const slice_t& fin = *slices[4 + k];
            EXPECT_EQ(fin.prefix, "Y");
            EXPECT_NEAR(fin.station, c.stations[k], 1e-12);
            const box_t<2> box = slice_box(fin);
            // The fin's x runs outward from the hub; its y is the axis.
            const double theta = c.stations[k];
            // The distance from the centre to the side of a square of half-width 1 in direction
            // theta. At theta = 0 it is 1; at 0.1 it is 1 / cos(0.1), about 1.005, as the fin then
            // meets the side at a slant.
            const double reach = 1 / std::max(std::fabs(std::cos(theta)), std::fabs(std::sin(theta)));
            EXPECT_NEAR(box.min[0], c.hub, 1e-7);
            EXPECT_NEAR(box.max[0], reach, 1e-7);
            EXPECT_NEAR(box.min[1], -1, 1e-7);
            EXPECT_NEAR(box.max[1], 1, 1e-7);
            // The fin's plane contains the axis through the origin, so its depth is 0 at every
            // angle. What tells fins apart is the station, which holds the angle.
            EXPECT_NEAR(fin.depth, 0, 1e-12);
        }
    }
}

// Three fins with only two listed angles must be reported as an error rather than read past the
// end of the list.
TEST(MeshSlicerTest, ShortAngleListThrowsOutOfRange)
{
    auto mesh = box_mesh(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    auto props = slicer_props();
    props->set_prop<bool>("is_waffle", true);
    props->set_prop<int>("radial_slices", 3);
    props->set_prop<std::vector<double>>("depths2", {0.0, 1.0});
    testing::internal::CaptureStderr();
    // Caught by hand because the message text is part of what is tested. The capture is closed
    // after the catch block, so it ends whether or not the call throws.
    try {
        slicer::slice(*tree, *props, identity());
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    testing::internal::GetCapturedStderr();
}

// The list is one leading point followed by n + 2 points per span: both ends of the span and n
// points between them. Three control points with n = 5 give 1 + 2 * 7 = 15. An inner control point
// appears twice, as the end of one span and the start of the next.
TEST(MeshSlicerTest, SplinePointsFollowCatmullRom)
{
    struct Case
    {
        std::vector<Vec2> control;
        int n;
        size_t count;
    };
    const std::vector<Case> cases = {
        {{}, 5, 0},
        {{Vec2(1, 2)}, 5, 1},
        {{Vec2(0, 0), Vec2(1, 0)}, 5, 8},
        {{Vec2(0, 0), Vec2(1, 1), Vec2(2, 0)}, 5, 15},
        {{Vec2(0, 0), Vec2(1, 1), Vec2(2, 0), Vec2(3, 3)}, 3, 16},
    };
    for (const Case& c : cases) {
        const auto points = spline_points(c.control, c.n);
        ASSERT_EQ(points.size(), c.count);
        // Each span starts at its first control point and ends on its last.
        for (size_t i = 1; i < c.control.size(); ++i) {
            // Skips the leading point and the i - 1 spans before this one. With n = 5 the second
            // span starts at 1 + 7 = 8.
            const size_t start = 1 + (i - 1) * (c.n + 2);
            // At t = 0 the control point must come back exactly; the span's end is a sum of
            // rounded terms and gets a tolerance.
            EXPECT_EQ(points[start], c.control[i - 1]);
            EXPECT_NEAR((points[start + c.n + 1] - c.control[i]).length(), 0, 1e-12);
        }
    }
    // A straight pair: the clamped ends ease in and out, symmetric about the
    // middle, x = 6 (t/2 + 3t^2/2 - t^3).
    const auto line = spline_points({Vec2(0, 0), Vec2(6, 0)}, 5);
    for (int k = 1; k <= 6; ++k) {
        const double t = k / 6.0;
        EXPECT_NEAR(line[1 + k][0], 6 * (t / 2 + 1.5 * t * t - t * t * t), 1e-12);
        EXPECT_NEAR(line[1 + k][1], 0, 1e-12);
    }
    // Index 4 is k = 3, so t = 1/2 and x = 6 * (1/4 + 3/8 - 1/8) = 3, the middle of the pair.
    EXPECT_NEAR(line[4][0], 3, 1e-12);
    // Three points: the middle of the first span, against the basis by hand.
    const auto arc = spline_points({Vec2(0, 0), Vec2(1, 1), Vec2(2, 0)}, 0);
    // t = 1: P1; with n = 0 the span is P0 then P1.
    EXPECT_NEAR((arc[2] - Vec2(1, 1)).length(), 0, 1e-12);
    const auto mid = spline_points({Vec2(0, 0), Vec2(1, 1), Vec2(2, 0)}, 1);
    // t = 1/2 of span 1 (P0, P0, P1, P2): 0.5*(2P0 + (P1-P0)/2 + (2P0-5P0+4P1-P2)/4 + (-P0+3P0-3P1+P2)/8).
    EXPECT_NEAR(mid[2][0], 0.4375, 1e-12);
    EXPECT_NEAR(mid[2][1], 0.5625, 1e-12);
}

TEST(MeshSlicerTest, TwoControlPointsTessellateAtSpacingOne)
{
    const std::vector<Vec2> control = {Vec2(0, 0), Vec2(1, 0)};
    const frame_t frame = identity();
    // Built from the addresses of control and frame, both of which are declared earlier and so
    // outlive the path.
    const slicer::catmull_rom_tessellator_t path(&control, &frame);
    EXPECT_TRUE(path.has_path());
    std::vector<Vec3> points;
    path.tessellate(1.0, points);
    // The control points are only 1 apart, so spacing 1 would be met by very few points; the path
    // must still carry the samples of its span.
    EXPECT_GE(points.size(), 8u);
    for (size_t k = 1; k < points.size(); ++k) EXPECT_LE((points[k] - points[k - 1]).length(), 1.0);
    // The same vector is passed again, so this call must replace the old points. If it appended,
    // the jump from the old end at x = 1 back to the start would break the step limit below.
    path.tessellate(0.01, points);
    for (size_t k = 1; k < points.size(); ++k) EXPECT_LE((points[k] - points[k - 1]).length(), 0.01);
    EXPECT_NEAR(points.back()[0], 1, 1e-12);
}

// The path runs 4 units along x and is inside the cube for arc lengths 1 to 3. Spacing 0.5 with
// offset 0.25 puts planes at 1.25, 1.75, 2.25 and 2.75, while 0.75 and 3.25 miss the cube. Four
// planar slices come first, which makes eight in all.
TEST(MeshSlicerTest, SplineFamilyStandsNormalToThePath)
{
    auto mesh = box_mesh(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    auto props = slicer_props();
    props->set_prop<bool>("is_waffle", true);
    props->set_prop<double>("slice_depth", 0.5);
    props->set_prop<double>("waffle_offset", 0.25);
    props->set_prop<std::vector<Vec2>>("spline_points", {Vec2(-2, 0), Vec2(2, 0)});
    testing::internal::CaptureStderr();
    const auto slices = slicer::slice(*tree, *props, identity());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("spline slices = 4\n"), std::string::npos) << err;
    ASSERT_EQ(slices.size(), 8u);
    const double arcs[4] = {1.25, 1.75, 2.25, 2.75};
    for (int k = 0; k < 4; ++k) {
        const slice_t& s = *slices[4 + k];
        EXPECT_EQ(s.name(), "Y-" + std::to_string(k + 1));
        EXPECT_NEAR(s.station, arcs[k], 1e-9);
        // The station is the arc length from the path's start, and the depth is the plane's
        // distance from the origin. The path starts at x = -2, so the two differ by 2.
        EXPECT_NEAR(s.depth, arcs[k] - 2, 1e-9);
        EXPECT_NEAR(s.normal()[0], 1, 1e-9);
        EXPECT_NEAR(s.frame(2, 0), 1, 1e-12);  // x axis along the first normal
        ASSERT_EQ(s.parts.size(), 1u);
        EXPECT_NEAR(part_area(*s.parts[0]), 4, 1e-7);
    }
}

// Two steps meet at a right angle at arc length 1, and both list a plane there. The map is keyed
// by arc length, so one plane can remain, and it must be the one the earlier step added.
TEST(MeshSlicerTest, EarlierPathStepKeepsASharedArcLength)
{
    box_t<3> box;
    box.min = Vec3(-10, -10, -10);
    box.max = Vec3(10, 10, 10);
    slicer::spline_plane_map_t planes;
    // Variables rather than literals because the call narrows the window in place, as the check on
    // lo below reads back. The huge bound leaves the first step open towards the path's beginning.
    double lo = -1e10, hi = 1;
    slicer::add_spline_planes(planes, box, Vec3(0, 0, 0), Vec3(1, 0, 0), 0, lo, hi, 1, 0, {1.0});
    double lo2 = 1, hi2 = 1e10;
    slicer::add_spline_planes(planes, box, Vec3(1, 0, 0), Vec3(1, 1, 0), 1, lo2, hi2, 1, 0, {1.0});
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_NEAR(planes.at(1.0).n[0], 1, 1e-12);  // the first step's direction
    EXPECT_NEAR(lo, -10, 1e-12);                 // window narrowed to the box
    // A step of length 0 adds nothing.
    double lo3 = -1e10, hi3 = 1e10;
    slicer::add_spline_planes(planes, box, Vec3(2, 0, 0), Vec3(2, 0, 0), 5, lo3, hi3, 1, 0, {});
    EXPECT_EQ(planes.size(), 1u);
}

// The rows cover unit input, input that is neither unit length nor perpendicular, a different
// normal, and a zero normal, which falls back to (1, 0, 0). In the second row the up vector (0, 3,
// 3) loses its part along the normal and becomes (0, 1, 0).
TEST(MeshSlicerTest, SliceFrameIsOrthonormal)
{
    struct Case
    {
        Vec3 normal, up;
        Vec3 x, y, z;
    };
    const std::vector<Case> cases = {
        {Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {Vec3(0, 0, 2), Vec3(0, 3, 3), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        const frame_t f = slicer::slice_frame(c.normal, c.up);
        for (int r = 0; r < 3; ++r) {
            // The axes are the columns of the frame: x, y, then the normal. The row index runs
            // over the world coordinates.
            EXPECT_NEAR(f(r, 0), c.x[r], 1e-12);
            EXPECT_NEAR(f(r, 1), c.y[r], 1e-12);
            EXPECT_NEAR(f(r, 2), c.z[r], 1e-12);
        }
    }
    // Up along the normal: some perpendicular, still a right-handed frame.
    const frame_t f = slicer::slice_frame(Vec3(0, 0, 1), Vec3(0, 0, 5));
    // Which perpendicular is chosen is left open, so only the frame's shape and handedness are
    // checked.
    EXPECT_TRUE(is_orthonormal_frame(f));
    EXPECT_NEAR(determinant(f), 1, 1e-12);
}

// Spacings that cannot lay out slices are refused before any work, rather
// than dividing by zero or doubling the path's samples for ever; so are listed
// depths that are not numbers.
TEST(MeshSlicerTest, SpacingsThatAreNotPositiveAreRefused)
{
    auto mesh = box_mesh(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    // NaN makes every ordered comparison false, so a check of the form spacing <= 0 would let it
    // through; it needs a row of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(prop_manager&)> set;
        // Text that must occur in the error message, so that a case cannot pass because some other
        // setting was refused.
        const char* setting;
    };
    const std::vector<Case> cases = {
        {"zero depth", [](prop_manager& p) { p.set_prop<double>("slice_depth", 0.0); }, "slice_depth"},
        {"negative depth", [](prop_manager& p) { p.set_prop<double>("slice_depth", -0.5); }, "slice_depth"},
        {"not a number", [nan](prop_manager& p) { p.set_prop<double>("slice_depth", nan); }, "slice_depth"},
        {"waffle depth",
         [](prop_manager& p) {
             p.set_prop<bool>("is_waffle", true);
             // An explicit 0 is not the same as an unset waffle depth, which follows slice_depth
             // and would be accepted.
             p.set_prop<double>("waffle_depth", 0.0);
         },
         "waffle_depth"},
        {"spline spacing",
         [](prop_manager& p) {
             p.set_prop<bool>("is_waffle", true);
             p.set_prop<double>("waffle_depth", -1.0);
             p.set_prop<std::vector<Vec2>>("spline_points", {Vec2(-2, 0), Vec2(2, 0)});
         },
         "waffle_depth"},
        {"spline stock depth",
         [](prop_manager& p) {
             p.set_prop<bool>("is_waffle", true);
             p.set_prop<double>("stock_depth", 0.0);
             // The listed arc length removes the need for a waffle spacing, so the refusal can
             // only come from the stock depth, which sets how finely the path is sampled.
             p.set_prop<std::vector<double>>("depths2", {1.0});
             p.set_prop<std::vector<Vec2>>("spline_points", {Vec2(-2, 0), Vec2(2, 0)});
         },
         "tessellation spacing"},
        {"listed depth not a number",
         [nan](prop_manager& p) { p.set_prop<std::vector<double>>("depths1", {0.5, nan, 0.1}); }, "depths1"},
        {"listed angle infinite",
         [](prop_manager& p) {
             p.set_prop<bool>("is_waffle", true);
             p.set_prop<int>("radial_slices", 2);
             // Two angles match the two fins, so the list is long enough and the infinite value
             // alone is at fault.
             p.set_prop<std::vector<double>>("depths2", {0.0, std::numeric_limits<double>::infinity()});
         },
         "depths2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh properties for each row, so that one bad setting does not carry over into the
        // next.
        auto props = slicer_props();
        c.set(*props);
        testing::internal::CaptureStderr();
        try {
            slicer::slice(*tree, *props, identity());
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.setting), std::string::npos) << e.what();
        }
        testing::internal::GetCapturedStderr();
    }
    // Listed depths need no spacing.
    auto props = slicer_props();
    // The same zero spacing that the first row has refused is accepted here, because the list
    // fixes the depths and no lattice is laid out.
    props->set_prop<double>("slice_depth", 0.0);
    props->set_prop<std::vector<double>>("depths1", {0.0});
    testing::internal::CaptureStderr();
    EXPECT_EQ(slicer::slice(*tree, *props, identity()).size(), 1u);
    testing::internal::GetCapturedStderr();
}

TEST(MeshSlicerTest, OpenModelGivesTheChainingError)
{
    // A box missing its top: every section is an open chain.
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    std::vector<triangle_t<3>> soup;
    for (const auto& t : triangles(*mesh))
        if (!(t.p0[2] == 1 && t.p1[2] == 1 && t.p2[2] == 1)) soup.push_back(t);
    // A closed box has 12 triangles; the two with all corners at z = 1 are gone.
    ASSERT_EQ(soup.size(), 10u);
    // A wall missing one of its triangles leaves every section open.
    for (auto it = soup.begin(); it != soup.end(); ++it) {
        // Corners at different heights mark a wall triangle, as those of the bottom share one z.
        // It has to be a wall, since horizontal sections between top and bottom cross nothing else
        // and would still close without the top.
        if (it->p0[2] != it->p1[2] || it->p0[2] != it->p2[2]) {
            soup.erase(it);
            // The erase invalidates the iterator, so the loop must end here.
            break;
        }
    }
    tree_t tree(soup);
    auto props = slicer_props();
    props->set_prop<double>("slice_depth", 0.5);
    testing::internal::CaptureStderr();
    EXPECT_THROW(slicer::slice(tree, *props, identity()), std::runtime_error);
    testing::internal::GetCapturedStderr();
}

TEST(MeshSlicerTest, EmptyModelGivesNoSlices)
{
    tree_t tree(std::vector<triangle_t<3>>{});
    auto props = slicer_props();
    // Turned on so that the second family also has to cope with a model that has no extent.
    props->set_prop<bool>("is_waffle", true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(slicer::slice(tree, *props, identity()).empty());
    testing::internal::GetCapturedStderr();
}

// The section of a dense closed scan chains into one ring per boundary loop
// that cutting the mesh at the same plane leaves.
TEST(MeshSlicerTest, DenseTorusSectionsChainIntoItsLoops)
{
    auto torus = torus_mesh(3, 1, 1000, 500);  // 1M triangles
    // Each of the 1000 * 500 grid cells gives two triangles.
    ASSERT_EQ(torus->n_faces(), 1000000u);
    auto tree = tree_of(*torus);
    struct Case
    {
        Vec3 normal;
        double depth;
        size_t rings;
    };
    const std::vector<Case> cases = {
        {Vec3(0, 0, 1), 0.0123, 2},  // across the hole: inner and outer circles
        {Vec3(1, 0, 0), 1.0, 2},     // through both sides of the tube
        {Vec3(1, 0, 0), 3.01, 1},    // through one side only
    };
    for (const Case& c : cases) {
        plane_t plane;
        plane.n = c.normal;
        // The normals in the table have unit length, so this point lies on the plane at exactly
        // the given depth.
        plane.x0 = c.normal * c.depth;
        const frame_t frame = slicer::slice_frame(c.normal, Vec3(0, 1, 1));
        part_t::ring_list_t rings;
        ASSERT_TRUE(slicer::detail::section_rings(*tree, plane, frame, rings));
        EXPECT_EQ(rings.size(), c.rings);
        // An independent count: the cut leaves the mesh open along the plane, with one boundary
        // loop for each ring the section should have.
        const auto kept = cut(*torus, plane, false, 0);
        EXPECT_EQ(find_boundary_loops(*kept).size(), rings.size());
    }
}

TEST(MeshSlicerTest, DenseTorusStackKeepsItsHole)
{
    auto torus = torus_mesh(3, 1, 1000, 500);
    auto tree = tree_of(*torus);
    auto props = slicer_props();
    props->set_prop<double>("slice_depth", 0.3);
    testing::internal::CaptureStderr();
    const auto slices = slicer::slice(*tree, *props, identity());
    testing::internal::GetCapturedStderr();
    // The torus spans z from -1 to 1, so it gets the same seven depths as the unit sphere above,
    // -0.825 to 0.975.
    ASSERT_EQ(slices.size(), 7u);
    for (const auto& s : slices) {
        ASSERT_EQ(s->parts.size(), 1u);
        EXPECT_EQ(s->parts[0]->polygons.size(), 2u);  // the ring and its hole
        // At height h the tube is 2w wide around radius 3, so the section is a ring between radii
        // 3 - w and 3 + w. At h = 0.975, w is about 0.222 and the area about 8.38.
        const double h = s->depth, w = std::sqrt(1 - h * h);
        const double expected = M_PI * ((3 + w) * (3 + w) - (3 - w) * (3 - w));
        EXPECT_NEAR(part_area(*s->parts[0]), expected, 2e-3 * expected);
    }
}

namespace {

// A path given by the caller: the straight line from (0, -3, 0) to (0, 3, 0),
// or no path at all.
class LinePath : public slicer::path_tessellator_t
{
public:
    explicit LinePath(bool present) : m_present(present) {}
    // When false, the slicer passes over the path and picks fins or a second planar stack instead.
    bool has_path() const override { return m_present; }
    void tessellate(double spacing, std::vector<Vec3>& points) const override
    {
        points.clear();
        // Rounded up so that no step is longer than the spacing, which must be positive. Spacing
        // 0.5 gives 12 steps and 13 points, with the last exactly at y = 3.
        const int steps = static_cast<int>(std::ceil(6 / spacing));
        for (int k = 0; k <= steps; ++k) points.push_back(Vec3(0, -3 + 6.0 * k / steps, 0));
    }

private:
    bool m_present;
};

}  // namespace

TEST(MeshSlicerTest, CallersPathChoosesTheSecondFamily)
{
    auto mesh = box_mesh(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    auto tree = tree_of(*mesh);
    auto props = slicer_props();
    props->set_prop<bool>("is_waffle", true);
    props->set_prop<double>("slice_depth", 0.5);
    props->set_prop<double>("waffle_offset", 0.25);
    // spline_points is not read when the caller gives the path.
    props->set_prop<std::vector<Vec2>>("spline_points", {Vec2(-2, 0), Vec2(2, 0)});
    struct Case
    {
        bool present;
        int fins;
        const char* count_line;
        Vec3 normal;
    };
    const std::vector<Case> cases = {
        {true, 0, "spline slices = 4\n", Vec3(0, 1, 0)},
        {false, 0, "slices = 4\n", Vec3(0, 1, 0)},  // the second planar stack, along up
        {false, 2, "radial slices = 2\n", Vec3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count_line);
        // The properties are shared by all rows, so the fin count is set anew each time, including
        // back to 0.
        props->set_prop<int>("radial_slices", c.fins);
        const LinePath path(c.present);
        testing::internal::CaptureStderr();
        const auto slices = slicer::slice(*tree, *props, identity(), path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.count_line), std::string::npos) << err;
        // The first four slices are the planar stack, so there must be a fifth before it can be
        // examined.
        ASSERT_GT(slices.size(), 4u);
        const slice_t& first = *slices[4];
        EXPECT_EQ(first.prefix, "Y");
        // For the fins, the expected normal is that of one running along (1, 0, 0) with its y on
        // the axis: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(first.normal()[r], c.normal[r], 1e-9);
    }
}
