// Rigid ICP alignment: recovery of a known motion, its stop rules, the
// reflection guard, cancellation and the composition of steps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SamplingTestUtil.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/GSurfaceTargetWrapper.h"
#include "mesh_processing/ICPAlignment.h"

namespace {

using V3 = Wm4::Vector3f;
using V3d = Wm4::Vector3d;
using M3d = Wm4::Matrix3<double>;

// A lumpy, elongated closed surface without any symmetry.
void AddLumpyShape(xgm::VFTriangleMesh& mesh)
{
    // Later steps bend this round sphere into the test shape. A plain sphere matches itself under
    // any turn about its centre, so no rotation could be recovered from it.
    samplingtest::AddSphere(mesh, V3(0, 0, 0), 1.0f, 16, 32);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        // p is a copy, so the three new coordinates are computed from the old ones. The products
        // p[1] * p[1] and p[2] * p[0] matter: the linear terms alone would give an ellipsoid,
        // which maps onto itself under half turns and would leave the alignment several perfect
        // answers.
        const V3 p = mesh.GetVertexRef(v);
        mesh.SetVertex(v, V3(2.0f * p[0] + 0.3f * p[1] * p[1], p[1] + 0.25f * p[2] * p[0], 0.6f * p[2] + 0.2f * p[0]));
    }
}

// Angle of the rotation A B^T (0 when A = B), from its skew part and trace.
double RotationAngleBetween(const M3d& A, const M3d& B)
{
    // For a turn by an angle a, the skew part of D has length sin a and the trace is 1 + 2 cos a,
    // so s and c below are the sine and cosine of the angle between A and B.
    const M3d D = A.TimesTranspose(B);
    const double s = 0.5 * std::sqrt((D(2, 1) - D(1, 2)) * (D(2, 1) - D(1, 2)) + (D(0, 2) - D(2, 0)) * (D(0, 2) - D(2, 0)) +
                                     (D(1, 0) - D(0, 1)) * (D(1, 0) - D(0, 1)));
    const double c = 0.5 * (D(0, 0) + D(1, 1) + D(2, 2) - 1.0);
    // Near zero the cosine hardly changes: at 1e-5 radians it differs from 1 by only 5e-11, while
    // the sine keeps the angle itself. Using both through atan2 keeps the tight bounds of the
    // tests meaningful.
    return std::atan2(s, c);
}

// Nearest points from a fixed rule instead of a surface.
class RuleTarget : public xgm::ISpatialTargetQuery
{
public:
    explicit RuleTarget(int nRule) : m_nRule(nRule) {}
    bool FindNearestPoint(const V3& p, V3& q, V3* pNormal, float) override
    {
        // Rule 0 gives deviations that no rotation can reduce. Rule 1 flips the sign of x, so the
        // ideal fit is a reflection.
        q = m_nRule == 0 ? V3(0, 0, 0) : V3(-p[0], p[1], p[2]);  // 0: one point; 1: the mirror image
        if (pNormal != nullptr) {
            *pNormal = V3(0, 0, 1);
        }
        // A nearest point is found for every query, so no source point drops out of the fit.
        return true;
    }

private:
    int m_nRule;
};

// Stands in for a progress display. Texts are appended, so a test sees every message in order,
// while the counters and arguments are overwritten and show only the last report.
class RecordingMonitor : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned n) override { nMaximum = n; }
    void SetCurrentStep(unsigned n) override { nValue = n; }
    void SetTextArgs(const std::vector<std::string>& v) override { vArgs = v; }
    // Converted to strings so that both overloads end up in vArgs and a test can compare it
    // without knowing which one was called.
    void SetTextArgs(unsigned a, unsigned b) override { vArgs = {std::to_string(a), std::to_string(b)}; }
    void SetText(const std::string& s) override { vTexts.push_back(s); }

    unsigned nMaximum = 0, nValue = 0;
    std::vector<std::string> vArgs;
    std::vector<std::string> vTexts;
};

// A few scattered points that are not all in one plane.
std::vector<V3> ScatteredPoints()
{
    // Being out of plane matters for the mirror test: the mirror image of a flat set can also be
    // reached by a proper rotation, and the reflection case would not arise.
    return {V3(0.3f, 1.2f, -0.4f), V3(-1.1f, 0.2f, 0.9f), V3(0.8f, -0.7f, 0.1f), V3(2.0f, 0.5f, 0.6f),
            V3(-0.4f, -1.3f, -1.0f), V3(0.1f, 0.4f, 1.7f)};
}

TEST(ICPAlignmentTest, RecoversAKnownRigidMotion)
{
    xgm::VFTriangleMesh target;
    AddLumpyShape(target);
    xgm::GSurface surface(&target, nullptr, false);
    xgm::GSurfaceTargetWrapper wrapper(&surface);

    // The source is the target turned 30 degrees about (1, 1, 0) and moved.
    M3d R;
    V3d axis(1.0, 1.0, 0.0);
    axis.Normalize();
    R.FromAxisAngle(axis, 30.0 * 3.14159265358979323846 / 180.0);
    const V3d t(0.3, -0.2, 0.15);
    // A copy keeps the vertex ids, so vertex v of the source belongs to vertex v of the target.
    // The check on vertex 0 below relies on this.
    xgm::VFTriangleMesh source(target);
    for (unsigned v = 0; v < source.GetMaxVertexID(); ++v) {
        const V3 p = target.GetVertexRef(v);
        // The motion is computed in double and rounded to float only when stored, which keeps the
        // rounding far below the 1e-3 allowed at the end.
        const V3d q = R * V3d(p[0], p[1], p[2]) + t;
        source.SetVertex(v, V3(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])));
    }

    samplingtest::ThreadedJobManager threaded(4);
    xgm::ICPAlignment icp;
    // This is the one test here that gives the alignment a job manager. The manager is declared
    // first and so outlives the object that points to it.
    icp.m_pJobManager = &threaded;
    icp.SetSourceAllVertices(&source, &wrapper);
    icp.Initialize();
    // No weights were given, and the total equals the vertex count, so each vertex counts as 1. A
    // sum of ones is exact in double, which allows the exact comparison.
    EXPECT_EQ(icp.GetTotalWeight(), static_cast<double>(source.GetVertexCount()));
    EXPECT_TRUE(icp.Solve(1e-4, 300, nullptr));
    // The fit undoes the motion: its rotation is R^T.
    EXPECT_LT(RotationAngleBetween(icp.m_xAccumulated.GetRotation(), R.Transpose()), 1e-4);
    const V3 p0 = source.GetVertexRef(0);
    const V3d back = icp.m_xAccumulated.TransformPoint(V3d(p0[0], p0[1], p0[2]));
    const V3 orig = target.GetVertexRef(0);
    // Vertex 0 went from orig through R and t to p0, and the fit must bring it back. This covers
    // the translation, which the angle check above does not see.
    EXPECT_LT((back - V3d(orig[0], orig[1], orig[2])).Length(), 1e-3);
    // The transform record holds the same motion.
    auto pTransform = icp.GetTransform();
    // The record's TransformPoint overwrites its argument, so it works on a copy of p0.
    V3 p = p0;
    pTransform->TransformPoint(p, true);
    EXPECT_LT((V3d(p[0], p[1], p[2]) - back).Length(), 1e-5);
}

TEST(ICPAlignmentTest, PointsOnTheTargetStopAfterTheSecondStep)
{
    xgm::VFTriangleMesh target;
    AddLumpyShape(target);
    xgm::GSurface surface(&target, nullptr, false);
    xgm::GSurfaceTargetWrapper wrapper(&surface);
    xgm::ICPAlignment icp;
    // Source and target are the same mesh, so every point starts at distance zero from the
    // surface.
    icp.SetSourceAllVertices(&target, &wrapper);
    icp.Initialize();
    EXPECT_TRUE(icp.Solve(1e-4, 100, nullptr));
    // Two steps out of a budget of 100 show that a stop rule, and not the budget, ended the solve.
    EXPECT_EQ(icp.GetStepCount(), 2);
    EXPECT_LT(icp.GetStats().fMax, 1e-5);
    // M3d(1, 1, 1) is the diagonal matrix of ones, the identity: a perfect start must not be
    // turned.
    EXPECT_LT(RotationAngleBetween(icp.m_xAccumulated.GetRotation(), M3d(1, 1, 1)), 1e-5);
}

TEST(ICPAlignmentTest, FiveStepsWithoutAFallingWorstDeviationEndTheSolve)
{
    // Every point is paired with the origin: the deviations never fall.
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vIDs;
    for (const V3& p : ScatteredPoints()) {
        vIDs.push_back(mesh.AppendVertex(p));
    }
    RuleTarget target(0);
    xgm::ICPAlignment icp;
    icp.SetSource(&mesh, vIDs, &target);
    icp.Initialize();
    // The tolerance of 0 and the budget of 100 leave the rule on the worst deviation to end the
    // solve: one first step and five without a fall make 6. Ending this way still counts as
    // success.
    EXPECT_TRUE(icp.Solve(0.0, 100, nullptr));
    EXPECT_EQ(icp.GetStepCount(), 6);

    // A budget of 0 or 1 still runs one step.
    for (unsigned nMax : {0u, 1u}) {
        RecordingMonitor monitor;
        // The same object is solved again. A count of 1 below, and not 7, shows that a solve after
        // Initialize starts over.
        icp.Initialize();
        EXPECT_TRUE(icp.Solve(0.0, nMax, &monitor));
        EXPECT_EQ(icp.GetStepCount(), 1);
        // One step shows only the opening text; the text with the step numbers appears in the
        // cancellation test, which reaches a second step.
        EXPECT_EQ(monitor.vTexts, std::vector<std::string>({"Solving..."}));
    }
}

TEST(ICPAlignmentTest, AMirrorImageFitStillGivesAProperRotation)
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vIDs;
    for (const V3& p : ScatteredPoints()) {
        vIDs.push_back(mesh.AppendVertex(p));
    }
    RuleTarget mirror(1);
    xgm::ICPAlignment icp;
    icp.SetSource(&mesh, vIDs, &mirror);
    icp.Initialize();
    xgm::XForm3d xStep;
    // A single step is enough, since the guard has to work within each step. The best orthogonal
    // match here is diag(-1, 1, 1) with determinant -1, which must not come out as the rotation.
    icp.DoStep(xStep);
    EXPECT_NEAR(xStep.GetRotation().Determinant(), 1.0, 1e-9);
    // A determinant of 1 alone does not prove a rotation: diag(2, 0.5, 1) has it too. The product
    // with the transpose must also be the identity.
    const M3d RtR = xStep.GetRotation().TransposeTimes(xStep.GetRotation());
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(RtR(r, c), r == c ? 1.0 : 0.0, 1e-9);
        }
    }
}

TEST(ICPAlignmentTest, CancellationEndsTheSolveAfterTheStepInProgress)
{
    xgm::VFTriangleMesh target;
    AddLumpyShape(target);
    xgm::GSurface surface(&target, nullptr, false);
    xgm::GSurfaceTargetWrapper wrapper(&surface);
    xgm::VFTriangleMesh source(target);
    for (unsigned v = 0; v < source.GetMaxVertexID(); ++v) {
        // The shift keeps the solve from starting at a perfect fit, where it could end by itself
        // with true before the cancellation shows.
        source.SetVertex(v, source.GetVertexRef(v) + V3(0.2f, 0.1f, 0.0f));
    }
    RecordingMonitor monitor;
    // Cancelled before the solve starts, and yet two steps are completed below: the request ends
    // the loop without cutting a step short.
    monitor.Cancel();
    xgm::ICPAlignment icp;
    icp.SetSourceAllVertices(&source, &wrapper);
    icp.Initialize();
    EXPECT_FALSE(icp.Solve(1e-9, 40, &monitor));
    EXPECT_EQ(icp.GetStepCount(), 2);
    EXPECT_EQ(monitor.vTexts, std::vector<std::string>({"Solving...", "Solving (step %1 of %2)..."}));
    EXPECT_EQ(monitor.vArgs, std::vector<std::string>({"2", "40"}));
    EXPECT_EQ(monitor.nMaximum, 40u);
    // The last position reported is one past the last step: 3, while the text arguments name step
    // 2 of 40.
    EXPECT_EQ(monitor.nValue, 3u);
}

TEST(ICPAlignmentTest, TwoAccumulatedStepsEqualApplyingTheFirstThenTheSecond)
{
    auto MakeStep = [](const V3d& axis, double fAngle, const V3d& c, const V3d& t) {
        V3d a = axis;
        // The matrix constructor from axis and angle needs a unit axis, and the callers pass axes
        // of other lengths.
        a.Normalize();
        xgm::XForm3d x;
        x.SetRotation(M3d(a, fAngle));
        x.SetCenter(c);
        x.SetTranslation(t);
        return x;
    };
    struct Case
    {
        xgm::XForm3d first, second;
    };
    // Steps about different axes; the second about the moved centroid (as
    // ICP makes them) and about an unrelated centre.
    const xgm::XForm3d first = MakeStep(V3d(1, 1, 0), 0.5, V3d(0.2, -0.3, 0.4), V3d(1.0, 0.5, -0.25));
    // A step turns about the centroid of the points as they are at that time, so the second centre
    // is where the first step carries the first one.
    const V3d vMovedCentre = first.TransformPoint(first.GetCenter());
    const Case cases[] = {
        {first, MakeStep(V3d(0, 0.3, 1), -0.7, vMovedCentre, V3d(-0.4, 0.2, 0.1))},
        {first, MakeStep(V3d(1, -2, 0.5), 1.1, V3d(3, 1, -2), V3d(0.3, 0.3, 0.9))},
    };
    for (const Case& c : cases) {
        xgm::ICPAlignment icp;
        // The second argument is the index of the step, counted from 0. The order matters because
        // turns about different axes do not commute.
        icp.Accumulate(c.first, 0);
        icp.Accumulate(c.second, 1);
        for (const V3& p : ScatteredPoints()) {
            const V3d q(p[0], p[1], p[2]);
            const V3d vExpected = c.second.TransformPoint(c.first.TransformPoint(q));
            // The bound can be this tight because both sides start from the same q and stay in
            // double.
            EXPECT_LT((icp.m_xAccumulated.TransformPoint(q) - vExpected).Length(), 1e-12);
        }
    }
}

}  // namespace
