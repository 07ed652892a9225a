// Automatic dowel points: one rod per part where it passes the most stacked
// slices, parts a rod already reaches served, too small and unreachable parts
// said on standard output, the same points on every call, and the split
// pieces used when large parts are split.

#include "fab/slicer/auto_dowels.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerTestUtil.h"
#include "fab/basics/error.h"
#include "fab/slicer/mesh_slicer.h"

using namespace quillfab;
using namespace quillfab::slicer;
using namespace slicertest;

namespace {

struct dowels_t
{
    std::vector<Vec2> points;
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    std::string out;
};

dowels_t auto_dowels(const quill::TriMesh& mesh, const prop_manager& props)
{
    dowels_t d;
    const auto tree = tree_of(mesh);
    const auto frame =
        slice_frame(props.get_value_of<Vec3>("slice_normal"), props.get_value_of<Vec3>("slice_up"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    d.points = computeAutoDowelPoints(*tree, props, frame, d.errors);
    testing::internal::GetCapturedStderr();
    d.out = testing::internal::GetCapturedStdout();
    return d;
}

size_t count_of(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(AutoDowelsTest, APrismGetsOneRodPerPartOfItsFirstSliceAtTheCentroid)
{
    auto props = slicer_props();
    // Two CAD boxes side by side: every slice has the same two squares.
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(2, 2, 1));
    add_box(*mesh, Vec3(4, 0, 0), Vec3(7, 1, 1));
    const dowels_t d = auto_dowels(*mesh, *props);
    EXPECT_TRUE(d.errors.empty());
    ASSERT_EQ(d.points.size(), 2u) << d.out;
    std::vector<Vec2> sorted = d.points;
    std::sort(sorted.begin(), sorted.end(), [](const Vec2& a, const Vec2& b) { return a[0] < b[0]; });
    EXPECT_NEAR(sorted[0][0], 1, 1e-6);
    EXPECT_NEAR(sorted[0][1], 1, 1e-6);
    EXPECT_NEAR(sorted[1][0], 5.5, 1e-6);
    EXPECT_NEAR(sorted[1][1], 0.5, 1e-6);
    EXPECT_EQ(d.out.find("missed"), std::string::npos) << d.out;
}

TEST(AutoDowelsTest, ASingleSliceMissesEveryPartAndATinyPartIsSkipped)
{
    auto props = slicer_props();
    // 0.1 high against slices 0.15 apart: one slice of two squares, the
    // second too small to hold a rod of radius 0.126 with its border.
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(2, 2, 0.1));
    add_box(*mesh, Vec3(4, 0, 0), Vec3(4.3, 0.3, 0.1));
    const dowels_t d = auto_dowels(*mesh, *props);
    EXPECT_TRUE(d.points.empty());
    EXPECT_EQ(count_of(d.out, "missed "), 1u) << d.out;
    EXPECT_EQ(count_of(d.out, "too small; skipping\n"), 1u) << d.out;
    EXPECT_NE(d.out.find("part 1-2too small; skipping"), std::string::npos) << d.out;
}

TEST(AutoDowelsTest, TheSameModelGivesTheSamePointsOnEveryCall)
{
    auto props = slicer_props();
    // A wide slab under a small block in its corner: the slab's centroid
    // does not reach the block, so the rods come from drawn candidates.
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(4, 4, 0.5));
    add_box(*mesh, Vec3(3, 3, 0.5), Vec3(4, 4, 1));
    const dowels_t first = auto_dowels(*mesh, *props);
    const dowels_t second = auto_dowels(*mesh, *props);
    ASSERT_FALSE(first.points.empty()) << first.out;
    ASSERT_EQ(first.points.size(), second.points.size());
    for (size_t k = 0; k < first.points.size(); ++k) {
        EXPECT_EQ(first.points[k][0], second.points[k][0]) << k;
        EXPECT_EQ(first.points[k][1], second.points[k][1]) << k;
    }
    // The first rod starts in the slab and reaches up through the block.
    EXPECT_GT(first.points[0][0], 3);
    EXPECT_GT(first.points[0][1], 3);
    // Frozen: a reordered draw moves the point.
    ASSERT_EQ(first.points.size(), 1u);
    EXPECT_NEAR(first.points[0][0], 3.1477911894160213, 1e-9);
    EXPECT_NEAR(first.points[0][1], 3.5098696059154393, 1e-9);
}

TEST(AutoDowelsTest, SplitPiecesGetTheirOwnRods)
{
    // A prism wider than the 48 x 24 stock.
    const auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(60, 10, 0.5));
    auto props = slicer_props();
    props->add_prop<double>("page_width", -1.0, false);
    props->add_prop<double>("page_height", -1.0, false);
    const dowels_t whole = auto_dowels(*mesh, *props);
    EXPECT_EQ(whole.points.size(), 1u) << whole.out;
    props->set_prop<bool>("split_large_parts", true);
    const dowels_t split = auto_dowels(*mesh, *props);
    EXPECT_GE(split.points.size(), 2u) << split.out;
}

TEST(AutoDowelsTest, ASlicingFailureIsOneErrorAndNoPoints)
{
    auto props = slicer_props();
    props->set_prop<double>("slice_depth", -1.0);
    const auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(2, 2, 1));
    const dowels_t d = auto_dowels(*mesh, *props);
    EXPECT_TRUE(d.points.empty());
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_EQ(d.errors[0]->str().rfind("slicing error: slice_depth", 0), 0u) << d.errors[0]->str();
}
