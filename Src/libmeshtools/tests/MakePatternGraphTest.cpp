// The pattern generator's graph sources on small fixtures: mesh edges, dual
// edges and face-group borders of closed and open 12-triangle boxes; tiled
// tubes and lattice bars cast through a box and a thin plate; the Delaunay
// struts inside a coarse cylinder; decimation of the Delaunay points; seeded
// random samples and the capped preview.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MeasuresTestUtil.h"
#include "Operators/MakePattern.h"
#include "base/SpatialGraph.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace {

using xgm::MakePattern;
using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

std::unique_ptr<xgm::GSurface> MakeBox(const V3f& vMin, const V3f& vSize)
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    measuretest::AddBox(*pSurface->GetMesh(), vMin, vSize);
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// A closed cylinder along +Y (the generator's up axis): n sides, a centre
// vertex on each cap, outward-wound, 4 n triangles.
std::unique_ptr<xgm::GSurface> MakeCylinderY(float r, float h, int n)
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned c0 = mesh.AppendVertex(V3f(0, 0, 0));
    const unsigned c1 = mesh.AppendVertex(V3f(0, h, 0));
    std::vector<unsigned> vBottom, vTop;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * measuretest::Pi * i / n;
        const float x = static_cast<float>(r * std::cos(a));
        const float z = static_cast<float>(r * std::sin(a));
        vBottom.push_back(mesh.AppendVertex(V3f(x, 0, z)));
        vTop.push_back(mesh.AppendVertex(V3f(x, h, z)));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        mesh.AppendTriangle(c0, vBottom[i], vBottom[j]);
        mesh.AppendTriangle(c1, vTop[j], vTop[i]);
        mesh.AppendTriangle(vBottom[i], vTop[i], vTop[j]);
        mesh.AppendTriangle(vBottom[i], vTop[j], vBottom[j]);
    }
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// The pattern of the type with its defaults on the surface, its full graph built.
const xgm::SpatialGraph& BuildGraph(MakePattern& pattern, xgm::GSurface* pSurface, int nType)
{
    pattern.SetSurface(pSurface);
    pattern.SetPatternType(nType);
    pattern.ResetPatternDefaults(1.0f);
    pattern.EstimateMemoryUsage();
    return *pattern.GetGraph();
}

size_t CountTagged(const xgm::SpatialGraph& graph, int nTag)
{
    size_t n = 0;
    for (const auto& node : graph.Nodes()) {
        n += node.nTag == nTag;
    }
    return n;
}

TEST(MakePatternGraphTest, MeshSourcesOnClosedAndOpenBoxes)
{
    enum Fixture { Closed, ClosedGroupPerFace, OpenTop };
    struct Case
    {
        const char* pName;
        Fixture fixture;
        int nType;
        size_t nNodes, nEdges;
    };
    // The open box lacks the two triangles of its top: 10 triangles, 17
    // edges of which 4 are border edges.
    const Case cases[] = {
        {"edges of a closed box", Closed, MakePattern::Edges, 8, 18},
        {"dual edges of a closed box", Closed, MakePattern::DualEdges, 12, 18},
        {"one group: no borders", Closed, MakePattern::FaceGroupBorders, 0, 0},
        {"a group per face: the 12 box edges", ClosedGroupPerFace, MakePattern::FaceGroupBorders, 8, 12},
        {"edges of an open box", OpenTop, MakePattern::Edges, 8, 17},
        {"dual edges skip the border", OpenTop, MakePattern::DualEdges, 10, 13},
        {"the border of an open box", OpenTop, MakePattern::FaceGroupBorders, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pBox = std::make_unique<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pBox->GetMesh();
        measuretest::AddBox(mesh, V3f(0, 0, 0), V3f(10, 10, 10));
        if (c.fixture == ClosedGroupPerFace) {
            for (unsigned t = 0; t < 12; ++t) {
                mesh.SetTriangleGroup(t, 1 + t / 2);
            }
        } else if (c.fixture == OpenTop) {
            mesh.RemoveTriangle(2);
            mesh.RemoveTriangle(3);
        }
        pBox->UpdateSpatialStructures(false, false, false);
        MakePattern pattern;
        const xgm::SpatialGraph& graph = BuildGraph(pattern, pBox.get(), c.nType);
        EXPECT_TRUE(pattern.IsGraphValid());
        EXPECT_EQ(graph.GetNodeCount(), c.nNodes);
        EXPECT_EQ(graph.GetEdgeCount(), c.nEdges);
        for (const auto& e : graph.Edges()) {
            EXPECT_EQ(e.nTag, 0);
        }
        if (c.nType == MakePattern::FaceGroupBorders && c.fixture == ClosedGroupPerFace) {
            // Every border runs along an axis: the face diagonals are inside groups.
            for (const auto& e : graph.Edges()) {
                const V3d d = e.pNode2->vPosition - e.pNode1->vPosition;
                const int nZero = (d.X() == 0.0) + (d.Y() == 0.0) + (d.Z() == 0.0);
                EXPECT_EQ(nZero, 2);
            }
        }
    }
}

TEST(MakePatternGraphTest, TiledTubesCountTheLinesThatCrossABoxAndExtendWhenClipped)
{
    // A 12-triangle box [0, 10]^3, spacing 1.6, moved by (0.3, 0.2, 0) so
    // that no line runs along a face or a face diagonal. The lines cross the
    // box at x = 0.3 + 1.6 i (7 columns) and y = 0.6 + 1.6 j (6 rows) on the
    // regular grid; the hex grid's 7 rows of 6 lines alternate between those
    // and lines shifted by half a spacing: 42 lines with two hits either way.
    auto pBox = MakeBox(V3f(0, 0, 0), V3f(10, 10, 10));
    for (int nTiling : {MakePattern::RegularGrid, MakePattern::HexGrid}) {
        for (bool bClip : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "tiling " << nTiling << " clip " << bClip);
            MakePattern pattern;
            pattern.SetSurface(pBox.get());
            pattern.SetPatternType(MakePattern::TiledTubes);
            pattern.ResetPatternDefaults(1.0f);
            pattern.SetTilingMode(nTiling);
            pattern.SetSpacing(1.6f);
            pattern.SetClipToSurface(bClip);
            pattern.SetTranslation(V3f(0.3f, 0.2f, 0.0f));
            pattern.EstimateMemoryUsage();
            ASSERT_TRUE(pattern.IsGraphValid());
            const xgm::SpatialGraph& graph = *pattern.GetGraph();
            EXPECT_EQ(graph.GetEdgeCount(), 42u);
            EXPECT_EQ(graph.GetNodeCount(), 84u);
            const double dLow = bClip ? -3.2 : 0.0;
            const double dHigh = bClip ? 13.2 : 10.0;
            for (const auto& e : graph.Edges()) {
                const V3d& a = e.pNode1->vPosition;
                const V3d& b = e.pNode2->vPosition;
                EXPECT_NEAR(a.X(), b.X(), 1e-4);
                EXPECT_NEAR(a.Y(), b.Y(), 1e-4);
                EXPECT_GT(a.X(), 0.0);
                EXPECT_LT(a.X(), 10.0);
                EXPECT_GT(a.Y(), 0.0);
                EXPECT_LT(a.Y(), 10.0);
                EXPECT_NEAR(a.Z(), dLow, 1e-4);
                EXPECT_NEAR(b.Z(), dHigh, 1e-4);
            }
        }
    }
}

TEST(MakePatternGraphTest, LatticeDropsPiecesShorterThanHalfADimension)
{
    // A plate 10 x 10 x 0.5 and dimension 2 (r = 1): the bars across the
    // plate (along Z) are 0.5 long unclipped and dropped; clipped they reach
    // r past both faces, 2.5 long. The bars along X and Y stay either way.
    auto pPlate = MakeBox(V3f(0, 0, 0), V3f(10, 10, 0.5f));
    for (bool bClip : {false, true}) {
        SCOPED_TRACE(bClip);
        MakePattern pattern;
        pattern.SetSurface(pPlate.get());
        pattern.SetPatternType(MakePattern::Lattice);
        pattern.ResetPatternDefaults(1.0f);
        pattern.SetDimension(2.0f);
        pattern.SetSpacing(2.0f);
        pattern.SetClipToSurface(bClip);
        pattern.SetTranslation(V3f(0.3f, 0.2f, 0.1f));
        pattern.EstimateMemoryUsage();
        ASSERT_TRUE(pattern.IsGraphValid());
        int nAlongZ = 0, nAlongXY = 0;
        for (const auto& e : pattern.GetGraph()->Edges()) {
            const V3d d = e.pNode2->vPosition - e.pNode1->vPosition;
            EXPECT_GE(d.Length(), 1.0 - 1e-5);
            if (std::fabs(d.Z()) > 1e-4) {
                ++nAlongZ;
                EXPECT_NEAR(d.Length(), 2.5, 1e-4);
            } else {
                ++nAlongXY;
            }
        }
        EXPECT_EQ(nAlongZ > 0, bClip);
        EXPECT_GT(nAlongXY, 0);
    }
}

TEST(MakePatternGraphTest, DecimatePointsKeepsFewerThanTheLimitAndThinsFromIt)
{
    struct Case
    {
        size_t nIn, nOut, nStep;
    };
    const Case cases[] = {{999, 999, 1}, {1999, 1999, 1}, {2000, 1000, 2}, {3000, 1000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIn);
        std::vector<V3d> vPoints;
        for (size_t i = 0; i < c.nIn; ++i) {
            vPoints.push_back(V3d(double(i), 0.0, 0.0));
        }
        MakePattern::DecimatePoints(vPoints, 1000);
        ASSERT_EQ(vPoints.size(), c.nOut);
        for (size_t i = 0; i < vPoints.size(); ++i) {
            ASSERT_EQ(vPoints[i].X(), double(i * c.nStep));
        }
    }
}

TEST(MakePatternGraphTest, SteepnessIsMeasuredFromTheHorizontalPlane)
{
    struct Case
    {
        V3d a, b;
        bool bSteep;
    };
    const double t26 = std::tan(26.0 * measuretest::Pi / 180.0);
    const double t24 = std::tan(24.0 * measuretest::Pi / 180.0);
    const Case cases[] = {
        {V3d(0, 0, 0), V3d(0, 1, 0), true},         {V3d(0, 1, 0), V3d(0, 0, 0), true},
        {V3d(0, 0, 0), V3d(1, t26, 0), true},       {V3d(0, 0, 0), V3d(0, t24, 1), false},
        {V3d(0, 0, 0), V3d(1, 0, 1), false},        {V3d(1, 1, 1), V3d(1, 1, 1), false},
        {V3d(0, 5, 0), V3d(1, 5 - t26, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakePattern::IsSegmentSteep(c.a, c.b, 25.0), c.bSteep)
            << c.b.X() << " " << c.b.Y() << " " << c.b.Z();
    }
}

TEST(MakePatternGraphTest, DelaunayStrutsAreSteepAndInsideAndNoneDangles)
{
    // A coarse 16-sided cylinder along +Y, radius 5 and height 8: struts
    // between the two rims rise about 39 degrees, those within a rim lie flat.
    const float r = 5.0f, h = 8.0f;
    auto pCylinder = MakeCylinderY(r, h, 16);
    const xgm::VFTriangleMesh& mesh = *pCylinder->GetMesh();
    const float fInner = r * std::cos(static_cast<float>(measuretest::Pi) / 16.0f);
    const auto inside = [&](const V3d& p) {
        return p.Y() > 1e-3 && p.Y() < h - 1e-3 && std::hypot(p.X(), p.Z()) < fInner - 1e-3;
    };
    // Struts along the side (its edges and face diagonals) lie on the
    // surface, where the inside test may go either way; none lies outside.
    const auto notOutside = [&](const V3d& p) {
        return p.Y() > -1e-4 && p.Y() < h + 1e-4 && std::hypot(p.X(), p.Z()) < r + 1e-4;
    };
    {
        MakePattern pattern;
        const xgm::SpatialGraph& graph = BuildGraph(pattern, pCylinder.get(), MakePattern::MeshDelaunayEdges);
        ASSERT_TRUE(pattern.IsGraphValid());
        EXPECT_EQ(CountTagged(graph, 0), size_t(mesh.GetVertexCount()));
        size_t nStruts = 0, nInterior = 0;
        for (const auto& e : graph.Edges()) {
            if (e.pNode1->nTag != 1) {
                continue;
            }
            ++nStruts;
            const V3d& a = e.pNode1->vPosition;
            const V3d& b = e.pNode2->vPosition;
            const V3d d = b - a;
            const double dRise = std::asin(std::fabs(d.Y()) / d.Length()) * 180.0 / measuretest::Pi;
            EXPECT_GT(dRise, 25.0);
            for (int i = 1; i <= 9; ++i) {
                EXPECT_TRUE(notOutside(a + (i / 10.0) * d));
            }
            nInterior += inside(0.5 * (a + b));
        }
        EXPECT_GT(nInterior, 0u);
        EXPECT_LE(nInterior, nStruts);
        EXPECT_EQ(graph.GetEdgeCount(), size_t(mesh.GetEdgeCount()) + nStruts);
    }
    {
        MakePattern pattern;
        const xgm::SpatialGraph& graph = BuildGraph(pattern, pCylinder.get(), MakePattern::MeshDelaunayDualEdges);
        ASSERT_TRUE(pattern.IsGraphValid());
        EXPECT_GT(CountTagged(graph, 1), 0u);
        for (const auto& node : graph.Nodes()) {
            if (node.nTag == 1) {
                EXPECT_NE(node.vEdges.size(), 1u);
            }
            EXPECT_FALSE(node.vEdges.empty());
        }
    }
}

TEST(MakePatternGraphTest, SeededRandomSamplesRepeatAndKeepTheirSpacing)
{
    auto pBox = MakeBox(V3f(0, 0, 0), V3f(10, 10, 10));
    for (int nType : {MakePattern::RandomSurface, MakePattern::RandomVolume}) {
        SCOPED_TRACE(nType);
        std::vector<V3d> vRuns[2];
        for (auto& vRun : vRuns) {
            MakePattern pattern;
            pattern.SetSurface(pBox.get());
            pattern.SetPatternType(nType);
            pattern.ResetPatternDefaults(1.0f);
            pattern.SetRandomSeed(17);
            pattern.SetSpacing(2.0f);
            pattern.EstimateMemoryUsage();
            ASSERT_TRUE(pattern.IsGraphValid());
            for (const auto& node : pattern.GetGraph()->Nodes()) {
                vRun.push_back(node.vPosition);
            }
        }
        ASSERT_GT(vRuns[0].size(), 20u);
        ASSERT_EQ(vRuns[0].size(), vRuns[1].size());
        for (size_t i = 0; i < vRuns[0].size(); ++i) {
            ASSERT_EQ(vRuns[0][i], vRuns[1][i]);
        }
        for (size_t i = 0; i < vRuns[0].size(); ++i) {
            const V3d& p = vRuns[0][i];
            for (size_t j = i + 1; j < vRuns[0].size(); ++j) {
                ASSERT_GE((p - vRuns[0][j]).Length(), 2.0 - 1e-5);
            }
            if (nType == MakePattern::RandomVolume) {
                ASSERT_TRUE(p.X() > 0 && p.X() < 10 && p.Y() > 0 && p.Y() < 10 && p.Z() > 0 && p.Z() < 10);
            } else {
                const double dFace = std::min({p.X(), 10 - p.X(), p.Y(), 10 - p.Y(), p.Z(), 10 - p.Z()});
                ASSERT_NEAR(dFace, 0.0, 1e-4);
            }
        }
    }
}

TEST(MakePatternGraphTest, ACappedPreviewLeavesTheGraphToBeRebuilt)
{
    auto pBox = MakeBox(V3f(0, 0, 0), V3f(10, 10, 10));
    for (int nType : {MakePattern::RandomSurface, MakePattern::RandomVolume}) {
        SCOPED_TRACE(nType);
        MakePattern pattern;
        pattern.SetSurface(pBox.get());
        pattern.SetPatternType(nType);
        pattern.ResetPatternDefaults(1.0f);
        pattern.SetRandomSeed(5);
        pattern.SetSpacing(1.0f);
        pattern.SetPreviewLimits(25000, 10);
        pattern.UpdatePreview();
        // The volume preview takes half the node limit.
        const size_t nCap = nType == MakePattern::RandomVolume ? 5 : 10;
        EXPECT_EQ(pattern.GetGraph()->GetNodeCount(), nCap);
        EXPECT_FALSE(pattern.IsGraphValid());
        EXPECT_FALSE(pattern.IsPreviewComplete());
        // The estimate builds the whole graph.
        EXPECT_GT(pattern.EstimateMemoryUsage(), 0u);
        EXPECT_TRUE(pattern.IsGraphValid());
        EXPECT_GT(pattern.GetGraph()->GetNodeCount(), 10 * nCap);
    }
}

}  // namespace
