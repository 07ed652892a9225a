// The interior route finder on voxel fixtures and on a voxelised sphere, the
// deformable curve, and the curve handle's shapes, setters, relaxations and
// tube.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Operators/CurveHandle.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::InteriorRouteFinder;
using Cell = InteriorRouteFinder::Cell;
using Grid = InteriorRouteFinder::Grid;

// A grid of unit cells at the origin, every cell outside.
Grid OutsideGrid(unsigned nx, unsigned ny, unsigned nz)
{
    Grid grid;
    grid.Initialize(Wm4::Vector3f(0.0f, 0.0f, 0.0f), 1.0f, nx, ny, nz);
    // Only the sign matters here: ReferencePath counts a value below zero as inside, so 1.0 shuts
    // a cell and SetInside opens it with -1.0.
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), 1.0f);
    return grid;
}

// Writes straight through the value pointer with no range check of its own, so callers keep i, j
// and k within the counts given to OutsideGrid.
void SetInside(Grid& grid, int i, int j, int k)
{
    *grid.GetValuePtr(i, j, k) = -1.0f;
}

// Holds only for grids made by OutsideGrid, with unit cells and the origin at zero: cell (1, 9, 1)
// gives (1.5, 9.5, 1.5). The voxelised sphere has its own grid, so that test uses the finder's
// GetCell instead.
Wm4::Vector3f Centre(const Cell& c)
{
    return Wm4::Vector3f(c.i + 0.5f, c.j + 0.5f, c.k + 0.5f);
}

// The search written out plainly: a linear scan of the open list for the
// smallest (key, index bytes), neighbours taken in that order.
std::vector<Cell> ReferencePath(const Grid& grid, const Cell& s, const Cell& e)
{
    const int nx = int(grid.GetCountX()), ny = int(grid.GetCountY()), nz = int(grid.GetCountZ());
    auto In = [&](const Cell& c) { return c.i >= 0 && c.j >= 0 && c.k >= 0 && c.i < nx && c.j < ny && c.k < nz; };
    // In() has to come first: neighbours of a border cell may have an index of -1 or one equal to
    // the count, and the short circuit keeps those away from GetValuePtr.
    auto Inside = [&](const Cell& c) { return In(c) && *grid.GetValuePtr(c.i, c.j, c.k) < 0.0f; };
    // Steps from the start, with -1 for a cell not yet reached, so the array doubles as the
    // visited set.
    std::vector<int> cost(size_t(nx) * ny * nz, -1);
    // Flat index with i running fastest. In a 12 x 12 x 3 grid, cell (1, 9, 1) lands at 1 + 12 *
    // (9 + 12 * 1) = 253. Callers check the cell with In() or Inside() first, as nothing is
    // checked here.
    auto Cost = [&](const Cell& c) -> int& { return cost[size_t(c.i) + size_t(nx) * (c.j + size_t(ny) * c.k)]; };
    // The key is a quarter of the straight distance to the end and leaves out the steps already
    // taken. The search is therefore greedy: it finds a route when one exists, but not necessarily
    // the shortest, and adding the cost to the key would change which route comes out.
    auto Key = [&](const Cell& c) {
        const double di = c.i - e.i, dj = c.j - e.j, dk = c.k - e.k;
        return 0.25 * std::sqrt(di * di + dj * dj + dk * dk);
    };
    // Equal distances are common on a grid, so the tie break on index bytes is what makes the
    // expansion order, and with it the expected path, fully determined.
    auto Before = [&](const Cell& a, const Cell& b) {
        return Key(a) != Key(b) ? Key(a) < Key(b) : InteriorRouteFinder::CellBytesLess(a, b);
    };
    std::vector<Cell> open{s};
    // The start gets its cost without an Inside test, so a route may begin in an outside cell as
    // long as an inside cell touches it.
    Cost(s) = 0;
    bool bReached = false;
    while (!bReached && !open.empty()) {
        size_t nBest = 0;
        for (size_t n = 1; n < open.size(); ++n) {
            if (Before(open[n], open[nBest])) {
                nBest = n;
            }
        }
        // Taken by value, because the erase on the next line shifts the list and a reference would
        // then name another cell or none.
        const Cell c = open[nBest];
        open.erase(open.begin() + long(nBest));
        std::vector<Cell> vNbrs;
        // Gathers all 26 neighbours, diagonals included; cells off the grid are dropped later by
        // Inside().
        for (int di = -1; di <= 1; ++di) {
            for (int dj = -1; dj <= 1; ++dj) {
                for (int dk = -1; dk <= 1; ++dk) {
                    if (di || dj || dk) {
                        vNbrs.push_back(Cell{c.i + di, c.j + dj, c.k + dk});
                    }
                }
            }
        }
        // Insertion sort by the same order.
        for (size_t a = 1; a < vNbrs.size(); ++a) {
            for (size_t b = a; b > 0 && Before(vNbrs[b], vNbrs[b - 1]); --b) {
                std::swap(vNbrs[b], vNbrs[b - 1]);
            }
        }
        for (const Cell& n : vNbrs) {
            // A cost is written once and never lowered: the first cell to reach a neighbour fixes
            // its step count, even if a shorter way turns up later.
            if (Inside(n) && Cost(n) < 0) {
                Cost(n) = Cost(c) + 1;
                open.push_back(n);
                // The end is recognised when it is pushed, not when it is taken from the list. If
                // start and end are the same cell, its cost is already 0, this test is never met,
                // and the result is an empty path.
                if (n == e) {
                    bReached = true;
                    break;
                }
            }
        }
    }
    std::vector<Cell> vPath;
    if (!bReached) {
        return vPath;
    }
    // The path is built backwards, so element 0 is the end and the last element is the start.
    // GetOutputPositions counts down for that reason.
    vPath.push_back(e);
    while (vPath.back() != s) {
        const Cell last = vPath.back();
        bool bFound = false;
        for (int di = -1; di <= 1 && !bFound; ++di) {
            for (int dj = -1; dj <= 1 && !bFound; ++dj) {
                for (int dk = -1; dk <= 1 && !bFound; ++dk) {
                    const Cell n{last.i + di, last.j + dj, last.k + dk};
                    // Takes the first neighbour in i, j, k scan order whose cost is one lower,
                    // which need not be the cell the search came from. Such a neighbour exists
                    // because a cost is always handed on from an adjacent cell as cost + 1. In()
                    // guards the index into the cost array.
                    if ((di || dj || dk) && In(n) && Cost(n) >= 0 && Cost(n) == Cost(last) - 1) {
                        vPath.push_back(n);
                        bFound = true;
                    }
                }
            }
        }
        if (!bFound) {
            return {};
        }
    }
    return vPath;
}

// Turns a path into text such as "(1,2,0)(0,1,0)(1,0,0)", so a failed comparison prints both
// routes in readable form. An empty path gives an empty string.
std::string Describe(const std::vector<Cell>& vCells)
{
    std::string s;
    for (const Cell& c : vCells) {
        s += "(" + std::to_string(c.i) + "," + std::to_string(c.j) + "," + std::to_string(c.k) + ")";
    }
    return s;
}

// Checks a route: every point's cell inside, and the route from the start's
// cell to the end's with the path's strided cells.
void ExpectRouteMatchesReference(InteriorRouteFinder& finder, const Grid& grid, const Cell& s, const Cell& e)
{
    // A fixture without a route would make the comparison pointless, so an empty reference fails
    // at once. ASSERT macros return only from this helper; the calling test carries on with its
    // next line.
    const std::vector<Cell> vExpected = ReferencePath(grid, s, e);
    ASSERT_FALSE(vExpected.empty());
    std::vector<Cell> vPath;
    ASSERT_TRUE(finder.FindCellPath(s, e, vPath));
    EXPECT_EQ(Describe(vExpected), Describe(vPath));
    // Consecutive cells may differ by at most one along each axis, which checks that the path has
    // no jumps, independently of the reference.
    for (size_t n = 1; n < vPath.size(); ++n) {
        EXPECT_LE(std::abs(vPath[n].i - vPath[n - 1].i), 1);
        EXPECT_LE(std::abs(vPath[n].j - vPath[n - 1].j), 1);
        EXPECT_LE(std::abs(vPath[n].k - vPath[n - 1].k), 1);
    }
    std::vector<Wm4::Vector3f> vRoute;
    ASSERT_TRUE(finder.FindRoutePolyline(Centre(s), Centre(e), vRoute));
    // Route point n is the centre of the path cell at vPositions[n]. Since the positions descend
    // and the path starts at the end cell, the polyline runs from start to end.
    const std::vector<size_t> vPositions = InteriorRouteFinder::GetOutputPositions(vPath.size());
    ASSERT_EQ(vPositions.size(), vRoute.size());
    for (size_t n = 0; n < vRoute.size(); ++n) {
        EXPECT_TRUE(finder.IsInsideCell(finder.GetCell(vRoute[n])));
        EXPECT_EQ(Centre(vPath[vPositions[n]]), vRoute[n]);
    }
    EXPECT_EQ(Centre(s), vRoute.front());
}

// Positions start at size - 1, the start cell, and go down by a stride that grows with the path: 1
// for 3 cells, 2 for 11, 3 for 101, 4 for 201. Position 0, the end cell, is hit only when the
// stride divides size - 1. With 12 cells the list stops at 1, and with 101 it has 100 / 3 = 33
// whole steps, hence 34 entries.
TEST(InteriorRouteFinderTest, OutputStride)
{
    EXPECT_EQ((std::vector<size_t>{10, 8, 6, 4, 2, 0}), InteriorRouteFinder::GetOutputPositions(11));
    EXPECT_EQ((std::vector<size_t>{11, 9, 7, 5, 3, 1}), InteriorRouteFinder::GetOutputPositions(12));
    EXPECT_EQ((std::vector<size_t>{2, 1, 0}), InteriorRouteFinder::GetOutputPositions(3));
    EXPECT_EQ(34u, InteriorRouteFinder::GetOutputPositions(101).size());  // stride 3: 100, 97, ..., 1
    EXPECT_EQ(1u, InteriorRouteFinder::GetOutputPositions(101).back());
    EXPECT_EQ(0u, InteriorRouteFinder::GetOutputPositions(201).back());  // stride 4
    EXPECT_TRUE(InteriorRouteFinder::GetOutputPositions(0).empty());
}

TEST(InteriorRouteFinderTest, TiesCompareIndexBytesInMemoryOrder)
{
    // On a little-endian machine 256 is stored as 00 01 00 00 and 1 as 01 00 00 00, so the first
    // byte already puts 256 ahead. The expected values in this test depend on that byte order.
    EXPECT_TRUE(InteriorRouteFinder::CellBytesLess(Cell{256, 0, 0}, Cell{1, 0, 0}));
    EXPECT_TRUE(InteriorRouteFinder::CellBytesLess(Cell{256, 1, 0}, Cell{254, 1, 0}));
    // The bytes of i are compared before those of j and k, so i = 0 wins here although k is
    // larger.
    EXPECT_TRUE(InteriorRouteFinder::CellBytesLess(Cell{0, 0, 1}, Cell{1, 0, 0}));
    EXPECT_FALSE(InteriorRouteFinder::CellBytesLess(Cell{1, 0, 0}, Cell{1, 0, 0}));

    // Two mirror branches around a wall: the branch whose first cell comes
    // first in memory order (256 before 254) is expanded and kept.
    Grid grid = OutsideGrid(300, 5, 1);
    const Cell s{255, 0, 0}, e{255, 4, 0};
    SetInside(grid, s.i, s.j, s.k);
    SetInside(grid, e.i, e.j, e.k);
    // The cells at i = 255 between the two ends stay outside and form the wall. Cells (254, j) and
    // (256, j) are equally far from the end, so their keys tie and only the bytes decide. The
    // indices must straddle 256 for byte order and numeric order to disagree, which is why the
    // grid is 300 wide.
    for (int j = 1; j <= 3; ++j) {
        SetInside(grid, 254, j, 0);
        SetInside(grid, 256, j, 0);
    }
    InteriorRouteFinder finder;
    finder.InitializeFromGrid(grid);
    std::vector<Cell> vPath;
    ASSERT_TRUE(finder.FindCellPath(s, e, vPath));
    // Listed from end to start. Cell (254,1,0) also gets cost 1 from the start, but the branch at
    // 256 reaches the end before it is ever expanded.
    EXPECT_EQ("(255,4,0)(256,3,0)(256,2,0)(256,1,0)(255,0,0)", Describe(vPath));
}

TEST(InteriorRouteFinderTest, BacktraceTakesTheFirstNeighbourInScanOrder)
{
    // (0,1) is reached from the start as well as (1,1): the backtrace from
    // the end meets it first.
    Grid grid = OutsideGrid(3, 3, 1);
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), -1.0f);
    InteriorRouteFinder finder;
    finder.InitializeFromGrid(grid);
    std::vector<Cell> vPath;
    // All three cells of row j = 1 get cost 1. The search goes on from (1,1,0), the nearest to the
    // end, and gives the end cost 2. The backtrace scans i downwards-first, from i - 1 to i + 1,
    // so it picks (0,1,0) and the route bends although a straight one exists.
    ASSERT_TRUE(finder.FindCellPath(Cell{1, 0, 0}, Cell{1, 2, 0}, vPath));
    EXPECT_EQ("(1,2,0)(0,1,0)(1,0,0)", Describe(vPath));
    std::vector<Wm4::Vector3f> vRoute;
    ASSERT_TRUE(finder.FindRoutePolyline(Wm4::Vector3f(1.5f, 0.5f, 0.5f), Wm4::Vector3f(1.5f, 2.5f, 0.5f), vRoute));
    // Three cells use stride 1, so no cell is skipped and the bend is visible in the polyline.
    EXPECT_EQ((std::vector<Wm4::Vector3f>{Wm4::Vector3f(1.5f, 0.5f, 0.5f), Wm4::Vector3f(0.5f, 1.5f, 0.5f),
                                          Wm4::Vector3f(1.5f, 2.5f, 0.5f)}),
              vRoute);
}

TEST(InteriorRouteFinderTest, UShape)
{
    Grid grid = OutsideGrid(12, 12, 3);
    // Two arms, two cells wide, in the middle layer; the rows j = 1 and j = 2 below join them.
    // Columns 3 to 7 stay outside above those rows, too wide a gap for a diagonal step.
    for (int j = 1; j <= 9; ++j) {
        for (int i : {1, 2, 8, 9}) {
            SetInside(grid, i, j, 1);
        }
    }
    for (int i = 1; i <= 9; ++i) {
        SetInside(grid, i, 1, 1);
        SetInside(grid, i, 2, 1);
    }
    InteriorRouteFinder finder;
    finder.InitializeFromGrid(grid);
    // The end lies straight across the gap, so the search has to go down the arm through cells
    // whose keys get larger before it can turn towards the end.
    ExpectRouteMatchesReference(finder, grid, Cell{1, 9, 1}, Cell{9, 9, 1});
    ExpectRouteMatchesReference(finder, grid, Cell{2, 8, 1}, Cell{8, 3, 1});
}

TEST(InteriorRouteFinderTest, SpiralTube)
{
    Grid grid = OutsideGrid(20, 20, 14);
    const float fPi = 3.14159265f;
    // Samples a helix of two turns, radius 6 about (10, 10), climbing from z = 2 to about 11.4.
    // Neighbouring samples lie about 0.19 apart, far less than the tube radius of 1.1, so the tube
    // has no breaks. One turn climbs about 4.7, which keeps the turns from touching and forces the
    // route to wind.
    for (int n = 0; n <= 400; ++n) {
        const float t = n / 400.0f * 4.0f * fPi;
        const Wm4::Vector3f c(10.0f + 6.0f * std::cos(t), 10.0f + 6.0f * std::sin(t), 2.0f + t * 0.75f);
        for (int i = 0; i < 20; ++i) {
            for (int j = 0; j < 20; ++j) {
                for (int k = 0; k < 14; ++k) {
                    if ((Wm4::Vector3f(i + 0.5f, j + 0.5f, k + 0.5f) - c).Length() < 1.1f) {
                        SetInside(grid, i, j, k);
                    }
                }
            }
        }
    }
    InteriorRouteFinder finder;
    finder.InitializeFromGrid(grid);
    const Cell s = finder.GetCell(Wm4::Vector3f(16.0f, 10.0f, 2.0f));
    const Cell e = finder.GetCell(Wm4::Vector3f(16.0f, 10.0f, 2.0f + 4.0f * fPi * 0.75f));
    // Both ends are checked first, so that a rounding slip in the fixture shows up here and not as
    // a failed route.
    ASSERT_TRUE(finder.IsInsideCell(s));
    ASSERT_TRUE(finder.IsInsideCell(e));
    ExpectRouteMatchesReference(finder, grid, s, e);
    std::vector<Cell> vPath;
    ASSERT_TRUE(finder.FindCellPath(s, e, vPath));
    // Even along the tube's inner edge, radius 6 - 1.1 = 4.9, two turns measure about 61.6, and a
    // step covers at most about 1.41 in the plane. That takes some 43 steps, so a shorter path
    // would have cut across the turns.
    EXPECT_GT(vPath.size(), 40u);  // it winds round twice
}

TEST(InteriorRouteFinderTest, StraightRoutesOfElevenAndTwelveCells)
{
    Grid grid = OutsideGrid(16, 3, 3);
    for (int i = 0; i < 16; ++i) {
        SetInside(grid, i, 1, 1);
    }
    InteriorRouteFinder finder;
    finder.InitializeFromGrid(grid);
    std::vector<Wm4::Vector3f> vRoute;
    ASSERT_TRUE(finder.FindRoutePolyline(Centre(Cell{1, 1, 1}), Centre(Cell{11, 1, 1}), vRoute));
    std::vector<Wm4::Vector3f> vExpected;
    // Eleven cells use stride 2, and positions 10, 8, ..., 0 fall on cells 1, 3, ..., 11, so both
    // ends are in the route.
    for (int i = 1; i <= 11; i += 2) {
        vExpected.push_back(Centre(Cell{i, 1, 1}));
    }
    EXPECT_EQ(vExpected, vRoute);

    vRoute.assign(1, Wm4::Vector3f(-7.0f, 0.0f, 0.0f));  // appended to, not cleared
    ASSERT_TRUE(finder.FindRoutePolyline(Centre(Cell{1, 1, 1}), Centre(Cell{12, 1, 1}), vRoute));
    vExpected.assign(1, Wm4::Vector3f(-7.0f, 0.0f, 0.0f));
    // Position p of this 12-cell path is cell 12 - p, so positions 11, 9, ..., 1 give the same
    // cells 1, 3, ..., 11 as before.
    for (int i = 1; i <= 11; i += 2) {
        vExpected.push_back(Centre(Cell{i, 1, 1}));
    }
    EXPECT_EQ(vExpected, vRoute);  // the end cell 12 is not reached
}

TEST(InteriorRouteFinderTest, Failures)
{
    Grid grid = OutsideGrid(10, 5, 5);
    for (int i = 1; i < 7; ++i) {
        SetInside(grid, i, 1, 1);
    }
    SetInside(grid, 7, 2, 2);  // a diagonal step off the line
    SetInside(grid, 8, 4, 4);  // a lone cell
    InteriorRouteFinder finder;
    finder.InitializeFromGrid(grid);
    struct Case
    {
        const char* pName;
        Wm4::Vector3f vStart, vEnd;
        bool bFound;
        const char* pMessage;
    };
    // Two failures are told apart: the first text is for an end cell that is not inside, the
    // second for a search that runs out of cells. They are compared in full, including the
    // newline.
    const char* pInvalid = "[InteriorRouteFinder::FindRoutePolyline] grid endpoint is not valid!\n";
    const char* pNoPath = "[InteriorRouteFinder::FindRoutePolyline] could not find path to endpoint - aborting\n";
    // Only the end is validated. An outside start at (0,0,0) works because it touches the inside
    // cell (1,1,1), while one far off the grid fails as a missing path, not as a bad endpoint. In
    // the same-cell case (2.9, 1.1, 1.9) falls in cell (2,1,1), which is also the start.
    const Case cases[] = {
        {"end outside", Centre(Cell{1, 1, 1}), Centre(Cell{1, 0, 1}), false, pInvalid},
        {"same cell", Centre(Cell{2, 1, 1}), Wm4::Vector3f(2.9f, 1.1f, 1.9f), false, pNoPath},
        {"start outside accepted", Centre(Cell{0, 0, 0}), Centre(Cell{5, 1, 1}), true, ""},
        {"end beyond the grid", Centre(Cell{1, 1, 1}), Wm4::Vector3f(1000.0f, -50.0f, 3.0f), false, pInvalid},
        {"start beyond the grid", Wm4::Vector3f(-1e9f, 1.5f, 1.5f), Centre(Cell{5, 1, 1}), false, pNoPath},
        {"diagonal step", Centre(Cell{1, 1, 1}), Centre(Cell{7, 2, 2}), true, ""},
        {"no inside path", Centre(Cell{1, 1, 1}), Centre(Cell{8, 4, 4}), false, pNoPath},
    };
    for (const Case& c : cases) {
        // A fresh capture and a fresh route for each case, so neither text nor points from one
        // case can leak into the next.
        xgm::DebugOutputCapture capture;
        std::vector<Wm4::Vector3f> vRoute;
        EXPECT_EQ(c.bFound, finder.FindRoutePolyline(c.vStart, c.vEnd, vRoute)) << c.pName;
        EXPECT_EQ(std::string(c.pMessage), capture.Text()) << c.pName;
        if (!c.bFound) {
            EXPECT_TRUE(vRoute.empty()) << c.pName;
        }
    }

    // A finder without a grid reports and finds nothing.
    InteriorRouteFinder empty;
    xgm::DebugOutputCapture capture;
    std::vector<Wm4::Vector3f> vRoute;
    EXPECT_FALSE(empty.FindRoutePolyline(Wm4::Vector3f(0.0f, 0.0f, 0.0f), Wm4::Vector3f(1.0f, 1.0f, 1.0f), vRoute));
    // Matched as a substring, so the test depends on the failed condition being named and not on
    // the rest of the message.
    EXPECT_NE(std::string::npos, capture.Text().find("m_grid.Dimensions().Length() > 0"));
}

// A closed sphere surface of the given radius about the origin.
std::shared_ptr<xgm::GSurface> MakeSphere(float fRadius)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pSurface->GetMesh());
    // Has to follow Generate: the structures describe the mesh, which is empty until then.
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// Angles are in radians, the polar one measured from +Z and the azimuth from +X towards +Y.
// OnSphere(10, 0.5, 0) is about (4.79, 0, 8.78).
Wm4::Vector3f OnSphere(float fRadius, float fPolar, float fAzimuth)
{
    return fRadius * Wm4::Vector3f(std::sin(fPolar) * std::cos(fAzimuth), std::sin(fPolar) * std::sin(fAzimuth),
                                   std::cos(fPolar));
}

TEST(InteriorRouteFinderTest, RouteThroughAVoxelisedSphereStaysInside)
{
    auto pSphere = MakeSphere(10.0f);
    InteriorRouteFinder finder;
    finder.Initialize(pSphere, -1);
    const Grid& grid = finder.GetGrid();
    EXPECT_EQ(64u + 11u, grid.GetCountX());
    std::vector<Wm4::Vector3f> vRoute;
    // Both ends lie well within the sphere, at about 8.0 and 7.9 from the centre, so their cells
    // are inside whatever the voxel rounding at the surface.
    ASSERT_TRUE(finder.FindRoutePolyline(Wm4::Vector3f(-8.0f, 0.5f, 0.0f), Wm4::Vector3f(7.0f, 3.0f, 2.0f), vRoute));
    ASSERT_GE(vRoute.size(), 2u);
    for (const Wm4::Vector3f& p : vRoute) {
        EXPECT_LT(p.Length(), 10.0f);
        EXPECT_TRUE(finder.IsInsideCell(finder.GetCell(p)));
    }
    // This end is about 15.6 from the centre and so outside. vRoute still holds the first route,
    // so only the return value is checked.
    EXPECT_FALSE(finder.FindRoutePolyline(Wm4::Vector3f(0.0f, 0.0f, 0.0f), Wm4::Vector3f(9.0f, 9.0f, 9.0f), vRoute));
}

TEST(DeformableCurveTest, ConstraintsBendTheCurrentCurve)
{
    xgm::DeformableCurve curve;
    std::vector<Wm4::Vector3f> vPoints;
    for (int i = 0; i <= 10; ++i) {
        vPoints.emplace_back(float(i), 0.0f, 0.0f);
    }
    curve.SetCurve(vPoints);
    // Setting a curve or a constraint only marks the result stale; the current curve is brought up
    // to date by Update.
    EXPECT_FALSE(curve.IsValid());
    curve.Update();
    EXPECT_TRUE(curve.IsValid());
    EXPECT_EQ(vPoints, curve.GetCurrentCurve().GetVertices());

    // The return value says whether a constraint at that index was replaced: false for the first,
    // true for the second, whose position then holds.
    EXPECT_FALSE(curve.SetConstraint(5, Wm4::Vector3f(5.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(curve.SetConstraint(5, Wm4::Vector3f(5.0f, 3.0f, 0.0f)));
    EXPECT_FALSE(curve.IsValid());
    Wm4::Vector3f vHeld;
    ASSERT_TRUE(curve.GetConstraint(5, vHeld));
    EXPECT_EQ(Wm4::Vector3f(5.0f, 3.0f, 0.0f), vHeld);
    EXPECT_FALSE(curve.GetConstraint(4, vHeld));
    curve.Update();
    const std::vector<Wm4::Vector3f>& vBent = curve.GetCurrentCurve().GetVertices();
    ASSERT_EQ(11u, vBent.size());
    EXPECT_EQ(vPoints.front(), vBent.front());
    EXPECT_EQ(vPoints.back(), vBent.back());
    EXPECT_EQ(Wm4::Vector3f(5.0f, 3.0f, 0.0f), vBent[5]);
    // The pull at index 5 spreads to all points between the fixed ends, and the comparison after
    // the loop checks that it fades with distance from the constraint.
    for (int i = 1; i < 10; ++i) {
        EXPECT_GT(vBent[size_t(i)].Y(), 0.0f) << i;
    }
    EXPECT_LT(vBent[2].Y(), vBent[4].Y());
    EXPECT_EQ(vPoints, curve.GetRestCurve().GetVertices());

    // One smoothing iteration by hand: q[i] = c[i] + w ((c[i-1] + c[i+1]) / 2 - c[i]).
    curve.SmoothWithConstraints(0.5f, 1);
    // The neighbours of point 4 are (3, 0, 0) from the rest curve and the held point (5, 3, 0),
    // with mean (4, 1.5, 0), so the result is (4, 0.75, 0). This shows that smoothing restarts
    // from the rest curve with constraints applied; starting from the bent curve would give a
    // higher point.
    EXPECT_EQ(Wm4::Vector3f(4.0f, 0.0f, 0.0f) + 0.5f * (Wm4::Vector3f(4.0f, 1.5f, 0.0f) - Wm4::Vector3f(4.0f, 0.0f, 0.0f)),
              curve.GetCurrentCurve().GetVertex(4));

    // The second removal returns false because nothing is held at index 5 any more. With no
    // constraint left, Update gives back the rest curve exactly.
    EXPECT_TRUE(curve.RemoveConstraint(5));
    EXPECT_FALSE(curve.RemoveConstraint(5));
    curve.Update();
    EXPECT_EQ(vPoints, curve.GetCurrentCurve().GetVertices());

    curve.Update();
    curve.SetDeformationType(xgm::DeformableCurve::Smoothing);
    EXPECT_TRUE(curve.IsValid());
    curve.SetDeformationType(xgm::DeformableCurve::DynamicDiscreteRod);
    EXPECT_FALSE(curve.IsValid());
}

TEST(CurveHandleTest, SettersClamp)
{
    xgm::CurveHandle handle;
    handle.SetSolveIterations(0);
    EXPECT_EQ(1, handle.GetSolveIterations());
    handle.SetLengthScale(0.0f);
    EXPECT_FLOAT_EQ(0.001f, handle.GetLengthScale());
    handle.SetStartRadius(0.0f);
    EXPECT_FLOAT_EQ(0.00001f, handle.GetStartRadius());
    handle.SetStartRadius(1e9f);
    EXPECT_FLOAT_EQ(100000.0f, handle.GetStartRadius());
    handle.SetEndRadius(-3.0f);
    EXPECT_FLOAT_EQ(0.0f, handle.GetEndRadius());
    handle.SetCollisionRadius(-1.0f);
    EXPECT_FLOAT_EQ(0.0f, handle.GetCollisionRadius());
    handle.SetStartTangentFactor(-2.0f);
    EXPECT_FLOAT_EQ(-2.0f, handle.GetStartTangentFactor());

    handle.Update();
    ASSERT_TRUE(handle.IsValid());
    // The returned value equals the new start radius. The defaults leave a valid handle valid,
    // unlike SetEndRadius below, which makes it stale.
    EXPECT_FLOAT_EQ(3.0f, handle.SetDefaultsForScale(2.0f));
    EXPECT_TRUE(handle.IsValid());
    EXPECT_FLOAT_EQ(3.0f, handle.GetStartRadius());
    EXPECT_FLOAT_EQ(4.0f, handle.GetCollisionRadius());
    EXPECT_FLOAT_EQ(0.6f, handle.GetLengthScale());
    EXPECT_FLOAT_EQ(0.25f, handle.GetStartTangentFactor());
    EXPECT_EQ(100, handle.GetSolveIterations());
    handle.SetEndRadius(1.0f);
    EXPECT_FALSE(handle.IsValid());
}

TEST(CurveHandleTest, StraightCurvePointCountFollowsTheDiagonal)
{
    auto pSphere = MakeSphere(10.0f);
    xgm::CurveHandle handle;
    handle.SetSurface(pSphere);
    const float fDiagonal = handle.GetDiagonal();
    // The bounding box of a sphere of radius 10 has a diagonal of about 20 * 1.732 = 34.6, a
    // little less once faceted; the check catches a surface that was not taken up.
    ASSERT_GT(fDiagonal, 30.0f);
    struct Case
    {
        float fFraction;
        size_t nPoints;
    };
    // The counts fit one segment per hundredth of the diagonal with a minimum of ten: 0.205 gives
    // 20 whole segments and 21 points, while 0.03 and 0.001 both fall back to 11.
    for (const Case& c : {Case{0.03f, 11u}, Case{0.001f, 11u}, Case{0.205f, 21u}}) {
        const Wm4::Vector3f a = OnSphere(10.0f, 1.0f, 0.3f);
        const Wm4::Vector3f vDir = Wm4::Vector3f(0.3f, -0.2f, 0.9f) / Wm4::Vector3f(0.3f, -0.2f, 0.9f).Length();
        const Wm4::Vector3f b = a + c.fFraction * fDiagonal * vDir;
        handle.InitializeStraight(a, b);
        EXPECT_EQ(xgm::CurveHandle::Fixed, handle.GetCurveMode());
        const auto& vPoints = handle.GetCurve()->GetRestCurve().GetVertices();
        ASSERT_EQ(c.nPoints, vPoints.size()) << c.fFraction;
        EXPECT_LT((vPoints.front() - handle.GetStartFrame().GetOrigin()).Length(), 1e-5f);
        EXPECT_LT((vPoints.back() - handle.GetEndFrame().GetOrigin()).Length(), 1e-5f);
        EXPECT_EQ(vPoints, handle.GetRoute().GetVertices());
    }
}

TEST(CurveHandleTest, AxisLineRunsFromTheSnappedStartAlongTheAxis)
{
    auto pSphere = MakeSphere(10.0f);
    xgm::CurveHandle handle;
    handle.SetSurface(pSphere);
    const float fDiagonal = handle.GetDiagonal();
    handle.InitializeAxisLine(OnSphere(10.0f, 1.3f, 0.7f), Wm4::Vector3f(0.0f, 1.0f, 0.0f), 0.25f * fDiagonal);
    const Wm4::Vector3f a = handle.GetStartFrame().GetOrigin();
    EXPECT_LT((handle.GetStartFrame().GetZAxis() - Wm4::Vector3f(0.0f, 1.0f, 0.0f)).Length(), 1e-5f);
    EXPECT_LT((handle.GetEndFrame().GetOrigin() - (a + Wm4::Vector3f(0.0f, 0.25f * fDiagonal, 0.0f))).Length(), 1e-4f);
    const auto& vPoints = handle.GetCurve()->GetRestCurve().GetVertices();
    // A quarter of the diagonal gives 25 segments, hence 26 points.
    ASSERT_EQ(26u, vPoints.size());
    EXPECT_EQ(a, vPoints.front());
    for (const Wm4::Vector3f& p : vPoints) {
        EXPECT_NEAR(a.X(), p.X(), 1e-4f);
        EXPECT_NEAR(a.Z(), p.Z(), 1e-4f);
    }
}

// An end radius of 0 does not taper the tube to a point but means the start radius is used
// throughout.
TEST(CurveHandleTest, TubeWithEndRadiusZeroKeepsTheStartRadius)
{
    auto pSphere = MakeSphere(10.0f);
    xgm::CurveHandle handle;
    handle.SetSurface(pSphere);
    handle.SetStartRadius(0.5f);
    handle.SetEndRadius(0.0f);
    handle.InitializeStraight(Wm4::Vector3f(0.0f, 0.0f, 10.0f), Wm4::Vector3f(0.0f, 0.0f, -10.0f));
    const Wm4::Vector3f a = handle.GetStartFrame().GetOrigin();
    const Wm4::Vector3f b = handle.GetEndFrame().GetOrigin();
    const Wm4::Vector3f vAxis = (b - a) / (b - a).Length();
    const float fLength = (b - a).Length();

    xgm::VFTriangleMesh tube;
    handle.GenerateTubeMesh(tube, false);
    ASSERT_GT(tube.GetTriangleCount(), 0u);
    EXPECT_EQ(0u, tube.CountOpenEdges());
    float fMinAlong = 1e9f, fMaxAlong = -1e9f;
    // Splits each vertex into a distance along the axis and one away from it. Ring vertices must
    // sit at 0.5 and cap centres on the axis; nothing may lie between.
    for (auto it = tube.VerticesBegin(); it != tube.VerticesEnd(); ++it) {
        const Wm4::Vector3f d = tube.GetVertexRef(*it) - a;
        const float fAlong = d.Dot(vAxis);
        const float fRadial = (d - fAlong * vAxis).Length();
        fMinAlong = std::min(fMinAlong, fAlong);
        fMaxAlong = std::max(fMaxAlong, fAlong);
        EXPECT_TRUE(std::fabs(fRadial - 0.5f) < 1e-3f || fRadial < 1e-3f) << fRadial;
    }
    // The caps reach beyond both ends of the curve by the radius, so the tube spans from -0.5 to
    // its length + 0.5.
    EXPECT_NEAR(-0.5f, fMinAlong, 1e-3f);
    EXPECT_NEAR(fLength + 0.5f, fMaxAlong, 1e-3f);

    // With an end radius the rings narrow linearly towards it.
    handle.SetEndRadius(0.25f);
    xgm::VFTriangleMesh cone;
    handle.GenerateTubeMesh(cone, false);
    float fMaxRadialNearEnd = 0.0f;
    for (auto it = cone.VerticesBegin(); it != cone.VerticesEnd(); ++it) {
        const Wm4::Vector3f d = cone.GetVertexRef(*it) - a;
        const float fAlong = d.Dot(vAxis);
        // Looks only past the end frame, where the cap sits, so the wider rings along the curve do
        // not enter the maximum.
        if (fAlong > fLength) {
            fMaxRadialNearEnd = std::max(fMaxRadialNearEnd, (d - fAlong * vAxis).Length());
        }
    }
    EXPECT_NEAR(0.25f, fMaxRadialNearEnd, 1e-3f);
}

TEST(CurveHandleTest, RemeshedTubeStaysClosedOnTheTube)
{
    auto pSphere = MakeSphere(10.0f);
    xgm::CurveHandle handle;
    handle.SetSurface(pSphere);
    handle.SetStartRadius(1.0f);
    handle.InitializeStraight(OnSphere(10.0f, 0.5f, 0.0f), OnSphere(10.0f, 0.9f, 0.4f));
    xgm::VFTriangleMesh plain, tube;
    handle.GenerateTubeMesh(plain, false);
    handle.GenerateTubeMesh(tube, true);
    ASSERT_GT(tube.GetTriangleCount(), 0u);
    EXPECT_EQ(0u, tube.CountOpenEdges());
    // Differing triangle counts show that the remeshing flag had an effect; the checks below could
    // pass on the plain tube too.
    EXPECT_NE(plain.GetTriangleCount(), tube.GetTriangleCount());
    // Every vertex stays on the straight tube (its caps overhang by the radius).
    const Wm4::Vector3f a = handle.GetStartFrame().GetOrigin(), b = handle.GetEndFrame().GetOrigin();
    const Wm4::Vector3f vAxis = (b - a) / (b - a).Length();
    for (auto it = tube.VerticesBegin(); it != tube.VerticesEnd(); ++it) {
        const Wm4::Vector3f d = tube.GetVertexRef(*it) - a;
        const float fAlong = d.Dot(vAxis);
        // Only an upper limit, since cap vertices lie near the axis and remeshed ones may sit on
        // flat facets slightly inside the radius.
        EXPECT_LE((d - fAlong * vAxis).Length(), 1.0f + 1e-3f);
        EXPECT_GE(fAlong, -1.0f - 1e-3f);
        EXPECT_LE(fAlong, (b - a).Length() + 1.0f + 1e-3f);
    }
}

TEST(CurveHandleTest, BezierBulgesAlongOrAgainstTheNormals)
{
    auto pSphere = MakeSphere(10.0f);
    xgm::CurveHandle handle;
    handle.SetSurface(pSphere);
    handle.SetStartTangentFactor(0.5f);
    const Wm4::Vector3f a = OnSphere(10.0f, 1.2f, 0.0f), b = OnSphere(10.0f, 1.2f, 1.2f);
    for (bool bFlip : {false, true}) {
        handle.InitializeBezier(a, b, bFlip);
        const auto& vPoints = handle.GetCurve()->GetRestCurve().GetVertices();
        ASSERT_GE(vPoints.size(), 11u);
        const Wm4::Vector3f vMid = vPoints[vPoints.size() / 2];
        const Wm4::Vector3f vChordMid = 0.5f * (handle.GetStartFrame().GetOrigin() + handle.GetEndFrame().GetOrigin());
        // The chord midpoint is about 8.5 from the centre. Unflipped, the curve leaves along the
        // outward normals and its middle rises above the sphere; flipped, it dips at least 1 below
        // the chord.
        if (bFlip) {
            EXPECT_LT(vMid.Length(), vChordMid.Length() - 1.0f);
        } else {
            EXPECT_GT(vMid.Length(), 10.0f);
        }
        EXPECT_LT((vPoints.front() - handle.GetStartFrame().GetOrigin()).Length(), 1e-4f);
        EXPECT_LT((vPoints.back() - handle.GetEndFrame().GetOrigin()).Length(), 1e-4f);
    }
}

TEST(CurveHandleTest, InteriorRouteWithSmoothingKeepsItsEnds)
{
    auto pSphere = MakeSphere(10.0f);
    xgm::CurveHandle handle;
    handle.SetSurface(pSphere);
    handle.SetStartRadius(0.5f);
    handle.SetCollisionRadius(0.5f);
    const Wm4::Vector3f a = OnSphere(10.0f, 1.0f, 0.0f), b = OnSphere(10.0f, 2.0f, 2.5f);
    handle.InitializeInteriorRoute(a, b, false);
    EXPECT_EQ(xgm::CurveHandle::SmoothingRelaxation, handle.GetCurveMode());
    // Copied, not referenced, so that the route from before Update can be compared with what
    // Update leaves behind.
    const std::vector<Wm4::Vector3f> vRoute = handle.GetRoute().GetVertices();
    // Also protects the index vRoute.size() - 2 used below from wrapping round.
    ASSERT_GE(vRoute.size(), 4u);
    EXPECT_EQ(a, vRoute.front());
    EXPECT_EQ(b, vRoute.back());
    for (size_t i = 1; i + 1 < vRoute.size(); ++i) {
        EXPECT_LT(vRoute[i].Length(), 10.0f);
    }
    ASSERT_TRUE(handle.Update());
    const std::vector<Wm4::Vector3f>& vRelaxed = handle.GetCurve()->GetRestCurve().GetVertices();
    ASSERT_EQ(vRoute.size(), vRelaxed.size());
    // The first two and last two points are held during relaxation, which keeps the direction at
    // both ends as well as the end positions.
    for (size_t i : {size_t(0), size_t(1), vRoute.size() - 2, vRoute.size() - 1}) {
        EXPECT_EQ(vRoute[i], vRelaxed[i]) << i;
    }
    EXPECT_EQ(vRoute, handle.GetRoute().GetVertices());  // relaxing leaves the route

    xgm::GeometryBuffer buffer;
    handle.DrawCurve(buffer);
    // The route is drawn first in grey and the relaxed curve after it in red, so front() and
    // back() depend on that order.
    ASSERT_EQ(2u, buffer.m_LineStrips.size());
    EXPECT_EQ(Wm4::Vector4f(0.5f, 0.5f, 0.5f, 1.0f), buffer.m_LineStrips.front().Color);
    EXPECT_EQ(Wm4::Vector4f(1.0f, 0.2f, 0.2f, 1.0f), buffer.m_LineStrips.back().Color);
    EXPECT_EQ(vRelaxed, buffer.m_LineStrips.back().vPoints);
}

TEST(CurveHandleTest, InteriorRouteRelaxedAsRod)
{
    auto pSphere = MakeSphere(10.0f);
    xgm::CurveHandle handle;
    handle.SetSurface(pSphere);
    handle.SetStartRadius(0.5f);
    handle.SetSolveIterations(5);
    const Wm4::Vector3f a = OnSphere(10.0f, 1.0f, 0.0f), b = OnSphere(10.0f, 2.0f, 2.5f);
    handle.InitializeInteriorRoute(a, b, true);
    EXPECT_EQ(xgm::CurveHandle::RodRelaxation, handle.GetCurveMode());
    // Started after the route has been set up, so the text found below comes from Update and shows
    // that the rod solver ran.
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(handle.Update());
    EXPECT_NE(std::string::npos, capture.Text().find("[discrete_rod_hack] rod has "));
    const auto& vRelaxed = handle.GetCurve()->GetRestCurve().GetVertices();
    ASSERT_EQ(handle.GetRoute().VertexCount(), vRelaxed.size());
    // The exact shape is not fixed; finite coordinates within twice the sphere's radius are enough
    // to catch a solve that blows up.
    for (const Wm4::Vector3f& p : vRelaxed) {
        EXPECT_TRUE(std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z()));
        EXPECT_LT(p.Length(), 20.0f);
    }
}

TEST(CurveHandleTest, NoInteriorRouteFallsBackToTheInnerPoints)
{
    // A thin capped rod along X, radius 0.5, length 20.
    auto pRod = std::make_shared<xgm::GSurface>();
    xgm::GeneralizedCylinderGenerator generator;
    generator.m_nSlices = 32;
    generator.m_bCapStart = true;
    generator.m_bCapEnd = true;
    for (int i = 0; i <= 20; ++i) {
        xgm::GeneralizedCylinderGenerator::Section section;
        section.fRadius = 0.5f;
        section.vOrigin = Wm4::Vector3f(float(i), 0.0f, 0.0f);
        section.vAxisA = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
        section.vAxisB = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
        generator.m_vSections.push_back(section);
    }
    generator.Generate(*pRod->GetMesh());
    pRod->UpdateSpatialStructures(false, false, false);

    xgm::CurveHandle handle;
    handle.SetSurface(pRod);
    // Both points snap to the same spot: start and end share one cell, so
    // no route is found.
    const Wm4::Vector3f a(10.0f, 0.0f, 0.5f);
    xgm::DebugOutputCapture capture;
    handle.InitializeInteriorRoute(a, a, false);
    EXPECT_NE(std::string::npos, capture.Text().find("could not find path to endpoint"));
    const auto& vRoute = handle.GetRoute().GetVertices();
    ASSERT_EQ(4u, vRoute.size());
    // The fallback steps 0.1 inwards from each frame against its Z axis, which points out of the
    // rod here: from z = 0.5 to 0.4. The route is then start, inner start, inner end, end, so four
    // points remain even though both ends coincide.
    const Wm4::Vector3f aIn = handle.GetStartFrame().GetOrigin() - 0.1f * handle.GetStartFrame().GetZAxis();
    const Wm4::Vector3f bIn = handle.GetEndFrame().GetOrigin() - 0.1f * handle.GetEndFrame().GetZAxis();
    EXPECT_EQ((std::vector<Wm4::Vector3f>{a, aIn, bIn, a}), vRoute);
    EXPECT_NEAR(0.4f, aIn.Z(), 1e-3f);
}

}  // namespace
