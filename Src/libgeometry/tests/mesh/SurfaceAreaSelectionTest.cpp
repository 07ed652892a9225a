// The face selection's set operations, queries, text form and drawing.

#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include "SelectionTestUtil.h"
#include "platform/GLRecorder.h"

namespace {

using namespace seltest;

// A 3 x 3 grid: 18 triangles, cell k holds triangles 2k and 2k + 1.
struct GridRig : Rig
{
    // With bPolygons the two triangles of a cell form one polygon, so selecting triangle 4 also
    // brings in 5. Without it the triangles are picked one by one.
    explicit GridRig(bool bPolygons = false)
    {
        MakeGrid(mesh, 3, 3);
        if (bPolygons) {
            AddCellPolygons();
        }
        Bind();
    }
};

// ---- Select ------------------------------------------------------------------------

struct SelectCase
{
    const char* pName;
    IDSet initial;
    IDSet input;
    // 0 replaces the selection, 1 adds to it and 2 removes from it. Other values leave the set
    // alone and emit nothing.
    int nMode;
    IDSet expected;
    // One entry per signal, in order: true for a clear, false for an update. A replace clears
    // first and then updates, hence {true, false}.
    std::vector<bool> signals;  // emitted by the Select call itself
};

class SelectModes : public ::testing::TestWithParam<SelectCase>
{
};

TEST_P(SelectModes, GiveTheExpectedSetAndSignals)
{
    const SelectCase& c = GetParam();
    GridRig rig;
    // Triangle 7 may never be added.
    rig.selection.SetTriangleFilter([](unsigned t) { return t != 7; });
    rig.selection.Select(c.initial, 1);
    // The log is attached after the initial Select, so its entries come from the call under test
    // alone.
    SignalLog log(rig.selection);

    rig.selection.Select(c.input, c.nMode);

    EXPECT_EQ(rig.Selected(), c.expected);
    EXPECT_EQ(log.vCleared, c.signals);
    EXPECT_TRUE(BitsMirrorSelection(rig.selection));
}

// The grid's ids run from 0 to 17, so 18 is the first one past the end. In the add row, 2 gets in,
// 7 is stopped by the filter, and 18 and InvalidID by the validity check. The remove row lists 99,
// which is not selected and so has no effect.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectModes,
    ::testing::Values(
        SelectCase{"UnknownModeChangesNothing", {1, 2}, {3}, 3, {1, 2}, {}},
        SelectCase{"NegativeModeChangesNothing", {1, 2}, {3}, -1, {1, 2}, {}},
        SelectCase{"ReplaceWithEmptyClears", {1, 2}, {}, 0, {}, {true, false}},
        SelectCase{"ReplaceKeepsOnlyValidAccepted", {1, 2}, {4, 7, 99, IMesh::InvalidID}, 0, {4}, {true, false}},
        SelectCase{"AddSkipsInvalidAndRejected", {1}, {2, 7, 18, IMesh::InvalidID}, 1, {1, 2}, {false}},
        SelectCase{"RemoveIgnoresFilterAndValidity", {1, 2, 3}, {2, 99}, 2, {1, 3}, {false}}),
    [](const ::testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.pName); });

TEST(SurfaceAreaSelection, RemoveTakesOutFilterRejectedTriangles)
{
    GridRig rig;
    rig.selection.Select({5, 7}, 1);
    // The filter has to come after the first Select. Set earlier, it would have kept 7 out, and
    // there would be nothing for the removal to prove. Mode 2 does not ask the filter, so a
    // triangle selected under an older filter can still be taken out.
    rig.selection.SetTriangleFilter([](unsigned t) { return t != 7; });
    rig.selection.Select({7}, 2);
    EXPECT_EQ(rig.Selected(), (IDSet{5}));
}

struct PolygonCase
{
    bool bPolygons;
    int nMode;
    IDSet initial;
    IDSet input;
    IDSet expected;
};

// Select applies the mode first and grows the result to whole polygons afterwards. Removing 5 from
// {4, 5} leaves 4, whose polygon brings 5 back; removing both leaves nothing to grow from.
// ModifySelection works the other way round: it grows the given ids first, so there one triangle
// takes its whole polygon out.
TEST(SurfaceAreaSelection, SelectGrowsToWholePolygonsOnlyWhenBound)
{
    const PolygonCase cases[] = {
        {true, 0, {}, {4}, {4, 5}},
        {true, 1, {0, 1}, {9}, {0, 1, 8, 9}},
        // A removed triangle whose polygon keeps a selected triangle comes back.
        {true, 2, {4, 5}, {5}, {4, 5}},
        {true, 2, {4, 5}, {4, 5}, {}},
        {false, 0, {}, {4}, {4}},
        {false, 1, {0}, {9}, {0, 9}},
        {false, 2, {4, 5}, {5}, {4}},
    };
    for (const PolygonCase& c : cases) {
        GridRig rig(c.bPolygons);
        rig.selection.Select(c.initial, 1);
        rig.selection.Select(c.input, c.nMode);
        EXPECT_EQ(rig.Selected(), c.expected) << "polygons " << c.bPolygons << " mode " << c.nMode;
        EXPECT_TRUE(BitsMirrorSelection(rig.selection));
    }
}

// An unbound selection has a bit set of size 0. Binding sizes it to the mesh, 18 bits here, before
// anything is selected.
TEST(SurfaceAreaSelection, ConstructionAndBindingClear)
{
    SurfaceAreaSelection selection;
    EXPECT_FALSE(selection.HasSelection());
    EXPECT_EQ(selection.GetSelectionBitSet().size(), 0u);

    GridRig rig;
    // The bit set is sized by the mesh's triangles, not by the number selected.
    EXPECT_EQ(rig.selection.GetSelectionBitSet().size(), 18u);
    // Unit grid: per triangle two unit sides and a diagonal.
    EXPECT_NEAR(rig.selection.GetAverageEdgeLength(), (2.0 + std::sqrt(2.0)) / 3.0, 1e-5);
    // The expected value is 0.15, which goes with the grid's side of 3 and not with its diagonal
    // of about 4.24.
    EXPECT_FLOAT_EQ(rig.selection.GetJoinDistance(), 0.05f * 3.0f);

    rig.selection.Select({1}, 1);
    SignalLog log(rig.selection);
    // Binding the same mesh again still drops the selection. It emits a single clear, without the
    // update signal that follows the clear in a replace.
    rig.selection.SetMesh(&rig.mesh, nullptr, rig.pOctree.get());
    EXPECT_FALSE(rig.selection.HasSelection());
    EXPECT_EQ(log.vCleared, (std::vector<bool>{true}));
}

TEST(SurfaceAreaSelection, UpdateSelectionTrustsIdsButDropsIdsPastTheBound)
{
    GridRig rig;
    // A filter that rejects everything shows that UpdateSelection does not consult it: 3 and 17
    // get in all the same. The bound still holds, so 18 and 500 are dropped and cannot index past
    // the 18 bits.
    rig.selection.SetTriangleFilter([](unsigned) { return false; });
    rig.selection.UpdateSelection({3, 17, 18, 500}, false);
    EXPECT_EQ(rig.Selected(), (IDSet{3, 17}));
    EXPECT_TRUE(BitsMirrorSelection(rig.selection));
}

// ---- Bounds ----------------------------------------------------------------------------

TEST(SurfaceAreaSelection, SelectionBoundsOnlyGrowChangedBoundsUntilReset)
{
    GridRig rig;
    rig.selection.Select({0}, 1);   // cell (0, 0)
    rig.selection.Select({16}, 1);  // cell (2, 2): corners up to (3, 3)
    // Removing triangle 16 does not shrink the selection bounds; they stay at 3 although triangle
    // 0, which ends at 1, is all that remains. Code that reads these bounds gets a box that
    // encloses the selection but may be larger than it.
    rig.selection.Select({16}, 2);

    EXPECT_FLOAT_EQ(rig.selection.GetSelectionBounds().Max[0], 3.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetSelectionBounds().Max[1], 3.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Max[0], 3.0f);

    rig.selection.ResetChangedBounds();
    // An empty box is inverted, with Min at FLT_MAX and Max at -FLT_MAX, so the first point grown
    // into it sets both ends. Code that uses the box must allow for this state.
    EXPECT_EQ(rig.selection.GetChangedBounds().Min[0], FLT_MAX);
    EXPECT_EQ(rig.selection.GetChangedBounds().Max[0], -FLT_MAX);
    EXPECT_FLOAT_EQ(rig.selection.GetSelectionBounds().Max[0], 3.0f);

    // Painting a triangle away marks its own region changed.
    rig.selection.ModifySelection(IDSet{0}, false);
    // Triangle 0 spans 0 to 1 in x, and after the reset it is the whole changed region. The
    // selection is now empty, yet its bounds still reach 3, because painting away does not shrink
    // them either.
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Min[0], 0.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Max[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetSelectionBounds().Max[0], 3.0f);

    // Clearing is what returns the selection bounds to the inverted empty box.
    rig.selection.ClearSelection();
    EXPECT_EQ(rig.selection.GetSelectionBounds().Min[0], FLT_MAX);
}

TEST(SurfaceAreaSelection, RemovingMarksTheRemovedRegionChanged)
{
    GridRig rig;
    rig.selection.Select({0, 16}, 1);
    // Without this reset the changed box would already reach 3 from the first Select, and the
    // checks below would say nothing about the removal.
    rig.selection.ResetChangedBounds();
    rig.selection.Select({16}, 2);  // cell (2, 2): corners up to (3, 3)
    EXPECT_EQ(rig.Selected(), (IDSet{0}));
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Max[0], 3.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Max[1], 3.0f);
}

TEST(SurfaceAreaSelection, ReplaceMarksTheOldRegionChanged)
{
    GridRig rig;
    rig.selection.Select({16}, 1);
    // The clear inside a replace restarts the selection bounds, which end at 1 for triangle 0, but
    // it does not empty the changed bounds. Those still cover triangle 16's old place up to 3, so
    // one redraw of that box updates both regions.
    rig.selection.Select({0}, 0);
    const Wm4::AxisAlignedBox3f& changed = rig.selection.GetChangedBounds();
    EXPECT_FLOAT_EQ(changed.Min[0], 0.0f);
    EXPECT_FLOAT_EQ(changed.Max[0], 3.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetSelectionBounds().Max[0], 1.0f);
}

// An undo gives the selection a smaller set straight through UpdateSelection:
// the triangles that left it have to be redrawn without their highlight.
TEST(SurfaceAreaSelection, UpdatingToASmallerSetMarksTheTrianglesThatLeftChanged)
{
    GridRig rig;
    rig.selection.Select({0, 16}, 1);
    rig.selection.ResetChangedBounds();
    rig.selection.UpdateSelection({0}, false);
    // Min 0 comes from triangle 0, which stays selected, and Max 3 from triangle 16, which left.
    // The changed box therefore spans the old set as well as the new one.
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Min[0], 0.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Max[0], 3.0f);  // cell (2, 2) left

    rig.selection.ResetChangedBounds();
    // With an empty new set, the region can come only from the old selection, triangle 0, so it
    // ends at 1.
    rig.selection.UpdateSelection({}, false);
    EXPECT_FALSE(rig.selection.HasSelection());
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Min[0], 0.0f);
    EXPECT_FLOAT_EQ(rig.selection.GetChangedBounds().Max[0], 1.0f);  // cell (0, 0) left
}

// ---- Painting ---------------------------------------------------------------------------

TEST(SurfaceAreaSelection, ModifySelectionPaintsWholePolygonsWithoutFilter)
{
    GridRig rig(true);
    rig.selection.SetTriangleFilter([](unsigned) { return false; });
    SignalLog log(rig.selection);
    // The ids grow to their polygons before they are applied: 2 brings 3, and 9 brings 8. Painting
    // also passes over the filter, which here rejects everything.
    EXPECT_TRUE(rig.selection.ModifySelection(std::vector<unsigned>{2, 9}, true));
    EXPECT_EQ(rig.Selected(), (IDSet{2, 3, 8, 9}));
    // Naming 3 alone takes out 2 as well, since the growth comes before the removal.
    EXPECT_TRUE(rig.selection.ModifySelection(IDSet{3}, false));
    EXPECT_EQ(rig.Selected(), (IDSet{8, 9}));
    EXPECT_EQ(log.vCleared, (std::vector<bool>{false, false}));
    EXPECT_TRUE(BitsMirrorSelection(rig.selection));
}

TEST(SurfaceAreaSelection, ModifySelectionWithoutPolygonsTakesTheIdsAlone)
{
    GridRig rig;
    // Id 40 lies past the 18 triangles and is dropped. With no polygons bound, 2 does not bring 3
    // along.
    rig.selection.ModifySelection(IDSet{2, 40}, true);
    EXPECT_EQ(rig.Selected(), (IDSet{2}));
    EXPECT_TRUE(BitsMirrorSelection(rig.selection));
}

TEST(SurfaceAreaSelection, ToggleTriangleAtPoint)
{
    GridRig rig(true);
    // Above the lower-right triangle of cell (1, 1): triangle 8.
    const V3 p(1.8f, 1.2f, 0.5f);
    struct Step
    {
        bool bAdd;
        bool bResult;
        IDSet expected;
    };
    // The steps share one rig, so their order matters: each starts from the set the previous one
    // left. The result tells whether the set changed, so removing from an empty set and adding the
    // same polygon twice both give false.
    const Step steps[] = {
        {false, false, {}},
        {true, true, {8, 9}},
        {true, false, {8, 9}},
        {false, true, {}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(rig.selection.ToggleTriangleAtPoint(p, s.bAdd), s.bResult) << "add " << s.bAdd;
        EXPECT_EQ(rig.Selected(), s.expected);
    }
    EXPECT_TRUE(BitsMirrorSelection(rig.selection));

    // With no mesh bound there is no triangle to find, so the call reports no change.
    SurfaceAreaSelection unbound;
    EXPECT_FALSE(unbound.ToggleTriangleAtPoint(p, true));
}

TEST(SurfaceAreaSelection, IsPointOnSelection)
{
    GridRig rig;
    rig.selection.Select({8}, 1);
    EXPECT_TRUE(rig.selection.IsPointOnSelection(V3(1.8f, 1.2f, 2.0f)));
    // This point mirrors the first across the cell's diagonal and falls on triangle 9. That one is
    // unselected, because this rig has no polygons to bring it in with 8.
    EXPECT_FALSE(rig.selection.IsPointOnSelection(V3(1.2f, 1.8f, 2.0f)));
}

TEST(SurfaceAreaSelection, SavedSelection)
{
    GridRig rig(true);
    rig.selection.Select({2}, 1);
    rig.selection.SaveSelection();
    rig.selection.Select({10}, 0);
    EXPECT_EQ(rig.selection.GetSavedSelection(), (IDSet{2, 3}));
    // Restoring hands the saved set back and empties the store, so a second restore would need
    // another save.
    rig.selection.RestoreSavedSelection();
    EXPECT_EQ(rig.Selected(), (IDSet{2, 3}));
    EXPECT_TRUE(rig.selection.GetSavedSelection().empty());

    rig.selection.SaveSelection();
    rig.selection.SelectWithinDistance(0.5f, false, true);
    ASSERT_TRUE(rig.selection.HasGeodesicDistances());
    rig.selection.ClearSelection();
    EXPECT_EQ(rig.selection.GetSavedSelection(), (IDSet{2, 3}));  // a clear keeps it
    rig.selection.SelectWithinDistance(0.5f, false, true);
    // Dropping the saved set also ends the distance selection: the geodesic distances go and the
    // distance returns to 0.
    rig.selection.ClearSavedSelection();
    EXPECT_TRUE(rig.selection.GetSavedSelection().empty());
    EXPECT_FALSE(rig.selection.HasGeodesicDistances());
    EXPECT_EQ(rig.selection.GetDistance(), 0.0f);
}

// ---- Queries --------------------------------------------------------------------------------

TEST(SurfaceAreaSelection, GetSelectedTrianglesKeepsBitsOfARightSizedSet)
{
    GridRig rig;
    rig.selection.Select({4}, 1);

    // A set whose size already matches the mesh is added to, not overwritten, so bit 1 survives
    // next to 4. A caller who wants the selection alone must pass a clean set. A set of another
    // size is rebuilt at 18 bits and loses what it held.
    xgm::BitSet sized(18);
    sized.Set(1);
    rig.selection.GetSelectedTriangles(sized);
    EXPECT_TRUE(sized.Get(1));
    EXPECT_TRUE(sized.Get(4));
    EXPECT_EQ(sized.CountSet(), 2u);

    xgm::BitSet wrong(5);
    wrong.Set(1);
    rig.selection.GetSelectedTriangles(wrong);
    EXPECT_EQ(wrong.size(), 18u);
    EXPECT_FALSE(wrong.Get(1));
    EXPECT_EQ(wrong.CountSet(), 1u);
}

TEST(SurfaceAreaSelection, GetTrianglesAndVertices)
{
    GridRig rig;
    rig.mesh.RemoveTriangle(17);  // a free slot must not be reported as unselected
    rig.Bind();
    rig.selection.Select({0, 1, 3}, 1);

    std::vector<unsigned> vSelected;
    rig.selection.GetTriangles(vSelected, true);
    EXPECT_EQ(vSelected, (std::vector<unsigned>{0, 1, 3}));
    IDSet unselected;
    rig.selection.GetTriangles(unselected, false);
    // 18 triangles less the removed one and the three selected leave 14.
    EXPECT_EQ(unselected.size(), 14u);
    EXPECT_EQ(unselected.count(17), 0u);
    EXPECT_EQ(unselected.count(0), 0u);

    // Triangles 0 (0, 1, 5), 1 (0, 5, 4), 3 (1, 6, 5): first-use order, shared once.
    std::vector<unsigned> vVertices{99};
    // The 99 put in beforehand must be gone, since the output is replaced. Triangle 0 contributes
    // 0, 1, 5; triangle 1 adds 4; triangle 3 adds 6.
    rig.selection.GetVertices(vVertices, true);
    EXPECT_EQ(vVertices, (std::vector<unsigned>{0, 1, 5, 4, 6}));

    rig.selection.GetVertices(vVertices, false);
    EXPECT_EQ(std::set<unsigned>(vVertices.begin(), vVertices.end()).size(), vVertices.size());
}

// Connected means joined through edges. In the chain, 0 meets 1 along edge 0-5 and 3 along edge
// 1-5, and 3 meets 2 along 1-6. Triangles 0 (0, 1, 5) and 6 (4, 5, 9) have vertex 5 alone in
// common and count as two pieces. An empty selection is not connected, while a single triangle is.
TEST(SurfaceAreaSelection, IsConnected)
{
    struct Case
    {
        const char* pName;
        IDSet selected;
        bool bConnected;
    };
    // Triangles 1 and 6 share only vertex 5; 0 and 1 share an edge.
    const Case cases[] = {
        {"empty", {}, false},
        {"single", {4}, true},
        {"shareOnlyAVertex", {0, 6}, false},
        {"shareAnEdge", {0, 1}, true},
        {"chain", {0, 1, 3, 2}, true},
        {"twoPieces", {0, 1, 16, 17}, false},
    };
    for (const Case& c : cases) {
        GridRig rig;
        rig.selection.Select(c.selected, 1);
        EXPECT_EQ(rig.selection.IsConnected(&rig.mesh), c.bConnected) << c.pName;
        // A null mesh gives the same answer as passing the bound one.
        EXPECT_EQ(rig.selection.IsConnected(nullptr), c.bConnected) << c.pName;
    }
}

TEST(SurfaceAreaSelection, HasSelectionOrCurve)
{
    GridRig rig;
    EXPECT_FALSE(rig.selection.HasSelectionOrCurve());
    rig.selection.AddStrokePoint(xgm::Frame3f(V3(0.5f, 0.5f, 0.0f)));
    rig.selection.AddStrokePoint(xgm::Frame3f(V3(2.5f, 0.5f, 0.0f)));
    // An open curve encloses no faces, so HasSelection stays false while the combined query
    // already reports the curve.
    rig.selection.EndStroke();  // an open curve
    EXPECT_FALSE(rig.selection.HasSelection());
    EXPECT_TRUE(rig.selection.HasSelectionOrCurve());
}

TEST(SurfaceAreaSelection, ExtractSubMesh)
{
    GridRig rig;
    rig.selection.Select({0, 1}, 1);
    VFTriangleMesh target;
    // The target starts with 2 triangles and 4 vertices of its own. The same counts after
    // extraction show that the old content was replaced; appending would give 4 and 8. The second
    // call extracts the unselected rest, 18 - 2 = 16.
    MakeGrid(target, 1, 1);
    rig.selection.ExtractSubMesh(target, true);
    EXPECT_EQ(target.GetTriangleCount(), 2u);
    EXPECT_EQ(target.GetVertexCount(), 4u);
    rig.selection.ExtractSubMesh(target, false);
    EXPECT_EQ(target.GetTriangleCount(), 16u);
}

// ---- Text form ---------------------------------------------------------------------------

TEST(SurfaceAreaSelection, StoreRestoreRoundTrip)
{
    GridRig rig;
    rig.selection.Select({0, 5, 17}, 1);
    std::ostringstream out;
    ASSERT_TRUE(rig.selection.Store(out));
    // One id per line in ascending order, so equal selections give equal text.
    EXPECT_EQ(out.str(), "0\n5\n17\n");

    GridRig other;
    std::istringstream in(out.str());
    SignalLog log(other.selection);
    ASSERT_TRUE(other.selection.Restore(in));
    EXPECT_EQ(other.Selected(), (IDSet{0, 5, 17}));
    EXPECT_TRUE(BitsMirrorSelection(other.selection));
    EXPECT_TRUE(other.selection.IsCurveClosed());
    EXPECT_EQ(log.vCleared.front(), true);
}

TEST(SurfaceAreaSelection, RestoreSkipsIdsThatAreNotTriangles)
{
    GridRig rig;
    rig.mesh.RemoveTriangle(3);
    // Ids are separated by any white space, so two on a line and leading blanks are fine. Triangle
    // 3 was removed, 18 is past the end, and 4294967295 fits 32 bits but names no triangle; all
    // three are well-formed numbers and are skipped without failing the restore.
    std::istringstream in("1 3\n18\n4294967295\n  2\n");
    ASSERT_TRUE(rig.selection.Restore(in));
    EXPECT_EQ(rig.Selected(), (IDSet{1, 2}));
}

TEST(SurfaceAreaSelection, RestoreOfDamagedTextFailsWithoutChange)
{
    // Each text holds a token that is not a plain 32-bit number. Ordinary stream extraction into
    // an unsigned would wrap -3 round and read 1 from 1.5, so tokens must be checked whole.
    // 4294967296 is one past the largest 32-bit value and fails, where 4294967295 is merely
    // skipped.
    const char* damaged[] = {
        "1\nabc\n", "1\n-3\n", "4294967296\n", "1.5\n", "2x\n", "99999999999999999999\n", "\x01\xff\n",
    };
    for (const char* pText : damaged) {
        GridRig rig;
        rig.selection.Select({7, 8}, 1);
        SignalLog log(rig.selection);
        std::istringstream in(pText);
        // Some texts begin with a valid 1, so the whole input has to be parsed before the
        // selection is touched. Not even a clear signal may go out on failure.
        EXPECT_FALSE(rig.selection.Restore(in)) << pText;
        EXPECT_EQ(rig.Selected(), (IDSet{7, 8})) << pText;
        EXPECT_TRUE(log.vCleared.empty()) << pText;
    }
}

TEST(SurfaceAreaSelection, StoreAndRestoreRefuseFailedStreams)
{
    GridRig rig;
    rig.selection.Select({4}, 1);
    std::ostringstream out;
    out.setstate(std::ios::failbit);
    EXPECT_FALSE(rig.selection.Store(out));
    // The text itself is valid, so the refusal can come only from the stream's state.
    std::istringstream in("1\n");
    in.setstate(std::ios::failbit);
    EXPECT_FALSE(rig.selection.Restore(in));
    EXPECT_EQ(rig.Selected(), (IDSet{4}));
}

TEST(SurfaceAreaSelection, EmptyTextRestoresAnEmptySelection)
{
    GridRig rig;
    rig.selection.Select({4}, 1);
    // No ids at all is a valid stored form, that of an empty selection, and must not be confused
    // with a failed read.
    std::istringstream in("");
    EXPECT_TRUE(rig.selection.Restore(in));
    EXPECT_FALSE(rig.selection.HasSelection());
}

TEST(SurfaceAreaSelection, WriteSelectedAsOBJ)
{
    GridRig rig;
    rig.selection.Select({0, 1, 3}, 1);
    std::ostringstream out;
    ASSERT_TRUE(rig.selection.WriteSelectedAsOBJ(out));
    VFTriangleMesh readBack;
    std::istringstream in(out.str());
    ASSERT_TRUE(readBack.ReadOBJ(in));
    EXPECT_EQ(readBack.GetTriangleCount(), 3u);
    // The three triangles share corners, so five vertices are written; unshared corners would give
    // nine.
    EXPECT_EQ(readBack.GetVertexCount(), 5u);

    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(rig.selection.WriteSelectedAsOBJ(failed));
}

TEST(SurfaceAreaSelection, FaceFilterValidityFunction)
{
    FaceFilterValidityFunction odd([](unsigned t) { return (t & 1u) != 0; });
    EXPECT_TRUE(odd.IsValid(3));
    EXPECT_FALSE(odd.IsValid(4));
    FaceFilterValidityFunction empty{std::function<bool(unsigned)>()};
    // An empty function is accepted at construction, and std::function throws when it is called.
    EXPECT_THROW(empty.IsValid(1), std::bad_function_call);
}

// ---- Drawing ----------------------------------------------------------------------------

TEST(SurfaceAreaSelection, DrawSelectionCompilesOnceAndReplays)
{
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    {
        // The rig lives in an inner block so that its destructor runs while the recorder is still
        // in use, and the release of the display list can be counted after the block.
        GridRig rig;
        rig.selection.Select({0, 1, 2}, 1);
        const Wm4::Vector4f vColor(0.2f, 0.3f, 0.4f, 0.5f);

        rig.selection.DrawSelection(vColor, true);
        EXPECT_EQ(rec.CountCalls("GenLists"), 1u);
        EXPECT_EQ(rec.CountCalls("NewList"), 1u);
        EXPECT_EQ(rec.CountPrimitives(GL_TRIANGLES), 3u);
        EXPECT_EQ(rec.CountCalls("PolygonOffset"), 1u);
        EXPECT_TRUE(rec.IsBalanced());
        const std::vector<xgm::GLRecorder::Vertex> vVertices = rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(vVertices.size(), 9u);
        EXPECT_FLOAT_EQ(vVertices[0].color[3], 0.5f);
        EXPECT_FLOAT_EQ(vVertices[0].normal[2], 1.0f);

        rec.Clear();
        // The offset flag differs from the first call, yet the list is replayed and not rebuilt.
        // The polygon offset is therefore set outside the list.
        rig.selection.DrawSelection(vColor, false);
        EXPECT_EQ(rec.CountCalls("NewList"), 0u);
        EXPECT_EQ(rec.CountCalls("CallList"), 1u);
        EXPECT_EQ(rec.CountCalls("PolygonOffset"), 0u);
        EXPECT_EQ(rec.CountPrimitives(GL_TRIANGLES), 3u);  // replayed

        rec.Clear();
        rig.selection.Select({5}, 1);
        rig.selection.DrawSelection(Wm4::Vector3f(1.0f, 0.0f, 0.0f), false);
        // A changed selection recompiles into the list name already held: no new GenLists, one
        // NewList. The list now holds 0, 1, 2 and 5.
        EXPECT_EQ(rec.CountCalls("GenLists"), 0u);
        EXPECT_EQ(rec.CountCalls("NewList"), 1u);
        EXPECT_EQ(rec.CountPrimitives(GL_TRIANGLES), 4u);
        EXPECT_TRUE(rec.IsBalanced());
        rec.Clear();
    }
    EXPECT_EQ(rec.CountCalls("DeleteLists"), 1u);
}

TEST(SurfaceAreaSelection, DrawSelectionShowsMarkedTrianglesInGreen)
{
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    GridRig rig;
    rig.selection.Select({8, 9, 10}, 1);
    rig.selection.CollectBorderTriangles();
    rig.selection.DrawSelection(Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f), false);
    const std::vector<xgm::GLRecorder::Vertex> vVertices = rec.VerticesOf(GL_TRIANGLES);
    // 18 vertices are six triangles, three more than are selected. The marked ones are drawn last,
    // so the last vertex carries the green.
    ASSERT_EQ(vVertices.size(), 18u);
    EXPECT_FLOAT_EQ(vVertices.back().color[0], 0.14f);
    EXPECT_FLOAT_EQ(vVertices.back().color[1], 0.9f);
}

TEST(SurfaceAreaSelection, DrawCurvesFloatsTheCurveAndRepeatsTheFirstPointWhenClosed)
{
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    GridRig rig;
    rig.selection.AddStrokePoint(xgm::Frame3f(V3(0.5f, 0.5f, 0.0f)));
    rig.selection.AddStrokePoint(xgm::Frame3f(V3(2.5f, 0.5f, 0.0f)));
    rig.selection.EndStroke();
    // EndStroke turned the first two points into a finished curve, so this point starts a new
    // stroke that is still running when the drawing happens.
    rig.selection.AddStrokePoint(xgm::Frame3f(V3(2.5f, 2.5f, 0.0f)));

    rig.selection.DrawCurves();
    ASSERT_EQ(rec.CountBatches(GL_LINE_STRIP), 2u);
    const std::vector<xgm::GLRecorder::Vertex> vVertices = rec.VerticesOf(GL_LINE_STRIP);
    ASSERT_EQ(vVertices.size(), 3u);  // open curve of two points, stroke of one
    // The rig lies at z = 0, and the line is lifted a little above it so that it does not fight
    // with the faces for depth.
    EXPECT_FLOAT_EQ(vVertices[0].pos[2], 0.001f);
    EXPECT_FLOAT_EQ(vVertices[0].color[0], 0.83f);
    EXPECT_FLOAT_EQ(vVertices[2].color[1], 0.9f);
    EXPECT_TRUE(rec.IsBalanced());
    const std::vector<xgm::GLRecorder::Call> widths = rec.CallsNamed("LineWidth");
    ASSERT_EQ(widths.size(), 2u);
    // The finished curve is drawn first and wider, the running stroke after it and thinner.
    EXPECT_EQ(widths[0].vArgs[0], 5.0);
    EXPECT_EQ(widths[1].vArgs[0], 3.0);
}

}  // namespace
