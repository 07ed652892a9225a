// The tidying passes of the support forest generator on small hand-built
// forests with the world Y axis up (post radius 0.5, draft 45 degrees): struts
// and their load halving, bracing, pruning, the optimiser's moves, and which
// passes a generation run makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SamplingTestUtil.h"
#include "SupportForestTestUtil.h"
#include "fabrication/Generic3DPrintPolicy.h"
#include "fabrication/StandardSupportPolicies.h"
#include "platform/DebugOutput.h"

namespace {

using namespace supportforesttest;

// Nodes linked downward in the given order; the first may be a tip and the
// last a ground node.
std::vector<NodeHandle> Post(Scene& s, const std::vector<V3f>& vPoints, bool bTip = true, bool bGround = true)
{
    std::vector<NodeHandle> v;
    for (size_t i = 0; i < vPoints.size(); ++i) {
        v.push_back(s.Node(vPoints[i]));
        if (i > 0) {
            // Each point is joined to the one before it, so the points must run from top to
            // bottom.
            s.Join(v[i - 1], v[i]);
        }
    }
    // The list needs at least one point, because front() and back() are undefined on an empty
    // vector. With a single point both flags land on the same node.
    v.front()->bIsTip = bTip;
    v.back()->bIsGround = bGround;
    return v;
}

// Writes the graph as text so that two states can be compared with one string test. Links are
// written as node IDs, not handles, so graphs of separately built scenes compare too. The next
// free ID is included, which shows up a node that was added and removed again.
std::string Signature(SupportPostGraph& graph)
{
    // Positions to the bit.
    std::ostringstream s;
    // std::hexfloat prints floats exactly, so a difference in the last bit already changes the
    // string; default formatting would round it away.
    s << std::hexfloat << graph.nNextID << ' ' << graph.bIsEmpty << ';';
    for (const auto& n : graph.Nodes) {
        s << n.nID << ' ' << n.vPosition.X() << ' ' << n.vPosition.Y() << ' ' << n.vPosition.Z() << ' '
          << n.nSupportedCount << ' ' << (n.hNext == graph.None() ? -1 : n.hNext->nID) << " p";
        for (const auto& h : n.vParents) {
            s << h->nID << ',';
        }
        s << " b";
        for (const auto& h : n.vBranches) {
            s << h->nID << ',';
        }
        s << ';';
    }
    for (const auto& e : graph.vEdges) {
        s << e.hFrom->nID << '>' << e.hTo->nID << ':' << e.nTag << ':' << e.nKind << ';';
    }
    for (const auto& h : graph.TerminatorTops) {
        s << h->nID << ',';
    }
    return s.str();
}

// Takes its argument by value, so normalising leaves the caller's vector as it was.
V3f Unit(V3f v)
{
    v.Normalize();
    return v;
}

// ---- struts ---------------------------------------------------------------------------------

// A loaded node F (12 above it) at height 10 on its own post, and posts of
// other trees whose free nodes lie 5 away at 36.9 degrees from straight down,
// one toward +x and one toward +z.
struct StrutCase
{
    const char* pName;
    int nThreshold;
    int nOtherTrees;
    // Load expected on F afterwards. It starts at 12 and each strut halves it: 12, then 6, then 3.
    int nLoadLeft;
    size_t nStruts;
};

class StrutCases : public ::testing::TestWithParam<StrutCase>
{
};

TEST_P(StrutCases, HalveTheLoad)
{
    const StrutCase& c = GetParam();
    Scene s;
    const std::vector<NodeHandle> own = Post(s, {V3f(0, 10, 0), V3f(0, 5, 0), V3f(0, 0, 0)}, false, true);
    std::vector<NodeHandle> vTargets;
    const V3f vOffsets[] = {V3f(3, 0, 0), V3f(0, 0, 3)};
    // There are two offsets, so a case may ask for at most two other trees.
    for (int k = 0; k < c.nOtherTrees; ++k) {
        const V3f o = vOffsets[k];
        vTargets.push_back(Post(s, {o + V3f(0, 6, 0), o + V3f(0, 3, 0), o}, false, true).front());
    }
    const NodeHandle F = own[0];
    // The loads are set by hand, as no tip hangs on this post. They grow by one per node downward,
    // which lets the test tell a reduction carried down the chain from a plain overwrite.
    F->nSupportedCount = 12;
    own[1]->nSupportedCount = 13;
    own[2]->nSupportedCount = 14;
    s.Gen().m_nStrutThreshold = c.nThreshold;
    s.Gen().GenerateStruts();

    EXPECT_EQ(c.nLoadLeft, F->nSupportedCount);
    // What F loses, the nodes below lose too. With two struts F drops from 12 to 3, a loss of 9,
    // so these go from 13 to 4 and from 14 to 5.
    EXPECT_EQ(13 - (12 - c.nLoadLeft), own[1]->nSupportedCount) << "the halves go down the chain";
    EXPECT_EQ(14 - (12 - c.nLoadLeft), own[2]->nSupportedCount);
    // Must be an ASSERT: the loop below indexes vBranches up to the expected count.
    ASSERT_EQ(c.nStruts, F->vBranches.size());
    for (size_t k = 0; k < c.nStruts; ++k) {
        // Each strut heads for the next tree, in ID order for equal scores.
        EXPECT_GT(Unit(F->vBranches[k]->vPosition - F->vPosition).Dot(Unit(vTargets[k]->vPosition - F->vPosition)),
                  1.0f - 1e-5f);
        EXPECT_TRUE(PassesThrough(s.Graph(), F->vBranches[k], vTargets[k]));
    }
    if (c.nStruts == 2) {
        const float fApart = std::acos(Unit(F->vBranches[0]->vPosition - F->vPosition)
                                           .Dot(Unit(F->vBranches[1]->vPosition - F->vPosition)));
        // The two directions are (3, -4, 0) and (0, -4, 3), each of length 5, so the cosine is
        // 16/25 and the angle about 50 degrees, well over the limit checked.
        EXPECT_GE(fApart, 10.0f * kDegree);
    }
    ExpectConsistent(s.Graph());
}

// With threshold 5 the load of 6 left by the first strut still asks for a second, which leaves 3.
// With threshold 7 the 6 is already below it, so one strut is enough. Without another tree the
// load stays at 12.
INSTANTIATE_TEST_SUITE_P(
    Struts, StrutCases,
    ::testing::Values(StrutCase{"TwoStrutsLeaveThree", 5, 2, 3, 2}, StrutCase{"OneStrutLeavesSix", 7, 2, 6, 1},
                      StrutCase{"NoCandidateDropsTheNode", 5, 0, 12, 0}),
    [](const ::testing::TestParamInfo<StrutCase>& info) { return std::string(info.param.pName); });

// ---- bracing --------------------------------------------------------------------------------

// Post A (tip at 6, nodes at 5, 4, 2, 0.5, ground) and post B 3 to the side
// (tip at 8, nodes at 7, 4, 0.5, ground).
struct BraceScene
{
    Scene s;
    std::vector<NodeHandle> a, b;
    BraceScene()
    {
        a = Post(s, {V3f(0, 6, 0), V3f(0, 5, 0), V3f(0, 4, 0), V3f(0, 2, 0), V3f(0, 0.5f, 0), V3f(0, 0, 0)});
        b = Post(s, {V3f(3, 8, 0), V3f(3, 7, 0), V3f(3, 4, 0), V3f(3, 0.5f, 0), V3f(3, 0, 0)});
    }
    void SetSpacing(float fSpacing)
    {
        // Works on a fresh copy of the standard policy, so a spacing set here does not carry over
        // to another scene.
        auto pPolicy = std::make_shared<xgm::Generic3DPrintPolicy>(xgm::StandardSLAPolicy());
        pPolicy->m_fBraceSpacing = fSpacing;
        s.Gen().m_pPolicy = pPolicy;
    }
    // Braces ending on a node of post A; the brace just above A's foot.
    int BracesOntoA()
    {
        int n = 0;
        for (const auto& e : s.Graph().vEdges) {
            // The vector a holds the nodes made in the constructor, so a brace that ends on a node
            // inserted later is not counted.
            n += (e.nKind == 1 && std::find(a.begin(), a.end(), e.hTo) != a.end()) ? 1 : 0;
        }
        return n;
    }
    int BracesAboveFootOfA()
    {
        int n = 0;
        for (const auto& e : s.Graph().vEdges) {
            // The height 1.25 is halfway between A's nodes at 0.5 and 2. The brace is recognised
            // by its upper-list end on A, and its other end must then lie on post B at the same
            // height.
            if (e.nKind == 1 && (e.hFrom->vPosition - V3f(0, 1.25f, 0)).Length() < 1e-5f) {
                EXPECT_LT((e.hTo->vPosition - V3f(3, 1.25f, 0)).Length(), 1e-5f);
                ++n;
            }
        }
        return n;
    }
    int Braces()
    {
        int n = 0;
        for (const auto& e : s.Graph().vEdges) {
            n += e.nKind == 1 ? 1 : 0;
        }
        return n;
    }
};

TEST(SupportBracing, SpacingBracesOnlyWhenThePathSpansMoreThanTheSpacing)
{
    struct Case
    {
        float fSpacing;
        int nOntoA;
    };
    // Post A spans exactly 6.
    for (const Case& c : {Case{6.0f, 0}, Case{3.0f, 1}}) {
        // Spacing 6 equals A's span and gives no brace onto A, which pins the comparison as
        // strict; spacing 3 gives one. The brace above the foot is expected for both.
        SCOPED_TRACE(c.fSpacing);
        BraceScene scene;
        scene.SetSpacing(c.fSpacing);
        scene.s.Gen().GenerateBracing();
        EXPECT_EQ(1, scene.BracesAboveFootOfA());
        EXPECT_EQ(c.nOntoA, scene.BracesOntoA());
        ExpectConsistent(scene.s.Graph());
    }
}

TEST(SupportBracing, RunOnlyForSpacingsStrictlyBetweenOneAndHundred)
{
    for (float fSpacing : {1.0f, 100.0f, 5.0f}) {
        SCOPED_TRACE(fSpacing);
        BraceScene scene;
        scene.SetSpacing(fSpacing);
        // With no rounds the run neither prunes nor optimises, so the posts reach the bracing as
        // they were built.
        scene.s.Gen().m_nOptimizeRounds = 0;
        scene.s.Gen().Generate(nullptr);
        // Counts braces of both sorts, so zero at 1 and at 100 means that even the one above the
        // foot is absent. Both limits are therefore exclusive.
        EXPECT_EQ(fSpacing == 5.0f, scene.Braces() > 0);
    }
}

// ---- pruning --------------------------------------------------------------------------------

struct PruneCase
{
    const char* pName;
    std::function<void(Scene&)> fRun;
};

class PruneCases : public ::testing::TestWithParam<PruneCase>
{
};

TEST_P(PruneCases, Behave)
{
    Scene scene;
    GetParam().fRun(scene);
    // Runs after every case, so a refused reroute must leave a consistent graph just as a
    // successful one must.
    ExpectConsistent(scene.Graph());
}

// D at height 10 hangs on one chain to the ground (drop 10); a free node T of
// another tree at height yT, 3 to the side.
struct DropScene
{
    std::vector<NodeHandle> d, t;
    DropScene(Scene& s, float yT, bool bJunction)
    {
        // d[1] is D, d[2] and d[3] are the chain below it and d[4] is the ground node; in the
        // other post t[1] is T.
        d = Post(s, {V3f(0, 11, 0), V3f(0, 10, 0), V3f(0, 5, 0), V3f(0, 0.5f, 0), V3f(0, 0, 0)});
        // The second tip gives D two parents, which makes it a junction.
        if (bJunction) {
            NodeHandle hSecond = s.Node(V3f(0.5f, 11, 0));
            hSecond->bIsTip = true;
            s.Join(hSecond, d[1]);
        }
        t = Post(s, {V3f(3, yT + 1, 0), V3f(3, yT, 0), V3f(3, 0.5f, 0), V3f(3, 0, 0)});
        // Tree IDs come last, when all the links of both posts are in place.
        s.Graph().AssignTreeIDs();
    }
};

const PruneCase kPruneCases[] = {
    {"RerouteWhenTheDropIsBelowSevenTenths",
     [](Scene& s) {
         // From 10 down to 3.5 is a drop of 6.5, below 0.7 x 10 = 7. The height counts, not the
         // length of the new post, which is about 7.16 and would fail.
         DropScene scene(s, 3.5f, false);
         // The IDs are copied before pruning because the nodes are removed by it; their handles
         // must not be followed afterwards.
         const int32_t nCut1 = scene.d[2]->nID, nCut2 = scene.d[3]->nID;
         EXPECT_TRUE(s.Gen().PruneBranches(""));
         EXPECT_TRUE(PassesThrough(s.Graph(), scene.d[1], scene.t[1]));
         for (const auto& n : s.Graph().Nodes) {
             EXPECT_TRUE(n.nID != nCut1 && n.nID != nCut2) << "the cut chain nodes are removed";
         }
         EXPECT_TRUE(scene.d[4]->vParents.empty()) << "the foot stays without parents";
     }},
    {"NoRerouteAtExactlySevenTenths",
     [](Scene& s) {
         // From 10 down to 3 is a drop of exactly 7, which is not below the limit, so equality
         // does not count as worth rerouting.
         DropScene scene(s, 3.0f, false);
         EXPECT_FALSE(SupportForestGenerator::IsWorthRerouting(scene.d[1], scene.d[4], scene.t[1]));
         const std::string sBefore = Signature(s.Graph());
         EXPECT_FALSE(s.Gen().PruneBranches(""));
         EXPECT_EQ(sBefore, Signature(s.Graph()));
     }},
    {"JunctionIsNeverRerouted",
     [](Scene& s) {
         // T sits at 3.5 as in the case that does reroute, so the second tip on D is the one
         // difference that can stop it.
         DropScene scene(s, 3.5f, true);
         const std::string sBefore = Signature(s.Graph());
         EXPECT_FALSE(s.Gen().PruneBranches(""));
         EXPECT_EQ(sBefore, Signature(s.Graph()));
     }},
    {"EqualHeightsHigherIdFirst",
     [](Scene& s) {
         // D1 (lower ID) could join D2's chain; D2 (higher ID) goes first,
         // reroutes to T and cuts that chain, so D1 stays as it is.
         const auto d1 = Post(s, {V3f(-3, 11, 0), V3f(-3, 10, 0), V3f(-3, 0.5f, 0), V3f(-3, 0, 0)});
         // Must be built after d1 to get the higher ID. D1 could reach this chain's node at height
         // 5 (3 across, 5 down), but not T directly: 6 across and 4.5 down is about 53 degrees,
         // beyond the draft of 45.
         const auto d2 = Post(s, {V3f(0, 11, 0), V3f(0, 10, 0), V3f(0, 5, 0), V3f(0, 0.5f, 0), V3f(0, 0, 0)});
         const auto t = Post(s, {V3f(3, 6.5f, 0), V3f(3, 5.5f, 0), V3f(3, 0.5f, 0), V3f(3, 0, 0)});
         s.Graph().AssignTreeIDs();
         EXPECT_TRUE(s.Gen().PruneBranches(""));
         EXPECT_TRUE(PassesThrough(s.Graph(), d2[1], t[1]));
         EXPECT_EQ(d1[2], d1[1]->hNext);
     }},
};

INSTANTIATE_TEST_SUITE_P(Pruning, PruneCases, ::testing::ValuesIn(kPruneCases),
                         [](const ::testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.pName); });

// ---- optimisation ---------------------------------------------------------------------------

// A post under a tip h above its first node, 3 from a wall that draws it.
struct WallScene
{
    Scene s;
    std::vector<NodeHandle> post;
    explicit WallScene(float h, bool bJunction = false)
    {
        // The near face of the wall is at x = 3, so a move toward it has a positive X.
        s.AddBox(V3f(3, 0, -20), V3f(4, 20, 20));
        post = Post(s, {V3f(0, 10 + h, 0), V3f(0, 10, 0), V3f(0, 0.5f, 0), V3f(0, 0, 0)});
        // The second tip makes the first post node a junction of three edges: two from tips and
        // one downward.
        if (bJunction) {
            NodeHandle hTip = s.Node(V3f(-0.5f, 10 + h, 0.5f));
            hTip->bIsTip = true;
            s.Join(hTip, post[1]);
        }
    }
};

TEST(SupportOptimisation, StepFactorsFromOneDownToOneSixtyFourth)
{
    struct Case
    {
        float h;          // tip height above the first node, which limits its lean
        float fStep;      // the accepted step, in units of 3 post radii
    };
    // A full step is 3 x 0.5 = 1.5, halved until the edge to the tip leans at most 45 degrees,
    // that is until the step is no longer than h. For h = 2 the full 1.5 fits. For 0.03, 1.5/32 =
    // 0.047 is too long and 1.5/64 = 0.023 fits. For 0.02 even that is too long, so the node
    // stays.
    for (const Case& c : {Case{2.0f, 1.0f}, Case{0.03f, 1.0f / 64.0f}, Case{0.02f, 0.0f}}) {
        SCOPED_TRACE(c.h);
        WallScene scene(c.h);
        // One round, so the distance moved is a single step and not a sum.
        scene.s.Gen().m_nOptimizeRounds = 1;
        const V3f vBefore = scene.post[1]->vPosition;
        scene.s.Gen().OptimizateSupportGraph2();
        const V3f vMove = scene.post[1]->vPosition - vBefore;
        EXPECT_NEAR(vMove.Length(), c.fStep * 1.5f, 1e-5f);
        // Not a strict comparison, because the last case expects no move at all.
        EXPECT_GE(vMove.X(), 0.0f) << "toward the wall";
        EXPECT_NEAR(vMove.Y(), 0.0f, 1e-6f);
    }
}

TEST(SupportOptimisation, FixedNodesStayAndMovesKeepWithinTheCone)
{
    WallScene scene(2.0f);
    SupportForestGenerator& gen = scene.s.Gen();
    // A second post that lands on the object.
    const auto landing = Post(scene.s, {V3f(1, 8, 2), V3f(1, 7, 2), V3f(1, 6, 2)}, true, false);
    landing.back()->bIsObject = true;
    const V3f vLanding = landing.back()->vPosition;
    const V3f vTip = scene.post[0]->vPosition;
    // Taken before the run: the ground node may move, but its offset from the node above must stay
    // the same.
    const V3f vFootOffset = scene.post[3]->vPosition - scene.post[2]->vPosition;
    gen.OptimizateSupportGraph2();
    EXPECT_EQ(vTip, scene.post[0]->vPosition);
    EXPECT_EQ(vLanding, landing.back()->vPosition);
    EXPECT_NE(V3f(1, 7, 2), landing[1]->vPosition) << "the node above the landing moves";
    EXPECT_GT(scene.post[1]->vPosition.X(), 0.5f);
    EXPECT_GT(scene.post[2]->vPosition.X(), 0.5f) << "the foot's upper node moves";
    const V3f vOffset = scene.post[3]->vPosition - scene.post[2]->vPosition;
    EXPECT_LT((vOffset - vFootOffset).Length(), 1e-5f) << "the ground node follows it";
    for (NodeHandle h = scene.s.Graph().Nodes.begin(); h != scene.s.Graph().None(); ++h) {
        if (h->bIsTip || h->bIsGround || h->bIsObject) {
            continue;
        }
        const bool bLowerIsGround = h->hNext != scene.s.Graph().None() && h->hNext->bIsGround;
        EXPECT_LE(gen.MaxIncidentEdgeAngle(h, h->vPosition, bLowerIsGround), 45.0f * kDegree + 1e-4f);
        // The post radius of 0.5 is added to the centre, so the centre must stay below x = 2.5.
        EXPECT_LT(h->vPosition.X() + 0.5f, 3.0f) << "clear of the wall";
    }
    ExpectConsistent(scene.s.Graph());
}

TEST(SupportOptimisation, EmptyGraphStopsAfterTheFirstRound)
{
    std::vector<std::string> vLines;
    const xgm::DebugOutputHandler previous =
        xgm::SetDebugOutputHandler([&vLines](const char* p) { vLines.push_back(p); });
    Scene scene;
    scene.Gen().OptimizateSupportGraph2();
    // The handler writes into the local vLines, so the previous one must be back before this
    // function ends.
    xgm::SetDebugOutputHandler(previous);
    std::vector<std::string> vRounds;
    for (const std::string& s : vLines) {
        if (s.find("] round ") != std::string::npos) {
            vRounds.push_back(s);
        }
    }
    // Must be an ASSERT, since the next check reads the first entry. A single round line shows
    // that a round which updates nothing ends the loop.
    ASSERT_EQ(1u, vRounds.size());
    EXPECT_NE(std::string::npos, vRounds[0].find("round 1 - updated 0, skipped 0, max step was 0.000000"));
}

TEST(SupportOptimisation, OneAndEightWorkersMoveTheNodesAlike)
{
    // The junction occurs three times in the node list, so three blocks add
    // into its force.
    std::string sReference;
    samplingtest::ThreadedJobManager one(1), eight(8);
    // Null runs the pass without a job manager. The casts give the braced list one element type.
    for (xgm::IParallelJobManager* pJobs : {static_cast<xgm::IParallelJobManager*>(nullptr),
                                            static_cast<xgm::IParallelJobManager*>(&one),
                                            static_cast<xgm::IParallelJobManager*>(&eight)}) {
        WallScene scene(2.0f, true);
        scene.s.Gen().m_pJobManager = pJobs;
        scene.s.Gen().m_nOptimizeRounds = 6;
        scene.s.Gen().OptimizateSupportGraph2();
        // The comparison is exact to the bit. Floating-point sums depend on their order, so the
        // blocks' shares of a force must be added in the same order whatever the number of
        // workers.
        const std::string sSignature = Signature(scene.s.Graph());
        if (sReference.empty()) {
            sReference = sSignature;
            // Makes sure the node moved; otherwise three untouched graphs would match and prove
            // nothing.
            EXPECT_GT(scene.post[1]->vPosition.X(), 0.0f);
        }
        EXPECT_EQ(sReference, sSignature);
    }
}

// ---- the passes of a run ----------------------------------------------------------------

TEST(SupportRunPasses, RoundsAndThresholdChooseThePasses)
{
    struct Case
    {
        int nRounds;
        int nThreshold;
        std::vector<std::string> vPasses;
    };
    // INT_MAX as threshold keeps the struts out. Struts do not depend on the rounds, so they
    // appear with 0 rounds, while pruning and optimising need at least one.
    const Case cases[] = {
        {0, INT_MAX, {}},
        {0, 5, {"Generating struts..."}},
        // Nothing to prune: one pass before and one after the optimisation.
        {3, INT_MAX, {"Pruning... (Pass 1/5)", "Optimizing %1 nodes\n", "Pruning... (Pass 1/5)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRounds);
        Scene s;
        Post(s, {V3f(0, 6, 0), V3f(0, 5, 0), V3f(0, 0.5f, 0), V3f(0, 0, 0)});
        voxeltest::CancellingMonitor monitor;
        s.Gen().m_pProgress = &monitor;
        s.Gen().m_nOptimizeRounds = c.nRounds;
        s.Gen().m_nStrutThreshold = c.nThreshold;
        s.Gen().Generate(nullptr);
        std::vector<std::string> vPasses;
        for (const std::string& sText : monitor.vTexts) {
            // rfind with position 0 tests for a prefix. Texts of other stages are dropped, and the
            // order of the rest is kept and compared.
            if (sText.rfind("Pruning", 0) == 0 || sText.rfind("Optimizing", 0) == 0 || sText == "Generating struts...") {
                vPasses.push_back(sText);
            }
        }
        EXPECT_EQ(c.vPasses, vPasses);
    }
}

}  // namespace
