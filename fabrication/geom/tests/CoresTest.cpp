// The cores style on coarse CAD cubes, nested shells and an open mesh: the
// settings table, the inside segments of lattice lines (crossings through
// edges and corners count once), the lattice walk, the hung, free and
// pinboard pieces with their text, the strip parts, the export's file names
// and sheets, and the refusals of degenerate input.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "GeomTestUtil.h"
#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/rod_cores/core_export.h"
#include "fab/rod_cores/cores.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/soup.h"
#include "fab/io/mesh_io.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/cutting/part.h"
#include "fab/styles/style_driver.h"
#include "quill/TriMesh.h"

namespace {

using quillfab::Core_t;
using quillfab::segment_t;
using vec3 = quill::Vector<double, 3>;
using Tree = quillfab::abb_tree_t<3, 2>;

// Gathers the mesh's triangles and builds a fresh tree over them; the caller shares ownership. A
// mesh without faces is allowed and gives the empty tree that ComputeOnEdgeCases passes on
// purpose.
boost::shared_ptr<const Tree> TreeOf(const quill::TriMesh& mesh)
{
    return boost::shared_ptr<const Tree>(new Tree(quillfab::triangles(mesh)));
}

// The origin is the cube's lowest corner, not its centre: Cube(vec3(0, 0, 0), 2) spans 0 to 2 on
// each axis. The expected z values in the tests below are read off from that.
quill::TriMesh Cube(const vec3& origin, double size)
{
    quill::TriMesh mesh;
    geomtest::add_cube(mesh, origin, size);
    return mesh;
}

segment_t<3> Seg(const vec3& a, const vec3& b) { return segment_t<3>{a, b}; }

// Makes a new registry on each call, so a value changed for one case cannot leak into the next. It
// holds just the style's own settings; output_type, the stock sizes and the page sizes are not
// among them, so tests bring those in with add_prop and use set_prop for what is already
// installed.
boost::shared_ptr<quillfab::prop_manager> Props()
{
    auto props = boost::make_shared<quillfab::prop_manager>();
    quillfab::install_one_d_properties(*props);
    return props;
}

// Reduces each inside segment to the z of its two ends, in stored order and direction. The
// comparison with a table row is therefore exact: a swapped pair, a reversed segment or a split
// span fails, while x and y are not looked at.
std::vector<std::pair<double, double>> Spans(const Core_t& core)
{
    std::vector<std::pair<double, double>> z;
    for (const auto& s : core.inside_segments) z.push_back({s.p0[2], s.p1[2]});
    return z;
}

TEST(Cores, TheSeventeenSettings)
{
    quillfab::prop_manager props;
    quillfab::install_one_d_properties(props);
    // One expected setting: its name, its level, its marked flag and its unit, where "" stands for
    // no unit.
    struct Row
    {
        const char* name;
        int code;
        bool mark;
        const char* unit;
    };
    const Row rows[] = {{"lattice_type", 2, true, ""},   {"n_strings", 2, false, ""},     {"invert", 2, false, ""},
                        {"one_sided", 2, false, ""},     {"mount_type", 2, false, ""},    {"shape", 2, false, ""},
                        {"shape_points", 2, false, ""},  {"shape_size", 2, false, "in"},  {"hang_mesh", 2, false, ""},
                        {"fill_spacing", 2, false, ""},  {"mount_plane_normal", 0, true, ""},
                        {"mount_plane_up", 0, true, ""}, {"mount_plane_point", 2, false, ""},
                        {"node_plane_point", 0, false, ""}, {"node_plane_normal", 0, false, ""},
                        {"node_plane_up", 0, false, ""}, {"kerf", 3, false, "in"}};
    // The count closes the table: 17 distinct names are looked up below, so together with this
    // line a setting added to the installer also needs a new row here.
    EXPECT_EQ(props.props.size(), 17u);
    for (const Row& r : rows) {
        // Has to stop the test on a missing name, because the at() on the next line would throw.
        ASSERT_TRUE(props.has_prop(r.name)) << r.name;
        const auto& p = *props.props.at(r.name);
        EXPECT_EQ(p.level, r.code) << r.name;
        EXPECT_EQ(p.marked, r.mark) << r.name;
        EXPECT_EQ(p.unit, r.unit) << r.name;
        EXPECT_FALSE(p.help.empty()) << r.name;
    }
    EXPECT_EQ(props.get_value_of<std::string>("lattice_type"), "regular");
    EXPECT_EQ(props.get_value_of<std::string>("mount_type"), "free");
    EXPECT_EQ(props.get_value_of<std::string>("shape"), "string");
    EXPECT_EQ(props.get_value_of<int>("n_strings"), 20);
    EXPECT_EQ(props.get_value_of<double>("kerf"), 0.002);
    EXPECT_EQ(props.get_value_of<vec3>("mount_plane_normal"), vec3(0, 0, 1));
    EXPECT_EQ(props.get_value_of<vec3>("node_plane_normal"), vec3(1, 0, 0));
    EXPECT_EQ(props.props.at("kerf")->help, "full width of the cutting tool;\nonly useful when output_type is 'cutfile'");
    // Out-of-range values are clamped to the bound rather than refused: 0 strings is stored as 1,
    // and a kerf of -1 as 0.
    props.set_prop<int>("n_strings", 0);
    EXPECT_EQ(props.get_value_of<int>("n_strings"), 1) << "lower bound 1";
    props.set_prop<double>("kerf", -1.0);
    EXPECT_EQ(props.get_value_of<double>("kerf"), 0.0);
}

// Each row cuts one line with one tree and lists the z spans that must come out as inside. The
// trees are axis-aligned cubes, so the crossing heights can be read straight from the corners.
TEST(Cores, InsideSegmentsOfALine)
{
    quill::TriMesh cube = Cube(vec3(0, 0, 0), 2);
    // The outer shell spans -2 to 4 and the inner one, added next, -1 to 3. A line through both
    // meets surfaces at z = -2, -1, 3 and 4. Pairing those crossings in turn would give two thin
    // walls, but the expected answer is the single span from -2 to 4.
    quill::TriMesh nested = Cube(vec3(-2, -2, -2), 6);
    geomtest::add_cube(nested, vec3(-1, -1, -1), 4);  // a second shell inside (same orientation)
    // The rows below hold raw pointers to these trees, so both shared pointers must stay in scope
    // until the loop has finished.
    const auto tree = TreeOf(cube);
    const auto nested_tree = TreeOf(nested);
    struct Case
    {
        const char* what;
        const Tree* tree;
        segment_t<3> line;
        bool invert;
        std::vector<std::pair<double, double>> z;
    };
    // The plain rows use x = 0.5 and y = 0.7 to stay off the face diagonal that x = y would hit.
    // That line runs from z = -1 to 3 and meets the cube at 0 and 2, so the inside is 0 to 2 and
    // the inverted result is the rest of the line, -1 to 0 and 2 to 3. A line that starts within
    // the cube at z = 1 opens its span at its own start. The slanted line at y = 1 enters on the
    // edge x = z = 0 and leaves on x = z = 2.
    const std::vector<Case> cases = {
        {"through", tree.get(), Seg(vec3(0.5, 0.7, -1), vec3(0.5, 0.7, 3)), false, {{0, 2}}},
        {"inverted", tree.get(), Seg(vec3(0.5, 0.7, -1), vec3(0.5, 0.7, 3)), true, {{-1, 0}, {2, 3}}},
        {"starting inside", tree.get(), Seg(vec3(0.5, 0.7, 1), vec3(0.5, 0.7, 3)), false, {{1, 2}}},
        {"no crossing", tree.get(), Seg(vec3(5, 5, -1), vec3(5, 5, 3)), false, {}},
        {"nested shells: the outer level", nested_tree.get(), Seg(vec3(0.5, 0.7, -3), vec3(0.5, 0.7, 5)), false,
         {{-2, 4}}},
        // Along a face diagonal's edge and through corners: each crossing once.
        {"through an edge of the triangulation", tree.get(), Seg(vec3(0.5, 0.5, -1), vec3(0.5, 0.5, 3)), false,
         {{0, 2}}},
        {"across two of the cube's edges", tree.get(), Seg(vec3(-1, 1, -1), vec3(3, 1, 3)), false, {{0, 2}}},
        {"through two corners", tree.get(), Seg(vec3(-1, -1, -1), vec3(3, 3, 3)), false, {{0, 2}}},
    };
    for (const Case& c : cases) {
        const Core_t core = quillfab::make_core(*c.tree, c.line, c.invert);
        EXPECT_EQ(Spans(core), c.z) << c.what;
        // make_core finds the inside segments only. The pieces are filled in by a later build
        // step, as PiecesAndTheirText does by hand.
        EXPECT_TRUE(core.pieces.empty());
    }
}

TEST(Cores, ComputeOnEdgeCases)
{
    const quill::TriMesh cube = Cube(vec3(0, 0, 0), 2);
    // These three containers are shared by all calls in this test, so each check also shows what a
    // call does with the results left by the one before it.
    std::vector<Core_t> cores;
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    std::vector<quillfab::layout_t> layouts;

    // An empty tree: no cores; in cut-file mode one layout without parts.
    auto props = Props();
    // The style's installer does not supply the cut-file settings, so they are added here before
    // the call that reads them.
    props->add_prop<std::string>("output_type", "cutfile", true);
    props->add_prop<double>("core_stock_width", 10.0, true);
    props->add_prop<double>("core_stock_height", 10.0, true);
    EXPECT_TRUE(quillfab::compute_cores(TreeOf(quill::TriMesh()), props, cores, errors, layouts));
    EXPECT_TRUE(cores.empty());
    // A successful cut-file run leaves one layout even when there is nothing to cut. Being an
    // ASSERT, it ends the test here if that does not hold.
    ASSERT_EQ(layouts.size(), 1u);

    // One string along the diagonal: no neighbour's line meets the box.
    props = Props();
    // One string is the lowest count the setting accepts. The run still succeeds, and an empty
    // result is not treated as an error.
    props->set_prop<int>("n_strings", 1);
    EXPECT_TRUE(quillfab::compute_cores(TreeOf(cube), props, cores, errors, layouts));
    EXPECT_TRUE(cores.empty());

    // A null key leaves the lattice type at its default, so that row tests the up vector alone.
    struct Refusal
    {
        const char* what;
        const char* key;
        std::string text;
        vec3 up;
        std::string expected;
    };
    // The second row uses (0, 0, 2) against the default normal (0, 0, 1). The two differ in length
    // but share a direction, so comparing the vectors for equality would not catch it.
    const Refusal refusals[] = {
        {"letter case", "lattice_type", "Regular", vec3(0, 1, 0),
         "core computation error: Illegal property value for lattice_type: Regular\n"},
        {"up along the normal", nullptr, "", vec3(0, 0, 2),
         "core computation error: mount_plane_up must be a vector in the mounting plane, not along its normal\n"},
    };
    for (const Refusal& r : refusals) {
        props = Props();
        if (r.key) {
            // A value outside the choices, as a caller's own registry may hold it.
            props->props.erase(r.key);
            props->add_prop<std::string>(r.key, r.text, true);
        }
        props->set_prop<vec3>("mount_plane_up", r.up);
        // Three blank cores serve as a marker. A refusal that cleared or refilled the vector would
        // change the count checked at the end of the loop.
        cores.assign(3, Core_t());
        // The refusal is printed to standard output, so capturing has to begin before the call.
        // The whole text is compared, which also rules out any further output.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(quillfab::compute_cores(TreeOf(cube), props, cores, errors, layouts)) << r.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.expected) << r.what;
        EXPECT_EQ(cores.size(), 3u) << "cores are kept when the first phase fails";
    }

    // A regular lattice of 10 strings over a 2-unit cube, and the hexagonal one.
    for (const char* type : {"regular", "hexagonal"}) {
        props = Props();
        props->set_prop<std::string>("lattice_type", type);
        props->set_prop<int>("n_strings", 10);
        // The plane lies 5 below the cube's bottom face at z = 0. Each core therefore starts with
        // 5 of string, followed by the 2 of rod inside the cube, which is the text expected below.
        props->set_prop<vec3>("mount_plane_point", vec3(0, 0, -5));
        ASSERT_TRUE(quillfab::compute_cores(TreeOf(cube), props, cores, errors, layouts)) << type;
        // The string count is not an upper limit on the cores: with n_strings at 10 both lattices
        // must give more than 10 on this cube.
        EXPECT_GT(cores.size(), 10u) << type;
        for (const Core_t& core : cores) {
            // Stops the test if the count is wrong, since the next lines index the first segment.
            ASSERT_EQ(core.inside_segments.size(), 1u);
            EXPECT_NEAR(core.inside_segments[0].p0[2], 0, 1e-9);
            EXPECT_NEAR(core.inside_segments[0].p1[2], 2, 1e-9);
            EXPECT_EQ(core.text_output("in"), "mount; o: 5in; i: 2in; ");
        }
    }
}

// Builds cores by hand instead of through compute_cores, so each mount's splitting rule can be
// checked against round numbers. The rods lie at z = 0 to 1 and 2 to 3, and just the plane height,
// the mount and the one-sided flag vary.
TEST(Cores, PiecesAndTheirText)
{
    struct Case
    {
        const char* what;
        const char* mount;
        bool one_sided;
        double plane_z;
        std::vector<std::pair<double, double>> segments;
        std::string text;
    };
    // A pinboard core is one rod that bridges the gaps between plane and far end: from -1 to 3 it
    // is 4 long, from 0 to 5 it is 5 long. A hung core keeps rods and gaps apart. With the plane
    // at 2.5 the rod from 2 to 3 is cut into 2 to 2.5 and 2.5 to 3, with the mount between them;
    // one-sided keeps just the part beyond the plane along its normal.
    const std::vector<Case> cases = {
        {"pinboard, plane before", "pinboard", false, -1, {{0, 1}, {2, 3}}, "mount; i: 4in; "},
        {"pinboard, plane beyond", "pinboard", false, 5, {{0, 1}, {2, 3}}, "i: 5in; "},
        {"hung, plane before", "hung", false, -1, {{0, 1}, {2, 3}}, "mount; o: 1in; i: 1in; o: 1in; i: 1in; "},
        {"hung, plane beyond", "hung", false, 4, {{0, 1}, {2, 3}}, "i: 1in; o: 1in; i: 1in; o: 1in; mount;"},
        {"hung, plane through a rod", "hung", false, 2.5, {{0, 1}, {2, 3}},
         "i: 1in; o: 1in; i: 0.5in; mount; i: 0.5in; "},
        {"hung one-sided through a rod", "hung", true, 2.5, {{0, 1}, {2, 3}}, "mount; i: 0.5in; "},
        {"free ignores one-sided", "free", true, 2.5, {{0, 1}, {2, 3}}, "i: 1in; o: 1in; i: 0.5in; mount; i: 0.5in; "},
        // The rod and the gap both meet the plane at z = 1: each is split
        // there, zero-length pieces stay, and the gap's split places the mount.
        {"plane through a rod's end", "hung", false, 1, {{0, 1}, {2, 3}},
         "i: 1in; i: 0in; o: 0in; mount; o: 1in; i: 1in; "},
        {"another mount type", "hanging", false, -1, {{0, 1}}, "empty"},
    };
    for (const Case& c : cases) {
        Core_t core;
        // The line reaches past the rods at both ends, from -2 to 6. That excess must not show up
        // in the text: with the plane at -1, the stretch from -2 to -1 gives no piece.
        core.line = Seg(vec3(0, 0, -2), vec3(0, 0, 6));
        for (const auto& s : c.segments) core.inside_segments.push_back(Seg(vec3(0, 0, s.first), vec3(0, 0, s.second)));
        quillfab::plane_t plane;
        plane.x0 = vec3(0, 0, c.plane_z);
        plane.n = vec3(0, 0, 1);
        const std::string mount = c.mount;
        // The free mount uses the hung builder with one-sided forced to false, so its row keeps
        // both halves of the cut rod. Any other name matches no branch, the pieces stay empty and
        // the text reads "empty".
        if (mount == "pinboard") core.build_pinboard(plane, c.one_sided);
        else if (mount == "hung") core.build_hung(plane, c.one_sided);
        else if (mount == "free") core.build_hung(plane, false);
        EXPECT_EQ(core.text_output("in"), c.text) << c.what;
    }
}

// Checks the strips cut for the rods by counting them and their outlines. The mesh, the plane and
// the hole and channel settings are chosen together, so changing one of them also changes the
// expected totals.
TEST(Cores, StripPartsInCutFileMode)
{
    auto props = Props();
    props->set_prop<int>("n_strings", 10);
    props->set_prop<std::string>("mount_type", "hung");
    // With cubes at z = 0 to 2 and 3 to 5 and the plane at 6, each core is 2 of rod, 1 of gap, 2
    // of rod and 1 of string.
    props->set_prop<vec3>("mount_plane_point", vec3(0, 0, 6));  // above: rod, gap, rod, string to the plane
    props->add_prop<std::string>("output_type", "cutfile", true);
    props->add_prop<double>("core_stock_width", 12.0, true);
    props->add_prop<double>("core_stock_height", 12.0, true);
    props->add_prop<double>("core_stock_depth", 0.5, true);
    props->add_prop<double>("hang_hole_diameter", 0.1, true);
    props->add_prop<bool>("make_string_channel", true, true);
    props->add_prop<double>("string_channel_width", 0.05, true);
    // Two cubes one above the other: every core has two rods.
    quill::TriMesh mesh = Cube(vec3(0, 0, 0), 2);
    geomtest::add_cube(mesh, vec3(0, 0, 3), 2);
    std::vector<Core_t> cores;
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    std::vector<quillfab::layout_t> layouts;
    ASSERT_TRUE(quillfab::compute_cores(TreeOf(mesh), props, cores, errors, layouts));
    ASSERT_FALSE(cores.empty());
    ASSERT_EQ(layouts.size(), 1u);
    // Both sums run over all pages, so the expected totals do not depend on how the strips are
    // spread across the sheets.
    size_t strips = 0, polygons = 0;
    for (const auto& page : layouts[0]) {
        for (const auto& placement : page) {
            ++strips;
            const quillfab::part_t& part = *placement.part;
            polygons += part.polygons.size();
            EXPECT_GE(part.polygons.size(), 3u);
            EXPECT_EQ(part.colors[1], vec3(1, 1, 0));
            // Polygon 1 must be the start hole: a part's polygons keep the order border, hole,
            // channel, and the colour checked above has the same index.
            EXPECT_EQ(part.polygons[1].size(), 21u) << "a hole of 21 points";
        }
    }
    EXPECT_EQ(strips, 2 * cores.size());
    // Border, start hole and channel each; the first rod also an end hole and
    // channel, the second none (the string after it is the core's last piece).
    EXPECT_EQ(polygons, 8 * cores.size());

    // A stock that is not positive is refused instead of laid out forever.
    props->set_prop<double>("core_stock_width", 0.0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(quillfab::compute_cores(TreeOf(mesh), props, cores, errors, layouts));
    // rfind with position 0 can match just at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("core layout error: ", 0), 0u);
}


// "" when Ghostscript draws the EPS page inside its declared BoundingBox.
std::string DrawnOutsideItsBox(const std::string& file)
{
    const std::string eps = printtest::read_file(file);
    const size_t declared = eps.find("%%BoundingBox:");
    if (declared == std::string::npos) return "no BoundingBox";
    // 14 is the length of "%%BoundingBox:", so reading starts right after the colon.
    std::istringstream box(eps.substr(declared + 14));
    // The classic locale keeps the point as the decimal mark whatever the global locale is; the
    // second stream below needs the same.
    box.imbue(std::locale::classic());
    double bx0, by0, bx1, by1;
    // Extraction also fails when the comment holds a word such as (atend) in place of four
    // numbers.
    if (!(box >> bx0 >> by0 >> bx1 >> by1)) return "unreadable BoundingBox";
    // The bbox device reports on standard error, hence the redirect into the captured output. The
    // file name travels as $0, so the shell does not split or expand it. An EPS page need not call
    // showpage itself, and the device reports when a page is shown, so the operator is run after
    // the file.
    const std::string report = printtest::program_output(
        {"sh", "-c", "exec 2>&1; gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox \"$0\" -c 'systemdict /showpage get exec'",
         file});
    // Searches for the high-resolution line, whose numbers have decimals. Its tag is 19 characters
    // long, which is the offset used below.
    const size_t at = report.find("%%HiResBoundingBox:");
    if (report.find("Error") != std::string::npos || at == std::string::npos) return report;
    std::istringstream drawn(report.substr(at + 19));
    drawn.imbue(std::locale::classic());
    double x0, y0, x1, y1;
    if (!(drawn >> x0 >> y0 >> x1 >> y1)) return report;
    // Allows one PostScript point of overshoot on each side, which leaves room for rounding in the
    // declared box.
    return x0 >= bx0 - 1 && y0 >= by0 - 1 && x1 <= bx1 + 1 && y1 <= by1 + 1 ? "" : report;
}

class CoresExportTest : public printtest::TempFolderTest
{
protected:
    // Adds to the style's settings what the exporter reads. The page width and height are left out
    // on purpose: a test that wants the length columns arranged on pages adds them itself, and the
    // others get the plain sheets.
    boost::shared_ptr<quillfab::prop_manager> ExportProps()
    {
        auto props = Props();
        props->add_prop<std::string>("format", "eps", true);
        props->add_prop<std::string>("output_type", "lengths", true);
        props->add_prop<double>("unit_conversion", 72.0, true);
        props->add_prop<double>("output_mark_dim", 0.2, true);
        props->add_prop<std::string>("output_mark_type", "cross+circle", true);
        props->add_prop<double>("secondary_output_mark_dim", 0.1, true);
        props->add_prop<double>("stock_width", 30.0, true);
        props->add_prop<double>("stock_height", 30.0, true);
        props->add_prop<double>("page_margins", 0.25, true);
        props->add_prop<double>("grid_outline_offset", 0.0, true);
        props->add_prop<double>("core_stock_width", 12.0, true);
        props->add_prop<double>("core_stock_height", 12.0, true);
        return props;
    }

    // Lists bare names from the test's folder. Directory iteration has no fixed order, so the
    // names are sorted before tests compare them with a list.
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path("")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The exporter wants a mesh held by a quill::Ptr, so the caller's const mesh is copied for the
    // call. No layouts are passed, which is why the cut-file test calls export_cores directly.
    // Output names start with "m".
    void Export(const boost::shared_ptr<quillfab::prop_manager>& props, const quill::TriMesh& mesh,
                const std::vector<Core_t>& cores)
    {
        quill::Ptr<quill::TriMesh> held(mesh.copy());
        quillfab::export_cores(props, held, cores, {}, path(""), "m");
    }
};

// Probes the sheet limit with copies of one core. Even 0 cores give one sheet, 76 still fit on the
// first, and 100 spill onto a second.
TEST_F(CoresExportTest, LengthSheetsHold75CoresAfterTheFirst)
{
    const quill::TriMesh cube = Cube(vec3(0, 0, 0), 2);
    Core_t core;
    core.line = Seg(vec3(1, 1, -1), vec3(1, 1, 3));
    core.pieces = {{true, vec3(1, 1, 0), vec3(1, 1, 2)}};
    struct Case
    {
        size_t cores;
        std::vector<std::string> lengths;
    };
    const Case cases[] = {{0, {"m-lengths-0.eps"}},
                          {75, {"m-lengths-0.eps"}},
                          {76, {"m-lengths-0.eps"}},
                          {100, {"m-lengths-0.eps", "m-lengths-1.eps"}}};
    for (const Case& c : cases) {
        // The folder is emptied for each case because Files lists all that is there, and a sheet
        // from an earlier case would be counted again.
        std::filesystem::remove_all(path(""));
        std::filesystem::create_directories(path(""));
        Export(ExportProps(), cube, std::vector<Core_t>(c.cores, core));
        std::vector<std::string> expected = c.lengths;
        // The grid name goes first because "m-grid" sorts before "m-lengths", matching the sorted
        // list from Files.
        expected.insert(expected.begin(), "m-grid-0.eps");
        EXPECT_EQ(Files(), expected) << c.cores << " cores";
    }
}

TEST_F(CoresExportTest, LengthsFillPagesOfTheDrawablePageSize)
{
    // With a page size the columns go side by side on letter pages, every
    // one scaled to the page's height: four columns a page, a long thin bar
    // as well as a cube, and each page of 8.5 x 11 inches with its margins.
    struct Case
    {
        const char* label;
        vec3 lo, hi;
        size_t cores;
        size_t pages;
    };
    // At four columns a page, 30 cores need 8 pages, the last one half full, and 5 cores need 2.
    // No cores still give one page.
    const Case cases[] = {
        {"cube", vec3(0, 0, 0), vec3(2, 2, 2), 30, 8},
        {"long thin bar", vec3(0, 0, 0), vec3(0.5, 0.5, 60), 5, 2},
        {"no cores", vec3(0, 0, 0), vec3(2, 2, 2), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(path(""));
        std::filesystem::create_directories(path(""));
        quill::TriMesh mesh;
        // This helper takes the centre and the extents, so the corners are converted: lo (0, 0, 0)
        // and hi (0.5, 0.5, 60) become centre (0.25, 0.25, 30) and size (0.5, 0.5, 60).
        quillfab::make_cube(mesh, (c.lo + c.hi) * 0.5, c.hi - c.lo, quill::OVec<unsigned char, 4>(255, 255, 255, 255));
        Core_t core;
        const double x = (c.lo[0] + c.hi[0]) / 2, y = (c.lo[1] + c.hi[1]) / 2;
        core.line = Seg(vec3(x, y, c.lo[2] - 1), vec3(x, y, c.hi[2] + 1));
        core.pieces = {{true, vec3(x, y, c.lo[2]), vec3(x, y, c.hi[2])}};
        auto props = ExportProps();
        props->add_prop<double>("page_width", 8.5, true);
        props->add_prop<double>("page_height", 11.0, true);
        Export(props, mesh, std::vector<Core_t>(c.cores, core));
        std::vector<std::string> lengths;
        for (const std::string& f : Files())
            if (f.find("-lengths-") != std::string::npos) lengths.push_back(f);
        ASSERT_EQ(c.pages, lengths.size());
        for (const std::string& f : lengths) {
            SCOPED_TRACE(f);
            const std::string eps = printtest::read_file(path(f));
            // The margins are added around the page at 72 units per inch: (8.5 + 2 x 0.25) x 72 =
            // 648 and (11 + 2 x 0.25) x 72 = 828.
            EXPECT_NE(std::string::npos, eps.find("%%BoundingBox: 0 0 648 828\n"));
            // Without Ghostscript just the drawing check is skipped; the page count and the
            // declared box have been tested by then.
            if (printtest::program_output({"sh", "-c", "command -v gs"}).empty()) continue;
            EXPECT_EQ("", DrawnOutsideItsBox(path(f)));
        }
    }

    // A page lower than a column's number and arrows: refused before any
    // lengths page.
    std::filesystem::remove_all(path(""));
    std::filesystem::create_directories(path(""));
    auto props = ExportProps();
    props->add_prop<double>("page_width", 8.5, true);
    props->add_prop<double>("page_height", 0.5, true);
    Core_t core;
    core.line = Seg(vec3(1, 1, -1), vec3(1, 1, 3));
    core.pieces = {{true, vec3(1, 1, 0), vec3(1, 1, 2)}};
    EXPECT_THROW(Export(props, Cube(vec3(0, 0, 0), 2), {core}), std::runtime_error);
    // Only length pages are ruled out here, so a grid file written before the exception does not
    // fail the test.
    for (const std::string& f : Files()) EXPECT_EQ(std::string::npos, f.find("-lengths-")) << f;
}

TEST_F(CoresExportTest, LargeTemplatesAreTiledAndBadMeshesRefused)
{
    auto props = ExportProps();
    // The cube's 2 x 2 outline is larger than this stock, so each direction needs two tiles and
    // the grid comes out as 2 x 2 = 4 files.
    props->set_prop<double>("stock_width", 1.5);
    props->set_prop<double>("stock_height", 1.5);
    Export(props, Cube(vec3(0, 0, 0), 2), {});
    const std::vector<std::string> files = Files();
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.find("-grid-r") != std::string::npos; }), 4);
    EXPECT_NE(std::find(files.begin(), files.end(), "m-grid-r1-c0.eps"), files.end()) << "rows from the top";

    std::filesystem::remove_all(path(""));
    std::filesystem::create_directories(path(""));
    props->set_prop<double>("stock_width", 0.0);
    EXPECT_THROW(Export(props, Cube(vec3(0, 0, 0), 2), {}), std::runtime_error);

    // No extent: refused before any file.
    std::filesystem::remove_all(path(""));
    std::filesystem::create_directories(path(""));
    EXPECT_THROW(Export(ExportProps(), quill::TriMesh(), {}), std::runtime_error);
    EXPECT_TRUE(Files().empty());

    // An open mesh has no outline: the message, and no grid or lengths.
    quill::TriMesh open;
    geomtest::add_open_grid(open, 2);
    testing::internal::CaptureStdout();
    // Unlike the empty mesh above, an open mesh does not throw: the export returns normally and
    // reports on standard output.
    Export(ExportProps(), open, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "cannot compute outline of non-closed mesh\nprojected outline output failed.\n");
    EXPECT_TRUE(Files().empty());

    auto none = ExportProps();
    // The format "none" turns the output off altogether: a valid mesh passes without an exception
    // and leaves the folder empty.
    none->set_prop<std::string>("format", "none");
    Export(none, Cube(vec3(0, 0, 0), 2), {});
    EXPECT_TRUE(Files().empty());
}

// Takes the whole cut-file route: compute_cores fills the cores and layouts, and the exporter then
// gets both. The same registry must serve both calls, since each reads its settings from it.
TEST_F(CoresExportTest, CutFileModePrintsTheStripPagesAsLengthSheets)
{
    auto props = ExportProps();
    props->set_prop<std::string>("output_type", "cutfile");
    props->set_prop<int>("n_strings", 10);
    props->set_prop<vec3>("mount_plane_point", vec3(0, 0, -1));
    props->add_prop<double>("core_stock_depth", 0.3, true);
    props->add_prop<double>("hang_hole_diameter", 0.05, true);
    const quill::TriMesh cube = Cube(vec3(0, 0, 0), 2);
    std::vector<Core_t> cores;
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    std::vector<quillfab::layout_t> layouts;
    ASSERT_TRUE(quillfab::compute_cores(TreeOf(cube), props, cores, errors, layouts));
    quill::Ptr<quill::TriMesh> held(cube.copy());
    quillfab::export_cores(props, held, cores, layouts, path(""), "m");
    const std::vector<std::string> files = Files();
    EXPECT_NE(std::find(files.begin(), files.end(), "m-lengths-0.eps"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "m-grid-0.eps"), files.end());
    // Every strip carries its label.
    for (const auto& page : layouts.back())
        for (const auto& placement : page) EXPECT_FALSE(placement.part->labels.empty());
}

TEST_F(CoresExportTest, TheDriverRunsEveryMount)
{
    quill::TriMesh two = Cube(vec3(0, 0, 0), 2);
    // The second cube leaves a gap from z = 2 to 3, so the lines through both have two rods and
    // the three mounts have different work to do.
    geomtest::add_cube(two, vec3(0, 0, 3), 2);
    ::mkdir(path("out").c_str(), 0755);
    quillfab::write_mesh(path("towers.obj"), two);
    for (const char* mount : {"free", "hung", "pinboard"}) {
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        // The arguments are the style, the mesh file, the output folder and then key=value
        // settings. The output names below take their stem from towers.obj.
        const int status = quillfab::run_style_driver(
            {"cores", path("towers.obj"), path("out"), std::string("mount_type=") + mount, "n_strings=6"}, errors);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << mount << errors.str();
        EXPECT_NE(out.find("core 0: "), std::string::npos) << mount;
        EXPECT_TRUE(std::filesystem::exists(path("out/towers-grid-0.eps"))) << mount;
        EXPECT_TRUE(std::filesystem::exists(path("out/towers-lengths-0.eps"))) << mount;
        if (printtest::program_output({"sh", "-c", "command -v gs"}).empty()) continue;
        EXPECT_EQ(DrawnOutsideItsBox(path("out/towers-grid-0.eps")), "") << mount;
        EXPECT_EQ(DrawnOutsideItsBox(path("out/towers-lengths-0.eps")), "") << mount;
    }
}

}  // namespace
