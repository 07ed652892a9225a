/*
 * Binds grid meshes to a deformer, holds some vertices by position and frame constraints, solves,
 * and compares the positions written back into the mesh with a known answer: the rest shape, a
 * rotated rest shape or the result of a fresh deformer. SetMesh has to come first, because the
 * frame constraints are built from the rest frames it computes. Solve changes the mesh in place,
 * so tests copy positions before they need them for comparison. Captured debug output and the
 * rebuild count show when the matrices were built again.
 */
#include "mesh_processing/RotInvCoordDeformer.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeformerTestUtil.h"
#include "SamplingTestUtil.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using deformtest::GridID;
using deformtest::MakeGrid;
using deformtest::MaxDistance;
using deformtest::N;
using deformtest::Positions;
using xgm::Frame3f;
using xgm::RotInvCoordDeformer;
using xgm::VFTriangleMesh;

// A grid with a smooth bump, so that the rest coordinates are not all planar.
void MakeBumpyGrid(VFTriangleMesh& mesh, bool bTwoParts = false)
{
    MakeGrid(mesh, bTwoParts);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        const Wm4::Vector3f p = mesh.GetVertexRef(v);
        // Brings an x shifted by a multiple of 100 back to its local value, so that a shifted part
        // gets the same bump: 105 counts as 5.
        const float x = std::fmod(p.X(), 100.0f);
        // Both sines are 1 in the middle, where the height is 2, and practically 0 along the
        // border, which stays in the plane z = 0.
        mesh.SetVertex(v, Wm4::Vector3f(p.X(), p.Y(), 2.0f * std::sin(3.14159265f * x / N) * std::sin(3.14159265f * p.Y() / N)));
    }
}

// Gives the size of the shape, used to scale a tolerance. The list must not be empty, since the
// box starts from its first point.
float BoxDiagonal(const std::vector<Wm4::Vector3f>& v)
{
    Wm4::Vector3f lo = v[0], hi = v[0];
    for (const Wm4::Vector3f& p : v) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    return (hi - lo).Length();
}

// Returns the longest difference between matching axes: 0 for identical frames and 2 for a unit
// axis that is reversed. Origins are not compared.
float MaxAxisDifference(const Frame3f& a, const Frame3f& b)
{
    float fMax = 0.0f;
    for (int k = 0; k < 3; ++k) {
        fMax = std::max(fMax, (a.GetAxis(k) - b.GetAxis(k)).Length());
    }
    return fMax;
}

// Each timing line carries this prefix, so the number of matches tells whether a Solve rebuilt its
// matrices: five for a rebuild of both stages, none when they were reused.
size_t CountTimingLines(const std::string& text)
{
    size_t nCount = 0;
    for (size_t pos = text.find("UpdateMatrices() : "); pos != std::string::npos;
         pos = text.find("UpdateMatrices() : ", pos + 1)) {
        ++nCount;
    }
    return nCount;
}

// Constraints taken from the rest state are already met by it, so solving must give back the rest
// shape and the rest frames.
TEST(RotInvCoordDeformer, RestConstraintsReproduceRestPositionsAndFrames)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);
    RotInvCoordDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(10.0f);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_LT(MaxDistance(Positions(mesh), rest), 1e-4f);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        EXPECT_LT(MaxAxisDifference(deformer.GetSolvedFrame(v), deformer.GetVertexInfo()[v].restFrame), 1e-4f)
            << "vertex " << v;
    }
}

// The name becomes part of the test name, so it must be unique and made of letters and digits. The
// angle is in radians.
struct RotationCase
{
    const char* pName;
    Wm4::Vector3f vAxis;
    float fAngle;
};

class RotInvRotationTest : public ::testing::TestWithParam<RotationCase>
{};

// The coordinates do not depend on rotation, so turning all constraints by R must turn the whole
// solved mesh by R, including the vertices that are not held.
TEST_P(RotInvRotationTest, RotatedBoundaryConstraintsRotateTheSolvedMesh)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);
    Wm4::Vector3f axis = GetParam().vAxis;
    // The matrix constructor expects a unit axis; with (1, 2, 3) as it stands R would not be a
    // rotation.
    axis.Normalize();
    const Wm4::Matrix3f R(axis, GetParam().fAngle);

    RotInvCoordDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(10.0f);
    // Copies, because the loops below write to the deformer's own constraint lists while they go
    // through these.
    const std::vector<xgm::PositionConstraint> positions = deformer.GetPositionConstraints();
    const std::vector<RotInvCoordDeformer::FrameConstraint> frames = deformer.GetFrameConstraints();
    ASSERT_EQ(positions.size(), frames.size());
    for (const xgm::PositionConstraint& c : positions) {
        deformer.SetPositionConstraint(c.nVertex, R * c.vTarget, c.fWeight);
    }
    for (const RotInvCoordDeformer::FrameConstraint& c : frames) {
        Frame3f f = c.frame;
        // The frames have to turn together with the positions. Otherwise they would still ask for
        // the rest orientation and work against the rotated targets.
        f.SetAxes(R * f.GetAxisX(), R * f.GetAxisY(), R * f.GetZAxis());
        deformer.SetFrameConstraint(static_cast<int>(c.nVertex), f, c.fWeight);
    }
    ASSERT_TRUE(deformer.Solve());
    std::vector<Wm4::Vector3f> expected;
    for (const Wm4::Vector3f& p : rest) {
        expected.push_back(R * p);
    }
    // The tolerance follows the size of the shape, since rounding errors grow with the
    // coordinates.
    EXPECT_LT(MaxDistance(Positions(mesh), expected), 1e-4f * BoxDiagonal(rest));
}

INSTANTIATE_TEST_SUITE_P(Rotations, RotInvRotationTest,
                         ::testing::Values(RotationCase{"QuarterAboutZ", Wm4::Vector3f(0, 0, 1), 1.5707963f},
                                           RotationCase{"TiltAboutX", Wm4::Vector3f(1, 0, 0), 0.7f},
                                           RotationCase{"HalfTurnOblique", Wm4::Vector3f(1, 2, 3), 3.1415926f},
                                           RotationCase{"SmallOblique", Wm4::Vector3f(-2, 1, 0.5f), 0.05f}),
                         [](const ::testing::TestParamInfo<RotationCase>& info) { return info.param.pName; });

// Calling FixBoundary twice must replace constraints rather than add to them. A square grid with N
// cells per side has 4N boundary vertices, and that is the size of both lists.
TEST(RotInvCoordDeformer, FixBoundaryConstrainsEachBoundaryVertexOnce)
{
    VFTriangleMesh grid;
    MakeGrid(grid);
    RotInvCoordDeformer deformer;
    deformer.SetMesh(&grid);
    deformer.FixBoundary(3.0f);
    deformer.FixBoundary(3.0f);
    ASSERT_EQ(deformer.GetPositionConstraints().size(), 4u * N);
    ASSERT_EQ(deformer.GetFrameConstraints().size(), 4u * N);
    for (size_t k = 0; k < deformer.GetPositionConstraints().size(); ++k) {
        const xgm::PositionConstraint& p = deformer.GetPositionConstraints()[k];
        const RotInvCoordDeformer::FrameConstraint& f = deformer.GetFrameConstraints()[k];
        EXPECT_TRUE(grid.IsBoundaryVertex(static_cast<unsigned>(p.nVertex)));
        // Both lists keep the same vertex order, so entry k of one belongs to entry k of the
        // other.
        EXPECT_EQ(static_cast<unsigned>(p.nVertex), f.nVertex);
        EXPECT_EQ(p.fWeight, 3.0f);
        EXPECT_EQ(f.fWeight, 3.0f);
        EXPECT_EQ(MaxAxisDifference(f.frame, deformer.GetVertexInfo()[f.nVertex].restFrame), 0.0f);
    }

    // A closed surface has no boundary to fix. The lists can only be empty if SetMesh has also
    // dropped the constraints of the grid.
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, Wm4::Vector3f::ZERO, 1.0f, 8, 12);
    deformer.SetMesh(&sphere);
    deformer.FixBoundary(3.0f);
    EXPECT_TRUE(deformer.GetPositionConstraints().empty());
    EXPECT_TRUE(deformer.GetFrameConstraints().empty());
}

// Weights are part of the system matrices, while targets and frames enter only the right-hand
// side. Moving a target can therefore reuse the matrices, but a new weight cannot.
TEST(RotInvCoordDeformer, OnlyAWeightChangeRebuildsBothStages)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    RotInvCoordDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(10.0f);
    {
        // Each capture lives in its own block, so its text holds the output of that one step.
        xgm::DebugOutputCapture capture;
        ASSERT_TRUE(deformer.Solve());
        EXPECT_EQ(CountTimingLines(capture.Text()), 5u) << capture.Text();
    }
    // A boundary vertex, so it has both constraints already and setting them again replaces them.
    // The weight stays at 10, which is why no rebuild is expected.
    const unsigned v = GridID(0, N / 2);
    {
        xgm::DebugOutputCapture capture;
        deformer.SetPositionConstraint(static_cast<int>(v), mesh.GetVertexRef(v) + Wm4::Vector3f(0, 0, 1), 10.0f);
        deformer.SetFrameConstraint(static_cast<int>(v), deformer.GetVertexInfo()[v].restFrame, 10.0f);
        ASSERT_TRUE(deformer.Solve());
        EXPECT_EQ(CountTimingLines(capture.Text()), 0u) << capture.Text();
        EXPECT_EQ(deformer.GetRebuildCount(), 1u);
        EXPECT_EQ(deformer.GetPositionConstraints().size(), 4u * N);
    }
    // The first pass changes only the position weight and the second only the frame weight. Either
    // one must rebuild both stages, which shows in all five timing lines.
    for (int nStage = 0; nStage < 2; ++nStage) {
        xgm::DebugOutputCapture capture;
        if (nStage == 0) {
            deformer.SetPositionConstraint(static_cast<int>(v), mesh.GetVertexRef(v), 20.0f);
        } else {
            deformer.SetFrameConstraint(static_cast<int>(v), deformer.GetVertexInfo()[v].restFrame, 20.0f);
        }
        ASSERT_TRUE(deformer.Solve());
        const std::string text = capture.Text();
        EXPECT_EQ(CountTimingLines(text), 5u) << text;
        for (const char* pLine : {"Rs setup time was", "RsRs^t multiply time was", "RsT_Rs + RsCons setup time was",
                                  "LsLs setup time was", "LsLs+posCons setup time was"}) {
            EXPECT_NE(text.find(pLine), std::string::npos) << pLine;
        }
    }
    // One build for the first Solve and one for each weight change: 1 + 2 = 3.
    EXPECT_EQ(deformer.GetRebuildCount(), 3u);
}

TEST(RotInvCoordDeformer, ZeroVertexScalesFlattenWithoutARebuild)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    // The bump ends at the boundary, which lies in z = 0.
    RotInvCoordDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(10.0f);
    ASSERT_TRUE(deformer.Solve());
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);

    const unsigned centre = GridID(N / 2, N / 2);
    // Flattening one vertex has to show in the result, which proves that a scale takes effect
    // without new constraints.
    deformer.SetVertexScale(centre, 0.0f);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_GT(MaxDistance(Positions(mesh), rest), 1e-3f);

    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        deformer.SetVertexScale(v, 0.0f);
    }
    ASSERT_TRUE(deformer.Solve());
    // The count is still that of the first Solve, so scales must act on the right-hand side only.
    EXPECT_EQ(deformer.GetRebuildCount(), 1u);
    float fMaxHeight = 0.0f;
    for (const Wm4::Vector3f& p : Positions(mesh)) {
        fMaxHeight = std::max(fMaxHeight, std::fabs(p.Z()));
    }
    // With all scales at 0 no vertex keeps its offset from its neighbours, and the surface settles
    // into the plane of its held border.
    EXPECT_LT(fMaxHeight, 1e-3f);
}

struct HoldCase
{
    const char* pName;
    bool bPositions;  // the second part gets position constraints
    bool bFrames;     // the second part gets frame constraints
};

class RotInvUnheldTest : public ::testing::TestWithParam<HoldCase>
{};

// The first part is held by positions and frames along one edge, the second by one kind or by
// none. One part that isn't fully held must fail the whole Solve, without moving the part that
// could have been solved.
TEST_P(RotInvUnheldTest, UnheldPartLeavesMeshAndFramesUnchanged)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh, true);
    RotInvCoordDeformer deformer;
    deformer.SetMesh(&mesh);
    // Vertices of the second part are numbered after the (N + 1) * (N + 1) vertices of the first.
    const unsigned nOffset = (N + 1) * (N + 1);
    for (unsigned i = 0; i <= N; ++i) {
        for (unsigned nPart = 0; nPart < 2; ++nPart) {
            const unsigned v = GridID(i, 0, nPart * nOffset);
            if (nPart == 0 || GetParam().bPositions) {
                // The target lies 1 above the rest position, so a solve that went through by
                // mistake would visibly move the mesh.
                deformer.SetPositionConstraint(static_cast<int>(v), mesh.GetVertexRef(v) + Wm4::Vector3f(0, 0, 1), 5.0f);
            }
            if (nPart == 0 || GetParam().bFrames) {
                deformer.SetFrameConstraint(static_cast<int>(v), deformer.GetVertexInfo()[v].restFrame, 5.0f);
            }
        }
    }
    const std::vector<Wm4::Vector3f> before = Positions(mesh);
    // A copy, since the comparison needs the frames and Laplacians from before the attempt.
    const std::vector<RotInvCoordDeformer::VertexInfo> infoBefore = deformer.GetVertexInfo();
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(deformer.Solve());
    EXPECT_NE(capture.Text().find("mesh left unchanged"), std::string::npos) << capture.Text();
    EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        // Compared exactly. When only frames are held, the frame stage has all it needs and just
        // the position stage fails, yet its frames must not be kept.
        EXPECT_EQ(MaxAxisDifference(deformer.GetSolvedFrame(v), infoBefore[v].solvedFrame), 0.0f);
        EXPECT_EQ(deformer.GetVertexInfo()[v].vLaplacian, infoBefore[v].vLaplacian);
    }
}

// The pair true, true is left out because it would hold the second part completely.
INSTANTIATE_TEST_SUITE_P(Holds, RotInvUnheldTest,
                         ::testing::Values(HoldCase{"Nothing", false, false}, HoldCase{"OnlyPositions", true, false},
                                           HoldCase{"OnlyFrames", false, true}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return info.param.pName; });

TEST(RotInvCoordDeformer, ClearedConstraintsDoNotLingerInTheSystems)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);
    RotInvCoordDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(10.0f);
    ASSERT_TRUE(deformer.Solve());

    // Cleared and nothing new: nothing holds the mesh any more.
    deformer.ClearConstraints();
    const std::vector<Wm4::Vector3f> before = Positions(mesh);
    // The matrices of the first Solve still exist here; reusing them would let this call succeed
    // with constraints that are gone.
    EXPECT_FALSE(deformer.Solve());
    EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);

    // Cleared and re-held on one side only: the same as a fresh deformer.
    auto HoldLeftColumn = [&](RotInvCoordDeformer& d) {
        for (unsigned j = 0; j <= N; ++j) {
            const unsigned v = GridID(0, j);
            // Targets come from the saved rest positions and not from the current mesh, so both
            // deformers get identical input.
            d.SetPositionConstraint(static_cast<int>(v), rest[v] + Wm4::Vector3f(0, 0, 2), 10.0f);
            d.SetFrameConstraint(static_cast<int>(v), d.GetVertexInfo()[v].restFrame, 10.0f);
        }
    };
    deformer.ClearConstraints();
    HoldLeftColumn(deformer);
    ASSERT_TRUE(deformer.Solve());

    VFTriangleMesh freshMesh;
    MakeBumpyGrid(freshMesh);
    RotInvCoordDeformer fresh;
    fresh.SetMesh(&freshMesh);
    HoldLeftColumn(fresh);
    ASSERT_TRUE(fresh.Solve());
    // A weight left from the earlier full boundary would still pull on the other three sides and
    // make the two results differ.
    EXPECT_LT(MaxDistance(Positions(mesh), Positions(freshMesh)), 1e-4f);
}

TEST(RotInvCoordDeformer, MeshWithGapsInItsIdsIsRefusedBeforeAnyChange)
{
    VFTriangleMesh mesh;
    MakeBumpyGrid(mesh);
    RotInvCoordDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(10.0f);

    VFTriangleMesh gaps;
    MakeGrid(gaps);
    gaps.RemoveTriangle(0);
    // Frees id 0 while higher ids stay in use, which is what makes the mesh not compact.
    gaps.RemoveVertex(0);
    ASSERT_FALSE(gaps.IsCompact());
    xgm::DebugOutputCapture capture;
    // A refused mesh must leave the earlier binding whole: constraints, vertex data and the mesh
    // that Solve writes to are still those of the first grid.
    deformer.SetMesh(&gaps);
    EXPECT_NE(capture.Text().find("not compact"), std::string::npos) << capture.Text();
    EXPECT_EQ(deformer.GetPositionConstraints().size(), 4u * N);
    EXPECT_EQ(deformer.GetVertexInfo().size(), mesh.GetMaxVertexID());
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_LT(MaxDistance(Positions(mesh), rest), 1e-4f);

    // This deformer has no earlier mesh to fall back on, so the refusal leaves it unbound and
    // Solve has to return false.
    RotInvCoordDeformer unbound;
    unbound.SetMesh(&gaps);
    EXPECT_FALSE(unbound.Solve());
}

}  // namespace
