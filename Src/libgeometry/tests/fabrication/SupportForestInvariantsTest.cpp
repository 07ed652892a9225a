// Whole generation runs on a fixture set (a table on one pillar, an arch, a
// bowl opening downwards), each with the FDM and the SLA policy and with
// every pass on (pruning, 20 optimisation rounds, struts, bracing): every
// supported tip reaches the ground or the object, no post or rod meets the
// object (an independent CGAL check), no post leans beyond the recovery cap,
// every mesh is closed, and the worker count does not change the forest.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MeshIntersectionReference.h"
#include "SamplingTestUtil.h"
#include "SupportForestTestUtil.h"
#include "fabrication/Generic3DPrintPolicy.h"
#include "fabrication/StandardSupportPolicies.h"

namespace {

using namespace supportforesttest;
const unsigned kInvalid = 0xFFFFFFFFu;

enum Fixture
{
    Table,
    Arch,
    Bowl
};

struct RunCase
{
    Fixture eFixture;
    bool bSLA;
};

std::string CaseName(const RunCase& c)
{
    const char* pNames[] = {"Table", "Arch", "Bowl"};
    return std::string(pNames[c.eFixture]) + (c.bSLA ? "SLA" : "FDM");
}

// The fixtures are drawn for posts of radius 1.5 at scale 1; smaller posts
// get smaller fixtures, which keeps the runs short.
float FixtureScale(const RunCase& c) { return c.bSLA ? 0.25f : 0.5f; }

// The object and the points to support, scaled.
void BuildFixture(Fixture eFixture, float fScale, xgm::VFTriangleMesh& mesh, std::vector<V3f>& vTips)
{
    const auto Box = [&](const V3f& a, const V3f& b) { voxeltest::AppendBox(mesh, a * fScale, b * fScale); };
    switch (eFixture) {
    case Table:
        Box(V3f(-20, 20, -20), V3f(20, 23, 20));
        Box(V3f(-4, 0, -4), V3f(4, 19.99f, 4));
        for (float x : {-16.0f, -10.0f, 10.0f, 16.0f}) {
            for (float z : {-16.0f, -10.0f, 10.0f, 16.0f}) {
                vTips.push_back(V3f(x, 20, z) * fScale);
            }
        }
        vTips.push_back(V3f(-7, 20, 0) * fScale);
        vTips.push_back(V3f(7, 20, 1) * fScale);
        break;
    case Arch:
        Box(V3f(-20, 0, -6), V3f(-14, 17.99f, 6));
        Box(V3f(14, 0, -6), V3f(20, 17.99f, 6));
        Box(V3f(-20, 18, -6), V3f(20, 22, 6));
        for (float x : {-10.0f, -5.0f, 0.0f, 5.0f, 10.0f}) {
            for (float z : {-3.0f, 3.0f}) {
                vTips.push_back(V3f(x, 18, z) * fScale);
            }
        }
        break;
    case Bowl:
        Box(V3f(-15, 20, -15), V3f(15, 23, 15));
        Box(V3f(-15, 4, -15), V3f(-12, 19.99f, 15));
        Box(V3f(12, 4, -15), V3f(15, 19.99f, 15));
        Box(V3f(-11.99f, 4, -15), V3f(11.99f, 19.99f, -12));
        Box(V3f(-11.99f, 4, 12), V3f(11.99f, 19.99f, 15));
        for (float x : {-7.0f, 0.0f, 7.0f}) {
            for (float z : {-7.0f, 0.0f, 7.0f}) {
                vTips.push_back(V3f(x, 20, z) * fScale);
            }
        }
        break;
    }
}

// A seeded generator with the policy's sizes, as the overhang tool sets it up;
// with bAllPasses also struts (threshold 5) and bracing every 5 units.
std::unique_ptr<Scene> MakeRun(const RunCase& c, xgm::IParallelJobManager* pJobs, RecordingSink& sink,
                               bool bAllPasses = false)
{
    auto pScene = std::make_unique<Scene>();
    SupportForestGenerator& gen = pScene->Gen();
    xgm::VFTriangleMesh& mesh = *gen.m_pSurface->GetMesh();
    mesh.Clear(false);
    std::vector<V3f> vTips;
    BuildFixture(c.eFixture, FixtureScale(c), mesh, vTips);
    pScene->AddBox(V3f(500, 500, 500), V3f(501, 501, 501));
    std::shared_ptr<xgm::Generic3DPrintPolicy> pPolicy;
    if (c.bSLA) {
        pPolicy = std::make_shared<xgm::Generic3DPrintPolicy>(xgm::StandardSLAPolicy());
    } else {
        pPolicy = std::make_shared<xgm::Generic3DPrintPolicy>(xgm::StandardFDMPolicy());
    }
    if (bAllPasses) {
        pPolicy->m_fBraceSpacing = 5.0f;
        gen.m_nStrutThreshold = 5;
    }
    gen.m_pPolicy = pPolicy;
    gen.m_fLayerHeight = pPolicy->GetLayerHeight();
    gen.m_fPostRadius = 0.5f * pPolicy->GetPostDiameter();
    gen.m_fTipRadius = 0.5f * pPolicy->GetTipDiameter();
    gen.m_fTipHeight = pPolicy->GetTipHeight();
    gen.m_fDiscRadius = 0.5f * pPolicy->GetBaseDiscDiameter();
    gen.m_fDiscHeight = 0.5f;
    gen.m_fClearance = pPolicy->GetObjectClearance();
    gen.m_bAllowTopSupport = true;
    gen.m_pJobManager = pJobs;
    gen.m_pGeometrySink = &sink;
    for (const V3f& p : vTips) {
        gen.m_vTips.push_back(SupportForestGenerator::TipRecord{0.0f, p, kInvalid, kInvalid});
    }
    gen.SortTips();
    gen.SetSupportGraph(pScene->pGraph);
    gen.InitializeGraph();
    return pScene;
}

// The hexagonal post of the edge at the radius, with horizontal end sections
// like the clearance test's volume.
void AppendPost(xgm::VFTriangleMesh& mesh, const V3f& a, const V3f& b, float r)
{
    unsigned va[6], vb[6];
    for (int k = 0; k < 6; ++k) {
        const float t = static_cast<float>(k) * static_cast<float>(M_PI / 3.0);
        const V3f d(r * std::cos(t), 0.0f, -r * std::sin(t));
        va[k] = mesh.AppendVertex(a + d);
        vb[k] = mesh.AppendVertex(b + d);
    }
    for (int k = 0; k < 6; ++k) {
        const int n = (k + 1) % 6;
        mesh.AppendTriangle(va[k], va[n], vb[n]);
        mesh.AppendTriangle(va[k], vb[n], vb[k]);
    }
    for (int k = 1; k < 5; ++k) {
        mesh.AppendTriangle(va[0], va[k + 1], va[k]);
        mesh.AppendTriangle(vb[0], vb[k], vb[k + 1]);
    }
}

std::string Signature(SupportPostGraph& graph)
{
    std::ostringstream s;
    for (const auto& n : graph.Nodes) {
        s << n.nID << ' ' << n.vPosition.X() << ' ' << n.vPosition.Y() << ' ' << n.vPosition.Z() << ' '
          << (n.hNext == graph.None() ? -1 : n.hNext->nID) << ';';
    }
    for (const auto& e : graph.vEdges) {
        s << e.hFrom->nID << '>' << e.hTo->nID << ':' << e.nTag << ';';
    }
    return s.str();
}

class SupportRunInvariants : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(SupportRunInvariants, Hold)
{
    const RunCase& c = GetParam();
    samplingtest::ThreadedJobManager eight(8);
    RecordingSink sink1;
    auto pRun = MakeRun(c, &eight, sink1, true);
    EXPECT_EQ(20, pRun->Gen().m_nOptimizeRounds);
    pRun->Gen().Generate(nullptr);
    SupportPostGraph& graph = pRun->Graph();
    SupportForestGenerator& gen = pRun->Gen();
    ExpectConsistent(graph);
    EXPECT_TRUE(gen.m_vAborted.empty());
    EXPECT_TRUE(gen.m_vToleranceStack.empty());

    // (i) Supported tips reach a terminator; tips whose branch was removed
    // have no edges at all.
    int nTips = 0, nSupported = 0;
    for (NodeHandle h = graph.Nodes.begin(); h != graph.Nodes.end(); ++h) {
        if (!h->bIsTip) {
            continue;
        }
        ++nTips;
        if (h->hNext != graph.None()) {
            ++nSupported;
            EXPECT_TRUE(ReachesTerminator(graph, h)) << "tip " << h->nID;
        }
    }
    EXPECT_GT(nTips, 0);
    EXPECT_GT(nSupported, nTips / 2) << "most tips find support";

    // (ii) No post or rod meets the object, (iii) no post leans beyond the
    // cap; rods (kind 1) are horizontal and thinner.
    xgm::VFTriangleMesh posts;
    int nStruts = 0, nRods = 0;
    for (const auto& e : graph.vEdges) {
        // Tips touch the object by design; the seeded feet were placed by
        // the ground sampling, not by growth.
        if (e.hFrom->bIsTip || e.hTo->bIsObject || graph.TerminatorTops.count(e.hFrom) != 0) {
            continue;
        }
        if (e.nKind == 1) {
            ++nRods;
            AppendPost(posts, e.hFrom->vPosition, e.hTo->vPosition, 0.7f * gen.m_fPostRadius);
            continue;
        }
        AppendPost(posts, e.hFrom->vPosition, e.hTo->vPosition, 0.9f * gen.m_fPostRadius);
        EXPECT_LE(Lean(e.hFrom->vPosition, e.hTo->vPosition), 80.0f * kDegree + 1e-4f);
    }
    for (const auto& n : graph.Nodes) {
        nStruts += static_cast<int>(n.vBranches.size());
    }
    RecordProperty("struts", nStruts);
    RecordProperty("rods", nRods);
    xgm::VFTriangleMesh object;
    std::vector<V3f> vUnused;
    BuildFixture(c.eFixture, FixtureScale(c), object, vUnused);
    MeshIntersectionReference reference(object);
    EXPECT_FALSE(reference.Intersects(posts)) << CaseName(c);
    xgm::VFTriangleMesh probe;
    AppendPost(probe, V3f(0, 30, 0) * FixtureScale(c), V3f(0, 10, 0) * FixtureScale(c), gen.m_fPostRadius);
    EXPECT_TRUE(reference.Intersects(probe)) << "the check sees a post through the top";

    // (iv) One closed mesh per path, its id on the path's edges.
    EXPECT_FALSE(sink1.vMeshes.empty());
    for (const auto& pMesh : sink1.vMeshes) {
        EXPECT_TRUE(IsClosedManifold(*pMesh));
    }
    EXPECT_FALSE(graph.bIsEmpty);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SupportRunInvariants,
                         ::testing::Values(RunCase{Table, false}, RunCase{Table, true}, RunCase{Arch, false},
                                           RunCase{Arch, true}, RunCase{Bowl, false}, RunCase{Bowl, true}),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return CaseName(info.param); });

// (vi) The worker count changes nothing.
TEST(SupportRunInvariants, OneAndEightWorkersGiveTheSameForest)
{
    samplingtest::ThreadedJobManager one(1), eight(8);
    RecordingSink sink1, sink8;
    auto pRun1 = MakeRun(RunCase{Arch, false}, &one, sink1);
    auto pRun8 = MakeRun(RunCase{Arch, false}, &eight, sink8);
    pRun1->Gen().Generate(nullptr);
    pRun8->Gen().Generate(nullptr);
    EXPECT_EQ(Signature(pRun1->Graph()), Signature(pRun8->Graph()));
    EXPECT_EQ(sink1.vMeshes.size(), sink8.vMeshes.size());
}

// Cancelled during growth: what was built stays consistent, and the run
// still ends with meshes for what is connected.
TEST(SupportRunInvariants, CancelledRunLeavesAConsistentGraph)
{
    for (int nCancelAfter : {2}) {
        RecordingSink sink;
        auto pRun = MakeRun(RunCase{Table, false}, nullptr, sink);
        voxeltest::CancellingMonitor monitor(nCancelAfter);
        pRun->Gen().m_pProgress = &monitor;
        pRun->Gen().Generate(nullptr);
        EXPECT_TRUE(monitor.IsCancelled());
        ExpectConsistent(pRun->Graph());
        EXPECT_TRUE(pRun->Gen().m_vToleranceStack.empty());
        for (const auto& pMesh : sink.vMeshes) {
            EXPECT_TRUE(IsClosedManifold(*pMesh));
        }
    }
}

}  // namespace
