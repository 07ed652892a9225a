// Packing objects on a printer's bed: 12-triangle CAD boxes and long thin
// slabs on small beds, objects too large for the bed, spill beds, the
// candidate orders, rotation ties, random object sets checked cell by cell on
// the bed images and by their transformed footprints, threaded and
// calling-thread runs agreeing exactly, rotation counts above 360 and a grid
// long enough to overflow 32-bit placement metrics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/ToolManParallelJobManager2.h"
#include "Operators/PrintBedOptimization.h"
#include "QuietMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "platform/LegacyRandom.h"

namespace {

using V3 = Wm4::Vector3f;
using xgm::PackedObjectInfo;
using xgm::PrintBedOptimization;

// The 12-triangle box of a CAD export.
std::shared_ptr<xgm::GSurface> MakeBox(const V3& lo, const V3& hi)
{
    // Bit 0 of the corner index picks X, bit 1 Y and bit 2 Z, so corner 5 is (hi X, lo Y, hi Z).
    // The quads below rely on that numbering.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = m.AppendVertex(V3((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]));
    }
    // Each row lists a face's corners in order, and the split runs along the diagonal from its
    // first to its third corner: 6 faces, 12 triangles. The order makes the normals point outwards
    // as long as lo is below hi on each axis; for {0, 2, 3, 1} the normal is -Z.
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        m.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        m.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
    return pSurface;
}

std::shared_ptr<xgm::GSurface> Cube(float fSide, const V3& lo = V3(0.0f, 0.0f, 0.0f))
{
    return MakeBox(lo, lo + V3(fSide, fSide, fSide));
}

// The defaults are the plain case: a cell and border of 1, a single rotation, so turning can't
// help an object fit, and origin 1, which starts at the bed's centre. Origin 0 starts at the
// corner.
struct Settings
{
    float fCell = 1.0f;
    float fBorder = 1.0f;
    int nRotations = 1;
    int nOrigin = 1;
    int nMetric = 0;
};

// Sets up everything but the job manager; a packer left without one runs on the calling thread.
// Values go through the packer's own clamps, so 5000 rotations arrive as 1440.
void Configure(PrintBedOptimization& packer, const std::vector<std::shared_ptr<xgm::GSurface>>& vObjects,
               const Wm4::AxisAlignedBox3f& bed, const Settings& s)
{
    packer.SetObjects(vObjects, 1.0f);
    packer.SetBed(Wm4::Vector3d(0.0, 0.0, 0.0), bed);
    packer.SetCellSize(s.fCell);
    packer.SetBorderWidth(s.fBorder);
    packer.SetRotationCount(s.nRotations);
    packer.SetBedOrigin(s.nOrigin);
    packer.SetPackMetric(s.nMetric);
}

Wm4::AxisAlignedBox3f Bed(float W, float D) { return Wm4::AxisAlignedBox3f(0.0f, W, 0.0f, 100.0f, 0.0f, D); }

V3 Vertex(const xgm::VFTriangleMesh& m, unsigned v)
{
    V3 p;
    m.GetVertex(v, p);
    return p;
}

// The rotation is applied first and the translation to its result; swapped, the translation would
// be turned as well. The work is done in double and narrowed at the end, which the comparisons
// allow for with kEps.
V3 Place(const PackedObjectInfo& r, const V3& p)
{
    const Wm4::Vector3d pd(p[0], p[1], p[2]);
    const Wm4::Vector3d q = r.translation.TransformPoint(r.rotation.TransformPoint(pd));
    return V3(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]));
}

// The placed vertices' box.
Wm4::AxisAlignedBox3f PlacedBox(const PackedObjectInfo& r)
{
    // The box starts inside out, so the first vertex sets both ends on each axis; a mesh without
    // vertices would return it inverted.
    const xgm::VFTriangleMesh& m = *r.pSurface->GetMesh();
    Wm4::AxisAlignedBox3f box(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    for (unsigned v = 0; v < m.GetMaxVertexID(); ++v) {
        if (!m.IsVertex(v)) {
            continue;
        }
        const V3 q = Place(r, Vertex(m, v));
        for (int a = 0; a < 3; ++a) {
            box.Min[a] = std::min(box.Min[a], q[a]);
            box.Max[a] = std::max(box.Max[a], q[a]);
        }
    }
    return box;
}

// The larger of the X and Z gaps between two boxes (negative when they overlap).
float Gap(const Wm4::AxisAlignedBox3f& a, const Wm4::AxisAlignedBox3f& b)
{
    // For X ranges 0 to 10 and 13 to 23 the two differences are -23 and 3, so gx is 3. Boxes are
    // apart when either axis separates them, hence the larger of gx and gz; for boxes set
    // diagonally this is less than the true distance.
    const float gx = std::max(a.Min[0] - b.Max[0], b.Min[0] - a.Max[0]);
    const float gz = std::max(a.Min[2] - b.Max[2], b.Min[2] - a.Max[2]);
    return std::max(gx, gz);
}

bool IsIdentity(const xgm::XForm3d& x)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (x.GetRotation()(i, j) != (i == j ? 1.0 : 0.0)) {
                return false;
            }
        }
        if (x.GetTranslation()[i] != 0.0) {
            return false;
        }
    }
    return true;
}

// In world units: room for narrowing to float, small next to 0.5, the finest cell packed with
// here.
const float kEps = 1e-3f;

// The margin isn't symmetric: a full cell at the low edges, half a cell at the high ones. On a 50
// mm bed with h = 1 the object has to lie between 1 and 49.5. Spill beds are shifted along X
// alone, so Z and the floor take no offset.
void ExpectInsideBedLessMargin(const PackedObjectInfo& r, const Wm4::AxisAlignedBox3f& bed, float h,
                               float fBedOffsetX)
{
    const Wm4::AxisAlignedBox3f box = PlacedBox(r);
    EXPECT_GE(box.Min[0], bed.Min[0] + fBedOffsetX + h - kEps) << "object " << r.nIndex;
    EXPECT_LE(box.Max[0], bed.Max[0] + fBedOffsetX - 0.5f * h + kEps) << "object " << r.nIndex;
    EXPECT_GE(box.Min[2], bed.Min[2] + h - kEps) << "object " << r.nIndex;
    EXPECT_LE(box.Max[2], bed.Max[2] - 0.5f * h + kEps) << "object " << r.nIndex;
    EXPECT_NEAR(box.Min[1], bed.Min[1], kEps) << "object " << r.nIndex << " rests on the floor";
}

TEST(PrintBedPacking, FourCubesOnASmallBedLandApartAndTheFirstOnTheCentre)
{
    std::vector<std::shared_ptr<xgm::GSurface>> vCubes;
    for (int i = 0; i < 4; ++i) {
        vCubes.push_back(Cube(10.0f, V3(100.0f * i, 3.0f, -40.0f * i)));
    }
    PrintBedOptimization packer;
    const Wm4::AxisAlignedBox3f bed = Bed(50.0f, 50.0f);
    Configure(packer, vCubes, bed, Settings());
    ASSERT_TRUE(packer.Compute(nullptr));
    ASSERT_TRUE(packer.IsComputed());
    const PrintBedOptimization::LayoutList& vLayout = packer.GetLayout(false);
    ASSERT_EQ(vLayout.size(), 4u);
    ASSERT_EQ(packer.GetBeds().vBeds.size(), 1u);
    for (const auto& r : vLayout) {
        EXPECT_EQ(r->nBed, 0);
        ExpectInsideBedLessMargin(*r, bed, 1.0f, 0.0f);
        // The image keeps one free cell to each edge.
        EXPECT_GE(r->vCell[0], 1);
        EXPECT_GE(r->vCell[2], 1);
    }
    for (size_t a = 0; a < vLayout.size(); ++a) {
        for (size_t b = a + 1; b < vLayout.size(); ++b) {
            EXPECT_GE(Gap(PlacedBox(*vLayout[a]), PlacedBox(*vLayout[b])), 1.0f - kEps) << a << " and " << b;
        }
    }
    const PackedObjectInfo& first = *vLayout[0];
    ASSERT_NE(first.pChosenGrid, nullptr);
    const xgm::PackedBedList& beds = packer.GetBeds();
    // vCell is the grid's low corner, so adding half the grid's count gives its middle cell, which
    // must be the bed's middle cell under integer division. A 12-cell grid on a 50-cell image
    // would start at 19: 19 + 6 = 25.
    EXPECT_EQ(first.vCell[0] + static_cast<int>(first.pChosenGrid->grid.GetCountX()) / 2, beds.nCellsX / 2);
    EXPECT_EQ(first.vCell[2] + static_cast<int>(first.pChosenGrid->grid.GetCountZ()) / 2, beds.nCellsZ / 2);
    EXPECT_TRUE(first.vGrids.empty()) << "only the chosen grid stays";
}

TEST(PrintBedPacking, AnObjectWiderThanTheBedStaysWhereItIsWithoutASpillBed)
{
    PrintBedOptimization packer;
    Configure(packer, {MakeBox(V3(0, 0, 0), V3(60, 5, 10)), Cube(10.0f)}, Bed(50.0f, 50.0f), Settings());
    packer.Compute(nullptr);
    const PrintBedOptimization::LayoutList& vLayout = packer.GetLayout(false);
    ASSERT_EQ(vLayout.size(), 2u);
    EXPECT_EQ(vLayout[0]->nIndex, 0);
    EXPECT_EQ(vLayout[0]->nBed, -1);
    EXPECT_TRUE(IsIdentity(vLayout[0]->rotation));
    EXPECT_TRUE(IsIdentity(vLayout[0]->translation));
    EXPECT_EQ(vLayout[1]->nBed, 0) << "the small one still goes on the bed";
    // An object that would fit no bed must not open one, so the list still holds the first bed
    // alone.
    EXPECT_EQ(packer.GetBeds().vBeds.size(), 1u);
}

TEST(PrintBedPacking, ABedBelowThreeCellsPlacesNothing)
{
    PrintBedOptimization packer;
    // With one cell kept free at each edge, fewer than three cells across leave none to place in:
    // 1.5 mm at a cell of 1 falls short even for a 0.5 mm cube.
    Configure(packer, {Cube(0.5f), Cube(0.5f)}, Bed(1.5f, 1.5f), Settings());
    packer.Compute(nullptr);
    for (const auto& r : packer.GetLayout(false)) {
        EXPECT_EQ(r->nBed, -1);
    }
    EXPECT_EQ(packer.GetBeds().vBeds.size(), 1u);
}

TEST(PrintBedPacking, WhatDoesNotFitOnAFullBedOpensASpillBedBesideIt)
{
    PrintBedOptimization packer;
    const Wm4::AxisAlignedBox3f bed = Bed(50.0f, 50.0f);
    // The slab is passed second but packed first, 1600 against 400. Beside it at most 10 mm of the
    // bed stays free, too little for the 20 mm cube, so the cube goes to a second bed.
    Configure(packer, {Cube(20.0f), MakeBox(V3(0, 0, 0), V3(40, 4, 40))}, bed, Settings());
    packer.Compute(nullptr);
    const PrintBedOptimization::LayoutList& vLayout = packer.GetLayout(false);
    ASSERT_EQ(vLayout.size(), 2u);
    EXPECT_EQ(vLayout[0]->nIndex, 1) << "the slab's larger footprint goes first";
    EXPECT_EQ(vLayout[0]->nBed, 0);
    EXPECT_EQ(vLayout[1]->nBed, 1);
    ASSERT_EQ(packer.GetBeds().vBeds.size(), 2u);
    // The second bed begins 5 mm past the first one's 50 mm width.
    EXPECT_FLOAT_EQ(packer.GetBedOffsetX(1), 55.0f);
    ExpectInsideBedLessMargin(*vLayout[1], bed, 1.0f, packer.GetBedOffsetX(1));
    // The bed lists layout positions, not input indices: the cube has nIndex 0 but stands at
    // position 1 of the layout.
    EXPECT_EQ(packer.GetBeds().vBeds[1]->vObjects, std::vector<int>{1});
}

TEST(PrintBedPacking, CornerOriginWithRowOrderFillsRowsFromCellOneOne)
{
    std::vector<std::shared_ptr<xgm::GSurface>> vCubes(4);
    for (auto& p : vCubes) {
        p = Cube(10.0f);
    }
    Settings s;
    // From the corner, metric 3 runs along X before it moves on in Z. The four grids take cells 1
    // to 48, since 37 + 12 - 1 = 48, so they just fill one row of the 50 mm bed.
    s.nOrigin = 0;
    s.nMetric = 3;
    PrintBedOptimization packer;
    Configure(packer, vCubes, Bed(50.0f, 50.0f), s);
    packer.Compute(nullptr);
    const PrintBedOptimization::LayoutList& vLayout = packer.GetLayout(false);
    ASSERT_EQ(vLayout.size(), 4u);
    // Each 10 mm cube takes 12 cells with its border; the row goes on at the next free column.
    const int vColumns[4] = {1, 13, 25, 37};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vLayout[i]->nIndex, i) << "equal footprints keep their input order";
        EXPECT_EQ(vLayout[i]->vCell[0], vColumns[i]);
        EXPECT_EQ(vLayout[i]->vCell[2], 1);
    }
}

TEST(PrintBedPacking, EqualMetricsTakeTheLowerRotationAndAThinSlabTurnsToFit)
{
    // A 9.2 mm cube has the same footprint in every quarter turn.
    PrintBedOptimization packer;
    Settings s;
    s.nRotations = 4;
    Configure(packer, {Cube(9.2f)}, Bed(50.0f, 50.0f), s);
    packer.Compute(nullptr);
    ASSERT_EQ(packer.GetLayout(false).size(), 1u);
    const PackedObjectInfo& cube = *packer.GetLayout(false)[0];
    EXPECT_EQ(cube.nBed, 0);
    // Rotation 0 leaves exact matrix entries, so plain equality tells it from the quarter turns,
    // whose (0, 0) entry is near 0, and from the half turn, where it is near -1.
    EXPECT_EQ(cube.rotation.GetRotation()(0, 0), 1.0) << "rotation 0 wins the tie";
    EXPECT_EQ(cube.rotation.GetRotation()(0, 2), 0.0);

    // A 40 x 2 mm slab along X fits a 30 mm wide bed only turned.
    PrintBedOptimization thin;
    const Wm4::AxisAlignedBox3f bed = Bed(30.0f, 50.0f);
    Configure(thin, {MakeBox(V3(0, 0, 0), V3(40, 1, 2))}, bed, s);
    thin.Compute(nullptr);
    const PackedObjectInfo& slab = *thin.GetLayout(false)[0];
    ASSERT_EQ(slab.nBed, 0);
    // The (0, 2) entry is the sine of the turn about Y up to its sign, so a size of 1 means a
    // quarter turn either way. The slab's 40 mm then lies along the 50 mm depth.
    EXPECT_NEAR(std::fabs(slab.rotation.GetRotation()(0, 2)), 1.0, 1e-6);
    ExpectInsideBedLessMargin(slab, bed, 1.0f, 0.0f);
}

TEST(PrintBedPacking, MetricsOutsideTheTableOrderLikeRings)
{
    std::vector<std::shared_ptr<xgm::GSurface>> vObjects = {Cube(10.0f), Cube(7.0f), MakeBox(V3(0, 0, 0), V3(12, 3, 5)),
                                                            Cube(4.0f)};
    std::vector<std::vector<int>> vCells[2];
    const int vMetrics[2] = {0, 7};
    for (int m = 0; m < 2; ++m) {
        Settings s;
        s.nMetric = vMetrics[m];
        PrintBedOptimization packer;
        Configure(packer, vObjects, Bed(40.0f, 40.0f), s);
        packer.Compute(nullptr);
        for (const auto& r : packer.GetLayout(false)) {
            vCells[m].push_back({r->nIndex, r->nBed, r->vCell[0], r->vCell[2]});
        }
    }
    EXPECT_EQ(vCells[0], vCells[1]);
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_EQ(vCells[0].size(), 4u);
}

TEST(PrintBedPacking, NoObjectsStillMarksTheLayoutComputedAndSettersDropIt)
{
    PrintBedOptimization packer;
    packer.SetCellSize(1.0f);
    EXPECT_TRUE(packer.Compute(nullptr));
    EXPECT_TRUE(packer.IsComputed());
    EXPECT_TRUE(packer.GetLayout(false).empty());
    packer.SetBorderWidth(1.0f);
    EXPECT_FALSE(packer.IsComputed());
    packer.SetBorderWidth(-5.0f);
    EXPECT_EQ(packer.GetBorderWidth(), 0.0f);
    packer.SetBorderWidth(20000.0f);
    EXPECT_EQ(packer.GetBorderWidth(), 9999.0f);
    packer.SetRotationCount(0);
    EXPECT_EQ(packer.GetRotationCount(), 1);
    packer.SetRotationCount(5000);
    EXPECT_EQ(packer.GetRotationCount(), 1440);
    // A cell of zero would give an unbounded number of cells, so the setter stops at 0.001.
    packer.SetCellSize(0.0f);
    EXPECT_EQ(packer.GetCellSize(), 0.001f);
}

TEST(PrintBedPacking, ACancelledRunLeavesAnEmptyComputedLayout)
{
    PrintBedOptimization packer;
    Configure(packer, {Cube(10.0f), Cube(5.0f)}, Bed(50.0f, 50.0f), Settings());
    xgm::test::QuietMonitor monitor;
    // Cancelled before the run begins, so no object is placed. Compute still returns true and the
    // layout is empty, not filled with entries at nBed -1; callers have to look at the list, not
    // the return value.
    monitor.Cancel();
    EXPECT_TRUE(packer.Compute(&monitor));
    EXPECT_TRUE(packer.IsComputed());
    EXPECT_TRUE(packer.GetLayout(true).empty());
}

TEST(PrintBedPacking, AMillionTriangleScanGoesOnTheBedBesideACadBox)
{
    auto pBall = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nSlices = 1000;
    sphere.m_nStacks = 500;
    sphere.Generate(*pBall->GetMesh());
    ASSERT_GE(pBall->GetMesh()->GetTriangleCount(), 990000u);
    fc::ToolManParallelJobManager2 threaded(4);
    PrintBedOptimization packer;
    Settings s;
    s.nRotations = 4;
    // The bed is just deep enough for the ball, so the cube goes beside it.
    const Wm4::AxisAlignedBox3f bed = Bed(100.0f, 44.0f);
    Configure(packer, {Cube(20.0f, V3(300, 0, 0)), pBall}, bed, s);
    // The job manager lives on the stack, so the shared pointer gets a deleter that does nothing.
    // It is declared before the packer and therefore outlives it, which the pointer handed over
    // here depends on.
    packer.SetJobManager(std::shared_ptr<xgm::IParallelJobManager>(&threaded, [](xgm::IParallelJobManager*) {}));
    packer.Compute(nullptr);
    const PrintBedOptimization::LayoutList& vLayout = packer.GetLayout(false);
    ASSERT_EQ(vLayout.size(), 2u);
    EXPECT_EQ(vLayout[0]->nIndex, 1) << "the ball's footprint is the larger";
    for (const auto& r : vLayout) {
        ASSERT_EQ(r->nBed, 0);
        ExpectInsideBedLessMargin(*r, bed, 1.0f, 0.0f);
    }
    EXPECT_GE(Gap(PlacedBox(*vLayout[0]), PlacedBox(*vLayout[1])), 1.0f - kEps);
}

// ---- Random object sets ---------------------------------------------------------------

struct RandomCase
{
    std::vector<std::shared_ptr<xgm::GSurface>> vObjects;
    Settings settings;
    Wm4::AxisAlignedBox3f bed;
};

// Boxes from CAD-sized blocks to long thin slabs, at random places and
// heights, some of them stacked into one object with several shells.
RandomCase MakeRandomCase(unsigned nSeed)
{
    // Everything in a case comes from this one generator, so adding or moving a draw changes the
    // later values for that seed.
    xgm::LegacyRandom random(nSeed);
    auto uniform = [&](float a, float b) { return a + (b - a) * static_cast<float>(random.NextUnit()); };
    RandomCase c;
    // The cast to unsigned keeps the remainder from going negative, giving 3 to 8 objects.
    const int nObjects = 3 + static_cast<int>(static_cast<unsigned>(random.Next()) % 6);
    for (int i = 0; i < nObjects; ++i) {
        const V3 lo(uniform(-50, 50), uniform(-5, 5), uniform(-50, 50));
        const V3 size(uniform(2, 18), uniform(1, 10), uniform(1, 14));
        auto pSurface = MakeBox(lo, lo + size);
        // About one object in three gets a second shell, 3 units wide and 2 units clear of the
        // first, so its footprint has a gap that the bounding box hides.
        if (static_cast<unsigned>(random.Next()) % 3 == 0) {
            // A second shell beside the first, in the same object.
            auto pOther = MakeBox(lo + V3(size[0] + 2.0f, 0, 0), lo + V3(size[0] + 5.0f, 3.0f, 3.0f));
            xgm::VFTriangleMesh& m = *pSurface->GetMesh();
            const xgm::VFTriangleMesh& o = *pOther->GetMesh();
            // Read before the append: the second box's corners 0 to 7 become 8 to 15, and its
            // triangles need that shift.
            const unsigned nBase = m.GetMaxVertexID();
            for (unsigned v = 0; v < o.GetMaxVertexID(); ++v) {
                m.AppendVertex(Vertex(o, v));
            }
            for (unsigned t = 0; t < o.GetMaxTriangleID(); ++t) {
                unsigned tv[3];
                o.GetTriangle(t, tv);
                m.AppendTriangle(tv[0] + nBase, tv[1] + nBase, tv[2] + nBase);
            }
        }
        c.vObjects.push_back(pSurface);
    }
    c.settings.fCell = static_cast<unsigned>(random.Next()) % 2 == 0 ? 1.0f : 0.5f;
    c.settings.fBorder = uniform(0.0f, 2.0f);
    c.settings.nRotations = 1 + static_cast<int>(static_cast<unsigned>(random.Next()) % 8);
    c.settings.nOrigin = static_cast<int>(static_cast<unsigned>(random.Next()) % 2);
    c.settings.nMetric = static_cast<int>(static_cast<unsigned>(random.Next()) % 4);
    // The bed starts at X -10 and Z 5, off the origin, so a placement that forgets to add the
    // bed's corner shows up as lying outside it. It is 30 to 55 wide and 25 to 45 deep.
    c.bed = Wm4::AxisAlignedBox3f(-10.0f, uniform(20, 45), 0.0f, 50.0f, 5.0f, uniform(30, 50));
    return c;
}

// The placed object's triangles, seen from above, cover the point.
bool Covers(const PackedObjectInfo& r, float x, float z)
{
    const xgm::VFTriangleMesh& m = *r.pSurface->GetMesh();
    for (unsigned t = 0; t < m.GetMaxTriangleID(); ++t) {
        if (!m.IsTriangle(t)) {
            continue;
        }
        unsigned tv[3];
        m.GetTriangle(t, tv);
        V3 p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = Place(r, Vertex(m, tv[i]));
        }
        // Twice the signed area of the triangle a, b, point in the XZ plane; the sign tells which
        // side of the edge the point is on.
        auto side = [](const V3& a, const V3& b, float px, float pz) {
            return (b[0] - a[0]) * (pz - a[2]) - (b[2] - a[2]) * (px - a[0]);
        };
        // Without this skip a wall, whose projection has no area, would give three values near
        // zero and count as covering points in line with it, even beyond its ends.
        if (std::fabs(side(p[0], p[1], p[2][0], p[2][2])) < 1e-6f) {
            continue;  // a wall seen edge-on
        }
        // The same sign on all three edges means inside; both signs are accepted because top and
        // bottom faces wind opposite ways from above. With corners (0, 0), (4, 0), (0, 4) the
        // point (1, 1) gives 4, 8 and 4. Points on an edge count as covered.
        const float s0 = side(p[0], p[1], x, z);
        const float s1 = side(p[1], p[2], x, z);
        const float s2 = side(p[2], p[0], x, z);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) {
            return true;
        }
    }
    return false;
}

struct Snapshot
{
    std::vector<int> vInts;
    std::vector<double> vDoubles;
    std::vector<float> vBeds;
    bool operator==(const Snapshot& o) const
    {
        return vInts == o.vInts && vDoubles == o.vDoubles && vBeds == o.vBeds;
    }
};

// Flattens a layout and its bed images into plain numbers for exact comparison. List order is part
// of the result, so two runs that place the same objects in another order compare unequal. Each
// object adds 5 integers and 30 doubles, 15 per transform.
Snapshot Take(const PrintBedOptimization& packer, PrintBedOptimization::LayoutList vLayout)
{
    Snapshot s;
    for (const auto& r : vLayout) {
        s.vInts.insert(s.vInts.end(), {r->nIndex, r->nBed, r->vCell[0], r->vCell[1], r->vCell[2]});
        for (const xgm::XForm3d* x : {&r->rotation, &r->translation}) {
            for (int i = 0; i < 3; ++i) {
                s.vDoubles.push_back(x->GetCenter()[i]);
                s.vDoubles.push_back(x->GetTranslation()[i]);
                for (int j = 0; j < 3; ++j) {
                    s.vDoubles.push_back(x->GetRotation()(i, j));
                }
            }
        }
    }
    for (const auto& pBed : packer.GetBeds().vBeds) {
        s.vBeds.insert(s.vBeds.end(), pBed->grid.GetValues().begin(), pBed->grid.GetValues().end());
    }
    return s;
}

TEST(PrintBedPacking, RandomObjectSetsNeverOverlapStayOnTheBedAndThreadsAgree)
{
    fc::ToolManParallelJobManager2 threaded(4);
    std::shared_ptr<xgm::IParallelJobManager> pThreaded(&threaded, [](xgm::IParallelJobManager*) {});
    for (unsigned nSeed = 1; nSeed <= 10; ++nSeed) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        const RandomCase c = MakeRandomCase(nSeed);
        PrintBedOptimization packer;
        Configure(packer, c.vObjects, c.bed, c.settings);
        packer.Compute(nullptr);
        const PrintBedOptimization::LayoutList vLayout = packer.GetLayout(false);
        ASSERT_EQ(vLayout.size(), c.vObjects.size());
        const xgm::PackedBedList& beds = packer.GetBeds();
        const float h = beds.fCellSize;
        // Rules out a case where nothing is on the first bed and the checks below have little to
        // look at.
        EXPECT_TRUE(std::any_of(vLayout.begin(), vLayout.end(), [](const auto& r) { return r->nBed == 0; }));

        // Bed images: each placed grid's set cells carry its label and nothing else does.
        std::vector<size_t> vLabelled(vLayout.size(), 0);
        for (const auto& pBed : beds.vBeds) {
            const xgm::FootprintGrid& img = pBed->grid;
            for (int z = 0; z < static_cast<int>(img.GetCountZ()); ++z) {
                for (int x = 0; x < static_cast<int>(img.GetCountX()); ++x) {
                    const float v = *img.GetValuePtr(x, 0, z);
                    if (v != 0.0f) {
                        EXPECT_TRUE(x >= 1 && z >= 1 && x + 1 < static_cast<int>(img.GetCountX()) &&
                                    z + 1 < static_cast<int>(img.GetCountZ()))
                            << "margin cell (" << x << ", " << z << ") taken";
                        // A placed object marks its cells with its layout position plus 2, and 0
                        // is a free cell, so label 2 counts for position 0.
                        ++vLabelled[static_cast<size_t>(v) - 2];
                    }
                }
            }
        }
        for (size_t k = 0; k < vLayout.size(); ++k) {
            const PackedObjectInfo& r = *vLayout[k];
            if (r.nBed < 0) {
                EXPECT_EQ(vLabelled[k], 0u);
                continue;
            }
            const xgm::FootprintGrid& g = r.pChosenGrid->grid;
            const xgm::FootprintGrid& img = beds.vBeds[static_cast<size_t>(r.nBed)]->grid;
            size_t nSet = 0;
            for (int j = 0; j < static_cast<int>(g.GetCountZ()); ++j) {
                for (int i = 0; i < static_cast<int>(g.GetCountX()); ++i) {
                    // Only set cells are compared. The clear ones inside a grid may hold another
                    // object's label, since footprints can interlock within each other's
                    // rectangles.
                    if (*g.GetValuePtr(i, 0, j) != 0.0f) {
                        ++nSet;
                        EXPECT_EQ(*img.GetValuePtr(r.vCell[0] + i, 0, r.vCell[2] + j), static_cast<float>(k + 2));
                    }
                }
            }
            // The loop above shows that the object's cells are there; equal totals add that its
            // label appears nowhere else on the beds.
            EXPECT_EQ(vLabelled[k], nSet) << "object " << k << " overwritten";
            ExpectInsideBedLessMargin(r, c.bed, h, packer.GetBedOffsetX(r.nBed));
        }

        // Transformed footprints: where two placed boxes of one bed meet, no
        // point of a fine lattice lies under both objects.
        for (size_t a = 0; a < vLayout.size(); ++a) {
            for (size_t b = a + 1; b < vLayout.size(); ++b) {
                // Beds are apart in X, so only pairs sharing a bed can collide; objects at nBed -1
                // were not placed, and nothing keeps them apart.
                if (vLayout[a]->nBed < 0 || vLayout[a]->nBed != vLayout[b]->nBed) {
                    continue;
                }
                const Wm4::AxisAlignedBox3f A = PlacedBox(*vLayout[a]);
                const Wm4::AxisAlignedBox3f B = PlacedBox(*vLayout[b]);
                const float fStep = 0.1f;
                // The lattice spans the rectangle common to both boxes; when they are apart on an
                // axis the loop bounds cross and no point is tested.
                for (float x = std::max(A.Min[0], B.Min[0]); x <= std::min(A.Max[0], B.Max[0]); x += fStep) {
                    for (float z = std::max(A.Min[2], B.Min[2]); z <= std::min(A.Max[2], B.Max[2]); z += fStep) {
                        ASSERT_FALSE(Covers(*vLayout[a], x, z) && Covers(*vLayout[b], x, z))
                            << "objects " << a << " and " << b << " overlap at (" << x << ", " << z << ")";
                    }
                }
            }
        }

        // Equal footprint areas keep their input order.
        for (size_t k = 1; k < vLayout.size(); ++k) {
            const auto area = [](const PackedObjectInfo& r) {
                // Measured on the surface before its transforms, X by Z, so the chosen rotation
                // plays no part in the expected order.
                const Wm4::AxisAlignedBox3f box = r.pSurface->GetOctree().GetBounds();
                return (box.Max[0] - box.Min[0]) * (box.Max[2] - box.Min[2]);
            };
            EXPECT_GE(area(*vLayout[k - 1]), area(*vLayout[k]));
            if (area(*vLayout[k - 1]) == area(*vLayout[k])) {
                EXPECT_LT(vLayout[k - 1]->nIndex, vLayout[k]->nIndex);
            }
        }

        PrintBedOptimization onWorkers;
        Configure(onWorkers, c.vObjects, c.bed, c.settings);
        onWorkers.SetJobManager(pThreaded);
        onWorkers.Compute(nullptr);
        EXPECT_TRUE(Take(packer, vLayout) == Take(onWorkers, onWorkers.GetLayout(false)));
    }
}

TEST(PrintBedPacking, EqualFootprintsKeepTheirInputOrder)
{
    std::vector<std::shared_ptr<xgm::GSurface>> vObjects;
    for (int i = 0; i < 5; ++i) {
        // 6 x 4 and 4 x 6 both make 24, while the heights of 2 and 9 differ, so an order by height
        // or volume would show up, as would an unstable sort by area.
        vObjects.push_back(MakeBox(V3(0, 0, 0), i % 2 == 0 ? V3(6, 2, 4) : V3(4, 9, 6)));
    }
    PrintBedOptimization packer;
    Configure(packer, vObjects, Bed(60.0f, 60.0f), Settings());
    packer.Compute(nullptr);
    std::vector<int> vOrder;
    for (const auto& r : packer.GetLayout(false)) {
        vOrder.push_back(r->nIndex);
    }
    EXPECT_EQ(vOrder, (std::vector<int>{0, 1, 2, 3, 4}));
}

// ---- Limits -----------------------------------------------------------------------------

TEST(PrintBedPacking, RotationCountsAboveThreeHundredSixtyAreAllTried)
{
    // A 20 x 1 mm slab fits a 15 mm bed only near a quarter turn; 400 trial
    // rotations are all kept in the fit test's tables.
    PrintBedOptimization packer;
    Settings s;
    s.nRotations = 400;
    const Wm4::AxisAlignedBox3f bed = Bed(15.0f, 30.0f);
    Configure(packer, {MakeBox(V3(0, 0, 0), V3(20, 1, 1))}, bed, s);
    packer.Compute(nullptr);
    const PackedObjectInfo& slab = *packer.GetLayout(false)[0];
    ASSERT_EQ(slab.nBed, 0);
    // 0.95 is the sine of about 72 degrees, so the turn has to be within about 18 degrees of a
    // quarter turn.
    EXPECT_GT(std::fabs(slab.rotation.GetRotation()(0, 2)), 0.95);
    ExpectInsideBedLessMargin(slab, bed, 1.0f, 0.0f);

    // The most the setter takes, on a small cube.
    PrintBedOptimization most;
    s.nRotations = 5000;
    Configure(most, {Cube(2.2f), Cube(2.2f)}, Bed(20.0f, 20.0f), s);
    EXPECT_EQ(most.GetRotationCount(), 1440);
    most.Compute(nullptr);
    for (const auto& r : most.GetLayout(false)) {
        EXPECT_EQ(r->nBed, 0);
    }
}

TEST(PrintBedPacking, PlacementMetricsOfLongGridsDoNotOverflow)
{
    // A 60000-cell long strip placed from the corner: its squared distances
    // pass 2^31 cells, and the metric still equals the exact sum.
    PrintBedOptimization packer;
    Settings s;
    // Corner origin and row order put the strip at cell (1, 1), so its far end is about 60000
    // cells from the point distances are measured from: 60000 squared is 3.6e9, beyond the
    // 2147483647 a signed 32-bit integer holds.
    s.nOrigin = 0;
    s.nMetric = 3;
    s.fBorder = 0.5f;
    Configure(packer, {MakeBox(V3(0, 0, 0), V3(59999.8f, 1, 0.8f))}, Wm4::AxisAlignedBox3f(0, 60010, 0, 10, 0, 4), s);
    // Has to exist before Compute runs, because the metric is read from the debug text written
    // during the run.
    xgm::DebugOutputCapture capture;
    packer.Compute(nullptr);
    const PackedObjectInfo& strip = *packer.GetLayout(false)[0];
    ASSERT_EQ(strip.nBed, 0);
    ASSERT_EQ(strip.vCell[0], 1);
    ASSERT_EQ(strip.vCell[2], 1);
    // Exact moment of the placed set cells about (0, 0, 0).
    const xgm::FootprintGrid& g = strip.pChosenGrid->grid;
    long double fExact = 0;
    for (int j = 0; j < static_cast<int>(g.GetCountZ()); ++j) {
        for (int i = 0; i < static_cast<int>(g.GetCountX()); ++i) {
            if (*g.GetValuePtr(i, 0, j) != 0.0f) {
                // The 1 is the placement cell asserted above; the moment is taken about the bed
                // image's cell (0, 0, 0), not about the strip's own corner.
                const long double dx = 1 + i;
                const long double dz = 1 + j;
                fExact += dx * dx + dz * dz;
            }
        }
    }
    const std::string sText = capture.Text();
    const size_t nAt = sText.find("(metric ");
    ASSERT_NE(nAt, std::string::npos) << sText;
    // 8 is the length of "(metric ", so strtod starts at the number and stops at the first
    // character that doesn't belong to it.
    const double dMetric = std::strtod(sText.c_str() + nAt + 8, nullptr);
    EXPECT_GT(dMetric, 2147483647.0);
    // A full row of 60000 cells alone sums to about 7.2e13, so a relative 1e-12 allows an error of
    // some 70 per row: enough for rounding, far less than a wrapped 32-bit sum would be off by.
    EXPECT_NEAR(dMetric, static_cast<double>(fExact), static_cast<double>(fExact) * 1e-12);
}

}  // namespace
