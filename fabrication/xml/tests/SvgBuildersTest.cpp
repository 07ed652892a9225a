// The SVG builders' golden texts: paths (every move keeps its letter, so two
// one-point polylines never join), numbers under a comma-decimal locale,
// colours, view box, transforms and embedded pictures.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "quill/Base64.h"
#include "quill/Debug.h"
#include "quill/svg/plot_svg.h"

namespace {

using namespace quill::svg;
using quill::xml::Element;
using Box2 = quill::Box<Point>;

std::string Text(const Element& e)
{
    std::ostringstream out;
    out << e;
    return out.str();
}

std::string D(const Element& e)
{
    const auto found = e.tag.attributes.find(quill::xml::Name("d"));
    return found == e.tag.attributes.end() ? "<none>" : found->second;
}

Point P(double x, double y) { return Point(x, y); }

TEST(SvgBuilders, PathData)
{
    struct Case
    {
        const char* what;
        Element path;
        std::string d;
    };
    // The triangle's two lines share one L. In the row with an empty second polygon, the second Z
    // repeats the first, so its letter is dropped and only the separating space remains at the
    // end.
    const std::vector<Case> cases = {
        {"triangle", make_poly(Polyline{P(0, 0), P(1, 0), P(1, 1)}), "M0.0000,0.0000 L1.0000,0.0000 1.0000,1.0000 Z"},
        {"two open polylines", make_lines(std::vector<Polyline>{{P(0, 0), P(1, 0)}, {P(2, 0), P(3, 0)}}),
         "M0.0000,0.0000 L1.0000,0.0000 M2.0000,0.0000 L3.0000,0.0000"},
        {"one point", make_lines(Polyline{P(1, 2)}), "M1.0000,2.0000"},
        {"one closed point", make_poly(Polyline{P(1, 2)}), "M1.0000,2.0000 Z"},
        {"two polygons", make_poly(std::vector<Polyline>{{P(0, 0), P(1, 0), P(0, 1)}, {P(5, 5), P(6, 5), P(5, 6)}}),
         "M0.0000,0.0000 L1.0000,0.0000 0.0000,1.0000 Z M5.0000,5.0000 L6.0000,5.0000 5.0000,6.0000 Z"},
        {"an empty second polygon", make_poly(std::vector<Polyline>{{P(0, 0), P(1, 0)}, {}}),
         "M0.0000,0.0000 L1.0000,0.0000 Z "},
        {"two one-point polylines stay apart", make_lines(std::vector<Polyline>{{P(0, 0)}, {P(4, 0)}}),
         "M0.0000,0.0000 M4.0000,0.0000"},
        {"negative and rounded", make_lines(Polyline{P(-2.5, 0.12345)}), "M-2.5000,0.1235"},
        {"no sign on a rounded zero", make_lines(Polyline{P(-0.0, -0.00001)}), "M0.0000,0.0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(D(c.path), c.d) << c.what;
        EXPECT_EQ(c.path.tag.name.name, "path");
    }
    // Nothing was plotted, so to_element returns before it sets d.
    EXPECT_TRUE(make_lines(std::vector<Polyline>{}).tag.attributes.empty());
    // The empty polygon that passes in second place fails in first: close_path finds no command
    // stored and its assertion throws.
    EXPECT_THROW(make_poly(std::vector<Polyline>{{}, {P(0, 0)}}), quill::debug::assertion_error);
}

TEST(SvgBuilders, NumbersIgnoreTheProcessLocale)
{
    // setlocale returns a pointer that a later call may invalidate, so the name is copied before
    // the locale changes.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const std::locale global_before;
    // Tried first because std::locale throws for a name the system lacks.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (german) std::locale::global(std::locale("de_DE.UTF-8"));
    // If the global locale leaked in, 0.5 would show a decimal comma and 1234567.5 digit grouping.
    const std::string d = D(make_poly(Polyline{P(0.5, 1.25), P(1234567.5, 0)}));
    Element root = make_root();
    set_view_box(root, Box2(P(0, 0), P(8.5, 11)), "in");
    // Restored before the checks, since the skip leaves the test at once. std::locale::global also
    // sets the C locale when its argument has a name, so setlocale comes last to have the final
    // word.
    std::locale::global(global_before);
    std::setlocale(LC_ALL, before.c_str());
    if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    EXPECT_EQ(d, "M0.5000,1.2500 L1234567.5000,0.0000 Z");
    EXPECT_EQ(Text(root), "<svg height=\"11.0000in\" version=\"1.2\" viewBox=\"0.0000,0.0000,8.5000,11.0000\" "
                          "width=\"8.5000in\" xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\"/>\n");
}

TEST(SvgBuilders, ColoursViewBoxShapesAndTransforms)
{
    struct ColorCase
    {
        Color c;
        const char* text;
    };
    // 0.998 * 255 + 0.5 is 254.99, cut to 254 = FE, and 0.002 gives 1.01, so 01. The components 7,
    // -3 and -1 exercise the clamps, and NaN must become 00.
    for (const ColorCase& c : {ColorCase{Color(0.998, 0.002, -1), "#FE0100"}, ColorCase{Color(1, 0.5, 0), "#FF8000"},
                               ColorCase{Color(0.2, 0.2, 0.2), "#333333"}, ColorCase{Color(7, -3, 1), "#FF00FF"},
                               ColorCase{Color(NAN, 0, 0), "#000000"}}) {
        EXPECT_EQ(make_color_string(c.c), c.text);
    }

    Element root = make_root();
    set_view_box(root, Box2(P(0, 0), P(8.5, 11)), "");
    // A second call replaces the attributes instead of appending: the width ends as 8.5000in, not
    // as two values.
    set_view_box(root, Box2(P(0, 0), P(8.5, 11)), "in");
    EXPECT_EQ(root.tag.attributes.at(quill::xml::Name("width")), "8.5000in");
    EXPECT_EQ(root.tag.attributes.at(quill::xml::Name("viewBox")), "0.0000,0.0000,8.5000,11.0000");
    Element bare = make_root();
    set_view_box(bare, Box2(P(1, 1), P(3, 2)), "");
    EXPECT_EQ(bare.tag.attributes.at(quill::xml::Name("width")), "2.0000");

    EXPECT_EQ(Text(make_line(P(1, 2), P(3, 4))), "<line x1=\"1.0000\" x2=\"3.0000\" y1=\"2.0000\" y2=\"4.0000\"/>\n");
    EXPECT_EQ(Text(make_rect(Box2(P(1, 2), P(4, 3)))),
              "<rect height=\"1.0000\" width=\"3.0000\" x=\"1.0000\" y=\"2.0000\"/>\n");

    Element g("g");
    quill::Matrix<double, 2, 2> identity;
    // Only the diagonal is set; the expected text relies on a new Matrix holding zeros elsewhere.
    identity(0, 0) = identity(1, 1) = 1;
    add_transform(g, identity, P(2.5, -3));
    add_transform(g, identity, P(0, 0));
    add_stroke_color(g, Color(1, 0, 0));
    add_stroke_color(g, Color(0, 0, 1));
    EXPECT_EQ(g.tag.attributes.at(quill::xml::Name("transform")),
              "matrix(1.0000,0.0000,0.0000,1.0000,2.5000,-3.0000) matrix(1.0000,0.0000,0.0000,1.0000,0.0000,0.0000)");
    EXPECT_EQ(g.tag.attributes.at(quill::xml::Name("stroke")), "#FF0000 #0000FF");
}

// The handler is a plain function without context, so the messages it receives are collected here.
std::vector<std::string> g_warnings;
void keep_warning(const std::string& message, const char* function, const char*, int)
{
    g_warnings.push_back(std::string(function) + ": " + message);
}

TEST(SvgBuilders, EmbeddedPictures)
{
    const Box2 box(P(0, 0), P(2, 1));
    // A stream is embedded whole, from its beginning.
    std::istringstream bytes("\x89PNG fake");
    // Moves off the start, so the result is right only if the embedding rewinds the stream.
    bytes.seekg(3);
    const Element from_stream = make_embedded_png(bytes, box);
    EXPECT_EQ(from_stream.tag.attributes.at(quill::xml::Name("xlink:href")),
              "data:image/png;base64," + quill::base64_encode("\x89PNG fake"));
    std::istringstream empty("");
    EXPECT_EQ(make_embedded_png(empty, box).tag.attributes.at(quill::xml::Name("xlink:href")),
              "data:image/png;base64,");
    const std::string text = Text(from_stream);
    EXPECT_EQ(text.find("<image height=\"1.0000\" width=\"2.0000\" x=\"0.0000\" xlink:href="), 0u) << text;

    // Pixels become a PNG whose header says 3 x 2 for 2 rows of 3.
    quill::Array<quill::Vector<unsigned char, 4>, 2> pixels(2, 3);
    pixels(1, 2) = quill::Vector<unsigned char, 4>(255, 0, 0, 255);
    const std::string href = make_embedded_png(pixels, box).tag.attributes.at(quill::xml::Name("xlink:href"));
    ASSERT_EQ(href.find("data:image/png;base64,"), 0u);
    // 22 is the length of the prefix checked above.
    const std::string png = quill::base64_decode(href.substr(22));
    // A PNG starts with an 8-byte signature, a 4-byte length and the letters IHDR; the width fills
    // bytes 16 to 19 and the height 20 to 23, high byte first. Sizes below 256 therefore show in
    // bytes 19 and 23 alone.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(static_cast<unsigned char>(png[19]), 3u) << "width";
    EXPECT_EQ(static_cast<unsigned char>(png[23]), 2u) << "height";

    // A missing file: the comment every time, the warning once.
    g_warnings.clear();
    const quill::debug::WarningHandler before = quill::debug::set_warning_handler(&keep_warning);
    const Element missing = make_embedded_png(std::string("/nonexistent/picture.png"), box);
    make_embedded_png(std::string("/nonexistent/other.png"), box);
    quill::debug::set_warning_handler(before);
    // Only the first name is reported. The warning must still be unspent here, so no other failed
    // embedding may come earlier in the process.
    EXPECT_EQ(g_warnings, std::vector<std::string>{"quill::svg::make_embedded_png: Couldn't embed:/nonexistent/picture.png"});
    // The comment child forces the open form, and as a comment writes no line feed, the closing
    // tag follows it directly.
    EXPECT_EQ(Text(missing), "<image height=\"1.0000\" width=\"2.0000\" x=\"0.0000\" y=\"0.0000\">\n"
                             "<!--Couldn't embed:/nonexistent/picture.png--></image>\n");
}

}  // namespace
