// The panel drivers' settings (both tables with their defaults, attributes
// and help texts, one manager holding both, the joinery choices), the page
// size they lay parts out on, and the panel cost that decides which tours
// may merge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "MeshTestUtil.h"
#include "PanelTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/error.h"
#include "fab/panel/panel_cost.h"
#include "fab/panel/panel_manager.h"
#include "fab/panel/paneler.h"
#include "fab/panel/too_many_pages.h"
#include "quill/Shapes.h"
#include "fab/panel/panel_joinery_properties.h"
#include "fab/panel/panel_set.h"
#include "fab/panel/paneler_properties.h"
#include "fab/panel/trivial_joinery.h"
#include "fab/cutting/page_size.h"

namespace {

using paneltest::MeshPtr;
using quillfab::panel_set_t;
using quillfab::panel_t;
using quillfab::prop_manager;
using vec3 = quill::Vector<double, 3>;

// Reports whether the setting has a change callback. The callback sits in the typed prop_t<T>, not
// in base_prop, so each value type has to be tried in turn; a pointer dynamic_cast gives null on a
// mismatch and control falls to the next branch.
bool Emits(const quillfab::base_prop& p)
{
    if (auto q = dynamic_cast<const quillfab::prop_t<bool>*>(&p))
        return bool(q->on_set);
    if (auto q = dynamic_cast<const quillfab::prop_t<int>*>(&p))
        return bool(q->on_set);
    if (auto q = dynamic_cast<const quillfab::prop_t<double>*>(&p))
        return bool(q->on_set);
    if (auto q = dynamic_cast<const quillfab::prop_t<std::string>*>(&p))
        return bool(q->on_set);
    if (auto q = dynamic_cast<const quillfab::prop_t<vec3>*>(&p))
        return bool(q->on_set);
    if (auto q = dynamic_cast<const quillfab::prop_t<std::vector<int>>*>(&p))
        return bool(q->on_set);
    // A setting of a type not listed above ends here and fails the test by name instead of passing
    // quietly as "no callback". Declaring a setting of a new type therefore calls for another
    // branch here.
    ADD_FAILURE() << p.name << " has an unexpected type " << p.type_name();
    return false;
}

// The " -name value" text of one setting in the manager's full listing.
std::string ValueText(const prop_manager& props, const std::string& name)
{
    // Asking for the whole listing lets one search serve every setting, whether or not it still
    // has its default.
    const std::string all = props.get_props_as_string(true);
    // The trailing space stops a name from matching a longer one that begins with it, and the
    // leading " -" stops it matching the tail of another name. The leading space also means
    // something must stand before the first setting searched for.
    const std::string key = " -" + name + " ";
    const size_t at = all.find(key);
    if (at == std::string::npos)
        return "<missing>";
    // The key swallows the space in front of the value, so a negative value is not taken for the
    // next setting: in " -seed -1 -is_convexity_cost 0" the search for " -" starts on the minus of
    // "-1" and first matches before "is_convexity_cost", which leaves "-1".
    const size_t start = at + key.size();
    const size_t end = all.find(" -", start);
    // The last setting of the listing has no " -" after it, so its value runs to the end of the
    // text.
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// One expected setting. CheckRow compares these fields with the property of that name; the group
// is the property's level, and bEmit says whether a change callback is attached.
struct SettingRow
{
    const char* pName;
    // Only the value "string" changes what CheckRow does: it makes an empty default count as an
    // expected value. For other types an empty default means the value is checked elsewhere.
    const char* pType;
    // Text, not a number, so it has to be spelled as the listing prints it, such as "0.0625" or
    // "1" for a true bool.
    const char* pDefault;  // as the manager lists it
    bool bEmit;
    int nGroup;
    bool bMarked;
    const char* pUnit;
    const char* pUnitPower;
    const char* pHelp;
};

// The settings both drivers declare, as the panel manager declares them.
const SettingRow kManagerRows[] = {
    {"joinery", "string", "rivet", true, 2, false, "", "",
     "determines the type of joinery panels will be\nconnected with along their edges"},
    {"seed", "int", "-1", true, 2, true, "", "", "pseudo random number generator seed"},
    {"is_convexity_cost", "bool", "0", true, 2, true, "", "", "score panels by how convex they are"},
    {"is_compactness_cost", "bool", "0", true, 2, true, "", "", "score panels by how compact they are"},
    {"allow_touch_self", "bool", "0", true, 2, true, "", "",
     "specifies whether a single tour is allowed to\nintersect itself on the stock"},
    {"limit_size", "bool", "0", true, 2, false, "", "", "don't allow panels larger than the stock size"},
    {"is_separate_labels", "bool", "0", false, 4, false, "", "", "print labels to a separate file"},
    {"is_frame", "bool", "1", false, 4, false, "", "",
     "exports a frame in parts output\nused for ensuring alignment on cutting bed"},
    {"is_part_rotating", "bool", "1", true, 4, false, "", "", "rotate parts to make them fit better in layout"},
    {"is_label_parts", "bool", "1", true, 4, false, "", "", "label parts with part numbers in output"},
    {"allow_darts", "bool", "1", true, 2, true, "", "",
     "specifies whether darts can be inserted to\nkeep a tour from intersecting itself"},
    {"allow_self_intersections", "bool", "0", true, 2, true, "", "",
     "if true, flattened panels are allowed to intersect themselves"},
    {"target_num_tours", "int", "1", true, 2, false, "", "",
     "the goal number of tours we would like to achieve;\nnot all cases will allow exactly this number"},
    {"page_offset", "double", "0.5", true, 4, true, "", "", "margin/border on pages of output"},
    {"max_area", "double", "0", true, 2, false, "in", "\xB2", "maximum area that a single panel can be"},
    {"merge_length_weight", "double", "0", true, 2, true, "", "", "weight of tour length in panel cost"},
    {"symmetric", "bool", "0", true, 2, false, "", "",
     "ensures the paneled result is symmetric\nacross specified symmetry plane"},
    {"symmetry_plane_point", "Vec3", "", true, 0, false, "", "", "center point of symmetry plane"},
    {"symmetry_plane_normal", "Vec3", "", true, 0, false, "", "", "normal vector of symmetry plane"},
    {"symmetry_plane_up", "Vec3", "", true, 0, false, "", "", "up vector of symmetry plane (used only for display)"},
    {"symmetry_epsilon", "double", "0.01", true, 2, true, "", "",
     "collapse skinny triangles this close to the symmetry plane"},
    {"max_dihedral_angle", "double", "180", true, 2, false, "", "",
     "max dihedral angle to include in any internal panel edge"},
    {"line_width", "int", "0", false, 4, false, "pt", "", "width of lines in eps output"},
    {"part_offset", "double", "0.0625", true, 4, false, "in", "", "minimum spacing between parts in layout"},
    {"avoid_edges", "", "", true, 2, true, "", "", "set of edges to never cross when merging panels"},
    {"edge_grow_threshold", "double", "", true, 2, true, "rad", "",
     "specifies the maximum angle difference acceptable when growing a selected avoid edge"},
    {"one_strip", "bool", "0", true, 2, false, "", "",
     "if true, output a single linear panel instead of tree-shaped panels"},
    {"layout_algorithm", "string", "simple", true, 3, false, "", "",
     "which algorithm to use to nest parts on pages of stock"},
    {"scale_search_tolerance", "double", "0.001", true, 2, true, "", "",
     "relative tolerance to use when searching for the scale that fits on a given number of pages"},
    {"scale_search_iterations", "int", "30", true, 2, true, "", "",
     "maximum number of iterations to perform when searching for the scale that fits on a given number of pages"},
};

// What the paneler declares besides, or differently.
const SettingRow kPanelerRows[] = {
    {"output_dir", "string", "", false, 0, false, "", "", "output files are written to this directory"},
    {"format", "string", "eps", false, 4, false, "", "", "output format for std::vector part instructions"},
    {"joinery", "string", "seam", true, 2, false, "", "",
     "determines the type of joinery panels will be\nconnected with along their edges"},
    {"symmetry_plane_normal", "Vec3", "", true, 0, false, "", "", "normal std::vector of symmetry plane"},
    {"symmetry_plane_up", "Vec3", "", true, 0, false, "", "",
     "up std::vector of symmetry plane (used only for display)"},
    {"stock_width", "double", "48", true, 3, false, "in", "",
     "width of each piece of stock out of which the parts will be cut"},
    {"stock_height", "double", "24", true, 3, false, "in", "",
     "height of each piece of stock out of which the parts will be cut"},
    {"page_width", "double", "-1", true, 4, true, "in", "",
     "width of one \"page\", which may be smaller than stock-width to divide stock into multiple pages"},
    {"page_height", "double", "-1", true, 4, true, "in", "",
     "height of one \"page\", which may be smaller than stock-height to divide stock into multiple pages"},
};

// These six are checked for presence alone, without defaults or help texts. They are the "+ 6u" in
// the property counts below, so a change to this list has to be matched there.
const char* const kLayoutProps[] = {"layout_slow_threshold", "layout_slow_angular_threshold", "layout_slow_count",
                                    "layout_offset",         "layout_steps_per_frame",        "overlap_threshold"};

// A manager with the host's program name, which its listing starts with.
void AddProgramName(prop_manager& props)
{
    // This adds one property beyond the tables, which is the "1u +" in the counts of the tests
    // that call it.
    props.add_prop<std::string>("program_name", "fennic", false);
}

// Compares one property with its row. It works on any manager, so both tables and both install
// functions share it.
void CheckRow(const prop_manager& props, const SettingRow& row)
{
    // The rows are checked in loops, so the trace is what tells which setting a failure below
    // belongs to.
    SCOPED_TRACE(row.pName);
    // ASSERT leaves this helper and not the calling test, so an absent setting is reported once,
    // at() below is not reached for it, and the caller's loop goes on with the next row.
    ASSERT_TRUE(props.has_prop(row.pName));
    const quillfab::base_prop& p = *props.props.at(row.pName);
    EXPECT_EQ(Emits(p), row.bEmit);
    EXPECT_EQ(p.level, row.nGroup);
    EXPECT_EQ(p.marked, row.bMarked);
    EXPECT_EQ(p.unit, row.pUnit);
    EXPECT_EQ(p.unit_power, row.pUnitPower);
    EXPECT_EQ(p.help, row.pHelp);
    // Rows with an empty default that are not strings, namely the three Vec3 settings, avoid_edges
    // and edge_grow_threshold, skip the text comparison; CheckTypedDefaults covers their values.
    // An empty string default, as for output_dir, is still compared.
    if (*row.pDefault != 0 || std::string(row.pType) == "string") {
        std::string text = ValueText(props, row.pName);
        // The listing may put a value in single quotes, which the table leaves out. The size test
        // keeps a lone quote from making size() - 2 wrap round; a quoted empty value has size 2
        // and becomes an empty text.
        if (text.size() >= 2 && text.front() == '\'')
            text = text.substr(1, text.size() - 2);
        EXPECT_EQ(text, row.pDefault);
    }
}

// The typed defaults the listing does not spell out plainly.
void CheckTypedDefaults(const prop_manager& props)
{
    // Read with their types, these defaults can be compared exactly. They also fix the default
    // mirror plane at x = 0, which the symmetry tests below rely on when they place their boxes.
    EXPECT_EQ(props.get_value_of<vec3>("symmetry_plane_point"), vec3(0, 0, 0));
    EXPECT_EQ(props.get_value_of<vec3>("symmetry_plane_normal"), vec3(1, 0, 0));
    EXPECT_EQ(props.get_value_of<vec3>("symmetry_plane_up"), vec3(0, 1, 0));
    EXPECT_TRUE(props.get_value_of<std::vector<int>>("avoid_edges").empty());
    // The comparison is exact on purpose of the type: a default rounded to a few decimals, such as
    // 0.785, would differ from M_PI / 4 and fail.
    EXPECT_EQ(props.get_value_of<double>("edge_grow_threshold"), M_PI / 4);
    // The step has no column in SettingRow, so the two settings whose step matters are checked
    // here.
    EXPECT_EQ(props.get_prop<double>("symmetry_epsilon")->step, 0.01);
    EXPECT_EQ(props.get_prop<double>("max_dihedral_angle")->step, 1.0);
    for (const char* name : kLayoutProps)
        EXPECT_TRUE(props.has_prop(name)) << name;
}

// Installs the manager's table alone and walks it row by row. The rows prove that every expected
// setting is there; the count at the end proves that nothing else is.
TEST(PanelDriverSettingsTest, ThePanelManagersThirtySettingsWithTheirDefaultsAttributesAndHelpTexts)
{
    prop_manager props;
    AddProgramName(props);
    quillfab::install_panel_manager_properties(props);
    for (const SettingRow& row : kManagerRows)
        CheckRow(props, row);
    CheckTypedDefaults(props);
    // One program name, thirty rows and the six layout settings make 37. A setting added to the
    // installer without a row here passes the loop but fails this line.
    EXPECT_EQ(props.props.size(), 1u + 30u + 6u);
    // The unit power has to be the single byte B2, the superscript two of Latin-1. Written as
    // UTF-8 the same sign would take two bytes and fail here.
    EXPECT_EQ(props.props.at("max_area")->unit_power, std::string(1, '\xB2'));
}

// The paneler's settings are the manager's rows with nine laid over them. Three of the nine
// (joinery, symmetry_plane_normal and symmetry_plane_up) share a name with a manager row and six
// are new, which gives 30 + 6 = 36.
TEST(PanelDriverSettingsTest, TheParelersThirtySixSettingsAddOutputAndStockAndSaySeam)
{
    prop_manager props;
    AddProgramName(props);
    quillfab::install_paneler_properties(props);
    for (const SettingRow& row : kManagerRows) {
        bool replaced = false;
        // A manager row whose name also appears among the paneler's rows is left out, because the
        // two tables expect different defaults or help texts for it and a check against the
        // manager's row would fail.
        for (const SettingRow& other : kPanelerRows)
            replaced = replaced || std::string(other.pName) == row.pName;
        if (!replaced)
            CheckRow(props, row);
    }
    for (const SettingRow& row : kPanelerRows)
        CheckRow(props, row);
    CheckTypedDefaults(props);
    EXPECT_EQ(props.props.size(), 1u + 36u + 6u);
}

// Installs both tables into one manager, the manager's first. The order decides the result: the
// value of a shared setting comes from the first install, its help text from the later one.
TEST(PanelDriverSettingsTest, BothTablesInOneManagerKeepTheFirstDefaultsAndTheLastTexts)
{
    prop_manager props;
    // The output of the repeated installs is swallowed and not tested. Each capture has to be
    // ended with its GetCaptured call before the next begins, since gtest allows one capture of a
    // stream at a time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    quillfab::install_panel_manager_properties(props);
    quillfab::install_paneler_properties(props);
    // Twice is as good as once.
    quillfab::install_paneler_properties(props);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // The paneler's own default is "seam", but the setting already existed with "rivet" when its
    // table was installed, and that value stays.
    EXPECT_EQ(props.get_value_of<std::string>("joinery"), "rivet");
    EXPECT_EQ(props.props.at("symmetry_plane_normal")->help, "normal std::vector of symmetry plane");
    // No program name is added in this test, so the count is 36 + 6 without the extra one. The
    // shared names and the second paneler install add nothing.
    EXPECT_EQ(props.props.size(), 36u + 6u);

    // "joinery" takes the eleven panel styles and nothing else.
    for (const char* style :
         {"diamond", "puzzle", "seam", "ticked", "gear", "tab", "multitab", "tongue", "rivet", "laced", "trivial"}) {
        props.set_prop<std::string>("joinery", style);
        EXPECT_EQ(props.get_value_of<std::string>("joinery"), style);
    }
    // The loop above ends on "trivial", so that is the value a refused choice has to leave in
    // place. Reordering the accepted styles would change what is expected here.
    for (const char* refused : {"finger", "dovetail", "dowel", ""}) {
        testing::internal::CaptureStdout();
        props.set_prop<std::string>("joinery", refused);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(props.get_value_of<std::string>("joinery"), "trivial") << refused;
        EXPECT_NE(said.find("is not a valid choice for joinery"), std::string::npos) << said;
    }
}

// Checks the rule that the stock size stands in for the page only as a pair. The stock keeps its
// default of 48 x 24.
TEST(PanelDriverSettingsTest, ThePageIsTheStockOnlyWhenBothPageSidesAreMinusOne)
{
    struct Row
    {
        double dWidth, dHeight, dWantWidth, dWantHeight;
    };
    // Each row is the page set and the page wanted. With -1 x 12 the width stays -1 and is not
    // filled in from the stock, which is how later tests get a page that cannot hold a layout; 0 x
    // 0 is also passed through as it is.
    const Row vRows[] = {{-1, -1, 48, 24}, {-1, 12, -1, 12}, {12, -1, 12, -1}, {8.5, 11, 8.5, 11}, {0, 0, 0, 0}};
    for (const Row& row : vRows) {
        prop_manager props;
        quillfab::install_paneler_properties(props);
        props.set_prop<double>("page_width", row.dWidth);
        props.set_prop<double>("page_height", row.dHeight);
        const quill::Vector<double, 2> page = quillfab::page_size(props);
        EXPECT_EQ(page[0], row.dWantWidth) << row.dWidth << " x " << row.dHeight;
        EXPECT_EQ(page[1], row.dWantHeight) << row.dWidth << " x " << row.dHeight;
    }
}

// ---- Panel cost -----------------------------------------------------------

const double kInf = std::numeric_limits<double>::infinity();

// A manager with both drivers' and the joinery's settings.
boost::shared_ptr<prop_manager> CostSettings()
{
    boost::shared_ptr<prop_manager> props(new prop_manager);
    props->add_prop<std::string>("program_name", "fennic", false);
    quillfab::install_paneler_properties(*props);
    quillfab::panel_joinery::install_properties(*props);
    // The kerf and the stock depth are not in either settings table, so they are added by hand
    // after the installers.
    props->add_prop<double>("kerf", 0.0, true);
    props->add_prop<double>("stock_depth", 0.125, true);
    return props;
}

// The two triangles of each side lie flat against each other and the sides meet at right angles.
// The merge tests depend on these two kinds of fold, and on the count of 12 triangles.
paneltest::Mesh CostCube()
{
    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*box, geomtest::Vec3(), 1.0);
    return box;
}

/// A unit box whose bottom face is a fan of four triangles round a point
/// 1e-9 off a corner, as broken exports leave them: the fold between the two
/// slivers at that corner is an edge too short to cut across.
paneltest::Mesh CollapsedCornerBox()
{
    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    std::vector<OpenMesh::VertexHandle> v;
    // The bits of the index are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z, so vertex
    // 5 (binary 101) is at (1, 0, 1). The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        v.push_back(box->add_vertex(quill::TriMesh::Point(i & 1, (i >> 1) & 1, (i >> 2) & 1)));
    // This ninth vertex lies about 1.4e-9 from vertex 0, and the edge between the two is the short
    // one.
    const OpenMesh::VertexHandle e = box->add_vertex(quill::TriMesh::Point(1e-9, 1e-9, 0));
    // Ten triangles for the top and the four upright sides. With the fan of four below, the box
    // has 14 faces, the number the tests use as target_num_tours to keep it unmerged.
    const int faces[10][3] = {{4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7},
                              {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : faces) box->add_face(v[f[0]], v[f[1]], v[f[2]]);
    // The pairs walk round the bottom square as 0, 2, 3, 1, which is counterclockwise seen from
    // below, so the fan faces outward like the other sides and the box closes. The first and last
    // triangles, (0, 2, e) and (1, 0, e), are the slivers and share the short edge.
    for (const auto& f : {std::make_pair(0, 2), std::make_pair(2, 3), std::make_pair(3, 1), std::make_pair(1, 0)})
        box->add_face(v[f.first], v[f.second], e);
    return box;
}

// A cube's faces merged by the panel cost as far as it allows.
struct CostRun
{
    explicit CostRun(const paneltest::Mesh& m, const boost::shared_ptr<prop_manager>& p)
        : mesh(m), props(p), joinery(MeshPtr(m), p)
    {
        // The callback reads *set, which is filled only after the panel_set_t constructor has
        // returned. The cost can therefore be asked for during merging but not while the set is
        // being built.
        set.reset(new panel_set_t(
            MeshPtr(mesh), [this](const panel_set_t::panel_ptr& c) { return cost(c); }, 3));
    }
    double cost(const panel_set_t::panel_ptr& candidate)
    {
        return quillfab::panel_cost(candidate, *set, joinery, *props);
    }
    size_t merge_all()
    {
        // Each step reports whether it merged anything, so the loop stops at the first step that
        // finds no allowed merge. No target count is involved: the cost alone decides where
        // merging ends.
        while (set->step_merge_tours()) {
        }
        return set->tours.size();
    }
    paneltest::Mesh mesh;
    boost::shared_ptr<prop_manager> props;
    quillfab::panel_joinery::trivial_joinery_t joinery;
    // Declared last so that it is destroyed first, while the joinery and the settings its callback
    // uses still exist.
    boost::shared_ptr<panel_set_t> set;
};

// The square's two triangles merged across the diagonal.
panel_set_t::panel_ptr Merged(const paneltest::Mesh& square)
{
    const panel_set_t::panel_ptr a(new panel_t(MeshPtr(square), OpenMesh::FaceHandle(0)));
    const panel_set_t::panel_ptr b(new panel_t(MeshPtr(square), OpenMesh::FaceHandle(1)));
    const OpenMesh::EdgeHandle diagonal =
        square->edge_handle(square->find_halfedge(OpenMesh::VertexHandle(0), OpenMesh::VertexHandle(2)));
    return panel_set_t::panel_ptr(new panel_t(MeshPtr(square), diagonal, a, b));
}

// Runs one fixed panel, the unit square folded open along its diagonal, through panel_cost under
// different settings. The square has perimeter 4, area 1 and two triangles, from which all the
// expected costs follow.
TEST(PanelCostTest, TheRulesOfTheSettingsOnAMergedSquare)
{
    const paneltest::Mesh square = paneltest::unit_square();
    const panel_set_t::panel_ptr both = Merged(square);
    const OpenMesh::EdgeHandle diagonal =
        square->edge_handle(square->find_halfedge(OpenMesh::VertexHandle(0), OpenMesh::VertexHandle(2)));
    // An outer edge of the square, which the merged panel has on its border. It is the counterpart
    // to the diagonal, which the panel folds across.
    const OpenMesh::EdgeHandle side =
        square->edge_handle(square->find_halfedge(OpenMesh::VertexHandle(0), OpenMesh::VertexHandle(1)));
    struct Row
    {
        const char* pCase;
        // A plain function pointer, so the lambdas in the table cannot capture anything. The two
        // edge numbers are passed in as arguments for that reason.
        void (*set)(prop_manager&, int diagonal, int side);
        double dCost;  // infinity when forbidden
    };
    // The fold on the diagonal is flat, an angle of 0. That it passes at 180 and fails at 0 means
    // the angle has to stay below the limit; being equal to it is not enough. For the area the
    // limit itself is still allowed: 1 against 1.0 passes, 1 against 0.99 does not, and 0 switches
    // the test off.
    const Row vRows[] = {
        {"defaults: the perimeter", [](prop_manager&, int, int) {}, 4},
        {"a flat fold at the 180 degree limit passes",
         [](prop_manager& p, int, int) { p.set_prop<double>("max_dihedral_angle", 180.0); }, 4},
        {"max_dihedral_angle 0 forbids even a flat fold",
         [](prop_manager& p, int, int) { p.set_prop<double>("max_dihedral_angle", 0.0); }, kInf},
        {"folding across an avoided edge",
         [](prop_manager& p, int d, int) { p.set_prop<std::vector<int>>("avoid_edges", {d}); }, kInf},
        {"an avoided edge on the boundary does not forbid",
         [](prop_manager& p, int, int s) { p.set_prop<std::vector<int>>("avoid_edges", {s}); }, 4},
        {"max_area 0 tests no area", [](prop_manager& p, int, int) { p.set_prop<double>("max_area", 0.0); }, 4},
        {"an area exactly max_area passes", [](prop_manager& p, int, int) { p.set_prop<double>("max_area", 1.0); }, 4},
        {"an area above max_area", [](prop_manager& p, int, int) { p.set_prop<double>("max_area", 0.99); }, kInf},
        {"the length weight counts triangles",
         [](prop_manager& p, int, int) { p.set_prop<double>("merge_length_weight", 0.5); }, 5},
        {"compactness", [](prop_manager& p, int, int) { p.set_prop<bool>("is_compactness_cost", true); },
         16 / (4 * M_PI)},
        {"convexity wins over compactness",
         [](prop_manager& p, int, int) {
             // With both flags set the result has to be convexity's 0. The 1.27 of compactness
             // would show that the other flag was looked at first.
             p.set_prop<bool>("is_compactness_cost", true);
             p.set_prop<bool>("is_convexity_cost", true);
         },
         0},  // a convex panel: mean corner angle pi
        // The square lies along its diagonal, sqrt 2 wide and high; turned
        // any way its box is between 1 and sqrt 2 on a side.
        {"a square fitting the stock turned",
         [](prop_manager& p, int, int) {
             // Both stock sides are 1.5, above sqrt 2 (about 1.414), so this fits in any position.
             p.set_prop<bool>("limit_size", true);
             p.set_prop<double>("stock_width", 1.5);
             p.set_prop<double>("stock_height", 1.5);
         },
         4},
        {"a square larger than the stock however turned",
         [](prop_manager& p, int, int) {
             p.set_prop<bool>("limit_size", true);
             // The height keeps its default of 24, so the width alone decides: however the square
             // is turned its box is at least 1 wide, more than 0.99.
             p.set_prop<double>("stock_width", 0.99);
         },
         kInf},
        {"without limit_size any stock", [](prop_manager& p, int, int) { p.set_prop<double>("stock_width", 0.1); }, 4},
        {"without rotating parts the stock still limits the size",
         [](prop_manager& p, int, int) {
             // A height of 1.4 tells the two modes apart. The square could be turned to a 1 x 1
             // box that fits, but as it lies it is about 1.414 high, so with rotation off it has
             // to be refused.
             p.set_prop<bool>("limit_size", true);
             p.set_prop<bool>("is_part_rotating", false);
             p.set_prop<double>("stock_height", 1.4);
         },
         kInf},
        {"without rotating parts a square that fits as it lies",
         [](prop_manager& p, int, int) {
             p.set_prop<bool>("limit_size", true);
             p.set_prop<bool>("is_part_rotating", false);
             p.set_prop<double>("stock_width", 1.5);
             p.set_prop<double>("stock_height", 1.5);
         },
         4},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.pCase);
        // Every row starts from fresh defaults. Sharing one manager would let a limit set by one
        // row decide the cost of the next.
        const auto props = CostSettings();
        row.set(*props, diagonal.idx(), side.idx());
        quillfab::panel_joinery::trivial_joinery_t joinery(MeshPtr(square), props);
        // panel_cost wants a panel set to go with the candidate. This one is never merged, so its
        // own cost function can return a constant.
        const boost::shared_ptr<panel_set_t> set(new panel_set_t(
            MeshPtr(square), [](const panel_set_t::panel_ptr&) { return 0.0; }, 0));
        const double cost = quillfab::panel_cost(both, *set, joinery, *props);
        // Infinity minus infinity is not a number, so a forbidden panel cannot be compared by
        // tolerance. The sign is checked as well, because minus infinity would make the merge the
        // most attractive one.
        if (std::isinf(row.dCost))
            EXPECT_TRUE(std::isinf(cost) && cost > 0) << cost;
        else
            EXPECT_NEAR(cost, row.dCost, 1e-12);
    }
}

// Tests the size limit at its very edge: a panel equal to the stock passes, and one larger by 1e-9
// does not, so the comparison may not round or allow a tolerance of that size.
TEST(PanelCostTest, APanelExactlyAsLargeAsTheStockPassesAsItLies)
{
    const paneltest::Mesh square = paneltest::unit_square();
    const panel_set_t::panel_ptr both = Merged(square);
    // The panel's size is measured from its own border points. Writing sqrt 2 here could differ in
    // the last digit from what the flattening computed, and the equal case would then no longer be
    // equal.
    double w = 0, h = 0;
    {
        // The starting values lie far outside any coordinate of a unit square, so the first border
        // point replaces all four.
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const auto& p : both->border) {
            x0 = std::min(x0, p.pos.x());
            x1 = std::max(x1, p.pos.x());
            y0 = std::min(y0, p.pos.y());
            y1 = std::max(y1, p.pos.y());
        }
        w = x1 - x0;
        h = y1 - y0;
    }
    for (const double shrink : {0.0, 1e-9}) {
        const auto props = CostSettings();
        props->set_prop<bool>("limit_size", true);
        props->set_prop<bool>("is_part_rotating", false);
        props->set_prop<double>("stock_width", w);
        props->set_prop<double>("stock_height", h - shrink);
        quillfab::panel_joinery::trivial_joinery_t joinery(MeshPtr(square), props);
        const boost::shared_ptr<panel_set_t> set(new panel_set_t(
            MeshPtr(square), [](const panel_set_t::panel_ptr&) { return 0.0; }, 0));
        const double cost = quillfab::panel_cost(both, *set, joinery, *props);
        // Reads as: forbidden exactly when the stock was shrunk. With shrink 0 the cost has to be
        // finite, with 1e-9 it has to be infinite.
        EXPECT_EQ(std::isinf(cost), shrink != 0) << cost;
    }
}

// Three runs on the same cube, each with its own panel set, show how the fold limit bounds the
// merging: free folding, no folding and flat folding only.
TEST(PanelCostTest, ACubeMergesByDefaultAndNotAtAllWithoutAllowedFolds)
{
    const paneltest::Mesh box = CostCube();
    {
        // With the length as cost the cube opens into a few tours, none
        // touching itself.
        CostRun run(box, CostSettings());
        // Joining just the two triangles of every side already gives 6 tours. Going further
        // depends on the order of merges, so the test sets an upper bound and not an exact number.
        EXPECT_LE(run.merge_all(), 6u);
        for (const auto& tour : run.set->tours)
            EXPECT_FALSE(tour->touches_self());
    }
    {
        const auto props = CostSettings();
        props->set_prop<double>("max_dihedral_angle", 0.0);
        CostRun run(box, props);
        // At a limit of 0 even the flat folds inside the sides are refused, so the 12 triangles
        // stay single.
        EXPECT_EQ(run.merge_all(), 12u);
    }
    {
        // Folds below a right angle only: the six squares.
        const auto props = CostSettings();
        props->set_prop<double>("max_dihedral_angle", 45.0);
        CostRun run(box, props);
        EXPECT_EQ(run.merge_all(), 6u);
    }
}

}  // namespace

// ---- Panel manager ----------------------------------------------------------

namespace {

using panel_manager = quillfab::paneler::panel_manager;

// Fixes the seed and asks for six tours instead of the default one, so that merging stops early
// and layouts have several parts to place.
boost::shared_ptr<prop_manager> ManagerSettings(const char* joinery)
{
    auto props = CostSettings();
    props->set_prop<std::string>("joinery", joinery);
    props->set_prop<int>("seed", 4);
    props->set_prop<int>("target_num_tours", 6);
    return props;
}

// Turns the records into plain texts, so that comparing with an empty list prints the actual
// messages when a test fails and not just a count.
std::vector<std::string> ErrorTexts(const panel_manager::errors_t& errors)
{
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e->str());
    return out;
}

}  // namespace

// Runs the manager's two steps in their order, compute_panel and then compute_parts on the tours
// it gave, once for each accepted joinery.
TEST(PanelManagerTest, EveryJoineryGivesOnePartPerTourOfAnIcosphere)
{
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    for (const char* style :
         {"diamond", "puzzle", "seam", "ticked", "gear", "tab", "multitab", "tongue", "rivet", "laced", "trivial"}) {
        SCOPED_TRACE(style);
        panel_manager manager(ManagerSettings(style), MeshPtr(sphere));
        panel_manager::set_ptr tours;
        panel_manager::errors_t errors;
        // The last argument is the page budget, and 0 means that there is none, as the next test
        // shows.
        manager.compute_panel(MeshPtr(sphere), tours, errors, 0);
        ASSERT_TRUE(tours);
        EXPECT_FALSE(tours->tours.empty());  // some styles refuse merges their joints would not fit
        quillfab::part_list_t parts;
        manager.compute_parts(tours, parts, errors);
        EXPECT_EQ(parts.size(), tours->tours.size());
        // Both calls add to the same list, so this one check covers errors from the merging and
        // from the making of parts.
        EXPECT_EQ(ErrorTexts(errors), std::vector<std::string>());
    }
}

// Checks the page budget against the flat area. A page of 2 x 2 holds 4, so one page is too little
// for a surface of about 12, while four pages offer 16 and pass.
TEST(PanelManagerTest, APageBudgetBelowTheFlatAreaThrowsBeforeAnyPart)
{
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    auto props = ManagerSettings("trivial");
    props->set_prop<double>("page_width", 2.0);
    props->set_prop<double>("page_height", 2.0);  // 4 against the sphere's 12
    panel_manager manager(props, MeshPtr(sphere));
    panel_manager::set_ptr tours;
    panel_manager::errors_t errors;
    EXPECT_THROW(manager.compute_panel(MeshPtr(sphere), tours, errors, 1), quillfab::paneler::too_many_pages_t);
    // The exception comes before the output pointer is set, so a caller that catches it does not
    // find a half-made result.
    EXPECT_FALSE(tours);
    manager.compute_panel(MeshPtr(sphere), tours, errors, 4);
    EXPECT_TRUE(tours);
    // Without the reset the pointer would still hold the result of the four-page run and the last
    // check would pass whatever the call did.
    tours.reset();
    manager.compute_panel(MeshPtr(sphere), tours, errors, 0);
    EXPECT_TRUE(tours);
}

// The layouts argument is both input and output, and the two algorithms treat it differently. The
// test calls each twice on the same list to see whether the list grows.
TEST(PanelManagerTest, SimpleLayoutsAppendAdvancedOnesReplaceAndOversizedPartsAreErrors)
{
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    auto props = ManagerSettings("trivial");
    props->set_prop<double>("page_width", 12.0);
    props->set_prop<double>("page_height", 12.0);
    panel_manager manager(props, MeshPtr(sphere));
    panel_manager::set_ptr tours;
    panel_manager::errors_t errors;
    manager.compute_panel(MeshPtr(sphere), tours, errors, 0);
    quillfab::part_list_t parts;
    manager.compute_parts(tours, parts, errors);
    ASSERT_FALSE(parts.empty());
    panel_manager::layouts_t layouts;
    props->set_prop<std::string>("layout_algorithm", "simple");
    manager.compute_layouts(parts, layouts, errors);
    manager.compute_layouts(parts, layouts, errors);
    EXPECT_EQ(layouts.size(), 2u);
    // Laying out also has to leave the settings with no changes pending, even though a setting was
    // written just before.
    EXPECT_TRUE(props->changed_props.empty());
    props->set_prop<std::string>("layout_algorithm", "advanced");
    manager.compute_layouts(parts, layouts, errors);
    // How many entries the advanced algorithm produces is not fixed here. The test only needs a
    // second call to leave the same number.
    const size_t frames = layouts.size();
    manager.compute_layouts(parts, layouts, errors);
    EXPECT_EQ(layouts.size(), frames);
    EXPECT_EQ(ErrorTexts(errors), std::vector<std::string>());

    // On a page smaller than every part nothing is placed off the page:
    // each part is an error instead.
    props->set_prop<std::string>("layout_algorithm", "simple");
    // The manager reads the shared settings anew on each call, so changing the page here takes
    // effect without building another manager.
    props->set_prop<double>("page_width", 0.2);
    props->set_prop<double>("page_height", 0.2);
    layouts.clear();
    manager.compute_layouts(parts, layouts, errors);
    // The list was shown to be empty a few lines up and was not touched since, so its size counts
    // the errors of this one call.
    ASSERT_EQ(errors.size(), parts.size());
    // rfind with position 0 can match only at the start of the text, so a result of 0 means that
    // the text begins with this prefix.
    for (const auto& text : ErrorTexts(errors)) EXPECT_EQ(text.rfind("part layout: a part of ", 0), 0u) << text;
    // A layout is still appended when nothing fits. Callers therefore cannot take its presence to
    // mean that parts were placed, which is why the parts are counted as well.
    ASSERT_EQ(layouts.size(), 1u);
    size_t placed = 0;
    for (const auto& page : layouts[0]) placed += page.size();
    EXPECT_EQ(placed, 0u);
}

// Covers three outcomes of a symmetric run: mirrored tours, a mirroring that fails and is recorded
// while the unmirrored result is kept, and the combination with one_strip, which throws.
TEST(PanelManagerTest, AFailedMirroringIsReportedAndStripsAreNotMirrored)
{
    {
        // A box centred on the plane: the half's tours come back twice.
        paneltest::Mesh centred = quill::make_ref<quill::TriMesh>();
        // From corner -1 with side 2 the box spans -1 to 1, so the default plane x = 0 cuts it in
        // the middle.
        geomtest::add_cube(*centred, geomtest::Vec3(-1, -1, -1), 2.0);
        auto props = ManagerSettings("trivial");
        props->set_prop<bool>("symmetric", true);
        panel_manager manager(props, MeshPtr(centred));
        panel_manager::set_ptr tours;
        panel_manager::errors_t errors;
        testing::internal::CaptureStdout();
        manager.compute_panel(MeshPtr(centred), tours, errors, 0);
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(tours);
        EXPECT_TRUE(errors.empty());
        // Every tour of the half has its mirror image, so the total has to be even.
        EXPECT_EQ(tours->tours.size() % 2, 0u);
        EXPECT_NE(said.find("resulting panel set has " + std::to_string(tours->tours.size()) + " panels."),
                  std::string::npos);
        // The mesh behind the tours has to be closed again. An open border would mean that the two
        // halves were not joined along the plane.
        EXPECT_FALSE(tours->mesh->has_boundary());
    }
    // A box a millionth off the plane: with no snapping its face next to
    // the plane lies within the mirroring's tolerance, which refuses it.
    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*box, geomtest::Vec3(1e-6, 0, 0), 1.0);
    auto props = ManagerSettings("trivial");
    props->set_prop<bool>("symmetric", true);
    // The default of 0.01 would pull the face at x = 1e-6 onto the plane. At 0 the face stays
    // where it is, and the failure below can happen.
    props->set_prop<double>("symmetry_epsilon", 0.0);
    panel_manager manager(props, MeshPtr(box));
    panel_manager::set_ptr tours;
    panel_manager::errors_t errors;
    testing::internal::CaptureStdout();
    manager.compute_panel(MeshPtr(box), tours, errors, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(tours);
    EXPECT_EQ(tours->mesh->n_faces(), 12u);  // the half, here the whole box
    EXPECT_EQ(ErrorTexts(errors),
              std::vector<std::string>{"symmetry: mesh_t mirror: a triangle lies entirely on the symmetry plane"});

    // Symmetry is still switched on, and together with a single strip the call throws instead of
    // adding a record to the list.
    props->set_prop<bool>("one_strip", true);
    EXPECT_THROW(manager.compute_panel(MeshPtr(box), tours, errors, 0), std::runtime_error);
}

// For each tour the test demands a part, and in each part exactly one polygon that is not green.
TEST(PanelManagerTest, ThePerforatedPuzzleGivesEveryTourOfABoxAndAnIcosphereAPart)
{
    // Faces whose third corner is as far from both ends of a border edge
    // (the box's diagonals, the icosphere's isosceles triangles) put that
    // corner on the cut that measures the fold. Every part has its dashes
    // and fold reliefs as separate green polygons: the box folds at right
    // angles, the icosphere's folds need reliefs too.
    struct case_t
    {
        const char* name;
        paneltest::Mesh mesh;
    };
    for (const case_t& c : {case_t{"CAD box", CostCube()}, case_t{"icosphere", quill::sphere_mesh(1, geomtest::Vec3(), 1.0)}}) {
        SCOPED_TRACE(c.name);
        auto props = ManagerSettings("puzzle");
        props->set_prop<bool>("perforate", true);
        panel_manager manager(props, MeshPtr(c.mesh));
        panel_manager::set_ptr tours;
        panel_manager::errors_t errors;
        manager.compute_panel(MeshPtr(c.mesh), tours, errors, 0);
        ASSERT_TRUE(tours);
        quillfab::part_list_t parts;
        manager.compute_parts(tours, parts, errors);
        EXPECT_EQ(ErrorTexts(errors), std::vector<std::string>());
        // With the empty error list above, this rules out a tour that was dropped without a
        // record.
        ASSERT_EQ(parts.size(), tours->tours.size());
        for (const auto& part : parts) {
            const size_t green =
                std::count(part->colors.begin(), part->colors.end(), quillfab::part_t::color_t(0, 1, 0));
            // Needed beside the next check: a part with a single polygon and no green would
            // satisfy 0 == 1 - 1 and look complete.
            EXPECT_GT(green, 0u) << "part " << part->name;
            EXPECT_EQ(green, part->polygons.size() - 1) << "part " << part->name;
        }
    }
}

// Shows that a failure stays with the tour or layout it belongs to: the other tours still get
// parts, and the caller gets records instead of an exception.
TEST(PanelManagerTest, FailedPartsAndLayoutsComeBackAsErrors)
{
    // Unmerged, the two slivers of a collapsed corner keep their 1e-9 edge
    // as a border; the perforated puzzle cannot measure that edge's fold, so
    // those two tours get no part and each failure is a "joinery" record.
    // A page of -1 x 12 cannot hold a physics layout.
    const paneltest::Mesh box = CollapsedCornerBox();
    auto props = ManagerSettings("puzzle");
    props->set_prop<bool>("perforate", true);
    // The box has 14 triangles, so a target of 14 is met from the start and no merge happens. Any
    // merge across the short edge would take it off the borders and the failure would not appear.
    props->set_prop<int>("target_num_tours", 14);
    panel_manager manager(props, MeshPtr(box));
    panel_manager::set_ptr tours;
    panel_manager::errors_t errors;
    manager.compute_panel(MeshPtr(box), tours, errors, 0);
    ASSERT_EQ(tours->tours.size(), 14u);
    quillfab::part_list_t parts;
    manager.compute_parts(tours, parts, errors);
    EXPECT_EQ(parts.size(), 12u);
    // 14 tours less 12 parts leaves 2, one record for each of the two slivers.
    ASSERT_EQ(errors.size(), tours->tours.size() - parts.size());
    for (const auto& text : ErrorTexts(errors))
        EXPECT_EQ(text.rfind("joinery: is_intersect_triangle_plane: ", 0), 0u) << text;

    // Goes back to plain joinery on the same manager and the same tours. All 14 parts are made
    // now, so the errors after this point can come only from the layout.
    props->set_prop<std::string>("joinery", "trivial");
    props->set_prop<bool>("perforate", false);
    parts.clear();
    errors.clear();
    manager.compute_parts(tours, parts, errors);
    ASSERT_EQ(parts.size(), tours->tours.size());
    // Starts with one empty layout so that the test can tell that the failed call neither adds to
    // the list nor empties it.
    panel_manager::layouts_t layouts(1);
    props->set_prop<std::string>("layout_algorithm", "advanced");
    props->set_prop<double>("page_width", -1.0);
    props->set_prop<double>("page_height", 12.0);
    manager.compute_layouts(parts, layouts, errors);
    EXPECT_EQ(layouts.size(), 1u);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back()->str().rfind("part layout: ", 0), 0u) << errors.back()->str();
}

// ---- Paneler ----------------------------------------------------------------

namespace {

/// The paneler's settings with the host's, writing EPS cut files into `out`.
boost::shared_ptr<prop_manager> PanelerSettings(const std::string& out)
{
    auto props = CostSettings();
    props->add_prop<std::string>("filename", "", true);
    props->add_prop<bool>("is_console", false, true);
    props->add_prop<double>("unit_conversion", 72.0, true);
    props->set_prop<std::string>("joinery", "trivial");
    props->set_prop<int>("seed", 4);
    props->set_prop<int>("target_num_tours", 3);
    props->set_prop<std::string>("output_dir", out);
    props->set_prop<std::string>("format", "eps");
    return props;
}

paneltest::Mesh Cube()
{
    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*box, geomtest::Vec3(), 1.0);
    return box;
}

/// A flat grid of n triangles (n even: n / 2 unit squares in a row of rows
/// 20 wide; an odd n adds one triangle on the last square's top).
paneltest::Mesh Grid(int n)
{
    paneltest::Mesh mesh = quill::make_ref<quill::TriMesh>();
    // The row count is rounded up. For 2401 triangles there are 1200 squares in 60 rows of 20,
    // which leaves one triangle over.
    const int squares = n / 2, columns = 20, rows = (squares + columns - 1) / columns;
    std::vector<OpenMesh::VertexHandle> v;
    // One row of vertices more than the squares need, because the extra triangle of an odd count
    // has its tip there.
    for (int j = 0; j <= rows + 1; ++j)
        for (int i = 0; i <= columns; ++i) v.push_back(mesh->add_vertex(quill::TriMesh::Point(i, j, 0)));
    // Vertices are stored row by row with 21 to a row, one more than there are columns.
    const auto at = [&](int i, int j) { return v[j * (columns + 1) + i]; };
    int made = 0;
    for (int k = 0; k < squares; ++k) {
        const int i = k % columns, j = k / columns;
        mesh->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        mesh->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        made += 2;
    }
    // For 2401 the loop has made 2400, so this adds the last one above the first column of the top
    // row. Its base runs against the direction of the square's top edge, as two faces sharing an
    // edge must.
    if (made < n) mesh->add_face(at(0, rows), at(1, rows), at(0, rows + 1));
    return mesh;
}

using printtest::count_lines;
using printtest::file_exists;
using printtest::folder_entries;
using printtest::write_file;

// Takes path() and m_root from its base, which the tests below use for their input and output
// files.
class PanelerTest : public printtest::TempFolderTest
{
};

}  // namespace

// Follows one paneler through its life: a run with no file, two runs on the same mesh, and a
// reload. All the output is captured in one piece, so the counts below are totals over the three
// runs.
TEST_F(PanelerTest, ARunSaysWhatItDidAndNeedsAMeshForANewFile)
{
    auto props = PanelerSettings(path("out"));
    // Capturing begins before the constructor because its own message is expected as the very
    // first output.
    testing::internal::CaptureStdout();
    quillfab::paneler paneler(props);
    // Without a file name nothing runs, but the run is recorded.
    EXPECT_EQ(paneler.panel(false, 0, nullptr), 0);
    boost::shared_ptr<panel_set_t> result;
    paneler.getResult(result);
    EXPECT_FALSE(result);
    EXPECT_EQ(paneler.print(), 0);

    const paneltest::Mesh box = Cube();
    paneler.handle_mesh_load(MeshPtr(box));
    props->set_prop<std::string>("filename", "models/box.obj");
    EXPECT_EQ(paneler.panel(true, 0, nullptr), 0);
    paneler.getResult(result);
    ASSERT_TRUE(result);
    const size_t tours = result->tours.size();
    EXPECT_TRUE(props->changed_props.empty());
    EXPECT_EQ(paneler.panel(true, 0, nullptr), 0);  // the same file: no complaint
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("In paneler::paneler()\n", 0), 0u) << said;
    EXPECT_EQ(count_lines(said, "ERROR: Mesh required!"), 1) << said;
    // Two runs had a mesh and each says this once with the same number of tours. The run without a
    // file must not add a third.
    EXPECT_EQ(count_lines(said, "Merged down to " + std::to_string(tours) + (tours == 1 ? " panel" : " panels")), 2)
        << said;
    EXPECT_NE(said.find("layout coverage fractions = ["), std::string::npos) << said;
    EXPECT_EQ(said.find("TOO MANY TRIANGLES"), std::string::npos);
    EXPECT_EQ(said.find("is degenerate"), std::string::npos);
    // The base name is the file name without its folder and extension: "models/box.obj" gives
    // "box".
    EXPECT_TRUE(file_exists(path("out/box-panels-0.eps")));
    EXPECT_FALSE(file_exists(path("out/box-labels-0.eps")));

    // Loading another mesh drops the result.
    paneler.handle_mesh_load(MeshPtr(box));
    // getResult has to overwrite the caller's pointer with an empty one here, since it still holds
    // the earlier result.
    paneler.getResult(result);
    EXPECT_FALSE(result);
}

TEST_F(PanelerTest, MoreThan2400TrianglesAndSliversAreReported)
{
    struct case_t
    {
        int faces;
        bool warned;
    };
    // The two cases sit on either side of the limit: 2400 is still accepted silently and 2401 is
    // the first count to be reported.
    for (const case_t& c : {case_t{2400, false}, case_t{2401, true}}) {
        auto props = PanelerSettings(path("out"));
        // A target above the face count is met at once, so every triangle stays a panel and the
        // reported number equals the face count.
        props->set_prop<int>("target_num_tours", 100000);  // no merging
        props->set_prop<std::string>("filename", "grid.obj");
        testing::internal::CaptureStdout();
        quillfab::paneler paneler(props);
        const paneltest::Mesh grid = Grid(c.faces);
        ASSERT_EQ(grid->n_faces(), static_cast<size_t>(c.faces));
        paneler.handle_mesh_load(MeshPtr(grid));
        EXPECT_EQ(paneler.panel(false, 0, nullptr), 0);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find("TOO MANY TRIANGLES 2401\n") != std::string::npos, c.warned) << c.faces;
        EXPECT_NE(said.find("Merged down to " + std::to_string(c.faces) + " panels"), std::string::npos);
    }
    // A sliver among CAD-box triangles.
    paneltest::Mesh box = Cube();
    // The sliver stands apart from the cube, 1 long and 1e-5 high. The cube has faces 0 to 11, so
    // the new one is number 12 in the message.
    const auto a = box->add_vertex(quill::TriMesh::Point(3, 0, 0));
    const auto b = box->add_vertex(quill::TriMesh::Point(4, 0, 0));
    const auto c = box->add_vertex(quill::TriMesh::Point(3.5, 1e-5, 0));
    box->add_face(a, b, c);
    auto props = PanelerSettings(path("out"));
    props->set_prop<std::string>("filename", "box.obj");
    testing::internal::CaptureStdout();
    quillfab::paneler paneler(props);
    paneler.handle_mesh_load(MeshPtr(box));
    paneler.panel(false, 0, nullptr);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Triangle 12 is degenerate (min altitude 1e-05 < "), std::string::npos) << said;
}

// Compares the whole content of the output folder, so a file too many fails as much as one too
// few. The expected names are in character order.
TEST_F(PanelerTest, CutFilesGoIntoTheOutputFolderUnderTheirExactNames)
{
    struct case_t
    {
        const char* joinery;
        bool labels, perforate;
        std::vector<std::string> files;
    };
    // The third file appears only for perforated parts without separate labels. With separate
    // labels the perforated puzzle goes back to two files, labels and panels.
    for (const case_t& c : {case_t{"trivial", false, false, {"box-panels-0.eps"}},
                            case_t{"trivial", true, false, {"box-labels-0.eps", "box-panels-0.eps"}},
                            case_t{"puzzle", false, false, {"box-panels-0.eps"}},
                            case_t{"puzzle", false, true, {"box-flexures-0.eps", "box-frames-0.eps", "box-panels-0.eps"}},
                            case_t{"puzzle", true, true, {"box-labels-0.eps", "box-panels-0.eps"}}}) {
        SCOPED_TRACE(testing::Message() << c.joinery << " " << c.labels << " " << c.perforate);
        // Every case writes into a folder of its own, such as "out-puzzle01" for labels off and
        // perforation on, so files of one case cannot appear in the listing of another.
        const std::string out = path(std::string("out-") + c.joinery + std::to_string(c.labels) + std::to_string(c.perforate));
        auto props = PanelerSettings(out);
        props->set_prop<std::string>("joinery", c.joinery);
        props->set_prop<bool>("is_separate_labels", c.labels);
        props->set_prop<bool>("perforate", c.perforate);
        props->set_prop<std::string>("filename", "c:/models/box.obj");
        testing::internal::CaptureStdout();
        quillfab::paneler paneler(props);
        const paneltest::Mesh box = Cube();
        paneler.handle_mesh_load(MeshPtr(box));
        EXPECT_EQ(paneler.panel(true, 0, nullptr), 0);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(folder_entries(out), c.files) << said;
        // Three files occur in just one case of the table, the one that splits off the flexures.
        if (c.files.size() == 3) {
            // The perforations and fold reliefs are green, and go to the
            // flexures file alone.
            const std::string green = "0.000000 1.000000 0.000000 setrgbcolor";
            const std::string flexures = printtest::read_file(out + "/box-flexures-0.eps");
            EXPECT_GT(count_lines(flexures, green), 0);
            EXPECT_EQ(flexures.find("1.000000 0.000000 1.000000 setrgbcolor"), std::string::npos);
            EXPECT_EQ(count_lines(printtest::read_file(out + "/box-panels-0.eps"), green), 0);
        }
    }

    // "none" writes nothing but still clears the earlier cut files of the
    // base, and only those: no other names, nothing below the folder.
    const std::string out = path("kept");
    // This folder has a name like a cut file, so clearing by name alone would take it and its
    // content. Creating it also creates "kept", which the files below need.
    std::filesystem::create_directories(path("kept/box-panels-1.eps"));
    // These four are to go although their numbers and extensions differ from what this run would
    // write.
    write_file(path("kept/box-panels-0.eps"), "old");
    write_file(path("kept/box-labels-3.pdf"), "old");
    write_file(path("kept/box-frames-0.eps"), "old");
    write_file(path("kept/box-flexures-2.dxf"), "old");
    // The names to keep each miss the pattern in one respect: no dash after the base, a word in
    // place of the number, a further extension, or another base.
    write_file(path("kept/box_notes.txt"), "mine");
    write_file(path("kept/box-panels-notes.eps"), "mine");
    write_file(path("kept/box-panels-0.eps.bak"), "mine");
    write_file(path("kept/other-panels-0.eps"), "mine");
    write_file(path("kept/box-panels-1.eps/inside.eps"), "mine");
    auto props = PanelerSettings(out);
    props->set_prop<std::string>("format", "none");
    props->set_prop<std::string>("filename", "box.obj");
    testing::internal::CaptureStdout();
    quillfab::paneler paneler(props);
    const paneltest::Mesh box = Cube();
    paneler.handle_mesh_load(MeshPtr(box));
    EXPECT_EQ(paneler.panel(true, 0, nullptr), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(folder_entries(out), (std::vector<std::string>{"box-panels-0.eps.bak", "box-panels-1.eps",
                                                              "box-panels-notes.eps", "box_notes.txt",
                                                              "other-panels-0.eps"}));
    EXPECT_TRUE(file_exists(path("kept/box-panels-1.eps/inside.eps")));
}

// With no output folder set the files go into a folder relative to the working directory, so the
// test has to move there to keep the result inside its temporary folder.
TEST_F(PanelerTest, AnEmptyOutputFolderIsOneNamedLikeTheFileAndNamesWithoutABaseAreRefused)
{
    // The working directory belongs to the whole process and has to be put back at the end. The
    // block in between uses EXPECT and not ASSERT, since an ASSERT would leave the test before
    // that happens.
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(m_root);
    {
        auto props = PanelerSettings("");
        props->set_prop<std::string>("filename", "c:/models/bunny.obj");
        testing::internal::CaptureStdout();
        quillfab::paneler paneler(props);
        const paneltest::Mesh box = Cube();
        paneler.handle_mesh_load(MeshPtr(box));
        EXPECT_EQ(paneler.panel(true, 0, nullptr), 0);
        // A file that belongs to nobody's base name. If one of the refused names were treated as
        // having an empty base, clearing old cut files could reach it.
        write_file(path("keep.eps"), "mine");
        for (const char* name : {"models/.obj", "..obj", "...obj"}) {
            props->set_prop<std::string>("filename", name);
            // The file name has changed, so the mesh is loaded again; otherwise the run could stop
            // for want of a mesh before it looks at the name.
            paneler.handle_mesh_load(MeshPtr(box));
            EXPECT_THROW(paneler.panel(true, 0, nullptr), std::runtime_error) << name;
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(folder_entries(path("bunny")), std::vector<std::string>{"bunny-panels-0.eps"});
    }
    std::filesystem::current_path(here);
    // The listing proves two things at once: the refused names made no folder, and the foreign
    // file is still there.
    EXPECT_EQ(folder_entries(m_root), (std::vector<std::string>{"bunny", "keep.eps"}));
}

// Each failure is run twice, without and with "is_console". The message has to appear both times,
// and only the return value differs.
TEST_F(PanelerTest, AConsoleHostGetsTheExitCodeOfTheFailedStep)
{
    // A failed mirroring (a box a millionth off the plane) is 1, a part the
    // joinery cannot make (the perforated puzzle across a collapsed corner's
    // 1e-9 edge) 2, cut files that cannot be written (the output folder is
    // a file) 3. Without "is_console" the runs go on and return 0.
    paneltest::Mesh near = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*near, geomtest::Vec3(1e-6, 0, 0), 1.0);
    const paneltest::Mesh collapsed = CollapsedCornerBox();
    write_file(path("blocked"), "a file");
    struct case_t
    {
        bool symmetric;
        std::string out;
        const char* line;
        int code;
    };
    for (const bool console : {false, true})
        for (const case_t& c : {case_t{true, path("out"), "symmetry error: mesh_t mirror: a triangle lies entirely on the symmetry plane", 1},
                                case_t{false, path("out"), "joinery error: is_intersect_triangle_plane: ", 2},
                                case_t{false, path("blocked"), "export error: ", 3}}) {
            SCOPED_TRACE(testing::Message() << console << " " << c.code);
            auto props = PanelerSettings(c.out);
            props->set_prop<bool>("is_console", console);
            props->set_prop<bool>("symmetric", c.symmetric);
            props->set_prop<double>("symmetry_epsilon", 0.0);
            props->set_prop<std::string>("filename", "near.obj");
            // Only the joinery case needs these settings. A target of 14 keeps the collapsed box
            // unmerged, so the short edge stays on a border where the joinery has to measure it.
            if (c.code == 2) {
                props->set_prop<std::string>("joinery", "puzzle");
                props->set_prop<bool>("perforate", true);
                props->set_prop<int>("target_num_tours", 14);
            }
            testing::internal::CaptureStdout();
            quillfab::paneler paneler(props);
            // The near box serves the symmetry and the export case. For the latter, symmetry is
            // off and its small offset has no effect.
            paneler.handle_mesh_load(MeshPtr(c.code == 2 ? collapsed : near));
            const int code = paneler.panel(true, 0, nullptr);
            const std::string said = testing::internal::GetCapturedStdout();
            EXPECT_EQ(code, console ? c.code : 0);
            EXPECT_NE(said.find(c.line), std::string::npos) << said;
        }
}

// Runs the real program as a separate process, so it checks that the paneler's return value
// reaches the shell and that settings arrive as name=value arguments.
TEST_F(PanelerTest, TheDriverProgramExitsWithThePanelersCode)
{
    // fabstyle's panels style on a 12-triangle box: cut files and exit 0; the
    // same box a millionth off the symmetry plane cannot be mirrored: 1.
    const auto box_obj = [](bool shifted) {
        // Numbers as text: the case runs with German number formatting.
        std::string obj;
        // The same bit numbering as in the collapsed box, but OBJ counts vertices from 1, so the
        // faces run from 1 to 8. The values passed through to_string are whole numbers and have no
        // decimal sign to go wrong.
        for (int i = 0; i < 8; ++i)
            obj += std::string("v ") + (i & 1 ? (shifted ? "1.000001" : "1") : (shifted ? "0.000001" : "0")) + " " +
                   std::to_string((i >> 1) & 1) + " " + std::to_string((i >> 2) & 1) + "\n";
        obj += "f 1 3 4\nf 1 4 2\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\nf 3 7 8\nf 3 8 4\nf 1 5 7\nf 1 7 3\n"
               "f 2 4 8\nf 2 8 6\n";
        return obj;
    };
    write_file(path("box.obj"), box_obj(false));
    write_file(path("near.obj"), box_obj(true));
    std::filesystem::create_directories(path("out"));
    EXPECT_EQ(printtest::program_exit_code({FABSTYLE_PROGRAM, "panels", path("box.obj"), path("out"), "joinery=trivial",
                                            "target_num_tours=3"}),
              0);
    EXPECT_TRUE(file_exists(path("out/box-panels-0.eps")));
    // The epsilon has to be 0 here as well, or the default would snap the box onto the plane and
    // the run would succeed.
    EXPECT_EQ(printtest::program_exit_code({FABSTYLE_PROGRAM, "panels", path("near.obj"), path("out"), "joinery=trivial",
                                            "symmetric=true", "symmetry_epsilon=0"}),
              1);
}

// Uses one paneler for two failing layouts. In both the run returns 0, as "is_console" is off, and
// the failures are to be found in the output and in layout_errors.
TEST_F(PanelerTest, ALayoutFailureAndPartsLargerThanThePageAreSaidAndKept)
{
    // A page of -1 x 12 cannot hold the physics layout: the run says so,
    // keeps the record and goes on without cut files.
    auto props = PanelerSettings(path("out"));
    props->set_prop<std::string>("layout_algorithm", "advanced");
    props->set_prop<double>("page_width", -1.0);
    props->set_prop<double>("page_height", 12.0);
    props->set_prop<std::string>("filename", "box.obj");
    testing::internal::CaptureStdout();
    quillfab::paneler paneler(props);
    const paneltest::Mesh box = Cube();
    paneler.handle_mesh_load(MeshPtr(box));
    EXPECT_EQ(paneler.panel(true, 0, nullptr), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("layout error: "), std::string::npos) << said;
    ASSERT_FALSE(paneler.layout_errors.empty());
    for (const auto& e : paneler.layout_errors) EXPECT_EQ(e->str().rfind("part layout: ", 0), 0u) << e->str();
    // Not even the folder is created when there is no layout to write.
    EXPECT_FALSE(std::filesystem::exists(path("out")));

    // On a page smaller than the parts none is placed off the page.
    props->set_prop<std::string>("layout_algorithm", "simple");
    props->set_prop<double>("page_width", 0.2);
    props->set_prop<double>("page_height", 0.2);
    // The records stay with the paneler after a run, so they are cleared here to make the count
    // below refer to the second run alone.
    paneler.layout_errors.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(paneler.panel(true, 0, nullptr), 0);
    const std::string small = testing::internal::GetCapturedStdout();
    boost::shared_ptr<panel_set_t> tours;
    paneler.getResult(tours);
    ASSERT_TRUE(tours);
    // Each tour becomes one part and each part is too large for a page of 0.2 x 0.2, so there is
    // one error for every tour.
    EXPECT_EQ(paneler.layout_errors.size(), tours->tours.size());
    EXPECT_NE(small.find("layout error: part layout: a part of "), std::string::npos) << small;
    EXPECT_EQ(folder_entries(path("out")), std::vector<std::string>());
}
