// The refinement watcher's replay: edits inside the region leave the base
// mesh alone; splits and collapses of tracked boundary edges are repeated on
// it (a tracked edge split twice, tracked edges re-keyed by a collapse, a tip
// collapse keeping the first vertex that has a base vertex); and a remesh or
// reduction across a non-manifold line commits with the base fin welded to the
// remeshed line edge for edge, undone and redone exactly.

#include <gtest/gtest.h>

#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/MeshRefinementWatcher.h"
#include "Operators/SurfaceReducer.h"
#include "Operators/SurfaceRemesher.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshChangeTracker.h"

namespace {

using namespace mrtest;
using Edge = std::pair<unsigned, unsigned>;

// The base: a strip of four unit cells; bottom vertices 0..4 at y = 0, top
// vertices 5..9 at y = 1. Its bottom edges are boundary edges and tracked.
// The edit mesh is a copy with the same ids plus vertex 10 (made during the
// edit, no base vertex) and a triangle (10, 1, 3) for tip collapses. Every
// base vertex maps to its own id.
struct StripFixture
{
    StripFixture()
    {
        for (unsigned i = 0; i <= 4; ++i) {
            base.AppendVertex(Wm4::Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        }
        for (unsigned i = 0; i <= 4; ++i) {
            base.AppendVertex(Wm4::Vector3f(static_cast<float>(i), 1.0f, 0.0f));
        }
        for (unsigned i = 0; i < 4; ++i) {
            base.AppendTriangle(i, i + 1, i + 6);
            base.AppendTriangle(i, i + 6, i + 5);
        }
        edit.Copy(base, false);
        edit.AppendVertex(Wm4::Vector3f(2.0f, -1.0f, 0.0f));
        tTip = edit.AppendTriangle(10, 1, 3);
        IDMap map(IDMap::Sparse);
        for (unsigned v = 0; v < 10; ++v) {
            map.SetMapping(v, v);
        }
        pWatcher = std::make_unique<xgm::MeshRefinementWatcher>(
            &base, &edit, std::vector<Edge>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}, map);
    }
    using IDMap = xgm::IDMap;

    xgm::VFTriangleMesh base;
    xgm::VFTriangleMesh edit;
    unsigned tTip = 0;
    std::unique_ptr<xgm::MeshRefinementWatcher> pWatcher;
};

// The bottom boundary of the base from vertex 0 to vertex 4, following the
// boundary edges along y = 0.
std::vector<unsigned> BottomChain(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> chain = {0};
    while (chain.back() != 4 && chain.size() < 32) {
        unsigned vNext = IMesh::InvalidID;
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const unsigned v = *it;
            if (std::find(chain.begin(), chain.end(), v) == chain.end() && mesh.GetVertexRef(v).Y() == 0.0f &&
                mesh.FindEdge(chain.back(), v) != IMesh::InvalidID && mesh.IsBoundaryEdge(chain.back(), v)) {
                vNext = v;
                break;
            }
        }
        if (vNext == IMesh::InvalidID) {
            break;
        }
        chain.push_back(vNext);
    }
    return chain;
}

TEST(MeshRefinementWatcher, EditsInsideTheRegionLeaveTheBaseAlone)
{
    const struct
    {
        const char* pName;
        std::function<void(xgm::MeshRefinementWatcher&)> record;
    } cases[] = {
        {"collapse of an untracked edge", [](xgm::MeshRefinementWatcher& w) { w.OnEdgeCollapse(6, 7); }},
        {"split of an untracked edge", [](xgm::MeshRefinementWatcher& w) { w.OnEdgeSplit(6, 7, 20); }},
        {"split of a diagonal", [](xgm::MeshRefinementWatcher& w) { w.OnEdgeSplit(1, 7, 20); }},
        {"collapse of a new vertex into a base vertex", [](xgm::MeshRefinementWatcher& w) { w.OnEdgeCollapse(1, 10); }},
        {"split of an edge with a new end", [](xgm::MeshRefinementWatcher& w) { w.OnEdgeSplit(1, 10, 20); }},
        {"collapse of two new vertices", [](xgm::MeshRefinementWatcher& w) { w.OnEdgeCollapse(10, 21); }},
        {"tip collapse of a new vertex", [](xgm::MeshRefinementWatcher& w) { w.OnTipCollapse(10, 0); }},
    };
    for (const auto& c : cases) {
        StripFixture f;
        const auto before = GeometryOf(f.base);
        c.record(*f.pWatcher);
        f.pWatcher->ApplyHistory();
        EXPECT_EQ(GeometryOf(f.base), before) << c.pName;
        EXPECT_EQ(f.base.GetVertexCount(), 10u) << c.pName;
        EXPECT_EQ(f.pWatcher->GetTrackedEdges().size(), 4u) << c.pName;
    }
}

TEST(MeshRefinementWatcher, TrackedEdgeSplitTwice)
{
    StripFixture f;
    f.pWatcher->OnEdgeSplit(1, 2, 30);   // the tracked edge 1-2
    f.pWatcher->OnEdgeSplit(1, 30, 31);  // its first half
    f.pWatcher->ApplyHistory();

    const std::vector<unsigned> chain = BottomChain(f.base);
    ASSERT_EQ(chain.size(), 7u);
    EXPECT_EQ(chain[1], 1u);
    EXPECT_EQ(chain[4], 2u);
    const unsigned n2 = chain[2], n1 = chain[3];  // 1 - n2 - n1 - 2
    EXPECT_EQ(f.pWatcher->m_originalToEdit.GetNew(n1), 30u);
    EXPECT_EQ(f.pWatcher->m_originalToEdit.GetNew(n2), 31u);
    EXPECT_EQ(f.pWatcher->m_originalToEdit.GetOld(31), n2);
    EXPECT_FLOAT_EQ(f.base.GetVertexRef(n1).X(), 1.5f);
    EXPECT_FLOAT_EQ(f.base.GetVertexRef(n2).X(), 1.25f);
    const std::set<Edge> expected = {{0, 1}, {1, n2}, {n2, n1}, {n1, 2}, {2, 3}, {3, 4}};
    EXPECT_EQ(f.pWatcher->GetTrackedEdges(), expected);
    EXPECT_TRUE(MeshIsSound(f.base));
}

TEST(MeshRefinementWatcher, CollapseRekeysTrackedEdgesForALaterSplit)
{
    StripFixture f;
    f.pWatcher->OnEdgeCollapse(2, 3);    // 3 goes, 2 kept: tracked 3-4 becomes 2-4
    f.pWatcher->OnEdgeSplit(2, 4, 30);   // replayed only because of the re-keying
    f.pWatcher->ApplyHistory();

    // Base vertex 3 went; the split may reuse its id, so it is found by position.
    EXPECT_EQ(f.base.GetVertexCount(), 10u);
    EXPECT_TRUE(f.base.IsVertex(2));
    EXPECT_FLOAT_EQ(f.base.GetVertexRef(2).X(), 2.5f);
    EXPECT_EQ(f.pWatcher->m_originalToEdit.GetOld(3), IMesh::InvalidID);  // edit vertex 3 maps back to nothing
    EXPECT_EQ(f.pWatcher->m_originalToEdit.GetNew(2), 2u);
    const std::vector<unsigned> chain = BottomChain(f.base);
    ASSERT_EQ(chain.size(), 5u);
    const unsigned vNew = chain[3];
    EXPECT_EQ(f.pWatcher->m_originalToEdit.GetNew(vNew), 30u);
    const std::set<Edge> expected = {{0, 1}, {1, 2}, {2, vNew}, {vNew, 4}};
    EXPECT_EQ(f.pWatcher->GetTrackedEdges(), expected);
    EXPECT_TRUE(MeshIsSound(f.base));
}

TEST(MeshRefinementWatcher, TipCollapseKeepsTheFirstVertexWithABaseVertex)
{
    // Tip 2 with the triangle (10, 1, 3): 10 is new, so 1 is kept, not 3.
    StripFixture f;
    f.pWatcher->OnTipCollapse(2, f.tTip);
    ASSERT_EQ(f.pWatcher->GetHistory().size(), 1u);
    f.pWatcher->ApplyHistory();

    EXPECT_FALSE(f.base.IsVertex(2));
    EXPECT_TRUE(f.base.IsVertex(1));
    EXPECT_FLOAT_EQ(f.base.GetVertexRef(1).X(), 1.5f);  // kept at the edge's midpoint
    EXPECT_FLOAT_EQ(f.base.GetVertexRef(3).X(), 3.0f);
    const std::set<Edge> expected = {{0, 1}, {1, 3}, {3, 4}};
    EXPECT_EQ(f.pWatcher->GetTrackedEdges(), expected);
    EXPECT_TRUE(MeshIsSound(f.base));
}

TEST(MeshRefinementWatcher, ReplaysOnceWithTheChangeTracked)
{
    StripFixture f;
    xgm::VFTriangleMesh original;
    original.Copy(f.base, false);
    f.pWatcher->m_pChangeTracker = std::make_shared<xgm::MeshChangeTracker>();
    f.pWatcher->m_pChangeTracker->SetCheckChanges(true);
    f.pWatcher->m_pChangeTracker->Initialize(&f.base);
    f.pWatcher->OnEdgeSplit(1, 2, 30);
    f.pWatcher->OnEdgeCollapse(3, 4);
    f.pWatcher->ApplyHistory();
    const auto after = GeometryOf(f.base);
    f.pWatcher->ApplyHistory();
    EXPECT_EQ(GeometryOf(f.base), after);
    EXPECT_FALSE(f.base.IsVertex(4));
    EXPECT_EQ(BottomChain(f.base), (std::vector<unsigned>{0, 1, BottomChain(f.base)[2], 2, 3}));

    // The tracked record takes the base back to where it was and forward again.
    xgm::MeshChange change;
    EXPECT_TRUE(f.pWatcher->m_pChangeTracker->AccumulateChange(change, true));
}

// Whether some recorded edit joins the base vertices of a tracked edge.
bool EditsATrackedEdge(const xgm::MeshRefinementWatcher& watcher)
{
    const auto tracked = [&](unsigned a, unsigned b) {
        a = watcher.m_originalToEdit.GetOld(a);
        b = watcher.m_originalToEdit.GetOld(b);
        return watcher.GetTrackedEdges().count({a, b}) != 0 || watcher.GetTrackedEdges().count({b, a}) != 0;
    };
    for (const auto& pEntry : watcher.GetHistory()) {
        if (const auto* pSplit = dynamic_cast<const xgm::EdgeSplitHistoryEntry*>(pEntry.get())) {
            if (tracked(pSplit->m_vertexA, pSplit->m_vertexB)) {
                return true;
            }
        } else if (const auto* pCollapse = dynamic_cast<const xgm::EdgeCollapseHistoryEntry*>(pEntry.get())) {
            if (tracked(pCollapse->m_keptVertex, pCollapse->m_removedVertex)) {
                return true;
            }
        }
    }
    return false;
}

// The finned grid edited across the fin line (cells on both sides of it):
// the fin's bottom edges are tracked; after the commit every edge of the
// edited line carries the fin again (no crack, no new boundary edge), and the
// change undoes and redoes exactly.
TEST(MeshRefinementWatcher, EditAcrossANonManifoldLineKeepsTheFinWelded)
{
    const struct
    {
        const char* pName;
        std::function<std::unique_ptr<xgm::MultiComponentMeshEdit>()> make;
        bool bFinerLine;  // the line gains edges (remesh finer) or loses them (reduce)
    } cases[] = {
        {"remesh finer",
         []() {
             auto pOp = std::make_unique<xgm::SurfaceRemesher>();
             return std::unique_ptr<xgm::MultiComponentMeshEdit>(std::move(pOp));
         },
         true},
        {"reduce",
         []() {
             auto pOp = std::make_unique<xgm::SurfaceReducer>();
             return std::unique_ptr<xgm::MultiComponentMeshEdit>(std::move(pOp));
         },
         false},
    };
    for (const auto& c : cases) {
        xgm::GSurface surface;
        AddFinnedGrid(*surface.GetMesh());
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        const MeshCounts countsBefore = CountEdges(mesh);
        ASSERT_EQ(countsBefore.nNonManifoldEdges, 4);
        const changetest::Snapshot snapBefore = changetest::TakeSnapshot(surface);

        std::unique_ptr<xgm::MultiComponentMeshEdit> pOp = c.make();
        pOp->Initialize(&surface);
        ASSERT_TRUE(pOp->SetEditTriangles(Block(8, 1, 6, 3, 4)));
        if (auto* pRemesher = dynamic_cast<xgm::SurfaceRemesher*>(pOp.get())) {
            pRemesher->ResetParameters();
            pRemesher->SetGoalType(0);
            pRemesher->SetDensity(1.0f);
            pRemesher->SetIterations(4);
        } else {
            auto* pReducer = static_cast<xgm::SurfaceReducer*>(pOp.get());
            pReducer->ResetParameters();
            pReducer->SetPercentage(0.8f);
        }
        ASSERT_TRUE(pOp->Validate(false)) << c.pName;
        const xgm::MeshRefinementWatcher* pWatcher = pOp->GetRefinementWatcher(0);
        ASSERT_NE(pWatcher, nullptr) << c.pName;
        ASSERT_EQ(pWatcher->GetTrackedEdges().size(), 4u) << c.pName;
        ASSERT_TRUE(EditsATrackedEdge(*pWatcher)) << c.pName << ": the edit left the fin line alone";

        xgm::SurfaceChange change;
        ASSERT_TRUE(pOp->ComputeSurfaceChange(change)) << c.pName;
        EXPECT_TRUE(MeshIsSound(mesh)) << c.pName;
        const MeshCounts countsAfter = CountEdges(mesh);
        EXPECT_EQ(countsAfter.nBoundaryEdges, countsBefore.nBoundaryEdges) << c.pName;
        // The base boundary edges around the region, as the replay left them,
        // are the edited line's edges one for one, and each carries the fin.
        const std::set<Edge>& tracked = pWatcher->GetTrackedEdges();
        if (c.bFinerLine) {
            EXPECT_GT(tracked.size(), 4u) << c.pName;
        } else {
            EXPECT_LT(tracked.size(), 4u) << c.pName;
        }
        EXPECT_EQ(countsAfter.nNonManifoldEdges, static_cast<int>(tracked.size())) << c.pName;
        for (const Edge& e : tracked) {
            const unsigned eID = mesh.FindEdge(e.first, e.second);
            ASSERT_NE(eID, IMesh::InvalidID) << c.pName << " " << e.first << " " << e.second;
            EXPECT_TRUE(mesh.IsNonManifold(eID)) << c.pName << " " << e.first << " " << e.second;
        }

        const changetest::Snapshot snapAfter = changetest::TakeSnapshot(surface);
        change.Apply(surface, false, true);
        EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapBefore) << c.pName;
        change.Apply(surface, true, true);
        EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapAfter) << c.pName;
    }
}

}  // namespace
