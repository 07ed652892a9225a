// The plates style through the fabstyle program: an OBJ of a voxel-slab open
// box in, the plate finding's report lines and the plate list out; a solid
// without slabs finds none, and a refused setting writes nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PlateTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/io/mesh_io.h"
#include "quill/TriMesh.h"

namespace {

class PlateDriverTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        quill::TriMesh box;
        platetest::add_voxel_slabs(box,
                                   {{{0, 0, 0}, {8, 6, 1}}, {{0, 0, 1}, {1, 6, 4}}, {{7, 0, 1}, {8, 6, 4}},
                                    {{1, 0, 1}, {7, 1, 4}}, {{1, 5, 1}, {7, 6, 4}}},
                                   0.5);
        quillfab::write_mesh(path("open_box.obj"), box);
        quill::TriMesh cube;
        platetest::add_cad_box(cube, platetest::Vec3(0, 0, 0), platetest::Vec3(3, 3, 3));
        quillfab::write_mesh(path("cube.obj"), cube);
        quill::TriMesh tet;
        quill::TriMesh::VertexHandle v[4] = {tet.add_vertex(quill::TriMesh::Point(1, 1, 1)),
                                             tet.add_vertex(quill::TriMesh::Point(1, -1, -1)),
                                             tet.add_vertex(quill::TriMesh::Point(-1, 1, -1)),
                                             tet.add_vertex(quill::TriMesh::Point(-1, -1, 1))};
        tet.add_face(v[0], v[1], v[2]);
        tet.add_face(v[0], v[3], v[1]);
        tet.add_face(v[0], v[2], v[3]);
        tet.add_face(v[1], v[3], v[2]);
        quillfab::write_mesh(path("tet.obj"), tet);
    }
};

TEST_F(PlateDriverTest, OpenBoxPrintsTheReportAndThePlates)
{
    const std::string out = printtest::program_output({FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out")});
    for (const char* line : {"found 10 initial plates\n", "  planes with all orthogonal angles = ",
                             "  planes with an opposing plane = ", "  best bad angle dot = 1\n",
                             "reduced down to 5 plates\n", "filtered down to 5 plates\n",
                             "plate 0: height 0.5, area 6\n", "plate 4: height 0.5, area 6\n", "plates: 5 plates\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    EXPECT_EQ(printtest::folder_entries(path("out")), std::vector<std::string>{"open_box-plates.txt"});
    std::ifstream list(path("out/open_box-plates.txt"));
    std::stringstream text;
    text << list.rdbuf();
    EXPECT_EQ(text.str().find("plate: 0\n  plane: "), 0u) << text.str();
    EXPECT_NE(text.str().find("plate: 4\n"), std::string::npos);

    const std::string thick =
        printtest::program_output({FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out"), "plate_height=0.75"});
    EXPECT_NE(thick.find("plate 0: height 0.75"), std::string::npos) << thick;
    EXPECT_NE(thick.find("plates: 5 plates\n"), std::string::npos) << thick;
}

TEST_F(PlateDriverTest, BlockIsOneThickPlateAndTetrahedronHasNone)
{
    // A cube is a slab as thick as it is wide.
    const std::string cube = printtest::program_output({FABSTYLE_PROGRAM, "plates", path("cube.obj"), path("out")});
    EXPECT_NE(cube.find("plate 0: height 3, area 9\nplates: 1 plates\n"), std::string::npos) << cube;
    const std::string tet = printtest::program_output({FABSTYLE_PROGRAM, "plates", path("tet.obj"), path("out")});
    EXPECT_NE(tet.find("found 0 initial plates\n"), std::string::npos) << tet;
    EXPECT_NE(tet.find("  best bad angle dot = 0.333333\n"), std::string::npos) << tet;
    EXPECT_NE(tet.find("plates: 0 plates\n"), std::string::npos) << tet;
}

TEST_F(PlateDriverTest, RefusedSettingWritesNothing)
{
    const std::string out =
        printtest::program_output({FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out"), "thickness=1"});
    EXPECT_EQ(out.find("found"), std::string::npos) << out;
    EXPECT_TRUE(printtest::folder_entries(path("out")).empty());
}

}  // namespace
