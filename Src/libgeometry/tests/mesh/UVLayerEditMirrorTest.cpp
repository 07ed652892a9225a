// UV layers following edge splits, flips and collapses of their base mesh:
// the layer side of each edit on small grids with and without seams, the
// order in which UVLayerEditMirror runs a base edit with its layers, and
// random edit sequences on a cube whose six faces are separate UV charts.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "UVLayerTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/UVLayerEditMirror.h"
#include "mesh/core/UVLayerMesh.h"
#include "platform/DebugOutput.h"

namespace {

using edittest::EditMesh;
using uvtest::TestLayer;
using xgm::IMesh;
using xgm::UVLayerEditMirror;
using xgm::UVLayerMesh;
using EdgeSplitInfo = xgm::VFTriangleMesh::EdgeSplitInfo;
using EdgeNbrhood = xgm::VFTriangleMesh::EdgeNbrhood;
using EdgeCollapseInfo = xgm::VFTriangleMesh::EdgeCollapseInfo;

// Everything that must hold between a base mesh and a layer after any edit.
::testing::AssertionResult LayerFollowsBase(const EditMesh& base, const TestLayer& layer)
{
    ::testing::AssertionResult structure = uvtest::CheckLayerStructure(layer);
    if (!structure) {
        return structure;
    }
    if (!layer.CheckConsistency()) {
        return ::testing::AssertionFailure() << "CheckConsistency fails";
    }
    return uvtest::UVVerticesKeepTheirBaseVertex(base, layer);
}

size_t CountPieces(const xgm::UVLayerMesh& layer)
{
    std::set<int> pieces;
    for (const auto& entry : uvtest::LayerPieces(layer)) {
        pieces.insert(entry.second);
    }
    return pieces.size();
}

Wm4::Vector3f Midpoint(const xgm::VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    return (mesh.GetVertexRef(a) + mesh.GetVertexRef(b)) * 0.5f;
}

// A 2 x 2 grid around the interior vertex 4. Triangles: 0 (0, 1, 4), 1 (0, 4, 3),
// 2 (1, 2, 5), 3 (1, 5, 4), 4 (3, 4, 7), 5 (3, 7, 6), 6 (4, 5, 8), 7 (4, 8, 7).
// Edge 0-4 joins 0 and 1; edge 1-4 joins 0 and 3; edge 4-5 joins 3 and 6.
class UVLayerEditMirrorTest : public ::testing::Test
{
protected:
    void SetUp() override { meshtest::AddGrid(base, 2, 2); }

    void BuildLayer(const std::vector<int>& vCharts) { uvtest::BuildChartLayer(base, layer, vCharts); }

    EditMesh base;
    TestLayer layer;
};

const std::vector<int> OneChart = {0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<int> LeftRight = {0, 0, 1, 1, 0, 0, 1, 1};  // seam along edges 1-4 and 4-7

// ---- Split ------------------------------------------------------------------------------

TEST_F(UVLayerEditMirrorTest, SplitFollowsTheBaseSplitAcrossSeamsAndGaps)
{
    struct Case
    {
        const char* pName;
        std::vector<int> vCharts;
        unsigned a, b;                   // the base edge
        int nCount;                      // GetUVEdges before the split
        std::vector<size_t> vNewLayerT;  // positions in the base split's newT the layer gets
    };
    const Case cases[] = {
        {"interior edge in one chart", OneChart, 0, 4, 1, {0, 1}},
        {"seam edge", LeftRight, 1, 4, 2, {0, 1}},
        {"only origT[1] has UVs", {-1, 0, 1, 1, 0, 0, 1, 1}, 1, 4, 1, {1}},
        {"only origT[0] has UVs", {0, 0, 1, -1, 0, 0, 1, 1}, 1, 4, 1, {0}},
        {"no UVs along the edge", {-1, 0, 1, -1, 0, 0, 1, 1}, 1, 4, 0, {}},
        {"boundary edge", LeftRight, 0, 1, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        meshtest::AddGrid(mesh, 2, 2);
        TestLayer uv;
        uvtest::BuildChartLayer(mesh, uv, c.vCharts);
        const size_t nPiecesBefore = CountPieces(uv);
        const unsigned nUVVerticesBefore = uv.GetVertexCount();
        const std::vector<unsigned char> before = uvtest::StoredBytes(uv);

        const unsigned eID = mesh.FindEdge(c.a, c.b);
        unsigned ev[2];
        unsigned et[2];
        mesh.GetEdge(eID, ev, et);
        unsigned uvEdges[2];
        ASSERT_EQ(uv.GetUVEdges(et[0], et[1], ev[0], ev[1], uvEdges), c.nCount);
        unsigned uvEnds[2][2];
        for (int k = 0; k < c.nCount; ++k) {
            uv.GetEdgeV(uvEdges[k], uvEnds[k]);
        }
        EdgeSplitInfo info;
        ASSERT_TRUE(mesh.SplitEdge(eID, &info, true));
        EdgeSplitInfo layerSplits[2];
        ASSERT_TRUE(uv.SplitEdge(info, c.nCount, uvEdges, layerSplits));

        EXPECT_TRUE(LayerFollowsBase(mesh, uv));
        if (c.nCount == 0) {
            EXPECT_EQ(uvtest::StoredBytes(uv), before);
            continue;
        }
        // One new UV vertex per layer edge, at the midpoint of the edge.
        EXPECT_EQ(uv.GetVertexCount(), nUVVerticesBefore + c.nCount);
        for (int k = 0; k < c.nCount; ++k) {
            ASSERT_TRUE(uv.IsVertex(layerSplits[k].newV));
            EXPECT_EQ(uv.GetVertexRef(layerSplits[k].newV), Midpoint(uv, uvEnds[k][0], uvEnds[k][1]));
        }
        // The layer's new triangles have exactly the ids the base split gave
        // the halves cut from the same triangles, on the same side of a seam.
        std::vector<unsigned> vNewInLayer;
        for (unsigned tID : info.newT) {
            if (tID != IMesh::InvalidID && uv.IsTriangle(tID)) {
                vNewInLayer.push_back(tID);
            }
        }
        std::vector<unsigned> vExpected;
        for (size_t i : c.vNewLayerT) {
            vExpected.push_back(info.newT[i]);
        }
        EXPECT_EQ(vNewInLayer, vExpected);
        const std::map<unsigned, int> pieces = uvtest::LayerPieces(uv);
        for (size_t i : c.vNewLayerT) {
            EXPECT_EQ(pieces.at(info.newT[i]), pieces.at(info.origT[i]));
        }
        EXPECT_EQ(CountPieces(uv), nPiecesBefore);  // a seam stays a seam
    }
}

TEST_F(UVLayerEditMirrorTest, SplitOfABoundaryEdgeRecordsOneNewTriangle)
{
    BuildLayer(LeftRight);
    const unsigned eID = base.FindEdge(0, 1);
    unsigned uvEdges[2];
    ASSERT_EQ(layer.GetUVEdges(0, IMesh::InvalidID, 0, 1, uvEdges), 1);
    EdgeSplitInfo info;
    ASSERT_TRUE(base.SplitEdge(eID, &info, true));
    // Without records from the caller the layer splits all the same.
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(layer.SplitEdge(info, 1, uvEdges, nullptr));
    EXPECT_EQ(capture.Text(), "");
    EXPECT_TRUE(layer.IsTriangle(info.newT[0]));
    EXPECT_TRUE(LayerFollowsBase(base, layer));
}

TEST_F(UVLayerEditMirrorTest, SplitRefusesCountsItCannotHave)
{
    BuildLayer(OneChart);
    const std::vector<unsigned char> before = uvtest::StoredBytes(layer);
    EdgeSplitInfo info;
    const unsigned uvEdges[2] = {0, 1};
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(layer.SplitEdge(info, 3, uvEdges, nullptr));
    EXPECT_FALSE(layer.SplitEdge(info, -1, uvEdges, nullptr));
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    EXPECT_EQ(uvtest::StoredBytes(layer), before);
}

// ---- Flip -------------------------------------------------------------------------------

TEST_F(UVLayerEditMirrorTest, FlipFollowsTheBaseInsideAChart)
{
    BuildLayer(OneChart);
    const unsigned eID = base.FindEdge(0, 4);
    EdgeNbrhood nbrhood;
    ASSERT_TRUE(base.GetEdgeNbrhood(eID, nbrhood));
    ASSERT_TRUE(base.FlipEdge(eID, &nbrhood));
    const unsigned u1 = layer.GetUVVertex(0, 1);
    const unsigned u3 = layer.GetUVVertex(1, 2);
    ASSERT_EQ(layer.FindEdge(u1, u3), IMesh::InvalidID);
    EXPECT_TRUE(layer.FlipEdge(nbrhood));
    EXPECT_NE(layer.FindEdge(u1, u3), IMesh::InvalidID);
    EXPECT_TRUE(LayerFollowsBase(base, layer));
}

TEST_F(UVLayerEditMirrorTest, FlipAcrossASeamIsRefusedAndChangesNothing)
{
    BuildLayer(LeftRight);
    const std::vector<unsigned char> before = uvtest::StoredBytes(layer);
    const unsigned eID = base.FindEdge(1, 4);
    EdgeNbrhood nbrhood;
    ASSERT_TRUE(base.GetEdgeNbrhood(eID, nbrhood));
    ASSERT_TRUE(base.FlipEdge(eID, &nbrhood));
    EXPECT_FALSE(layer.FlipEdge(nbrhood));
    EXPECT_EQ(uvtest::StoredBytes(layer), before);
}

// The protocol refuses up front what a layer could not follow; a layer
// without either triangle is not asked.
TEST_F(UVLayerEditMirrorTest, ProtocolFlipsOnlyWhatEveryLayerCanFollow)
{
    struct Case
    {
        const char* pName;
        std::vector<int> vCharts;
        unsigned a, b;
        bool bFlipped;
    };
    const Case cases[] = {
        {"inside a chart", OneChart, 0, 4, true},
        {"a seam", LeftRight, 1, 4, false},
        {"a layer with one of the two triangles", {0, -1, 0, 0, 0, 0, 0, 0}, 0, 4, false},
        {"a layer with neither triangle", {-1, -1, 0, 0, 0, 0, 0, 0}, 0, 4, true},
        {"a boundary edge", OneChart, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        meshtest::AddGrid(mesh, 2, 2);
        TestLayer uv;
        uvtest::BuildChartLayer(mesh, uv, c.vCharts);
        TestLayer other;
        uvtest::BuildChartLayer(mesh, other, OneChart);
        const std::vector<unsigned char> baseBefore = uvtest::StoredBytes(mesh);
        const std::vector<unsigned char> uvBefore = uvtest::StoredBytes(uv);
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(UVLayerEditMirror::FlipEdge(mesh, {&other, &uv}, mesh.FindEdge(c.a, c.b)), c.bFlipped);
        EXPECT_EQ(capture.Text(), "");
        EXPECT_TRUE(LayerFollowsBase(mesh, uv));
        EXPECT_TRUE(LayerFollowsBase(mesh, other));
        if (!c.bFlipped) {
            EXPECT_EQ(uvtest::StoredBytes(mesh), baseBefore);
            EXPECT_EQ(uvtest::StoredBytes(uv), uvBefore);
        }
    }
}

// ---- Collapse ------------------------------------------------------------------------------

TEST_F(UVLayerEditMirrorTest, CollapseWithoutIncidentTrianglesInTheLayerLeavesItAlone)
{
    BuildLayer({-1, -1, 0, 0, 0, 0, 0, 0});
    const unsigned eID = base.FindEdge(0, 4);
    EdgeCollapseInfo info;
    base.FillCollapseInfo(eID, info, false);
    std::vector<unsigned> uvEdges = {77};
    ASSERT_TRUE(base.CanCollapseEdge(eID, &info, true));
    ASSERT_TRUE(layer.CanCollapseEdge(info, uvEdges));
    EXPECT_TRUE(uvEdges.empty());
    const std::vector<unsigned char> before = uvtest::StoredBytes(layer);
    base.CollapseEdge(eID, nullptr, nullptr, true, &info);
    layer.CollapseEdges(info, uvEdges);
    EXPECT_EQ(uvtest::StoredBytes(layer), before);
    EXPECT_TRUE(LayerFollowsBase(base, layer));
}

TEST_F(UVLayerEditMirrorTest, CollapseAcrossASeamCollapsesEachSideToItsKeptCorner)
{
    BuildLayer(LeftRight);
    const unsigned eID = base.FindEdge(1, 4);
    EdgeCollapseInfo info;
    base.FillCollapseInfo(eID, info, false);
    ASSERT_EQ(info.vIncidentTriangles, (std::vector<unsigned>{0, 3}));
    const unsigned uKeep0 = layer.GetUVVertex(0, info.keepInT0);
    const unsigned uErase0 = layer.GetUVVertex(0, info.eraseInT0);
    const unsigned uKeep1 = layer.GetUVVertex(3, info.keepInT1);
    const unsigned uErase1 = layer.GetUVVertex(3, info.eraseInT1);
    ASSERT_NE(uKeep0, uKeep1);  // two charts: two copies of each end

    std::vector<unsigned> uvEdges;
    ASSERT_TRUE(layer.CanCollapseEdge(info, uvEdges));
    ASSERT_EQ(uvEdges, (std::vector<unsigned>{layer.FindEdge(uKeep0, uErase0), layer.FindEdge(uKeep1, uErase1)}));
    unsigned vRemoved = IMesh::InvalidID;
    base.CollapseEdge(eID, &vRemoved, nullptr, true, &info);
    ASSERT_FALSE(base.IsVertex(vRemoved));
    layer.CollapseEdges(info, uvEdges);

    EXPECT_TRUE(layer.IsVertex(uKeep0));
    EXPECT_TRUE(layer.IsVertex(uKeep1));
    EXPECT_FALSE(layer.IsVertex(uErase0));
    EXPECT_FALSE(layer.IsVertex(uErase1));
    EXPECT_FALSE(layer.IsTriangle(0));
    EXPECT_FALSE(layer.IsTriangle(3));
    EXPECT_TRUE(LayerFollowsBase(base, layer));
    EXPECT_EQ(CountPieces(layer), 2u);
}

// Slits: the triangles on one side of edge a-4 (a on the rim) get a UV vertex
// of their own for a, so a-4 is a seam whose two layer edges meet in the UV
// vertex of 4, where the seam ends inside the chart. Collapsing the edge
// re-wires the second side's layer edge while the first side collapses; the
// second side must still collapse (closing the slit), whichever end is kept.
// Splitting it lengthens the slit by one UV vertex per side.
TEST_F(UVLayerEditMirrorTest, SeamsEndingInsideAChartSplitAndCollapse)
{
    struct Slit
    {
        unsigned a;
        std::vector<unsigned> vSide;  // triangles around a that get the copy
    };
    const Slit slits[] = {{1, {2, 3}}, {1, {0}}, {3, {4, 5}}, {3, {1}}, {5, {6}}, {5, {2, 3}},
                          {7, {7}},    {7, {4, 5}}, {0, {1}}, {0, {0}}, {8, {7}}, {8, {6}}};
    for (const Slit& slit : slits) {
        for (int nEdit : {0, 1, 2}) {
            const bool bKeepRim = nEdit == 0;
            SCOPED_TRACE("slit at " + std::to_string(slit.a) + " side of " + std::to_string(slit.vSide[0]) +
                         (nEdit == 2 ? " split" : bKeepRim ? " keep rim" : " keep centre"));
            EditMesh mesh;
            meshtest::AddGrid(mesh, 2, 2);
            TestLayer uv;
            uvtest::BuildChartLayer(mesh, uv, OneChart);
            std::set<unsigned> uvA;
            uv.GetUVVertices(slit.a, uvA);
            const unsigned uA = *uvA.begin();
            const unsigned uSlit = uv.AppendVertex(uv.GetVertexRef(uA));
            for (unsigned tID : slit.vSide) {
                unsigned nTri[3];
                uv.GetTriangle(tID, nTri);
                for (unsigned& v : nTri) {
                    v = v == uA ? uSlit : v;
                }
                ASSERT_TRUE(uv.SetTriangle(tID, nTri[0], nTri[1], nTri[2]));
            }
            ASSERT_TRUE(LayerFollowsBase(mesh, uv));
            const unsigned eID = mesh.FindEdge(slit.a, 4);
            unsigned ev[2];
            unsigned et[2];
            mesh.GetEdge(eID, ev, et);
            unsigned uvEdges[2];
            ASSERT_EQ(uv.GetUVEdges(et[0], et[1], ev[0], ev[1], uvEdges), 2);

            if (nEdit == 2) {
                const unsigned nUVVertices = uv.GetVertexCount();
                ASSERT_TRUE(UVLayerEditMirror::SplitEdge(mesh, {&uv}, eID, false));
                EXPECT_TRUE(LayerFollowsBase(mesh, uv));
                EXPECT_EQ(uv.GetVertexCount(), nUVVertices + 2);
                continue;
            }
            EdgeCollapseInfo info;
            mesh.FillCollapseInfo(eID, info, false, bKeepRim ? slit.a : 4);
            ASSERT_TRUE(UVLayerEditMirror::CollapseEdge(mesh, {&uv}, eID, info));
            EXPECT_TRUE(LayerFollowsBase(mesh, uv));
            EXPECT_EQ(uv.GetVertexCount(), mesh.GetVertexCount());  // the slit is closed
        }
    }
}

TEST_F(UVLayerEditMirrorTest, CollapseWithOnlyTheSecondTriangleUsesItsOwnCorners)
{
    BuildLayer({-1, 0, 1, 1, 0, 0, 1, 1});
    const unsigned eID = base.FindEdge(1, 4);
    EdgeCollapseInfo info;
    base.FillCollapseInfo(eID, info, false);
    ASSERT_EQ(info.vIncidentTriangles, (std::vector<unsigned>{0, 3}));
    std::vector<unsigned> uvEdges;
    ASSERT_TRUE(layer.CanCollapseEdge(info, uvEdges));
    const unsigned uKeep = layer.GetUVVertex(3, info.keepInT1);
    const unsigned uErase = layer.GetUVVertex(3, info.eraseInT1);
    ASSERT_EQ(uvEdges, (std::vector<unsigned>{layer.FindEdge(uKeep, uErase)}));
    base.CollapseEdge(eID, nullptr, nullptr, true, &info);
    layer.CollapseEdges(info, uvEdges);
    EXPECT_TRUE(layer.IsVertex(uKeep));
    EXPECT_FALSE(layer.IsVertex(uErase));
    EXPECT_TRUE(LayerFollowsBase(base, layer));
}

TEST_F(UVLayerEditMirrorTest, CollapseInsideAChartCollapsesOneLayerEdge)
{
    BuildLayer(OneChart);
    const unsigned eID = base.FindEdge(0, 4);
    EdgeCollapseInfo info;
    base.FillCollapseInfo(eID, info, false);
    std::vector<unsigned> uvEdges;
    ASSERT_TRUE(layer.CanCollapseEdge(info, uvEdges));
    const unsigned uKeep = layer.GetUVVertex(0, info.keepInT0);
    const unsigned uErase = layer.GetUVVertex(0, info.eraseInT0);
    ASSERT_EQ(uvEdges, (std::vector<unsigned>{layer.FindEdge(uKeep, uErase)}));
    ASSERT_TRUE(UVLayerEditMirror::CollapseEdge(base, {&layer}, eID, info));
    EXPECT_TRUE(layer.IsVertex(uKeep));
    EXPECT_FALSE(layer.IsVertex(uErase));
    EXPECT_TRUE(LayerFollowsBase(base, layer));
}

// Edge 4-5 collapses in the base mesh and in a one-chart layer, but not in a
// layer where triangles 3 and 6 form a chart of their own: both ends of their
// shared layer edge lie on that chart's boundary.
TEST_F(UVLayerEditMirrorTest, ALayerThatRefusesStopsTheWholeCollapse)
{
    BuildLayer(OneChart);
    TestLayer refusing;
    uvtest::BuildChartLayer(base, refusing, {0, 0, 0, 1, 0, 0, 1, 0});
    const unsigned eID = base.FindEdge(4, 5);
    EdgeCollapseInfo info;
    base.FillCollapseInfo(eID, info, false);
    ASSERT_TRUE(base.CanCollapseEdge(eID, &info, true));
    std::vector<unsigned> uvEdges;
    ASSERT_TRUE(layer.CanCollapseEdge(info, uvEdges));
    ASSERT_FALSE(refusing.CanCollapseEdge(info, uvEdges));

    const std::vector<unsigned char> baseBefore = uvtest::StoredBytes(base);
    const std::vector<unsigned char> layerBefore = uvtest::StoredBytes(layer);
    const std::vector<unsigned char> refusingBefore = uvtest::StoredBytes(refusing);
    EXPECT_FALSE(UVLayerEditMirror::CollapseEdge(base, {&layer, &refusing}, eID, info));
    EXPECT_EQ(uvtest::StoredBytes(base), baseBefore);
    EXPECT_EQ(uvtest::StoredBytes(layer), layerBefore);
    EXPECT_EQ(uvtest::StoredBytes(refusing), refusingBefore);

    // Without the refusing layer it goes through.
    EXPECT_TRUE(UVLayerEditMirror::CollapseEdge(base, {&layer}, eID, info));
    EXPECT_TRUE(LayerFollowsBase(base, layer));
}

TEST_F(UVLayerEditMirrorTest, ProtocolCollapseRefusesARecordOfAnotherEdge)
{
    BuildLayer(LeftRight);
    EdgeCollapseInfo info;
    base.FillCollapseInfo(base.FindEdge(0, 4), info, false);
    const std::vector<unsigned char> before = uvtest::StoredBytes(base);
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(UVLayerEditMirror::CollapseEdge(base, {&layer}, base.FindEdge(1, 4), info));
    EXPECT_NE(capture.Text().find("bRecordMatchesEdge"), std::string::npos);
    EXPECT_EQ(uvtest::StoredBytes(base), before);
}

// ---- Random edit sequences on a cube with seams ------------------------------------------------

// Planar UVs of the cube's faces (triangles 2k, 2k + 1 form face k, whose
// normal runs along axis 2 - k / 2), each chart shifted along u.
Wm4::Vector2f CubeFaceUV(int nChart, const Wm4::Vector3f& p)
{
    const int nAxis = 2 - nChart / 2;
    const float u = nAxis == 0 ? p.Y() : p.X();
    const float v = nAxis == 2 ? p.Y() : p.Z();
    return Wm4::Vector2f(u + 2.0f * static_cast<float>(nChart), v);
}

// A projection that does not care about seams, for a chart spanning faces.
Wm4::Vector2f SkewUV(int nChart, const Wm4::Vector3f& p)
{
    return Wm4::Vector2f(p.X() + 0.3f * p.Z() + 5.0f * static_cast<float>(nChart), p.Y() - 0.2f * p.Z());
}

class UVLayerEditMirrorCubeTest : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        edittest::AddCube(base);
        // Six charts, one per face: every cube edge is a seam.
        std::vector<int> vFaces;
        for (int t = 0; t < 12; ++t) {
            vFaces.push_back(t / 2);
        }
        uvtest::BuildChartLayer(base, faces, vFaces, CubeFaceUV);
        // Three faces in one chart across their shared cube edges, two faces
        // without UVs, one face a chart of its own.
        uvtest::BuildChartLayer(base, patchy, {0, 0, 0, 0, 0, 0, -1, -1, -1, -1, 1, 1}, SkewUV);
        // The whole cube in one chart, cut open along the path 2-0-1: the
        // triangles 0 and 1 get a UV vertex of their own for vertex 0, and the
        // seam ends inside the chart at 2 and at 1.
        uvtest::BuildChartLayer(base, slit, std::vector<int>(12, 0), SkewUV);
        const unsigned u0 = slit.GetUVVertex(0, 0);
        const unsigned u0Cut = slit.AppendVertex(slit.GetVertexRef(u0));
        for (unsigned tID : {0u, 1u}) {
            unsigned nTri[3];
            slit.GetTriangle(tID, nTri);
            for (unsigned& v : nTri) {
                v = v == u0 ? u0Cut : v;
            }
            ASSERT_TRUE(slit.SetTriangle(tID, nTri[0], nTri[1], nTri[2]));
        }
        for (unsigned tID = 0; tID < 12; ++tID) {
            chartOf[tID] = tID / 2;
        }
    }

    // Both layers follow the base, the base stays a closed manifold, and the
    // pieces of the face layer are still exactly its six charts.
    void ExpectAllInStep(const std::string& sStep)
    {
        SCOPED_TRACE(sStep);
        ASSERT_TRUE(meshtest::CheckMeshConsistency(base));
        ASSERT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(base), true));
        for (const TestLayer* pLayer : {&faces, &patchy, &slit}) {
            ASSERT_TRUE(LayerFollowsBase(base, *pLayer));
            ASSERT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(*pLayer), false));
        }
        const std::map<unsigned, int> pieces = uvtest::LayerPieces(faces);
        ASSERT_EQ(pieces.size(), base.GetTriangleCount());
        std::map<int, int> chartOfPiece;
        std::map<int, int> pieceOfChart;
        for (const auto& entry : pieces) {
            const int nChart = chartOf.at(entry.first);
            ASSERT_EQ(chartOfPiece.emplace(entry.second, nChart).first->second, nChart);
            ASSERT_EQ(pieceOfChart.emplace(nChart, entry.second).first->second, entry.second);
        }
        ASSERT_EQ(pieceOfChart.size(), 6u);
    }

    std::vector<std::vector<unsigned char>> Snapshot() const
    {
        return {uvtest::StoredBytes(base), uvtest::StoredBytes(faces), uvtest::StoredBytes(patchy),
                uvtest::StoredBytes(slit)};
    }

    // The UV vertex of each layer at base vertex newV of a split lies halfway
    // between the layer's UV vertices at the split edge's ends.
    void ExpectMidpointUVs(const EdgeSplitInfo& info)
    {
        for (const TestLayer* pLayer : {&faces, &patchy, &slit}) {
            for (size_t i = 0; i < info.origT.size(); ++i) {
                const unsigned tOld = info.origT[i];
                const unsigned tNew = info.newT[i];
                if (!pLayer->IsTriangle(tOld)) {
                    continue;
                }
                // tOld is now (opp, p, newV) and tNew (opp, newV, q).
                const Wm4::Vector3f& uvNew = pLayer->GetVertexRef(pLayer->GetUVVertex(tOld, 2));
                const Wm4::Vector3f expected = (pLayer->GetVertexRef(pLayer->GetUVVertex(tOld, 1)) +
                                                pLayer->GetVertexRef(pLayer->GetUVVertex(tNew, 2))) *
                                               0.5f;
                EXPECT_LT((uvNew - expected).Length(), 1e-5f) << "triangle " << tOld;
                EXPECT_EQ(pLayer->GetUVVertex(tNew, 1), pLayer->GetUVVertex(tOld, 2));
            }
        }
    }

    EditMesh base;
    TestLayer faces;
    TestLayer patchy;
    TestLayer slit;
    std::map<unsigned, int> chartOf;  // face chart of every base triangle
};

TEST_P(UVLayerEditMirrorCubeTest, LayersFollowRandomSplitsFlipsAndCollapses)
{
    std::mt19937 random(GetParam());
    const std::vector<UVLayerMesh*> vLayers = {&faces, &patchy, &slit};
    ExpectAllInStep("start");
    unsigned nSplits = 0;
    unsigned nFlips = 0;
    unsigned nSeamFlipsRefused = 0;
    unsigned nCollapses = 0;
    unsigned nSeamCollapses = 0;
    for (unsigned nStep = 0; nStep < 180 && !HasFatalFailure(); ++nStep) {
        const std::vector<unsigned> vEdges = edittest::EdgeIDs(base);
        const unsigned eID = vEdges[std::uniform_int_distribution<size_t>(0, vEdges.size() - 1)(random)];
        unsigned ev[2];
        unsigned et[2];
        base.GetEdge(eID, ev, et);
        unsigned uvA = 0;
        unsigned uvB = 0;
        const bool bSeam = !faces.FindSharedEdge(et[0], et[1], uvA, uvB);

        const std::vector<std::vector<unsigned char>> before = Snapshot();

        int nKind = std::uniform_int_distribution<int>(0, 9)(random);
        if (nKind < 5 && base.GetTriangleCount() > 140) {
            nKind = 9;
        }
        if (nKind >= 8 && base.GetTriangleCount() < 40) {
            nKind = 0;
        }
        std::string sStep = "step " + std::to_string(nStep) + " edge " + std::to_string(eID);
        if (nKind < 5) {
            EdgeSplitInfo info;
            ASSERT_TRUE(UVLayerEditMirror::SplitEdge(base, vLayers, eID, false, &info)) << sStep;
            for (size_t i = 0; i < info.origT.size(); ++i) {
                chartOf[info.newT[i]] = chartOf.at(info.origT[i]);
            }
            ExpectMidpointUVs(info);
            ++nSplits;
            sStep += " split";
        } else if (nKind < 8) {
            const bool bFlipped = UVLayerEditMirror::FlipEdge(base, vLayers, eID);
            if (bSeam) {
                ASSERT_FALSE(bFlipped) << sStep;
                ++nSeamFlipsRefused;
            }
            if (!bFlipped) {
                ASSERT_EQ(Snapshot(), before) << sStep;
            }
            nFlips += bFlipped ? 1 : 0;
            sStep += " flip";
        } else {
            EdgeCollapseInfo info;
            base.FillCollapseInfo(eID, info, false);
            const bool bCollapsed = UVLayerEditMirror::CollapseEdge(base, vLayers, eID, info);
            if (bCollapsed) {
                for (unsigned tID : info.vIncidentTriangles) {
                    chartOf.erase(tID);
                }
                ++nCollapses;
                nSeamCollapses += bSeam ? 1 : 0;

            } else {
                ASSERT_EQ(Snapshot(), before) << sStep;
            }
            sStep += " collapse";
        }
        ExpectAllInStep(sStep);
    }
    // The sequence did exercise every kind of edit, seams included.
    EXPECT_GT(nSplits, 30u);
    EXPECT_GT(nFlips, 10u);
    EXPECT_GT(nSeamFlipsRefused, 0u);
    EXPECT_GT(nCollapses, 10u);
    EXPECT_GT(nSeamCollapses, 0u);

    // A corrupted layer is caught: corners of a triangle inside a chart rotated.
    for (unsigned tID = 0; tID < faces.GetMaxTriangleID(); ++tID) {
        unsigned nNbrs[3];
        if (!faces.IsTriangle(tID)) {
            continue;
        }
        faces.GetTriNeighbourTris(tID, nNbrs);
        if (nNbrs[0] == IMesh::InvalidID && nNbrs[1] == IMesh::InvalidID && nNbrs[2] == IMesh::InvalidID) {
            continue;
        }
        const unsigned* p = faces.GetTriangle(tID);
        const unsigned nRotated[3] = {p[1], p[2], p[0]};
        ASSERT_TRUE(faces.SetTriangle(tID, nRotated[0], nRotated[1], nRotated[2]));
        EXPECT_FALSE(faces.CheckConsistency());
        break;
    }
    // And so is a layer left behind by a base edit.
    EXPECT_TRUE(patchy.CheckConsistency());
    for (unsigned eID : edittest::EdgeIDs(base)) {
        unsigned ev[2];
        unsigned et[2];
        base.GetEdge(eID, ev, et);
        unsigned uvA = 0;
        unsigned uvB = 0;
        if (patchy.FindSharedEdge(et[0], et[1], uvA, uvB) && base.FlipEdge(eID)) {
            EXPECT_FALSE(patchy.CheckConsistency());
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UVLayerEditMirrorSeeds, UVLayerEditMirrorCubeTest, ::testing::Values(1u, 17u, 2024u));

}  // namespace
