// The defect tracker and its defects: what a search finds on small meshes
// with holes, bow-ties, non-manifold edges and small pieces, how nearby
// defects merge, and how single repairs and repair-all change the surface
// and undo exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ChangeTestUtil.h"
#include "DefectTestMeshes.h"
#include "Operators/MeshDefectTracker.h"
#include "base/ProgressMonitor.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace {

using namespace fc::test;
using Wm4::Vector3f;
using xgm::GSurface;
using xgm::MeshDefect;
using xgm::MeshDefectTracker;
using xgm::SurfaceChange;
using xgm::VFTriangleMesh;

// Edge ids may have gaps once edges are removed, so the walk runs to GetMaxEdgeID and tests IsEdge
// before it asks about the boundary. A result of 0 means the surface is closed.
unsigned BoundaryEdgeCount(const VFTriangleMesh& mesh)
{
    unsigned nCount = 0;
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (mesh.IsEdge(eID) && mesh.IsBoundaryEdge(eID)) {
            ++nCount;
        }
    }
    return nCount;
}

// Keeps the tracker's own order, so the tests that compare against a vector check the order of the
// defects as well as their kinds.
std::vector<int> Types(const MeshDefectTracker& tracker)
{
    std::vector<int> vTypes;
    for (const auto& pDefect : tracker.GetDefects()) {
        vTypes.push_back(pDefect->GetType());
    }
    return vTypes;
}

std::shared_ptr<GSurface> NewSurface() { return std::make_shared<GSurface>(); }

TEST(MeshDefectTracker, StartsWithRepairTypeOneAndTheWidenedFloatThreshold)
{
    MeshDefectTracker tracker;
    EXPECT_EQ(tracker.GetRepairType(), 1);
    // Both sides widen the same float, so exact equality holds. The double value lies slightly
    // below 0.01, a difference that the area ratio test further down depends on.
    EXPECT_EQ(tracker.GetSmallComponentThreshold(), static_cast<double>(0.01f));
    EXPECT_TRUE(tracker.GetDefects().empty());
}

TEST(MeshDefectTracker, ClosedCubeHasNoDefectsAndSaysSo)
{
    auto pSurface = NewSurface();
    AddCube(*pSurface->GetMesh(), 3);
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    int nSignals = 0;
    // Declared after the tracker and the counter, so the connection is destroyed before the two
    // things it refers to.
    xgm::ScopedSignalConnection connection(tracker.m_sigDefectsChanged.Connect([&] { ++nSignals; }));
    xgm::DebugOutputCapture capture;
    tracker.FindDefects();
    EXPECT_TRUE(tracker.GetDefects().empty());
    // The signal is expected once per search, even when the list is empty before and after it.
    EXPECT_EQ(nSignals, 1);
    EXPECT_NE(capture.Text().find("[MeshDefectTracker::FindDefects] Found 0 defects\n"), std::string::npos);
}

// A cube less one face: one boundary defect; fill type 1 closes it, a new
// search finds nothing, and the change taken backward gives back the very
// same mesh.
TEST(MeshDefectTracker, HoleOfACubeIsOneBoundaryDefectThatFlatFillCloses)
{
    auto pSurface = NewSurface();
    AddCube(*pSurface->GetMesh(), 3, 1);
    const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    ASSERT_EQ(Types(tracker), std::vector<int>{MeshDefect::OpenBoundary});
    // A copy of the shared pointer, not a reference into the list: it keeps the defect, and with
    // it pBoundary, alive after the repair has unlinked the entry.
    const auto pDefect = tracker.GetDefects().front();
    auto* pBoundary = dynamic_cast<BoundaryDefect*>(pDefect.get());
    ASSERT_NE(pBoundary, nullptr);
    // The missing face has 3 cells to a side, so its rim is 4 * 3 = 12 edges with as many
    // vertices.
    EXPECT_EQ(pBoundary->m_vLoop.size(), 12u);
    EXPECT_EQ(pBoundary->m_nFillType, 1);
    EXPECT_TRUE(pBoundary->m_bAllowRemoval);

    std::shared_ptr<MeshDefect> pRepaired;
    xgm::ScopedSignalConnection connection(
        tracker.m_sigDefectRepaired.Connect([&](std::shared_ptr<MeshDefect> p) { pRepaired = p; }));
    auto pChange = std::make_shared<SurfaceChange>();
    // Handed the list's own entry, which the repair unlinks.
    ASSERT_TRUE(tracker.TryRepair(tracker.GetDefects().front(), pChange));
    EXPECT_EQ(pRepaired, pDefect);
    EXPECT_TRUE(tracker.GetDefects().empty());
    // The fill arrives in the caller's change as a single entry, which is what the backward Apply
    // below takes back.
    EXPECT_EQ(pChange->GetChanges().size(), 1u);
    EXPECT_EQ(BoundaryEdgeCount(*pSurface->GetMesh()), 0u);
    // The list was already emptied by unlinking the repaired defect. A fresh search shows that the
    // mesh itself has no defect left.
    tracker.FindDefects();
    EXPECT_TRUE(tracker.GetDefects().empty());

    // The second argument is the direction: false takes the collected changes back.
    pChange->Apply(*pSurface, false, true);
    EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before);
}

// Two holes that meet at one vertex: the loop through the vertex where two
// boundary fans meet makes a non-manifold defect that keeps its loop.
TEST(MeshDefectTracker, BowTieHoleIsANonManifoldDefectKeepingItsLoop)
{
    auto pSurface = NewSurface();
    // Cells (3,3) and (4,4) touch diagonally, so the two holes have just one grid vertex in
    // common.
    AddGrid(*pSurface->GetMesh(), 9, 9, {{3, 3}, {4, 4}});
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    std::vector<int> vTypes = Types(tracker);
    // The outer border is a plain boundary; the bow-tie is the other defect.
    ASSERT_EQ(vTypes.size(), 2u);
    std::shared_ptr<MeshDefect> pBowTie;
    // Looks the bow-tie up by type, so the test does not depend on which of the two defects is
    // listed first.
    for (const auto& pDefect : tracker.GetDefects()) {
        if (pDefect->GetType() == MeshDefect::NonManifold) {
            pBowTie = pDefect;
        }
    }
    ASSERT_NE(pBowTie, nullptr);
    const auto& defect = static_cast<const NonManifoldDefect&>(*pBowTie);
    // Two square holes give 4 + 4 = 8 loop entries but only 7 distinct vertices: the shared vertex
    // is passed twice.
    EXPECT_EQ(defect.m_vLoop.size(), 8u);
    // False here because the defect comes from a real non-manifold vertex. The merge of plain
    // holes tested below sets it to true.
    EXPECT_FALSE(defect.m_bBoundaryOnly);
    // Its triangles are the ones with a vertex on the loop, all mapped to it.
    for (unsigned tID : defect.m_vTriangles) {
        EXPECT_EQ(tracker.FindDefectForTriangle(tID), pBowTie) << tID;
    }
}

// Pieces of area 99 and 1: the ratio is exactly 0.01, which the widened
// float default does not exceed; 0.0101 does. The small piece's own border
// joins the small component.
TEST(MeshDefectTracker, SmallComponentNeedsTheThresholdAboveItsAreaRatio)
{
    auto pSurface = NewSurface();
    // The areas add up to 99 + 1 = 100, and the ratio is taken against that total: 1 / 100 = 0.01.
    // Against the large piece alone it would be 1 / 99, about 0.010101, and the threshold of
    // 0.0101 used below would not exceed it.
    AddGrid(*pSurface->GetMesh(), 9, 11);
    // The offset of 50 puts the unit square well clear of the 9 x 11 grid, so the two stay
    // separate components.
    AddGrid(*pSurface->GetMesh(), 1, 1, {}, 1.0f, Vector3f(50.0f, 0.0f, 0.0f));
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    EXPECT_EQ(Types(tracker), (std::vector<int>{MeshDefect::OpenBoundary, MeshDefect::OpenBoundary}));

    // The setter returns the value it replaces, here still the default.
    EXPECT_EQ(tracker.SetSmallComponentThreshold(0.0101), static_cast<double>(0.01f));
    // Setting the threshold does not search.
    EXPECT_EQ(tracker.GetDefects().size(), 2u);
    tracker.FindDefects();
    // The small component is listed ahead of the boundary. Two entries remain instead of three,
    // because the border of the small piece is no longer a defect of its own.
    EXPECT_EQ(Types(tracker), (std::vector<int>{MeshDefect::SmallComponent, MeshDefect::OpenBoundary}));

    // No area ratio lies below zero, so a threshold of 0 turns the small component test off and
    // both borders are plain boundaries again.
    tracker.SetSmallComponentThreshold(0.0);
    tracker.FindDefects();
    EXPECT_EQ(Types(tracker), (std::vector<int>{MeshDefect::OpenBoundary, MeshDefect::OpenBoundary}));
}

// Follows the returned old values through three calls: 0.01f when NaN goes in, NaN when NaN
// replaces NaN, and NaN again when 0.5 replaces it. The NaN results need isnan, since NaN compares
// unequal to itself.
TEST(MeshDefectTracker, ThresholdSetterTreatsNaNAsAChange)
{
    MeshDefectTracker tracker;
    const double dNaN = std::nan("");
    EXPECT_EQ(tracker.SetSmallComponentThreshold(dNaN), static_cast<double>(0.01f));
    EXPECT_TRUE(std::isnan(tracker.SetSmallComponentThreshold(dNaN)));
    EXPECT_TRUE(std::isnan(tracker.SetSmallComponentThreshold(0.5)));
    EXPECT_EQ(tracker.GetSmallComponentThreshold(), 0.5);
}

// Two holes one row apart merge into one non-manifold defect made of
// boundaries only, appended after the defects found before it.
TEST(MeshDefectTracker, NearbyHolesMergeIntoOneBoundaryOnlyDefectAppendedLast)
{
    auto pSurface = NewSurface();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // A closed cube has no border, so it can enter the list only as a small component. It gives
    // the search an earlier defect for the merged one to come after.
    AddCube(mesh, 1, -1, 0.1f, Vector3f(40.0f, 0.0f, 0.0f));
    // The missing cells (4,4) and (4,6) have one cell between them, so triangles next to one hole
    // lie beside the other as well.
    AddGrid(mesh, 10, 10, {{4, 4}, {4, 6}});
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    // Three entries, not four: the outer border stays a boundary of its own, while the two holes
    // have given up their separate entries for the merged defect at the end.
    ASSERT_EQ(Types(tracker),
              (std::vector<int>{MeshDefect::SmallComponent, MeshDefect::OpenBoundary, MeshDefect::NonManifold}));
    const auto& merged = static_cast<const NonManifoldDefect&>(*tracker.GetDefects().back());
    EXPECT_TRUE(merged.m_bBoundaryOnly);
    // Two separate rims cannot be given as one loop, so the merged defect carries triangles and
    // leaves the loop empty.
    EXPECT_TRUE(merged.m_vLoop.empty());
    // Its triangles, the holes' rings among them, are mapped to it.
    ASSERT_FALSE(merged.m_vTriangles.empty());
    for (unsigned tID : merged.m_vTriangles) {
        EXPECT_EQ(tracker.FindDefectForTriangle(tID), tracker.GetDefects().back()) << tID;
    }
}

// A NonManifoldDefect that is a whole separate piece cannot be repaired:
// removal finds nothing around it. With recompute off one pass runs.
TEST(MeshDefectTracker, AllRepairsFailingWithoutRecomputeRunsOnePass)
{
    auto pSurface = NewSurface();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Two tetrahedra sharing the edge 0-1.
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Vector3f(0.5f, 1, 0));
    const unsigned d = mesh.AppendVertex(Vector3f(0.5f, 0.3f, 1));
    const unsigned e = mesh.AppendVertex(Vector3f(0.5f, -1, 0));
    const unsigned f = mesh.AppendVertex(Vector3f(0.5f, -0.3f, -1));
    // Four of the eight triangles use the edge a-b: two from the upper tetrahedron and two from
    // the lower. The other four each have a or b as a corner, so triangles picked by their contact
    // with that edge take in the whole piece.
    for (const auto& t : std::vector<std::array<unsigned, 3>>{
             {a, c, b}, {a, b, d}, {b, c, d}, {c, a, d}, {a, b, e}, {a, f, b}, {b, f, e}, {e, f, a}}) {
        mesh.AppendTriangle(t[0], t[1], t[2]);
    }
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    ASSERT_EQ(Types(tracker), std::vector<int>{MeshDefect::NonManifold});
    // Taken after the search, so the comparison at the end covers just what the repair attempt
    // does.
    const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);

    xgm::DebugOutputCapture capture;
    auto pChange = std::make_shared<SurfaceChange>();
    // The result is the number of defects that could not be repaired. Ten passes are allowed, but
    // recompute is off, so one pass is expected.
    EXPECT_EQ(tracker.TryAutoRepairAll(pChange, 10, false), 1u);
    const std::string sLog = capture.Text();
    size_t nPasses = 0;
    // Counts the passes by their log line. Each search begins one character past the last hit,
    // otherwise the same hit would be found again without end.
    for (size_t at = sLog.find("starting iteration"); at != std::string::npos;
         at = sLog.find("starting iteration", at + 1)) {
        ++nPasses;
    }
    EXPECT_EQ(nPasses, 1u);
    EXPECT_NE(sLog.find("defect 0: FAILED"), std::string::npos);
    // A failed repair must leave no trace: nothing in the caller's change, and the mesh as it was.
    EXPECT_TRUE(pChange->GetChanges().empty());
    EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before);
}

// FindDefects is not called here, so the list is empty for both calls and the difference comes
// from the iteration limit alone.
TEST(MeshDefectTracker, NoPassRunsWithoutIterationsAndAnEmptyListRunsOne)
{
    auto pSurface = NewSurface();
    AddCube(*pSurface->GetMesh(), 2);
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    {
        // The inner block ends this capture before the second one starts, so the log of the first
        // call cannot reach the second check.
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(tracker.TryAutoRepairAll(std::make_shared<SurfaceChange>(), 0, true), 0u);
        EXPECT_EQ(capture.Text().find("starting iteration"), std::string::npos);
    }
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(tracker.TryAutoRepairAll(std::make_shared<SurfaceChange>(), 10, true), 0u);
    const std::string sLog = capture.Text();
    // The space and comma after the number belong to the pattern, so that "1" cannot match the
    // start of a longer number such as 10. The second pass does not start because there is nothing
    // left to repair.
    EXPECT_NE(sLog.find("starting iteration 1 ,"), std::string::npos);
    EXPECT_EQ(sLog.find("starting iteration 2 ,"), std::string::npos);
    EXPECT_NE(sLog.find("Fixed 0 of 0 defects, 0 could not be repaired"), std::string::npos);
}

TEST(MeshDefectTracker, RepairOfADefectNotListedFails)
{
    auto pSurface = NewSurface();
    AddCube(*pSurface->GetMesh(), 2, 1);
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    ASSERT_EQ(tracker.GetDefects().size(), 1u);
    // Copied so that the defect outlives its removal from the list and can still be handed to
    // TryRepair.
    const auto pDefect = tracker.GetDefects().front();
    // This takes the defect off the list but leaves the lookup from triangles to defects
    // untouched. TryRepair therefore has to go by the list, as a lookup by triangle would still
    // find the defect.
    tracker.RemoveDefect(pDefect);
    // The index still names it until the next search.
    std::vector<unsigned> vTris;
    pDefect->GetTriangles(vTris);
    ASSERT_FALSE(vTris.empty());
    EXPECT_EQ(tracker.FindDefectForTriangle(vTris.front()), pDefect);
    const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
    auto pChange = std::make_shared<SurfaceChange>();
    EXPECT_FALSE(tracker.TryRepair(pDefect, pChange));
    EXPECT_TRUE(pChange->GetChanges().empty());
    EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before);
}

TEST(MeshDefectTracker, RepairTypeRewritesListedHolesButNotSmallComponents)
{
    auto pSurface = NewSurface();
    AddGrid(*pSurface->GetMesh(), 9, 9, {{4, 4}});
    // A piece this small becomes a small component, and its border goes with it, so it adds no
    // BoundaryDefect to the count below.
    AddGrid(*pSurface->GetMesh(), 1, 1, {}, 0.01f, Vector3f(20, 0, 0));
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    // The type is set after the search, so the 2 read back below must have been written into
    // defects that already existed with type 1.
    tracker.SetRepairType(2);
    EXPECT_EQ(tracker.GetRepairType(), 2);
    int nHoles = 0;
    for (const auto& pDefect : tracker.GetDefects()) {
        // The cast gives null for the small component, which leaves two hits: the outer border of
        // the large grid and the hole in its middle.
        if (auto* pBoundary = dynamic_cast<BoundaryDefect*>(pDefect.get())) {
            EXPECT_EQ(pBoundary->m_nFillType, 2);
            ++nHoles;
        }
    }
    EXPECT_EQ(nHoles, 2);
}

// Append or replace, and the drawn geometry of each kind.
TEST(MeshDefect, TrianglesAndDrawingByKind)
{
    auto pSurface = NewSurface();
    AddGrid(*pSurface->GetMesh(), 9, 9, {{4, 4}});
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    std::shared_ptr<MeshDefect> pHole;
    for (const auto& pDefect : tracker.GetDefects()) {
        const auto* pBoundary = dynamic_cast<const BoundaryDefect*>(pDefect.get());
        // Four vertices pick out the hole of one cell. The outer border of a 9 x 9 grid has 4 * 9
        // = 36.
        if (pBoundary != nullptr && pBoundary->m_vLoop.size() == 4) {
            pHole = pDefect;
        }
    }
    ASSERT_NE(pHole, nullptr);
    // The marker 999 tells appending from replacing: it must survive here, and must be gone after
    // the small component's call below.
    std::vector<unsigned> vTris{999};
    pHole->GetTriangles(vTris);
    // Appended: every triangle with a corner on the hole's loop, ascending.
    std::vector<unsigned> vExpected{999};
    const std::vector<unsigned>& vLoop = static_cast<const BoundaryDefect&>(*pHole).m_vLoop;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            if (std::find(vLoop.begin(), vLoop.end(), pTri[j]) != vLoop.end()) {
                vExpected.push_back(tID);
                // Stops at the first corner that matches, so a triangle with two corners on the
                // loop is listed once.
                break;
            }
        }
    }
    EXPECT_EQ(vTris, vExpected);
    // The hole has 8 neighbouring cells with 16 triangles. Two of the corner cells are cut so that
    // one of their triangles misses the hole's vertex, which leaves 14, plus the marker.
    EXPECT_EQ(vTris.size(), 1u + 14u);

    // Built directly from a triangle list, without a search. GetTriangles replaces the vector's
    // content here, so the marker disappears.
    SmallComponentDefect small(pSurface, std::vector<unsigned>{0, 1});
    vTris = {999};
    small.GetTriangles(vTris);
    EXPECT_EQ(vTris, (std::vector<unsigned>{0, 1}));

    // The set puts the ids in order, so {3, 1} is stored as 1, 3. That makes triangle 1 the front
    // entry, whose centre and normal are checked below.
    NonManifoldDefect area(pSurface, std::set<unsigned>{3, 1}, 0);
    EXPECT_EQ(area.m_vTriangles, (std::vector<unsigned>{1, 3}));
    xgm::GeometryBuffer buffer;
    area.Draw(buffer);
    // The area has no loop, yet Draw still adds one line loop, with no points. Its two triangles
    // give 2 * 3 = 6 positions.
    ASSERT_EQ(buffer.m_LineLoops.size(), 1u);
    EXPECT_TRUE(buffer.m_LineLoops.front().vPoints.empty());
    ASSERT_EQ(buffer.m_TriangleSets.size(), 1u);
    EXPECT_EQ(buffer.m_TriangleSets.front().vPositions.size(), 6u);

    Vector3f vSpot, vNormal;
    area.GetLocation(vSpot, &vNormal);
    Vector3f vTri[3];
    mesh.GetTriVertices(1, vTri);
    EXPECT_LT((vSpot - (vTri[0] + vTri[1] + vTri[2]) * 0.33333334f).Length(), 1e-6f);
    EXPECT_LT((vNormal - Vector3f(0, 0, 1)).Length(), 1e-6f);

    xgm::GeometryBuffer holeBuffer;
    pHole->Draw(holeBuffer);
    // A hole is drawn the other way round: its rim of 4 points, and no triangle set.
    ASSERT_EQ(holeBuffer.m_LineLoops.size(), 1u);
    EXPECT_EQ(holeBuffer.m_LineLoops.front().vPoints.size(), 4u);
    EXPECT_TRUE(holeBuffer.m_TriangleSets.empty());
}

// Small broken meshes that the replacer can mend: repair-all leaves no
// defect, and the collected change undoes to the original bytes.
TEST(MeshDefectTracker, RepairAllMendsSmallBrokenMeshesAndUndoesExactly)
{
    struct Case
    {
        const char* pName;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*build)(VFTriangleMesh&);
    };
    const Case cases[] = {
        {"cube less a face", [](VFTriangleMesh& m) { AddCube(m, 3, 1); }},
        {"cube less a face with a tiny piece",
         [](VFTriangleMesh& m) {
             AddCube(m, 4, 1);
             AddCube(m, 1, -1, 0.05f, Vector3f(3, 0, 0));
         }},
        {"closed cube with a tiny piece",
         [](VFTriangleMesh& m) {
             AddCube(m, 3);
             AddCube(m, 1, -1, 0.05f, Vector3f(3, 0, 0));
         }},
        {"cube with two small holes far apart",
         [](VFTriangleMesh& m) {
             AddCube(m, 6);
             // The ids are removed in pairs, and the snapshot is taken afterwards, so the undo has
             // to bring back a mesh with these ids missing.
             for (unsigned tID : {14u, 15u, 128u, 129u}) {
                 m.RemoveTriangle(tID);
             }
         }},
    };
    for (const Case& c : cases) {
        auto pSurface = NewSurface();
        c.build(*pSurface->GetMesh());
        const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
        MeshDefectTracker tracker;
        tracker.SetSurface(pSurface);
        tracker.FindDefects();
        // Guards the case itself: a mesh without defects would pass the remaining checks with no
        // repair at all.
        EXPECT_FALSE(tracker.GetDefects().empty()) << c.pName;
        auto pChange = std::make_shared<SurfaceChange>();
        EXPECT_EQ(tracker.TryAutoRepairAll(pChange, 10, true), 0u) << c.pName;
        // Searches again independently of the repair loop, so the result does not rest on the list
        // that the loop left behind.
        tracker.FindDefects();
        EXPECT_TRUE(tracker.GetDefects().empty()) << c.pName;
        EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface)) << c.pName;
        // One call takes back what the whole repair run collected in pChange, however many repairs
        // that was.
        pChange->Apply(*pSurface, false, true);
        EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before) << c.pName;
    }
}

// Progress goes to the monitor: the range, the steps and the texts.
class RecordingMonitor : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned nCount) override { vCounts.push_back(nCount); }
    void SetCurrentStep(unsigned nStep) override { vSteps.push_back(nStep); }
    // Takes the overload with strings and drops it. The numbers checked below come in through the
    // overload with two integers.
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned nFirst, unsigned nSecond) override { vArgs.emplace_back(nFirst, nSecond); }
    void SetText(const std::string& sText) override { vTexts.push_back(sText); }

    std::vector<unsigned> vCounts, vSteps;
    std::vector<std::pair<unsigned, unsigned>> vArgs;
    std::vector<std::string> vTexts;
};

// One defect gives a step count of 1 and the arguments (0, 1), so tries are numbered from zero.
// The texts arrive with %1 and %2 unfilled, since the numbers travel separately, and the recompute
// text follows the try even though that try left nothing to repair.
TEST(MeshDefectTracker, RepairAllReportsEachTryToTheMonitor)
{
    auto pSurface = NewSurface();
    AddCube(*pSurface->GetMesh(), 3, 1);
    MeshDefectTracker tracker;
    tracker.SetSurface(pSurface);
    tracker.FindDefects();
    RecordingMonitor monitor;
    tracker.TryAutoRepairAll(std::make_shared<SurfaceChange>(), 10, true, &monitor);
    ASSERT_FALSE(monitor.vCounts.empty());
    EXPECT_EQ(monitor.vCounts.front(), 1u);
    EXPECT_EQ(monitor.vArgs, (std::vector<std::pair<unsigned, unsigned>>{{0, 1}}));
    EXPECT_EQ(monitor.vTexts, (std::vector<std::string>{"Trying defect %1 of %2\n", "Recomputing Defects...\n"}));
}

}  // namespace
