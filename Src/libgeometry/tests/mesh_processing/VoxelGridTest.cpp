// The dense voxel grid: cell indexing and clamping, trilinear sampling with
// its gradient and extrapolation, sphere splatting, and Laplacian smoothing;
// and the tiled band grid that takes over its values.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh_processing/SparseBandGrid.h"
#include "mesh_processing/VoxelGrid.h"
#include "mesh_processing/VoxelGridSmoothing.h"

namespace {

using Grid = xgm::VoxelGrid<float, float>;
using Wm4::Vector3f;

// Cell values with no linear structure, so that picking the wrong neighbour
// or weight shows.
float Scrambled(int i, int j, int k)
{
    return static_cast<float>((i * 7 + j * 13 + k * 29) % 11) + 0.25f * i;
}

void Fill(Grid& grid, float (*pValue)(int, int, int))
{
    for (int k = 0; k < static_cast<int>(grid.GetCountZ()); ++k) {
        for (int j = 0; j < static_cast<int>(grid.GetCountY()); ++j) {
            for (int i = 0; i < static_cast<int>(grid.GetCountX()); ++i) {
                *grid.GetValuePtr(i, j, k) = pValue(i, j, k);
            }
        }
    }
}

TEST(VoxelGridTest, InitializeAllocatesZeroedCellsInXFastestOrder)
{
    Grid grid;
    EXPECT_EQ(0u, grid.GetCountX());
    EXPECT_EQ(1.0f, grid.GetCellSize());
    EXPECT_TRUE(grid.GetValues().empty());

    grid.Initialize(Vector3f(1, 2, 3), 0.5f, 2, 3, 4);
    ASSERT_EQ(24u, grid.GetValues().size());
    *grid.GetValuePtr(1, 2, 3) = 5.0f;
    EXPECT_EQ(5.0f, grid.GetValues()[1 + 2 * (2 + 3 * 3)]);

    // A second Initialize discards the old values.
    grid.Initialize(Vector3f(0, 0, 0), 1.0f, 2, 3, 4);
    for (float f : grid.GetValues()) {
        EXPECT_EQ(0.0f, f);
    }
}

TEST(VoxelGridTest, CellIndicesCentresAndBounds)
{
    Grid grid;
    grid.Initialize(Vector3f(-1, 0, 2), 0.5f, 4, 5, 6);
    EXPECT_EQ(Vector3f(-0.75f, 1.25f, 2.25f), grid.GetCellCenter(0, 2, 0));

    struct Case
    {
        Vector3f vPoint;
        int nBorder;
        int i, j, k;     // GetCellIndex
        int ci, cj, ck;  // GetClampedCellIndex
    };
    const Case kCases[] = {
        // Inside, and exactly on a cell boundary (belongs to the cell above).
        {Vector3f(-0.9f, 0.5f, 2.25f), 0, 0, 1, 0, 0, 1, 0},
        {Vector3f(-0.5f, 1.0f, 3.0f), 1, 1, 2, 2, 1, 2, 2},
        // Below the origin: floor gives negative indices; the clamp lifts them to the border.
        {Vector3f(-1.1f, -0.2f, 1.0f), 1, -1, -1, -2, 1, 1, 1},
        // Far outside: the clamp stops at n - border - 1.
        {Vector3f(100, 100, 100), 1, 202, 200, 196, 2, 3, 4},
        {Vector3f(100, -100, 100), 2, 202, -200, 196, 1, 2, 3},
    };
    for (const Case& c : kCases) {
        int i, j, k;
        grid.GetCellIndex(c.vPoint, i, j, k);
        EXPECT_EQ(c.i, i);
        EXPECT_EQ(c.j, j);
        EXPECT_EQ(c.k, k);
        grid.GetClampedCellIndex(c.vPoint, c.nBorder, i, j, k);
        EXPECT_EQ(c.ci, i);
        EXPECT_EQ(c.cj, j);
        EXPECT_EQ(c.ck, k);
    }

    Wm4::AxisAlignedBox3f box = grid.GetBounds(2);
    EXPECT_FLOAT_EQ(-2.0f, box.Min[0]);
    EXPECT_FLOAT_EQ(-1.0f, box.Min[1]);
    EXPECT_FLOAT_EQ(1.0f, box.Min[2]);
    EXPECT_FLOAT_EQ(2.0f, box.Max[0]);
    EXPECT_FLOAT_EQ(3.5f, box.Max[1]);
    EXPECT_FLOAT_EQ(6.0f, box.Max[2]);
}

TEST(VoxelGridTest, TrilinearValueIsExactAtCentresAndMidpointsAndExtrapolates)
{
    Grid grid;
    grid.Initialize(Vector3f(0, 0, 0), 1.0f, 4, 4, 4);
    Fill(grid, Scrambled);
    auto v = [](int i, int j, int k) { return Scrambled(i, j, k); };

    struct Case
    {
        const char* szName;
        Vector3f vPoint;
        float fExpected;
    };
    const Case kCases[] = {
        {"centre of an interior cell", Vector3f(1.5f, 2.5f, 1.5f), v(1, 2, 1)},
        {"centre of a corner cell", Vector3f(0.5f, 0.5f, 0.5f), v(0, 0, 0)},
        {"centre of the last cell", Vector3f(3.5f, 3.5f, 3.5f), v(3, 3, 3)},
        {"midpoint along x", Vector3f(2.0f, 1.5f, 2.5f), 0.5f * (v(1, 1, 2) + v(2, 1, 2))},
        {"midpoint along y", Vector3f(0.5f, 3.0f, 2.5f), 0.5f * (v(0, 2, 2) + v(0, 3, 2))},
        {"midpoint along z", Vector3f(3.5f, 0.5f, 1.0f), 0.5f * (v(3, 0, 0) + v(3, 0, 1))},
        {"centre of eight cells", Vector3f(2, 2, 2),
         0.125f * (v(1, 1, 1) + v(2, 1, 1) + v(1, 2, 1) + v(2, 2, 1) + v(1, 1, 2) + v(2, 1, 2) + v(1, 2, 2) +
                   v(2, 2, 2))},
        {"beyond the last centre", Vector3f(4.0f, 1.5f, 1.5f), v(3, 1, 1) + 0.5f * (v(3, 1, 1) - v(2, 1, 1))},
        {"far beyond the last centre", Vector3f(6.5f, 1.5f, 1.5f), v(3, 1, 1) + 3.0f * (v(3, 1, 1) - v(2, 1, 1))},
        {"before the first centre", Vector3f(0.0f, 1.5f, 1.5f), v(0, 1, 1) - 0.5f * (v(1, 1, 1) - v(0, 1, 1))},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        EXPECT_FLOAT_EQ(c.fExpected, grid.TrilinearValue(c.vPoint));
    }
}

TEST(VoxelGridTest, TrilinearGradientIsPerCellNotPerUnitLength)
{
    // A linear field is reproduced exactly everywhere, extrapolation included,
    // and its gradient is the change per cell whatever the cell size.
    Grid grid;
    grid.Initialize(Vector3f(-3, 1, 0.5f), 0.5f, 5, 4, 6);
    Fill(grid, [](int i, int j, int k) { return 2.0f * i - 3.0f * j + 5.0f * k + 1.0f; });
    const Vector3f kPoints[] = {Vector3f(-2.1f, 1.3f, 1.9f), Vector3f(-0.7f, 2.6f, 3.4f), Vector3f(-4, 0, 0),
                                Vector3f(0, 4, 5)};
    for (const Vector3f& p : kPoints) {
        // Fractional cell coordinates of p, measured from centre (0, 0, 0).
        const float fi = (p[0] + 3.0f) / 0.5f - 0.5f;
        const float fj = (p[1] - 1.0f) / 0.5f - 0.5f;
        const float fk = (p[2] - 0.5f) / 0.5f - 0.5f;
        Vector3f vGradient;
        EXPECT_NEAR(2.0f * fi - 3.0f * fj + 5.0f * fk + 1.0f, grid.TrilinearValue(p, &vGradient), 1e-4f);
        EXPECT_NEAR(2.0f, vGradient[0], 1e-5f);
        EXPECT_NEAR(-3.0f, vGradient[1], 1e-5f);
        EXPECT_NEAR(5.0f, vGradient[2], 1e-5f);
    }
}

TEST(VoxelGridTest, TrilinearValueStaysInsideTinyGrids)
{
    // Grids too small for the border clamp still sample only their own cells.
    Grid grid;
    Vector3f vGradient(9, 9, 9);
    EXPECT_EQ(0.0f, grid.TrilinearValue(Vector3f(1, 2, 3), &vGradient));
    EXPECT_EQ(Vector3f(0, 0, 0), vGradient);

    grid.Initialize(Vector3f(0, 0, 0), 1.0f, 1, 1, 1);
    *grid.GetValuePtr(0, 0, 0) = 7.0f;
    EXPECT_FLOAT_EQ(7.0f, grid.TrilinearValue(Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_NEAR(7.0f, grid.TrilinearValue(Vector3f(-4, 12, 3)), 1e-3f);

    grid.Initialize(Vector3f(0, 0, 0), 1.0f, 2, 1, 1);
    *grid.GetValuePtr(0, 0, 0) = 1.0f;
    *grid.GetValuePtr(1, 0, 0) = 3.0f;
    EXPECT_TRUE(std::isfinite(grid.TrilinearValue(Vector3f(0.7f, 0.5f, 0.5f))));
}

TEST(VoxelGridTest, SplatSphereKeepsTheSmallerDistanceWithinItsClampedBox)
{
    struct Case
    {
        const char* szName;
        Vector3f vCenter;
        float fRadius;
        int nMargin;
        int nLo[3];  // expected range of touched cells
        int nHi[3];
    };
    const Case kCases[] = {
        {"inside, no margin", Vector3f(2.5f, 2.5f, 2.5f), 1.0f, 0, {1, 1, 1}, {3, 3, 3}},
        {"inside, margin 1", Vector3f(2.5f, 2.5f, 2.5f), 0.4f, 1, {1, 1, 1}, {3, 3, 3}},
        {"clamped at the low corner", Vector3f(0.2f, 0.7f, 5.0f), 0.6f, 0, {0, 0, 4}, {0, 1, 5}},
        {"wholly outside, margin reaches in", Vector3f(-3.0f, 2.5f, 2.5f), 0.5f, 1, {0, 1, 1}, {0, 4, 4}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        Grid grid;
        grid.Initialize(Vector3f(0, 0, 0), 1.0f, 6, 6, 6);
        for (float& f : grid.GetValues()) {
            f = 100.0f;
        }
        // A cell already closer than the sphere keeps its value.
        const float fTiny = -50.0f;
        *grid.GetValuePtr(c.nLo[0], c.nLo[1], c.nLo[2]) = fTiny;

        grid.SplatSphere(c.vCenter, c.fRadius, c.nMargin);
        for (int k = 0; k < 6; ++k) {
            for (int j = 0; j < 6; ++j) {
                for (int i = 0; i < 6; ++i) {
                    const bool bInBox = i >= c.nLo[0] && i <= c.nHi[0] && j >= c.nLo[1] && j <= c.nHi[1] &&
                                        k >= c.nLo[2] && k <= c.nHi[2];
                    float fExpected = 100.0f;
                    if (i == c.nLo[0] && j == c.nLo[1] && k == c.nLo[2]) {
                        fExpected = fTiny;
                    } else if (bInBox) {
                        fExpected = (grid.GetCellCenter(i, j, k) - c.vCenter).Length() - c.fRadius;
                    }
                    EXPECT_NEAR(fExpected, *grid.GetValuePtr(i, j, k), 1e-5f) << i << " " << j << " " << k;
                }
            }
        }
    }
}

TEST(VoxelGridTest, SmoothingIsOneJacobiStepOverInteriorCells)
{
    // Two interior cells side by side: the second must see the first's value
    // from before the step.
    Grid grid;
    grid.Initialize(Vector3f(0, 0, 0), 1.0f, 4, 3, 3);
    *grid.GetValuePtr(1, 1, 1) = 26.0f;
    *grid.GetValuePtr(0, 0, 0) = 52.0f;  // border: read by (1, 1, 1), never written
    xgm::VoxelGridSmoothing<float, float> smoothing(&grid);
    smoothing.Step(1.0f);
    EXPECT_FLOAT_EQ(2.0f, *grid.GetValuePtr(1, 1, 1));
    EXPECT_FLOAT_EQ(1.0f, *grid.GetValuePtr(2, 1, 1));
    EXPECT_FLOAT_EQ(52.0f, *grid.GetValuePtr(0, 0, 0));

    // Blend weight: alpha * mean + (1 - alpha) * centre.
    Grid cube;
    cube.Initialize(Vector3f(0, 0, 0), 1.0f, 3, 3, 3);
    for (float& f : cube.GetValues()) {
        f = 1.0f;
    }
    *cube.GetValuePtr(1, 1, 1) = 27.0f;
    xgm::VoxelGridSmoothing<float, float> half(&cube);
    half.Step(0.5f);
    EXPECT_FLOAT_EQ(14.0f, *cube.GetValuePtr(1, 1, 1));
    EXPECT_FLOAT_EQ(1.0f, *cube.GetValuePtr(2, 1, 1));

    // The scratch follows a target that changes shape between steps.
    cube.Initialize(Vector3f(0, 0, 0), 1.0f, 3, 5, 5);
    *cube.GetValuePtr(1, 2, 2) = 26.0f;
    half.Step(1.0f);
    EXPECT_FLOAT_EQ(0.0f, *cube.GetValuePtr(1, 2, 2));
    EXPECT_FLOAT_EQ(1.0f, *cube.GetValuePtr(1, 1, 1));
    EXPECT_FLOAT_EQ(1.0f, *cube.GetValuePtr(1, 3, 3));
}

TEST(VoxelGridTest, SmoothingChangesNothingWithoutInteriorCells)
{
    const unsigned kShapes[][3] = {{2, 5, 5}, {5, 1, 5}, {5, 5, 2}, {0, 0, 0}};
    for (const auto& shape : kShapes) {
        Grid grid;
        grid.Initialize(Vector3f(0, 0, 0), 1.0f, shape[0], shape[1], shape[2]);
        for (size_t n = 0; n < grid.GetValues().size(); ++n) {
            grid.GetValues()[n] = static_cast<float>(n * n % 7);
        }
        const std::vector<float> vBefore = grid.GetValues();
        xgm::VoxelGridSmoothing<float, float> smoothing(&grid);
        smoothing.Step(1.0f);
        EXPECT_EQ(vBefore, grid.GetValues());
    }
}

}  // namespace

namespace {

// A rasterized solid: -1 inside a ball, +1 outside, distances in a band of
// two cells round its sphere (and a -0 in one cell, which must stay -0).
float BallSolid(int i, int j, int k)
{
    const float d = std::sqrt(float((i - 9) * (i - 9) + (j - 7) * (j - 7) + (k - 8) * (k - 8))) - 5.0f;
    if (i == 9 && j == 7 && k == 8) {
        return -0.0f;
    }
    return d < -2.0f ? -1.0f : (d > 2.0f ? 1.0f : d);
}

}  // namespace

// Counts that are and are not multiples of the tile side (partial tiles at
// the far sides), a single cell and a flat grid: every value, and the blend
// and gradient anywhere (outside the grid too), are the dense grid's to the
// bit; the dense grid keeps its geometry and gives up its values.
TEST(SparseBandGridTest, ReadsAndBlendsExactlyAsTheDenseGridItTookOver)
{
    struct Case
    {
        unsigned nx, ny, nz;
        float (*pValue)(int, int, int);
    };
    const Case cases[] = {
        {1, 1, 1, Scrambled}, {3, 20, 9, Scrambled}, {16, 8, 24, Scrambled}, {19, 15, 17, BallSolid},
        {40, 33, 2, BallSolid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nx << " x " << c.ny << " x " << c.nz);
        Grid dense;
        dense.Initialize(Vector3f(-1.0f, 2.0f, 0.5f), 0.25f, c.nx, c.ny, c.nz);
        Fill(dense, c.pValue);
        Grid taken = dense;
        xgm::SparseBandGrid band;
        band.TakeValues(taken);
        EXPECT_TRUE(taken.GetValues().empty());
        EXPECT_EQ(c.nx, band.GetGeometry().GetCountX());
        EXPECT_EQ(c.nz, band.GetGeometry().GetCountZ());
        EXPECT_EQ(dense.GetCellSize(), band.GetGeometry().GetCellSize());
        for (int k = 0; k < int(c.nz); ++k) {
            for (int j = 0; j < int(c.ny); ++j) {
                for (int i = 0; i < int(c.nx); ++i) {
                    const float a = *dense.GetValuePtr(i, j, k), b = band.GetValue(i, j, k);
                    ASSERT_EQ(a, b) << i << " " << j << " " << k;
                    ASSERT_EQ(std::signbit(a), std::signbit(b)) << i << " " << j << " " << k;
                }
            }
        }
        const Wm4::AxisAlignedBox3f box = dense.GetBounds(2);
        for (int n = 0; n < 500; ++n) {
            const Vector3f p(box.Min[0] + (box.Max[0] - box.Min[0]) * float((n * 37) % 101) / 100.0f,
                             box.Min[1] + (box.Max[1] - box.Min[1]) * float((n * 53) % 103) / 102.0f,
                             box.Min[2] + (box.Max[2] - box.Min[2]) * float((n * 71) % 107) / 106.0f);
            Vector3f gDense, gBand;
            ASSERT_EQ(dense.TrilinearValue(p, &gDense), band.TrilinearValue(p, &gBand)) << n;
            ASSERT_EQ(gDense, gBand) << n;
        }
    }
}

// The ball's inside and outside tiles keep one value each; only tiles that
// its band crosses keep their cells. Empty after Clear, as before any values.
TEST(SparseBandGridTest, KeepsTheCellsOfTheBandTilesOnly)
{
    Grid dense;
    dense.Initialize(Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 64, 64, 64);
    Fill(dense, [](int i, int j, int k) { return BallSolid(i - 20, j - 20, k - 20); });
    const size_t nDenseBytes = dense.GetValues().size() * sizeof(float);
    xgm::SparseBandGrid band;
    band.TakeValues(dense);
    const size_t nSide = 64 / xgm::SparseBandGrid::TileSide;
    EXPECT_EQ(nSide * nSide * nSide, band.GetTileCount());
    EXPECT_GT(band.GetStoredTileCount(), 0u);
    EXPECT_LT(band.GetStoredTileCount(), band.GetTileCount() / 8);
    EXPECT_LT(band.GetValueBytes(), nDenseBytes / 4);
    EXPECT_EQ(1.0f, band.GetValue(0, 0, 0));
    EXPECT_EQ(-1.0f, band.GetValue(30, 27, 28));
    band.Clear();
    EXPECT_TRUE(band.IsEmpty());
    Vector3f g(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, band.TrilinearValue(Vector3f(3.0f, 3.0f, 3.0f), &g));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), g);
}
