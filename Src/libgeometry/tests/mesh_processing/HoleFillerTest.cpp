// The hole filler and its fill-mesh generators on regions cut from an
// icosphere, seeded random blobs, a plane (a long thin slot, a round hole)
// and an annulus: the grid budget, the circle layout, exact borders, loop
// pairing, the fill types and the filler's state rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VFTriangleMeshEditTestUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/HoleFiller.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"
#include "platform/LegacyRandom.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using xgm::GSurface;
using xgm::HoleFiller;
using xgm::IMesh;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;

// ---- Fixtures -------------------------------------------------------------------------------

Vector3f Centroid(const VFTriangleMesh& mesh, unsigned tID)
{
    Vector3f p[3];
    mesh.GetTriVertices(tID, p);
    return (p[0] + p[1] + p[2]) / 3.0f;
}

// A triangle is taken or left as a whole by its centroid. On the unit grids the centroids lie a
// third of a cell away from the grid lines, so bounds at whole numbers never cut through a
// triangle and rounding cannot change the choice.
std::set<unsigned> TrianglesWhere(const VFTriangleMesh& mesh, const std::function<bool(const Vector3f&)>& inside)
{
    std::set<unsigned> out;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (inside(Centroid(mesh, *it)))
            out.insert(*it);
    }
    return out;
}

// The edge-connected triangles around tSeed whose centroids lie within fRadius of tSeed's.
// The unit-wide slot between x = 5 and x = 75 of the plane.
bool InSlot(const Vector3f& p)
{
    // One row of 70 cells. The centroids lie at z = 4 1/3 and 4 2/3, so both triangles of a cell
    // are included.
    return p.Z() > 4 && p.Z() < 5 && p.X() > 5 && p.X() < 75;
}

// Floods outward from the seed over shared edges, and the region set also serves as the visited
// mark. Parts of the mesh that lie within the radius but connect only through triangles outside it
// are left out, so the result is always one connected piece, with at least the seed in it.
std::set<unsigned> BallRegion(const VFTriangleMesh& mesh, unsigned tSeed, float fRadius)
{
    const Vector3f c = Centroid(mesh, tSeed);
    std::set<unsigned> region{tSeed};
    std::vector<unsigned> vFront{tSeed};
    while (!vFront.empty()) {
        const unsigned t = vFront.back();
        vFront.pop_back();
        unsigned nbrs[3];
        mesh.GetTriNeighbourTris(t, nbrs);
        for (unsigned u : nbrs) {
            // Border edges report InvalidID instead of a neighbour.
            if (u == IMesh::InvalidID || region.count(u) != 0)
                continue;
            if ((Centroid(mesh, u) - c).Length() < fRadius) {
                region.insert(u);
                vFront.push_back(u);
            }
        }
    }
    return region;
}

void MakeIcosphere(GSurface& surface)
{
    edittest::AddIcosphere(*surface.GetMesh(), 3);
}

// An icosphere whose radius varies smoothly by three seeded waves.
void MakeBlob(GSurface& surface, uint32_t nSeed)
{
    VFTriangleMesh& mesh = *surface.GetMesh();
    edittest::AddIcosphere(mesh, 3);
    xgm::LegacyRandom random(nSeed);
    auto uniform = [&](float a, float b) { return a + (b - a) * float(random.Next()) / float(xgm::LegacyRandom::Max); };
    Vector3f k[3];
    float fPhase[3], fAmp[3];
    for (int j = 0; j < 3; ++j) {
        k[j] = Vector3f(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3));
        fPhase[j] = uniform(0, 6.28f);
        // Three waves of at most 0.08 each keep the scale factor between 0.76 and 1.24, so the
        // surface is dented but never turned inside out through the centre.
        fAmp[j] = uniform(0.02f, 0.08f);
    }
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // The copy keeps the unscaled position for all three waves; the mesh is written only once
        // the factor is complete.
        Vector3f p = mesh.GetVertexRef(*it);
        float r = 1.0f;
        for (int j = 0; j < 3; ++j)
            r += fAmp[j] * std::sin(k[j].Dot(p) + fPhase[j]);
        mesh.SetVertex(*it, p * r);
    }
    // The normals have to be estimated after the vertices have moved, as those of the sphere no
    // longer fit.
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// An nx x nz grid of unit quads in the plane y = 0, turned by R about the origin.
void MakePlane(GSurface& surface, int nx, int nz, const Wm4::Matrix3f& R = Wm4::Matrix3f::IDENTITY)
{
    // Vertices are added row by row, so grid point (i, j) has id j * (nx + 1) + i, and some tests
    // compute ids from this. Both triangles of a cell are wound so that their normal points along
    // +y before the turn, in agreement with the vertex normal n.
    VFTriangleMesh& mesh = *surface.GetMesh();
    const Vector3f n = R * Vector3f(0.0f, 1.0f, 0.0f);
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i)
            mesh.AppendVertex(R * Vector3f(float(i), 0.0f, float(j)), &n);
    }
    auto at = [&](int i, int j) { return unsigned(j * (nx + 1) + i); };
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            mesh.AppendTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
}

void GetSubMeshForTest(const VFTriangleMesh& source, VFTriangleMesh& target, const std::vector<unsigned>& vTriangles,
                       xgm::IDMap* pMap = nullptr)
{
    MeshUtils::GetSubMesh(source, target, vTriangles, pMap, nullptr, false);
}

// A running xor-and-multiply hash over the raw bytes of vertex ids, positions, normals and
// triangle corners. The tests use it to show that a mesh was not touched: a change in the last bit
// of a coordinate alters it. UVs and triangle groups are not included, so changes to them go
// unnoticed.
uint64_t MeshHash(const VFTriangleMesh& mesh)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p, n;
        mesh.GetVertex(*it, p, &n);
        const unsigned v = *it;
        add(&v, sizeof(v));
        add(&p, sizeof(p));
        add(&n, sizeof(n));
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        add(t, 3 * sizeof(unsigned));
    }
    return h;
}

std::vector<Vector3f> AllPositions(const VFTriangleMesh& mesh)
{
    std::vector<Vector3f> out;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it)
        out.push_back(mesh.GetVertexRef(*it));
    return out;
}

// Stricter than comparing floats: 0.0 and -0.0 count as different. It suits borders that have to
// be copied, not recomputed.
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3f)) == 0;
}

// A filler on the surface with the given type; the region's fill computed.
struct Filled
{
    // The type, surface and seed are set before the region because SetCutRegion computes the fill
    // from them at once, and changing any of them later makes that fill stale. bCut keeps the
    // result of the cut for the test to check.
    HoleFiller filler;
    bool bCut = false;
    Filled(GSurface& surface, HoleFiller::HoleFillType eType, const std::set<unsigned>& region,
           unsigned nSeed = IMesh::InvalidID)
    {
        filler.SetFillType(eType);
        filler.SetSurface(&surface);
        filler.SetSeedVertex(nSeed);
        bCut = filler.SetCutRegion(region);
    }
};

// ---- Grid layout ------------------------------------------------------------------------------

TEST(HoleFillerGrid, LayoutMeetsTheBudgetAfterGrowingAndShrinkingAtLeastOnce)
{
    struct Case
    {
        double W, H, e;
    };
    const Case cases[] = {
        {1e-3, 1e-3, 1.0},   // a tiny box: the spacing shrinks far below the edge length
        {100.0, 0.5, 0.1},   // long and thin
        {40.0, 40.0, 0.01},  // a dense loop on a large box
        {3.0, 2.0, 0.2},     // ordinary
        {1e6, 1e-6, 1e-3},   // extreme aspect
        {5e9, 5e9, 1.0},     // counts far beyond 32 bits at the first spacing
    };
    // Works in double because the products for the largest box do not fit in 32 bits.
    auto count = [](double W, double H, double s) {
        return std::ceil(W / s) * std::ceil(H / HoleFiller::RowHeight(s));
    };
    for (const Case& c : cases) {
        HoleFiller::GridLayout layout;
        ASSERT_TRUE(HoleFiller::ComputeGridLayout(c.W, c.H, c.e, 1000000, layout)) << c.W << " " << c.H;
        const uint64_t nCount = uint64_t(layout.nColumns) * layout.nRows;
        EXPECT_GE(nCount, 16u) << c.W << " " << c.H;
        // One shrink step divides the spacing by 1/0.9 in both directions, so a count just under
        // 1000 can end near 1000 / 0.81 = 1235, plus rounding. In a thin box a single extra row
        // can double the count, so the upper bound is checked for square boxes only.
        if (c.W == c.H)
            EXPECT_LE(nCount, 1250u) << c.W;
        EXPECT_EQ(layout.nColumns, unsigned(std::ceil(c.W / layout.fSpacing)));
        EXPECT_EQ(layout.nRows, unsigned(std::ceil(c.H / HoleFiller::RowHeight(layout.fSpacing))));
        // s = 2.5 e 1.1^g 0.9^k with g, k >= 1: growth stopped at the first
        // spacing within the budget, the shrink at the first one over the minimum.
        int g = -1;
        // The layout reports only the total number of steps, so each split into gg growths and the
        // remaining shrinks is tried. With the total fixed, every split gives a different spacing,
        // so at most one matches. The tolerance absorbs the difference between pow and repeated
        // multiplication.
        for (unsigned gg = 1; gg < layout.nIterations && g < 0; ++gg) {
            const double s = 2.5 * c.e * std::pow(1.1, gg) * std::pow(0.9, layout.nIterations - gg);
            if (std::fabs(s - layout.fSpacing) <= 1e-9 * layout.fSpacing)
                g = int(gg);
        }
        ASSERT_GT(g, 0) << c.W << " " << c.H;
        const int k = int(layout.nIterations) - g;
        const double sGrown = 2.5 * c.e * std::pow(1.1, g);
        // The 3 x 2 box with edge length 0.2 shows the least work: one growth gives s = 0.55 with
        // 6 x 13 = 78 points, already within the budget, and the one shrink gives s = 0.495 with 7
        // x 14 = 98.
        EXPECT_LE(count(c.W, c.H, sGrown), 1000.0);
        // With g = 1 there is nothing to check, since the first growth step is taken whatever the
        // count. For a larger g the step before must still have been over the budget.
        if (g > 1)
            EXPECT_GT(count(c.W, c.H, sGrown / 1.1), 1000.0);
        // Every shrink before the last must have left fewer than 16 points, otherwise the loop
        // should have ended there. The tiny box runs through about 80 such steps.
        for (int j = 1; j < k; ++j)
            EXPECT_LT(count(c.W, c.H, sGrown * std::pow(0.9, j)), 16.0) << c.W << " " << c.H << " " << j;
    }
}

TEST(HoleFillerGrid, RowsAreEquilateral)
{
    // Points two rows apart lie straight above each other, so a point and its
    // two neighbours in the next row form an equilateral triangle of side s / sqrt(3).
    const double s = 0.7, h = HoleFiller::RowHeight(s);
    // Neighbours in adjacent rows are half a spacing apart sideways and one row height apart
    // vertically. A side of s / sqrt(3) means h = s / (2 sqrt(3)), about 0.202 for s = 0.7.
    const double fSide = std::sqrt(0.25 * s * s + h * h);
    EXPECT_NEAR(fSide, s / std::sqrt(3.0), 1e-12);
}

TEST(HoleFillerGrid, DegenerateBoxesAndTheIterationCapFail)
{
    HoleFiller::GridLayout layout;
    EXPECT_FALSE(HoleFiller::ComputeGridLayout(0.0, 1.0, 0.1, 1000, layout));
    // A zero edge length can never work: growing and shrinking multiply the spacing, which would
    // remain zero.
    EXPECT_FALSE(HoleFiller::ComputeGridLayout(1.0, 1.0, 0.0, 1000, layout));
    EXPECT_FALSE(HoleFiller::ComputeGridLayout(NAN, 1.0, 0.1, 1000, layout));
    EXPECT_FALSE(HoleFiller::ComputeGridLayout(1.0, INFINITY, 0.1, 1000, layout));
    // 1e60 edge lengths need about 1,450 growth steps.
    EXPECT_FALSE(HoleFiller::ComputeGridLayout(1e60, 1e60, 1.0, HoleFiller::ParamGenIterationCap, layout));
    // The same box succeeds with a larger cap, so the failure above comes from the cap and not
    // from the size.
    EXPECT_TRUE(HoleFiller::ComputeGridLayout(1e60, 1e60, 1.0, 100000, layout));
    EXPECT_GT(layout.nIterations, 1000u);
}

// ---- CircleUV -------------------------------------------------------------------------------------

TEST(HoleFillerCircleUV, CircleKeepsTheLoopEdgeLengths)
{
    GSurface sphere, slot;
    MakeIcosphere(sphere);
    MakePlane(slot, 80, 8);
    struct Case
    {
        const char* pName;
        GSurface* pSurface;
        std::set<unsigned> region;
    };
    Case cases[] = {
        {"cap", &sphere, TrianglesWhere(*sphere.GetMesh(), [](const Vector3f& p) { return p.Z() > 0.55f; })},
        {"slot", &slot,
         TrianglesWhere(*slot.GetMesh(), InSlot)},
    };
    for (Case& c : cases) {
        VFTriangleMesh cut, disc;
        std::vector<unsigned> vTris(c.region.begin(), c.region.end());
        GetSubMeshForTest(*c.pSurface->GetMesh(), cut, vTris);
        HoleFiller filler;
        ASSERT_TRUE(filler.MakeFillMesh_CircleUV(cut, disc, IMesh::InvalidID)) << c.pName;
        const std::vector<unsigned>& vLoop = filler.GetFillLoopSource();
        const size_t n = vLoop.size();
        ASSERT_GT(n, 3u);
        double L = 0.0;
        for (size_t i = 0; i < n; ++i)
            L += (cut.GetVertexRef(vLoop[(i + 1) % n]) - cut.GetVertexRef(vLoop[i])).Length();
        // The loop is laid out with its full length as the circumference, so an edge of length l
        // spans the angle l / R. The check below therefore compares arc lengths, not chords.
        const double R = L / (2.0 * 3.14159265358979);
        // The disc's first n vertices are the loop vertices in loop order; the grid points follow
        // them.
        for (size_t i = 0; i < n; ++i) {
            const Vector3f a = disc.GetVertexRef(unsigned(i)), b = disc.GetVertexRef(unsigned((i + 1) % n));
            EXPECT_EQ(a.Y(), 0.0f);
            EXPECT_NEAR(std::sqrt(a.X() * a.X() + a.Z() * a.Z()), R, 1e-5 * R) << c.pName << " " << i;
            double fAngle = std::atan2(b.Z(), b.X()) - std::atan2(a.Z(), a.X());
            // atan2 jumps from pi to -pi, so the one edge that crosses the negative x axis yields
            // a negative difference and needs a full turn added. This also requires the loop to
            // run towards growing angles.
            if (fAngle < 0.0)
                fAngle += 2.0 * 3.14159265358979;
            const double fEdge = (cut.GetVertexRef(vLoop[(i + 1) % n]) - cut.GetVertexRef(vLoop[i])).Length();
            EXPECT_NEAR(R * fAngle, fEdge, 2e-6 * R) << c.pName << " " << i;
        }
        // Every other vertex is a grid point strictly inside the circle.
        for (unsigned v = unsigned(n); v < disc.GetMaxVertexID(); ++v) {
            const Vector3f p = disc.GetVertexRef(v);
            EXPECT_LT(std::sqrt(p.X() * p.X() + p.Z() * p.Z()), R) << c.pName;
        }
        // A polygon of n corners triangulated without inner points has exactly n - 2 triangles, so
        // more than that shows the grid points were used.
        EXPECT_GT(disc.GetTriangleCount(), n - 2);
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindBoundaryLoops(disc, vLoops);
        EXPECT_EQ(vLoops.size(), 1u) << c.pName;
    }
}

// A fan of n triangles around a centre: one boundary loop of n vertices on a
// circle of radius r.
void MakeFan(VFTriangleMesh& mesh, unsigned n, float r)
{
    // The centre gets id 0 in an empty mesh and the rim follows. The modulo closes the fan with
    // the last rim vertex joined to the first, so the centre is an inner vertex and the rim is the
    // only border.
    const unsigned c = mesh.AppendVertex(Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<unsigned> vRim;
    for (unsigned i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        vRim.push_back(mesh.AppendVertex(Vector3f(float(r * std::cos(a)), float(r * std::sin(a)), 0.0f)));
    }
    for (unsigned i = 0; i < n; ++i)
        mesh.AppendTriangle(c, vRim[i], vRim[(i + 1) % n]);
}

TEST(HoleFillerCircleUV, GridStaysWithinTheBudgetForTinyLongThinAndHugeLoops)
{
    VFTriangleMesh tiny, huge;
    MakeFan(tiny, 6, 1e-3f);
    MakeFan(huge, 10000, 50.0f);
    GSurface slot;
    MakePlane(slot, 160, 6);
    VFTriangleMesh thin;
    const std::set<unsigned> strip = TrianglesWhere(
        *slot.GetMesh(), [](const Vector3f& p) { return p.Z() > 2 && p.Z() < 3 && p.X() > 2 && p.X() < 158; });
    GetSubMeshForTest(*slot.GetMesh(), thin, std::vector<unsigned>(strip.begin(), strip.end()));
    struct Case
    {
        const char* pName;
        const VFTriangleMesh* pSource;
        size_t nLoop;
    };
    // The strip is 156 cells long and one wide, so its loop has 156 edges on each long side and
    // one at each end, 314 in all.
    const Case cases[] = {{"tiny", &tiny, 6}, {"long thin", &thin, 2 * 156 + 2}, {"10k", &huge, 10000}};
    for (const Case& c : cases) {
        HoleFiller filler;
        VFTriangleMesh disc;
        ASSERT_TRUE(filler.MakeFillMesh_CircleUV(*c.pSource, disc, IMesh::InvalidID)) << c.pName;
        EXPECT_EQ(filler.GetFillLoopSource().size(), c.nLoop) << c.pName;
        const HoleFiller::GridLayout& grid = filler.GetCircleGrid();
        // The limits of 16 and 1250 are independent of the loop: six vertices and ten thousand
        // both have to lead to a grid of moderate size.
        const unsigned nCount = grid.nColumns * grid.nRows;
        EXPECT_GE(nCount, 16u) << c.pName;
        EXPECT_LE(nCount, 1250u) << c.pName;
        // Grid points are the vertices after the loop's.
        EXPECT_LE(disc.GetVertexCount(), c.nLoop + (grid.nColumns + 1) * (grid.nRows + 1)) << c.pName;
        EXPECT_GT(disc.GetVertexCount(), c.nLoop) << c.pName;
    }
}

// Two loops around an inner ring of the plane: the region between the
// squares [2, 12]^2 and [5, 8]^2 (outer loop 40 edges, inner 12).
std::set<unsigned> PlaneRing(const VFTriangleMesh& mesh)
{
    return TrianglesWhere(mesh, [](const Vector3f& p) {
        const bool bOuter = p.X() > 2 && p.X() < 12 && p.Z() > 2 && p.Z() < 12;
        const bool bInner = p.X() > 5 && p.X() < 8 && p.Z() > 5 && p.Z() < 8;
        return bOuter && !bInner;
    });
}

TEST(HoleFillerCircleUV, SeedChoosesTheLoopElseTheLongestIsFilled)
{
    GSurface plane;
    MakePlane(plane, 14, 14);
    const std::set<unsigned> ring = PlaneRing(*plane.GetMesh());
    VFTriangleMesh cut;
    xgm::IDMap map;
    GetSubMeshForTest(*plane.GetMesh(), cut, std::vector<unsigned>(ring.begin(), ring.end()), &map);
    // The sheet has 15 vertices per row, so id 5 * 15 + 6 = 81 is the point (6, 5). The map is
    // needed because the cut mesh has its own ids: GetNew goes from plane to cut, GetOld goes
    // back.
    const unsigned vInner = map.GetNew(5 * 15 + 6);  // (6, 5) lies on the inner square
    // Point (3, 3) lies between the two squares and on neither loop. As a seed it selects nothing,
    // so the longest loop is filled, as without a seed.
    const unsigned vInterior = map.GetNew(3 * 15 + 3);
    ASSERT_NE(vInner, IMesh::InvalidID);
    ASSERT_NE(vInterior, IMesh::InvalidID);
    struct Case
    {
        unsigned nSeed;
        size_t nLoop;
    };
    const Case cases[] = {{vInner, 12}, {IMesh::InvalidID, 40}, {vInterior, 40}};
    for (const Case& c : cases) {
        HoleFiller filler;
        VFTriangleMesh disc;
        ASSERT_TRUE(filler.MakeFillMesh_CircleUV(cut, disc, c.nSeed));
        EXPECT_EQ(filler.GetFillLoopSource().size(), c.nLoop) << c.nSeed;
    }
    // Two loops of one length: the first found.
    VFTriangleMesh twins;
    MakeFan(twins, 8, 1.0f);
    VFTriangleMesh other;
    MakeFan(other, 8, 1.0f);
    std::vector<unsigned> vMap;
    // Both fans cover the same place but keep separate vertices, so the mesh has two loops of
    // identical length. The tie has to go to the one FindBoundaryLoops lists first.
    twins.AppendMesh(other, vMap, 0);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(twins, vLoops);
    ASSERT_EQ(vLoops.size(), 2u);
    HoleFiller filler;
    VFTriangleMesh disc;
    ASSERT_TRUE(filler.MakeFillMesh_CircleUV(twins, disc, IMesh::InvalidID));
    EXPECT_EQ(filler.GetFillLoopSource(), vLoops[0]);
}

// ---- PlanarGen and ParamGen ------------------------------------------------------------------------

TEST(HoleFillerGenerators, BordersSitExactlyOnTheLoop)
{
    GSurface sphere, blob, slot;
    MakeIcosphere(sphere);
    MakeBlob(blob, 7);
    MakePlane(slot, 80, 8);
    struct Case
    {
        const char* pName;
        GSurface* pSurface;
        std::set<unsigned> region;
    };
    Case cases[] = {
        {"cap", &sphere, TrianglesWhere(*sphere.GetMesh(), [](const Vector3f& p) { return p.Z() > 0.4f; })},
        {"blob", &blob, BallRegion(*blob.GetMesh(), 100, 0.8f)},
        {"slot", &slot,
         TrianglesWhere(*slot.GetMesh(), InSlot)},
    };
    for (Case& c : cases) {
        const VFTriangleMesh& base = *c.pSurface->GetMesh();
        VFTriangleMesh cut, planar;
        xgm::IDMap map;
        GetSubMeshForTest(base, cut, std::vector<unsigned>(c.region.begin(), c.region.end()), &map);
        HoleFiller filler;
        ASSERT_TRUE(filler.MakeFillMesh_PlanarGen(cut, planar, base, map, IMesh::InvalidID)) << c.pName;
        const std::vector<unsigned> vLoop = filler.GetFillLoopSource();
        for (size_t i = 0; i < vLoop.size(); ++i) {
            ASSERT_TRUE(planar.IsVertex(unsigned(i)));
            // The loop names vertices of the cut mesh, and the map leads back to the surface. The
            // match has to be bit for bit, so border positions must be copied from the surface and
            // not derived from the flat layout.
            EXPECT_TRUE(SameBits(planar.GetVertexRef(unsigned(i)), base.GetVertexRef(map.GetOld(vLoop[i]))))
                << c.pName << " " << i;
        }
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindBoundaryLoops(planar, vLoops);
        // A single loop of the same length shows that the triangulation neither skipped a border
        // vertex nor left a gap inside.
        ASSERT_EQ(vLoops.size(), 1u) << c.pName;
        EXPECT_EQ(vLoops[0].size(), vLoop.size()) << c.pName;

        // ParamGen in place: the loop keeps its positions bit for bit.
        std::vector<Vector3f> vLoopPositions;
        // Copied now because the next call uses planar as both input and output, which replaces
        // these vertices and their ids.
        for (unsigned v : vLoops[0])
            vLoopPositions.push_back(planar.GetVertexRef(v));
        ASSERT_TRUE(filler.MakeFillMesh_ParamGen(planar, planar)) << c.pName;
        EXPECT_GE(filler.GetParamGrid().nColumns * filler.GetParamGrid().nRows, 16u) << c.pName;
        std::vector<std::vector<unsigned>> vNewLoops;
        MeshUtils::FindBoundaryLoops(planar, vNewLoops);
        ASSERT_EQ(vNewLoops.size(), 1u) << c.pName;
        ASSERT_EQ(vNewLoops[0].size(), vLoopPositions.size()) << c.pName;
        for (size_t j = 0; j < vLoopPositions.size(); ++j) {
            ASSERT_TRUE(planar.IsVertex(unsigned(j)));
            // Border vertices come first in the new mesh as well: vertex j has to be the j-th one
            // of the old loop, in the order and from the start that FindBoundaryLoops gave.
            EXPECT_TRUE(SameBits(planar.GetVertexRef(unsigned(j)), vLoopPositions[j])) << c.pName << " " << j;
        }
    }
}

TEST(HoleFillerGenerators, ParamGenRefusesTwoLoopsAndKeepsItsOutput)
{
    GSurface plane;
    MakePlane(plane, 14, 14);
    const std::set<unsigned> ring = PlaneRing(*plane.GetMesh());
    VFTriangleMesh input, output;
    GetSubMeshForTest(*plane.GetMesh(), input, std::vector<unsigned>(ring.begin(), ring.end()));
    // The output holds an unrelated sphere beforehand, so its hash reveals whether a refused call
    // cleared or partly wrote it.
    edittest::AddIcosphere(output, 1);
    const uint64_t nInput = MeshHash(input), nOutput = MeshHash(output);
    HoleFiller filler;
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(filler.MakeFillMesh_ParamGen(input, output));
    // The text is matched exactly, including its spaces, so rewording the message breaks this
    // test.
    EXPECT_NE(capture.Text().find(" [HoleFiller::MakeFillMesh_ParamGen] failed to find boundary loops \n"),
              std::string::npos);
    EXPECT_EQ(MeshHash(output), nOutput);
    EXPECT_EQ(MeshHash(input), nInput);
    // A closed mesh has no loop at all.
    VFTriangleMesh closed;
    edittest::AddIcosphere(closed, 1);
    EXPECT_FALSE(filler.MakeFillMesh_ParamGen(closed, output));
    EXPECT_EQ(MeshHash(output), nOutput);
}


// ---- The filler ---------------------------------------------------------------------------------

std::set<unsigned> SphereCap(const VFTriangleMesh& mesh)
{
    return TrianglesWhere(mesh, [](const Vector3f& p) { return p.Z() > 0.5f; });
}

// Every fill vertex on the fill's boundary, paired through the map, sits on its base loop vertex.
void ExpectBorderMapsOntoTheLoop(HoleFiller& filler, const VFTriangleMesh& base, const char* pName)
{
    xgm::IDMap map;
    // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling test
    // carries on after it.
    ASSERT_TRUE(filler.GetFillToBaseVertexMap(map)) << pName;
    const VFTriangleMesh& fill = filler.GetFillMesh();
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(fill, vLoops);
    ASSERT_EQ(vLoops.size(), 1u) << pName;
    ASSERT_EQ(vLoops[0].size(), filler.GetLoopMaps()[0].vLoop1.size()) << pName;
    for (unsigned f : vLoops[0]) {
        // In this map the surface is the old side and the fill the new one. Going there and back
        // has to return the same fill vertex, which excludes two border vertices sharing one
        // surface vertex.
        const unsigned b = map.GetOld(f);
        ASSERT_NE(b, IMesh::InvalidID) << pName;
        EXPECT_EQ(map.GetNew(b), f);
        EXPECT_TRUE(SameBits(fill.GetVertexRef(f), base.GetVertexRef(b))) << pName << " " << f;
    }
}

TEST(HoleFiller, EveryTypeFillsACapWithABorderOnTheLoopAndUVs)
{
    GSurface sphere;
    MakeIcosphere(sphere);
    const uint64_t nHash = MeshHash(*sphere.GetMesh());
    const std::set<unsigned> cap = SphereCap(*sphere.GetMesh());
    const HoleFiller::HoleFillType types[] = {HoleFiller::COILS, HoleFiller::RotInvCoord, HoleFiller::Membrane};
    for (HoleFiller::HoleFillType eType : types) {
        Filled f(sphere, eType, cap);
        ASSERT_TRUE(f.bCut) << eType;
        ASSERT_TRUE(f.filler.IsValid()) << eType;
        const VFTriangleMesh& fill = f.filler.GetFillMesh();
        EXPECT_EQ(f.filler.GetLoopMaps().size(), 1u);
        ExpectBorderMapsOntoTheLoop(f.filler, *sphere.GetMesh(), "cap");
        ASSERT_TRUE(fill.HasUVSet(0)) << eType;
        for (auto it = fill.VerticesBegin(); it != fill.VerticesEnd(); ++it) {
            Wm4::Vector2f uv;
            EXPECT_TRUE(fill.GetUV(*it, 0, uv)) << eType;
            const Vector3f p = fill.GetVertexRef(*it);
            EXPECT_TRUE(std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z())) << eType;
        }
        // The cap's interior lies above the loop's plane; a fill shaped by
        // the surface around it bulges the same way, a membrane stays near it.
        EXPECT_NE(f.filler.GetCenterVertex(), IMesh::InvalidID);
        // The cap was cut near z = 0.5, so a centre below 0.45 would mean that the fill sags
        // through the loop's plane instead of spanning or bulging over it.
        EXPECT_GT(f.filler.GetCenterFrame().GetOrigin().Z(), 0.45f) << eType;
    }
    // The fill lives in a mesh of its own; computing it for all three types must leave the surface
    // as it was.
    EXPECT_EQ(MeshHash(*sphere.GetMesh()), nHash);
}

TEST(HoleFiller, MembraneOfAPlanarRoundHoleIsFlatAndCarriesUVs)
{
    Vector3f axis(0.3f, 0.4f, 0.86f);
    axis.Normalize();
    // The sheet is tilted off all the axes so that flatness cannot come from a coordinate that
    // happens to be constant.
    const Wm4::Matrix3f R(axis, 0.6f);
    GSurface plane;
    MakePlane(plane, 20, 20, R);
    // The hole has radius 6 around the middle of a 20 x 20 sheet, which leaves a margin of 4 on
    // each side, so its loop never meets the sheet's own border.
    const Vector3f c = R * Vector3f(10.0f, 0.0f, 10.0f), n = R * Vector3f(0.0f, 1.0f, 0.0f);
    const std::set<unsigned> hole =
        TrianglesWhere(*plane.GetMesh(), [&](const Vector3f& p) { return (p - c).Length() < 6.0f; });
    Filled f(plane, HoleFiller::Membrane, hole);
    ASSERT_TRUE(f.bCut);
    ASSERT_TRUE(f.filler.IsValid());
    const VFTriangleMesh& fill = f.filler.GetFillMesh();
    EXPECT_GT(fill.GetVertexCount(), f.filler.GetLoopMaps()[0].vLoop1.size());
    for (auto it = fill.VerticesBegin(); it != fill.VerticesEnd(); ++it) {
        // Projecting onto n gives the signed height over the tilted plane through c. The bound
        // leaves room for float rounding only.
        EXPECT_LT(std::fabs((fill.GetVertexRef(*it) - c).Dot(n)), 1e-5f) << *it;
        Wm4::Vector2f uv;
        EXPECT_TRUE(fill.GetUV(*it, 0, uv));
    }
    // UV areas were scaled to the 3-D area.
    EXPECT_NEAR(MeshUtils::ComputeUVArea(fill, 0), MeshUtils::ComputeArea(fill), 1e-3 * MeshUtils::ComputeArea(fill));
    ExpectBorderMapsOntoTheLoop(f.filler, *plane.GetMesh(), "round hole");
}

TEST(HoleFiller, FillsOfRandomBlobRegionsFindExactlyOneLoopMap)
{
    int nRegions = 0;
    // Every pass counts as one region, so the seeds run from 1 to 50 and each of them must
    // succeed; no seed is skipped for giving an awkward shape.
    for (uint32_t nSeed = 1; nRegions < 50; ++nSeed) {
        GSurface blob;
        MakeBlob(blob, nSeed);
        const VFTriangleMesh& mesh = *blob.GetMesh();
        // A second generator with a different seed picks the region, so that choice does not
        // depend on how many numbers MakeBlob has drawn.
        xgm::LegacyRandom random(nSeed * 7919u);
        const unsigned tSeed = unsigned(random.Next()) % mesh.GetMaxTriangleID();
        // The radius is between 0.35 and 0.95, from a small patch to a large part of the blob.
        const float fRadius = 0.35f + 0.6f * float(random.Next()) / float(xgm::LegacyRandom::Max);
        const std::set<unsigned> region = BallRegion(mesh, tSeed, fRadius);
        ++nRegions;
        const uint64_t nHash = MeshHash(mesh);
        for (HoleFiller::HoleFillType eType : {HoleFiller::COILS, HoleFiller::RotInvCoord}) {
            HoleFiller filler;
            filler.SetFillType(eType);
            filler.SetSurface(&blob);
            // The twist search's time limit is read from this clock: a second per call keeps the run short.
            double fNow = 0.0;
            // Time moves on by 0.25 with each call, whatever the real time, so the point where the
            // search gives up does not depend on the speed of the machine.
            filler.GetCOILSDeformer().SetClock([&fNow]() { return fNow += 0.25; });
            ASSERT_TRUE(filler.SetCutRegion(region)) << "seed " << nSeed << " type " << eType;
            EXPECT_EQ(filler.GetLoopMaps().size(), 1u) << "seed " << nSeed << " type " << eType;
            EXPECT_TRUE(filler.IsValid()) << "seed " << nSeed << " type " << eType;
            ExpectBorderMapsOntoTheLoop(filler, mesh, "blob");
        }
        EXPECT_EQ(MeshHash(mesh), nHash) << nSeed;
    }
}

TEST(HoleFiller, AnAnnulusIsFilledAcrossOneLoopOnly)
{
    GSurface sphere;
    MakeIcosphere(sphere);
    const VFTriangleMesh& mesh = *sphere.GetMesh();
    const std::set<unsigned> band =
        TrianglesWhere(mesh, [](const Vector3f& p) { return p.Z() > -0.3f && p.Z() < 0.5f; });
    // The region's two loops: the one nearer the equator is the longer.
    VFTriangleMesh cut;
    xgm::IDMap map;
    GetSubMeshForTest(mesh, cut, std::vector<unsigned>(band.begin(), band.end()), &map);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(cut, vLoops);
    ASSERT_EQ(vLoops.size(), 2u);
    const float fLength0 = MeshUtils::GetLoopLength(cut, vLoops[0]);
    const float fLength1 = MeshUtils::GetLoopLength(cut, vLoops[1]);
    const std::vector<unsigned>& vLonger = fLength0 > fLength1 ? vLoops[0] : vLoops[1];
    const std::vector<unsigned>& vShorter = fLength0 > fLength1 ? vLoops[1] : vLoops[0];
    // The cases below tell the loops apart by vertex count alone, so equal counts would make them
    // meaningless.
    ASSERT_NE(vLonger.size(), vShorter.size());
    struct Case
    {
        unsigned nSeed;  // base mesh id
        size_t nLoop;
    };
    // Without a seed the longer loop is filled. In the second case a vertex of the shorter loop
    // selects that one instead; it was found in the cut mesh, so GetOld converts it to the surface
    // id that the filler expects.
    const Case cases[] = {{IMesh::InvalidID, vLonger.size()}, {map.GetOld(vShorter[3]), vShorter.size()}};
    for (const Case& c : cases) {
        Filled f(sphere, HoleFiller::Membrane, band, c.nSeed);
        ASSERT_TRUE(f.bCut) << c.nSeed;
        ASSERT_EQ(f.filler.GetLoopMaps().size(), 1u);
        EXPECT_EQ(f.filler.GetLoopMaps()[0].vLoop1.size(), c.nLoop) << c.nSeed;
        std::vector<std::vector<unsigned>> vFillLoops;
        MeshUtils::FindBoundaryLoops(f.filler.GetFillMesh(), vFillLoops);
        // The fill is a disc over the chosen loop, with no second border where the band's other
        // loop runs.
        ASSERT_EQ(vFillLoops.size(), 1u);
        EXPECT_EQ(vFillLoops[0].size(), c.nLoop);
        ExpectBorderMapsOntoTheLoop(f.filler, mesh, "annulus");
    }
}

TEST(HoleFiller, BulgeAndScaleReshapeCOILSAndRotInvCoordFillsButNotMembranes)
{
    GSurface sphere;
    MakeIcosphere(sphere);
    const std::set<unsigned> cap = SphereCap(*sphere.GetMesh());
    struct Case
    {
        HoleFiller::HoleFillType eType;
        bool bReshapes;
    };
    const Case cases[] = {{HoleFiller::COILS, true}, {HoleFiller::RotInvCoord, true}, {HoleFiller::Membrane, false}};
    for (const Case& c : cases) {
        Filled f(sphere, c.eType, cap);
        ASSERT_TRUE(f.filler.IsValid()) << c.eType;
        const unsigned nVertices = f.filler.GetFillMesh().GetVertexCount();
        const std::vector<Vector3f> vBefore = AllPositions(f.filler.GetFillMesh());

        // Capturing starts after the first fill, so a generation message found later can only come
        // from the changes made here.
        xgm::DebugOutputCapture capture;
        f.filler.GetBoundaryDeformer()->SetTwistAngle(0.4f);
        // The angle is set on the deformer directly, behind the filler's back, so the filler has
        // to be told. IsValid then brings the shape up to date before the positions are read.
        f.filler.InvalidateDeformation();
        ASSERT_TRUE(f.filler.IsValid());
        const std::vector<Vector3f> vBulged = AllPositions(f.filler.GetFillMesh());
        EXPECT_EQ(f.filler.GetFillMesh().GetVertexCount(), nVertices) << c.eType;
        // Works in both directions: the first two types have to move, and the membrane has to stay
        // exactly the same, since it does not use the deformer's angle or scale.
        EXPECT_EQ(vBulged != vBefore, c.bReshapes) << c.eType;

        // SetScale marks the shape as stale by itself, so no InvalidateDeformation call is needed
        // here.
        f.filler.SetScale(1.5f);
        ASSERT_TRUE(f.filler.IsValid());
        const std::vector<Vector3f> vScaled = AllPositions(f.filler.GetFillMesh());
        EXPECT_EQ(f.filler.GetFillMesh().GetVertexCount(), nVertices) << c.eType;
        EXPECT_EQ(vScaled != vBulged, c.bReshapes) << c.eType;
        // Neither change regenerates the fill.
        EXPECT_EQ(capture.Text().find("Circle Mesh generation"), std::string::npos) << c.eType;
        ExpectBorderMapsOntoTheLoop(f.filler, *sphere.GetMesh(), "reshaped");
    }
}

TEST(HoleFiller, RotInvCoordScaleReadsBackAsSetWhileTheDeformerAddsTheOffset)
{
    GSurface sphere;
    MakeIcosphere(sphere);
    Filled f(sphere, HoleFiller::RotInvCoord, SphereCap(*sphere.GetMesh()));
    ASSERT_TRUE(f.filler.IsValid());
    EXPECT_GT(f.filler.GetScaleOffset(), 0.0f);
    EXPECT_FLOAT_EQ(f.filler.GetScale(), 1.0f);
    for (float fScale : {1.7f, 0.6f, 1.0f}) {
        f.filler.SetScale(fScale);
        EXPECT_FLOAT_EQ(f.filler.GetScale(), fScale);
        // For this type the deformer holds the user's scale plus an offset, and GetScale takes the
        // offset off again. With 1.7 set, the deformer has 1.7 plus the offset and the caller
        // still reads 1.7.
        EXPECT_FLOAT_EQ(f.filler.GetCOILSDeformer().m_fScale, fScale + f.filler.GetScaleOffset());
    }
    // Regenerating keeps the value set; the deformer gets the new offset only.
    f.filler.SetScale(1.7f);
    // Each entry makes the fill stale in a different way, and they run one after another on the
    // same filler. An offset added twice would therefore show up as a scale that grows from one
    // entry to the next.
    const std::pair<const char*, std::function<void(HoleFiller&)>> regenerations[] = {
        {"type", [](HoleFiller& h) { h.SetFillType(HoleFiller::RotInvCoord); }},
        {"seed", [](HoleFiller& h) { h.SetSeedVertex(h.GetLoopMaps()[0].vLoop1[2]); }},
        {"surface", [&](HoleFiller& h) { h.SetSurface(&sphere); }},
    };
    for (const auto& regeneration : regenerations) {
        regeneration.second(f.filler);
        // Read once while the fill is stale and again after IsValid has rebuilt it: the value must
        // not shift at either point.
        EXPECT_FLOAT_EQ(f.filler.GetScale(), 1.7f) << regeneration.first;
        ASSERT_TRUE(f.filler.IsValid()) << regeneration.first;
        EXPECT_FLOAT_EQ(f.filler.GetScale(), 1.7f) << regeneration.first;
        EXPECT_FLOAT_EQ(f.filler.GetCOILSDeformer().m_fScale, 1.7f + f.filler.GetScaleOffset()) << regeneration.first;
    }
    // Another type reads the deformer's own value.
    f.filler.SetFillType(HoleFiller::Membrane);
    // Changing the type does not reset the deformer, so its stored value, offset included, now
    // comes back unadjusted.
    EXPECT_FLOAT_EQ(f.filler.GetScale(), 1.7f + f.filler.GetScaleOffset());
}

TEST(HoleFiller, TypeAndSeedChangesRegenerateAndARepeatedCutKeepsTheFill)
{
    GSurface sphere;
    MakeIcosphere(sphere);
    const std::set<unsigned> cap = SphereCap(*sphere.GetMesh());
    Filled f(sphere, HoleFiller::Membrane, cap);
    ASSERT_TRUE(f.filler.IsValid());
    const uint64_t nFill = MeshHash(f.filler.GetFillMesh());
    {
        // The block ends this capture before the next one starts. Cutting the same region again
        // has to be recognised and must not generate a new fill mesh.
        xgm::DebugOutputCapture capture;
        EXPECT_TRUE(f.filler.SetCutRegion(cap));
        EXPECT_TRUE(f.filler.IsValid());
        EXPECT_EQ(capture.Text().find("Circle Mesh generation"), std::string::npos);
        EXPECT_EQ(MeshHash(f.filler.GetFillMesh()), nFill);
    }
    using Change = std::function<void(HoleFiller&)>;
    // The changes build on each other: the type is COILS when the seed and the surface are set.
    // Setting the surface it already has still discards the fill, as the mesh behind the same
    // pointer may have changed.
    const std::pair<const char*, Change> changes[] = {
        {"type", [](HoleFiller& h) { h.SetFillType(HoleFiller::COILS); }},
        {"seed", [](HoleFiller& h) { h.SetSeedVertex(h.GetLoopMaps()[0].vLoop1[0]); }},
        {"surface", [&](HoleFiller& h) { h.SetSurface(&sphere); }},
    };
    for (const auto& change : changes) {
        xgm::DebugOutputCapture capture;
        change.second(f.filler);
        // IsFillValid only reports, so it shows the stale state. IsValid does the pending work
        // first, which is why it returns true and the generation message appears after it.
        // Swapping the two lines would make the first check fail.
        EXPECT_FALSE(f.filler.IsFillValid()) << change.first;
        EXPECT_TRUE(f.filler.IsValid()) << change.first;
        EXPECT_NE(capture.Text().find("Circle Mesh generation"), std::string::npos) << change.first;
    }
    // A different region is a different hole.
    xgm::DebugOutputCapture capture;
    const std::set<unsigned> smaller =
        TrianglesWhere(*sphere.GetMesh(), [](const Vector3f& p) { return p.Z() > 0.7f; });
    EXPECT_TRUE(f.filler.SetCutRegion(smaller));
    EXPECT_NE(capture.Text().find("Circle Mesh generation"), std::string::npos);
    // The region has inner vertices as well as border ones, so its loop must be shorter than its
    // vertex count.
    EXPECT_LT(f.filler.GetLoopMaps()[0].vLoop1.size(), f.filler.GetCutMesh().GetVertexCount());
}

TEST(HoleFiller, ADisconnectedRegionIsRefusedAndKeepsTheEarlierFill)
{
    GSurface sphere;
    MakeIcosphere(sphere);
    const std::set<unsigned> cap = SphereCap(*sphere.GetMesh());
    Filled f(sphere, HoleFiller::COILS, cap);
    ASSERT_TRUE(f.filler.IsValid());
    const uint64_t nFill = MeshHash(f.filler.GetFillMesh());
    const uint64_t nBase = MeshHash(*sphere.GetMesh());
    // The second patch lies around the opposite pole, so no edge path joins it to the cap. The
    // empty set in the loop below is refused with the same message.
    std::set<unsigned> twoPatches = cap;
    for (unsigned t : TrianglesWhere(*sphere.GetMesh(), [](const Vector3f& p) { return p.Z() < -0.8f; }))
        twoPatches.insert(t);
    for (const std::set<unsigned>& region : {twoPatches, std::set<unsigned>()}) {
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(f.filler.SetCutRegion(region));
        EXPECT_NE(capture.Text().find("[HoleFiller::SetCutRegion] selection is not connected\n"), std::string::npos);
        // Connectivity is tested before anything is replaced, so a refused region leaves the fill,
        // the list of cut triangles and the valid state of the earlier cut in place.
        EXPECT_TRUE(f.filler.IsValid());
        EXPECT_EQ(MeshHash(f.filler.GetFillMesh()), nFill);
        EXPECT_EQ(f.filler.GetCutTriangles(), std::vector<unsigned>(cap.begin(), cap.end()));
    }
    EXPECT_EQ(MeshHash(*sphere.GetMesh()), nBase);
}

TEST(HoleFiller, AFailedCutReportsNotValidUntilTheNextGoodCut)
{
    GSurface sphere;
    MakeIcosphere(sphere);
    const VFTriangleMesh& mesh = *sphere.GetMesh();
    Filled f(sphere, HoleFiller::RotInvCoord, SphereCap(mesh));
    ASSERT_TRUE(f.filler.IsValid());
    // The whole closed sphere has no loop to fill.
    std::set<unsigned> all;
    // The complete sphere is connected and passes that first test, but it has no border. The
    // failure comes later, when the earlier cut is already gone, so unlike a refused region it
    // leaves the filler without a valid fill.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it)
        all.insert(*it);
    {
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(f.filler.SetCutRegion(all));
        EXPECT_NE(capture.Text().find("[HoleFiller::SetCutRegion] ValidateDeformer failed\n"), std::string::npos);
    }
    EXPECT_FALSE(f.filler.IsValid());
    // Neither a new scale nor an explicit Validate may bring back a valid state: the region itself
    // is unusable, and only another cut can replace it.
    f.filler.SetScale(1.2f);
    f.filler.InvalidateDeformation();
    f.filler.Validate();
    EXPECT_FALSE(f.filler.IsValid());
    // The function takes a map by reference; the temporary one lives until the end of this
    // statement, and its content does not matter.
    EXPECT_FALSE(f.filler.GetFillToBaseVertexMap(*std::make_unique<xgm::IDMap>()));
    EXPECT_TRUE(f.filler.SetCutRegion(SphereCap(mesh)));
    EXPECT_TRUE(f.filler.IsValid());
}

TEST(HoleFiller, NoSurfaceOrAnUnknownTypeFailsCleanly)
{
    HoleFiller filler;
    EXPECT_FALSE(filler.SetCutRegion({0, 1, 2}));
    EXPECT_FALSE(filler.IsValid());
    GSurface sphere;
    MakeIcosphere(sphere);
    filler.SetSurface(&sphere);
    // The cast produces a value outside the three types used in the other tests. The surface and
    // the region are good, so the failure can only come from the type.
    filler.SetFillType(static_cast<HoleFiller::HoleFillType>(2));
    EXPECT_FALSE(filler.SetCutRegion(SphereCap(*sphere.GetMesh())));
    EXPECT_FALSE(filler.IsValid());
}


TEST(HoleFiller, AStraightSidedSlotIsFilledWithoutFlatTriangles)
{
    // Loop vertices along straight sides: the disc's ears between three
    // consecutive loop vertices would become triangles without area.
    GSurface slot;
    MakePlane(slot, 80, 8);
    // The slot is two cells wide and 70 long, so nearly all of its 144 loop vertices lie in line
    // with both their neighbours.
    const std::set<unsigned> region = TrianglesWhere(
        *slot.GetMesh(), [](const Vector3f& p) { return p.Z() > 3 && p.Z() < 5 && p.X() > 5 && p.X() < 75; });
    for (HoleFiller::HoleFillType eType : {HoleFiller::COILS, HoleFiller::RotInvCoord, HoleFiller::Membrane}) {
        Filled f(slot, eType, region);
        ASSERT_TRUE(f.bCut) << eType;
        ASSERT_TRUE(f.filler.IsValid()) << eType;
        const VFTriangleMesh& fill = f.filler.GetFillMesh();
        for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
            Vector3f p[3];
            fill.GetTriVertices(*it, p);
            // The length of the cross product is twice the triangle's area; half a unit cell gives
            // 1. Three vertices in line would give 0, so the small bound catches flat triangles
            // but allows narrow ones.
            EXPECT_GT((p[1] - p[0]).Cross(p[2] - p[0]).Length(), 1e-4f) << eType << " " << *it;
        }
        ExpectBorderMapsOntoTheLoop(f.filler, *slot.GetMesh(), "slot");
    }
}

}  // namespace
