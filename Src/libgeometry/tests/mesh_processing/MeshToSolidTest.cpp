#include "mesh_processing/MeshToSolid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SamplingTestUtil.h"
#include "VoxelSolidTestUtil.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4Matrix3.h"
#include "mesh_processing/MeshRasterizer.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/ParallelJobs.h"

using namespace voxeltest;
using xgm::MeshToSolid;

namespace {

double Volume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume;
    Wm4::Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MeshUtils::ComputeMassProperties(mesh, xgm::XForm3<double>(), dVolume, vCenter, mInertia);
    return dVolume;
}

// Closed, and no edge with more than two triangles.
bool IsClosedManifold(const xgm::VFTriangleMesh& mesh)
{
    if (mesh.GetTriangleCount() == 0 || !MeshUtils::IsClosed(mesh)) {
        return false;
    }
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (mesh.IsEdge(eID) && mesh.IsNonManifold(eID)) {
            return false;
        }
    }
    return true;
}

// Largest distance from a vertex of `from` to the surface `to`.
float MaxDistanceToSurface(const xgm::VFTriangleMesh& from, xgm::GSurface& to)
{
    float fMax = 0.0f;
    for (unsigned vID = 0; vID < from.GetMaxVertexID(); ++vID) {
        if (!from.IsVertex(vID)) {
            continue;
        }
        V3f p, q;
        from.GetVertex(vID, p);
        unsigned tID;
        if (to.GetOctree().FindNearestPoint(p, q, tID)) {
            fMax = std::max(fMax, (p - q).Length());
        }
    }
    return fMax;
}

// Thickness of the result along Z through (x, y): last minus first hit.
float ThicknessAlongZ(xgm::GSurface& surface, float x, float y)
{
    std::vector<xgm::IMeshOctree::RayHit> vHits;
    surface.GetOctree().FindAllAxisRayIntersections(V3f(x, y, -100.0f), 2, vHits, true);
    return vHits.size() < 2 ? 0.0f : vHits.back().vHit.Z() - vHits.front().vHit.Z();
}

std::unique_ptr<xgm::GSurface> MakeCube(float fHalf)
{
    return MakeSurface([fHalf](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(-fHalf, -fHalf, -fHalf), V3f(fHalf, fHalf, fHalf)); });
}

// A sphere with the triangles of its top cap removed (one hole).
std::unique_ptr<xgm::GSurface> MakeOpenSphere(int nHoles)
{
    return MakeSurface([nHoles](xgm::VFTriangleMesh& m) {
        AppendSphere(m, V3f(0, 0, 0), 1.0f, 12, 16);
        // No hole faces +-X, through which a row's ray would leave unseen.
        const V3f vDirections[3] = {V3f(0, 0, 1), V3f(0, 1, 0), V3f(0, -1, 0)};
        std::vector<unsigned> vRemove;
        for (unsigned tID = 0; tID < m.GetMaxTriangleID(); ++tID) {
            if (!m.IsTriangle(tID)) {
                continue;
            }
            V3f v[3];
            m.GetTriVertices(tID, v);
            const V3f c = (v[0] + v[1] + v[2]) / 3.0f;
            for (int h = 0; h < nHoles; ++h) {
                if (c.Dot(vDirections[h]) > 0.95f) {
                    vRemove.push_back(tID);
                }
            }
        }
        for (unsigned tID : vRemove) {
            m.RemoveTriangle(tID);
        }
    });
}

// ---- Settings ---------------------------------------------------------------------------------

TEST(MeshToSolidTest, SettersClampAndInvalidate)
{
    struct Case
    {
        const char* pName;
        std::function<void(MeshToSolid&)> fSet;
        bool bGridValid, bResultValid;
        std::function<bool(const MeshToSolid&)> fStored;
    };
    const auto always = [](const MeshToSolid&) { return true; };
    const Case cases[] = {
        {"mesh resolution 20000", [](MeshToSolid& s) { s.SetGridResolution(20000); }, true, false,
         [](const MeshToSolid& s) { return s.GetGridResolution() == 9999; }},
        {"mesh resolution -3", [](MeshToSolid& s) { s.SetGridResolution(-3); }, true, false,
         [](const MeshToSolid& s) { return s.GetGridResolution() == 0; }},
        {"smoothing (-5, 2.0)", [](MeshToSolid& s) { s.SetSmoothing(-5, 2.0f); }, false, false,
         [](const MeshToSolid& s) { return s.GetSmoothingIterations() == 0 && s.GetSmoothingWeight() == 1.0f; }},
        {"smoothing (2000000, -1)", [](MeshToSolid& s) { s.SetSmoothing(2000000, -1.0f); }, false, false,
         [](const MeshToSolid& s) { return s.GetSmoothingIterations() == 999999 && s.GetSmoothingWeight() == 0.0f; }},
        {"same thickness", [](MeshToSolid& s) { s.SetThickness(0.0f); }, true, true, always},
        {"new thickness", [](MeshToSolid& s) { s.SetThickness(0.1f); }, false, false, always},
        {"mode", [](MeshToSolid& s) { s.SetMode(1); }, false, false, always},
        {"grid resolution", [](MeshToSolid& s) { s.SetTargetGridResolution(20); }, false, false, always},
        {"minimum edge factor", [](MeshToSolid& s) { s.SetMinEdgeFactor(0.5f); }, true, false, always},
        {"triangle count clears the fraction",
         [](MeshToSolid& s) {
             s.SetTargetTriangleFraction(0.5f);
             s.SetTargetTriangleCount(100);
         },
         true, false, [](const MeshToSolid& s) { return s.GetTargetTriangleCount() == 100 && s.GetTargetTriangleFraction() == 0.0f; }},
        {"fraction clears the count",
         [](MeshToSolid& s) {
             s.SetTargetTriangleCount(100);
             s.SetTargetTriangleFraction(0.5f);
         },
         true, false, [](const MeshToSolid& s) { return s.GetTargetTriangleCount() == 0 && s.GetTargetTriangleFraction() == 0.5f; }},
        {"offset within the band", [](MeshToSolid& s) { s.SetOffset(-0.5f * s.GetBandExtent()); }, true, false, always},
        {"offset beyond the band", [](MeshToSolid& s) { s.SetOffset(2.0f * s.GetBandExtent()); }, false, false, always},
        {"same hole filling", [](MeshToSolid& s) { s.SetFillHoles(true); }, true, true, always},
        {"other hole filling", [](MeshToSolid& s) { s.SetFillHoles(false); }, false, false,
         [](const MeshToSolid& s) { return s.GetWorkingSurface() == nullptr; }},
    };
    auto pCube = MakeCube(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        MeshToSolid solid;
        solid.SetInput(pCube.get());
        solid.SetTargetGridResolution(16);
        solid.SetGridResolution(16);
        ASSERT_TRUE(solid.Update());
        ASSERT_TRUE(solid.IsGridValid() && solid.IsResultValid());
        ASSERT_GT(solid.GetBandExtent(), 0.0f);
        c.fSet(solid);
        EXPECT_EQ(solid.IsGridValid(), c.bGridValid);
        EXPECT_EQ(solid.IsResultValid(), c.bResultValid);
        if (!c.bGridValid) {
            EXPECT_EQ(solid.GetBandExtent(), 0.0f);
        }
        EXPECT_TRUE(c.fStored(solid));
    }
}

// An offset within the band re-extracts from the same grid; the result grows
// by the offset.
TEST(MeshToSolidTest, OffsetWithinTheBandOnlyReextracts)
{
    auto pCube = MakeCube(0.5f);
    MeshToSolid solid;
    solid.SetInput(pCube.get());
    solid.SetTargetGridResolution(32);
    solid.SetGridResolution(32);
    ASSERT_TRUE(solid.Update());
    const double dBefore = Volume(*solid.TakeResult(false)->GetMesh());
    const float fOffset = 0.5f * solid.GetBandExtent();
    ASSERT_GT(fOffset, 0.0f);

    CancellingMonitor monitor;
    solid.SetProgressMonitor(&monitor);
    solid.SetOffset(fOffset);
    ASSERT_TRUE(solid.Update());
    EXPECT_EQ(std::count(monitor.vTexts.begin(), monitor.vTexts.end(), "Making Solid..."), 0);
    EXPECT_EQ(std::count(monitor.vTexts.begin(), monitor.vTexts.end(), "Meshing..."), 1);
    const double dSide = 1.0 + 2.0 * fOffset;
    const double dAfter = Volume(*solid.TakeResult(false)->GetMesh());
    EXPECT_GT(dAfter, dBefore);
    EXPECT_NEAR(dAfter, dSide * dSide * dSide, 0.03 * dAfter);
}

// Vertex positions and triangles by id.
std::vector<float> MeshRecord(const xgm::VFTriangleMesh& mesh)
{
    std::vector<float> vOut;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            const V3f& p = mesh.GetVertexRef(vID);
            vOut.insert(vOut.end(), {float(vID), p.X(), p.Y(), p.Z()});
        }
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            const unsigned* t = mesh.GetTriangle(tID);
            vOut.insert(vOut.end(), {float(tID), float(t[0]), float(t[1]), float(t[2])});
        }
    }
    return vOut;
}

// Two coarse boxes (two shells of 12 triangles): the result is taken away,
// an offset within the band re-extracts from the band grid the operator kept,
// and going back to no offset, through a cancelled meshing, gives the first
// mesh again vertex by vertex and triangle by triangle.
TEST(MeshToSolidTest, ReextractionsFromTheKeptBandGridAfterTheResultIsTakenGiveTheSameMesh)
{
    auto pBoxes = MakeSurface([](xgm::VFTriangleMesh& m) {
        AppendBox(m, V3f(-1.0f, -0.5f, -0.5f), V3f(0.0f, 0.5f, 0.5f));
        AppendBox(m, V3f(0.5f, -0.5f, -0.5f), V3f(1.5f, 0.25f, 0.5f));
    });
    MeshToSolid solid;
    solid.SetInput(pBoxes.get());
    solid.SetTargetGridResolution(40);
    solid.SetGridResolution(40);
    ASSERT_TRUE(solid.Update());
    std::unique_ptr<xgm::GSurface> pFirst(solid.TakeResult(true));
    ASSERT_TRUE(IsClosedManifold(*pFirst->GetMesh()));
    const std::vector<float> vFirst = MeshRecord(*pFirst->GetMesh());

    solid.SetOffset(0.5f * solid.GetBandExtent());
    ASSERT_TRUE(solid.Update());
    std::unique_ptr<xgm::GSurface> pGrown(solid.TakeResult(true));
    EXPECT_TRUE(IsClosedManifold(*pGrown->GetMesh()));
    EXPECT_GT(Volume(*pGrown->GetMesh()), Volume(*pFirst->GetMesh()));

    solid.SetOffset(0.0f);
    CancellingMonitor cancelling(1);
    solid.SetProgressMonitor(&cancelling);
    EXPECT_FALSE(solid.Update());
    EXPECT_EQ(solid.TakeResult(false), nullptr);
    CancellingMonitor counting;
    solid.SetProgressMonitor(&counting);
    ASSERT_TRUE(solid.Update());
    EXPECT_EQ(std::count(counting.vTexts.begin(), counting.vTexts.end(), "Making Solid..."), 0);
    EXPECT_EQ(MeshRecord(*solid.TakeResult(false)->GetMesh()), vFirst);
}

// Offset 0.5 at cell size 0.125 and a computed band of 3: (3 - 1) 0.125 <
// 0.5, so the band becomes ceil(4) + 1 = 5 with extent 0.5.
TEST(MeshToSolidTest, LargeOffsetWidensTheBand)
{
    auto pCube = MakeCube(1.0f);  // side 2, grown by the offset to 3
    MeshToSolid solid;
    solid.SetInput(pCube.get());
    solid.SetTargetGridResolution(24);
    solid.SetGridResolution(12);
    solid.SetOffset(0.5f);
    ASSERT_TRUE(solid.Update());
    EXPECT_FLOAT_EQ(solid.GetGrid().GetCellSize(), 0.125f);
    EXPECT_EQ(solid.GetBand(), 5);
    EXPECT_FLOAT_EQ(solid.GetBandExtent(), 0.5f);
}

// An offset of billions of cells (a model of a hundredth of a micron, an
// offset of 2) takes a band as wide as the grid, whose cells it all reaches:
// the count of cells was converted to an int it does not fit.
TEST(MeshToSolidTest, AnOffsetOfMoreCellsThanTheGridHasTakesABandAsWideAsTheGrid)
{
    for (float fOffset : {-2.0f, -1e30f}) {
        SCOPED_TRACE(fOffset);
        auto pCube = MakeCube(0.5e-8f);
        MeshToSolid solid;
        solid.SetInput(pCube.get());
        solid.SetTargetGridResolution(16);
        solid.SetGridResolution(16);
        solid.SetOffset(fOffset);
        ASSERT_TRUE(solid.Update());
        const xgm::VoxelGrid<float, float>& grid = solid.GetGrid();
        const unsigned nWidest = std::max({grid.GetCountX(), grid.GetCountY(), grid.GetCountZ()});
        EXPECT_EQ(solid.GetBand(), static_cast<int>(nWidest) + 1);
        std::unique_ptr<xgm::GSurface> pResult(solid.TakeResult(true));
        // Nothing lies that deep inside the cube.
        EXPECT_TRUE(pResult == nullptr || pResult->GetMesh()->GetTriangleCount() == 0);
    }
}

TEST(MeshToSolidTest, TakenResultIsHandedOutOnce)
{
    auto pCube = MakeCube(0.5f);
    MeshToSolid solid;
    solid.SetInput(pCube.get());
    solid.SetTargetGridResolution(16);
    solid.SetGridResolution(16);
    EXPECT_EQ(solid.TakeResult(true), nullptr);
    ASSERT_TRUE(solid.Update());
    std::unique_ptr<xgm::GSurface> pFirst(solid.TakeResult(true));
    EXPECT_NE(pFirst, nullptr);
    EXPECT_EQ(solid.TakeResult(true), nullptr);
    solid.SetMinEdgeFactor(0.1f);
    ASSERT_TRUE(solid.Update());
    std::unique_ptr<xgm::GSurface> pSecond(solid.TakeResult(true));
    EXPECT_NE(pSecond, nullptr);
}

// A mesh resolution of 0 must not divide by zero (UBSan watches): the band
// treats it as 1, the estimate stays finite, extraction yields nothing.
TEST(MeshToSolidTest, MeshResolutionZeroDividesByNothing)
{
    auto pCube = MakeCube(0.5f);
    MeshToSolid solid;
    solid.SetInput(pCube.get());
    solid.SetTargetGridResolution(16);
    solid.SetGridResolution(0);
    EXPECT_TRUE(solid.Update());
    EXPECT_EQ(solid.GetBand(), 10);
    ASSERT_NE(solid.TakeResult(false), nullptr);
    EXPECT_EQ(solid.TakeResult(false)->GetMesh()->GetTriangleCount(), 0u);
    float fLength = -1.0f;
    EXPECT_TRUE(std::isfinite(solid.EstimateEdgeLength(fLength)));
    EXPECT_GT(fLength, 0.0f);
}

TEST(MeshToSolidTest, GridResolutionZeroBuildsNoGrid)
{
    auto pCube = MakeCube(0.5f);
    MeshToSolid solid;
    solid.SetInput(pCube.get());
    solid.SetTargetGridResolution(0);
    EXPECT_TRUE(solid.Update());
    EXPECT_EQ(solid.GetGrid().GetValues().size(), 0u);
    EXPECT_EQ(solid.TakeResult(false)->GetMesh()->GetTriangleCount(), 0u);
}

// The extraction reads the band grid: it holds every value the rasterizer
// gives the dense grid (a long thin 12-triangle box, so the band crosses
// tiles at every angle of the lattice), and only the tiles the band crosses
// keep their cells.
TEST(MeshToSolidTest, TheBandGridHoldsTheRasterizedValues)
{
    auto pBox = MakeSurface([](xgm::VFTriangleMesh& m) {
        AppendBox(m, V3f(-1.5f, -0.1f, -0.2f), V3f(1.5f, 0.1f, 0.2f));
        V3f vAxis(0.3f, 1.0f, 0.2f);
        vAxis.Normalize();
        const Wm4::Matrix3f mRotation(vAxis, 0.7f);
        for (unsigned vID = 0; vID < m.GetMaxVertexID(); ++vID) {
            m.SetVertex(vID, mRotation * m.GetVertexRef(vID));
        }
    });
    MeshToSolid solid;
    solid.SetInput(pBox.get());
    solid.SetTargetGridResolution(64);
    solid.SetGridResolution(64);
    ASSERT_TRUE(solid.Update());
    const MeshToSolid::Grid& geometry = solid.GetGrid();
    EXPECT_TRUE(geometry.GetValues().empty());

    MeshToSolid::Grid dense;
    dense.Initialize(geometry.GetOrigin(), geometry.GetCellSize(), geometry.GetCountX(), geometry.GetCountY(),
                     geometry.GetCountZ());
    Wm4::AxisAlignedBox3f bounds;
    pBox->GetMesh()->GetBounds(bounds);
    xgm::MeshRasterizer rasterizer(pBox.get(), &bounds);
    xgm::MeshRasterizer::VolumeParams params;
    params.m_bComputeBand = true;
    params.m_fInsideValue = -1.0f;
    params.m_fOutsideValue = 1.0f;
    params.m_nBandWidth = solid.GetBand();
    rasterizer.RasterizeVolume_RayCast(dense, params);

    const xgm::SparseBandGrid& band = solid.GetBandGrid();
    size_t nBandCells = 0;
    for (int k = 0; k < int(dense.GetCountZ()); ++k) {
        for (int j = 0; j < int(dense.GetCountY()); ++j) {
            for (int i = 0; i < int(dense.GetCountX()); ++i) {
                const float v = *dense.GetValuePtr(i, j, k);
                ASSERT_EQ(v, band.GetValue(i, j, k)) << i << " " << j << " " << k;
                nBandCells += std::fabs(v) < 1.0f ? 1 : 0;
            }
        }
    }
    EXPECT_GT(nBandCells, 0u);
    EXPECT_LT(band.GetStoredTileCount(), band.GetTileCount() / 2);
}

// A mode-0 grid, then a grid resolution of 0 (no grid is built: the last one
// stays) and the blocky mode: its faces need the dense values, which went to
// the band grid, so it makes nothing and reads nothing beyond them.
TEST(MeshToSolidTest, BlockyModeAfterAnUnbuiltGridMakesNothing)
{
    auto pCube = MakeCube(0.5f);
    MeshToSolid solid;
    solid.SetInput(pCube.get());
    solid.SetTargetGridResolution(16);
    solid.SetGridResolution(16);
    ASSERT_TRUE(solid.Update());
    const unsigned nFirst = solid.TakeResult(false)->GetMesh()->GetTriangleCount();
    EXPECT_GT(nFirst, 0u);
    solid.SetTargetGridResolution(0);
    ASSERT_TRUE(solid.Update());
    EXPECT_EQ(solid.TakeResult(false)->GetMesh()->GetTriangleCount(), nFirst);
    solid.SetMode(2);
    ASSERT_TRUE(solid.Update());
    EXPECT_EQ(solid.TakeResult(false)->GetMesh()->GetTriangleCount(), 0u);
}

// ---- Blocky mode ------------------------------------------------------------------------------

TEST(MeshToSolidTest, BlockyFacesOfOneInsideCellFaceOutwards)
{
    Grid grid;
    grid.Initialize(V3f(0, 0, 0), 1.0f, 3, 3, 3);
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), 1.0f);
    *grid.GetValuePtr(1, 1, 1) = -1.0f;
    xgm::VFTriangleMesh mesh;
    MeshToSolid::BuildVoxelFaceMesh(grid, [](float a, float b) { return a < 0.0f && b > 0.0f; }, mesh);
    EXPECT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    EXPECT_TRUE(IsClosedManifold(mesh));
    const V3f vCenter = grid.GetCellCenter(1, 1, 1);
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        V3f v[3];
        mesh.GetTriVertices(tID, v);
        const V3f c = (v[0] + v[1] + v[2]) / 3.0f;
        EXPECT_GT(mesh.GetTriNormal(tID).Dot(c - vCenter), 0.0f) << tID;
    }
    EXPECT_NEAR(Volume(mesh), 1.0, 1e-6);
}

TEST(MeshToSolidTest, BlockyModeGivesTheInsideVoxelFaces)
{
    auto pCube = MakeCube(0.5f);
    MeshToSolid solid;
    solid.SetInput(pCube.get());
    solid.SetMode(2);
    solid.SetTargetGridResolution(10);
    ASSERT_TRUE(solid.Update());
    const xgm::VFTriangleMesh& mesh = *solid.TakeResult(false)->GetMesh();
    EXPECT_TRUE(IsClosedManifold(mesh));
    size_t nInside = 0;
    for (float v : solid.GetGrid().GetValues()) {
        nInside += v < 0.0f ? 1 : 0;
    }
    const double h = solid.GetGrid().GetCellSize();
    EXPECT_GT(nInside, 0u);
    EXPECT_NEAR(Volume(mesh), static_cast<double>(nInside) * h * h * h, 1e-4);
}

// ---- Shape ------------------------------------------------------------------------------------

TEST(MeshToSolidTest, SphereAtResolution128IsClosedWithinTwoPercentOfItsVolume)
{
    auto pSphere = MakeSurface([](xgm::VFTriangleMesh& m) { AppendSphere(m, V3f(0, 0, 0), 1.0f, 32, 48); });
    const double dVolume = Volume(*pSphere->GetMesh());
    xgm::TrivialParallelJobManager manager;
    MeshToSolid solid;
    solid.SetInput(pSphere.get());
    solid.SetJobManager(&manager);
    solid.SetTargetGridResolution(128);
    ASSERT_TRUE(solid.Update());
    const xgm::VFTriangleMesh& result = *solid.TakeResult(false)->GetMesh();
    EXPECT_TRUE(IsClosedManifold(result));
    EXPECT_NEAR(Volume(result), dVolume, 0.02 * dVolume);
}

// Mesh -> grid -> mesh: within one cell both ways and 1% of the volume, for
// a surface of two shells.
TEST(MeshToSolidTest, RoundTripStaysWithinOneCell)
{
    auto pInput = MakeSurface([](xgm::VFTriangleMesh& m) {
        AppendBox(m, V3f(-0.6f, -0.45f, -0.3f), V3f(0.6f, 0.45f, 0.3f));
        AppendSphere(m, V3f(1.1f, 0.0f, 0.2f), 0.3f, 16, 24);
    });
    MeshToSolid solid;
    solid.SetInput(pInput.get());
    solid.SetTargetGridResolution(96);
    solid.SetGridResolution(96);
    ASSERT_TRUE(solid.Update());
    xgm::GSurface& result = *solid.TakeResult(false);
    EXPECT_TRUE(IsClosedManifold(*result.GetMesh()));
    const float h = solid.GetGrid().GetCellSize();
    EXPECT_LT(MaxDistanceToSurface(*result.GetMesh(), *pInput), h);
    EXPECT_LT(MaxDistanceToSurface(*pInput->GetMesh(), result), h);
    const double dVolume = Volume(*pInput->GetMesh());
    EXPECT_NEAR(Volume(*result.GetMesh()), dVolume, 0.01 * dVolume);
}

// A coarse CAD dumbbell, one shell of 44 triangles: two 10 x 10 x 10 blocks
// joined by a neck 4 wide and 2 high, extruded from its outline.
std::unique_ptr<xgm::GSurface> MakeCoarseDumbbell()
{
    return MakeSurface([](xgm::VFTriangleMesh& m) {
        const float xy[12][2] = {{0, 0},  {10, 0},  {10, 4},  {14, 4},  {14, 0},  {24, 0},
                                 {24, 10}, {14, 10}, {14, 6}, {10, 6}, {10, 10}, {0, 10}};
        unsigned nBottom[12], nTop[12];
        for (int n = 0; n < 12; ++n) {
            nBottom[n] = m.AppendVertex(V3f(xy[n][0], xy[n][1], 0.0f));
            nTop[n] = m.AppendVertex(V3f(xy[n][0], xy[n][1], 10.0f));
        }
        // The outline runs counter-clockwise seen from +Z; the cap in fans
        // over its left block, neck and right block.
        const unsigned cap[10][3] = {{0, 1, 2}, {0, 2, 9},  {0, 9, 10}, {0, 10, 11}, {2, 3, 8},
                                     {2, 8, 9}, {5, 6, 7},  {5, 7, 8},  {5, 8, 3},   {5, 3, 4}};
        for (const auto& t : cap) {
            m.AppendTriangle(nTop[t[0]], nTop[t[1]], nTop[t[2]]);
            m.AppendTriangle(nBottom[t[0]], nBottom[t[2]], nBottom[t[1]]);
        }
        for (int n = 0; n < 12; ++n) {
            const int k = (n + 1) % 12;
            m.AppendTriangle(nBottom[n], nBottom[k], nTop[k]);
            m.AppendTriangle(nBottom[n], nTop[k], nTop[n]);
        }
    });
}

// Hollowing the dumbbell with a wall of 3: the neck is too thin for any
// cavity, so the offset surface falls apart into the two blocks' cavities.
// With one seed for a shell of under 500 triangles only one of them came.
TEST(MeshToSolidTest, AnInwardOffsetOfACoarseDumbbellGivesBothCavities)
{
    auto pDumbbell = MakeCoarseDumbbell();
    xgm::VFTriangleMesh& input = *pDumbbell->GetMesh();
    ASSERT_EQ(input.GetTriangleCount(), 44u);
    ASSERT_TRUE(IsClosedManifold(input));
    ASSERT_GT(Volume(input), 0.0);
    MeshToSolid solid;
    solid.SetInput(pDumbbell.get());
    solid.SetTargetGridResolution(64);
    solid.SetGridResolution(128);
    solid.SetOffset(-3.0f);
    ASSERT_TRUE(solid.Update());
    std::unique_ptr<xgm::GSurface> pResult(solid.TakeResult(true));
    ASSERT_NE(pResult, nullptr);
    xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
    EXPECT_TRUE(IsClosedManifold(mesh));
    std::vector<std::vector<unsigned>> vCavities;
    MeshUtils::GetConnectedComponents(mesh, vCavities);
    ASSERT_EQ(vCavities.size(), 2u);
    // One in each block, each about 4 x 4 x 4.
    for (const std::vector<unsigned>& vCavity : vCavities) {
        V3f v[3];
        mesh.GetTriVertices(vCavity.front(), v);
        const bool bLeft = v[0].X() < 12.0f;
        for (unsigned tID : vCavity) {
            mesh.GetTriVertices(tID, v);
            for (const V3f& p : v) {
                EXPECT_EQ(p.X() < 12.0f, bLeft);
                EXPECT_NEAR(p.Y(), 5.0f, 2.0f + solid.GetGrid().GetCellSize());
            }
        }
    }
    EXPECT_NEAR(std::fabs(Volume(mesh)), 2 * 64.0, 0.25 * 128.0);
}

// An inward offset near half a coarse model's thickness, as Hollow asks for
// a thick wall on a 12-triangle CAD box: the seed of each triangle, moved by
// the offset along its normal, stops short of the offset surface (its
// centroid lies a third of a side from the edges), by more than the
// polygonizer's seed search reaches from the walls of 0.8 on; the inner box
// must come out all the same, closed, one piece, its faces where the offset
// puts them.
TEST(MeshToSolidTest, AnOffsetNearHalfACoarseBoxStillGivesTheInnerBox)
{
    struct Case
    {
        const char* pName;
        V3f vHalf;  // half sides of the box around the origin
        float fWall;
    };
    const Case cases[] = {
        {"cube, wall half its half side", V3f(1.0f, 1.0f, 1.0f), 0.5f},
        {"cube, wall 0.8 of its half side", V3f(1.0f, 1.0f, 1.0f), 0.8f},
        {"cube, wall 0.9 of its half side", V3f(1.0f, 1.0f, 1.0f), 0.9f},
        {"oblong box, wall 0.85 of its smallest half side", V3f(1.5f, 1.0f, 1.2f), 0.85f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pBox = MakeSurface([&](xgm::VFTriangleMesh& m) { AppendBox(m, -c.vHalf, c.vHalf); });
        ASSERT_EQ(pBox->GetMesh()->GetTriangleCount(), 12u);
        MeshToSolid solid;
        solid.SetInput(pBox.get());
        solid.SetTargetGridResolution(64);
        solid.SetGridResolution(128);
        solid.SetOffset(-c.fWall);
        ASSERT_TRUE(solid.Update());
        std::unique_ptr<xgm::GSurface> pResult(solid.TakeResult(true));
        ASSERT_NE(pResult, nullptr);
        const xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
        ASSERT_GT(mesh.GetTriangleCount(), 0u) << "no inner box";
        EXPECT_TRUE(IsClosedManifold(mesh));
        std::vector<std::vector<unsigned>> vComponents;
        MeshUtils::GetConnectedComponents(const_cast<xgm::VFTriangleMesh&>(mesh), vComponents);
        EXPECT_EQ(vComponents.size(), 1u);
        // Every vertex on the inner box: its largest overshoot over the inner
        // half sides is about 0 (within a cell).
        const float h = solid.GetGrid().GetCellSize();
        float fWorst = 0.0f;
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            if (!mesh.IsVertex(vID)) {
                continue;
            }
            V3f p;
            mesh.GetVertex(vID, p);
            float fOver = -FLT_MAX;
            for (int a = 0; a < 3; ++a) {
                fOver = std::max(fOver, std::fabs(p[a]) - (c.vHalf[a] - c.fWall));
            }
            fWorst = std::max(fWorst, std::fabs(fOver));
        }
        EXPECT_LE(fWorst, h);
        const double dInner = 8.0 * (c.vHalf[0] - c.fWall) * (c.vHalf[1] - c.fWall) * (c.vHalf[2] - c.fWall);
        EXPECT_NEAR(std::fabs(Volume(mesh)), dInner, 0.25 * dInner);
    }
}

// A plate thinner than the minimum thickness comes out at least 0.9 T thick;
// the thickening draws from its own generator, so the process's rand() state
// neither changes the result nor is changed by it, and four workers give the
// result of one.
TEST(MeshToSolidTest, ThinPlateIsThickenedToTheMinimumThickness)
{
    const float T = 0.2f;
    auto pPlate = MakeSurface([](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(-0.5f, -0.5f, -0.025f), V3f(0.5f, 0.5f, 0.025f)); });
    std::vector<double> vVolumes;
    xgm::TrivialParallelJobManager trivial;
    samplingtest::ThreadedJobManager threaded(4);
    for (unsigned nSeed : {7u, 99u}) {
        std::srand(nSeed);
        const int nExpectedNext = std::rand();
        std::srand(nSeed);
        MeshToSolid solid;
        solid.SetInput(pPlate.get());
        solid.SetTargetGridResolution(32);
        solid.SetGridResolution(48);
        solid.SetThickness(T);
        solid.SetJobManager(nSeed == 7u ? static_cast<xgm::IParallelJobManager*>(&trivial) : &threaded);
        ASSERT_TRUE(solid.Update());
        EXPECT_EQ(std::rand(), nExpectedNext);
        xgm::GSurface& result = *solid.TakeResult(false);
        EXPECT_TRUE(IsClosedManifold(*result.GetMesh()));
        float fMin = 1e9f;
        for (float x = -0.3f; x <= 0.3f; x += 0.05f) {
            for (float y = -0.3f; y <= 0.3f; y += 0.05f) {
                fMin = std::min(fMin, ThicknessAlongZ(result, x + 0.0013f, y + 0.0017f));
            }
        }
        EXPECT_GE(fMin, 0.9f * T);
        vVolumes.push_back(Volume(*result.GetMesh()));
    }
    EXPECT_EQ(vVolumes[0], vVolumes[1]);
}

// ---- Holes, cancellation ----------------------------------------------------------------------

TEST(MeshToSolidTest, HolesAreFilledOnACopy)
{
    for (bool bFill : {true, false}) {
        SCOPED_TRACE(bFill ? "filled" : "open inside test");
        auto pOpen = MakeOpenSphere(3);
        const unsigned nTriangles = pOpen->GetMesh()->GetTriangleCount();
        CancellingMonitor monitor;
        MeshToSolid solid;
        solid.SetInput(pOpen.get());
        solid.SetFillHoles(bFill);
        solid.SetProgressMonitor(&monitor);
        solid.SetTargetGridResolution(32);
        solid.SetGridResolution(32);
        ASSERT_TRUE(solid.Update());
        EXPECT_EQ(solid.GetBoundaryLoops().size(), 3u);
        EXPECT_EQ(solid.GetWorkingSurface() != pOpen.get(), bFill);
        EXPECT_EQ(pOpen->GetMesh()->GetTriangleCount(), nTriangles);
        EXPECT_FALSE(MeshUtils::IsClosed(*pOpen->GetMesh()));
        EXPECT_TRUE(IsClosedManifold(*solid.TakeResult(false)->GetMesh()));
        EXPECT_NEAR(Volume(*solid.TakeResult(false)->GetMesh()), 4.0 / 3.0 * M_PI, 0.1 * 4.0);
        if (bFill) {
            ASSERT_GE(monitor.vTexts.size(), 4u);
            const std::vector<std::string> vHoleTexts(monitor.vTexts.begin() + 1, monitor.vTexts.begin() + 4);
            EXPECT_EQ(vHoleTexts, (std::vector<std::string>{"Filling hole 0/3...", "Filling hole 1/3...", "Filling hole 2/3..."}));
        }
    }
}

// Cancelling at any report leaves flags from which a later Update (with a
// monitor that is not cancelled) makes the same result as an uncancelled run.
TEST(MeshToSolidTest, CancelAtAnyStageIsCompletedByALaterUpdate)
{
    const auto fConfigure = [](MeshToSolid& solid, xgm::GSurface* pInput) {
        solid.SetInput(pInput);
        solid.SetTargetGridResolution(12);
        solid.SetGridResolution(12);
        solid.SetThickness(1.0f);
        solid.SetSmoothing(1, 0.5f);
        solid.SetTargetTriangleFraction(0.5f);
    };
    auto pOpen = MakeOpenSphere(1);
    CancellingMonitor counter;
    MeshToSolid reference;
    fConfigure(reference, pOpen.get());
    reference.SetProgressMonitor(&counter);
    ASSERT_TRUE(reference.Update());
    const xgm::VFTriangleMesh& expected = *reference.TakeResult(false)->GetMesh();
    const int nReports = counter.GetValueCount();
    ASSERT_GT(nReports, 8);

    std::vector<int> vCancelAt = {1, 2, 3, 5, 8, nReports / 3, 2 * nReports / 3, nReports};
    for (int nCancelAt : vCancelAt) {
        SCOPED_TRACE(nCancelAt);
        CancellingMonitor cancelling(nCancelAt);
        MeshToSolid solid;
        fConfigure(solid, pOpen.get());
        solid.SetProgressMonitor(&cancelling);
        EXPECT_FALSE(solid.Update());
        EXPECT_FALSE(solid.IsResultValid());
        if (nCancelAt <= 2) {
            // Cancelled while preparing: the copy is discarded.
            EXPECT_EQ(solid.GetWorkingSurface(), nullptr);
        }
        CancellingMonitor fresh;
        solid.SetProgressMonitor(&fresh);
        ASSERT_TRUE(solid.Update());
        const xgm::VFTriangleMesh& mesh = *solid.TakeResult(false)->GetMesh();
        ASSERT_EQ(mesh.GetTriangleCount(), expected.GetTriangleCount());
        EXPECT_DOUBLE_EQ(Volume(mesh), Volume(expected));
    }
}

// A cancelled computation starts no further stage: whatever report the
// Cancel comes at, at most the stage that made that report still shows its
// start afterwards (a dense surface would otherwise thicken, smooth, mesh and
// reduce a grid that is thrown away, long after the user pressed Cancel).
TEST(MeshToSolidTest, AfterACancelNoFurtherStageStarts)
{
    class RecordingMonitor : public CancellingMonitor
    {
    public:
        using CancellingMonitor::CancellingMonitor;
        void SetCurrentStep(unsigned nStep) override
        {
            CancellingMonitor::SetCurrentStep(nStep);
            if (IsCancelled() && nTextsAtCancel < 0) {
                nTextsAtCancel = static_cast<int>(vTexts.size());
            }
        }
        int nTextsAtCancel = -1;
    };
    const std::vector<std::string> vStageStarts = {"Making Solid...", "Thickening...", "Smoothing...", "Meshing...",
                                                   "Reducing..."};
    const auto fConfigure = [](MeshToSolid& solid, xgm::GSurface* pInput) {
        solid.SetInput(pInput);
        solid.SetTargetGridResolution(12);
        solid.SetGridResolution(12);
        solid.SetThickness(1.0f);
        solid.SetSmoothing(1, 0.5f);
        solid.SetTargetTriangleFraction(0.5f);
    };
    auto pOpen = MakeOpenSphere(1);
    RecordingMonitor counter;
    MeshToSolid reference;
    fConfigure(reference, pOpen.get());
    reference.SetProgressMonitor(&counter);
    ASSERT_TRUE(reference.Update());
    const int nReports = counter.GetValueCount();
    for (const std::string& sStage : vStageStarts) {
        EXPECT_NE(std::find(counter.vTexts.begin(), counter.vTexts.end(), sStage), counter.vTexts.end()) << sStage;
    }

    for (int nCancelAt = 1; nCancelAt < nReports; ++nCancelAt) {
        SCOPED_TRACE(nCancelAt);
        RecordingMonitor cancelling(nCancelAt);
        MeshToSolid solid;
        fConfigure(solid, pOpen.get());
        solid.SetProgressMonitor(&cancelling);
        EXPECT_FALSE(solid.Update());
        ASSERT_GE(cancelling.nTextsAtCancel, 0);
        std::vector<std::string> vStarted;
        for (size_t i = static_cast<size_t>(cancelling.nTextsAtCancel); i < cancelling.vTexts.size(); ++i) {
            if (std::find(vStageStarts.begin(), vStageStarts.end(), cancelling.vTexts[i]) != vStageStarts.end()) {
                vStarted.push_back(cancelling.vTexts[i]);
            }
        }
        EXPECT_LE(vStarted.size(), 1u) << "stages started after the cancel: " << ::testing::PrintToString(vStarted);
    }
}

// The grid can be measured before the first Update, from the input itself,
// and the measure agrees with the grid Update then builds; without an input
// there is nothing to measure.
TEST(MeshToSolidTest, TheGridIsMeasuredFromTheInputBeforeTheFirstUpdate)
{
    for (const int nMode : {0, 1}) {
        SCOPED_TRACE(nMode);
        auto pCube = MakeCube(1.0f);
        MeshToSolid solid;
        float fCell = -1.0f;
        Wm4::Vector3f vOrigin;
        unsigned nCounts[3] = {0, 0, 0};
        solid.ComputeGridGeometry(nullptr, fCell, vOrigin, nCounts);
        EXPECT_EQ(fCell, 0.0f);
        solid.SetInput(pCube.get());
        solid.SetMode(nMode);
        solid.SetTargetGridResolution(24);
        solid.SetGridResolution(12);
        solid.SetOffset(0.5f);
        solid.ComputeGridGeometry(nullptr, fCell, vOrigin, nCounts);
        float fEdge = 0.0f;
        solid.EstimateEdgeLength(fEdge);
        ASSERT_TRUE(solid.Update());
        EXPECT_FLOAT_EQ(fCell, solid.GetGrid().GetCellSize());
        if (nMode == 0) {
            EXPECT_FLOAT_EQ(fCell, 0.125f);  // side 2, grown by the offset to 3
        }
        float fEdgeAfter = 0.0f;
        EXPECT_FLOAT_EQ(fEdge, solid.EstimateEdgeLength(fEdgeAfter));
    }
}

}  // namespace
