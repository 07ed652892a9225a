// Part splitting up to the joins: the bed-grid partition, the interfaces
// between regions, the aggregates and the joins between them.

#include "SplitFixtures.h"

#include "quill/model/Print3dObject.h"
#include "quill/split/SplitAggregates.h"
#include "quill/split/SplitInterfaces.h"
#include "quill/split/SplitPartition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

using namespace print3dtest;
using namespace quill::split;

namespace {

/// The regions, interfaces and first aggregates of a partition, as splitting
/// makes them.
struct Stages
{
    // The cells are the bed size less `adjustment` on each axis: a bed of 100 with adjustment 40
    // gives cells of 60. The order of the steps matters, because collecting the interfaces writes
    // their indices into regions that make_regions must have created first.
    explicit Stages(const Ref<TriMesh>& mesh, double adjustment = 0, const V3& bed_size = bed)
        : part(partition(bed_size, *mesh, mesh->bounding_box(), adjustment))
    {
        aggregates = make_regions(part.region_meshes, regions);
        interfaces = collect_partition_interfaces(part, bed_size, regions);
    }

    // Region r is made from part.region_meshes[r], and interfaces and aggregates refer to regions
    // by that same index, so none of these lists may be reordered on its own.
    Partition part;
    std::vector<Region> regions;
    std::vector<Interface> interfaces;
    // Regions point back to their aggregate through weak references, so this list is what keeps
    // the first aggregates alive.
    AggregateList aggregates;
};

/// The 250 x 50 x 50 bar over three beds.
const Ref<TriMesh>& long_bar()
{
    // One mesh shared by many tests, so no test may change it.
    static const Ref<TriMesh> mesh = box_mesh(V3(0, 0, 0), V3(250, 50, 50));
    return mesh;
}

// Lets a test compare a whole aggregation at once; the order of the aggregates counts as well as
// their contents.
std::vector<std::vector<int>> region_sets(const AggregateList& aggregates)
{
    std::vector<std::vector<int>> sets;
    for (const auto& a : aggregates)
        sets.emplace_back(a->regions.begin(), a->regions.end());
    return sets;
}

/// Every join of `joins` has a twin with the same frame and the opposite
/// `male` in `others`.
void expect_twins(const std::vector<JoinPoint>& joins, const std::vector<JoinPoint>& others)
{
    // Checks one direction only: extra joins in `others` go unnoticed. Callers therefore pass the
    // end piece first and the middle piece, which has joins towards both ends, second, and check
    // the number of joins separately.
    for (const JoinPoint& j : joins) {
        const auto twin = std::find_if(others.begin(), others.end(), [&](const JoinPoint& o) {
            return o.frame == j.frame && o.male != j.male && o.weight == j.weight;
        });
        EXPECT_NE(twin, others.end()) << "join at " << j.frame.t << " has no twin";
    }
}

// Signed area of a closed ring, positive when it runs counter-clockwise. The modulo links the last
// point to the first. For (0,0), (10,0), (10,10), (0,10) the terms are 0, 100, 100, 0, which gives
// 200 / 2 = 100. An empty ring gives 0.
double shoelace(const std::vector<quill::Vector<double, 2>>& ring)
{
    double area = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const auto& a = ring[k];
        const auto& b = ring[(k + 1) % ring.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area / 2;
}

// Sets nothing but the bounds, which is all the box tests need; index, aggregate and interfaces
// are left for the caller to fill.
Region region_in(const Box3& bounds)
{
    Region r;
    r.bounds = bounds;
    return r;
}

}  // namespace

// == The grid =================================================================

TEST(SplitPartition, NoRoomInTheBedNamesBedAndAdjustment)
{
    // Written as try and catch because EXPECT_THROW does not look at the message. An adjustment
    // equal to the bed size leaves cells of size 0, which is already refused.
    try {
        partition(bed, *long_bar(), long_bar()->bounding_box(), 100);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "partition: no room in bed: bed size [100,100,100], join adjustment 100");
    }
    // One axis is enough to fail: y has 20 - 20.5 = -0.5 left, while x and z still have 79.5.
    EXPECT_THROW(partition(V3(100, 20, 100), *long_bar(), long_bar()->bounding_box(), 20.5), std::runtime_error);
}

TEST(SplitPartition, GridIsCentredOnTheAssemblyBox)
{
    struct Case
    {
        double extent;
        std::vector<double> cuts;  // x of the cuts
    };
    // The number of cells is the extent over the cell size, rounded up, and the surplus is shared
    // between both ends. For 250 that is 3 cells or 300, so 25 hangs over on each side and the
    // cuts lie at -25 + 100 = 75 and at 175. For 60 the single cell runs from -20 to 80.
    const Case cases[] = {
        {250, {75, 175}},  // three cells, the grid from -25 to 275
        {200, {100}},      // an exact multiple: no overhang
        {60, {}},          // one cell, no cut
    };
    for (const Case& c : cases) {
        const Ref<TriMesh> bar = box_mesh(V3(0, 0, 0), V3(c.extent, 50, 50));
        const Partition p = partition(bed, *bar, bar->bounding_box(), 0);
        SCOPED_TRACE(c.extent);
        ASSERT_EQ(p.region_meshes.size(), c.cuts.size() + 1);
        ASSERT_EQ(p.grid_cuts.size(), c.cuts.size());
        EXPECT_EQ(p.cell_regions.size(), c.cuts.size() + 1);
        double volume = 0;
        // Closed pieces whose volumes add up to the bar show that the cuts were capped and that
        // nothing was lost or counted twice.
        for (const auto& m : p.region_meshes) {
            EXPECT_FALSE(m->has_boundary());
            volume += m->volume();
        }
        // The intersections may move points by about 1e-6 of the box where
        // faces coincide with the cells' (x = 0 and 200 here).
        EXPECT_NEAR(volume, c.extent * 50 * 50, 1e-5 * volume);
        for (size_t k = 0; k < c.cuts.size(); ++k) {
            const GridCut& cut = p.grid_cuts[k];
            EXPECT_EQ(cut.plane.normal, V3(1, 0, 0));
            EXPECT_NEAR(cut.plane.origin.x(), c.cuts[k], 1e-12);
            // The plane's origin is a corner of the grid, not a point on the bar: one cell of 100
            // centred on the y extent of 0 to 50 starts at -25.
            EXPECT_NEAR(cut.plane.origin.y(), -25, 1e-12);
            // cell_a is the cell on the low side of the cut and cell_b its neighbour one step
            // further along the normal.
            EXPECT_EQ(cut.cell_a, (quill::Vector<int, 3>(static_cast<int>(k), 0, 0)));
            EXPECT_EQ(cut.cell_b, (quill::Vector<int, 3>(static_cast<int>(k) + 1, 0, 0)));
        }
        // Regions run in visiting order, along x here.
        for (size_t r = 1; r < p.region_meshes.size(); ++r) {
            EXPECT_LT(p.region_meshes[r - 1]->bounding_box().min.x(), p.region_meshes[r]->bounding_box().min.x());
        }
    }
}

TEST(SplitPartition, ZeroExtentGivesNoCells)
{
    // The box, not the mesh, decides the grid. A z extent of 0 needs no cells on that axis, so the
    // grid is empty whatever x and y would give, and the result is empty rather than an error.
    const Partition p = partition(bed, *long_bar(), Box3(V3(0, 0, 0), V3(250, 50, 0)), 0);
    EXPECT_TRUE(p.region_meshes.empty());
    EXPECT_TRUE(p.cell_regions.empty());
    EXPECT_TRUE(p.grid_cuts.empty());
}

TEST(SplitPartition, UnitCubeIsClosedWithVolumeOne)
{
    // Twelve faces on eight vertices means that the sides share their corners, which a closed mesh
    // needs. The positive volume shows that the faces point outwards.
    const Ref<TriMesh> cube = unit_cube();
    EXPECT_EQ(cube->n_vertices(), 8u);
    EXPECT_EQ(cube->n_faces(), 12u);
    EXPECT_FALSE(cube->has_boundary());
    EXPECT_NEAR(cube->volume(), 1.0, 1e-15);
    const Box3 box = cube->bounding_box();
    EXPECT_EQ(box.min, V3(0, 0, 0));
    EXPECT_EQ(box.max, V3(1, 1, 1));
}

TEST(SplitPartition, CutsAreListedOncePerKeptPiece)
{
    // Two bars in one mesh: each cell of the two keeps two pieces.
    const Ref<TriMesh> bars = box_mesh(V3(0, 0, 0), V3(150, 10, 10));
    add_box(*bars, V3(0, 20, 0), V3(150, 30, 10));
    const Partition p = partition(bed, *bars, bars->bounding_box(), 0);
    // The extent of 150 takes two cells with the cut at 75. A cell's pieces are numbered together,
    // so the low cell holds regions 0 and 1 and the high cell 2 and 3.
    ASSERT_EQ(p.region_meshes.size(), 4u);
    EXPECT_EQ(p.cell_regions.at({0, 0, 0}), (std::vector<int>{0, 1}));
    EXPECT_EQ(p.cell_regions.at({1, 0, 0}), (std::vector<int>{2, 3}));
    // The cut between the two cells appears once for each piece kept in cell_a, so the two entries
    // are duplicates with the same plane and the same cells.
    ASSERT_EQ(p.grid_cuts.size(), 2u);
    EXPECT_EQ(p.grid_cuts[0].plane.origin, p.grid_cuts[1].plane.origin);
    EXPECT_EQ(p.grid_cuts[0].cell_b, p.grid_cuts[1].cell_b);

    // Each listing of the cut is collected again.
    std::vector<Region> regions;
    // The returned aggregates are dropped, as only the regions are needed for collecting
    // interfaces.
    make_regions(p.region_meshes, regions);
    const std::vector<Interface> interfaces = collect_partition_interfaces(p, bed, regions);
    // Two bars cross the cut and each of its two listings is collected, giving 2 x 2 = 4
    // interfaces rather than 2.
    ASSERT_EQ(interfaces.size(), 4u);
    for (const Interface& i : interfaces) {
        // region_a comes from the low cell and region_b from the high one.
        EXPECT_LT(i.region_a, 2);
        EXPECT_GE(i.region_b, 2);
        // Partners lie on the same bar.
        EXPECT_NEAR(regions[i.region_a].bounds.min.y(), regions[i.region_b].bounds.min.y(), 1e-9);
    }
}

TEST(SplitPartition, UntouchedCellKeepsAnEmptyEntryAndNoCuts)
{
    const Stages l(l_part());
    // Cells (0,0), (1,0) and (0,1) hold the corner and the two arm ends;
    // (1,1) lies beside both arms.
    ASSERT_EQ(l.part.region_meshes.size(), 3u);
    // An empty cell still has its entry, so a lookup with at() works for the whole grid.
    ASSERT_EQ(l.part.cell_regions.size(), 4u);
    EXPECT_TRUE(l.part.cell_regions.at({1, 1, 0}).empty());
    // The corner lists its cuts towards +x and +y, and each arm end lists one cut towards the
    // empty cell: 2 + 1 + 1 = 4. The empty cell lists none because it has no piece.
    EXPECT_EQ(l.part.grid_cuts.size(), 4u);
    for (const GridCut& cut : l.part.grid_cuts)
        EXPECT_NE(cut.cell_a, (quill::Vector<int, 3>(1, 1, 0)));
    // Only the cuts between pieces give interfaces: corner-x arm, corner-y arm.
    ASSERT_EQ(l.interfaces.size(), 2u);
    EXPECT_EQ(l.interfaces[0].plane.normal, V3(1, 0, 0));
    EXPECT_EQ(l.interfaces[1].plane.normal, V3(0, 1, 0));
    // Region 0 is the corner, the only piece that touches both arms.
    EXPECT_EQ(l.regions[0].interfaces, (std::set<int>{0, 1}));
}

TEST(SplitPartition, ReadsThePrintObjectsMesh)
{
    const Ref<quill::Print3dObject> object = quill::make_ref<quill::Print3dObject>(long_bar(), false);
    // The overload for a print object must read the same mesh as the direct call, and so find the
    // three pieces of the 250 bar.
    const Partition p = partition(bed, *object, long_bar()->bounding_box(), 0);
    EXPECT_EQ(p.region_meshes.size(), 3u);
}

// == Interfaces ===============================================================

TEST(SplitInterfaces, FacesOnPlaneAndPatchesKeepToThePlane)
{
    // The six sides of a 12-triangle box, and planes that miss it.
    const Ref<TriMesh> box = box_mesh(V3(0, 0, 0), V3(10, 10, 10));
    struct Case
    {
        V3 normal;
        V3 origin;
        double tolerance;
        int faces;
    };
    // The origin may be any point of the plane, and a side is found whichever way its faces point:
    // x = 0 and x = 10 both match the normal +x. The tolerance is inclusive: the top at 10 is 0.5
    // away from a plane at 10.5, so 0.4 finds nothing and 0.5 finds both triangles.
    const Case cases[] = {
        {V3(1, 0, 0), V3(0, 3, 3), 1e-9, 2},   {V3(1, 0, 0), V3(10, 0, 0), 1e-9, 2},
        {V3(0, 1, 0), V3(0, 0, 0), 1e-9, 2},   {V3(0, 1, 0), V3(5, 10, 5), 1e-9, 2},
        {V3(0, 0, 1), V3(0, 0, 0), 1e-9, 2},   {V3(0, 0, 1), V3(0, 0, 10), 1e-9, 2},
        {V3(0, 0, 1), V3(0, 0, 5), 1e-9, 0},   {V3(0, 0, 1), V3(0, 0, 10.5), 0.4, 0},
        {V3(0, 0, 1), V3(0, 0, 10.5), 0.5, 2},
    };
    for (const Case& c : cases) {
        const CutPlane plane{c.normal, c.origin};
        SCOPED_TRACE(testing::Message() << c.normal << " " << c.origin);
        std::vector<int> on;
        for (const auto f : box->faces()) {
            if (face_on_plane(f.idx(), *box, plane, c.tolerance))
                on.push_back(f.idx());
        }
        // An ASSERT, because on[0] below needs the list to have the expected size.
        ASSERT_EQ(static_cast<int>(on.size()), c.faces);
        const std::vector<InterfacePatch> patches = plane_patches(*box, plane, c.tolerance);
        if (c.faces == 0) {
            EXPECT_TRUE(patches.empty());
            continue;
        }
        // The flood starts from one triangle and spreads over the edges that the test allows, here
        // within the plane. It stops at the four outer edges of the square; the diagonal between
        // the two triangles is interior and so not part of the boundary.
        const InterfaceSide side = flood_patch(*box, on[0], plane_crossing_test(*box, plane, c.tolerance));
        // `on` was filled in mesh order, so this equality also requires the flood to return its
        // faces in that order.
        EXPECT_EQ(side.faces, on);
        EXPECT_EQ(side.boundary.size(), 4u);
        ASSERT_EQ(patches.size(), 1u);
        EXPECT_EQ(patches[0].faces, on);
        ASSERT_EQ(patches[0].polygon.size(), 1u);
        // The patch is a single ring without holes. Its winding is left open, hence the absolute
        // value; the area is 10 x 10.
        EXPECT_NEAR(std::fabs(shoelace(patches[0].polygon[0])), 100, 1e-9);
    }
    // Crossing everywhere floods the whole box.
    const InterfaceSide all = flood_patch(*box, 0, [](int) { return true; });
    EXPECT_EQ(all.faces.size(), 12u);
    EXPECT_TRUE(all.boundary.empty());
}

TEST(SplitInterfaces, LongBarGivesOneInterfacePerCut)
{
    const Stages s(long_bar());
    ASSERT_EQ(s.interfaces.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const Interface& face = s.interfaces[i];
        EXPECT_EQ(face.region_a, i);
        EXPECT_EQ(face.region_b, i + 1);
        // `sides` is keyed by region index, one entry for each of the two regions. The loop below
        // uses that key to find the mesh that the face indices belong to.
        EXPECT_EQ(face.sides.size(), 2u);
        EXPECT_FALSE(face.internal);
        EXPECT_FALSE(face.joined);
        EXPECT_EQ(face.plane.origin.x(), 75 + 100 * i);
        for (const auto& side : face.sides) {
            EXPECT_FALSE(side.second.faces.empty());
            for (const int f : side.second.faces) {
                EXPECT_TRUE(face_on_plane(f, *s.part.region_meshes[side.first], face.plane, 1e-9));
            }
        }
    }
    // The middle piece touches both cuts, so it lists both interfaces.
    EXPECT_EQ(s.regions[1].interfaces, (std::set<int>{0, 1}));
}

TEST(SplitInterfaces, UCutAcrossBothLegsGivesTwoInterfaces)
{
    const Stages u(u_part());
    // The base with the legs' feet below z = 60, the two legs above.
    ASSERT_EQ(u.part.region_meshes.size(), 3u);
    // One cut plane gives two interfaces, since the patches on it are matched piece by piece and
    // the base meets each leg separately.
    ASSERT_EQ(u.interfaces.size(), 2u);
    EXPECT_EQ(u.interfaces[0].region_a, 0);
    EXPECT_EQ(u.interfaces[1].region_a, 0);
    // Compared as a set, because which leg comes first is not part of the contract.
    EXPECT_EQ((std::set<int>{u.interfaces[0].region_b, u.interfaces[1].region_b}), (std::set<int>{1, 2}));
    EXPECT_EQ(u.regions[0].interfaces.size(), 2u);
    // Seen from the base, the same plane carries two separate patches, one for each leg.
    EXPECT_EQ(plane_patches(*u.part.region_meshes[0], u.interfaces[0].plane, 1e-5).size(), 2u);
}

TEST(SplitInterfaces, PartialOverlapIsLonely)
{
    // A cap of 10 x 10 on z = 10 below one shifted by half its width.
    const std::vector<Ref<TriMesh>> meshes = {box_mesh(V3(0, 0, 0), V3(10, 10, 10)),
                                              box_mesh(V3(5, 0, 10), V3(15, 10, 20))};
    std::vector<Region> regions;
    make_regions(meshes, regions);
    std::vector<Interface> interfaces;
    testing::internal::CaptureStdout();
    collect_interfaces({V3(0, 0, 1), V3(0, 0, 10)}, {0}, {1}, meshes, 1e-5, 1e-4, regions, interfaces);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "we have a lonely region with no friends\n");
    EXPECT_TRUE(interfaces.empty());
    EXPECT_TRUE(regions[0].interfaces.empty());
}

// == Aggregates ===============================================================

TEST(SplitAggregates, FitsIsStrictlySmallerOnEveryAxis)
{
    const std::vector<Region> regions = {region_in(box3(V3(0, 0, 0), V3(40, 10, 10))),
                                         region_in(box3(V3(40, 0, 0), V3(80, 10, 10)))};
    Aggregate a, b;
    a.regions = {0};
    b.regions = {1};
    struct Case
    {
        V3 limit;
        bool fits;
    };
    // Together the two boxes measure 80 x 10 x 10. An extent equal to the limit does not fit, so
    // 80 fails and 80.001 passes, and a single axis that is too short is enough to refuse.
    const Case cases[] = {{V3(100, 100, 100), true},
                          {V3(80, 100, 100), false},
                          {V3(80.001, 10.001, 10.001), true},
                          {V3(100, 100, 10), false},
                          {V3(100, 9, 100), false}};
    for (const Case& c : cases) {
        // The aggregate's test and the plain box test must agree, since both answer the same
        // question for the same bounds.
        EXPECT_EQ(a.fits(b, c.limit, regions), c.fits) << c.limit;
        EXPECT_EQ(split_box_fits(regions[0].bounds, regions[1].bounds, c.limit), c.fits) << c.limit;
    }
    // Pieces boxed in a frame: a quarter turn about z swaps x and y.
    const Ref<TriMesh> left = box_mesh(V3(0, 0, 0), V3(40, 10, 10)), right = box_mesh(V3(40, 0, 0), V3(80, 10, 10));
    // In the turned frame the pair measures 10 x 80 x 10, so the limit that fits in the plain
    // frame fails here and the one with x and y swapped fits.
    const quill::split::Frame3 turn(V3(5, 5, 5), quill::Rotation::from_angle_axis(M_PI / 2, V3(0, 0, 1)));
    EXPECT_TRUE(quill::split_box_fits(*left, *right, V3(80.001, 10.001, 10.001), quill::split::Frame3()));
    EXPECT_FALSE(quill::split_box_fits(*left, *right, V3(80.001, 10.001, 10.001), turn));
    EXPECT_TRUE(quill::split_box_fits(*left, *right, V3(10.001, 80.001, 10.001), turn));
    // Without regions the box is the empty one.
    Aggregate none;
    // The empty box starts with its minimum at the largest double, so the first real box added to
    // it replaces the bounds.
    EXPECT_EQ(none.bounding_box(regions).min.x(), std::numeric_limits<double>::max());
}

TEST(SplitAggregates, ThreeRegionsOfFortyWithLimitHundred)
{
    std::vector<Region> regions = {region_in(box3(V3(0, 0, 0), V3(40, 10, 10))),
                                   region_in(box3(V3(40, 0, 0), V3(80, 10, 10))),
                                   region_in(box3(V3(80, 0, 0), V3(120, 10, 10)))};
    // A chain 0 - 1 - 2 wired by hand: interface i lies between regions i and i + 1 and is listed
    // by both. The link between region and aggregate likewise has to be set in both directions.
    std::vector<Interface> interfaces(2);
    for (int i = 0; i < 2; ++i) {
        interfaces[i].region_a = i;
        interfaces[i].region_b = i + 1;
        regions[i].interfaces.insert(i);
        regions[i + 1].interfaces.insert(i);
    }
    AggregateList aggregates;
    for (int r = 0; r < 3; ++r) {
        aggregates.push_back(std::make_shared<Aggregate>());
        aggregates[r]->index = r;
        aggregates[r]->regions = {r};
        regions[r].index = r;
        regions[r].aggregate = aggregates[r];
    }
    EXPECT_EQ(aggregates[0]->adjacent(*aggregates[1], regions, interfaces), std::make_pair(0, 1));
    // Regions 0 and 2 share no interface, and the pair (-1, -1) stands for no adjacency.
    EXPECT_EQ(aggregates[0]->adjacent(*aggregates[2], regions, interfaces), std::make_pair(-1, -1));

    // Regions 0 and 1 together are 80 long and fit into 100; adding region 2 would make 120, so it
    // stays alone.
    const AggregateList result = create_aggregates(bed, 0, aggregates, regions, interfaces);
    EXPECT_EQ(region_sets(result), (std::vector<std::vector<int>>{{0, 1}, {2}}));
    // `index` is not the position in the result: the merged aggregate is first in the list but
    // carries 1.
    EXPECT_EQ(result[0]->index, 1);
    // Merging must also redirect each region's back reference, otherwise later stages would look
    // up an aggregate that is gone.
    EXPECT_EQ(regions[0].aggregate.lock(), result[0]);
    EXPECT_EQ(regions[1].aggregate.lock(), result[0]);
    EXPECT_TRUE(interfaces[0].internal);
    EXPECT_FALSE(interfaces[1].internal);
    // An internal interface is no adjacency, even towards another aggregate.
    EXPECT_EQ(interfaces[0].opposite_region(2), 0);
    // Regions 0 and 1 are put into separate aggregates again while interface 0 keeps its internal
    // mark, so the refusal comes from the mark and not from the regions being together.
    Aggregate other;
    other.regions = {0};
    Aggregate one;
    one.regions = {1};
    EXPECT_EQ(one.adjacent(other, regions, interfaces), std::make_pair(-1, -1));
}

TEST(SplitAggregates, LongBarWithSmallCellsGrowsPiecesThatFit)
{
    // Cells of 60 (bed 100 less 40): pieces 35, 60, 60, 60, 35 long.
    Stages s(long_bar(), 40);
    ASSERT_EQ(s.part.region_meshes.size(), 5u);
    const AggregateList result = create_aggregates(bed, 0, s.aggregates, s.regions, s.interfaces);
    // The end pairs are 35 + 60 = 95 long. The middle piece of 60 would make either pair 155, over
    // the limit of 100, so it stays single.
    EXPECT_EQ(region_sets(result), (std::vector<std::vector<int>>{{0, 1}, {2}, {3, 4}}));
    for (const auto& a : result) {
        const Box3 box = a->bounding_box(s.regions);
        EXPECT_LT(box.max.x() - box.min.x(), 100);
    }
}

// == Composites and aggregate joins ===========================================

TEST(SplitJoins, ReserveJoinBoxTouchingCollides)
{
    // The female spans 2.5 to each side and 0 to 7 in z; the grown box adds 1 all round. The
    // occupied box starts at next_min_x, so 3.5 touches the reserved one and counts as a
    // collision, while 3.5001 leaves a gap.
    const auto context = box_joinery(bed, 1);  // the grown female: [-3.5,3.5]^2 x [-1,8]
    JoinPoint p;
    struct Case
    {
        double next_min_x;
        bool reserved;
    };
    const Case cases[] = {{3.5, false}, {3.4, false}, {3.5001, true}};
    for (const Case& c : cases) {
        std::vector<Box3> first, second = {box3(V3(c.next_min_x, -1, -1), V3(10, 1, 1))};
        EXPECT_EQ(reserve_join_box(p, context, first, second), c.reserved) << c.next_min_x;
        // All or nothing: on success the new box is added to both lists, on a collision neither
        // list changes.
        EXPECT_EQ(first.size(), c.reserved ? 1u : 0u);
        EXPECT_EQ(second.size(), c.reserved ? 2u : 1u);
    }
    // A turned connector reserves its turned box.
    p.frame = quill::split::Frame3(V3(10, 0, 0), quill::Rotation::align_directions(V3(0, 0, 1), V3(1, 0, 0)));
    std::vector<Box3> first, second;
    ASSERT_TRUE(reserve_join_box(p, context, first, second));
    EXPECT_NEAR(first[0].min.x(), 9, 1e-12);
    EXPECT_NEAR(first[0].max.x(), 18, 1e-12);
    // The same place cannot be reserved twice, because the box stored by the first call now
    // collides.
    EXPECT_FALSE(reserve_join_box(p, context, first, second));
}

TEST(SplitJoins, PickAxisGroupTakesTheFullestListAndTiesGoLow)
{
    // Builds one candidate list per axis from bare weights; the other fields of a candidate keep
    // their defaults.
    const auto lists = [](std::vector<double> a, std::vector<double> b, std::vector<double> c) {
        AxisGroups groups;
        const std::vector<double>* weights[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) {
            for (const double w : *weights[k]) {
                JoinCandidate candidate;
                candidate.point.weight = w;
                groups[k].push_back(candidate);
            }
        }
        return groups;
    };
    EXPECT_EQ(pick_axis_group(lists({1}, {1}, {})), 0);
    EXPECT_EQ(pick_axis_group(lists({1}, {1}, {1})), 0);
    EXPECT_EQ(pick_axis_group(lists({}, {1, 1}, {1, 1})), 1);
    EXPECT_EQ(pick_axis_group(lists({1}, {1, 1}, {})), 1);
    EXPECT_EQ(pick_axis_group(lists({}, {}, {1})), 2);
    // Weight counts and not just the number of candidates: one of weight 2 beats one of weight 1.
    // Equal lists go to the lower axis, and three empty lists also give 0, so a caller has to
    // check separately whether the chosen list holds anything.
    EXPECT_EQ(pick_axis_group(lists({1}, {2}, {})), 1);
    EXPECT_EQ(pick_axis_group(lists({}, {}, {})), 0);
}

TEST(SplitJoins, ChainOfThreeEndsInCompositeZero)
{
    Stages s(long_bar());
    const auto context = box_joinery(bed, 1);
    // A margin of 30 keeps every piece alone.
    const AggregateList aggregates = create_aggregates(bed, 30, s.aggregates, s.regions, s.interfaces);
    ASSERT_EQ(aggregates.size(), 3u);
    // Besides returning the composites, this call changes its arguments: it stores joins and the
    // composite number in the regions, marks interfaces as joined and takes them out of the
    // regions' lists.
    const std::vector<Composite> composites =
        find_composites(s.part.region_meshes, context, aggregates, s.regions, s.interfaces);
    ASSERT_EQ(composites.size(), 1u);
    EXPECT_EQ(composites[0], (Composite{0, 1, 2}));
    for (const Region& r : s.regions) {
        EXPECT_EQ(r.composite, 0);
        EXPECT_TRUE(r.interfaces.empty());
    }
    for (const Interface& i : s.interfaces)
        EXPECT_TRUE(i.joined);
    // One connector per cut, kept on both sides with opposite male.
    EXPECT_EQ(s.regions[0].joins.size(), 1u);
    EXPECT_EQ(s.regions[1].joins.size(), 2u);
    EXPECT_EQ(s.regions[2].joins.size(), 1u);
    expect_twins(s.regions[0].joins, s.regions[1].joins);
    expect_twins(s.regions[2].joins, s.regions[1].joins);
    // Found on region_a's side: the larger piece beyond the first cut takes
    // the socket, so region 0 gets the male connector.
    EXPECT_TRUE(s.regions[0].joins[0].male);
    EXPECT_NEAR(s.regions[0].joins[0].frame.t.x(), 75, 1e-2);
    // Nothing left for the aggregate stage.
    find_aggregate_joins(s.part.region_meshes, context, aggregates, s.interfaces, s.regions);
    for (const auto& a : aggregates)
        EXPECT_TRUE(a->joins.empty());
}

namespace {

/// The long bar on cells of 60, aggregated into [{0,1}, {2}, {3,4}] and
/// joined.
struct JoinedBar
{
    JoinedBar() : s(long_bar(), 40), context(box_joinery(bed, 1))
    {
        // The stages must run in this order, since each one works on what the previous left in
        // regions and interfaces. The composites returned are ignored because none arise here;
        // their absence is checked through the regions.
        aggregates = create_aggregates(bed, 0, s.aggregates, s.regions, s.interfaces);
        find_composites(s.part.region_meshes, context, aggregates, s.regions, s.interfaces);
        find_aggregate_joins(s.part.region_meshes, context, aggregates, s.interfaces, s.regions);
    }

    Stages s;
    JoineryContext context;
    AggregateList aggregates;
};

}  // namespace

TEST(SplitJoins, AggregateJoinsAreStoredOnBothAggregates)
{
    const JoinedBar bar;
    const AggregateList& a = bar.aggregates;
    ASSERT_EQ(a.size(), 3u);
    // The single piece in the middle has only multi-region neighbours: no
    // composite, its connectors go to its aggregate.
    for (const Region& r : bar.s.regions)
        EXPECT_EQ(r.composite, -1);
    // Of the four cuts, those inside the pairs {0,1} and {3,4} are internal and the two beside
    // region 2 are joined; none may be left over.
    for (const Interface& i : bar.s.interfaces)
        EXPECT_TRUE(i.joined || i.internal);
    ASSERT_EQ(a[0]->joins.size(), 1u);
    ASSERT_EQ(a[2]->joins.size(), 1u);
    ASSERT_EQ(a[1]->joins.size(), 2u);
    expect_twins(a[0]->joins, a[1]->joins);
    expect_twins(a[2]->joins, a[1]->joins);
    // The first aggregate holds region_a of its cut: the join as found.
    EXPECT_NEAR(a[0]->joins[0].frame.t.x(), 95, 1e-2);
    // The connector boxes are reserved on the aggregate and on the far region.
    EXPECT_EQ(a[0]->join_boxes.size(), 1u);
    // Region 2 faces both cuts and so has one reserved box for each.
    EXPECT_EQ(bar.s.regions[2].join_boxes.size(), 2u);
    for (const Region& r : bar.s.regions)
        EXPECT_TRUE(r.joins.empty());
}

TEST(SplitJoins, SameResultOnEveryRun)
{
    // Each object runs all stages from the partition on. Frames are compared exactly, so any
    // dependence on addresses or on unordered iteration would show up here.
    const JoinedBar first, second;
    ASSERT_EQ(first.aggregates.size(), second.aggregates.size());
    for (size_t k = 0; k < first.aggregates.size(); ++k) {
        const auto& x = first.aggregates[k]->joins;
        const auto& y = second.aggregates[k]->joins;
        ASSERT_EQ(x.size(), y.size());
        for (size_t j = 0; j < x.size(); ++j) {
            EXPECT_EQ(x[j].frame.t, y[j].frame.t);
            EXPECT_EQ(x[j].frame.r, y[j].frame.r);
            EXPECT_EQ(x[j].male, y[j].male);
        }
    }
}

TEST(SplitJoins, LBracketCornerGrowsAlongOneArmAndJoinsBothEnds)
{
    // Cells of 51 on a bed of 101: the corner, two pieces along each arm.
    const V3 bed_size(101, 101, 101);
    Stages l(l_part(), 50, bed_size);
    ASSERT_EQ(l.part.region_meshes.size(), 5u);  // corner, y arm, y end, x arm, x end
    const auto context = box_joinery(bed_size, 1);
    const AggregateList aggregates = create_aggregates(bed_size, 0, l.aggregates, l.regions, l.interfaces);
    // Going by the region order above, the middle aggregate is the corner with the first piece of
    // both arms, and each arm's end stays alone.
    EXPECT_EQ(region_sets(aggregates), (std::vector<std::vector<int>>{{2}, {0, 1, 3}, {4}}));
    for (const auto& a : aggregates) {
        const Box3 box = a->bounding_box(l.regions);
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(box.max[k] - box.min[k], 101);
    }
    // The two arm ends touch only the grown corner: no composite.
    EXPECT_TRUE(find_composites(l.part.region_meshes, context, aggregates, l.regions, l.interfaces).empty());
    find_aggregate_joins(l.part.region_meshes, context, aggregates, l.interfaces, l.regions);
    for (const Interface& i : l.interfaces)
        EXPECT_NE(i.internal, i.joined);
    ASSERT_EQ(aggregates[0]->joins.size(), 1u);
    ASSERT_EQ(aggregates[2]->joins.size(), 1u);
    ASSERT_EQ(aggregates[1]->joins.size(), 2u);
    expect_twins(aggregates[0]->joins, aggregates[1]->joins);
    expect_twins(aggregates[2]->joins, aggregates[1]->joins);
    // Each end's connector lies on its own cut, across that cut's normal.
    EXPECT_NEAR(aggregates[0]->joins[0].frame.t.y(), 100.5, 1e-2);
    // The connector's own z axis must be parallel to the normal of the cut it bridges, y for one
    // end and x for the other. The absolute value allows it to point either way.
    EXPECT_NEAR(std::fabs((aggregates[0]->joins[0].frame.r * V3(0, 0, 1)).y()), 1, 1e-12);
    EXPECT_NEAR(aggregates[2]->joins[0].frame.t.x(), 100.5, 1e-2);
    EXPECT_NEAR(std::fabs((aggregates[2]->joins[0].frame.r * V3(0, 0, 1)).x()), 1, 1e-12);
}
