// The support forest generator's seeding (tips, object and ground
// terminators), its clearance tests and clear-point searches, and its
// terminator sampling, on small box scenes with the world Y axis up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SamplingTestUtil.h"
#include "VoxelSolidTestUtil.h"
#include "fabrication/Generic3DPrintPolicy.h"
#include "fabrication/StandardSupportPolicies.h"
#include "fabrication/SupportForestGenerator.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::SupportForestGenerator;
using xgm::SupportPostGraph;
using V3f = Wm4::Vector3f;
typedef SupportPostGraph::NodeHandle NodeHandle;
const unsigned kInvalid = 0xFFFFFFFFu;

// Ground frame with Y up: origin 0, first axis X, second -Z, up Y.
xgm::Frame3f YUpFrame()
{
    return xgm::Frame3f(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, -1), V3f(0, 1, 0));
}

// A generator over a new surface, settings in scene units of 1 mm, no
// object terminators unless asked.
std::unique_ptr<SupportForestGenerator> MakeGenerator()
{
    auto pGen = std::make_unique<SupportForestGenerator>();
    pGen->m_pSurface = std::make_shared<xgm::GSurface>();
    pGen->m_GroundFrame = YUpFrame();
    pGen->m_fMillimetre = 1.0f;
    pGen->m_fLayerHeight = 0.1f;
    pGen->m_fPostRadius = 0.5f;
    pGen->m_fTipRadius = 0.2f;
    pGen->m_fTipHeight = 1.0f;
    pGen->m_fDiscRadius = 2.0f;
    pGen->m_fDiscHeight = 0.5f;
    pGen->m_bAllowTopSupport = false;
    return pGen;
}

// The surface's mesh changed: new vertex normals, and the octree rebuilt on
// its next query.
void MeshChanged(SupportForestGenerator& gen)
{
    MeshUtils::EstimateNormals(*gen.m_pSurface->GetMesh(), 0, false);
    gen.m_pSurface->UpdateSpatialStructures(false, true, false);
}

// Seeds a new graph from the tips.
void Seed(SupportForestGenerator& gen, const std::vector<SupportForestGenerator::TipRecord>& vTips)
{
    gen.m_vTips = vTips;
    gen.SortTips();
    gen.SetSupportGraph(std::make_shared<SupportPostGraph>());
    gen.InitializeGraph();
}

SupportForestGenerator::TipRecord Tip(const V3f& p, unsigned vID = kInvalid)
{
    return SupportForestGenerator::TipRecord{0.0f, p, kInvalid, vID};
}

std::vector<NodeHandle> Nodes(SupportPostGraph& graph, bool (*pTest)(const SupportPostGraph::Node&))
{
    std::vector<NodeHandle> v;
    for (NodeHandle h = graph.Nodes.begin(); h != graph.Nodes.end(); ++h) {
        if (pTest(*h)) {
            v.push_back(h);
        }
    }
    return v;
}
bool IsTipNode(const SupportPostGraph::Node& n) { return n.bIsTip; }
bool IsObjectNode(const SupportPostGraph::Node& n) { return n.bIsObject; }
bool IsGroundNode(const SupportPostGraph::Node& n) { return n.bIsGround; }

void ExpectNear(const V3f& a, const V3f& b, float fTol = 1e-4f)
{
    EXPECT_NEAR(a.X(), b.X(), fTol);
    EXPECT_NEAR(a.Y(), b.Y(), fTol);
    EXPECT_NEAR(a.Z(), b.Z(), fTol);
}

// ---- data model ---------------------------------------------------------------------

TEST(SupportForestGenerator, DefaultsAndFdmPolicyCopy)
{
    SupportForestGenerator gen;
    EXPECT_FLOAT_EQ(gen.m_fLayerHeight, 0.1f);
    EXPECT_FLOAT_EQ(gen.m_fMaxDraftAngle, 45.0f);
    EXPECT_EQ(gen.m_nOptimizeRounds, 20);
    EXPECT_EQ(gen.m_nMeshSides, 16u);
    EXPECT_FALSE(gen.m_bUseBedRegion);
    auto* pPolicy = dynamic_cast<xgm::Generic3DPrintPolicy*>(gen.m_pPolicy.get());
    ASSERT_NE(pPolicy, nullptr);
    xgm::StandardFDMPolicy fdm;
    EXPECT_FLOAT_EQ(pPolicy->GetTipHeight(), fdm.GetTipHeight());
    EXPECT_EQ(pPolicy->GetLandTipsOnObject(), fdm.GetLandTipsOnObject());
    EXPECT_TRUE(gen.IsInBedRegion(V3f(1e30f, 0, -1e30f), 1e30f));
}

// ---- seeding: tips ------------------------------------------------------------------

struct TipCase
{
    const char* pName;
    V3f vTip;
    bool bVertexTip;  // the tip is vertex 0 of the tip box (its lowest corner)
    bool bBedRegion;
    int nTipNodes;
    int nFront;
    int nDirectGround;  // tip nodes resting on a ground node at once
};

class TipSeeding : public ::testing::TestWithParam<TipCase>
{
};

// Scene: a slab (y 4..5) floating over the ground, and a small tip box whose
// lowest corner (vertex 0) sits at the case's tip point when it is a vertex tip.
TEST_P(TipSeeding, TipsGiveTheExpectedNodes)
{
    const TipCase& c = GetParam();
    auto pGen = MakeGenerator();
    xgm::VFTriangleMesh& mesh = *pGen->m_pSurface->GetMesh();
    unsigned nTipVertex = kInvalid;
    if (c.bVertexTip) {
        voxeltest::AppendBox(mesh, c.vTip, c.vTip + V3f(1.0f, 0.7f, 1.0f));
        nTipVertex = 0;
    }
    voxeltest::AppendBox(mesh, V3f(-8, 4, -8), V3f(8, 5, 8));
    MeshChanged(*pGen);
    if (c.bBedRegion) {
        pGen->m_bUseBedRegion = true;
        pGen->m_BedRegion = Wm4::AxisAlignedBox3f(-5, 5, -100, 100, -5, 5);
    }
    Seed(*pGen, {Tip(c.vTip, nTipVertex)});
    SupportPostGraph& graph = *pGen->GetSupportGraph();
    const auto vTips = Nodes(graph, IsTipNode);
    EXPECT_EQ(static_cast<int>(vTips.size()), c.nTipNodes) << c.pName;
    EXPECT_EQ(static_cast<int>(pGen->m_Front.size()), c.nFront) << c.pName;
    int nDirect = 0;
    for (NodeHandle h : vTips) {
        ASSERT_NE(h->hNext, graph.None());
        if (h->hNext->bIsGround) {
            ++nDirect;
            // Straight below the tip node, on the ground.
            ExpectNear(h->hNext->vPosition, V3f(h->vPosition.X(), 0.0f, h->vPosition.Z()));
            EXPECT_FLOAT_EQ(h->hNext->fRadius, pGen->m_fDiscRadius);
        } else {
            EXPECT_TRUE(pGen->m_Front.count(h->hNext) == 1) << c.pName;
            ExpectNear(h->hNext->vPosition, h->vPosition - V3f(0, pGen->m_fTipHeight, 0));
        }
        EXPECT_TRUE(graph.FindEdge(h, h->hNext) != graph.vEdges.end());
    }
    EXPECT_EQ(nDirect, c.nDirectGround) << c.pName;
    EXPECT_TRUE(graph.bIsEmpty) << "seeding edges keep the graph's empty flag";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TipSeeding,
    ::testing::Values(
        TipCase{"below 0.01 layer heights", V3f(0, 0.0005f, 0), false, false, 0, 0, 0},
        TipCase{"vertex tip below 0.01 layer heights", V3f(6, 0.0005f, 6), true, false, 0, 0, 0},
        TipCase{"triangle tip below the foot height", V3f(6, 0.3f, 6), false, false, 0, 0, 0},
        TipCase{"vertex tip between: rests on the ground at once", V3f(6, 0.3f, 6), true, false, 1, 0, 1},
        TipCase{"up-facing spot on the slab", V3f(0, 5, 0), false, false, 0, 0, 0},
        TipCase{"under the slab", V3f(0, 4, 0), false, false, 1, 1, 0},
        TipCase{"inside the bed region", V3f(4.4f, 4, 0), false, true, 1, 1, 0},
        TipCase{"nearer than a post radius to the bed side", V3f(4.6f, 4, 0), false, true, 0, 0, 0},
        TipCase{"outside the bed region", V3f(6, 4, 0), false, true, 0, 0, 0},
        TipCase{"outside the bed region in z", V3f(0, 4, -7), false, true, 0, 0, 0}),
    [](const ::testing::TestParamInfo<TipCase>& info) { return "Case" + std::to_string(info.index); });

TEST(SupportForestGenerator, EqualHeightTipsAreNumberedInXYZOrder)
{
    auto pGen = MakeGenerator();
    voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(-8, 4, -8), V3f(8, 5, 8));
    MeshChanged(*pGen);
    Seed(*pGen, {Tip(V3f(1, 4, 0)), Tip(V3f(0, 4, 1)), Tip(V3f(-1, 4, 0)), Tip(V3f(0, 4, -1)), Tip(V3f(0, 3, 5))});
    const auto vTips = Nodes(*pGen->GetSupportGraph(), IsTipNode);
    const std::vector<V3f> vExpected = {V3f(0, 3, 5), V3f(-1, 4, 0), V3f(0, 4, -1), V3f(0, 4, 1), V3f(1, 4, 0)};
    ASSERT_EQ(vTips.size(), vExpected.size());
    for (size_t i = 0; i < vTips.size(); ++i) {
        ExpectNear(vTips[i]->vPosition, vExpected[i]);
        if (i > 0) {
            EXPECT_LT(vTips[i - 1]->nID, vTips[i]->nID);
        }
    }
}

// A vertex tip on the slab's lower corner whose tip post would end inside a
// block below: joined straight down to the block's top.
TEST(SupportForestGenerator, TipPostInsideTheObjectLandsOnIt)
{
    for (bool bVertexTip : {true, false}) {
        auto pGen = MakeGenerator();
        auto pPolicy = std::make_shared<xgm::Generic3DPrintPolicy>(xgm::StandardFDMPolicy());
        pPolicy->m_bLandTipsOnObject = true;
        pGen->m_pPolicy = pPolicy;
        xgm::VFTriangleMesh& mesh = *pGen->m_pSurface->GetMesh();
        voxeltest::AppendBox(mesh, V3f(0, 4, 0), V3f(4, 5, 4));  // vertex 0 at (0, 4, 0)
        voxeltest::AppendBox(mesh, V3f(-1, 0, -1), V3f(1, 3.5f, 1));
        MeshChanged(*pGen);
        Seed(*pGen, {Tip(V3f(0, 4, 0), bVertexTip ? 0u : kInvalid)});
        SupportPostGraph& graph = *pGen->GetSupportGraph();
        const auto vTips = Nodes(graph, IsTipNode);
        EXPECT_TRUE(pGen->m_Front.empty());
        if (!bVertexTip) {
            EXPECT_TRUE(vTips.empty());
            continue;
        }
        ASSERT_EQ(vTips.size(), 1u);
        NodeHandle hObject = vTips[0]->hNext;
        ASSERT_NE(hObject, graph.None());
        EXPECT_TRUE(hObject->bIsObject);
        ExpectNear(hObject->vPosition, V3f(0, 3.5f, 0));
        EXPECT_FLOAT_EQ(hObject->fRadius, pGen->m_fTipRadius);
        EXPECT_EQ(hObject->vParents.size(), 1u);
    }
}

// ---- seeding: terminators -------------------------------------------------------------

TEST(SupportForestGenerator, WithoutTipsTerminatorsAreStillAdded)
{
    auto pGen = MakeGenerator();
    pGen->m_bAllowTopSupport = true;
    // A table: a slab on a pillar standing on the ground.
    xgm::VFTriangleMesh& mesh = *pGen->m_pSurface->GetMesh();
    voxeltest::AppendBox(mesh, V3f(-4, 4, -4), V3f(4, 5, 4));
    voxeltest::AppendBox(mesh, V3f(-1, 0, -1), V3f(1, 4, 1));
    MeshChanged(*pGen);
    Seed(*pGen, {});
    SupportPostGraph& graph = *pGen->GetSupportGraph();
    EXPECT_TRUE(pGen->m_Front.empty());
    const auto vGround = Nodes(graph, IsGroundNode);
    const auto vObject = Nodes(graph, IsObjectNode);
    ASSERT_FALSE(vGround.empty());
    ASSERT_FALSE(vObject.empty());
    EXPECT_EQ(graph.TerminatorTops.size(), vGround.size() + vObject.size());
    float fClosest = 1e30f;
    for (NodeHandle h : vGround) {
        EXPECT_NEAR(h->vPosition.Y(), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(h->fRadius, pGen->m_fDiscRadius);
        // No foot under the pillar.
        EXPECT_FALSE(std::fabs(h->vPosition.X()) < 1.0f && std::fabs(h->vPosition.Z()) < 1.0f);
        ASSERT_EQ(h->vParents.size(), 1u);
        NodeHandle hUpper = h->vParents[0];
        ExpectNear(hUpper->vPosition, h->vPosition + V3f(0, pGen->m_fDiscHeight, 0));
        EXPECT_EQ(graph.TerminatorTops.count(hUpper), 1u);
        for (NodeHandle g : vGround) {
            if (g != h) {
                fClosest = std::min(fClosest, (g->vPosition - h->vPosition).Length());
            }
        }
    }
    // Lattice points 2 x 0.25 disc radii apart.
    EXPECT_NEAR(fClosest, 0.5f * pGen->m_fDiscRadius, 1e-3f);
    for (NodeHandle h : vObject) {
        // On the top faces, half a layer into the object, with an upper node a
        // tip height above.
        EXPECT_TRUE(std::fabs(h->vPosition.Y() - 4.95f) < 1e-4f || std::fabs(h->vPosition.Y() - 3.95f) < 1e-4f);
        ASSERT_EQ(h->vParents.size(), 1u);
        ExpectNear(h->vParents[0]->vPosition, h->vPosition + V3f(0, pGen->m_fTipHeight, 0));
        EXPECT_EQ(graph.TerminatorTops.count(h->vParents[0]), 1u);
    }

    // Top support off: no object terminators.
    pGen->m_bAllowTopSupport = false;
    pGen->m_Front.clear();
    Seed(*pGen, {});
    EXPECT_TRUE(Nodes(*pGen->GetSupportGraph(), IsObjectNode).empty());
}

// Every vertical comes from the ground frame: the same scene built Z-up gives
// the Y-up graph turned by the same rotation. (Object terminators are left
// out of the node-by-node comparison: the surface sampler orders samples of
// equal height by their world coordinates, so a turned scene may keep another
// of two equally good samples. They are checked to land on the top faces.)
TEST(SupportForestGenerator, ZUpSceneGivesTheRotatedGraph)
{
    // (x, y, z) -> (x, -z, y) takes the Y axis to the Z axis.
    auto R = [](const V3f& p) { return V3f(p.X(), -p.Z(), p.Y()); };
    auto Build = [&](bool bZUp, bool bTopSupport) {
        auto pGen = MakeGenerator();
        pGen->m_bAllowTopSupport = bTopSupport;
        xgm::VFTriangleMesh& mesh = *pGen->m_pSurface->GetMesh();
        voxeltest::AppendBox(mesh, V3f(-4, 4, -4), V3f(4, 5, 4));
        voxeltest::AppendBox(mesh, V3f(-1, 0, -1), V3f(1, 4, 1));
        voxeltest::AppendBox(mesh, V3f(2, 1, 2), V3f(3, 2, 3));  // vertex 16 at (2, 1, 2)
        std::vector<SupportForestGenerator::TipRecord> vTips = {Tip(V3f(-3, 4, 2)), Tip(V3f(3.5f, 4, -2)),
                                                                Tip(V3f(2, 1, 2), 16)};
        if (bZUp) {
            for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
                mesh.SetVertex(v, R(mesh.GetVertexRef(v)));
            }
            for (auto& tip : vTips) {
                tip.vPosition = R(tip.vPosition);
            }
            pGen->m_GroundFrame = xgm::Frame3f(V3f(0, 0, 0), R(V3f(1, 0, 0)), R(V3f(0, 0, -1)), R(V3f(0, 1, 0)));
        }
        MeshChanged(*pGen);
        Seed(*pGen, vTips);
        return pGen;
    };
    auto pY = Build(false, false);
    auto pZ = Build(true, false);
    SupportPostGraph& gy = *pY->GetSupportGraph();
    SupportPostGraph& gz = *pZ->GetSupportGraph();
    EXPECT_EQ(Nodes(gy, IsTipNode).size(), 3u);
    EXPECT_EQ(pY->m_Front.size(), 2u);
    EXPECT_EQ(pZ->m_Front.size(), 2u);
    ASSERT_EQ(gy.Nodes.size(), gz.Nodes.size());
    for (auto a = gy.Nodes.begin(), b = gz.Nodes.begin(); a != gy.Nodes.end(); ++a, ++b) {
        ExpectNear(R(a->vPosition), b->vPosition, 1e-3f);
        EXPECT_NEAR(a->fY, b->fY, 1e-3f);
        EXPECT_EQ(a->nID, b->nID);
        EXPECT_EQ(a->bIsTip, b->bIsTip);
        EXPECT_EQ(a->bIsGround, b->bIsGround);
        EXPECT_EQ(a->bIsObject, b->bIsObject);
        EXPECT_FLOAT_EQ(a->fRadius, b->fRadius);
    }

    auto pTop = Build(true, true);
    const auto vObject = Nodes(*pTop->GetSupportGraph(), IsObjectNode);
    ASSERT_FALSE(vObject.empty());
    for (NodeHandle h : vObject) {
        // Half a layer under a top face (z = 5, 4 or 2), the upper node straight above along Z.
        const float z = h->vPosition.Z();
        EXPECT_TRUE(std::fabs(z - 4.95f) < 1e-4f || std::fabs(z - 3.95f) < 1e-4f || std::fabs(z - 1.95f) < 1e-4f)
            << z;
        ASSERT_EQ(h->vParents.size(), 1u);
        ExpectNear(h->vParents[0]->vPosition, h->vPosition + V3f(0, 0, pTop->m_fTipHeight));
    }
}

// ---- shared operations --------------------------------------------------------------

TEST(SupportForestGenerator, ToleranceStack)
{
    SupportForestGenerator gen;
    xgm::DebugOutputCapture capture;
    for (int i = 1; i <= 11; ++i) {
        gen.PushTolerance(static_cast<float>(i));
    }
    EXPECT_NE(capture.Text().find("m_vToleranceStack.size() < 10"), std::string::npos);
    EXPECT_EQ(gen.m_vToleranceStack.size(), 11u);
    EXPECT_FLOAT_EQ(gen.m_fClearance, 11.0f);
    for (int i = 0; i < 11; ++i) {
        gen.PopTolerance();
    }
    EXPECT_FLOAT_EQ(gen.m_fClearance, 0.0f);
    capture.Clear();
    gen.PopTolerance();
    EXPECT_NE(capture.Text().find("!m_vToleranceStack.empty()"), std::string::npos);
    EXPECT_FLOAT_EQ(gen.m_fClearance, 0.0f);
}

TEST(SupportForestGenerator, FindNearbyNodePositionWithinThreePostRadii)
{
    SupportForestGenerator gen;
    gen.m_fPostRadius = 0.5f;
    gen.SetSupportGraph(std::make_shared<SupportPostGraph>());
    V3f vOut(9, 9, 9);
    EXPECT_FALSE(gen.FindNearbyNodePosition(V3f(0, 0, 0), vOut));
    gen.GetSupportGraph()->AddNode(V3f(1, 2, 0), 0.5f);
    EXPECT_TRUE(gen.FindNearbyNodePosition(V3f(2.5f, 2, 0), vOut));
    ExpectNear(vOut, V3f(1, 2, 0), 0.0f);
    EXPECT_FALSE(gen.FindNearbyNodePosition(V3f(2.51f, 2, 0), vOut));
}

// ---- clearance tests ----------------------------------------------------------------

struct SegmentCase
{
    const char* pName;
    V3f a, b;
    float fClearance;
    bool bBlocked;
};

class SegmentBlocked : public ::testing::TestWithParam<SegmentCase>
{
};

// Object: the box x, z in [-1, 1], y in [2, 4]; posts of radius 0.5; bed
// region x, z in [-10, 10].
TEST_P(SegmentBlocked, Table)
{
    const SegmentCase& c = GetParam();
    auto pGen = MakeGenerator();
    voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(-1, 2, -1), V3f(1, 4, 1));
    MeshChanged(*pGen);
    pGen->m_bUseBedRegion = true;
    pGen->m_BedRegion = Wm4::AxisAlignedBox3f(-10, 10, -100, 100, -10, 10);
    EXPECT_EQ(pGen->IsSegmentBlocked(c.a, c.b, SupportForestGenerator::PostSegment, c.fClearance), c.bBlocked)
        << c.pName;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentBlocked,
    ::testing::Values(SegmentCase{"through the object", V3f(0, 6, 0), V3f(0, 0, 0), -1.0f, true},
                      SegmentCase{"clear beside it", V3f(1.7f, 6, 0), V3f(1.7f, 0, 0), -1.0f, false},
                      SegmentCase{"within the clearance", V3f(1.7f, 6, 0), V3f(1.7f, 0, 0), 0.5f, true},
                      SegmentCase{"far away", V3f(5, 6, 0), V3f(5, 0, 0), -1.0f, false},
                      SegmentCase{"end nearer than a post radius to the bed side", V3f(9.8f, 6, 0),
                                  V3f(9.8f, 0, 0), -1.0f, true},
                      SegmentCase{"outside the bed region", V3f(5, 6, 0), V3f(12, 0, 0), -1.0f, true},
                      SegmentCase{"zero length far away", V3f(5, 3, 0), V3f(5, 3, 0), -1.0f, false},
                      SegmentCase{"zero length whose volume crosses a side", V3f(0.8f, 3, 0), V3f(0.8f, 3, 0),
                                  -1.0f, true},
                      SegmentCase{"ray hit just beyond b", V3f(0, 8, 0), V3f(0, 4.2f, 0), -1.0f,
                                  false},
                      SegmentCase{"stops short of the object", V3f(0, 8, 0), V3f(0, 4.4f, 0), -1.0f, false},
                      // The ray's hit is not closer than b; the end section lying
                      // on the top face is what blocks.
                      SegmentCase{"ray hit exactly at b", V3f(0, 8, 0), V3f(0, 4, 0), -1.0f, true}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return "Case" + std::to_string(info.index); });

TEST(SupportForestGenerator, ConeJoinPoint)
{
    const float fQuarter = static_cast<float>(M_PI / 4.0);
    V3f vOut;
    ASSERT_TRUE(SupportForestGenerator::ComputeConeJoinPoint(V3f(0, 10, 0), V3f(4, 10, 0), V3f(0, 1, 0), fQuarter,
                                                             vOut));
    ExpectNear(vOut, V3f(2, 8, 0), 1e-5f);
    // b lower than a: the lines meet below both, nearer b.
    ASSERT_TRUE(SupportForestGenerator::ComputeConeJoinPoint(V3f(0, 10, 0), V3f(4, 8, 0), V3f(0, 1, 0), fQuarter,
                                                             vOut));
    ExpectNear(vOut, V3f(3, 7, 0), 1e-5f);
    // Coinciding points: their midpoint.
    ASSERT_TRUE(SupportForestGenerator::ComputeConeJoinPoint(V3f(1, 2, 3), V3f(1, 2, 3), V3f(0, 1, 0), fQuarter,
                                                             vOut));
    ExpectNear(vOut, V3f(1, 2, 3), 0.0f);
    // One straight above the other, or b's cone line never reaching below a: none.
    EXPECT_FALSE(SupportForestGenerator::ComputeConeJoinPoint(V3f(0, 10, 0), V3f(0, 5, 0), V3f(0, 1, 0), fQuarter,
                                                              vOut));
    EXPECT_FALSE(SupportForestGenerator::ComputeConeJoinPoint(V3f(0, 10, 0), V3f(1, 2, 0), V3f(0, 1, 0), fQuarter,
                                                              vOut));
    // Z up: the same join in the turned frame.
    ASSERT_TRUE(SupportForestGenerator::ComputeConeJoinPoint(V3f(0, 0, 10), V3f(4, 0, 10), V3f(0, 0, 1), fQuarter,
                                                             vOut));
    ExpectNear(vOut, V3f(2, 0, 8), 1e-5f);
}

// No nodes below: ProbeStep steers toward the ground frame's origin.
struct ProbeCase
{
    const char* pName;
    bool bBedRegion;
    Wm4::AxisAlignedBox3f bed;
    V3f vExpected;
};

TEST(SupportForestGenerator, ProbeStepRings)
{
    const float c45 = std::cos(static_cast<float>(M_PI / 4.0)), r2 = std::tan(static_cast<float>(M_PI / 6.0));
    const ProbeCase cases[] = {
        // Ring 3, straight toward the target, is the closest.
        {"all clear", false, Wm4::AxisAlignedBox3f(), V3f(4, 9, 0)},
        // x in [4, 6]: ring 3 clears only from 67.5 degrees, ring 2 from 45
        // degrees, ring 1 at 0; ring 2's point is the closest.
        {"rings partly blocked", true, Wm4::AxisAlignedBox3f(4, 6, -100, 100, -10, 10),
         V3f(5 - r2 * c45, 9, r2 * c45)},
        // Every ring point but the centre is nearer than a post radius to a side.
        {"only the centre clear", true, Wm4::AxisAlignedBox3f(4.5f, 5.5f, -100, 100, -0.5f, 0.5f), V3f(5, 9, 0)},
    };
    for (const ProbeCase& c : cases) {
        auto pGen = MakeGenerator();
        voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(50, 50, 50), V3f(51, 51, 51));
        MeshChanged(*pGen);
        pGen->SetSupportGraph(std::make_shared<SupportPostGraph>());
        pGen->m_bUseBedRegion = c.bBedRegion;
        pGen->m_BedRegion = c.bed;
        V3f vOut(-1, -1, -1);
        ASSERT_TRUE(pGen->ProbeStep(V3f(5, 10, 0), 1.0f, static_cast<float>(M_PI / 4.0), vOut)) << c.pName;
        ExpectNear(vOut, c.vExpected, 1e-4f);
    }
    // A node below within the cone is the target instead of the origin.
    auto pGen = MakeGenerator();
    voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(50, 50, 50), V3f(51, 51, 51));
    MeshChanged(*pGen);
    pGen->SetSupportGraph(std::make_shared<SupportPostGraph>());
    pGen->GetSupportGraph()->BaseFrame = pGen->m_GroundFrame;
    pGen->GetSupportGraph()->AddNode(V3f(8, 6, 0), 0.5f);
    V3f vOut;
    ASSERT_TRUE(pGen->ProbeStep(V3f(5, 10, 0), 1.0f, static_cast<float>(M_PI / 4.0), vOut));
    ExpectNear(vOut, V3f(6, 9, 0), 1e-4f);
}

TEST(SupportForestGenerator, FindBestTipOffset)
{
    const float fCone = static_cast<float>(M_PI / 4.0);
    auto pGen = MakeGenerator();
    voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(-5, 0, -5), V3f(5, 10, 5));
    MeshChanged(*pGen);
    // Every ring point inside the object: false, out untouched.
    V3f vOut(7, 7, 7);
    EXPECT_FALSE(pGen->FindBestTipOffset(V3f(0, 6, 0), V3f(0, 5, 0), fCone, vOut, false));
    ExpectNear(vOut, V3f(7, 7, 7), 0.0f);

    // Under a slab with a wall going down on one side: the point farthest from
    // the object whose nearest object point lies below the tip.
    auto pWall = MakeGenerator();
    xgm::VFTriangleMesh& mesh = *pWall->m_pSurface->GetMesh();
    voxeltest::AppendBox(mesh, V3f(-5, 4, -5), V3f(5, 5, 5));
    voxeltest::AppendBox(mesh, V3f(-5, 0, -5), V3f(-0.5f, 4, 5));
    MeshChanged(*pWall);
    ASSERT_TRUE(pWall->FindBestTipOffset(V3f(0, 4, 0), V3f(0, 3, 0), fCone, vOut, false));
    // Off the centre (whose nearest object point is the slab above), outside the wall.
    EXPECT_NEAR(vOut.Y(), 3.0f, 1e-5f);
    EXPECT_GT(vOut.X(), -0.5f);
    EXPECT_GT((vOut - V3f(0, 3, 0)).Length(), 0.0f);
    EXPECT_LE((vOut - V3f(0, 3, 0)).Length(), 1.0f + 1e-4f);
    // Nothing near but the slab above: no point qualifies.
    auto pSlab = MakeGenerator();
    voxeltest::AppendBox(*pSlab->m_pSurface->GetMesh(), V3f(-5, 4, -5), V3f(5, 5, 5));
    MeshChanged(*pSlab);
    EXPECT_FALSE(pSlab->FindBestTipOffset(V3f(0, 4, 0), V3f(0, 3, 0), fCone, vOut, false));
}

// A node with a lower node, a parent and a branch: the lean of each edge from
// the frame's up axis, and the clearance of the moved edges.
TEST(SupportForestGenerator, CanMoveNodeToChecksLeanAndClearance)
{
    auto pGen = MakeGenerator();
    voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(3, 0, -1), V3f(5, 8, 1));
    MeshChanged(*pGen);
    pGen->SetSupportGraph(std::make_shared<SupportPostGraph>());
    SupportPostGraph& graph = *pGen->GetSupportGraph();
    graph.BaseFrame = pGen->m_GroundFrame;
    NodeHandle hUpper = graph.AddNode(V3f(0, 8, 0), 0.5f);
    NodeHandle hNode = graph.AddNode(V3f(0, 5, 0), 0.5f);
    NodeHandle hLower = graph.AddNode(V3f(0, 2, 0), 0.5f);
    NodeHandle hBranch = graph.AddNode(V3f(-1, 3, 0), 0.5f);
    graph.Link(hUpper, hNode);
    graph.Link(hNode, hLower);
    graph.AddBranch(hNode, hBranch);
    // At its place: the branch leans 26.6 degrees, the others stand upright.
    EXPECT_NEAR(pGen->MaxIncidentEdgeAngle(hNode, V3f(0, 5, 0), false), std::atan(0.5f), 1e-5f);
    // Moved 2 sideways: the parent edge leans atan(2/3), the lower edge atan(2/3)
    // too; ignoring the lower edge leaves the parent's.
    EXPECT_NEAR(pGen->MaxIncidentEdgeAngle(hNode, V3f(2, 5, 0), false), std::atan(3.0f / 2.0f), 1e-5f);
    EXPECT_NEAR(pGen->MaxIncidentEdgeAngle(hNode, V3f(-1, 5, 0), true), std::atan(1.0f / 3.0f), 1e-5f);
    // Within the 45-degree cone and clear / within it but the parent edge
    // cuts the box / outside the cone.
    EXPECT_TRUE(pGen->CanMoveNodeTo(hNode, V3f(-0.5f, 5, 0), false, false));
    EXPECT_FALSE(pGen->CanMoveNodeTo(hNode, V3f(-3.5f, 5, 0), false, true));
    EXPECT_TRUE(pGen->CanMoveNodeTo(hNode, V3f(1.5f, 5.5f, 0), false, true));
    graph.SetNodePosition(hUpper, V3f(3.5f, 9, 0));  // the parent now stands over the box
    EXPECT_FALSE(pGen->CanMoveNodeTo(hNode, V3f(1.5f, 6.5f, 0), true, false));
    EXPECT_TRUE(pGen->CanMoveNodeTo(hNode, V3f(1.5f, 6.5f, 0), true, true));
}

// The stage lines go to the debug output and the stage texts to the monitor;
// a cancelled ground visibility job keeps no ground terminators.
TEST(SupportForestGenerator, InitializeGraphReportsItsStagesAndCanBeCancelled)
{
    for (bool bCancel : {false, true}) {
        auto pGen = MakeGenerator();
        voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(-1, 2, -1), V3f(1, 3, 1));
        MeshChanged(*pGen);
        xgm::TrivialParallelJobManager jobs;
        pGen->m_pJobManager = &jobs;
        // Two stage texts, then the job's first report.
        voxeltest::CancellingMonitor monitor(bCancel ? 3 : -1);
        pGen->m_pProgress = &monitor;
        xgm::DebugOutputCapture capture;
        Seed(*pGen, {Tip(V3f(0, 2, 0))});
        const std::string sText = capture.Text();
        EXPECT_NE(sText.find("[SupportForestGenerator] InitializeGraph: tips took "), std::string::npos);
        EXPECT_NE(sText.find("[SupportForestGenerator] InitializeGraph: object terminators took "),
                  std::string::npos);
        EXPECT_NE(sText.find("[SupportForestGenerator] InitializeGraph: ground terminators took "),
                  std::string::npos);
        EXPECT_EQ(monitor.vTexts, (std::vector<std::string>{"Sampling surface...", "Sampling ground plane..."}));
        EXPECT_EQ(Nodes(*pGen->GetSupportGraph(), IsGroundNode).empty(), bCancel);
        EXPECT_EQ(Nodes(*pGen->GetSupportGraph(), IsTipNode).size(), 1u);
    }
}

// ---- terminator sampling ------------------------------------------------------------------

// A 10 x 10 square through the origin tilted by the angle (degrees) from
// horizontal, so its normal is that far from the up axis.
void AppendTiltedSquare(xgm::VFTriangleMesh& mesh, float fDegrees)
{
    const float t = fDegrees * static_cast<float>(M_PI / 180.0);
    const V3f vU(1, 0, 0), vV(0, std::sin(t), -std::cos(t));
    const V3f c(0, 5, 0);
    const unsigned a = mesh.AppendVertex(c - vU * 5 - vV * 5), b = mesh.AppendVertex(c + vU * 5 - vV * 5),
                   d = mesh.AppendVertex(c + vU * 5 + vV * 5), e = mesh.AppendVertex(c - vU * 5 + vV * 5);
    mesh.AppendTriangle(a, b, d);
    mesh.AppendTriangle(a, d, e);
}

TEST(SupportForestGenerator, ObjectSamplingAngleAndDensity)
{
    struct Case
    {
        float fTilt, fDensity;
        bool bSamples;
    } cases[] = {{0, 1, true}, {59, 1, true}, {61, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        auto pGen = MakeGenerator();
        AppendTiltedSquare(*pGen->m_pSurface->GetMesh(), c.fTilt);
        MeshChanged(*pGen);
        pGen->m_fSurfaceSampleDensity = c.fDensity;
        std::vector<V3f> vPoints;
        pGen->SampleObjectTerminators(vPoints, V3f(0, 1, 0), 60.0f);
        EXPECT_EQ(!vPoints.empty(), c.bSamples) << c.fTilt << " degrees, density " << c.fDensity;
    }
}

TEST(SupportForestGenerator, GroundSampleUnderLowOverhangIsDropped)
{
    auto pGen = MakeGenerator();
    // A slab whose underside is lower than the foot height.
    voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(-3, 0.3f, -3), V3f(3, 1, 3));
    MeshChanged(*pGen);
    xgm::VFTriangleMesh scratch;
    EXPECT_FALSE(pGen->IsGroundSampleVisible(V3f(0, 0, 0), 2.0f, 0.5f, 0.5f, &scratch));
    EXPECT_GT(scratch.GetTriangleCount(), 0u) << "the foot volume was tested";
    scratch.Clear(false);
    EXPECT_TRUE(pGen->IsGroundSampleVisible(V3f(20, 0, 0), 2.0f, 0.5f, 0.5f, &scratch));
    EXPECT_EQ(scratch.GetTriangleCount(), 0u) << "no volume is built where the box test finds nothing";
    // Outside the bed region: dropped before any geometry test.
    pGen->m_bUseBedRegion = true;
    pGen->m_BedRegion = Wm4::AxisAlignedBox3f(-10, 10, -100, 100, -10, 10);
    EXPECT_FALSE(pGen->IsGroundSampleVisible(V3f(20, 0, 0), 2.0f, 0.5f, 0.5f, &scratch));
    EXPECT_EQ(scratch.GetTriangleCount(), 0u);
}

TEST(SupportForestGenerator, GroundVisibilityJobGivesTheSameSetOnAnyWorkerCount)
{
    auto Sample = [](xgm::IParallelJobManager* pManager) {
        auto pGen = MakeGenerator();
        xgm::VFTriangleMesh& mesh = *pGen->m_pSurface->GetMesh();
        voxeltest::AppendBox(mesh, V3f(-4, 4, -4), V3f(4, 5, 4));
        voxeltest::AppendBox(mesh, V3f(-1, 0, -1), V3f(1, 4, 1));
        voxeltest::AppendBox(mesh, V3f(2, 0.2f, 2), V3f(3, 1, 3));
        MeshChanged(*pGen);
        pGen->m_pJobManager = pManager;
        std::vector<V3f> vPoints;
        pGen->SampleGroundTerminators(vPoints, 0.5f, pGen->m_GroundFrame);
        return vPoints;
    };
    samplingtest::ThreadedJobManager one(1), eight(8);
    const std::vector<V3f> v1 = Sample(&one);
    const std::vector<V3f> v8 = Sample(&eight);
    const std::vector<V3f> vNone = Sample(nullptr);
    // A wide block standing on the ground: the job reads the object's volume
    // first, so no foot is kept deep inside it, where no surface is near
    // enough for the geometry tests to see it.
    auto pGen = MakeGenerator();
    voxeltest::AppendBox(*pGen->m_pSurface->GetMesh(), V3f(-8, 0, -8), V3f(8, 2, 8));
    MeshChanged(*pGen);
    pGen->m_pJobManager = &eight;
    std::vector<V3f> vWide;
    pGen->SampleGroundTerminators(vWide, 0.5f, pGen->m_GroundFrame);
    ASSERT_FALSE(vWide.empty());
    for (const V3f& p : vWide) {
        EXPECT_FALSE(std::fabs(p.X()) < 7.5f && std::fabs(p.Z()) < 7.5f) << p.X() << " " << p.Z();
    }
    ASSERT_FALSE(v1.empty());
    EXPECT_EQ(v1, v8);
    // Neither path keeps a foot under the pillar or the low block.
    for (const auto* pSet : {&v1, &vNone}) {
        for (const V3f& p : *pSet) {
            EXPECT_FALSE(std::fabs(p.X()) < 1.0f && std::fabs(p.Z()) < 1.0f);
            EXPECT_FALSE(p.X() > 2.0f && p.X() < 3.0f && p.Z() > 2.0f && p.Z() < 3.0f);
        }
    }
}

}  // namespace
