#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/BoundaryLoopSplit.h"
#include "mesh_processing/EdgeWelder.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::InspectableMesh;
using xgm::EdgeWelder;
using xgm::IMesh;

unsigned CountBoundaryEdges(const xgm::VFTriangleMesh& mesh)
{
    unsigned n = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        n += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return n;
}

// A 3 x 1 strip (y in [0, 1], vertices 0-7) and above it a strip whose bottom
// row (y = fGap + 1) and top row have the given x positions. Returns the
// first strip's top row and the second strip's bottom row, both left to right.
void AddCrack(InspectableMesh& mesh, const std::vector<float>& vXs, float fGap, std::vector<unsigned>& vSpan1,
              std::vector<unsigned>& vSpan2)
{
    meshtest::AddGrid(mesh, 3, 1);
    vSpan1 = {4, 5, 6, 7};
    vSpan2.clear();
    std::vector<unsigned> vTop;
    for (float x : vXs) {
        vSpan2.push_back(mesh.AppendVertex(Wm4::Vector3f(x, 1.0f + fGap, 0.0f)));
    }
    for (float x : vXs) {
        vTop.push_back(mesh.AppendVertex(Wm4::Vector3f(x, 2.0f + fGap, 0.0f)));
    }
    for (size_t i = 0; i + 1 < vXs.size(); ++i) {
        mesh.AppendTriangle(vSpan2[i], vSpan2[i + 1], vTop[i + 1]);
        mesh.AppendTriangle(vSpan2[i], vTop[i + 1], vTop[i]);
    }
}

std::vector<unsigned> Reversed(std::vector<unsigned> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

TEST(EdgeWelderTest, MergingClosesTheCrack)
{
    enum Mode { Plain, Verified };
    struct Case
    {
        const char* pName;
        Mode eMode;
        bool bByIndex;
        bool bSpan2Reversed;  // span 2 given right to left
        bool bWelded;
    };
    const Case cases[] = {
        {"index, opposite", Plain, true, true, true},
        {"position, opposite", Plain, false, true, true},
        {"position, same direction", Plain, false, false, false},
        {"verified position, same direction", Verified, false, false, true},
        {"verified position, opposite", Verified, false, true, true},
        {"verified index, same direction", Verified, true, false, true},
    };
    for (const Case& c : cases) {
        InspectableMesh mesh;
        std::vector<unsigned> vSpan1, vSpan2;
        AddCrack(mesh, {0, 1, 2, 3}, 0.0f, vSpan1, vSpan2);
        if (c.bSpan2Reversed) {
            vSpan2 = Reversed(vSpan2);
        }
        EdgeWelder welder;
        welder.Initialize(&mesh);
        const bool bOK = (c.eMode == Plain) ? welder.WeldEdgeSpans(vSpan1, vSpan2, false, c.bByIndex)
                                            : welder.WeldEdgeSpansVerified(vSpan1, vSpan2, c.bByIndex);
        EXPECT_TRUE(bOK) << c.pName;
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh)) << c.pName;
        EXPECT_EQ(CountBoundaryEdges(mesh), c.bWelded ? 10u : 16u) << c.pName;
        EXPECT_EQ(mesh.GetVertexCount(), c.bWelded ? 12u : 16u) << c.pName;
    }
}

TEST(EdgeWelderTest, DisagreementIsReportedByTheVerifiedWeld)
{
    InspectableMesh mesh;
    std::vector<unsigned> vSpan1, vSpan2;
    AddCrack(mesh, {0, 1, 2, 3}, 0.0f, vSpan1, vSpan2);
    xgm::DebugOutputCapture capture;
    EdgeWelder welder;
    welder.Initialize(&mesh);
    // Reversed first: its last vertex is nearer to span 1's start, so it is turned back.
    EXPECT_TRUE(welder.WeldEdgeSpansVerified(vSpan1, {vSpan2[3], vSpan2[2], vSpan2[1], vSpan2[0]}, false));
    EXPECT_EQ(capture.Text().find("Failed to agree"), std::string::npos);

    InspectableMesh other;
    AddCrack(other, {0, 1, 1.5f, 2, 3}, 0.0f, vSpan1, vSpan2);
    capture.Clear();
    welder.Initialize(&other);
    EXPECT_TRUE(welder.WeldEdgeSpansVerified(vSpan1, vSpan2, false));
    EXPECT_NE(capture.Text().find("Failed to agree on weld at 1 of 4 points\n"), std::string::npos);
    EXPECT_NE(capture.Text().find("[  1] v1:   1   v2:   1   agree: 1   congit: 0\n"), std::string::npos);
}

TEST(EdgeWelderTest, JoinAddsTrianglesInsteadOfMerging)
{
    InspectableMesh mesh;
    std::vector<unsigned> vSpan1, vSpan2;
    AddCrack(mesh, {0, 1, 2, 3}, 0.5f, vSpan1, vSpan2);
    const unsigned nTris = mesh.GetTriangleCount();
    EdgeWelder welder;
    welder.Initialize(&mesh);
    EXPECT_TRUE(welder.WeldEdgeSpans(vSpan1, Reversed(vSpan2), true, true));
    EXPECT_EQ(mesh.GetVertexCount(), 16u);
    EXPECT_EQ(mesh.GetTriangleCount(), nTris + 6);
    EXPECT_EQ(CountBoundaryEdges(mesh), 12u);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

TEST(EdgeWelderTest, SmallHolesLeftByDisagreementsAreFilled)
{
    // Span 2 has k extra vertices between x = 1 and x = 2: after the weld a
    // hole of k + 2 vertices remains, filled only below five vertices.
    for (int k = 1; k <= 3; ++k) {
        std::vector<float> vXs({0, 1});
        for (int j = 1; j <= k; ++j) {
            vXs.push_back(1.0f + static_cast<float>(j) / (k + 1));
        }
        vXs.push_back(2);
        vXs.push_back(3);
        InspectableMesh mesh;
        std::vector<unsigned> vSpan1, vSpan2;
        AddCrack(mesh, vXs, 0.0f, vSpan1, vSpan2);
        EdgeWelder welder;
        welder.Initialize(&mesh);
        welder.SetOptions(true, 5);
        EXPECT_TRUE(welder.WeldEdgeSpans(vSpan1, Reversed(vSpan2), false, false));
        const bool bFilled = (k + 2) < 5;
        EXPECT_EQ(CountBoundaryEdges(mesh), 10u + k + (bFilled ? 0u : k + 2u)) << "k = " << k;
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh)) << "k = " << k;
    }
}

TEST(EdgeWelderTest, RefusedInputsLeaveTheMeshAlone)
{
    InspectableMesh mesh;
    std::vector<unsigned> vSpan1, vSpan2;
    AddCrack(mesh, {0, 1, 2, 3}, 0.0f, vSpan1, vSpan2);
    EdgeWelder welder;
    welder.Initialize(&mesh);
    EXPECT_FALSE(welder.WeldEdgeSpans({}, vSpan2, false, false));
    EXPECT_FALSE(welder.WeldEdgeSpans(vSpan1, {}, false, true));
    // Index matching needs equal lengths.
    EXPECT_FALSE(welder.WeldEdgeSpans(vSpan1, {vSpan2[0], vSpan2[1]}, false, true));
    EXPECT_FALSE(welder.WeldEdgeSpansVerified(vSpan1, {vSpan2[0]}, true));
    EXPECT_EQ(mesh.GetVertexCount(), 16u);
    EXPECT_EQ(CountBoundaryEdges(mesh), 16u);
}

// Where the loops of a group meet at a point, the partner span runs from one
// piece on to the next: two of its neighbours share no edge. Those two are
// left open (for the hole filling after the weld) and the rest welds; and a
// span welded a second time finds its edges welded already. Neither is a
// fault of the weld, and neither is reported as one.
TEST(EdgeWelderTest, PartnerSpansAcrossTwoPiecesWeldWhereTheyHaveEdges)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 1);
    const std::vector<unsigned> vSpan1 = {4, 5, 6, 7};
    // Above it two pieces, x in [0, 1] and [2, 3]: nothing spans [1, 2].
    std::vector<unsigned> vSpan2;
    for (int nPiece = 0; nPiece < 2; ++nPiece) {
        const float x0 = 2.0f * (float)nPiece;
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(x0, 1.0f, 0.0f));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(x0 + 1.0f, 1.0f, 0.0f));
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(x0 + 1.0f, 2.0f, 0.0f));
        const unsigned d = mesh.AppendVertex(Wm4::Vector3f(x0, 2.0f, 0.0f));
        mesh.AppendTriangle(a, b, c);
        mesh.AppendTriangle(a, c, d);
        vSpan2.push_back(a);
        vSpan2.push_back(b);
    }
    const std::vector<unsigned> vOpposite = Reversed(vSpan2);
    xgm::DebugOutputCapture capture;
    EdgeWelder welder;
    welder.Initialize(&mesh);
    EXPECT_TRUE(welder.WeldEdgeSpans(vSpan1, vOpposite, false, false));
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    // Four of span 1's vertices and two pairs of the pieces' welded: 12.
    EXPECT_EQ(mesh.GetVertexCount(), 12u);
    ASSERT_NE(mesh.FindEdge(5, 6), IMesh::InvalidID);
    EXPECT_TRUE(mesh.IsBoundaryEdge(mesh.FindEdge(5, 6)));
    const unsigned nOpen = CountBoundaryEdges(mesh);
    // By index onto itself (span 2 is taken the other way round).
    EXPECT_TRUE(welder.WeldEdgeSpans(vSpan1, Reversed(vSpan1), false, true));
    EXPECT_EQ(CountBoundaryEdges(mesh), nOpen);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    EXPECT_EQ(capture.Text().find("lgASSERT FAILED"), std::string::npos) << capture.Text();
}

TEST(EdgeWelderTest, SpanQueries)
{
    InspectableMesh mesh;
    std::vector<unsigned> vSpan1, vSpan2;
    AddCrack(mesh, {0, 1, 2, 3}, 0.5f, vSpan1, vSpan2);
    EdgeWelder welder;
    welder.Initialize(&mesh);
    EXPECT_EQ(welder.FindNearestSpanVertex(Wm4::Vector3f(1.9f, 0, 0), vSpan1), 2);
    EXPECT_EQ(welder.FindNearestSpanVertex(Wm4::Vector3f(0.5f, 1, 0), vSpan1), 0);  // first of equals
    EXPECT_EQ(welder.FindNearestSpanVertex(Wm4::Vector3f(0, 0, 0), {}), -1);

    float fDistance = 0.0f;
    int a = 0, b = 0;
    EXPECT_FLOAT_EQ(welder.FindClosestSpanPair(vSpan1, vSpan2, fDistance, a, b), 0.5f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(welder.DebugCheckEdgeSpan(vSpan1, false));
    mesh.SetVertex(6, mesh.GetVertexRef(5));
    EXPECT_FALSE(welder.DebugCheckEdgeSpan(vSpan1, false));
    EXPECT_NE(capture.Text().find("[EdgeWelder::DebugCheckEdgeSpan] distance between 1 and 2 is 0.000000\n"),
              std::string::npos);
}

// ---- Boundary-loop split ---------------------------------------------------------------------

TEST(BoundaryLoopSplitTest, PinchedLoopsSplitIntoSimpleLoops)
{
    const unsigned X = IMesh::InvalidID;
    struct Case
    {
        std::vector<unsigned> vLoop;
        std::vector<std::vector<unsigned>> vExpected;
    };
    // Ids of a mesh without edges: no loop can be oriented, so the order shows.
    const Case cases[] = {
        {{1, 2, 3, 1, 4, 5}, {{1, 4, 5}, {1, 2, 3}}},
        {{1, 2, 3, 1, 4, 5, 1, 6, 7}, {{1, 6, 7}, {1, 2, 3}, {1, 4, 5}}},
        {{1, 2, 3, 4}, {{1, 2, 3, 4}}},
        {{1, X, 2, X}, {{1, X, 2, X}}},
        {{1, 2, 4, 2, 3}, {{1, 2, 3}, {2, 4}}},
    };
    InspectableMesh empty;
    for (const Case& c : cases) {
        std::vector<unsigned> vLoop = c.vLoop;
        std::vector<std::vector<unsigned>> vOut;
        xgm::BoundaryLoopSplit::SplitLoop(empty, vLoop, vOut);
        EXPECT_TRUE(vLoop.empty());
        EXPECT_EQ(vOut, c.vExpected);
    }

    std::vector<std::vector<unsigned>> vLoops({{1, 2, 3, 1, 4, 5}, {7, 8, 9}});
    std::vector<std::vector<unsigned>> vOut;
    xgm::BoundaryLoopSplit::SplitLoops(empty, vLoops, vOut);
    EXPECT_TRUE(vLoops.empty());
    EXPECT_EQ(vOut, (std::vector<std::vector<unsigned>>({{1, 4, 5}, {1, 2, 3}, {7, 8, 9}})));
}

TEST(BoundaryLoopSplitTest, LoopsFollowTheWindingOfTheirTriangles)
{
    // Two fans joined at one rim vertex: a bow-tie boundary.
    InspectableMesh mesh;
    std::vector<unsigned> rimA, rimB;
    meshtest::AddFan(mesh, 3, false, &rimA);  // open fan: rim runs with the triangles
    const std::vector<unsigned> vAlong({rimA[0], rimA[1], rimA[2], rimA[3]});
    const std::vector<unsigned> vAgainst({rimA[3], rimA[2], rimA[1], rimA[0]});

    std::vector<unsigned> vLoop = vAgainst;
    EXPECT_TRUE(xgm::BoundaryLoopSplit::OrientLoop(mesh, vLoop));
    EXPECT_EQ(vLoop, vAlong);
    vLoop = vAlong;
    EXPECT_TRUE(xgm::BoundaryLoopSplit::OrientLoop(mesh, vLoop));
    EXPECT_EQ(vLoop, vAlong);
    vLoop = {rimA[0], rimA[2]};
    EXPECT_FALSE(xgm::BoundaryLoopSplit::OrientLoop(mesh, vLoop));
    vLoop = {rimA[0]};
    EXPECT_FALSE(xgm::BoundaryLoopSplit::OrientLoop(mesh, vLoop));
    EXPECT_EQ(xgm::BoundaryLoopSplit::FindRepeatedVertex({4, 5, 6, 5, 4}), 4u);
    EXPECT_EQ(xgm::BoundaryLoopSplit::FindRepeatedVertex({4, 5, 6}), IMesh::InvalidID);
}

}  // namespace
