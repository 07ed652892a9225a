// ConvertMeshToSlices through the export: the properties a flat-stock slicing
// reads, the slicing frame, planar and solid slices of a coarse CAD box, and
// what a request that slices nothing or a failing slicer gives.

#include "bwx/BrackwaterAPI.h"
#include "BwxTestSupport.h"
#include "bwx/BrackwaterTesting.h"

#include "fab/common/prop_manager.h"
#include "quill/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vec3 = quill::Vector<double, 3>;

using bwx_test::box;

// A request for planar slices (method 1) with the given stock depth and the defaults in every
// other field; tests that need another method or frame change the returned record before the call.
Bwx::MakeParams planar(double stock_depth)
{
    Bwx::MakeParams params;
    params.method = 1;
    params.stock_depth = stock_depth;
    return params;
}

// Signed area by the shoelace sum, positive for a counter-clockwise outline. The modulo closes the
// outline from its last point to its first. For (0,0), (10,0), (10,10), (0,10) the terms are 0,
// 100, 100 and 0, so the area is 200 / 2 = 100. An empty polygon skips the loop and gives 0.
double polygon_area(const Bwx::APIPolygon& polygon)
{
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const auto& a = polygon[i];
        const auto& b = polygon[(i + 1) % polygon.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return twice / 2;
}

// The sign is dropped only after the sum, so a hole wound against its outline is subtracted: 100
// and -4 give 96. Taking the absolute value of each polygon would add the hole instead. A part
// wound clockwise throughout still gives a positive area.
double part_area(const Bwx::APIPart& part)
{
    double area = 0;
    for (const auto& polygon : part) area += polygon_area(polygon);
    return std::fabs(area);
}

/// A list that a call must replace, not append to.
Bwx::APISlices stale_slices()
{
    Bwx::APISlices slices;
    slices.slices.resize(2);
    return slices;
}

class Slicing : public ::testing::Test
{
protected:
    // The tests install observers that capture their own locals by reference. One left in place
    // would write through dangling references when the next test slices.
    void TearDown() override { Bwx::testing::SetSliceObserver(nullptr); }
};

// Methods on both sides of the slicing ones, 1 and 2, count as success. The list starts with two
// stale entries, so a call that returned early without clearing it would be caught.
TEST_F(Slicing, NoMethodSlicesNothingAndEmptiesTheList)
{
    for (int method : {0, 3, -1}) {
        SCOPED_TRACE(method);
        Bwx::MakeParams params = planar(2.5);
        params.method = method;
        Bwx::APISlices slices = stale_slices();
        EXPECT_EQ(Bwx::ConvertMeshToSlices(box(0, 10), params, slices), Bwx::API_OK);
        EXPECT_TRUE(slices.slices.empty());
    }
}

TEST_F(Slicing, ThePropertiesOfAFlatStockSlicingAreSetSilently)
{
    // Mismatches are gathered by name and judged after the call. A failing EXPECT inside the
    // observer would print to the standard output that is being captured and disturb the check for
    // silence.
    std::vector<std::string> problems;
    int seen = 0;
    Bwx::testing::SetSliceObserver([&](const quillfab::prop_manager& props, const std::array<double, 9>&) {
        ++seen;
        if (props.get_value_of<double>("stock_width") != 16.0) problems.push_back("stock_width");
        if (props.get_value_of<double>("stock_height") != 12.0) problems.push_back("stock_height");
        if (props.get_value_of<double>("stock_depth") != 0.25) problems.push_back("stock_depth");
        // The request sets only the stock depth to 0.25; the slice depth is expected to hold the
        // same number.
        if (props.get_value_of<double>("slice_depth") != 0.25) problems.push_back("slice_depth");
        if (props.get_value_of<std::string>("prograname") != "Fennic") problems.push_back("prograname");
        if (props.get_value_of<std::string>("format") != "eps") problems.push_back("format");
        if (props.get_value_of<std::string>("units") != "in") problems.push_back("units");
        // 0.045 has no exact binary form, so this equality holds only if the property keeps the
        // full double; a trip through float would break it.
        if (props.get_value_of<double>("biscuit_diameter") != 0.045) problems.push_back("biscuit_diameter");
        if (props.get_value_of<double>("page_width") != -1.0) problems.push_back("page_width");
        if (props.get_value_of<bool>("is_waffle") || props.get_value_of<bool>("split_large_parts") ||
            props.get_value_of<bool>("is_check_thinness") || !props.get_value_of<bool>("is_outline"))
            problems.push_back("switches");
        if (props.get_value_of<vec3>("slice_normal")[0] != 1.0) problems.push_back("slice_normal");
        if (props.get_value_of<vec3>("slice_up")[2] != 1.0) problems.push_back("slice_up");
    });
    Bwx::MakeParams params = planar(0.25);
    // Method 0 yields no slices, yet the observer must still run once: the properties and the
    // frame are set before the method decides whether anything is sliced.
    params.method = 0;
    params.slice_normal = {{1, 0, 0}};
    params.slice_up = {{0, 0, 1}};
    Bwx::APISlices slices;
    // The slicer's own installation declares biscuit_diameter again, alike:
    // no warning, and no value is refused.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Bwx::ConvertMeshToSlices(box(0, 1), params, slices), Bwx::API_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(seen, 1);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Slicing, TheFrameHasUpCrossNormalUpAndNormalAsColumns)
{
    struct Case
    {
        std::array<double, 3> normal, up;
        std::array<double, 9> rows;
    };
    // Each matrix is written row by row, so up x normal sits at indices 0, 3, 6, up at 1, 4, 7 and
    // normal at 2, 5, 8. In the second case (0,0,1) x (1,0,0) = (0,1,0), which makes the rows
    // (0,0,1), (1,0,0), (0,1,0).
    const Case cases[] = {
        {{{0, 0, 1}}, {{0, 1, 0}}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}},
        {{{1, 0, 0}}, {{0, 0, 1}}, {{0, 0, 1, 1, 0, 0, 0, 1, 0}}},
        {{{0, 1, 0}}, {{1, 0, 0}}, {{0, 1, 0, 0, 0, 1, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so an observer that is not called shows up as a mismatch instead
        // of passing on the previous case's frame.
        std::array<double, 9> frame{};
        Bwx::testing::SetSliceObserver(
            [&](const quillfab::prop_manager&, const std::array<double, 9>& f) { frame = f; });
        Bwx::MakeParams params = planar(2.5);
        params.slice_normal = c.normal;
        params.slice_up = c.up;
        Bwx::APISlices slices;
        ASSERT_EQ(Bwx::ConvertMeshToSlices(box(0, 10), params, slices), Bwx::API_OK);
        EXPECT_EQ(frame, c.rows);
        ASSERT_FALSE(slices.slices.empty());
        for (const auto& s : slices.slices) {
            EXPECT_EQ(s.frame, c.rows);
            EXPECT_EQ(s.normal, (std::array<double, 3>{{s.frame[2], s.frame[5], s.frame[8]}}));
        }
    }
}

TEST_F(Slicing, APlanarBoxGivesItsSectionInEverySlice)
{
    Bwx::APISlices slices = stale_slices();
    ASSERT_EQ(Bwx::ConvertMeshToSlices(box(0, 10), planar(2.5), slices), Bwx::API_OK);
    // A box 10 deep has room for four sheets of 2.5; asking for three or more leaves open where
    // the first plane falls.
    ASSERT_GE(slices.slices.size(), 3u);
    for (const auto& s : slices.slices) {
        EXPECT_GT(s.offset, 0.0);
        EXPECT_LT(s.offset, 10.0);
        EXPECT_TRUE(s.mesh.triangles.empty());
        ASSERT_EQ(s.parts.size(), 1u);
        EXPECT_NEAR(part_area(s.parts[0]), 100.0, 1e-6);
    }
    // Again into the same list: replaced, not appended.
    const size_t count = slices.slices.size();
    ASSERT_EQ(Bwx::ConvertMeshToSlices(box(0, 10), planar(2.5), slices), Bwx::API_OK);
    EXPECT_EQ(slices.slices.size(), count);
}

TEST_F(Slicing, DegenerateTrianglesDoNotReachTheSlicer)
{
    Bwx::APISlices clean;
    ASSERT_EQ(Bwx::ConvertMeshToSlices(box(0, 10), planar(2.5), clean), Bwx::API_OK);
    // A broken download: triples with a repeated vertex number, which a mesh
    // cannot hold as faces.
    Bwx::APIMesh broken = box(0, 10);
    // The four added triples cover each way to repeat a number: first and second, first and third,
    // second and third, and all three.
    broken.triangles.insert(broken.triangles.end(), {0, 0, 7, 1, 2, 1, 3, 5, 5, 6, 6, 6});
    Bwx::APISlices slices;
    ASSERT_EQ(Bwx::ConvertMeshToSlices(broken, planar(2.5), slices), Bwx::API_OK);
    ASSERT_EQ(slices.slices.size(), clean.slices.size());
    for (size_t i = 0; i < slices.slices.size(); ++i) {
        // Compared exactly: with the degenerate triples gone the slicer gets the same box, so the
        // planes must fall at identical offsets.
        EXPECT_EQ(slices.slices[i].offset, clean.slices[i].offset);
        ASSERT_EQ(slices.slices[i].parts.size(), 1u);
        EXPECT_NEAR(part_area(slices.slices[i].parts[0]), 100.0, 1e-6);
    }
}

TEST_F(Slicing, ABoxOpenAlongTheNormalFailsWithAnEmptyList)
{
    Bwx::APIMesh open = box(0, 10);
    // Indices 12 to 14 are the fifth triangle, corners 0, 1, 5 on the wall at y = 0. Slicing runs
    // along z, so planes through that wall meet a gap and their outline cannot close.
    open.triangles.erase(open.triangles.begin() + 12, open.triangles.begin() + 15);  // half a side wall
    Bwx::APISlices slices = stale_slices();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Bwx::ConvertMeshToSlices(open, planar(2.5), slices), Bwx::API_SLICING_FAILED);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(slices.slices.empty());
}

// A record with a bad index gets the general failure code, not the slicing one, and the stale
// entries must still be cleared.
TEST_F(Slicing, ARecordThatIsNoMeshFailsWithAnEmptyList)
{
    Bwx::APIMesh bad = box(0, 10);
    bad.triangles.back() = 8;  // past the vertices
    Bwx::APISlices slices = stale_slices();
    EXPECT_EQ(Bwx::ConvertMeshToSlices(bad, planar(2.5), slices), Bwx::API_FAILED);
    EXPECT_TRUE(slices.slices.empty());
}

TEST_F(Slicing, SolidSlicesCarryTheirSlabWithVertexNormals)
{
    Bwx::MakeParams params = planar(2.5);
    params.method = 2;
    Bwx::APISlices slices;
    ASSERT_EQ(Bwx::ConvertMeshToSlices(box(0, 10), params, slices), Bwx::API_OK);
    ASSERT_FALSE(slices.slices.empty());
    size_t with_mesh = 0;
    for (const auto& s : slices.slices) {
        // The request leaves the slice normal alone, so this also fixes the default direction as
        // +z.
        EXPECT_EQ(s.normal, (std::array<double, 3>{{0, 0, 1}}));
        // A slice may come without a slab; the count below makes sure that not every slice took
        // this way out, which would leave the slab checks unrun.
        if (s.mesh.triangles.empty()) continue;
        ++with_mesh;
        EXPECT_EQ(s.mesh.normals.size(), s.mesh.vertices.size());
        EXPECT_TRUE(s.mesh.uvs.empty());
        ASSERT_EQ(s.parts.size(), 1u);
        EXPECT_NEAR(part_area(s.parts[0]), 100.0, 1e-6);
    }
    EXPECT_GT(with_mesh, 0u);
}

}  // namespace
