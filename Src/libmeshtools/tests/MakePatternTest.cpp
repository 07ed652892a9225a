// The pattern generator: setters that keep the result, preview and graph of
// an equal value, clamps and NaN; defaults per pattern type and scale; a
// tapered custom strut made into a closed capsule; grid sizing with its cap
// and 64-bit counts; smoothing at the grid's border; a ball against a
// 12-triangle box by subtraction and intersection, at its face and past the
// clip solid's grid at its corner; empty graphs and spacings
// that would never end; the memory estimate; cancelling at every stage; the
// preview of a strut; a strut clipped by a box; a block less tubes that
// cover it only in part.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MeasuresTestUtil.h"
#include "Operators/MakePattern.h"
#include "QuietMonitor.h"
#include "base/SpatialGraph.h"
#include "geometry/ScalarFunctions.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/VoxelGrid.h"
#include "mesh_processing/VoxelGridSmoothing.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::MakePattern;
using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;
using Grid = MakePattern::Grid;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A monitor that reports cancellation from its nth poll on (never when n < 1)
// and counts the polls.
class PollCancellingMonitor : public xgm::test::QuietMonitor
{
public:
    explicit PollCancellingMonitor(int nCancelAt) : m_nCancelAt(nCancelAt) {}
    bool IsCancelled() const override
    {
        const int n = ++m_nPolls;
        return m_nCancelAt >= 1 && n >= m_nCancelAt;
    }
    int GetPollCount() const { return m_nPolls; }

private:
    int m_nCancelAt;
    mutable std::atomic<int> m_nPolls{0};
};

// The strut of the tapered-capsule case: (0,0,0)-(10,0,0), scales 1 and 3.
void SetUpTaperedStrut(MakePattern& pattern)
{
    pattern.SetPatternType(MakePattern::CustomSegments);
    pattern.ResetPatternDefaults(1.0f);
    pattern.AddSegment(V3f(0, 0, 0), V3f(10, 0, 0), 1.0f, 3.0f);
}

double SignedVolume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        const V3f& a = mesh.GetVertexRef(t[0]);
        const V3f& b = mesh.GetVertexRef(t[1]);
        const V3f& c = mesh.GetVertexRef(t[2]);
        dVolume += a.Dot(b.Cross(c)) / 6.0;
    }
    return dVolume;
}

bool AllValid(const MakePattern& p)
{
    return p.IsResultValid() && p.IsPreviewValid() && p.IsGraphValid();
}
bool NoneValid(const MakePattern& p)
{
    return !p.IsResultValid() && !p.IsPreviewValid() && !p.IsGraphValid();
}

TEST(MakePatternTest, SettersKeepEverythingValidForAnEqualValueAndClearItForANewOne)
{
    struct Case
    {
        const char* sName;
        std::function<void(MakePattern&)> same;
        std::function<void(MakePattern&)> other;
    };
    Wm4::Matrix3f mTurn = Wm4::Matrix3f::IDENTITY;
    mTurn(0, 1) = 0.5f;
    const Case cases[] = {
        {"pattern type", [](MakePattern& p) { p.SetPatternType(20); }, [](MakePattern& p) { p.SetPatternType(0); }},
        {"tiling", [](MakePattern& p) { p.SetTilingMode(0); }, [](MakePattern& p) { p.SetTilingMode(1); }},
        {"composition", [](MakePattern& p) { p.SetCompositionMode(1); },
         [](MakePattern& p) { p.SetCompositionMode(0); }},
        {"clip", [](MakePattern& p) { p.SetClipToSurface(false); }, [](MakePattern& p) { p.SetClipToSurface(true); }},
        {"smoothing", [](MakePattern& p) { p.SetSmoothingIterations(0); },
         [](MakePattern& p) { p.SetSmoothingIterations(1); }},
        {"dimension", [](MakePattern& p) { p.SetDimension(2.0f); }, [](MakePattern& p) { p.SetDimension(2.5f); }},
        {"dimension NaN", [](MakePattern& p) { p.SetDimension(2.0f); }, [](MakePattern& p) { p.SetDimension(NaN); }},
        {"spacing", [](MakePattern& p) { p.SetSpacing(4.0f); }, [](MakePattern& p) { p.SetSpacing(3.0f); }},
        {"offset", [](MakePattern& p) { p.SetOffsetDistance(0.0f); },
         [](MakePattern& p) { p.SetOffsetDistance(1.0f); }},
        {"reduce", [](MakePattern& p) { p.SetReduceFraction(0.0f); },
         [](MakePattern& p) { p.SetReduceFraction(0.5f); }},
        {"grid scale", [](MakePattern& p) { p.SetGridResolutionScale(1.0f); },
         [](MakePattern& p) { p.SetGridResolutionScale(2.0f); }},
        {"mesh scale", [](MakePattern& p) { p.SetMeshResolutionScale(1.0f); },
         [](MakePattern& p) { p.SetMeshResolutionScale(0.5f); }},
        {"translation", [](MakePattern& p) { p.SetTranslation(V3f(0, 0, 0)); },
         [](MakePattern& p) { p.SetTranslation(V3f(0, 0, 1)); }},
        {"translation -0", [](MakePattern& p) { p.SetTranslation(V3f(0, 0, 0)); },
         [](MakePattern& p) { p.SetTranslation(V3f(0, -0.0f, 0)); }},
        {"rotation", [](MakePattern& p) { p.SetRotation(Wm4::Matrix3f::IDENTITY); },
         [mTurn](MakePattern& p) { p.SetRotation(mTurn); }},
        {"segments", [](MakePattern&) {},
         [](MakePattern& p) { p.AddSegment(V3f(0, 0, 0), V3f(0, 5, 0), 1.0f, 1.0f); }},
        {"clear segments", [](MakePattern&) {}, [](MakePattern& p) { p.ClearSegments(); }},
        {"dimension field", [](MakePattern&) {}, [](MakePattern& p) { p.SetDimensionField(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        MakePattern pattern;
        SetUpTaperedStrut(pattern);
        ASSERT_TRUE(pattern.Validate(nullptr));
        pattern.UpdatePreview();
        ASSERT_TRUE(AllValid(pattern));
        c.same(pattern);
        EXPECT_TRUE(AllValid(pattern));
        c.other(pattern);
        EXPECT_TRUE(NoneValid(pattern));
        // The result stays until a computation replaces it.
        EXPECT_NE(pattern.GetResultCount(), 0);
    }
}

TEST(MakePatternTest, ResolutionScalesAreClampedAndNaNIsAlwaysAChange)
{
    MakePattern pattern;
    EXPECT_EQ(pattern.SetGridResolutionScale(20.0f), 10.0f);
    EXPECT_EQ(pattern.GetGridResolutionScale(), 10.0f);
    EXPECT_EQ(pattern.SetMeshResolutionScale(0.0f), 0.1f);
    EXPECT_EQ(pattern.GetMeshResolutionScale(), 0.1f);
    EXPECT_EQ(pattern.SetGridResolutionScale(-3.0f), 0.1f);
    EXPECT_EQ(pattern.SetMeshResolutionScale(NaN), 0.1f);
    // The plain float setters hand back the previous value.
    EXPECT_EQ(pattern.SetDimension(3.0f), 5.0f);
    EXPECT_EQ(pattern.SetDimension(NaN), 3.0f);
    // NaN against NaN is a change too.
    SetUpTaperedStrut(pattern);
    pattern.SetDimension(NaN);
    pattern.UpdatePreview();
    ASSERT_TRUE(pattern.IsPreviewValid());
    pattern.SetDimension(NaN);
    EXPECT_FALSE(pattern.IsPreviewValid());
}

TEST(MakePatternTest, DefaultsPerPatternTypeScaleWithTheSceneScale)
{
    struct Case
    {
        int nType;
        int nTiling, nComposition;
        float fDimension, fSpacing;
        bool bClip;
        int nSmoothing;
        float fReduce;
    };
    // At scale 2; "other" types keep the tiling they had (Hex Grid from the
    // constructor's Tiled Tubes).
    const Case cases[] = {
        {4, 1, 0, 10.0f, 15.0f, true, 5, 0.25f},  {5, 1, 0, 12.0f, 11.7f, true, 3, 0.25f},
        {7, 1, 1, 12.0f, 5.0f, false, 0, 0.25f},  {8, 1, 1, 10.0f, 7.0f, false, 0, 0.25f},
        {6, 0, 1, 4.0f, 8.0f, true, 0, 0.25f},    {20, 0, 1, 4.0f, 8.0f, false, 0, 0.0f},
        {0, 1, 1, 4.0f, 0.4f, false, 0, 0.25f},   {1, 1, 1, 4.0f, 0.4f, false, 0, 0.25f},
        {2, 1, 1, 4.0f, 0.4f, false, 0, 0.25f},   {3, 1, 1, 4.0f, 0.4f, false, 0, 0.25f},
        {9, 1, 1, 4.0f, 0.4f, false, 0, 0.25f},   {13, 1, 1, 4.0f, 0.4f, false, 0, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        MakePattern pattern;
        pattern.SetPatternType(c.nType);
        pattern.ResetToDefaults(2.0f);
        EXPECT_EQ(pattern.GetTilingMode(), c.nTiling);
        EXPECT_EQ(pattern.GetCompositionMode(), c.nComposition);
        EXPECT_FLOAT_EQ(pattern.GetDimension(), c.fDimension);
        EXPECT_FLOAT_EQ(pattern.GetSpacing(), c.fSpacing);
        EXPECT_EQ(pattern.GetClipToSurface(), c.bClip);
        EXPECT_EQ(pattern.GetSmoothingIterations(), c.nSmoothing);
        EXPECT_EQ(pattern.GetReduceFraction(), c.fReduce);
        EXPECT_EQ(pattern.GetGridResolutionScale(), 1.0f);
        EXPECT_EQ(pattern.GetMeshResolutionScale(), 1.0f);
        EXPECT_EQ(pattern.GetOffsetDistance(), 0.0f);
        EXPECT_EQ(pattern.GetFieldBandScale(), 1.5f);
        EXPECT_EQ(pattern.GetSceneScale(), 2.0f);
        EXPECT_TRUE(pattern.UsesDefaultDimensionField());
        EXPECT_EQ(pattern.UsesPatternFrame(), c.nType == 4 || c.nType == 5 || c.nType == 6);
    }
}

TEST(MakePatternTest, ResettingThePatternDropsACallersFieldAndTheFrame)
{
    struct Field : xgm::IFunctionXYZToScalar
    {
        using IFunctionXYZToScalar::Evaluate;
        float Evaluate(float, float, float) const override { return 1.0f; }
    };
    MakePattern pattern;
    pattern.SetDimensionField(std::make_shared<Field>());
    pattern.SetTranslation(V3f(1, 2, 3));
    EXPECT_FALSE(pattern.UsesDefaultDimensionField());
    pattern.SetPatternType(MakePattern::Lattice);
    pattern.ResetPatternDefaults(1.0f);
    EXPECT_TRUE(pattern.UsesDefaultDimensionField());
    EXPECT_EQ(pattern.GetTranslation(), V3f(0, 0, 0));
}

TEST(MakePatternTest, TaperedCustomStrutBecomesAClosedCapsuleOneToThreeThick)
{
    MakePattern pattern;
    SetUpTaperedStrut(pattern);
    ASSERT_TRUE(pattern.Validate(nullptr));
    const std::shared_ptr<xgm::GSurface> pResult = pattern.GetResult();
    ASSERT_TRUE(pResult);
    xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    std::vector<std::vector<unsigned>> vComponents;
    MeshUtils::GetConnectedComponents(mesh, vComponents);
    EXPECT_EQ(vComponents.size(), 1u);
    EXPECT_GT(SignedVolume(mesh), 0.0);

    // Cell size: the dimension 2 x 0.2; the margin grows with the end scale 3.
    const float h = 0.4f;
    // The radius of the cross-section at x = 0 and at x = 10: the largest
    // distance from the axis of the vertices within half a cell of it.
    struct Slab
    {
        float x, fRadius;
    } slabs[] = {{0.0f, 1.0f}, {5.0f, 2.0f}, {10.0f, 3.0f}};
    for (const Slab& s : slabs) {
        float fMax = 0.0f;
        int nIn = 0;
        for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
            const V3f p = mesh.GetVertexRef(*it);
            if (std::fabs(p.X() - s.x) <= 0.5f * h) {
                fMax = std::max(fMax, std::sqrt(p.Y() * p.Y() + p.Z() * p.Z()));
                ++nIn;
            }
        }
        EXPECT_GT(nIn, 8) << "x = " << s.x;
        EXPECT_NEAR(fMax, s.fRadius, h) << "x = " << s.x;
    }
    // The caps: the capsule reaches one start radius before x = 0 and three
    // end radii past x = 10.
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    EXPECT_NEAR(box.Min[0], -1.0f, h);
    EXPECT_NEAR(box.Max[0], 13.0f, h);
    EXPECT_NEAR(box.Max[1], 3.0f, h);
    EXPECT_EQ(pattern.GetResultCount(), 1);
}

TEST(MakePatternTest, GridSizingAddsThreeBorderCellsAndCapsTheLongestSide)
{
    struct Case
    {
        const char* sName;
        V3d vA, vB;
        float a, b, c;
        uint64_t nCounts[3];
        float fCellSize;
        float fOrigin[3];
    };
    const Case cases[] = {
        // margin 2 x 1.5 / 2 = 1.5: sides 13, 7, 5 at 0.5.
        {"plain", V3d(0, 0, 0), V3d(10, 4, 2), 2.0f, 1.5f, 0.5f, {32, 20, 16}, 0.5f, {-3.0f, -3.0f, -3.0f}},
        // 5000 at cell 1 needs more than 2048 cells: c = 5000 / 2048.
        {"capped", V3d(0, 0, 0), V3d(5000, 0, 0), 0.0f, 1.5f, 1.0f, {2054, 6, 6}, 5000.0f / 2048.0f,
         {-3.0f * 5000.0f / 2048.0f, -3.0f * 5000.0f / 2048.0f, -3.0f * 5000.0f / 2048.0f}},
        // A cell size of 0 counts as too fine.
        {"zero cell", V3d(0, 0, 0), V3d(2048, 1024, 0), 0.0f, 1.5f, 0.0f, {2054, 1030, 6}, 1.0f, {-3, -3, -3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sName);
        xgm::SpatialGraph graph;
        graph.AddEdge(graph.AddNode(k.vA, 0, 1.0), graph.AddNode(k.vB, 0, 1.0), 0);
        MakePattern::GridGeometry g;
        ASSERT_TRUE(MakePattern::initialize_grid_from_graph(graph, k.a, k.b, k.c, g));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.nCounts[i], k.nCounts[i]) << "axis " << i;
            EXPECT_FLOAT_EQ(g.vOrigin[i], k.fOrigin[i]) << "axis " << i;
        }
        EXPECT_FLOAT_EQ(g.fCellSize, k.fCellSize);
    }
    // The longest side capped on all three axes: more cells than 32 bits hold.
    xgm::SpatialGraph cube;
    cube.AddNode(V3d(0, 0, 0), 0, 1.0);
    cube.AddNode(V3d(9000, 9000, 9000), 0, 1.0);
    MakePattern::GridGeometry g;
    ASSERT_TRUE(MakePattern::initialize_grid_from_graph(cube, 0.0f, 1.5f, 0.01f, g));
    EXPECT_EQ(g.nCounts[0], 2054u);
    EXPECT_EQ(g.GetCellCount(), uint64_t(2054) * 2054 * 2054);
    EXPECT_GT(g.GetCellCount(), uint64_t(UINT32_MAX));
}

TEST(MakePatternTest, AGraphWithoutNodesSizesNoGrid)
{
    xgm::SpatialGraph graph;
    MakePattern::GridGeometry g;
    EXPECT_FALSE(MakePattern::initialize_grid_from_graph(graph, 2.0f, 1.5f, 0.4f, g));
    EXPECT_EQ(g.GetCellCount(), 0u);
    Grid grid;
    EXPECT_FALSE(MakePattern::InitializeGrid(grid, graph, 2.0f, 1.5f, 0.4f));
    EXPECT_TRUE(grid.GetValues().empty());
}

TEST(MakePatternTest, SmoothingNeverChangesTheOuterLayer)
{
    // A ball reaching past the grid's border on one side.
    xgm::SpatialGraph graph;
    graph.AddNode(V3d(0, 0, 0), 0, 1.0);
    graph.AddNode(V3d(4, 4, 4), 0, 1.0);
    Grid grid;
    ASSERT_TRUE(MakePattern::InitializeGrid(grid, graph, 0.0f, 1.5f, 0.5f));
    MakePattern::RasterizeSphere(grid, V3f(0, 0, 0), 3.0f, 1.5f);
    const std::vector<float> vBefore = grid.GetValues();
    xgm::VoxelGridSmoothing<float, float> smoothing(&grid);
    for (int i = 0; i < 5; ++i) {
        smoothing.Step(0.1f);
    }
    const int n[3] = {int(grid.GetCountX()), int(grid.GetCountY()), int(grid.GetCountZ())};
    int nChangedInside = 0;
    for (int k = 0; k < n[2]; ++k) {
        for (int j = 0; j < n[1]; ++j) {
            for (int i = 0; i < n[0]; ++i) {
                const size_t o = size_t(i) + size_t(n[0]) * (size_t(j) + size_t(n[1]) * k);
                const bool bOuter = i == 0 || j == 0 || k == 0 || i == n[0] - 1 || j == n[1] - 1 || k == n[2] - 1;
                if (bOuter) {
                    ASSERT_EQ(grid.GetValues()[o], vBefore[o]) << i << " " << j << " " << k;
                } else if (grid.GetValues()[o] != vBefore[o]) {
                    ++nChangedInside;
                }
            }
        }
    }
    EXPECT_GT(nChangedInside, 0);
}

// A ball against the clip solid of a 12-triangle box, subtracted and
// intersected: a ball of diameter 4 centred on the +X face of [0, 10]^3, and
// one of diameter 2 on the corner (1, 1, 1) of the unit box in a grid sized
// for elements of 4, which reaches 3.6 past the clip solid's grid (cells of
// 1/128) on all three axes at once. Out there the clip's samples must read
// as outside: the trilinear blend carried on that far past its last cells
// (fractions of -470) lost its sum to rounding and read 1 as -2 (as -8 round
// a box of 2 x 1 x 0.5), which made solid out of nothing.
TEST(MakePatternTest, ABallOnACubesFaceOrCornerBySubtractionAndIntersection)
{
    struct Row
    {
        const char* pName;
        float fSide;
        V3f vCenter;
        float fDiameter;
        float fElement;
    };
    const Row rows[] = {
        {"on the face of a box of 10", 10.0f, V3f(10, 5, 5), 4.0f, 4.0f},
        {"on the corner of a unit box", 1.0f, V3f(1, 1, 1), 2.0f, 4.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        auto pBox = std::make_unique<xgm::GSurface>();
        measuretest::AddBox(*pBox->GetMesh(), V3f(0, 0, 0), V3f(row.fSide, row.fSide, row.fSide));
        pBox->UpdateSpatialStructures(false, false, false);
        MakePattern pattern;
        pattern.SetSurface(pBox.get());
        Grid clip;
        pattern.RasterizeClipVolume(clip);
        ASSERT_FALSE(clip.GetValues().empty());

        const V3f vCenter = row.vCenter;
        const float fRadius = 0.5f * row.fDiameter;
        xgm::SpatialGraph graph;
        graph.AddNode(V3d(vCenter.X(), vCenter.Y(), vCenter.Z()), 0, 1.0);
        struct Dimension : xgm::IFunctionXYZToScalar
        {
            using IFunctionXYZToScalar::Evaluate;
            float Evaluate(float, float, float) const override { return f; }
            float f = 0.0f;
        } field;
        field.f = row.fDiameter;
        // The clip solid's cells are about side / 128; a point this far from
        // the box or the ball is clearly on one side of it.
        const float fClear = 0.03f * row.fSide;
        const float s = row.fSide;
        const auto insideBox = [s](const V3f& p, float d) {
            return p.X() > d && p.X() < s - d && p.Y() > d && p.Y() < s - d && p.Z() > d && p.Z() < s - d;
        };
        const auto outsideBox = [s](const V3f& p, float d) {
            return p.X() < -d || p.X() > s + d || p.Y() < -d || p.Y() > s + d || p.Z() < -d || p.Z() > s + d;
        };
        for (int nMode : {MakePattern::Subtract, MakePattern::Intersect}) {
            SCOPED_TRACE(nMode);
            Grid grid;
            std::vector<V3f> vSeeds;
            ASSERT_TRUE(MakePattern::InitializeGrid(grid, graph, row.fElement, 1.5f, 0.2f));
            MakePattern::RasterizeNodeSpheres(grid, graph, field, 1.5f, vSeeds, nullptr);
            ASSERT_EQ(vSeeds.size(), 1u);
            if (nMode == MakePattern::Subtract) {
                MakePattern::SubtractFromVolume(grid, clip);
            } else {
                MakePattern::IntersectWithVolume(grid, clip);
            }
            int nNegative = 0;
            for (int k = 0; k < int(grid.GetCountZ()); ++k) {
                for (int j = 0; j < int(grid.GetCountY()); ++j) {
                    for (int i = 0; i < int(grid.GetCountX()); ++i) {
                        const V3f c = grid.GetCellCenter(i, j, k);
                        const float v = *grid.GetValuePtr(i, j, k);
                        const float fBall = (c - vCenter).Length() - fRadius;
                        nNegative += v < 0.0f;
                        if (outsideBox(c, fClear)) {
                            ASSERT_GT(v, 0.0f) << "outside the solid at " << c.X() << " " << c.Y() << " " << c.Z();
                        }
                        if (nMode == MakePattern::Subtract) {
                            if (insideBox(c, fClear) && fBall < -fClear) {
                                ASSERT_GT(v, 0.0f) << "inside the ball";
                            }
                            if (insideBox(c, fClear) && fBall > fClear) {
                                ASSERT_LT(v, 0.0f) << "in the solid, outside the ball";
                            }
                        } else {
                            if (v < 0.0f) {
                                ASSERT_FALSE(outsideBox(c, fClear) || fBall > fClear)
                                    << "negative outside one of them";
                            }
                            if (insideBox(c, fClear) && fBall < -fClear) {
                                ASSERT_LT(v, 0.0f) << "inside both";
                            }
                        }
                    }
                }
            }
            EXPECT_GT(nNegative, 0);
        }
    }
}

// Tubes of the default diameter 5 at a spacing of 0.63 on a 12-triangle box
// of 2 x 1 x 0.5, subtracted (the tool-sequence fuzzer's case): they take
// the whole box, and nothing is left. The pattern came out as 155 open
// triangles of a volume of -165 around the box, none of them in it.
TEST(MakePatternTest, TubesThatTakeTheWholeBlockLeaveNoSurface)
{
    auto pBox = std::make_unique<xgm::GSurface>();
    measuretest::AddBox(*pBox->GetMesh(), V3f(0, 0, 0), V3f(2, 1, 0.5f));
    pBox->UpdateSpatialStructures(false, false, false);
    MakePattern pattern;
    pattern.SetSurface(pBox.get());
    ASSERT_EQ(pattern.GetPatternType(), MakePattern::TiledTubes);
    ASSERT_EQ(pattern.GetCompositionMode(), MakePattern::Subtract);
    ASSERT_EQ(pattern.GetDimension(), 5.0f);
    pattern.SetSpacing(0.62673f);
    xgm::DebugOutputCapture quiet;
    EXPECT_FALSE(pattern.Validate(nullptr));
    const std::shared_ptr<xgm::GSurface> pResult = pattern.GetResult();
    EXPECT_TRUE(pResult == nullptr || pResult->GetMesh()->GetTriangleCount() == 0);
}

TEST(MakePatternTest, AnEmptyGraphGivesNoSurfaceAndNoEstimate)
{
    xgm::DebugOutputCapture capture;
    MakePattern pattern;
    pattern.SetPatternType(MakePattern::CustomSegments);
    pattern.ResetPatternDefaults(1.0f);
    EXPECT_FALSE(pattern.Validate(nullptr));
    EXPECT_FALSE(pattern.GetResult());
    EXPECT_FALSE(pattern.IsComputeCancelled());
    EXPECT_EQ(pattern.EstimateMemoryUsage(), 0u);
    EXPECT_EQ(pattern.GetEstimateGridSize()[0], 0u);
    EXPECT_TRUE(pattern.UpdatePreview().m_Cylinders.empty());
    EXPECT_NE(capture.Text().find("[MakePattern::GeneratePattern_GridType] the pattern graph is empty"),
              std::string::npos);
    // An unknown type computes nothing and rebuilds its preview every time.
    pattern.SetPatternType(15);
    EXPECT_FALSE(pattern.Validate(nullptr));
    EXPECT_EQ(pattern.EstimateMemoryUsage(), 0u);
    const int nPreviews = pattern.GetPreviewCount();
    pattern.UpdatePreview();
    pattern.UpdatePreview();
    EXPECT_FALSE(pattern.IsPreviewValid());
    EXPECT_EQ(pattern.GetPreviewCount(), nPreviews + 2);
}

TEST(MakePatternTest, SpacingAtOrBelowTheMinimumBuildsNoPatternAndSaysWhy)
{
    const float fSpacings[] = {0.0f, -3.75f, 0.0005f, NaN};
    for (int nType = MakePattern::TiledTubes; nType <= MakePattern::RandomSurface; ++nType) {
        for (float fSpacing : fSpacings) {
            SCOPED_TRACE(::testing::Message() << "type " << nType << " spacing " << fSpacing);
            auto pBox = std::make_unique<xgm::GSurface>();
            measuretest::AddBox(*pBox->GetMesh(), V3f(0, 0, 0), V3f(10, 10, 10));
            pBox->UpdateSpatialStructures(false, false, false);
            MakePattern pattern;
            pattern.SetSurface(pBox.get());
            pattern.SetPatternType(nType);
            pattern.ResetPatternDefaults(1.0f);
            pattern.SetSpacing(fSpacing);
            xgm::DebugOutputCapture capture;
            EXPECT_FALSE(pattern.Validate(nullptr));
            EXPECT_EQ(pattern.EstimateMemoryUsage(), 0u);
            pattern.UpdatePreview();
            EXPECT_NE(capture.Text().find("[MakePattern::BuildGraph] spacing"), std::string::npos);
            EXPECT_EQ(pattern.GetGraph()->GetNodeCount(), 0u);
        }
    }
}

TEST(MakePatternTest, ResultMemoryEstimateFollowsTheTriangleCountOfTheCells)
{
    struct Case
    {
        uint64_t nx, ny, nz;
        float m;
        uint64_t nBytes;
    };
    const Case cases[] = {
        // 10^6 cells: 14.25 x 10^4 triangles, 388 bytes each.
        {100, 100, 100, 1.0f, 55290000},
        // int(5.5)^3 = 125 cells: int(14.25 x 25) = 356 triangles.
        {10, 10, 10, 0.55f, 138128},
        {54, 29, 29, 1.0f, 7037544},
        // The largest grid at mesh scale 10: the cell count needs 64 bits.
        {2054, 2054, 2054, 10.0f, 2332638656400},
        {0, 50, 50, 1.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakePattern::EstimateResultMemory(c.nx, c.ny, c.nz, c.m), c.nBytes)
            << c.nx << " x " << c.ny << " x " << c.nz << " at " << c.m;
    }
    // The operator's estimate: the result plus the grid's floats, for the
    // grid the computation then builds.
    MakePattern pattern;
    SetUpTaperedStrut(pattern);
    const uint64_t nEstimate = pattern.EstimateMemoryUsage();
    const uint64_t* n = pattern.GetEstimateGridSize();
    // Sides 19 x 9 x 9 (margin 4.5 around the strut) at cell 0.4.
    EXPECT_EQ(n[0], 54u);
    EXPECT_EQ(n[1], 29u);
    EXPECT_EQ(n[2], 29u);
    EXPECT_EQ(nEstimate, 7037544u + 4u * 54 * 29 * 29);
}

TEST(MakePatternTest, CancellingAtAnyPollKeepsThePreviousResultUntilClearCancelled)
{
    MakePattern pattern;
    SetUpTaperedStrut(pattern);
    const std::shared_ptr<xgm::GSurface> pFirst = pattern.GetResult();
    ASSERT_TRUE(pFirst);
    pattern.SetDimension(2.5f);
    PollCancellingMonitor counting(0);
    ASSERT_TRUE(pattern.Validate(&counting));
    const int nPolls = counting.GetPollCount();
    ASSERT_GT(nPolls, 4);
    const std::shared_ptr<xgm::GSurface> pSecond = pattern.GetResult();
    const int nCancelAts[] = {1, 2, nPolls / 4, nPolls / 2, nPolls - 1, nPolls};
    for (int nAt : nCancelAts) {
        SCOPED_TRACE(nAt);
        // The settings of the counted run again, out of date: the same polls.
        pattern.ClearCancelled();
        pattern.SetDimension(2.0f);
        pattern.SetDimension(2.5f);
        PollCancellingMonitor monitor(nAt);
        EXPECT_FALSE(pattern.Validate(&monitor));
        EXPECT_TRUE(pattern.IsComputeCancelled());
        EXPECT_EQ(pattern.GetResult(), pSecond);
        EXPECT_EQ(pattern.GetResultCount(), 2);
        // Nothing runs until the flag is cleared.
        PollCancellingMonitor idle(0);
        EXPECT_FALSE(pattern.Validate(&idle));
        EXPECT_EQ(idle.GetPollCount(), 0);
    }
    pattern.ClearCancelled();
    EXPECT_TRUE(pattern.Validate(nullptr));
    EXPECT_EQ(pattern.GetResultCount(), 3);
    (void)pFirst;
    EXPECT_NE(pattern.GetResult(), pSecond);
}

TEST(MakePatternTest, PreviewOfATaperedStrutIsPiecesHalfADimensionLong)
{
    MakePattern pattern;
    SetUpTaperedStrut(pattern);
    const xgm::GeometryBuffer& buffer = pattern.UpdatePreview();
    // 10 / (2 / 2) + 1 pieces, the weight taken at each piece's far end.
    ASSERT_EQ(buffer.m_Cylinders.size(), 11u);
    EXPECT_TRUE(buffer.m_Spheres.empty());
    EXPECT_EQ(buffer.m_Cylinders.front().vEnd0, V3f(0, 0, 0));
    EXPECT_EQ(buffer.m_Cylinders.back().vEnd1, V3f(10, 0, 0));
    EXPECT_FLOAT_EQ(buffer.m_Cylinders.back().fRadius1, 3.0f);
    EXPECT_FLOAT_EQ(buffer.m_Cylinders.front().fRadius0, 1.0f + 2.0f / 11.0f);
    EXPECT_TRUE(pattern.IsPreviewComplete());
    EXPECT_EQ(pattern.GetPreviewCount(), 1);
    pattern.UpdatePreview();
    EXPECT_EQ(pattern.GetPreviewCount(), 1);
}

TEST(MakePatternTest, AStrutClippedByABoxEndsOnItsFacesAndIsClosed)
{
    // A strut of diameter 4 through a 12-triangle box [0, 10]^3, both ends
    // outside it: intersected, its own seeds (the first end, and the axis
    // where the clip flattens the inside) meet no surface, and the rod still
    // has to come out whole.
    auto pBox = std::make_unique<xgm::GSurface>();
    measuretest::AddBox(*pBox->GetMesh(), V3f(0, 0, 0), V3f(10, 10, 10));
    pBox->UpdateSpatialStructures(false, false, false);
    MakePattern pattern;
    pattern.SetSurface(pBox.get());
    pattern.SetPatternType(MakePattern::CustomSegments);
    pattern.ResetPatternDefaults(1.0f);
    pattern.SetDimension(4.0f);
    pattern.SetClipToSurface(true);
    pattern.AddSegment(V3f(-4, 5, 5), V3f(14, 5, 5), 1.0f, 1.0f);
    ASSERT_EQ(pattern.GetCompositionMode(), MakePattern::Intersect);
    ASSERT_TRUE(pattern.Validate(nullptr));
    xgm::VFTriangleMesh& mesh = *pattern.GetResult()->GetMesh();
    ASSERT_GT(mesh.GetTriangleCount(), 100u);
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    std::vector<std::vector<unsigned>> vComponents;
    MeshUtils::GetConnectedComponents(mesh, vComponents);
    EXPECT_EQ(vComponents.size(), 1u);
    // Within a cell of the pattern grid (0.8).
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    EXPECT_NEAR(box.Min[0], 0.0f, 0.8f);
    EXPECT_NEAR(box.Max[0], 10.0f, 0.8f);
    EXPECT_NEAR(box.Max[1], 7.0f, 0.8f);
    EXPECT_NEAR(box.Min[2], 3.0f, 0.8f);
}

// Tiled tubes (along z, clipped, subtracted: the pattern's defaults) on
// coarse blocks where the tubes do not reach the block's sides: a single
// tube along the block's top face, the spacing being wider than the block,
// or rows of tubes that stop short of a slab's sides. The result is the
// block less the tubes: closed, wound one way, as large as the block (the
// reach of the tubes' grid cut it down to a strip round a tube, and round a
// thin tube to the tube's own inside turned over), with a volume between the
// block's less every tube's whole section over the block's height and the
// block's.
TEST(MakePatternTest, TubesSubtractedFromABlockTheyCoverInPartLeaveTheWholeBlockLessTheTubes)
{
    struct Row
    {
        const char* pName;
        V3f vSize;
        float fDimension;
        float fGridScale;
        float fMeshScale;
    };
    const Row rows[] = {
        {"a thin tube along the top of a thick block", V3f(8, 6, 5), 0.5f, 1.78633f, 0.347016f},
        {"a tube along the top of a thick block", V3f(8, 6, 5), 1.0f, 1.0f, 1.0f},
        {"rows of tubes short of a slab's sides", V3f(30, 20, 10), 2.0f, 1.0f, 1.0f},
    };
    xgm::DebugOutputCapture quiet;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        auto pBlock = std::make_unique<xgm::GSurface>();
        measuretest::AddBox(*pBlock->GetMesh(), V3f(0, 0, 0), row.vSize);
        pBlock->UpdateSpatialStructures(false, false, false);
        MakePattern pattern;
        pattern.SetSurface(pBlock.get());
        ASSERT_EQ(pattern.GetPatternType(), MakePattern::TiledTubes);
        ASSERT_EQ(pattern.GetCompositionMode(), MakePattern::Subtract);
        ASSERT_TRUE(pattern.GetClipToSurface());
        pattern.SetDimension(row.fDimension);
        pattern.SetGridResolutionScale(row.fGridScale);
        pattern.SetMeshResolutionScale(row.fMeshScale);
        ASSERT_TRUE(pattern.Validate(nullptr));
        const xgm::VFTriangleMesh& mesh = *pattern.GetResult()->GetMesh();
        ASSERT_GT(mesh.GetTriangleCount(), 0u);
        EXPECT_EQ(mesh.CountOpenEdges(), 0u);
        EXPECT_EQ(measuretest::SameWayEdges(mesh), 0);

        const double dBlock = double(row.vSize.X()) * row.vSize.Y() * row.vSize.Z();
        const double dSection = 3.14159265358979 * 0.25 * row.fDimension * row.fDimension;
        const size_t nTubes = pattern.GetGraph()->GetEdgeCount();
        ASSERT_GT(nTubes, 0u);
        // The grids' rounding of the block's edges and the smoothing take
        // off at most a quarter round of four mesh cells along every edge.
        const float fCell = row.fDimension * 0.2f / row.fGridScale / row.fMeshScale;
        const double dEdges = 4.0 * (double(row.vSize.X()) + row.vSize.Y() + row.vSize.Z());
        const double dRounding = dEdges * (1.0 - 3.14159265358979 / 4.0) * (4.0 * fCell) * (4.0 * fCell);
        const double dLeast = dBlock - double(nTubes) * dSection * row.vSize.Z() - dRounding;
        const double dVolume = SignedVolume(mesh);
        EXPECT_GT(dVolume, dLeast);
        EXPECT_LT(dVolume, dBlock);
        // Within three mesh cells of the block's faces.
        Wm4::AxisAlignedBox3f box;
        mesh.GetBounds(box);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.Min[k], 0.0f, 3.0f * fCell) << k;
            EXPECT_NEAR(box.Max[k], row.vSize[k], 3.0f * fCell) << k;
        }
        quiet.Clear();
    }
}

}  // namespace
