// Edge collapse of VFTriangleMesh: the link tests, the boundary, interior and
// vertex-pair collapses, and replaying collapse records.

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
using CollapseInfo = VFTriangleMesh::EdgeCollapseInfo;

// Compared as the whole of stderr, so the wording and the trailing newline must match what the
// mesh writes exactly.
const char* const DuplicateWarning = "WARNING: Duplicate triangle found during collapse\n";

// All three edges are boundary edges of the same triangle, so collapsing one of them leaves no
// surface at all. That makes this the smallest mesh a link test has to refuse, even with boundary
// collapses allowed.
void BuildIsolatedTriangle(EditMesh& mesh)
{
    edittest::AddTriangles(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
}

// Two triangles on the same three vertices, back to back: every edge has both.
void BuildPillow(EditMesh& mesh)
{
    // The second triangle runs 1, 0, 2 against 0, 1, 2, so the two use every edge in opposite
    // directions. The winding is therefore consistent, and a refusal can't be put down to bad
    // orientation.
    edittest::AddTriangles(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 0, 2}});
}

// A disc of n triangles around centre 0, rim 1 .. n.
void BuildDisc(EditMesh& mesh, unsigned n)
{
    // The ring is closed: n triangles on n + 1 vertices, triangle 0 being (0, 1, 2). Only the rim
    // edges are boundary edges; the spokes from 0 have a triangle on both sides.
    meshtest::AddFan(mesh, n, true);
}

// Two unit squares side by side that do not share their middle side: vertices
// 1, 2 of the left one lie on 4, 7 of the right one.
void BuildCrack(EditMesh& mesh)
{
    // Each square has 5 edges of its own, 10 in all. Welding 4 onto 1 and 7 onto 2 turns the two
    // middle sides into one, which leaves 9 edges on 6 vertices.
    edittest::AddTriangles(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
                           {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
}

Wm4::Vector3f Midpoint(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return (a + b) * 0.5f;
}

// Compares per component with an absolute tolerance of 1e-6, for values that were averaged or
// normalised. Where a vertex must not move at all, the tests use EXPECT_EQ instead.
void ExpectNear(const Wm4::Vector3f& actual, const Wm4::Vector3f& expected)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-6f) << "component " << k;
    }
}

// ---- Link tests ----------------------------------------------------------------------

TEST(VFTriangleMeshCollapseTest, TestSurfacesAreClosedOrientedManifolds)
{
    // The collapse tests below rely on these shapes being closed, consistently wound and
    // sphere-like, which is what an Euler characteristic of 2 stands for. If a builder breaks,
    // this test fails first and points at the cause.
    const std::function<void(EditMesh&)> builders[] = {
        [](EditMesh& m) { edittest::AddTetrahedron(m); }, [](EditMesh& m) { edittest::AddBipyramid(m); },
        [](EditMesh& m) { edittest::AddCube(m); },        [](EditMesh& m) { edittest::AddIcosphere(m, 0); },
        [](EditMesh& m) { edittest::AddIcosphere(m, 2); },
    };
    for (const auto& build : builders) {
        EditMesh mesh;
        build(mesh);
        EXPECT_TRUE(CheckMeshConsistency(mesh));
        EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), true));
        EXPECT_EQ(edittest::EulerCharacteristic(mesh), 2);
    }
    EditMesh sphere;
    edittest::AddIcosphere(sphere, 2);
    // Each subdivision splits a triangle into four: 20 * 4 * 4 = 320 triangles, hence 320 * 3 / 2
    // = 480 edges, and 2 + 480 - 320 = 162 vertices.
    EXPECT_EQ(sphere.GetVertexCount(), 162u);
    EXPECT_EQ(sphere.GetTriangleCount(), 320u);
}

// Some cases worked out: in the three-triangle disc, merging 2 into 1 turns (0, 2, 3) into (0, 1,
// 3), the same corners as (0, 3, 1). In the 2 x 1 grid, edges 1-4 and 1-5 are interior but have
// both ends on the boundary, so collapsing one would pinch the strip to a single point.
TEST(VFTriangleMeshCollapseTest, RefusesEdgesThatWouldBreakTheSurface)
{
    struct
    {
        const char* pName;
        std::function<void(EditMesh&)> build;
        unsigned va, vb;
        bool bAllowBoundary;
        // Everything the check may write to stderr. An empty text means the refusal must be
        // silent, so just the pillow is expected to warn.
        const char* pStderr;
    } cases[] = {
        {"isolated triangle, edge 0-1", BuildIsolatedTriangle, 0, 1, true, ""},
        {"isolated triangle, edge 1-2", BuildIsolatedTriangle, 1, 2, true, ""},
        {"isolated triangle, edge 2-0", BuildIsolatedTriangle, 2, 0, true, ""},
        {"rim of a three-triangle disc", [](EditMesh& m) { BuildDisc(m, 3); }, 1, 2, true, ""},
        {"rim of a five-triangle disc without permission", [](EditMesh& m) { BuildDisc(m, 5); }, 1, 2, false, ""},
        {"bridge across a strip", [](EditMesh& m) { meshtest::AddGrid(m, 2, 1); }, 1, 4, true, ""},
        {"bridge next to an ear", [](EditMesh& m) { meshtest::AddGrid(m, 2, 1); }, 1, 5, true, ""},
        {"common neighbour off the edge's triangles", [](EditMesh& m) { edittest::AddBipyramid(m); }, 2, 3, false, ""},
        {"two triangles on the same vertices", BuildPillow, 0, 1, false, DuplicateWarning},
        // Both third corners share a triangle with each end: the collapse would
        // leave two triangles on the same three vertices (a reducer made such a
        // twin in a small closed shell of a solid, and the scene no longer saved).
        {"edge of a tetrahedron", [](EditMesh& m) { edittest::AddTetrahedron(m); }, 0, 1, false, ""},
        {"other edge of a tetrahedron", [](EditMesh& m) { edittest::AddTetrahedron(m); }, 2, 3, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        c.build(mesh);
        // A second mesh built the same way serves as the reference, because CanCollapseEdge must
        // only ask and never change the mesh, whatever its answer.
        EditMesh untouched;
        c.build(untouched);
        const unsigned eID = mesh.FindEdge(c.va, c.vb);
        // Without this, a wrong vertex pair would give InvalidID, which is refused as well, and
        // the case would pass without testing its shape.
        ASSERT_NE(eID, IMesh::InvalidID);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(mesh.CanCollapseEdge(eID, nullptr, c.bAllowBoundary));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.pStderr);
        EXPECT_TRUE(SameMesh(mesh, untouched));
    }
}

TEST(VFTriangleMeshCollapseTest, RefusesIdsThatAreNoEdge)
{
    EditMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    mesh.RemoveTriangle(7);  // frees the corner edge 7-8: a free slot among used ones
    // The first id past the end, one well past it, and the invalid marker: the check has to test
    // the range before it looks at an edge slot.
    for (unsigned eID : {mesh.GetMaxEdgeID(), mesh.GetMaxEdgeID() + 5, IMesh::InvalidID}) {
        EXPECT_FALSE(mesh.CanCollapseEdge(eID, nullptr, true)) << eID;
    }
    // Free slots lie inside the valid range, so a range test alone would let them through. The
    // slot freed above is one that this loop reaches.
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (!mesh.IsEdge(eID)) {
            EXPECT_FALSE(mesh.CanCollapseEdge(eID, nullptr, true)) << eID;
        }
    }
}

TEST(VFTriangleMeshCollapseTest, DuplicateWarningIsWrittenOncePerRefusal)
{
    // The pillow's every edge has two triangles on the same three vertices.
    EditMesh mesh;
    BuildPillow(mesh);
    std::string sAll;
    // Asks about each of the three edges in turn. The refusals leave the pillow as it is, so each
    // one meets the same two triangles, and three single warnings must add up to the text below.
    for (unsigned eID : edittest::EdgeIDs(mesh)) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(mesh.CanCollapseEdge(eID, nullptr, true));
        sAll += ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(sAll, std::string(DuplicateWarning) + DuplicateWarning + DuplicateWarning);
}

// ---- Boundary collapse -------------------------------------------------------------------

TEST(VFTriangleMeshCollapseTest, RimEdgeOfALargerDiscCollapsesOnlyWithPermission)
{
    // Starts at 4 because the three-triangle disc is refused even with permission.
    for (unsigned n : {4u, 5u, 6u}) {
        SCOPED_TRACE(n);
        EditMesh mesh;
        BuildDisc(mesh, n);
        edittest::PaintVertices(mesh);
        const unsigned eID = mesh.FindEdge(1, 2);
        // The same edge is asked about twice and just the permission differs, so the first refusal
        // can't come from the shape.
        EXPECT_FALSE(mesh.CanCollapseEdge(eID, nullptr, false));
        ASSERT_TRUE(mesh.CanCollapseEdge(eID, nullptr, true));

        // Plain auto copies the records. The collapse overwrites record 1 and frees vertex 2, so
        // references would no longer show the values from before.
        const auto rim1 = mesh.VertexRecord(1);
        const auto rim2 = mesh.VertexRecord(2);
        RecordingAttribute attribute;
        mesh.AddVertexAttribute(&attribute);
        // No vertex of these discs has the id 77, so an output the collapse failed to write would
        // show up in the checks below.
        unsigned vRemoved = 77;
        unsigned vKept = 77;
        mesh.CollapseEdge(eID, &vRemoved, &vKept, true);

        EXPECT_EQ(vKept, 1u);  // the edge's first vertex
        EXPECT_EQ(vRemoved, 2u);
        EXPECT_FALSE(mesh.IsVertex(2));
        // A boundary edge has one triangle, here (0, 1, 2), so one triangle and one vertex go: n +
        // 1 vertices become n.
        EXPECT_EQ(mesh.GetTriangleCount(), n - 1);
        EXPECT_EQ(mesh.GetVertexCount(), n);
        const auto& kept = mesh.VertexRecord(1);
        ExpectNear(kept.vPosition, Midpoint(rim1.vPosition, rim2.vPosition));
        EXPECT_EQ(kept.vAux, (rim1.vAux + rim2.vAux) * 0.5f);
        EXPECT_EQ(kept.vColor, (rim1.vColor + rim2.vColor) * 0.5f);
        // The order is part of the contract: the merge is reported before the removal, so that an
        // attribute still has its value for vertex 2 when it blends the two.
        EXPECT_THAT(attribute.events, ElementsAre(Event{"interpolated", 1, {1, 2}}, Event{"removed", 2, {}}));
        EXPECT_TRUE(CheckMeshConsistency(mesh));
        EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
        // The mesh holds a pointer to the attribute, which is declared later and so destroyed
        // first. It has to be taken out before the scope ends.
        mesh.RemoveVertexAttribute(&attribute);
    }
}

TEST(VFTriangleMeshCollapseTest, RecordCanKeepTheSecondVertexOfABoundaryEdge)
{
    EditMesh mesh;
    BuildDisc(mesh, 5);
    const unsigned eID = mesh.FindEdge(1, 2);
    // The record below names corners by their position in triangle 0, not by vertex id. Here the
    // two happen to be equal, and this check pins that down.
    ASSERT_THAT(std::vector<unsigned>(mesh.GetTriangle(0), mesh.GetTriangle(0) + 3), ElementsAre(0u, 1u, 2u));
    CollapseInfo info;
    // One incident triangle is enough for a boundary edge, and the T1 corners keep their default.
    // Without a record this edge would keep vertex 1, so keeping 2 shows that the record decides.
    info.vIncidentTriangles = {0};
    info.keepInT0 = 2;  // vertex 2
    info.eraseInT0 = 1;
    ASSERT_TRUE(mesh.CanCollapseEdge(eID, &info, true));
    unsigned vRemoved = 0;
    unsigned vKept = 0;
    mesh.CollapseEdge(eID, &vRemoved, &vKept, true, &info);
    EXPECT_EQ(vKept, 2u);
    EXPECT_EQ(vRemoved, 1u);
    EXPECT_TRUE(mesh.IsVertex(2));
    EXPECT_FALSE(mesh.IsVertex(1));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// CanCollapseEdge refuses this edge, but CollapseEdge is called directly. It doesn't repeat the
// link test: it carries the collapse out, reports the counts that no longer add up, and must still
// leave a consistent, empty mesh.
TEST(VFTriangleMeshCollapseTest, UncheckedCollapseOfALoneTriangleReportsTheBrokenCounts)
{
    EditMesh mesh;
    BuildIsolatedTriangle(mesh);
    xgm::DebugOutputCapture capture;
    unsigned vRemoved = 0;
    unsigned vKept = 0;
    mesh.CollapseEdge(mesh.FindEdge(0, 1), &vRemoved, &vKept, true);
    const std::string sText = capture.Text();
    // The text before the first assertion is compared whole. The assertion lines carry a prefix of
    // their own, so below only their endings are looked for.
    EXPECT_EQ(sText.substr(0, sText.find("lgASSERT")),
              "[CollapseBoundaryEdge] keep 0  erase 1  other 2\n"
              "vKeep=0 is 0  tris 0 ref 0\n"
              "vOther=2 is 0  tris 0 ref 0\n");
    // A live vertex holds one reference of its own plus one per triangle. Vertex 0 lost its last
    // triangle and was freed, so the condition reads 0 == 0 + 1 and fails; the same goes for
    // vertex 2.
    EXPECT_THAT(sText, HasSubstr("] - m_vVertices.refCount(vKeep) == GetTriangleCount(vKeep)+1\n"));
    EXPECT_THAT(sText, HasSubstr("] - m_vVertices.refCount(vOther) == GetTriangleCount(vOther)+1\n"));
    // The ids are still reported although no vertex is left, so a kept id from an unchecked
    // collapse need not name a live vertex.
    EXPECT_EQ(vKept, 0u);
    EXPECT_EQ(vRemoved, 1u);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);
    EXPECT_EQ(mesh.GetEdgeCount(), 0u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// ---- Interior collapse -------------------------------------------------------------------

TEST(VFTriangleMeshCollapseTest, InteriorCollapseMergesAtTheMidpointAndTellsTheAttributes)
{
    EditMesh mesh;
    edittest::AddIcosphere(mesh, 1);
    edittest::PaintVertices(mesh);
    // Triangle 0 is (0, 12, 14): its first corner on the edge 0-12 is 0.
    ASSERT_THAT(std::vector<unsigned>(mesh.GetTriangle(0), mesh.GetTriangle(0) + 3), ElementsAre(0u, 12u, 14u));
    const unsigned eID = mesh.FindEdge(0, 12);
    ASSERT_TRUE(mesh.CanCollapseEdge(eID));
    // Copies again, since record 0 is about to be overwritten with the blend and record 12 freed.
    const auto before0 = mesh.VertexRecord(0);
    const auto before12 = mesh.VertexRecord(12);
    RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);

    unsigned vRemoved = 0;
    unsigned vKept = 0;
    mesh.CollapseEdge(eID, &vRemoved, &vKept);

    EXPECT_EQ(vKept, 0u);
    EXPECT_EQ(vRemoved, 12u);
    // The sphere starts with 42 vertices, 80 triangles and 120 edges. An interior collapse takes 1
    // vertex, 2 triangles and 3 edges, and 41 - 117 + 78 is still 2.
    EXPECT_EQ(mesh.GetVertexCount(), 41u);
    EXPECT_EQ(mesh.GetTriangleCount(), 78u);
    EXPECT_EQ(mesh.GetEdgeCount(), 117u);
    EXPECT_FALSE(mesh.IsVertex(12));
    const auto& kept = mesh.VertexRecord(0);
    ExpectNear(kept.vPosition, Midpoint(before0.vPosition, before12.vPosition));
    // The average of two unit normals is shorter than 1 unless they are equal, so the mesh has to
    // normalise it again. Position, vAux and vColor are plain averages.
    Wm4::Vector3f vNormal = (before0.vNormal + before12.vNormal) * 0.5f;
    vNormal.Normalize();
    ExpectNear(kept.vNormal, vNormal);
    EXPECT_EQ(kept.vAux, (before0.vAux + before12.vAux) * 0.5f);
    EXPECT_EQ(kept.vColor, (before0.vColor + before12.vColor) * 0.5f);
    EXPECT_THAT(attribute.events, ElementsAre(Event{"interpolated", 0, {0, 12}}, Event{"removed", 12, {}}));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), true));
    mesh.RemoveVertexAttribute(&attribute);
}

TEST(VFTriangleMeshCollapseTest, BoundaryVertexSurvivesAnInteriorCollapseWithoutMoving)
{
    // 2 x 2 grid: vertex 4 is the only interior vertex. For edge 1-4 the first
    // end in the lower triangle's corner order is 1 already; for 3-4 it is 4,
    // and the boundary vertex 3 wins.
    struct
    {
        // For the third case the lower triangle is (1, 5, 4), so 5 comes first and is on the
        // boundary too, and nothing has to be swapped.
        unsigned va, vb, vExpectedKeep, vExpectedErase;
    } cases[] = {{1, 4, 1, 4}, {3, 4, 3, 4}, {4, 5, 5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "edge " << c.va << "-" << c.vb);
        EditMesh mesh;
        meshtest::AddGrid(mesh, 2, 2);
        const unsigned eID = mesh.FindEdge(c.va, c.vb);
        // The edge is interior although one end lies on the boundary, so the collapse needs no
        // permission. The boundary end has to stay put, or the outline of the grid would change.
        ASSERT_FALSE(mesh.IsBoundaryEdge(eID));
        ASSERT_TRUE(mesh.CanCollapseEdge(eID));
        const Wm4::Vector3f vKeepPosition = mesh.GetVertexRef(c.vExpectedKeep);
        RecordingAttribute attribute;
        mesh.AddVertexAttribute(&attribute);
        unsigned vRemoved = 0;
        unsigned vKept = 0;
        mesh.CollapseEdge(eID, &vRemoved, &vKept);
        EXPECT_EQ(vKept, c.vExpectedKeep);
        EXPECT_EQ(vRemoved, c.vExpectedErase);
        // Exact comparison on purpose: the position must be left alone, not recomputed to nearly
        // the same value.
        EXPECT_EQ(mesh.GetVertexRef(c.vExpectedKeep), vKeepPosition);
        EXPECT_EQ(mesh.GetTriangleCount(), 6u);
        ASSERT_FALSE(attribute.events.empty());
        // The merge is reported even though the kept vertex doesn't move, with the kept vertex
        // first among the sources.
        EXPECT_EQ(attribute.events[0], (Event{"interpolated", c.vExpectedKeep, {c.vExpectedKeep, c.vExpectedErase}}));
        EXPECT_TRUE(CheckMeshConsistency(mesh));
        EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
        mesh.RemoveVertexAttribute(&attribute);
    }
}

TEST(VFTriangleMeshCollapseTest, RecordDecidesTheKeptVertexAndWhetherItMoves)
{
    EditMesh mesh;
    edittest::AddIcosphere(mesh, 1);
    const unsigned eID = mesh.FindEdge(0, 12);
    const Wm4::Vector3f p12 = mesh.GetVertexRef(12);
    CollapseInfo info;
    // Forces 12, where the corner order of triangle 0 would choose 0.
    mesh.FillCollapseInfo(eID, info, false, 12);
    // Has to come after FillCollapseInfo, which sets this field itself and would give false for an
    // edge away from any boundary. With false the kept vertex would move to the midpoint.
    info.bKeepFixed = true;
    ASSERT_TRUE(mesh.CanCollapseEdge(eID, &info));
    unsigned vRemoved = 0;
    unsigned vKept = 0;
    mesh.CollapseEdge(eID, &vRemoved, &vKept, false, &info);
    EXPECT_EQ(vKept, 12u);
    EXPECT_EQ(vRemoved, 0u);
    EXPECT_FALSE(mesh.IsVertex(0));
    EXPECT_EQ(mesh.GetVertexRef(12), p12);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshCollapseTest, RecordThatDoesNotNameTheEdgeIsRefused)
{
    struct
    {
        const char* pName;
        // Corner positions in triangle 0, where 0 and 1 are the ends of the edge and 2 is vertex
        // 14. 999 is also the value of a record that was never filled in.
        unsigned short keepInT0, eraseInT0;
    } cases[] = {{"corner out of range", 999, 1}, {"corner off the edge", 2, 0}, {"same corner twice", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        edittest::AddIcosphere(mesh, 1);
        EditMesh untouched;
        edittest::AddIcosphere(untouched, 1);
        const unsigned eID = mesh.FindEdge(0, 12);  // triangle 0 is (0, 12, 14)
        CollapseInfo info;
        info.vIncidentTriangles = {0, 1};
        info.keepInT0 = c.keepInT0;
        info.eraseInT0 = c.eraseInT0;
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(mesh.CanCollapseEdge(eID, &info));
        // Called in spite of the refusal: CollapseEdge has to check the record itself and return
        // without touching the mesh. The null outputs are allowed, as the caller may not want the
        // ids.
        mesh.CollapseEdge(eID, nullptr, nullptr, false, &info);
        EXPECT_THAT(capture.Text(), HasSubstr("lgASSERT FAILED"));
        EXPECT_TRUE(SameMesh(mesh, untouched));
    }
}

TEST(VFTriangleMeshCollapseTest, NonManifoldEdgeLosesAllItsTriangles)
{
    EditMesh mesh;
    edittest::AddIcosphere(mesh, 1);
    const unsigned vFin = mesh.AppendVertex(Wm4::Vector3f(3.0f, 0.0f, 0.0f));
    // A third triangle on edge 0-12, which makes it non-manifold: 81 triangles and 43 vertices
    // from here on.
    const unsigned tFin = mesh.AppendTriangle(0, 12, vFin);
    const unsigned eID = mesh.FindEdge(0, 12);
    ASSERT_TRUE(mesh.IsNonManifold(eID));
    xgm::DebugOutputCapture capture;
    mesh.CollapseEdge(eID);
    EXPECT_EQ(capture.Text(), "");
    // The collapse must also find the extra triangle, not just the edge's two regular ones. It was
    // the fin vertex's only triangle, so that vertex goes with it: 81 - 3 = 78 triangles and 43 -
    // 2 = 41 vertices.
    EXPECT_FALSE(mesh.IsTriangle(tFin));
    EXPECT_FALSE(mesh.IsVertex(vFin));
    EXPECT_FALSE(mesh.IsVertex(12));
    EXPECT_EQ(mesh.GetTriangleCount(), 78u);
    EXPECT_EQ(mesh.GetVertexCount(), 41u);
    // The edge's entry in the non-manifold bookkeeping must go as well, or a later edge given the
    // same id could inherit it.
    EXPECT_TRUE(mesh.NonManifoldEdges().empty());
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), true));
}

// ---- Vertex pairs ------------------------------------------------------------------------

TEST(VFTriangleMeshCollapseTest, VertexPairWeldsACrack)
{
    EditMesh mesh;
    BuildCrack(mesh);
    edittest::PaintVertices(mesh);
    const Wm4::Vector4f vColor1 = mesh.VertexRecord(1).vColor;
    RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);
    unsigned vKept = 0;
    unsigned vErased = 0;
    // Mind the order of the outputs: kept first, then erased. CollapseEdge takes them the other
    // way round, removed first.
    mesh.CollapseVertexPair(1, 4, &vKept, &vErased);
    EXPECT_EQ(vKept, 1u);
    EXPECT_EQ(vErased, 4u);
    // After the first weld, 2 and 7 are both neighbours of 1 but share no edge. Merging them makes
    // edges 1-2 and 1-7 coincide, and the one left has a triangle on each side.
    mesh.CollapseVertexPair(2, 7);
    EXPECT_EQ(mesh.GetVertexCount(), 6u);
    EXPECT_EQ(mesh.GetTriangleCount(), 4u);
    EXPECT_EQ(mesh.GetEdgeCount(), 9u);
    EXPECT_FALSE(mesh.IsBoundaryEdge(1, 2));
    // Boundary vertices keep their data; the attributes hear of both merges.
    EXPECT_EQ(mesh.VertexRecord(1).vColor, vColor1);
    EXPECT_THAT(attribute.events, ElementsAre(Event{"interpolated", 1, {1, 4}}, Event{"removed", 4, {}},
                                              Event{"interpolated", 2, {2, 7}}, Event{"removed", 7, {}}));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
    mesh.RemoveVertexAttribute(&attribute);
}

TEST(VFTriangleMeshCollapseTest, VertexPairOnAnEdgeDropsTheSharedTriangles)
{
    EditMesh mesh;
    edittest::AddIcosphere(mesh, 1);
    const Wm4::Vector3f vExpected = Midpoint(mesh.GetVertexRef(0), mesh.GetVertexRef(12));
    // The pair is joined by an edge, so two triangles would end up with a repeated corner and have
    // to go. The result matches an edge collapse, midpoint included, as neither vertex is on a
    // boundary.
    mesh.CollapseVertexPair(0, 12);
    EXPECT_EQ(mesh.GetVertexCount(), 41u);
    EXPECT_EQ(mesh.GetTriangleCount(), 78u);
    ExpectNear(mesh.GetVertexRef(0), vExpected);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), true));
}

TEST(VFTriangleMeshCollapseTest, VertexPairRefusesDeadOrEqualVertices)
{
    // This sphere has 12 vertices, so 500 is no vertex. It is tried in both places, because each
    // argument needs its own check.
    for (auto pair : {std::make_pair(3u, 3u), std::make_pair(3u, 500u), std::make_pair(500u, 3u)}) {
        SCOPED_TRACE(::testing::Message() << pair.first << ", " << pair.second);
        EditMesh mesh;
        edittest::AddIcosphere(mesh, 0);
        EditMesh untouched;
        edittest::AddIcosphere(untouched, 0);
        unsigned vKept = 77;
        xgm::DebugOutputCapture capture;
        mesh.CollapseVertexPair(pair.first, pair.second, &vKept);
        EXPECT_THAT(capture.Text(), HasSubstr("bDistinctVertices"));
        // A refused call leaves its outputs unwritten, so a caller can't tell failure from the ids
        // unless it sets them beforehand.
        EXPECT_EQ(vKept, 77u);
        EXPECT_TRUE(SameMesh(mesh, untouched));
    }
}

// ---- Collapse records --------------------------------------------------------------------

TEST(VFTriangleMeshCollapseTest, FillCollapseInfoChoosesAndLocatesTheKeptVertex)
{
    // 3 x 3 grid, vertex (i, j) = 4 j + i; cell k = 3 j + i holds triangles
    // 2k = (a, a+1, a+5) and 2k+1 = (a, a+5, a+4) with a = 4 j + i. Edge 5-6
    // lies in triangles 3 = (1, 6, 5) and 8 = (5, 6, 10); edge 4-5 in
    // 1 = (0, 5, 4) and 6 = (4, 5, 9); boundary edge 0-1 in 0 = (0, 1, 5).
    // With "groups", triangles 0 and 1 are in group 1, which makes vertex 5
    // (not 6) a group-boundary vertex.
    struct
    {
        const char* pName;
        unsigned va, vb;
        bool bGroups, bGroupBoundaries;
        unsigned nForce;
        // Positions within T0 and T1, not vertex ids. In the first case T0 = (1, 6, 5) meets 6
        // first, so 6 is kept: corner 1, erasing corner 2. In T1 = (5, 6, 10) the same vertices
        // are corners 1 and 0.
        unsigned short keepInT0, eraseInT0, keepInT1, eraseInT1;
        // True when the kept vertex lies on a mesh boundary, or on a group boundary if those were
        // asked for. In the case where 6 is forced over the group-boundary vertex 5 it is false,
        // since 6 itself is free to move.
        bool bKeepFixed;
        std::vector<unsigned> vIncident;
    } cases[] = {
        {"first end in T0's corner order", 5, 6, false, false, IMesh::InvalidID, 1, 2, 1, 0, false, {3, 8}},
        {"forced to the other end", 5, 6, false, false, 5, 2, 1, 0, 1, false, {3, 8}},
        {"forcing the chosen end changes nothing", 5, 6, false, false, 6, 1, 2, 1, 0, false, {3, 8}},
        {"erased end on a group boundary", 5, 6, true, true, IMesh::InvalidID, 2, 1, 0, 1, true, {3, 8}},
        {"group boundaries not asked for", 5, 6, true, false, IMesh::InvalidID, 1, 2, 1, 0, false, {3, 8}},
        {"forcing wins over a group boundary", 5, 6, true, true, 6, 1, 2, 1, 0, false, {3, 8}},
        {"erased end on the mesh boundary", 4, 5, false, false, IMesh::InvalidID, 2, 1, 0, 1, true, {1, 6}},
        {"boundary edge", 0, 1, false, false, IMesh::InvalidID, 0, 1, 5, 6, true, {0, IMesh::InvalidID}},
        {"boundary edge forced", 0, 1, false, false, 1, 1, 0, 5, 6, true, {0, IMesh::InvalidID}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        meshtest::AddGrid(mesh, 3, 3);
        if (c.bGroups) {
            // Triangles 0 and 1 are (0, 1, 5) and (0, 5, 4). Vertex 5 also belongs to triangles
            // outside the group, while 6 touches neither of the two.
            mesh.SetTriangleGroup(0, 1);
            mesh.SetTriangleGroup(1, 1);
        }
        CollapseInfo info;
        info.keepInT1 = 5;  // kept as they are when there is no T1
        info.eraseInT1 = 6;
        info.vIncidentTriangles = {42, 43};  // replaced, not appended to
        mesh.FillCollapseInfo(mesh.FindEdge(c.va, c.vb), info, c.bGroupBoundaries, c.nForce);
        EXPECT_EQ(info.keepInT0, c.keepInT0);
        EXPECT_EQ(info.eraseInT0, c.eraseInT0);
        EXPECT_EQ(info.keepInT1, c.keepInT1);
        EXPECT_EQ(info.eraseInT1, c.eraseInT1);
        EXPECT_EQ(info.bKeepFixed, c.bKeepFixed);
        EXPECT_EQ(info.vIncidentTriangles, c.vIncident);
        EXPECT_TRUE(info.bAllowBoundary);
    }
}

TEST(VFTriangleMeshCollapseTest, FreshRecordMarksEveryCornerUnknown)
{
    const CollapseInfo info;
    EXPECT_TRUE(info.vIncidentTriangles.empty());
    EXPECT_TRUE(info.bAllowBoundary);
    // 999 can't be a corner of a triangle, so a record used before it is filled in fails the range
    // check instead of quietly naming corner 0.
    EXPECT_EQ(info.keepInT0, 999);
    EXPECT_EQ(info.eraseInT0, 999);
    EXPECT_EQ(info.keepInT1, 999);
    EXPECT_EQ(info.eraseInT1, 999);
    EXPECT_FALSE(info.bKeepFixed);
}

// Random collapses by FillCollapseInfo records on one mesh, then the same
// records replayed on a second mesh built the same way: the two must end equal
// slot by slot and hand out the same ids afterwards.
TEST(VFTriangleMeshCollapseTest, ReplayedRecordsGiveAnIdenticalMesh)
{
    struct
    {
        const char* pName;
        std::function<void(EditMesh&)> build;
        bool bAllowBoundary;
    } cases[] = {
        {"sphere", [](EditMesh& m) { edittest::AddIcosphere(m, 2); }, false},
        {"open grid", [](EditMesh& m) { meshtest::AddGrid(m, 8, 8); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        auto Build = [&](EditMesh& mesh) {
            c.build(mesh);
            edittest::PaintVertices(mesh);
            // Gives every seventh triangle a group: 0 gets 2, 7 gets 3, 14 gets 4. This puts group
            // boundaries inside the mesh, so the records also include kept vertices that are
            // fixed.
            for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); tID += 7) {
                mesh.SetTriangleGroup(tID, 2 + tID % 3);
            }
        };
        EditMesh a;
        EditMesh b;
        Build(a);
        Build(b);
        struct Step
        {
            unsigned eID;
            CollapseInfo info;
            unsigned vKept, vRemoved;
        };
        std::vector<Step> steps;
        // The standard fixes the output of mt19937 for a given seed, and it is used here without a
        // library distribution, so the same edges are tried on every platform.
        std::mt19937 rng(20240611);
        for (int nTry = 0; nTry < 2000 && steps.size() < 60; ++nTry) {
            const unsigned eID = rng() % a.GetMaxEdgeID();
            // Each collapse frees edge ids without lowering the maximum, so more and more draws
            // hit an empty slot. The limit of 2000 tries leaves room for that and for refused
            // edges.
            if (!a.IsEdge(eID)) {
                continue;
            }
            unsigned ev[2];
            a.GetEdgeV(eID, ev);
            const unsigned nChoice = rng() % 3;
            // nChoice 0 lets the mesh choose the vertex to keep, 1 forces the edge's first end and
            // 2 its second.
            const unsigned nForce = nChoice == 0 ? IMesh::InvalidID : ev[nChoice - 1];
            Step step{eID, CollapseInfo(), 0, 0};
            step.info.bAllowBoundary = c.bAllowBoundary;
            a.FillCollapseInfo(eID, step.info, true, nForce);
            if (!a.CanCollapseEdge(eID, &step.info, step.info.bAllowBoundary)) {
                continue;
            }
            a.CollapseEdge(eID, &step.vRemoved, &step.vKept, step.info.bAllowBoundary, &step.info);
            if (nForce != IMesh::InvalidID) {
                EXPECT_EQ(step.vKept, nForce);
            }
            steps.push_back(step);
        }
        // Makes sure that the replay below has real work to do and that the try limit didn't cut
        // the sequence short.
        ASSERT_EQ(steps.size(), 60u);
        ASSERT_TRUE(CheckMeshConsistency(a));

        // The records have to be replayed in the order they were made: their edge and triangle ids
        // hold only for the state of the mesh that the earlier steps left behind.
        for (const Step& step : steps) {
            ASSERT_TRUE(b.CanCollapseEdge(step.eID, &step.info, step.info.bAllowBoundary));
            unsigned vKept = 0;
            unsigned vRemoved = 0;
            b.CollapseEdge(step.eID, &vRemoved, &vKept, step.info.bAllowBoundary, &step.info);
            EXPECT_EQ(vKept, step.vKept);
            EXPECT_EQ(vRemoved, step.vRemoved);
        }
        EXPECT_TRUE(SameMesh(a, b));
        // Equal contents are not enough. If the freed ids were handed out in a different order,
        // the two meshes would drift apart at the next append.
        EXPECT_TRUE(edittest::SameNextIDs(a, b));
    }
}

// A record made where the edge has two triangles, replayed where the edge is
// cut along a seam (as in a UV layer): each side of the seam has one of the two
// triangles, and whichever is there the record's kept vertex survives. Without
// the record the boundary collapse would keep the edge's first vertex.
TEST(VFTriangleMeshCollapseTest, TwoTriangleRecordCollapsesEitherSideOfASeam)
{
    // 3 x 3 grid; edge 5-6 lies in triangles 3 = (1, 6, 5) and 8 = (5, 6, 10).
    EditMesh source;
    meshtest::AddGrid(source, 3, 3);
    CollapseInfo info;
    // Forces 6, the end that isn't the edge's first vertex, so a collapse that ignored the record
    // would be noticed.
    source.FillCollapseInfo(source.FindEdge(5, 6), info, false, 6);
    ASSERT_EQ(info.vIncidentTriangles, (std::vector<unsigned>{3, 8}));

    // The same grid with the row of vertices 4 .. 7 doubled for the upper cells
    // (triangles 6 .. 11): vertex v + 12 stands for v there.
    auto BuildSeam = [](EditMesh& mesh) {
        meshtest::AddGrid(mesh, 3, 3);
        for (unsigned v = 4; v <= 7; ++v) {
            // The grid has 16 vertices, 0 to 15, so the copies of 4 to 7 get 16 to 19. The
            // expected ids below depend on this offset.
            ASSERT_EQ(mesh.AppendVertex(mesh.GetVertexRef(v)), v + 12);
        }
        for (unsigned tID = 6; tID < 12; ++tID) {
            unsigned nTri[3];
            mesh.GetTriangle(tID, nTri);
            for (unsigned& v : nTri) {
                v = (v >= 4 && v <= 7) ? v + 12 : v;
            }
            // Keeps the triangle's id and changes just its corners, so the ids 3 and 8 in the
            // record still fit. Triangle 8 becomes (17, 18, 10), while triangle 3 keeps (1, 6, 5).
            ASSERT_TRUE(mesh.SetTriangle(tID, nTri[0], nTri[1], nTri[2]));
        }
    };
    struct
    {
        const char* pName;
        // The record keeps corner 1 in both triangles. That is vertex 6 in (1, 6, 5) on the lower
        // side and vertex 18 in (17, 18, 10) on the upper one, where only the T1 corners can be
        // used.
        unsigned va, vb, vExpectedKeep, vExpectedErase;
    } cases[] = {{"lower side keeps triangle 3 (T0)", 5, 6, 6, 5}, {"upper side keeps triangle 8 (T1)", 17, 18, 18, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        BuildSeam(mesh);
        ASSERT_TRUE(CheckMeshConsistency(mesh));
        const unsigned eID = mesh.FindEdge(c.va, c.vb);
        // Confirms that the seam really cuts the edge, so the two-triangle record meets an edge
        // with a single triangle.
        ASSERT_TRUE(mesh.IsBoundaryEdge(eID));
        xgm::DebugOutputCapture capture;
        ASSERT_TRUE(mesh.CanCollapseEdge(eID, &info, true));
        unsigned vKept = 0;
        unsigned vRemoved = 0;
        mesh.CollapseEdge(eID, &vRemoved, &vKept, true, &info);
        EXPECT_EQ(capture.Text(), "");
        EXPECT_EQ(vKept, c.vExpectedKeep);
        EXPECT_EQ(vRemoved, c.vExpectedErase);
        EXPECT_FALSE(mesh.IsVertex(c.vExpectedErase));
        EXPECT_TRUE(CheckMeshConsistency(mesh));
        EXPECT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), false));
    }
}

// ---- Random collapse sequences -------------------------------------------------------------

// Collapses random edges one by one. On a closed surface the link test must
// accept exactly the collapses that leave a closed oriented manifold of the
// same Euler characteristic (judged on the triangle list before collapsing);
// on an open one it may refuse more, but what it accepts must be sound.
TEST(VFTriangleMeshCollapseTest, RandomCollapsesKeepTheSurfaceManifold)
{
    struct
    {
        const char* pName;
        std::function<void(EditMesh&)> build;
        bool bClosed;
    } cases[] = {
        {"cube", [](EditMesh& m) { edittest::AddCube(m); }, true},
        {"bipyramid", [](EditMesh& m) { edittest::AddBipyramid(m); }, true},
        {"sphere", [](EditMesh& m) { edittest::AddIcosphere(m, 2); }, true},
        {"grid", [](EditMesh& m) { meshtest::AddGrid(m, 7, 5); }, false},
        {"disc", [](EditMesh& m) { meshtest::AddFan(m, 9, true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        EditMesh mesh;
        c.build(mesh);
        // Taken from the starting mesh and not written down, because it differs between the closed
        // shapes and the open ones.
        const int nEuler = edittest::EulerCharacteristic(mesh);
        std::mt19937 rng(7);
        xgm::DebugOutputCapture capture;
        unsigned nCollapses = 0;
        unsigned nRefused = 0;
        // A closed surface can't get smaller than a tetrahedron, whose edges are all refused.
        while (mesh.GetVertexCount() > 4) {
            std::vector<unsigned> vEdges = edittest::EdgeIDs(mesh);
            std::shuffle(vEdges.begin(), vEdges.end(), rng);
            // Taken before any collapse, so that an edge can be judged on a plain list,
            // independently of the mesh's own edge and vertex bookkeeping.
            const std::vector<edittest::Tri> vTris = edittest::TriangleList(mesh);
            unsigned eChosen = IMesh::InvalidID;
            size_t nJudged = 0;
            for (unsigned eID : vEdges) {
                // Judges at least ten edges per round if there are that many, and goes on past ten
                // until one can be collapsed. Small meshes are thus searched completely before the
                // loop gives up.
                if (nJudged >= 10 && eChosen != IMesh::InvalidID) {
                    break;
                }
                ++nJudged;
                const bool bCan = mesh.CanCollapseEdge(eID, nullptr, !c.bClosed);
                unsigned ev[2];
                mesh.GetEdgeV(eID, ev);
                const std::vector<edittest::Tri> vAfter = edittest::CollapsedList(vTris, ev[0], ev[1]);
                // The empty list is ruled out explicitly, since a surface that vanished must not
                // count as sound.
                const bool bSound = !vAfter.empty() && IsOrientedManifold(vAfter, c.bClosed) &&
                                    edittest::EulerCharacteristic(vAfter) == nEuler;
                nRefused += bCan ? 0 : 1;
                if (c.bClosed) {
                    // Checked in both directions: accepting an unsound collapse and refusing a
                    // sound one are both errors. On open surfaces just the first is.
                    EXPECT_EQ(bCan, bSound) << "edge " << ev[0] << "-" << ev[1];
                } else if (bCan) {
                    EXPECT_TRUE(bSound) << "edge " << ev[0] << "-" << ev[1];
                }
                if (bCan && eChosen == IMesh::InvalidID) {
                    eChosen = eID;
                }
            }
            if (eChosen == IMesh::InvalidID) {
                break;
            }
            const unsigned nVertices = mesh.GetVertexCount();
            const unsigned nTriangles = mesh.GetTriangleCount();
            // Read before the collapse, which frees the edge id. It decides how many triangles
            // must disappear below: 1 for a boundary edge, otherwise 2.
            const bool bBoundary = mesh.IsBoundaryEdge(eChosen);
            mesh.CollapseEdge(eChosen, nullptr, nullptr, !c.bClosed);
            ++nCollapses;
            ASSERT_TRUE(CheckMeshConsistency(mesh)) << "after collapse " << nCollapses;
            ASSERT_TRUE(IsOrientedManifold(edittest::TriangleList(mesh), c.bClosed)) << "after collapse " << nCollapses;
            ASSERT_EQ(edittest::EulerCharacteristic(mesh), nEuler);
            EXPECT_EQ(mesh.GetVertexCount(), nVertices - 1);
            EXPECT_EQ(mesh.GetTriangleCount(), nTriangles - (bBoundary ? 1 : 2));
        }
        // Both answers must have come up, or the run would say nothing about one side of the link
        // test.
        EXPECT_GT(nCollapses, 0u);
        EXPECT_GT(nRefused, 0u);
        // The capture spans the whole run, so no collapse that the link test accepted may trigger
        // an assertion or a count report.
        EXPECT_EQ(capture.Text(), "");
        if (c.bClosed) {
            EXPECT_EQ(mesh.GetVertexCount(), 4u);  // down to a tetrahedron
        }
    }
}

}  // namespace
