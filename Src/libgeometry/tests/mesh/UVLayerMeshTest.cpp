// UV layer meshes: building from vertex UVs, the UV-source answers, shared
// edges and seam lookups, whole-layer edits through id maps (copy, append,
// compaction after the base mesh) and the consistency test.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "UVLayerTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"
#include "platform/DebugOutput.h"

namespace {

using edittest::EditMesh;
using uvtest::TestLayer;
using xgm::IDMap;
using xgm::IMesh;

// Gives every vertex the UV pair (x / 4, y / 2 + 1) in its own record.
void SetVertexUVs(EditMesh& mesh)
{
    // Ids run up to GetMaxVertexID, not GetVertexCount, because deleted vertices leave gaps;
    // IsVertex skips these.
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
            // Scaling and offsetting keep the UV different from the position it came from. A
            // vertex at (2, 1) gets (0.5, 1.5), so a layer that copied positions instead of UVs
            // would fail the comparisons.
            mesh.SetAux(vID, Wm4::Vector2f(p.X() / 4.0f, p.Y() / 2.0f + 1.0f));
        }
    }
}

// A shift map adds a constant to an id, so a shift of 0 sends each id to itself. Tests pass it
// where triangles should keep their ids.
IDMap IdentityMap()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

// The ids come out in ascending order with the gaps left out, so two meshes can be compared by
// comparing the vectors directly.
std::vector<unsigned> TriangleIDs(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            vIDs.push_back(tID);
        }
    }
    return vIDs;
}

// ---- Building -------------------------------------------------------------------------

// A 4 x 1 grid without vertex 2, so without triangles 2, 4 and 5.
class UVLayerMeshBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(mesh, 4, 1);
        // The UVs must be set before vertex 2 goes; the vertices that remain keep their records
        // and ids.
        SetVertexUVs(mesh);
        mesh.RemoveVertex(2);
        // These asserts pin down the shape the tests rely on: triangle 5 is gone while 6 exists,
        // and 9 vertices are spread over 10 ids. Without both gaps, a build that ignored deleted
        // elements would still pass.
        ASSERT_FALSE(mesh.IsTriangle(5));
        ASSERT_TRUE(mesh.IsTriangle(6));
        ASSERT_EQ(mesh.GetMaxVertexID(), 10u);
        ASSERT_EQ(mesh.GetVertexCount(), 9u);
    }

    // Compares a built layer with the fixture mesh. Triangles must keep the mesh's ids, gaps
    // included, while the layer numbers its vertices afresh. Corners are therefore matched by
    // triangle id and corner index, never by vertex id.
    void ExpectLayerOfMesh(const TestLayer& layer, unsigned nGroup)
    {
        EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
        EXPECT_EQ(TriangleIDs(layer), TriangleIDs(mesh));
        EXPECT_FALSE(layer.IsTriangle(5));
        // The 1 taken off is deleted vertex 2, so 10 ids give 9 UV vertices. The next check
        // requires these to be numbered 0 to 8 without the mesh's gap.
        EXPECT_EQ(layer.GetVertexCount(), mesh.GetMaxVertexID() - 1);
        EXPECT_EQ(layer.GetMaxVertexID(), layer.GetVertexCount());
        for (unsigned tID : TriangleIDs(mesh)) {
            Wm4::Vector2f uv[3];
            ASSERT_TRUE(layer.GetTriangleUVs(tID, uv));
            const unsigned* pTri = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                // Exact float equality is intended: the UVs should arrive unchanged, not
                // recomputed.
                EXPECT_EQ(uv[j], mesh.GetVertexAux(pTri[j])) << "triangle " << tID << " corner " << j;
                EXPECT_EQ(layer.GetVertexRef(layer.GetUVVertex(tID, j)).Z(), 0.0f);
            }
            EXPECT_EQ(layer.GetTriangleGroup(tID), nGroup);
        }
        // One UV vertex per mesh vertex: no seams, and a layer of a grid is a grid.
        EXPECT_EQ(layer.GetEdgeCount(), mesh.GetEdgeCount());
        // The next free group follows the one given to the build, so a layer built with group 7
        // reports 8.
        EXPECT_EQ(layer.GetNextGroupID(), nGroup + 1);
    }

    EditMesh mesh;
};

TEST_F(UVLayerMeshBuildTest, FromVertexUVsSkipsDeletedVerticesAndTriangles)
{
    TestLayer layer;
    layer.BuildFromVertexUVs(mesh, 7);
    ExpectLayerOfMesh(layer, 7);
    // CheckConsistency compares against the base mesh and fails without one, so the base has to be
    // set before the call.
    layer.SetBaseMesh(&mesh);
    EXPECT_TRUE(layer.CheckConsistency());
    // The layer counts as compact although triangle ids 2, 4 and 5 are missing, because those gaps
    // mirror the base mesh.
    EXPECT_TRUE(layer.IsCompact());
}

TEST_F(UVLayerMeshBuildTest, FromUVArrayTakesTheArrayEntryOfEachVertex)
{
    // The array is indexed by mesh vertex id and needs an entry for deleted ids too, hence 10
    // entries for 9 vertices.
    std::vector<Wm4::Vector2f> vUVs(mesh.GetMaxVertexID());
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        // The entry of deleted vertex 2 gets a value no real vertex has. If the build read the
        // array by a running count instead of by vertex id, 99 would turn up at a corner and fail
        // the comparison.
        vUVs[vID] = mesh.IsVertex(vID) ? mesh.GetVertexAux(vID) : Wm4::Vector2f(99.0f, 99.0f);
    }
    TestLayer layer;
    layer.BuildFromUVArray(mesh, vUVs, 3);
    ExpectLayerOfMesh(layer, 3);
}

TEST_F(UVLayerMeshBuildTest, ShortUVArrayIsRefusedAndLeavesTheLayerEmpty)
{
    TestLayer layer;
    // The layer is filled first so that the zero counts below prove that a refused build also
    // discards the earlier content.
    layer.BuildFromVertexUVs(mesh, 0);
    // The capture has to exist before the failing call, since the test reads the reported
    // condition from it afterwards.
    xgm::DebugOutputCapture capture;
    // Nine entries for ids 0 to 9 leave the highest id without a UV, the smallest possible
    // shortfall.
    layer.BuildFromUVArray(mesh, std::vector<Wm4::Vector2f>(mesh.GetMaxVertexID() - 1), 0);
    EXPECT_EQ(layer.GetVertexCount(), 0u);
    EXPECT_EQ(layer.GetTriangleCount(), 0u);
    EXPECT_NE(capture.Text().find("bUVForEveryVertex"), std::string::npos);
}

// ---- Layer-only queries ------------------------------------------------------------------

struct CompactCase
{
    const char* pName;
    unsigned nVertices;                     // appended first
    std::vector<unsigned> vRemoveVertices;  // then removed (before any triangle uses them)
    std::vector<std::pair<unsigned, edittest::Tri>> vTriangles;  // inserted at their ids
    bool bCompact;
};

TEST(UVLayerMeshQueryTest, IsCompactAllowsGapsInTriangleIDsOnly)
{
    const CompactCase cases[] = {
        {"triangle ids 0, 1 and 4", 5, {}, {{0, {0, 1, 2}}, {1, {0, 2, 3}}, {4, {0, 3, 4}}}, true},
        {"a vertex without triangles", 6, {}, {{0, {0, 1, 2}}, {1, {0, 2, 3}}, {4, {0, 3, 4}}}, false},
        {"a gap in the vertex ids", 6, {2}, {{0, {0, 1, 3}}, {1, {0, 3, 4}}, {2, {0, 4, 5}}}, false},
    };
    for (const CompactCase& c : cases) {
        TestLayer layer;
        for (unsigned k = 0; k < c.nVertices; ++k) {
            // The points lie on the parabola y = x * x, where no three are collinear, so each
            // triangle built from them has a real area.
            layer.AppendVertex(Wm4::Vector3f(static_cast<float>(k), static_cast<float>(k * k), 0.0f));
        }
        for (unsigned vID : c.vRemoveVertices) {
            // In the third case this leaves ids 0, 1, 3, 4 and 5, all used by triangles with ids 0
            // to 2. The hole at vertex 2 is then the sole reason for the layer not being compact.
            layer.RemoveVertex(vID);
        }
        for (const auto& t : c.vTriangles) {
            ASSERT_TRUE(layer.InsertTriangle(t.first, t.second[0], t.second[1], t.second[2])) << c.pName;
        }
        EXPECT_EQ(layer.IsCompact(), c.bCompact) << c.pName;
        // A plain mesh does not allow the triangle gaps.
        EXPECT_FALSE(layer.VFTriangleMesh::IsCompact()) << c.pName;
    }
}

// A layer vertex is not a base mesh vertex, so the layer refuses to answer by vertex id and gives
// UVs by triangle and corner instead.
TEST(UVLayerMeshQueryTest, AnswersUVsPerTriangleOnly)
{
    TestLayer layer;
    const unsigned a = layer.AppendVertex(Wm4::Vector3f(0.25f, 0.5f, 0.0f));
    const unsigned b = layer.AppendVertex(Wm4::Vector3f(1.0f, 0.5f, 0.0f));
    const unsigned c = layer.AppendVertex(Wm4::Vector3f(0.25f, 2.0f, 0.0f));
    // The corners go in as b, c, a under id 3, so the order of the answers cannot be mistaken for
    // vertex id order, and ids 0 to 2 remain unused by triangles.
    ASSERT_TRUE(layer.InsertTriangle(3, b, c, a));
    // The calls go through the interface to check what a user of an IUVSource sees.
    const xgm::IUVSource& source = layer;

    // The 7s reveal a write: a failed lookup must leave the caller's array as it was.
    Wm4::Vector2f uv[3] = {{7, 7}, {7, 7}, {7, 7}};
    EXPECT_FALSE(source.GetTriangleUVs(2, uv));
    EXPECT_FALSE(source.HasTriangleUVs(2));
    EXPECT_EQ(uv[0], Wm4::Vector2f(7, 7));
    ASSERT_TRUE(source.HasTriangleUVs(3));
    ASSERT_TRUE(source.GetTriangleUVs(3, uv));
    EXPECT_EQ(uv[0], Wm4::Vector2f(1.0f, 0.5f));
    EXPECT_EQ(uv[1], Wm4::Vector2f(0.25f, 2.0f));
    EXPECT_EQ(uv[2], Wm4::Vector2f(0.25f, 0.5f));
    // Covers the three existing vertices, the id just past them and InvalidID. Each must be
    // refused with the output untouched, even though a, b and c are valid layer vertices.
    for (unsigned vID : {a, b, c, 3u, IMesh::InvalidID}) {
        Wm4::Vector2f vertexUV(5, 5);
        EXPECT_FALSE(source.HasVertexUV(vID));
        EXPECT_FALSE(source.GetVertexUV(vID, vertexUV));
        EXPECT_EQ(vertexUV, Wm4::Vector2f(5, 5));
    }
    EXPECT_EQ(layer.GetUVVertex(3, 0), b);
    EXPECT_EQ(layer.GetUVVertex(3, 2), a);
    // A corner index past 2 and a missing triangle both give InvalidID rather than reading past
    // the triangle.
    EXPECT_EQ(layer.GetUVVertex(3, 3), IMesh::InvalidID);
    EXPECT_EQ(layer.GetUVVertex(2, 0), IMesh::InvalidID);
}

TEST(UVLayerMeshQueryTest, FindSharedEdgeGivesTheSharedSideSmallerIdFirst)
{
    TestLayer layer;
    for (unsigned k = 0; k < 8; ++k) {
        layer.AppendVertex(Wm4::Vector3f(static_cast<float>(k % 3), static_cast<float>(k / 3), 0.0f));
    }
    // Triangle 0 runs along the common side from 7 to 3 and triangle 1 from 3 to 7. The result
    // must be (3, 7) for both argument orders, so it follows the ids and not the winding of the
    // first triangle.
    ASSERT_TRUE(layer.InsertTriangle(0, 0, 7, 3));
    ASSERT_TRUE(layer.InsertTriangle(1, 3, 7, 5));
    ASSERT_TRUE(layer.InsertTriangle(2, 0, 1, 2));  // meets triangle 0 at vertex 0 only
    struct Case
    {
        unsigned t0, t1;
        bool bShared;
    };
    // The false cases cover a single common vertex (0 and 2), no common vertex (2 and 1) and a
    // triangle that does not exist (4) in either position.
    for (const Case& c : {Case{0, 1, true}, Case{1, 0, true}, Case{0, 2, false}, Case{2, 1, false},
                          Case{0, 4, false}, Case{4, 0, false}}) {
        unsigned vA = 99;
        unsigned vB = 99;
        EXPECT_EQ(layer.FindSharedEdge(c.t0, c.t1, vA, vB), c.bShared) << c.t0 << " " << c.t1;
        if (c.bShared) {
            EXPECT_EQ(vA, 3u);
            EXPECT_EQ(vB, 7u);
        }
    }
}

// ---- Lookups against the base mesh -------------------------------------------------------

// A 2 x 1 grid: triangles 0 (0, 1, 4) and 1 (0, 4, 3) in the left cell, 2 (1, 2, 5)
// and 3 (1, 5, 4) in the right one; edge 1-4 joins triangles 0 and 3.
class UVLayerMeshBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { meshtest::AddGrid(base, 2, 1); }

    EditMesh base;
};

TEST_F(UVLayerMeshBaseTest, GetUVEdgesTellsSeamsFromSharedEdges)
{
    struct Case
    {
        const char* pName;
        // One entry per base triangle: triangles with the same number share UV vertices, different
        // numbers are kept apart, and -1 leaves the triangle out of the layer.
        std::vector<int> vCharts;
        unsigned a, b;  // the base edge
        // The number of layer edges lying on the base edge: 1 where both triangles share it or
        // just one has UVs, 2 at a seam, 0 where neither has UVs.
        int nCount;
        bool bLayerBoundary;  // of the layer edges found
    };
    const Case cases[] = {
        {"one chart", {0, 0, 0, 0}, 1, 4, 1, false},
        {"a seam between the cells", {0, 0, 1, 1}, 1, 4, 2, true},
        {"neither triangle has UVs", {-1, 0, 0, -1}, 1, 4, 0, true},
        {"only the second triangle has UVs", {-1, 0, 1, 1}, 4, 1, 1, true},
        {"a boundary edge", {0, 0, 1, 1}, 0, 1, 1, true},
        {"a boundary edge without UVs", {-1, 0, 1, 1}, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        TestLayer layer;
        uvtest::BuildChartLayer(base, layer, c.vCharts);
        const unsigned eID = base.FindEdge(c.a, c.b);
        unsigned ev[2];
        unsigned et[2];
        // GetUVEdges needs the two triangles beside the edge as well as its end vertices. Both
        // slots are passed on as GetEdge filled them, also for a boundary edge, which has one
        // triangle.
        base.GetEdge(eID, ev, et);
        // Starting from 0, which could be a real edge id, shows that unused outputs are actively
        // set to InvalidID and not merely left alone.
        unsigned uvEdges[2] = {0, 0};
        ASSERT_EQ(layer.GetUVEdges(et[0], et[1], c.a, c.b, uvEdges), c.nCount) << c.pName;
        for (int k = 0; k < 2; ++k) {
            // Found edges fill the outputs from the front. When only the second triangle has UVs,
            // its edge still lands in slot 0 and slot 1 becomes InvalidID.
            EXPECT_EQ(uvEdges[k] == IMesh::InvalidID, k >= c.nCount) << c.pName << " output " << k;
            if (k < c.nCount) {
                ASSERT_TRUE(layer.IsEdge(uvEdges[k])) << c.pName;
                // Edge 1-4 is interior in the base, yet lies on the layer boundary as soon as its
                // two triangles do not share UV vertices or one of them has none.
                EXPECT_EQ(layer.IsBoundaryEdge(uvEdges[k]), c.bLayerBoundary) << c.pName;
            }
        }
        if (c.nCount == 2) {
            EXPECT_NE(uvEdges[0], uvEdges[1]) << c.pName;
        }
        EXPECT_TRUE(layer.CheckConsistency()) << c.pName;
    }
}

TEST_F(UVLayerMeshBaseTest, GetUVVerticesGivesOneUVVertexPerChartAroundABaseVertex)
{
    TestLayer layer;
    uvtest::BuildChartLayer(base, layer, {0, -1, 1, 1});
    // The entry placed here beforehand shows that GetUVVertices adds to the set without clearing
    // it. The returned 4 covers this entry, InvalidID for triangle 1, and one UV vertex for each
    // of the two charts.
    std::set<unsigned> uvVertices = {12345};
    // Vertex 4 is a corner of triangle 0 (chart 0), 1 (no UVs) and 3 (chart 1).
    EXPECT_EQ(layer.GetUVVertices(4, uvVertices), 4u);
    EXPECT_EQ(uvVertices.count(12345), 1u);
    EXPECT_EQ(uvVertices.count(IMesh::InvalidID), 1u);
    // Triangle 0 is (0, 1, 4) and triangle 3 is (1, 5, 4), so corner 2 is base vertex 4 in both.
    EXPECT_EQ(uvVertices.count(layer.GetUVVertex(0, 2)), 1u);
    EXPECT_EQ(uvVertices.count(layer.GetUVVertex(3, 2)), 1u);
    EXPECT_NE(layer.GetUVVertex(0, 2), layer.GetUVVertex(3, 2));
}

// ---- Consistency ------------------------------------------------------------------------

TEST_F(UVLayerMeshBaseTest, CheckConsistencyCatchesLayersOutOfStep)
{
    struct Case
    {
        const char* pName;
        // Changes the mesh, the layer or both after a consistent start, so the expected result
        // depends on this one change.
        std::function<void(EditMesh&, TestLayer&)> spoil;
        bool bConsistent;
    };
    const Case cases[] = {
        {"a fresh layer with a seam", [](EditMesh&, TestLayer&) {}, true},
        {"no base mesh", [](EditMesh&, TestLayer& layer) { layer.SetBaseMesh(nullptr); }, false},
        {"a triangle the base mesh lacks",
         [](EditMesh&, TestLayer& layer) {
             const unsigned a = layer.AppendVertex(Wm4::Vector3f(5, 5, 0));
             const unsigned b = layer.AppendVertex(Wm4::Vector3f(6, 5, 0));
             const unsigned c = layer.AppendVertex(Wm4::Vector3f(5, 6, 0));
             // The base has triangles 0 to 3, so id 9 has no counterpart. Its vertices are new,
             // which leaves the existing charts untouched.
             layer.InsertTriangle(9, a, b, c);
         },
         false},
        {"corners rotated in one layer triangle",
         [](EditMesh&, TestLayer& layer) {
             const unsigned* p = layer.GetTriangle(1);
             // The corners are copied out before SetTriangle rewrites them. The rotated triangle
             // covers the same area with the same winding, but corner j no longer stands for
             // corner j of the base triangle, and the layer depends on that match.
             const unsigned t[3] = {p[1], p[2], p[0]};
             layer.SetTriangle(1, t[0], t[1], t[2]);
         },
         false},
        {"a base flip not repeated in the layer",
         [](EditMesh& base, TestLayer&) { ASSERT_TRUE(base.FlipEdge(base.FindEdge(0, 4))); }, false},
        {"a base triangle removed with its layer triangle",
         [](EditMesh& base, TestLayer& layer) {
             // Removing the triangle on both sides keeps them in step. Removing it from the layer
             // alone is also allowed and just means no UVs there, whereas a layer triangle without
             // its base triangle is an error.
             base.RemoveTriangle(2);
             layer.RemoveTriangle(2);
         },
         true},
        {"a layer triangle removed alone (no UVs there)",
         [](EditMesh&, TestLayer& layer) { layer.RemoveTriangle(3); }, true},
    };
    for (const Case& c : cases) {
        // Each case builds its own mesh instead of using the fixture's, because some changes edit
        // the base and would carry over into later cases.
        EditMesh mesh;
        meshtest::AddGrid(mesh, 2, 1);
        TestLayer layer;
        uvtest::BuildChartLayer(mesh, layer, {0, 0, 1, 1});
        c.spoil(mesh, layer);
        EXPECT_EQ(layer.CheckConsistency(), c.bConsistent) << c.pName;
    }
}

// Cutting a seam by hand: once triangle 3 has a UV vertex of its own for base
// vertex 1, edge 1-4 has two layer edges, both on the layer boundary.
TEST_F(UVLayerMeshBaseTest, ASeamCutByHandIsConsistent)
{
    TestLayer layer;
    uvtest::BuildChartLayer(base, layer, {0, 0, 0, 0});
    EXPECT_TRUE(layer.CheckConsistency());
    const unsigned* p = layer.GetTriangle(3);
    // The new vertex has the same UV position as the old one. A seam is a matter of separate
    // vertex ids, not of different coordinates.
    const unsigned u1 = layer.AppendVertex(layer.GetVertexRef(p[0]));
    // Corners 1 and 2 stay shared, so the layer edges for 1-4 now differ at one end only: triangle
    // 0 keeps the old vertex and triangle 3 uses u1. That is enough to make two edges.
    ASSERT_TRUE(layer.SetTriangle(3, u1, p[1], p[2]));
    EXPECT_TRUE(layer.CheckConsistency());
    unsigned uvEdges[2];
    EXPECT_EQ(layer.GetUVEdges(0, 3, 1, 4, uvEdges), 2);
}

// ---- Copies and appends -------------------------------------------------------------------

TEST_F(UVLayerMeshBaseTest, CopyWithIDMapsCompactDropsVerticesWithoutEdges)
{
    // A vertex without edges between used ones: appended before triangle 3's corners.
    TestLayer from;
    // Triangle 3 is left out here and added by hand below, after the bare vertex, so that vertex
    // gets an id between used ones and a compact copy has to renumber what follows.
    uvtest::BuildChartLayer(base, from, {0, 0, 1, -1});
    from.AppendVertex(Wm4::Vector3f(9, 9, 0));
    unsigned nCorners[3];
    for (unsigned& v : nCorners) {
        // The pointer difference is the index of the element, so the corners lie at x = 0, 1 and
        // 2.
        v = from.AppendVertex(Wm4::Vector3f(static_cast<float>(&v - nCorners), 7, 0));
    }
    ASSERT_TRUE(from.InsertTriangle(3, nCorners[0], nCorners[1], nCorners[2]));
    for (unsigned tID : TriangleIDs(from)) {
        // Each triangle gets its own group, 4 to 7, so a copy that mixed up triangles or reset the
        // groups would show.
        from.SetTriangleGroup(tID, 4 + tID);
    }

    for (bool bCompact : {true, false}) {
        TestLayer copy;
        IDMap vertexMap;
        // The triangle map is an input and the vertex map is filled by the call. With bCompact the
        // copy drops vertices without edges and closes the gaps; without it the vertices keep
        // their ids.
        copy.CopyWithIDMaps(from, vertexMap, IdentityMap(), bCompact);
        EXPECT_TRUE(uvtest::CheckLayerStructure(copy)) << bCompact;
        EXPECT_EQ(TriangleIDs(copy), TriangleIDs(from)) << bCompact;
        EXPECT_EQ(copy.GetNextGroupID(), from.GetNextGroupID()) << bCompact;
        for (unsigned vID = 0; vID < from.GetMaxVertexID(); ++vID) {
            const unsigned vNew = vertexMap.GetNew(vID);
            if (!from.IsVertex(vID)) {
                EXPECT_EQ(vNew, IMesh::InvalidID) << bCompact;
            } else if (from.GetEdgeCount(vID) == 0 && bCompact) {
                // A dropped vertex must map to InvalidID, so that a caller carrying data over by
                // this map can tell that it is gone.
                EXPECT_EQ(vNew, IMesh::InvalidID) << "vertex " << vID;
            } else {
                EXPECT_TRUE(bCompact || vNew == vID) << "vertex " << vID;
                ASSERT_TRUE(copy.IsVertex(vNew));
                EXPECT_EQ(copy.GetVertexRef(vNew), from.GetVertexRef(vID));
            }
        }
        for (unsigned tID : TriangleIDs(from)) {
            EXPECT_EQ(copy.GetTriangleGroup(tID), 4 + tID);
            for (unsigned j = 0; j < 3; ++j) {
                // Corners are compared through the vertex map at the same index j, which checks
                // renumbering and corner order together.
                EXPECT_EQ(copy.GetUVVertex(tID, j), vertexMap.GetNew(from.GetUVVertex(tID, j)));
            }
        }
        EXPECT_EQ(copy.GetVertexCount(), from.GetVertexCount() - (bCompact ? 1u : 0u));
        // The plain copy still holds the bare vertex, so it is not compact.
        EXPECT_EQ(copy.IsCompact(), bCompact);
    }
}

TEST_F(UVLayerMeshBaseTest, CopyWithIDMapsMovesTrianglesAndReportsUnmappedOnes)
{
    TestLayer from;
    uvtest::BuildChartLayer(base, from, {0, 0, 1, 1});
    IDMap triangleMap(IDMap::Sparse);
    // The map takes old ids below 4 to new ids below 20. The targets start at 10, so a copy that
    // ignored the map would be noticed.
    triangleMap.Initialize(4, 20);
    triangleMap.SetMapping(0, 10);
    triangleMap.SetMapping(1, 11);
    triangleMap.SetMapping(3, 13);  // 2 does not map

    TestLayer copy;
    IDMap vertexMap;
    xgm::DebugOutputCapture capture;
    copy.CopyWithIDMaps(from, vertexMap, triangleMap, true);
    // The unmapped triangle is reported by its failed condition and skipped; the copy carries on,
    // as the arrival of triangle 3 at id 13 shows.
    EXPECT_NE(capture.Text().find("ValidT(tNewID)"), std::string::npos);
    EXPECT_EQ(TriangleIDs(copy), (std::vector<unsigned>{10, 11, 13}));
    EXPECT_TRUE(uvtest::CheckLayerStructure(copy));
}

TEST_F(UVLayerMeshBaseTest, AppendWithIDMapsShiftsGroupsAboveTheReceivingLayer)
{
    TestLayer target;
    uvtest::BuildChartLayer(base, target, {0, 0, -1, -1});
    // Group 5 raises the target's next group to 6, which the expected groups below are counted
    // from.
    target.SetTriangleGroup(0, 5);
    ASSERT_EQ(target.GetNextGroupID(), 6u);
    TestLayer from;
    uvtest::BuildChartLayer(base, from, {-1, -1, 1, 1});
    from.SetTriangleGroup(3, 2);

    IDMap groups(IDMap::Sparse);
    groups.Initialize(3, 100);
    groups.SetMapping(0, 40);
    groups.SetMapping(2, 41);
    struct Case
    {
        const char* pName;
        const IDMap* pGroupMap;
        unsigned nGroup2, nGroup3;
    };
    // Without a map, incoming groups move to one past the target's next group: with 6, group 0
    // becomes 6 + 1 + 0 = 7 and group 2 becomes 9. With a map, the mapped values 40 and 41 are
    // used as they are.
    for (const Case& c : {Case{"without a group map", nullptr, 7, 9}, Case{"with a group map", &groups, 40, 41}}) {
        // Each case appends to a fresh copy, so both start from the same groups and vertices.
        TestLayer layer(target);
        IDMap vertexMap;
        EXPECT_TRUE(layer.AppendWithIDMaps(from, IdentityMap(), vertexMap, nullptr, c.pGroupMap));
        EXPECT_TRUE(uvtest::CheckLayerStructure(layer)) << c.pName;
        EXPECT_EQ(TriangleIDs(layer), (std::vector<unsigned>{0, 1, 2, 3})) << c.pName;
        EXPECT_EQ(layer.GetTriangleGroup(2), c.nGroup2) << c.pName;
        EXPECT_EQ(layer.GetTriangleGroup(3), c.nGroup3) << c.pName;
        EXPECT_EQ(layer.GetTriangleGroup(0), 5u) << c.pName;
        EXPECT_EQ(layer.GetNextGroupID(), c.nGroup3 + 1) << c.pName;
        // Appended vertices are new: the two charts share none.
        EXPECT_EQ(layer.GetVertexCount(), target.GetVertexCount() + from.GetVertexCount()) << c.pName;
        layer.SetBaseMesh(&base);
        // The two cells meet along edge 1-4 without shared UV vertices; this is an ordinary seam,
        // so the layer remains consistent.
        EXPECT_TRUE(layer.CheckConsistency()) << c.pName;
    }
}

TEST_F(UVLayerMeshBaseTest, AppendWithIDMapsSharesFixedVerticesAndSkipsTakenIDs)
{
    // The left cell in the target; the right cell appended into the same chart
    // by pinning its UV vertices of base vertices 1 and 4 onto the target's.
    TestLayer target;
    uvtest::BuildChartLayer(base, target, {0, 0, -1, -1});
    // This group marks the target's own triangle 1, so that an overwrite by the incoming triangle
    // with the same id could be told from a refusal.
    target.SetTriangleGroup(1, 8);
    TestLayer from;
    uvtest::BuildChartLayer(base, from, {-1, 0, 0, 0});  // also has triangle 1: its id is taken
    IDMap fixed(IDMap::Sparse);
    fixed.Initialize(from.GetMaxVertexID(), target.GetMaxVertexID());
    // These are the corners of the left cell, which both layers cover. Base vertices 2 and 5 are
    // left unpinned because the target has no UV vertex for them.
    for (unsigned baseVertex : {0u, 1u, 3u, 4u}) {
        std::set<unsigned> inFrom;
        std::set<unsigned> inTarget;
        from.SetBaseMesh(&base);
        target.SetBaseMesh(&base);
        from.GetUVVertices(baseVertex, inFrom);
        target.GetUVVertices(baseVertex, inTarget);
        // GetUVVertices adds InvalidID when a triangle around the vertex has no UVs. It has to go
        // before the set is used, or it could be mistaken for a second UV vertex.
        inFrom.erase(IMesh::InvalidID);
        inTarget.erase(IMesh::InvalidID);
        // With exactly one UV vertex on each side, taking the first set element below is
        // unambiguous.
        ASSERT_EQ(inFrom.size(), 1u);
        ASSERT_EQ(inTarget.size(), 1u);
        fixed.SetMapping(*inFrom.begin(), *inTarget.begin());
    }
    IDMap vertexMap;
    xgm::DebugOutputCapture capture;
    // The call still returns true although triangle 1 is refused: a taken id is reported and
    // skipped, and triangles 2 and 3 go in.
    EXPECT_TRUE(target.AppendWithIDMaps(from, IdentityMap(), vertexMap, &fixed, nullptr));
    EXPECT_NE(capture.Text().find("! IsTriangle(tNewID)"), std::string::npos);
    EXPECT_TRUE(uvtest::CheckLayerStructure(target));
    EXPECT_EQ(TriangleIDs(target), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(target.GetTriangleGroup(1), 8u);  // the refused triangle left the one there alone
    // Six base vertices, one chart: edge 1-4 is no seam any more.
    EXPECT_EQ(target.GetVertexCount(), 6u);
    unsigned uvEdges[2];
    EXPECT_EQ(target.GetUVEdges(0, 3, 1, 4, uvEdges), 1);
    EXPECT_TRUE(target.CheckConsistency());
}

// ---- Compaction after the base mesh ------------------------------------------------------------

TEST(UVLayerMeshCompactTest, TrianglesFollowTheBaseMeshWhenTriangleZeroGoes)
{
    EditMesh base;
    meshtest::AddGrid(base, 2, 2);
    TestLayer layer;
    uvtest::BuildChartLayer(base, layer, {0, 0, 0, 0, 1, 1, 1, 1});
    // The triangle goes from both meshes, since the layer may not keep a triangle that the base
    // has lost.
    base.RemoveTriangle(0);
    layer.RemoveTriangle(0);
    ASSERT_EQ(base.GetVertexCount(), 9u);  // vertices of triangle 0 are still used
    std::vector<std::vector<unsigned>> vCorners(8);
    for (unsigned tID = 1; tID < 8; ++tID) {
        // Entry 0 stays empty because that triangle is gone; the vector is indexed by old triangle
        // id.
        vCorners[tID] = {layer.GetUVVertex(tID, 0), layer.GetUVVertex(tID, 1), layer.GetUVVertex(tID, 2)};
    }
    const unsigned nUVVertices = layer.GetMaxVertexID();

    IDMap vertexMap;
    IDMap triangleMap;
    // The base is compacted first because its triangle map tells the layer where each triangle
    // goes. Giving the layer any other numbering would attach UVs to the wrong base triangles.
    ASSERT_TRUE(base.Compact(vertexMap, triangleMap, true));
    IDMap uvVertexMap;
    EXPECT_TRUE(layer.CompactWithTriangleMap(uvVertexMap, triangleMap, false));

    EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
    EXPECT_EQ(layer.GetMaxTriangleID(), 7u);
    EXPECT_EQ(layer.GetMaxVertexID(), nUVVertices);
    for (unsigned tID = 1; tID < 8; ++tID) {
        ASSERT_TRUE(layer.IsTriangle(tID - 1));
        for (unsigned j = 0; j < 3; ++j) {
            // Triangle ids move down by one, so old triangle 7 is now 6, while the UV vertex ids
            // at its corners stay the same.
            EXPECT_EQ(layer.GetUVVertex(tID - 1, j), vCorners[tID][j]) << "old triangle " << tID;
        }
    }
    for (unsigned vID = 0; vID < nUVVertices; ++vID) {
        EXPECT_EQ(uvVertexMap.GetNew(vID), vID);
    }
    EXPECT_TRUE(layer.CheckConsistency());
    EXPECT_TRUE(layer.IsCompact());
}

TEST(UVLayerMeshCompactTest, DropsTheBareHighestVertexOnRequest)
{
    for (bool bDrop : {true, false}) {
        EditMesh base;
        meshtest::AddGrid(base, 2, 1);
        TestLayer layer;
        uvtest::BuildChartLayer(base, layer, {0, 0, 1, 1});
        const unsigned vBare = layer.AppendVertex(Wm4::Vector3f(3, 3, 0));
        const unsigned nMax = layer.GetMaxVertexID();
        // Confirms that the bare vertex has the highest id, so dropping it lowers the maximum
        // without moving another vertex.
        ASSERT_EQ(vBare, nMax - 1);
        IDMap vertexMap;
        // The triangles stay in place, so the result depends on the bare vertex alone: false when
        // it is kept, in line with IsCompact below.
        EXPECT_EQ(layer.CompactWithTriangleMap(vertexMap, IdentityMap(), bDrop), bDrop);
        EXPECT_EQ(layer.IsVertex(vBare), !bDrop);
        EXPECT_EQ(layer.GetMaxVertexID(), bDrop ? nMax - 1 : nMax);
        EXPECT_EQ(vertexMap.GetNew(vBare), bDrop ? IMesh::InvalidID : vBare);
        EXPECT_EQ(layer.IsCompact(), bDrop);
        EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
        // A UV vertex without triangles prevents compactness but not consistency.
        EXPECT_TRUE(layer.CheckConsistency());
    }
}

// A base mesh and a patchy layer lose triangles here and there; after the
// compaction every surviving UV triangle keeps its UVs at the new id.
TEST(UVLayerMeshCompactTest, PatchyLayerFollowsAnyCompaction)
{
    struct Case
    {
        std::vector<int> vCharts;               // per base triangle of a 3 x 3 grid
        std::vector<unsigned> vRemoveBase;       // from the base and the layer
        std::vector<unsigned> vRemoveLayerOnly;  // from the layer only
        bool bDrop;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}, {0, 5, 9}, {}, true},
        {{0, -1, 0, 0, 1, 1, -1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, -1}, {3, 4, 12, 16}, {8, 9}, false},
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0}, {0, 1, 2}, {15}, true},
        {{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {}, {}, true},
    };
    for (const Case& c : cases) {
        EditMesh base;
        meshtest::AddGrid(base, 3, 3);
        TestLayer layer;
        uvtest::BuildChartLayer(base, layer, c.vCharts);
        for (unsigned tID : c.vRemoveBase) {
            base.RemoveTriangle(tID);
            // In the third case triangles 0 to 2 have no UVs, so the layer has no such triangles
            // to remove, while the base still loses them and shifts the later ids.
            layer.RemoveTriangle(tID);
        }
        for (unsigned tID : c.vRemoveLayerOnly) {
            layer.RemoveTriangle(tID);
        }
        // Stores positions, not vertex ids, because compaction may renumber the UV vertices. The
        // key is the triangle id from before the compaction.
        std::map<unsigned, std::vector<Wm4::Vector3f>> uvsBefore;
        for (unsigned tID : TriangleIDs(layer)) {
            for (unsigned j = 0; j < 3; ++j) {
                uvsBefore[tID].push_back(layer.GetVertexRef(layer.GetUVVertex(tID, j)));
            }
        }
        IDMap vertexMap;
        IDMap triangleMap;
        base.Compact(vertexMap, triangleMap, true);
        IDMap uvVertexMap;
        layer.CompactWithTriangleMap(uvVertexMap, triangleMap, c.bDrop);

        EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
        EXPECT_TRUE(layer.CheckConsistency());
        EXPECT_TRUE(uvtest::UVVerticesKeepTheirBaseVertex(base, layer));
        EXPECT_TRUE(layer.IsCompact());
        std::vector<unsigned> vExpected;
        // The map is walked in ascending order of old ids. Comparing the collected new ids with
        // TriangleIDs therefore also requires that compaction keeps the triangles in their order.
        for (const auto& entry : uvsBefore) {
            const unsigned tNew = triangleMap.GetNew(entry.first);
            vExpected.push_back(tNew);
            for (unsigned j = 0; j < 3; ++j) {
                EXPECT_EQ(layer.GetVertexRef(layer.GetUVVertex(tNew, j)), entry.second[j]);
            }
        }
        EXPECT_EQ(TriangleIDs(layer), vExpected);
        // The layer may end earlier than the base, as in the second case, where the last base
        // triangle has no UVs.
        EXPECT_LE(layer.GetMaxTriangleID(), base.GetMaxTriangleID());
        // The compacted layer takes further edits.
        const unsigned a = layer.AppendVertex(Wm4::Vector3f(0, 0, 0));
        const unsigned b = layer.AppendVertex(Wm4::Vector3f(1, 0, 0));
        const unsigned d = layer.AppendVertex(Wm4::Vector3f(0, 1, 0));
        EXPECT_NE(layer.AppendTriangle(a, b, d), IMesh::InvalidID);
        EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
    }
}

TEST(UVLayerMeshCompactTest, TrianglesThatCannotFollowAreRemovedFirst)
{
    EditMesh base;
    meshtest::AddGrid(base, 2, 1);
    TestLayer layer;
    uvtest::BuildChartLayer(base, layer, {0, 0, 1, 1});
    IDMap triangleMap(IDMap::Sparse);
    triangleMap.Initialize(4, 4);
    triangleMap.SetMapping(0, 0);
    // The map is made by hand, as no base compaction would serve here: it leaves triangle 2
    // without a target and sends triangles 1 and 3 to the same id.
    triangleMap.SetMapping(1, 1);
    triangleMap.SetMapping(3, 1);  // onto triangle 1's new id; 2 does not map

    IDMap vertexMap;
    xgm::DebugOutputCapture capture;
    // Both misfits are removed and reported under separate conditions, one for a missing target
    // and one for a taken one, and the call still succeeds.
    EXPECT_TRUE(layer.CompactWithTriangleMap(vertexMap, triangleMap, true));
    EXPECT_NE(capture.Text().find("bMaps"), std::string::npos);
    EXPECT_NE(capture.Text().find("bTargetFree"), std::string::npos);
    // Triangle 1 keeps the contested id and triangle 3 is the one to go.
    EXPECT_EQ(TriangleIDs(layer), (std::vector<unsigned>{0, 1}));
    EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
    // Chart 1 has lost both its triangles, so its UV vertices must be gone as well; left behind
    // without triangles, they would make this check fail.
    EXPECT_TRUE(layer.IsCompact());
}

}  // namespace
