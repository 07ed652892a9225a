// The support path meshes and the generation run's empty flag, on hand-built
// graphs with the world Y axis up.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "SupportForestTestUtil.h"

namespace {

using namespace supportforesttest;

// The heights (rounded to 1e-3) of the mesh's vertices.
std::set<int> Levels(const xgm::VFTriangleMesh& mesh)
{
    std::set<int> levels;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            V3f p;
            mesh.GetVertex(v, p);
            levels.insert(static_cast<int>(std::lround(p.Y() * 1000.0f)));
        }
    }
    return levels;
}

// The largest distance of a vertex at the height from the vertical through x = z = 0.
float RadiusAt(const xgm::VFTriangleMesh& mesh, float fY)
{
    float r = 0.0f;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        V3f p;
        if (mesh.IsVertex(v) && (mesh.GetVertex(v, p), std::fabs(p.Y() - fY) < 1e-3f)) {
            r = std::max(r, std::sqrt(p.X() * p.X() + p.Z() * p.Z()));
        }
    }
    return r;
}

struct FootCase
{
    const char* pName;
    float fLowPost;  // height of the node above the attachment
    float fFlare;
    std::set<int> levels;  // expected vertex heights, in thousandths
};

class PathMeshFoot : public ::testing::TestWithParam<FootCase>
{
};

// A vertical path: tip at 20, posts at 16, 12 and the case's low post, the
// attachment at the foot height 0.5 and the ground node.
TEST_P(PathMeshFoot, Sections)
{
    const FootCase& c = GetParam();
    Scene s;
    s.Gen().m_fDiscFlare = c.fFlare;
    NodeHandle hTip = s.Node(V3f(0, 20, 0), 0.2f);
    hTip->bIsTip = true;
    std::vector<NodeHandle> vPath{hTip, s.Node(V3f(0, 16, 0)), s.Node(V3f(0, 12, 0)), s.Node(V3f(0, c.fLowPost, 0)),
                                  s.Node(V3f(0, 0.5f, 0))};
    NodeHandle hGround = s.Node(V3f(0, 0, 0), 2.0f);
    hGround->bIsGround = true;
    vPath.push_back(hGround);
    xgm::VFTriangleMesh mesh;
    EXPECT_TRUE(s.Gen().BuildPathMesh(vPath, mesh));
    EXPECT_TRUE(IsClosedManifold(mesh));
    EXPECT_EQ(Levels(mesh), c.levels) << c.pName;
    EXPECT_NEAR(RadiusAt(mesh, 20.0f), 0.2f, 1e-4f);
    EXPECT_NEAR(RadiusAt(mesh, 0.0f), 2.0f, 1e-4f);
    if (c.levels.count(1500) != 0) {
        // t = 0.6 of the flare: (1 - 0.36) 0.5 + 0.36 x 2.
        EXPECT_NEAR(RadiusAt(mesh, 1.0f), 0.64f * 0.5f + 0.36f * 2.0f, 1e-4f);
    } else {
        EXPECT_NEAR(RadiusAt(mesh, 0.5f), 2.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathMeshFoot,
    ::testing::Values(
        // Flare 5 x 0.5 = 2.5: six sections from 2.5 down to the ground; the
        // collinear post at 8 is dropped, the attachment gives way to the flare.
        FootCase{"flared", 8.0f, 5.0f, {0, 500, 1000, 1500, 2000, 2500, 12000, 16000, 20000}},
        FootCase{"low post: straight foot", 2.0f, 5.0f, {0, 500, 12000, 16000, 20000}},
        FootCase{"flare 0: straight foot", 8.0f, 0.0f, {0, 500, 12000, 16000, 20000}}),
    [](const ::testing::TestParamInfo<FootCase>& info) { return "Case" + std::to_string(info.index); });

TEST(SupportForestMeshes, ConnectorEdgeBecomesARodOfThreeQuartersTheRadius)
{
    Scene s;
    RecordingSink sink;
    s.Gen().m_pGeometrySink = &sink;
    NodeHandle a = s.Node(V3f(0, 5, 0), 1.0f);
    NodeHandle b = s.Node(V3f(3, 5, 0), 1.0f);
    s.Graph().AddEdge(a, b, false)->nKind = 1;
    EXPECT_TRUE(s.Gen().GenerateSupportMeshes(nullptr));
    ASSERT_EQ(sink.vMeshes.size(), 1u);
    const xgm::VFTriangleMesh& rod = *sink.vMeshes[0];
    EXPECT_TRUE(IsClosedManifold(rod));
    float fMax = 0.0f;
    for (unsigned v = 0; v < rod.GetMaxVertexID(); ++v) {
        V3f p;
        if (rod.IsVertex(v)) {
            rod.GetVertex(v, p);
            fMax = std::max(fMax, std::sqrt((p.Y() - 5) * (p.Y() - 5) + p.Z() * p.Z()));
        }
    }
    EXPECT_NEAR(fMax, 0.75f, 1e-4f);
    EXPECT_EQ(s.Graph().vEdges[0].nTag, 100);
}

TEST(SupportForestMeshes, NoPathsGivesFalseAfterTwoReports)
{
    Scene s;
    RecordingSink sink;
    voxeltest::CancellingMonitor monitor;
    s.Gen().m_pGeometrySink = &sink;
    s.Gen().m_pProgress = &monitor;
    s.GroundTerminatorAt(V3f(0, 0, 0));
    EXPECT_FALSE(s.Gen().GenerateSupportMeshes(nullptr));
    EXPECT_EQ(monitor.vTexts, (std::vector<std::string>{"Extracting paths...", "Generating %1 connections..."}));
    EXPECT_TRUE(sink.vMeshes.empty());
}

TEST(SupportForestMeshes, EveryEdgeOfAPathGetsItsMeshId)
{
    Scene s;
    RecordingSink sink;
    s.Gen().m_pGeometrySink = &sink;
    s.Gen().m_nOptimizeRounds = 0;
    NodeHandle hTop = s.GroundTerminatorAt(V3f(0, 0, 0));
    s.TipAt(V3f(0, 4, 0));
    s.Gen().Generate(nullptr);
    ASSERT_FALSE(sink.vMeshes.empty());
    for (const auto& pMesh : sink.vMeshes) {
        EXPECT_TRUE(IsClosedManifold(*pMesh));
    }
    EXPECT_EQ(hTop->hNext->nTreeID, 1);
    for (const auto& e : s.Graph().vEdges) {
        EXPECT_GE(e.nTag, 100);
    }
    EXPECT_FALSE(s.Graph().bIsEmpty) << "a mesh was made";
}

// The empty flag after a run: set only while nothing carries support.
struct EmptyFlagCase
{
    const char* pName;
    bool bTipOnGround;  // a tip edge straight to a ground node (a seeding edge)
    bool bExpectEmpty;
};

class GenerateEmptyFlag : public ::testing::TestWithParam<EmptyFlagCase>
{
};

TEST_P(GenerateEmptyFlag, IsClearedWhenSupportExists)
{
    const EmptyFlagCase& c = GetParam();
    Scene s;
    RecordingSink sink;
    s.Gen().m_pGeometrySink = &sink;
    s.GroundTerminatorAt(V3f(20, 0, 0));
    if (c.bTipOnGround) {
        NodeHandle hTip = s.Node(V3f(0, 0.3f, 0), 0.2f);
        hTip->bIsTip = true;
        NodeHandle hGround = s.Node(V3f(0, 0, 0), 2.0f);
        hGround->bIsGround = true;
        s.Join(hTip, hGround);
    }
    ASSERT_TRUE(s.Graph().bIsEmpty);
    s.Gen().Generate(nullptr);
    EXPECT_EQ(s.Graph().bIsEmpty, c.bExpectEmpty) << c.pName;
    // A tip edge into a dead end carries no path, so no mesh either way.
    EXPECT_TRUE(sink.vMeshes.empty()) << c.pName;
}

INSTANTIATE_TEST_SUITE_P(Cases, GenerateEmptyFlag,
                         ::testing::Values(EmptyFlagCase{"only terminators", false, true},
                                           EmptyFlagCase{"a tip straight on the ground", true, false}),
                         [](const ::testing::TestParamInfo<EmptyFlagCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
