// The region reducer: goals and their triangle targets, the cost metric per
// goal, protected non-manifold edges and border loops, the parameter clamps,
// and progress and cancellation only for large regions.

#include <gtest/gtest.h>

#include <cfloat>

#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceReducer.h"
#include "UserModelMeshes.h"

namespace {

using namespace mrtest;

// Counts the monitor calls; cancels from the start when asked to.
class CountingMonitor : public xgm::ProgressMonitor
{
public:
    // Cancelling in the constructor makes the first IsCancelled call return true already, so an
    // operation that asks even once has to stop.
    explicit CountingMonitor(bool bCancel)
    {
        if (bCancel) {
            Cancel();
        }
    }
    // The setters drop their values and only count, so one number shows whether the operation
    // reported any progress.
    void SetStepCount(unsigned) override { ++m_nCalls; }
    void SetCurrentStep(unsigned) override { ++m_nCalls; }
    void SetTextArgs(const std::vector<std::string>&) override { ++m_nCalls; }
    void SetTextArgs(unsigned, unsigned) override { ++m_nCalls; }
    void SetText(const std::string&) override { ++m_nCalls; }
    bool IsCancelled() const override
    {
        // Counted apart from the progress calls, so a test can tell an operation that polls for
        // cancellation from one that merely reports.
        ++m_nCancelChecks;
        return ProgressMonitor::IsCancelled();
    }
    int m_nCalls = 0;
    // Mutable because IsCancelled is const and still has to count.
    mutable int m_nCancelChecks = 0;
};

// Counts the triangles of the region's edited copy, not those of the source mesh, which keeps its
// own until the change is computed into it.
unsigned EditTriangles(const xgm::SurfaceReducer& op, unsigned nROI = 0)
{
    return op.GetEditedROIs()[nROI].EditMesh.GetTriangleCount();
}

TEST(SurfaceReducer, TargetPerGoal)
{
    struct Case
    {
        int nGoal;
        float fPercentage;
        int nCount;
        unsigned nTriangles;
        long long nTarget;
    };
    // Half of 1001 is 500.5, cut to 500. A fraction above 1 is not clamped: 1.5 of 1000 leaves
    // -500, which is why the target is a signed type. A triangle count above the region's own is
    // capped, so 5000 becomes 1000.
    const Case cases[] = {
        {xgm::SurfaceReducer::GoalFraction, 0.5f, 0, 1001, 500},
        {xgm::SurfaceReducer::GoalFraction, 1.0f, 0, 1001, 0},
        {xgm::SurfaceReducer::GoalFraction, 1.5f, 0, 1000, -500},
        {xgm::SurfaceReducer::GoalFraction, 0.0f, 0, 77, 77},
        {xgm::SurfaceReducer::GoalTriangleCount, 0.5f, 300, 1000, 300},
        {xgm::SurfaceReducer::GoalTriangleCount, 0.5f, 5000, 1000, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xgm::SurfaceReducer::TargetCount(c.nGoal, c.fPercentage, c.nCount, c.nTriangles), c.nTarget)
            << c.nGoal << " " << c.fPercentage << " " << c.nCount;
    }
}

TEST(SurfaceReducer, CostModePerMetricAndGoal)
{
    struct Case
    {
        int nMetric;
        int nGoal;
        int nMode;  // 0 quadric, 1 edge length
    };
    // Edge length is chosen for metric 0 with goals 0 and 1 only. Metric 0 with goal 2 gives the
    // quadric cost, and so do metric values outside the known range, such as 7 and -1.
    const Case cases[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {0, 0, 1}, {0, 1, 1}, {0, 2, 0}, {7, 0, 0}, {-1, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(xgm::SurfaceReducer::CostModeFor(c.nMetric, c.nGoal), c.nMode) << c.nMetric << " " << c.nGoal;
    }
}

// A 1,001-triangle region: 20 x 25 cells of a 30 x 30 grid and one more triangle.
std::set<unsigned> Region1001()
{
    // Columns 0 to 19 and rows 0 to 24, two triangles a cell, make 1,000. Triangle 41 is the
    // second one of cell 20 in row 0, right beside the block.
    std::set<unsigned> sel = Block(30, 0, 19, 0, 24);
    sel.insert(2 * 20 + 1);
    return sel;
}

TEST(SurfaceReducer, HalfOfOddRegionAimsAtTruncatedTarget)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 30, 0.3f);
    xgm::SurfaceReducer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Region1001()));
    // No goal is set after this, so the test also relies on the reset choosing the half fraction.
    op.ResetParameters();
    // The extra triangle has to land in the same region as the block, or the odd count this test
    // is about would not arise.
    ASSERT_EQ(op.GetROIs()[0].ROIMesh.GetTriangleCount(), 1001u);
    ASSERT_TRUE(op.Validate(false));
    // Interior collapses remove two triangles each: at most 500, and close.
    EXPECT_LE(EditTriangles(op), 500u);
    // From 1001 in steps of two, 251 collapses reach 499, the first count not above 500. The bound
    // of 498 leaves room for a last collapse that removes another number.
    EXPECT_GE(EditTriangles(op), 498u);
}

TEST(SurfaceReducer, BudgetAtOrAboveCountLeavesRegionAsCopied)
{
    // 32 equals the region's own count and 1000 lies above it. On this grid of 128 triangles the
    // setter limits 1000 to 127, still more than 32.
    for (int nBudget : {32, 1000}) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.3f);
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        // A normal no recomputation would give back.
        mesh.SetNormal(GridVertex(8, 3, 3), Wm4::Vector3f(1.0f, 0.0f, 0.0f));
        xgm::SurfaceReducer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
        op.ResetParameters();
        // The setters follow ResetParameters so that the values given here are the ones in force
        // when Validate runs.
        op.SetGoalType(xgm::SurfaceReducer::GoalTriangleCount);
        op.SetTriangleCount(nBudget);
        op.Validate(false);
        const auto& roi = op.GetROIs()[0];
        const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
        EXPECT_EQ(edit.GetTriangleCount(), 32u);
        // Vertex (3, 3) is inside the block, whose vertices run from 2 to 6 both ways. Its id in
        // the region's mesh differs from the one in the surface, hence the map.
        const unsigned v = roi.ROIVertexMap.GetNew(GridVertex(8, 3, 3));
        Wm4::Vector3f p, n;
        edit.GetVertex(v, p, &n);
        // Exact equality is intended: a normal that was copied keeps its bits, while one worked
        // out again from this bumpy grid would not point along x.
        EXPECT_EQ(n, Wm4::Vector3f(1.0f, 0.0f, 0.0f)) << nBudget;
    }
}

TEST(SurfaceReducer, GoalOutsideRangeLeavesRegions)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    xgm::SurfaceReducer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.ResetParameters();
    // The goals in use are 0 to 2, so 3 is the first value outside. The region keeps all 32
    // triangles rather than falling back to another goal.
    op.SetGoalType(3);
    op.Validate(false);
    EXPECT_EQ(EditTriangles(op), 32u);
}

TEST(SurfaceReducer, MaxDeviationWithUniformMetricStillReduces)
{
    // A flat grid: every interior collapse costs no quadric error.
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    xgm::SurfaceReducer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 6, 1, 6)));
    op.ResetParameters();
    // The reset derives the default deviation from the region's mean edge length, so it is above
    // zero and admits the free collapses of a flat grid.
    EXPECT_FLOAT_EQ(op.GetMeanEdgeLength() * 0.5f, op.GetMaxDeviation());
    op.SetGoalType(xgm::SurfaceReducer::GoalMaxDeviation);
    op.SetReduceMetric(xgm::SurfaceReducer::MetricUniform);
    ASSERT_TRUE(op.Validate(false));
    // Six by six cells give 72 triangles. Had the uniform metric switched the deviation goal off,
    // the count would still be 72.
    EXPECT_LT(EditTriangles(op), 72u);
}

TEST(SurfaceReducer, NonManifoldEdgeVerticesSurvive)
{
    // Below the fin, without border protection: the fin line is the region's
    // border, and its vertices never merge into an ordinary neighbour.
    xgm::GSurface surface;
    AddFinnedGrid(*surface.GetMesh());
    xgm::SurfaceReducer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 6, 1, 3)));
    op.ResetParameters();
    // With the border protected, the fin vertices would survive for that reason alone and the test
    // would say nothing about non-manifold edges.
    op.SetPreserveBoundary(false);
    // Of 36 triangles 3.6 would remain, cut to a target of 3. That is low enough to push the
    // reducer towards the fin line.
    op.SetPercentage(0.9f);
    ASSERT_TRUE(op.Validate(false));
    const auto& roi = op.GetROIs()[0];
    const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
    EXPECT_LT(edit.GetTriangleCount(), 36u);
    std::set<unsigned> sFin;
    // The block's top row is 3, so its upper vertices have j = 4, and the fin stands on i = 2 to
    // 6: five vertices joined by the four edges the watcher must track.
    for (unsigned i = 2; i <= 6; ++i) {
        sFin.insert(roi.ROIVertexMap.GetNew(GridVertex(8, i, 4)));
    }
    // A fin vertex outside the region would map to InvalidID and weaken the checks below
    // unnoticed.
    ASSERT_EQ(sFin.count(IMesh::InvalidID), 0u);
    const xgm::MeshRefinementWatcher* pWatcher = op.GetRefinementWatcher(0);
    ASSERT_NE(pWatcher, nullptr);
    EXPECT_EQ(pWatcher->GetTrackedEdges().size(), 4u);
    EXPECT_FALSE(pWatcher->GetHistory().empty());
    for (const auto& pEntry : pWatcher->GetHistory()) {
        const auto* pCollapse = dynamic_cast<const xgm::EdgeCollapseHistoryEntry*>(pEntry.get());
        ASSERT_NE(pCollapse, nullptr);
        // Fin vertices may merge with each other along the line. What must not happen is that one
        // is removed into a vertex off the line, so the kept vertex is looked up in the same set.
        if (sFin.count(pCollapse->m_removedVertex) > 0) {
            EXPECT_EQ(sFin.count(pCollapse->m_keptVertex), 1u) << pCollapse->m_removedVertex;
        }
    }
}

TEST(SurfaceReducer, PreservedBorderKeepsEveryLoopVertex)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    xgm::SurfaceReducer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 6, 1, 6)));
    op.ResetParameters();
    // The target is 3 of 72 triangles, out of reach while the border holds: its 24 vertices alone
    // need at least 22 triangles to fill. The reducer therefore runs until nothing more may go.
    op.SetPercentage(0.95f);
    ASSERT_TRUE(op.Validate(false));
    const auto& roi = op.GetROIs()[0];
    const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
    EXPECT_LT(edit.GetTriangleCount(), 72u);
    ASSERT_FALSE(roi.vLoops.empty());
    // The loop holds vertex ids of the surface, so each is mapped before it is looked up in the
    // edited mesh; the position is then compared exactly.
    for (unsigned v : roi.vLoops[0].vLoop) {
        const unsigned e = roi.ROIVertexMap.GetNew(v);
        EXPECT_TRUE(edit.IsVertex(e) && edit.IsBoundaryVertex(e)) << v;
        EXPECT_EQ(edit.GetVertexRef(e), surface.GetMesh()->GetVertexRef(v));
    }
}

// The geometry of the triangles outside the selection.
std::multiset<std::vector<long>> GeometryOutside(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sel)
{
    xgm::VFTriangleMesh outside;
    // The triangles are removed from a copy, because the caller still needs the full mesh for the
    // reducer.
    outside.Copy(mesh, false);
    for (unsigned tID : sel) {
        outside.RemoveTriangle(tID);
    }
    return GeometryOf(outside);
}

// A long strip one quad wide, 40 quads of 0.1 x 0.002, as thin CAD exports
// give them: every vertex lies on its open boundary.
void AddStrip(xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> top, bottom;
    for (int i = 0; i <= 40; ++i) {
        // Top and bottom vertices are appended in turn and shared by neighbouring quads, so the
        // strip is connected, with no vertex inside it.
        top.push_back(mesh.AppendVertex(Wm4::Vector3f(0.1f * static_cast<float>(i), 0.002f, 0)));
        bottom.push_back(mesh.AppendVertex(Wm4::Vector3f(0.1f * static_cast<float>(i), 0, 0)));
    }
    for (int i = 0; i < 40; ++i) {
        // On an empty mesh quad i gets the triangle ids 2i and 2i + 1, which the strip selections
        // below count on.
        mesh.AppendTriangle(bottom[i], bottom[i + 1], top[i + 1]);
        mesh.AppendTriangle(bottom[i], top[i + 1], top[i]);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

TEST(SurfaceReducer, BorderWithUnselectedTrianglesStaysWithoutPreserveBoundaries)
{
    // Preserve Boundaries off: the selection's border with the triangles
    // around it comes back vertex for vertex (no new open edge, no pinched
    // vertex, the triangles around untouched), closed models and open ones.
    struct Row
    {
        const char* pName;
        std::function<void(xgm::VFTriangleMesh&)> Build;
        std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> Select;
        int nGoal;
        float fPercentage;
        bool bReduces;  // the region loses triangles
    };
    auto Strip = [](xgm::VFTriangleMesh& m) { AddStrip(m); };
    auto Box = [](xgm::VFTriangleMesh& m) {
        usermodels::AddCoarseBox(m, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    };
    auto Sphere = [](xgm::VFTriangleMesh& m) { usermodels::AddLatLongSphere(m, 40, 60, 5.0f); };
    auto Patch = [](xgm::VFTriangleMesh& m) { usermodels::AddPatch(m, 0, 0, 0, 8, 8, false); };
    // Triangle 55 is the second half of quad 27, and 56 and 57 are quad 28, so this selection cuts
    // one quad along its diagonal.
    auto StripThree = [](const xgm::VFTriangleMesh&) { return std::set<unsigned>{55, 56, 57}; };
    // Quads 20 to 24, ten triangles with unselected strip on both sides.
    auto StripTen = [](const xgm::VFTriangleMesh&) { return Block(40, 20, 24, 0, 0); };
    auto AllButBottom = [](const xgm::VFTriangleMesh& m) {
        return SelectWhere(m, [](const Wm4::Vector3f& c) { return c.Z() > 0.5f; });
    };
    auto TopAndSide = [](const xgm::VFTriangleMesh& m) {
        return SelectWhere(m, [](const Wm4::Vector3f& c) { return c.Z() > 9.5f || c.X() > 9.5f; });
    };
    auto Cap = [](const xgm::VFTriangleMesh& m) {
        return SelectWhere(m, [](const Wm4::Vector3f& c) { return c.Z() > 2.0f; });
    };
    // This selection touches both kinds of border: the patch's own open edge and the edge shared
    // with unselected triangles.
    auto Corner = [](const xgm::VFTriangleMesh& m) {
        return SelectWhere(m, [](const Wm4::Vector3f& c) { return c.X() < 4.0f && c.Y() < 4.0f; });
    };
    auto Middle = [](const xgm::VFTriangleMesh& m) {
        return SelectWhere(m, [](const Wm4::Vector3f& c) { return c.X() > 2 && c.X() < 6 && c.Y() > 2 && c.Y() < 6; });
    };
    const int kDeviation = xgm::SurfaceReducer::GoalMaxDeviation;
    const int kFraction = xgm::SurfaceReducer::GoalFraction;
    const Row rows[] = {
        {"strip, three triangles, max deviation", Strip, StripThree, kDeviation, 0.5f, false},
        {"strip, ten triangles, nine tenths", Strip, StripTen, kFraction, 0.9f, false},
        {"coarse box, all but the bottom, half", Box, AllButBottom, kFraction, 0.5f, true},
        {"coarse box, two faces, nine tenths", Box, TopAndSide, kFraction, 0.9f, false},
        {"dense sphere, cap, max deviation", Sphere, Cap, kDeviation, 0.5f, true},
        {"dense sphere, cap, nine tenths", Sphere, Cap, kFraction, 0.9f, true},
        {"open patch, corner on its edge, nine tenths", Patch, Corner, kFraction, 0.9f, true},
        {"open patch, middle, max deviation", Patch, Middle, kDeviation, 0.5f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        row.Build(mesh);
        const std::set<unsigned> sel = row.Select(mesh);
        ASSERT_FALSE(sel.empty());
        // Both this and the outside geometry must be taken before ComputeSurfaceChange, which
        // writes the reduced region into this same mesh.
        const std::pair<int, int> openBefore = usermodels::OpenEdgesAndPinchedVertices(mesh);
        const unsigned nBefore = mesh.GetTriangleCount();
        const auto outside = GeometryOutside(mesh, sel);

        xgm::SurfaceReducer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sel));
        op.ResetParameters();
        op.SetPreserveBoundary(false);
        op.SetGoalType(row.nGoal);
        op.SetPercentage(row.fPercentage);
        ASSERT_TRUE(op.Validate(false));
        xgm::SurfaceChange change;
        // Validate alone reduces the region's copy. This step puts the result back into the
        // surface, and only then can a gap at the border show.
        ASSERT_TRUE(op.ComputeSurfaceChange(change));

        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_EQ(usermodels::OpenEdgesAndPinchedVertices(mesh), openBefore) << "(open edges, pinched vertices)";
        const auto after = GeometryOf(mesh);
        for (const auto& tri : outside) {
            // Compared by geometry, since ids may change when the region is replaced. Comparing
            // counts rather than presence also catches a new triangle that lies exactly on an old
            // one.
            EXPECT_EQ(after.count(tri), outside.count(tri)) << tri[0] << " " << tri[1] << " " << tri[2];
        }
        // The rows marked false make no demand on the count; they are there for the border checks
        // above.
        if (row.bReduces) {
            EXPECT_LT(mesh.GetTriangleCount(), nBefore);
        }
    }
}

TEST(SurfaceReducer, WholeOpenPatchCollapsesItsOpenBoundaryWithoutPreserveBoundaries)
{
    // Nothing else meets the region: its open boundary may go, as the option says.
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    usermodels::AddPatch(mesh, 0, 0, 0, 8, 8, false);
    const int nOpen = usermodels::OpenEdgesAndPinchedVertices(mesh).first;
    // Selecting every triangle leaves no neighbour outside, so each border edge of the region is
    // an open edge of the mesh.
    std::set<unsigned> sel(mesh.TrianglesBegin(), mesh.TrianglesEnd());
    xgm::SurfaceReducer op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.ResetParameters();
    op.SetPreserveBoundary(false);
    op.SetPercentage(0.9f);
    ASSERT_TRUE(op.Validate(false));
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(mesh));
    const std::pair<int, int> open = usermodels::OpenEdgesAndPinchedVertices(mesh);
    EXPECT_EQ(open.second, 0);
    // Strictly fewer open edges shows that the boundary itself collapsed and not just the
    // interior.
    EXPECT_LT(open.first, nOpen);
}

TEST(SurfaceReducer, ParameterClamps)
{
    xgm::SurfaceReducer op;
    // The default before any surface or reset, when there is no edge length to derive one from.
    EXPECT_FLOAT_EQ(op.GetMaxDeviation(), 1000.0f * FLT_EPSILON);
    // No surface, or one whose largest triangle id is at most 1: the count
    // stays at 1 instead of an inverted range.
    op.SetTriangleCount(500);
    EXPECT_EQ(op.GetTriangleCount(), 1);
    xgm::GSurface tiny;
    xgm::VFTriangleMesh& mesh = *tiny.GetMesh();
    mesh.AppendTriangle(mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), mesh.AppendVertex(Wm4::Vector3f(1, 0, 0)),
                        mesh.AppendVertex(Wm4::Vector3f(0, 1, 0)));
    op.Initialize(&tiny);
    // The single triangle has id 0, so the upper limit falls below 1 and the lower one wins for
    // any request.
    for (int n : {-5, 0, 1, 500}) {
        op.SetTriangleCount(n);
        EXPECT_EQ(op.GetTriangleCount(), 1) << n;
    }
    xgm::GSurface grid;
    AddGrid(*grid.GetMesh(), 8, 0.0f);
    op.Initialize(&grid);
    const struct
    {
        int nIn, nOut;
    } counts[] = {{-5, 1}, {0, 1}, {50, 50}, {127, 127}, {128, 127}, {100000, 127}};
    for (const auto& c : counts) {
        op.SetTriangleCount(c.nIn);
        EXPECT_EQ(op.GetTriangleCount(), c.nOut) << c.nIn;
    }
    const struct
    {
        float fIn, fOut;
    } deviations[] = {{-1.0f, FLT_EPSILON}, {0.0f, FLT_EPSILON}, {0.25f, 0.25f}, {INFINITY, FLT_MAX}, {NAN, FLT_EPSILON}};
    for (const auto& d : deviations) {
        op.SetMaxDeviation(d.fIn);
        EXPECT_EQ(op.GetMaxDeviation(), d.fOut) << d.fIn;
    }
    op.SetPercentage(1.7f);
    // The percentage is stored unclamped; a value above 1 simply leads to a negative target, as in
    // TargetPerGoal.
    EXPECT_FLOAT_EQ(op.GetPercentage(), 1.7f);
}

TEST(SurfaceReducer, ProgressAndCancelOnlyAboveFiftyThousandTriangles)
{
    // 250 x 100 cells: 50,000 triangles; one more triangle of the next row.
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 250, 0.0f);
    const std::set<unsigned> sLarge = Block(250, 0, 249, 0, 99);
    for (unsigned nExtra : {0u, 1u}) {
        std::set<unsigned> sel = sLarge;
        if (nExtra == 1) {
            // Row 100 starts at cell 100 * 250, so its first triangle has id 50000, one past the
            // block's last.
            sel.insert(2 * (100 * 250));
        }
        xgm::SurfaceReducer op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sel));
        op.ResetParameters();
        op.SetGoalType(xgm::SurfaceReducer::GoalTriangleCount);
        // The budget lies 1,000 below the region's size, so there is real work to do and an early
        // stop can be seen in the count.
        op.SetTriangleCount(static_cast<int>(sel.size()) - 1000);
        // Cancelled from the start in both rounds, so the result depends only on whether the
        // reducer looks at the monitor.
        CountingMonitor monitor(true);
        const bool bDone = op.ComputeEdits(&monitor);
        if (nExtra == 0) {
            // At exactly 50,000 triangles the monitor is left alone, so the cancelled state goes
            // unnoticed and the reduction reaches its budget of 49,000.
            EXPECT_TRUE(bDone);
            EXPECT_EQ(monitor.m_nCancelChecks, 0);
            EXPECT_EQ(monitor.m_nCalls, 0);
            EXPECT_LE(EditTriangles(op), sel.size() - 1000);
        } else {
            EXPECT_FALSE(bDone);
            EXPECT_GT(monitor.m_nCancelChecks, 0);
            EXPECT_EQ(op.GetCancelState(), 1);
            // With 50,001 triangles the cancellation is seen before the budget of 49,001 is
            // reached, so more triangles than that remain.
            EXPECT_GT(EditTriangles(op), sel.size() - 1000);
        }
    }
}

}  // namespace
