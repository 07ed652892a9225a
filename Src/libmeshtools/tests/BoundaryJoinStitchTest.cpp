// The boundary joiner and stitcher: the bands along the open boundary, the
// join of two hole borders into one closed shell, the weld of coincident and
// nearly coincident borders, the tolerance rules, the previews (the stitcher's
// open edges drawn through the GL layer) and the commits that never reach the
// surface unless both regions were connected.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/BoundaryJoiner.h"
#include "Operators/BoundaryStitcher.h"
#include "Operators/IPreviewMeshSink.h"
#include "mesh/changes/SurfaceChange.h"
#include "platform/GLRecorder.h"

namespace {

using namespace mrtest;
using xgm::BoundaryJoiner;
using xgm::BoundaryStitcher;

constexpr unsigned kRows = 6;
// The height of one cup row, 1/6 or about 0.167. The selectors below cut out a rim's top row by Y
// with it: for the first cup, heights between 0.833 and 1.
constexpr float kRow = 1.0f / kRows;

void AddFacingCups(xgm::GSurface& s, float fGap, unsigned nSlices2 = 16)
{
    // The qualifier is needed: inside this namespace the overload for surfaces hides the one from
    // mrtest, and an unqualified call would not find it.
    mrtest::AddFacingCups(*s.GetMesh(), fGap, nSlices2);
    AddRoom(*s.GetMesh());
}

std::set<unsigned> RimRows(const xgm::VFTriangleMesh& mesh, float fGap) { return CupRimRows(mesh, fGap); }

// Records what an operator offers for preview, in order of arrival. The mesh pointers are borrowed
// and the tests compare them by address with the operator's own edit meshes, so they must not be
// used after the operator is gone. Flags and visibility are dropped.
struct PreviewSink : xgm::IPreviewMeshSink
{
    struct Entry
    {
        const xgm::VFTriangleMesh* pMesh;
        int nKind;
    };
    std::vector<Entry> vEntries;
    void AddPreviewMesh(const xgm::VFTriangleMesh* pMesh, int nKind, int /*nFlags*/, bool /*bVisible*/) override
    {
        vEntries.push_back({pMesh, nKind});
    }
};

template <class Op>
struct OpRun
{
    // Declared before op on purpose: members are destroyed in reverse order, so the surface
    // outlives the operator that was given its address.
    xgm::GSurface surface;
    Op op;
    std::vector<unsigned char> before;

    // Sets up a whole run: geometry, snapshot, operator, selection. The selector is called on the
    // finished mesh, so the triangle ids it returns are those the operator sees. A selector that
    // takes a gap of its own must be given the same value as fGap, or it looks for the second rim
    // at the wrong height.
    OpRun(float fGap, const std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)>& select,
          unsigned nSlices2 = 16)
    {
        AddFacingCups(surface, fGap, nSlices2);
        // Taken before the operator touches the surface, so a stray write during Initialize or
        // SetEditTriangles also shows up when a test compares against it.
        before = StoredBytes(surface);
        op.Initialize(&surface);
        op.SetEditTriangles(select(*surface.GetMesh()));
    }
    xgm::VFTriangleMesh& Mesh() { return *surface.GetMesh(); }
};

std::set<unsigned> NearbySlices(const xgm::VFTriangleMesh& mesh) { return NearbyRimStretches(mesh); }

// ---- Bands ---------------------------------------------------------------------------------

// The rim triangles with an open edge grown by two rings (joiner) cover the
// top three rows of a cup, by one ring (stitcher) the top two; a region
// touching the rim only at vertices keeps no band.
TEST(BoundaryBands, OpenEdgeTrianglesGrownByTheOperatorsRings)
{
    OpRun<BoundaryJoiner> join(0.3f, [](const xgm::VFTriangleMesh& m) { return RimRows(m, 0.3f); });
    OpRun<BoundaryStitcher> stitch(0.3f, [](const xgm::VFTriangleMesh& m) { return RimRows(m, 0.3f); });
    ASSERT_EQ(join.op.GetROIs().size(), 2u);
    ASSERT_EQ(stitch.op.GetROIs().size(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        // With 16 slices of two triangles a row has 32 triangles, so three rows give 96 and two
        // rows give 64.
        EXPECT_EQ(join.op.GetROIs()[i].sTriangles.size(), 3u * 32u);
        EXPECT_EQ(stitch.op.GetROIs()[i].sTriangles.size(), 2u * 32u);
        // Each band has the rim loop and the loop where it meets the cup.
        EXPECT_EQ(join.op.GetROIs()[i].vLoops.size(), 2u);
        // The joiner reports a rim as loop vertices and the stitcher as edges; on a closed loop of
        // 16 slices both counts are 16.
        EXPECT_EQ(join.op.GetBoundaryLoops()[i].vLoopVertices.size(), 16u);
        EXPECT_EQ(stitch.op.GetBoundaryEdges()[i].size(), 16u);
    }

    // One triangle of the top row whose only rim contact is a vertex.
    auto select = [](const xgm::VFTriangleMesh& m) {
        // Keeps the second cup's rim selection whole and cuts the first cup's down to a single
        // triangle, so that exactly one of the two regions ends up without a band.
        std::set<unsigned> sel = RimRows(m, 0.3f);
        std::set<unsigned> out;
        for (unsigned t : sel) {
            const unsigned* v = m.GetTriangle(t);
            int nOnRim = 0;
            for (int j = 0; j < 3; ++j) {
                // Counts corners at Y = 1, the height of the first cup's rim. An open rim edge
                // needs two such corners, so a count of one means contact at a vertex alone.
                nOnRim += std::fabs(m.GetVertexRef(v[j]).Y() - 1.0f) < 1e-5f ? 1 : 0;
            }
            // One corner is enough to tell the cups apart: the first ends at Y = 1, while the
            // second starts at 1.3 with this gap.
            const bool bCup1 = m.GetVertexRef(v[0]).Y() < 1.01f;
            // The out.empty() test limits the first cup to one triangle. It relies on the set's
            // ascending order and on the first cup having the lower ids: if a triangle of the
            // second cup were visited earlier, out would no longer be empty and the first region
            // would be missing.
            if (!bCup1 || (nOnRim == 1 && out.empty())) {
                out.insert(t);
            }
        }
        return out;
    };
    OpRun<BoundaryJoiner> touching(0.3f, select);
    ASSERT_EQ(touching.op.GetROIs().size(), 2u);
    // The region itself is still counted, but its band is empty, and that alone must make the
    // commit fail with the surface bytes unchanged.
    EXPECT_TRUE(touching.op.GetROIs()[0].sTriangles.empty());
    xgm::SurfaceChange change;
    EXPECT_FALSE(touching.op.ComputeSurfaceChange(change));
    EXPECT_EQ(StoredBytes(touching.surface), touching.before);
}

// ---- Region count ----------------------------------------------------------------------------

struct CountCase
{
    // Also used as the suffix of the generated test name, so it must be unique within the table
    // and hold only letters, digits and underscores.
    const char* pName;
    std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> select;
};

std::set<unsigned> OneRim(const xgm::VFTriangleMesh& m)
{
    return SelectWhere(m, [](const Wm4::Vector3f& c) { return c.Y() > 1.0f - kRow && c.Y() < 1.0f; });
}

// The heights assume a gap of 0.3: the top row of the first cup, the row next to the second rim at
// 1.3, and a patch low on the first cup. The X and Z limits keep that patch to one quarter of the
// way round.
std::set<unsigned> ThreeRegions(const xgm::VFTriangleMesh& m)
{
    return SelectWhere(m, [](const Wm4::Vector3f& c) {
        return (c.Y() > 1.0f - kRow && c.Y() < 1.0f) || (c.Y() > 1.3f && c.Y() < 1.3f + kRow) ||
               (c.Y() > 0.2f && c.Y() < 0.2f + kRow && c.X() > 0.0f && c.Z() > 0.0f);
    });
}

const CountCase kCountCases[] = {{"one_region", OneRim}, {"three_regions", ThreeRegions}};

class RegionCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(RegionCount, BothOperatorsAskForTwoRegions)
{
    OpRun<BoundaryJoiner> join(0.3f, GetParam().select);
    OpRun<BoundaryStitcher> stitch(0.3f, GetParam().select);
    // The casts give both list entries one pointer type; with two different operator types the
    // braced list could not be deduced.
    for (const xgm::MultiComponentMeshEdit* pOp :
         {static_cast<xgm::MultiComponentMeshEdit*>(&join.op), static_cast<xgm::MultiComponentMeshEdit*>(&stitch.op)}) {
        EXPECT_FALSE(pOp->IsROIValid());
        EXPECT_EQ(pOp->GetError(), "You must select two separate regions to join boundaries");
    }
    xgm::SurfaceChange change;
    EXPECT_FALSE(join.op.ComputeSurfaceChange(change));
    EXPECT_EQ(StoredBytes(join.surface), join.before);
}

INSTANTIATE_TEST_SUITE_P(Selections, RegionCount, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.pName; });

// ---- Joiner ------------------------------------------------------------------------------------

TEST(BoundaryJoinerOperator, TwoHoleBordersBecomeOneClosedShellWhoseNewFacesAreTheOutput)
{
    OpRun<BoundaryJoiner> run(0.3f, [](const xgm::VFTriangleMesh& m) { return RimRows(m, 0.3f); });
    xgm::VFTriangleMesh& mesh = run.Mesh();
    // Two rims of 16 edges each. The total also shows that the room added around the cups has no
    // open edges, so a count of zero after the join speaks for the cups alone.
    ASSERT_EQ(CountEdges(mesh).nBoundaryEdges, 32);
    std::set<unsigned> sBands;
    std::set<unsigned> sOuterLoop;
    for (const auto& roi : run.op.GetROIs()) {
        sBands.insert(roi.sTriangles.begin(), roi.sTriangles.end());
        for (const auto& loop : roi.vLoops) {
            // Picks the loop where the band meets the rest of its cup and leaves out the open rim.
            // These vertices are shared with triangles outside the band, so the join has to leave
            // them in place.
            if (loop.bHasInteriorEdge) {
                sOuterLoop.insert(loop.vLoop.begin(), loop.vLoop.end());
            }
        }
    }
    // Corner ids of the triangles outside both bands, keyed by triangle id. This and the positions
    // below must be copied now, because ComputeSurfaceChange edits this same mesh.
    std::map<unsigned, std::vector<unsigned>> kept;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (sBands.count(*it) == 0) {
            const unsigned* t = mesh.GetTriangle(*it);
            kept[*it] = {t[0], t[1], t[2]};
        }
    }
    std::map<unsigned, Wm4::Vector3f> outer;
    for (unsigned v : sOuterLoop) {
        outer[v] = mesh.GetVertexRef(v);
    }

    ASSERT_TRUE(run.op.Validate(false));
    // The joined result is held by region 1 alone. Region 0's edit mesh is emptied, which is why
    // the sink receives one mesh and not two.
    EXPECT_EQ(run.op.GetEditedROIs()[0].EditMesh.GetTriangleCount(), 0u);
    PreviewSink sink;
    run.op.AppendPreviewMeshes(sink);
    ASSERT_EQ(sink.vEntries.size(), 1u);
    EXPECT_EQ(sink.vEntries[0].pMesh, &run.op.GetEditedROIs()[1].EditMesh);
    EXPECT_EQ(sink.vEntries[0].nKind, 2);

    xgm::SurfaceChange change;
    ASSERT_TRUE(run.op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(mesh));
    const MeshCounts counts = CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    // Everything outside the bands is as it was; what is new is the output.
    std::set<unsigned> sNew;
    // Sorts the live triangles by id. If the id of a removed band triangle is handed out again it
    // still counts as new, since kept never held the ids of the bands.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const auto found = kept.find(*it);
        if (found == kept.end()) {
            sNew.insert(*it);
        } else {
            const unsigned* t = mesh.GetTriangle(*it);
            EXPECT_EQ(std::vector<unsigned>(t, t + 3), found->second);
        }
    }
    // The loop visits live triangles only and would not notice a kept one that had vanished. This
    // sum does: each lost triangle leaves the left side one too high.
    EXPECT_EQ(kept.size() + sNew.size(), mesh.GetTriangleCount());
    EXPECT_EQ(sNew, run.op.GetOutputTriangles());
    // The bands' outer borders keep their ids and places.
    for (const auto& [v, p] : outer) {
        ASSERT_TRUE(mesh.IsVertex(v));
        EXPECT_EQ(mesh.GetVertexRef(v), p);
    }

    // The state after the commit has to be saved before the undo, as the redo is compared with it.
    // Passing false to Apply goes back to the state before the commit, passing true goes forward
    // again.
    const std::vector<unsigned char> after = StoredBytes(run.surface);
    change.Apply(run.surface, false, true);
    EXPECT_EQ(StoredBytes(run.surface), run.before);
    change.Apply(run.surface, true, true);
    EXPECT_EQ(StoredBytes(run.surface), after);
}

// Two regions along the same rim: the second band, grown by two rings,
// overlaps the first, so region 1 is never edited; the commit must leave the
// surface as it was rather than remove both bands.
TEST(BoundaryJoinerOperator, OverlappingBandsNeverReachTheSurface)
{
    OpRun<BoundaryJoiner> run(0.3f, [](const xgm::VFTriangleMesh& m) {
        return NearbySlices(m);
    });
    ASSERT_EQ(run.op.GetROIs().size(), 2u);
    EXPECT_FALSE(run.op.GetROIs()[1].bValid);
    // The result is ignored here: whatever Validate says, neither of the two commit routes below
    // may change the surface.
    run.op.Validate(false);
    xgm::SurfaceChange change;
    EXPECT_FALSE(run.op.ComputeSurfaceChange(change));
    // A refused commit must not leave a partial record behind, or a later undo would act on a
    // surface that was never edited.
    EXPECT_TRUE(change.GetChanges().empty());
    EXPECT_EQ(StoredBytes(run.surface), run.before);
    EXPECT_FALSE(run.op.ApplyToSurface(run.surface));
    EXPECT_EQ(StoredBytes(run.surface), run.before);
}

// ---- Stitcher ----------------------------------------------------------------------------------

TEST(BoundaryStitcherOperator, CoincidentRimsAreWeldedIntoOneClosedShell)
{
    OpRun<BoundaryStitcher> run(0.0f, [](const xgm::VFTriangleMesh& m) { return RimRows(m, 0.0f); });
    xgm::VFTriangleMesh& mesh = run.Mesh();
    // Both counts are read before the commit, which edits this mesh in place.
    const unsigned nVertices = mesh.GetVertexCount();
    const unsigned nTriangles = mesh.GetTriangleCount();
    ASSERT_TRUE(run.op.Validate(false));
    EXPECT_TRUE(run.op.GetOpenEdges().empty());
    EXPECT_EQ(run.op.GetEditedROIs()[0].EditMesh.GetTriangleCount(), 0u);
    xgm::SurfaceChange change;
    ASSERT_TRUE(run.op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(mesh));
    EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, 0);
    EXPECT_EQ(CountEdges(mesh).nNonManifoldEdges, 0);
    // The 16 vertex pairs along the rims collapse to one vertex each, while no triangle is added
    // or lost.
    EXPECT_EQ(mesh.GetVertexCount(), nVertices - 16);
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles);
    // The stitcher makes no faces and reports none.
    EXPECT_TRUE(run.op.GetOutputTriangles().empty());
    const std::vector<unsigned char> after = StoredBytes(run.surface);
    change.Apply(run.surface, false, true);
    EXPECT_EQ(StoredBytes(run.surface), run.before);
    change.Apply(run.surface, true, true);
    EXPECT_EQ(StoredBytes(run.surface), after);
}

// Two separate triangles whose edges (0,0,0)-(1,0,0) and p0-p1 face each other.
struct WeldCase
{
    const char* pName;
    Wm4::Vector3f p0, p1;  // the B edge's ends, in its stored order
    float fTolerance;
    // Passes an empty set for B although its triangle is still in the mesh, so the count stays at
    // six vertices.
    bool bEmptyB;
    unsigned nMerged;  // vertices merged away
};

// In one_end_within the matched ends are 0 and 0.1 apart; the smaller distance passes 0.001, so
// the far end is pulled in as well. In the reversed row the near end is 0.0005 away and is stored
// second. In both_ends_outside the distance is 0.01, whose square, 0.0001, would pass the
// tolerance, so the row also shows that plain distances are compared.
const WeldCase kWeldCases[] = {
    {"coincident", {0, 0, 0}, {1, 0, 0}, 0.0f, false, 2},
    {"coincident_reversed", {1, 0, 0}, {0, 0, 0}, 0.0f, false, 2},
    // The minimum of the end distances decides: both ends are merged.
    {"one_end_within", {0, 0, 0}, {1.1f, 0, 0}, 0.001f, false, 2},
    {"one_end_within_reversed", {1.1f, 0, 0}, {0, 0.0005f, 0}, 0.001f, false, 2},
    {"both_ends_outside", {0, 0.01f, 0}, {1, 0.01f, 0}, 0.001f, false, 0},
    {"negative_tolerance_welds_nothing_apart", {0, 0.01f, 0}, {1, 0.01f, 0}, -1.0f, false, 0},
    {"empty_b", {0, 0, 0}, {1, 0, 0}, 1.0f, true, 0},
};

class WeldTable : public ::testing::TestWithParam<WeldCase>
{
};

TEST_P(WeldTable, WeldsTheBestMatchWhenItsNearerEndIsWithinTheTolerance)
{
    const WeldCase& c = GetParam();
    xgm::VFTriangleMesh mesh;
    const unsigned a0 = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned a1 = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned a2 = mesh.AppendVertex(Wm4::Vector3f(0.5f, -1, 0));
    // This order runs the shared side from a1 to a0, towards smaller X. The B triangle runs its
    // side towards larger X whichever end is stored first, so the two agree in orientation after a
    // weld.
    mesh.AppendTriangle(a0, a2, a1);
    const unsigned b0 = mesh.AppendVertex(c.p0);
    const unsigned b1 = mesh.AppendVertex(c.p1);
    const unsigned b2 = mesh.AppendVertex(Wm4::Vector3f(0.5f, 1, 0));
    // Wound so that the shared edge would run opposite ways once welded.
    const bool bStraight = c.p0.X() < c.p1.X();
    mesh.AppendTriangle(bStraight ? b0 : b1, bStraight ? b1 : b0, b2);
    const std::set<unsigned> sA = {mesh.FindEdge(a0, a1)};
    std::set<unsigned> sB;
    if (!c.bEmptyB) {
        sB.insert(mesh.FindEdge(b0, b1));
    }
    std::vector<unsigned> vOpen;
    std::vector<BoundaryStitcher::WeldRecord> vWelds;
    BoundaryStitcher::WeldBoundaryEdges(mesh, sA, sB, c.fTolerance, &vOpen, &vWelds);
    // Six vertices are appended, so a full weld leaves four.
    EXPECT_EQ(mesh.GetVertexCount(), 6u - c.nMerged);
    if (c.nMerged > 0) {
        ASSERT_EQ(vWelds.size(), 1u);
        // The A side survives and the B vertices are merged into it, so ids taken from A stay
        // usable after a weld and those from B do not.
        EXPECT_TRUE(mesh.IsVertex(a0) && mesh.IsVertex(a1));
        EXPECT_FALSE(mesh.IsVertex(b0) || mesh.IsVertex(b1));
        EXPECT_TRUE(vOpen.empty());
        EXPECT_FALSE(mesh.IsBoundaryEdge(mesh.FindEdge(a0, a1)));
    } else {
        EXPECT_TRUE(vWelds.empty());
        // With nothing welded the edges of both sides are reported: two in the ordinary rows, one
        // when B is empty.
        EXPECT_EQ(vOpen.size(), sA.size() + sB.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, WeldTable, ::testing::ValuesIn(kWeldCases),
                         [](const ::testing::TestParamInfo<WeldCase>& info) { return info.param.pName; });

TEST(BoundaryStitcherOperator, ToleranceDefaultsResetsAndRefusesNaN)
{
    OpRun<BoundaryStitcher> run(0.01f, [](const xgm::VFTriangleMesh& m) { return RimRows(m, 0.01f); });
    BoundaryStitcher& op = run.op;
    EXPECT_FLOAT_EQ(op.GetTolerance(), 0.00005f);
    ASSERT_TRUE(op.Validate(false));
    op.SetTolerance(0.02f);
    // A new tolerance discards the computed edit, so Validate has to run again before the open
    // edges are read.
    EXPECT_FALSE(op.IsEditComputed());
    EXPECT_FLOAT_EQ(op.GetTolerance(), 0.02f);
    ASSERT_TRUE(op.Validate(false));
    // The rims are 0.01 apart, within the new tolerance of 0.02, so no edge stays open.
    EXPECT_TRUE(op.GetOpenEdges().empty());
    op.ResetParameters();
    EXPECT_FLOAT_EQ(op.GetTolerance(), 0.00005f);
    // Unlike SetTolerance, a reset comes back with the edit already computed.
    EXPECT_TRUE(op.IsEditComputed());

    // NaN is ignored and the value in force stays, whereas a negative number is accepted and
    // clamped to zero.
    op.SetTolerance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(op.GetTolerance(), 0.00005f);
    op.SetTolerance(-3.0f);
    EXPECT_EQ(op.GetTolerance(), 0.0f);
    ASSERT_TRUE(op.Validate(false));
    // Nothing 0.01 apart is welded at tolerance 0.
    EXPECT_EQ(op.GetOpenEdges().size(), 32u);
}

// The preview: region 1's mesh alone, then the open edges as blue lines of
// width 2 with lighting off, the GL state restored.
TEST(BoundaryStitcherOperator, PreviewDrawsTheEdgesStillOpen)
{
    for (float fGap : {0.0f, 0.01f}) {
        OpRun<BoundaryStitcher> run(fGap, [fGap](const xgm::VFTriangleMesh& m) { return RimRows(m, fGap); });
        xgm::GLRecorder rec;
        // Must be in place before the preview call for the recorder to see its GL calls. Being
        // declared after rec, it is also destroyed before it.
        xgm::ScopedGLApi use(rec);
        PreviewSink sink;
        run.op.AppendPreviewMeshes(sink);
        ASSERT_EQ(sink.vEntries.size(), 1u);
        EXPECT_EQ(sink.vEntries[0].pMesh, &run.op.GetEditedROIs()[1].EditMesh);
        EXPECT_EQ(sink.vEntries[0].nKind, 2);
        // The default tolerance of 0.00005 is in force, so a gap of 0.01 leaves all 32 rim edges
        // open and a gap of zero leaves none.
        const size_t nOpen = fGap == 0.0f ? 0u : 32u;
        EXPECT_EQ(run.op.GetOpenEdges().size(), nOpen);
        EXPECT_EQ(rec.CountPrimitives(GL_LINES), nOpen) << fGap;
        EXPECT_TRUE(rec.IsBalanced());
        const auto widths = rec.CallsNamed("LineWidth");
        ASSERT_EQ(widths.size(), 1u);
        EXPECT_EQ(widths[0].vArgs, std::vector<double>{2.0});
        const auto disabled = rec.CallsNamed("Disable");
        ASSERT_EQ(disabled.size(), 1u);
        EXPECT_EQ(disabled[0].vArgs, std::vector<double>{double(GL_LIGHTING)});
        for (const auto& v : rec.VerticesOf(GL_LINES)) {
            EXPECT_EQ(v.color, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 0.0f}));
        }
    }
}

// The edit renderer's route: the same open edges as blue segments in region
// 1's preview record.
TEST(BoundaryStitcherOperator, PreviewGeometryCarriesTheOpenEdges)
{
    for (float fGap : {0.0f, 0.01f}) {
        OpRun<BoundaryStitcher> run(fGap, [fGap](const xgm::VFTriangleMesh& m) { return RimRows(m, fGap); });
        std::vector<xgm::MultiComponentMeshEdit::EditPreview> vPreviews;
        run.op.GetPreviewGeometry(vPreviews);
        // There is one record for each region, even though region 0 has nothing left to show after
        // the weld.
        ASSERT_EQ(vPreviews.size(), 2u);
        EXPECT_EQ(vPreviews[1].vMeshes, std::vector<const xgm::VFTriangleMesh*>{&run.op.GetEditedROIs()[1].EditMesh});
        const auto& segments = vPreviews[1].Geometry.m_LineSegments;
        if (fGap == 0.0f) {
            EXPECT_TRUE(segments.empty());
        } else {
            // All open edges share one segment set, so the set count is one and the 32 edges are
            // counted inside it.
            ASSERT_EQ(segments.size(), 1u);
            EXPECT_EQ(segments.front().GetSegmentCount(), 32u);
            // Alpha is 1 on this route, while the lines drawn through GL above carry 0; the two
            // expectations are not interchangeable.
            EXPECT_EQ(segments.front().Color, Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
            EXPECT_EQ(segments.front().fWidth, 2.0f);
        }
    }
}

// Before the edges are computed (an invalid region 1) the base's previews show.
TEST(BoundaryStitcherOperator, WithoutAResultThePreviewIsTheBases)
{
    OpRun<BoundaryStitcher> run(0.3f, [](const xgm::VFTriangleMesh& m) {
        return NearbySlices(m);
    });
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    PreviewSink sink;
    run.op.AppendPreviewMeshes(sink);
    // Both regions' meshes are offered, not region 1's alone, and no open edges are drawn because
    // none were computed.
    EXPECT_EQ(sink.vEntries.size(), 2u);
    EXPECT_EQ(rec.CountPrimitives(), 0u);
}

}  // namespace
