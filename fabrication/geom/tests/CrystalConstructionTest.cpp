// The crystal style's settings and construction: lattices by name and node
// shape, frames, the automatic lattice scale, the symmetrized mesh and the
// failures a user can run into.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include <boost/make_shared.hpp>

#include "CrystalTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/common/props.h"
#include "fab/crystal/bcc_crystal.h"
#include "fab/crystal/crystal_construction.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/crystal/fcc_crystal.h"
#include "fab/crystal/hcp_crystal.h"
#include "fab/basics/error.h"

namespace {

using namespace crystaltest;
using quillfab::prop_manager;

// Kept as computed roots so that the expected scales can be compared to 1e-12; rounded decimals
// would fail that.
const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r6 = std::sqrt(6.0);

// A new registry for each call, so a row that changes a setting cannot affect the rows after it.
boost::shared_ptr<prop_manager> crystal_settings()
{
    auto props = boost::make_shared<prop_manager>();
    quillfab::install_crystal_properties(*props);
    return props;
}

// Stretches a unit cube: a vertex coordinate p of 0 or 1 goes to lo + p * (hi - lo), so with lo =
// -0.4 and hi = 0.4 the corners land on -0.4 and 0.4. The faces are left as they are, so hi must
// exceed lo on each axis; a single reversed axis would mirror the box and turn its faces inside
// out.
quill::TriMesh box_mesh(const Vec3& lo, const Vec3& hi)
{
    quill::TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    for (auto v : mesh.vertices()) {
        const Vec3 p = quill::to_vector(mesh.point(v));
        mesh.set_point(v, quill::to_ovec(Vec3(lo[0] + p[0] * (hi[0] - lo[0]), lo[1] + p[1] * (hi[1] - lo[1]),
                                              lo[2] + p[2] * (hi[2] - lo[2]))));
    }
    return mesh;
}

// Holds what one call to compute_crystal returned, printed and left in its in-out arguments, so
// that a row's check can look at all of it together.
struct Outcome
{
    bool ok = false;
    std::string output;
    cell_set_t cells;
    boost::shared_ptr<quillfab::crystal_t> crystal;
    quill::TriMesh node;
};

// Fills the in-out arguments with recognisable markers before the call, so a check can tell a
// result that was left alone from one that was written. The node is copied because the call
// rescales and recentres it, while the rows share their meshes. Failures are expected as text on
// standard output, and the errors vector must stay empty in all cases.
Outcome run(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const quill::TriMesh& node)
{
    Outcome out;
    out.node = node;
    out.cells.insert(cell_t(99, 99, 99));  // kept on failure
    // The spacing of 7 is a marker: a check that reads a minimum distance of 7 proves that the old
    // crystal is still in place.
    out.crystal.reset(new quillfab::cubic_crystal_t(7, Vec3()));
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    testing::internal::CaptureStdout();
    out.ok = quillfab::compute_crystal(mesh, props, out.cells, errors, out.crystal, out.node);
    out.output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(errors.empty());
    return out;
}

Vec3 vec(const prop_manager& props, const char* name)
{
    return props.get_value_of<Vec3>(name);
}

TEST(CrystalConstructionTest, InstallsTheFifteenSettingsWithTheirDefaults)
{
    const auto props = crystal_settings();
    EXPECT_EQ(15u, props->props.size());
    EXPECT_EQ("cubic", props->get_value_of<std::string>("lattice_type"));
    EXPECT_EQ("none", props->get_value_of<std::string>("node_shape_proxy"));
    EXPECT_TRUE(props->get_value_of<bool>("auto_size"));
    EXPECT_EQ(1.0, props->get_value_of<double>("size"));
    EXPECT_EQ(0.0, props->get_value_of<double>("spacing"));
    EXPECT_EQ(Vec3(0, 0, 1), vec(*props, "base_plane_normal"));
    EXPECT_EQ(Vec3(0, 1, 0), vec(*props, "node_plane_up"));
    EXPECT_FALSE(props->get_value_of<bool>("symmetric"));
    EXPECT_EQ(1, props->props["final_lattice_scale"]->level);
    EXPECT_TRUE(props->props["base_plane_normal"]->marked);
    EXPECT_FALSE(props->props["lattice_type"]->marked);
    EXPECT_EQ("type of crystal lattice", props->props["lattice_type"]->help);
    // Installing the defaults must not count as a change made by the user.
    EXPECT_TRUE(props->changed_props.empty());
}

// One case per row: what the user set, the meshes, and what must come out.
TEST(CrystalConstructionTest, LatticesScalesAndFailuresByTheSettings)
{
    // Edge 3 around the origin, so with spacing 1 the nodes -1, 0 and 1 fit on each axis, which
    // gives 3 x 3 x 3 = 27.
    const quill::TriMesh cube3 = box_mesh(Vec3(-1.5, -1.5, -1.5), Vec3(1.5, 1.5, 1.5));
    // Only 0.8 wide, so a single column of nodes fits; the height from -2.4 to 2.4 takes the five
    // nodes from -2 to 2.
    const quill::TriMesh tall = box_mesh(Vec3(-0.4, -0.4, -2.4), Vec3(0.4, 0.4, 2.4));
    const quill::TriMesh unit_node = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    // 1 x 1 x 2 in the world: 2 x 1 x 1 after the node frame's turn (z to -x).
    const quill::TriMesh long_node = box_mesh(Vec3(3, 3, 3), Vec3(4, 4, 5));
    // Lies wholly above the base plane. In the symmetric row nothing is left to mirror, so the
    // call succeeds with an empty set and even the marker cell is gone.
    const quill::TriMesh above = box_mesh(Vec3(-1, -1, 0.5), Vec3(1, 1, 2));
    // One open triangle across the lattice's columns.
    quill::TriMesh open;
    // A line through this lone triangle crosses a surface once. That odd count is what the error
    // message reports.
    open.add_face(open.add_vertex(quill::TriMesh::Point(4, -1, -1)), open.add_vertex(quill::TriMesh::Point(-1, 4, -1)),
                  open.add_vertex(quill::TriMesh::Point(-1, -1, 4)));
    const quill::TriMesh empty;

    // A null set keeps the defaults, a null node stands for the one-point mesh made after the
    // table, and a null check leaves just the status and the printed text to compare.
    struct Case
    {
        const char* label;
        std::function<void(prop_manager&)> set;
        const quill::TriMesh* mesh;
        const quill::TriMesh* node;
        bool ok;
        std::string output;
        std::function<void(const Outcome&, const prop_manager&)> check;
    };
    // With auto size off, the lattice scale stays at its default of 1 on each axis, so the final
    // scale in the rows below shows the factor for the lattice and node shape by itself.
    const auto no_auto = [](prop_manager& p) { p.set_prop<bool>("auto_size", false); };
    const Case cases[] = {
        {"defaults without auto size: cubic spacing 1, world z along lattice x", no_auto, &tall, &unit_node, true, "",
         [](const Outcome& o, const prop_manager& p) {
             const auto* cubic = dynamic_cast<const quillfab::cubic_crystal_t*>(o.crystal.get());
             ASSERT_NE(nullptr, cubic);
             EXPECT_EQ(1.0, cubic->spacing);
             EXPECT_EQ(Vec3(1, 1, 1), vec(p, "final_lattice_scale"));
             // The default frame turns lattice x to world z, so the upright column appears as
             // cells that differ in their first index.
             cell_set_t expected;
             for (int k = -2; k <= 2; ++k)
                 expected.insert(cell_t(k, 0, 0));
             EXPECT_EQ(sorted(expected), sorted(o.cells));
         }},
        {"a cube of edge 3 holds 27 nodes", nullptr, &cube3, &unit_node, true, "",
         [](const Outcome& o, const prop_manager& p) {
             EXPECT_EQ(27u, o.cells.size());
             ExpectNear(Vec3(1, 1, 1), vec(p, "lattice_scale"), 1e-12);
         }},
        {"auto size from a 2 x 1 x 1 node", nullptr, &cube3, &long_node, true, "",
         [](const Outcome& o, const prop_manager& p) {
             // The largest extent, 2, is brought to size 1, which halves the node to 1 x 0.5 x
             // 0.5. The lattice scale takes those proportions, and with node shape none the final
             // scale equals it.
             ExpectNear(Vec3(1, 0.5, 0.5), vec(p, "lattice_scale"), 1e-12);
             ExpectNear(Vec3(1, 0.5, 0.5), vec(p, "final_lattice_scale"), 1e-12);
             // The node: largest extent `size`, centred on the origin.
             const auto box = o.node.bounding_box();
             ExpectNear(Vec3(0, 0, 0), (box.min + box.max) / 2.0, 1e-12);
             EXPECT_NEAR(1.0, std::max({box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]}),
                         1e-12);
         }},
        {"BCC of size 1: conventional edge 2/sqrt(3)",
         [](prop_manager& p) { p.set_prop<std::string>("lattice_type", "BCC"); }, &cube3, &unit_node, true, "",
         [](const Outcome& o, const prop_manager&) {
             const auto* bcc = dynamic_cast<const quillfab::bcc_crystal_t*>(o.crystal.get());
             ASSERT_NE(nullptr, bcc);
             // The stored spacing is half the conventional edge: 2 / sqrt(3) is about 1.155, and
             // half of it about 0.577. Nearest neighbours lie sqrt(3) times that apart, which is
             // the distance of 1 checked next.
             EXPECT_NEAR(1 / r3, bcc->cubic.spacing, 1e-12);
             EXPECT_NEAR(1.0, bcc->min_distance(), 1e-12);
         }},
        {"HCP with size 0.5 and spacing 0.25",
         [](prop_manager& p) {
             p.set_prop<std::string>("lattice_type", "HCP");
             // Nearest nodes end up size plus spacing apart, here 0.5 + 0.25 = 0.75.
             p.set_prop<double>("size", 0.5);
             p.set_prop<double>("spacing", 0.25);
         },
         &cube3, &unit_node, true, "",
         [](const Outcome& o, const prop_manager&) { EXPECT_NEAR(0.75, o.crystal->min_distance(), 1e-12); }},
        {"porous_FCC with cube nodes: sqrt 2 on every axis",
         [&](prop_manager& p) {
             no_auto(p);
             p.set_prop<std::string>("lattice_type", "porous_FCC");
             p.set_prop<std::string>("node_shape_proxy", "cube");
         },
         &cube3, &unit_node, true, "",
         [](const Outcome&, const prop_manager& p) {
             ExpectNear(Vec3(r2, r2, r2), vec(p, "final_lattice_scale"), 1e-12);
         }},
        {"FCC with cube nodes",
         [&](prop_manager& p) {
             no_auto(p);
             p.set_prop<std::string>("lattice_type", "FCC");
             p.set_prop<std::string>("node_shape_proxy", "cube");
         },
         &cube3, &unit_node, true, "",
         [](const Outcome&, const prop_manager& p) {
             // The first component belongs to the base plane's normal, and here it is half the
             // other two: about 0.707 against 1.414. The porous lattice above has the same factor
             // on all three axes.
             ExpectNear(Vec3(r2 / 2, r2, r2), vec(p, "final_lattice_scale"), 1e-12);
         }},
        {"porous_BCC with cylinder nodes",
         [&](prop_manager& p) {
             no_auto(p);
             p.set_prop<std::string>("lattice_type", "porous_BCC");
             p.set_prop<std::string>("node_shape_proxy", "cylinder");
         },
         &cube3, &unit_node, true, "",
         [](const Outcome&, const prop_manager& p) {
             // About 0.866 along the base normal and 2.449 across it, so swapping the axes would
             // be noticed.
             ExpectNear(Vec3(r3 / 2, r6, r6), vec(p, "final_lattice_scale"), 1e-12);
         }},
        {"HCP with node shape none",
         [&](prop_manager& p) {
             no_auto(p);
             p.set_prop<std::string>("lattice_type", "HCP");
         },
         &cube3, &unit_node, true, "",
         [](const Outcome&, const prop_manager& p) {
             ExpectNear(Vec3(1, 1, 1), vec(p, "final_lattice_scale"), 1e-12);
         }},
        {"a lattice name in the wrong case",
         [](prop_manager& p) { p.get_prop<std::string>("lattice_type")->value = "bcc"; }, &cube3, &unit_node, false,
         "crystal computation error: Illegal property value for lattice_type: bcc\n",
         [](const Outcome& o, const prop_manager&) {
             // An unknown lattice name leaves the crystal pointer null, while the marker cell
             // shows that the cell set was not touched.
             EXPECT_FALSE(o.crystal);
             EXPECT_EQ(1u, o.cells.count(cell_t(99, 99, 99)));
         }},
        {"symmetric with the mesh wholly above the base plane",
         [](prop_manager& p) { p.set_prop<bool>("symmetric", true); }, &above, &unit_node, true, "",
         [](const Outcome& o, const prop_manager&) { EXPECT_TRUE(o.cells.empty()); }},
        {"symmetric keeps the half below and mirrors it",
         [](prop_manager& p) {
             p.set_prop<bool>("symmetric", true);
             // Mirroring z = -1.5 at -0.6 gives 2 x (-0.6) + 1.5 = 0.3, the top of the symmetrized
             // mesh. The node at 1, which the full cube holds, must therefore be missing.
             p.set_prop<Vec3>("base_plane_point", Vec3(0, 0, -0.6));
         },
         &cube3, &unit_node, true, "",
         [](const Outcome& o, const prop_manager&) {
             // Lattice x is world z: the part below z = -0.6 and its mirror
             // image span -1.5 .. 0.3, which holds the nodes -1 and 0 only.
             std::set<int> layers;
             for (const cell_t& c : o.cells)
                 layers.insert(c[0]);
             EXPECT_EQ((std::set<int>{-1, 0}), layers);
         }},
        {"one open triangle", nullptr, &open, &unit_node, false,
         "crystal computation error: uneven number of intersections through object, mesh is open or non-manifold.\n",
         [](const Outcome& o, const prop_manager&) {
             // This failure comes at a later stage than a bad lattice name: a crystal exists by
             // then, yet the cells from before the call are kept.
             EXPECT_TRUE(o.crystal);
             EXPECT_EQ(1u, o.cells.count(cell_t(99, 99, 99)));
         }},
        {"an empty node mesh changes nothing",
         [](prop_manager& p) { p.set_prop<Vec3>("lattice_scale", Vec3(2, 3, 4)); }, &cube3, &empty, false,
         "crystal computation error: the node mesh is empty or has no extent\n",
         [](const Outcome& o, const prop_manager& p) {
             // Auto size is on here and would replace this scale on success. Finding (2, 3, 4)
             // unchanged shows that the node is checked before any setting is written.
             EXPECT_EQ(Vec3(2, 3, 4), vec(p, "lattice_scale"));
             EXPECT_EQ(Vec3(1, 1, 1), vec(p, "final_lattice_scale"));
             EXPECT_EQ(7.0, o.crystal->min_distance());
             EXPECT_EQ(1u, o.cells.size());
         }},
        {"a flat node mesh (one point) changes nothing", nullptr, &cube3, nullptr, false,
         "crystal computation error: the node mesh is empty or has no extent\n",
         [](const Outcome&, const prop_manager& p) { EXPECT_EQ(Vec3(1, 1, 1), vec(p, "lattice_scale")); }},
        {"size plus spacing not positive", [](prop_manager& p) { p.set_prop<double>("spacing", -1.0); }, &cube3,
         &unit_node, false, "crystal computation error: size + spacing must be positive, not 1 + -1\n",
         [](const Outcome& o, const prop_manager&) { EXPECT_EQ(7.0, o.crystal->min_distance()); }},
        {"zero size", [](prop_manager& p) { p.set_prop<double>("size", 0.0); }, &cube3, &unit_node, false,
         "crystal computation error: node size must be positive, not 0\n", nullptr},
        {"a zero lattice scale",
         [&](prop_manager& p) {
             // Auto size has to be off, because otherwise the lattice scale would be worked out
             // from the node and the zero entered below would be replaced.
             no_auto(p);
             p.set_prop<Vec3>("lattice_scale", Vec3(1, 0, 1));
         },
         &cube3, &unit_node, false,
         "crystal computation error: lattice scale (1, 0, 1) has a zero or non-finite component\n",
         [](const Outcome&, const prop_manager& p) { EXPECT_EQ(Vec3(1, 1, 1), vec(p, "final_lattice_scale")); }},
    };
    // A single vertex has a bounding box of no size on any axis. It is used for the row whose node
    // pointer is null.
    quill::TriMesh point_node;
    point_node.add_vertex(quill::TriMesh::Point(1, 2, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto props = crystal_settings();
        if (c.set)
            c.set(*props);
        const Outcome o = run(*c.mesh, props, c.node ? *c.node : point_node);
        EXPECT_EQ(c.ok, o.ok);
        EXPECT_EQ(c.output, o.output);
        if (c.check)
            c.check(o, *props);
    }
}

TEST(CrystalConstructionTest, FramesFollowTheNormalAndUpVectors)
{
    // The default frame turns x to z; a tilted frame carries the axes to its
    // vectors; parallel normal and up still give a rotation.
    ExpectNear(Vec3(0, 0, 1), quillfab::frame_rotation(Vec3(0, 0, 1), Vec3(0, 1, 0)) * Vec3(1, 0, 0), 1e-12);
    // Both vectors have length 1 and are at right angles, since 2 + 2 - 4 = 0. The rotation can
    // therefore carry x exactly to n and y exactly to u; with a slanted up vector the second check
    // could not hold.
    const Vec3 n = Vec3(1, 2, 2) / 3.0, u = Vec3(2, 1, -2) / 3.0;
    const quill::Rotation r = quillfab::frame_rotation(n, u);
    ExpectNear(n, r * Vec3(1, 0, 0), 1e-12);
    ExpectNear(u, r * Vec3(0, 1, 0), 1e-12);
    // Up is twice the normal, so their cross product is zero and gives no direction for the
    // remaining axis.
    const quill::Rotation degenerate = quillfab::frame_rotation(Vec3(0, 0, 1), Vec3(0, 0, 2));
    // One sum covers all four components: a NaN or an infinity in any of them makes the total
    // non-finite.
    EXPECT_TRUE(std::isfinite(degenerate.s + degenerate.x + degenerate.y + degenerate.z));
}

TEST(CrystalConstructionTest, ATurnedBaseFrameFillsTheSameSphereWithTheSameNumberOfNodes)
{
    // A sphere does not care how the lattice is turned: the count stays
    // within the grid's rounding of the volume.
    quill::TriMesh sphere;
    geomtest::add_sphere(sphere, 24, 48, 2.0);
    const quill::TriMesh node = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    std::vector<size_t> counts;
    // The normals need not have unit length; (1, 1, 0), for one, is longer than 1.
    for (const Vec3& normal : {Vec3(0, 0, 1), Vec3(1, 1, 0), Vec3(0.3, -0.5, 0.8)}) {
        const auto props = crystal_settings();
        // With no spacing and a cube-shaped node, each node takes up a cell of 0.2 x 0.2 x 0.2 =
        // 0.008, whichever way the lattice is turned.
        props->set_prop<double>("size", 0.2);
        props->set_prop<Vec3>("base_plane_normal", normal);
        const Outcome o = run(sphere, props, node);
        // Stops at the first failed run and prints its message; after a failure the set would
        // still hold the marker cell and give a meaningless count of 1.
        ASSERT_TRUE(o.ok) << o.output;
        counts.push_back(o.cells.size());
    }
    // Uses the volume of the faceted mesh itself, not that of an ideal sphere, so the coarseness
    // of the facets does not eat into the 3 % tolerance below.
    const double expected = sphere.volume() / (0.2 * 0.2 * 0.2);
    for (size_t n : counts)
        EXPECT_NEAR(1.0, n / expected, 0.03) << n;
}

}  // namespace
