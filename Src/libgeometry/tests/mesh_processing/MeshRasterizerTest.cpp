#include "mesh_processing/MeshRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ExactDistanceReference.h"
#include "SamplingTestUtil.h"
#include "VoxelSolidTestUtil.h"
#include "mesh_processing/NearestTriangleCandidates.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/SparseBandGrid.h"
#include "wm4/Wm4DistVector3Triangle3.h"

using namespace voxeltest;
using xgm::MeshRasterizer;

namespace {

using RayHit = MeshRasterizer::RayHit;

// ---- Grid dimensions ------------------------------------------------------------------------

struct DimensionCase
{
    const char* pName;
    Wm4::AxisAlignedBox3f box;
    unsigned nResolution;
    int nBorder;
    float fCellSize;
    V3f vOrigin;
    unsigned nCounts[3];
};

TEST(MeshRasterizerTest, GridDimensionsCoverTheBoxWithItsBorder)
{
    const DimensionCase cases[] = {
        {"box 2x1x1, resolution 4, border 2", Box(V3f(0, 0, 0), V3f(2, 1, 1)), 4, 2, 0.5f, V3f(-1, -1, -1), {9, 7, 7}},
        {"offset box, no border", Box(V3f(1, 2, 3), V3f(1.5f, 2, 4)), 2, 0, 0.5f, V3f(1, 2, 3), {2, 1, 3}},
        {"resolution 0", Box(V3f(0, 0, 0), V3f(2, 1, 1)), 0, 2, 0.0f, V3f(0, 0, 0), {0, 0, 0}},
        {"empty box", Box(V3f(FLT_MAX, FLT_MAX, FLT_MAX), V3f(-FLT_MAX, -FLT_MAX, -FLT_MAX)), 4, 2, 0.0f,
         V3f(FLT_MAX, FLT_MAX, FLT_MAX), {0, 0, 0}},
    };
    for (const DimensionCase& c : cases) {
        SCOPED_TRACE(c.pName);
        float h = -1.0f;
        V3f vOrigin;
        unsigned n[3] = {7, 7, 7};
        MeshRasterizer::ComputeGridDimensions(c.box, c.nResolution, h, vOrigin, n, c.nBorder);
        EXPECT_FLOAT_EQ(h, c.fCellSize);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(vOrigin[a], c.vOrigin[a]);
            EXPECT_EQ(n[a], c.nCounts[a]);
        }
    }
}

// ---- Pairing ----------------------------------------------------------------------------------

// Hits along +X at the given x with the given dot products.
void MakeHits(const std::vector<std::pair<float, double>>& vSpec, std::vector<RayHit>& vHits, std::vector<double>& vDots)
{
    for (const auto& spec : vSpec) {
        RayHit hit;
        hit.vHit = V3f(spec.first, 0.5f, 0.5f);
        hit.tID = static_cast<unsigned>(vHits.size());
        vHits.push_back(hit);
        vDots.push_back(spec.second);
    }
}

// The pairs as hit indices.
std::vector<unsigned> PairIds(const std::vector<RayHit>& vPairs)
{
    std::vector<unsigned> vIds;
    for (const RayHit& hit : vPairs) {
        vIds.push_back(hit.tID);
    }
    return vIds;
}

struct PairingCase
{
    const char* pName;
    std::vector<std::pair<float, double>> vHits;
    std::vector<unsigned> vWinding;
    std::vector<unsigned> vNesting;
};

TEST(MeshRasterizerTest, HitsPairIntoSpans)
{
    const double in = -1.0, out = 1.0;
    const PairingCase cases[] = {
        {"single hit", {{1, in}}, {}, {}},
        {"one box", {{1, in}, {2, out}}, {0, 1}, {0, 1}},
        {"entry through a shared edge counts once",
         {{1, in}, {1, in}, {2, out}, {3, in}, {4, out}},
         {0, 2, 3, 4},
         {0, 2, 3, 4}},
        {"grazing hits change nothing", {{0.5f, 1e-7}, {1, in}, {1.5f, -1e-7}, {2, out}}, {1, 3}, {1, 3}},
        {"nested shells give one span", {{1, in}, {2, in}, {3, out}, {4, out}}, {0, 3}, {0, 3}},
        {"inverted mesh gives none", {{1, out}, {2, in}}, {}, {}},
        {"two leaving hits: second pass", {{1, out}, {2, out}}, {0, 1}, {}},
        {"span left open closes at the last hit", {{1, in}, {2, in}, {3, out}}, {0, 2}, {0, 2}},
        {"opposite hits at one point are two crossings", {{1, in}, {1, out}, {2, in}, {3, out}}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"second pass skips an exit without entry", {{1, out}, {2, in}, {3, out}}, {1, 2}, {1, 2}},
        {"leaving hits after a closed span extend it", {{1, in}, {2, out}, {3, out}, {4, out}}, {0, 3}, {0, 3}},
        {"an entry repeated at the end opens nothing", {{1, out}, {2, in}, {2, in}}, {}, {}},
    };
    for (const PairingCase& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<RayHit> vHits, vPairs;
        std::vector<double> vDots;
        MakeHits(c.vHits, vHits, vDots);
        MeshRasterizer::PairHitsByWinding(vHits, vDots, 0, vPairs);
        EXPECT_EQ(PairIds(vPairs), c.vWinding) << "winding";
        MeshRasterizer::PairHitsByNesting(vHits, vDots, vPairs);
        EXPECT_EQ(PairIds(vPairs), c.vNesting) << "nesting";
    }
}

// ---- Ray-cast fill ----------------------------------------------------------------------------

// Grid over [0, 2.5]^3 with cell 0.25; the cube [0.3, 1.7]^3 fills rows
// 1..6 in y and z, cells 1..6 in x. Face diagonals lie on y = z, so rows with
// j == k cross the cube exactly on an edge shared by two triangles.
bool InCubeCells(int i, int j, int k)
{
    return i >= 1 && i <= 6 && j >= 1 && j <= 6 && k >= 1 && k <= 6;
}

struct FillCase
{
    const char* pName;
    std::function<void(xgm::VFTriangleMesh&)> fBuild;
    std::function<bool(int, int, int)> fInside;
};

TEST(MeshRasterizerTest, RayCastFillMarksExactlyTheEntryToExitCells)
{
    const FillCase cases[] = {
        {"closed cube", [](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(0.3f, 0.3f, 0.3f), V3f(1.7f, 1.7f, 1.7f)); },
         InCubeCells},
        {"inverted cube", [](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(0.3f, 0.3f, 0.3f), V3f(1.7f, 1.7f, 1.7f), true); },
         [](int, int, int) { return false; }},
        {"nested cubes",
         [](xgm::VFTriangleMesh& m) {
             AppendBox(m, V3f(0.3f, 0.3f, 0.3f), V3f(1.7f, 1.7f, 1.7f));
             AppendBox(m, V3f(0.8f, 0.8f, 0.8f), V3f(1.2f, 1.2f, 1.2f));
         },
         InCubeCells},
        {"hollow cube",
         [](xgm::VFTriangleMesh& m) {
             AppendBox(m, V3f(0.3f, 0.3f, 0.3f), V3f(1.7f, 1.7f, 1.7f));
             AppendBox(m, V3f(0.8f, 0.8f, 0.8f), V3f(1.45f, 1.45f, 1.45f), true);
         },
         // The cavity leaves x cell 4 empty in rows 3..5 (its end cells stay solid).
         [](int i, int j, int k) { return InCubeCells(i, j, k) && !(i == 4 && j >= 3 && j <= 5 && k >= 3 && k <= 5); }},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pSurface = MakeSurface(c.fBuild);
        for (int nWay = 0; nWay < 2; ++nWay) {
            SCOPED_TRACE(nWay == 0 ? "sequential, winding" : "parallel, nesting");
            Grid grid;
            grid.Initialize(V3f(0, 0, 0), 0.25f, 10, 10, 10);
            MeshRasterizer::VolumeParams params;
            params.m_fInsideValue = -1.0f;
            params.m_fOutsideValue = 1.0f;
            MeshRasterizer rasterizer(pSurface.get());
            std::fill(grid.GetValues().begin(), grid.GetValues().end(), 1.0f);
            xgm::TrivialParallelJobManager manager;
            if (nWay == 0) {
                rasterizer.RasterizeVolume_RayCast(grid, params);
            } else {
                rasterizer.RaycastSolidRasterizeParallel(grid, params, &manager);
            }
            int nWrong = 0;
            for (int k = 0; k < 10; ++k) {
                for (int j = 0; j < 10; ++j) {
                    for (int i = 0; i < 10; ++i) {
                        const float fExpected = c.fInside(i, j, k) ? -1.0f : 1.0f;
                        if (*grid.GetValuePtr(i, j, k) != fExpected && ++nWrong <= 5) {
                            ADD_FAILURE() << "cell " << i << " " << j << " " << k;
                        }
                    }
                }
            }
            EXPECT_EQ(nWrong, 0);
        }
    }
}

// Every way of rasterizing a cube that reaches beyond the grid on every side
// fills the whole grid and writes nothing outside it (AddressSanitizer
// watches the value vector's ends).
TEST(MeshRasterizerTest, MeshReachingOutsideTheGridWritesOnlyInsideIt)
{
    auto pSurface = MakeSurface([](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(0.3f, 0.3f, 0.3f), V3f(1.7f, 1.7f, 1.7f)); });
    for (int nWay = 0; nWay < 4; ++nWay) {
        SCOPED_TRACE(nWay);
        Grid grid;
        grid.Initialize(V3f(0.5f, 0.5f, 0.5f), 0.25f, 4, 4, 4);
        MeshRasterizer::VolumeParams params;
        params.m_fInsideValue = -1.0f;
        params.m_fOutsideValue = 1.0f;
        params.m_bComputeBand = nWay == 1;
        params.m_nBandWidth = 2;
        MeshRasterizer rasterizer(pSurface.get());
        xgm::TrivialParallelJobManager manager;
        if (nWay < 2) {
            rasterizer.RasterizeVolume_RayCast(grid, params, &manager);
        } else {
            rasterizer.RasterizeVolume_TriangleBoxes(grid, params, nWay == 3 ? &manager : nullptr);
        }
        for (float v : grid.GetValues()) {
            EXPECT_LT(v, 0.0f);
        }
    }
}

// ---- Distance band ----------------------------------------------------------------------------

struct BandSetup
{
    std::unique_ptr<xgm::GSurface> pSurface;
    Grid grid;
    MeshRasterizer::VolumeParams params;
};

void MakeSphereBand(BandSetup& setup, unsigned nResolution, int nBandWidth)
{
    setup.pSurface = MakeSurface([](xgm::VFTriangleMesh& m) { AppendSphere(m, V3f(0.1f, -0.2f, 0.3f), 1.0f, 16, 24); });
    SizeGrid(setup.grid, setup.pSurface->GetMesh()->GetBounds(), nResolution, 3);
    setup.params.m_bComputeBand = true;
    setup.params.m_fInsideValue = -1.0f;
    setup.params.m_fOutsideValue = 1.0f;
    setup.params.m_nBandWidth = nBandWidth;
}

bool IsFill(float v)
{
    return v == -1.0f || v == 1.0f;
}

TEST(MeshRasterizerTest, BandHoldsTheExactSignedDistanceAroundTheSurfaceVoxels)
{
    struct Case
    {
        const char* pName;
        std::function<void(xgm::VFTriangleMesh&)> fBuild;
        int nBandWidth;
        bool bMultiRay;
    };
    const Case cases[] = {
        {"sphere, band 2", [](xgm::VFTriangleMesh& m) { AppendSphere(m, V3f(0.1f, -0.2f, 0.3f), 1.0f, 16, 24); }, 2,
         false},
        {"sphere, band 1, five-ray inside test",
         [](xgm::VFTriangleMesh& m) { AppendSphere(m, V3f(0.1f, -0.2f, 0.3f), 1.0f, 16, 24); }, 1, true},
        {"hollow box, band 3",
         [](xgm::VFTriangleMesh& m) {
             AppendBox(m, V3f(-1.05f, -1.1f, -0.95f), V3f(1.05f, 0.9f, 1.15f));
             AppendBox(m, V3f(-0.5f, -0.45f, -0.4f), V3f(0.45f, 0.5f, 0.55f), true);
         },
         3, false},
        // Every voxel's box is the whole grid (a thick wall on a small model).
        {"sphere, band wider than the grid",
         [](xgm::VFTriangleMesh& m) { AppendSphere(m, V3f(0.1f, -0.2f, 0.3f), 1.0f, 16, 24); }, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pSurface = MakeSurface(c.fBuild);
        Grid grid, fill;
        SizeGrid(grid, pSurface->GetMesh()->GetBounds(), 20, 4);
        SizeGrid(fill, pSurface->GetMesh()->GetBounds(), 20, 4);
        MeshRasterizer::VolumeParams params;
        params.m_fInsideValue = -1.0f;
        params.m_fOutsideValue = 1.0f;
        params.m_nBandWidth = c.nBandWidth;
        params.m_bMultiRayInsideTest = c.bMultiRay;
        MeshRasterizer rasterizer(pSurface.get());
        rasterizer.RasterizeVolume_RayCast(fill, params);
        params.m_bComputeBand = true;
        rasterizer.RasterizeVolume_RayCast(grid, params);

        std::vector<MeshRasterizer::VoxelIndex> vSurfaceVoxels;
        MeshRasterizer::FindSurfaceVoxels(fill, params, vSurfaceVoxels);
        ASSERT_FALSE(vSurfaceVoxels.empty());
        // Cells within the band width (per axis) of a surface voxel.
        std::vector<char> vNear(grid.GetValues().size(), 0);
        const int w = c.nBandWidth;
        for (const auto& voxel : vSurfaceVoxels) {
            for (int k = std::max(0, int(voxel.k) - w); k <= std::min(int(grid.GetCountZ()) - 1, int(voxel.k) + w); ++k) {
                for (int j = std::max(0, int(voxel.j) - w); j <= std::min(int(grid.GetCountY()) - 1, int(voxel.j) + w); ++j) {
                    for (int i = std::max(0, int(voxel.i) - w); i <= std::min(int(grid.GetCountX()) - 1, int(voxel.i) + w);
                         ++i) {
                        vNear[grid.GetValuePtr(i, j, k) - grid.GetValues().data()] = 1;
                    }
                }
            }
        }
        const ExactDistanceReference reference(*pSurface->GetMesh());
        int nComputed = 0, nWrong = 0;
        for (int k = 0; k < static_cast<int>(grid.GetCountZ()); ++k) {
            for (int j = 0; j < static_cast<int>(grid.GetCountY()); ++j) {
                for (int i = 0; i < static_cast<int>(grid.GetCountX()); ++i) {
                    const float v = *grid.GetValuePtr(i, j, k);
                    if (!vNear[grid.GetValuePtr(i, j, k) - grid.GetValues().data()]) {
                        EXPECT_EQ(v, *fill.GetValuePtr(i, j, k));
                        continue;
                    }
                    ++nComputed;
                    const V3f p = grid.GetCellCenter(i, j, k);
                    const double fExact = (reference.IsInside(p) ? -1.0 : 1.0) * reference.Distance(p);
                    if (std::fabs(v - fExact) > 1e-5 && ++nWrong <= 5) {
                        ADD_FAILURE() << "cell " << i << " " << j << " " << k << ": " << v << " vs " << fExact;
                    }
                }
            }
        }
        EXPECT_EQ(nWrong, 0);
        EXPECT_GT(nComputed, 100);
    }
}

// A closed cylinder about the z axis as CAD programs export it: one quad of
// two triangles per side segment, each cap a fan from its first rim vertex.
void AppendCadCylinder(xgm::VFTriangleMesh& mesh, float fRadius, float fHeight, int nSegments)
{
    const unsigned nBase = mesh.GetMaxVertexID();
    for (int z = 0; z < 2; ++z) {
        for (int n = 0; n < nSegments; ++n) {
            const float a = 2.0f * float(M_PI) * float(n) / float(nSegments);
            mesh.AppendVertex(V3f(fRadius * std::cos(a) + 0.013f, fRadius * std::sin(a) - 0.021f, float(z) * fHeight));
        }
    }
    const auto bottom = [&](int n) { return nBase + unsigned(n % nSegments); };
    const auto top = [&](int n) { return nBase + unsigned(nSegments + n % nSegments); };
    for (int n = 0; n < nSegments; ++n) {
        mesh.AppendTriangle(bottom(n), bottom(n + 1), top(n + 1));
        mesh.AppendTriangle(bottom(n), top(n + 1), top(n));
    }
    for (int n = 1; n + 1 < nSegments; ++n) {
        mesh.AppendTriangle(bottom(0), bottom(n + 1), bottom(n));
        mesh.AppendTriangle(top(0), top(n), top(n + 1));
    }
}

// A torus of nMajor x nMinor quads (two triangles each) about the z axis.
void AppendTorus(xgm::VFTriangleMesh& mesh, int nMajor, int nMinor, float fMajor, float fMinor)
{
    const unsigned nBase = mesh.GetMaxVertexID();
    for (int i = 0; i < nMajor; ++i) {
        for (int j = 0; j < nMinor; ++j) {
            const float u = 2.0f * float(M_PI) * float(i) / float(nMajor);
            const float v = 2.0f * float(M_PI) * float(j) / float(nMinor);
            mesh.AppendVertex(V3f((fMajor + fMinor * std::cos(v)) * std::cos(u) + 0.011f,
                                  (fMajor + fMinor * std::cos(v)) * std::sin(u) - 0.007f, fMinor * std::sin(v)));
        }
    }
    const auto id = [&](int i, int j) { return nBase + unsigned((i % nMajor) * nMinor + j % nMinor); };
    for (int i = 0; i < nMajor; ++i) {
        for (int j = 0; j < nMinor; ++j) {
            mesh.AppendTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            mesh.AppendTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    }
}

// The band reuses what it already knows (each row's crossings for the
// inside test, the triangles gathered once per tile of cells): every band
// cell still holds, bit for bit, what a query of that cell alone gives (the
// exact distance of the octree's nearest triangle, the same inside test), on
// the surfaces users bring. A face of the box lies on a plane of cell
// centres; on a dense torus many triangles are about as near as the nearest.
TEST(MeshRasterizerTest, BandCellsMatchTheirOwnQueries)
{
    struct Case
    {
        const char* pName;
        std::function<void(xgm::VFTriangleMesh&)> fBuild;
        int nBandWidth;
    };
    const Case cases[] = {
        {"12-triangle box", [](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(0, 0, 0), V3f(2, 1.25f, 0.75f)); }, 2},
        {"sphere", [](xgm::VFTriangleMesh& m) { AppendSphere(m, V3f(0.1f, -0.2f, 0.3f), 1.0f, 16, 24); }, 3},
        {"two overlapping cubes",
         [](xgm::VFTriangleMesh& m) {
             AppendBox(m, V3f(0, 0, 0), V3f(1, 1, 1));
             AppendBox(m, V3f(0.5f, 0.3f, 0.2f), V3f(1.5f, 1.3f, 1.2f));
         },
         2},
        {"box with an inward shell inside",
         [](xgm::VFTriangleMesh& m) {
             AppendBox(m, V3f(-1.05f, -1.1f, -0.95f), V3f(1.05f, 0.9f, 1.15f));
             AppendBox(m, V3f(-0.5f, -0.45f, -0.4f), V3f(0.45f, 0.5f, 0.55f), true);
         },
         2},
        {"box missing its bottom face",
         [](xgm::VFTriangleMesh& m) {
             AppendBox(m, V3f(0, 0, 0), V3f(1, 1, 1));
             m.RemoveTriangle(8);
             m.RemoveTriangle(9);
         },
         2},
        // A CAD export's cylinder: sides of long thin triangles (30 times as
        // tall as wide), caps fanned from one rim vertex into slivers, so the
        // nearest triangle changes from one cell to the next.
        {"64-segment CAD cylinder", [](xgm::VFTriangleMesh& m) { AppendCadCylinder(m, 0.3f, 2.0f, 64); }, 2},
        // 13 k triangles, about 5 to a cell face.
        {"dense torus", [](xgm::VFTriangleMesh& m) { AppendTorus(m, 160, 40, 1.0f, 0.35f); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pSurface = MakeSurface(c.fBuild);
        for (bool bJob : {false, true}) {
            SCOPED_TRACE(bJob ? "job" : "calling thread");
            Grid grid;
            SizeGrid(grid, pSurface->GetMesh()->GetBounds(), 16, 4);
            MeshRasterizer::VolumeParams params;
            params.m_bComputeBand = true;
            params.m_fInsideValue = -1.0f;
            params.m_fOutsideValue = 1.0f;
            params.m_nBandWidth = c.nBandWidth;
            MeshRasterizer rasterizer(pSurface.get());
            samplingtest::ThreadedJobManager threaded(3);
            rasterizer.RasterizeVolume_RayCast(grid, params, bJob ? &threaded : nullptr);
            int nBand = 0, nWrong = 0;
            for (unsigned k = 0; k < grid.GetCountZ(); ++k) {
                for (unsigned j = 0; j < grid.GetCountY(); ++j) {
                    for (unsigned i = 0; i < grid.GetCountX(); ++i) {
                        const float v = *grid.GetValuePtr(int(i), int(j), int(k));
                        if (v == 1.0f || v == -1.0f) {
                            continue;
                        }
                        ++nBand;
                        float fAlone = 0.0f;
                        ASSERT_TRUE(rasterizer.ComputeCellDistance(grid, i, j, k, params, fAlone));
                        if (!(fAlone == v) && ++nWrong <= 5) {
                            ADD_FAILURE() << "cell " << i << " " << j << " " << k << ": " << v << " vs " << fAlone;
                        }
                    }
                }
            }
            EXPECT_EQ(nWrong, 0);
            EXPECT_GT(nBand, 50);
        }
    }
}

// The gathered candidates answer exactly what the octree's own search
// answers (its nearest triangle's exact squared distance), for points in the
// gathered box and, through the octree, for points outside it.
TEST(MeshRasterizerTest, GatheredCandidatesGiveTheOctreesNearestDistance)
{
    struct Case
    {
        const char* pName;
        std::function<void(xgm::VFTriangleMesh&)> fBuild;
    };
    const Case cases[] = {
        {"12-triangle box", [](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(0, 0, 0), V3f(2, 1.25f, 0.75f)); }},
        {"64-segment CAD cylinder", [](xgm::VFTriangleMesh& m) { AppendCadCylinder(m, 0.3f, 2.0f, 64); }},
        {"two shells, one inward",
         [](xgm::VFTriangleMesh& m) {
             AppendBox(m, V3f(-1.05f, -1.1f, -0.95f), V3f(1.05f, 0.9f, 1.15f));
             AppendBox(m, V3f(-0.5f, -0.45f, -0.4f), V3f(0.45f, 0.5f, 0.55f), true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pSurface = MakeSurface(c.fBuild);
        xgm::GSurface& surface = *pSurface;
        surface.GetOctree().GetBounds();
        Wm4::AxisAlignedBox3f bounds = surface.GetMesh()->GetBounds();
        xgm::NearestTriangleCandidates candidates(surface.GetMesh(), &surface.GetOctree());
        // Gatherings from a lattice find the same triangles as the octree's
        // walk, also from a lattice over part of the surface (the others
        // then lie in its border cubes) and from one whose cubes are
        // narrower than some triangles.
        const V3f vMin(bounds.Min[0], bounds.Min[1], bounds.Min[2]), vMax(bounds.Max[0], bounds.Max[1], bounds.Max[2]);
        const auto pWhole = xgm::NearestTriangleCandidates::MakeLattice(*surface.GetMesh(), surface.GetOctree(),
                                                                        vMin - V3f(0.5f, 0.5f, 0.5f), vMax, 0.3f);
        const auto pPart = xgm::NearestTriangleCandidates::MakeLattice(*surface.GetMesh(), surface.GetOctree(),
                                                                       (vMin + vMax) * 0.5f, vMax, 0.15f);
        ASSERT_TRUE(pWhole != nullptr && pPart != nullptr);
        xgm::NearestTriangleCandidates fromWhole(surface.GetMesh(), &surface.GetOctree(), pWhole);
        xgm::NearestTriangleCandidates fromPart(surface.GetMesh(), &surface.GetOctree(), pPart);
        // Boxes of 0.4 across at the surface and away from it, and points
        // inside them and beyond them.
        for (float t : {0.0f, 0.25f, 0.5f, 1.1f}) {
            const V3f vLow(bounds.Min[0] + t * (bounds.Max[0] - bounds.Min[0]), bounds.Min[1] - 0.1f,
                           bounds.Min[2] + 0.5f * t);
            const V3f vHigh = vLow + V3f(0.4f, 0.4f, 0.4f);
            ASSERT_TRUE(candidates.Gather(vLow, vHigh));
            ASSERT_TRUE(fromWhole.Gather(vLow, vHigh));
            ASSERT_TRUE(fromPart.Gather(vLow, vHigh));
            EXPECT_GT(candidates.GetCandidateCount(), 0u);
            EXPECT_EQ(fromWhole.GetCandidateCount(), candidates.GetCandidateCount());
            EXPECT_EQ(fromPart.GetCandidateCount(), candidates.GetCandidateCount());
            const size_t nFallbacksBefore = candidates.GetFallbackCount();
            // The points of the box first, then as many as far beyond it again.
            for (int nPass = 0; nPass < 2; ++nPass) {
                for (int n = 0; n < 125; ++n) {
                    const V3f s(float(n % 5) / 4.0f, float((n / 5) % 5) / 4.0f, float(n / 25) / 4.0f);
                    const V3f q = nPass == 0 ? vLow + s * 0.4f : vLow + s * 1.6f - V3f(0.4f, 0.4f, 0.4f);
                    V3f vOctree;
                    unsigned tOctree;
                    ASSERT_TRUE(surface.GetOctree().FindNearestPoint(q, vOctree, tOctree));
                    double fSquared = -1.0;
                    unsigned tID = 0;
                    ASSERT_TRUE(candidates.FindNearest(q, fSquared, tID));
                    const double fExpected =
                        xgm::NearestTriangleCandidates::SquaredDistance(*surface.GetMesh(), q, tOctree);
                    EXPECT_EQ(fSquared, fExpected) << q.X() << " " << q.Y() << " " << q.Z();
                    EXPECT_EQ(xgm::NearestTriangleCandidates::SquaredDistance(*surface.GetMesh(), q, tID), fSquared);
                    for (xgm::NearestTriangleCandidates* pOther : {&fromWhole, &fromPart}) {
                        double fOther = -1.0;
                        unsigned tOther = 0;
                        ASSERT_TRUE(pOther->FindNearest(q, fOther, tOther));
                        EXPECT_EQ(fOther, fSquared);
                        EXPECT_EQ(tOther, tID);
                    }
                }
                if (nPass == 0) {
                    // Every point of the box was proven from the candidates.
                    EXPECT_EQ(candidates.GetFallbackCount(), nFallbacksBefore);
                }
            }
        }
        EXPECT_GT(candidates.GetFallbackCount(), 0u);
    }
}

// The candidates' distance is the geometry tools' point-triangle distance to
// the last bit (the octree measures with that one), on every kind of
// triangle a download brings: ordinary, long and thin, collinear, with two
// or three equal corners; for points in the plane, at the corners, beyond
// each edge and far away.
TEST(MeshRasterizerTest, CandidateDistanceIsTheOctreesExactDistanceBitForBit)
{
    xgm::VFTriangleMesh mesh;
    std::vector<V3f> vCorners;
    uint32_t nState = 12345u;
    const auto Next = [&nState]() {
        nState = nState * 1664525u + 1013904223u;
        return static_cast<float>(nState >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    const auto Add = [&](const V3f& a, const V3f& b, const V3f& c) {
        const unsigned n = mesh.AppendVertex(a);
        mesh.AppendVertex(b);
        mesh.AppendVertex(c);
        mesh.AppendTriangle(n, n + 1, n + 2);
        vCorners.insert(vCorners.end(), {a, b, c});
    };
    for (int n = 0; n < 200; ++n) {
        const V3f a(Next(), Next(), Next()), b(Next(), Next(), Next()), c(Next(), Next(), Next());
        Add(a, b, c);
        Add(a, b, a + (b - a) * 0.5f + V3f(1e-5f, 0.0f, 0.0f) * Next());
        Add(a, b, a + (b - a) * 0.25f);
        Add(a, a, b);
        Add(a, a, a);
        Add(a * 100.0f + V3f(120, 80, 40), b * 100.0f + V3f(120, 80, 40), c * 0.01f + V3f(120, 80, 40));
    }
    size_t nCompared = 0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        const V3f* v = &vCorners[3 * tID];
        const V3f vCentre = (v[0] + v[1] + v[2]) / 3.0f;
        std::vector<V3f> vPoints = {v[0], v[1], v[2], vCentre, (v[0] + v[1]) * 0.5f, vCentre * 3.0f - v[0] * 2.0f,
                                    vCentre + V3f(1e4f, -2e4f, 3e4f)};
        for (int n = 0; n < 24; ++n) {
            const float f = n < 12 ? 0.01f : 3.0f;
            vPoints.push_back(vCentre + (v[1] - v[0]) * (f * Next()) + (v[2] - v[0]) * (f * Next()) +
                              V3f(Next(), Next(), Next()) * (n % 3 == 0 ? 0.0f : f));
        }
        for (const V3f& p : vPoints) {
            Wm4::Vector3d vD[3];
            mesh.GetTriVertices(tID, vD);
            Wm4::DistVector3Triangle3d query(Wm4::Vector3d(p.X(), p.Y(), p.Z()), Wm4::Triangle3d(vD));
            const double fExpected = query.GetSquared();
            const double fSquared = xgm::NearestTriangleCandidates::SquaredDistance(mesh, p, tID);
            ASSERT_EQ(std::memcmp(&fExpected, &fSquared, sizeof(double)), 0)
                << "triangle " << tID << " point " << p.X() << " " << p.Y() << " " << p.Z() << ": " << fSquared
                << " against " << fExpected;
            ++nCompared;
        }
    }
    EXPECT_GT(nCompared, 30000u);
}

// The parallel band computes each cell once: the calling-thread band, one
// worker and four workers give the same grid, bit for bit.
TEST(MeshRasterizerTest, BandDoesNotDependOnTheWorkers)
{
    BandSetup reference;
    MakeSphereBand(reference, 24, 3);
    MeshRasterizer(reference.pSurface.get()).RasterizeVolume_RayCast(reference.grid, reference.params);

    xgm::TrivialParallelJobManager trivial;
    samplingtest::ThreadedJobManager threaded(4);
    // The parallel fill of the triangle-box way likewise.
    Grid boxesReference;
    SizeGrid(boxesReference, reference.pSurface->GetMesh()->GetBounds(), 24, 3);
    MeshRasterizer(reference.pSurface.get()).RasterizeVolume_TriangleBoxes(boxesReference, reference.params, &trivial);

    xgm::IParallelJobManager* managers[] = {&trivial, &threaded};
    for (xgm::IParallelJobManager* pManager : managers) {
        BandSetup setup;
        MakeSphereBand(setup, 24, 3);
        MeshRasterizer rasterizer(setup.pSurface.get());
        rasterizer.RasterizeVolume_RayCast(setup.grid, setup.params, pManager);
        EXPECT_TRUE(setup.grid.GetValues() == reference.grid.GetValues());
        Grid boxes;
        SizeGrid(boxes, setup.pSurface->GetMesh()->GetBounds(), 24, 3);
        rasterizer.RasterizeVolume_TriangleBoxes(boxes, setup.params, pManager);
        EXPECT_TRUE(boxes.GetValues() == boxesReference.GetValues());
    }
}

// The band's job blocks cover every shared-out cell once, none holds more
// than the block size, and a share that is most of the band (a wall thicker
// than the model: the first voxel's box is the whole grid) spreads over any
// split of the blocks into contiguous worker ranges, as the tools' job
// manager makes them, instead of landing on one worker.
TEST(MeshRasterizerTest, BandBlocksSpreadLargeSharesOverContiguousWorkerRanges)
{
    constexpr size_t B = MeshRasterizer::BandBlockCells;
    struct Case
    {
        const char* pName;
        std::vector<size_t> vShares;  // cells per voxel
    };
    std::vector<size_t> vWide(2000, 0);
    vWide[0] = 300 * B + 17;
    vWide[1] = 40;
    std::vector<size_t> vTwoWide(600, 3);
    vTwoWide[5] = 50 * B;
    vTwoWide[400] = 70 * B + 1;
    const Case cases[] = {
        {"narrow band: every share its own block", {5, 0, 12, 3, B, 1}},
        {"one share just over a block", {B + 1, 2, 2}},
        {"wall thicker than the model", vWide},
        {"two wide shares among small ones", vTwoWide},
        {"only wide shares", {3 * B, 5 * B + 2}},
        {"no voxel", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<size_t> vStarts{0};
        for (size_t n : c.vShares) {
            vStarts.push_back(vStarts.back() + n);
        }
        const size_t nCells = vStarts.back();
        std::vector<MeshRasterizer::BandBlock> vBlocks;
        MeshRasterizer::SplitBandBlocks(vStarts, vBlocks);

        size_t nExpected = 0;
        for (size_t n : c.vShares) {
            nExpected += n <= B ? 1 : (n + B - 1) / B;
        }
        EXPECT_EQ(vBlocks.size(), nExpected);
        std::vector<int> vCovered(nCells, 0);
        size_t nLastShare = 0;
        for (const auto& block : vBlocks) {
            ASSERT_LE(block.first, block.second);
            ASSERT_LE(block.second, nCells);
            EXPECT_LE(block.second - block.first, B);
            for (size_t n = block.first; n < block.second; ++n) {
                ++vCovered[n];
            }
            if (block.second == block.first) {
                continue;
            }
            // Within one voxel's share; the small shares whole and in their
            // order (neighbouring voxels share gathered tiles).
            const size_t v = static_cast<size_t>(std::upper_bound(vStarts.begin(), vStarts.end(), block.first) -
                                                 vStarts.begin()) - 1;
            EXPECT_LE(block.second, vStarts[v + 1]);
            if (c.vShares[v] <= B) {
                EXPECT_EQ(block.first, vStarts[v]);
                EXPECT_EQ(block.second, vStarts[v + 1]);
                EXPECT_LE(nLastShare, block.first);
                nLastShare = block.first;
            }
        }
        EXPECT_TRUE(std::all_of(vCovered.begin(), vCovered.end(), [](int n) { return n == 1; }));
        // Contiguous ranges of n / W + 1 blocks, as the job manager hands
        // them to W workers: none gets much more than its part of the cells.
        for (size_t nWorkers : {2u, 3u, 7u, 14u}) {
            if (vBlocks.size() < nWorkers || nCells < 40 * nWorkers * B) {
                continue;
            }
            const size_t nPer = vBlocks.size() / nWorkers + 1;
            for (size_t w = 0; w < nWorkers; ++w) {
                size_t nRange = 0;
                for (size_t b = w * nPer; b < std::min((w + 1) * nPer, vBlocks.size()); ++b) {
                    nRange += vBlocks[b].second - vBlocks[b].first;
                }
                EXPECT_LE(nRange, 2 * nCells / nWorkers) << nWorkers << " workers, range " << w;
            }
        }
    }
}

// The band grid's way (fill spans, tiles) gives every cell the value the
// dense way gives it, to the bit: a coarse 12-triangle box, two overlapping
// shells on four workers, an open sphere with the many-ray inside test, the
// fill alone, a box that reaches beyond the grid, and fill values of one sign
// (no surface voxels then).
TEST(MeshRasterizerTest, BandGridHoldsWhatTheDenseRasterizationGives)
{
    struct Case
    {
        const char* pName;
        std::function<void(xgm::VFTriangleMesh&)> fBuild;
        unsigned nResolution;
        int nBorder;
        bool bBand;
        int nBandWidth;
        bool bMultiRay;
        int nWorkers;  // 0: none, 1: the trivial manager, more: threads
        float fInside, fOutside;
    };
    const auto box = [](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(-1.0f, -0.4f, -0.3f), V3f(1.3f, 0.5f, 0.2f)); };
    const auto shells = [](xgm::VFTriangleMesh& m) {
        AppendBox(m, V3f(-0.6f, -0.45f, -0.3f), V3f(0.6f, 0.45f, 0.3f));
        AppendSphere(m, V3f(0.5f, 0.1f, 0.2f), 0.4f, 12, 16);
    };
    const auto openSphere = [](xgm::VFTriangleMesh& m) {
        AppendSphere(m, V3f(0.0f, 0.0f, 0.0f), 1.0f, 12, 16);
        for (unsigned tID = 0; tID < m.GetMaxTriangleID(); ++tID) {
            V3f v[3];
            if (m.IsTriangle(tID) && (m.GetTriVertices(tID, v), v[0].Z() + v[1].Z() + v[2].Z() > 2.5f)) {
                m.RemoveTriangle(tID);
            }
        }
    };
    const Case cases[] = {
        {"coarse box", box, 20, 3, true, 2, false, 0, -1.0f, 1.0f},
        {"two shells, four workers", shells, 28, 3, true, 3, false, 4, -1.0f, 1.0f},
        {"open sphere, many rays", openSphere, 18, 3, true, 2, true, 1, -1.0f, 1.0f},
        {"fill only", shells, 24, 3, false, 2, false, 0, -1.0f, 1.0f},
        {"box on the grid's sides", box, 16, 0, true, 2, false, 1, -1.0f, 1.0f},
        {"fill values of one sign", box, 16, 3, true, 2, false, 0, 1.0f, 0.0f},
        {"band wider than the grid, four workers", shells, 16, 3, true, 40, false, 4, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pSurface = MakeSurface(c.fBuild);
        Grid dense;
        SizeGrid(dense, pSurface->GetMesh()->GetBounds(), c.nResolution, c.nBorder);
        MeshRasterizer::VolumeParams params;
        params.m_bComputeBand = c.bBand;
        params.m_nBandWidth = c.nBandWidth;
        params.m_bMultiRayInsideTest = c.bMultiRay;
        params.m_fInsideValue = c.fInside;
        params.m_fOutsideValue = c.fOutside;
        xgm::TrivialParallelJobManager trivial;
        samplingtest::ThreadedJobManager threaded(static_cast<unsigned>(std::max(c.nWorkers, 1)));
        xgm::IParallelJobManager* pManager = nullptr;
        if (c.nWorkers == 1) {
            pManager = &trivial;
        } else if (c.nWorkers > 1) {
            pManager = &threaded;
        }
        MeshRasterizer(pSurface.get()).RasterizeVolume_RayCast(dense, params, pManager);

        Grid geometry;
        geometry.InitializeGeometry(dense.GetOrigin(), dense.GetCellSize(), dense.GetCountX(), dense.GetCountY(),
                                    dense.GetCountZ());
        xgm::SparseBandGrid band;
        MeshRasterizer(pSurface.get()).RasterizeBand_RayCast(geometry, band, params, pManager);
        EXPECT_TRUE(geometry.GetValues().empty());
        ASSERT_EQ(band.GetGeometry().GetCountX(), dense.GetCountX());
        size_t nDistances = 0;
        for (int k = 0; k < static_cast<int>(dense.GetCountZ()); ++k) {
            for (int j = 0; j < static_cast<int>(dense.GetCountY()); ++j) {
                for (int i = 0; i < static_cast<int>(dense.GetCountX()); ++i) {
                    const float a = *dense.GetValuePtr(i, j, k), b = band.GetValue(i, j, k);
                    ASSERT_EQ(a, b) << i << " " << j << " " << k;
                    ASSERT_EQ(std::signbit(a), std::signbit(b)) << i << " " << j << " " << k;
                    nDistances += a != c.fInside && a != c.fOutside ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(nDistances > 0, c.bBand && c.fInside * c.fOutside < 0.0f);
    }
}

// A cancel stops the rasterization on the calling thread as it stops the
// band's job: cancelled by the fill's first report, neither fills a row nor
// computes a band cell; cancelled by the band's first report, the calling
// thread stops after its first block (the 3 x 3 x 3 box of the first surface
// voxel) and the job at its next report, both short of the whole band.
TEST(MeshRasterizerTest, CancelStopsTheRasterizationOnTheCallingThreadAsInAJob)
{
    const auto fCount = [](const Grid& grid, int& nInside, int& nComputed) {
        nInside = nComputed = 0;
        for (float v : grid.GetValues()) {
            nInside += v < 0.0f ? 1 : 0;
            nComputed += IsFill(v) ? 0 : 1;
        }
    };
    int nFullInside = 0, nFullBand = 0;
    {
        BandSetup setup;
        MakeSphereBand(setup, 16, 1);
        MeshRasterizer rasterizer(setup.pSurface.get());
        rasterizer.RasterizeVolume_RayCast(setup.grid, setup.params, nullptr);
        fCount(setup.grid, nFullInside, nFullBand);
        ASSERT_GT(nFullBand, 27 * 10);
    }
    for (int nCancelAt : {1, 2}) {
        for (bool bJob : {false, true}) {
            SCOPED_TRACE(std::string(nCancelAt == 1 ? "in the fill, " : "in the band, ") +
                         (bJob ? "job" : "calling thread"));
            BandSetup setup;
            MakeSphereBand(setup, 16, 1);
            CancellingMonitor monitor(nCancelAt);
            xgm::TrivialParallelJobManager manager;
            MeshRasterizer rasterizer(setup.pSurface.get());
            rasterizer.SetProgressMonitor(&monitor);
            rasterizer.RasterizeVolume_RayCast(setup.grid, setup.params, bJob ? &manager : nullptr);
            EXPECT_TRUE(monitor.IsCancelled());
            int nInside = 0, nComputed = 0;
            fCount(setup.grid, nInside, nComputed);
            if (nCancelAt == 1) {
                EXPECT_EQ(nInside, 0);
                EXPECT_EQ(nComputed, 0);
            } else if (!bJob) {
                EXPECT_EQ(nComputed, 27);
            } else {
                EXPECT_GT(nComputed, 0);
                EXPECT_LT(nComputed, nFullBand);
            }
        }
    }
}

// ---- Triangle boxes ---------------------------------------------------------------------------

TEST(MeshRasterizerTest, TriangleBoxesGiveSignedDistancesNearTheFaces)
{
    const auto fBuild = [](xgm::VFTriangleMesh& m) { AppendBox(m, V3f(-1.05f, -1.1f, -0.95f), V3f(1.05f, 0.9f, 1.15f)); };
    auto pSurface = MakeSurface(fBuild);
    // The same box with a degenerate sliver that must write nothing.
    auto pSliver = MakeSurface([&](xgm::VFTriangleMesh& m) {
        fBuild(m);
        const unsigned a = m.AppendVertex(V3f(0, 0, 0)), b = m.AppendVertex(V3f(0.5f, 0, 0)),
                       c = m.AppendVertex(V3f(1.0f, 0, 0));
        m.AppendTriangle(a, b, c);
    });
    Grid grid, sliverGrid;
    SizeGrid(grid, pSurface->GetMesh()->GetBounds(), 16, 3);
    SizeGrid(sliverGrid, pSurface->GetMesh()->GetBounds(), 16, 3);
    MeshRasterizer::VolumeParams params;
    params.m_fInsideValue = -1.0f;
    params.m_fOutsideValue = 1.0f;
    params.m_nBandWidth = 1;
    MeshRasterizer(pSurface.get()).RasterizeVolume_TriangleBoxes(grid, params);
    MeshRasterizer(pSliver.get()).RasterizeVolume_TriangleBoxes(sliverGrid, params);
    EXPECT_TRUE(grid.GetValues() == sliverGrid.GetValues());

    const ExactDistanceReference reference(*pSurface->GetMesh());
    const float h = grid.GetCellSize();
    int nNear = 0;
    for (int k = 0; k < static_cast<int>(grid.GetCountZ()); ++k) {
        for (int j = 0; j < static_cast<int>(grid.GetCountY()); ++j) {
            for (int i = 0; i < static_cast<int>(grid.GetCountX()); ++i) {
                const V3f p = grid.GetCellCenter(i, j, k);
                const double fExact = (reference.IsInside(p) ? -1.0 : 1.0) * reference.Distance(p);
                const float v = *grid.GetValuePtr(i, j, k);
                if (std::fabs(fExact) < h) {
                    ++nNear;
                    // Single-precision point-triangle distances.
                    EXPECT_NEAR(v, fExact, 1e-4) << i << " " << j << " " << k;
                } else {
                    EXPECT_EQ(v < 0.0f, fExact < 0.0) << i << " " << j << " " << k;
                }
            }
        }
    }
    EXPECT_GT(nNear, 500);
}

}  // namespace
