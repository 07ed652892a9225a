// Short-edge merging, vertex pair merging and the welding of matching
// boundary loops.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "RegionTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using regiontest::GridVertex;
using xgm::IMesh;

// A closed fan of six triangles around vertex 0 (interior) whose rim vertex
// 1 (and, when bTwoShort, rim vertex 4 opposite it) sits at distance fShort
// from the centre; the other rim vertices are at distance 1. The spoke to rim
// vertex 1 is made first, so it has the lower edge id.
void AddShortSpokeFan(xgm::VFTriangleMesh& mesh, float fShort, bool bTwoShort)
{
    std::vector<unsigned> rim;
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    for (unsigned k = 0; k < 6; ++k) {
        const bool bShort = k == 0 || (bTwoShort && k == 3);
        rim.push_back(mesh.AppendVertex(meshtest::CirclePoint(k, 6, bShort ? fShort : 1.0f)));
    }
    for (unsigned k = 0; k < 6; ++k) {
        mesh.AppendTriangle(c, rim[k], rim[(k + 1) % 6]);
    }
}

struct MergeCase
{
    const char* pName;
    float fShort;        // length of the short spoke
    float fTolerance;
    float fWeight;       // weight of every vertex; 0: no weights
    bool bFilterOutRim;  // vertex filter without the short spoke's rim vertex
    bool bExpected;
};

void PrintTo(const MergeCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class ShortSpokeMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(ShortSpokeMerge, StrictToleranceWeightsAndFilter)
{
    const MergeCase& c = GetParam();
    InspectableMesh mesh;
    AddShortSpokeFan(mesh, c.fShort, false);
    const std::vector<float> vWeights(mesh.GetMaxVertexID(), c.fWeight);
    std::set<unsigned> filter = {0, 1, 2, 3, 4, 5, 6};
    if (c.bFilterOutRim) {
        filter.erase(1);
    }
    const bool bResult = MeshUtils::MergeVertices(mesh, c.fTolerance, c.fWeight > 0.0f ? &vWeights : nullptr,
                                                  c.bFilterOutRim ? &filter : nullptr);
    EXPECT_EQ(bResult, c.bExpected);
    EXPECT_EQ(mesh.GetVertexCount(), c.bExpected ? 6u : 7u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

INSTANTIATE_TEST_SUITE_P(
    Spokes, ShortSpokeMerge,
    ::testing::Values(MergeCase{"ExactlyTheTolerance", 0.25f, 0.25f, 0.0f, false, false},
                      MergeCase{"JustBelowTheTolerance", 0.25f, 0.2500001f, 0.0f, false, true},
                      MergeCase{"LongerThanTheTolerance", 0.25f, 0.2f, 0.0f, false, false},
                      MergeCase{"HalfWeightsHalveTheSquaredLength", 0.25f, 0.2f, 0.5f, false, true},
                      MergeCase{"QuarterWeightsStillStrict", 0.25f, 0.125f, 0.25f, false, false},
                      MergeCase{"FilteredOut", 0.25f, 0.5f, 0.0f, true, false}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.pName); });

TEST(MergeVertices, OfTwoShortEdgesSharingTrianglesOnlyTheLowerIdCollapses)
{
    InspectableMesh mesh;
    AddShortSpokeFan(mesh, 0.1f, true);
    const unsigned r1 = 1;
    const unsigned r4 = 4;
    ASSERT_LT(mesh.FindEdge(0, r1), mesh.FindEdge(0, r4));
    EXPECT_TRUE(MeshUtils::MergeVertices(mesh, 0.2f, nullptr, nullptr));
    EXPECT_EQ(mesh.GetVertexCount(), 6u);
    // The centre went into rim vertex 1 (a boundary vertex stays), which now
    // reaches every other rim vertex; rim vertex 4 kept its three neighbours.
    EXPECT_FALSE(mesh.IsVertex(0));
    EXPECT_EQ(mesh.GetEdgeCount(r1), 5u);
    EXPECT_EQ(mesh.GetEdgeCount(r4), 3u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// Short edges near the boundary of small grids: (grid, moved vertex, new position).
struct BoundaryCase
{
    const char* pName;
    unsigned nx, ny;
    unsigned i, j;  // the moved vertex
    Wm4::Vector3f vPosition;
    bool bExpected;
};

void PrintTo(const BoundaryCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class ShortEdgeNearBoundary : public ::testing::TestWithParam<BoundaryCase>
{
};

TEST_P(ShortEdgeNearBoundary, OnlyEdgesWithAnInteriorEndCollapse)
{
    const BoundaryCase& c = GetParam();
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, c.nx, c.ny);
    mesh.SetVertex(GridVertex(c.nx, c.i, c.j), c.vPosition);
    const unsigned nBefore = mesh.GetVertexCount();
    EXPECT_EQ(MeshUtils::MergeVertices(mesh, 0.2f, nullptr, nullptr), c.bExpected);
    EXPECT_EQ(mesh.GetVertexCount(), c.bExpected ? nBefore - 1 : nBefore);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

INSTANTIATE_TEST_SUITE_P(
    Grids, ShortEdgeNearBoundary,
    ::testing::Values(
        // (1, 0) slides to (0.1, 0): the boundary edge from (0, 0) is short.
        BoundaryCase{"ShortBoundaryEdge", 1, 2, 1, 0, Wm4::Vector3f(0.1f, 0, 0), false},
        // (1, 1) slides to (0.1, 0.1): the diagonal from (0, 0) is short and
        // interior, but both its ends lie on the boundary.
        BoundaryCase{"InteriorEdgeBetweenBoundaryVertices", 1, 2, 1, 1, Wm4::Vector3f(0.1f, 0.1f, 0), false},
        // The centre slides to (1, 0.1): the edge to boundary vertex (1, 0) is short.
        BoundaryCase{"InteriorEdgeWithOneBoundaryEnd", 2, 2, 1, 1, Wm4::Vector3f(1, 0.1f, 0), true}),
    [](const ::testing::TestParamInfo<BoundaryCase>& info) { return std::string(info.param.pName); });

TEST(MergeVertices, NoShortEdgesChangesNothing)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    const auto before = regiontest::TriangleSets(mesh);
    EXPECT_FALSE(MeshUtils::MergeVertices(mesh, 0.5f, nullptr, nullptr));
    EXPECT_EQ(regiontest::TriangleSets(mesh), before);
}

TEST(MergeVertices, ShortNonManifoldEdgeIsReportedAndKept)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    const unsigned a = GridVertex(2, 1, 1);
    const unsigned b = GridVertex(2, 2, 1);
    const unsigned top = mesh.AppendVertex(Wm4::Vector3f(1.5f, 1, 1));
    mesh.AppendTriangle(a, b, top);
    mesh.SetVertex(b, Wm4::Vector3f(1.1f, 1, 0));
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(MeshUtils::MergeVertices(mesh, 0.2f, nullptr, nullptr));
    EXPECT_NE(capture.Text().find("[MeshUtils::MergeVertices] Skipping non-manifold edge\n"), std::string::npos);
}

TEST(MergeVertexPairs, EmptyListsAndTwoTrianglesJoined)
{
    InspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    const unsigned c2 = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned b2 = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(b2, d, c2);

    MeshUtils::MergeVertexPairs(mesh, {}, {});
    EXPECT_EQ(mesh.GetVertexCount(), 6u);

    MeshUtils::MergeVertexPairs(mesh, {b2, c2}, {b, c});
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_FALSE(mesh.IsVertex(b2) || mesh.IsVertex(c2));
    const unsigned eShared = mesh.FindEdge(b, c);
    ASSERT_NE(eShared, IMesh::InvalidID);
    EXPECT_FALSE(mesh.IsBoundaryEdge(eShared));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(WeldMatchingBoundaryLoops, StackedTubesAreZipped)
{
    InspectableMesh mesh;
    std::vector<unsigned> vLowerTop;
    std::vector<unsigned> vUpperBottom;
    regiontest::AddTube(mesh, 8, 0.0f, 1.0f, nullptr, &vLowerTop);
    regiontest::AddTube(mesh, 8, 1.0f, 2.0f, &vUpperBottom, nullptr);
    std::vector<std::vector<unsigned>> vWelded;
    MeshUtils::WeldMatchingBoundaryLoops(mesh, &vWelded, 0.01f);

    EXPECT_EQ(mesh.GetVertexCount(), 24u);
    EXPECT_EQ(mesh.GetTriangleCount(), 32u);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    EXPECT_EQ(vLoops.size(), 2u);
    ASSERT_EQ(vWelded.size(), 1u);
    ASSERT_EQ(vWelded[0].size(), 8u);
    // The survivors are the vertices of one of the two rims, each still a vertex.
    const std::set<unsigned> survivors(vWelded[0].begin(), vWelded[0].end());
    const bool bLower = survivors == std::set<unsigned>(vLowerTop.begin(), vLowerTop.end());
    const bool bUpper = survivors == std::set<unsigned>(vUpperBottom.begin(), vUpperBottom.end());
    EXPECT_TRUE(bLower || bUpper);
    for (unsigned v : vWelded[0]) {
        EXPECT_TRUE(mesh.IsVertex(v)) << v;
        EXPECT_FALSE(mesh.IsBoundaryVertex(v)) << v;
    }
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(WeldMatchingBoundaryLoops, LoopsWithoutPartnerChangeNothing)
{
    InspectableMesh mesh;
    regiontest::AddTube(mesh, 8, 0.0f, 1.0f);
    regiontest::AddTube(mesh, 8, 1.5f, 2.5f);
    const auto before = regiontest::TriangleSets(mesh);
    std::vector<std::vector<unsigned>> vWelded;
    MeshUtils::WeldMatchingBoundaryLoops(mesh, &vWelded, 0.1f);
    EXPECT_TRUE(vWelded.empty());
    EXPECT_EQ(regiontest::TriangleSets(mesh), before);
    EXPECT_EQ(mesh.GetVertexCount(), 32u);
}

}  // namespace
