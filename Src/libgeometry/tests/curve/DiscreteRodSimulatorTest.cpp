/*
 * Measures contact forces by letting a rod take a step against flat surfaces and reading how far
 * its points moved. The helpers build a plane and a rod without gravity or iterations, so that
 * displacement in one step equals force and can be compared with a number. A contact is accepted
 * once its rod and its surface have both been added to the simulator, and it acts from the next
 * Step on. The last test leaves the rod's own physics on and compares whole trajectories computed
 * with and without worker threads.
 */
#include "curve/DiscreteRodSimulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SamplingTestUtil.h"
#include "curve/DiscreteRod.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "spatial/IMeshOctree.h"

namespace xgm {
namespace {

typedef std::vector<Wm4::Vector3f> Points;

// The plane z = fHeight, 20 x 20 with normals +Z (or -Z when flipped), its
// octree built.
std::shared_ptr<GSurface> Plane(float fHeight = 0.0f)
{
    auto pMesh = new VFTriangleMesh;
    samplingtest::AddPlane(*pMesh, 10.0f, 10);
    // Changes z alone, before the surface is built, so that the surface and its octree see the
    // final height.
    for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        pMesh->GetVertex(*it, p);
        p.Z() = fHeight;
        pMesh->SetVertex(*it, p);
    }
    auto pSurface = std::make_shared<GSurface>(pMesh, nullptr, true);
    // Both results are thrown away: the query is made for its side effect on the octree, before a
    // simulator uses the surface.
    Wm4::Vector3f vNearest;
    unsigned tID;
    pSurface->GetOctree().FindNearestPoint(Wm4::Vector3f(0, 0, 1), vNearest, tID);
    return pSurface;
}

// A free rod of n points along x at height fHeight that neither falls nor
// straightens within a step: its displacement in one step is the force it got.
std::shared_ptr<DiscreteRod> FloatingRod(int n, float fHeight)
{
    Points v;
    for (int i = 0; i < n; ++i) {
        // Seven points run from x = -3 to 3 and four from -3 to 0, well inside the plane's border
        // at 10, so no rim triangle is ever nearest.
        v.push_back(Wm4::Vector3f(static_cast<float>(i) - 3.0f, 0.5f, fHeight));
    }
    auto pRod = std::make_shared<DiscreteRod>();
    pRod->Initialize(v, 0, 0);
    pRod->m_vGravity = Wm4::Vector3f::ZERO;
    // With no iterations a pushed point does not drag its neighbours along, so each displacement
    // belongs to one point.
    pRod->m_nIterations = 0;
    return pRod;
}

// vBefore must come from the same rod, read before the step, as entries are paired by index.
Points Displacements(const DiscreteRod& rod, const Points& vBefore)
{
    Points x;
    rod.GetPositions(x);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] -= vBefore[i];
    }
    return x;
}

// The expected scale is 2 - fHeight below height 1 and drops to zero from 1 on, so the force jumps
// at the distance instead of fading out.
struct PenaltyCase
{
    float fHeight;      // of the rod above the plane, in units of the distance a
    float fForceScale;  // expected force along -N, in units of the strength
};

class PenaltyForceTest : public ::testing::TestWithParam<PenaltyCase>
{
};

TEST_P(PenaltyForceTest, GrowsFromTheStrengthAtTheDistanceToTwiceItOnTheSurface)
{
    // The strength is not passed to the simulator, so 0.01 has to match what it applies by itself.
    // At height 0.5 the rod floats at 0.2 and each pushed point moves by -1.5 * 0.01 = -0.015.
    const float a = 0.4f, fStrength = 0.01f;
    auto pPlane = Plane();
    auto pRod = FloatingRod(7, GetParam().fHeight * a);
    DiscreteRodSimulator simulator;
    simulator.AddRod(pRod);
    simulator.AddCollisionSurface(pPlane);
    simulator.AddRodCollision(pRod, pPlane, a);
    Points vBefore;
    pRod->GetPositions(vBefore);
    simulator.Step();
    const Points vMoves = Displacements(*pRod, vBefore);
    for (size_t i = 0; i < vMoves.size(); ++i) {
        // Two points at either end get no contact force, which leaves 2, 3 and 4 of the seven.
        // Adding to i avoids the unsigned wrap that size() - 2 would give on a very short rod.
        const bool bSkipped = i < 2 || i + 2 >= vMoves.size();
        const float fExpected = bSkipped ? 0.0f : -GetParam().fForceScale * fStrength;
        EXPECT_NEAR(vMoves[i].Z(), fExpected, 1e-6f) << i;
        EXPECT_NEAR(vMoves[i].X(), 0.0f, 1e-6f) << i;
        // The push must not stay behind as an external force, or it would act again in the
        // following step.
        EXPECT_EQ(pRod->GetExternalForce(static_cast<unsigned>(i)), Wm4::Vector3f::ZERO) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, PenaltyForceTest,
                         ::testing::Values(PenaltyCase{0.5f, 1.5f}, PenaltyCase{0.0f, 2.0f},
                                           PenaltyCase{1.0f, 0.0f}, PenaltyCase{1.5f, 0.0f}));

// Both rods float at 0.1. The short one is well within its distance of 1, but its four points all
// belong to the two skipped at each end. The long one has points to push, but its contact was
// added without a distance. The comparison is exact because no force may be added at all.
TEST(DiscreteRodSimulatorTest, ShortRodsAndContactsWithoutDistanceGetNoForce)
{
    auto pPlane = Plane();
    auto pShort = FloatingRod(4, 0.1f);
    auto pLong = FloatingRod(7, 0.1f);
    DiscreteRodSimulator simulator;
    simulator.AddRod(pShort);
    simulator.AddRod(pLong);
    simulator.AddCollisionSurface(pPlane);
    simulator.AddRodCollision(pShort, pPlane, 1.0f);
    simulator.AddRodCollision(pLong, pPlane);
    Points vShort, vLong;
    pShort->GetPositions(vShort);
    pLong->GetPositions(vLong);
    simulator.Step();
    for (const Wm4::Vector3f& v : Displacements(*pShort, vShort)) {
        EXPECT_EQ(v, Wm4::Vector3f::ZERO);
    }
    for (const Wm4::Vector3f& v : Displacements(*pLong, vLong)) {
        EXPECT_EQ(v, Wm4::Vector3f::ZERO);
    }
}

TEST(DiscreteRodSimulatorTest, ContactsWithTwoSurfacesAddUp)
{
    auto pBelow = Plane(0.0f);
    auto pAbove = Plane(1.0f);  // its normals point up too: both push down
    auto pRod = FloatingRod(7, 0.5f);
    DiscreteRodSimulator simulator;
    simulator.AddRod(pRod);
    simulator.AddCollisionSurface(pBelow);
    simulator.AddCollisionSurface(pAbove);
    simulator.AddRodCollision(pRod, pBelow, 1.0f);
    simulator.AddRodCollision(pRod, pAbove, 1.0f);
    Points vBefore;
    pRod->GetPositions(vBefore);
    simulator.Step();
    // The rod is 0.5 from either plane, which gives 1.5 * 0.01 from each and -0.03 together. If
    // one contact replaced the other the result would be -0.015, and if the upper plane pushed the
    // other way, zero.
    EXPECT_NEAR(Displacements(*pRod, vBefore)[3].Z(), -2 * 1.5f * 0.01f, 1e-6f);
}

TEST(DiscreteRodSimulatorTest, AContactWithAnUnknownRodOrSurfaceIsDropped)
{
    auto pPlane = Plane();
    auto pRod = FloatingRod(7, 0.1f);
    DiscreteRodSimulator simulator;
    // Here rod and surface are both unknown; in the second call the rod is known and the surface
    // still is not. Adding the rod in between does not revive the first contact.
    simulator.AddRodCollision(pRod, pPlane, 1.0f);
    simulator.AddRod(pRod);
    simulator.AddRodCollision(pRod, pPlane, 1.0f);
    EXPECT_TRUE(simulator.GetContacts().empty());
    Points vBefore;
    pRod->GetPositions(vBefore);
    simulator.Step();
    EXPECT_EQ(Displacements(*pRod, vBefore)[3], Wm4::Vector3f::ZERO);
}

TEST(DiscreteRodSimulatorTest, WorkerThreadsGiveTheSamePositions)
{
    auto pPlane = Plane();
    std::vector<Points> vResults;
    for (unsigned nThreads : {0u, 4u}) {
        Points v;
        for (int i = 0; i < 40; ++i) {
            // The heights cycle through 0.35, 0.36 and 0.37, all below the contact distance of
            // 0.4, so contacts act from the first step.
            v.push_back(Wm4::Vector3f(0.1f * static_cast<float>(i) - 2.0f, 0.3f, 0.35f + 0.01f * static_cast<float>(i % 3)));
        }
        auto pRod = std::make_shared<DiscreteRod>();
        pRod->Initialize(v, DiscreteRod::ClampedEnd, 0);
        // Declared before the simulator and so destroyed after it, which keeps the pointer given
        // to SetJobManager valid for the simulator's whole life.
        samplingtest::ThreadedJobManager threads(nThreads);
        DiscreteRodSimulator simulator;
        if (nThreads > 0) {
            simulator.SetJobManager(&threads);
        }
        simulator.AddRod(pRod);
        simulator.AddCollisionSurface(pPlane);
        simulator.AddRodCollision(pRod, pPlane, 0.4f);
        for (int k = 0; k < 20; ++k) {
            simulator.Step();
        }
        Points x;
        pRod->GetPositions(x);
        vResults.push_back(x);
    }
    // Compared bit for bit: how the work is split among threads must not change even the rounding.
    EXPECT_EQ(vResults[0], vResults[1]);
}

}  // namespace
}  // namespace xgm
