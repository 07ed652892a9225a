// The slice analysis on coarse CAD-like boxes: which contours are too small
// or too narrow for the minimum feature size (the box's axis-aligned extents,
// then the minimum-area rectangle of a contour turned about Y), which
// results a change invalidates and their versions, the first plane just
// above the bottom, and the component of every triangle.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Operators/MeshSliceAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshStepSlicer.h"
#include "mesh_processing/ParallelJobs.h"

namespace {

using xgm::MeshSliceAnalysis;
using V3f = Wm4::Vector3f;

// A closed 12-triangle box of the given size centred at (cx, y0 + sy / 2,
// cz), its base at y0, turned by fAngle radians about the vertical axis.
void AppendBox(xgm::VFTriangleMesh& mesh, float sx, float sy, float sz, float fAngle = 0.0f, float cx = 0.0f,
               float cz = 0.0f, float y0 = 0.0f)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? sx / 2 : -sx / 2, y = (i & 2) ? y0 + sy : y0, z = (i & 4) ? sz / 2 : -sz / 2;
        v[i] = mesh.AppendVertex(V3f(cx + c * x - s * z, y, cz + s * x + c * z));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

std::shared_ptr<xgm::GSurface> BoxSurface(float sx, float sy, float sz, float fAngle = 0.0f, float y0 = 0.0f)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    AppendBox(*pSurface->GetMesh(), sx, sy, sz, fAngle, 0.0f, 0.0f, y0);
    return pSurface;
}

struct Analysis
{
    explicit Analysis(std::shared_ptr<xgm::GSurface> pSurface, float fHeight = 0.5f, float fFeature = 1.0f,
                      float fScale = 1.0f)
        : pJobs(std::make_shared<xgm::TrivialParallelJobManager>())
    {
        analysis.SetSurface(std::move(pSurface), fScale);
        analysis.SetSliceHeight(fHeight);
        analysis.SetMinFeatureSize(fFeature);
    }
    bool Update() { return analysis.Update(pJobs); }
    std::vector<int> Kinds() const
    {
        std::vector<int> v;
        for (const auto& f : analysis.GetFeatures()) v.push_back(f.nKind);
        return v;
    }

    std::shared_ptr<xgm::IParallelJobManager> pJobs;
    MeshSliceAnalysis analysis;
};

struct KindCase
{
    const char* pName;
    float sx, sy, sz, fAngle;
    // The kind every contour gets, or -1 when none is recorded.
    int nKind;
};

class MeshSliceAnalysisKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(MeshSliceAnalysisKinds, EveryContourOfTheBoxGetsTheSameKind)
{
    const KindCase& c = GetParam();
    Analysis a(BoxSurface(c.sx, c.sy, c.sz, c.fAngle), c.sy > 10.0f ? 0.25f : 0.5f);
    ASSERT_TRUE(a.Update());
    const size_t nSlices = a.analysis.GetSlicer()->GetSlices().size();
    ASSERT_GT(nSlices, 2u);
    const std::vector<int> vKinds = a.Kinds();
    if (c.nKind < 0) {
        EXPECT_TRUE(vKinds.empty()) << vKinds.size() << " features";
        return;
    }
    // One closed contour per plane through the box's sides.
    EXPECT_GE(vKinds.size(), nSlices - 1);
    for (int k : vKinds) EXPECT_EQ(k, c.nKind);
    for (const auto& f : a.analysis.GetFeatures()) EXPECT_TRUE(f.bClosed);
}

// Feature size 1: a 5 x 5 post prints; a 0.5 x 0.5 pin is too small both
// ways; a wall 10 wide and 0.5 thick is too narrow along Z without the
// rectangle test; the same wall turned by 45 degrees has a 7.4 x 7.4 box and
// is still too narrow through its minimum-area rectangle; a 10 x 3 block
// turned the same way prints (slice height 0.5, 0.25 for the tall block).
const KindCase kKindCases[] = {
    {"WidePost", 5.0f, 4.0f, 5.0f, 0.0f, -1},
    {"ThinPin", 0.5f, 4.0f, 0.5f, 0.0f, MeshSliceAnalysis::TooSmall},
    {"WallNarrowInZ", 10.0f, 4.0f, 0.5f, 0.0f, MeshSliceAnalysis::TooNarrow},
    {"WallNarrowInX", 0.5f, 4.0f, 10.0f, 0.0f, MeshSliceAnalysis::TooNarrow},
    {"DiagonalWall", 10.0f, 4.0f, 0.5f, 0.785398163f, MeshSliceAnalysis::TooNarrow},
    {"DiagonalBlock", 10.0f, 4.0f, 3.0f, 0.785398163f, -1},
    // A plane rounds onto the top (at 40 the float spacing exceeds the first
    // plane's offset): the corners it touches are points, not features.
    {"PlaneThroughTheTop", 20.0f, 40.0f, 20.0f, 0.0f, -1},
};

INSTANTIATE_TEST_SUITE_P(Boxes, MeshSliceAnalysisKinds, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.pName); });

TEST(MeshSliceAnalysis, TheFeatureSizeIsInWorldUnitsThroughTheScale)
{
    // Scene units of 10 world units each: a 0.5 thick wall is 5 wide in the world.
    Analysis a(BoxSurface(10.0f, 4.0f, 0.5f), 5.0f, 1.0f, 10.0f);
    ASSERT_TRUE(a.Update());
    EXPECT_TRUE(a.Kinds().empty());
    a.analysis.SetMinFeatureSize(6.0f);
    ASSERT_TRUE(a.Update());
    ASSERT_FALSE(a.Kinds().empty());
    EXPECT_EQ(a.Kinds().front(), MeshSliceAnalysis::TooNarrow);
}

TEST(MeshSliceAnalysis, OnlyTheFeatureSizeChangedReclassifiesWithoutSlicingAgain)
{
    Analysis a(BoxSurface(10.0f, 4.0f, 0.5f));
    EXPECT_EQ(a.analysis.GetSlicesVersion(), 1);
    EXPECT_EQ(a.analysis.GetFeaturesVersion(), 1);
    ASSERT_TRUE(a.Update());
    EXPECT_EQ(a.analysis.GetSlicesVersion(), 2);
    EXPECT_EQ(a.analysis.GetFeaturesVersion(), 2);
    const xgm::MeshStepSlicer* pSlicer = a.analysis.GetSlicer();
    const size_t nFeatures = a.analysis.GetFeatures().size();
    EXPECT_GT(nFeatures, 0u);

    a.analysis.SetMinFeatureSize(0.1f);
    EXPECT_TRUE(a.analysis.AreSlicesValid());
    EXPECT_FALSE(a.analysis.AreFeaturesValid());
    EXPECT_TRUE(a.analysis.GetFeatures().empty());
    ASSERT_TRUE(a.Update());
    EXPECT_EQ(a.analysis.GetSlicer(), pSlicer);
    EXPECT_EQ(a.analysis.GetSlicesVersion(), 2);
    EXPECT_EQ(a.analysis.GetFeaturesVersion(), 3);
    EXPECT_TRUE(a.analysis.GetFeatures().empty());

    // An Update with nothing invalid bumps nothing.
    ASSERT_TRUE(a.Update());
    EXPECT_EQ(a.analysis.GetSlicesVersion(), 2);
    EXPECT_EQ(a.analysis.GetFeaturesVersion(), 3);

    // A new slice height slices again and reclassifies.
    a.analysis.SetSliceHeight(0.25f);
    EXPECT_FALSE(a.analysis.AreSlicesValid());
    EXPECT_FALSE(a.analysis.AreFeaturesValid());
    ASSERT_TRUE(a.Update());
    EXPECT_EQ(a.analysis.GetSlicesVersion(), 3);
    EXPECT_EQ(a.analysis.GetFeaturesVersion(), 4);
}

TEST(MeshSliceAnalysis, ComponentInfoNeedsSlicesAndFlagsTheComponentOfTheLowestSlice)
{
    auto pSurface = BoxSurface(4.0f, 4.0f, 4.0f);
    // A second block floating above the first: its component starts higher up.
    AppendBox(*pSurface->GetMesh(), 2.0f, 2.0f, 2.0f, 0.0f, 10.0f, 0.0f, 6.0f);
    Analysis a(pSurface);
    int nID = -7;
    bool bFirst = true;
    EXPECT_FALSE(a.analysis.GetComponentInfo(0, nID, bFirst));
    EXPECT_EQ(nID, -7);
    ASSERT_TRUE(a.Update());
    ASSERT_TRUE(a.analysis.GetComponentInfo(0, nID, bFirst));
    EXPECT_TRUE(bFirst);
    int nUpperID = 0;
    bool bUpperFirst = true;
    ASSERT_TRUE(a.analysis.GetComponentInfo(12, nUpperID, bUpperFirst));
    EXPECT_FALSE(bUpperFirst);
    EXPECT_NE(nUpperID, nID);
    // A triangle past the sliced mesh has no component.
    EXPECT_FALSE(a.analysis.GetComponentInfo(24, nID, bFirst));

    // The lowest component's contours are grey and wide, the other's in its colour.
    const xgm::GeometryBuffer& geometry = a.analysis.GetSliceGeometry();
    ASSERT_EQ(geometry.m_LineSegments.size(), 2u);
    const auto& first = geometry.m_LineSegments.front();
    const auto& others = geometry.m_LineSegments.back();
    EXPECT_EQ(first.fWidth, 4.0f);
    EXPECT_EQ(others.fWidth, 2.0f);
    ASSERT_FALSE(first.vPoints.empty());
    ASSERT_FALSE(others.vPoints.empty());
    EXPECT_TRUE(first.UsesPointColors());
    EXPECT_EQ(first.vColors.front(), Wm4::Vector4f(0.8f, 0.8f, 0.8f, 1.0f));
    for (const V3f& p : others.vPoints) EXPECT_GT(p.Y(), 6.0f);
}

TEST(MeshSliceAnalysis, TheFirstPlaneLiesJustAboveTheLowestUsedVertex)
{
    auto pSurface = BoxSurface(4.0f, 3.0f, 4.0f, 0.0f, -2.0f);
    // A stray vertex below the box that no triangle uses does not count.
    pSurface->GetMesh()->AppendVertex(V3f(0.0f, -50.0f, 0.0f));
    Analysis a(pSurface, 1.0f);
    ASSERT_TRUE(a.Update());
    const auto& vSlices = a.analysis.GetSlicer()->GetSlices();
    ASSERT_FALSE(vSlices.empty());
    EXPECT_EQ(vSlices.front().fHeight, -2.0f + 1.1920929e-6f);
    // The flat bottom lies just below the first plane, which cuts the sides.
    EXPECT_FALSE(vSlices.front().Curves.empty());
    EXPECT_NEAR(vSlices[1].fHeight - vSlices[0].fHeight, 1.0f, 1e-5f);
}

TEST(MeshSliceAnalysis, DefaultsComeFromTheOctreeBoxAndInvalidateNothing)
{
    Analysis a(BoxSurface(4.0f, 50.0f, 4.0f), 0.5f, 1.0f, 2.0f);
    ASSERT_TRUE(a.Update());
    const float fFeature = a.analysis.ComputeDefaultParameters();
    EXPECT_FLOAT_EQ(a.analysis.GetSliceHeight(), 50.0f * 2.0f / 500.0f);
    EXPECT_FLOAT_EQ(fFeature, 3.0f * 0.2f);
    EXPECT_TRUE(a.analysis.AreSlicesValid());
    EXPECT_TRUE(a.analysis.AreFeaturesValid());
}

TEST(MeshSliceAnalysis, AStepTooSmallForTheStackGivesNoSlicesAndAnError)
{
    Analysis a(BoxSurface(4.0f, 50.0f, 4.0f), 1e-5f);
    EXPECT_TRUE(a.Update());
    EXPECT_FALSE(a.analysis.GetError().empty());
    EXPECT_TRUE(a.analysis.GetFeatures().empty());
    EXPECT_TRUE(a.analysis.GetSliceGeometry().m_LineSegments.empty());
    int nID = 0;
    bool bFirst = false;
    EXPECT_FALSE(a.analysis.GetComponentInfo(0, nID, bFirst));
}

}  // namespace
