// The style driver: a mesh file and key=value settings in, the crystal's
// pages out, and every way the arguments or the file can be wrong refused
// with nothing written.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/io/mesh_io.h"
#include "fab/styles/style_driver.h"

namespace {

using Vec3 = quill::Vector<double, 3>;

// Gives each test its own mesh files and an output folder named out, and runs the driver inside
// the test process. Names in the tests are bare file names; path() places them in the test's
// folder.
class StyleDriverTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base's set-up comes first, ahead of the first use of path().
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        quill::TriMesh cube;
        // The box runs from -1.5 to 1.5 on each axis, so a unit lattice about the origin has nodes
        // at -1, 0 and 1: 3 x 3 x 3 = 27 nodes in 3 layers, the counts the tests expect.
        geomtest::add_cube(cube, Vec3(-1.5, -1.5, -1.5), 3);  // a coarse 12-triangle box
        quillfab::write_mesh(path("cube.stl"), cube);
        quillfab::write_mesh(path("cube.obj"), cube);
        quill::TriMesh big;
        geomtest::add_cube(big, Vec3(-15, -15, -15), 30);
        quillfab::write_mesh(path("big.obj"), big);
        quill::TriMesh small;
        // It reaches from 0.2 to 0.7 on each axis, so no whole number falls inside.
        geomtest::add_cube(small, Vec3(0.2, 0.2, 0.2), 0.5);  // between the nodes of the unit lattice
        quillfab::write_mesh(path("small.obj"), small);
        quill::TriMesh node;
        geomtest::add_cube(node, Vec3(0, 0, 0), 1);
        // Only the points move, to make a 1 x 1 x 2 cell; the connectivity is untouched.
        for (auto v : node.vertices()) {
            auto p = node.point(v);
            p[2] *= 2;
            node.set_point(v, p);
        }
        quillfab::write_mesh(path("node.obj"), node);
        quill::TriMesh open;
        // One lone triangle in the plane x + y + z = 2. The line x = y = 0 meets it once, at z =
        // 2, where a closed surface would be crossed an even number of times.
        open.add_face(open.add_vertex(quill::TriMesh::Point(4, -1, -1)),
                      open.add_vertex(quill::TriMesh::Point(-1, 4, -1)),
                      open.add_vertex(quill::TriMesh::Point(-1, -1, 4)));
        quillfab::write_mesh(path("open.stl"), open);
        // The text stops inside the first vertex, after two of its three coordinates.
        printtest::write_file(path("broken.stl"), "solid x\nfacet normal 0 0 1\nouter loop\nvertex 1 2\n");
    }

    // What one run left behind: the return value, the captured standard output, and the text sent
    // to the error stream handed to the driver.
    struct Result
    {
        int status;
        std::string output, errors;
    };
    // Takes the arguments by value, so that rewriting them leaves the case tables as they are.
    Result run(std::vector<std::string> args)
    {
        for (std::string& a : args) {
            if (a.find(".stl") != std::string::npos || a.find(".obj") != std::string::npos || a == "out" ||
                a.rfind("node_mesh=", 0) == 0) {
                // A plain name is replaced whole; in a setting only the part after the equals sign
                // is, so node_mesh=node.obj keeps its key and gains a full path. Arguments such as
                // size=2 pass through unchanged.
                const size_t eq = a.find('=');
                a = eq == std::string::npos ? path(a) : a.substr(0, eq + 1) + path(a.substr(eq + 1));
            }
        }
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        const int status = quillfab::run_style_driver(args, errors);
        // A braced list is evaluated from left to right. Reading the captured text also ends the
        // capture, which must happen before the next run, as googletest allows one at a time.
        return {status, testing::internal::GetCapturedStdout(), errors.str()};
    }
};

TEST_F(StyleDriverTest, RunsTheCrystalStyleOrRefusesWithNothingWritten)
{
    // One row is one run. In both tables status 2 goes with arguments that are refused, and status
    // 1 with a file that cannot be used or a style that fails.
    struct Case
    {
        const char* label;
        std::vector<std::string> args;
        int status;
        // For a successful run an empty list means that some file must appear, whatever its name,
        // except in the format none row, where it means no file at all.
        std::vector<std::string> files;
        std::string output;  // a line the run must print (standard output)
        std::string error;   // a text standard error must hold
    };
    // The mesh file's base name and a layer number from 0, one page for each of the three layers.
    const std::vector<std::string> three = {"cube-0.eps", "cube-1.eps", "cube-2.eps"};
    // The last row passes an existing mesh file as the output folder, so the path is there but is
    // not a folder.
    const Case cases[] = {
        {"a coarse box, cubic", {"crystal", "cube.stl", "out"}, 0, three, "crystal: 27 nodes in 3 layers\n", ""},
        {"settings applied in order",
         {"crystal", "cube.stl", "out", "lattice_type=BCC", "size=2", "size=0.5", "auto_size=false"},
         0,
         {},
         "crystal: ",
         ""},
        {"format none", {"crystal", "cube.stl", "out", "format=none"}, 0, {}, "crystal: 27 nodes in 3 layers\n", ""},
        {"a node mesh file stretches the lattice",
         {"crystal", "cube.stl", "out", "node_mesh=node.obj"},
         0,
         {},
         "crystal: ",
         ""},
        {"a choice in the wrong case",
         {"crystal", "cube.stl", "out", "lattice_type=bcc"},
         2,
         {},
         "",
         "the value 'bcc' is not one of the choices of 'lattice_type'"},
        {"an unknown setting",
         {"crystal", "cube.stl", "out", "colour=red"},
         2,
         {},
         "",
         "'colour' is not a setting of this style"},
        {"a number that is not one", {"crystal", "cube.stl", "out", "spacing=wide"}, 2, {}, "", "fabstyle: "},
        {"no equals sign", {"crystal", "cube.stl", "out", "symmetric"}, 2, {}, "", "is not of the form key=value"},
        {"an open surface",
         {"crystal", "open.stl", "out"},
         1,
         {},
         "crystal computation error: uneven number of intersections through object, mesh is open or non-manifold.\n",
         "the crystal style failed"},
        {"a broken file", {"crystal", "broken.stl", "out"}, 1, {}, "", "fabstyle: "},
        {"a missing file", {"crystal", "missing.stl", "out"}, 1, {}, "", "fabstyle: "},
        {"a missing node mesh file", {"crystal", "cube.stl", "out", "node_mesh=gone.obj"}, 1, {}, "", "fabstyle: "},
        {"an unknown style", {"weave", "cube.stl", "out"}, 2, {}, "", "'weave' is not a style"},
        {"too few arguments", {"crystal", "cube.stl"}, 2, {}, "", "usage: fabstyle"},
        {"an output folder that does not exist", {"crystal", "cube.stl", "cube.stl"}, 2, {}, "", "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.output << r.errors;
        // An empty expected text is found at position 0 of any string, so rows that leave it empty
        // check nothing here.
        EXPECT_NE(std::string::npos, r.output.find(c.output)) << r.output;
        EXPECT_NE(std::string::npos, r.errors.find(c.error)) << r.errors;
        const std::vector<std::string> files = printtest::folder_entries(path("out"));
        // A failed run must match its empty list exactly, which is the check that nothing was
        // written.
        if (c.status != 0 || !c.files.empty() || std::string(c.label) == "format none") {
            EXPECT_EQ(c.files, files);
        } else {
            EXPECT_FALSE(files.empty());
        }
        // The next row needs an empty folder; pages left here would make a refused run look as if
        // it had written them.
        for (const std::string& f : files)
            ::unlink(path("out/" + f).c_str());
    }
}

// The lines of the named file that begin with the prefix.
std::vector<std::string> lines_of(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Takes text already read, not a file name. A last line without a newline still counts, and
    // the prefix matches only at the start of a line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

TEST_F(StyleDriverTest, RunsTheStrandAndTheEdgeStylesWithAnInternalLattice)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> files;
        std::string output, error;
    };
    const Case cases[] = {
        {"a cubic strand through a coarse box",
         {"strand", "cube.obj", "out"},
         0,
         {"cube-strand.txt"},
         "base crystal has 27 nodes.\n",
         ""},
        {"a sheared tetrahedral strand, lattice turned",
         {"strand", "cube.obj", "out", "strand_type=tetrahedral_BCC", "spacing=0.5", "x_axis=0,0,1", "y_axis=1,0,0"},
         0,
         {"cube-strand.txt"},
         "strand: ",
         ""},
        {"a strand type in the wrong case",
         {"strand", "cube.obj", "out", "strand_type=Cubic"},
         2,
         {},
         "",
         "the value 'Cubic' is not one of the choices of 'strand_type'"},
        {"no spacing", {"strand", "cube.obj", "out", "spacing=0"}, 1, {}, "", "spacing must be positive"},
        {"no node inside", {"strand", "small.obj", "out"}, 1, {}, "strand: no lattice node lies inside the mesh\n",
         "the strand style failed"},
        {"ball with an internal lattice",
         {"ball", "big.obj", "out", "format=none", "internal_count=8", "internal_lattice=cubic"},
         0,
         {"big-edges.txt"},
         "internal lattice: ",
         ""},
        {"balloon with an internal lattice",
         {"balloon", "big.obj", "out", "internal_count=8"},
         0,
         {"big-incidence.txt", "big-path.txt"},
         "balloon joinery: ",
         ""},
        {"internal points with skipped edges",
         {"ball", "big.obj", "out", "internal_count=8", "skip_edges=1"},
         2,
         {},
         "",
         "skip_edges cannot be combined with internal points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.output << r.errors;
        EXPECT_NE(std::string::npos, r.output.find(c.output)) << r.output;
        EXPECT_NE(std::string::npos, r.errors.find(c.error)) << r.errors;
        // Every row names its files in full here, so the comparison is exact for successes as
        // well.
        EXPECT_EQ(c.files, printtest::folder_entries(path("out")));
        if (c.args[0] == "strand" && r.status == 0) {
            // A line per piece, consecutive points one link apart in mesh
            // units (0.5 cells cubic, sqrt(1/3) cells sheared).
            const bool sheared = c.args.size() > 3;
            // Of the strand rows that succeed, only the sheared one has settings after the folder.
            // Its spacing of 0.5 gives a link of about 0.289.
            const double link = sheared ? 0.5 * std::sqrt(1.0 / 3) : 0.5;
            std::istringstream in(printtest::read_file(path("out/cube-strand.txt")));
            // Each record is four integers and three coordinates. Reading stops at the first one
            // that does not parse, and the count printed by the style then exposes a short list.
            std::vector<Vec3> points;
            int i, j, k, s;
            double x, y, z;
            while (in >> i >> j >> k >> s >> x >> y >> z) points.push_back(Vec3(x, y, z));
            ASSERT_GT(points.size(), 6u);
            EXPECT_NE(std::string::npos, r.output.find("strand has " + std::to_string(points.size()) + " elements "));
            // The index wraps round, so the last piece must also lie one link from the first: the
            // strand is a closed loop.
            for (size_t n = 0; n < points.size(); ++n)
                EXPECT_NEAR(link, (points[(n + 1) % points.size()] - points[n]).length(), 1e-6) << n;
            // Nodes inside the box, pieces at most half a cell beyond them
            // (the cubic kind's corners stay within the node's cell).
            const double reach = 1.5 + (sheared ? 0.25 : 0) + 1e-9;
            // In the cubic case the outermost nodes are at 1 and half a cell of 1 takes the pieces
            // to 1.5, the box's own face.
            for (const Vec3& p : points)
                for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(p[a]), reach) << p;
        }
        // The label is a plain character pointer; comparing it with a std::string compares the
        // text instead of the addresses.
        if (c.label == std::string("ball with an internal lattice")) {
            // 18 struts on the box's edges and diagonals, more to the nodes.
            const auto struts = lines_of(printtest::read_file(path("out/big-edges.txt")), "edge ");
            // Twelve triangles with three sides each, every side shared by two, make 12 x 3 / 2 =
            // 18 edges.
            EXPECT_GT(struts.size(), 18u);
        }
        for (const std::string& f : printtest::folder_entries(path("out"))) ::unlink(path("out/" + f).c_str());
    }
}

TEST_F(StyleDriverTest, TheProgramEchoesTheStylesLines)
{
    // This starts the built program itself, so the full paths are given here and run() plays no
    // part.
    const std::string output = printtest::program_output({FABSTYLE_PROGRAM, "crystal", path("cube.stl"), path("out")});
    // The whole output is compared, so an extra line would fail the test.
    EXPECT_EQ("crystal: 27 nodes in 3 layers\n", output);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"cube-0.eps", "cube-1.eps", "cube-2.eps"}),
              printtest::folder_entries(path("out")));
    EXPECT_NE(std::string::npos, printtest::program_output({FABSTYLE_PROGRAM, "--help"}).find("crystal"));
}

}  // namespace
