// Drawing parts through a plotter, labels in the stroke font, and printing
// layouts on sheets, into a recording plotter and into real sheet files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "PolygonTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/basics/colors.h"
#include "fab/cutting/generic_plotter.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/page_printer.h"
#include "fab/cutting/part.h"
#include "fab/print/plot_writers.h"
#include "fab/print/plotter.h"
#include "quill/Debug.h"

namespace {

using polytest::rectangle;
using polytest::Vec2;
using quillfab::part_t;
using Vec3 = quill::Vector<double, 3>;
using Polyline = std::vector<Vec2>;

// Labels drawn by do_label_at come out in red, so the tests tell labels from cut lines by colour:
// rings are installed in blue or green, labels in red.
const Vec3 blue(0.0, 0.0, 1.0), green(0.0, 1.0, 0.0), red(1.0, 0.0, 0.0);

/// A plotter that keeps every call: strokes with their kind and points, the
/// other calls as lines of text.
class recording_plotter_t : public quillfab::plotter_t
{
public:
    // One polyline as print code sent it. The kind is 0 for outer rings and labels and 1 for the
    // rings of holes; the colour is the one in force when the stroke began.
    struct stroke_t
    {
        int kind;
        Vec3 color;
        Polyline points;
    };

    void start_page(int page, int count, const Vec2& size, const Vec2& margin, double scale, double width) override
    {
        // The fields are joined by single spaces in parameter order, so the expected strings in
        // the tests depend on this layout: "start_page 0 2 [10,10] [0,0] 3 0.5" is sheet 0 of 2,
        // size, margin, scale, line width.
        log("start_page " + str(page) + " " + str(count) + " " + str(size) + " " + str(margin) + " " + str(scale) +
            " " + str(width));
    }
    void end_page(const Vec2& extent, double scale) override { log("end_page " + str(extent) + " " + str(scale)); }
    void push_attrs() override { log("push"); }
    void pop_attrs() override { log("pop"); }
    void line_width(int width) override { log("line_width " + str(width)); }
    void color(const Vec3& rgb) override
    {
        // Kept as state as well as logged, because start_stroke has no colour parameter and must
        // copy the current one into the new stroke.
        m_color = rgb;
        log("color " + str(rgb));
    }
    void rotate(double degrees) override { log("rotate " + str(degrees)); }
    void translate(const Vec2& offset) override { log("translate " + str(offset)); }
    void scale(const Vec2& factors) override { log("scale " + str(factors)); }
    // The polyline passed here is ignored; the recorded points are those that arrive through
    // stroke_point, so a stroke holds what was really drawn, dash by dash.
    void start_stroke(const Polyline&, int kind) override
    {
        strokes.push_back({kind, m_color, {}});
        log("stroke");
    }
    // Needs a start_stroke before it, since back() on an empty vector is undefined. As end_stroke
    // does nothing, a point sent after it would still join the latest stroke.
    void stroke_point(const Vec2& p) override { strokes.back().points.push_back(p); }
    void end_stroke() override {}
    void add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>&, int, int) override { log("raster"); }

    /// The calls other than colours and strokes, one per line.
    std::string frame_calls() const
    {
        // What remains is the order of pushes, transforms, pops and page starts and ends, which
        // the tests compare as one string. The prefix test drops the colour lines whatever their
        // value; "stroke" is logged bare, so equality is enough.
        std::string out;
        for (const std::string& line : calls)
            if (line.rfind("color", 0) != 0 && line != "stroke") out += line + "\n";
        return out;
    }

    // In call order over the recorder's whole life: a new page clears neither list, so counts and
    // indexes run on across sheets.
    std::vector<std::string> calls;
    std::vector<stroke_t> strokes;

private:
    template <class T>
    static std::string str(const T& v)
    {
        // Default stream formatting, so numbers carry at most six significant digits and no
        // trailing zeros: 0.5 prints as "0.5" and 3.0 as "3".
        std::ostringstream out;
        out << v;
        return out.str();
    }
    void log(const std::string& line) { calls.push_back(line); }

    Vec3 m_color;
};

double length_of(const Polyline& line)
{
    double s = 0;
    for (size_t i = 1; i < line.size(); ++i) s += (line[i] - line[i - 1]).length();
    return s;
}

// The dash spacing belongs to the part and the gap to the polygon, so a gap of 0 gives a solid
// ring whatever the spacing. The lower corner is put at the given point.
boost::shared_ptr<part_t> square_part(double side, double gap_spacing, double gap, const Vec2& at = Vec2(0, 0))
{
    boost::shared_ptr<part_t> part(new part_t(gap_spacing, 0));
    part->install_polygon(rectangle(at, at + Vec2(side, side)), blue, gap);
    return part;
}

TEST(PartPrint, RingsAreDashedWithUncutGaps)
{
    // The part's box minimum is at (5, 5); points are written from it, times the scale.
    const boost::shared_ptr<part_t> part = square_part(10, 4, 1, Vec2(5, 5));
    // The ring is 40 long. Eight dashes of 4 leave 8 uncut, one unit for each gap, and at scale 2
    // a dash measures 8 on paper.
    recording_plotter_t plotter;
    part->print_at(plotter, Vec2(1, 2), 0, 2, quillfab::all_colors, false);
    ASSERT_EQ(plotter.strokes.size(), 8u);
    for (const auto& s : plotter.strokes) {
        EXPECT_EQ(s.kind, 0);
        EXPECT_EQ(s.color, blue);
        EXPECT_NEAR(length_of(s.points), 8, 1e-12);
    }
    // The ring's last corner is (5, 15); less the box minimum (5, 5) and times 2 that is (0, 20).
    EXPECT_EQ(plotter.strokes[0].points.front(), Vec2(0, 20)) << "the first dash starts at the ring's last point";
    // The position is scaled too: (1, 2) times 2 gives [2,4]. An angle of 0 writes no rotate call
    // at all.
    EXPECT_EQ(plotter.frame_calls(), "push\ntranslate [2,4]\npop\n");

    // The same spacing with no gap: one closed stroke, four corners and the first one again. With
    // a non-zero angle the rotate follows the translate, so the part turns about its own placed
    // corner.
    const boost::shared_ptr<part_t> solid = square_part(10, 4, 0);
    recording_plotter_t solid_plotter;
    solid->print_at(solid_plotter, Vec2(0, 0), 30, 1, quillfab::all_colors, false);
    ASSERT_EQ(solid_plotter.strokes.size(), 1u);
    EXPECT_EQ(solid_plotter.strokes[0].points.size(), 5u);
    EXPECT_EQ(solid_plotter.strokes[0].points.front(), solid_plotter.strokes[0].points.back());
    EXPECT_EQ(solid_plotter.frame_calls(), "push\ntranslate [0,0]\nrotate 30\npop\n");
}

// The direction of a ring decides its role: the reversed square becomes a hole and is stroked with
// kind 1. Inner cuts thus come before the outline that holds them, whatever the order of
// installing.
TEST(PartPrint, HolesAreStrokedAsInnerCuts)
{
    boost::shared_ptr<part_t> part(new part_t(0, 0));
    part->install_polygon(rectangle(Vec2(0, 0), Vec2(10, 10)), blue, 0);
    part->install_polygon(polytest::reversed(rectangle(Vec2(2, 2), Vec2(4, 4))), green, 0);
    part->install_polygon(rectangle(Vec2(20, 0), Vec2(21, 1)), blue, 0);  // a second, disjoint outer ring
    recording_plotter_t plotter;
    part->print_at(plotter, Vec2(0, 0), 0, 1, quillfab::all_colors, false);
    ASSERT_EQ(plotter.strokes.size(), 3u);
    // Smallest ring first: the 1 x 1 square, the hole, the board.
    EXPECT_EQ(plotter.strokes[0].kind, 0);
    EXPECT_EQ(plotter.strokes[1].kind, 1);
    EXPECT_EQ(plotter.strokes[1].color, green);
    EXPECT_EQ(plotter.strokes[2].kind, 0);
    // A perimeter of 40 identifies the last stroke as the 10 x 10 board, which was installed
    // first.
    EXPECT_NEAR(length_of(plotter.strokes[2].points), 40, 1e-12);
}

// The part has one ring and two labels, so a full drawing makes 3 strokes. The filter picks by
// colour, the flag switches labels off on their own, and a ring colour with a negative red
// component is skipped even when the filter names it.
TEST(PartPrint, FilterAndLabels)
{
    struct Case
    {
        const char* name;
        std::vector<Vec3> filter;
        bool labels;
        Vec3 ring_color;
        int strokes;
    };
    const Case cases[] = {
        {"empty filter draws nothing", quillfab::no_colors, true, blue, 0},
        {"every colour with labels", quillfab::all_colors, true, blue, 3},
        {"labels flag clear", quillfab::all_colors, false, blue, 1},
        {"labels only", quillfab::color_set_vec(red), true, blue, 2},
        {"cut lines only", quillfab::color_set_sub(quillfab::all_colors, red), true, blue, 1},
        {"negative red is never drawn", {Vec3(-1.0, 0.0, 1.0), red}, true, Vec3(-1.0, 0.0, 1.0), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<part_t> part(new part_t(0, 0));
        part->install_polygon(rectangle(Vec2(0, 0), Vec2(4, 4)), c.ring_color, 0);
        // Stores the line and its colour together, which keeps labels and label_colors the same
        // length, as print_at demands.
        part->add_raw_label({Vec2(1, 1), Vec2(2, 1), Vec2(2, 2)}, red);
        part->add_raw_label({Vec2(1, 3), Vec2(3, 3)}, red);
        recording_plotter_t plotter;
        part->print_at(plotter, Vec2(0, 0), 45, 1, c.filter, c.labels);
        EXPECT_EQ(static_cast<int>(plotter.strokes.size()), c.strokes);
        // The transform calls are written even when the filter lets no stroke through, so the push
        // and pop stay balanced in the case with 0 strokes too.
        EXPECT_EQ(plotter.frame_calls(), "push\ntranslate [0,0]\nrotate 45\npop\n");
        for (const auto& s : plotter.strokes)
            if (s.color == red) {
                EXPECT_EQ(s.kind, 0);
            }
    }

    boost::shared_ptr<part_t> part = square_part(4, 0, 0);
    // Pushed straight into the list, past add_raw_label, so there is one label and no colour for
    // it. print_at must stop on the mismatch rather than read past the end of label_colors.
    part->labels.push_back({Vec2(0, 0), Vec2(1, 1)});
    recording_plotter_t plotter;
    try {
        part->print_at(plotter, Vec2(0, 0), 0, 1, quillfab::all_colors, true);
        ADD_FAILURE() << "a label without a colour was drawn";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.function() + ": " + e.condition(),
                  "quillfab::part_t::print_at: labels.size() == label_colors.size()");
    }
}

// The direction need not have unit length: (0, 3) must behave like (0, 1), with the letter size
// set by the height argument alone.
TEST(PartPrint, LabelsAreCentredOnTheirPosition)
{
    struct Case
    {
        const char* name;
        std::string text;
        Vec2 direction;
    };
    const Case cases[] = {
        {"along x", "AB12", Vec2(1, 0)},
        {"along y", "PART 7", Vec2(0, 3)},
        {"slanted", "W", Vec2(1, -1)},
    };
    const Vec2 at(20, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part_t part(0, 0);
        part.do_label_at(c.text, at, 2.0, c.direction);
        // Stops here when nothing was drawn, as the extents below would then keep their starting
        // values and mean nothing.
        ASSERT_FALSE(part.labels.empty());
        ASSERT_EQ(part.label_colors.size(), part.labels.size());
        for (const Vec3& color : part.label_colors) EXPECT_EQ(color, red);
        // Along the direction the strokes reach as far before the position as
        // after it; across it they stay within the letter height.
        const Vec2 d = c.direction.unit_vector(), n(-d[1], d[0]);
        // The bounds start beyond any real coordinate so that the first point replaces both. They
        // hold projections on the direction, measured from the label position.
        double lo = 1e9, hi = -1e9, across = 0;
        for (const Polyline& line : part.labels)
            for (const Vec2& p : line) {
                lo = std::min(lo, (p - at).dot(d));
                hi = std::max(hi, (p - at).dot(d));
                across = std::max(across, std::fabs((p - at).dot(n)));
            }
        // Centred means the extents mirror each other, for example lo = -3 with hi = 3; the
        // tolerance of 0.2 allows for strokes that do not fill their letters evenly.
        EXPECT_NEAR(lo, -hi, 0.2) << "from " << lo << " to " << hi;
        // Guards the check above: untouched bounds of 1e9 and -1e9 would also mirror each other,
        // and so would a label shrunk to a point.
        EXPECT_GT(hi, 0.3);
        EXPECT_LT(across, 2.0);
    }
    // Empty text must add to neither list, which keeps the two in step.
    part_t empty(0, 0);
    empty.do_label_at("", at, 1, Vec2(1, 0));
    EXPECT_TRUE(empty.labels.empty());
    EXPECT_TRUE(empty.label_colors.empty());
}

// Builds n pages, each with a 2 x 2 square at (1, 1), so it sits in the middle of a 4 x 4 page.
// With n = 0 the layout is empty. The solid ring makes one stroke per page, which the tests use
// for counting.
quillfab::layout_t pages_of_one_part(int n)
{
    quillfab::layout_t layout(n);
    for (int i = 0; i < n; ++i) {
        quillfab::LayoutInfo placed;
        placed.x = 1;
        placed.y = 1;
        placed.part = square_part(2, 0, 0);
        placed.part->name = std::to_string(i);
        layout[i].push_back(placed);
    }
    return layout;
}

// Two 4 x 4 pages fit along each axis of a 10 x 10 sheet, so five pages need two sheets. Positions
// fill upwards first, then to the right, and start again at the origin on the second sheet.
TEST(PagePrint, PagesAreSetOnSheetsColumnByColumn)
{
    recording_plotter_t plotter;
    std::string pages_seen;
    // Writes down its arguments and how many strokes exist at that moment. The count shows that
    // the callback runs before its own page's part is drawn: page 1 sees 1 stroke, the one of page
    // 0. The page number runs on across sheets.
    const quillfab::page_callback_t callback = [&](quillfab::plotter_t&, const Vec2& origin, const Vec2& size,
                                                   const Vec2& margins, double scale, int page) {
        std::ostringstream out;
        out << page << " at " << origin << " " << size << " " << margins << " " << scale << " after "
            << plotter.strokes.size() << " strokes\n";
        pages_seen += out.str();
    };
    testing::internal::CaptureStderr();
    quillfab::print(pages_of_one_part(5), Vec2(4, 4), Vec2(10, 10), plotter, quillfab::all_colors, false, false, false,
                    0, 0.5, true, 3, callback);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "5 PAGES 2 SHEETS PAGES [2.000000,2.000000]\n");
    EXPECT_EQ(pages_seen,
              "0 at [0,0] [4,4] [0,0] 3 after 0 strokes\n"
              "1 at [0,4] [4,4] [0,0] 3 after 1 strokes\n"
              "2 at [4,0] [4,4] [0,0] 3 after 2 strokes\n"
              "3 at [4,4] [4,4] [0,0] 3 after 3 strokes\n"
              "4 at [0,0] [4,4] [0,0] 3 after 4 strokes\n");
    // A part's offset is the page origin plus its place on the page, times the scale: page 1 has
    // origin (0, 4), the part is at (1, 1), and (1, 5) times 3 gives [3,15].
    EXPECT_EQ(plotter.frame_calls(),
              "start_page 0 2 [10,10] [0,0] 3 0.5\n"
              "push\ntranslate [3,3]\npop\n"
              "push\ntranslate [3,15]\npop\n"
              "push\ntranslate [15,3]\npop\n"
              "push\ntranslate [15,15]\npop\n"
              "end_page [10,10] 3\n"
              "start_page 1 2 [10,10] [0,0] 3 0.5\n"
              "push\ntranslate [3,3]\npop\n"
              "end_page [10,10] 3\n");
}

// Along each axis the count is the whole part of (2 x margin + sheet) / (2 x margin + page). If
// either axis gives 0, no sheet is started, yet the summary is still written; a page of no size
// counts as 0 instead of dividing by zero.
TEST(PagePrint, SheetCountsAndMargins)
{
    struct Case
    {
        const char* name;
        int pages;
        Vec2 page, sheet;
        double margin;
        const char* summary;
        int sheets;
    };
    const Case cases[] = {
        {"no pages", 0, Vec2(4, 4), Vec2(10, 10), 0, "0 PAGES 0 SHEETS PAGES [2.000000,2.000000]\n", 0},
        {"one page", 1, Vec2(4, 4), Vec2(4, 4), 0.5, "1 PAGE 1 SHEET PAGES [1.000000,1.000000]\n", 1},
        {"page and sheet alike", 3, Vec2(4, 4), Vec2(4, 4), 0.5, "3 PAGES 3 SHEETS PAGES [1.000000,1.000000]\n", 3},
        // (2 + 10) / (2 + 4) = 2 per axis with a margin of 1.
        {"margins count", 4, Vec2(4, 4), Vec2(10, 10), 1, "4 PAGES 1 SHEET PAGES [2.000000,2.000000]\n", 1},
        {"page larger than the sheet", 2, Vec2(12, 4), Vec2(10, 10), 0, "2 PAGES 0 SHEETS PAGES [0.000000,2.000000]\n",
         0},
        {"pages of no size", 2, Vec2(0, 0), Vec2(10, 10), 0, "2 PAGES 0 SHEETS PAGES [0.000000,0.000000]\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_plotter_t plotter;
        testing::internal::CaptureStderr();
        // The default-constructed callback means none is wanted, and print has to run through its
        // pages without one.
        quillfab::print(pages_of_one_part(c.pages), c.page, c.sheet, plotter, quillfab::all_colors, false, false,
                        false, c.margin, 0, false, 1, quillfab::page_callback_t());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.summary);
        int starts = 0;
        // Counts the sheets really begun, apart from the number that the summary claims.
        for (const std::string& call : plotter.calls) starts += call.rfind("start_page", 0) == 0 ? 1 : 0;
        EXPECT_EQ(starts, c.sheets);
    }
}

// When several flags are set one decoration wins: corner marks before the border, the border
// before the notched frame. The expected strokes come from calling the drawing function directly,
// so its shape can change without touching this test.
TEST(PagePrint, AtMostOneDecorationPerPage)
{
    using draw_fn = std::function<void(quillfab::plotter_t&, const Vec2&, const Vec2&, const Vec2&, double)>;
    struct Case
    {
        const char* name;
        bool border, marks, frame;
        draw_fn expected;
    };
    const Case cases[] = {
        {"none", false, false, false, nullptr},
        {"border", true, false, false, quillfab::draw_page_frame},
        {"corner marks win over the border", true, true, true, quillfab::draw_corner_marks},
        {"frame", false, false, true, quillfab::draw_notched_frame},
        {"border wins over the frame", true, false, true, quillfab::draw_page_frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_plotter_t plotter, expected;
        testing::internal::CaptureStderr();
        // With no colours let through, the part's ring is not stroked, and what the plotter
        // records is the decoration alone.
        quillfab::print(pages_of_one_part(1), Vec2(4, 4), Vec2(4, 4), plotter, quillfab::no_colors, c.border, c.marks,
                        c.frame, 0.5, 0, false, 2, quillfab::page_callback_t());
        testing::internal::GetCapturedStderr();
        // The empty function of the first case would throw if called; skipping it leaves the
        // expected recorder without strokes. The single margin of 0.5 reaches the drawing function
        // as the same value on both axes.
        if (c.expected) c.expected(expected, Vec2(0, 0), Vec2(4, 4), Vec2(0.5, 0.5), 2);
        // Must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(plotter.strokes.size(), expected.strokes.size());
        for (size_t i = 0; i < expected.strokes.size(); ++i) {
            EXPECT_EQ(plotter.strokes[i].points, expected.strokes[i].points);
            EXPECT_EQ(plotter.strokes[i].kind, expected.strokes[i].kind);
        }
    }
}

// TEST_F takes the suite's name from the fixture class, so this empty class gives the file tests
// their own name while the folder, m_root and path() come from the base.
class PageFiles : public printtest::TempFolderTest
{
};

TEST_F(PageFiles, EverySheetIsAnEpsFile)
{
    testing::internal::CaptureStderr();
    // Given a path in place of a plotter, print opens its own files, named base-<sheet>.eps with
    // sheets counted from 0.
    quillfab::print(pages_of_one_part(5), Vec2(4, 4), Vec2(10, 10), path("base"), quillfab::all_colors, true, false,
                    false, 0, "eps", 0, true, 72, quillfab::page_callback_t());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "5 PAGES 2 SHEETS PAGES [2.000000,2.000000]\n");
    EXPECT_EQ(printtest::folder_entries(m_root), (std::vector<std::string>{"base-0.eps", "base-1.eps"}));
    const std::string first = printtest::read_file(path("base-0.eps"));
    const std::string second = printtest::read_file(path("base-1.eps"));
    EXPECT_EQ(first.rfind("%!PS-Adobe", 0), 0u);
    // The box is in points: a sheet 10 units wide at scale 72 gives 720.
    EXPECT_NE(first.find("%%BoundingBox: 0 0 720 720"), std::string::npos) << first.substr(0, 300);
    // Each page: its part's ring and its border.
    EXPECT_EQ(printtest::count_lines(first, "newpath"), 8);
    // The fifth page is alone on the second sheet: one ring and one border, against four of each
    // on the first.
    EXPECT_EQ(printtest::count_lines(second, "newpath"), 2);
    EXPECT_EQ(printtest::count_lines(second, "showpage"), 1);
}

TEST_F(PageFiles, FormatsAndPaths)
{
    // "none" writes nothing at all, not even the summary.
    testing::internal::CaptureStderr();
    quillfab::print(pages_of_one_part(2), Vec2(4, 4), Vec2(4, 4), path("base"), quillfab::all_colors, false, false,
                    false, 0, "none", 0, true, 72, quillfab::page_callback_t());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(printtest::folder_entries(m_root).empty());

    // The directory form names the files directory/name-suffix-<sheet>.
    testing::internal::CaptureStderr();
    quillfab::print(pages_of_one_part(1), Vec2(4, 4), Vec2(4, 4), m_root, "model", "panels", quillfab::all_colors,
                    false, false, false, 0, "pdf", 0, true, 72, quillfab::page_callback_t());
    testing::internal::GetCapturedStderr();
    // The exact listing also proves that no intermediate EPS is left beside the PDF.
    EXPECT_EQ(printtest::folder_entries(m_root), (std::vector<std::string>{"model-panels-0.pdf"}));
    EXPECT_EQ(printtest::read_file(path("model-panels-0.pdf")).rfind("%PDF", 0), 0u);
}

TEST_F(PageFiles, SheetThatCannotBeOpenedIsReportedAndSkipped)
{
    // The sheets' folder does not exist: each sheet is reported, nothing is
    // drawn into a missing file, and nothing is converted (a conversion of a
    // missing EPS would fail).
    const std::string base = path("missing/base");
    // The two streams carry different things: errors go to standard output and the page summary to
    // standard error. Both are captured, and the summary is read back merely to end its capture.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(quillfab::print(pages_of_one_part(5), Vec2(4, 4), Vec2(10, 10), base, quillfab::all_colors, true,
                                    false, false, 0, "pdf", 0, true, 72, quillfab::page_callback_t()));
    testing::internal::GetCapturedStderr();
    // The names end in .eps although PDF was asked for, because a sheet is first written as EPS
    // and converted afterwards. The failure of sheet 0 does not keep sheet 1 from being tried.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Failed to open \"" + base +
                                                          "-0.eps\" for writing!\n"
                                                          "ERROR: Failed to open \"" +
                                                          base + "-1.eps\" for writing!\n");
    EXPECT_TRUE(printtest::folder_entries(m_root).empty());
}

TEST_F(PageFiles, SheetsThatCannotBeOpenedAreListedWithTheirCause)
{
    // A folder in the way of the second of three sheets (as root, too): the
    // other two are written, the second is reported and listed with the
    // system's cause, and the list is emptied by reading it.
    quillfab::generic_plotter_t::take_unopened_sheets();
    ASSERT_EQ(0, ::mkdir(path("base-1.eps").c_str(), 0755));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    quillfab::print(pages_of_one_part(3), Vec2(4, 4), Vec2(4, 4), path("base"), quillfab::all_colors, true, false,
                    false, 0, "eps", 0, true, 72, quillfab::page_callback_t());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Failed to open \"" + path("base-1.eps") + "\" for writing!\n");
    // Three names but two written sheets: base-1.eps in this listing is the folder made above,
    // still in place.
    EXPECT_EQ(printtest::folder_entries(m_root), (std::vector<std::string>{"base-0.eps", "base-1.eps", "base-2.eps"}));
    const std::vector<quillfab::generic_plotter_t::unopened_sheet_t> unopened =
        quillfab::generic_plotter_t::take_unopened_sheets();
    ASSERT_EQ(unopened.size(), 1u);
    EXPECT_EQ(unopened[0].file, path("base-1.eps"));
    // Compared with the system's own text for EISDIR, since the wording differs between C
    // libraries.
    EXPECT_EQ(unopened[0].cause, std::strerror(EISDIR));
    EXPECT_TRUE(quillfab::generic_plotter_t::take_unopened_sheets().empty());
}

}  // namespace

namespace {

TEST_F(PageFiles, LabelledSheetRendersUnderGhostscript)
{
    // Parts with holes, gaps and labels, laid out by the k-d tree and printed
    // both pages on one sheet; Ghostscript must render ink from the sheet. The
    // environment variable FENNIC_KEEP_SHEET names a copy of its PNG to look at.
    quillfab::part_t::ring_list_t rings;
    for (int i = 0; i < 6; ++i) {
        // Widths run 2, 3, 4 and heights 1.5, 2.5, in turn. The 10-unit step keeps the outer rings
        // apart, and each hole is a half-unit square set 0.4 in from its ring's lower corner.
        const double w = 2 + i % 3, h = 1.5 + i % 2;
        rings.push_back(rectangle(Vec2(10.0 * i, 0), Vec2(10.0 * i + w, h)));
        rings.push_back(polytest::reversed(rectangle(Vec2(10.0 * i + 0.4, 0.4), Vec2(10.0 * i + 0.9, 0.9))));
    }
    quillfab::part_list_t parts = quillfab::make_parts(rings, 0.8, 0.1, 0.01);
    // Twelve rings must make six parts: a reversed ring joins the outline around it instead of
    // becoming a part.
    ASSERT_EQ(parts.size(), 6u);
    for (size_t i = 0; i < parts.size(); ++i) {
        // The smallest part is 2 x 1.5, with its centre 1 from the left edge and its hole reaching
        // to 0.9; moving the label 0.3 to the right takes it away from the hole.
        const Vec2 centre = (parts[i]->box.min + parts[i]->box.max) * 0.5;
        parts[i]->do_label_at("P" + std::to_string(i), centre + Vec2(0.3, 0), 0.5, Vec2(1, 0));
    }
    const quillfab::layout_t layout = quillfab::layout_parts_kdtree(parts, Vec2(8, 6), 0.25);
    testing::internal::CaptureStderr();
    // With a margin of 0.5 an 8 x 13 sheet takes (1 + 8) / (1 + 8) = 1 page across and (1 + 13) /
    // (1 + 6) = 2 up.
    quillfab::print(layout, Vec2(8, 6), Vec2(8, 13), path("sheet"), quillfab::all_colors, true, false, false, 0.5,
                    "eps", 0, true, 36, quillfab::page_callback_t());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(printtest::file_exists(path("sheet-0.eps")));
    // The sheet's prologue turns showpage off (the EPS is meant to be placed
    // in other pages), so the page is shown by the system's showpage.
    const std::string show_page = "systemdict /showpage get exec";
    // The inkcov device prints the share of the page covered by cyan, magenta, yellow and black as
    // four numbers, here on standard output. The text after -c runs once the file has been read,
    // when the drawing is complete.
    const std::string ink = printtest::program_output({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=inkcov",
                                                       "-sOutputFile=-", path("sheet-0.eps"), "-c", show_page});
    std::istringstream coverage(ink);
    double c = 0, m = 0, y = 0, k = 0;
    // If Ghostscript printed something else, such as an error, the numbers do not parse and its
    // text is shown as the failure message.
    ASSERT_TRUE(coverage >> c >> m >> y >> k) << ink;
    EXPECT_GT(c + m + y + k, 0) << ink;
    // A second run draws the same sheet as an image, cropped to the EPS bounding box, at 150 dots
    // per inch.
    printtest::program_output({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r150", "-sDEVICE=png16m",
                               "-sOutputFile=" + path("sheet-0.png"), path("sheet-0.eps"), "-c", show_page});
    EXPECT_TRUE(printtest::file_exists(path("sheet-0.png")));
    // getenv gives null when the variable is unset, and then no copy is made. Its value is used as
    // the target path just as it stands.
    if (const char* keep = std::getenv("FENNIC_KEEP_SHEET"))
        printtest::write_file(keep, printtest::read_file(path("sheet-0.png")));
}

}  // namespace
