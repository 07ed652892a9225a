// Layout pages as SVG: the document's structure and golden transforms, hidden
// colours, the frame and the background, and a page of coarse parts checked
// by xmllint and rendered by rsvg-convert, whose cut-colour pixels must lie
// inside the parts' placed boxes.

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>


#include "ProgramFolder.h"
#include "fab/cutting/part.h"
#include "quill/bridge/LayoutPageSvg.h"

namespace {

using quill::xml::Element;
using P = quill::Vector<double, 2>;
using C = quill::Vector<double, 3>;
using Ring = std::vector<P>;
using Background = quill::Array<quill::Vector<unsigned char, 4>, 2>;

quill::Matrix<double, 3, 3> Identity()
{
    // The loop assigns all nine entries, so the result doesn't depend on what the default
    // constructor leaves in the matrix.
    quill::Matrix<double, 3, 3> m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = i == j;
    return m;
}

// Serialises through the element's own stream operator, so the comparisons below are exact down to
// newlines, attribute order and number of decimals.
std::string Text(const Element& e)
{
    std::ostringstream out;
    out << e;
    return out.str();
}

const std::string& Attr(const Element& e, const char* name)
{
    static const std::string none = "<none>";
    const auto found = e.tag.attributes.find(quill::xml::Name(name));
    return found == e.tag.attributes.end() ? none : found->second;
}

const Element& Child(const Element& e, size_t i)
{
    // Throws on a bad index, and also when the child is not an element, as with the comment node
    // that stands in for a missing background.
    return dynamic_cast<const Element&>(*e.children.at(i));
}

// A square part with a square hole and a red label stroke.
boost::shared_ptr<quillfab::part_t> SquarePart(double x0, double y0, double side)
{
    boost::shared_ptr<quillfab::part_t> part(new quillfab::part_t(0, 0));
    part->install_polygon({P(x0, y0), P(x0 + side, y0), P(x0 + side, y0 + side), P(x0, y0 + side)}, C(0, 0, 1), 0);
    // The hole spans the middle half of the square and is wound against the outline. SquarePart(1,
    // 2, 4) gives a = 1: outline (1, 2) to (5, 6), hole (2, 3) to (4, 5), label from (2, 4) to (4,
    // 4).
    const double a = side / 4;
    part->install_polygon({P(x0 + a, y0 + a), P(x0 + a, y0 + 3 * a), P(x0 + 3 * a, y0 + 3 * a), P(x0 + 3 * a, y0 + a)},
                          C(0, 1, 0), 0);
    part->add_raw_label({P(x0 + a, y0 + 2 * a), P(x0 + 3 * a, y0 + 2 * a)}, C(1, 0, 0));
    return part;
}

// x and y say where the lower-left corner of the part's box lands on the page, whatever the part's
// own coordinates are; the angle is in degrees and turns about that corner.
quillfab::LayoutInfo Place(const boost::shared_ptr<quillfab::part_t>& part, double x, double y, double degrees)
{
    quillfab::LayoutInfo placement;
    placement.x = x;
    placement.y = y;
    placement.angle = degrees;
    placement.part = part;
    return placement;
}

quill::ColorClassMap Classes()
{
    quill::ColorClassMap classes;
    // These keys must match the literal blue and green in SquarePart. Red gets no entry, which is
    // why the label falls back to a bracketed class.
    classes[quill::cut_color] = "cut";
    classes[quill::vfold_color] = "hole";
    return classes;
}

TEST(LayoutPageSvg, AnEmptyPage)
{
    const Element doc = quill::build_svg_doc_from_layout_page({}, P(24, 12), Background(), quill::ColorClassMap(), {},
                                                              false, 0.01, Identity());
    EXPECT_EQ(Attr(doc, "width"), "24.0000in");
    EXPECT_EQ(Attr(doc, "height"), "12.0000in");
    // Fixed order of children: style definitions, the background or its placeholder comment, then
    // the drawing group. An assertion, since the lines below index into them.
    ASSERT_EQ(doc.children.size(), 3u);
    EXPECT_EQ(Text(Child(doc, 0)), "<defs>\n<style type=\"text/css\">\n<![CDATA[\n * { stroke: black; stroke-width: "
                                   "0.010000; stroke-linecap: round; fill: none}\n]]>\n</style>\n</defs>\n");
    std::ostringstream comment;
    doc.children[1]->write_to(comment);
    EXPECT_EQ(comment.str(), "<!--No background embedded-->");
    // The first matrix flips y for a page 12 high (y' = 12 - y), because SVG's y axis points down;
    // the second is the caller's transform.
    EXPECT_EQ(Text(Child(doc, 2)), "<g transform=\"matrix(1.0000,0.0000,0.0000,-1.0000,0.0000,12.0000) "
                                   "matrix(1.0000,0.0000,0.0000,1.0000,0.0000,0.0000)\"/>\n");
}

TEST(LayoutPageSvg, PlacementsClassesHiddenColoursAndFrame)
{
    auto part = SquarePart(1, 2, 4);
    quill::ColorClassMap classes = Classes();
    // A colour that no part uses; 0.5 comes out as 80 in hex, 128 of 255.
    classes[C(0.5, 0.5, 0.5)] = "unused";
    // Both placements share one part, so position and angle have to come from each group's
    // transform and not from altered points.
    const std::vector<quillfab::LayoutInfo> page = {Place(part, 5, 5, 0), Place(part, 5, 5, 90)};
    const Element doc = quill::build_svg_doc_from_layout_page(page, P(24, 12), Background(), classes, {C(0, 1, 0)},
                                                              true, 0.02, Identity());
    const std::string style = Text(Child(doc, 0));
    EXPECT_NE(style.find(".cut { stroke: #0000FF; }\n"), std::string::npos);
    EXPECT_NE(style.find(".unused { stroke: #808080; }\n"), std::string::npos) << "rules even when unused";
    EXPECT_EQ(style.find(".hole"), std::string::npos) << "hidden colours lose their rule";
    EXPECT_NE(style.find(".frame { stroke: #FF00FF; }\n"), std::string::npos);

    const Element& group = Child(doc, 2);
    ASSERT_EQ(group.children.size(), 3u) << "two parts and the frame";
    const Element& straight = Child(group, 0);
    // Moves the box corner (1, 2) to (5, 5): 5 - 1 = 4 and 5 - 2 = 3.
    EXPECT_EQ(Attr(straight, "transform"), "matrix(1.0000,0.0000,0.0000,1.0000,4.0000,3.0000)");
    // Polygons first (the hole is hidden), then the label with its bracketed class.
    ASSERT_EQ(straight.children.size(), 2u);
    EXPECT_EQ(Attr(Child(straight, 0), "class"), "cut");
    // Path data stays in the part's own coordinates; the placement is not folded into it.
    EXPECT_EQ(Attr(Child(straight, 0), "d"), "M1.0000,2.0000 L5.0000,2.0000 5.0000,6.0000 1.0000,6.0000 Z");
    EXPECT_EQ(Attr(Child(straight, 1), "class"), "[1,0,0]");
    EXPECT_EQ(Attr(Child(straight, 1), "d").find("Z"), std::string::npos) << "labels stay open";
    // A quarter turn about the box corner: (1, 2) lands on (5, 5).
    EXPECT_EQ(Attr(Child(group, 1), "transform"), "matrix(0.0000,1.0000,-1.0000,0.0000,7.0000,4.0000)");
    EXPECT_EQ(Text(Child(group, 2)),
              "<rect class=\"frame\" height=\"12.0000\" width=\"24.0000\" x=\"0.0000\" y=\"0.0000\"/>\n");
}

TEST(LayoutPageSvg, TheCallersTransformAndTheBackground)
{
    quill::Matrix<double, 3, 3> m = Identity();
    m(0, 1) = 2;  // x' = x + 2y + 3, y' = y - 1
    m(0, 2) = 3;
    m(1, 2) = -1;
    Background picture(3, 2);
    picture(2, 1) = quill::Vector<unsigned char, 4>(9, 9, 9, 255);
    const Element doc = quill::build_svg_doc_from_layout_page({}, P(8.5, 11), picture, quill::ColorClassMap(), {},
                                                              false, 0.01, m);
    // SVG lists a matrix column by column, so the shear of 2 in row 0, column 1 comes third. A
    // transposed matrix would put it second.
    EXPECT_EQ(Attr(Child(doc, 2), "transform"),
              "matrix(1.0000,0.0000,0.0000,-1.0000,0.0000,11.0000) matrix(1.0000,0.0000,2.0000,1.0000,3.0000,-1.0000)");
    const Element& image = Child(doc, 1);
    EXPECT_EQ(image.tag.name.name, "image");
    // The width is that of the page in inches, not the picture's three pixels.
    EXPECT_EQ(Attr(image, "width"), "8.5000");
    const std::string href = Attr(image, "xlink:href");
    ASSERT_EQ(href.find("data:image/png;base64,"), 0u);
}

std::string RunCommand(const std::string& command)
{
    // Returns the command on failure, so the failed comparison prints what was run.
    return std::system(command.c_str()) == 0 ? "ok" : "failed: " + command;
}

TEST(LayoutPageSvg, APageRendersWithItsCutsInsideThePlacedBoxes)
{
    if (std::system("command -v xmllint >/dev/null && command -v rsvg-convert >/dev/null") != 0) {
        GTEST_SKIP() << "xmllint or rsvg-convert missing (scripts/setup.sh installs them)";
    }
    // Coarse parts: squares, a long thin sliver and a turned square.
    auto sliver = boost::shared_ptr<quillfab::part_t>(new quillfab::part_t(0, 0));
    sliver->install_polygon({P(0, 0), P(6, 0), P(6, 0.2), P(0, 0.3)}, C(0, 0, 1), 0);
    const std::vector<quillfab::LayoutInfo> page = {Place(SquarePart(0, 0, 2), 1, 1, 0),
                                                    Place(SquarePart(3, 3, 3), 5, 1, 0), Place(sliver, 1, 6, 0),
                                                    Place(SquarePart(0, 0, 2), 10, 4, 30)};
    const Element doc = quill::build_svg_doc_from_layout_page(page, P(12, 8), Background(), Classes(), {}, true, 0.03,
                                                              Identity());
    // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable string, and the path
    // can be taken from it after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "layout-page-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string svg = (dir / "page.svg").string();
    const std::string png = (dir / "page.png").string();
    {
        // The inner scope closes the stream, so the file is complete on disk before the tools read
        // it.
        std::ofstream out(svg);
        out << doc;
    }
    using testsupport::ShellQuoted;
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuoted(svg)), "ok");
    // At 50 dots per inch the 12 by 8 page becomes 600 by 400 pixels. The pixel checks need this
    // image, hence an assertion here.
    ASSERT_EQ(RunCommand("rsvg-convert -d 50 -p 50 -b white -o " + ShellQuoted(png) + " " + ShellQuoted(svg)), "ok");
    int w = 0, h = 0, n = 0;
    // Asks for three channels whatever the file holds, which the 3-byte stride below relies on.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(png.c_str(), &w, &h, &n, 3), &stbi_image_free);
    // The pixels are already in memory, so the folder can go before the checks that may end the
    // test.
    std::filesystem::remove_all(dir);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 400);

    // Placed boxes in sheet inches (y up), grown by a stroke and a pixel.
    struct Box
    {
        double x0, y0, x1, y1;
    };
    const double c = 2 * std::cos(M_PI / 6), s = 2 * std::sin(M_PI / 6);  // the square turned by 30 degrees
    // The turned square has corners (10, 4), (10 + c, 4 + s), (10 + c - s, 4 + s + c) and (10 - s,
    // 4 + c), with c about 1.73 and s = 1.
    const std::vector<Box> boxes = {{1, 1, 3, 3}, {5, 1, 8, 4}, {1, 6, 7, 6.3}, {10 - s, 4, 10 + c, 4 + s + c}};
    int blue = 0, outside = 0;
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            const unsigned char* c = pixels.get() + 3 * (py * w + px);
            // The magenta frame fails the red limit, and so do edge pixels blended mostly with
            // white.
            if (!(c[2] > 150 && c[0] < 100 && c[1] < 100)) continue;  // the cut colour
            ++blue;
            const double x = (px + 0.5) / 50.0;
            // Image rows run downwards from the top edge, so row 0 lies at y = 7.99; the half
            // takes the pixel's centre.
            const double y = 8.0 - (py + 0.5) / 50.0;
            bool inside = false;
            for (const Box& b : boxes) {
                // In inches, five pixels here; half of the 0.03 stroke reaches less than one pixel
                // past the outline.
                const double g = 0.1;
                inside |= x >= b.x0 - g && x <= b.x1 + g && y >= b.y0 - g && y <= b.y1 + g;
            }
            outside += !inside;
        }
    }
    // Without this a blank image would pass, as it has no cut pixels outside the boxes either.
    EXPECT_GT(blue, 100);
    EXPECT_EQ(outside, 0);
}

}  // namespace
