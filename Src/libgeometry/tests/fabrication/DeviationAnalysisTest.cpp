// The deviation (clearance) analysis on small fixtures with known distances:
// two plates d apart judged at exactly d, raised vertices of a plate whose
// violating fans touch at a vertex or along an edge, an edge passing closer
// than the clearance while its vertices stay clear, concentric spheres d
// apart, and the distance caches as a counting job manager sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "fabrication/DeviationDefect.h"
#include "fabrication/MeshDeviationAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MinDistances.h"
#include "mesh_processing/ParallelJobs.h"

namespace {

using Wm4::Vector3f;
using xgm::GSurface;
using xgm::MeshDeviationAnalysis;

std::shared_ptr<GSurface> OwnSurface(xgm::VFTriangleMesh* pMesh) { return std::make_shared<GSurface>(pMesh, nullptr, true); }

// An n x n grid of unit squares in z = fZ from the origin, each square split
// along its (i, j)-(i+1, j+1) diagonal; the vertices in vRaised (grid
// coordinates) are lifted by fLift.
std::shared_ptr<GSurface> DeviationPlate(int n, float fZ, const std::vector<std::pair<int, int>>& vRaised = {},
                                float fLift = 0.0f, float fSize = 1.0f, float fOrigin = 0.0f)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    auto Id = [n](int i, int j) { return unsigned(j * (n + 1) + i); };
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const bool bRaised = std::find(vRaised.begin(), vRaised.end(), std::make_pair(i, j)) != vRaised.end();
            pMesh->AppendVertex(Vector3f(fOrigin + fSize * float(i), fOrigin + fSize * float(j),
                                         fZ + (bRaised ? fLift : 0.0f)));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            pMesh->AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            pMesh->AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
    return OwnSurface(pMesh);
}

// A ground plate far larger than the fixtures above it.
std::shared_ptr<GSurface> DeviationGround(float fZ) { return DeviationPlate(2, fZ, {}, 0.0f, 20.0f, -20.0f); }

std::shared_ptr<GSurface> DeviationSphere(float r, int nStacks, int nSlices)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = r;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(*pMesh);
    return OwnSurface(pMesh);
}

// Runs every job on the calling thread and counts them.
class CountingDistanceJobs : public xgm::IParallelJobManager
{
public:
    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction* pProgress) override
    {
        ++nJobs;
        return xgm::TrivialParallelJobManager().RunJob(pJob, pProgress);
    }
    int nJobs = 0;
};

struct DeviationRig
{
    explicit DeviationRig(std::shared_ptr<GSurface> pSource, std::shared_ptr<GSurface> pTarget, int nMode, float fThreshold)
    {
        analysis.Initialize(pSource, pTarget, nMode);
        analysis.ResetDefaults(fThreshold);
        analysis.SetJobManager(&jobs);
        connection = analysis.m_ResultsChangedSignal.Connect([this] { ++nSignals; });
    }
    ~DeviationRig() { connection.Disconnect(); }
    std::vector<std::set<unsigned>> Regions() const
    {
        std::vector<std::set<unsigned>> v;
        for (const auto& pDefect : analysis.GetDefects()) {
            std::vector<unsigned> vTris;
            pDefect->GetTriangles(vTris);
            v.emplace_back(vTris.begin(), vTris.end());
            EXPECT_EQ(v.back().size(), vTris.size()) << "a triangle listed twice";
        }
        return v;
    }
    MeshDeviationAnalysis analysis;
    CountingDistanceJobs jobs;
    xgm::SignalConnection connection;
    int nSignals = 0;
};

TEST(MeshDeviationAnalysis, PlatesExactlyTheThresholdApartHaveNoDefectInEitherMode)
{
    const float d = 0.5f;
    for (int nMode : {MeshDeviationAnalysis::DeviationMode, MeshDeviationAnalysis::ClearanceMode}) {
        for (bool bPerTriangle : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << nMode << " per triangle " << bPerTriangle);
            DeviationRig run(DeviationPlate(4, 0.0f), DeviationGround(d), nMode, d);
            run.analysis.SetPerTriangle(bPerTriangle);
            run.analysis.Compute();
            EXPECT_TRUE(run.analysis.GetDefects().empty());
            EXPECT_EQ(run.nSignals, 1) << "emitted also without a defect";
            // A hair past the distance, the whole plate is one defect.
            run.analysis.SetMaxDeviation(0.99f * d);
            run.analysis.SetMinClearance(1.01f * d);
            run.analysis.Invalidate();
            run.analysis.Compute();
            ASSERT_EQ(run.analysis.GetDefects().size(), 1u);
            EXPECT_EQ(run.Regions()[0].size(), 32u);
        }
    }
}

TEST(MeshDeviationAnalysis, FansTouchingAtAVertexAreTwoDefectsAlongAnEdgeOne)
{
    struct Case {
        std::pair<int, int> p, q;
        size_t nDefects;
    };
    // (1,1) and (3,3) share only the vertex (2,2) between their fans; (1,1)
    // and (3,2) have the edge (2,1)-(2,2) between two of their triangles.
    const Case cases[] = {{{1, 1}, {3, 3}, 2}, {{1, 1}, {3, 2}, 1}};
    for (const Case& c : cases) {
        for (bool bPerTriangle : {true, false}) {
            SCOPED_TRACE(testing::Message() << "per triangle " << bPerTriangle << " defects " << c.nDefects);
            DeviationRig run(DeviationPlate(5, 0.0f, {c.p, c.q}, 1.0f), DeviationGround(0.0f), MeshDeviationAnalysis::DeviationMode, 0.5f);
            run.analysis.SetPerTriangle(bPerTriangle);
            run.analysis.Compute();
            const auto vRegions = run.Regions();
            ASSERT_EQ(vRegions.size(), c.nDefects);
            size_t nTotal = 0;
            std::set<unsigned> all;
            for (const auto& r : vRegions) {
                nTotal += r.size();
                all.insert(r.begin(), r.end());
            }
            EXPECT_EQ(nTotal, 12u) << "the two six-triangle fans";
            EXPECT_EQ(all.size(), 12u) << "no triangle in two defects";
            for (const auto& pDefect : run.analysis.GetDefects()) {
                EXPECT_EQ(pDefect->GetBoundaryLoops().size(), 1u);
            }
        }
    }
    // The marker of a defect is the centroid of its seed triangle.
    DeviationRig run(DeviationPlate(5, 0.0f, {{1, 1}}, 1.0f), DeviationGround(0.0f), MeshDeviationAnalysis::DeviationMode, 0.5f);
    run.analysis.Compute();
    ASSERT_EQ(run.analysis.GetDefects().size(), 1u);
    std::vector<unsigned> vTris;
    run.analysis.GetDefects()[0]->GetTriangles(vTris);
    unsigned v[3];
    run.analysis.GetSource()->GetMesh()->GetTriangle(vTris[0], v);
    Vector3f p[3], c, n;
    for (int j = 0; j < 3; ++j) run.analysis.GetSource()->GetMesh()->GetVertex(v[j], p[j]);
    run.analysis.GetDefects()[0]->GetCenter(c, &n);
    EXPECT_LT((c - (p[0] + p[1] + p[2]) / 3.0f).Length(), 1e-6f);
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
}

TEST(MeshDeviationAnalysis, ClearanceWithEdgesFindsAnEdgePassingCloserThanItsVertices)
{
    auto* pSource = new xgm::VFTriangleMesh();
    pSource->AppendTriangle(pSource->AppendVertex(Vector3f(0, 0, 0)), pSource->AppendVertex(Vector3f(2, 0, 0)),
                            pSource->AppendVertex(Vector3f(0, 2, 0)));
    // A small triangle 0.3 above the middle of the source's edge along x.
    auto* pTarget = new xgm::VFTriangleMesh();
    pTarget->AppendTriangle(pTarget->AppendVertex(Vector3f(0.95f, -0.05f, 0.3f)),
                            pTarget->AppendVertex(Vector3f(1.05f, -0.05f, 0.3f)),
                            pTarget->AppendVertex(Vector3f(1.0f, -0.15f, 0.3f)));
    for (bool bPerTriangle : {true, false}) {
        DeviationRig run(OwnSurface(new xgm::VFTriangleMesh(*pSource)), OwnSurface(new xgm::VFTriangleMesh(*pTarget)),
                MeshDeviationAnalysis::ClearanceMode, 0.5f);
        run.analysis.SetPerTriangle(bPerTriangle);
        run.analysis.Compute();
        for (const auto& vd : run.analysis.GetDistancesA()->vDistancesV) EXPECT_GE(vd.fDistance, 0.5f);
        EXPECT_EQ(run.analysis.GetDefects().size(), 1u) << "per triangle " << bPerTriangle;
        run.analysis.SetUseEdges(false);
        run.analysis.Compute();
        EXPECT_TRUE(run.analysis.GetDefects().empty()) << "per triangle " << bPerTriangle;
    }
    delete pSource;
    delete pTarget;
}

TEST(MeshDeviationAnalysis, ConcentricSpheresAreTheirRadiusDifferenceApartEverywhere)
{
    const float r = 1.0f, d = 0.02f;
    DeviationRig run(DeviationSphere(r, 40, 80), DeviationSphere(r + d, 40, 80), MeshDeviationAnalysis::DeviationMode, 1.0f);
    run.analysis.SetSymmetric(true);
    run.analysis.Compute();
    for (const auto* pDistances : {run.analysis.GetDistancesA().get(), run.analysis.GetDistancesB().get()}) {
        ASSERT_FALSE(pDistances->vDistancesV.empty());
        ASSERT_FALSE(pDistances->vDistancesE.empty());
        for (const auto& v : pDistances->vDistancesV) ASSERT_NEAR(v.fDistance, d, 1e-4f);
        for (const auto& e : pDistances->vDistancesE) ASSERT_NEAR(e.fDistance, d, 1e-4f);
    }
    for (const auto& t : run.analysis.GetDistancesA()->vDistancesT) ASSERT_NEAR(t.fDistance, d, 1e-4f);
}

TEST(MeshDeviationAnalysis, ThresholdChangesReuseTheCachedDistancesAndFreeTheFlagBit)
{
    DeviationRig run(DeviationPlate(5, 0.0f, {{1, 1}, {4, 4}}, 1.0f), DeviationGround(0.0f), MeshDeviationAnalysis::DeviationMode, 0.5f);
    run.analysis.Compute();
    EXPECT_EQ(run.jobs.nJobs, 2) << "source vertices and edges";
    EXPECT_EQ(run.analysis.GetDefects().size(), 2u);
    // A second run with nothing changed returns at once, without a signal.
    run.analysis.Compute();
    EXPECT_EQ(run.nSignals, 1);
    EXPECT_EQ(run.analysis.GetDefects().size(), 2u);
    // A new threshold alone is judged at the next run, from the kept distances.
    run.analysis.SetMaxDeviation(2.0f);
    EXPECT_FALSE(run.analysis.IsValid());
    run.analysis.Compute();
    EXPECT_TRUE(run.analysis.GetDefects().empty());
    EXPECT_EQ(run.nSignals, 2);
    EXPECT_EQ(run.jobs.nJobs, 2) << "no distance job after a threshold change";
    // The same value again changes nothing.
    run.analysis.SetMaxDeviation(2.0f);
    run.analysis.Compute();
    EXPECT_EQ(run.nSignals, 2);
    // The clearance threshold invalidates too (the analysis judges by the
    // deviation threshold in this mode, so the defects stay as they were).
    run.analysis.SetMinClearance(0.25f);
    EXPECT_FALSE(run.analysis.IsValid());
    run.analysis.Compute();
    EXPECT_EQ(run.nSignals, 3);
    EXPECT_TRUE(run.analysis.GetDefects().empty());
    EXPECT_EQ(run.jobs.nJobs, 2);
    // The backward distances are computed once, when first needed.
    run.analysis.SetSymmetric(true);
    run.analysis.Compute();
    EXPECT_EQ(run.jobs.nJobs, 4);
    run.analysis.SetSymmetric(true);
    run.analysis.Compute();
    EXPECT_EQ(run.jobs.nJobs, 4);
    xgm::VFTriangleMesh& mesh = *run.analysis.GetSource()->GetMesh();
    ASSERT_TRUE(mesh.AcquireFlagBit(MeshDeviationAnalysis::VisitedFlagBit)) << "bit 18 released";
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        EXPECT_FALSE(mesh.IsTriangleFlagSet(t, MeshDeviationAnalysis::VisitedFlagBit));
    }
    mesh.ReleaseFlagBit(MeshDeviationAnalysis::VisitedFlagBit);
    // A new pair of surfaces computes afresh.
    run.analysis.Initialize(run.analysis.GetSource(), run.analysis.GetTarget(), 0);
    run.analysis.Compute();
    EXPECT_EQ(run.jobs.nJobs, 8);
}

TEST(MeshDeviationAnalysis, ResetDefaultsSetsTheSwitchesAndThresholdsAndKeepsTheDistances)
{
    DeviationRig run(DeviationPlate(3, 0.0f, {{1, 1}}, 1.0f), DeviationGround(0.0f), MeshDeviationAnalysis::DeviationMode, 2.0f);
    run.analysis.SetSymmetric(true);
    run.analysis.SetUseEdges(false);
    run.analysis.SetPerTriangle(false);
    run.analysis.Compute();
    const int nJobs = run.jobs.nJobs;
    const auto pSource = run.analysis.GetSource();
    const auto pForward = run.analysis.GetDistancesA();
    run.analysis.ResetDefaults(0.5);
    EXPECT_FALSE(run.analysis.IsValid());
    EXPECT_FALSE(run.analysis.IsSymmetric());
    EXPECT_TRUE(run.analysis.GetUseEdges());
    EXPECT_TRUE(run.analysis.GetPerTriangle());
    EXPECT_EQ(run.analysis.GetMaxDeviation(), 0.5f);
    EXPECT_EQ(run.analysis.GetMinClearance(), 0.5f);
    EXPECT_EQ(run.analysis.GetSource(), pSource);
    EXPECT_EQ(run.analysis.GetDistancesA(), pForward);
    // The vertex distances are kept: only the edges, asked for now, are computed.
    run.analysis.Compute();
    EXPECT_EQ(run.jobs.nJobs, nJobs + 1);
    EXPECT_EQ(run.analysis.GetDefects().size(), 1u);
}

TEST(MeshDeviationAnalysis, ATriangleTakesTheSmallestVertexDistanceForClearanceTheLargestOtherwise)
{
    // One triangle above the ground with its corners at heights 0.2, 0.5 and 0.9.
    auto* pSource = new xgm::VFTriangleMesh();
    pSource->AppendTriangle(pSource->AppendVertex(Vector3f(0, 0, 0.2f)), pSource->AppendVertex(Vector3f(1, 0, 0.5f)),
                            pSource->AppendVertex(Vector3f(0, 1, 0.9f)));
    struct Case {
        int nMode;
        float fExpected;
    };
    const Case cases[] = {{MeshDeviationAnalysis::ClearanceMode, 0.2f},
                          {MeshDeviationAnalysis::DeviationMode, 0.9f},
                          {2, 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode);
        DeviationRig run(OwnSurface(new xgm::VFTriangleMesh(*pSource)), DeviationGround(0.0f), c.nMode, 0.1f);
        run.analysis.SetUseEdges(false);
        run.analysis.Compute();
        ASSERT_FALSE(run.analysis.GetDistancesA()->vDistancesT.empty());
        EXPECT_NEAR(run.analysis.GetDistancesA()->vDistancesT[0].fDistance, c.fExpected, 1e-5f);
        // Mode 2 judges by the maximum deviation, as deviation mode does.
        EXPECT_EQ(run.analysis.GetDefects().size(), c.nMode == MeshDeviationAnalysis::ClearanceMode ? 0u : 1u);
    }
    delete pSource;
}

TEST(MeshDeviationAnalysis, ADefectKeepsItsTriangleListAsGivenAndFindsTheRegionsBorder)
{
    // Six loose triangles side by side along x.
    auto* pMesh = new xgm::VFTriangleMesh();
    for (int k = 0; k < 6; ++k) {
        const float x = 2.0f * float(k);
        pMesh->AppendTriangle(pMesh->AppendVertex(Vector3f(x, 0, 0)), pMesh->AppendVertex(Vector3f(x + 1, 0, 0)),
                              pMesh->AppendVertex(Vector3f(x, 1, 0)));
    }
    xgm::GenericDeviationDefect defect;
    defect.Initialize(OwnSurface(pMesh), {5, 3, 5});
    std::vector<unsigned> vTris;
    defect.GetTriangles(vTris);
    EXPECT_EQ(vTris, (std::vector<unsigned>{5, 3, 5})) << "order and repeats kept";
    // The region of triangles 3 and 5: one border loop round each.
    ASSERT_EQ(defect.GetBoundaryLoops().size(), 2u);
    for (const auto& vLoop : defect.GetBoundaryLoops()) {
        EXPECT_EQ(vLoop.size(), 3u);
    }
}

TEST(MeshDeviationAnalysis, ASymmetricSpikeRaisesTheNearestSourceTriangle)
{
    // The target: the ground with a spike 3 high under the middle of the source plate.
    auto pTarget = DeviationPlate(6, 0.0f, {{3, 3}}, -3.0f, 1.0f, -0.5f);
    for (bool bSymmetric : {false, true}) {
        DeviationRig run(DeviationPlate(5, 0.0f), pTarget, MeshDeviationAnalysis::DeviationMode, 1.2f);
        run.analysis.SetSymmetric(bSymmetric);
        run.analysis.Compute();
        EXPECT_EQ(run.analysis.GetDefects().empty(), !bSymmetric) << "symmetric " << bSymmetric;
    }
}

}  // namespace
