// Topological operations of the face selection: rings, connected pieces,
// boundary strips, face groups, regions, inversion, border clean-up and the
// controlled flood.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "SelectionTestUtil.h"
#include "geometry/VectorUtil.h"
#include "platform/DebugOutput.h"

namespace {

using namespace seltest;

// An n x n grid of unit cells; cell (i, j) = k = j n + i holds triangles 2k
// (lower right) and 2k + 1 (upper left).
struct GridRig : Rig
{
    explicit GridRig(unsigned n = 4, bool bPolygons = false) : n(n)
    {
        MakeGrid(mesh, n, n);
        if (bPolygons) {
            AddCellPolygons();
        }
        Bind();
    }
    unsigned Cell(unsigned i, unsigned j) const { return j * n + i; }
    // Both triangles of every cell with i0 <= i < i1 and j0 <= j < j1.
    IDSet Cells(unsigned i0, unsigned i1, unsigned j0, unsigned j1) const
    {
        IDSet s;
        for (unsigned j = j0; j < j1; ++j) {
            for (unsigned i = i0; i < i1; ++i) {
                s.insert(2 * Cell(i, j));
                s.insert(2 * Cell(i, j) + 1);
            }
        }
        return s;
    }
    IDSet All() const { return Cells(0, n, 0, n); }
    unsigned n;
};

IDSet Minus(IDSet a, const IDSet& b)
{
    for (unsigned t : b) {
        a.erase(t);
    }
    return a;
}

// ---- Rings -----------------------------------------------------------------------

TEST(SelectionGrowth, GrowByOneRingsMatchesTheVertexRingOracle)
{
    for (unsigned nRings = 1; nRings <= 3; ++nRings) {
        GridRig rig(6);
        const IDSet start{2 * rig.Cell(2, 3)};
        rig.selection.Select(start, 1);
        rig.selection.GrowByOneRings(nRings);

        IDSet expected = start;
        for (unsigned k = 0; k < nRings; ++k) {
            expected = OneRingOracle(rig.mesh, expected);
        }
        EXPECT_EQ(rig.Selected(), expected) << nRings << " rings";
        EXPECT_TRUE(BitsMirrorSelection(rig.selection));
    }
}

TEST(SelectionGrowth, GrowByOneRingsHonoursTheFilter)
{
    GridRig rig(4);
    rig.selection.Select({2 * rig.Cell(1, 1)}, 1);
    // Only the cells of column 1 may be added.
    rig.selection.SetTriangleFilter([&rig](unsigned t) { return (t / 2) % rig.n == 1; });
    rig.selection.GrowByOneRings(5);
    EXPECT_EQ(rig.Selected(), rig.Cells(1, 2, 0, 4));
}

TEST(SelectionGrowth, GrowByZeroRingsStillResetsAndSignals)
{
    GridRig rig(4);
    rig.selection.Select({10, 11}, 1);
    rig.selection.SelectWithinDistance(0.5f, false, true);
    const IDSet before = rig.Selected();
    SignalLog log(rig.selection);
    rig.selection.GrowByOneRings(0);
    EXPECT_EQ(rig.Selected(), before);
    EXPECT_FALSE(rig.selection.HasGeodesicDistances());
    EXPECT_EQ(log.vCleared, (std::vector<bool>{false}));
}

TEST(SelectionGrowth, OperationsOnAnEmptySelectionDoNothing)
{
    const std::vector<std::pair<const char*, std::function<void(SurfaceAreaSelection&)>>> ops = {
        {"GrowByOneRings", [](SurfaceAreaSelection& s) { s.GrowByOneRings(2); }},
        {"ShrinkByOneRing", [](SurfaceAreaSelection& s) { s.ShrinkByOneRing(); }},
        {"ExpandToConnected", [](SurfaceAreaSelection& s) { s.ExpandToConnected(); }},
        {"ExpandAlongBoundary", [](SurfaceAreaSelection& s) { s.ExpandAlongBoundary(true); }},
        {"ExpandToFaceGroups", [](SurfaceAreaSelection& s) { s.ExpandToFaceGroups(); }},
        {"SelectWholeFaceGroups", [](SurfaceAreaSelection& s) { s.SelectWholeFaceGroups(); }},
        {"InvertSelection", [](SurfaceAreaSelection& s) { EXPECT_FALSE(s.InvertSelection()); }},
        {"InvertSelectionConnected", [](SurfaceAreaSelection& s) { EXPECT_FALSE(s.InvertSelectionConnected()); }},
    };
    for (const auto& op : ops) {
        GridRig rig(3);
        SignalLog log(rig.selection);
        op.second(rig.selection);
        EXPECT_FALSE(rig.selection.HasSelection()) << op.first;
        EXPECT_TRUE(log.vCleared.empty()) << op.first;
    }
}

TEST(SelectionGrowth, WhichOperationsDiscardTheDistances)
{
    const std::vector<std::tuple<const char*, std::function<void(GridRig&)>, bool>> ops = {
        {"GrowByOneRings", [](GridRig& r) { r.selection.GrowByOneRings(1); }, false},
        {"ShrinkByOneRing", [](GridRig& r) { r.selection.ShrinkByOneRing(); }, false},
        {"InvertSelection", [](GridRig& r) { r.selection.InvertSelection(); }, false},
        {"InvertSelectionConnected", [](GridRig& r) { r.selection.InvertSelectionConnected(); }, false},
        {"SelectAll", [](GridRig& r) { r.selection.SelectAll(); }, true},
        {"ExpandToConnected", [](GridRig& r) { r.selection.ExpandToConnected(); }, true},
        {"ExpandToFaceGroups", [](GridRig& r) { r.selection.ExpandToFaceGroups(); }, true},
        {"SelectConnectedRegion", [](GridRig& r) { r.selection.SelectConnectedRegion(0, false); }, true},
        {"OptimizeSelectionBoundary", [](GridRig& r) { r.selection.OptimizeSelectionBoundary(); }, true},
        {"Select", [](GridRig& r) { r.selection.Select({0}, 1); }, true},
    };
    for (const auto& op : ops) {
        GridRig rig(6);
        rig.selection.Select(rig.Cells(2, 4, 2, 4), 1);
        rig.selection.SelectWithinDistance(0.5f, false, true);
        ASSERT_TRUE(rig.selection.HasGeodesicDistances());
        std::get<1>(op)(rig);
        EXPECT_EQ(rig.selection.HasGeodesicDistances(), std::get<2>(op)) << std::get<0>(op);
    }
}

TEST(SelectionGrowth, ShrinkByOneRing)
{
    struct Case
    {
        const char* pName;
        std::function<IDSet(const GridRig&)> start;
        std::function<IDSet(const GridRig&)> expected;
    };
    const Case cases[] = {
        // The mesh boundary does not erode.
        {"wholeMesh", [](const GridRig& r) { return r.All(); }, [](const GridRig& r) { return r.All(); }},
        {"block", [](const GridRig& r) { return r.Cells(1, 5, 1, 5); },
         [](const GridRig& r) { return r.Cells(2, 4, 2, 4); }},
        {"singleInterior", [](const GridRig& r) { return IDSet{2 * r.Cell(3, 3)}; },
         [](const GridRig&) { return IDSet{}; }},
        // Only the side facing the rest of the mesh shrinks.
        {"bottomRows", [](const GridRig& r) { return r.Cells(0, 6, 0, 3); },
         [](const GridRig& r) { return r.Cells(0, 6, 0, 2); }},
    };
    for (const Case& c : cases) {
        GridRig rig(6);
        rig.selection.Select(c.start(rig), 1);
        rig.selection.ShrinkByOneRing();
        EXPECT_EQ(rig.Selected(), c.expected(rig)) << c.pName;
    }
}

TEST(SelectionGrowth, ShrinkGrowsBackToPolygonsThatKeptATriangle)
{
    GridRig rig(6, true);
    // Everything but the upper-left triangle of cell (3, 1): the region's
    // border vertices are that triangle's corners (3, 1), (4, 2) and (3, 2).
    const IDSet start = Minus(rig.All(), {2 * rig.Cell(3, 1) + 1});
    rig.selection.UpdateSelection(start, false);
    rig.selection.ShrinkByOneRing();

    const std::set<unsigned> border{1 * 7 + 3, 2 * 7 + 4, 2 * 7 + 3};
    IDSet kept;
    for (unsigned t : start) {
        const unsigned* p = rig.mesh.GetTriangle(t);
        if (border.count(p[0]) == 0 && border.count(p[1]) == 0 && border.count(p[2]) == 0) {
            kept.insert(t);
        }
    }
    IDSet expected;
    for (unsigned t : kept) {
        expected.insert(t & ~1u);
        expected.insert(t | 1u);
    }
    // Cell (2, 2) lost its lower-right triangle (corner (3, 2)) and got it back.
    const unsigned tBack = 2 * rig.Cell(2, 2);
    ASSERT_EQ(kept.count(tBack), 0u);
    ASSERT_EQ(expected.count(tBack), 1u);
    EXPECT_EQ(rig.Selected(), expected);
}

TEST(SelectionGrowth, SelectAll)
{
    GridRig rig(3);
    rig.mesh.RemoveTriangle(5);
    rig.Bind();
    rig.selection.SelectAll();
    EXPECT_EQ(rig.Selected(), Minus(rig.All(), {5}));

    rig.selection.SetTriangleFilter([](unsigned) { return false; });
    SignalLog log(rig.selection);
    rig.selection.SelectAll();
    EXPECT_FALSE(rig.selection.HasSelection());
    EXPECT_EQ(log.vCleared, (std::vector<bool>{false}));
}

// ---- Connected pieces and boundary strips -----------------------------------------------

TEST(SelectionGrowth, ExpandToConnectedStaysOnTheSelectedShell)
{
    Rig rig;
    MakeSphere(rig.mesh, 6, 8);
    const unsigned nFirstShell = rig.mesh.GetTriangleCount();
    MakeSphere(rig.mesh, 6, 8, 0.5f);
    rig.Bind();
    rig.selection.SetTriangleFilter([](unsigned) { return false; });  // not consulted
    rig.selection.UpdateSelection({3}, false);
    rig.selection.ExpandToConnected();
    IDSet expected;
    for (unsigned t = 0; t < nFirstShell; ++t) {
        expected.insert(t);
    }
    EXPECT_EQ(rig.Selected(), expected);
}

// Triangles with at least one boundary vertex.
IDSet BoundaryTouching(const VFTriangleMesh& mesh)
{
    IDSet s;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* p = mesh.GetTriangle(*it);
        if (mesh.IsBoundaryVertex(p[0]) || mesh.IsBoundaryVertex(p[1]) || mesh.IsBoundaryVertex(p[2])) {
            s.insert(*it);
        }
    }
    return s;
}

TEST(SelectionGrowth, ExpandAlongBoundaryFollowsTheBoundaryStrip)
{
    GridRig rig(4);
    const IDSet strip = BoundaryTouching(rig.mesh);
    ASSERT_EQ(strip.size(), 24u);

    rig.selection.Select({2 * rig.Cell(3, 0)}, 1);
    rig.selection.ExpandAlongBoundary(false);
    EXPECT_EQ(rig.Selected(), strip);

    // From an interior triangle whose neighbours touch no boundary vertex
    // nothing is added.
    GridRig inner(6);
    const unsigned tInner = 2 * inner.Cell(2, 2) + 1;
    inner.selection.Select({tInner}, 1);
    inner.selection.ExpandAlongBoundary(false);
    EXPECT_EQ(inner.Selected(), (IDSet{tInner}));
}

TEST(SelectionGrowth, ExpandAlongBoundaryOnAClosedMeshKeepsTheSelection)
{
    Rig rig;
    MakeSphere(rig.mesh, 6, 8);
    rig.pPolygons.reset(new xgm::MeshPolygons());
    const unsigned pair[2] = {4, 5};
    rig.pPolygons->AddPolygon(pair, 2);
    rig.Bind();
    rig.selection.UpdateSelection({4, 20}, false);
    rig.selection.ExpandAlongBoundary(true);
    EXPECT_EQ(rig.Selected(), (IDSet{4, 5, 20}));  // grown to its polygon only
}

TEST(SelectionGrowth, ExpandAlongBoundaryTakesInNeedleNeighbourhoods)
{
    for (bool bIncludeDegenerate : {false, true}) {
        Rig rig;
        MakeSphere(rig.mesh, 6, 8);
        // A new vertex almost on the edge between corners 0 and 1 makes a needle.
        rig.mesh.PokeTriangle(10, V3(0.5f, 0.499f, 0.001f));
        unsigned tNeedle = IMesh::InvalidID;
        for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
            V3 v[3];
            rig.mesh.GetTriVertices(*it, v);
            if (xgm::TriangleAspectRatio<float>(v[0], v[1], v[2]) > 10000.0f) {
                ASSERT_EQ(tNeedle, IMesh::InvalidID) << "one needle expected";
                tNeedle = *it;
            }
        }
        ASSERT_NE(tNeedle, IMesh::InvalidID);
        rig.Bind();
        rig.selection.Select({tNeedle}, 1);
        rig.selection.ExpandAlongBoundary(bIncludeDegenerate);
        const IDSet expected = bIncludeDegenerate ? OneRingOracle(rig.mesh, {tNeedle}) : IDSet{tNeedle};
        EXPECT_EQ(rig.Selected(), expected) << bIncludeDegenerate;
        EXPECT_GT(OneRingOracle(rig.mesh, {tNeedle}).size(), 5u);
    }
}

// ---- Face groups --------------------------------------------------------------------------

// Left half group 1, right half group 2, and the top-right cell group 1 again.
struct GroupRig : GridRig
{
    GroupRig() : GridRig(4)
    {
        for (unsigned t : All()) {
            mesh.SetTriangleGroup(t, (t / 2) % n < 2 ? 1 : 2);
        }
        for (unsigned t : Cells(3, 4, 3, 4)) {
            mesh.SetTriangleGroup(t, 1);
        }
    }
};

TEST(SelectionGrowth, FaceGroupOperations)
{
    GroupRig rig;
    const IDSet left = rig.Cells(0, 2, 0, 4);
    const IDSet corner = rig.Cells(3, 4, 3, 4);

    rig.selection.Select({0}, 1);
    rig.selection.ExpandToFaceGroups();
    EXPECT_EQ(rig.Selected(), left);

    rig.selection.Select({0}, 0);
    rig.selection.SelectWholeFaceGroups();
    IDSet both = left;
    both.insert(corner.begin(), corner.end());
    EXPECT_EQ(rig.Selected(), both);
}

TEST(SelectionGrowth, SelectGroupComponent)
{
    GroupRig rig;
    // The secondary group splits the left half: row 0 is a component of its own.
    for (unsigned t : rig.Cells(0, 2, 0, 1)) {
        rig.mesh.SetTriangleSecondaryGroup(t, 7);
    }
    rig.selection.SetTriangleFilter([](unsigned) { return false; });  // not consulted
    rig.selection.SelectGroupComponent(2 * rig.Cell(0, 2), false);
    EXPECT_EQ(rig.Selected(), rig.Cells(0, 2, 1, 4));

    rig.selection.SelectGroupComponent(0, false);
    EXPECT_EQ(rig.Selected(), rig.Cells(0, 2, 0, 4));

    rig.selection.ResetChangedBounds();
    rig.selection.SelectGroupComponent(2 * rig.Cell(1, 3), true);
    EXPECT_EQ(rig.Selected(), rig.Cells(0, 2, 0, 1));
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Max[1], 4.0f);

    const IDSet before = rig.Selected();
    rig.selection.SelectGroupComponent(IMesh::InvalidID, false);
    EXPECT_EQ(rig.Selected(), before);
}

// ---- Regions ----------------------------------------------------------------------------------

TEST(SelectionGrowth, SelectConnectedRegion)
{
    struct Case
    {
        const char* pName;
        std::function<IDSet(const GridRig&)> start;
        std::function<unsigned(const GridRig&)> seed;
        bool bRemove;
        std::function<IDSet(const GridRig&)> expected;
    };
    // Column 1 selected: its lower-right triangles face the right part, its
    // upper-left ones the left column.
    auto Column = [](const GridRig& r) { return r.Cells(1, 2, 0, 4); };
    const Case cases[] = {
        {"removeLonelySeed", [](const GridRig& r) { return IDSet{2 * r.Cell(1, 1), 2 * r.Cell(3, 3)}; },
         [](const GridRig& r) { return 2 * r.Cell(1, 1); }, true,
         [](const GridRig& r) { return IDSet{2 * r.Cell(3, 3)}; }},
        {"addFromSelectedSeed", Column, [](const GridRig& r) { return 2 * r.Cell(1, 0); }, false,
         [](const GridRig& r) { return r.Cells(1, 4, 0, 4); }},
        {"addFromUnselectedSeed", Column, [](const GridRig& r) { return 2 * r.Cell(0, 2); }, false,
         [](const GridRig& r) { return r.Cells(0, 2, 0, 4); }},
        {"removeSelectedRegion", [](const GridRig& r) { return r.Cells(0, 1, 0, 4); },
         [](const GridRig& r) { return 2 * r.Cell(0, 3); }, true, [](const GridRig&) { return IDSet{}; }},
        // An unselected seed to remove: only the seed goes (it was not selected).
        {"removeUnselectedSeed", Column, [](const GridRig& r) { return 2 * r.Cell(3, 3); }, true, Column},
    };
    for (const Case& c : cases) {
        GridRig rig(4);
        rig.selection.Select(c.start(rig), 1);
        rig.selection.SelectConnectedRegion(c.seed(rig), c.bRemove);
        EXPECT_EQ(rig.Selected(), c.expected(rig)) << c.pName;
        // The visited bit is back in the pool and left clear.
        EXPECT_TRUE(rig.mesh.AcquireFlagBit(8)) << c.pName;
        rig.mesh.ReleaseFlagBit(8);
        for (unsigned t : rig.All()) {
            ASSERT_FALSE(rig.mesh.IsTriangleFlagSet(t, 8)) << c.pName;
        }
    }
}

TEST(SelectionGrowth, SelectConnectedRegionReportsABusyBitAndGoesOn)
{
    GridRig rig(4);
    rig.selection.Select(rig.Cells(1, 2, 0, 4), 1);
    ASSERT_TRUE(rig.mesh.AcquireFlagBit(8));
    xgm::DebugOutputCapture capture;
    rig.selection.SelectConnectedRegion(2 * rig.Cell(1, 0), false);
    EXPECT_NE(capture.Text().find("bAllocatedBit"), std::string::npos);
    EXPECT_EQ(rig.Selected(), rig.Cells(1, 4, 0, 4));
    // The other pass still holds its bit.
    EXPECT_FALSE(rig.mesh.AcquireFlagBit(8));
    rig.mesh.ReleaseFlagBit(8);
}

// ---- Inversion ------------------------------------------------------------------------------------

TEST(SelectionGrowth, InvertSelection)
{
    GridRig rig(3);
    rig.selection.Select({0, 1, 2}, 1);
    rig.selection.SetTriangleFilter([](unsigned t) { return t != 17; });
    SignalLog log(rig.selection);
    EXPECT_TRUE(rig.selection.InvertSelection());
    EXPECT_EQ(rig.Selected(), Minus(rig.All(), {0, 1, 2, 17}));
    EXPECT_EQ(log.vCleared, (std::vector<bool>{false}));
    // The old region is part of the changed region.
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Min[0], 0.0f);
}

TEST(SelectionGrowth, InvertSelectionConnected)
{
    {
        // The larger of the two sides of a selected column.
        GridRig rig(4);
        rig.selection.Select(rig.Cells(1, 2, 0, 4), 1);
        rig.selection.SetTriangleFilter([](unsigned) { return false; });  // not consulted
        EXPECT_TRUE(rig.selection.InvertSelectionConnected());
        EXPECT_EQ(rig.Selected(), rig.Cells(2, 4, 0, 4));
    }
    {
        // A selection covering a whole shell leaves nothing: the other shell does not touch it.
        Rig rig;
        MakeSphere(rig.mesh, 4, 6);
        const unsigned nFirst = rig.mesh.GetTriangleCount();
        MakeSphere(rig.mesh, 4, 6, 0.5f);
        rig.Bind();
        IDSet shell;
        for (unsigned t = 0; t < nFirst; ++t) {
            shell.insert(t);
        }
        rig.selection.Select(shell, 1);
        EXPECT_TRUE(rig.selection.InvertSelectionConnected());
        EXPECT_FALSE(rig.selection.HasSelection());
    }
}

// ---- Border clean-up ----------------------------------------------------------------------------

TEST(SelectionGrowth, OptimizeSelectionBoundaryCases)
{
    struct Case
    {
        const char* pName;
        std::function<IDSet(const GridRig&)> start;
        bool bResult;
        std::function<IDSet(const GridRig&)> expected;
    };
    const Case cases[] = {
        // An isolated interior triangle is a fin; removing it would empty the selection.
        {"isolatedInterior", [](const GridRig& r) { return IDSet{2 * r.Cell(1, 1)}; }, false,
         [](const GridRig& r) { return IDSet{2 * r.Cell(1, 1)}; }},
        // A triangle with a boundary edge is never a fin.
        {"boundaryTriangle", [](const GridRig&) { return IDSet{0}; }, false, [](const GridRig&) { return IDSet{0}; }},
        // An unselected triangle with three selected neighbours is filled in.
        {"hole", [](const GridRig& r) { return Minus(r.All(), {2 * r.Cell(1, 1)}); }, true,
         [](const GridRig& r) { return r.All(); }},
        // Lower-right of cell (1, 1) has one selected neighbour; its two
        // unselected neighbours have two each and are filled first, then it.
        {"chain", [](const GridRig& r) {
             return Minus(r.All(), {2 * r.Cell(1, 1), 2 * r.Cell(1, 1) + 1, 2 * r.Cell(2, 1) + 1});
         },
         true, [](const GridRig& r) { return r.All(); }},
        {"cleanAlready", [](const GridRig& r) { return r.All(); }, false, [](const GridRig& r) { return r.All(); }},
    };
    for (const Case& c : cases) {
        GridRig rig(4);
        rig.selection.Select(c.start(rig), 1);
        EXPECT_EQ(rig.selection.OptimizeSelectionBoundary(), c.bResult) << c.pName;
        EXPECT_EQ(rig.Selected(), c.expected(rig)) << c.pName;
        EXPECT_TRUE(BitsMirrorSelection(rig.selection)) << c.pName;
    }
}

// After a successful clean-up no notch (unselected triangle with two or more
// selected edge neighbours) and no fin (selected triangle with three real
// neighbours of which at most one is selected) is left, and no selected
// triangle with a boundary edge was lost.
TEST(SelectionGrowth, OptimizeSelectionBoundaryLeavesNoNotchOrFin)
{
    std::mt19937 rng(20240611u);
    for (int nTrial = 0; nTrial < 40; ++nTrial) {
        GridRig rig(7);
        IDSet start;
        std::bernoulli_distribution pick(0.3 + 0.01 * nTrial);
        for (unsigned t : rig.All()) {
            if (pick(rng)) {
                start.insert(t);
            }
        }
        rig.selection.Select(start, 1);
        const bool bResult = rig.selection.OptimizeSelectionBoundary();
        const IDSet& selected = rig.selection.GetSelectionSet();
        if (!bResult) {
            continue;
        }
        ASSERT_FALSE(selected.empty());
        for (unsigned t : rig.All()) {
            unsigned nbr[3];
            rig.mesh.GetTriNeighbourTris(t, nbr);
            int nReal = 0;
            int nSelected = 0;
            for (unsigned u : nbr) {
                if (u != IMesh::InvalidID) {
                    ++nReal;
                    nSelected += selected.count(u) != 0 ? 1 : 0;
                }
            }
            if (selected.count(t) != 0) {
                EXPECT_FALSE(nReal == 3 && nSelected <= 1) << "fin " << t << " in trial " << nTrial;
            } else {
                EXPECT_LT(nSelected, 2) << "notch " << t << " in trial " << nTrial;
                EXPECT_FALSE(nReal < 3 && start.count(t) != 0) << "boundary triangle " << t << " lost";
            }
        }
    }
}

// ---- Controlled flood -------------------------------------------------------------------------

class RuleControl : public SurfaceAreaSelection::IFloodControl
{
public:
    explicit RuleControl(std::function<bool(unsigned, unsigned)> rule) : m_Rule(std::move(rule)) {}
    bool CanFlood(unsigned from, unsigned to) override
    {
        m_Asked[to].insert(from);
        return m_Rule(from, to);
    }
    std::map<unsigned, IDSet> m_Asked;

private:
    std::function<bool(unsigned, unsigned)> m_Rule;
};

TEST(SelectionGrowth, FloodFromSavedSelection)
{
    GridRig rig(3);
    rig.selection.Select({0}, 1);
    rig.selection.SaveSelection();
    rig.selection.Select({16}, 0);  // the flood starts from the saved set, not from this

    // Triangle 6 refused from triangle 1 only: it is reached from another side.
    RuleControl refuseOnce([](unsigned from, unsigned to) { return !(from == 1 && to == 6); });
    rig.selection.FloodFromSavedSelection(refuseOnce);
    EXPECT_EQ(rig.Selected(), rig.All());
    EXPECT_GE(refuseOnce.m_Asked[6].size(), 2u);

    RuleControl refuseAlways([](unsigned, unsigned to) { return to != 6; });
    rig.selection.FloodFromSavedSelection(refuseAlways);
    EXPECT_EQ(rig.Selected(), Minus(rig.All(), {6}));

    // Only the left column: the flood can also shrink back toward the saved set.
    RuleControl leftColumn([](unsigned, unsigned to) { return (to / 2) % 3 == 0; });
    rig.selection.FloodFromSavedSelection(leftColumn);
    EXPECT_EQ(rig.Selected(), rig.Cells(0, 1, 0, 3));
    EXPECT_EQ(rig.selection.GetSavedSelection(), (IDSet{0}));
}

}  // namespace
