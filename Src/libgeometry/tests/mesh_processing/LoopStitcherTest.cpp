// The loop stitcher: correspondence, strip size and orientation, emission
// into the mesh or a strip mesh, and refused loops.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/LoopStitcher.h"
#include "platform/DebugOutput.h"

namespace {

using V3 = Wm4::Vector3f;

// Two fans that face away from each other: one at z = 0 facing -Z with n1
// rim vertices, one at z = 1 facing +Z with n2, its rim turned by fTurn.
// Stitching their rims closes the surface.
struct TwoFans
{
    TwoFans(int n1, int n2, float fTurn)
    {
        vRim1 = AddFan(n1, 0.0f, 0.0f, false);
        vRim2 = AddFan(n2, 1.0f, fTurn, true);
    }
    std::vector<unsigned> AddFan(int n, float z, float fTurn, bool bUp)
    {
        const unsigned c = mesh.AppendVertex(V3(0, 0, z));
        std::vector<unsigned> vRim;
        for (int i = 0; i < n; ++i) {
            const double a = fTurn + 2.0 * 3.14159265358979323846 * i / n;
            vRim.push_back(mesh.AppendVertex(V3(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), z)));
        }
        for (int i = 0; i < n; ++i) {
            const unsigned a = vRim[i], b = vRim[(i + 1) % n];
            if (bUp) {
                mesh.AppendTriangle(c, a, b);
            } else {
                mesh.AppendTriangle(c, b, a);
            }
        }
        return vRim;
    }

    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vRim1, vRim2;
};

// Every directed edge appears once and its reverse appears too: the surface
// is closed, manifold and consistently oriented.
::testing::AssertionResult ClosedAndOriented(const xgm::VFTriangleMesh& mesh)
{
    std::set<std::pair<unsigned, unsigned>> edges;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* v = mesh.GetTriangle(t);
        for (int k = 0; k < 3; ++k) {
            if (!edges.insert(std::make_pair(v[k], v[(k + 1) % 3])).second) {
                return ::testing::AssertionFailure() << "edge " << v[k] << "-" << v[(k + 1) % 3] << " twice";
            }
        }
    }
    for (const auto& e : edges) {
        if (edges.count(std::make_pair(e.second, e.first)) == 0) {
            return ::testing::AssertionFailure() << "edge " << e.first << "-" << e.second << " open";
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<unsigned> Rotated(const std::vector<unsigned>& v, int r, bool bReverse)
{
    std::vector<unsigned> out;
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i) {
        out.push_back(v[((bReverse ? -i : i) + r + n) % n]);
    }
    return out;
}

TEST(LoopStitcherTest, TwoFacingLoopsOfEightGiveEightQuads)
{
    TwoFans fans(8, 8, 0.0f);
    const unsigned nBefore = fans.mesh.GetTriangleCount();
    xgm::LoopStitcher stitcher;
    ASSERT_TRUE(stitcher.Initialize(&fans.mesh, fans.vRim1, fans.vRim2));
    ASSERT_TRUE(stitcher.Compute());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(stitcher.GetMapping1()[i].size(), 1u) << i;
        EXPECT_EQ(stitcher.GetMapping2()[i].size(), 1u) << i;
    }
    std::vector<unsigned> vNew;
    stitcher.AppendStripToMesh(&fans.mesh, &vNew, 7);
    EXPECT_EQ(vNew.size(), 16u);
    EXPECT_EQ(fans.mesh.GetTriangleCount(), nBefore + 16u);
    // Every step of the pairs advances both loops: quads only.
    const std::vector<int>& m1 = stitcher.GetMatch1();
    const std::vector<int>& m2 = stitcher.GetMatch2();
    ASSERT_EQ(m1.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_NE(m1[k], m1[(k + 7) % 8]);
        EXPECT_NE(m2[k], m2[(k + 7) % 8]);
    }
    for (unsigned t : vNew) {
        EXPECT_EQ(fans.mesh.GetTriangleGroup(t), 7u);
    }
    EXPECT_TRUE(ClosedAndOriented(fans.mesh));
    EXPECT_NEAR(stitcher.GetAverageEdgeLength(), 2.0f * std::sin(3.14159265f / 8.0f), 1e-5f);
}

struct StripCase
{
    int n1, n2;
    float fTurn;    // of loop 2's rim
    int nRotate;    // start of the loop-2 list
    bool bReverse;  // loop 2 given the other way round
    bool bOffsetHalfLoop;
};

TEST(LoopStitcherTest, StripsAreClosedOrientedAndHaveOneTrianglePerLoopVertex)
{
    const StripCase cases[] = {
        {8, 8, 0.0f, 0, false, false},  {4, 12, 0.1f, 0, false, false}, {12, 4, 0.3f, 2, true, false},
        {4, 12, 0.1f, 5, true, false},  {4, 12, 0.1f, 11, false, false}, {5, 9, 0.7f, 3, false, false},
        {8, 8, 0.0f, 3, true, true},    {6, 10, 0.2f, 7, false, true},   {3, 3, 0.0f, 1, false, false},
        {16, 5, 1.0f, 4, true, false},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n1 << " " << c.n2 << " rotate " << c.nRotate << " reverse "
                                          << c.bReverse << " offset " << c.bOffsetHalfLoop);
        TwoFans fans(c.n1, c.n2, c.fTurn);
        const unsigned nBefore = fans.mesh.GetTriangleCount();
        xgm::LoopStitcher stitcher;
        stitcher.m_bOffsetHalfLoop = c.bOffsetHalfLoop;
        ASSERT_TRUE(stitcher.Initialize(&fans.mesh, fans.vRim1, Rotated(fans.vRim2, c.nRotate, c.bReverse)));
        ASSERT_TRUE(stitcher.Compute());
        stitcher.AppendStripToMesh(&fans.mesh, nullptr, 3);
        EXPECT_EQ(fans.mesh.GetTriangleCount(), nBefore + static_cast<unsigned>(c.n1 + c.n2));
        EXPECT_TRUE(ClosedAndOriented(fans.mesh));
        // Every vertex of both loops has a partner.
        for (const auto& partners : stitcher.GetMapping1()) {
            EXPECT_FALSE(partners.empty());
        }
        for (const auto& partners : stitcher.GetMapping2()) {
            EXPECT_FALSE(partners.empty());
        }
    }
}

TEST(LoopStitcherTest, FourToTwelveGivesFansAndARunAcrossTheLoopEnd)
{
    TwoFans fans(4, 12, 0.1f);
    // Loop 2 starts so that some loop-1 vertex's run of partners passes from
    // the last loop-2 position to the first.
    bool bWrapSeen = false;
    for (int r = 0; r < 12; ++r) {
        xgm::VFTriangleMesh mesh(fans.mesh);
        xgm::LoopStitcher stitcher;
        ASSERT_TRUE(stitcher.Initialize(&mesh, fans.vRim1, Rotated(fans.vRim2, r, false)));
        ASSERT_TRUE(stitcher.Compute());
        for (const auto& partners : stitcher.GetMapping1()) {
            EXPECT_GE(partners.size(), 3u);
            bWrapSeen |= partners.count(0) != 0 && partners.count(11) != 0;
        }
        std::vector<unsigned> vNew;
        stitcher.AppendStripToMesh(&mesh, &vNew, 1);
        EXPECT_EQ(vNew.size(), 16u) << r;
        EXPECT_TRUE(ClosedAndOriented(mesh)) << r;
    }
    EXPECT_TRUE(bWrapSeen);
}

TEST(LoopStitcherTest, TheHalfLoopOffsetPairsTheClosestVertexWithTheOppositeOne)
{
    TwoFans fans(8, 8, 0.0f);
    for (bool bOffset : {false, true}) {
        xgm::VFTriangleMesh mesh(fans.mesh);
        xgm::LoopStitcher stitcher;
        stitcher.m_bOffsetHalfLoop = bOffset;
        ASSERT_TRUE(stitcher.Initialize(&mesh, fans.vRim1, fans.vRim2));
        ASSERT_TRUE(stitcher.Compute());
        int nMin1 = -1, nMin2 = -1;
        stitcher.FindMinDistancePair(nMin1, nMin2);
        const int nExpected = bOffset ? stitcher.FindOppositeVertex(2, nMin2) : nMin2;
        EXPECT_EQ(stitcher.GetMapping1()[nMin1], std::set<int>({nExpected})) << bOffset;
        stitcher.AppendStripToMesh(&mesh, nullptr, 1);
        EXPECT_TRUE(ClosedAndOriented(mesh));
    }
}

TEST(LoopStitcherTest, TheStripMeshMapsItsVerticesBackToTheLoops)
{
    TwoFans fans(5, 7, 0.2f);
    xgm::LoopStitcher stitcher;
    ASSERT_TRUE(stitcher.Initialize(&fans.mesh, fans.vRim1, fans.vRim2));
    ASSERT_TRUE(stitcher.Compute());
    xgm::VFTriangleMesh strip;
    xgm::IDMap map;
    map.Initialize(12, fans.mesh.GetMaxVertexID());
    stitcher.BuildStripMesh(&strip, &map, 4);
    EXPECT_EQ(strip.GetVertexCount(), 12u);
    EXPECT_EQ(strip.GetTriangleCount(), 12u);
    for (unsigned v = 0; v < 12; ++v) {
        const unsigned vLoop = v < 5 ? stitcher.GetLoop1()[v] : stitcher.GetLoop2()[v - 5];
        EXPECT_EQ(map.GetNew(v), vLoop) << v;
        EXPECT_EQ(strip.GetVertexRef(v), fans.mesh.GetVertexRef(vLoop)) << v;
    }
    for (unsigned t = 0; t < strip.GetMaxTriangleID(); ++t) {
        EXPECT_EQ(strip.GetTriangleGroup(t), 4u);
    }
    EXPECT_EQ(strip.CountOpenEdges(), 12u);
}

TEST(LoopStitcherTest, LoopsWithoutEdgesBetweenTheirVerticesAreRefused)
{
    TwoFans fans(6, 6, 0.0f);
    // Rim order broken (vertices 0 and 2 share no edge), a loop through the
    // fan centre's missing edges, and a loop too short.
    const std::vector<std::vector<unsigned>> badLoops = {
        {fans.vRim2[0], fans.vRim2[2], fans.vRim2[1], fans.vRim2[3], fans.vRim2[4], fans.vRim2[5]},
        {fans.vRim1[0], fans.vRim2[0], fans.vRim2[1]},
        {fans.vRim2[0], fans.vRim2[1]},
        {fans.vRim2[0], 999, fans.vRim2[1]},
    };
    for (const auto& vBad : badLoops) {
        xgm::VFTriangleMesh mesh(fans.mesh);
        xgm::DebugOutputCapture capture;
        xgm::LoopStitcher stitcher;
        EXPECT_FALSE(stitcher.Initialize(&mesh, fans.vRim1, vBad));
        EXPECT_FALSE(stitcher.Compute());
        std::vector<unsigned> vNew;
        stitcher.AppendStripToMesh(&mesh, &vNew, 1);
        xgm::VFTriangleMesh strip;
        stitcher.BuildStripMesh(&strip, nullptr, 1);
        EXPECT_TRUE(vNew.empty());
        EXPECT_EQ(strip.GetVertexCount(), 0u);
        EXPECT_EQ(mesh.GetTriangleCount(), fans.mesh.GetTriangleCount());
        EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    }
}

TEST(LoopStitcherTest, AnInteriorFirstEdgeIsReported)
{
    TwoFans fans(6, 6, 0.0f);
    // Centre, rim 0, rim 1: its first edge (centre to rim 0) is interior.
    const std::vector<unsigned> vLoop = {0, fans.vRim1[0], fans.vRim1[1]};
    xgm::DebugOutputCapture capture;
    xgm::LoopStitcher stitcher;
    stitcher.Initialize(&fans.mesh, vLoop, fans.vRim2);
    EXPECT_NE(capture.Text().find("pMesh->IsBoundaryEdge(eID)"), std::string::npos) << capture.Text();
}

// A downward fan whose rim vertices sit at the given angles (degrees) on the
// unit circle, and an upward fan of six above it.
struct UnevenFans
{
    explicit UnevenFans(const std::vector<double>& vDegrees, float fRadius = 1.0f)
    {
        const unsigned c = mesh.AppendVertex(V3(0, 0, 0));
        for (double d : vDegrees) {
            const double a = d * 3.14159265358979323846 / 180.0;
            vRim.push_back(mesh.AppendVertex(
                V3(fRadius * static_cast<float>(std::cos(a)), fRadius * static_cast<float>(std::sin(a)), 0)));
        }
        const size_t n = vRim.size();
        for (size_t i = 0; i < n; ++i) {
            mesh.AppendTriangle(c, vRim[(i + 1) % n], vRim[i]);
        }
        const unsigned c2 = mesh.AppendVertex(V3(0, 0, 1));
        for (int i = 0; i < 6; ++i) {
            const double a = 2.0 * 3.14159265358979323846 * i / 6;
            vUpper.push_back(mesh.AppendVertex(V3(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 1)));
        }
        for (int i = 0; i < 6; ++i) {
            mesh.AppendTriangle(c2, vUpper[i], vUpper[(i + 1) % 6]);
        }
    }
    // The rim in the direction its triangles run along it.
    std::vector<unsigned> OrientedRim() const
    {
        std::vector<unsigned> v = {vRim[0]};
        for (size_t i = vRim.size() - 1; i > 0; --i) {
            v.push_back(vRim[i]);
        }
        return v;
    }

    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vRim, vUpper;
};

struct MidpointCase
{
    int nStart, nEnd;  // nEnd < 0: the opposite vertex of nStart
    int nExpected;
};

TEST(LoopStitcherTest, MidpointsFollowArcLength)
{
    // Loop positions 0..4 at 0, 300, 200, 20 and 10 degrees: edges 1, 1.53,
    // 2, 0.17 and 0.17 long.
    UnevenFans fans({0.0, 10.0, 20.0, 200.0, 300.0});
    xgm::LoopStitcher stitcher;
    ASSERT_TRUE(stitcher.Initialize(&fans.mesh, fans.OrientedRim(), fans.vUpper));
    ASSERT_EQ(stitcher.GetLoop1(), fans.OrientedRim());
    ASSERT_TRUE(stitcher.Compute());
    const MidpointCase cases[] = {
        {1, 4, 2},   // the last vertex whose arc length does not pass half
        {2, 0, 3},   // a first edge longer than half the section: the vertex after the start
        {3, 1, 0},   // across the loop end
        {4, 1, 0},   // two edges: the middle vertex
        {3, -1, 1},  // opposite vertices
        {0, -1, 1},
    };
    for (const MidpointCase& c : cases) {
        const int nGot = c.nEnd < 0 ? stitcher.FindOppositeVertex(1, c.nStart)
                                    : stitcher.FindSectionMidpoint(1, c.nStart, c.nEnd);
        EXPECT_EQ(nGot, c.nExpected) << c.nStart << " " << c.nEnd;
    }
}

TEST(LoopStitcherTest, ALoopWithoutLengthStillGivesAWholeStrip)
{
    // Every rim vertex at the centre: no section has a midpoint.
    UnevenFans fans({0.0, 90.0, 180.0, 270.0}, 0.0f);
    xgm::DebugOutputCapture capture;
    xgm::LoopStitcher stitcher;
    ASSERT_TRUE(stitcher.Initialize(&fans.mesh, fans.vRim, fans.vUpper));
    ASSERT_TRUE(stitcher.Compute());
    const unsigned nBefore = fans.mesh.GetTriangleCount();
    stitcher.AppendStripToMesh(&fans.mesh, nullptr, 1);
    EXPECT_EQ(fans.mesh.GetTriangleCount(), nBefore + 10u);
    EXPECT_TRUE(ClosedAndOriented(fans.mesh));
    EXPECT_NE(capture.Text().find("nMidpoint != -1"), std::string::npos);
}

TEST(LoopStitcherTest, EdgeOrientationsFollowTheTrianglesOnTheEdge)
{
    TwoFans fans(6, 6, 0.0f);
    std::vector<xgm::LoopStitcher::EdgeOrientation> v;
    EXPECT_FALSE(xgm::LoopStitcher::GetEdgeOrientations(&fans.mesh, fans.vRim1[0], fans.vRim1[2], v));
    EXPECT_TRUE(v.empty());
    // A rim edge of the upward fan: its triangle runs rim i to rim i + 1.
    ASSERT_TRUE(xgm::LoopStitcher::GetEdgeOrientations(&fans.mesh, fans.vRim2[1], fans.vRim2[0], v));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].vA, fans.vRim2[0]);
    EXPECT_EQ(v[0].vB, fans.vRim2[1]);
    EXPECT_EQ(v[1].tID, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].vA, fans.vRim2[0]);
    EXPECT_EQ(v[1].vB, fans.vRim2[1]);
}

}  // namespace
