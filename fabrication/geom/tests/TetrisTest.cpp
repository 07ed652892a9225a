// The voxel puzzle's construction from a mesh, its progress lines, the stock
// test, the sheet layout and the EPS pages of cut contours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/tetris/tetris.h"
#include "fab/tetris/tetris_fill.h"
#include "quill/TriMesh.h"

namespace {

using namespace quillfab::tetris;
using quillfab::cell_set_t;
using quillfab::cell_t;
using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

// The settings the puzzle installs and the two its pages read, with a
// lattice spacing of stock_depth.
std::unique_ptr<quillfab::prop_manager> PuzzleProps()
{
    std::unique_ptr<quillfab::prop_manager> props(new quillfab::prop_manager);
    tetris_t::add_props(*props);
    props->add_prop<std::string>("format", "eps", true);
    props->add_prop<double>("unit_conversion", 1.0, true);
    // This replaces the default of 50 with the setting's lower bound. Tests that need another
    // count set it afterwards.
    props->set_prop<int>("count", 0);
    return props;
}

// A coarse 12-triangle box from 0.1 to 3.9 on every axis: with spacing 1 its
// nodes 1..3 lie inside (27 cells) and its faces meet the voxels of nodes 0
// and 4, so interior and surface make the whole 5 x 5 x 5 block of 125 cells.
quill::TriMesh Box()
{
    quill::TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0.1, 0.1, 0.1), 3.8);
    return mesh;
}

struct Built
{
    std::string out;
    std::unique_ptr<tetris_t> puzzle;
};

// Capturing starts right before the constructor and ends right after it, so the text holds just
// the construction's own lines. If the constructor threw, the capture would stay open and the next
// one would abort in GoogleTest; tests that expect an exception therefore construct the puzzle
// directly.
Built Build(const quill::TriMesh& mesh, const quillfab::prop_manager& props)
{
    Built b;
    testing::internal::CaptureStdout();
    b.puzzle.reset(new tetris_t(mesh, props));
    b.out = testing::internal::GetCapturedStdout();
    return b;
}

TEST(Tetris, TheThirteenSettings)
{
    quillfab::prop_manager props;
    tetris_t::add_props(props);
    struct Row
    {
        const char* name;
        int code;
        bool mark;
        const char* unit;
    };
    const Row rows[] = {{"order", 2, false, ""},         {"count", 2, false, ""},
                        {"surface", 2, false, ""},       {"interior", 2, false, ""},
                        {"min_voxel_count", 2, false, ""}, {"offset", 2, false, "in"},
                        {"plane_normal", 2, true, ""},   {"plane_up", 2, true, ""},
                        {"symmetric", 2, false, ""},     {"stock_width", 3, false, "in"},
                        {"stock_height", 3, false, "in"}, {"stock_depth", 3, false, "in"},
                        {"kerf", 3, false, "in"}};
    // Together with the lookup by name below, the exact size means that an added setting fails
    // this test until it gets a row here.
    EXPECT_EQ(props.props.size(), 13u);
    for (const Row& r : rows) {
        ASSERT_TRUE(props.has_prop(r.name)) << r.name;
        const auto& p = *props.props.at(r.name);
        EXPECT_EQ(p.level, r.code) << r.name;
        EXPECT_EQ(p.marked, r.mark) << r.name;
        EXPECT_EQ(p.unit, r.unit) << r.name;
        EXPECT_FALSE(p.help.empty()) << r.name;
    }
    EXPECT_EQ(props.get_value_of<std::string>("order"), "bottom_up");
    EXPECT_EQ(props.get_value_of<int>("count"), 50);
    EXPECT_EQ(props.get_value_of<double>("stock_width"), 48.0);
    EXPECT_EQ(props.get_value_of<double>("kerf"), 0.002);
    // Values below the bound are raised to it, not rejected: -4 is stored as 0. A stock_depth of 0
    // can therefore be set, and the constructor has to refuse it, as ZeroSpacingOrPitchIsRefused
    // checks.
    props.set_prop<int>("count", -4);
    EXPECT_EQ(props.get_value_of<int>("count"), 0) << "lower bound 0";
    props.set_prop<double>("stock_depth", -1.0);
    EXPECT_EQ(props.get_value_of<double>("stock_depth"), 0.0);
}

TEST(Tetris, ConstructionPrintsItsStepsAndLaysOutSheets)
{
    // The reference below points into this object, so the owner has to live as long as the
    // reference is used.
    const auto props_owner = PuzzleProps();
    const quillfab::prop_manager& props = *props_owner;
    const Built b = Build(Box(), props);
    const tetris_t& t = *b.puzzle;
    std::ostringstream expected;
    // The whole output is compared, so an extra, missing or reordered line fails. The numbers of
    // pieces and pages come from the puzzle itself because they depend on the fill, but unfilled
    // can be fixed at 0: the set includes the single cell, which fits any gap.
    expected << "\nregion size = 125\noriginal parts = 9\ntransformed parts = 73\npart count = " << t.instances.size()
             << "\nunfilled = 0\npages = " << t.pages.size() << "\n";
    EXPECT_EQ(b.out, expected.str());
    EXPECT_EQ(t.parts.size(), 73u);
    EXPECT_EQ(t.flat_parts.size(), 28u);
    // The pitch on the sheet is 1 + 0.002 = 1.002. 48 / 1.002 is about 47.9 and 24 / 1.002 about
    // 23.95, and both are rounded down to whole cells.
    EXPECT_EQ(t.columns, 47);
    EXPECT_EQ(t.rows, 23);
    ASSERT_FALSE(t.pages.empty());

    // The instances cover the block once each.
    cell_set_t covered;
    // A second cover of a cell makes insert report false. Without overlaps, a total of 125 cells
    // equals the printed region size.
    for (const instance_t& i : t.instances)
        for (const cell_t& c : translated(t.parts[i.part]->cells, i.position).cells)
            EXPECT_TRUE(covered.insert(c).second);
    EXPECT_EQ(covered.size(), 125u);

    // Every page's footprints are disjoint and inside the 47 x 23 grid, and
    // the pages hold as many pieces of each kind as the puzzle has.
    part_list flat = make_flat_parts(t.parts);
    // Pages index flat_parts, not parts. The flat pieces are derived again from t.parts in the
    // same order, so one index selects both a flat piece and its footprint.
    const part_list footprints = anchor_parts(flat);
    // Counted up over the puzzle's instances and down over the pages, so all zeros at the end
    // means that the numbers agree kind by kind. Orientations are not compared, since a piece
    // standing upright in the block lies down on the sheet.
    std::vector<int> kinds(9, 0);
    for (const instance_t& i : t.instances) ++kinds[t.parts[i.part]->kind];
    for (const std::vector<instance_t>& page : t.pages) {
        cell_set_t used;
        for (const instance_t& i : page) {
            EXPECT_EQ(t.flat_parts[i.part]->kind, footprints[i.part]->kind);
            --kinds[t.flat_parts[i.part]->kind];
            for (const cell_t& c : translated(footprints[i.part]->cells, i.position).cells) {
                EXPECT_TRUE(used.insert(c).second) << "footprints overlap at " << c;
                EXPECT_TRUE(c[0] >= 0 && c[0] < 47 && c[1] >= 0 && c[1] < 23 && c[2] == 0) << c;
            }
        }
    }
    EXPECT_EQ(kinds, std::vector<int>(9, 0));
}

TEST(Tetris, PieceSetsAndEmptyRegions)
{
    struct Case
    {
        const char* name;
        int min_voxel_count;
        bool surface, interior;
        const char* counts;  // the printed piece counts
        int region;
    };
    // Interior alone is the 3 x 3 x 3 block of nodes 1 to 3, hence 27. The piece counts do not
    // depend on the region, so they are printed in full even when it has no cells.
    const Case cases[] = {
        {"tetrominoes", 4, true, true, "original parts = 5\ntransformed parts = 54\n", 125},
        {"no piece", 5, true, true, "original parts = 0\ntransformed parts = 0\n", 125},
        {"interior only", 1, false, true, "original parts = 9\ntransformed parts = 73\n", 27},
        {"no cells", 1, false, false, "original parts = 9\ntransformed parts = 73\n", 0},
    };
    for (const Case& c : cases) {
        const auto props_owner = PuzzleProps();
    quillfab::prop_manager& props = *props_owner;
        props.set_prop<int>("min_voxel_count", c.min_voxel_count);
        props.set_prop<bool>("surface", c.surface);
        props.set_prop<bool>("interior", c.interior);
        const Built b = Build(Box(), props);
        // Searching backwards from position 0 can match at the start alone, so this checks that
        // the output begins with the region line.
        EXPECT_EQ(b.out.rfind("\nregion size = " + std::to_string(c.region) + "\n", 0), 0u) << c.name << b.out;
        EXPECT_NE(b.out.find(c.counts), std::string::npos) << c.name << b.out;
        int covered = 0;
        for (const instance_t& i : b.puzzle->instances) covered += b.puzzle->parts[i.part]->size();
        // Tetrominoes must leave something over, as 125 = 31 * 4 + 1, so the expected number is
        // computed from the pieces placed instead of being fixed at 0.
        EXPECT_NE(b.out.find("unfilled = " + std::to_string(c.region - covered) + "\n"), std::string::npos)
            << c.name;
        // Having nothing to lay out is a normal result: the pages line is still printed, with 0. A
        // refused stock size prints no such line, as the next test shows.
        if (c.min_voxel_count >= 5 || c.region == 0) {
            EXPECT_TRUE(b.puzzle->instances.empty()) << c.name;
            EXPECT_TRUE(b.puzzle->pages.empty()) << c.name;
            EXPECT_NE(b.out.find("pages = 0\n"), std::string::npos) << c.name << b.out;
        }
    }
}

TEST(Tetris, PiecesLargerThanTheStockAreRefused)
{
    const auto props_owner = PuzzleProps();
    quillfab::prop_manager& props = *props_owner;
    // 3 / 1.002 rounds down to 2 rows, giving a usable height of 2 * 1.002 = 2.004; the 47 columns
    // give 47.094. Four cells in a line need 4 * 1.002 = 4.008, which is more than that height.
    props.set_prop<double>("stock_height", 3.0);
    const Built b = Build(Box(), props);
    EXPECT_EQ(b.puzzle->rows, 2);
    EXPECT_TRUE(b.puzzle->pages.empty());
    EXPECT_NE(b.out.find("\nerror: part size [4.008,4.008] doesn't fit within stock size [47.094,2.004]\n"),
              std::string::npos)
        << b.out;
    // The refusal is reported on standard output and the constructor still returns, so callers
    // recognise it by the error line and the empty pages, not by an exception.
    EXPECT_EQ(b.out.find("pages = "), std::string::npos);
}

TEST(Tetris, ZeroSpacingOrPitchIsRefused)
{
    // The settings carry over from step to step: stock_depth stays 0 to the end, and count stays 5
    // once set. Reordering the steps changes which condition each throw tests.
    const auto props_owner = PuzzleProps();
    quillfab::prop_manager& props = *props_owner;
    props.set_prop<double>("stock_depth", 0.0);
    EXPECT_THROW(tetris_t(Box(), props), std::invalid_argument);
    props.set_prop<int>("count", 5);
    props.set_prop<double>("kerf", 0.0);
    EXPECT_THROW(tetris_t(Box(), props), std::invalid_argument);
    // Restoring the kerf leaves the empty mesh as the new condition in the last step.
    props.set_prop<double>("kerf", 0.002);
    // The capture keeps text printed before the throw out of the test log. EXPECT_THROW catches
    // the exception, so the matching release below is reached.
    testing::internal::CaptureStdout();
    EXPECT_THROW(tetris_t(quill::TriMesh(), props), std::invalid_argument) << "an empty mesh has no extent";
    testing::internal::GetCapturedStdout();
}

TEST(Tetris, LatticeFrameAndFillOrder)
{
    struct Case
    {
        Vec3 normal, up;
        Vec3 x, y, z;  // the lattice axes in mesh coordinates
    };
    // z is the normal scaled to length 1, y is the up vector without its part along the normal,
    // also scaled to 1, and x is y cross z. In the third case (0, 3, 4) loses its 4 along z and
    // becomes (0, 1, 0). In the last case nothing of up remains, so the perpendicular takes its
    // place, and (-1, 0, 0) cross (0, 0, 1) gives x = (0, 1, 0).
    const Case cases[] = {
        {Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
        // An up vector off the plane is made perpendicular to the normal.
        {Vec3(0, 0, 2), Vec3(0, 3, 4), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        // Up along the normal: the perpendicular of (0, 0, 1) is (-1, 0, 0).
        {Vec3(0, 0, 1), Vec3(0, 0, 5), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        const auto owner = PuzzleProps();
        owner->set_prop<Vec3>("plane_normal", c.normal);
        owner->set_prop<Vec3>("plane_up", c.up);
        const Built b = Build(Box(), *owner);
        for (int a = 0; a < 3; ++a) {
            const Vec3 expected = a == 0 ? c.x : a == 1 ? c.y : c.z;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.puzzle->axes[a][k], expected[k], 1e-12) << c.normal << c.up;
        }
        EXPECT_NE(b.out.find("region size = 125\n"), std::string::npos) << "the box is symmetric" << b.out;
    }

    // Eight small cubes in a row along the mesh's x, one around each node
    // (k, 0, 0), turned so that the lattice z runs along the mesh's x:
    // bottom up then fills from the lattice's lowest layer first.
    quill::TriMesh bar;
    // A cube reaches 0.4 to either side of its node and so stays within that node's voxel, which
    // reaches 0.5. Neighbouring cubes are 0.2 apart, and the region is exactly eight cells.
    for (int k = 0; k < 8; ++k) geomtest::add_cube(bar, Vec3(k - 0.4, -0.4, -0.4), 0.8);
    const auto owner = PuzzleProps();
    owner->set_prop<Vec3>("plane_normal", Vec3(1, 0, 0));
    owner->set_prop<Vec3>("plane_up", Vec3(0, 0, 1));
    const Built b = Build(bar, *owner);
    EXPECT_NE(b.out.find("region size = 8\n"), std::string::npos) << b.out;
    // Eight cells in a column along the lattice z: two straight tetrominoes.
    ASSERT_EQ(b.puzzle->instances.size(), 2u) << b.out;
    // Kind 0 is the straight piece, and two of them use up all 2 * 4 = 8 cells.
    for (const instance_t& i : b.puzzle->instances) EXPECT_EQ(b.puzzle->parts[i.part]->kind, 0);
    // In assembly order the lower one comes first.
    const auto low_z = [&](const instance_t& i) {
        // The start value lies far above any layer of this lattice, so the first cell replaces it.
        // Cells are shifted by the instance's position before comparing, because the part's own
        // coordinates are relative.
        int z = 1 << 30;
        for (const cell_t& c : translated(b.puzzle->parts[i.part]->cells, i.position).cells) z = std::min(z, c[2]);
        return z;
    };
    // Lattice coordinates count from 0 at the lowest layer: the first piece fills layers 0 to 3
    // and the second 4 to 7. Swapped instances would cover the same cells but fail here.
    EXPECT_EQ(low_z(b.puzzle->instances[0]), 0);
    EXPECT_EQ(low_z(b.puzzle->instances[1]), 4);
}

// A dense closed sphere as users bring it: every cell of its region is
// covered once, and the sheets hold every piece.
TEST(Tetris, DenseSphereIsCoveredAndLaidOut)
{
    quill::TriMesh sphere;
    geomtest::add_sphere(sphere, 40, 80, 3.0);
    const auto owner = PuzzleProps();
    // A count above 0 makes the spacing follow from the mesh's extent: 6 / 8 = 0.75 for this
    // sphere, or a radius of 4 cells.
    owner->set_prop<int>("count", 8);
    owner->set_prop<std::string>("order", "outside_in");
    const Built b = Build(sphere, *owner);
    const tetris_t& t = *b.puzzle;
    cell_set_t covered;
    for (const instance_t& i : t.instances)
        for (const cell_t& c : translated(t.parts[i.part]->cells, i.position).cells)
            EXPECT_TRUE(covered.insert(c).second);
    // The region size is not known beforehand, so the cells covered are compared with the size the
    // puzzle printed.
    EXPECT_NE(b.out.find("region size = " + std::to_string(covered.size()) + "\n"), std::string::npos) << b.out;
    EXPECT_NE(b.out.find("unfilled = 0\n"), std::string::npos);
    size_t on_pages = 0;
    for (const std::vector<instance_t>& page : t.pages) on_pages += page.size();
    EXPECT_EQ(on_pages, t.instances.size());
    // A ball with a radius of 4 cells has a volume of about 268 cells; the voxels that its surface
    // cuts bring the region above 300.
    EXPECT_GT(covered.size(), 300u) << "a radius of 4 cells or so";
}

TEST(Tetris, TheSquareTetrominosContour)
{
    // After the cells come kind, rank and orientation. Contours are indexed by part, then ring,
    // then point, so contours[0][0] is this square's outline.
    part_list square = {boost::make_shared<part_t>(standard_parts(1)[2]->cells, 2, 0, 0)};
    const auto contours = flat_contours(square, 1.0, 0.002);
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(contours[0].size(), 1u);
    const std::vector<Vec2>& ring = contours[0][0];
    // Four corners and the repeated first point are the least a closed square can have; extra
    // points along the sides are allowed.
    ASSERT_GE(ring.size(), 5u);
    EXPECT_EQ(ring.front(), ring.back()) << "closed by its first point";
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const Vec2& p : ring) {
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
        // The cells are centred at 0 and 1, so the square's middle is 0.5, and half its side is (2
        // + 0.002) / 2 = 1.001. A point passes when it lies on one of the four side lines; the
        // limits below rule out points further along those lines.
        const bool on_side = std::fabs(std::fabs(p[0] - 0.5) - 1.001) < 1e-9 ||
                             std::fabs(std::fabs(p[1] - 0.5) - 1.001) < 1e-9;
        EXPECT_TRUE(on_side) << p;
    }
    for (int a = 0; a < 2; ++a) {
        EXPECT_NEAR(lo[a], -0.501, 1e-9);
        EXPECT_NEAR(hi[a], 1.501, 1e-9);
    }
    // Counter-clockwise: positive area.
    double area = 0;
    // The shoelace sum is twice the signed area. It needs the repeated first point, because the
    // last edge is the step from the final corner back to the start.
    for (size_t k = 0; k + 1 < ring.size(); ++k) area += ring[k][0] * ring[k + 1][1] - ring[k + 1][0] * ring[k][1];
    EXPECT_NEAR(area / 2, 2.002 * 2.002, 1e-9);

    // The upper cell at z = 1 has no place in a contour on the sheet, so the piece is refused, not
    // flattened.
    part_list raised = {boost::make_shared<part_t>(cell_set_t{{0, 0, 0}, {0, 0, 1}}, 7, 2, 0)};
    EXPECT_THROW(flat_contours(raised, 1.0, 0.002), std::runtime_error);
}

// The (x, y) of every "moveto"/"lineto" line after the red colour, path by path.
std::vector<std::vector<Vec2>> RedPaths(const std::string& eps)
{
    std::vector<std::vector<Vec2>> paths;
    std::istringstream in(eps);
    // The classic locale keeps the point as decimal separator whatever the global locale is.
    in.imbue(std::locale::classic());
    std::string line;
    // Once set, this stays true. The magenta frame comes before the first red line and is
    // therefore left out of the result.
    bool red = false;
    while (std::getline(in, line)) {
        if (line == "1.000000 0.000000 0.000000 setrgbcolor") red = true;
        if (!red) continue;
        if (line == "newpath") paths.emplace_back();
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        double x, y;
        std::string op;
        // Lines of another form drop out here. From the colour line, x = 1 and y = 0 are read, but
        // the third word is "0.000000" and not a drawing operator.
        if (words >> x >> y >> op && (op == "moveto" || op == "lineto")) {
            // A moveto has to be the first point of its path and a lineto must not be. Using
            // back() relies on a newpath line having come before.
            EXPECT_EQ(op == "moveto", paths.back().empty()) << line;
            paths.back().push_back(Vec2(x, y));
        }
    }
    return paths;
}

class TetrisPagesTest : public printtest::TempFolderTest
{
};

TEST_F(TetrisPagesTest, PagesDrawEachPieceAtItsSheetCell)
{
    const auto props_owner = PuzzleProps();
    quillfab::prop_manager& props = *props_owner;
    props.set_prop<double>("stock_width", 12.0);
    props.set_prop<double>("stock_height", 9.0);
    const Built b = Build(Box(), props);
    const tetris_t& t = *b.puzzle;
    // The offsets and page count used below hold just for 11 x 8 cells, so the test stops here if
    // the grid differs.
    ASSERT_EQ(t.columns, 11);
    ASSERT_EQ(t.rows, 8);
    ASSERT_GE(t.pages.size(), 2u) << "125 cells do not fit on one sheet of 88";
    t.write(path("box"), props);
    std::vector<std::string> expected_files;
    for (size_t i = 0; i < t.pages.size(); ++i) expected_files.push_back("box-parts-" + std::to_string(i) + ".eps");
    EXPECT_EQ(printtest::folder_entries(m_root), expected_files);

    // Sheet cell (0, 0) is centred at ((12 - 10 * 1.002) / 2, (9 - 7 * 1.002) / 2) = (0.99, 0.993).
    const auto contours = flat_contours(t.flat_parts, 1.0, 0.002);
    for (size_t i = 0; i < t.pages.size(); ++i) {
        const std::string eps = printtest::read_file(path(expected_files[i]));
        // The frame lies a quarter inch outside the 12 x 9 sheet on all sides, which gives -0.25,
        // 12.25 and 9.25.
        EXPECT_NE(eps.find("1.000000 0.000000 1.000000 setrgbcolor\nnewpath\n-0.250000 -0.250000 moveto\n"
                           "12.250000 -0.250000 lineto\n12.250000 9.250000 lineto\n-0.250000 9.250000 lineto\n"),
                  std::string::npos)
            << "the magenta sheet frame";
        const std::vector<std::vector<Vec2>> paths = RedPaths(eps);
        // Red paths are matched by position in the file: instances in page order, and within one
        // instance its rings in contour order.
        size_t next = 0;
        for (const instance_t& inst : t.pages[i]) {
            // Sheet cell (3, 2), for example, is centred at 0.99 + 3.006 = 3.996 across and 0.993
            // + 2.004 = 2.997 up. Contours are relative to the piece's anchor cell, so adding this
            // shift places them.
            const Vec2 shift(0.99 + 1.002 * inst.position[0], 0.993 + 1.002 * inst.position[1]);
            for (const std::vector<Vec2>& ring : contours[inst.part]) {
                ASSERT_LT(next, paths.size());
                ASSERT_EQ(paths[next].size(), ring.size());
                for (size_t k = 0; k < ring.size(); ++k) {
                    EXPECT_NEAR(paths[next][k][0], ring[k][0] + shift[0], 1e-6);
                    EXPECT_NEAR(paths[next][k][1], ring[k][1] + shift[1], 1e-6);
                }
                ++next;
            }
        }
        // Catches red paths that belong to no instance on the page.
        EXPECT_EQ(next, paths.size());
    }
}

TEST_F(TetrisPagesTest, TheSheetOriginOfAFullSizeSheet)
{
    // A 48 x 24 sheet at pitch 1.002 has 47 x 23 cells, cell (0, 0) centred
    // at (0.954, 0.978): a square tetromino at cell (2, 1) starts its contour
    // at (-0.501, -0.501) + (0.954 + 2.004, 0.978 + 1.002).
    const auto props_owner = PuzzleProps();
    quillfab::prop_manager& props = *props_owner;
    const Built b = Build(Box(), props);
    // The centres of the first and last columns are 46 * 1.002 = 46.092 apart, and (48 - 46.092) /
    // 2 = 0.954. Upwards, (24 - 22 * 1.002) / 2 = 0.978.
    ASSERT_EQ(b.puzzle->columns, 47);
    // Working on a copy lets the test put in its own pieces and pages; write draws what these two
    // fields hold and does not lay the sheet out again.
    tetris_t t = *b.puzzle;
    t.flat_parts = {boost::make_shared<part_t>(standard_parts(1)[2]->cells, 2, 0, 0)};
    // The piece further from the origin comes first on purpose of the check below: paths[0] must
    // be the one at (2, 1), so drawing follows the page's order and not the cell positions.
    t.pages = {{instance_t{0, cell_t(2, 1, 0)}, instance_t{0, cell_t(0, 0, 0)}}};
    t.write(path("square"), props);
    const std::vector<std::vector<Vec2>> paths = RedPaths(printtest::read_file(path("square-parts-0.eps")));
    ASSERT_EQ(paths.size(), 2u);
    const std::vector<Vec2> ring = flat_contours(t.flat_parts, 1.0, 0.002)[0][0];
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_NEAR(paths[0][k][0], ring[k][0] + 0.954 + 2.004, 1e-6);
        EXPECT_NEAR(paths[0][k][1], ring[k][1] + 0.978 + 1.002, 1e-6);
        EXPECT_NEAR(paths[1][k][0], ring[k][0] + 0.954, 1e-6);
        EXPECT_NEAR(paths[1][k][1], ring[k][1] + 0.978, 1e-6);
    }
    double lo_x = 1e9, lo_y = 1e9;
    for (const Vec2& p : paths[1]) {
        lo_x = std::min(lo_x, p[0]);
        lo_y = std::min(lo_y, p[1]);
    }
    // The outline starts 0.453 from the left edge and 0.477 from the bottom, inside the sheet.
    EXPECT_NEAR(lo_x, 0.954 - 0.501, 1e-6);
    EXPECT_NEAR(lo_y, 0.978 - 0.501, 1e-6);
}

TEST_F(TetrisPagesTest, NoPagesForFormatNoneOrAFailedStockTest)
{
    const auto props_owner = PuzzleProps();
    quillfab::prop_manager& props = *props_owner;
    const Built b = Build(Box(), props);
    // The format is changed after construction and still takes effect, because write reads it from
    // the settings it is given.
    props.set_prop<std::string>("format", "none");
    EXPECT_NO_THROW(b.puzzle->write(path("box"), props));
    EXPECT_TRUE(printtest::folder_entries(m_root).empty());

    const auto small_owner = PuzzleProps();
    quillfab::prop_manager& small = *small_owner;
    small.set_prop<double>("stock_height", 3.0);
    const Built refused = Build(Box(), small);
    // The format is eps here, so it is the empty page list of the refused puzzle that leaves the
    // folder empty.
    EXPECT_NO_THROW(refused.puzzle->write(path("box"), small));
    EXPECT_TRUE(printtest::folder_entries(m_root).empty());

    // Fresh settings are needed because props now says none, which would end the call without an
    // attempt to open a file. The folder is not created on demand, so the call throws.
    const auto eps_owner = PuzzleProps();
    EXPECT_THROW(b.puzzle->write(path("no-such-folder/box"), *eps_owner), std::runtime_error);
}

}  // namespace
