// The multi-region edit base: region rules, validation, finalization and
// cancel, previews, replacement ids and UV carrying, welding with a watcher
// per region, and the fixed normal offset.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/IPreviewMeshSink.h"
#include "mesh/changes/MeshChange.h"
#include "Operators/PythonMultiComponentMeshEdit.h"
#include "base/IExectionController.h"
#include "platform/DebugOutput.h"
#include "mesh_processing/MeshUtilsComponents.h"

namespace {

using namespace mrtest;
using MCME = xgm::MultiComponentMeshEdit;

// ---- Region rules ------------------------------------------------------------------------

struct RegionCase
{
    const char* pName;
    std::set<unsigned> sSelection;
    TestOptions options;
    bool bResult;
    std::vector<bool> vValid;  // per region
    size_t nRejectedLoops;
    const char* pDebugText;  // must appear in the debug output (null: nothing about loops)
    std::string sError;
};

// Starts from default options and lets the callback change the few that matter, so a table entry
// can set options inside an initializer. The result is a copy, so no two cases share state.
TestOptions With(std::function<void(TestOptions&)> set)
{
    TestOptions options;
    set(options);
    return options;
}

// The first set is taken by value, so the caller's set stays whole. Ids in b that a lacks are
// ignored by erase(), so b may reach beyond a.
std::set<unsigned> Minus(std::set<unsigned> a, const std::set<unsigned>& b)
{
    for (unsigned t : b) {
        a.erase(t);
    }
    return a;
}

// A 3 x 3 block of cells without its centre: a ring with a simple hole.
const std::set<unsigned> kRing = Minus(Block(8, 2, 4, 2, 4), Block(8, 3, 3, 3, 3));
// The same without a corner cell: the hole meets the outside at one vertex.
const std::set<unsigned> kPinchedRing = Minus(kRing, Block(8, 2, 2, 2, 2));

// These globals are initialized in the order they are defined, so kRing and kPinchedRing must stay
// above this table. kPinchedRing lacks cells (2, 2) and (3, 3), which meet at vertex (3, 3), so
// its border passes through that vertex twice. Selections are sets sorted by triangle id, so the
// order of the Union arguments does not number the regions: the ring starting in row 2 comes out
// as region 0, ahead of the strip in rows 6 and 7.
const RegionCase kRegionCases[] = {
    {"empty_selection", {}, TestOptions(), true, {}, 0, nullptr, ""},
    {"patches_touching_at_a_vertex", Union(Block(8, 2, 2, 2, 2), Block(8, 3, 3, 3, 3)), TestOptions(), true,
     {true, true}, 0, nullptr, ""},
    {"ring_with_simple_hole", kRing, TestOptions(), true, {true}, 0, nullptr, ""},
    {"ring_whose_hole_touches_its_outer_edge", kPinchedRing, TestOptions(), true, {false}, 1,
     "[MultiComponentMeshEdit::RecomputeROI] Region 0 - loop ", ""},
    {"second_region_pinched", Union(Block(8, 0, 0, 6, 7) /* boundary */, kPinchedRing),
     With([](TestOptions& o) { o.bAllowBoundary = true; }), true, {false, true}, 1,
     "[MultiComponentMeshEdit::RecomputeROI] Region 0 - loop ", ""},
    {"boundary_region_refused_by_base", Block(8, 0, 1, 0, 1), TestOptions(), true, {false}, 0, nullptr, ""},
    {"boundary_region_allowed_by_hooks", Block(8, 0, 1, 0, 1), With([](TestOptions& o) { o.bAllowBoundary = true; }),
     true, {true}, 0, nullptr, ""},
    {"grown_into_an_earlier_region", Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6)), With([](TestOptions& o) {
         // Region 1, the cells 5 to 6, is grown by cell (2, 2), which region 0 already owns. The
         // later region is the one that turns invalid, hence {true, false}. SetEditTriangles()
         // still succeeds, because an invalid region does not refuse the selection.
         o.nGrowRegion = 1;
         o.sGrowBy = Block(8, 2, 2, 2, 2);
     }),
     true, {true, false}, 0, nullptr, ""},
    {"ring_refused_where_one_loop_is_allowed", Union(Block(8, 6, 6, 6, 6), kRing),
     With([](TestOptions& o) { o.bSingleLoop = true; }), false, {}, 0, nullptr, ""},
    {"one_loop_each_where_one_loop_is_allowed", Union(Block(8, 6, 6, 6, 6), Block(8, 2, 3, 2, 3)),
     With([](TestOptions& o) { o.bSingleLoop = true; }), true, {true, true}, 0, nullptr, ""},
    {"component_set_refused", Block(8, 2, 3, 2, 3),
     With([](TestOptions& o) { o.sRefuse = "You must select two separate regions to join boundaries"; }), false, {}, 0,
     nullptr, "You must select two separate regions to join boundaries"},
};

class RegionRules : public ::testing::TestWithParam<RegionCase>
{
};

// A bad region and a refused selection are different results. A bad region stays in the list with
// bValid false and SetEditTriangles() returns true; a refused selection returns false and leaves
// no regions at all.
TEST_P(RegionRules, RegionsAndTheirValidity)
{
    const RegionCase& c = GetParam();
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    TestEdit op(c.options);
    op.Initialize(&surface);
    // The capture has to exist before SetEditTriangles(), since the message about a rejected loop
    // is written during that call.
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(op.SetEditTriangles(c.sSelection), c.bResult);
    // This must be an ASSERT: the loops below index the operator's regions by the expected count
    // and would read past the end if it were smaller.
    ASSERT_EQ(op.GetROIs().size(), c.vValid.size());
    for (size_t i = 0; i < c.vValid.size(); ++i) {
        EXPECT_EQ(op.GetROIs()[i].bValid, c.vValid[i]) << "region " << i;
    }
    EXPECT_EQ(op.GetNonmanifoldLoops().size(), c.nRejectedLoops);
    if (c.pDebugText != nullptr) {
        // The loop's number depends on where the loop search starts.
        const std::string sText = capture.Text();
        const size_t nAt = sText.find(c.pDebugText);
        ASSERT_NE(nAt, std::string::npos) << sText;
        const size_t nEnd = sText.find(" is nonmanifold\n", nAt);
        ASSERT_NE(nEnd, std::string::npos) << sText;
        // What lies between the expected prefix and " is nonmanifold" is the loop number. For
        // "Region 0 - loop 1 is nonmanifold" the cut gives "1", and the two checks below accept
        // one or more digits and nothing else.
        const std::string sLoop = sText.substr(nAt + std::strlen(c.pDebugText), nEnd - nAt - std::strlen(c.pDebugText));
        EXPECT_FALSE(sLoop.empty());
        EXPECT_EQ(sLoop.find_first_not_of("0123456789"), std::string::npos) << sLoop;
    } else {
        EXPECT_EQ(capture.Text().find("nonmanifold"), std::string::npos);
    }
    EXPECT_EQ(op.GetError(), c.sError);

    // Each region's copy holds exactly its triangles (a grown region its
    // grown set), and the region bits are the union of the regions.
    std::set<unsigned> sInRegions;
    // A refused selection has no regions, so this loop then does nothing and sInRegions stays
    // empty.
    for (size_t i = 0; i < op.GetROIs().size(); ++i) {
        const MCME::ROI& roi = op.GetROIs()[i];
        EXPECT_EQ(roi.ROIMesh.GetTriangleCount(), roi.sTriangles.size()) << "region " << i;
        for (unsigned tID : roi.sTriangles) {
            // The map is asked with the surface's triangle id and has to give an id in the
            // region's copy, so each selected or grown triangle can be found again there.
            EXPECT_NE(roi.ROITriangleMap.GetNew(tID), xgm::IMesh::InvalidID) << "region " << i << ", triangle " << tID;
        }
        sInRegions.insert(roi.sTriangles.begin(), roi.sTriangles.end());
    }
    // The bits are compared just for accepted selections. The empty selection counts as accepted,
    // so there the bits must still span the whole id range, with none of them set.
    if (c.bResult) {
        const xgm::BitSet& bits = op.GetROITriangleBits();
        ASSERT_EQ(bits.size(), surface.GetMesh()->GetMaxTriangleID());
        for (unsigned t = 0; t < bits.size(); ++t) {
            EXPECT_EQ(bits.Get(t), sInRegions.count(t) != 0) << "triangle " << t;
        }
    }

    // Invalid regions are drawn as their copies; the rejected loop is red in entry 0.
    std::vector<MCME::EditPreview> vPreviews;
    // No Validate() comes before this call, yet valid regions are expected to show their edited
    // mesh. A caller that draws previews therefore does not have to validate first.
    op.GetPreviewGeometry(vPreviews);
    ASSERT_EQ(vPreviews.size(), c.vValid.size());
    for (size_t i = 0; i < c.vValid.size(); ++i) {
        ASSERT_EQ(vPreviews[i].vMeshes.size(), 1u);
        EXPECT_EQ(vPreviews[i].bNotEdited, !c.vValid[i]);
        // The pointers themselves are compared: a preview refers to the meshes held in the
        // operator's region lists and does not own copies. It must not be used after those lists
        // are rebuilt or the operator is gone.
        EXPECT_EQ(vPreviews[i].vMeshes[0],
                  c.vValid[i] ? &op.GetEditedROIs()[i].EditMesh : &op.GetROIs()[i].ROIMesh);
    }
    // Rejected loops are gathered in entry 0 whichever region they came from. The size is asserted
    // first because front() on an empty list is undefined. The drawn loop has one point per loop
    // vertex, so the first point is not repeated at the end.
    if (c.nRejectedLoops > 0) {
        const auto& loops = vPreviews[0].Geometry.m_LineLoops;
        ASSERT_EQ(loops.size(), c.nRejectedLoops);
        EXPECT_TRUE(loops.front().Color == Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(loops.front().fWidth, 4.0f);
        EXPECT_EQ(loops.front().vPoints.size(), op.GetNonmanifoldLoops()[0].vLoop.size());
    }
    // One valid region is enough for Validate() to succeed. With no regions find() meets end() at
    // once and the expectation is false, so the empty selection is accepted by SetEditTriangles()
    // and still has nothing to validate.
    const bool bAnyValid = std::find(c.vValid.begin(), c.vValid.end(), true) != c.vValid.end();
    EXPECT_EQ(op.Validate(false), bAnyValid);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionRules, ::testing::ValuesIn(kRegionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& info) { return info.param.pName; });

// An invalid region stays listed and untouched while the others are edited.
TEST(MultiComponentMeshEdit, InvalidRegionIsLeftAsItWasWhileOthersAreEdited)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    const std::set<unsigned> sBlock = Block(8, 5, 6, 5, 6);
    std::map<unsigned, std::vector<unsigned>> mPinchedTris;
    for (unsigned t : kPinchedRing) {
        // The corner ids are copied out now, because the pointer leads into the mesh's own storage
        // and the replacement of the other region may change that storage.
        const unsigned* p = mesh.GetTriangle(t);
        mPinchedTris[t] = {p[0], p[1], p[2]};
    }
    TestEdit op(With([](TestOptions& o) { o.eEdit = EditKind::Lift; }));
    op.Initialize(&surface);
    // The ring's cell (4, 4) and the block's cell (5, 5) share vertex (5, 5) but no edge, so they
    // remain two regions. That also makes the test strict: replacing the block must reuse a vertex
    // that the untouched ring still needs.
    ASSERT_TRUE(op.SetEditTriangles(Union(kPinchedRing, sBlock)));
    ASSERT_EQ(op.GetROIs().size(), 2u);
    EXPECT_FALSE(op.GetROIs()[0].bValid);
    EXPECT_TRUE(op.GetROIs()[1].bValid);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    for (const auto& entry : mPinchedTris) {
        ASSERT_TRUE(mesh.IsTriangle(entry.first));
        const unsigned* p = mesh.GetTriangle(entry.first);
        EXPECT_EQ(std::vector<unsigned>(p, p + 3), entry.second);
        for (int j = 0; j < 3; ++j) {
            // The comparison is exact on purpose. It covers vertex (5, 5) too, which lies on the
            // block's border, so a lift that moved border vertices would be noticed here.
            EXPECT_EQ(mesh.GetVertexRef(p[j]).Z(), 0.0f);
        }
    }
    // The block's inner vertex (6, 6) was lifted.
    const std::set<unsigned> sLifted = SelectWhere(mesh, [](const Wm4::Vector3f& c) { return c.Z() > 0.0f; });
    // Six triangles meet at an inner grid vertex. The block has 2 x 2 cells and so 8 triangles;
    // the two that do not touch vertex (6, 6) stay flat but are still part of the output.
    EXPECT_EQ(sLifted.size(), 6u);
    EXPECT_EQ(op.GetOutputTriangles().size(), sBlock.size());
    for (unsigned t : sLifted) {
        EXPECT_EQ(op.GetOutputTriangles().count(t), 1u) << t;
    }
}

// ---- Validation, finalization, timestamps and cancel ------------------------------------------

TEST(MultiComponentMeshEdit, ValidateFinalizesOnceAndBumpsTheTimestampPerStep)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    TestEdit op;
    op.Initialize(&surface);
    // The count starts at 1 after Initialize(). It then rises by one for each step that did work,
    // applying or finalizing, and not once per region: two regions applied take it from 1 to 2.
    EXPECT_EQ(op.GetEditTimestamp(), 1u);
    ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))));
    EXPECT_TRUE(op.Validate(false));
    EXPECT_EQ(op.GetEditTimestamp(), 2u);
    EXPECT_TRUE(op.Validate(false));
    // Asking again with nothing invalidated must neither apply the edit anew nor touch the
    // timestamp, so that a caller comparing timestamps sees no change.
    EXPECT_EQ(op.GetEditTimestamp(), 2u);
    EXPECT_EQ(op.m_nApplyCalls, 2);
    EXPECT_TRUE(op.Validate(true));
    EXPECT_TRUE(op.Validate(true));
    // The edit was already applied, so Validate(true) adds just the finalize step, once for each
    // of the two regions; the second call finds everything done. The timestamp moves from 2 to 3.
    EXPECT_EQ(op.m_nFinalizeCalls, 2);
    EXPECT_EQ(op.GetEditTimestamp(), 3u);
    op.InvalidateEdit();
    EXPECT_TRUE(op.Validate(true));
    // After an invalidation Validate(true) has both steps to do, so the timestamp gains two, from
    // 3 to 5, and the two regions bring both call counters from 2 to 4.
    EXPECT_EQ(op.GetEditTimestamp(), 5u);
    EXPECT_EQ(op.m_nApplyCalls, 4);
    EXPECT_EQ(op.m_nFinalizeCalls, 4);
}

// Runs jobs at once with a monitor of its own, and notes the cancel flags asked for.
class FakeController : public xgm::IExectionController
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    void LockContext() override {}
    void UnlockContext() override {}
    // The job runs to its end before this returns, and its result is handed back unchanged. The
    // monitor lives on this stack frame, so the job must not keep the pointer for later use.
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancelable) override
    {
        m_vCancelable.push_back(bCancelable);
        NullMonitor monitor;
        return job(&monitor);
    }
    std::vector<bool> m_vCancelable;
};

// The cancel comes while region 0 is being edited, so region 1 is never reached and the apply
// counter stops at 1. The cancelled state then lasts until InvalidateEdit() clears it; asking
// again does not restart the work.
TEST(MultiComponentMeshEdit, CancelInTheFirstRegionStopsTheJobUntilInvalidated)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    const std::vector<unsigned char> before = StoredBytes(surface);
    TestEdit op(With([](TestOptions& o) {
        o.bCancelable = true;
        o.nCancelInRegion = 0;
    }));
    FakeController controller;
    op.SetExecutionController(&controller);
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))));
    EXPECT_FALSE(op.Validate(false));
    EXPECT_TRUE(op.m_bSawMonitor);
    EXPECT_EQ(op.m_nApplyCalls, 1);
    EXPECT_EQ(op.GetCancelState(), 1);
    // Exactly one job was started, and it was cancelable as the option asks.
    EXPECT_EQ(controller.m_vCancelable, std::vector<bool>{true});
    // Cancelled: no work, no preview edit.
    EXPECT_FALSE(op.Validate(false));
    EXPECT_EQ(op.m_nApplyCalls, 1);
    std::vector<MCME::EditPreview> vPreviews;
    op.GetPreviewGeometry(vPreviews);
    ASSERT_EQ(vPreviews.size(), 2u);
    // Region 1 is valid but was never edited, so the preview must mark it as not edited. Asking
    // for the preview must not start the cancelled work again either.
    EXPECT_TRUE(vPreviews[1].bNotEdited);
    EXPECT_EQ(StoredBytes(surface), before);

    // No region has the number -1, so this switches the test's cancel off. The next run edits both
    // regions and the counter goes from 1 to 3.
    op.m_Options.nCancelInRegion = -1;
    op.InvalidateEdit();
    EXPECT_EQ(op.GetCancelState(), 0);
    EXPECT_TRUE(op.Validate(false));
    EXPECT_EQ(op.m_nApplyCalls, 3);
    // Finalizing runs the job without a Cancel button.
    op.InvalidateEdit();
    EXPECT_TRUE(op.Validate(true));
    // The option bCancelable is still on here, so the false comes from finalizing and not from the
    // options.
    EXPECT_EQ(controller.m_vCancelable.back(), false);
}

// No execution controller is set here, so this also shows that a cancel is noticed when the
// operator runs the work by itself.
TEST(MultiComponentMeshEdit, InvalidateROIClearsTheCancelAndTellsListeners)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    TestEdit op(With([](TestOptions& o) { o.nCancelInRegion = 0; }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 2, 1, 2)));
    EXPECT_FALSE(op.Validate(false));
    EXPECT_EQ(op.GetCancelState(), 1);
    int nSignals = 0;
    // The connection is made after the selection, so signals from SetEditTriangles() are not
    // counted. It is declared after nSignals and therefore disconnected before the counter that
    // the callback refers to goes away.
    xgm::ScopedSignalConnection connection(op.GetROIChangedSignal().Connect([&]() { ++nSignals; }));
    op.m_Options.nCancelInRegion = -1;
    op.InvalidateROI();
    EXPECT_EQ(nSignals, 1);
    EXPECT_EQ(op.GetCancelState(), 0);
    EXPECT_FALSE(op.IsROIValid());
    // The regions are rebuilt from the selection given earlier. Nobody calls SetEditTriangles()
    // again, so InvalidateROI() must keep the selection while dropping what was derived from it.
    EXPECT_TRUE(op.Validate(false));
    EXPECT_TRUE(op.IsROIValid());
}

class KindSink : public xgm::IPreviewMeshSink
{
public:
    // The pointer is stored and not the mesh, so the entries are good as long as the operator
    // keeps its regions.
    void AddPreviewMesh(const xgm::VFTriangleMesh* pMesh, int nKind, int nFlags, bool bVisible) override
    {
        m_vEntries.push_back({pMesh, nKind, nFlags, bVisible});
    }
    struct Entry
    {
        const xgm::VFTriangleMesh* pMesh;
        int nKind, nFlags;
        bool bVisible;
    };
    std::vector<Entry> m_vEntries;
};

TEST(MultiComponentMeshEdit, PreviewMeshesAreEditedOrUnchangedCopies)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    TestEdit op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(kPinchedRing, Block(8, 5, 6, 5, 6))));
    KindSink sink;
    op.AppendPreviewMeshes(sink);
    ASSERT_EQ(sink.m_vEntries.size(), 2u);
    EXPECT_EQ(sink.m_vEntries[0].pMesh, &op.GetROIs()[0].ROIMesh);
    // Kind 3 goes with the unchanged copy of an invalid region and kind 2 with the edited mesh of
    // a valid one. The entries follow the order of the regions.
    EXPECT_EQ(sink.m_vEntries[0].nKind, 3);
    EXPECT_EQ(sink.m_vEntries[1].pMesh, &op.GetEditedROIs()[1].EditMesh);
    EXPECT_EQ(sink.m_vEntries[1].nKind, 2);
    for (const auto& entry : sink.m_vEntries) {
        EXPECT_EQ(entry.nFlags, 0);
        EXPECT_TRUE(entry.bVisible);
    }
    // The region bits cover invalid regions too: the pinched ring is not edited, but its triangles
    // still count as selected. Triangle 0 belongs to cell (0, 0), outside both regions.
    EXPECT_TRUE(op.GetROITriangleBits().Get(*kPinchedRing.begin()));
    EXPECT_FALSE(op.GetROITriangleBits().Get(0));
}

// ---- Replacement ids and UV layer 0 --------------------------------------------------------

struct IdentityCase
{
    const char* pName;
    bool bTextured;
    bool bPreserveUVs;
};

class IdentityReplacement : public ::testing::TestWithParam<IdentityCase>
{
};

// The edit leaves the shape as it is, so whatever differs afterwards comes from the replacement
// itself: which ids were reused, which were made anew, and what happened to the UVs and materials.
TEST_P(IdentityReplacement, KeepsGeometryAndBorderIdsAndRenewsTheRest)
{
    const IdentityCase& c = GetParam();
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.3f);
    if (c.bTextured) {
        AddTexture(surface);
    }
    // Triangles and interior vertices come back under other ids, so the shape is compared through
    // GeometryOf() and the counts separately. The exact bytes are kept for the undo check at the
    // end.
    const auto geometryBefore = GeometryOf(mesh);
    const unsigned nVerticesBefore = mesh.GetVertexCount();
    const unsigned nLayerVerticesBefore = c.bTextured ? surface.GetUVLayer(0, false)->GetVertexCount() : 0;
    const std::vector<unsigned char> before = StoredBytes(surface);
    // Two regions; the second crosses the UV seam at x = 4.
    const std::set<unsigned> sSelection = Union(Block(8, 1, 2, 1, 2), Block(8, 3, 5, 4, 6));
    TestEdit op(With([&](TestOptions& o) { o.bPreserveUVs = c.bPreserveUVs; }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sSelection));
    // These sets have to be built before the change, while the region's triangle ids can still be
    // looked up in the mesh. The regions have 9 and 16 vertices; their loops take 8 and 12, which
    // leaves 1 + 4 = 5 interior ones.
    std::set<unsigned> sLoop, sInterior;
    for (const auto& roi : op.GetROIs()) {
        for (const auto& loop : roi.vLoops) {
            sLoop.insert(loop.vLoop.begin(), loop.vLoop.end());
        }
        for (unsigned t : roi.sTriangles) {
            const unsigned* p = mesh.GetTriangle(t);
            sInterior.insert(p, p + 3);
        }
    }
    for (unsigned v : sLoop) {
        sInterior.erase(v);
    }

    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_EQ(GeometryOf(mesh), geometryBefore);
    EXPECT_EQ(mesh.GetVertexCount(), nVerticesBefore);
    // Per region the change holds the tracked part, then the replacement:
    // the region's triangles taken out, the output triangles put in, the
    // border vertices shared (kept ids) and the interior ones made anew.
    std::set<unsigned> sRemoved, sAdded, sAddedVertices;
    unsigned nReplacements = 0;
    for (const auto& entry : change.GetChanges()) {
        // A replacement is told by its added submesh. Entries without one, such as material or
        // tracked changes, are skipped, so the count below must equal the number of regions.
        if (!entry.m_pMeshChange || !entry.m_pMeshChange->HasAddedSubMesh()) {
            continue;
        }
        ++nReplacements;
        for (unsigned t : entry.m_pMeshChange->GetRemovedSubMesh().m_vTriangleIDs) {
            sRemoved.insert(t);
        }
        for (unsigned t : entry.m_pMeshChange->GetAddedSubMesh().m_vTriangleIDs) {
            sAdded.insert(t);
        }
        for (unsigned v : entry.m_pMeshChange->GetAddedSubMesh().m_vVertexIDs) {
            sAddedVertices.insert(v);
        }
    }
    EXPECT_EQ(nReplacements, 2u);
    EXPECT_EQ(sRemoved, sSelection);
    EXPECT_EQ(sAdded, op.GetOutputTriangles());
    EXPECT_EQ(op.GetOutputTriangles().size(), sSelection.size());
    std::set<unsigned> sOutputVertices;
    for (unsigned t : op.GetOutputTriangles()) {
        ASSERT_TRUE(mesh.IsTriangle(t));
        const unsigned* p = mesh.GetTriangle(t);
        sOutputVertices.insert(p, p + 3);
    }
    // The added submesh lists the shared border vertices as well as the new interior ones, so it
    // must name exactly the corners of the output triangles: 20 + 5 = 25 vertices. A border vertex
    // that was duplicated instead of reused would make the sets or the count differ.
    EXPECT_EQ(sOutputVertices, sAddedVertices);
    EXPECT_EQ(sOutputVertices.size(), sLoop.size() + sInterior.size());
    for (unsigned v : sLoop) {
        EXPECT_EQ(sOutputVertices.count(v), 1u) << "border vertex " << v << " not reused";
    }
    if (c.bTextured) {
        const xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, false);
        EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
        if (c.bPreserveUVs) {
            // Every corner keeps its UV and every triangle its material; the
            // seam stays a seam and nothing else is split.
            EXPECT_EQ(layer.GetVertexCount(), nLayerVerticesBefore);
            for (unsigned t : op.GetOutputTriangles()) {
                ASSERT_TRUE(layer.IsTriangle(t));
                const unsigned* p = mesh.GetTriangle(t);
                const unsigned* q = layer.GetTriangle(t);
                Wm4::Vector3f centroid(0, 0, 0);
                for (int j = 0; j < 3; ++j) {
                    const Wm4::Vector3f& pos = mesh.GetVertexRef(p[j]);
                    centroid += pos;
                    // The expected UV is the position divided by the grid width, so it can be
                    // computed for any corner without knowing its old id. Vertex (4, 5), for
                    // example, has to give (0.5, 0.625).
                    EXPECT_FLOAT_EQ(layer.GetVertexRef(q[j]).X(), pos.X() / 8.0f);
                    EXPECT_FLOAT_EQ(layer.GetVertexRef(q[j]).Y(), pos.Y() / 8.0f);
                }
                // Here centroid still holds the sum of three corners, hence the division by 3. The
                // seam x = 4 is a grid line, so no triangle straddles it and the side of the
                // centroid decides the material clearly.
                EXPECT_EQ(layer.GetTriangleGroup(t), centroid.X() / 3.0f < 4.0f ? 0u : 1u);
            }
        } else {
            // Each region gets a fresh UV patch of its own (no UV vertex
            // shared with the layer's), in a material whose map holds the
            // region's baked vertex colours.
            const std::shared_ptr<xgm::MaterialSet> pSet = surface.GetMaterialSet();
            std::set<unsigned> sPatchUVs;
            for (unsigned t : op.GetOutputTriangles()) {
                ASSERT_TRUE(layer.IsTriangle(t));
                const std::shared_ptr<xgm::Material> pMaterial =
                    pSet->GetMaterial(static_cast<int32_t>(layer.GetTriangleGroup(t)));
                ASSERT_TRUE(pMaterial && pMaterial->DiffuseMap()) << t;
                const unsigned* q = layer.GetTriangle(t);
                for (int j = 0; j < 3; ++j) {
                    sPatchUVs.insert(q[j]);
                    const Wm4::Vector3f& uv = layer.GetVertexRef(q[j]);
                    EXPECT_TRUE(uv.X() >= 0.0f && uv.X() <= 1.0f && uv.Y() >= 0.0f && uv.Y() <= 1.0f) << t;
                }
            }
            for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
                // Triangles that were not replaced must have no UV vertex in common with the new
                // patches. Otherwise a later move of a patch's UVs would also drag the old texture
                // coordinates.
                if (sAdded.count(*it) == 0) {
                    const unsigned* q = layer.GetTriangle(*it);
                    for (int j = 0; j < 3; ++j) {
                        EXPECT_EQ(sPatchUVs.count(q[j]), 0u) << "UV vertex " << q[j] << " shared with " << *it;
                    }
                }
            }
        }
    }
    // Applied with these arguments the change runs backwards. The bytes must match and not just
    // the shape, so ids, UV layer and materials all have to return as they were.
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
}

const IdentityCase kIdentityCases[] = {
    {"plain", false, false},
    {"textured_uvs_carried", true, true},
    {"textured_uvs_not_carried", true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, IdentityReplacement, ::testing::ValuesIn(kIdentityCases),
                         [](const ::testing::TestParamInfo<IdentityCase>& info) { return info.param.pName; });

// With bKeepROITriangles the output is added beside the selected triangles instead of replacing
// them. The edit yields one triangle per loop vertex with that vertex as its first corner; the 2 x
// 2 block has 8 loop vertices and so gives 8 triangles.
TEST(MultiComponentMeshEdit, KeptTrianglesStayAndTheRenumberedInsertIsWeldedToTheLoops)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    const std::set<unsigned> sSelection = Block(8, 2, 3, 2, 3);
    TestEdit op(With([](TestOptions& o) {
        o.bKeepROITriangles = true;
        o.eEdit = EditKind::Spikes;
    }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sSelection));
    const std::vector<unsigned>& vLoop = op.GetROIs()[0].vLoops[0].vLoop;
    // The loop ids are copied before the change is computed, so the check does not depend on what
    // the operator does with its regions meanwhile.
    const std::set<unsigned> sLoop(vLoop.begin(), vLoop.end());
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    for (unsigned t : sSelection) {
        EXPECT_TRUE(mesh.IsTriangle(t));
    }
    ASSERT_EQ(op.GetOutputTriangles().size(), sLoop.size());
    std::set<unsigned> sBases;
    for (unsigned t : op.GetOutputTriangles()) {
        sBases.insert(mesh.GetTriangle(t)[0]);
    }
    // The insert has its own vertex numbers, so these sets agree just when each first corner was
    // mapped back to the surface vertex of the loop. An unwelded corner would show up as a new id.
    EXPECT_EQ(sBases, sLoop);
}

// In this mode the triangles stay and the positions are written to the existing vertices. The
// change then has three entries, one for each region and the follow-up last.
TEST(MultiComponentMeshEdit, VertexChangeMovesTheSurfaceVerticesAndAddsTheFollowUp)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    const unsigned nTriangles = mesh.GetMaxTriangleID();
    TestEdit op(With([](TestOptions& o) {
        o.nChangeType = MCME::MoveVertices;
        o.eEdit = EditKind::Lift;
        o.bFollowUp = true;
    }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 1, 2, 1, 2), Block(8, 4, 6, 4, 6))));
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    ASSERT_EQ(change.GetChanges().size(), 3u);
    EXPECT_TRUE(change.GetChanges()[2].m_pSurfaceChange);
    // The upper end of the triangle ids has not moved, so no triangle was appended, not even one
    // removed again later.
    EXPECT_EQ(mesh.GetMaxTriangleID(), nTriangles);
    EXPECT_EQ(mesh.GetVertexRef(GridVertex(8, 2, 2)).Z(), 0.25f);
    EXPECT_EQ(mesh.GetVertexRef(GridVertex(8, 5, 5)).Z(), 0.25f);
    // Vertex (4, 4) is a corner of the second region and must stay down, while (2, 2) and (5, 5)
    // lie inside their regions and rise by 0.25. Vertex 0 lies outside both regions, so its colour
    // comes from the follow-up.
    EXPECT_EQ(mesh.GetVertexRef(GridVertex(8, 4, 4)).Z(), 0.0f);
    Wm4::Vector4f color;
    mesh.GetVertexColor(0, color);
    EXPECT_TRUE(color == Wm4::Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
}

// The replacement is made directly on the surface without a SurfaceChange, so nothing is recorded
// for undo. The result must still be welded, which the soundness check looks at beside the shape.
TEST(MultiComponentMeshEdit, InPlaceReplacementKeepsTheGeometry)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.3f);
    const auto geometryBefore = GeometryOf(mesh);
    TestEdit op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 1, 2, 1, 2), Block(8, 4, 6, 4, 6))));
    EXPECT_TRUE(op.ApplyToSurface(surface));
    EXPECT_EQ(GeometryOf(mesh), geometryBefore);
    EXPECT_TRUE(MeshIsSound(mesh));
}

// ---- Materials and images --------------------------------------------------------------------------

TEST(MultiComponentMeshEdit, TheRequiredMaterialAndLayerAreNotMadeByBindingOrPreviewing)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    const std::vector<unsigned char> before = StoredBytes(surface);
    TestEdit op(With([](TestOptions& o) { o.bRequireTexture = true; }));
    op.Initialize(&surface);
    // These two report what the operator would have to make for the surface. Making it is left for
    // later: the bytes are still the same after binding, selecting and validating, so a user who
    // stops at the preview leaves no trace on the surface.
    EXPECT_TRUE(op.MakesMaterial());
    EXPECT_TRUE(op.MakesUVLayer());
    EXPECT_EQ(op.GetEditTimestamp(), 1u);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 4, 2, 4)));
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(StoredBytes(surface), before);
    EXPECT_FALSE(surface.GetMaterialSet());
    EXPECT_EQ(surface.GetUVLayerCount(), 0u);

    // A surface that has both keeps them as they are.
    xgm::GSurface textured;
    AddGrid(*textured.GetMesh(), 8, 0.0f);
    AddTexture(textured);
    const size_t nMaterials = textured.GetMaterialSet()->GetMaterialCount();
    TestEdit second(With([](TestOptions& o) { o.bRequireTexture = true; }));
    second.Initialize(&textured);
    // With a material set and a UV layer in place there is nothing to make, and the material count
    // shows that binding did not add one all the same.
    EXPECT_FALSE(second.MakesMaterial());
    EXPECT_FALSE(second.MakesUVLayer());
    EXPECT_EQ(textured.GetMaterialSet()->GetMaterialCount(), nMaterials);
}

TEST(MultiComponentMeshEdit, PlacedImagesGiveTheRegionTrianglesTheirMaterial)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    AddTexture(surface);
    TestEdit op(With([](TestOptions& o) {
        o.bPreserveUVs = true;
        o.nBakeSize = 8;
    }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))));
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    ASSERT_GE(change.GetChanges().size(), 2u);
    // The material change stands first in the list, ahead of the replacements whose triangles name
    // materials by their group.
    EXPECT_TRUE(change.GetChanges()[0].m_pMaterialSetChange);
    const xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, false);
    const xgm::MaterialSet& materials = *surface.GetMaterialSet();
    for (unsigned t : op.GetOutputTriangles()) {
        ASSERT_TRUE(layer.IsTriangle(t));
        const auto pMaterial = materials.GetMaterial(static_cast<int32_t>(layer.GetTriangleGroup(t)));
        // The group of a UV triangle is used as the material's id. A group that names no material
        // would give null here, so this is asserted before the material is read.
        ASSERT_TRUE(pMaterial) << "triangle " << t << " group " << layer.GetTriangleGroup(t);
        EXPECT_TRUE(pMaterial->DiffuseMap());
    }
}

// The baked image of 128 does not fit the texture size of 16 set here. The failure must leave the
// surface byte for byte as it was, with no half replaced region and no added material.
TEST(MultiComponentMeshEdit, AnImageThatFitsNowhereLeavesTheSurfaceAsItWas)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    AddTexture(surface);
    surface.GetMaterialSet()->SetDefaultTextureSize(16);
    // The bytes are taken after the texture size is set, so that this setup step does not count as
    // a difference.
    const std::vector<unsigned char> before = StoredBytes(surface);
    TestEdit op(With([](TestOptions& o) {
        o.bPreserveUVs = true;
        o.nBakeSize = 128;
    }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 2, 1, 2)));
    xgm::SurfaceChange change;
    EXPECT_FALSE(op.ComputeSurfaceChange(change));
    EXPECT_EQ(StoredBytes(surface), before);
}

// ---- Small parts ---------------------------------------------------------------------------------------

TEST(MultiComponentMeshEdit, RepeatedBorderTrianglesAreFlippedAway)
{
    // Surface: triangle 0-1-2 and its neighbour; insert: the quad 0-1-2-3 cut
    // along 0-2, so that its first triangle repeats the surface's.
    xgm::VFTriangleMesh surfaceMesh;
    const unsigned s0 = surfaceMesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned s1 = surfaceMesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned s2 = surfaceMesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    const unsigned s3 = surfaceMesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    surfaceMesh.AppendTriangle(s0, s2, s1);
    surfaceMesh.AppendTriangle(s0, s3, s2);
    xgm::VFTriangleMesh insert;
    // A new mesh numbers its vertices from 0, so vertex k of the insert lies on vertex k of the
    // surface. That is why the weld map below can simply pair equal numbers.
    for (unsigned k = 0; k < 4; ++k) {
        insert.AppendVertex(surfaceMesh.GetVertexRef(k));
    }
    insert.AppendTriangle(0, 1, 2);
    insert.AppendTriangle(0, 2, 3);
    xgm::IDMap weld(xgm::IDMap::Sparse);
    // Vertex 3 is left out of the weld. The insert's triangle 0-2-3 therefore does not count as a
    // repeat of the surface's, though it lies in the same place, and 0-1-2 is the one to be dealt
    // with.
    for (unsigned k = 0; k < 3; ++k) {
        weld.SetMapping(k, k);
    }
    MCME::RemoveDuplicateBorderTriangles(insert, surfaceMesh, weld);
    // Flipping the diagonal turns 0-1-2 and 0-2-3 into two triangles that share edge 1-3. The same
    // area stays covered, but no triangle has the three welded corners 0, 1, 2, which after
    // welding would have repeated the surface's triangle.
    EXPECT_NE(insert.FindEdge(1, 3), IMesh::InvalidID);
    EXPECT_EQ(insert.FindEdge(0, 2), IMesh::InvalidID);
    EXPECT_EQ(insert.FindTriangle(0, 1, 2), IMesh::InvalidID);
    // Nothing welded: nothing flipped.
    xgm::VFTriangleMesh untouched;
    for (unsigned k = 0; k < 4; ++k) {
        untouched.AppendVertex(surfaceMesh.GetVertexRef(k));
    }
    untouched.AppendTriangle(0, 1, 2);
    untouched.AppendTriangle(0, 2, 3);
    MCME::RemoveDuplicateBorderTriangles(untouched, surfaceMesh, xgm::IDMap(xgm::IDMap::Sparse));
    EXPECT_NE(untouched.FindEdge(0, 2), IMesh::InvalidID);
}

// Id 10 goes through a to 1 and through b to 7, so out leads from 7 back to 10. Id 11 stops at 2,
// which b does not know, and 12 is missing from a; both are dropped without making the call fail.
// The halfway id 2 must not appear in the result either.
TEST(MultiComponentMeshEdit, ChainsAreFollowedAndInverted)
{
    xgm::IDMap a(xgm::IDMap::Sparse), b(xgm::IDMap::Sparse), out(xgm::IDMap::Sparse);
    a.SetMapping(10, 1);
    a.SetMapping(11, 2);
    b.SetMapping(1, 7);
    EXPECT_TRUE(MCME::ChainInverseMaps({10, 11, 12}, {&a, &b}, out));
    EXPECT_EQ(out.GetNew(7), 10u);
    EXPECT_EQ(out.GetNew(2), IMesh::InvalidID);
    EXPECT_EQ(out.GetOld(10), 7u);
}

// Keeps what the operator reports.
class RecordingMonitor : public NullMonitor
{
public:
    void SetStepCount(unsigned n) override { m_nCount = n; }
    void SetCurrentStep(unsigned n) override { m_nStep = n; }
    void SetText(const std::string& s) override { m_sText = s; }
    unsigned m_nCount = 0, m_nStep = 0;
    std::string m_sText;
};

class ProgressEdit : public TestEdit
{
public:
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override
    {
        SetRegionProgress(nROI, 3, 10, "region");
        // The monitor is read right after the first report, while the edit is still running. This
        // shows that progress is passed on at once and not gathered until the region is done.
        if (m_pMonitor != nullptr) {
            m_vSeen.push_back({m_pMonitor->m_nStep, m_pMonitor->m_nCount});
        }
        // A maximum of -1 leaves the earlier maximum in place, so this means 5 of 10. The next
        // call completes the entry at that maximum and its 99 is not taken over, so both numbers
        // end at 10.
        SetRegionProgress(nROI, 5, -1);
        SetRegionProgress(nROI, -1, 99);
        return TestEdit::ApplyEdit(eroi, nROI);
    }
    RecordingMonitor* m_pMonitor = nullptr;
    std::vector<std::pair<unsigned, unsigned>> m_vSeen;
};

TEST(MultiComponentMeshEdit, RegionProgressReachesTheRunningJobsMonitor)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    ProgressEdit op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6))));
    RecordingMonitor monitor;
    op.m_pMonitor = &monitor;
    EXPECT_TRUE(op.ComputeEdits(&monitor));
    ASSERT_EQ(op.m_vSeen.size(), 2u);
    EXPECT_EQ(op.m_vSeen[0], std::make_pair(3u, 10u));
    // The later reports pass no text, and the text given first must survive them.
    EXPECT_EQ(monitor.m_sText, "region");
    // A negative current completes the entry; its maximum stays.
    ASSERT_EQ(op.GetRegionProgress().size(), 2u);
    EXPECT_EQ(op.GetRegionProgress()[1].nCurrent, 10);
    EXPECT_EQ(op.GetRegionProgress()[1].nMax, 10);
    EXPECT_EQ(monitor.m_nStep, 10u);
    // Outside a job nothing reaches a monitor.
    EXPECT_FALSE(op.IsCancelRequested());
}

// An edge is on the border when one of its triangles is in the set and the other is not. Edge (1,
// 1)-(2, 1) lies below cell (1, 1) and qualifies; (2, 1)-(2, 2) has selected cells on both sides,
// and (0, 0)-(1, 0) touches none.
TEST(MultiComponentMeshEdit, BorderEdgesOfASetAndOfARegion)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 4, 0.0f);
    TestEdit op;
    op.Initialize(&surface);
    const std::set<unsigned> sBlock = Block(4, 1, 2, 1, 2);
    ASSERT_TRUE(op.SetEditTriangles(sBlock));
    const unsigned eBorder = mesh.FindEdge(GridVertex(4, 1, 1), GridVertex(4, 2, 1));
    const unsigned eInner = mesh.FindEdge(GridVertex(4, 2, 1), GridVertex(4, 2, 2));
    const unsigned eOutside = mesh.FindEdge(GridVertex(4, 0, 0), GridVertex(4, 1, 0));
    EXPECT_TRUE(op.IsSetBorderEdge(sBlock, eBorder));
    EXPECT_FALSE(op.IsSetBorderEdge(sBlock, eInner));
    EXPECT_FALSE(op.IsSetBorderEdge(sBlock, eOutside));
    // An invalid edge id must give a plain false, so callers may pass on the result of FindEdge()
    // without testing it.
    EXPECT_FALSE(op.IsSetBorderEdge(sBlock, IMesh::InvalidID));
    const MCME::ROI& roi = op.GetROIs()[0];
    // The region is asked with edge ids of the surface mesh and not of its own copy, which is why
    // the mesh is passed along.
    EXPECT_TRUE(roi.IsROIBorderEdge(mesh, eBorder));
    EXPECT_FALSE(roi.IsROIBorderEdge(mesh, eInner));
}

// ---- Large selections --------------------------------------------------------------------------

// A selection of a large part of the mesh is split and bordered through the
// mesh's own tables; the components, their order, their loops and the marks
// left on the mesh must be those of the neighbour flood over the same set.
struct LargeSelectionCase
{
    const char* pName;
    std::function<void(xgm::VFTriangleMesh&)> build;
    // The selection made from the mesh (live ids and, for some, dead ones).
    std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> select;
    size_t nComponents;
};

// The mesh's iterators visit live triangles, so the result holds no dead ids. The case that needs
// dead ids builds its selection with Block() instead.
std::set<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    return std::set<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

// Two grids over one another that share no vertex: two shells.
void AddTwoShells(xgm::VFTriangleMesh& mesh)
{
    AddGrid(mesh, 6, 0.3f);
    AddGrid(mesh, 4, 0.0f);
}

// A checkerboard of cells that meet only at their corners.
void AddCornerTouchingStrips(xgm::VFTriangleMesh& mesh)
{
    AddGrid(mesh, 6, 0.0f);
    for (unsigned j = 0; j < 6; ++j) {
        for (unsigned i = 0; i < 6; ++i) {
            // Cells with an odd i + j are taken out, which leaves 18 of the 36. The first is cell
            // (1, 0) with triangles 2 and 3. The id formula holds because the grid was added to an
            // empty mesh and is therefore numbered from 0.
            if ((i + j) % 2 == 1) {
                mesh.RemoveTriangle(2 * (j * 6 + i));
                mesh.RemoveTriangle(2 * (j * 6 + i) + 1);
            }
        }
    }
}

// The last number is how many components are expected. Cutting rows 3 and 4 out of the selection
// leaves two bands, while removing the 2 x 2 centre leaves one ring. In that case the selection
// still names the 8 removed triangles, which must be passed over and not counted as a component.
const LargeSelectionCase kLargeSelectionCases[] = {
    {"whole_grid", [](xgm::VFTriangleMesh& m) { AddGrid(m, 8, 0.2f); }, AllTriangles, 1},
    {"two_shells", AddTwoShells, AllTriangles, 2},
    {"fin_on_a_grid_edge_chain", AddFinnedGrid, AllTriangles, 1},
    {"grid_with_dead_ids_selected", [](xgm::VFTriangleMesh& m) {
         AddGrid(m, 8, 0.0f);
         for (unsigned t : Block(8, 3, 4, 3, 4)) {
             m.RemoveTriangle(t);
         }
     },
     [](const xgm::VFTriangleMesh&) { return Block(8, 0, 7, 0, 7); }, 1},
    {"band_cut_out_of_a_grid", [](xgm::VFTriangleMesh& m) { AddGrid(m, 8, 0.0f); },
     [](const xgm::VFTriangleMesh& m) { return Minus(AllTriangles(m), Block(8, 0, 7, 3, 4)); }, 2},
    {"cells_meeting_only_at_corners", AddCornerTouchingStrips, AllTriangles, 18},
};

class LargeSelections : public ::testing::TestWithParam<LargeSelectionCase>
{
};

TEST_P(LargeSelections, SplitAndBorderedAsTheFloodDoes)
{
    const LargeSelectionCase& c = GetParam();
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    c.build(mesh);
    const std::set<unsigned> sSelection = c.select(mesh);
    // A case whose selection covers less than an eighth of the id range fails here, since it would
    // no longer stand for a large selection. For the full 8 x 8 grid with its 128 ids the limit is
    // 16.
    ASSERT_GE(sSelection.size(), mesh.GetMaxTriangleID() / 8);

    // Marks that callers hold on some triangles and vertices stay; no new
    // ones are left behind.
    constexpr unsigned kBit = 8;
    std::set<unsigned> sMarkedTris, sMarkedVerts;
    // Marking every fifth triangle and, below, every seventh vertex leaves both marked and
    // unmarked elements inside the selection. A mark that is lost and one that is left over can
    // then both be seen. Dead ids are skipped because they have no flags to hold.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); t += 5) {
        if (mesh.IsTriangle(t)) {
            mesh.SetTriangleFlag(t, kBit);
            sMarkedTris.insert(t);
        }
    }
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); v += 7) {
        if (mesh.IsVertex(v)) {
            mesh.SetVertexFlag(v, kBit);
            sMarkedVerts.insert(v);
        }
    }

    // What the flood finds, on a copy of the mesh (its marks are its own).
    xgm::VFTriangleMesh reference(mesh);
    std::vector<std::vector<unsigned>> vExpected;
    MeshUtils::GetConnectedComponents(reference, sSelection, vExpected);

    // These selections reach the open boundary of the mesh, so boundary regions have to be allowed
    // for them to count as valid.
    TestEdit op(With([](TestOptions& o) { o.bAllowBoundary = true; }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sSelection));
    ASSERT_EQ(op.GetComponents().size(), c.nComponents);
    ASSERT_EQ(vExpected.size(), c.nComponents);
    for (size_t i = 0; i < vExpected.size(); ++i) {
        const MCME::ComponentInfo& component = op.GetComponents()[i];
        // The components are compared index by index, so their order has to match the flood's and
        // not just their contents.
        EXPECT_EQ(component.sTriangles, std::set<unsigned>(vExpected[i].begin(), vExpected[i].end()))
            << "component " << i;
        std::vector<std::vector<unsigned>> vLoops;
        // The cast hands the mesh over as const, so that this search has no means to alter the
        // marks checked at the end.
        MeshUtils::FindROIBoundaryLoops(static_cast<const xgm::VFTriangleMesh&>(mesh), component.sTriangles, vLoops);
        ASSERT_EQ(component.vLoops.size(), vLoops.size()) << "component " << i;
        for (size_t k = 0; k < vLoops.size(); ++k) {
            // The vectors must be equal element by element, so a loop has to start at the same
            // vertex and run in the same direction, not just contain the same vertices.
            EXPECT_EQ(component.vLoops[k].vLoop, vLoops[k]) << "component " << i << ", loop " << k;
        }
        EXPECT_EQ(op.GetROIs()[i].ROIMesh.GetTriangleCount(), component.sTriangles.size());
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            // Each live triangle must have the bit exactly if it was set above, and the vertices
            // below are held to the same rule. Any use the operator made of this bit must thus
            // have been undone without wiping the caller's marks.
            EXPECT_EQ(mesh.IsTriangleFlagSet(t, kBit), sMarkedTris.count(t) != 0) << "triangle " << t;
        }
    }
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            EXPECT_EQ(mesh.IsVertexFlagSet(v, kBit), sMarkedVerts.count(v) != 0) << "vertex " << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MultiComponentMeshEdit, LargeSelections, ::testing::ValuesIn(kLargeSelectionCases),
                         [](const ::testing::TestParamInfo<LargeSelectionCase>& info) { return info.param.pName; });

// ---- Welding with a watcher per region ----------------------------------------------------------

TEST(MultiComponentMeshEdit, EachRegionIsWeldedThroughItsOwnWatcher)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddFinnedGrid(mesh);
    const auto geometryBefore = GeometryOf(mesh);
    const unsigned nVertices = mesh.GetVertexCount();
    TestEdit op(With([](TestOptions& o) {
        o.bWatchers = true;
        o.bAllowBoundary = true;  // the fin's foot lies on its open edge
    }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(Union(Block(8, 2, 5, 2, 3), Block(8, 5, 6, 5, 6)), Block(8, 1, 2, 5, 6))));
    ASSERT_EQ(op.GetROIs().size(), 3u);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    for (unsigned i = 0; i < 3; ++i) {
        // Every region has to have a watcher of its own, so that the changes made while welding
        // one region are not looked up in the record of another.
        EXPECT_NE(op.GetRefinementWatcher(i), nullptr);
    }
    EXPECT_EQ(GeometryOf(mesh), geometryBefore);
    // The shape alone could hide a failed weld, since duplicate vertices lie in the same place.
    // The vertex count would grow with each border vertex that was not welded.
    EXPECT_EQ(mesh.GetVertexCount(), nVertices);
    EXPECT_TRUE(MeshIsSound(mesh));
}

TEST(MultiComponentMeshEdit, AWatcherTracingARemovedVertexReportsOnTheDebugOutputOnly)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    const auto geometryBefore = GeometryOf(mesh);
    TestEdit op(With([](TestOptions& o) {
        // The watcher is also set to trace vertex (3, 3), the inner vertex of the 2 x 2 block.
        // That vertex goes away with the region's triangles, so the weld later looks for a vertex
        // that is no longer there.
        o.bWatchers = true;
        o.bWatchInterior = true;
    }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 3, 2, 3)));
    xgm::DebugOutputCapture capture;
    ::testing::internal::CaptureStdout();
    xgm::SurfaceChange change;
    const bool bOK = op.ComputeSurfaceChange(change);
    // The capture of stdout ends before the first check, so that a failure message from the checks
    // themselves is not swallowed or mistaken for output of the operator.
    const std::string sStdout = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(bOK);
    EXPECT_EQ(sStdout, "");
    const std::string sRemoved =
        "original vertex not in surface mesh: " + std::to_string(GridVertex(8, 3, 3)) + "\n";
    EXPECT_NE(capture.Text().find(sRemoved), std::string::npos) << capture.Text();
    // The text is matched up to the colon before the line number, so edits to that source file do
    // not break the test.
    EXPECT_NE(capture.Text().find("lgASSERT FAILED - [Src/libmeshtools/Operators/MultiComponentMeshEdit:"),
              std::string::npos)
        << capture.Text();
    // The traced vertex stays unwelded: a new vertex in the same place.
    EXPECT_EQ(GeometryOf(mesh), geometryBefore);
    EXPECT_TRUE(MeshIsSound(mesh));
}

// ---- The fixed normal offset ---------------------------------------------------------------------

TEST(PythonMultiComponentMeshEdit, MovesEachRegionByItsOwnEdgeLengthAlongStoredNormals)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.3f);
    // Cells right of x = 4 become twice as wide.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p = mesh.GetVertexRef(*it);
        if (p.X() > 4.0f) {
            // The columns at x = 5, 6, 7 and 8 move to 6, 8, 10 and 12. Just the positions change,
            // so writing to vertices while iterating over them does not disturb the iteration.
            p.X() = 4.0f + 2.0f * (p.X() - 4.0f);
            mesh.SetVertex(*it, p);
        }
    }
    // The normals are estimated after the stretch, because the operator moves vertices along the
    // normals stored in the mesh and does not derive them from the shape first.
    MeshUtils::EstimateNormals(mesh, 1, false);
    xgm::PythonMultiComponentMeshEdit op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Union(Block(8, 1, 3, 1, 3), Block(8, 5, 6, 4, 6))));
    op.InitializeParameters();
    ASSERT_TRUE(op.Validate(false));
    ASSERT_EQ(op.GetOpROIs().size(), 2u);
    // Just the extent in x has doubled, so the average edge length grows by less than a factor of
    // two; 1.2 leaves room for that. An offset computed over the whole selection would give both
    // regions the same length and fail here.
    EXPECT_GT(op.GetOpROIs()[1].fAvgEdgeLength, op.GetOpROIs()[0].fAvgEdgeLength * 1.2f);
    for (unsigned i = 0; i < 2; ++i) {
        const auto& oproi = op.GetOpROIs()[i];
        const xgm::VFTriangleMesh& roiMesh = op.GetROIs()[i].ROIMesh;
        const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[i].EditMesh;
        EXPECT_EQ(oproi.vTriangles.size(), roiMesh.GetTriangleCount());
        unsigned nMoved = 0;
        for (auto it = roiMesh.VerticesBegin(); it != roiMesh.VerticesEnd(); ++it) {
            Wm4::Vector3f p, n;
            roiMesh.GetVertex(*it, p, &n);
            // The region's copy and its edited mesh use the same vertex ids, so each vertex can be
            // compared with its own start. Held vertices keep their position; the others move
            // along the stored normal by the average edge length of their own region.
            const Wm4::Vector3f expected = op.IsFixedVertex(oproi, *it) ? p : p + n * oproi.fAvgEdgeLength;
            EXPECT_TRUE(edit.GetVertexRef(*it) == expected) << "region " << i << " vertex " << *it;
            nMoved += op.IsFixedVertex(oproi, *it) ? 0 : 1;
            Wm4::Vector3f editNormal;
            edit.GetNormal(*it, editNormal);
            // After the move the stored normals must fit the new shape. They are compared with an
            // estimate from the edited mesh, so normals carried over unchanged from the copy would
            // be found.
            const Wm4::Vector3f estimate = MeshUtils::EstimateNormal(edit, *it, 1);
            EXPECT_NEAR((editNormal - estimate).Length(), 0.0f, 1e-6f);
        }
        // The 3 x 3 block has 16 vertices with 12 on its loop, which leaves 4 to move. The 2 x 3
        // block has 12 with 10 on its loop, which leaves 2.
        EXPECT_EQ(nMoved, i == 0 ? 4u : 2u);
    }
}

TEST(PythonMultiComponentMeshEdit, LoopsOnTheOpenBoundaryAreNotHeld)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 4, 0.0f);
    // The whole sheet: its only loop runs along the open boundary.
    std::set<unsigned> sAll = Block(4, 0, 3, 0, 3);
    xgm::PythonMultiComponentMeshEdit op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sAll));
    ASSERT_EQ(op.GetROIs().size(), 1u);
    EXPECT_TRUE(op.GetROIs()[0].bValid);
    EXPECT_TRUE(op.GetOpROIs()[0].sBoundaryVertices.empty());
    // The offset is copied before the change is computed, so the comparison does not rest on what
    // the operator's region data holds afterwards. Since the sheet starts at height 0, each vertex
    // must end at exactly this height.
    const float fOffset = op.GetOpROIs()[0].fAvgEdgeLength;
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        EXPECT_FLOAT_EQ(mesh.GetVertexRef(*it).Z(), fOffset);
    }
    // A corner block: its one loop has interior edges, so all its vertices are held.
    xgm::GSurface corner;
    AddGrid(*corner.GetMesh(), 4, 0.0f);
    xgm::PythonMultiComponentMeshEdit cornerOp;
    cornerOp.Initialize(&corner);
    ASSERT_TRUE(cornerOp.SetEditTriangles(Block(4, 0, 1, 0, 1)));
    // The 2 x 2 corner block has 9 vertices and all but the centre lie on its loop. One loop with
    // some interior edges is held as a whole, including its vertices on the open boundary.
    EXPECT_EQ(cornerOp.GetOpROIs()[0].sBoundaryVertices.size(), 8u);
}

TEST(PythonMultiComponentMeshEdit, NoRegionMeansNoChangeAndNoNumbersFromNothing)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 4, 0.0f);
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::PythonMultiComponentMeshEdit op;
    op.Initialize(&surface);
    // An empty selection is accepted, and the calls that follow have to cope with a list of no
    // regions: there are no edges to average for the offset, Validate() returns false and the
    // change stays empty.
    EXPECT_TRUE(op.SetEditTriangles({}));
    op.InitializeParameters();
    EXPECT_TRUE(op.GetOpROIs().empty());
    EXPECT_FALSE(op.Validate(false));
    xgm::SurfaceChange change;
    EXPECT_FALSE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(change.GetChanges().empty());
    EXPECT_EQ(StoredBytes(surface), before);
}

// An operator that does not carry UVs gives a replaced region of a textured
// surface a fresh patch whose texture holds the region's vertex colours.
TEST(MultiComponentMeshEdit, UncarriedRegionGetsItsVertexColoursAsTexture)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 8, 0.0f);
    AddTexture(surface);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertexColor(*it, Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    }
    TestEdit op(With([](TestOptions& o) { o.bPreserveUVs = false; }));
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 4, 2, 4)));
    // The bytes are taken after the colours are set, so the undo check below compares with the
    // coloured surface and not with the one before.
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    ASSERT_TRUE(op.GetUVROIs()[0].pMatImage);
    for (unsigned tID : op.GetOutputTriangles()) {
        const Wm4::Vector4f c = TexelAtCentroid(surface, tID);
        // The limits leave some room for rounding and filtering in the baked image. Pure green
        // vertices must still read as green at the middle of every output triangle, so a patch
        // whose UVs pointed at another part of the texture would fail.
        EXPECT_LT(c[0], 0.1f) << tID;
        EXPECT_GT(c[1], 0.9f) << tID;
    }
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
}

}  // namespace
