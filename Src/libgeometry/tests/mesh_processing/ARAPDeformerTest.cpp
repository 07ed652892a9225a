/*
 * Checks ARAPDeformer by binding a mesh, giving chosen vertices weighted target positions and
 * comparing the solved positions with shapes known beforehand. Solve treats the targets as soft,
 * while SolveFixed meets them exactly. The deformer carries state from one solve to the next: a
 * full solve through the form that takes a mesh and a job manager makes it warm, and later solves
 * through that form take fewer steps and write into the mesh passed in. Step, rotation and build
 * counters show which path was taken. FitRotation is tested apart, on plain 3 x 3 matrices.
 */
#include "mesh_processing/ARAPDeformer.h"

#include <cmath>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "DeformerTestUtil.h"
#include "SamplingTestUtil.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using deformtest::GridID;
using deformtest::MakeGrid;
using deformtest::MaxDistance;
using deformtest::N;
using deformtest::Positions;
using xgm::ARAPDeformer;
using xgm::VFTriangleMesh;

// Raises a flat grid by a product of two sine arches, which is zero along x = 0 and y = 0 and
// reaches 2 at x = y = N / 2. The relief gives the vertices differing surroundings, which a flat
// grid would not.
void MakeBumpyGrid(VFTriangleMesh& mesh, bool bTwoParts = false)
{
    MakeGrid(mesh, bTwoParts);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        const Wm4::Vector3f p = mesh.GetVertexRef(v);
        // Folds x into one period of 100, so x = 103 gets the same height as x = 3 and a second
        // part offset by that much carries the same bump.
        const float x = std::fmod(p.X(), 100.0f);
        mesh.SetVertex(v, Wm4::Vector3f(p.X(), p.Y(), 2.0f * std::sin(3.14159265f * x / N) * std::sin(3.14159265f * p.Y() / N)));
    }
}

// Every boundary vertex of the first grid at its current position.
void HoldBoundary(ARAPDeformer& deformer, const VFTriangleMesh& mesh, float fWeight)
{
    // Ids of the first grid run from 0 to (N + 1) squared minus 1. Stopping there leaves a second
    // part without constraints, which the test of the unheld part depends on.
    for (unsigned v = 0; v < (N + 1) * (N + 1); ++v) {
        if (mesh.IsBoundaryVertex(v)) {
            deformer.SetPositionConstraint(static_cast<int>(v), mesh.GetVertexRef(v), fWeight);
        }
    }
}

TEST(ARAPDeformer, TargetsAtCurrentPositionsKeepTheShape)
{
    for (int nWeightType : {1, 0}) {
        for (bool bFixed : {false, true}) {
            // The solve writes into the bound mesh, so each combination of weight type and solve
            // form needs a fresh one.
            VFTriangleMesh mesh;
            MakeBumpyGrid(mesh);
            const std::vector<Wm4::Vector3f> rest = Positions(mesh);
            ARAPDeformer deformer;
            ASSERT_TRUE(deformer.SetMesh(&mesh));
            deformer.SetWeightType(nWeightType);
            HoldBoundary(deformer, mesh, 100.0f);
            xgm::TrivialParallelJobManager jobs;
            ASSERT_TRUE(bFixed ? deformer.SolveFixed(&mesh, &jobs) : deformer.Solve(&mesh, &jobs));
            EXPECT_LT(MaxDistance(Positions(mesh), rest), 1e-4f) << nWeightType << " " << bFixed;
        }
    }
}

TEST(ARAPDeformer, CommonTranslationOfAllTargetsTranslatesTheMesh)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    const Wm4::Vector3f t(3.0f, -1.5f, 7.0f);
    // Collected before the solve, which overwrites the positions it is derived from.
    std::vector<Wm4::Vector3f> expected;
    for (const Wm4::Vector3f& p : Positions(mesh)) {
        expected.push_back(p + t);
    }
    ARAPDeformer deformer;
    deformer.SetMesh(&mesh);
    // Only the row j = 0 gets targets. Moving the whole mesh by t changes no edge relative to its
    // neighbours, so the free vertices must follow by the same offset.
    for (unsigned i = 0; i <= N; ++i) {
        const unsigned v = GridID(i, 0);
        deformer.SetPositionConstraint(static_cast<int>(v), mesh.GetVertexRef(v) + t, 100.0f);
    }
    ASSERT_TRUE(deformer.Solve());
    EXPECT_LT(MaxDistance(Positions(mesh), expected), 1e-3f);
}

// Each triangle adds its three edges, so an edge shared by two triangles appears twice. The order
// follows triangle iteration, and since a solve moves vertices without changing connectivity,
// index k means the same edge before and after.
std::vector<float> EdgeLengths(const VFTriangleMesh& mesh)
{
    std::vector<float> v;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned tri[3];
        mesh.GetTriangle(*it, tri);
        for (int k = 0; k < 3; ++k) {
            v.push_back((mesh.GetVertexRef(tri[k]) - mesh.GetVertexRef(tri[(k + 1) % 3])).Length());
        }
    }
    return v;
}

TEST(ARAPDeformer, RotatedEndsTurnTheBarRigidly)
{
    VFTriangleMesh bar;
    meshtest::AddGrid(bar, 8, 2);  // vertex (i, j) at (i, j, 0), id j * 9 + i
    const std::vector<float> before = EdgeLengths(bar);
    // The axis (1, 1, 2) has length sqrt(6), and dividing by it gives the unit axis that an
    // axis-angle matrix needs. The angle is 0.8 radians.
    const Wm4::Matrix3f R(Wm4::Vector3f(1.0f, 1.0f, 2.0f) / std::sqrt(6.0f), 0.8f);
    ARAPDeformer deformer;
    deformer.SetMesh(&bar);
    // Both ends turned by the same rotation: the middle must follow without
    // stretching or shrinking.
    for (unsigned j = 0; j <= 2; ++j) {
        // Two columns at each end are held, 12 of the 27 vertices; columns 2 to 6 are left to the
        // solver.
        for (unsigned i : {0u, 1u, 7u, 8u}) {
            const unsigned v = j * 9 + i;
            deformer.SetPositionConstraint(static_cast<int>(v), R * bar.GetVertexRef(v), 100.0f);
        }
    }
    ASSERT_TRUE(deformer.Solve());
    const std::vector<float> after = EdgeLengths(bar);
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_NEAR(after[k], before[k], 0.01f * before[k]) << "edge " << k;
    }
    // The middle went with the rotation.
    const unsigned middle = 1 * 9 + 4;
    EXPECT_LT((bar.GetVertexRef(middle) - R * Wm4::Vector3f(4.0f, 1.0f, 0.0f)).Length(), 0.05f);
}

TEST(ARAPDeformer, FullSolvesRunElevenStepsAndWarmSolvesFiveWithoutRebuilding)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    ARAPDeformer deformer;
    deformer.SetMesh(&mesh);
    HoldBoundary(deformer, mesh, 100.0f);
    deformer.ResetWarmStart();
    xgm::TrivialParallelJobManager jobs;

    ASSERT_TRUE(deformer.Solve(&mesh, &jobs));
    // A full solve makes one global step more than it makes rotation updates, 11 against 10. A
    // warm solve pairs them, 5 and 5.
    EXPECT_EQ(deformer.GetLastGlobalSteps(), 11u);
    EXPECT_EQ(deformer.GetLastRotationUpdates(), 10u);
    EXPECT_TRUE(deformer.IsWarm());
    EXPECT_EQ(deformer.GetBuildCount(), 1u);

    // Neither a weight change nor a new constraint rebuilds while warm.
    const unsigned centre = GridID(N / 2, N / 2);
    // The corner is already held with weight 100 by HoldBoundary, so this changes just its weight.
    // The centre is interior and becomes an additional constraint.
    deformer.SetPositionConstraint(static_cast<int>(GridID(0, 0)), mesh.GetVertexRef(GridID(0, 0)), 50.0f);
    deformer.SetPositionConstraint(static_cast<int>(centre), mesh.GetVertexRef(centre) + Wm4::Vector3f(0, 0, 1), 100.0f);
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(deformer.Solve(&mesh, &jobs));
        EXPECT_EQ(deformer.GetLastGlobalSteps(), 5u);
        EXPECT_EQ(deformer.GetLastRotationUpdates(), 5u);
        EXPECT_EQ(deformer.GetBuildCount(), 1u);
    }

    // The argument-less form is always full and leaves the warm flag alone.
    ASSERT_TRUE(deformer.Solve());
    EXPECT_EQ(deformer.GetLastGlobalSteps(), 11u);
    EXPECT_TRUE(deformer.IsWarm());
    // The system still has to take in the constraints changed while warm. That build was put off
    // by the warm solves and happens in this full one, raising the count from 1 to 2.
    EXPECT_EQ(deformer.GetBuildCount(), 2u);

    // Once the flag is cleared, the argument-less solve does not set it again, so the next solve
    // with a mesh and jobs must run all eleven steps before the deformer counts as warm.
    deformer.ResetWarmStart();
    ASSERT_TRUE(deformer.Solve());
    EXPECT_FALSE(deformer.IsWarm());
    ASSERT_TRUE(deformer.Solve(&mesh, &jobs));
    EXPECT_EQ(deformer.GetLastGlobalSteps(), 11u);
    EXPECT_TRUE(deformer.IsWarm());
}

TEST(ARAPDeformer, WarmSolvesWriteIntoTheGivenMeshAndFullOnesIntoTheBoundMesh)
{
    VFTriangleMesh bound, other;
    MakeBumpyGrid(bound);
    MakeBumpyGrid(other);
    ARAPDeformer deformer;
    deformer.SetMesh(&bound);
    HoldBoundary(deformer, bound, 100.0f);
    const unsigned centre = GridID(N / 2, N / 2);
    deformer.SetPositionConstraint(static_cast<int>(centre), bound.GetVertexRef(centre) + Wm4::Vector3f(0, 0, 3), 100.0f);

    const std::vector<Wm4::Vector3f> otherBefore = Positions(other);
    const std::vector<Wm4::Vector3f> boundBefore = Positions(bound);
    // The deformer is still cold, so this call is full and its result goes to the bound mesh,
    // although another one is passed.
    ASSERT_TRUE(deformer.Solve(&other, nullptr));
    EXPECT_EQ(MaxDistance(Positions(other), otherBefore), 0.0f);
    EXPECT_GT(MaxDistance(Positions(bound), boundBefore), 1.0f);

    const std::vector<Wm4::Vector3f> boundAfterFull = Positions(bound);
    // The target starts from the saved positions, as the bound mesh has already been lifted at its
    // centre. The lift is now 4 above the original height instead of 3.
    deformer.SetPositionConstraint(static_cast<int>(centre), boundBefore[centre] + Wm4::Vector3f(0, 0, 4), 100.0f);
    // The same call as before is now warm, so it writes into the passed mesh and must leave the
    // bound one exactly as it was.
    ASSERT_TRUE(deformer.Solve(&other, nullptr));
    EXPECT_EQ(MaxDistance(Positions(bound), boundAfterFull), 0.0f);
    EXPECT_GT(MaxDistance(Positions(other), otherBefore), 1.0f);
}

TEST(ARAPDeformer, NewWeightTypeRebuildsRecordsAndSystem)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    ARAPDeformer deformer;
    deformer.SetMesh(&mesh);
    HoldBoundary(deformer, mesh, 100.0f);
    ASSERT_TRUE(deformer.Solve());
    ASSERT_EQ(deformer.GetBuildCount(), 1u);
    // Taken as a copy, because a new weight type rewrites these records and a reference would show
    // the new weights.
    const std::vector<float> cotangent = deformer.GetVertexInfo()[GridID(3, 4)].vWeights;

    deformer.SetWeightType(1);  // unchanged
    ASSERT_TRUE(deformer.Solve());
    EXPECT_EQ(deformer.GetBuildCount(), 1u);

    // The records change at once, to a weight of 1 for each neighbour, whereas the system is
    // rebuilt at the next solve.
    deformer.SetWeightType(2);
    EXPECT_EQ(deformer.GetWeightType(), 2);
    for (float w : deformer.GetVertexInfo()[GridID(3, 4)].vWeights) {
        EXPECT_EQ(w, 1.0f);
    }
    EXPECT_NE(deformer.GetVertexInfo()[GridID(3, 4)].vWeights, cotangent);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_EQ(deformer.GetBuildCount(), 2u);
}

TEST(ARAPDeformer, FixedSolvePutsConstrainedVerticesExactlyOnTheirTargets)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    ARAPDeformer deformer;
    deformer.SetMesh(&mesh);
    // The weights here are low, 1 and 0.5. Targets must still be met exactly, which tells the
    // fixed solve from the soft one, where a weight only sets how strongly a vertex is pulled.
    HoldBoundary(deformer, mesh, 1.0f);
    const unsigned centre = GridID(N / 2, N / 2);
    const Wm4::Vector3f target = mesh.GetVertexRef(centre) + Wm4::Vector3f(0.3f, -0.2f, 2.5f);
    deformer.SetPositionConstraint(static_cast<int>(centre), target, 0.5f);
    xgm::TrivialParallelJobManager jobs;
    for (int k = 0; k < 2; ++k) {  // full, then warm
        ASSERT_TRUE(deformer.SolveFixed(&mesh, &jobs));
        for (const xgm::PositionConstraint& c : deformer.GetConstraints()) {
            EXPECT_EQ(mesh.GetVertexRef(static_cast<unsigned>(c.nVertex)), c.vTarget);
        }
    }
    EXPECT_EQ(deformer.GetLastGlobalSteps(), 5u);

    // A new constraint changes the row numbering: the next fixed solve is full
    // and still exact.
    const unsigned v = GridID(N / 4, N / 2);
    deformer.SetPositionConstraint(static_cast<int>(v), mesh.GetVertexRef(v) + Wm4::Vector3f(0, 0, 1), 1.0f);
    ASSERT_TRUE(deformer.SolveFixed(&mesh, &jobs));
    // Unlike the soft solve, which stays warm when a constraint is added, the fixed solve has to
    // fall back to a full run.
    EXPECT_EQ(deformer.GetLastGlobalSteps(), 11u);
    for (const xgm::PositionConstraint& c : deformer.GetConstraints()) {
        EXPECT_EQ(mesh.GetVertexRef(static_cast<unsigned>(c.nVertex)), c.vTarget);
    }
}

struct CovarianceCase
{
    // Used as the suffix of the generated test name, so it must be unique and may hold no spaces
    // or punctuation.
    const char* pName;
    double S[9];
};

class ARAPFitRotationTest : public ::testing::TestWithParam<CovarianceCase>
{};

// A proper rotation has orthonormal rows and determinant +1. The determinant check matters on its
// own, since a mirror passes the orthogonality check with determinant -1.
TEST_P(ARAPFitRotationTest, FitIsAProperRotation)
{
    double R[9];
    ARAPDeformer::FitRotation(GetParam().S, R);
    Eigen::Matrix3d r;
    // Eigen's comma initialiser fills row by row whatever the storage order, which matches the
    // row-major layout of R.
    r << R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8];
    EXPECT_NEAR(r.determinant(), 1.0, 1e-9);
    EXPECT_LT((r * r.transpose() - Eigen::Matrix3d::Identity()).norm(), 1e-9);
}

// The first two matrices have negative determinants, -1 and -3, so an uncorrected fit would return
// a mirror. The singular one has rank 1 and leaves the turn about the x axis open, so no
// particular rotation can be expected, just a proper one.
INSTANTIATE_TEST_SUITE_P(
    Covariances, ARAPFitRotationTest,
    ::testing::Values(CovarianceCase{"Mirror", {1, 0, 0, 0, 1, 0, 0, 0, -1}},
                      CovarianceCase{"ScaledMirror", {3, 0, 0, 0, 2, 0, 0, 0, -0.5}},
                      CovarianceCase{"ObliqueReflection", {0.2, 1.1, -0.3, 0.9, -0.1, 0.4, 0.3, 0.2, -0.8}},
                      CovarianceCase{"Rotation", {0, -1, 0, 1, 0, 0, 0, 0, 1}},
                      CovarianceCase{"Singular", {1, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<CovarianceCase>& info) { return info.param.pName; });

TEST(ARAPDeformer, MirrorCovarianceFlipsTheSmallestDirection)
{
    const double S[9] = {3, 0, 0, 0, 2, 0, 0, 0, -0.5};
    double R[9];
    ARAPDeformer::FitRotation(S, R);
    // Without a correction the best orthogonal fit is diag(1, 1, -1), a mirror. Turning the
    // direction of the smallest singular value, 0.5, costs least: the identity scores 3 + 2 - 0.5
    // = 4.5, while diag(1, -1, -1) scores 3 - 2 + 0.5 = 1.5.
    const double expected[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(R[k], expected[k], 1e-12) << k;
    }
}

TEST(ARAPDeformer, FitRecoversTheRotationOfACovariance)
{
    // S = sum p (R0 p)^T = M R0^T for the positive definite M = sum p p^T.
    const Eigen::Matrix3d R0 = Eigen::AngleAxisd(0.9, Eigen::Vector3d(1, -2, 0.5).normalized()).toRotationMatrix();
    Eigen::Matrix3d M;
    // The leading minors are 4, 11 and 21, all positive, so M is positive definite. That makes R0
    // the one best fit; an indefinite M could favour another rotation.
    M << 4, 1, 0, 1, 3, 0.5, 0, 0.5, 2;
    const Eigen::Matrix3d s = M * R0.transpose();
    double S[9], R[9];
    for (int k = 0; k < 9; ++k) {
        // Row k / 3 and column k % 3 give row-major order, so k = 5 reads s(1, 2). Eigen stores
        // matrices by column unless told otherwise, and copying its memory directly would
        // transpose S.
        S[k] = s(k / 3, k % 3);
    }
    ARAPDeformer::FitRotation(S, R);
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(R[k], R0(k / 3, k % 3), 1e-9) << k;
    }
}

TEST(ARAPDeformer, ThreadedAndCallingThreadJobsGiveIdenticalResults)
{
    std::vector<Wm4::Vector3f> results[3];
    for (int nManager = 0; nManager < 3; ++nManager) {
        VFTriangleMesh mesh;
        MakeBumpyGrid(mesh);
        ARAPDeformer deformer;
        deformer.SetMesh(&mesh);
        HoldBoundary(deformer, mesh, 100.0f);
        const unsigned centre = GridID(N / 2, N / 3);
        deformer.SetPositionConstraint(static_cast<int>(centre), mesh.GetVertexRef(centre) + Wm4::Vector3f(1, 2, 3),
                                       100.0f);
        xgm::TrivialParallelJobManager trivial;
        samplingtest::ThreadedJobManager threaded(4);
        // The cast gives the conditional expression a common pointer type; the third pass uses no
        // manager at all.
        xgm::IParallelJobManager* pJobs = nManager == 0 ? static_cast<xgm::IParallelJobManager*>(&trivial)
                                          : nManager == 1 ? &threaded : nullptr;
        // Solved twice, so both the full and the warm path go through each manager.
        ASSERT_TRUE(deformer.Solve(&mesh, pJobs));
        ASSERT_TRUE(deformer.Solve(&mesh, pJobs));
        results[nManager] = Positions(mesh);
    }
    // Equality is exact, not within a tolerance. Adding floats in an order that depends on the
    // threads could change the last bits and would fail here.
    for (size_t v = 0; v < results[0].size(); ++v) {
        EXPECT_EQ(results[1][v], results[0][v]) << v;
        EXPECT_EQ(results[2][v], results[0][v]) << v;
    }
}

TEST(ARAPDeformer, UnheldPartLeavesTheMeshUnchanged)
{
    for (bool bFixed : {false, true}) {
        VFTriangleMesh mesh;
        MakeBumpyGrid(mesh, true);
        ARAPDeformer deformer;
        deformer.SetMesh(&mesh);
        HoldBoundary(deformer, mesh, 100.0f);
        // This target would lift the first part by 2 if the solver went ahead with the part that
        // is held, so the unchanged mesh shows that the whole solve was refused.
        deformer.SetPositionConstraint(static_cast<int>(GridID(N / 2, N / 2)),
                                       mesh.GetVertexRef(GridID(N / 2, N / 2)) + Wm4::Vector3f(0, 0, 2), 100.0f);
        // A zero weight does not hold the second part in the soft form.
        const unsigned second = (N + 1) * (N + 1);
        if (!bFixed) {
            deformer.SetPositionConstraint(static_cast<int>(second), mesh.GetVertexRef(second), 0.0f);
        }
        const std::vector<Wm4::Vector3f> before = Positions(mesh);
        // Must exist before the solve to collect its message.
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(bFixed ? deformer.SolveFixed(&mesh, nullptr) : deformer.Solve(&mesh, nullptr));
        EXPECT_NE(capture.Text().find("mesh left unchanged"), std::string::npos) << capture.Text();
        EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);
        EXPECT_FALSE(deformer.IsWarm());
    }
}

TEST(ARAPDeformer, ClearedConstraintsDoNotLingerInTheSystem)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);
    ARAPDeformer deformer;
    deformer.SetMesh(&mesh);
    HoldBoundary(deformer, mesh, 100.0f);
    ASSERT_TRUE(deformer.Solve());

    deformer.ClearConstraints();
    // Without targets the position of the mesh is undetermined, so the solve must fail and write
    // nothing.
    const std::vector<Wm4::Vector3f> before = Positions(mesh);
    EXPECT_FALSE(deformer.Solve());
    EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);

    // Targets come from the saved rest positions and not from the mesh, which the earlier solves
    // have moved. Both deformers therefore get identical targets.
    auto HoldBottomRow = [&](ARAPDeformer& d) {
        for (unsigned i = 0; i <= N; ++i) {
            const unsigned v = GridID(i, 0);
            d.SetPositionConstraint(static_cast<int>(v), rest[v] + Wm4::Vector3f(0, 0, 2), 100.0f);
        }
    };
    HoldBottomRow(deformer);
    ASSERT_TRUE(deformer.Solve());

    // A warm deformer starts over after ClearConstraints.
    xgm::TrivialParallelJobManager jobs;
    VFTriangleMesh output(mesh);
    ASSERT_TRUE(deformer.Solve(&output, &jobs));
    ASSERT_TRUE(deformer.IsWarm());
    deformer.ClearConstraints();
    EXPECT_FALSE(deformer.IsWarm());
    HoldBottomRow(deformer);
    // Read after the constraints are cleared and set again, so the difference of one belongs to
    // the next solve alone.
    const unsigned nBuilds = deformer.GetBuildCount();
    ASSERT_TRUE(deformer.Solve(&output, &jobs));
    EXPECT_EQ(deformer.GetLastGlobalSteps(), 11u);
    EXPECT_EQ(deformer.GetBuildCount(), nBuilds + 1);
    ASSERT_TRUE(deformer.Solve());

    VFTriangleMesh freshMesh;
    MakeBumpyGrid(freshMesh);
    ARAPDeformer fresh;
    fresh.SetMesh(&freshMesh);
    HoldBottomRow(fresh);
    ASSERT_TRUE(fresh.Solve());
    // The boundary was first held at its rest height and the bottom row is now lifted by 2. Any
    // old term left in the system would pull the mesh away from the result of a deformer that
    // never had it.
    EXPECT_LT(MaxDistance(Positions(mesh), Positions(freshMesh)), 1e-4f);
}

TEST(ARAPDeformer, MeshWithGapsInItsIdsIsRefusedBeforeAnyChange)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    ARAPDeformer deformer;
    ASSERT_TRUE(deformer.SetMesh(&mesh));
    HoldBoundary(deformer, mesh, 100.0f);

    VFTriangleMesh gaps;
    MakeGrid(gaps);
    // Removing vertex 0 leaves a gap at the start of the id range, so ids no longer run without
    // holes up to the vertex count.
    gaps.RemoveTriangle(0);
    gaps.RemoveVertex(0);
    ASSERT_FALSE(gaps.IsCompact());
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(deformer.SetMesh(&gaps));
    EXPECT_NE(capture.Text().find("not compact"), std::string::npos) << capture.Text();
    // The boundary has (N + 1) squared minus (N - 1) squared = 4N vertices, 40 for N = 10. Finding
    // them all still set shows that the refusal came before the old binding was touched, and the
    // solve below confirms it.
    EXPECT_EQ(deformer.GetConstraints().size(), 4u * N);
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_LT(MaxDistance(Positions(mesh), rest), 1e-4f);

    // With no earlier mesh to fall back on, a refused mesh leaves the deformer unbound and solving
    // fails.
    ARAPDeformer unbound;
    EXPECT_FALSE(unbound.SetMesh(&gaps));
    EXPECT_FALSE(unbound.Solve());
}

}  // namespace
