// The sparse particle grid: cell keys, insertion and occupancy, the box walk
// order, clearing and reuse, and point sets without extent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "mesh_processing/ParticleGrid.h"

namespace {

template <class Coord>
class ParticleGridTest : public ::testing::Test
{
};
using CoordTypes = ::testing::Types<float, double>;
// Both suites of types run every test below, so the coordinates are built through TypeParam and
// literals are chosen to give the same cell in float and in double.
TYPED_TEST_SUITE(ParticleGridTest, CoordTypes);

// Collects the ids in the order the iterator yields them, without sorting. Comparing the result
// with a vector therefore checks the order of the walk as well as its contents.
template <class Coord>
std::vector<unsigned> Walk(const xgm::ParticleGrid<unsigned, Coord>& grid, const Wm4::Vector3<Coord>& vCenter,
                           Coord fRadius)
{
    std::vector<unsigned> vIDs;
    for (typename xgm::ParticleGrid<unsigned, Coord>::BoxIterator it(grid, vCenter, fRadius); !it.Done(); it.Next()) {
        vIDs.push_back(it.Current());
    }
    return vIDs;
}

// A key is floor((point - origin) / cell size) on each axis. With origin (1, -2, 0.5) and size
// 0.5, x = 0.99 gives -0.02 and so cell -1, and z = -0.5 gives exactly -2. Truncating towards zero
// would put x = 0.99 into cell 0 and merge it with its neighbour.
TYPED_TEST(ParticleGridTest, CellKeysFloorTheCellCoordinates)
{
    using Point = Wm4::Vector3<TypeParam>;
    xgm::ParticleGrid<unsigned, TypeParam> grid;
    grid.Reset(Point(1, -2, 0.5), TypeParam(0.5));
    struct Case
    {
        Point vPoint;
        int i, j, k;
    };
    const Case kCases[] = {
        {Point(1, -2, 0.5), 0, 0, 0},
        {Point(1.49, -1.51, 0.99), 0, 0, 0},
        // On a cell boundary: the cell above.
        {Point(1.5, -1.5, 1.0), 1, 1, 1},
        // Below the origin: negative keys.
        {Point(0.99, -2.01, -0.5), -1, -1, -2},
    };
    for (const Case& c : kCases) {
        const auto key = grid.GetCellIndex(c.vPoint);
        EXPECT_EQ(c.i, key.i);
        EXPECT_EQ(c.j, key.j);
        EXPECT_EQ(c.k, key.k);
    }
}

TYPED_TEST(ParticleGridTest, InsertFillsCellsAndTracksTheLargestOccupancy)
{
    using Point = Wm4::Vector3<TypeParam>;
    xgm::ParticleGrid<unsigned, TypeParam> grid;
    grid.Reset(Point(0, 0, 0), TypeParam(1));
    // Without bCreate a lookup in an empty grid returns null and adds no cell; the cell count of 2
    // below relies on that.
    EXPECT_EQ(nullptr, grid.FindVoxel(Point(0.5, 0.5, 0.5), false));

    // Ids 10, 12 and 13 share cell (0, 0, 0) and 11 goes alone into (2, 0, 0). That makes two
    // occupied cells with a largest occupancy of three.
    grid.Insert(10, Point(0.5, 0.5, 0.5));
    grid.Insert(11, Point(2.5, 0.5, 0.5));
    grid.Insert(12, Point(0.1, 0.9, 0.2));
    grid.Insert(13, Point(0.7, 0.3, 0.4));
    EXPECT_EQ(2u, grid.GetCellCount());
    EXPECT_EQ(3u, grid.GetMaxParticlesPerCell());
    const auto* pVoxel = grid.FindVoxel(Point(0.9, 0.9, 0.9), false);
    ASSERT_NE(nullptr, pVoxel);
    // Ids stay in insertion order within a cell, which the box walk test relies on too.
    EXPECT_EQ((std::vector<unsigned>{10, 12, 13}), pVoxel->vIDs);

    // Looking up with bCreate makes an empty cell.
    auto* pNew = grid.FindVoxel(Point(-3, 0, 0), true);
    ASSERT_NE(nullptr, pNew);
    EXPECT_TRUE(pNew->vIDs.empty());
    EXPECT_EQ(-3, pNew->key.i);
    // The count includes the cell just created although it holds no id: 2 + 1 = 3.
    EXPECT_EQ(3u, grid.GetCellCount());
    // x = -2.5 floors to -3, so looking up by key must return the very record that the lookup by
    // point created.
    EXPECT_EQ(pNew, grid.FindVoxel(grid.GetCellIndex(Point(-2.5, 0.5, 0.5))));
}

TYPED_TEST(ParticleGridTest, BoxWalkVisitsCellsXFastestThenYThenZ)
{
    using Point = Wm4::Vector3<TypeParam>;
    xgm::ParticleGrid<unsigned, TypeParam> grid;
    grid.Reset(Point(0, 0, 0), TypeParam(1));
    // One id per cell of a 4 x 4 x 4 block, inserted in scrambled order, plus a
    // second id in one cell to show the order within a cell.
    struct Inserted
    {
        unsigned nID;
        int i, j, k;
    };
    std::vector<Inserted> vInserted;
    for (unsigned n = 0; n < 64; ++n) {
        // 37 is odd and so has no factor in common with 64, which makes n * 37 % 64 visit each id
        // from 0 to 63 once. The id encodes its cell as i + 4j + 16k: n = 1 gives 37, which is
        // cell (1, 1, 2).
        const unsigned m = (n * 37) % 64;
        vInserted.push_back({m, int(m % 4), int((m / 4) % 4), int(m / 16)});
    }
    // Cell (1, 1, 1) already holds id 21, so a walk through it has to yield 21 and then 100.
    vInserted.push_back({100, 1, 1, 1});
    for (const Inserted& p : vInserted) {
        // The half offsets put each point in the middle of its cell, where rounding cannot move it
        // into another one.
        grid.Insert(p.nID, Point(TypeParam(p.i + 0.5), TypeParam(p.j + 0.5), TypeParam(p.k + 0.5)));
    }

    struct Case
    {
        const char* szName;
        Point vCenter;
        TypeParam fRadius;
    };
    const Case kCases[] = {
        // 27 cells against 64 occupied ones: each cell is looked up.
        {"small box", Point(1.5, 1.5, 1.5), TypeParam(1)},
        // Far more cells than occupied ones: the occupied cells are sorted instead.
        {"huge box", Point(2, 2, 2), TypeParam(50)},
        {"box off one side", Point(-0.5, 2.5, 2.5), TypeParam(0.9)},
        {"box on one cell", Point(1.2, 1.7, 1.1), TypeParam(0.1)},
        {"empty region", Point(20, 20, 20), TypeParam(3)},
        {"negative radius", Point(1.5, 1.5, 1.5), TypeParam(-2)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        int lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            // With origin 0 and cell size 1 the floored box corners are the cell keys themselves.
            // The small box runs from 0.5 to 2.5, so cells 0 to 2 on each axis. A radius of -2
            // gives lo = 3 and hi = -1, a range that holds nothing.
            lo[a] = static_cast<int>(std::floor(c.vCenter[a] - c.fRadius));
            hi[a] = static_cast<int>(std::floor(c.vCenter[a] + c.fRadius));
        }
        std::vector<std::tuple<int, int, int, unsigned, unsigned>> vSorted;  // k, j, i, insertion index, id
        for (unsigned n = 0; n < vInserted.size(); ++n) {
            const Inserted& p = vInserted[n];
            // Both ends count. The test is on cells and not on distance, so a particle is expected
            // as soon as the box touches its cell, even if the point itself lies outside the box.
            if (p.i >= lo[0] && p.i <= hi[0] && p.j >= lo[1] && p.j <= hi[1] && p.k >= lo[2] && p.k <= hi[2]) {
                vSorted.emplace_back(p.k, p.j, p.i, n, p.nID);
            }
        }
        // Tuples compare from the left, so z varies slowest and x fastest. The insertion index
        // stands before the id, which keeps insertion order within a cell whatever the id values
        // are.
        std::sort(vSorted.begin(), vSorted.end());
        std::vector<unsigned> vExpected;
        for (const auto& entry : vSorted) {
            vExpected.push_back(std::get<4>(entry));
        }
        EXPECT_EQ(vExpected, Walk(grid, c.vCenter, c.fRadius));
    }
}

TYPED_TEST(ParticleGridTest, ClearForgetsEverythingAndReusesVoxels)
{
    using Point = Wm4::Vector3<TypeParam>;
    xgm::ParticleGrid<unsigned, TypeParam> grid;
    grid.Reset(Point(0, 0, 0), TypeParam(1));
    for (unsigned n = 0; n < 5000; ++n) {
        // Since n = x + 20y + 400z, each of the 5000 points gets a cell of its own, with z running
        // from 0 to 12.
        grid.Insert(n, Point(TypeParam(n % 20), TypeParam(n / 20 % 20), TypeParam(n / 400)));
    }
    grid.Clear();
    EXPECT_EQ(0u, grid.GetMaxParticlesPerCell());
    EXPECT_EQ(0u, grid.GetCellCount());
    EXPECT_EQ(nullptr, grid.FindVoxel(Point(1, 1, 1), false));
    EXPECT_TRUE(Walk(grid, Point(5, 5, 5), TypeParam(5)).empty());

    // Reused voxel records start empty.
    grid.Reset(Point(-1, -1, -1), TypeParam(2));
    grid.Insert(7, Point(0, 0, 0));
    // An id left over from the first filling would show up in this list. Origin -1 and size 2 put
    // the point at 0.5, in cell 0, and a radius of 0 still visits the cell that holds the centre.
    EXPECT_EQ(std::vector<unsigned>{7}, Walk(grid, Point(0, 0, 0), TypeParam(0)));
    EXPECT_EQ(1u, grid.GetMaxParticlesPerCell());
}

TYPED_TEST(ParticleGridTest, ZeroCellSizeKeepsEveryPointInOneCell)
{
    using Point = Wm4::Vector3<TypeParam>;
    // Neither size can serve as a divisor for a key, so both have to take the single-cell path.
    const TypeParam kSizes[] = {TypeParam(0), TypeParam(-1)};
    for (TypeParam fSize : kSizes) {
        xgm::ParticleGrid<unsigned, TypeParam> grid;
        grid.Reset(Point(3, 3, 3), fSize);
        // The repeated point must stay as two entries, and the distant ones must not open further
        // cells.
        const Point kPoints[] = {Point(3, 3, 3), Point(3, 3, 3), Point(-1e6, 2, 7), Point(1e30, -1e30, 0)};
        for (unsigned n = 0; n < 4; ++n) {
            grid.Insert(n, kPoints[n]);
        }
        EXPECT_EQ(1u, grid.GetCellCount());
        EXPECT_EQ(4u, grid.GetMaxParticlesPerCell());
        // Even a box of radius 0 returns the far points, because they share its cell.
        EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3}), Walk(grid, Point(3, 3, 3), TypeParam(0)));
        EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3}), Walk(grid, Point(0, 0, 0), TypeParam(1e9)));
    }
}

TYPED_TEST(ParticleGridTest, FarPointsSaturateInsteadOfOverflowing)
{
    using Point = Wm4::Vector3<TypeParam>;
    xgm::ParticleGrid<unsigned, TypeParam> grid;
    grid.Reset(Point(0, 0, 0), TypeParam(1e-3));
    // 1e30 / 1e-3 is 1e33, far beyond 32 bits. Converting such a value to int is undefined, so the
    // key has to be clamped before the cast.
    const auto key = grid.GetCellIndex(Point(TypeParam(1e30), TypeParam(-1e30), TypeParam(0)));
    EXPECT_EQ(INT32_MAX, key.i);
    EXPECT_EQ(INT32_MIN, key.j);
    EXPECT_EQ(0, key.k);
    // Id 1 is inserted first but sits in the last cell on x, so the walk below must yield 2 before
    // it.
    grid.Insert(1, Point(TypeParam(1e30), TypeParam(0), TypeParam(0)));
    grid.Insert(2, Point(TypeParam(0), TypeParam(0), TypeParam(0)));
    // The box spans the whole int range on x: still a bounded walk.
    EXPECT_EQ((std::vector<unsigned>{2, 1}), Walk(grid, Point(0, 0, 0), TypeParam(1e30)));
}

}  // namespace
