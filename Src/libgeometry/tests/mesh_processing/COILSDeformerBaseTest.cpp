/*
 * Exercises modes 4 and 5 of COILSDeformer, in which Encode builds a smoothed and, above a vertex
 * limit, reduced base mesh from the bound patch and keeps the patch as the detail mesh. Callers
 * translate ids on the patch's boundary with MapBoundaryVertex and pass the moved frames to
 * SetBoundaryVertexFrame; Reconstruct then carries the motion through the base mesh to the patch.
 * The map belongs to an encoding, so Encode has to run first. Snapshots taken before it serve as
 * the reference, because Reconstruct overwrites the patch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "BoundaryDeformerTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformer.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::COILSDeformer;
using xgm::IMesh;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;
using namespace coilstest;

// Positions and normals are keyed by vertex id, so patches with gaps in their ids can be stored
// and compared too.
struct Snapshot
{
    std::map<unsigned, Vector3f> positions;
    std::map<unsigned, Vector3f> normals;
    std::vector<std::vector<unsigned>> loops;
};

Snapshot Take(const VFTriangleMesh& mesh)
{
    Snapshot s;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it)
        mesh.GetVertex(*it, s.positions[*it], &s.normals[*it]);
    // The loops keep the order in which they are found; the test of tied loops depends on which
    // one comes first.
    MeshUtils::FindBoundaryLoops(mesh, s.loops);
    return s;
}

// What a caller does: every vertex of every loop of the patch, moved, given
// to the base vertex it maps to.
void SetMovedPatchBoundary(COILSDeformer& deformer, const Snapshot& patch, const Rigid& motion)
{
    for (const auto& loop : patch.loops) {
        for (unsigned v : loop) {
            // The position takes the full motion and the normal just its rotation, since a
            // translation does not change a direction. Loop vertices that the base mesh does not
            // follow map to InvalidID, and the deformer has to ignore them.
            deformer.SetBoundaryVertexFrame(deformer.MapBoundaryVertex(v), motion.Apply(patch.positions.at(v)),
                                            motion.R * patch.normals.at(v), nullptr);
        }
    }
}

Rigid Identity()
{
    return Rigid{Wm4::Matrix3f::IDENTITY, Vector3f::ZERO};
}

// A patch with a square hole of 4 x 4 quads in the middle (a second, shorter
// loop); the vertices inside the hole are removed, so ids have gaps.
void MakeHoledPatch(VFTriangleMesh& mesh, int n)
{
    MakeBumpPatch(mesh, n);
    // Triangles are gathered first and removed afterwards, so the mesh does not change while it is
    // being iterated.
    std::vector<unsigned> vRemove;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        Vector3f c = (p[0] + p[1] + p[2]) / 3.0f;
        // Quads are 1 / n wide, so centroids within 2 / n of the middle on both axes belong to a
        // block of 4 x 4 quads, 32 triangles.
        if (std::fabs(c.X() - 0.5f) < 2.0f / n && std::fabs(c.Y() - 0.5f) < 2.0f / n)
            vRemove.push_back(*it);
    }
    for (unsigned t : vRemove)
        mesh.RemoveTriangle(t);
    // Cutting out the block leaves its 3 x 3 inner vertices without triangles. The vertices on its
    // rim still have some and form the second loop.
    std::vector<unsigned> vIsolated;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (mesh.IsIsolatedVertex(*it))
            vIsolated.push_back(*it);
    }
    for (unsigned v : vIsolated)
        mesh.RemoveVertex(v);
}

TEST(COILSBaseMeshTest, SmallPatchKeepsEveryVertexOnlySmoothed)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 20);  // 441 vertices
    const Snapshot patch = Take(mesh);

    VFTriangleMesh smoothed;
    // The reference copy is made before Encode and smoothed with the same steps the base mesh is
    // expected to get.
    smoothed.Copy(mesh, true);
    xgm::LaplacianSmoother smoother;
    smoother.SetMesh(&smoothed);
    smoother.SmoothTaubin(10, 0.1f, 0.6307f);

    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(4);
    deformer.Encode();

    const auto& report = deformer.GetBaseMeshReport();
    // No rounds means no reduction, as 441 vertices are below the limit of 1,024.
    EXPECT_TRUE(report.vRoundSteps.empty());
    const VFTriangleMesh& base = deformer.GetBaseMesh();
    ASSERT_EQ(base.GetVertexCount(), mesh.GetVertexCount());
    ASSERT_EQ(deformer.GetMesh(), &base);
    float fMoved = 0.0f;
    // Without a reduction the base mesh keeps the patch's ids, so vertex v can be compared
    // directly across the base mesh, the smoothed copy and the snapshot.
    for (unsigned v = 0; v < base.GetMaxVertexID(); ++v) {
        Vector3f pb, ps;
        base.GetVertex(v, pb);
        smoothed.GetVertex(v, ps);
        EXPECT_LT((pb - ps).Length(), 1e-6f) << v;
        fMoved = std::max(fMoved, (pb - patch.positions.at(v)).Length());
    }
    EXPECT_GT(fMoved, 1e-4f);  // the bump was smoothed, not copied
    // Every loop vertex maps to a base vertex at the same place.
    ASSERT_EQ(deformer.GetBaseVertexMap().size(), patch.loops[0].size());
    // Exact equality: smoothing moves the interior, but the loop has to stay where the patch has
    // it, or frames given for patch vertices would not fit the base mesh.
    for (const auto& entry : deformer.GetBaseVertexMap())
        EXPECT_EQ(base.GetVertexRef(entry.second), patch.positions.at(entry.first));
}

TEST(COILSBaseMeshTest, LargePatchIsReducedOnTheLargestLoopWithGrowingMergeDistance)
{
    VFTriangleMesh mesh;
    // The grid has 49 x 49 = 2,401 vertices, less the 9 inside the hole. The outer loop has 4 x 48
    // vertices and the inner one 4 x 4.
    MakeHoledPatch(mesh, 48);  // 2,392 vertices, an outer loop of 192 and an inner one of 16
    const Snapshot patch = Take(mesh);
    ASSERT_EQ(patch.loops.size(), 2u);
    // Picks the longer loop itself, because the order in which the two are found is not given.
    const auto& outer = patch.loops[0].size() > patch.loops[1].size() ? patch.loops[0] : patch.loops[1];
    float fMin, fMax, fAverage;
    mesh.GetEdgeLengthStats(fMin, fMax, fAverage);

    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(4);
    deformer.Encode();

    const VFTriangleMesh& base = deformer.GetBaseMesh();
    EXPECT_LE(base.GetVertexCount(), COILSDeformer::MaxBaseVertices);
    EXPECT_GT(base.GetVertexCount(), outer.size());
    const auto& report = deformer.GetBaseMeshReport();
    EXPECT_FLOAT_EQ(report.fInitialMergeDistance, 1.25f * fAverage);
    ASSERT_FALSE(report.vRoundSteps.empty());
    for (int nSteps : report.vRoundSteps) {
        EXPECT_GE(nSteps, 1);
        EXPECT_LE(nSteps, 10);
    }
    // The distance grows by a factor of 1.25 per round, so three rounds end at about 1.95 times
    // the first distance. The tolerance is relative, as the product is built up in floats.
    EXPECT_NEAR(report.fFinalMergeDistance,
                report.fInitialMergeDistance * std::pow(1.25f, float(report.vRoundSteps.size())),
                1e-5f * report.fFinalMergeDistance);

    // The base mesh follows the outer loop vertex for vertex.
    const auto& map = deformer.GetBaseVertexMap();
    // Just the 192 outer vertices are mapped. The 16 around the hole have no counterpart in the
    // base mesh.
    ASSERT_EQ(map.size(), outer.size());
    for (unsigned v : outer) {
        ASSERT_EQ(map.count(v), 1u) << v;
        EXPECT_EQ(base.GetVertexRef(map.at(v)), patch.positions.at(v));
        EXPECT_EQ(deformer.GetBoundaryVertices()->count(map.at(v)), 1u);
    }
    // Together with the checks in the loop, this shows that the boundary set holds the images of
    // the outer loop and nothing else.
    EXPECT_EQ(deformer.GetBoundaryVertices()->size(), outer.size());
}

TEST(COILSBaseMeshTest, ReductionStartsAboveTheLimit)
{
    struct Case
    {
        int nGrid;
        unsigned nVertices;
        bool bReduced;
    };
    // A grid of n quads has (n + 1) squared vertices: 32 x 32 = 1,024 still fits, and 33 x 33 =
    // 1,089 is the next larger square patch.
    const Case cases[] = {{31, 1024, false}, {32, 1089, true}};
    for (const Case& c : cases) {
        VFTriangleMesh mesh;
        MakeBumpPatch(mesh, c.nGrid);
        ASSERT_EQ(mesh.GetVertexCount(), c.nVertices);
        COILSDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetMode(5);
        deformer.Encode();
        const unsigned nBase = deformer.GetBaseMesh().GetVertexCount();
        EXPECT_EQ(deformer.GetBaseMeshReport().vRoundSteps.empty(), !c.bReduced) << c.nGrid;
        EXPECT_LE(nBase, COILSDeformer::MaxBaseVertices) << c.nGrid;
        if (!c.bReduced)
            EXPECT_EQ(nBase, c.nVertices);
    }
}

TEST(COILSBaseMeshTest, TiedLoopsFollowTheFirst)
{
    // An open tube of 16 around and 80 high: two loops of 16.
    VFTriangleMesh mesh;
    // 81 rings of 16 give 1,296 vertices, enough to start a reduction.
    const int nAround = 16, nHigh = 80;
    for (int j = 0; j <= nHigh; ++j) {
        for (int i = 0; i < nAround; ++i) {
            const float a = 6.2831853f * float(i) / float(nAround);
            mesh.AppendVertex(Vector3f(std::cos(a), std::sin(a), 0.1f * float(j)));
        }
    }
    // The remainder closes the tube: column 16 is column 0 again, so at(16, 2) gives 32 and not
    // 48, which would be the next ring.
    auto at = [&](int i, int j) { return unsigned(j * nAround + (i % nAround)); };
    for (int j = 0; j < nHigh; ++j) {
        for (int i = 0; i < nAround; ++i) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    // The mesh was put together from positions alone, so its normals are estimated before the
    // snapshot and Encode read them.
    MeshUtils::EstimateNormals(mesh, 1, false);
    const Snapshot patch = Take(mesh);
    ASSERT_EQ(patch.loops.size(), 2u);
    ASSERT_EQ(patch.loops[0].size(), patch.loops[1].size());

    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(4);
    deformer.Encode();
    EXPECT_FALSE(deformer.GetBaseMeshReport().vRoundSteps.empty());
    const auto& map = deformer.GetBaseVertexMap();
    ASSERT_EQ(map.size(), patch.loops[0].size());
    // With equal lengths the loop found first is followed, and vertices of the other one map to
    // InvalidID.
    for (unsigned v : patch.loops[0])
        EXPECT_EQ(map.count(v), 1u) << v;
    for (unsigned v : patch.loops[1])
        EXPECT_EQ(deformer.MapBoundaryVertex(v), IMesh::InvalidID) << v;
}

// Loop vertices must be kept, so all 2,202 remain although the limit is 1,024. Encode has to
// notice that merging gets no further, or it would go on for ever.
TEST(COILSBaseMeshTest, EncodeEndsWhenTheLoopAloneExceedsTheLimit)
{
    // Two rows of 1,101 vertices: every vertex is on the boundary, nothing can merge.
    VFTriangleMesh mesh;
    const int n = 1100;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i <= n; ++i)
            mesh.AppendVertex(Vector3f(0.01f * i, 0.01f * j, 0.0f));
    }
    for (int i = 0; i < n; ++i) {
        // Corners a and b lie in the lower row, c and d above them. For i = 0 they are 0, 1, 1101
        // and 1102.
        unsigned a = unsigned(i), b = unsigned(i + 1), c = unsigned(n + 1 + i), d = unsigned(n + 2 + i);
        mesh.AppendTriangle(a, b, d);
        mesh.AppendTriangle(a, d, c);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);

    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(4);
    deformer.Encode();
    EXPECT_EQ(deformer.GetBaseMesh().GetVertexCount(), mesh.GetVertexCount());
    EXPECT_EQ(deformer.GetBaseVertexMap().size(), mesh.GetVertexCount());
}

TEST(COILSBaseMeshTest, MeshWithoutBoundaryEncodesNothing)
{
    // A closed octahedron, and an empty mesh.
    VFTriangleMesh closed;
    // Each edge of the octahedron is shared by two of its eight faces, so there is no boundary
    // loop and nothing to drive the shape.
    const Vector3f corners[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& c : corners)
        closed.AppendVertex(c);
    const unsigned faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                  {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : faces)
        closed.AppendTriangle(f[0], f[1], f[2]);
    MeshUtils::EstimateNormals(closed, 1, false);
    VFTriangleMesh empty;

    for (VFTriangleMesh* pMesh : {&closed, &empty}) {
        for (int nMode : {4, 5}) {
            const auto before = Positions(*pMesh);
            COILSDeformer deformer;
            deformer.SetMesh(pMesh);
            deformer.SetMode(nMode);
            deformer.Encode();
            EXPECT_EQ(deformer.GetMainLayer(), nullptr);
            EXPECT_EQ(deformer.MapBoundaryVertex(0), IMesh::InvalidID);
            // Both forms must return quietly when nothing was encoded, and leave the mesh exactly
            // as it was. For the empty mesh the comparison runs over no vertices.
            deformer.Reconstruct();
            deformer.ReconstructWithFrameOpt(true, 0.0f);
            EXPECT_EQ(MaxDeviation(before, Positions(*pMesh)), 0.0f);
        }
    }
}

struct PatchCase
{
    int nMode;
    int nGrid;
    bool bHole;
};

// Lets GoogleTest print a readable parameter when a case fails, instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const PatchCase& c)
{
    return out << "mode " << c.nMode << ", grid " << c.nGrid << (c.bHole ? ", holed" : "");
}

class COILSLargeModeTest : public ::testing::TestWithParam<PatchCase>
{
};

TEST_P(COILSLargeModeTest, RoundTripAndRigidMotionOfTheBoundary)
{
    const PatchCase& param = GetParam();
    VFTriangleMesh mesh;
    if (param.bHole)
        MakeHoledPatch(mesh, param.nGrid);
    else
        MakeBumpPatch(mesh, param.nGrid);
    const Snapshot patch = Take(mesh);
    // Scaled with the patch, so the limit does not depend on its units.
    const float fTolerance = 1e-4f * PatchSize(mesh);

    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(param.nMode);
    ASSERT_TRUE(deformer.Encode());
    ASSERT_EQ(deformer.GetDetailMesh(), &mesh);

    // Encode leaves the encoded frames in place, and the caller may give them again.
    deformer.Reconstruct();
    EXPECT_LT(MaxDeviation(patch.positions, Positions(mesh)), fTolerance);
    SetMovedPatchBoundary(deformer, patch, Identity());
    deformer.Reconstruct();
    EXPECT_LT(MaxDeviation(patch.positions, Positions(mesh)), fTolerance);

    const Rigid motion = SomeMotion();
    SetMovedPatchBoundary(deformer, patch, motion);
    deformer.Reconstruct();
    std::map<unsigned, Vector3f> moved;
    // In the holed patch the inner loop receives no frames of its own. It must still land on the
    // moved positions, carried along by the rest of the patch.
    for (const auto& entry : patch.positions)
        moved[entry.first] = motion.Apply(entry.second);
    EXPECT_LT(MaxDeviation(moved, Positions(mesh)), fTolerance);

    // Detail vertices on base boundary vertices sit exactly where those are.
    const xgm::COILSLayer* pDetail = deformer.GetDetailLayer();
    ASSERT_NE(pDetail, nullptr);
    for (const auto& entry : deformer.GetBaseVertexMap())
        EXPECT_EQ(pDetail->boundarySet.count(entry.first), 1u);
    ASSERT_FALSE(pDetail->boundarySet.empty());
    for (unsigned v : pDetail->boundarySet) {
        // For a detail vertex in the boundary set, the first parent is the base vertex it sits on.
        // The positions are compared exactly, so the seam must be copied and not blended from
        // several parents.
        const unsigned b = pDetail->records[v].vParents.at(0).nParent;
        EXPECT_EQ(mesh.GetVertexRef(v), deformer.GetBaseMesh().GetVertexRef(b)) << v;
    }
    // The detail normals follow the motion.
    float fWorst = 1.0f;
    for (const auto& entry : patch.normals) {
        Vector3f p, normal;
        mesh.GetVertex(entry.first, p, &normal);
        // The dot product of two unit normals is the cosine of their angle. Keeping the smallest
        // one bounds the whole patch: 0.99 allows about 8 degrees.
        fWorst = std::min(fWorst, normal.Dot(motion.R * entry.second));
    }
    EXPECT_GT(fWorst, 0.99f);
}

// Each mode runs on a patch below the limit, 441 vertices, and on a holed one above it, 2,392
// vertices, so both the plain and the reduced base mesh are covered.
INSTANTIATE_TEST_SUITE_P(Patches, COILSLargeModeTest,
                         ::testing::Values(PatchCase{4, 20, false}, PatchCase{5, 20, false}, PatchCase{4, 48, true},
                                           PatchCase{5, 48, true}));

TEST(COILSDetailTest, UnmappedVertexDrivesNothing)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 12);
    const Snapshot patch = Take(mesh);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(5);
    deformer.Encode();

    // Vertex 0 is a corner of the loop; the middle vertex is on no loop.
    const unsigned vInterior = 6 * 13 + 6;
    EXPECT_EQ(deformer.MapBoundaryVertex(vInterior), IMesh::InvalidID);
    EXPECT_EQ(deformer.MapBoundaryVertex(999999u), IMesh::InvalidID);
    EXPECT_NE(deformer.MapBoundaryVertex(0), IMesh::InvalidID);

    // Reconstructs once before saving, so the later run repeats the same computation and the
    // difference can be required to be exactly zero.
    deformer.Reconstruct();
    const auto before = Positions(mesh);
    const auto baseBefore = Positions(deformer.GetBaseMesh());
    // The map gives InvalidID here. The position lies far outside the patch, so a frame that was
    // used after all would show clearly.
    deformer.SetBoundaryVertexFrame(deformer.MapBoundaryVertex(vInterior), Vector3f(5.0f, 5.0f, 5.0f),
                                    Vector3f::UNIT_X, nullptr);
    deformer.Reconstruct();
    EXPECT_EQ(MaxDeviation(before, Positions(mesh)), 0.0f);
    EXPECT_EQ(MaxDeviation(baseBefore, Positions(deformer.GetBaseMesh())), 0.0f);
}

class COILSLeaveModeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(COILSLeaveModeTest, LeavingKeepsTheLastReconstructedShape)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 12);
    const Snapshot patch = Take(mesh);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(GetParam());
    deformer.Encode();
    SetMovedPatchBoundary(deformer, patch, SomeMotion());
    deformer.Reconstruct();
    const auto shaped = Positions(mesh);
    const auto baseSaved = Positions(deformer.GetBaseMesh());

    // Leaving for mode 2 binds the patch directly again: there is no detail mesh, and boundary ids
    // map to themselves, 7 to 7.
    deformer.SetMode(2);
    EXPECT_EQ(deformer.GetMesh(), &mesh);
    EXPECT_EQ(deformer.GetDetailMesh(), nullptr);
    EXPECT_EQ(MaxDeviation(shaped, Positions(mesh)), 0.0f);
    EXPECT_EQ(deformer.MapBoundaryVertex(7), 7u);
    // The base mesh is back in its encoded shape.
    EXPECT_GT(MaxDeviation(baseSaved, Positions(deformer.GetBaseMesh())), 0.1f);

    // The bound patch encodes and reconstructs in the new mode.
    ASSERT_TRUE(deformer.Encode());
    deformer.Reconstruct();
    // The reference is the shape from before the mode change, not the original patch, as the new
    // encoding starts from what the last reconstruction left.
    EXPECT_LT(MaxDeviation(shaped, Positions(mesh)), 1e-4f * PatchSize(mesh));
}

TEST_P(COILSLeaveModeTest, EncodingAgainStartsFromThePatch)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 12);
    const Snapshot patch = Take(mesh);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(GetParam());
    deformer.Encode();
    // After the first call GetMesh returns the base mesh. Encoding again must go back to the
    // patch, or the base mesh would end up as its own detail mesh.
    deformer.Encode();
    EXPECT_EQ(deformer.GetDetailMesh(), &mesh);
    EXPECT_EQ(deformer.GetMesh(), &deformer.GetBaseMesh());
    EXPECT_EQ(deformer.GetBaseMesh().GetVertexCount(), mesh.GetVertexCount());
    SetMovedPatchBoundary(deformer, patch, Identity());
    deformer.Reconstruct();
    EXPECT_LT(MaxDeviation(patch.positions, Positions(mesh)), 1e-4f * PatchSize(mesh));
}

INSTANTIATE_TEST_SUITE_P(Modes, COILSLeaveModeTest, ::testing::Values(4, 5));

TEST(COILSDetailTest, DiagnosticLinesOfBothModes)
{
    struct Case
    {
        int nMode;
        std::vector<std::string> lines;
    };
    // A grid of 6 has 7 x 7 = 49 vertices, too few for a reduction, hence 49 to 49. Entries for
    // timings stop before the number, which differs from run to run.
    const Case cases[] = {
        {4,
         {"[Encode]\n", "   Initial vtx count is 49\n", "    Base mesh generation took ", " - reduced from 49 to 49\n",
          "    Encoding layer 0 with mode 2\n", "    Encoding detail layer...\n",
          "      Average ", " verts in detail parent set (49 in layer, 49 in mesh total)\n",
          "    Encoding detail layer took ", "  Encode time: ", "[Reconstruct]\n", "  Decoding...\n",
          "      ReconstructVertFrame() accum time: ", "      Decode_Detail() time: ", "    Decode time: ",
          "  Total Reconstruct() time: "}},
        {5,
         {"[Encode]\n", "    Base mesh generation took ", "      Max boundary distance is ", "    Encoding detail layer...\n",
          "  Encode time: ", "[Reconstruct]\n", "  Decoding...\n", "      InitializeBoundary() time: ",
          "      RotInvCoord.Solve() time: ", "      Frame Computation time: ", "      Decode_Detail() time: ",
          "    Decode time: ", "  Total Reconstruct() time: "}},
    };
    for (const Case& c : cases) {
        VFTriangleMesh mesh;
        MakeBumpPatch(mesh, 6);
        COILSDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetMode(c.nMode);
        // Created before Encode, so it collects the output of both calls.
        xgm::DebugOutputCapture capture;
        deformer.Encode();
        deformer.Reconstruct();
        const std::string text = capture.Text();
        size_t nPos = 0;
        for (const std::string& line : c.lines) {
            size_t nFound = text.find(line, nPos);
            ASSERT_NE(nFound, std::string::npos) << "mode " << c.nMode << ": missing or out of order: " << line
                                                 << "\nin:\n"
                                                 << text;
            // The next search starts one character after this match began, so lines must appear in
            // the given order, while other output may stand between them.
            nPos = nFound + 1;
        }
    }
}

}  // namespace
