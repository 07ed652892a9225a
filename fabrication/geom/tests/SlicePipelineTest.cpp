// The slicer's pipeline from mesh to laid-out parts: the stages in order with
// their progress lines, small parts marked and kept, the waffle and page-limit
// modes leaving stages out, a failing stage giving one named error and
// stopping, and the search for the largest scale that fits a page budget.

#include "fab/slicer/slice_pipeline.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerTestUtil.h"
#include "fab/basics/error.h"
#include "fab/polygon/polygon.h"
#include "fab/slicer/scale_search.h"
#include "fab/slicer/slice.h"
#include "fab/slicer/slicer_errors.h"
#include "quill/Debug.h"

using namespace quillfab;
using namespace quillfab::slicer;
using namespace slicertest;

namespace {

using slice_list = std::vector<boost::shared_ptr<slice_t>>;

// Corners run counter-clockwise from the lower left as long as x0 < x1 and y0 < y1, and the first
// corner is not repeated at the end.
part_t::ring_t box_ring(double x0, double y0, double x1, double y1)
{
    return {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
}

// The manager as the flat API makes it: the slicer's settings, the part
// offset and the page size (-1, -1: the stock).
std::unique_ptr<prop_manager> pipeline_props()
{
    auto props = slicer_props();
    props->add_prop<double>("part_offset", 0.5, false);
    props->add_prop<double>("page_width", -1.0, false);
    props->add_prop<double>("page_height", -1.0, false);
    return props;
}

// One slice (identity frame) holding a part per ring.
boost::shared_ptr<slice_t> slice_of(int index, const part_t::ring_list_t& rings)
{
    // The depth follows the index at 0.15 per step, so slices made with indices 1 and 2 lie at
    // 0.15 and 0.3 and never share a plane.
    return boost::shared_ptr<slice_t>(
        new slice_t("", slice_t::frame_t::identity(), index, 0.15 * index, make_parts(rings, 4, 0, 0.002)));
}

// Counts the parts on the pages of the last layout only. An empty list gives 0, and the test for
// it must come first because back() on an empty vector is undefined.
size_t placed(const std::vector<layout_t>& layouts)
{
    size_t n = 0;
    if (!layouts.empty())
        for (const auto& page : layouts.back()) n += page.size();
    return n;
}

// The lines the pipeline wrote to standard error, in order, among those named.
std::vector<std::string> progress_lines(const std::string& text)
{
    static const char* const kSteps[] = {"filtering", "notching", "checking thinness", "outlining",
                                         "checking thinness - done"};
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char* step : kSteps)
            if (line == step) found.push_back(line);
    return found;
}

// What one run leaves behind. `collected` receives the parts of the slices, while `parts` receives
// the extra pieces such as biscuits, so a test can tell the two apart. `ok` stays false unless the
// last stage called returned true.
struct run_t
{
    bool ok = false;
    slice_list slices;
    part_list_t parts, collected;
    error_list_t errors;
    std::string err;
};

// prepare_slices then process_slices on the mesh, standard error captured.
run_t pipeline(const prop_manager& props, const quill::TriMesh& mesh, int page_limit = 0)
{
    run_t run;
    std::vector<part_t::point_t> points;
    testing::internal::CaptureStderr();
    // The && keeps process_slices from running on slices whose preparation failed; `ok` is then
    // false and `collected` stays empty.
    run.ok = prepare_slices(mesh, props, run.slices, run.parts, run.errors) &&
             process_slices(mesh, props, run.slices, run.parts, run.collected, run.errors, points, page_limit);
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

// process_slices over the given slices, standard error captured.
run_t process(const prop_manager& props, slice_list slices, int page_limit = 0)
{
    // The list is taken by value, but its shared pointers still lead to the caller's slice_t
    // objects. Whatever a stage does to a slice is therefore seen by the caller too, and a slice
    // that has been through one run is no longer fresh for a second.
    run_t run;
    run.slices = std::move(slices);
    std::vector<part_t::point_t> points;
    // The slices do not come from this cube; it only fills the mesh argument.
    const auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    testing::internal::CaptureStderr();
    try {
        run.ok = process_slices(*mesh, props, run.slices, run.parts, run.collected, run.errors, points, page_limit);
    } catch (...) {
        // Googletest allows a single stderr capture at a time, so this one has to end before the
        // exception leaves, or the next CaptureStderr would abort the program. The text itself is
        // lost to the caller, since `run` is never returned.
        run.err = testing::internal::GetCapturedStderr();
        throw;
    }
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

}  // namespace

TEST(SlicePipelineTest, ATorusBecomesLabelledPartsLaidOutWithTheProgressInOrder)
{
    auto props = pipeline_props();
    props->set_prop<bool>("is_check_thinness", true);
    const auto torus = torus_mesh(3, 1, 24, 48);
    slice_list slices;
    std::vector<layout_t> layouts;
    part_list_t parts;
    error_list_t errors;
    testing::internal::CaptureStderr();
    const bool ok = compute_slices(*torus, *props, slices, layouts, parts, errors, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    EXPECT_TRUE(errors.empty());
    // Without a lower bound the loop below could pass on an empty list, with 0 parts placed out of
    // 0.
    ASSERT_GE(slices.size(), 10u);
    size_t total = 0;
    for (const auto& slice : slices) {
        for (const auto& part : slice->parts) {
            ++total;
            EXPECT_FALSE(part->labels.empty()) << part->name << " has its label";
        }
    }
    EXPECT_EQ(placed(layouts), total) << "every collected part is on a page";
    EXPECT_FALSE(parts.empty()) << "the biscuit pieces come back to the caller";
    // "notching" is absent because the waffle mode is off, and the thinness check reports its end
    // before outlining begins.
    EXPECT_EQ(progress_lines(err),
              (std::vector<std::string>{"filtering", "checking thinness", "checking thinness - done", "outlining"}));
    // Only the start of the number is compared, so a longer print such as 0.125000 matches as
    // well.
    EXPECT_NE(err.find("FILTERED OUT 0 PARTS with area < 0.125"), std::string::npos) << err;
}

// Pins the filter's boundary as inclusive. The first square has 0.5 * 0.5 = 0.25, exact in binary
// and equal to the limit, and is marked; the second has 0.5 * 0.5001 = 0.25005 and is not. Marking
// adds an error to the part and leaves it in its slice.
TEST(SlicePipelineTest, APartOfExactlyTheFilterAreaIsMarkedTooSmallAndKept)
{
    auto props = pipeline_props();
    props->set_prop<double>("filter_area", 0.25);
    props->set_prop<bool>("biscuit", false);
    props->set_prop<bool>("is_outline", false);
    const run_t run = process(*props, {slice_of(1, {box_ring(0, 0, 0.5, 0.5), box_ring(2, 0, 2.5, 0.5001)})});
    ASSERT_TRUE(run.ok) << run.err;
    const part_list_t& parts = run.slices[0]->parts;
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0]->errors.size(), 1u);
    // The cast gives null for an error of another class, so this checks the type while the next
    // line checks the text.
    EXPECT_NE(dynamic_cast<part_too_small_error_t*>(parts[0]->errors[0].get()), nullptr);
    EXPECT_EQ(parts[0]->errors[0]->str(), "part is smaller than filter area.");
    EXPECT_TRUE(parts[1]->errors.empty()) << "slightly larger than the filter area";
    EXPECT_EQ(run.collected.size(), 2u) << "both stay and are collected";
    EXPECT_NE(run.err.find("FILTERED OUT 1 PARTS with area < 0.250000"), std::string::npos) << run.err;
}

// Outline and biscuit are switched on in every case, so the table shows which modes override them:
// the waffle suppresses both, dowels suppress only the biscuit pieces. Of the two dowel cases, 16
// sides add no slice and 13 sides add one.
TEST(SlicePipelineTest, StagesTheSettingsTurnOffDoNotRun)
{
    const struct
    {
        const char* name;
        bool waffle, do_dowels;
        int dowel_sides;
        bool notched, outlined, pieces, dowel_slice;
    } cases[] = {
        {"stack: outlines and biscuit pieces", false, false, 16, false, true, true, false},
        {"waffle: notches, no outline, no biscuit", true, false, 16, true, false, false, false},
        {"dowels of 16 sides: holes only, no dowel slice", false, true, 16, false, true, false, false},
        {"slot dowels: the dowel slice", false, true, 13, false, true, false, true},
    };
    // The 12 triangles of a CAD box: six stacked squares, a second family
    // across them for the waffle.
    const auto box = box_mesh(Vec3(0, 0, 0), Vec3(2, 2, 0.9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto props = pipeline_props();
        props->set_prop<bool>("is_waffle", c.waffle);
        props->set_prop<bool>("is_outline", true);
        props->set_prop<bool>("biscuit", true);
        props->set_prop<bool>("do_dowels", c.do_dowels);
        props->set_prop<int>("dowel_sides", c.dowel_sides);
        // The point is the middle of the 2 x 2 squares. It is set in all cases, so do_dowels alone
        // decides whether dowels are made.
        props->set_prop<std::vector<Vec2>>("dowel_points", {Vec2(1, 1)});
        const run_t run = pipeline(*props, *box);
        ASSERT_TRUE(run.ok) << run.err;
        ASSERT_GE(run.slices.size(), 2u);
        // The newline in the searched text keeps a message such as "notching error: ..." from
        // passing for the stage's progress line.
        EXPECT_EQ(run.err.find("notching\n") != std::string::npos, c.notched);
        EXPECT_EQ(run.err.find("outlining\n") != std::string::npos, c.outlined);
        EXPECT_EQ(!run.parts.empty(), c.pieces);
        // The dowel slice is looked for at the end of the list, after the model's own slices.
        // back() is valid here because the size was asserted above.
        EXPECT_EQ(run.slices.back()->prefix == "Dowel", c.dowel_slice);
        size_t total = 0;
        for (const auto& slice : run.slices) total += slice->parts.size();
        EXPECT_EQ(run.collected.size(), total) << "every part of every slice is collected";
    }
}

TEST(SlicePipelineTest, AFailingNotchLeavesOneNamedErrorAndStopsBeforeSplitting)
{
    auto props = pipeline_props();
    props->set_prop<bool>("is_waffle", true);
    // Splitting is on and the part is 60 wide against a stock of 48, so a run that went on past
    // the notching stage would leave more than one part.
    props->set_prop<bool>("split_large_parts", true);
    // A part wider than the 48 x 24 stock whose cut line is not blue: the
    // notching stage's own check fails on it.
    boost::shared_ptr<part_t> odd(new part_t(4, 0.002));
    odd->install_polygon(box_ring(0, 0, 60, 10), part_t::color_t(0, 1, 0), 0);
    slice_list slices = {boost::shared_ptr<slice_t>(new slice_t("", slice_t::frame_t::identity(), 1, 0, {odd}))};
    const run_t run = process(*props, slices);
    EXPECT_FALSE(run.ok);
    ASSERT_EQ(run.errors.size(), 1u);
    // rfind with position 0 matches only at the start of the string, so the stage's name must come
    // first in the message.
    EXPECT_EQ(run.errors[0]->str().rfind("notching error: ", 0), 0u) << run.errors[0]->str();
    EXPECT_EQ(run.slices[0]->parts.size(), 1u) << "no splitting after the failed stage";
    EXPECT_TRUE(run.collected.empty());
}

// Unlike a failing stage, which returns false and adds to the error list, an exceeded budget
// leaves as an exception with the list still empty. The limit itself is allowed: 2304 passes on
// two pages, 2305 does not.
TEST(SlicePipelineTest, PartsOverThePageBudgetThrowBeforeAnyStage)
{
    auto props = pipeline_props();
    props->set_prop<bool>("is_waffle", true);
    // 1152 + 1152 + 1 = 2305 against two 48 x 24 pages (2304).
    slice_list slices = {slice_of(1, {box_ring(0, 0, 48, 24), box_ring(60, 0, 108, 24), box_ring(200, 0, 201, 1)})};
    std::string err;
    // The capture is handled here and not through process(), whose rethrow would lose the text the
    // checks below need. EXPECT_THROW swallows the exception, so the capture is ended on either
    // outcome.
    testing::internal::CaptureStderr();
    error_list_t errors;
    part_list_t parts, collected;
    std::vector<part_t::point_t> points;
    const auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    EXPECT_THROW(process_slices(*mesh, *props, slices, parts, collected, errors, points, 2), too_many_pages_t);
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(err.find("filtering"), std::string::npos) << err;
    EXPECT_EQ(err.find("notching"), std::string::npos) << err;

    // One square less fits the budget.
    slices = {slice_of(1, {box_ring(0, 0, 48, 24), box_ring(60, 0, 108, 24)})};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(process_slices(*mesh, *props, slices, parts, collected, errors, points, 2));
    testing::internal::GetCapturedStderr();
}

TEST(SlicePipelineTest, ThePageLimitModeSplitsButDoesNotLabelOutlineOrCheck)
{
    auto props = pipeline_props();
    props->set_prop<bool>("split_large_parts", true);
    props->set_prop<bool>("is_check_thinness", true);
    // A function and not a shared list, because splitting changes the slices in place; the second
    // run would otherwise start from parts already split.
    const auto two_wide_slices = [] {
        return slice_list{slice_of(1, {box_ring(0, 0, 60, 10)}), slice_of(2, {box_ring(0, 0, 60, 10)})};
    };
    const run_t limited = process(*props, two_wide_slices(), 2);
    ASSERT_TRUE(limited.ok) << limited.err;
    EXPECT_GT(limited.slices[0]->parts.size(), 1u) << "the part wider than the stock is split";
    EXPECT_TRUE(limited.parts.empty()) << "no biscuits";
    // Not even "filtering" is printed in this mode, although the thinness check is switched on in
    // the settings.
    EXPECT_TRUE(progress_lines(limited.err).empty()) << limited.err;

    // The same split with only the labels of a normal run: every piece gains
    // its label there, none in the page-limit run.
    props->set_prop<bool>("is_check_thinness", false);
    props->set_prop<bool>("is_outline", false);
    props->set_prop<bool>("biscuit", false);
    const run_t labelled = process(*props, two_wide_slices(), 0);
    ASSERT_TRUE(labelled.ok) << labelled.err;
    // Equal counts let the loop compare piece k of one run with piece k of the other.
    ASSERT_EQ(labelled.collected.size(), limited.collected.size());
    for (size_t k = 0; k < limited.collected.size(); ++k) {
        EXPECT_LT(limited.collected[k]->labels.size(), labelled.collected[k]->labels.size())
            << limited.collected[k]->name;
        EXPECT_TRUE(limited.collected[k]->errors.empty()) << "no thinness check";
    }
}

// Three empty layouts serve as a marker: a size still 3 shows that the list was neither cleared
// nor appended to. The depth of 0 comes back as one error in the list, not as an exception.
TEST(SlicePipelineTest, AFailedPreparationLeavesTheLayoutsUntouched)
{
    auto props = pipeline_props();
    props->set_prop<double>("slice_depth", 0.0);
    const auto box = box_mesh(Vec3(0, 0, 0), Vec3(2, 2, 1));
    slice_list slices;
    std::vector<layout_t> layouts(3);
    part_list_t parts;
    error_list_t errors;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(compute_slices(*box, *props, slices, layouts, parts, errors, 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(layouts.size(), 3u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->str().rfind("slicing error: slice_depth", 0), 0u) << errors[0]->str();
}

// ---- The largest scale fitting on pages ---------------------------------------------------

namespace {

// `tested` and `fitted` run in parallel: entry i of both comes from the same "tested scale" line,
// in the order the search tried them.
struct search_t
{
    double scale = 0;
    std::vector<double> tested;
    std::vector<bool> fitted;
    std::string err;
};

search_t search(const prop_manager& props, const quill::TriMesh& mesh, int pages)
{
    search_t s;
    testing::internal::CaptureStderr();
    s.scale = largest_scale_fitting_on_pages(mesh, props, pages);
    s.err = testing::internal::GetCapturedStderr();
    std::istringstream in(s.err);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("tested scale ", 0) != 0) continue;
        // The prefix "tested scale " is 13 characters long, and stod stops at the first character
        // after the number. A line without ": fits on " counts as a failed scale.
        s.tested.push_back(std::stod(line.substr(13)));
        s.fitted.push_back(line.find(": fits on ") != std::string::npos);
    }
    return s;
}

// A cube of side 4: the first guess puts its volume on one page of slice depth.
std::unique_ptr<prop_manager> search_props(int iterations, double tolerance)
{
    auto props = pipeline_props();
    props->set_prop<int>("scale_search_iterations", iterations);
    props->set_prop<double>("scale_search_tolerance", tolerance);
    props->set_prop<bool>("biscuit", false);
    props->set_prop<bool>("is_outline", false);
    return props;
}

}  // namespace

TEST(LargestScaleTest, DoublesUntilAScaleFailsThenBisectsAndReturnsATestedFit)
{
    const auto cube = box_mesh(Vec3(0, 0, 0), Vec3(4, 4, 4));
    auto props = search_props(12, 0.01);
    const search_t s = search(*props, *cube, 2);
    ASSERT_GE(s.tested.size(), 3u) << s.err;
    EXPECT_NE(s.err.find("\nsearching for the largest scale fitting within 2 pages\n"), std::string::npos);
    // The page area times the slice depth, 48 * 24 * 0.15 = 172.8, over the cube's volume 64 is
    // 2.7, and its cube root is about 1.39. The scaled cube has side 5.57, about 37 slices of area
    // 31, which together cover one page. Doubling the scale multiplies that volume by 8.
    const double g = std::cbrt(48.0 * 24.0 * 0.15 / 64.0);
    EXPECT_NEAR(s.tested[0], g, 1e-4 * g);
    // Doubling while the scale fits, then every step inside the bracket.
    size_t k = 1;
    // Stops at the first step that follows a failed scale. If the first guess already failed, the
    // loop does not run and k stays 1.
    while (k < s.tested.size() && s.fitted[k - 1]) {
        EXPECT_NEAR(s.tested[k], 2 * s.tested[k - 1], 1e-4 * s.tested[k]);
        ++k;
    }
    ASSERT_LT(k, s.tested.size()) << "a scale failed before the budget ran out";
    double lo = 0, hi = 0;
    for (size_t i = 0; i < s.tested.size(); ++i)
        if (s.fitted[i]) lo = std::max(lo, s.tested[i]);
    EXPECT_GT(lo, 0);
    EXPECT_NEAR(s.scale, lo, 1e-4 * lo) << "the result is the largest tested fit";
    // Zero stands for "no failure seen yet". The smallest failed scale must lie above the result,
    // so no scale at or below the returned one was found too large.
    for (size_t i = 0; i < s.tested.size(); ++i)
        if (!s.fitted[i]) hi = hi == 0 ? s.tested[i] : std::min(hi, s.tested[i]);
    EXPECT_GT(hi, s.scale);
}

// With a budget of one there is no second step to recover from a failure. On one page the first
// guess fails: squares of side 5.57 go 8 by 4, so 32 fit, against about 37 slices. The result is
// then 0, not the failed scale.
TEST(LargestScaleTest, OneIterationTestsTheFirstGuessOnly)
{
    const auto cube = box_mesh(Vec3(0, 0, 0), Vec3(4, 4, 4));
    auto props = search_props(1, 0.001);
    const struct
    {
        int pages;
        bool fits;
    } cases[] = {{40, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        const search_t s = search(*props, *cube, c.pages);
        ASSERT_EQ(s.tested.size(), 1u) << s.err;
        EXPECT_EQ(s.fitted[0], c.fits) << s.err;
        if (c.fits) {
            EXPECT_NEAR(s.scale, s.tested[0], 1e-5 * s.scale) << s.err;
        } else {
            EXPECT_EQ(s.scale, 0.0) << s.err;
        }
    }
}

// A bracket never becomes narrower than 0, so the iteration count alone ends the search.
TEST(LargestScaleTest, ToleranceZeroRunsTheWholeBudget)
{
    const auto cube = box_mesh(Vec3(0, 0, 0), Vec3(4, 4, 4));
    auto props = search_props(7, 0.0);
    const search_t s = search(*props, *cube, 2);
    EXPECT_EQ(s.tested.size(), 7u) << s.err;
}

TEST(LargestScaleTest, AMeshWithoutVolumeAndAPageCountBelowOneAreRefused)
{
    auto props = search_props(5, 0.01);
    // An open sheet: two triangles, no enclosed volume.
    auto sheet = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    // With equal z the box has no height and its volume is 0, which the first guess would have to
    // divide by.
    quill::Ref<quill::TriMesh> flat = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 0));
    EXPECT_THROW(largest_scale_fitting_on_pages(*flat, *props, 2), std::invalid_argument);
    try {
        // This mesh is a unit cube with a volume of 1, so the page count is the only ground for
        // refusal.
        largest_scale_fitting_on_pages(*sheet, *props, 0);
        ADD_FAILURE() << "no page count below 1";
    } catch (const quill::debug::assertion_error& e) {
        // Both the condition's text and the number from line() are pinned, so rewording or moving
        // the assertion means updating these two checks.
        EXPECT_EQ(e.condition(), "pages > 0");
        EXPECT_EQ(e.line(), 777);
    }
}
