// The two-region operators on models as users bring them: Join on the rims of
// a coarse open tube (refused: the join would pass through the tube) and on
// the facing rims of two cups, Bridge between two whole sheets (stacked, or side by
// side) and between the rim strips of two tubes, and the crack tolerance of
// Weld Boundaries on two sphere halves exported 0.002 apart. Every commit
// leaves a sound mesh without an open seam where the regions met, and its
// undo gives the surface back byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "MultiRegionTestUtil.h"
#include "Operators/BoundaryBridge.h"
#include "Operators/BoundaryJoiner.h"
#include "Operators/BoundaryStitcher.h"
#include "UserModelMeshes.h"
#include "mesh/changes/SurfaceChange.h"
#include "spatial/IMeshOctree.h"

namespace {

using namespace mrtest;
using usermodels::V3;

std::set<unsigned> All(const xgm::VFTriangleMesh& mesh)
{
    return SelectWhere(mesh, [](const V3&) { return true; });
}

// Commits the operator's change, checks the mesh and the open edges left,
// and undoes it.
void CommitCheckAndUndo(xgm::MultiComponentMeshEdit& op, xgm::GSurface& surface, int nOpenAfter,
                        unsigned nTrianglesAfter = 0)
{
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change)) << op.GetError();
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    EXPECT_TRUE(MeshIsSound(mesh));
    const MeshCounts counts = CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, nOpenAfter);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    if (nTrianglesAfter != 0) {
        EXPECT_EQ(mesh.GetTriangleCount(), nTrianglesAfter);
    }
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
}

// Whether two triangles of the mesh that share no vertex meet.
bool CrossesItself(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vAll;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vAll.push_back(*it);
    }
    xgm::IMeshOctree octree(&mesh);
    octree.SetMaxDepthFromTriangleCount(vAll.size());
    octree.Rebuild(&vAll);
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    octree.FindIntersectingTrianglePairs(&mesh, vPairs);
    for (const auto& pair : vPairs) {
        const unsigned* a = mesh.GetTriangle(pair.first);
        const unsigned* b = mesh.GetTriangle(pair.second);
        bool bShared = false;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                bShared = bShared || a[i] == b[j];
            }
        }
        if (!bShared) {
            return true;
        }
    }
    return false;
}

// A join whose surface would pass through itself or the rest: refused with
// the reason, and the surface stays byte for byte.
void ExpectCrossingJoinRefused(xgm::BoundaryJoiner& op, xgm::GSurface& surface)
{
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::SurfaceChange change;
    EXPECT_FALSE(op.ComputeSurfaceChange(change));
    EXPECT_NE(op.GetError().find("pass through itself"), std::string::npos) << op.GetError();
    EXPECT_EQ(StoredBytes(surface), before);
}

// ---- Join ------------------------------------------------------------------------------

// A 16-sided tube of four rows: the two rim rows' bands (a rim row grown by
// two rings) would meet in the middle; they narrow to stay apart. The two
// rims face each other along the tube's axis, so a surface joining them runs
// through the tube itself (the closed shell once committed crossed itself,
// and slicers refuse it): the join is refused and nothing changes.
TEST(UserModelJoin, TheRimsOfACoarseOpenTubeAreNotJoinedThroughTheTube)
{
    xgm::GSurface surface;
    usermodels::AddOpenTube(*surface.GetMesh(), 5.0f, 20.0f, 16, 4);
    ASSERT_EQ(CountEdges(*surface.GetMesh()).nBoundaryEdges, 32);
    xgm::BoundaryJoiner op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(
        SelectWhere(*surface.GetMesh(), [](const V3& c) { return c.Z() < 5.0f || c.Z() > 15.0f; })));
    EXPECT_EQ(op.SeparateBandRings(), 1);
    ASSERT_EQ(op.GetROIs().size(), 2u);
    for (const auto& roi : op.GetROIs()) {
        EXPECT_TRUE(roi.bValid);
        EXPECT_EQ(roi.sTriangles.size(), 64u);
    }
    EXPECT_EQ(op.GetBoundaryLoops()[0].vLoopVertices.size(), 16u);
    EXPECT_EQ(op.GetBoundaryLoops()[1].vLoopVertices.size(), 16u);
    ExpectCrossingJoinRefused(op, surface);
}

// Two 16-sided cups of four rows, open ends 4 apart and facing: the rims are
// joined all round into one closed shell that crosses nowhere.
TEST(UserModelJoin, TheFacingRimsOfTwoCupsJoinIntoAClosedShell)
{
    xgm::GSurface surface;
    usermodels::AddCup(*surface.GetMesh(), 5.0f, 8.0f, 16, 4, 0.0f, true);
    usermodels::AddCup(*surface.GetMesh(), 5.0f, 8.0f, 16, 4, 12.0f, false);
    ASSERT_EQ(CountEdges(*surface.GetMesh()).nBoundaryEdges, 32);
    xgm::BoundaryJoiner op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(
        SelectWhere(*surface.GetMesh(), [](const V3& c) { return c.Z() > 6.0f && c.Z() < 14.0f; })));
    ASSERT_EQ(op.GetROIs().size(), 2u);
    EXPECT_TRUE(op.Validate(false)) << op.GetError();
    EXPECT_TRUE(op.GetError().empty()) << op.GetError();
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change)) << op.GetError();
    const MeshCounts counts = CountEdges(*surface.GetMesh());
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_FALSE(CrossesItself(*surface.GetMesh()));
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
}

// The open tube as exporters write it: 48 sides, one row of long thin
// triangles each reaching from rim to rim, all of it selected (one region,
// no room for two bands). Its two rims would be joined inside its own copy,
// which then folds onto itself: refused, nothing changes.
TEST(UserModelJoin, AWholeOpenTubeOfOneRowIsNotFoldedOntoItself)
{
    xgm::GSurface surface;
    usermodels::AddOpenTube(*surface.GetMesh(), 5.0f, 20.0f, 48, 1);
    ASSERT_EQ(CountEdges(*surface.GetMesh()).nBoundaryEdges, 96);
    xgm::BoundaryJoiner op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(All(*surface.GetMesh()))) << op.GetError();
    EXPECT_TRUE(op.JoinsOneTube());
    ASSERT_EQ(op.GetROIs().size(), 1u);
    EXPECT_EQ(op.GetROIs()[0].sTriangles.size(), 96u);
    ExpectCrossingJoinRefused(op, surface);
}

// One strip along one rim is no tube: still one region too few.
TEST(UserModelJoin, OneRimStripAloneIsRefused)
{
    xgm::GSurface surface;
    usermodels::AddOpenTube(*surface.GetMesh(), 5.0f, 20.0f, 16, 4);
    xgm::BoundaryJoiner op;
    op.Initialize(&surface);
    EXPECT_FALSE(op.SetEditTriangles(SelectWhere(*surface.GetMesh(), [](const V3& c) { return c.Z() < 5.0f; })));
    EXPECT_FALSE(op.JoinsOneTube());
    EXPECT_EQ(op.GetError(), "You must select two separate regions to join boundaries");
}

// ---- Bridge -------------------------------------------------------------------------------

struct BridgeCase
{
    const char* pName;
    std::function<void(xgm::VFTriangleMesh&)> Build;
    std::function<std::set<unsigned>(const xgm::VFTriangleMesh&)> Select;
    int nOpenAfter;
};

const BridgeCase kBridgeCases[] = {
    // Two 2 x 2 sheets 5 apart, one above the other, each selected whole: a
    // tube from loop to loop closes them into a box.
    {"stacked_sheets",
     [](xgm::VFTriangleMesh& m) {
         usermodels::AddPatch(m, 0, 0, 0, 10, 2, false);
         usermodels::AddPatch(m, 0, 0, 5, 10, 2, true);
     },
     All, 0},
    // Two 2 x 2 sheets side by side, 5 apart: only their facing sides are
    // bridged; the band's two gap sides stay open with the sheets' other
    // borders (16 open edges, 2 + 2 closed, 2 new).
    {"side_by_side_sheets",
     [](xgm::VFTriangleMesh& m) {
         usermodels::AddPatch(m, 0, 0, 0, 10, 2, false);
         usermodels::AddPatch(m, 15, 0, 0, 10, 2, false);
     },
     All, 14},
    // Two 12-sided tubes on one axis, 4 apart, the row along each facing rim
    // selected: the rims are bridged all round, the far rims stay open.
    {"rim_strips",
     [](xgm::VFTriangleMesh& m) {
         usermodels::AddOpenTube(m, 5.0f, 10.0f, 12, 3, 0.0f);
         usermodels::AddOpenTube(m, 5.0f, 10.0f, 12, 3, 14.0f);
     },
     [](const xgm::VFTriangleMesh& m) {
         return SelectWhere(m, [](const V3& c) {
             return (c.Z() > 6.7f && c.Z() < 10.0f) || (c.Z() > 14.0f && c.Z() < 17.3f);
         });
     },
     24},
};

class UserModelBridge : public ::testing::TestWithParam<BridgeCase>
{
};

TEST_P(UserModelBridge, CompletesWithoutAnOpenSeam)
{
    xgm::GSurface surface;
    GetParam().Build(*surface.GetMesh());
    MeshUtils::EstimateNormals(*surface.GetMesh(), 1, false);
    xgm::BoundaryBridge op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(GetParam().Select(*surface.GetMesh()))) << op.GetError();
    ASSERT_TRUE(op.Validate(false));
    EXPECT_FALSE(op.GetBridgeFaces().empty());
    CommitCheckAndUndo(op, surface, GetParam().nOpenAfter);
}

INSTANTIATE_TEST_SUITE_P(Models, UserModelBridge, ::testing::ValuesIn(kBridgeCases),
                         [](const ::testing::TestParamInfo<BridgeCase>& info) { return info.param.pName; });

// A rim strip's loops: the wholly open rim is the loop to bridge; a ring
// whose outer loop is only partly open is refused as before.
TEST(UserModelBridge, TheBridgeLoopOfARimStripIsItsOpenRim)
{
    xgm::GSurface surface;
    usermodels::AddOpenTube(*surface.GetMesh(), 5.0f, 10.0f, 12, 3, 0.0f);
    std::vector<xgm::MultiComponentMeshEdit::ROILoop> vLoops;
    const std::set<unsigned> strip = SelectWhere(*surface.GetMesh(), [](const V3& c) { return c.Z() > 6.7f; });
    MeshUtils::FindROIBoundaryLoops(*surface.GetMesh(), strip, vLoops);
    ASSERT_EQ(vLoops.size(), 2u);
    const int k = xgm::BoundaryBridge::FindBridgeLoop(vLoops);
    ASSERT_GE(k, 0);
    EXPECT_FALSE(vLoops[static_cast<size_t>(k)].bHasInteriorEdge);
    EXPECT_TRUE(vLoops[static_cast<size_t>(1 - k)].bHasInteriorEdge);
    vLoops[static_cast<size_t>(k)].bHasInteriorEdge = true;
    EXPECT_EQ(xgm::BoundaryBridge::FindBridgeLoop(vLoops), -1);
}

// ---- Weld Boundaries ---------------------------------------------------------------------

// The rims of the cracked sphere have 60 edges of 2 sin(pi / 60) x 10 each:
// a tenth of that is the crack tolerance, well above the 0.002 gap, and the
// weld at it closes all 120 open edges without making a triangle.
TEST(UserModelWeld, TheCrackToleranceClosesACrackBetweenExportedHalves)
{
    xgm::GSurface surface;
    usermodels::AddCrackedSphere(*surface.GetMesh(), 0.002f);
    ASSERT_EQ(CountEdges(*surface.GetMesh()).nBoundaryEdges, 120);
    const unsigned nTriangles = surface.GetMesh()->GetTriangleCount();
    xgm::BoundaryStitcher op;
    op.Initialize(&surface);
    ASSERT_TRUE(
        op.SetEditTriangles(SelectWhere(*surface.GetMesh(), [](const V3& c) { return std::fabs(c.Z()) < 2.0f; })));
    EXPECT_NEAR(op.CrackTolerance(), 2.0f * std::sin(3.14159265f / 60.0f), 1e-4f);
    // At the fixed tolerance nothing welds.
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.GetOpenEdges().size(), 120u);
    op.SetTolerance(op.CrackTolerance());
    ASSERT_TRUE(op.Validate(false));
    EXPECT_TRUE(op.GetOpenEdges().empty());
    CommitCheckAndUndo(op, surface, 0, nTriangles);
}

TEST(UserModelWeld, WithoutOpenEdgesThereIsNoCrackTolerance)
{
    xgm::BoundaryStitcher op;
    EXPECT_EQ(op.CrackTolerance(), 0.0f);
}

}  // namespace
