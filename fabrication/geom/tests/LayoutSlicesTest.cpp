// Laying the slicer's parts out on pages: the page size rule, the simple
// (k-d tree) and advanced (Box2D) nesting, the coverage line, the page limit
// and its error with the layout kept, and failures of the nesting reported
// as "part layout" errors.

#include "fab/slicer/layout_slices.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerTestUtil.h"
#include "fab/basics/error.h"
#include "fab/cutting/page_size.h"
#include "fab/slicer/slicer_errors.h"

using namespace quillfab;
using namespace slicertest;

namespace {

// The corners run counter-clockwise when x0 < x1 and y0 < y1, and the first corner is not repeated
// at the end.
part_t::ring_t rect(double x0, double y0, double x1, double y1)
{
    return {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
}

// The manager as the flat API makes it: the slicer's settings and its own
// part offset and page size.
std::unique_ptr<prop_manager> layout_props(const std::string& algorithm, double page_w = -1, double page_h = -1)
{
    auto props = slicer_props();
    // The two page properties are added as -1 and then set, so the default arguments leave both at
    // -1, the pair that page_size reads as the stock sheet.
    props->add_prop<double>("part_offset", 0.5, false);
    props->add_prop<double>("page_width", -1.0, false);
    props->add_prop<double>("page_height", -1.0, false);
    props->set_prop<double>("page_width", page_w);
    props->set_prop<double>("page_height", page_h);
    props->set_prop<std::string>("layout_algorithm", algorithm);
    return props;
}

// Parts of 40 x 20: one to a 48 x 24 sheet of stock.
part_list_t big_parts(int count)
{
    // Part k spans y from 50k to 50k + 20, so neighbours lie 30 apart in the input. Two parts
    // cannot share a sheet: stacked they need a height of 40 where the stock has 24, and side by
    // side a width of 80 where it has 48.
    part_t::ring_list_t rings;
    for (int k = 0; k < count; ++k) rings.push_back(rect(0, 50 * k, 40, 50 * k + 20));
    return make_parts(rings, 4, 0, 0.002);
}

size_t placed(const layout_t& layout)
{
    size_t n = 0;
    for (const auto& page : layout) n += page.size();
    return n;
}

}  // namespace

TEST(LayoutSlicesTest, PageSizeIsTheStockOnlyForMinusOneTwice)
{
    struct Case
    {
        double w, h;
        Vec2 page;
    };
    // A single -1 beside a real size is passed through unchanged: {-1, 20} comes back as (-1, 20),
    // not as the stock's (48, 24).
    const std::vector<Case> cases = {
        {-1, -1, Vec2(48, 24)}, {30, 20, Vec2(30, 20)}, {-1, 20, Vec2(-1, 20)}, {30, -1, Vec2(30, -1)}};
    for (const Case& c : cases) {
        auto props = layout_props("simple", c.w, c.h);
        EXPECT_EQ(page_size(*props), c.page);
    }
}

TEST(LayoutSlicesTest, SimpleLayoutWithoutLimitReportsCoverage)
{
    auto props = layout_props("simple");
    std::vector<layout_t> layouts(3);  // emptied first
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    // The capture has to start before the call, since the whole of standard error is compared
    // below and not just a part of it.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(slicer::layout_slices(*props, layouts, big_parts(2), errors, 0));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].size(), 2u);
    EXPECT_EQ(placed(layouts[0]), 2u);
    // One part covers 40 x 20 = 800 of the sheet's 48 x 24 = 1152, so each page prints 0.694444.
    // The expected text goes through a stream to get the default rounding to six digits.
    const double f = 800.0 / (48 * 24);
    std::ostringstream line;
    line << "layout coverage fractions = [" << f << ", " << f << "]\n";
    EXPECT_EQ(err, line.str());
    EXPECT_TRUE(errors.empty());
}

TEST(LayoutSlicesTest, PageLimit)
{
    struct Case
    {
        int parts, limit;
        bool throws;
    };
    // Each part needs a sheet of its own, so the part count is the page count. A count equal to
    // the limit passes, as in {3, 3}; one page more throws, as in {4, 3}.
    const std::vector<Case> cases = {{3, 3, false}, {4, 3, true}, {4, 4, false}, {1, 1, false}, {2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parts) + " parts, limit " + std::to_string(c.limit));
        auto props = layout_props("simple");
        std::vector<layout_t> layouts;
        std::vector<boost::shared_ptr<quillfab::error_t>> errors;
        testing::internal::CaptureStderr();
        if (c.throws) {
            EXPECT_THROW(slicer::layout_slices(*props, layouts, big_parts(c.parts), errors, c.limit),
                         slicer::too_many_pages_t);
        } else {
            EXPECT_TRUE(slicer::layout_slices(*props, layouts, big_parts(c.parts), errors, c.limit));
        }
        // No coverage line with a limit.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The layout stays, whether it fitted or not.
        ASSERT_EQ(layouts.size(), 1u);
        // For {2, 1} this still expects both pages after the throw: the layout is not cut down to
        // the limit.
        EXPECT_EQ(layouts[0].size(), size_t(c.parts));
    }
}

TEST(LayoutSlicesTest, PageSizeGivenOrTakenFromStock)
{
    struct Case
    {
        double w, h;
        size_t pages;
    };
    // Four 40 x 20 parts: one a sheet of 48 x 24 stock, all on a 100 x 100 page.
    const std::vector<Case> cases = {{-1, -1, 4}, {100, 100, 1}};
    for (const Case& c : cases) {
        auto props = layout_props("simple", c.w, c.h);
        std::vector<layout_t> layouts;
        std::vector<boost::shared_ptr<quillfab::error_t>> errors;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(slicer::layout_slices(*props, layouts, big_parts(4), errors, 0));
        // Reading the capture ends it, which the next case needs before it can start its own; the
        // text itself is not checked.
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(layouts.size(), 1u);
        EXPECT_EQ(layouts[0].size(), c.pages);
    }
}

TEST(LayoutSlicesTest, MissingPartOffsetReadsAsZero)
{
    // Built without layout_props, which is where the other tests add part_offset.
    auto props = slicer_props();
    props->add_prop<double>("page_width", 50.0, false);
    props->add_prop<double>("page_height", 50.0, false);
    std::vector<layout_t> layouts;
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Two 25 x 50 parts fill the page exactly only without an offset.
    EXPECT_TRUE(slicer::layout_slices(*props, layouts, make_parts({rect(0, 0, 25, 50), rect(30, 0, 55, 50)}, 4, 0, 0.002),
                                      errors, 1));
    testing::internal::GetCapturedStderr();
    // The missing property is reported on standard output, so that stream is captured as well as
    // standard error.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("part_offset"), std::string::npos);
    // With an offset the second part would need a page of its own, and the limit of 1 would turn
    // that into an exception.
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].size(), 1u);
}

TEST(LayoutSlicesTest, AdvancedLayoutNestsTheSameWayTwice)
{
    part_t::ring_list_t rings;
    // Widths run from 14 (k = 0) to 19 (k = 5) at a height of 6, so no two rectangles are alike.
    for (int k = 0; k < 6; ++k) rings.push_back(rect(0, 10 * k, 14 + k, 10 * k + 6));
    rings.push_back({Vec2(0, 100), Vec2(20, 100), Vec2(0, 108)});  // a long thin wedge
    std::vector<std::vector<std::pair<size_t, std::vector<double>>>> runs;
    for (int run = 0; run < 2; ++run) {
        // Each run gets new settings and new lists, so nothing in them carries over from the first
        // run to the second.
        auto props = layout_props("advanced");
        std::vector<layout_t> layouts;
        std::vector<boost::shared_ptr<quillfab::error_t>> errors;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(slicer::layout_slices(*props, layouts, make_parts(rings, 4, 0, 0.002), errors, 3));
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(layouts.empty());
        // Advanced nesting is held to at least one layout, not exactly one, and the last of them
        // must hold all seven parts.
        EXPECT_EQ(placed(layouts.back()), rings.size());
        std::vector<std::pair<size_t, std::vector<double>>> pages;
        for (const auto& page : layouts.back()) {
            // The x, y and angle of each part go into one flat list in page order, so two runs can
            // be compared directly.
            std::vector<double> where;
            for (const auto& info : page) {
                where.push_back(info.x);
                where.push_back(info.y);
                where.push_back(info.angle);
            }
            pages.emplace_back(page.size(), where);
        }
        runs.push_back(pages);
    }
    // The doubles are compared exactly, without a tolerance, so even a tiny drift between the runs
    // fails.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(LayoutSlicesTest, NestingFailureIsAPartLayoutError)
{
    // The physics world needs a page of some size.
    auto props = layout_props("advanced", 0, 0);
    std::vector<layout_t> layouts;
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    testing::internal::CaptureStderr();
    // The failure comes back as false with one entry in errors, unlike the page limit, which
    // throws.
    EXPECT_FALSE(slicer::layout_slices(*props, layouts, big_parts(1), errors, 0));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match at the start only, so this tests the prefix and prints the
    // full message if it is missing.
    EXPECT_EQ(errors[0]->str().rfind("part layout: ", 0), 0u) << errors[0]->str();
    EXPECT_TRUE(layouts.empty());
}
