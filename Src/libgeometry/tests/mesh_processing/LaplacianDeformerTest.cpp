/*
 * Checks a mesh deformer that balances the vertex offsets recorded when the mesh is bound against
 * weighted position constraints. SetMesh comes first, since it records the shape and drops the
 * constraints; constraints follow, and Solve writes the new positions into the mesh. The tests
 * cover the solved shapes, when the system is factorised again, how constraint records are kept,
 * and the cases where Solve must return false and leave the mesh alone. Most of them move the mesh
 * or its constraints and compare positions before and after.
 */
#include "mesh_processing/LaplacianDeformer.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeformerTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using deformtest::GridID;
using deformtest::MakeGrid;
using deformtest::MaxDistance;
using deformtest::N;
using deformtest::Positions;
using xgm::LaplacianDeformer;
using xgm::VFTriangleMesh;

// Moves each vertex, the boundary included, by up to 0.4 along each axis, on a grid whose
// neighbours are 1 apart. The fixed seed keeps a test's input the same from run to run.
void Jitter(VFTriangleMesh& mesh, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<float> d(-0.4f, 0.4f);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        mesh.SetVertex(v, mesh.GetVertexRef(v) + Wm4::Vector3f(d(rng), d(rng), d(rng)));
    }
}

// The two arguments of SetWeightModes, so that one test body runs for several weightings.
struct WeightCase
{
    int nWeightType;
    int nAreaMode;
};

class LaplacianRestoreTest : public ::testing::TestWithParam<WeightCase>
{};

TEST_P(LaplacianRestoreTest, FixedBoundaryAndBoundOffsetsRestoreTheBoundShape)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    // A non-planar rest shape, so that the offsets are not all zero.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        Wm4::Vector3f p = mesh.GetVertexRef(v);
        mesh.SetVertex(v, Wm4::Vector3f(p.X(), p.Y(), 0.3f * std::sin(0.4f * p.X()) * std::cos(0.3f * p.Y())));
    }
    // Taken before the jitter, as the shape that the solve has to bring back.
    const std::vector<Wm4::Vector3f> bound = Positions(mesh);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    // This and FixBoundary must come before the jitter: setting the weights computes the offsets
    // anew from the mesh, and FixBoundary takes the current boundary positions as targets. After
    // the jitter, both would hold the disturbed shape.
    deformer.SetWeightModes(GetParam().nWeightType, GetParam().nAreaMode);
    deformer.FixBoundary(1.0f);
    Jitter(mesh, 3u);
    ASSERT_TRUE(deformer.Solve());
    // Offsets and boundary targets come from the same shape, so they agree and the solution is
    // that shape, whatever positions the jitter left in the mesh.
    EXPECT_LT(MaxDistance(Positions(mesh), bound), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Weights, LaplacianRestoreTest,
                         ::testing::Values(WeightCase{1, 0}, WeightCase{0, 0}));

// The region-deformation tool holds a whole mesh's boundary with weight
// 0.0001: a weak but sound system that must still be solved.
TEST(LaplacianDeformer, WeaklyHeldBoundaryIsStillSolved)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    const std::vector<Wm4::Vector3f> bound = Positions(mesh);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    // The weak weight does not bend the result, since targets and offsets agree. It only makes the
    // system more sensitive to rounding, hence a bound of 1e-3 here against 1e-5 in the restore
    // test.
    deformer.FixBoundary(0.0001f);
    Jitter(mesh, 5u);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_LT(MaxDistance(Positions(mesh), bound), 1e-3f);
}

TEST(LaplacianDeformer, CentrePulledUpGivesASymmetricBump)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    // With false the boundary offsets are cleared as well; true would leave them.
    deformer.ClearVertexOffsets(false);
    // Ten times the weight of the centre, so that the pull in the middle does not drag the edge
    // along.
    deformer.FixBoundary(1000.0f);
    const unsigned nCentre = GridID(N / 2, N / 2);
    // The centre vertex lies at (10, 10, 0), so this target lifts it by 1 without a sideways pull
    // that would spoil the symmetry.
    deformer.SetPositionConstraint(static_cast<int>(nCentre), Wm4::Vector3f(10.0f, 10.0f, 1.0f), 100.0f);
    ASSERT_TRUE(deformer.Solve());

    EXPECT_NEAR(mesh.GetVertexRef(nCentre).Z(), 1.0f, 1e-3f);
    for (unsigned j = 0; j <= N; ++j) {
        for (unsigned i = 0; i <= N; ++i) {
            const Wm4::Vector3f p = mesh.GetVertexRef(GridID(i, j));
            // mx is the partner across the line x = 10 and my the one across y = 10; column 3, for
            // example, pairs with column 17.
            const Wm4::Vector3f mx = mesh.GetVertexRef(GridID(N - i, j));
            const Wm4::Vector3f my = mesh.GetVertexRef(GridID(i, N - j));
            EXPECT_NEAR(p.Z(), mx.Z(), 1e-5f) << i << "," << j;
            EXPECT_NEAR(p.Z(), my.Z(), 1e-5f) << i << "," << j;
            // Partners lie at equal distances on opposite sides of the centre line: for columns 3
            // and 17 both sides of the comparison are about -7.
            EXPECT_NEAR(p.X() - 10.0f, 10.0f - mx.X(), 1e-5f) << i << "," << j;
            EXPECT_NEAR(p.Y() - 10.0f, 10.0f - my.Y(), 1e-5f) << i << "," << j;
            // The small negative margin allows for rounding on the boundary, which stays near
            // height 0. Interior vertices have to pass the stricter test below.
            EXPECT_GT(p.Z(), -1e-5f);
            if (i == 0 || j == 0 || i == N || j == N) {
                EXPECT_LT((p - Wm4::Vector3f(static_cast<float>(i), static_cast<float>(j), 0.0f)).Length(), 1e-4f)
                    << "boundary vertex " << i << "," << j << " moved";
            } else {
                EXPECT_GT(p.Z(), 1e-4f) << "interior vertex " << i << "," << j << " not lifted";
            }
        }
    }
}

TEST(LaplacianDeformer, OnlyNewConstraintsAndWeightChangesRefactorise)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(1.0f);
    const int nCentre = static_cast<int>(GridID(N / 2, N / 2));
    deformer.SetPositionConstraint(nCentre, Wm4::Vector3f(10.0f, 10.0f, 1.0f), 10.0f);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_EQ(deformer.GetFactorizationCount(), 1u);

    for (int k = 0; k < 3; ++k) {
        // The targets rise to 2, 3 and 4 while the weight stays 10. Targets enter only the
        // right-hand side of the system, so the first factorisation can be used again.
        deformer.SetPositionConstraint(nCentre, Wm4::Vector3f(10.0f, 10.0f, 2.0f + k), 10.0f);
        ASSERT_TRUE(deformer.Solve());
    }
    EXPECT_EQ(deformer.GetFactorizationCount(), 1u) << "a target move refactorised";
    // A grid of N cells a side has 4N boundary vertices, and the centre adds one. The repeated
    // calls for the centre added no records.
    EXPECT_EQ(deformer.GetConstraints().size(), 4u * N + 1u);
    // The wide margin is needed because the constraint is a weighted pull and not an exact
    // condition: the surrounding surface holds the centre back a little.
    EXPECT_NEAR(mesh.GetVertexRef(static_cast<unsigned>(nCentre)).Z(), 4.0f, 0.5f);

    // The target equals the last one, so the change of weight from 10 to 20 is the only thing that
    // can cause a new factorisation.
    deformer.SetPositionConstraint(nCentre, Wm4::Vector3f(10.0f, 10.0f, 4.0f), 20.0f);
    ASSERT_TRUE(deformer.Solve());
    // Solved a second time with nothing changed, to show that the weight change is paid for once.
    ASSERT_TRUE(deformer.Solve());
    EXPECT_EQ(deformer.GetFactorizationCount(), 2u) << "one weight change, one refactorisation";

    // Vertex (5, 5) is inside the grid and so was not yet held by FixBoundary. A new constraint
    // changes the matrix even when its target is the vertex's rest position.
    deformer.SetPositionConstraint(static_cast<int>(GridID(5, 5)), Wm4::Vector3f(5.0f, 5.0f, 0.0f), 1.0f);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_EQ(deformer.GetFactorizationCount(), 3u);
}

TEST(LaplacianDeformer, RepeatedConstraintKeepsOneRecordWithTheLaterTarget)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetPositionConstraint(7, Wm4::Vector3f(1.0f, 2.0f, 3.0f), 2.0f);
    deformer.SetPositionConstraint(9, Wm4::Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    deformer.SetPositionConstraint(7, Wm4::Vector3f(4.0f, 5.0f, 6.0f), 2.0f);
    ASSERT_EQ(deformer.GetConstraints().size(), 2u);
    // The repeated vertex keeps its first place in the list, ahead of vertex 9.
    EXPECT_EQ(deformer.GetConstraints()[0].nVertex, 7);
    EXPECT_EQ(deformer.GetConstraints()[0].vTarget, Wm4::Vector3f(4.0f, 5.0f, 6.0f));
    // Ids outside the mesh are refused.
    deformer.SetPositionConstraint(-1, Wm4::Vector3f::ZERO, 1.0f);
    // GetMaxVertexID is one past the highest id, so this is the first id out of range.
    deformer.SetPositionConstraint(static_cast<int>(mesh.GetMaxVertexID()), Wm4::Vector3f::ZERO, 1.0f);
    EXPECT_EQ(deformer.GetConstraints().size(), 2u);

    // Writes the targets straight into the mesh, without a solve and whatever their weights.
    deformer.ApplyPositionConstraints();
    EXPECT_EQ(mesh.GetVertexRef(7), Wm4::Vector3f(4.0f, 5.0f, 6.0f));

    LaplacianDeformer copy;
    copy.SetMesh(&mesh);
    // The copy has to be bound before this call, because SetMesh would drop the constraints again.
    copy.CopyConstraints(deformer);
    ASSERT_EQ(copy.GetConstraints().size(), 2u);
    EXPECT_EQ(copy.GetConstraints()[1].nVertex, 9);

    // Rebinding drops the constraints.
    deformer.SetMesh(&mesh);
    EXPECT_TRUE(deformer.GetConstraints().empty());
}

// A move of a whole model constrains every vertex, often twice (the moved
// faces' vertices, then their rings): each vertex keeps one record, in the
// order of its first constraint, with the last target given; after a clear
// the same vertices start new records.
TEST(LaplacianDeformer, EveryVertexConstrainedTwiceKeepsOneRecordEach)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    const int nVertices = static_cast<int>(mesh.GetMaxVertexID());
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < nVertices; ++k) {
            // The first pass runs downwards and the second upwards, so the order of the records
            // shows which pass created them. The x of the target is the pass number, which shows
            // whose target was kept.
            const int v = pass == 0 ? nVertices - 1 - k : k;
            deformer.SetPositionConstraint(v, Wm4::Vector3f(static_cast<float>(pass), 0.0f, 0.0f), 1.0f);
        }
    }
    ASSERT_EQ(deformer.GetConstraints().size(), static_cast<size_t>(nVertices));
    for (int k = 0; k < nVertices; ++k) {
        EXPECT_EQ(deformer.GetConstraints()[static_cast<size_t>(k)].nVertex, nVertices - 1 - k);
        EXPECT_EQ(deformer.GetConstraints()[static_cast<size_t>(k)].vTarget, Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    }
    deformer.ClearConstraints();
    deformer.SetPositionConstraint(3, Wm4::Vector3f(0.0f, 0.0f, 2.0f), 1.0f);
    // The second call must find the record made since the clear. Vertex 3 stood near the end of
    // the old list, and a place remembered from there would point past the new list of one.
    deformer.SetPositionConstraint(3, Wm4::Vector3f(0.0f, 0.0f, 5.0f), 1.0f);
    ASSERT_EQ(deformer.GetConstraints().size(), 1u);
    EXPECT_EQ(deformer.GetConstraints()[0].vTarget, Wm4::Vector3f(0.0f, 0.0f, 5.0f));
}

// A part of the mesh that no constraint holds has no unique solution: Solve
// reports the failure and writes nothing (never zeros).
TEST(LaplacianDeformer, UnheldPartFailsAndLeavesTheMeshUnchanged)
{
    VFTriangleMesh mesh;
    // The second argument adds a second, separate grid, whose ids start after the (N + 1) * (N +
    // 1) vertices of the first.
    MakeGrid(mesh, true);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    for (unsigned i = 0; i <= N; ++i) {
        // Holds one row of the first grid only. The second grid could still be shifted freely
        // without changing any offset, so its position is undetermined.
        deformer.SetPositionConstraint(static_cast<int>(GridID(i, 0)), mesh.GetVertexRef(GridID(i, 0)), 1.0f);
    }
    // Jittered after the targets were taken, so the mesh differs from any solved shape and even a
    // partial write would show up.
    Jitter(mesh, 8u);
    const std::vector<Wm4::Vector3f> before = Positions(mesh);
    {
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(deformer.Solve());
        EXPECT_NE(capture.Text().find("holds no constraint"), std::string::npos) << capture.Text();
    }
    EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);
    // Tried again with nothing changed: a failed attempt must not leave behind a state that the
    // next solve takes for a good one.
    EXPECT_FALSE(deformer.Solve());
    EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);

    // Holding the second part as well makes it solvable.
    const unsigned nOffset = (N + 1) * (N + 1);
    // One held vertex is enough for a connected part: the offsets fix the shape, and only the
    // shift was still free.
    deformer.SetPositionConstraint(static_cast<int>(GridID(0, 0, nOffset)), mesh.GetVertexRef(GridID(0, 0, nOffset)),
                                   1.0f);
    EXPECT_TRUE(deformer.Solve());
}

// Clearing the constraints must not leave their weights in the system: a
// later solve works from the new constraints alone, as a fresh deformer does.
TEST(LaplacianDeformer, ClearConstraintsRebuildsTheSystem)
{
    VFTriangleMesh original;
    MakeGrid(original);
    // The solves change this copy, while the original keeps supplying undeformed positions for the
    // later targets and for the fresh deformer.
    VFTriangleMesh mesh(original);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(1.0f);
    deformer.SetPositionConstraint(static_cast<int>(GridID(10, 10)), Wm4::Vector3f(10.0f, 10.0f, 3.0f), 5.0f);
    ASSERT_TRUE(deformer.Solve());

    // Nothing constrained: no solution, and the mesh stays as the last solve left it.
    deformer.ClearConstraints();
    const std::vector<Wm4::Vector3f> solved = Positions(mesh);
    // No constraint means that the whole mesh could be shifted freely, the same failure as for an
    // unheld part.
    EXPECT_FALSE(deformer.Solve());
    EXPECT_EQ(MaxDistance(Positions(mesh), solved), 0.0f);

    // A new, smaller set of the same vertices and weights.
    const std::vector<int> vHeld = {static_cast<int>(GridID(0, 0)), static_cast<int>(GridID(N, 0)),
                                    static_cast<int>(GridID(0, N))};
    for (int v : vHeld) {
        // These corners had weight 1 under FixBoundary too. Comparing only the weights of the
        // vertices now held would show no change, although the rest of the boundary and the centre
        // are gone from the system.
        deformer.SetPositionConstraint(v, original.GetVertexRef(static_cast<unsigned>(v)) + Wm4::Vector3f(0, 0, 1), 1.0f);
    }
    ASSERT_TRUE(deformer.Solve());

    VFTriangleMesh freshMesh(original);
    LaplacianDeformer fresh;
    fresh.SetMesh(&freshMesh);
    for (int v : vHeld) {
        fresh.SetPositionConstraint(v, original.GetVertexRef(static_cast<unsigned>(v)) + Wm4::Vector3f(0, 0, 1), 1.0f);
    }
    ASSERT_TRUE(fresh.Solve());
    // The two meshes started their last solve from different positions, one deformed and one flat.
    // Equal results show that neither the old positions nor the old weights play a part.
    EXPECT_LT(MaxDistance(Positions(mesh), Positions(freshMesh)), 1e-5f);
}

TEST(LaplacianDeformer, WeightSettingsBringBackTheOffsets)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    // Lifted before the mesh is bound, so that this vertex has a clear offset from its neighbours
    // at height 0 and a cleared offset can be told from a restored one.
    mesh.SetVertex(GridID(5, 5), Wm4::Vector3f(5.0f, 5.0f, 1.0f));
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    const Wm4::Vector3f vOffset = deformer.GetVertexInfo()[GridID(5, 5)].vOffset;
    ASSERT_GT(vOffset.Length(), 0.1f);
    deformer.ClearVertexOffsets(false);
    EXPECT_EQ(deformer.GetVertexInfo()[GridID(5, 5)].vOffset, Wm4::Vector3f::ZERO);
    // Setting the modes computes the offsets again from the mesh, which undoes the clear.
    deformer.SetWeightModes(1, 0);
    EXPECT_EQ(deformer.GetVertexInfo()[GridID(5, 5)].vOffset, vOffset);

    // Skipping the boundary keeps the boundary offsets.
    mesh.SetVertex(GridID(0, 5), Wm4::Vector3f(0.0f, 5.0f, 1.0f));
    // The offsets do not follow a moved vertex by themselves, so this call takes in the new
    // boundary position and also restores the offset of (5, 5) before the next clear.
    deformer.SetWeightModes(1, 0);
    deformer.ClearVertexOffsets(true);
    EXPECT_GT(deformer.GetVertexInfo()[GridID(0, 5)].vOffset.Length(), 0.1f);
    EXPECT_EQ(deformer.GetVertexInfo()[GridID(5, 5)].vOffset, Wm4::Vector3f::ZERO);

    // Equal values change nothing; a new value rebuilds.
    deformer.SetWeightType(1);
    EXPECT_EQ(deformer.GetVertexInfo()[GridID(5, 5)].vOffset, Wm4::Vector3f::ZERO);
    deformer.SetWeightType(0);
    EXPECT_EQ(deformer.GetWeightType(), 0);
    EXPECT_GT(deformer.GetVertexInfo()[GridID(5, 5)].vOffset.Length(), 0.1f);
}

TEST(LaplacianDeformer, SolveKeepsNormalsAndFramesFollowTheSurface)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    // Its length is about 0.71 on purpose: a solve that recomputed or normalised the normals could
    // not return exactly this vector.
    const Wm4::Vector3f vNormal(0.3f, 0.4f, 0.5f);
    mesh.SetVertex(GridID(3, 3), mesh.GetVertexRef(GridID(3, 3)), &vNormal);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(1.0f);
    deformer.SetFrameConstraint(5, xgm::Frame3f(), 1.0f);  // no effect
    ASSERT_TRUE(deformer.Solve());
    Wm4::Vector3f p, n;
    mesh.GetVertex(GridID(3, 3), p, &n);
    EXPECT_EQ(n, vNormal);

    const xgm::Frame3f frame = deformer.GetVertexFrame(GridID(4, 4));
    EXPECT_LT((frame.GetOrigin() - Wm4::Vector3f(4.0f, 4.0f, 0.0f)).Length(), 1e-5f);
    // The absolute value accepts either side of the surface as the direction of the normal.
    EXPECT_NEAR(std::fabs(frame.GetZAxis().Z()), 1.0f, 1e-5f);
    EXPECT_NEAR(frame.GetAxisX().Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(frame.GetAxisX().Dot(frame.GetZAxis()), 0.0f, 1e-5f);
}

TEST(LaplacianDeformer, MeshWithGapsInItsIdsIsRefused)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    mesh.RemoveTriangle(0);
    // Once its triangle is removed, vertex 0 can go too, which leaves a gap at the lowest id. The
    // assertion below makes sure that the mesh really has a gap.
    mesh.RemoveVertex(0);
    ASSERT_FALSE(mesh.IsCompact());
    {
        // In mode 1 a failed check throws, so SetMesh must not return. FAIL reports it if it does.
        deformtest::ScopedBreakMode mode(1);
        LaplacianDeformer deformer;
        xgm::DebugOutputCapture capture;
        try {
            deformer.SetMesh(&mesh);
            FAIL() << "no exception";
        } catch (const xgm::BreakToDebugger& e) {
            EXPECT_STREQ(e.what(), "lgBreakToDebugger");
        }
        // The captured text must name the condition that failed, not just report some failure.
        EXPECT_NE(capture.Text().find("m_pMesh->IsCompact()"), std::string::npos) << capture.Text();
    }
    // In mode 0 the failed check returns to the caller, so the calls that follow meet a deformer
    // whose mesh was refused. They must not crash, and Solve must return false without writing.
    deformtest::ScopedBreakMode mode(0);
    LaplacianDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.FixBoundary(1.0f);
    const std::vector<Wm4::Vector3f> before = Positions(mesh);
    EXPECT_FALSE(deformer.Solve());
    EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);
}

}  // namespace
