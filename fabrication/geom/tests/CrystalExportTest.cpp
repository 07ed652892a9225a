// The crystal's layer pages: one page per layer, highest first, the layer
// above in grey, hexagons only for "HCP", pages Ghostscript renders inside
// their bounding box with C-locale numbers, and meshes that cannot give a
// page scale refused before any file is written.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <locale>
#include <sstream>

#include <boost/make_shared.hpp>

#include "CrystalTestUtil.h"
#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/crystal/crystal_construction.h"
#include "fab/crystal/crystal_export.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/crystal/hcp_crystal.h"

namespace {

using namespace crystaltest;
using quillfab::prop_manager;
using Vec2 = quill::Vector<double, 2>;

// Page sizes are in inches, with kPoints points to the inch. Width and height are the drawable
// area inside the margins, so the whole sheet is 6.5 + 2 * 1 = 8.5 by 11 inches, or 612 by 792
// points.
constexpr double kWidth = 6.5, kHeight = 9, kMargin = 1, kPoints = 72;

// A stroked path of a page, in page units from the inner margin corner.
struct Stroke
{
    Vec3 color;
    std::vector<Vec2> points;
};

// Reads the token as one complete number. The stream would otherwise take the global locale, which
// the fixture sets to German, and then accept "1,5"; with the classic locale the read stops at the
// comma, eof() stays false and the check fails.
double number(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double x = NAN;
    in >> x;
    // An expectation rather than an assertion, so a bad token is reported and the rest of the page
    // is still read.
    EXPECT_TRUE(in.eof() && !in.fail()) << text;
    return x;
}

// The strokes of an EPS page as the drawing writer puts them: a colour line,
// then "x y moveto", "x y lineto" ... "stroke". Every number must read in
// the C locale.
std::vector<Stroke> read_strokes(const std::string& text)
{
    std::vector<Stroke> strokes;
    Vec3 color;
    std::istringstream lines(text);
    std::string line;
    // The last colour line stays in force for the paths after it, as it does in PostScript. Lines
    // with other word counts or operators, such as the prolog, are skipped.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.size() == 4 && w[3] == "setrgbcolor") {
            for (int i = 0; i < 3; ++i)
                color[i] = number(w[size_t(i)]);
        } else if (w.size() == 3 && (w[2] == "moveto" || w[2] == "lineto")) {
            // Catches a decimal comma anywhere on the line and shows the complete line, where
            // number() would show just the token.
            EXPECT_EQ(std::string::npos, line.find(',')) << line;
            // A moveto opens a new stroke and copies the current colour into it. A lineto extends
            // the latest stroke, so there has to be a moveto before the first one.
            if (w[2] == "moveto")
                strokes.push_back({color, {}});
            // Points on the sheet go back to inches here: 108 / 72 = 1.5. The constants above can
            // then be compared with the coordinates directly.
            strokes.back().points.emplace_back(number(w[0]) / kPoints, number(w[1]) / kPoints);
        }
    }
    return strokes;
}

// The tolerance absorbs the rounding of a decimal such as 0.93 on its way through the text of the
// page.
bool is_color(const Stroke& s, const Vec3& c)
{
    return std::fabs(s.color[0] - c[0]) < 1e-6 && std::fabs(s.color[1] - c[1]) < 1e-6 &&
           std::fabs(s.color[2] - c[2]) < 1e-6;
}

// These are the raw operands of setrgbcolor as they stand in the page. Magenta is therefore
// matched as 255 and not as 1, while the grey is a fraction.
const Vec3 kMagenta(255, 0, 255), kBlack(0, 0, 0), kGrey(0.93, 0.93, 0.93);

// Keeps the strokes in page order, which the comparison of spacing texts by index depends on.
std::vector<Stroke> of_color(const std::vector<Stroke>& strokes, const Vec3& c)
{
    std::vector<Stroke> out;
    for (const Stroke& s : strokes)
        if (is_color(s, c))
            out.push_back(s);
    return out;
}

// Black strokes wholly below the key: the interlayer spacing text.
std::vector<Stroke> spacing_text(const std::vector<Stroke>& strokes)
{
    std::vector<Stroke> out;
    for (const Stroke& s : of_color(strokes, kBlack)) {
        // The origin is the inner margin corner, so a negative y lies in the bottom margin. One
        // point at or above -0.7 inch is enough to rule a stroke out, which keeps taller parts of
        // the key from counting as text.
        bool below = true;
        for (const Vec2& p : s.points)
            below = below && p[1] < -0.7 * kMargin;
        if (below)
            out.push_back(s);
    }
    return out;
}

// Runs the export under a German locale where there is one, so that a number written through the
// global locale gets a decimal comma and fails in read_strokes. The default scene is a cube of
// edge 3 around the origin, a unit cube as node and a cubic lattice of spacing 1.
class CrystalExportTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A null name just queries the locale. The returned text may be overwritten by the next
        // setlocale call, so it is copied into a string first.
        m_previous = std::setlocale(LC_ALL, nullptr);
        // Gives null where the German locale is not installed; the tests then run in the locale
        // they started with.
        m_german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        // The std::locale constructor throws for an unknown name, hence the guard. The C++ global
        // locale is changed as well, because new streams take their number format from it.
        if (m_german)
            m_global = std::locale::global(std::locale("de_DE.UTF-8"));
        props = boost::make_shared<prop_manager>();
        quillfab::install_crystal_properties(*props);
        // With 72 as the conversion, inches become PostScript points, and read_strokes divides by
        // the same constant.
        props->add_prop<double>("unit_conversion", kPoints, true);
        props->add_prop<std::string>("format", "eps", true);
        props->add_prop<std::string>("units", "in", true);
        props->add_prop<double>("page_width", kWidth, true);
        props->add_prop<double>("page_height", kHeight, true);
        props->add_prop<double>("page_margins", kMargin, true);
        object = quill::make_ref<quill::TriMesh>();
        geomtest::add_cube(*object, Vec3(-1.5, -1.5, -1.5), 3);
        geomtest::add_cube(node, Vec3(0, 0, 0), 1);
    }
    void TearDown() override
    {
        // Setting a named C++ global locale also sets the C locale, so the C locale is restored
        // after it and has the last word.
        if (m_german)
            std::locale::global(m_global);
        std::setlocale(LC_ALL, m_previous.c_str());
        TempFolderTest::TearDown();
    }

    // Repeated calls in one test use the same base name, so page() reads what the latest call
    // wrote.
    void write(const cell_set_t& cells, const boost::shared_ptr<quillfab::crystal_t>& lattice)
    {
        quillfab::crystal_export_layers(props, object, node, cells, lattice, m_root, "layers");
    }
    // The number counts pages from the top layer down and is not the layer index of the cells.
    std::vector<Stroke> page(int i)
    {
        return read_strokes(printtest::read_file(path("layers-" + std::to_string(i) + ".eps")));
    }

    boost::shared_ptr<prop_manager> props;
    quill::Ptr<quill::TriMesh> object;
    quill::TriMesh node;
    // The test framework builds a new fixture for every test, so a property or node changed in one
    // test does not reach the next.
    boost::shared_ptr<quillfab::crystal_t> cubic{new quillfab::cubic_crystal_t(1.0, Vec3())};

private:
    std::string m_previous;
    bool m_german = false;
    std::locale m_global;
};

// Puts 3 * 2 = 6 cells into every layer listed, the count the contour checks expect.
cell_set_t layer_cells(std::initializer_list<int> layers)
{
    cell_set_t cells;
    for (int k : layers)
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 0; ++j)
                cells.insert(cell_t(i, j, k));
    return cells;
}

// Layer 4 alone still gives page 0, since pages are numbered by the layers present. With no layer
// above there is nothing to draw in grey, and with no second layer there is no spacing to state.
TEST_F(CrystalExportTest, OneLayerGivesOnePageWithoutSpacingTextOrGreyLines)
{
    write(layer_cells({4}), cubic);
    EXPECT_EQ(std::vector<std::string>{"layers-0.eps"}, printtest::folder_entries(m_root));
    const std::vector<Stroke> strokes = page(0);
    EXPECT_EQ(6u, of_color(strokes, kMagenta).size());
    EXPECT_TRUE(of_color(strokes, kGrey).empty());
    EXPECT_TRUE(spacing_text(strokes).empty());
}

TEST_F(CrystalExportTest, ThreeLayersGiveThreePagesEachWithTheLayerAboveInGrey)
{
    // Layer k holds k + 1 nodes, so each page shows which layer it is.
    cell_set_t cells;
    // Layer 2 gets the cells (-1, 0), (0, -1) and (1, -2), layer 1 the first two and layer 0 the
    // first.
    for (int k = 0; k <= 2; ++k)
        for (int i = 0; i <= k; ++i) cells.insert(cell_t(i - 1, -i, k));
    write(cells, cubic);
    EXPECT_EQ((std::vector<std::string>{"layers-0.eps", "layers-1.eps", "layers-2.eps"}),
              printtest::folder_entries(m_root));
    const std::vector<Stroke> pages[3] = {page(0), page(1), page(2)};
    // Highest layer first: page 0 shows layer 2 with 3 contours, page 1 has 2 and page 2 has 1.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(size_t(3 - n), of_color(pages[n], kMagenta).size()) << "page " << n;
    EXPECT_TRUE(of_color(pages[0], kGrey).empty());
    // The grey copy on page n holds exactly the contours and labels of page
    // n - 1: its magenta strokes and the black strokes drawn with them.
    for (int n = 1; n < 3; ++n) {
        SCOPED_TRACE(n);
        std::vector<Stroke> layer;
        for (const Stroke& s : pages[n - 1]) {
            if (is_color(s, kMagenta))
                layer.push_back(s);
        }
        const std::vector<Stroke> grey = of_color(pages[n], kGrey);
        // The grey copy holds labels besides the contours, so it may have more strokes than the
        // magenta list.
        ASSERT_GE(grey.size(), layer.size());
        size_t contours = 0;
        for (const Stroke& g : grey) {
            for (const Stroke& m : layer) {
                // Equal point counts are needed before the loop below may index both strokes.
                if (m.points.size() != g.points.size())
                    continue;
                bool same = true;
                for (size_t i = 0; i < m.points.size(); ++i)
                    same = same && (m.points[i] - g.points[i]).length() < 1e-6;
                // Adds one for every matching pair. On page 1 the three contours of page 0 must
                // give exactly 3, so both a missing and a doubled grey contour change the sum.
                contours += same;
            }
        }
        EXPECT_EQ(layer.size(), contours);
        // No key or spacing text in the grey copy: everything grey lies on
        // the drawable page.
        for (const Stroke& g : grey)
            for (const Vec2& p : g.points)
                EXPECT_LT(p[0], kWidth);
    }
    // The same spacing text on every page, the first included.
    const std::vector<Stroke> text = spacing_text(pages[0]);
    // Without this check two empty lists would compare as equal and the loop would prove nothing.
    ASSERT_FALSE(text.empty());
    for (int n = 1; n < 3; ++n) {
        const std::vector<Stroke> other = spacing_text(pages[n]);
        ASSERT_EQ(text.size(), other.size());
        for (size_t i = 0; i < text.size(); ++i)
            for (size_t j = 0; j < text[i].points.size(); ++j)
                EXPECT_NEAR(0, (text[i].points[j] - other[i].points[j]).length(), 1e-9);
    }
}

// The lattice object is hcp in all four cases, so the shape must follow from the "lattice_type"
// property alone. The lower-case "hcp" gets squares, which shows that the name is matched with its
// case.
TEST_F(CrystalExportTest, OnlyHcpDrawsHexagons)
{
    struct Case
    {
        const char* type;
        size_t corners;
    };
    // A contour repeats its first point at the end: six corners give 7 points and four corners
    // give 5.
    const Case cases[] = {{"HCP", 7}, {"cubic", 5}, {"porous_FCC", 5}, {"hcp", 5}};
    boost::shared_ptr<quillfab::crystal_t> hcp(new quillfab::hcp_crystal_t(1.0, Vec3()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        props->get_prop<std::string>("lattice_type")->value = c.type;
        write(layer_cells({0}), hcp);
        const std::vector<Stroke> contours = of_color(page(0), kMagenta);
        ASSERT_EQ(6u, contours.size());
        for (const Stroke& s : contours) {
            EXPECT_EQ(c.corners, s.points.size());
            EXPECT_NEAR(0, (s.points.front() - s.points.back()).length(), 1e-6);
        }
    }
}

TEST_F(CrystalExportTest, LabelsRunAlongTheLongerSideOfTheNode)
{
    // The footprint is the node's z and y extents (the node frame turns z
    // onto x): equal sides count as wide, and so does anything wider than
    // 0.95 of the height.
    struct Case
    {
        double z_extent;
        bool horizontal;
    };
    // The y extent stays 1, so the z extent is itself the ratio of width to height. 0.96 and 0.94
    // lie on either side of the 0.95 limit.
    for (const Case& c : {Case{1.0, true}, Case{0.96, true}, Case{0.94, false}, Case{1.6, true}, Case{0.5, false}}) {
        SCOPED_TRACE(c.z_extent);
        // Starts from an empty mesh again, because the scaling below would otherwise build on the
        // node of the previous case.
        node = quill::TriMesh();
        geomtest::add_cube(node, Vec3(0, 0, 0), 1);
        for (auto v : node.vertices()) {
            auto p = node.point(v);
            p[2] *= c.z_extent;
            node.set_point(v, p);
        }
        // A single cell gives a single contour, so the black points inside its box can be taken as
        // its label.
        cell_set_t one;
        one.insert(cell_t(-12, 3, 0));
        write(one, cubic);
        const std::vector<Stroke> strokes = page(0);
        const std::vector<Stroke> contour = of_color(strokes, kMagenta);
        ASSERT_EQ(1u, contour.size());
        quillfab::box_t<2> node_box, label_box;
        for (const Vec2& p : contour[0].points)
            node_box = node_box.merge(quillfab::box_t<2>{p, p});
        // Black is also used for strokes outside the node, such as the spacing text and the key.
        // Just the points within the box of the contour may widen the label box.
        for (const Stroke& s : of_color(strokes, kBlack))
            for (const Vec2& p : s.points)
                if (p[0] >= node_box.min[0] && p[0] <= node_box.max[0] && p[1] >= node_box.min[1] &&
                    p[1] <= node_box.max[1])
                    label_box = label_box.merge(quillfab::box_t<2>{p, p});
        const Vec2 extent = label_box.max - label_box.min;
        EXPECT_EQ(c.horizontal, extent[0] > extent[1]) << extent;
    }
}

TEST_F(CrystalExportTest, PagesRenderInGhostscriptWithinTheirBoundingBox)
{
    // The shell prints a path when it finds the program and nothing when it does not.
    if (printtest::program_output({"sh", "-c", "command -v gs"}).empty())
        GTEST_SKIP() << "gs is not installed";
    for (const char* type : {"cubic", "HCP"}) {
        SCOPED_TRACE(type);
        props->get_prop<std::string>("lattice_type")->value = type;
        boost::shared_ptr<quillfab::crystal_t> lattice =
            std::string(type) == "HCP" ? boost::shared_ptr<quillfab::crystal_t>(new quillfab::hcp_crystal_t(1, Vec3()))
                                       : cubic;
        // Two layers give a page without a grey copy and a page with one, and both have to render.
        write(layer_cells({1, 0}), lattice);
        for (int n = 0; n < 2; ++n) {
            const std::string file = path("layers-" + std::to_string(n) + ".eps");
            // The file name goes in as $0, so the shell does not split or expand it. The bbox
            // device reports on the error stream, which is why that is joined to the output that
            // gets read.
            const std::string report = printtest::program_output(
                // The page ends in the embedding form (showpage redefined), so
                // the real showpage is called after it.
                {"sh", "-c",
                 "exec 2>&1; gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox \"$0\" -c 'systemdict /showpage get exec'",
                 file});
            EXPECT_EQ(std::string::npos, report.find("Error")) << report;
            const size_t at = report.find("%%HiResBoundingBox:");
            ASSERT_NE(std::string::npos, at) << "gs said: [" << report << "]\n"
                                             << printtest::read_file(file).substr(0, 400);
            // 19 is the length of "%%HiResBoundingBox:", so reading starts right behind the colon.
            // The report uses decimal points, hence the classic locale on the next line.
            std::istringstream numbers(report.substr(at + 19));
            numbers.imbue(std::locale::classic());
            double x0, y0, x1, y1;
            ASSERT_TRUE(numbers >> x0 >> y0 >> x1 >> y1) << report;
            EXPECT_GE(x0, 0);
            EXPECT_GE(y0, 0);
            // The limits are the whole sheet with both margins: 612 points across and 792 up.
            EXPECT_LE(x1, (kWidth + 2 * kMargin) * kPoints);
            EXPECT_LE(y1, (kHeight + 2 * kMargin) * kPoints);
            // Something in the bottom right margin: the key.
            EXPECT_GT(x1, (kWidth + kMargin) * kPoints);
            // The marks must reach past x = 540 and below y = 72, that is, into the right and the
            // bottom margin.
            EXPECT_LT(y0, kMargin * kPoints);
        }
    }
}

// A null mesh passes with format "none" but is refused with "eps", so the format has to be looked
// at before the meshes.
TEST_F(CrystalExportTest, NothingIsWrittenForFormatNoneOrMeshesWithoutExtent)
{
    // Two vertices in one place: the mesh is not empty, yet its extent is zero and no page scale
    // can be derived from it.
    quill::Ptr<quill::TriMesh> point = quill::make_ref<quill::TriMesh>();
    point->add_vertex(quill::TriMesh::Point(1, 2, 3));
    point->add_vertex(quill::TriMesh::Point(1, 2, 3));
    const quill::TriMesh flat_node = [] {
        quill::TriMesh m;
        m.add_vertex(quill::TriMesh::Point(0, 0, 0));
        return m;
    }();
    struct Case
    {
        const char* label;
        std::string format;
        quill::Ptr<quill::TriMesh> mesh;
        const quill::TriMesh* node_mesh;
        bool throws;
    };
    const Case cases[] = {
        {"format none with a null mesh", "none", quill::Ptr<quill::TriMesh>(), &node, false},
        {"an empty mesh", "eps", quill::make_ref<quill::TriMesh>(), &node, true},
        {"a single-point mesh", "eps", point, &node, true},
        {"a null mesh", "eps", quill::Ptr<quill::TriMesh>(), &node, true},
        {"a node mesh without extent", "eps", object, &flat_node, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        props->set_prop<std::string>("format", c.format);
        // A flag instead of a throw assertion lets one loop cover both the cases that throw and
        // the one that does not.
        bool threw = false;
        try {
            quillfab::crystal_export_layers(props, c.mesh, *c.node_mesh, layer_cells({0, 1}), cubic, m_root, "layers");
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(c.throws, threw);
        // Checked after every case, so a page written before the exception would be noticed too.
        EXPECT_TRUE(printtest::folder_entries(m_root).empty());
    }
}

}  // namespace
