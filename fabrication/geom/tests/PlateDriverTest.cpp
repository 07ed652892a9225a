// The plates style through the fabstyle program: an OBJ of a voxel-slab open
// box in, the plate finding's report lines and the plate list out, and with
// a joinery the finger sheets or the jointed solids; a solid without slabs
// finds none, a refused setting writes nothing, and a run onto a nearly full
// disk fails saying which file did not fit and why. The plate joinery entry
// points directly: their settings, each style on plate sets built in code
// and on the plates found in the voxel-slab box, and the failures of each.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PlateJoineryTestUtil.h"
#include "PlateTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/io/mesh_io.h"
#include "fab/common/props.h"
#include "fab/plate/plate_finding.h"
#include "fab/plate/plate_joinery_driver.h"
#include "fab/plate/polymesh.h"
#include "quill/TriMesh.h"

namespace {

// Gives the tests that run the fabstyle program a temporary folder holding three input meshes, an
// open box, a cube and a tetrahedron, and an empty "out" folder beside them. The tests then check
// the program's printed text, its exit status and the names of the files left in "out".
class PlateDriverTest : public printtest::TempFolderTest
{
protected:
    // The base class runs first, since path() is used from the next line on and names places
    // inside the temporary folder.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        quill::TriMesh box;
        // Five slabs given as corner pairs in voxel counts: a floor and four walls standing on it.
        // They touch without overlapping, because the walls start at z = 1, where the floor ends,
        // and the long walls run from x = 1 to 7 between the end walls. The factor 0.5 turns the 8
        // x 6 x 1 floor into a 4 x 3 plate 0.5 thick.
        platetest::add_voxel_slabs(box,
                                   {{{0, 0, 0}, {8, 6, 1}}, {{0, 0, 1}, {1, 6, 4}}, {{7, 0, 1}, {8, 6, 4}},
                                    {{1, 0, 1}, {7, 1, 4}}, {{1, 5, 1}, {7, 6, 4}}},
                                   0.5);
        quillfab::write_mesh(path("open_box.obj"), box);
        quill::TriMesh cube;
        platetest::add_cad_box(cube, platetest::Vec3(0, 0, 0), platetest::Vec3(3, 3, 3));
        quillfab::write_mesh(path("cube.obj"), cube);
        quill::TriMesh tet;
        // Four alternate corners of a cube make a regular tetrahedron, which has no two parallel
        // faces and so nothing that could be the two sides of a slab.
        quill::TriMesh::VertexHandle v[4] = {tet.add_vertex(quill::TriMesh::Point(1, 1, 1)),
                                             tet.add_vertex(quill::TriMesh::Point(1, -1, -1)),
                                             tet.add_vertex(quill::TriMesh::Point(-1, 1, -1)),
                                             tet.add_vertex(quill::TriMesh::Point(-1, -1, 1))};
        // The four faces are wound the same way seen from outside, so each edge is used once in
        // either direction. The half-edge mesh needs this: a face wound the other way would claim
        // a directed edge already taken and would not be added.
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
    // Each text is searched for on its own, so their order is not checked. The two plane counts
    // are matched only up to the equals sign, which leaves their values open. Area 6 is the outer
    // face of an end wall down to the underside of the floor: 6 x 4 voxels, or 3 x 2 at half size.
    for (const char* line : {"found 10 initial plates\n", "  planes with all orthogonal angles = ",
                             "  planes with an opposing plane = ", "  best bad angle dot = 1\n",
                             "reduced down to 5 plates\n", "filtered down to 5 plates\n",
                             "plate 0: height 0.5, area 6\n", "plate 4: height 0.5, area 6\n", "plates: 5 plates\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    // Without a joinery the plate list is the one file written.
    EXPECT_EQ(printtest::folder_entries(path("out")), std::vector<std::string>{"open_box-plates.txt"});
    std::ifstream list(path("out/open_box-plates.txt"));
    std::stringstream text;
    text << list.rdbuf();
    // Position 0 means that the list begins with plate 0, with no header before it.
    EXPECT_EQ(text.str().find("plate: 0\n  plane: "), 0u) << text.str();
    EXPECT_NE(text.str().find("plate: 4\n"), std::string::npos);

    // A given plate_height takes the place of the measured 0.5 in the report, and the number of
    // plates found stays at five.
    const std::string thick =
        printtest::program_output({FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out"), "plate_height=0.75"});
    EXPECT_NE(thick.find("plate 0: height 0.75"), std::string::npos) << thick;
    EXPECT_NE(thick.find("plates: 5 plates\n"), std::string::npos) << thick;
}

TEST_F(PlateDriverTest, BlockIsOneThickPlateAndTetrahedronHasNone)
{
    // A cube is a slab as thick as it is wide.
    const std::string cube = printtest::program_output({FABSTYLE_PROGRAM, "plates", path("cube.obj"), path("out")});
    // Both lines are matched as one string, so the total must follow plate 0 directly and no
    // second plate can be reported between them.
    EXPECT_NE(cube.find("plate 0: height 3, area 9\nplates: 1 plates\n"), std::string::npos) << cube;
    const std::string tet = printtest::program_output({FABSTYLE_PROGRAM, "plates", path("tet.obj"), path("out")});
    EXPECT_NE(tet.find("found 0 initial plates\n"), std::string::npos) << tet;
    // The face normals of a regular tetrahedron meet at a dot product of -1/3, so the closest it
    // comes to a right or a flat angle is reported as 0.333333. The box above, whose faces are all
    // square to each other or parallel, reports 1.
    EXPECT_NE(tet.find("  best bad angle dot = 0.333333\n"), std::string::npos) << tet;
    EXPECT_NE(tet.find("plates: 0 plates\n"), std::string::npos) << tet;
}

TEST_F(PlateDriverTest, RefusedSettingWritesNothing)
{
    // The refusal has to come before the plate finding starts: the output must not even hold the
    // word "found", and the folder must stay empty.
    const std::string out =
        printtest::program_output({FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out"), "thickness=1"});
    EXPECT_EQ(out.find("found"), std::string::npos) << out;
    EXPECT_TRUE(printtest::folder_entries(path("out")).empty());
}

TEST_F(PlateDriverTest, FingerSheetsHoldTheirPartsInTheFormatAskedFor)
{
    // The open box's bottom is 4 x 3: a 24 x 12 sheet holds every part, a
    // 3 x 3 one not the bottom, which is refused rather than drawn sticking
    // out of its sheet.
    struct Case
    {
        // Added after the arguments common to the cases, which already choose the finger joinery
        // and a kerf of 0.01.
        std::vector<std::string> settings;
        int status;
        std::string output;
        // The whole expected content of the output folder. It is empty for the refused sheet, so
        // the plate list must not be left behind there either.
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{}, 0, "plates: 1 sheets\n", {"open_box-plates.txt", "open_box-sheets-0.eps"}},
        {{"format=pdf"}, 0, "plates: 1 sheets\n", {"open_box-plates.txt", "open_box-sheets-0.pdf"}},
        {{"stock_width=3", "stock_height=3"}, 1, " does not fit on a sheet of 3 x 3 (stock_width, stock_height)", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out"),
                                         "joinery=finger", "kerf=0.01"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        SCOPED_TRACE(args.back());
        // The program runs twice for each case, first for its exit status and then for its text.
        // The folder is emptied between the runs, so the files checked below come from the second
        // one.
        EXPECT_EQ(c.status, printtest::program_exit_code(args));
        for (const std::string& f : printtest::folder_entries(path("out"))) ::unlink(path("out/" + f).c_str());
        const std::string out = printtest::program_output(args);
        EXPECT_NE(out.find(c.output), std::string::npos) << out;
        EXPECT_EQ(c.files, printtest::folder_entries(path("out")));
        for (const std::string& f : c.files) {
            // Only the EPS sheet is opened for its page size; for the plate list and the PDF the
            // file name is enough.
            if (f.find(".eps") == std::string::npos) continue;
            // The page is the sheet: 24 x 12 inches at 72 points an inch.
            EXPECT_NE(printtest::read_file(path("out/" + f)).find("%%BoundingBox: 0 0 1728 864\n"),
                      std::string::npos);
        }
        // Without this the next case would still find this case's sheets and its list of files
        // would not match.
        for (const std::string& f : printtest::folder_entries(path("out"))) ::unlink(path("out/" + f).c_str());
    }
}

TEST_F(PlateDriverTest, OpenBoxIsJoinedByEachStyle)
{
    const std::string finger = printtest::program_output(
        {FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out"), "joinery=finger", "kerf=0.01"});
    // The finger joinery must leave a box that can be taken apart completely, one plate per step.
    // For the other two styles below, the number of plates freed is left open.
    EXPECT_NE(finger.find("freed 5 out of 5 plates in 5 steps\n"), std::string::npos) << finger;
    EXPECT_NE(finger.find("plates: 1 sheets\n"), std::string::npos) << finger;
    EXPECT_EQ(printtest::folder_entries(path("out")),
              (std::vector<std::string>{"open_box-plates.txt", "open_box-sheets-0.eps"}));
    for (const char* style : {"dovetail", "dowel"}) {
        SCOPED_TRACE(style);
        // The dowel style needs auto_dowel here: the default diameter of 0.5 asks for plates at
        // least 3 x 0.5 = 1.5 thick, and these are 0.5. The dovetail run is given the same
        // setting. The folder is not emptied between the styles, so the solids are looked up by
        // file name instead of by listing the folder.
        const std::string out =
            printtest::program_output({FABSTYLE_PROGRAM, "plates", path("open_box.obj"), path("out"),
                                       std::string("joinery=") + style, "auto_dowel=true"});
        EXPECT_NE(out.find(" out of 5 plates in "), std::string::npos) << out;
        EXPECT_NE(out.find("plates: 5 jointed solids\n"), std::string::npos) << out;
        quill::TriMesh solids;
        ASSERT_TRUE(quillfab::read_mesh(solids, path("out/open_box-" + std::string(style) + ".obj"), OpenMesh::IO::Options()));
        // A plain cuboid has 12 triangles, so five uncut plates would come to 60. More than that
        // shows that joints were cut into the solids, which are read back from the file as one
        // mesh.
        EXPECT_GT(solids.n_faces(), 5u * 12u);
    }
}

// The jointed solids onto a 64 kB disk with 2 kB free (the plate list does
// not fit) and one page free (the list fits, the solids do not): the run
// fails naming the file that did not fit and the system's reason, and leaves
// the output folder as it was. The disk is mounted in a child process, in a
// mount namespace of its own; without the right to make one (neither root
// nor user namespaces) the test is skipped.
TEST_F(PlateDriverTest, JointedSolidsThatDoNotFitOnTheDiskFailTheRun)
{
    // The mount point is shared by the four combinations of style and free space. Each child
    // mounts its own disk over it, and that mount is gone when the child ends.
    const std::string disk = path("disk");
    ASSERT_EQ(0, ::mkdir(disk.c_str(), 0755));
    for (const char* style : {"dovetail", "dowel"})
        for (const int free_kilobytes : {2, 6}) {
            SCOPED_TRACE(std::string(style) + ", " + std::to_string(free_kilobytes) + " kB free");
            const printtest::ChildRun child = printtest::run_in_child([&] {
                // An empty answer means that the disk is mounted; otherwise it holds the reason,
                // which goes to the parent as an "@cannot" line together with status 77.
                const std::string why = printtest::mount_nearly_full_disk(disk, 64, free_kilobytes);
                if (!why.empty()) {
                    std::printf("@cannot %s\n", why.c_str());
                    return 77;
                }
                // The program has to be started, and the folder listed, inside the child, because
                // the mounted disk cannot be seen from the parent. What the child prints comes
                // back as child.text, with "@entry" marking file names apart from the program's
                // error text.
                const printtest::ProgramRun run =
                    printtest::run_program({FABSTYLE_PROGRAM, "plates", path("open_box.obj"), disk + "/out",
                                            std::string("joinery=") + style, "auto_dowel=true"});
                std::printf("%s", run.errors.c_str());
                for (const std::string& name : printtest::folder_entries(disk + "/out"))
                    std::printf("@entry %s\n", name.c_str());
                return run.status;
            });
            // Status and prefix are both required, so a program run that happened to end with 77
            // is not taken for a missing right to mount.
            if (child.status == 77 && child.text.rfind("@cannot ", 0) == 0) {
                // Root is expected to be able to mount, so there a failed mount fails the test
                // instead of skipping it. Either way the test function returns at once and the
                // remaining combinations are not run.
                if (::geteuid() == 0) FAIL() << "as root: " << child.text;
                GTEST_SKIP() << "a disk of its own needs root or user namespaces: " << child.text;
            }
            EXPECT_EQ(1, child.status) << child.text;
            // With 2 kB free not even the list fits; with 6 kB the list takes the free page and
            // the solids are the file that fails.
            const std::string file = free_kilobytes < 4 ? "open_box-plates.txt" : "open_box-" + std::string(style) + ".obj";
            EXPECT_NE(child.text.find("'" + file + "'"), std::string::npos) << child.text;
            EXPECT_NE(child.text.find(std::strerror(ENOSPC)), std::string::npos) << child.text;
            EXPECT_NE(child.text.find("no file of the run is kept"), std::string::npos) << child.text;
            // The first entry listed must be notes.txt, and the next check wants the first entry
            // to be the last one too, so no file of the run may stand beside it.
            EXPECT_EQ(child.text.find("@entry "), child.text.find("@entry notes.txt\n")) << child.text;
            EXPECT_EQ(child.text.find("@entry "), child.text.rfind("@entry ")) << child.text;
        }
}

namespace pj = quillfab::plate_joinery;

// Calls make_plate_joinery directly, without the program around it. The fixture keeps the settings
// and the three results, so a test changes settings, calls run() and then looks at the meshes,
// steps and layouts.
class PlateJoineryDriverTest : public ::testing::Test
{
protected:
    PlateJoineryDriverTest() : props(boost::make_shared<quillfab::prop_manager>())
    {
        // This installs only the joinery's own settings. The style, the kerf and the sheet
        // settings are not among them, so they are added here for the driver to read.
        quillfab::install_plate_joinery_properties(*props);
        props->add_prop<std::string>("joinery", "finger", true);
        props->add_prop<double>("kerf", 0.0, true);
        props->add_prop<double>("stock_width", 24.0, true);
        props->add_prop<double>("stock_height", 12.0, true);
        props->add_prop<double>("part_offset", 0.1, true);
    }

    /// Runs the driver with stale outputs from an earlier run in place.
    bool run(const std::vector<quillfab::plate_ptr>& plates, std::string* printed = nullptr)
    {
        // The stale sizes are chosen apart from the results expected: three meshes and four pages
        // match no count that a test below asks for, so a driver that kept or appended to old
        // results would be noticed.
        meshes.assign(3, boost::make_shared<quillfab::polymesh_t>());
        steps.assign(2, pj::disassembly_step_t({7}, platetest::Vec3(0, 0, 1)));
        layouts.assign(4, quillfab::layout_page_t(1));
        // The capture is ended before returning, whether or not the caller wants the text.
        // Googletest allows one capture of stdout at a time, so a caller must not have its own
        // open when it calls run().
        testing::internal::CaptureStdout();
        const bool ok = quillfab::make_plate_joinery(plates, props, meshes, steps, layouts);
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return ok;
    }

    boost::shared_ptr<quillfab::prop_manager> props;
    // One solid per plate, in the order of the plates, for dovetails and dowels; empty for fingers
    // and after a failure.
    std::vector<boost::shared_ptr<quillfab::polymesh_t>> meshes;
    pj::disassembly_order_t steps;
    // The sheets of the finger style, each page a list of parts; empty for the other styles and
    // after a failure.
    quillfab::layout_t layouts;
};

TEST_F(PlateJoineryDriverTest, SettingsHaveTheirDefaultsAndBounds)
{
    // A new manager is used because the fixture's own also holds the added settings, which would
    // upset the count of ten.
    quillfab::prop_manager fresh;
    quillfab::install_plate_joinery_properties(fresh);
    EXPECT_EQ(fresh.props.size(), 10u);
    EXPECT_EQ(fresh.get_value_of<double>("fit_overlap"), 0);
    EXPECT_EQ(fresh.get_value_of<double>("free_face_offset"), 0);
    EXPECT_EQ(fresh.get_value_of<int>("finger_count"), 3);
    EXPECT_EQ(fresh.get_value_of<double>("finger_width"), 0);
    EXPECT_EQ(fresh.get_value_of<int>("finger_seed"), 0);
    EXPECT_EQ(fresh.get_value_of<double>("dowel_diameter"), 0.5);
    EXPECT_EQ(fresh.get_value_of<double>("dowel_length"), 0.5);
    EXPECT_EQ(fresh.get_value_of<double>("dowel_density"), 0.0025);
    EXPECT_EQ(fresh.get_value_of<int>("dowel_resolution"), 10);
    EXPECT_FALSE(fresh.get_value_of<bool>("auto_dowel"));
    EXPECT_EQ(fresh.props.at("dowel_density")->unit_power, "^-1");
    // Lower bounds clamp what is set later.
    fresh.set_prop<int>("finger_count", -4);
    fresh.set_prop<double>("finger_width", -1.0);
    // The lower bounds differ: finger_count and finger_width stop at 0, while fit_overlap may be
    // negative down to -1e10, so -1e12 is raised to that. A free_face_offset of -0.25 is within
    // its bounds and is kept as set.
    fresh.set_prop<double>("fit_overlap", -1e12);
    fresh.set_prop<double>("free_face_offset", -0.25);
    EXPECT_EQ(fresh.get_value_of<int>("finger_count"), 0);
    EXPECT_EQ(fresh.get_value_of<double>("finger_width"), 0);
    EXPECT_EQ(fresh.get_value_of<double>("fit_overlap"), -1e10);
    EXPECT_EQ(fresh.get_value_of<double>("free_face_offset"), -0.25);
}

TEST_F(PlateJoineryDriverTest, FingersOnTheFoundPlatesOfAVoxelSlabBox)
{
    quill::TriMesh box;
    platetest::add_voxel_slabs(box,
                               {{{0, 0, 0}, {8, 6, 1}}, {{0, 0, 1}, {1, 6, 4}}, {{7, 0, 1}, {8, 6, 4}},
                                {{1, 0, 1}, {7, 1, 4}}, {{1, 5, 1}, {7, 6, 4}}},
                               0.5);
    const quillfab::polymesh_t pmesh(box, 1e-4, false);
    // Keeps the report of the plate finding out of the test's output. It must be closed before
    // run() opens a capture of its own.
    testing::internal::CaptureStdout();
    const auto prepared = quillfab::prepare_pmesh(pmesh, 0, 0.01, 0.01, 1e-4);
    const auto plates = quillfab::extract_plates(*prepared, 0, false, 0, 0.5);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(plates.size(), 5u);
    // The areas are taken before the run because the driver changes these same plates in place;
    // afterwards there would be nothing to compare with.
    std::vector<double> areas;
    for (const auto& p : plates) areas.push_back(quillfab::poly_area(p->polygons));
    std::string out;
    EXPECT_TRUE(run(plates, &out));
    EXPECT_NE(out.find("freed 5 out of 5 plates in 5 steps\n"), std::string::npos) << out;
    EXPECT_TRUE(meshes.empty());
    EXPECT_EQ(steps.size(), 5u);
    ASSERT_EQ(layouts.size(), 1u);
    // The five parts share a single page, which the 24 x 12 sheet of the fixture has room for.
    EXPECT_EQ(layouts[0].size(), 5u);
    // The fingers are cut into the caller's plates.
    for (size_t i = 0; i < plates.size(); ++i) EXPECT_LT(quillfab::poly_area(plates[i]->polygons), areas[i]) << i;
}

TEST_F(PlateJoineryDriverTest, DovetailsAndDowelsGiveSolidsAndAnOrder)
{
    for (const char* style : {"dovetail", "dowel"}) {
        SCOPED_TRACE(style);
        props->set_prop<std::string>("joinery", style);
        props->set_prop<bool>("auto_dowel", true);
        // An L pair: the open box goes through fabstyle above.
        const auto plates = platetest::l_pair();
        std::string out;
        EXPECT_TRUE(run(plates, &out)) << out;
        EXPECT_NE(out.find("freed 2 out of 2 plates in 2 steps\n"), std::string::npos) << out;
        ASSERT_EQ(meshes.size(), 2u);
        // The solids must come back in the order of the plates given, so that a caller can pair
        // them by index.
        for (size_t i = 0; i < meshes.size(); ++i) EXPECT_EQ(meshes[i]->id, plates[i]->id);
        EXPECT_FALSE(steps.empty());
        EXPECT_TRUE(layouts.empty());
    }
}

TEST_F(PlateJoineryDriverTest, AutoDowelSizesFollowThePlateHeights)
{
    props->set_prop<std::string>("joinery", "dowel");
    props->set_prop<bool>("auto_dowel", true);
    // The plates are thin along x and y, 0.5 and 0.75, and these are the two ends of the height
    // range printed. The diameter of 0.125 needs a plate of only 3 x 0.125 = 0.375, so even the
    // thinner one can take dowels, which it could not at the default 0.5.
    const std::vector<quillfab::plate_ptr> plates = {
        platetest::slab_plate(0, platetest::Vec3(0, 0, 0), platetest::Vec3(0.5, 5, 5), 0),
        platetest::slab_plate(1, platetest::Vec3(0, 0, 0), platetest::Vec3(5, 0.75, 5), 1)};
    std::string out;
    EXPECT_TRUE(run(plates, &out));
    EXPECT_NE(out.find("auto-dowel:\n  height range = 0.5 0.75\n  dowel diameter = 0.125\n  dowel length = "
                       "1.125\n  dowel density = 2\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(meshes.size(), 2u);
}

TEST_F(PlateJoineryDriverTest, FailedStylesSayWhyAndLeaveNoResults)
{
    struct case_t
    {
        const char* style;
        std::vector<quillfab::plate_ptr> plates;
        // The complete failure line expected, or an empty text where only the refusal itself is
        // checked. That is the case for "Finger": style names are matched with their case, so it
        // is not the finger style.
        const char* line;
    };
    // The dowel case: 0.5 slabs are too thin for the default 0.5 dowels.
    for (const case_t& c :
         {case_t{"dovetail", platetest::three_way_cross(),
                 "dovetail joinery failed: dovetail_joinery_t: multiple x joins incident on a corner\n"},
          case_t{"dowel", platetest::open_box(),
                 "dowel joinery failed: dowel_joinery_t: plate is too thin for dowels: female height 0.5 < 1.5 = "
                 "3*(dowel_diameter 0.5)\n"},
          case_t{"finger", platetest::three_way_cross(),
                 "finger joinery failed: finger_joinery_t: multiple x joins incident on a corner\n"},
          case_t{"Finger", platetest::l_pair(), ""}}) {
        SCOPED_TRACE(c.style);
        props->set_prop<std::string>("joinery", c.style);
        props->set_prop<double>("dowel_density", 1.0);
        std::string out;
        EXPECT_FALSE(run(c.plates, &out));
        if (*c.line) EXPECT_NE(out.find(c.line), std::string::npos) << out;
        // A failed style must not go on to report an order of disassembly.
        EXPECT_EQ(out.find("freed"), std::string::npos) << out;
        // The run started with stale results in place, so these checks show that a failure clears
        // them rather than leaving an earlier run's solids, steps or sheets to be taken for new
        // ones.
        EXPECT_TRUE(meshes.empty());
        EXPECT_TRUE(steps.empty());
        EXPECT_TRUE(layouts.empty());
    }
}

}  // namespace
