// The joinery print-outs: number formats and small shapes, the ball style's
// edges report and helper sheets and the balloon style's reports, run on a
// tetrahedron and an octahedron through the style driver against golden
// files, the helper sheet rendered by Ghostscript, folders that cannot be
// written and reports the disk cannot take.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "JoineryTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/io/mesh_io.h"
#include "fab/joinery/ball_joinery.h"
#include "fab/joinery/balloon_joinery.h"
#include "fab/common/font.h"
#include "fab/joinery/detail/ball_helpers.h"
#include "fab/joinery/detail/octopus_spiders.h"
#include "fab/joinery/fuller_joinery.h"
#include "fab/joinery/miter_joinery.h"
#include "fab/joinery/octopus_joinery.h"
#include "fab/joinery/spider_joinery.h"
#include "fab/joinery/print_common.h"
#include "fab/cutting/part.h"
#include "fab/styles/style_driver.h"

namespace {

using quillfab::edge_mesh_t;
using namespace quillfab::edge_joinery;
using joinerytest::Vec3;

// A half goes towards plus infinity: 0.125 becomes 0.13, and -0.5 becomes 0, printed without a
// minus sign. Negative digits round to tens or hundreds, so 14.9 at -1 gives 10 and 15.0 gives 20,
// but such values are still printed with six decimals.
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
    // The width is that of the largest index, one less than the count: 10 items end at index 9 and
    // need one digit, 11 end at 10 and need two. Counts of 0 and 1 both give 0.
    const std::pair<size_t, int> widths[] = {{0, 0}, {1, 0}, {2, 1}, {10, 1}, {11, 2}, {100, 2}, {101, 3}};
    for (const auto& w : widths) EXPECT_EQ(w.second, index_width(w.first)) << w.first;
    EXPECT_EQ(45.0, degrees_tenths(M_PI / 4));
    EXPECT_EQ(57.3, degrees_tenths(1.0));
}

TEST(JoineryShapesTest, CirclesStripsAndFlexures)
{
    const vec2 c(3, -1);
    // The last argument asks for the first point to be repeated at the end, which makes 31 points
    // out of 30.
    const auto open = circle_polygon(c, 2, false, false);
    const auto closed = circle_polygon(c, 2, false, true);
    ASSERT_EQ(30u, open.size());
    ASSERT_EQ(31u, closed.size());
    EXPECT_NEAR(0.0, (closed.back() - closed.front()).length(), 1e-12);
    EXPECT_EQ(c + vec2(2, 0), open[0]);
    for (const vec2& p : open) EXPECT_NEAR(2.0, (p - c).length(), 1e-12);
    // With the third argument true the midpoints of the sides, not the corners, lie on the circle,
    // so the polygon encloses the circle instead of being enclosed by it.
    const auto outer = circle_polygon(c, 2, true, false);
    for (size_t i = 0; i < outer.size(); ++i)
        EXPECT_NEAR(2.0, ((outer[i] + outer[(i + 1) % outer.size()]) / 2.0 - c).length(), 1e-12);

    // The strip starts at (1, 1), runs 5 along (0, 1) and is 2 wide, 1 to each side. The corners
    // begin to the right of the start and go counter-clockwise, an order the exact comparison
    // fixes.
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
    // A flexure of zero width gets no hole at all, whatever its fraction.
    add_flexure(part, holes, vec2(0, 0), vec2(6, 0), 0, 0.5);
    EXPECT_TRUE(holes.empty());
}

// Gives each test the input meshes and an empty output folder. The model mesh is the tetrahedron
// again under another name, since the driver names its output after the mesh file.
class JoineryPrintTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: the folder and the meshes below are all made inside the
        // temporary folder that path() refers to.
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
        // Expects an empty error stream, so this helper fits runs that should succeed; tests of
        // refused runs call the driver themselves to read the message. The capture is opened and
        // closed here, and gtest allows just one stdout capture at a time, so run() must not be
        // called while a test holds its own.
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        const int status = quillfab::run_style_driver(args, errors);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ("", errors.str());
        return status;
    }

    // The name may include a subfolder: the fuller and octopus files are kept under their style's
    // name, because both styles use the same report suffixes.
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
        // Without a sheet format the ball style writes its edges report alone; the balloon style
        // adds the other two reports. Both runs share one folder, which works because their
        // suffixes differ.
        ASSERT_EQ(0, run({"ball", mesh, path("out"), "format=none"}));
        ASSERT_EQ(0, run({"balloon", mesh, path("out")}));
        for (const char* suffix : {"-edges.txt", "-incidence.txt", "-path.txt"}) {
            const std::string name = std::string(solid) + suffix;
            EXPECT_EQ(golden(name), printtest::read_file(path("out/" + name))) << name;
        }
    }
    // The listing has to match in full, so an extra file, such as a helper sheet, fails the test
    // as well as a lost one.
    EXPECT_EQ((std::vector<std::string>{"octahedron-edges.txt", "octahedron-incidence.txt", "octahedron-path.txt",
                                        "tetrahedron-edges.txt", "tetrahedron-incidence.txt", "tetrahedron-path.txt"}),
              printtest::folder_entries(path("out")));
}

TEST_F(JoineryPrintTest, LengthDigitsShapeEveryReportedLength)
{
    ASSERT_EQ(0, run({"ball", path("tetrahedron.obj"), path("out"), "format=none", "length_digits=0"}));
    const std::string edges = printtest::read_file(path("out/tetrahedron-edges.txt"));
    EXPECT_NE(std::string::npos, edges.find("to a depth of 1,\nand each ball has diameter 8.\n\n")) << edges;
    // Four vertices joined each to each make 4 * 3 / 2 = 6 edges, and the patterns fix their
    // numbering: by lower vertex first, then by the higher one.
    EXPECT_EQ(6, printtest::count_lines(edges, "edge 0 : length 8, vertices 0 1") +
                     printtest::count_lines(edges, "edge 1 : length 8, vertices 0 2") +
                     printtest::count_lines(edges, "edge 2 : length 8, vertices 0 3") +
                     printtest::count_lines(edges, "edge 3 : length 8, vertices 1 2") +
                     printtest::count_lines(edges, "edge 4 : length 8, vertices 1 3") +
                     printtest::count_lines(edges, "edge 5 : length 8, vertices 2 3"))
        << edges;
    // This run replaces the report of the run before. A depth of 3.5 leaves a core of 8 - 2 * 3.5
    // = 1 in the ball, and the ball style refuses edges that are not thinner than the core, hence
    // the diameter of 0.5.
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
        // The length is read as text up to the comma, so the pattern works for any number of
        // digits; 63 characters and the terminator fill the buffer. Lines that don't yield all
        // four values, such as headings, are passed over.
        if (std::sscanf(line.c_str(), "edge %d : length %63[^,], vertices %d %d", &edge, length, &a, &b) == 4) {
            // Each edge is entered under both vertex orders, so a lookup can start from either
            // end.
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
    // Positions and neighbour lists run in parallel, so the joint at index 6 needs a list of its
    // own, even an empty one.
    edges->neighbors.emplace_back();
    const auto props = joinerytest::joinery_props();
    ball_joinery_t ball(edges, props);
    ball.compute();
    // The print supplies the numbers to compare with: the report is read back below, and the
    // helpers' labels must agree with what a reader finds there.
    ball.print(path("out/model"), "none");
    const auto numbers = report_edges(printtest::read_file(path("out/model-edges.txt")));
    // An octahedron has 12 edges, each entered twice.
    EXPECT_EQ(24u, numbers.size());
    const std::vector<ball_helper_t> helpers = make_ball_helpers(ball);
    ASSERT_EQ(7u, helpers.size());
    for (int v = 0; v < 7; ++v) {
        SCOPED_TRACE(v);
        std::vector<std::string> expected;
        // The labels have to follow the order of the neighbour list, not just hold the same
        // numbers. A pair that the report lacks makes at() throw and fails the test.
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
    // Compares the corner coordinates exactly, so any random state carried over from the first
    // call would show.
    for (int v = 0; v < 7; ++v) EXPECT_EQ(helpers[v].part->polygons, again[v].part->polygons);
}

// The blue lines of a helper: from the centre circle out along the bisector
// of each pair of neighbouring arms to the outline.
std::vector<std::vector<vec2>> bisector_lines(const quillfab::part_t& part)
{
    std::vector<std::vector<vec2>> blue;
    // Labels and their colours are parallel lists; an exact blue picks out the bisectors from
    // whatever else is drawn on the helper.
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
                // Lengths are taken from the origin, so this also requires the helper to be drawn
                // with its centre at (0, 0).
                EXPECT_NEAR(r, line[0].length(), 1e-12);
                // If arms reach r to each side of their middle line, two sides meet at r / sin(t /
                // 2) for arms t apart: about 1.41 r at 90 degrees. The limits 1.2 r and 1.8 r thus
                // admit angles from about 113 down to about 67 degrees, which leaves room for the
                // random centre.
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
        // No second arm cuts this line short, so it must reach well past the 1.8 r allowed to the
        // octahedron's bisectors.
        EXPECT_GT(blue[0][1].length(), 4 * r);
    }
    const quillfab::part_t& lone = *helpers[2].part;
    EXPECT_TRUE(helpers[2].arm_labels.empty());
    EXPECT_TRUE(bisector_lines(lone).empty());
    ASSERT_EQ(1u, lone.polygons.size());  // the centre circle alone
    // With no arms to join, the outline is the open 30-point circle that circle_polygon makes.
    EXPECT_EQ(30u, lone.polygons[0].size());
}

// Renders the EPS page with Ghostscript's bbox device: no error, and the
// drawing's box (x0 y0 x1 y1, points) inside the declared BoundingBox.
void expect_drawn_within_bounding_box(const std::string& file, double& x0, double& y0, double& x1, double& y1)
{
    // The assertions here end only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // before they use the four results. The declared box is read from the file's text and the
    // drawn one from Ghostscript's output.
    const std::string eps = printtest::read_file(file);
    const size_t declared = eps.find("%%BoundingBox:");
    ASSERT_NE(std::string::npos, declared);
    // 14 is the length of the keyword with its colon. The classic locale keeps the decimal point a
    // dot whatever locale the program runs in.
    std::istringstream box(eps.substr(declared + 14));
    box.imbue(std::locale::classic());
    double bx0, by0, bx1, by1;
    ASSERT_TRUE(box >> bx0 >> by0 >> bx1 >> by1);
    // The bbox device reports on stderr, so that stream is joined to the output first. The file is
    // passed as $0, which keeps the shell from splitting or expanding its path. The device gives
    // its boxes when a page is shown, so the last argument calls the system's own showpage after
    // the file.
    const std::string report = printtest::program_output(
        {"sh", "-c", "exec 2>&1; gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox \"$0\" -c 'systemdict /showpage get exec'",
         file});
    EXPECT_EQ(std::string::npos, report.find("Error")) << report;
    const size_t at = report.find("%%HiResBoundingBox:");
    // The high-resolution box keeps fractions of a point, so even a small overhang past the
    // declared box is seen. 19 is the length of this keyword with its colon.
    ASSERT_NE(std::string::npos, at) << report;
    std::istringstream drawn(report.substr(at + 19));
    drawn.imbue(std::locale::classic());
    ASSERT_TRUE(drawn >> x0 >> y0 >> x1 >> y1) << report;
    EXPECT_GE(x0, bx0) << file;
    EXPECT_GE(y0, by0) << file;
    EXPECT_LE(x1, bx1) << file;
    EXPECT_LE(y1, by1) << file;
}

TEST_F(JoineryPrintTest, HelperSheetRendersWithinItsBoundingBox)
{
    // Balls small enough for the four helpers to share one sheet of stock.
    ASSERT_EQ(0, run({"ball", path("model.obj"), path("out"), "ball_diameter=3", "edge_diameter=0.75",
                      "hole_depth=0.5"}));
    // A second sheet would appear as a third name here, so this also proves that all the helpers
    // fitted on sheet 0.
    EXPECT_EQ((std::vector<std::string>{"model-edges.txt", "model-helpers-0.eps"}),
              printtest::folder_entries(path("out")));
    // The shell prints nothing when it can't find the program. The skip comes after the checks on
    // the files, which therefore run everywhere.
    if (printtest::program_output({"sh", "-c", "command -v gs"}).empty()) GTEST_SKIP() << "gs is not installed";
    double x0, y0, x1, y1;
    ASSERT_NO_FATAL_FAILURE(expect_drawn_within_bounding_box(path("out/model-helpers-0.eps"), x0, y0, x1, y1));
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
    // Appends the octahedron without joining any vertices, so its edges and the tetrahedron's form
    // two separate graphs.
    two.add_mesh(other);
    quillfab::write_mesh(path("shells.obj"), two);
    // Rods as thick as the balls' cores.
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"balloon", path("shells.obj"), path("out")}, "fabstyle: edge graph is not connected; no file of the run is kept\n"},
        {{"ball", path("tetrahedron.obj"), path("out"), "edge_diameter=6"},
         "fabstyle: ball joinery: edge diameter 6 must be smaller than ball diameter 8 less twice the hole depth 1"
         "; no file of the run is kept\n"},
    };
    // The second case sits right on the limit: 8 - 2 * 1 = 6, and an edge diameter equal to it is
    // already refused. The driver is called directly because run() expects no error text. The
    // empty folder is checked after each case, so the second starts from a clean one.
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
    // The folder is deliberately never made, so opening the first report in it fails.
    const std::string base = path("missing/model");
    const auto edges = joinerytest::edges_of({Vec3(0, 0, 0), Vec3(20, 0, 0)}, {{0, 1}});
    ball_joinery_t ball(edges, props);
    ball.compute();
    balloon_joinery_t balloon(edges, props);
    testing::internal::CaptureStdout();
    balloon.compute();
    testing::internal::GetCapturedStdout();
    quill::TriMesh tetra;
    joinerytest::add_tetrahedron(tetra, 5);
    fuller_joinery_t fuller(tetra, props);
    octopus_joinery_t octopus(tetra, props);
    testing::internal::CaptureStdout();
    fuller.compute();
    octopus.compute();
    testing::internal::GetCapturedStdout();
    // Each style is paired with the report it opens first, since that is the name the error
    // carries. Changing the order in which a style writes its reports changes this table.
    const std::pair<const joinery_t*, const char*> cases[] = {
        {&ball, "-edges.txt"}, {&balloon, "-incidence.txt"}, {&fuller, "-incidence.txt"}, {&octopus, "-edges.txt"}};
    for (const auto& c : cases) {
        // The exception is caught inside the captured stretch, so the capture is closed on both
        // outcomes and the next round can open its own.
        testing::internal::CaptureStdout();
        try {
            c.first->print(base, "eps");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("can't open '" + base + c.second + "' for writing", std::string(e.what()));
        }
        testing::internal::GetCapturedStdout();
    }
    // The print must not create the folder on its own either.
    EXPECT_FALSE(printtest::file_exists(path("missing")));
}

// A report the disk cannot take (here /dev/full, where every write fails
// with "No space left on device", behind the report's name) fails the print
// with the file's name and the system's reason, whichever of a style's
// reports it is; the reports before it are written whole.
TEST_F(JoineryPrintTest, AReportTheDiskCannotTakeFailsThePrintNamingTheFileAndTheReason)
{
    if (!printtest::file_exists("/dev/full")) GTEST_SKIP() << "there is no /dev/full";
    const auto props = joinerytest::joinery_props();
    props->set_prop<bool>("verbose", false);
    quill::TriMesh octa;
    joinerytest::add_octahedron(octa, 10);
    const boost::shared_ptr<edge_mesh_t> edges(new edge_mesh_t(octa, std::vector<int>()));
    ball_joinery_t ball(edges, props);
    balloon_joinery_t balloon(edges, props);
    fuller_joinery_t fuller(octa, props);
    octopus_joinery_t octopus(octa, props);
    miter_joinery_t miter(octa, props);
    spider_joinery_t spider(octa, props);
    testing::internal::CaptureStdout();
    for (joinery_t* style : std::vector<joinery_t*>{&ball, &balloon, &fuller, &octopus, &miter, &spider})
        style->compute();
    testing::internal::GetCapturedStdout();
    const struct
    {
        const char* label;
        const joinery_t* style;
        std::vector<std::string> reports;  // in the order they are written
    } cases[] = {
        {"ball", &ball, {"-edges.txt"}},
        {"balloon", &balloon, {"-incidence.txt", "-path.txt"}},
        {"fuller", &fuller, {"-incidence.txt", "-edges.txt"}},
        {"octopus", &octopus, {"-edges.txt", "-incidence.txt"}},
        {"miter", &miter, {"-incidence.txt"}},
        {"spider", &spider, {"-incidence.txt", "-boards.txt"}},
    };
    // Every report takes one turn as the one that fails, which makes ten rounds for the six
    // styles. The styles are computed once, before the loop, and only printed in it.
    for (const auto& c : cases)
        for (size_t full = 0; full < c.reports.size(); ++full) {
            SCOPED_TRACE(std::string(c.label) + c.reports[full]);
            // A folder for each round keeps files of earlier rounds out of the count of entries
            // below.
            const std::string folder = path(std::string("full-") + c.label + std::to_string(full));
            ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
            const std::string name = folder + "/model" + c.reports[full];
            // The link stands where the report will go, so the style opens it as an ordinary file
            // and the writes end up at the device. Opening succeeds; the error comes when data is
            // written or flushed.
            ASSERT_EQ(0, ::symlink("/dev/full", name.c_str()));
            // Starts as a text that can't match, so a print that returns normally fails the
            // comparison below.
            std::string failure = "the print did not fail";
            testing::internal::CaptureStdout();
            try {
                c.style->print(folder + "/model", "none");
            } catch (const std::runtime_error& e) {
                failure = e.what();
            }
            testing::internal::GetCapturedStdout();
            // The reason is taken from the system for the same error number, so the test doesn't
            // depend on how a platform words it.
            EXPECT_EQ("failed to write '" + name + "': " + std::strerror(ENOSPC), failure);
            for (size_t before = 0; before < full; ++before) {
                const std::string text = printtest::read_file(folder + "/model" + c.reports[before]);
                // More than 100 bytes and a closing newline show that the earlier report was
                // finished before the later one failed.
                EXPECT_LT(100u, text.size()) << c.reports[before];
                EXPECT_EQ('\n', text.back()) << c.reports[before];
            }
            // Nothing is written after it; the device stays.
            EXPECT_EQ(full + 1, printtest::folder_entries(folder).size());
            EXPECT_TRUE(printtest::file_exists("/dev/full"));
        }
}

TEST_F(JoineryPrintTest, BalloonPrintBeforeComputeWritesHeadersAndEmptyLists)
{
    // The styles read the registry while they live.
    const auto props = joinerytest::joinery_props();
    const auto edges = joinerytest::edges_of({Vec3(0, 0, 0), Vec3(20, 0, 0), Vec3(0, 5, 0)}, {{0, 1}, {1, 2}});
    balloon_joinery_t balloon(edges, props);
    // Printing straight after construction is allowed: the vertices come from the edge mesh, while
    // the tube's path exists only after compute(). Hence three vertex lines with empty lists and
    // no step lines.
    balloon.print(path("out/early"), "none");
    const std::string incidence = printtest::read_file(path("out/early-incidence.txt"));
    EXPECT_EQ(3, printtest::count_lines(incidence, "vertex 0 : incoming [], outgoing []") +
                     printtest::count_lines(incidence, "vertex 1 : incoming [], outgoing []") +
                     printtest::count_lines(incidence, "vertex 2 : incoming [], outgoing []"));
    const std::string steps = printtest::read_file(path("out/early-path.txt"));
    EXPECT_EQ(std::string::npos, steps.find("edge "));
    EXPECT_EQ('\n', steps.back());
}

// ---- fuller and octopus -----------------------------------------------------

TEST_F(JoineryPrintTest, TubeReportsOfRegularSolidsMatchTheirGoldenFiles)
{
    for (const char* style : {"fuller", "octopus"})
        for (const char* solid : {"tetrahedron", "octahedron"}) {
            SCOPED_TRACE(std::string(style) + " " + solid);
            // Both styles write reports with the same two suffixes, so each gets a folder of its
            // own; in a shared one the second style would replace the first one's files.
            const std::string folder = path(std::string("out/") + style);
            ::mkdir(folder.c_str(), 0755);
            ASSERT_EQ(0, run({style, path(std::string(solid) + ".obj"), folder, "format=none", "spider_width=3"}));
            for (const char* suffix : {"-incidence.txt", "-edges.txt"}) {
                const std::string name = std::string(solid) + suffix;
                EXPECT_EQ(golden(std::string(style) + "/" + name), printtest::read_file(folder + "/" + name)) << name;
            }
        }
}

// One item of a fuller incidence line: tube, side, bend and angle.
struct StackItem
{
    int tube;
    char side, bend;
    double angle;
};

// Finds the line of one vertex and splits it at the commas. The result is empty both for a vertex
// with no items and for one with no line, so callers have to compare the size with what they
// expect.
std::vector<StackItem> stack_items(const std::string& report, int vertex)
{
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(" :");
        // The missing colon is tested before the number is cut out, as the cut relies on its
        // position. Leading blanks in a padded number are skipped by atoi.
        if (line.compare(0, 7, "vertex ") != 0 || colon == std::string::npos ||
            std::atoi(line.substr(7, colon - 7).c_str()) != vertex)
            continue;
        std::vector<StackItem> items;
        std::istringstream rest(line.substr(colon + 2));
        for (std::string text; std::getline(rest, text, ',');) {
            StackItem item;
            // The side and bend letters follow the tube number directly, and the angle stands in
            // brackets after a space. Text that doesn't give all four values is left out, which a
            // caller notices by the count.
            if (std::sscanf(text.c_str(), "%d%c%c (%lf)", &item.tube, &item.side, &item.bend, &item.angle) == 4)
                items.push_back(item);
        }
        return items;
    }
    return {};
}

TEST_F(JoineryPrintTest, FullerTubesInLineShowBothSidesHalfATurnApart)
{
    // A long box (80 x 40 x 40) exported with a ring of vertices round its
    // middle: each of those has two edges in line along the box.
    quill::TriMesh box;
    std::vector<quill::TriMesh::VertexHandle> v;
    // Vertex 4x + c lies at 40x along the box; bit 0 of c puts it at y = 40 and bit 1 at z = 40.
    // Vertex 7 = 4 * 1 + 3 is therefore (40, 40, 40), on the middle ring.
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c) v.push_back(box.add_vertex(quill::TriMesh::Point(40.0 * x, c & 1 ? 40 : 0, c & 2 ? 40 : 0)));
    const int ends[4][3] = {{0, 2, 3}, {0, 3, 1}, {8, 9, 11}, {8, 11, 10}};
    for (const auto& f : ends) box.add_face(v[f[0]], v[f[1]], v[f[2]]);
    for (int x = 0; x < 2; ++x) {
        // The corners of one ring start at a and those of the next at b, so each of the two
        // sections gets four side squares of two triangles. With the 4 end triangles this makes 20
        // faces and closes the box.
        const int a = 4 * x, b = a + 4;
        const int sides[8][3] = {{a, a + 1, b + 1}, {a, b + 1, b},         {a + 1, a + 3, b + 3}, {a + 1, b + 3, b + 1},
                                 {a + 3, a + 2, b + 2}, {a + 3, b + 2, b + 3}, {a + 2, a, b},     {a + 2, b, b + 2}};
        for (const auto& f : sides) box.add_face(v[f[0]], v[f[1]], v[f[2]]);
    }
    const auto props = joinerytest::joinery_props();
    fuller_joinery_t fuller(box, props);
    testing::internal::CaptureStdout();
    fuller.compute();
    testing::internal::GetCapturedStdout();
    fuller.print(path("out/box"), "none");
    const std::string report = printtest::read_file(path("out/box-incidence.txt"));
    const auto& mesh = *fuller.edge_mesh;
    int straight = 0, both_sides = 0;
    for (int i = 0; i < mesh.n_vertices(); ++i) {
        const std::vector<StackItem> items = stack_items(report, i);
        // The items are matched to neighbours by position below, so the counts have to agree
        // before either list is indexed.
        ASSERT_EQ(mesh.neighbors[i].size(), items.size()) << i << "\n" << report;
        for (size_t a = 0; a < items.size(); ++a)
            for (size_t b = a + 1; b < items.size(); ++b) {
                const Vec3 da = (mesh.positions[mesh.neighbors[i][a]] - mesh.positions[i]).unit_vector();
                const Vec3 db = (mesh.positions[mesh.neighbors[i][b]] - mesh.positions[i]).unit_vector();
                // Unit vectors in opposite directions have a dot product of -1; all pairs that are
                // not in line within rounding are passed over.
                if (da.dot(db) > -1 + 1e-12) continue;
                ++straight;
                EXPECT_NEAR(180.0, std::fabs(items[a].angle - items[b].angle), 1e-9) << i;
                for (const size_t k : {a, b}) {
                    const auto& tube = fuller.tubes[items[k].tube];
                    // The letter names the tube's end at this vertex: L where the tube starts
                    // (vertex0), R where it ends.
                    EXPECT_EQ(tube.vertex0 == i ? 'L' : 'R', items[k].side);
                }
                // Counts pairs in which one tube starts and the other ends here. Which end lies
                // where depends on the tube's own direction, so the test asks for at least one
                // such pair and not for all four.
                both_sides += items[a].side != items[b].side;
            }
        // Angles are measured from the first flat of the stack.
        if (!items.empty()) EXPECT_EQ(0.0, items[0].angle);
    }
    // One pair for each of the 4 ring vertices. The corners at the box's ends have no edges in
    // line, and the diagonals don't continue straight across the ring.
    EXPECT_EQ(4, straight);
    EXPECT_GT(both_sides, 0);
}

TEST_F(JoineryPrintTest, FullerReportsBeforeComputeHoldHeadersAndEmptyLines)
{
    const auto props = joinerytest::joinery_props();
    quill::TriMesh tetra;
    joinerytest::add_tetrahedron(tetra, 5);
    fuller_joinery_t fuller(tetra, props);
    // The parameters don't depend on compute() and are printed in full; the vertex lines appear
    // without items and the edges list has only its heading.
    fuller.print(path("out/early"), "none");
    const std::string incidence = printtest::read_file(path("out/early-incidence.txt"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(1, printtest::count_lines(incidence, "vertex " + std::to_string(i) + " :"));
    const std::string edges = printtest::read_file(path("out/early-edges.txt"));
    EXPECT_NE(std::string::npos, edges.find("Parameters:\nouter diameter = 2.00\ninner diameter = 1.80\n"
                                             "flat shrinkage = 0.00\n"
                                             "distance from end of flat section to center of hole = 1.41\n\nEdges:\n"))
        << edges;
    EXPECT_EQ(std::string::npos, edges.find("edge 0"));
}

TEST_F(JoineryPrintTest, OctopusTabsShowTheirTubeAndBend)
{
    quill::TriMesh octa;
    joinerytest::add_octahedron(octa, 10);
    const auto props = joinerytest::joinery_props();
    props->set_prop<double>("spider_width", 3.0);
    octopus_joinery_t octopus(octa, props);
    testing::internal::CaptureStdout();
    octopus.compute();
    testing::internal::GetCapturedStdout();
    // Tube 5 leaves its first vertex in the tangent plane, and another tube
    // there 12.4 degrees below it.
    auto& tube = octopus.cylinders[5];
    const int i = tube.vertex0;
    // Overwrites the normal and the axes after compute() and before the print, so the reported
    // bends come from these known directions and not from the octahedron.
    octopus.edge_mesh->normals[i] = Vec3(0, 0, 1);
    tube.axis = Vec3(1, 0, 0);
    int other = -1, steep = -1;
    for (const int j : octopus.edge_mesh->neighbors[i]) {
        auto& c = *octopus.cylinder_map.at(std::make_pair(i, j));
        // Takes the first neighbour whose tube isn't tube 5; once one is found, the remaining
        // neighbours are left as they are.
        if (&c == &tube || other >= 0) continue;
        other = j;
        // The map leads to elements of the cylinders vector itself, so the distance from the
        // vector's start is the tube's number.
        steep = static_cast<int>(&c - octopus.cylinders.data());
        const double a = 12.4 * M_PI / 180;
        const Vec3 down(0, std::cos(a), -std::sin(a));
        // An axis points from vertex0 to the other end. If the tube ends at i it has to be
        // reversed, or it would seem to rise from i by 12.4 degrees instead of dropping.
        c.axis = c.vertex0 == i ? down : -down;
    }
    ASSERT_GE(steep, 0);
    testing::internal::CaptureStdout();
    octopus.print(path("out/tabs"), "none");
    const std::vector<octopus_spider_part_t> spiders = make_octopus_spiders(octopus);
    EXPECT_EQ(std::string::npos, testing::internal::GetCapturedStdout().find("is not in the font set"));
    ASSERT_EQ(6u, spiders.size());
    const auto& labels = spiders[i].tab_labels;
    // Octal 247 is 0xA7, the character whose presence in the font is checked below. A tab shows
    // whole degrees with a letter for the direction, so -12.4 becomes D12 and a bend of zero has
    // no letter. The incidence report keeps the sign and one decimal.
    EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), "5 0\247"));
    EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), std::to_string(steep) + " D12\247"));
    ASSERT_TRUE(quillfab::f_letters.count(0xA7));
    const std::string incidence = printtest::read_file(path("out/tabs-incidence.txt"));
    EXPECT_GE(printtest::count_lines(incidence, "  edge  5, bend    0.0"), 1) << incidence;
    char steep_line[64];
    // The number is padded to two places, as in the report, so the pattern fits tubes below 10 and
    // from 10 on.
    std::snprintf(steep_line, sizeof steep_line, "  edge %2d, bend  -12.4", steep);
    EXPECT_GE(printtest::count_lines(incidence, steep_line), 1) << incidence;
    // Every tab of the spider has one label height.
    for (const auto& s : spiders) EXPECT_GT(s.vertex_label_height, 0.0);
}

TEST_F(JoineryPrintTest, OctopusStockAsThickAsTheTubeWallIsRefusedBeforeAnyFile)
{
    // The first depth equals the inner diameter and the second exceeds it; equality is enough for
    // a refusal.
    for (const char* depth : {"1.8", "2.5"}) {
        SCOPED_TRACE(depth);
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        EXPECT_EQ(1, quillfab::run_style_driver({"octopus", path("octahedron.obj"), path("out"),
                                                 std::string("stock_depth=") + depth},
                                                errors));
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string("fabstyle: octopus joinery: stock depth ") + depth + " >= inner diameter 1.8; no file of the run is kept\n",
                  errors.str());
        // The width is absent from the console, so the refusal came before the style got as far as
        // reporting it.
        EXPECT_EQ(std::string::npos, console.find("spider width = "));
        EXPECT_TRUE(printtest::folder_entries(path("out")).empty());
    }
}

TEST_F(JoineryPrintTest, DriverRunsTheTubeStylesOnAnIcosahedron)
{
    quill::TriMesh ico;
    joinerytest::add_icosahedron(ico, 10);
    quillfab::write_mesh(path("icosahedron.obj"), ico);
    ASSERT_EQ(0, run({"fuller", path("icosahedron.obj"), path("out")}));
    EXPECT_EQ((std::vector<std::string>{"icosahedron-edges.txt", "icosahedron-incidence.txt"}),
              printtest::folder_entries(path("out")));
    // Has to be read before the octopus run, which writes its own edges report under the same name
    // in this folder.
    const std::string edges = printtest::read_file(path("out/icosahedron-edges.txt"));
    int tubes = 0;
    std::istringstream lines(edges);
    // Each line that begins with "edge " adds one; an icosahedron has 30 edges.
    for (std::string line; std::getline(lines, line);) tubes += line.compare(0, 5, "edge ") == 0;
    EXPECT_EQ(30, tubes);
    ASSERT_EQ(0, run({"octopus", path("icosahedron.obj"), path("out"), "spider_width=3"}));
    const std::vector<std::string> files = printtest::folder_entries(path("out"));
    ASSERT_GE(files.size(), 3u);
    // The names are sorted, so after the edges and incidence reports the first spider sheet is at
    // index 2.
    EXPECT_EQ("icosahedron-spiders-0.eps", files[2]);
    if (printtest::program_output({"sh", "-c", "command -v gs"}).empty()) GTEST_SKIP() << "gs is not installed";
    int pages = 0;
    for (const std::string& f : files) {
        if (f.find("-spiders-") == std::string::npos) continue;
        ++pages;
        double x0, y0, x1, y1;
        ASSERT_NO_FATAL_FAILURE(expect_drawn_within_bounding_box(path("out/" + f), x0, y0, x1, y1));
        // Each sheet must show more than an inch of drawing, so an empty page can't pass by lying
        // inside its box.
        EXPECT_GT(x1 - x0, 72.0) << f;
    }
    EXPECT_GT(pages, 0);
}

TEST_F(JoineryPrintTest, OctopusSheetsLeaveOutVerticesWithoutASpider)
{
    // A tetrahedron whose corner keeps one edge after skip_edges: that corner
    // has no spider, the three others get theirs.
    quill::TriMesh tetra;
    joinerytest::add_tetrahedron(tetra, 5);
    std::vector<int> skip;
    for (const auto e : tetra.edges()) {
        const auto h = tetra.halfedge_handle(e, 0);
        const int a = tetra.from_vertex_handle(h).idx(), b = tetra.to_vertex_handle(h).idx();
        // Of the edges at vertex 0, only the one to vertex 3 has indices that add up to 3. The
        // edges to 1 and 2 are skipped, which leaves vertex 0 with one edge, 1 and 2 with two each
        // and 3 with three.
        if ((a == 0 || b == 0) && a + b != 3) skip.push_back(e.idx());
    }
    ASSERT_EQ(2u, skip.size());
    const auto props = joinerytest::joinery_props();
    // Set before the style is built, so that its edge mesh is made without these edges.
    props->set_prop<std::vector<int>>("skip_edges", skip);
    props->set_prop<double>("spider_width", 2.5);
    octopus_joinery_t octopus(tetra, props);
    testing::internal::CaptureStdout();
    octopus.compute();
    octopus.print(path("out/thin"), "eps");
    const std::vector<octopus_spider_part_t> spiders = make_octopus_spiders(octopus);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(3u, spiders.size());
    // The list is shorter than the vertex list, so a spider's position in it is not its vertex
    // number; the vertex field gives that. Each spider has one tab for every edge that is left at
    // its vertex.
    for (const auto& s : spiders) EXPECT_EQ(octopus.edge_mesh->neighbors[s.vertex].size(), s.tab_labels.size());
    EXPECT_TRUE(printtest::file_exists(path("out/thin-spiders-0.eps")));
}

}  // namespace
