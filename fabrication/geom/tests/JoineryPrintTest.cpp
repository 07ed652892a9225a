// The joinery print-outs: number formats and small shapes, the ball style's
// edges report and helper sheets and the balloon style's reports, run on a
// tetrahedron and an octahedron through the style driver against golden
// files, the helper sheet rendered by Ghostscript, and folders that cannot
// be written.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "JoineryTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/io/mesh_io.h"
#include "fab/joinery/ball_joinery.h"
#include "fab/joinery/balloon_joinery.h"
#include "fab/joinery/detail/ball_helpers.h"
#include "fab/joinery/print_common.h"
#include "fab/part/part.h"
#include "fab/styles/style_driver.h"

namespace {

using quillfab::edge_mesh_t;
using namespace quillfab::edge_joinery;
using joinerytest::Vec3;

TEST(JoineryNumbersTest, LengthsAreRoundedHalfUpToTheirDigits)
{
    struct Case
    {
        double length;
        int digits;
        const char* text;
    } cases[] = {
        {12.5, 0, "13"},        {12.4999, 0, "12"},  {12.3456, 3, "12.346"}, {12.5, -1, "10.000000"},
        {14.9, -1, "10.000000"}, {15.0, -1, "20.000000"}, {0.125, 2, "0.13"}, {2.0, 2, "2.00"},
        {-0.5, 0, "0"},          {1234.5, -2, "1200.000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, format_length(c.length, c.digits)) << c.length << " " << c.digits;
    EXPECT_EQ(0.01, length_step(2));
    EXPECT_EQ(1e-3, length_step(3));
    EXPECT_EQ(10.0, length_step(-1));
    EXPECT_EQ(1.0, length_step(0));
}

TEST(JoineryNumbersTest, IndexWidthsAndAngles)
{
    const std::pair<size_t, int> widths[] = {{0, 0}, {1, 0}, {2, 1}, {10, 1}, {11, 2}, {100, 2}, {101, 3}};
    for (const auto& w : widths) EXPECT_EQ(w.second, index_width(w.first)) << w.first;
    EXPECT_EQ(45.0, degrees_tenths(M_PI / 4));
    EXPECT_EQ(57.3, degrees_tenths(1.0));
}

TEST(JoineryShapesTest, CirclesStripsAndFlexures)
{
    const vec2 c(3, -1);
    const auto open = circle_polygon(c, 2, false, false);
    const auto closed = circle_polygon(c, 2, false, true);
    ASSERT_EQ(30u, open.size());
    ASSERT_EQ(31u, closed.size());
    EXPECT_NEAR(0.0, (closed.back() - closed.front()).length(), 1e-12);
    EXPECT_EQ(c + vec2(2, 0), open[0]);
    for (const vec2& p : open) EXPECT_NEAR(2.0, (p - c).length(), 1e-12);
    const auto outer = circle_polygon(c, 2, true, false);
    for (size_t i = 0; i < outer.size(); ++i)
        EXPECT_NEAR(2.0, ((outer[i] + outer[(i + 1) % outer.size()]) / 2.0 - c).length(), 1e-12);

    const auto strip = strip_polygon(vec2(1, 1), vec2(0, 1), 2, 5);
    EXPECT_EQ((std::vector<vec2>{vec2(2, 1), vec2(2, 6), vec2(0, 6), vec2(0, 1)}), strip);

    for (const double fraction : {0.0, 1.0 / 3, 1.0}) {
        SCOPED_TRACE(fraction);
        quillfab::part_t part(0, 0);
        std::vector<std::vector<vec2>> holes;
        add_flexure(part, holes, vec2(0, 0), vec2(6, 0), 0.5, fraction);
        ASSERT_EQ(2u, part.labels.size());
        EXPECT_EQ(quillfab::part_t::color_t(1, 0, 0), part.label_colors[0]);
        EXPECT_NEAR(3 * (1 - fraction), (part.labels[0][1] - part.labels[0][0]).length(), 1e-12);
        EXPECT_NEAR(3 * (1 - fraction), (part.labels[1][1] - part.labels[1][0]).length(), 1e-12);
        ASSERT_EQ(1u, holes.size());
        EXPECT_NEAR(6 * fraction, (holes[0][1] - holes[0][0]).length(), 1e-12);
    }
    quillfab::part_t part(0, 0);
    std::vector<std::vector<vec2>> holes;
    add_flexure(part, holes, vec2(0, 0), vec2(6, 0), 0, 0.5);
    EXPECT_TRUE(holes.empty());
}

class JoineryPrintTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        quill::TriMesh tetra, octa;
        joinerytest::add_tetrahedron(tetra, 5);
        joinerytest::add_octahedron(octa, 10);
        quillfab::write_mesh(path("tetrahedron.obj"), tetra);
        quillfab::write_mesh(path("octahedron.obj"), octa);
        quillfab::write_mesh(path("model.obj"), tetra);
    }

    // Runs the driver; the styles' console lines are dropped.
    int run(const std::vector<std::string>& args)
    {
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        const int status = quillfab::run_style_driver(args, errors);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ("", errors.str());
        return status;
    }

    static std::string golden(const std::string& name)
    {
        return printtest::read_file(std::string(FENNIC_FAB_TEST_DATA_DIR) + "/joinery/" + name);
    }
};

TEST_F(JoineryPrintTest, ReportsOfRegularSolidsMatchTheirGoldenFiles)
{
    for (const char* solid : {"tetrahedron", "octahedron"}) {
        SCOPED_TRACE(solid);
        const std::string mesh = path(std::string(solid) + ".obj");
        ASSERT_EQ(0, run({"ball", mesh, path("out"), "format=none"}));
        ASSERT_EQ(0, run({"balloon", mesh, path("out")}));
        for (const char* suffix : {"-edges.txt", "-incidence.txt", "-path.txt"}) {
            const std::string name = std::string(solid) + suffix;
            EXPECT_EQ(golden(name), printtest::read_file(path("out/" + name))) << name;
        }
    }
    EXPECT_EQ((std::vector<std::string>{"octahedron-edges.txt", "octahedron-incidence.txt", "octahedron-path.txt",
                                        "tetrahedron-edges.txt", "tetrahedron-incidence.txt", "tetrahedron-path.txt"}),
              printtest::folder_entries(path("out")));
}

TEST_F(JoineryPrintTest, LengthDigitsShapeEveryReportedLength)
{
    ASSERT_EQ(0, run({"ball", path("tetrahedron.obj"), path("out"), "format=none", "length_digits=0"}));
    const std::string edges = printtest::read_file(path("out/tetrahedron-edges.txt"));
    EXPECT_NE(std::string::npos, edges.find("to a depth of 1,\nand each ball has diameter 8.\n\n")) << edges;
    EXPECT_EQ(6, printtest::count_lines(edges, "edge 0 : length 8, vertices 0 1") +
                     printtest::count_lines(edges, "edge 1 : length 8, vertices 0 2") +
                     printtest::count_lines(edges, "edge 2 : length 8, vertices 0 3") +
                     printtest::count_lines(edges, "edge 3 : length 8, vertices 1 2") +
                     printtest::count_lines(edges, "edge 4 : length 8, vertices 1 3") +
                     printtest::count_lines(edges, "edge 5 : length 8, vertices 2 3"))
        << edges;
    ASSERT_EQ(0, run({"ball", path("tetrahedron.obj"), path("out"), "format=none", "length_digits=-1",
                      "hole_depth=3.5", "edge_diameter=0.5"}));
    EXPECT_NE(std::string::npos,
              printtest::read_file(path("out/tetrahedron-edges.txt"))
                  .find("edge 0 : length 10.000000, vertices 0 1\n"));
}

// The edge numbers of the edges report, by vertex pair.
std::map<std::pair<int, int>, std::string> report_edges(const std::string& report)
{
    std::map<std::pair<int, int>, std::string> numbers;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        int edge, a, b;
        char length[64];
        if (std::sscanf(line.c_str(), "edge %d : length %63[^,], vertices %d %d", &edge, length, &a, &b) == 4) {
            numbers[std::make_pair(a, b)] = std::to_string(edge);
            numbers[std::make_pair(b, a)] = std::to_string(edge);
        }
    }
    return numbers;
}

TEST_F(JoineryPrintTest, HelpersHaveOneArmPerEdgeLabelledWithTheReportsNumbers)
{
    quill::TriMesh octa;
    joinerytest::add_octahedron(octa, 10);
    auto edges = boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(octa, {}));
    // An isolated joint besides the solid still gets its helper.
    edges->positions.push_back(Vec3(0, 0, 40));
    edges->neighbors.emplace_back();
    const auto props = joinerytest::joinery_props();
    ball_joinery_t ball(edges, props);
    ball.compute();
    ball.print(path("out/model"), "none");
    const auto numbers = report_edges(printtest::read_file(path("out/model-edges.txt")));
    EXPECT_EQ(24u, numbers.size());
    const std::vector<ball_helper_t> helpers = make_ball_helpers(ball);
    ASSERT_EQ(7u, helpers.size());
    for (int v = 0; v < 7; ++v) {
        SCOPED_TRACE(v);
        std::vector<std::string> expected;
        for (const int w : ball.edge_mesh->neighbors[v]) expected.push_back(numbers.at(std::make_pair(v, w)));
        EXPECT_EQ(expected, helpers[v].arm_labels);
        const quillfab::part_t& part = *helpers[v].part;
        ASSERT_FALSE(part.polygons.empty());
        EXPECT_EQ(quillfab::part_t::color_t(0, 0, 1), part.colors[0]);
        // One tip hole per arm.
        EXPECT_EQ(expected.size() + 1, part.polygons.size());
    }
    // Equal solids give equal sheets: the centre search is seeded anew.
    const auto again = make_ball_helpers(ball);
    for (int v = 0; v < 7; ++v) EXPECT_EQ(helpers[v].part->polygons, again[v].part->polygons);
}

// The blue lines of a helper: from the centre circle out along the bisector
// of each pair of neighbouring arms to the outline.
std::vector<std::vector<vec2>> bisector_lines(const quillfab::part_t& part)
{
    std::vector<std::vector<vec2>> blue;
    for (size_t k = 0; k < part.labels.size(); ++k)
        if (part.label_colors[k] == quillfab::part_t::color_t(0, 0, 1)) blue.push_back(part.labels[k]);
    return blue;
}

TEST_F(JoineryPrintTest, HelperBisectorLinesFollowTheArms)
{
    const double r = 0.8;  // a tenth of the ball
    {
        // Octahedron corners: four arms spread about a right angle apart (the
        // centre is the best of random draws), so each bisector ends where two
        // arms' sides meet, near r sqrt(2) out.
        quill::TriMesh octa;
        joinerytest::add_octahedron(octa, 10);
        const auto props = joinerytest::joinery_props();
        ball_joinery_t ball(boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(octa, {})), props);
        ball.compute();
        for (const ball_helper_t& helper : make_ball_helpers(ball)) {
            const auto blue = bisector_lines(*helper.part);
            ASSERT_EQ(4u, blue.size());
            for (const auto& line : blue) {
                ASSERT_EQ(2u, line.size());
                EXPECT_NEAR(r, line[0].length(), 1e-12);
                EXPECT_GT(line[1].length(), 1.2 * r);
                EXPECT_LT(line[1].length(), 1.8 * r);
            }
        }
    }
    // Two ends of single edges and a joint without edges.
    const auto props = joinerytest::joinery_props();
    ball_joinery_t ball(joinerytest::edges_of({Vec3(0, 0, 0), Vec3(20, 0, 0), Vec3(50, 50, 50)}, {{0, 1}}), props);
    ball.compute();
    const std::vector<ball_helper_t> helpers = make_ball_helpers(ball);
    ASSERT_EQ(3u, helpers.size());
    for (int v = 0; v < 2; ++v) {
        // A single arm pairs with itself: one line along it, out to its tip.
        const auto blue = bisector_lines(*helpers[v].part);
        ASSERT_EQ(1u, blue.size());
        EXPECT_NEAR(r, blue[0][0].length(), 1e-12);
        EXPECT_GT(blue[0][1].length(), 4 * r);
    }
    const quillfab::part_t& lone = *helpers[2].part;
    EXPECT_TRUE(helpers[2].arm_labels.empty());
    EXPECT_TRUE(bisector_lines(lone).empty());
    ASSERT_EQ(1u, lone.polygons.size());  // the centre circle alone
    EXPECT_EQ(30u, lone.polygons[0].size());
}

TEST_F(JoineryPrintTest, HelperSheetRendersWithinItsBoundingBox)
{
    // Balls small enough for the four helpers to share one sheet of stock.
    ASSERT_EQ(0, run({"ball", path("model.obj"), path("out"), "ball_diameter=3", "edge_diameter=0.75",
                      "hole_depth=0.5"}));
    EXPECT_EQ((std::vector<std::string>{"model-edges.txt", "model-helpers-0.eps"}),
              printtest::folder_entries(path("out")));
    if (printtest::program_output({"sh", "-c", "command -v gs"}).empty()) GTEST_SKIP() << "gs is not installed";
    const std::string file = path("out/model-helpers-0.eps");
    const std::string eps = printtest::read_file(file);
    const size_t declared = eps.find("%%BoundingBox:");
    ASSERT_NE(std::string::npos, declared);
    std::istringstream box(eps.substr(declared + 14));
    box.imbue(std::locale::classic());
    double bx0, by0, bx1, by1;
    ASSERT_TRUE(box >> bx0 >> by0 >> bx1 >> by1);
    const std::string report = printtest::program_output(
        {"sh", "-c", "exec 2>&1; gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox \"$0\" -c 'systemdict /showpage get exec'",
         file});
    EXPECT_EQ(std::string::npos, report.find("Error")) << report;
    const size_t at = report.find("%%HiResBoundingBox:");
    ASSERT_NE(std::string::npos, at) << report;
    std::istringstream drawn(report.substr(at + 19));
    drawn.imbue(std::locale::classic());
    double x0, y0, x1, y1;
    ASSERT_TRUE(drawn >> x0 >> y0 >> x1 >> y1) << report;
    EXPECT_GE(x0, bx0);
    EXPECT_GE(y0, by0);
    EXPECT_LE(x1, bx1);
    EXPECT_LE(y1, by1);
    // Four helpers, not an empty page: the drawing spans a good part of it.
    EXPECT_GT(x1 - x0, 72.0 * 4);
}

TEST_F(JoineryPrintTest, DriverRefusesBrokenFramesWithNothingWritten)
{
    // Two shells in one file: no single tube runs through both.
    quill::TriMesh two;
    joinerytest::add_tetrahedron(two, 5);
    quill::TriMesh other;
    joinerytest::add_octahedron(other, 5);
    for (auto v : other.vertices()) other.set_point(v, other.point(v) + quill::TriMesh::Point(30, 0, 0));
    two.add_mesh(other);
    quillfab::write_mesh(path("shells.obj"), two);
    // Rods as thick as the balls' cores.
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"balloon", path("shells.obj"), path("out")}, "fabstyle: edge graph is not connected\n"},
        {{"ball", path("tetrahedron.obj"), path("out"), "edge_diameter=6"},
         "fabstyle: ball joinery: edge diameter 6 must be smaller than ball diameter 8 less twice the hole depth 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        EXPECT_EQ(1, quillfab::run_style_driver(c.args, errors));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.message, errors.str());
        EXPECT_TRUE(printtest::folder_entries(path("out")).empty());
    }
}

TEST_F(JoineryPrintTest, UnwritableFoldersAreReportedByName)
{
    // The styles read the registry while they live.
    const auto props = joinerytest::joinery_props();
    const std::string base = path("missing/model");
    const auto edges = joinerytest::edges_of({Vec3(0, 0, 0), Vec3(20, 0, 0)}, {{0, 1}});
    ball_joinery_t ball(edges, props);
    ball.compute();
    balloon_joinery_t balloon(edges, props);
    testing::internal::CaptureStdout();
    balloon.compute();
    testing::internal::GetCapturedStdout();
    const std::pair<const joinery_t*, const char*> cases[] = {{&ball, "-edges.txt"}, {&balloon, "-incidence.txt"}};
    for (const auto& c : cases) {
        try {
            c.first->print(base, "eps");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("can't open '" + base + c.second + "' for writing", std::string(e.what()));
        }
    }
    EXPECT_FALSE(printtest::file_exists(path("missing")));
}

TEST_F(JoineryPrintTest, BalloonPrintBeforeComputeWritesHeadersAndEmptyLists)
{
    // The styles read the registry while they live.
    const auto props = joinerytest::joinery_props();
    const auto edges = joinerytest::edges_of({Vec3(0, 0, 0), Vec3(20, 0, 0), Vec3(0, 5, 0)}, {{0, 1}, {1, 2}});
    balloon_joinery_t balloon(edges, props);
    balloon.print(path("out/early"), "none");
    const std::string incidence = printtest::read_file(path("out/early-incidence.txt"));
    EXPECT_EQ(3, printtest::count_lines(incidence, "vertex 0 : incoming [], outgoing []") +
                     printtest::count_lines(incidence, "vertex 1 : incoming [], outgoing []") +
                     printtest::count_lines(incidence, "vertex 2 : incoming [], outgoing []"));
    const std::string steps = printtest::read_file(path("out/early-path.txt"));
    EXPECT_EQ(std::string::npos, steps.find("edge "));
    EXPECT_EQ('\n', steps.back());
}

}  // namespace
