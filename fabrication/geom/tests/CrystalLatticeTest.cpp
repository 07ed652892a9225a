// The crystal lattices: node positions, neighbours, distances and densities,
// interior rasterizing (against CGAL's inside test and the volume of a
// sphere) with its failures, and the surface voxels.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

#include "CrystalTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/crystal/bcc_crystal.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/crystal/fcc_crystal.h"
#include "fab/crystal/hcp_crystal.h"
#include "fab/basics/soup.h"

namespace {

using namespace crystaltest;
using quillfab::bcc_crystal_t;
using quillfab::crystal_t;
using quillfab::cubic_crystal_t;
using quillfab::fcc_crystal_t;
using quillfab::hcp_crystal_t;

std::vector<triangle_t<3>> cube_triangles(const Vec3& min_corner, double edge)
{
    quill::TriMesh cube;
    geomtest::add_cube(cube, min_corner, edge);
    return quillfab::triangles(cube);
}

// Returns the message of the exception. A run that does not throw gives a text of its own, so a
// missing refusal shows up as a readable difference in the comparison.
std::string error_of(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The faces at 1.5 lie halfway between the nodes at 1 and 2, so no node touches the surface and
// the answer is exactly 3 * 3 * 3 = 27 cells.
TEST(CrystalLatticeTest, CubeOfEdgeThreeHoldsTheTwentySevenCentralCellsEveryTime)
{
    const std::vector<triangle_t<3>> cube = cube_triangles(Vec3(-1.5, -1.5, -1.5), 3);
    ASSERT_EQ(12u, cube.size());
    const cubic_crystal_t lattice(1.0, Vec3(0, 0, 0));
    const cell_set_t first = lattice.rasterize(cube);
    cell_set_t expected;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                expected.insert(cell_t(i, j, k));
    EXPECT_EQ(sorted(expected), sorted(first));
    // A second run on the same lattice must give the same set, so no state may carry over between
    // calls.
    EXPECT_EQ(sorted(first), sorted(lattice.rasterize(cube)));
}

// Bcc and fcc index their nodes on a cubic grid of half the spacing, so spacing 1.0 there is
// compared with a cubic lattice of 0.5 at the same origin. Bcc keeps the cells whose three indices
// have the same parity, fcc those with an even sum: (1, 1, 1) is a bcc node and (1, 1, 0) an fcc
// node.
TEST(CrystalLatticeTest, CentredLatticesKeepTheCubicCellsOfTheirParity)
{
    // Off-centre origin and a lumpy shape, so nothing lines up by accident.
    quill::TriMesh blob;
    add_blob(blob, 10, 16, 2.5, 0.2, Vec3(0.2, -0.1, 0.05), 11);
    const std::vector<triangle_t<3>> tris = quillfab::triangles(blob);
    const Vec3 o(0.13, -0.07, 0.31);
    const cell_set_t grid = cubic_crystal_t(0.5, o).rasterize(tris);
    cell_set_t same_parity, even_sum;
    for (const cell_t& c : grid) {
        // The bit test also holds for negative indices: -1 & 1 is 1, whereas -1 % 2 is -1 and
        // would not equal the 1 of a positive odd index.
        if ((c[0] & 1) == (c[1] & 1) && (c[1] & 1) == (c[2] & 1))
            same_parity.insert(c);
        if (((c[0] + c[1] + c[2]) & 1) == 0)
            even_sum.insert(c);
    }
    // Guards against a comparison of sets that are empty or nearly so.
    ASSERT_GT(same_parity.size(), 100u);
    EXPECT_EQ(sorted(same_parity), sorted(bcc_crystal_t(1.0, o).rasterize(tris)));
    EXPECT_EQ(sorted(even_sum), sorted(fcc_crystal_t(1.0, o).rasterize(tris)));
}

TEST(CrystalLatticeTest, NeighboursLieAtTheMinimumDistanceAndDensitiesAreTheKnownOnes)
{
    const Vec3 o(0.5, -2, 3);
    struct Case
    {
        const char* label;
        std::shared_ptr<crystal_t> lattice;
        size_t neighbours;
        double distance;
        double density;
    };
    // A spacing other than 1 exposes a distance that is not scaled by it or a density that is.
    const double s = 1.7;
    const double r3 = std::sqrt(3.0);
    // The distances are steps on the half grid: (1, 1, 1) * s / 2 for bcc is about 1.472 and (1,
    // 1, 0) * s / 2 for fcc about 1.202. A density is the volume of touching spheres over the
    // volume of the cell. Bcc has two spheres of radius sqrt(3) / 4 in a unit cube, which gives
    // about 0.680; fcc and hcp both reach about 0.740.
    const Case cases[] = {
        {"cubic", std::make_shared<cubic_crystal_t>(s, o), 6, s, M_PI / 6},
        {"bcc", std::make_shared<bcc_crystal_t>(s, o), 8, r3 * s / 2, std::pow(r3 / 4, 3) * 8 * M_PI / 3},
        {"fcc", std::make_shared<fcc_crystal_t>(s, o), 12, std::sqrt(2.0) * s / 2, M_PI / std::sqrt(18.0)},
        {"hcp", std::make_shared<hcp_crystal_t>(s, o), 12, s, M_PI / std::sqrt(18.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(c.distance, c.lattice->min_distance(), 1e-12);
        EXPECT_NEAR(c.density, c.lattice->packing_density(), 1e-12);
        const std::vector<cell_t> offsets = c.lattice->neighbors();
        ASSERT_EQ(c.neighbours, offsets.size());
        // From a node (cell (2, 4, 6) is a node of every kind) every
        // neighbour is a node at the minimum distance.
        const cell_t node(2, 4, 6);
        for (const cell_t& d : offsets) {
            // The origin cancels out in this difference, so it is checked by itself with cell (0,
            // 0, 0) after the loop.
            const Vec3 step = c.lattice->position(node + d) - c.lattice->position(node);
            EXPECT_NEAR(c.lattice->min_distance(), step.length(), 1e-12) << d;
        }
        EXPECT_NEAR(0, (c.lattice->position(cell_t(0, 0, 0)) - o).length(), 1e-12);
    }
    // Compares the lists as a whole, so the order of the offsets has to agree and not just their
    // content.
    EXPECT_EQ(quillfab::face_neighbors(), cubic_crystal_t(1, Vec3()).neighbors());
}

// The expected values fit the basis (1, 0, 0), (1/2, sqrt(3)/2, 0), (1/2, sqrt(3)/6, sqrt(6)/3)
// times the spacing. Its sum is (2, 2 sqrt(3)/3, sqrt(6)/3). For (-1, -1, 3) the x parts -1 - 1/2
// + 3/2 and the y parts cancel, leaving a height of 2.5 * sqrt(6), about 6.12.
TEST(CrystalLatticeTest, HcpLayersStackAlongTheThirdBasisVector)
{
    const double s = 2.5;
    const hcp_crystal_t hcp(s, Vec3(1, 2, 3));
    const Vec3 d = hcp.position(cell_t(1, 1, 1)) - hcp.position(cell_t(0, 0, 0));
    ExpectNear(s * Vec3(2, 2 * std::sqrt(3.0) / 3, std::sqrt(6.0) / 3), d, 1e-12);
    // Every third layer lies straight above the first.
    const Vec3 three = hcp.position(cell_t(-1, -1, 3)) - hcp.position(cell_t(0, 0, 0));
    ExpectNear(Vec3(0, 0, s * std::sqrt(6.0)), three, 1e-12);
}

TEST(CrystalLatticeTest, InteriorCellsAgreeWithAnIndependentInsideTest)
{
    // Every kind at an off-grid origin on every shape; nodes within 1e-6 of
    // the surface may go either way.
    struct Lattice
    {
        const char* label;
        // A factory, so that every shape gets a newly built lattice.
        std::function<std::shared_ptr<crystal_t>()> make;
    };
    const Vec3 o(0.031, -0.017, 0.023);
    // Bcc and fcc at 0.7 have a half grid of 0.35, the spacing of the cubic lattice, so one
    // reference grid serves all three.
    const Lattice lattices[] = {
        {"cubic 0.35", [&] { return std::make_shared<cubic_crystal_t>(0.35, o); }},
        {"bcc 0.7", [&] { return std::make_shared<bcc_crystal_t>(0.7, o); }},
        {"fcc 0.7", [&] { return std::make_shared<fcc_crystal_t>(0.7, o); }},
        {"hcp 0.4", [&] { return std::make_shared<hcp_crystal_t>(0.4, o); }},
    };
    for (const shape_case& shape : closed_shapes()) {
        for (const Lattice& kind : lattices) {
            SCOPED_TRACE(shape.label + ", " + kind.label);
            const std::shared_ptr<crystal_t> lattice = kind.make();
            const cell_set_t cells = lattice->rasterize(shape.triangles);
            // The reference checks the lattice's own nodes: the cubic grid for
            // cubic, the half grid filtered for bcc and fcc, and the hcp nodes
            // mapped back into the grid where its columns run.
            std::vector<triangle_t<3>> tris = shape.triangles;
            double grid = 0.35;
            Vec3 grid_origin = o;
            // Null for the other kinds, which then keep the grid of 0.35 at o.
            const hcp_crystal_t* hcp = dynamic_cast<const hcp_crystal_t*>(lattice.get());
            if (hcp) {
                grid = hcp->cubic.spacing;
                grid_origin = hcp->cubic.origin;
                for (triangle_t<3>& t : tris)
                    for (Vec3* p : {&t.p0, &t.p1, &t.p2}) {
                        // The result is built in a separate vector because every row of the matrix
                        // needs all three old coordinates of the point.
                        Vec3 q;
                        for (int i = 0; i < 3; ++i)
                            q[i] = hcp->warp(i, 0) * (*p)[0] + hcp->warp(i, 1) * (*p)[1] + hcp->warp(i, 2) * (*p)[2];
                        *p = q;
                    }
            }
            // For hcp both the triangles and the grid are in the warped space by now, so the
            // tolerance applies there as well.
            const reference_nodes nodes = classify_grid(tris, grid, grid_origin, 1e-6);
            int inside = 0, mismatches = 0;
            for (size_t n = 0; n < nodes.cells.size(); ++n) {
                const cell_t& c = nodes.cells[n];
                // rfind with position 0 can match just at the start, which makes it a prefix test
                // on the label. The parity rules are those of the centred lattices; cubic and hcp
                // use every cell of their grid.
                const bool is_node = std::string(kind.label).rfind("bcc", 0) == 0
                                         ? ((c[0] & 1) == (c[1] & 1) && (c[1] & 1) == (c[2] & 1))
                                     : std::string(kind.label).rfind("fcc", 0) == 0 ? ((c[0] + c[1] + c[2]) & 1) == 0
                                                                                    : true;
                if (!is_node || nodes.near_surface[n])
                    continue;
                const bool expected = nodes.side[n] > 0;
                inside += expected;
                // Works in both directions: an inside node that the lattice left out counts as a
                // mismatch, and so does an outside node that it took in.
                if (expected != (cells.count(c) > 0)) {
                    // Reports the first four mismatches one by one, while the counter goes on to
                    // the full number.
                    if (++mismatches < 5)
                        ADD_FAILURE() << "cell " << c << " expected inside " << expected;
                }
            }
            EXPECT_EQ(0, mismatches);
            // Requires at least nine inside nodes, so a shape that falls between the nodes cannot
            // pass without testing anything.
            EXPECT_GT(inside, 8);
        }
    }
}

// The number of nodes inside a body approaches its volume divided by the volume per node. With s =
// 0.05 a cubic node takes 0.000125, so a sphere of volume near 4.19 should hold about 33500 cells.
TEST(CrystalLatticeTest, SphereCellCountsFollowTheVolumePerNode)
{
    quill::TriMesh sphere;
    geomtest::add_sphere(sphere, 48, 96, 1.0, Vec3(0.01, -0.02, 0.03));
    const std::vector<triangle_t<3>> tris = quillfab::triangles(sphere);
    // The volume of the mesh itself, not 4/3 pi, so the flat facets do not add to the error.
    const double volume = sphere.volume();
    const double s = 1.0 / 20;  // radius / spacing = 20
    struct Case
    {
        const char* label;
        std::shared_ptr<crystal_t> lattice;
        double volume_per_node;
    };
    // Bcc has two nodes and fcc four in a cube of edge 2s, which gives 4 and 2 times s cubed per
    // node. Hcp packs more closely, at s cubed over sqrt(2).
    const Case cases[] = {
        {"cubic", std::make_shared<cubic_crystal_t>(s, Vec3()), s * s * s},
        {"bcc", std::make_shared<bcc_crystal_t>(2 * s, Vec3()), 8 * s * s * s / 2},
        {"fcc", std::make_shared<fcc_crystal_t>(2 * s, Vec3()), 8 * s * s * s / 4},
        {"hcp", std::make_shared<hcp_crystal_t>(s, Vec3()), s * s * s / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const double expected = volume / c.volume_per_node;
        const double found = double(c.lattice->rasterize(tris).size());
        // The two percent leave room for nodes near the surface, where the count does not follow
        // the volume exactly.
        EXPECT_NEAR(1.0, found / expected, 0.02) << found << " cells for " << expected;
    }
}

TEST(CrystalLatticeTest, BrokenSurfacesAndTooFineGridsAreRefused)
{
    const std::string open = "uneven number of intersections through object, mesh is open or non-manifold.";
    const std::string fine = "grid resolution is too fine, exceeded 10000000 nodes";
    // A column through this lone triangle crosses the surface once, and an odd number of crossings
    // leaves inside and outside undecided.
    const triangle_t<3> single{Vec3(-1, -1, 0.2), Vec3(2, -1, 0.3), Vec3(-1, 2, 0.1)};
    quill::TriMesh holed;
    geomtest::add_sphere(holed, 4, 6, 1.0);  // the hole: the pole triangle over column (0.4, 0.2)
    // The fcc lattice of spacing 0.4 has columns every 0.2, so the one at (0.4, 0.2) passes
    // through the hole and meets the surface an odd number of times. A hole between the columns
    // would not be noticed this way.
    holed.delete_face(*holed.faces_begin(), true);
    holed.garbage_collection();
    // One column, twenty million nodes high; on the bcc grid of half spacing
    // 4/3e-6 fifteen million cells, of which 7.5 million are nodes.
    const std::vector<triangle_t<3>> needle = cube_triangles(Vec3(-0.2e-6, -0.2e-6, 0), 0.4e-6);
    std::vector<triangle_t<3>> tall = needle;
    // The factor 20 / 0.4e-6 raises the top from 0.4e-6 to 20, which at spacing 1e-6 makes twenty
    // million steps. The width stays below one spacing.
    for (triangle_t<3>& t : tall)
        for (Vec3* p : {&t.p0, &t.p1, &t.p2})
            (*p)[2] *= 20 / 0.4e-6;
    // A thin plate at a tiny spacing: few nodes inside, but ten million and
    // more columns to search.
    std::vector<triangle_t<3>> plate = cube_triangles(Vec3(0, 0, 0.1e-4), 1);
    // Flattens z to between 1e-10 and about 1e-5, while x and y keep running from 0 to 1. At
    // spacing 2e-4 that is about 5000 by 5000, or 25 million columns.
    for (triangle_t<3>& t : plate)
        for (Vec3* p : {&t.p0, &t.p1, &t.p2})
            (*p)[2] *= 1e-5;
    struct Case
    {
        const char* label;
        std::function<void()> run;
        std::string error;
    };
    // The bcc case separates two ways of counting: its 7.5 million nodes would pass the limit of
    // ten million, its 15 million half grid cells do not. In the last case an index would reach
    // 1e3 / 1e-12 = 1e15, far above the 2147483647 of a 32-bit int, so the size has to be checked
    // before indices are formed.
    const Case cases[] = {
        {"one open triangle", [&] { cubic_crystal_t(0.5, Vec3()).rasterize({single}); }, open},
        {"sphere with a hole", [&] { fcc_crystal_t(0.4, Vec3()).rasterize(quillfab::triangles(holed)); }, open},
        {"twenty million cells in one column", [&] { cubic_crystal_t(1e-6, Vec3()).rasterize(tall); }, fine},
        {"bcc counts its half grid", [&] { bcc_crystal_t(8e-6 / 3, Vec3()).rasterize(tall); }, fine},
        {"hcp, whose slanted columns cross the needle", [&] { hcp_crystal_t(1e-6, Vec3()).rasterize(tall); }, fine},
        {"too many columns", [&] { cubic_crystal_t(2e-4, Vec3()).rasterize(plate); }, fine},
        {"indices beyond 32 bits", [&] { cubic_crystal_t(1e-12, Vec3()).rasterize(cube_triangles(Vec3(), 1e3)); },
         fine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Comparing the whole message makes sure that the input is refused for the expected reason
        // and not by some other error.
        EXPECT_EQ(c.error, error_of(c.run));
    }
}

TEST(CrystalLatticeTest, NonPositiveSpacingsAreRefusedByEveryKind)
{
    // NaN compares false with everything, so a plain test for s <= 0 would let it through. 1e-320
    // is positive, but its reciprocal is beyond the range of a double and becomes infinite.
    for (double s :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e-320}) {
        SCOPED_TRACE(s);
        // The constructors throw, so a lattice with such a spacing never comes into being and
        // rasterize need not expect one.
        EXPECT_THROW(cubic_crystal_t(s, Vec3()), std::invalid_argument);
        EXPECT_THROW(bcc_crystal_t(s, Vec3()), std::invalid_argument);
        EXPECT_THROW(fcc_crystal_t(s, Vec3()), std::invalid_argument);
        EXPECT_THROW(hcp_crystal_t(s, Vec3()), std::invalid_argument);
    }
}

// Empty input is a valid case with an empty result, unlike an open surface, which is an error. Hcp
// is tried separately because it works through a warped grid of its own.
TEST(CrystalLatticeTest, NoTrianglesGiveNoCells)
{
    const cubic_crystal_t lattice(0.5, Vec3());
    EXPECT_TRUE(lattice.rasterize({}).empty());
    EXPECT_TRUE(lattice.rasterize_surface({}).empty());
    EXPECT_TRUE(hcp_crystal_t(0.5, Vec3()).rasterize({}).empty());
}

TEST(CrystalLatticeTest, SurfaceVoxelsOfDegenerateAndBoundaryTriangles)
{
    // Spacing 1 at the origin: voxel (i, j, k) is [i - 1/2, i + 1/2] and so on.
    const cubic_crystal_t lattice(1.0, Vec3());
    struct Case
    {
        const char* label;
        triangle_t<3> triangle;
        std::vector<cell_t> expected;
    };
    // A coordinate x belongs to index floor(x + 1/2). Along y, -0.3 gives 0 and 1.9 gives 2, hence
    // three voxels. In the point case 1.2, 0.1 and -0.8 give 1, 0 and -1. On the boundary 0.5
    // gives 1, so a voxel owns its lower face and not its upper one. Voxel (1, 1, 1) is missing
    // there because it starts at x = y = 0.5, beyond the slanted edge where x + y = 0.6.
    const Case cases[] = {
        // Without area the normal is (1, 0, 0): the plane test keeps the x
        // slab of the first corner, the edge tests the segment's voxels there.
        {"collinear along y",
         {Vec3(0.2, -0.3, 0.1), Vec3(0.2, 1.9, 0.1), Vec3(0.2, 0.7, 0.1)},
         {cell_t(0, 0, 0), cell_t(0, 1, 0), cell_t(0, 2, 0)}},
        {"collinear along x keeps the first corner's slab",
         {Vec3(-0.3, 0.1, 0.1), Vec3(1.9, 0.1, 0.1), Vec3(0.7, 0.1, 0.1)},
         {cell_t(0, 0, 0)}},
        {"all corners in one point",
         {Vec3(1.2, 0.1, -0.8), Vec3(1.2, 0.1, -0.8), Vec3(1.2, 0.1, -0.8)},
         {cell_t(1, 0, -1)}},
        // In the plane z = 1/2 between layers 0 and 1: only layer 1.
        {"on a layer boundary",
         {Vec3(-0.2, -0.2, 0.5), Vec3(0.8, -0.2, 0.5), Vec3(-0.2, 0.8, 0.5)},
         {cell_t(0, 0, 1), cell_t(0, 1, 1), cell_t(1, 0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const cell_set_t found = lattice.rasterize_surface({c.triangle});
        // Turned into a set like the result, so the order in the table does not matter.
        cell_set_t expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(sorted(expected), sorted(found));
    }
}

// Two bounds from opposite sides: the centroid test fails when voxels are missing, the distance
// test when there are voxels away from the surface.
TEST(CrystalLatticeTest, SurfaceVoxelsCoverEveryTrianglesCentroidAndStayNearIt)
{
    const cubic_crystal_t lattice(0.3, Vec3(0.01, 0.02, -0.03));
    for (const shape_case& shape : closed_shapes()) {
        SCOPED_TRACE(shape.label);
        const cell_set_t all = lattice.rasterize_surface(shape.triangles);
        for (const triangle_t<3>& t : shape.triangles) {
            const Vec3 centroid = (t.p0 + t.p1 + t.p2) / 3.0;
            cell_t cell;
            // Finds the voxel that holds the centroid. For x = 0.47, (0.47 - 0.01) / 0.3 + 0.5 is
            // about 2.03, so the index is 2. The floor matters below zero, where a bare cast would
            // turn -0.7 into 0 instead of -1.
            for (int a = 0; a < 3; ++a)
                cell[a] = int(std::floor((centroid[a] - lattice.origin[a]) / lattice.spacing + 0.5));
            ASSERT_EQ(1u, all.count(cell)) << "centroid voxel " << cell;
        }
        // Conservative but not wild: every voxel lies within a voxel diagonal
        // of some triangle.
        for (const cell_t& c : all) {
            const Vec3 centre = lattice.position(c);
            double nearest = INFINITY;
            // Tries all triangles for every voxel, so the cost grows with the product of the two
            // counts; keep that in mind when choosing a finer spacing.
            for (const triangle_t<3>& t : shape.triangles)
                nearest = std::min(nearest, (quillfab::closest_point_on_triangle(centre, t) - centre).length());
            // A triangle that touches a voxel has a point no farther from its centre than a corner
            // is, which is half the diagonal: 0.3 * sqrt(3) / 2, about 0.26. The 1e-9 allows for
            // rounding when the contact is at a corner.
            ASSERT_LE(nearest, lattice.spacing * std::sqrt(3.0) / 2 + 1e-9) << c;
        }
    }
}

}  // namespace
