// Edge split, edge flip and triangle poke of VFTriangleMesh.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "VFTriangleMeshEditTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using edittest::EditMesh;
using edittest::IsOrientedManifold;
using edittest::RecordingAttribute;
using edittest::SameMesh;
using meshtest::CheckMeshConsistency;
using xgm::IMesh;
using xgm::VFTriangleMesh;
using Event = RecordingAttribute::Event;
using SplitInfo = VFTriangleMesh::EdgeSplitInfo;
using Nbrhood = VFTriangleMesh::EdgeNbrhood;

// Short alias so that expected id lists stay readable. In the split results it fills the second
// slot when the cut edge has one triangle, and in a neighbourhood it stands for a tFlipped entry
// not yet filled.
constexpr unsigned X = IMesh::InvalidID;

// Copies the three ids in stored order, so a comparison checks the winding and the starting corner
// as well as the vertex set. The copy stays usable after the mesh is edited.
std::vector<unsigned> Corners(const VFTriangleMesh& mesh, unsigned tID)
{
    const unsigned* p = mesh.GetTriangle(tID);
    return {p[0], p[1], p[2]};
}

// Drops the starting corner and the winding on purpose: (3, 0, 2) and (0, 2, 3) compare equal. Use
// it where only the vertex set matters, as after a flip and its undo.
std::vector<unsigned> SortedCorners(const VFTriangleMesh& mesh, unsigned tID)
{
    std::vector<unsigned> v = Corners(mesh, tID);
    std::sort(v.begin(), v.end());
    return v;
}

// The unit square (0, 0), (1, 0), (1, 1), (0, 1) as triangles 0 = (0, 1, 2) in
// group 3 / 30 and 1 = (0, 2, 3) in group 7 / 70, stored without raising the
// next group id (it stays 1).
void BuildSquare(EditMesh& mesh)
{
    // The helper adds vertices alone here, because the triangles need explicit groups. They are
    // appended afterwards in id order, and the tests rely on 0 and 1 being their ids.
    edittest::AddTriangles(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
    mesh.AppendTriangleInGroup(0, 1, 2, 3, 30);
    mesh.AppendTriangleInGroup(0, 2, 3, 7, 70);
}

// The tolerance is absolute, so it suits coordinates of about unit size. Near 1.0 a float step is
// about 1.2e-7, which leaves room for a few rounding steps but not for a wrong weight.
void ExpectNear(const Wm4::Vector3f& actual, const Wm4::Vector3f& expected)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-6f) << "component " << k;
    }
}

// ---- Edge split --------------------------------------------------------------------------

TEST(VFTriangleMeshSplitTest, InteriorSplitOfAClosedMeshAddsAMidpointVertex)
{
    EditMesh mesh;
    edittest::AddIcosphere(mesh, 1);
    edittest::PaintVertices(mesh);
    const unsigned eID = mesh.FindEdge(0, 12);
    std::vector<unsigned> vEdgeTris;
    mesh.GetEdgeTriangles(eID, vEdgeTris);
    // The comparison with info.origT below depends on order and expects the lower id first.
    std::sort(vEdgeTris.begin(), vEdgeTris.end());
    // Held by value, so these records keep the state from before the split even if adding vertex
    // 42 moves the vertex storage.
    const auto v0 = mesh.VertexRecord(0);
    const auto v12 = mesh.VertexRecord(12);
    RecordingAttribute attribute;
    // Registered after the mesh is built and painted, so the recorded events come from the split
    // alone.
    mesh.AddVertexAttribute(&attribute);

    SplitInfo info;
    ASSERT_TRUE(mesh.SplitEdge(eID, &info, false));

    // From 42 vertices, 80 triangles and 120 edges, an interior split adds one vertex, two
    // triangles and three edges: one more because the cut edge becomes two halves, and two running
    // from the new vertex to the opposite corners. The Euler number stays 43 - 123 + 82 = 2.
    EXPECT_EQ(mesh.GetVertexCount(), 43u);
    EXPECT_EQ(mesh.GetTriangleCount(), 82u);
    EXPECT_EQ(mesh.GetEdgeCount(), 123u);
    EXPECT_EQ(info.eID, eID);
    EXPECT_EQ(info.vEdge[0], 0u);
    EXPECT_EQ(info.vEdge[1], 12u);
    EXPECT_EQ(info.origT, vEdgeTris);
    EXPECT_EQ(info.newV, 42u);
    EXPECT_THAT(info.newT, ElementsAre(80u, 81u));
    EXPECT_EQ(mesh.FindEdge(0, 12), IMesh::InvalidID);
    // Each original triangle (opp, p, q) became (opp, p, new) and (opp, new, q).
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<unsigned> vOld = Corners(mesh, info.origT[i]);
        const std::vector<unsigned> vNew = Corners(mesh, info.newT[i]);
        // The original id keeps the half next to p and the new id takes the half next to q, so
        // both halves keep the old direction around the triangle.
        EXPECT_EQ(vOld[2], 42u);
        EXPECT_EQ(vNew[0], vOld[0]);
        EXPECT_EQ(vNew[1], 42u);
    }

    const auto& created = mesh.VertexRecord(42);
    ExpectNear(created.vPosition, (v0.vPosition + v12.vPosition) * 0.5f);
    // The normal is the normalised sum, not the plain average. Two unit normals 60 degrees apart
    // average to a length of about 0.87, which would no longer be a unit normal.
    Wm4::Vector3f vNormal = v0.vNormal + v12.vNormal;
    vNormal.Normalize();
    ExpectNear(created.vNormal, vNormal);
    EXPECT_EQ(created.vAux, (v0.vAux + v12.vAux) * 0.5f);
    EXPECT_EQ(created.vColor, (v0.vColor + v12.vColor) * 0.5f);
    // Flag 1 is the one that a boundary split sets on its new vertex; an interior split must leave
    // it clear.
    EXPECT_FALSE(mesh.IsVertexFlagSet(42, 1));
    // The order matters: an attribute has to hear of vertex 42 before it is told to interpolate it
    // from the edge ends 0 and 12.
    EXPECT_THAT(attribute.events, ElementsAre(Event{"added", 42, {}}, Event{"interpolated", 42, {0, 12}}));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // The second argument is true for the closed surfaces in these tests and false for meshes with
    // a border, such as the square and the grids.
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), true));
    EXPECT_EQ(edittest::EulerCharacteristic(mesh), 2);
    // The attribute is declared after the mesh and so is destroyed before it. Unregistering here
    // keeps the mesh from holding a pointer to a dead object.
    mesh.RemoveVertexAttribute(&attribute);
}

TEST(VFTriangleMeshSplitTest, InteriorSplitCopiesGroupsAndRaisesTheNextGroupID)
{
    EditMesh mesh;
    BuildSquare(mesh);
    // Guards the last group check: without a start value of 1, finding 8 later would not show that
    // the split raised it.
    ASSERT_EQ(mesh.GetNextGroupID(), 1u);
    SplitInfo info;
    ASSERT_TRUE(mesh.SplitEdge(0, 2, &info, false));
    EXPECT_THAT(info.origT, ElementsAre(0u, 1u));
    EXPECT_THAT(info.newT, ElementsAre(2u, 3u));
    // Each triangle is read from the corner opposite the cut edge. Triangle 0 = (0, 1, 2) becomes
    // (1, 2, 0) and is cut into (1, 2, 4) and (1, 4, 0); triangle 1 = (0, 2, 3) becomes (3, 0, 2)
    // and is cut into (3, 0, 4) and (3, 4, 2).
    EXPECT_THAT(Corners(mesh, 0), ElementsAre(1u, 2u, 4u));
    EXPECT_THAT(Corners(mesh, 2), ElementsAre(1u, 4u, 0u));
    EXPECT_THAT(Corners(mesh, 1), ElementsAre(3u, 0u, 4u));
    EXPECT_THAT(Corners(mesh, 3), ElementsAre(3u, 4u, 2u));
    EXPECT_EQ(mesh.GetTriangleGroup(2), 3u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(2), 30u);
    EXPECT_EQ(mesh.GetTriangleGroup(3), 7u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(3), 70u);
    // One above the highest copied group: max(3, 7) + 1 = 8.
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
}

TEST(VFTriangleMeshSplitTest, BoundarySplitAddsOneTriangleAndMarksTheNewVertex)
{
    EditMesh mesh;
    BuildSquare(mesh);
    RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);
    SplitInfo info;
    // The last argument permits cutting an edge with a single triangle; the refusal table below
    // covers the same edge without it.
    ASSERT_TRUE(mesh.SplitEdge(mesh.FindEdge(0, 1), &info, true));
    EXPECT_EQ(mesh.GetVertexCount(), 5u);
    EXPECT_EQ(mesh.GetTriangleCount(), 3u);
    // The square has five edges. The cut edge becomes two and one more joins the new vertex to
    // corner 2, which gives seven.
    EXPECT_EQ(mesh.GetEdgeCount(), 7u);
    EXPECT_THAT(info.origT, ElementsAre(0u, X));
    EXPECT_THAT(info.newT, ElementsAre(2u, X));
    EXPECT_EQ(info.newV, 4u);
    // Corner 2 is opposite edge 0-1, so (0, 1, 2) is read as (2, 0, 1) and cut into (2, 0, 4) and
    // (2, 4, 1).
    EXPECT_THAT(Corners(mesh, 0), ElementsAre(2u, 0u, 4u));
    EXPECT_THAT(Corners(mesh, 2), ElementsAre(2u, 4u, 1u));
    EXPECT_TRUE(mesh.IsVertexFlagSet(4, 1));
    ExpectNear(mesh.GetVertexRef(4), Wm4::Vector3f(0.5f, 0.0f, 0.0f));
    // The group is copied as it is; the next group id is not raised.
    EXPECT_EQ(mesh.GetTriangleGroup(2), 3u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(2), 30u);
    EXPECT_EQ(mesh.GetNextGroupID(), 1u);
    EXPECT_THAT(attribute.events, ElementsAre(Event{"added", 4, {}}, Event{"interpolated", 4, {0, 1}}));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
    mesh.RemoveVertexAttribute(&attribute);
}

TEST(VFTriangleMeshSplitTest, RefusalsChangeNothing)
{
    struct
    {
        const char* pName;
        // Each case runs on a fresh square with triangles 0 and 1. The first case leaves out the
        // permission argument, so it also pins the default, which refuses boundary edges.
        std::function<bool(EditMesh&, SplitInfo*)> split;
    } cases[] = {
        {"boundary edge without permission", [](EditMesh& m, SplitInfo* p) { return m.SplitEdge(m.FindEdge(0, 1), p); }},
        {"free edge id", [](EditMesh& m, SplitInfo* p) { return m.SplitEdge(m.GetMaxEdgeID() + 3, p, true); }},
        {"invalid edge id", [](EditMesh& m, SplitInfo* p) { return m.SplitEdge(IMesh::InvalidID, p, true); }},
        {"vertices not joined", [](EditMesh& m, SplitInfo* p) { return m.SplitEdge(1u, 3u, p, true); }},
        {"dead vertex", [](EditMesh& m, SplitInfo* p) { return m.SplitEdge(0u, 77u, p, true); }},
        {"given id in use",
         [](EditMesh& m, SplitInfo* p) {
             // Triangle 1 is alive, so its id can't be given to a new triangle, even though 5 is
             // free.
             const unsigned ids[] = {1, 5};
             return m.SplitEdge(m.FindEdge(0, 2), p, false, ids);
         }},
        {"given id twice",
         [](EditMesh& m, SplitInfo* p) {
             // Id 5 is free, but an interior split needs two distinct ids.
             const unsigned ids[] = {5, 5};
             return m.SplitEdge(m.FindEdge(0, 2), p, false, ids);
         }},
        {"given id invalid",
         [](EditMesh& m, SplitInfo* p) {
             const unsigned ids[] = {IMesh::InvalidID, 5};
             return m.SplitEdge(m.FindEdge(0, 2), p, false, ids);
         }},
        {"given boundary id in use",
         [](EditMesh& m, SplitInfo* p) {
             // A boundary split creates one triangle, so an array with one entry is enough.
             const unsigned ids[] = {0};
             return m.SplitEdge(m.FindEdge(0, 1), p, true, ids);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        BuildSquare(mesh);
        // A twin built by the same calls serves as the reference for the state before the refused
        // split.
        EditMesh untouched;
        BuildSquare(untouched);
        SplitInfo info;
        EXPECT_FALSE(c.split(mesh, &info));
        EXPECT_TRUE(SameMesh(mesh, untouched));
        // A refused split must not leave a result that a caller could take for a real vertex or
        // triangle.
        EXPECT_EQ(info.newV, IMesh::InvalidID);
        EXPECT_TRUE(info.newT.empty());
    }
}

TEST(VFTriangleMeshSplitTest, EdgeOfThreeTrianglesSplitsAllThree)
{
    EditMesh mesh;
    BuildSquare(mesh);
    const unsigned vFin = mesh.AppendVertex(Wm4::Vector3f(0.5f, 0.5f, 1.0f));
    // The fin is a third triangle on edge 0-2. Such an edge can't be part of a manifold, so the
    // test checks consistency but not orientation.
    mesh.AppendTriangle(2, 0, vFin);
    SplitInfo info;
    ASSERT_TRUE(mesh.SplitEdge(mesh.FindEdge(0, 2), &info, false));
    // The id lists grow with the number of triangles on the edge; two is their size for ordinary
    // and boundary edges, not a limit.
    EXPECT_THAT(info.origT, ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(info.newT, ElementsAre(3u, 4u, 5u));
    EXPECT_EQ(mesh.GetTriangleCount(), 6u);
    EXPECT_EQ(mesh.FindEdge(0, 2), IMesh::InvalidID);
    // Both halves of the old edge carry all three cut triangles.
    EXPECT_TRUE(mesh.IsNonManifold(mesh.FindEdge(0, info.newV)));
    EXPECT_TRUE(mesh.IsNonManifold(mesh.FindEdge(info.newV, 2)));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshSplitTest, InteriorHalfOnABoundaryEdgeReportsAndCutsItsOneTriangle)
{
    EditMesh mesh;
    BuildSquare(mesh);
    // Must exist before the call, since the text it collects is what the next checks read.
    xgm::DebugOutputCapture capture;
    SplitInfo info;
    ASSERT_TRUE(mesh.SplitInteriorEdge(mesh.FindEdge(0, 1), &info));
    // Two conditions fail in turn: first the demand for an interior edge, then the lookup of the
    // second triangle. The split still goes through on the one triangle. The match includes the
    // condition's source text, so rewording the condition in the mesh code means changing it here
    // too.
    EXPECT_THAT(capture.Text(), HasSubstr("] - !IsBoundaryEdge(eID)\n"));
    EXPECT_THAT(capture.Text(), HasSubstr("] - tID != IMesh::InvalidID\n"));
    EXPECT_THAT(info.origT, ElementsAre(0u, X));
    EXPECT_THAT(info.newT, ElementsAre(2u, X));
    EXPECT_EQ(mesh.GetTriangleCount(), 3u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
}

TEST(VFTriangleMeshSplitTest, GivenTriangleIdsAreUsedInOrder)
{
    EditMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    mesh.RemoveTriangle(5);
    mesh.RemoveTriangle(2);  // the next append would take 2, then 5
    const unsigned nBound = mesh.GetMaxTriangleID();
    // Both ids differ from what automatic choice would give: the first leaves a gap above the
    // current bound, the second passes over 2. Falling back to recycled ids would therefore show
    // up in the checks below.
    const unsigned ids[] = {nBound + 2, 5};
    SplitInfo info;
    ASSERT_TRUE(mesh.SplitEdge(mesh.FindEdge(3, 4), &info, false, ids));
    EXPECT_THAT(info.newT, ElementsAre(nBound + 2, 5u));
    EXPECT_TRUE(mesh.IsTriangle(nBound + 2));
    EXPECT_FALSE(mesh.IsTriangle(nBound));
    EXPECT_TRUE(mesh.IsTriangle(5));
    EXPECT_FALSE(mesh.IsTriangle(2));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
}

// Splits at random on one mesh (with free slots, so appending takes recycled
// ids), then the same splits on a second mesh built the same way with the
// recorded new triangle ids: same ids, same mesh, same ids handed out next.
TEST(VFTriangleMeshSplitTest, ReplayWithTheRecordedIdsGivesTheSameMesh)
{
    // The order of removal is part of the setup. Freed ids are reused latest first, so both meshes
    // must free the same ids in the same order to hand out the same ones later.
    auto Build = [](EditMesh& mesh) {
        meshtest::AddGrid(mesh, 5, 5);
        for (unsigned tID : {17u, 3u, 40u, 22u}) {
            mesh.RemoveTriangle(tID);
        }
        edittest::PaintVertices(mesh);
    };
    EditMesh a;
    EditMesh b;
    Build(a);
    Build(b);
    std::vector<SplitInfo> splits;
    // The standard fixes the output of mt19937 for a given seed, so the same edges are drawn on
    // every run and platform.
    std::mt19937 rng(99);
    while (splits.size() < 40) {
        const unsigned eID = rng() % a.GetMaxEdgeID();
        SplitInfo info;
        // Draws that hit a free id or a refused split are dropped without a record. That keeps the
        // replay exact only because a refusal leaves the mesh unchanged.
        if (a.IsEdge(eID) && a.SplitEdge(eID, &info, true)) {
            splits.push_back(info);
        }
    }
    for (const SplitInfo& recorded : splits) {
        SplitInfo info;
        // The recorded edge ids are valid only at the same step of the sequence, so the splits are
        // replayed in order. For a boundary split newT ends in InvalidID, which does no harm
        // because one id is used there.
        ASSERT_TRUE(b.SplitEdge(recorded.eID, &info, true, recorded.newT.data()));
        EXPECT_EQ(info.newT, recorded.newT);
        EXPECT_EQ(info.newV, recorded.newV);
        EXPECT_EQ(info.origT, recorded.origT);
    }
    EXPECT_TRUE(CheckMeshConsistency(b));
    EXPECT_TRUE(SameMesh(a, b));
    // Goes beyond the current contents: two meshes can hold the same triangles and still differ in
    // which free ids come next.
    EXPECT_TRUE(edittest::SameNextIDs(a, b));
}

// ---- Edge flip ---------------------------------------------------------------------------

TEST(VFTriangleMeshFlipTest, NeighbourhoodOfTheSquaresDiagonal)
{
    EditMesh mesh;
    BuildSquare(mesh);
    Nbrhood nbr;
    ASSERT_TRUE(mesh.GetEdgeNbrhood(mesh.FindEdge(0, 2), nbr));
    EXPECT_THAT(nbr.vEdge, ElementsAre(0u, 2u));
    EXPECT_THAT(nbr.tEdge, ElementsAre(0u, 1u));
    // Entries go in pairs with tEdge: vertex 1 is the corner of triangle 0 off the diagonal, and
    // vertex 3 that of triangle 1.
    EXPECT_THAT(nbr.vOpposite, ElementsAre(1u, 3u));
    EXPECT_THAT(nbr.tFlipped, ElementsAre(X, X));
}

TEST(VFTriangleMeshFlipTest, NeighbourhoodRefusesBoundaryAndInconsistentEdges)
{
    EditMesh mesh;
    // Triangles 0 and 1 both run 2 -> 0 along their shared edge.
    edittest::AddTriangles(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 0, 3}});
    for (auto edge : {std::make_pair(0u, 2u), std::make_pair(0u, 1u)}) {
        Nbrhood nbr;
        // 77 is a marker that no vertex here has; finding it afterwards shows that a refused query
        // wrote nothing to the opposite vertices.
        nbr.vOpposite[0] = nbr.vOpposite[1] = 77;
        EXPECT_FALSE(mesh.GetEdgeNbrhood(mesh.FindEdge(edge.first, edge.second), nbr));
        EXPECT_THAT(nbr.vOpposite, ElementsAre(77u, 77u));
    }
    Nbrhood nbr;
    EXPECT_FALSE(mesh.GetEdgeNbrhood(IMesh::InvalidID, nbr));
}

TEST(VFTriangleMeshFlipTest, FlippingTwiceRestoresTheDiagonal)
{
    EditMesh mesh;
    BuildSquare(mesh);
    mesh.AcquireFlagBit(9);
    // Only triangle 0 is flagged, so a flip that swapped the two ids or rebuilt the flags would be
    // noticed at the end.
    mesh.SetTriangleFlag(0, 9);
    const unsigned nEdges = mesh.GetEdgeCount();

    Nbrhood nbr;
    ASSERT_TRUE(mesh.GetEdgeNbrhood(mesh.FindEdge(0, 2), nbr));
    ASSERT_TRUE(mesh.FlipEdge(mesh.FindEdge(0, 2), &nbr));
    EXPECT_THAT(nbr.tFlipped, ElementsAre(0u, 1u));
    // Each triangle keeps one end of the old diagonal and gains the other's opposite vertex:
    // triangle 0 keeps vertex 0 and becomes (0, 1, 3), triangle 1 keeps vertex 2 and becomes (2,
    // 3, 1).
    EXPECT_THAT(Corners(mesh, 0), ElementsAre(0u, 1u, 3u));
    EXPECT_THAT(Corners(mesh, 1), ElementsAre(2u, 3u, 1u));
    EXPECT_EQ(mesh.FindEdge(0, 2), IMesh::InvalidID);
    EXPECT_NE(mesh.FindEdge(1, 3), IMesh::InvalidID);
    EXPECT_EQ(mesh.GetEdgeCount(), nEdges);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));

    // Back again, with a neighbourhood computed inside: each id now holds the
    // vertex set the other one had at first; ids, groups and flags stay put.
    ASSERT_TRUE(mesh.FlipEdge(mesh.FindEdge(1, 3)));
    EXPECT_THAT(Corners(mesh, 0), ElementsAre(3u, 0u, 2u));
    EXPECT_THAT(Corners(mesh, 1), ElementsAre(1u, 2u, 0u));
    EXPECT_NE(mesh.FindEdge(0, 2), IMesh::InvalidID);
    EXPECT_EQ(mesh.FindEdge(1, 3), IMesh::InvalidID);
    EXPECT_EQ(mesh.GetTriangleGroup(0), 3u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(1), 70u);
    EXPECT_TRUE(mesh.IsTriangleFlagSet(0, 9));
    EXPECT_FALSE(mesh.IsTriangleFlagSet(1, 9));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
}

TEST(VFTriangleMeshFlipTest, RefusalsChangeNothing)
{
    struct
    {
        const char* pName;
        std::function<void(EditMesh&)> build;
        // A flip joins the two opposite vertices, so it is refused if they are joined already. In
        // the tetrahedron, edge 0-1 faces vertices 2 and 3, which share an edge. For the triangles
        // (0, 1, 2) and (1, 0, 2) both opposite vertices are 2, and the new edge would run from 2
        // to itself.
        std::function<bool(EditMesh&)> flip;
        // Separates two kinds of refusal: an edge that can't be flipped is turned down silently,
        // while a passed neighbourhood that doesn't fit the edge or the mesh is a caller's error
        // and prints a failed check.
        bool bReported;
    } cases[] = {
        {"opposite vertices already joined (tetrahedron)", [](EditMesh& m) { edittest::AddTetrahedron(m); },
         [](EditMesh& m) { return m.FlipEdge(m.FindEdge(0, 1)); }, false},
        {"both triangles on the same vertices",
         [](EditMesh& m) { edittest::AddTriangles(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 0, 2}}); },
         [](EditMesh& m) { return m.FlipEdge(m.FindEdge(0, 1)); }, false},
        {"boundary edge", BuildSquare, [](EditMesh& m) { return m.FlipEdge(m.FindEdge(0, 1)); }, false},
        {"free edge id", BuildSquare, [](EditMesh& m) { return m.FlipEdge(m.GetMaxEdgeID() + 1); }, false},
        {"inconsistent winding",
         [](EditMesh& m) {
             edittest::AddTriangles(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 0, 3}});
         },
         [](EditMesh& m) { return m.FlipEdge(m.FindEdge(0, 2)); }, false},
        {"neighbourhood of another edge", BuildSquare,
         [](EditMesh& m) {
             Nbrhood nbr;
             // Valid data, but for the diagonal; the flip below is asked for edge 0-1.
             m.GetEdgeNbrhood(m.FindEdge(0, 2), nbr);
             return m.FlipEdge(m.FindEdge(0, 1), &nbr);
         },
         true},
        {"neighbourhood naming a dead triangle", BuildSquare,
         [](EditMesh& m) {
             Nbrhood nbr;
             m.GetEdgeNbrhood(m.FindEdge(0, 2), nbr);
             // The square has only triangles 0 and 1, so 9 names none.
             nbr.tEdge[1] = 9;
             return m.FlipEdge(m.FindEdge(0, 2), &nbr);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        c.build(mesh);
        EditMesh untouched;
        c.build(untouched);
        // Created after both meshes are built, so only output from the flip counts.
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(c.flip(mesh));
        // Checks both directions: a missing report fails a case that expects one, and an
        // unexpected report fails a silent case.
        EXPECT_EQ(capture.Text().find("lgASSERT FAILED") != std::string::npos, c.bReported) << capture.Text();
        EXPECT_TRUE(SameMesh(mesh, untouched));
    }
}

TEST(VFTriangleMeshFlipTest, RandomFlipsKeepAClosedSurfaceConsistent)
{
    EditMesh mesh;
    edittest::AddIcosphere(mesh, 1);
    const unsigned nEdges = mesh.GetEdgeCount();
    std::mt19937 rng(3);
    xgm::DebugOutputCapture capture;
    unsigned nFlips = 0;
    for (int nTry = 0; nTry < 300; ++nTry) {
        const unsigned eID = rng() % mesh.GetMaxEdgeID();
        Nbrhood nbr;
        if (!mesh.IsEdge(eID) || !mesh.GetEdgeNbrhood(eID, nbr)) {
            continue;
        }
        // The vertex sets are taken before the flip, because the undo check below compares against
        // them.
        const std::vector<unsigned> vSet0 = SortedCorners(mesh, nbr.tEdge[0]);
        const std::vector<unsigned> vSet1 = SortedCorners(mesh, nbr.tEdge[1]);
        if (!mesh.FlipEdge(eID, &nbr)) {
            // Refused only when the opposite vertices are joined already.
            EXPECT_NE(mesh.FindEdge(nbr.vOpposite[0], nbr.vOpposite[1]), IMesh::InvalidID);
            continue;
        }
        ++nFlips;
        ASSERT_TRUE(CheckMeshConsistency(mesh));
        ASSERT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), true));
        EXPECT_EQ(mesh.GetEdgeCount(), nEdges);
        EXPECT_EQ(edittest::EulerCharacteristic(mesh), 2);
        // Every second successful flip is undone, which tests the round trip; the others stay, so
        // the surface keeps moving away from the regular sphere.
        if (nFlips % 2 == 0) {
            ASSERT_TRUE(mesh.FlipEdge(mesh.FindEdge(nbr.vOpposite[0], nbr.vOpposite[1])));
            // Flipping there and back swaps the vertex sets of the two ids, so each is compared
            // with the other's old set.
            EXPECT_EQ(SortedCorners(mesh, nbr.tEdge[0]), vSet1);
            EXPECT_EQ(SortedCorners(mesh, nbr.tEdge[1]), vSet0);
            EXPECT_NE(mesh.FindEdge(nbr.vEdge[0], nbr.vEdge[1]), IMesh::InvalidID);
            ASSERT_TRUE(CheckMeshConsistency(mesh));
        }
    }
    // Makes sure the loop did real work; without it, a FlipEdge that refused nearly everything
    // could pass.
    EXPECT_GT(nFlips, 50u);
    // Even the refused flips must be silent, since each neighbourhood was computed for the same
    // edge just before the call.
    EXPECT_EQ(capture.Text(), "");
}

// ---- Triangle poke -------------------------------------------------------------------------

TEST(VFTriangleMeshPokeTest, CentroidPokeKeepsWindingAndGroup)
{
    EditMesh mesh;
    edittest::AddTriangles(mesh, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {});
    mesh.AppendTriangleInGroup(0, 1, 2, 6, 11);
    mesh.SetAux(0, Wm4::Vector2f(3.0f, 0.0f));
    mesh.SetAux(1, Wm4::Vector2f(0.0f, 6.0f));
    mesh.SetAux(2, Wm4::Vector2f(0.0f, 0.0f));
    // Taken before the poke, because id 0 names a different, smaller triangle afterwards.
    const Wm4::Vector3f vNormal = mesh.GetTriNormal(0);
    RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);

    unsigned nOut[3] = {X, X, X};
    const float fThird = 1.0f / 3.0f;
    const unsigned vNew = mesh.PokeTriangle(0, Wm4::Vector3f(fThird, fThird, fThird), nullptr, nOut);

    EXPECT_EQ(vNew, 3u);
    ExpectNear(mesh.GetVertexRef(vNew), Wm4::Vector3f(1.0f, 1.0f, 0.0f));
    // The weights apply to the aux values too: (3 + 0 + 0) / 3 = 1 here and (0 + 6 + 0) / 3 = 2
    // for the second component.
    EXPECT_NEAR(mesh.VertexRecord(vNew).vAux[0], 1.0f, 1e-6f);
    EXPECT_NEAR(mesh.VertexRecord(vNew).vAux[1], 2.0f, 1e-6f);
    EXPECT_EQ(mesh.VertexRecord(vNew).vNormal, Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    // The poked id is the most recently freed, so the first new triangle takes it.
    EXPECT_THAT(nOut, ElementsAre(0u, 1u, 2u));
    // The new vertex comes first in each triangle, followed by one old edge in its old direction:
    // 0-1, 1-2, 2-0. That is what keeps the winding.
    EXPECT_THAT(Corners(mesh, 0), ElementsAre(3u, 0u, 1u));
    EXPECT_THAT(Corners(mesh, 1), ElementsAre(3u, 1u, 2u));
    EXPECT_THAT(Corners(mesh, 2), ElementsAre(3u, 2u, 0u));
    for (unsigned tID : nOut) {
        EXPECT_EQ(mesh.GetTriNormal(tID), vNormal);
        EXPECT_EQ(mesh.GetTriangleGroup(tID), 6u);
        // Unlike an edge split, a poke carries over the group but not the secondary group 11.
        EXPECT_EQ(mesh.GetTriangleSecondaryGroup(tID), IMesh::InvalidID);
    }
    EXPECT_EQ(mesh.GetNextGroupID(), 7u);
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetEdgeCount(), 6u);
    // A poke announces the new vertex but sends no interpolation event, so an attribute gets no
    // source vertices for it, again unlike an edge split.
    EXPECT_THAT(attribute.events, ElementsAre(Event{"added", 3, {}}));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
    mesh.RemoveVertexAttribute(&attribute);
}

TEST(VFTriangleMeshPokeTest, BarycentricWeightsPlaceTheVertex)
{
    EditMesh mesh;
    edittest::AddTriangles(mesh, {{0, 0, 0}, {4, 0, 0}, {0, 4, 2}}, {{0, 1, 2}});
    const unsigned vNew = mesh.PokeTriangle(0, Wm4::Vector3f(0.5f, 0.25f, 0.25f));
    // Worked out as 0.5 * (0, 0, 0) + 0.25 * (4, 0, 0) + 0.25 * (0, 4, 2) = (1, 1, 0.5). The
    // unequal weights would expose a mix-up between the first corner and the others.
    ExpectNear(mesh.GetVertexRef(vNew), Wm4::Vector3f(1.0f, 1.0f, 0.5f));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshPokeTest, GivenTriangleIdsAreUsed)
{
    EditMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    mesh.RemoveTriangle(5);
    mesh.RemoveTriangle(2);
    const unsigned nBound = mesh.GetMaxTriangleID();
    // The poked triangle's own id 0 is allowed as a new id, since that triangle is replaced by the
    // poke.
    const unsigned ids[] = {5, nBound + 1, 0};
    unsigned nOut[3] = {X, X, X};
    const unsigned vNew = mesh.PokeTriangle(0, Wm4::Vector3f(0.2f, 0.3f, 0.5f), ids, nOut);
    ASSERT_NE(vNew, IMesh::InvalidID);
    EXPECT_THAT(nOut, ElementsAre(5u, nBound + 1, 0u));
    EXPECT_FALSE(mesh.IsTriangle(2));
    // The grid starts with 8 triangles; two were removed, one is poked away and three are added.
    EXPECT_EQ(mesh.GetTriangleCount(), 8u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
}

TEST(VFTriangleMeshPokeTest, RefusalsChangeNothing)
{
    struct
    {
        const char* pName;
        unsigned tID;
        std::vector<unsigned> vIDs;
    } cases[] = {
        {"free triangle id", 5, {}},
        {"invalid triangle id", IMesh::InvalidID, {}},
        {"given id in use", 0, {6, 1, 7}},
        {"given id twice", 0, {6, 6, 7}},
        {"given id invalid", 0, {6, IMesh::InvalidID, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        auto Build = [](EditMesh& mesh) {
            meshtest::AddGrid(mesh, 2, 1);
            mesh.RemoveTriangle(3);
        };
        EditMesh mesh;
        Build(mesh);
        EditMesh untouched;
        Build(untouched);
        xgm::DebugOutputCapture capture;
        // An empty list becomes an explicit null, which leaves the choice of ids to the mesh;
        // data() of an empty vector need not be null.
        EXPECT_EQ(mesh.PokeTriangle(c.tID, Wm4::Vector3f(0.2f, 0.3f, 0.5f), c.vIDs.empty() ? nullptr : c.vIDs.data()),
                  IMesh::InvalidID);
        EXPECT_THAT(capture.Text(), HasSubstr("lgASSERT FAILED"));
        EXPECT_TRUE(SameMesh(mesh, untouched));
    }
}

TEST(VFTriangleMeshPokeTest, PokesKeepAClosedSurfaceClosed)
{
    EditMesh mesh;
    edittest::AddIcosphere(mesh, 0);
    // Seven triangles are poked, 0 to 18 in steps of 3. Each adds one vertex, three edges and two
    // triangles, so the count reaches 20 + 14 = 34 and the Euler number stays 2.
    for (unsigned tID = 0; tID < 20; tID += 3) {
        mesh.PokeTriangle(tID, Wm4::Vector3f(0.6f, 0.3f, 0.1f));
    }
    EXPECT_EQ(mesh.GetTriangleCount(), 34u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), true));
    EXPECT_EQ(edittest::EulerCharacteristic(mesh), 2);
}

}  // namespace
