// The style driver: a mesh file and key=value settings in, the crystal's
// pages out, and every way the arguments or the file can be wrong refused
// with nothing written.

#include <gtest/gtest.h>

#include <sstream>

#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/io/mesh_io.h"
#include "fab/styles/style_driver.h"

namespace {

using Vec3 = quill::Vector<double, 3>;

class StyleDriverTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        quill::TriMesh cube;
        geomtest::add_cube(cube, Vec3(-1.5, -1.5, -1.5), 3);  // a coarse 12-triangle box
        quillfab::write_mesh(path("cube.stl"), cube);
        quill::TriMesh node;
        geomtest::add_cube(node, Vec3(0, 0, 0), 1);
        for (auto v : node.vertices()) {
            auto p = node.point(v);
            p[2] *= 2;
            node.set_point(v, p);
        }
        quillfab::write_mesh(path("node.obj"), node);
        quill::TriMesh open;
        open.add_face(open.add_vertex(quill::TriMesh::Point(4, -1, -1)),
                      open.add_vertex(quill::TriMesh::Point(-1, 4, -1)),
                      open.add_vertex(quill::TriMesh::Point(-1, -1, 4)));
        quillfab::write_mesh(path("open.stl"), open);
        printtest::write_file(path("broken.stl"), "solid x\nfacet normal 0 0 1\nouter loop\nvertex 1 2\n");
    }

    struct Result
    {
        int status;
        std::string output, errors;
    };
    Result run(std::vector<std::string> args)
    {
        for (std::string& a : args) {
            if (a.find(".stl") != std::string::npos || a.find(".obj") != std::string::npos || a == "out" ||
                a.rfind("node_mesh=", 0) == 0) {
                const size_t eq = a.find('=');
                a = eq == std::string::npos ? path(a) : a.substr(0, eq + 1) + path(a.substr(eq + 1));
            }
        }
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        const int status = quillfab::run_style_driver(args, errors);
        return {status, testing::internal::GetCapturedStdout(), errors.str()};
    }
};

TEST_F(StyleDriverTest, RunsTheCrystalStyleOrRefusesWithNothingWritten)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> files;
        std::string output;  // a line the run must print (standard output)
        std::string error;   // a text standard error must hold
    };
    const std::vector<std::string> three = {"cube-0.eps", "cube-1.eps", "cube-2.eps"};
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
        {"an unknown style", {"strand", "cube.stl", "out"}, 2, {}, "", "'strand' is not a style"},
        {"too few arguments", {"crystal", "cube.stl"}, 2, {}, "", "usage: fabstyle"},
        {"an output folder that does not exist", {"crystal", "cube.stl", "cube.stl"}, 2, {}, "", "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.output << r.errors;
        EXPECT_NE(std::string::npos, r.output.find(c.output)) << r.output;
        EXPECT_NE(std::string::npos, r.errors.find(c.error)) << r.errors;
        const std::vector<std::string> files = printtest::folder_entries(path("out"));
        if (c.status != 0 || !c.files.empty() || std::string(c.label) == "format none") {
            EXPECT_EQ(c.files, files);
        } else {
            EXPECT_FALSE(files.empty());
        }
        for (const std::string& f : files)
            ::unlink(path("out/" + f).c_str());
    }
}

TEST_F(StyleDriverTest, TheProgramEchoesTheStylesLines)
{
    const std::string output = printtest::program_output({FABSTYLE_PROGRAM, "crystal", path("cube.stl"), path("out")});
    EXPECT_EQ("crystal: 27 nodes in 3 layers\n", output);
    EXPECT_EQ((std::vector<std::string>{"cube-0.eps", "cube-1.eps", "cube-2.eps"}),
              printtest::folder_entries(path("out")));
    EXPECT_NE(std::string::npos, printtest::program_output({FABSTYLE_PROGRAM, "--help"}).find("crystal"));
}

}  // namespace
