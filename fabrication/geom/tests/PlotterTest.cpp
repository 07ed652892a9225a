// The PostScript and DXF plotters: exact output bytes under a German number
// locale, the DXF layers, colours and transform, and the inline raster image.

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <random>
#include <sstream>

#include "PrintTestUtil.h"
#include "fab/print/dxf_plotter.h"
#include "fab/print/ps_plotter.h"

namespace {

using namespace printtest;
using quillfab::dxf_plotter_t;
using quillfab::plotter_t;
using quillfab::ps_plotter_t;

using PlotterTest = GermanNumbersTest;

// Sends the points twice, as a list to start_stroke and one by one to stroke_point, so it suits
// either plotter whichever of the two it draws from.
void stroke(plotter_t& plotter, const Polyline& points, int kind)
{
    plotter.start_stroke(points, kind);
    for (const Vec2& p : points)
        plotter.stroke_point(p);
    plotter.end_stroke();
}

// Expected text of one DXF LINE entity: group 8 is the layer, 62 the colour number, 10/20 the
// start and 11/21 the end. Coordinates are in inches, while the plotters are fed points, 72 to the
// inch.
std::string dxf_line(const std::string& layer, int color, double x0, double y0, double x1, double y1)
{
    char text[512];
    std::snprintf(text, sizeof text, "0\nLINE\n8\n%s\n62\n%d\n10\n%.6f\n20\n%.6f\n11\n%.6f\n21\n%.6f\n", layer.c_str(),
                  color, x0, y0, x1, y1);
    // Built under the test's locale: put the points back.
    std::string s(text);
    // Replaces every comma in the text, so a layer name passed in must not contain one.
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

TEST_F(PlotterTest, PostScriptStrokeIsExact)
{
    CapturedStream out;
    ps_plotter_t plotter(out.file());
    stroke(plotter, {Vec2(1, 2), Vec2(3, 4)}, 0);
    EXPECT_EQ(out.text(), "newpath\n1.000000 2.000000 moveto\n3.000000 4.000000 lineto\nstroke\n");
}

TEST_F(PlotterTest, PostScriptOperatorsAreExact)
{
    struct Case
    {
        const char* name;
        std::function<void(plotter_t&)> call;
        const char* expected;
    };
    const Case cases[] = {
        {"push", [](plotter_t& p) { p.push_attrs(); }, "gsave\n"},
        {"pop", [](plotter_t& p) { p.pop_attrs(); }, "grestore\n"},
        {"line width", [](plotter_t& p) { p.line_width(3); }, "3 setlinewidth\n"},
        {"color", [](plotter_t& p) { p.color(Vec3(0.25, 0.5, 1)); }, "0.250000 0.500000 1.000000 setrgbcolor\n"},
        {"rotate", [](plotter_t& p) { p.rotate(-12.5); }, "-12.500000 rotate\n"},
        {"translate", [](plotter_t& p) { p.translate(Vec2(72, -0.5)); }, "72.000000 -0.500000 translate\n"},
        {"scale", [](plotter_t& p) { p.scale(Vec2(2, 0.125)); }, "2.000000 0.125000 scale\n"},
        {"pages", [](plotter_t& p) {
             // Page calls write nothing in PostScript; the showpage operator comes with the raster
             // image instead.
             p.start_page(0, 1, Vec2(10, 5), Vec2(1, 1), 72, 0);
             p.end_page(Vec2(10, 5), 72);
         }, ""},
        {"one point", [](plotter_t& p) { stroke(p, {Vec2(0.5, 0)}, 1); },
         "newpath\n0.500000 0.000000 moveto\nstroke\n"},
    };
    for (const Case& c : cases) {
        // A fresh plotter for each case, so no attribute or saved state carries over; the pop case
        // therefore runs without a push and still prints grestore.
        CapturedStream out;
        ps_plotter_t plotter(out.file());
        c.call(plotter);
        EXPECT_EQ(out.text(), c.expected) << c.name;
    }
}

TEST_F(PlotterTest, DxfStrokesGoToTheLayerOfTheirColourAndKind)
{
    // Colour decides first: only one that truncates to (0, 0, 1) lets the kind pick the layer,
    // with number 5. Any other colour here goes to annotation with number 1, whatever its kind. So
    // 1.9 still counts as blue and 2 does not.
    struct Case
    {
        Vec3 color;
        int kind;
        std::string layer;
        int color_number;
    };
    const Case cases[] = {
        {Vec3(0, 0, 1), 0, "boundary", 5},
        {Vec3(0, 0, 1), 1, "hole", 5},
        {Vec3(0, 0, 1), 2, "frame", 5},
        {Vec3(0.5, 0.5, 1), 1, "hole", 5},      // components truncate to (0, 0, 1)
        {Vec3(0, 0, 1.9), 1, "hole", 5},
        {Vec3(0, 0, 1), 7, "boundary", 5},      // an unknown kind counts as an outer line
        {Vec3(0, 0, 1), -1, "boundary", 5},
        {Vec3(1, 0, 0), 1, "annotation", 1},
        {Vec3(1, 0, 1), 0, "annotation", 1},
        {Vec3(0, 0, 0), 1, "annotation", 1},
        {Vec3(0, 0, 2), 1, "annotation", 1},
        {Vec3(0, 0, 1e300), 1, "annotation", 1}, // far outside any colour: not blue, and no overflow
    };
    for (const Case& c : cases) {
        CapturedStream out;
        dxf_plotter_t plotter(out.file());
        plotter.color(c.color);
        // The far point (72, 144) must come out as (1, 2) inches.
        stroke(plotter, {Vec2(0, 0), Vec2(72, 144)}, c.kind);
        EXPECT_EQ(out.text(), dxf_line(c.layer, c.color_number, 0, 0, 1, 2))
            << "colour " << c.color.x() << " " << c.color.y() << " " << c.color.z() << " kind " << c.kind;
    }
}

TEST_F(PlotterTest, DxfStrokeOfNPointsGivesNMinusOneLinesAndAnUnknownKindStaysReset)
{
    CapturedStream out;
    dxf_plotter_t plotter(out.file());
    plotter.color(Vec3(0, 0, 1));
    // The point list is empty on purpose: the lines must come from the stroke_point calls alone.
    // Four points then give three lines, the last from (1, 1) to (0, 1).
    plotter.start_stroke({}, 7);
    plotter.stroke_point(Vec2(0, 0));
    plotter.stroke_point(Vec2(72, 0));
    plotter.stroke_point(Vec2(72, 72));
    // A point without a new stroke continues the last one, on the reset kind.
    plotter.stroke_point(Vec2(0, 72));
    plotter.end_stroke();
    // Also shows that a new stroke does not connect to the end of the previous one, which would
    // add a line here.
    stroke(plotter, {Vec2(0, 0)}, 1);  // a single point draws nothing
    EXPECT_EQ(out.text(), dxf_line("boundary", 5, 0, 0, 1, 0) + dxf_line("boundary", 5, 1, 0, 1, 1) +
                              dxf_line("boundary", 5, 1, 1, 0, 1));
}

TEST_F(PlotterTest, DxfTransformFollowsThePostScriptOperators)
{
    struct Case
    {
        const char* name;
        std::function<void(plotter_t&)> setup;
        Vec2 point;
        Vec2 expected;  // inches
    };
    // As in PostScript, a later operator acts on the point before the earlier ones. Translate then
    // rotate turns (72, 0) into (0, 72) and then shifts it to (72, 72), which is (1, 1) inch. In
    // the other order the shift comes first, giving (144, 0), and the turn makes it (0, 144), or
    // (0, 2) inches.
    const Case cases[] = {
        {"translate then rotate", [](plotter_t& p) { p.translate(Vec2(72, 0)); p.rotate(90); }, Vec2(72, 0),
         Vec2(1, 1)},
        {"rotate then translate", [](plotter_t& p) { p.rotate(90); p.translate(Vec2(72, 0)); }, Vec2(72, 0),
         Vec2(0, 2)},
        {"rotate back", [](plotter_t& p) { p.rotate(30); p.rotate(-30); }, Vec2(144, 36), Vec2(2, 0.5)},
        {"push rotate pop", [](plotter_t& p) { p.translate(Vec2(72, 72)); p.push_attrs(); p.rotate(45);
                                               p.translate(Vec2(5, 7)); p.pop_attrs(); },
         Vec2(72, 0), Vec2(2, 1)},
        {"pop on an empty stack", [](plotter_t& p) { p.pop_attrs(); p.pop_attrs(); p.translate(Vec2(72, 0)); },
         Vec2(0, 0), Vec2(1, 0)},
        {"nested saves", [](plotter_t& p) { p.push_attrs(); p.translate(Vec2(72, 0)); p.push_attrs();
                                            p.translate(Vec2(72, 0)); p.pop_attrs(); },
         Vec2(0, 0), Vec2(1, 0)},
        {"scale is not drawn", [](plotter_t& p) { p.scale(Vec2(2, 2)); p.line_width(4); }, Vec2(72, 72),
         Vec2(1, 1)},
    };
    for (const Case& c : cases) {
        CapturedStream out;
        dxf_plotter_t plotter(out.file());
        plotter.color(Vec3(0, 0, 1));
        c.setup(plotter);
        plotter.start_stroke({}, 0);
        plotter.stroke_point(c.point);
        // The same point twice gives one line of zero length, enough to read the transformed
        // position from both ends.
        plotter.stroke_point(c.point);
        plotter.end_stroke();
        const std::string text = out.text();
        const std::string expected = dxf_line("boundary", 5, c.expected.x(), c.expected.y(), c.expected.x(),
                                              c.expected.y());
        // Comparing text with six decimals absorbs the rounding left by the rotations, but a tiny
        // negative value would print as -0.000000 and fail where zero is expected.
        EXPECT_EQ(text, expected) << c.name;
    }
}

TEST_F(PlotterTest, DxfPagesAreTheEntitiesSection)
{
    CapturedStream out;
    dxf_plotter_t plotter(out.file());
    plotter.start_page(0, 1, Vec2(10, 5), Vec2(1, 1), 72, 0);
    // The DXF plotter drops raster data: no entity may appear between the section's opening and
    // its end.
    plotter.add_raster_data({quill::Vector<unsigned char, 3>(0, 0, 0)}, 1, 1);
    plotter.end_page(Vec2(10, 5), 72);
    EXPECT_EQ(out.text(), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
}

// --- raster images ----------------------------------------------------------

// Reads the ASCII85 text that follows the image procedure up to "~>".
std::string decode_ascii85(const std::string& text, bool& ok)
{
    std::string bytes;
    uint32_t group = 0;
    int count = 0;
    // Stays false unless the closing "~>" is reached, so a bad character or text that just stops
    // is reported as unterminated.
    ok = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') continue;
        if (c == '~') {
            ok = i + 1 < text.size() && text[i + 1] == '>';
            break;
        }
        // A 'z' stands for four zero bytes, and only between groups. Inside a group it falls
        // through to the range check below, which rejects it because it lies above 'u'.
        if (c == 'z' && count == 0) {
            bytes.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') return bytes;
        group = group * 85 + uint32_t(c - '!');
        if (++count == 5) {
            // Five base-85 digits make one 32-bit value, written out with its highest byte first.
            for (int k = 3; k >= 0; --k) bytes += char((group >> (8 * k)) & 0xff);
            group = 0;
            count = 0;
        }
    }
    if (count > 0) {
        // A short last group of n characters is padded with the highest digit, 84, and yields n -
        // 1 bytes. With two characters, three digits are added and only the byte for k = 3 is
        // kept.
        for (int k = count; k < 5; ++k) group = group * 85 + 84;
        for (int k = 3; k > 4 - count; --k) bytes += char((group >> (8 * k)) & 0xff);
    }
    return bytes;
}

std::string zlib_compressed(const std::string& raw)
{
    // compressBound gives the worst-case size; compress then overwrites it with the real length,
    // to which the string is cut. Since the test compares bytes, the plotter's stream must match
    // what compress makes at its default level.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    return packed;
}

// Stops before the width, height and matrix, which the test adds for each image. The opening brace
// is closed by "} exec": the interpreter reads the whole procedure before running it, so
// currentfile then stands at the encoded data.
const char* const ImageProcedure =
    "{\ngsave\n/DeviceRGB setcolorspace\n/fa currentfile /ASCII85Decode filter def\n"
    "/fb fa /FlateDecode filter def\n  <<\n/ImageType 1\n/BitsPerComponent 8\n/MultipleDataSources false\n"
    "/DataSource fb\n/Decode [0 1 0 1 0 1]\n/Interpolate true\n";

struct RasterCase
{
    const char* name;
    int width;
    int height;
    std::vector<quill::Vector<unsigned char, 3>> pixels;
};

std::vector<quill::Vector<unsigned char, 3>> random_pixels(int n, bool zero_run)
{
    // The fixed seed gives the same pixels on every run, so the compressed bytes can be relied on
    // to repeat.
    std::mt19937 random(7);
    std::vector<quill::Vector<unsigned char, 3>> pixels(size_t(n), quill::Vector<unsigned char, 3>(0, 0, 0));
    for (auto& p : pixels)
        for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(random() & 0xff);
    // The 7 bytes are the 2-byte zlib header and the 5-byte header of a stored block. Image byte 1
    // thus sits at offset 8, a multiple of four, and bytes 1 to 4 fill offsets 8 to 11. This needs
    // at least two pixels.
    if (zero_run) {
        // Random data is stored uncompressed 7 bytes into the zlib stream, so
        // bytes 1 to 4 of the image land on one aligned group of zeros.
        pixels[0][1] = pixels[0][2] = pixels[1][0] = pixels[1][1] = 0;
    }
    return pixels;
}

TEST_F(PlotterTest, RasterImagesAreCompressedAndEncodedInLinesOf81)
{
    // The cases range from a stream of a few bytes to noise that hardly shrinks: 40 x 30 pixels
    // are 3600 bytes, or roughly 4500 characters over many lines. The 768 equal pixels cover data
    // that packs very well.
    const RasterCase cases[] = {
        {"one black pixel", 1, 1, {quill::Vector<unsigned char, 3>(0, 0, 0)}},
        {"noise", 40, 30, random_pixels(40 * 30, false)},
        {"noise with a zero group", 40, 30, random_pixels(40 * 30, true)},
        {"grey ramp", 256, 3, std::vector<quill::Vector<unsigned char, 3>>(768, quill::Vector<unsigned char, 3>(9, 9, 9))},
    };
    for (const RasterCase& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedStream out;
        ps_plotter_t plotter(out.file());
        plotter.add_raster_data(c.pixels, c.width, c.height);
        const std::string text = out.text();

        std::ostringstream head;
        // The matrix has a negative height so that the first pixel row is drawn at the top; a 40 x
        // 30 image gives [40 0 0 -30 0 30].
        head << ImageProcedure << "/Width " << c.width << "\n/Height " << c.height << "\n/ImageMatrix [" << c.width
             << " 0 0 " << -c.height << " 0 " << c.height << "]\n"
             << ">>\nimage\nfb closefile\nfa flushfile fa closefile\ngrestore\nshowpage\n} exec\n";
        // Must stop the test on a mismatch: if the text were shorter than the head, the substr
        // below would throw.
        ASSERT_EQ(text.substr(0, head.str().size()), head.str());
        const std::string data = text.substr(head.str().size());
        ASSERT_GE(data.size(), 3u);
        EXPECT_EQ(data.substr(data.size() - 3), "~>\n");

        // Full lines hold 81 characters; the last one may be shorter.
        std::istringstream lines(data);
        std::vector<std::string> all;
        for (std::string l; std::getline(lines, l);) all.push_back(l);
        // Written as i + 1 < size because size - 1 would wrap around if there were no lines, which
        // is only asserted afterwards.
        for (size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(all[i].size(), 81u) << "line " << i;
        ASSERT_FALSE(all.empty());
        EXPECT_LE(all.back().size(), 81u);

        std::string raw;
        for (const auto& p : c.pixels)
            for (int i = 0; i < 3; ++i) raw += char(p[i]);
        const std::string packed = zlib_compressed(raw);
        bool terminated = false;
        EXPECT_EQ(decode_ascii85(data, terminated), packed);
        EXPECT_TRUE(terminated);

        // Steps by whole groups of four, as the encoder does; zeros that straddle two groups or
        // end in a partial one give no 'z'. As 'z' is no base-85 digit, counting it in the data
        // counts exactly these groups.
        size_t zero_groups = 0;
        for (size_t i = 0; i + 4 <= packed.size(); i += 4)
            if (packed.compare(i, 4, std::string(4, '\0')) == 0) ++zero_groups;
        EXPECT_EQ(size_t(std::count(data.begin(), data.end(), 'z')), zero_groups);
        // Keeps the case meaningful: if the zeros no longer fell on a group, the counts above
        // could agree at zero and prove nothing.
        if (std::string(c.name) == "noise with a zero group") EXPECT_GE(zero_groups, 1u);
    }
}

TEST_F(PlotterTest, RasterNeverReadsPastThePixelsGiven)
{
    // Dimensions that claim more pixels than there are (or negative ones)
    // encode what is there; the sanitizer build catches any read beyond it.
    const std::vector<quill::Vector<unsigned char, 3>> four(4, quill::Vector<unsigned char, 3>(1, 2, 3));
    // Four pixels against a claim of 10000, a negative width and a zero height. The output need
    // only be properly terminated; its contents are not compared.
    for (const auto& size : {std::make_pair(100, 100), std::make_pair(-2, 3), std::make_pair(2, 0)}) {
        CapturedStream out;
        ps_plotter_t plotter(out.file());
        plotter.add_raster_data(four, size.first, size.second);
        const std::string text = out.text();
        EXPECT_EQ(text.substr(text.size() - 3), "~>\n");
    }
}

}  // namespace
