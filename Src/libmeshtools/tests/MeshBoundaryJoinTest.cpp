// The mesh boundary join: the step length from the loops or the user, which
// setters keep the result, preview and tracking refusals, loops kept per
// side, no append for one surface, a second weld recomputing, and two facing
// open cylinders of different densities joined into one tube whose recorded
// change undoes byte for byte.

#include <gtest/gtest.h>

#include <cmath>

#include "ChangeTestUtil.h"
#include "GSurfaceTestUtil.h"
#include "Operators/MeshBoundaryJoin.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsComponents.h"

namespace {

using V3f = Wm4::Vector3f;

// An open cylinder of radius 1 around the Y axis from y0 to y1, nSlices
// around and nRows of quads along, facing outwards; returns its bottom and
// top loops.
void AppendOpenCylinder(xgm::VFTriangleMesh& mesh, float y0, float y1, unsigned nSlices, unsigned nRows,
                        std::vector<unsigned>* pBottom = nullptr, std::vector<unsigned>* pTop = nullptr)
{
    std::vector<std::vector<unsigned>> rings(nRows + 1);
    for (unsigned r = 0; r <= nRows; ++r) {
        const float y = y0 + (y1 - y0) * static_cast<float>(r) / static_cast<float>(nRows);
        for (unsigned k = 0; k < nSlices; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(nSlices);
            rings[r].push_back(mesh.AppendVertex(V3f(std::cos(a), y, -std::sin(a))));
        }
    }
    for (unsigned r = 0; r < nRows; ++r) {
        for (unsigned k = 0; k < nSlices; ++k) {
            const unsigned a = rings[r][k], b = rings[r][(k + 1) % nSlices];
            const unsigned c = rings[r + 1][k], d = rings[r + 1][(k + 1) % nSlices];
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    if (pBottom != nullptr) {
        *pBottom = rings.front();
    }
    if (pTop != nullptr) {
        *pTop = rings.back();
    }
}

// A flat n x n grid of cells of the given size in the xz plane at height y;
// returns its boundary loop.
std::vector<unsigned> AppendGrid(xgm::VFTriangleMesh& mesh, unsigned n, float fCell, float y)
{
    std::vector<unsigned> ids;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            ids.push_back(mesh.AppendVertex(V3f(fCell * static_cast<float>(i), y, fCell * static_cast<float>(j))));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = ids[j * (n + 1) + i], b = a + 1, c = ids[(j + 1) * (n + 1) + i], d = c + 1;
            mesh.AppendTriangle(a, d, b);
            mesh.AppendTriangle(a, c, d);
        }
    }
    std::vector<unsigned> loop;
    for (unsigned i = 0; i < n; ++i) {
        loop.push_back(ids[i]);
    }
    for (unsigned j = 0; j < n; ++j) {
        loop.push_back(ids[j * (n + 1) + n]);
    }
    for (unsigned i = n; i > 0; --i) {
        loop.push_back(ids[n * (n + 1) + i]);
    }
    for (unsigned j = n; j > 0; --j) {
        loop.push_back(ids[j * (n + 1)]);
    }
    return loop;
}

std::shared_ptr<xgm::GSurface> NewSurface()
{
    return std::make_shared<xgm::GSurface>();
}

TEST(MeshBoundaryJoin, StepLengthFromTheLoopsOrTheUser)
{
    // Grid B's cells are twice grid A's: its loop's average edge length is
    // twice A's, so the step for the pair (A, B) is 1.5 x (a + 2a) / 2 when the
    // pair (A, A) gives 1.5 a.
    auto pA = NewSurface();
    auto pB = NewSurface();
    const std::vector<unsigned> loopA = AppendGrid(*pA->GetMesh(), 4, 0.5f, 0.0f);
    const std::vector<unsigned> loopB = AppendGrid(*pB->GetMesh(), 4, 1.0f, 1.0f);

    xgm::MeshBoundaryJoin same;
    same.SetSurfaceA(pA);
    same.SetSurfaceB(pA);
    same.AddLoopPair(loopA, loopA);
    same.InitializeMerge();
    const float fStepAA = same.GetStepLength();
    ASSERT_GT(fStepAA, 0.0f);

    xgm::MeshBoundaryJoin join;
    join.SetSurfaceA(pA);
    join.SetSurfaceB(pB);
    join.AddLoopPair(loopA, loopB);
    join.InitializeMerge();
    EXPECT_NEAR(join.GetStepLength(), 1.5f * fStepAA, 1e-5f);

    join.SetUserEdgeLength(true, 2.5f);
    join.InitializeMerge();
    EXPECT_EQ(join.GetStepLength(), 2.5f);
    join.SetUserEdgeLength(false, 2.5f);
    join.InitializeMerge();
    EXPECT_NEAR(join.GetStepLength(), 1.5f * fStepAA, 1e-5f);
}

TEST(MeshBoundaryJoin, SettersAndSides)
{
    auto pA = NewSurface();
    auto pB = NewSurface();
    std::vector<unsigned> top, bottom;
    AppendOpenCylinder(*pA->GetMesh(), 0.0f, 1.0f, 12, 2, nullptr, &top);
    AppendOpenCylinder(*pB->GetMesh(), 1.2f, 2.2f, 8, 2, &bottom, nullptr);
    xgm::MeshBoundaryJoin join;
    join.SetVerbosity(0);
    join.SetSurfaceA(pA);
    join.SetSurfaceB(pB);
    join.AddLoopPair(top, bottom);
    join.SetRegionA({0, 1});
    join.SetRegionB({2});
    join.SetSurfaceA(pA);
    EXPECT_TRUE(join.GetLoopsA().empty());
    EXPECT_TRUE(join.GetRegionA().empty());
    EXPECT_EQ(join.GetLoopsB().size(), 1u);
    EXPECT_EQ(join.GetRegionB().size(), 1u);

    join.SetTrackChanges(true);
    EXPECT_NE(join.GetTrackerA(), nullptr);
    EXPECT_NE(join.GetTrackerB(), nullptr);
    xgm::MeshBoundaryJoin one;
    one.SetSurfaceA(pA);
    one.SetSurfaceB(pA);
    one.SetTrackChanges(true);
    EXPECT_NE(one.GetTrackerA(), nullptr);
    EXPECT_EQ(one.GetTrackerB(), nullptr);

    // Tracking off: no change records.
    xgm::MeshBoundaryJoin untracked;
    untracked.SetVerbosity(0);
    untracked.SetSurfaceA(pA);
    untracked.SetSurfaceB(pB);
    untracked.AddLoopPair(top, bottom);
    xgm::MeshChange change;
    EXPECT_FALSE(untracked.WeldWithChanges(&change, nullptr));
}

TEST(MeshBoundaryJoin, PreviewIsNeverWelded)
{
    auto pS = NewSurface();
    std::vector<unsigned> top, bottom;
    AppendOpenCylinder(*pS->GetMesh(), 0.0f, 1.0f, 12, 2, nullptr, &top);
    AppendOpenCylinder(*pS->GetMesh(), 1.2f, 2.2f, 8, 2, &bottom, nullptr);
    xgm::MeshBoundaryJoin join;
    join.SetVerbosity(0);
    join.SetSurfaceA(pS);
    join.SetSurfaceB(pS);
    join.AddLoopPair(top, bottom);
    join.SetPreview(true);
    EXPECT_TRUE(join.Validate());
    const unsigned nTriangles = pS->GetMesh()->GetTriangleCount();
    const unsigned nOpen = pS->GetMesh()->CountOpenEdges();
    EXPECT_FALSE(join.Weld());
    xgm::VFTriangleMesh out;
    EXPECT_FALSE(join.WeldIntoMesh(out));
    EXPECT_EQ(pS->GetMesh()->GetTriangleCount(), nTriangles);
    EXPECT_EQ(pS->GetMesh()->CountOpenEdges(), nOpen);

    // Only the user edge length leaves a computed result valid.
    join.SetUserEdgeLength(true, 0.3f);
    EXPECT_TRUE(join.IsValid());
    join.SetPreview(true);
    EXPECT_FALSE(join.IsValid());
}

// The result is one connected tube: its only open edges are the two far rims.
::testing::AssertionResult IsOneTube(xgm::VFTriangleMesh& mesh, unsigned nRimEdges)
{
    std::vector<std::vector<unsigned>> vComponents;
    MeshUtils::GetConnectedComponents(mesh, vComponents);
    if (vComponents.size() != 1) {
        return ::testing::AssertionFailure() << vComponents.size() << " components";
    }
    if (mesh.CountOpenEdges() != nRimEdges) {
        return ::testing::AssertionFailure() << mesh.CountOpenEdges() << " open edges, not " << nRimEdges;
    }
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    if (vLoops.size() != 2) {
        return ::testing::AssertionFailure() << vLoops.size() << " boundary loops";
    }
    return ::testing::AssertionSuccess();
}

TEST(MeshBoundaryJoin, FacingCylindersJoinIntoOneTubeThatUndoesExactly)
{
    auto pS = NewSurface();
    std::vector<unsigned> top, bottom;
    AppendOpenCylinder(*pS->GetMesh(), 0.0f, 1.0f, 24, 4, nullptr, &top);
    AppendOpenCylinder(*pS->GetMesh(), 1.3f, 2.3f, 16, 3, &bottom, nullptr);
    const std::vector<unsigned char> before = surftest::StoredBytes(*pS);
    const unsigned nVertexBound = pS->GetMesh()->GetMaxVertexID();

    xgm::MeshBoundaryJoin join;
    join.SetVerbosity(0);
    join.SetSurfaceA(pS);
    join.SetSurfaceB(pS);
    join.AddLoopPair(top, bottom);
    join.SetTrackChanges(true);
    xgm::MeshChange change;
    ASSERT_TRUE(join.WeldWithChanges(&change, nullptr));
    EXPECT_FALSE(join.IsValid());
    xgm::VFTriangleMesh& mesh = *pS->GetMesh();
    EXPECT_TRUE(IsOneTube(mesh, 24 + 16));
    // One surface on both sides: nothing was appended, only merge vertices made.
    EXPECT_LT(mesh.GetVertexCount(), nVertexBound * 2);

    const std::vector<unsigned char> after = surftest::StoredBytes(*pS);
    change.Apply(*pS, false, false, false);
    EXPECT_EQ(surftest::StoredBytes(*pS), before);
    change.Apply(*pS, true, false, false);
    EXPECT_EQ(surftest::StoredBytes(*pS), after);

    // A second weld computes the merge again, on the welded tube.
    ASSERT_TRUE(join.Weld());
    EXPECT_TRUE(IsOneTube(mesh, 24 + 16));
}

TEST(MeshBoundaryJoin, TwoSurfacesAreJoinedInTheFirst)
{
    for (bool bIntoCopy : {true, false}) {
        auto pA = NewSurface();
        auto pB = NewSurface();
        std::vector<unsigned> top, bottom;
        AppendOpenCylinder(*pA->GetMesh(), 0.0f, 1.0f, 24, 4, nullptr, &top);
        AppendOpenCylinder(*pB->GetMesh(), 1.3f, 2.3f, 16, 3, &bottom, nullptr);
        xgm::MeshBoundaryJoin join;
        join.SetVerbosity(0);
        join.SetSurfaceA(pA);
        join.SetSurfaceB(pB);
        join.AddLoopPair(top, bottom);
        ASSERT_TRUE(join.Validate());
        const unsigned nTrianglesB = pB->GetMesh()->GetTriangleCount();
        if (bIntoCopy) {
            xgm::VFTriangleMesh out;
            ASSERT_TRUE(join.WeldIntoMesh(out));
            EXPECT_TRUE(IsOneTube(out, 24 + 16));
            // Mesh A itself keeps both rims open.
            std::vector<std::vector<unsigned>> vLoops;
            MeshUtils::FindBoundaryLoops(*pA->GetMesh(), vLoops);
            EXPECT_EQ(vLoops.size(), 2u);
        } else {
            ASSERT_TRUE(join.Weld());
            EXPECT_TRUE(IsOneTube(*pA->GetMesh(), 24 + 16));
        }
        EXPECT_EQ(pB->GetMesh()->GetTriangleCount(), nTrianglesB);
        // Every weld leaves the result to be recomputed from the meshes as they are.
        EXPECT_FALSE(join.IsValid());
    }
}

}  // namespace
