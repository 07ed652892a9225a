// The mesh debug checks: topology and reference counts, equality of meshes,
// polygon tables and surfaces, mapped neighbours, and the one-ring dump.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "MeshIOTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "base/DebugAssert.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"
#include "platform/DebugOutput.h"

namespace {

using Wm4::Vector3f;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// A closed octahedron: every vertex is interior with four neighbours.
void BuildOctahedron(VFTriangleMesh& mesh)
{
    // The vertices come in opposite pairs: 0 and 1 on x, 2 and 3 on y, 4 and 5 on z. Later tests
    // rely on these ids, for example when they dump the ring of vertex 4.
    for (const Vector3f& v : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0),
                              Vector3f(0, 0, 1), Vector3f(0, 0, -1)}) {
        mesh.AppendVertex(v);
    }
    // Triangles 0 to 3 meet at vertex 4 and triangles 4 to 7 at vertex 5. The one-ring test and
    // the subset counts depend on this order. The corners run counter-clockwise seen from outside:
    // for (0, 2, 4) the cross product of the edges points along (1, 1, 1).
    const unsigned nTris[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& t : nTris) {
        mesh.AppendTriangle(t[0], t[1], t[2]);
    }
}

// Covers three shapes that must pass: a grid with boundary edges and a hole, a closed surface, and
// a mesh with nothing in it.
TEST(MeshDebug, ConsistentMeshesPassTheChecks)
{
    VFTriangleMesh grid, octahedron, empty;
    meshtest::AddGrid(grid, 3, 2);
    // Leaves an unused id in the middle of the triangle range, which the checks must step over
    // instead of reporting.
    grid.RemoveTriangle(4);
    BuildOctahedron(octahedron);
    for (const VFTriangleMesh* pMesh : {&grid, &octahedron, &empty}) {
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(*pMesh, false));
        EXPECT_TRUE(MeshDebug::CheckVertexRefCounts(*pMesh, false));
    }
}

// The count of vertex 4 is raised with no triangle to account for it. Only the reference count
// check may notice; the topology check must still pass, so the two are shown to be independent.
// Lowering the count again must bring back a clean result.
TEST(MeshDebug, RaisedReferenceCountIsCaught)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    mesh.IncrementVertexRefCount(4);
    EXPECT_FALSE(MeshDebug::CheckVertexRefCounts(mesh, false));
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false));
    mesh.DecrementVertexRefCount(4);
    EXPECT_TRUE(MeshDebug::CheckVertexRefCounts(mesh, false));
}

// Brackets the tolerance from both sides: an offset of 5e-5 along one axis still counts as equal,
// one of 1e-3 does not. Both argument orders are tried because the comparison has to be symmetric.
TEST(MeshDebug, VerticesEqualWithinTolerance)
{
    struct Case
    {
        const char* pName;
        float fOffset;
        bool bExpected;
    };
    const Case cases[] = {
        {"identical", 0.0f, true},
        {"1e-5 apart", 1e-5f, true},
        {"5e-5 apart", 5e-5f, true},
        {"1e-3 apart", 1e-3f, false},
    };
    VFTriangleMesh a;
    meshtest::AddGrid(a, 2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new copy for each case keeps the offsets from adding up.
        VFTriangleMesh b(a);
        b.SetVertex(4, b.GetVertexRef(4) + Vector3f(0, c.fOffset, 0));
        EXPECT_EQ(MeshDebug::VerticesEqual(a, b, false), c.bExpected);
        EXPECT_EQ(MeshDebug::VerticesEqual(b, a, false), c.bExpected);
        // Only a position differs between the two meshes, so the verdict on the whole mesh must
        // follow the verdict on the vertices.
        EXPECT_EQ(MeshDebug::MeshesEqual(a, b, false), c.bExpected);
    }
}

TEST(MeshDebug, VerticesEqualComparesIdsNotJustCounts)
{
    VFTriangleMesh a;
    meshtest::AddGrid(a, 2, 1);
    // Same count, different live ids: vertex 0 removed in one, the last in the other.
    VFTriangleMesh b(a), c(a);
    // After the removals b has the live ids 1 to 5 and c has 0 to 4. Both hold five vertices, so a
    // comparison of counts alone would call them equal.
    b.RemoveVertex(0);
    c.RemoveVertex(5);
    ASSERT_EQ(b.GetVertexCount(), c.GetVertexCount());
    EXPECT_FALSE(MeshDebug::VerticesEqual(b, c, false));
    EXPECT_FALSE(MeshDebug::VerticesEqual(a, b, false));

    // An extra free slot at the end is no difference.
    VFTriangleMesh d(a);
    // AppendVertex returns the new id, which is removed at once. The live ids are then 0 to 5
    // again, as in a.
    d.RemoveVertex(d.AppendVertex(Vector3f(7, 7, 7)));
    EXPECT_TRUE(MeshDebug::VerticesEqual(a, d, false));
}

// Triangles are compared corner by corner. (1, 3, 2) is the same triangle as (2, 1, 3) with the
// same orientation, but it starts at another corner and so must count as different.
TEST(MeshDebug, TrianglesEqualNeedsTheSameCornerOrder)
{
    VFTriangleMesh a;
    for (int i = 0; i < 4; ++i) {
        // The points lie on a parabola, (0,0), (1,1), (2,4), (3,9), so no three of them are in
        // line and no triangle is degenerate.
        a.AppendVertex(Vector3f(float(i), float(i * i), 0));
    }
    a.AppendTriangle(0, 1, 2);
    a.AppendTriangle(2, 1, 3);

    struct Case
    {
        const char* pName;
        unsigned t[3];
        bool bExpected;
    };
    const Case cases[] = {
        {"same corners", {2, 1, 3}, true},
        {"rotated corners", {1, 3, 2}, false},
        {"other vertex", {2, 0, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh b;
        for (int i = 0; i < 4; ++i) {
            // The positions match those of a exactly, so the result of MeshesEqual below depends
            // on the triangles alone.
            b.AppendVertex(Vector3f(float(i), float(i * i), 0));
        }
        b.AppendTriangle(0, 1, 2);
        b.AppendTriangle(c.t[0], c.t[1], c.t[2]);
        EXPECT_EQ(MeshDebug::TrianglesEqual(a, b, false), c.bExpected);
        EXPECT_EQ(MeshDebug::MeshesEqual(a, b, false), c.bExpected);
    }

    VFTriangleMesh fewer(a);
    fewer.RemoveTriangle(1);
    EXPECT_FALSE(MeshDebug::TrianglesEqual(a, fewer, false));
}

// The last argument selects whether a failed comparison breaks into the debugger. Under break mode
// 1 the break arrives as an xgm::BreakToDebugger exception, which lets the test observe it. Mesh b
// stays empty, so a and b differ; comparing a with itself must not break even when asked to.
TEST(MeshDebug, FailedCheckBreaksWhenAsked)
{
    VFTriangleMesh a, b;
    meshtest::AddGrid(a, 1, 1);
    // The break mode outlives this test, so the old value is kept and put back at the end. The
    // checks in between are EXPECT macros, which carry on after a failure; an ASSERT would return
    // early and leave mode 1 set for later tests.
    const int nMode = lgGetBreakMode();
    lgSetBreakMode(1);
    EXPECT_NO_THROW(MeshDebug::MeshesEqual(a, b, false));
    EXPECT_THROW(MeshDebug::MeshesEqual(a, b, true), xgm::BreakToDebugger);
    EXPECT_NO_THROW(MeshDebug::MeshesEqual(a, a, true));
    lgSetBreakMode(nMode);
}

// Changes one aspect of the table at a time against an untouched base: the corners of a polygon,
// its UV indices, and finally its id.
TEST(MeshDebug, PolygonsEqual)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    const xgm::MeshPolygons base(mesh);

    xgm::MeshPolygons same(mesh);
    EXPECT_TRUE(MeshDebug::PolygonsEqual(base, same, false));

    xgm::MeshPolygons otherCorners(mesh);
    otherCorners.SetPolygon(2, {1, 2, 4});
    EXPECT_FALSE(MeshDebug::PolygonsEqual(base, otherCorners, false));

    xgm::MeshPolygons otherUVs(mesh);
    const std::vector<unsigned> vUVs = {7, 8, 9};
    // The polygon's own vertices are passed back in, so the UV indices are the only thing that
    // changes.
    otherUVs.SetPolygon(1, otherUVs.GetPolygonVertices(1), &vUVs);
    EXPECT_FALSE(MeshDebug::PolygonsEqual(base, otherUVs, false));

    // Same count, other ids.
    xgm::MeshPolygons renumbered(mesh);
    renumbered.RemovePolygon(4);
    const int nNew = renumbered.AddPolygon();
    // The case needs an id other than the one just freed. If 4 were handed out again, the rebuilt
    // table could equal base and the expectations below would be wrong.
    ASSERT_NE(nNew, 4);
    renumbered.AddTriangle(nNew, 3);
    // The new polygon takes the corners that polygon 4 has in base, which makes up for the removed
    // one and leaves the id as the difference under test.
    renumbered.SetPolygon(nNew, base.GetPolygonVertices(4));
    ASSERT_EQ(renumbered.GetPolygonCount(), base.GetPolygonCount());
    EXPECT_FALSE(MeshDebug::PolygonsEqual(base, renumbered, false));
    EXPECT_FALSE(MeshDebug::PolygonsEqual(renumbered, base, false));
}

// Each case makes one change to a copy of a filled surface, and SurfacesEqual must notice it in
// both argument orders. Together the cases reach the mesh, the polygon table, the UV list and the
// normal list.
TEST(MeshDebug, SurfacesEqual)
{
    xgm::GSurface a;
    meshtest::AddGrid(*a.GetMesh(), 2, 2);
    // The grid was put straight into the mesh, so its triangles still have to be entered in the
    // polygon table. One of the cases below removes polygon 1 and needs it to exist.
    a.GetPolygons()->AddUnassignedTriangles(*a.GetMesh());
    // One UV and one normal are enough, but they must be there: two of the cases overwrite element
    // 0 of these lists.
    a.GetUVList().push_back(Wm4::Vector2f(0.5f, 0.25f));
    a.GetNormalList().push_back(Vector3f(0, 0, 1));

    const xgm::GSurface copy(a);
    EXPECT_TRUE(MeshDebug::SurfacesEqual(a, copy, false));

    struct Case
    {
        const char* pName;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*Change)(xgm::GSurface&);
    };
    const Case cases[] = {
        {"moved vertex", [](xgm::GSurface& s) { s.GetMesh()->SetVertex(0, Vector3f(0, 0, 1)); }},
        {"removed triangle", [](xgm::GSurface& s) { s.GetMesh()->RemoveTriangle(3); }},
        {"removed polygon", [](xgm::GSurface& s) { s.GetPolygons()->RemovePolygon(1); }},
        {"other UV", [](xgm::GSurface& s) { s.GetUVList()[0] = Wm4::Vector2f(0.5f, 0.5f); }},
        {"extra UV", [](xgm::GSurface& s) { s.GetUVList().push_back(Wm4::Vector2f(0, 0)); }},
        {"other normal", [](xgm::GSurface& s) { s.GetNormalList()[0] = Vector3f(0, 1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // This relies on the copy being independent. If it shared its mesh or lists with a, the
        // change would show up in both surfaces and they would compare equal.
        xgm::GSurface changed(a);
        c.Change(changed);
        EXPECT_FALSE(MeshDebug::SurfacesEqual(a, changed, false));
        EXPECT_FALSE(MeshDebug::SurfacesEqual(changed, a, false));
    }
}

// The check takes a triangle of A and its neighbours through the map and expects to find the same
// adjacency in B. The cases use a map that fits, one that does not, and maps or meshes that lack a
// triangle.
TEST(MeshDebug, MappedTriangleNeighbours)
{
    VFTriangleMesh a;
    meshtest::AddGrid(a, 3, 2);
    // The two removals leave holes at ids 2 and 7, so closing them has to renumber triangles and
    // the identity map cannot fit the copy.
    a.RemoveTriangle(2);
    a.RemoveTriangle(7);

    // A compacting copy renumbers the triangles; its map carries the neighbours over.
    VFTriangleMesh b;
    xgm::IDMap vertexMap, triangleMap;
    b.CopyWithMaps(a, vertexMap, &triangleMap, true);
    EXPECT_TRUE(MeshDebug::CheckMappedTriangleNeighbours(a, b, triangleMap, false));

    // The identity map does not fit the renumbered copy.
    xgm::IDMap identity;
    identity.SetMode(xgm::IDMap::Shift);
    // A shift of zero maps an id to itself.
    identity.SetShift(0);
    EXPECT_FALSE(MeshDebug::CheckMappedTriangleNeighbours(a, b, identity, false));
    EXPECT_TRUE(MeshDebug::CheckMappedTriangleNeighbours(a, a, identity, false));

    // Where A has no neighbour, B's neighbour there does not matter.
    xgm::IDMap denseIdentity;
    denseIdentity.SetMode(xgm::IDMap::Dense);
    // Both sides are sized by the maximum id, not by the triangle count, because the ids have
    // holes and would run past a table sized by count.
    denseIdentity.Initialize(a.GetMaxTriangleID(), a.GetMaxTriangleID());
    for (auto it = a.BeginTriangles(); it != a.EndTriangles(); ++it) {
        denseIdentity.SetMapping(*it, *it);
    }
    VFTriangleMesh withoutZero(a);
    withoutZero.RemoveTriangle(0);
    // In withoutZero the former neighbours of triangle 0 have an open edge where a still has
    // triangle 0. That must pass, since only neighbours that A has are looked up in B.
    EXPECT_TRUE(MeshDebug::CheckMappedTriangleNeighbours(withoutZero, a, denseIdentity, false));
    // The other way round triangle 0 maps to a triangle B does not have.
    EXPECT_FALSE(MeshDebug::CheckMappedTriangleNeighbours(a, withoutZero, denseIdentity, false));

    // A triangle of A that maps to nothing fails.
    xgm::IDMap dropsZero;
    dropsZero.SetMode(xgm::IDMap::Dense);
    dropsZero.Initialize(a.GetMaxTriangleID(), a.GetMaxTriangleID());
    for (auto it = a.BeginTriangles(); it != a.EndTriangles(); ++it) {
        // Triangle 0 is live in a but gets no entry. The check must fail for that reason alone,
        // even with a compared against itself, and also when B lacks triangle 0 as well.
        if (*it != 0) {
            dropsZero.SetMapping(*it, *it);
        }
    }
    EXPECT_FALSE(MeshDebug::CheckMappedTriangleNeighbours(a, a, dropsZero, false));
    EXPECT_FALSE(MeshDebug::CheckMappedTriangleNeighbours(a, withoutZero, dropsZero, false));
}

// Compares the whole dump with text built from the mesh. Vertex 4 is interior, so its edge ids
// carry no letter after the number.
TEST(MeshDebug, PrintOneRingOfAnInteriorVertex)
{
    VFTriangleMesh mesh;
    BuildOctahedron(mesh);
    xgm::DebugOutputCapture capture;
    MeshDebug::PrintOneRing(mesh, 4);
    const std::string sText = capture.Text();

    std::vector<unsigned> vRing;
    // The ring is asked for in the same order the dump prints, so the Verts line can be compared
    // literally. The Edges line then follows the same order, one edge from vertex 4 to each ring
    // vertex.
    ASSERT_TRUE(mesh.GetVertexOneRing(4, vRing, true));
    std::string sExpected = "[MeshDebug::PrintOneRing] vertex 4  (4 tris, 4 verts)\nTris:  ";
    char buffer[32];
    for (unsigned tID : {0u, 1u, 2u, 3u}) {
        // Ids are padded to six places with a blank on either side, so triangle 3 is five blanks
        // of padding and the digit between two more blanks.
        std::snprintf(buffer, sizeof(buffer), " %6d ", static_cast<int>(tID));
        sExpected += buffer;
    }
    sExpected += "\nVerts: ";
    for (unsigned w : vRing) {
        std::snprintf(buffer, sizeof(buffer), " %6d ", static_cast<int>(w));
        sExpected += buffer;
    }
    sExpected += "\nEdges: ";
    for (unsigned w : vRing) {
        std::snprintf(buffer, sizeof(buffer), " %6d ", static_cast<int>(mesh.FindEdge(4, w)));
        sExpected += buffer;
    }
    sExpected += "\n";
    EXPECT_EQ(sText, sExpected);
}

// An edge id is followed by m when the edge is non-manifold and by b when it is on the boundary.
// The header counts three triangles and four neighbours, the vertices 1 to 4.
TEST(MeshDebug, PrintOneRingMarksBoundaryAndNonManifoldEdges)
{
    // Two triangles on the edge 0-1 plus a third one: 0-1 is non-manifold,
    // the other edges of vertex 0 are boundary edges.
    VFTriangleMesh mesh;
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0),
                              Vector3f(0, 0, 1)}) {
        mesh.AppendVertex(v);
    }
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(1, 0, 3);
    mesh.AppendTriangle(0, 1, 4);
    const unsigned eShared = mesh.FindEdge(0, 1);
    ASSERT_TRUE(mesh.IsNonManifold(eShared));

    xgm::DebugOutputCapture capture;
    MeshDebug::PrintOneRing(mesh, 0);
    const std::string sText = capture.Text();
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // dump begins with the header.
    EXPECT_EQ(sText.rfind("[MeshDebug::PrintOneRing] vertex 0  (3 tris, 4 verts)\n", 0), 0u) << sText;

    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), " %6dm ", static_cast<int>(eShared));
    // The marked ids are searched for one by one, which leaves the order of the ring open around a
    // non-manifold edge.
    EXPECT_NE(sText.find(buffer), std::string::npos) << sText;
    for (unsigned w : {2u, 3u, 4u}) {
        std::snprintf(buffer, sizeof(buffer), " %6db ", static_cast<int>(mesh.FindEdge(0, w)));
        EXPECT_NE(sText.find(buffer), std::string::npos) << sText;
    }
}

// ---- File dumps ------------------------------------------------------------------------

std::vector<std::string> DumpLines(const std::string& sPath, const char* pPrefix)
{
    std::vector<std::string> vLines;
    FILE* pFile = std::fopen(sPath.c_str(), "rb");
    if (pFile == nullptr) {
        return vLines;
    }
    char buffer[1024];
    const std::string sPrefix(pPrefix);
    while (std::fgets(buffer, sizeof(buffer), pFile) != nullptr) {
        std::string s(buffer);
        // The file is opened in binary mode, so a carriage return before the newline would still
        // be there and has to be stripped too.
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
            s.pop_back();
        }
        if (s.compare(0, sPrefix.size(), sPrefix) == 0) {
            vLines.push_back(s);
        }
    }
    std::fclose(pFile);
    return vLines;
}

// With flag 1 the texture lines come from the UV set, with flag 0 from the pair stored at each
// vertex. Both sources are filled with different values so that a mix-up shows.
TEST(MeshDebugDumps, WriteMeshTakesUVsByFlag)
{
    VFTriangleMesh mesh;
    mesh.AppendVertex(Vector3f(0, 0, 0));
    mesh.AppendVertex(Vector3f(1, 0, 0));
    mesh.AppendVertex(Vector3f(0, 1, 0));
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendUVSet();
    // Only vertex 1 gets a UV in the set. Vertices 0 and 2 have none and are written as -5 -5,
    // which keeps one texture line per vertex.
    mesh.SetUV(1, 0, Wm4::Vector2f(0.5f, 0.25f));
    for (unsigned v = 0; v < 3; ++v) {
        mesh.SetVertexAux(v, Wm4::Vector2f(float(v), 1.0f));
    }
    const std::string sPath = meshiotest::ScratchPath("dump_mesh.obj");
    MeshDebug::WriteMesh(mesh, sPath, 1);
    EXPECT_EQ(DumpLines(sPath, "vt "), (std::vector<std::string>{"vt -5 -5", "vt 0.5 0.25", "vt -5 -5"}));
    MeshDebug::WriteMesh(mesh, sPath, 0);
    EXPECT_EQ(DumpLines(sPath, "vt "), (std::vector<std::string>{"vt 0 1", "vt 1 1", "vt 2 1"}));
    // OBJ indices start at 1, so the triangle (0, 1, 2) is written with 1, 2 and 3.
    EXPECT_EQ(DumpLines(sPath, "f "), std::vector<std::string>{"f 1/1/1 2/2/2 3/3/3 "});
}

// Writes a selection of triangles, or with the invert flag the rest, and counts faces and
// vertices. Only vertices used by the written faces appear. The list and the set versions must
// agree.
TEST(MeshDebugDumps, TriangleSubsets)
{
    VFTriangleMesh mesh;
    BuildOctahedron(mesh);
    struct SubsetCase
    {
        std::vector<unsigned> vTriangles;
        bool bInvert;
        size_t nFaces, nVertices;
    };
    const SubsetCase cases[] = {
        {{0}, false, 1, 3},    {{0, 1}, false, 2, 4},  {{0, 1}, true, 6, 6},
        {{}, true, 8, 6},      {{0, 99}, false, 1, 3}, {{0, 1, 2, 3}, true, 4, 5},
    };
    const std::string sPath = meshiotest::ScratchPath("dump_subset.obj");
    for (const SubsetCase& c : cases) {
        MeshDebug::WriteTriangleList(mesh, sPath, c.vTriangles, c.bInvert, 0);
        EXPECT_EQ(DumpLines(sPath, "f ").size(), c.nFaces) << c.vTriangles.size() << c.bInvert;
        EXPECT_EQ(DumpLines(sPath, "v ").size(), c.nVertices) << c.vTriangles.size() << c.bInvert;
        const std::set<unsigned> triangles(c.vTriangles.begin(), c.vTriangles.end());
        MeshDebug::WriteTriangleSet(mesh, sPath, triangles, c.bInvert, 0);
        EXPECT_EQ(DumpLines(sPath, "f ").size(), c.nFaces) << c.vTriangles.size() << c.bInvert;
        EXPECT_EQ(DumpLines(sPath, "v ").size(), c.nVertices) << c.vTriangles.size() << c.bInvert;
    }
}

// The layer number picks which UV layer supplies the texture lines. A number with no layer behind
// it, below or above the range, must still produce a dump of the mesh.
TEST(MeshDebugDumps, WriteSurfaceUsesTheChosenLayer)
{
    xgm::GSurface surface;
    VFTriangleMesh& mesh = *surface.GetMesh();
    for (const Vector3f& v : {Vector3f(9, 9, 9), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}) {
        mesh.AppendVertex(v);
    }
    mesh.AppendTriangle(1, 2, 3);
    mesh.RemoveVertex(0);  // a free slot that compaction removes
    for (unsigned nLayer = 0; nLayer < 2; ++nLayer) {
        xgm::UVLayerMesh& layer = *surface.GetUVLayer(nLayer, true);
        for (int i = 0; i < 3; ++i) {
            // The layer number is stored as the u value, so a line such as "vt 1 0.5" shows which
            // layer it came from.
            layer.AppendVertex(Vector3f(float(nLayer), 0.5f * float(i), 0.0f));
        }
        // The triangle gets id 0, the same as the mesh triangle it belongs to, while its corners
        // are the layer's own vertices 0 to 2.
        layer.InsertTriangle(0, 0, 1, 2);
    }
    struct LayerCase
    {
        int nLayer;
        std::vector<std::string> vTexture;
        const char* pFace;
    };
    // The mesh triangle is (1, 2, 3), yet the faces read 1 2 3 and not 2 3 4: the free slot 0 is
    // closed before writing, so the ids become 0 to 2 and OBJ adds one.
    const LayerCase cases[] = {
        {1, {"vt 1 0", "vt 1 0.5", "vt 1 1"}, "f 1/1/1 2/2/2 3/3/3 "},
        {0, {"vt 0 0", "vt 0 0.5", "vt 0 1"}, "f 1/1/1 2/2/2 3/3/3 "},
        // No such layer: the mesh alone, UVs from the (empty) vertex pairs.
        {-1, {"vt 0 0", "vt 0 0", "vt 0 0"}, "f 1/1/1 2/2/2 3/3/3 "},
        {2, {"vt 0 0", "vt 0 0", "vt 0 0"}, "f 1/1/1 2/2/2 3/3/3 "},
    };
    const std::string sPath = meshiotest::ScratchPath("dump_surface.obj");
    for (const LayerCase& c : cases) {
        MeshDebug::WriteSurface(surface, sPath, c.nLayer);
        EXPECT_EQ(DumpLines(sPath, "v ").size(), 3u) << c.nLayer;
        EXPECT_EQ(DumpLines(sPath, "vt "), c.vTexture) << c.nLayer;
        EXPECT_EQ(DumpLines(sPath, "f "), std::vector<std::string>{c.pFace}) << c.nLayer;
    }
    // The surface itself is not compacted by the dump.
    EXPECT_EQ(mesh.GetMaxVertexID(), 4u);
}

// The UV pair of a vertex becomes its x and y, and z becomes 0, so the height of 7 must vanish
// from the dump.
TEST(MeshDebugDumps, WriteUVMeshLaysTheMeshFlat)
{
    VFTriangleMesh mesh;
    for (const Vector3f& v : {Vector3f(5, 5, 5), Vector3f(0, 0, 7), Vector3f(1, 0, 7), Vector3f(0, 1, 7)}) {
        mesh.AppendVertex(v);
    }
    mesh.AppendTriangle(1, 2, 3);
    mesh.RemoveVertex(0);
    for (unsigned v = 1; v < 4; ++v) {
        // Vertex 1 gets (0.25, 0.5), vertex 2 (0.5, 0.5) and vertex 3 (0.75, 0.5), so each vertex
        // line can be traced back to its id.
        mesh.SetVertexAux(v, Wm4::Vector2f(0.25f * float(v), 0.5f));
    }
    const std::string sPath = meshiotest::ScratchPath("dump_uv.obj");
    MeshDebug::WriteUVMesh(mesh, sPath);
    // Vertex lines stay at their ids: the free id 0 is filled by vertex 1.
    EXPECT_EQ(DumpLines(sPath, "v "),
              (std::vector<std::string>{"v 0.25 0.5 0", "v 0.25 0.5 0", "v 0.5 0.5 0", "v 0.75 0.5 0"}));
    EXPECT_TRUE(DumpLines(sPath, "vt ").empty());
    // The ids are kept here, so the triangle (1, 2, 3) is written as 2, 3 and 4. The texture place
    // between the slashes is empty because no texture lines are written.
    EXPECT_EQ(DumpLines(sPath, "f "), std::vector<std::string>{"f 2//2 3//3 4//4 "});
    // The mesh given is untouched.
    EXPECT_EQ(mesh.GetVertexRef(1), Vector3f(0, 0, 7));
}

// A dump that cannot be written must neither throw nor stop the program; the caller gets no
// report.
TEST(MeshDebugDumps, UnwritablePathIsSilentlyMissing)
{
    VFTriangleMesh mesh;
    BuildOctahedron(mesh);
    const std::string sPath = meshiotest::ScratchPath("no_such_folder/dump.obj");
    MeshDebug::WriteMesh(mesh, sPath, 0);
    MeshDebug::WriteUVMesh(mesh, sPath);
    // The bytes ff and fe never occur in valid UTF-8, so this tries a name that cannot be decoded
    // as such. The call only has to return.
    MeshDebug::WriteMesh(mesh, std::string("bad\xff\xfe.obj"), 0);
    // An empty prefix matches any line, so an empty result means that nothing could be read at
    // that path.
    EXPECT_TRUE(DumpLines(sPath, "").empty());
}

}  // namespace
