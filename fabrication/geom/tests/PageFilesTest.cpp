// Page files, plotter-side writers, stroke-font text and drawings: exact
// header bytes under a German number locale, the page borders, the text
// layout rules, writing a drawing as PostScript, EPS and DXF, a write onto a
// full disk, and telling a complete page file from one cut short.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

#include <boost/make_shared.hpp>

#include "PrintTestUtil.h"
#include "fab/common/font.h"
#include "fab/common/prop_manager.h"
#include "fab/print/drawing.h"
#include "fab/print/page_files.h"
#include "fab/print/plot_writers.h"
#include "fab/print/plotter.h"
#include "fab/print/ps_plotter.h"
#include "fab/print/text_layout.h"

namespace {

using namespace printtest;
using quillfab::drawing_t;
using quillfab::polyline_list_t;
using quillfab::text_transform_t;

using PageFilesTest = GermanNumbersTest;
using DrawingFileTest = TempFolderTest;

// The header shared by the EPS cases for a 10 x 5 page with margins of 1 at 72 units: (10 + 2 * 1)
// * 72 = 864 and (5 + 2 * 1) * 72 = 504. It stops before the line width, since clipping commands
// may come in between.
const char* const EpsHeader10x5 =
    "%!PS-Adobe-2.0 EPSF-1.2\n"
    "%%Pages: 1\n"
    "%%BoundingBox: 0 0 864 504\n"
    "%%HiResBoundingBox: 0 0 864 504\n"
    "%%EndComments\n\n"
    "%%BeginProlog\n"
    "save countdictstack mark newpath /showpage {} def /setpagedevice /pop load def\n"
    "%%EndProlog\n"
    "%%Page 1 1\n"
    "%BoundingBox: 0 0 864 504\n"
    "%PageSize: 864 504\n"
    "%Creator: slicer by tolmarsh\n"
    "%BeginProlog\n"
    "%EndProlog\n";

// Compares each writer's output byte for byte. The fixture sets a locale with a decimal comma, so
// a number formatted through the locale would break the expected text.
TEST_F(PageFilesTest, HeadersAndFootersAreExact)
{
    struct Case
    {
        const char* name;
        // Takes just the stream; the lambdas bind the page data, so headers with many arguments
        // and footers with none share one table.
        std::function<void(FILE*)> write;
        std::string expected;
    };
    const Vec2 size(10, 5), margins(1, 1);
    // In the fractional case the page is (1.25 + 2 * 0.5) * 10 = 22.5 wide and 2 * 10 = 20 high,
    // and the origin moves by the margin alone, 0.5 * 10 = 5. The DXF header is the same text
    // whatever size, margin or clipping it is given.
    const Case cases[] = {
        {"eps", [&](FILE* f) { quillfab::write_eps_header(f, size, margins, 72, 0, false); },
         std::string(EpsHeader10x5) + "0.000000 setlinewidth\ngsave\n72.000000 72.000000 translate\n"},
        {"eps clipped", [&](FILE* f) { quillfab::write_eps_header(f, size, margins, 72, 0.5, true); },
         std::string(EpsHeader10x5) +
             "0 0 864 504 setbbox\n0 0 864 504 rectclip\n0.500000 setlinewidth\ngsave\n72.000000 72.000000 translate\n"},
        {"eps fractional", [&](FILE* f) { quillfab::write_eps_header(f, Vec2(1.25, 2), Vec2(0.5, 0), 10, 0, false); },
         "%!PS-Adobe-2.0 EPSF-1.2\n%%Pages: 1\n%%BoundingBox: 0 0 22.5 20\n%%HiResBoundingBox: 0 0 22.5 20\n"
         "%%EndComments\n\n%%BeginProlog\n"
         "save countdictstack mark newpath /showpage {} def /setpagedevice /pop load def\n%%EndProlog\n"
         "%%Page 1 1\n%BoundingBox: 0 0 22.5 20\n%PageSize: 22.5 20\n%Creator: slicer by tolmarsh\n"
         "%BeginProlog\n%EndProlog\n0.000000 setlinewidth\ngsave\n5.000000 0.000000 translate\n"},
        {"ps", [&](FILE* f) { quillfab::write_ps_header(f, size, margins, 72, 0, true); },
         "%!PS-Adobe-2.0\n%BoundingBox: 0 0 864 504\n%PageSize: 864 504\n%Creator: quillfab\n%%EndComments\n"
         "%BeginProlog\n%EndProlog\n0 0 864 504 setbbox\n0 0 864 504 rectclip\n0.000000 setlinewidth\ngsave\n"
         "72.000000 72.000000 translate\n"},
        {"eps footer", [](FILE* f) { quillfab::write_eps_footer(f); }, "grestore\nshowpage\n"},
        {"eps trailer", [](FILE* f) { quillfab::write_eps_trailer(f); }, "%%EOF\n"},
        {"dxf header", [&](FILE* f) { quillfab::write_dxf_header(f, size, margins, 72, 0, true); },
         "0\nSECTION\n2\nENTITIES\n"},
        {"dxf footer", [](FILE* f) { quillfab::write_dxf_footer(f); }, "0\nENDSEC\n0\nEOF\n"},
        {"colour", [](FILE* f) { quillfab::ps_set_color(f, Vec3(1, 0.5, 0)); },
         "1.000000 0.500000 0.000000 setrgbcolor\n"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the output of one writer out of the next comparison.
        CapturedStream out;
        c.write(out.file());
        EXPECT_EQ(out.text(), c.expected) << c.name;
    }
}

// Each point is written as (point - offset) * scale: (3, 4) with offset (1, 1) and scale 2 becomes
// (4, 6). An empty polyline still gives an empty path, one point gives a lone moveto, and a ring
// is closed by repeating its first point.
TEST_F(PageFilesTest, PolylinesAreScaledAfterTheOffset)
{
    struct Case
    {
        Polyline points;
        double scale;
        Vec2 offset;
        std::string expected;
    };
    const Case cases[] = {
        {{}, 72, Vec2(0, 0), "newpath\nstroke\n"},
        {{Vec2(1, 2)}, 1, Vec2(0, 0), "newpath\n1.000000 2.000000 moveto\nstroke\n"},
        {{Vec2(1, 2), Vec2(3, 4), Vec2(1, 2)}, 2, Vec2(1, 1),
         "newpath\n0.000000 2.000000 moveto\n4.000000 6.000000 lineto\n0.000000 2.000000 lineto\nstroke\n"},
    };
    for (const Case& c : cases) {
        CapturedStream out;
        quillfab::ps_write_polyline(out.file(), c.points, c.scale, c.offset);
        EXPECT_EQ(out.text(), c.expected);
    }
}

// --- stroke-font text ------------------------------------------------------

size_t stroke_count(unsigned char c)
{
    return quillfab::f_letters.at(c).strokes.size();
}

// Lays the text out the way the drawing code does: the transform comes from position, height,
// direction and alignment, then the glyph strokes are appended to the list. The transform needs
// the text as well, because alignment depends on its width.
polyline_list_t layout(const std::string& text, const Vec2& position, double height, const Vec2& direction,
                       int alignment)
{
    polyline_list_t out;
    quillfab::text_polylines(quillfab::placed_text_transform(text, position, height, direction, alignment), text,
                             out);
    return out;
}

// Each 6 or 9 adds exactly one polyline to its glyph strokes, wherever it stands in the text:
// "608" gets one bar, "96" two.
TEST(TextLayout, SixAndNineGetABarAndOtherDigitsNone)
{
    struct Case
    {
        std::string text;
        size_t bars;
    };
    const Case cases[] = {{"69", 2}, {"8", 0}, {"6", 1}, {"96", 2}, {"608", 1}, {"", 0}, {"HELLO", 0}};
    for (const Case& c : cases) {
        size_t strokes = 0;
        // char may be signed; the cast keeps codes above 127 from turning into negative table
        // keys.
        for (const char ch : c.text) strokes += stroke_count(static_cast<unsigned char>(ch));
        EXPECT_EQ(layout(c.text, Vec2(0, 0), 1, Vec2(1, 0), 0).size(), strokes + c.bars) << c.text;
    }
    // The bar is 0.4 font units wide, centred under the digit, 0.5 below its offset centre.
    polyline_list_t six;
    // The identity transform leaves the glyph in font units, so the bar's coordinates can be
    // checked directly.
    quillfab::letter_polylines(text_transform_t::identity(), '6', six);
    // The bar follows the glyph's own strokes, so it is the last polyline.
    const Polyline& bar = six.back();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_DOUBLE_EQ(bar[0].x(), -0.2);
    EXPECT_DOUBLE_EQ(bar[1].x(), 0.2);
    EXPECT_DOUBLE_EQ(bar[0].y(), bar[1].y());
    EXPECT_DOUBLE_EQ(bar[0].y(), (quillfab::f_letters.at('6').height - 0.8) * 0.5 - 0.5);
}

struct Extent
{
    // Starts inverted, so the first point sets both ends. Without any points lo stays above hi.
    double lo = 1e300, hi = -1e300;
};

// Projects every point onto the direction and returns the range covered. The result is a length
// only if the direction has length 1.
Extent along(const polyline_list_t& polylines, const Vec2& direction)
{
    Extent e;
    for (const auto& line : polylines)
        for (const Vec2& p : line) {
            const double t = p.x() * direction.x() + p.y() * direction.y();
            e.lo = std::min(e.lo, t);
            e.hi = std::max(e.hi, t);
        }
    return e;
}

TEST(TextLayout, AlignmentPlacesTheTextSpanAgainstThePosition)
{
    // "HEL" has glyphs that reach both sides of their boxes, so the drawn
    // span is exactly 0.8 h times the text width.
    const std::string text = "HEL";
    const double h = 2.5;
    const double span = 0.8 * h * quillfab::get_width_of(text, 0.3);
    struct Case
    {
        int alignment;
        Vec2 direction;
        double start;  // where the span starts along the direction, relative to the position
    };
    // Alignment 0 starts the text at the position, 1 centres it and 2 ends it there; an unknown
    // value such as 5 acts like 0. The directions (0, 3) and (-1, -1) are not of unit length, and
    // the span must stay the same for them.
    const Case cases[] = {
        {0, Vec2(1, 0), 0.0},        {1, Vec2(1, 0), -span / 2}, {2, Vec2(1, 0), -span},
        {1, Vec2(0, 3), -span / 2}, {2, Vec2(-1, -1), -span},   {5, Vec2(1, 0), 0.0},
    };
    const Vec2 position(4, -3);
    for (const Case& c : cases) {
        // The layout gets the direction as given, but the measurement needs a unit vector, or the
        // extents would be stretched by its length.
        const double norm = std::hypot(c.direction.x(), c.direction.y());
        const Vec2 unit(c.direction.x() / norm, c.direction.y() / norm);
        const Extent e = along(layout(text, position, h, c.direction, c.alignment), unit);
        // The position's own coordinate along the direction; taking it off e.lo leaves the start
        // of the text relative to the position.
        const double at = position.x() * unit.x() + position.y() * unit.y();
        EXPECT_NEAR(e.lo - at, c.start, 1e-9) << "alignment " << c.alignment;
        EXPECT_NEAR(e.hi - e.lo, span, 1e-9) << "alignment " << c.alignment;
    }
}

TEST(TextLayout, MissingCharactersAreReportedAndDrawNothing)
{
    testing::internal::CaptureStdout();
    // The hex escape ends before the second H, which is no hex digit, so the text has three
    // characters.
    const polyline_list_t with_gap = layout("H\x01H", Vec2(0, 0), 1, Vec2(1, 0), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("\x01 is not in the font set;\n"), std::string::npos);
    // Both H glyphs are drawn in full: an unknown character is skipped and does not end the
    // layout.
    EXPECT_EQ(with_gap.size(), 2 * stroke_count('H'));
}

TEST_F(PageFilesTest, PostScriptTextWritesEveryGlyphStrokeAsAPath)
{
    CapturedStream out;
    quillfab::ps_write_text(out.file(), "69", Vec2(1, 1), 1, Vec2(1, 0), 72, 1);
    const std::string text = out.text();
    // One path for each glyph stroke plus one for the bar of each digit, hence the 2.
    EXPECT_EQ(count_lines(text, "newpath"), int(stroke_count('6') + stroke_count('9') + 2));
    EXPECT_EQ(count_lines(text, "stroke"), count_lines(text, "newpath"));
    // No comma belongs in this output, so a single one means that a number was formatted with the
    // locale's decimal sign.
    EXPECT_EQ(text.find(','), std::string::npos) << "numbers written with a decimal comma";
}

// --- plotter-side writers ----------------------------------------------------

// Records what reaches a plotter: colours and strokes with their kinds.
class RecordingPlotter : public quillfab::plotter_t
{
public:
    // One stroke as it arrived, with the colour in force when it began.
    struct Stroke
    {
        int kind;
        Vec3 color;
        Polyline points;
    };
    std::vector<Stroke> strokes;
    int colors_set = 0;

    void start_page(int, int, const Vec2&, const Vec2&, double, double) override {}
    void end_page(const Vec2&, double) override {}
    // Pushing and popping attributes is ignored, so a recorded colour holds until the next call of
    // color().
    void push_attrs() override {}
    void pop_attrs() override {}
    void line_width(int) override {}
    void color(const Vec3& rgb) override { m_color = rgb; ++colors_set; }
    void rotate(double) override {}
    void translate(const Vec2&) override {}
    void scale(const Vec2&) override {}
    // Only the kind is taken from here. The points given up front are dropped, and those that
    // arrive through stroke_point() are recorded.
    void start_stroke(const Polyline&, int kind) override { strokes.push_back({kind, m_color, {}}); }
    // Appends to the newest stroke, so start_stroke() has to come first; on an empty list back()
    // is undefined.
    void stroke_point(const Vec2& p) override { strokes.back().points.push_back(p); }
    void end_stroke() override {}
    void add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>&, int, int) override {}

private:
    Vec3 m_color{0.0, 0.0, 0.0};
};

// Compares two polylines point by point. The ASSERT on the size keeps the loop within both lists,
// but it leaves only this helper and the caller goes on.
void expect_points(const Polyline& got, const Polyline& expected, const char* name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), expected[i].x(), 1e-12) << name << " point " << i;
        EXPECT_NEAR(got[i].y(), expected[i].y(), 1e-12) << name << " point " << i;
    }
}

TEST(PlotWriters, PageBordersSurroundThePageGrownByHalfTheMargin)
{
    // Page at (1, 2) of 10 x 6 with margins (2, 1), scale 2: the border runs
    // from (0, 1.5) to (12, 8.5) before scaling.
    const Vec2 position(1, 2), size(10, 6), margins(2, 1);
    const double s = 2;
    struct Case
    {
        const char* name;
        // A plain function pointer suffices, as the three border functions share one signature.
        void (*draw)(quillfab::plotter_t&, const Vec2&, const Vec2&, const Vec2&, double);
        std::vector<Polyline> expected;
    };
    // Length of the arms and notches before scaling: 0.5 * min(2, 1) = 0.5, which is 1 after
    // scaling by 2.
    const double t = 0.5;  // half the smaller margin
    // Half the margins, (1, 0.5), around the page from (1, 2) to (11, 8) and scaled by 2 give
    // corners (0, 3) and (24, 17). The notched frame has one notch on top, with its tip at (17,
    // 16) between x = 18 and x = 16, and two on the left, with tips at (1, 8) and (1, 6), which
    // meet at (0, 7).
    const Case cases[] = {
        {"frame", quillfab::draw_page_frame,
         {{Vec2(0, 3), Vec2(24, 3), Vec2(24, 17), Vec2(0, 17), Vec2(0, 3)}}},
        {"corner marks", quillfab::draw_corner_marks,
         {{Vec2(1, 3), Vec2(0, 3), Vec2(0, 4)},
          {Vec2(23, 3), Vec2(24, 3), Vec2(24, 4)},
          {Vec2(23, 17), Vec2(24, 17), Vec2(24, 16)},
          {Vec2(1, 17), Vec2(0, 17), Vec2(0, 16)}}},
        {"notched frame", quillfab::draw_notched_frame,
         {{Vec2(0, 3), Vec2(24, 3), Vec2(24, 17), Vec2(2 * (8.5 + t), 17), Vec2(17, 2 * (8.5 - t)),
           Vec2(2 * (8.5 - t), 17), Vec2(0, 17), Vec2(0, 2 * (3.5 + 2 * t)), Vec2(2 * t, 2 * (3.5 + t)),
           Vec2(0, 7), Vec2(2 * t, 2 * (3.5 - t)), Vec2(0, 2 * (3.5 - 2 * t)), Vec2(0, 3)}}},
    };
    for (const Case& c : cases) {
        RecordingPlotter plotter;
        c.draw(plotter, position, size, margins, s);
        // The count is asserted first because the loop indexes the recorded strokes by the
        // expected ones.
        ASSERT_EQ(plotter.strokes.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(plotter.strokes[i].kind, 0) << c.name;
            EXPECT_EQ(plotter.strokes[i].color, Vec3(1, 0, 1)) << c.name;
            expect_points(plotter.strokes[i].points, c.expected[i], c.name);
        }
    }
}

// Point (4, 3) with offset (2, 1) and scale 0.5 becomes (1, 1). The colour is written once, ahead
// of the path, and stays in force for it.
TEST_F(PageFilesTest, WritePolyIsOneStrokeOfOffsetAndScaledPoints)
{
    CapturedStream out;
    quillfab::ps_plotter_t plotter(out.file());
    quillfab::write_color(plotter, Vec3(0, 0, 1));
    quillfab::write_poly(plotter, {Vec2(2, 3), Vec2(4, 3)}, 0.5, Vec2(2, 1), 1);
    EXPECT_EQ(out.text(), "0.000000 0.000000 1.000000 setrgbcolor\nnewpath\n0.000000 1.000000 moveto\n"
                          "1.000000 1.000000 lineto\nstroke\n");
}

// --- drawings ---------------------------------------------------------------

boost::shared_ptr<quillfab::prop_manager> props_with_scale(double unit_conversion)
{
    // The drawing scales its PostScript output by this property: with 72, the point (1, 2) is
    // written as (72, 144).
    auto props = boost::make_shared<quillfab::prop_manager>();
    props->add_prop<double>("unit_conversion", unit_conversion, false);
    return props;
}

// The returned list begins with the polyline that was last before the text, if there was one,
// followed by the strokes of the text. With three polylines before it, that is the one at index 2.
TEST(Drawing, AddTextReturnsFromTheLastPolylineBeforeIt)
{
    const Vec3 red(1, 0, 0), blue(0, 0, 1);
    const polyline_list_t text = layout("A1", Vec2(2, 2), 1, Vec2(1, 0), 0);
    for (const size_t before : {size_t(0), size_t(1), size_t(3)}) {
        drawing_t drawing(props_with_scale(1));
        for (size_t i = 0; i < before; ++i)
            drawing.add_polyline({Vec2(double(i), 0), Vec2(double(i), 1)}, blue);
        const auto returned = drawing.add_text("A1", red, Vec2(2, 2), 1, Vec2(1, 0), 0);
        ASSERT_TRUE(returned);
        polyline_list_t expected;
        // Reading it after add_text is fine: the text is appended, so earlier polylines keep their
        // index.
        if (before > 0) expected.push_back(drawing.polylines[before - 1]);
        expected.insert(expected.end(), text.begin(), text.end());
        EXPECT_EQ(*returned, expected) << before << " polylines before";
        // Colours run parallel to the polylines, one for each, so text made of many strokes has to
        // add its colour just as often.
        ASSERT_EQ(drawing.colors.size(), drawing.polylines.size());
        for (size_t i = 0; i < drawing.colors.size(); ++i)
            EXPECT_EQ(drawing.colors[i], i < before ? blue : red);
    }
}

TEST(Drawing, FitToContentMovesTheContentToTheOrigin)
{
    drawing_t empty(props_with_scale(1));
    empty.size = Vec2(5, 5);
    // A polyline without points adds nothing to the bounding box, which stays inverted with min
    // above max. The fit must then give size 0 and not a negative one.
    empty.add_polyline({}, Vec3(0, 0, 0));
    empty.fit_to_content();
    EXPECT_EQ(empty.size, Vec2(0, 0));
    EXPECT_GT(empty.bounding_box().min.x(), empty.bounding_box().max.x());

    drawing_t drawing(props_with_scale(1));
    // The points span x from 3 to 5 and y from -1 to 7, so the size is (2, 8) and everything moves
    // by (-3, 1). The lone point (4, 7) counts towards the box and lands on (1, 8).
    drawing.add_polyline({Vec2(3, -1), Vec2(5, 2)}, Vec3(0, 0, 1));
    drawing.add_polyline({Vec2(4, 7)}, Vec3(0, 0, 1));
    drawing.fit_to_content();
    EXPECT_EQ(drawing.size, Vec2(2, 8));
    EXPECT_EQ(drawing.polylines[0], (Polyline{Vec2(0, 0), Vec2(2, 3)}));
    EXPECT_EQ(drawing.polylines[1], (Polyline{Vec2(1, 8)}));
}

// Size and margins match the page of EpsHeader10x5 when the scale is 72. A closed blue ring of
// three segments and a single red segment let the DXF test tell the two kinds of line apart.
drawing_t sample_drawing(double unit_conversion)
{
    drawing_t drawing(props_with_scale(unit_conversion));
    drawing.size = Vec2(10, 5);
    drawing.margins = Vec2(1, 1);
    drawing.add_polyline({Vec2(0, 0), Vec2(1, 0), Vec2(1, 2), Vec2(0, 0)}, Vec3(0, 0, 1));
    drawing.add_polyline({Vec2(2, 2), Vec2(3, 3)}, Vec3(1, 0, 0));
    return drawing;
}

TEST_F(DrawingFileTest, WritesEachPageFormat)
{
    const drawing_t drawing = sample_drawing(72);
    const std::string paths = "0.000000 0.000000 1.000000 setrgbcolor\nnewpath\n0.000000 0.000000 moveto\n"
                              "72.000000 0.000000 lineto\n72.000000 144.000000 lineto\n0.000000 0.000000 lineto\n"
                              "stroke\n1.000000 0.000000 0.000000 setrgbcolor\nnewpath\n144.000000 144.000000 moveto\n"
                              "216.000000 216.000000 lineto\nstroke\n";
    // The name is given without an extension; the format supplies it.
    drawing.write(path("page"), "eps", Vec2(0, 0), false);
    EXPECT_EQ(read_file(path("page.eps")), std::string(EpsHeader10x5) +
                                               "0.000000 setlinewidth\ngsave\n72.000000 72.000000 translate\n" +
                                               paths + "grestore\nshowpage\n%%EOF\n");

    drawing.write(path("page"), "ps", Vec2(0, 0), false);
    const std::string ps = read_file(path("page.ps"));
    // A search backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0\n", 0), 0u);
    EXPECT_NE(ps.find("72.000000 72.000000 translate\n" + paths + "grestore\nshowpage\n"), std::string::npos);

    // The DXF page holds the strokes: the blue ring on "boundary", the red
    // line as an annotation, in inches.
    drawing.write(path("page"), "dxf", Vec2(1, 0), false);
    const std::string dxf = read_file(path("page.dxf"));
    EXPECT_EQ(dxf.rfind("0\nSECTION\n2\nENTITIES\n", 0), 0u);
    // The closing groups are exactly 15 characters long.
    EXPECT_EQ(dxf.substr(dxf.size() - 15), "0\nENDSEC\n0\nEOF\n");
    // Every segment becomes a LINE of its own: three for the ring and one for the red line.
    EXPECT_EQ(count_lines(dxf, "LINE"), 4);
    EXPECT_EQ(count_lines(dxf, "boundary"), 3);
    EXPECT_EQ(count_lines(dxf, "annotation"), 1);
    // In each entity group 8 names the layer, 62 gives the colour number, 10 and 20 the start, and
    // 11 and 21 the end.
    EXPECT_NE(dxf.find("0\nLINE\n8\nboundary\n62\n5\n10\n-1.000000\n20\n0.000000\n11\n0.000000\n21\n0.000000\n"),
              std::string::npos);
    EXPECT_NE(dxf.find("0\nLINE\n8\nannotation\n62\n1\n10\n1.000000\n20\n2.000000\n11\n2.000000\n21\n3.000000\n"),
              std::string::npos);
}

TEST_F(DrawingFileTest, AFailedWriteKeepsTheEarlierFileAndAnUnknownFormatWritesNothing)
{
    const drawing_t drawing = sample_drawing(72);
    // A folder that does not exist is an error; the listing at the end also shows that it was not
    // created on the way.
    EXPECT_THROW(drawing.write(path("missing-folder/page"), "eps", Vec2(0, 0), false), std::runtime_error);

    // The earlier file has the very name the refused format would use, so it shows whether the
    // format is checked before anything is opened.
    write_file(path("page.svg"), "earlier");
    try {
        drawing.write(path("page"), "svg", Vec2(0, 0), false);
        FAIL() << "an unknown format was written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "drawing_t::write: unknown format \"svg\"");
    }
    EXPECT_EQ(read_file(path("page.svg")), "earlier");

    // A page written over an earlier one replaces it and leaves nothing else behind.
    write_file(path("page.eps"), "earlier page");
    drawing.write(path("page"), "eps", Vec2(0, 0), false);
    EXPECT_EQ(read_file(path("page.eps")).rfind("%!PS-Adobe-2.0 EPSF-1.2\n", 0), 0u);
    // The whole folder is compared, so a leftover temporary file would fail the test too.
    EXPECT_EQ(folder_entries(m_root), (std::vector<std::string>{"page.eps", "page.svg"}));
}

TEST_F(DrawingFileTest, APageWrittenOntoAFullDiskFailsNamingTheCause)
{
    // /dev/full takes the bytes and fails the flush with ENOSPC, as a disk
    // that fills up does.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
    const drawing_t drawing = sample_drawing(72);
    // PostScript and DXF pages are produced differently, so each has to notice the failed write on
    // its own.
    for (const char* format : {"eps", "dxf"}) {
        SCOPED_TRACE(format);
        const std::string page = path(std::string("page.") + format);
        // The link has the name of the page to be written, which sends the drawing's output to the
        // device.
        ASSERT_EQ(::symlink("/dev/full", page.c_str()), 0);
        try {
            // Output is buffered, so the error may surface only when the stream is flushed or
            // closed. A writer that ignored those results would return normally here.
            drawing.write(path("page"), format, Vec2(0, 0), false);
            // Records the failure without leaving the test, so the link is still removed and the
            // next format still runs.
            ADD_FAILURE() << "a write onto a full disk was taken as done";
        } catch (const std::runtime_error& e) {
            // The message must hold both the system's text for a full disk and the path of the
            // page.
            EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(page), std::string::npos) << e.what();
        }
        ::unlink(page.c_str());
        // With the link gone the folder must be empty: the failed write may not leave a partial or
        // temporary file.
        EXPECT_EQ(folder_entries(m_root), std::vector<std::string>{});
    }
}

// A DXF file is complete when it ends with the group code 0 followed by EOF, an EPS or PDF file
// when %%EOF is its last line that is not blank. Line ends may be LF or CR LF, and the last one
// may be absent in a DXF.
TEST_F(DrawingFileTest, APageFileIsCompleteOnlyWithItsEndMarker)
{
    const std::string dxf_body = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n";
    const std::string eps_body = "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: 0 0 10 10\nnewpath 0 0 moveto 10 10 lineto "
                                 "stroke\ngrestore\nshowpage\n";
    const std::string pdf_body = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\nxref\n0 1\ntrailer\n<< >>\n"
                                 "startxref\n9\n";
    struct Case
    {
        const char* name;
        const char* format;
        std::string text;
        bool complete;
    };
    // The cuts fall in the middle of the data: taking 9 characters off the DXF body leaves "1." of
    // a coordinate, 60 characters of the EPS end after "newpath 0 0", and 20 of the PDF end just
    // inside the first dictionary. After group code 1, EOF is merely a text value, and a PDF
    // marker near the start says nothing about the end.
    const Case cases[] = {
        {"dxf complete", "dxf", dxf_body + "0\nENDSEC\n0\nEOF\n", true},
        {"dxf as pstoedit writes it (indented codes)", "dxf", dxf_body + "  0\nENDSEC\n  0\nEOF\n", true},
        {"dxf with CR LF line ends", "dxf", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", true},
        {"dxf without the last line end", "dxf", dxf_body + "0\nENDSEC\n0\nEOF", true},
        {"dxf cut mid-entity", "dxf", dxf_body.substr(0, dxf_body.size() - 9), false},
        {"dxf cut after the section", "dxf", dxf_body + "0\nENDSEC\n", false},
        {"dxf cut inside the last word", "dxf", dxf_body + "0\nENDSEC\n0\nEO", false},
        {"dxf EOF as a value of another code", "dxf", dxf_body + "0\nENDSEC\n1\nEOF\n", false},
        {"dxf EOF without its code", "dxf", "EOF\n", false},
        {"dxf empty", "dxf", "", false},
        {"eps complete", "eps", eps_body + "%%EOF\n", true},
        {"eps with blank lines after the marker", "eps", eps_body + "%%EOF\n\n \n", true},
        {"eps ending in showpage", "eps", eps_body, false},
        {"eps cut inside the marker", "eps", eps_body + "%%EO", false},
        {"eps cut mid-path", "eps", eps_body.substr(0, 60), false},
        {"eps empty", "eps", "", false},
        {"pdf complete", "pdf", pdf_body + "%%EOF\n", true},
        {"pdf with CR LF after the marker", "pdf", pdf_body + "%%EOF\r\n", true},
        {"pdf cut before the marker", "pdf", pdf_body, false},
        {"pdf cut mid-object", "pdf", pdf_body.substr(0, 20), false},
        {"pdf with a marker far from the end", "pdf", "%PDF-1.4\n%%EOF\n" + pdf_body, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string("page.") + c.format);
        // Cases of one format share a file name, so each write has to replace the previous content
        // completely.
        write_file(file, c.text);
        const std::string problem = quillfab::page_file_end_problem(file, c.format);
        // An empty string means the file is complete; otherwise the text says what is wrong and is
        // shown if the check fails.
        EXPECT_EQ(c.complete, problem.empty()) << problem;
        if (!c.complete) EXPECT_FALSE(problem.empty());
    }
    // A file that is not there is reported through the returned text as well, not by an exception.
    EXPECT_EQ(quillfab::page_file_end_problem(path("missing.dxf"), "dxf"), "it cannot be read");
}

}  // namespace
