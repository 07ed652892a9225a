// Centroids, id-set mapping, mesh copies, flattened buffers and UV transfer.

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using xgm::IDMap;
using xgm::IMesh;

// The value expected for empty input, where there is nothing to average.
const Wm4::Vector3f NoCentroid(FLT_MAX, FLT_MAX, FLT_MAX);

TEST(MeshUtilsCopies, Centroids)
{
    InspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(3, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 3, 0));
    const unsigned t = mesh.AppendTriangle(a, b, c);
    EXPECT_EQ(MeshUtils::GetTrianglesCentroid(mesh, std::set<unsigned>{t}), Wm4::Vector3f(1, 1, 0));
    EXPECT_EQ(MeshUtils::GetTrianglesCentroid(mesh, std::vector<unsigned>{t}), Wm4::Vector3f(1, 1, 0));
    EXPECT_EQ(MeshUtils::GetVertexCentroid(mesh), Wm4::Vector3f(1, 1, 0));
    // Repeated ids are weighed each time they occur: x is (3 + 3 + 0 + 0) / 4 = 1.5 and y is (0 +
    // 0 + 3 + 0) / 4 = 0.75.
    EXPECT_EQ(MeshUtils::GetVertexCentroid(mesh, std::vector<unsigned>{b, b, c, a}), Wm4::Vector3f(1.5f, 0.75f, 0));

    // A second triangle: the mean of the two triangle centroids.
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(3, 3, 3));
    const unsigned t2 = mesh.AppendTriangle(b, d, c);
    // The second centroid is (2, 2, 1), and its plain mean with (1, 1, 0) is the expected point.
    // The triangles differ in area, so weighting by area would give another result.
    EXPECT_EQ(MeshUtils::GetTrianglesCentroid(mesh, std::vector<unsigned>{t, t2}), Wm4::Vector3f(1.5f, 1.5f, 0.5f));

    EXPECT_EQ(MeshUtils::GetTrianglesCentroid(mesh, std::set<unsigned>()), NoCentroid);
    EXPECT_EQ(MeshUtils::GetTrianglesCentroid(mesh, std::vector<unsigned>()), NoCentroid);
    EXPECT_EQ(MeshUtils::GetVertexCentroid(mesh, std::vector<unsigned>()), NoCentroid);
    EXPECT_EQ(MeshUtils::GetVertexCentroid(InspectableMesh()), NoCentroid);
}

// Six triangles lose 0 and 2, and compaction renumbers the survivors 1, 3, 4, 5 as 0, 1, 2, 3. The
// last argument picks the direction: true maps old ids to new, false maps them back.
TEST(MeshUtilsCopies, ApplyIDMapThroughCompaction)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 1);
    mesh.RemoveTriangle(0);
    mesh.RemoveTriangle(2);
    IDMap vertexMap, triangleMap;
    mesh.Compact(vertexMap, triangleMap, true);

    std::set<unsigned> ids = {1, 3, 4, 5};
    MeshUtils::ApplyIDMap(triangleMap, ids, true);
    EXPECT_EQ(ids, std::set<unsigned>({0, 1, 2, 3}));
    MeshUtils::ApplyIDMap(triangleMap, ids, false);
    EXPECT_EQ(ids, std::set<unsigned>({1, 3, 4, 5}));

    // Because the set merges equal values, three ids shrink to two here, and mapping back could
    // not restore the removed ones.
    ids = {0, 2, 1};  // 0 and 2 were removed: both become one InvalidID
    MeshUtils::ApplyIDMap(triangleMap, ids, true);
    EXPECT_EQ(ids, std::set<unsigned>({0, IMesh::InvalidID}));
}

TEST(MeshUtilsCopies, AppendSeparateTriangles)
{
    InspectableMesh source;
    meshtest::AddGrid(source, 1, 1);  // two triangles sharing an edge
    source.SetVertexColor(0, Wm4::Vector4f(0.5f, 0.5f, 0.5f, 1));
    source.SetVertexAux(0, Wm4::Vector2f(7, 8));
    InspectableMesh target;
    // A vertex already in the target shifts the ids of the copies, so code that reused source ids
    // would be caught. It also makes the vertex count 1 + 2 * 3 = 7.
    target.AppendVertex(Wm4::Vector3f(9, 9, 9));
    MeshUtils::AppendSeparateTriangles(target, std::set<unsigned>{0, 1}, source);
    EXPECT_TRUE(CheckMeshConsistency(target));
    EXPECT_EQ(target.GetVertexCount(), 7u);
    EXPECT_EQ(target.GetTriangleCount(), 2u);
    // The source has five edges, the diagonal being shared; here each triangle brings its own
    // three.
    EXPECT_EQ(target.GetEdgeCount(), 6u);  // no shared edge
    for (unsigned t = 0; t < 2; ++t) {
        for (int j = 0; j < 3; ++j) {
            // Positions are compared corner by corner, so the order of corners, and with it the
            // winding, must be kept.
            EXPECT_EQ(target.GetVertexRef(target.GetTriangle(t)[j]), source.GetVertexRef(source.GetTriangle(t)[j]));
        }
    }
    // Corner 0 of triangle 0 is source vertex 0, copied with its data.
    const unsigned v = target.GetTriangle(0)[0];
    Wm4::Vector4f color;
    target.GetVertexColor(v, color);
    EXPECT_EQ(color, Wm4::Vector4f(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(target.GetVertexAux(v), Wm4::Vector2f(7, 8));
}

// The source keeps vertices 0, 1, 2, 4, 5 and the isolated 6, and triangles 0, 2, 3. Closing the
// gaps sends vertex 4 to 3, vertex 6 to 5 and triangle 2 to 1.
TEST(MeshUtilsCopies, CopyToMeshRenumbersAndCanDropIsolatedVertices)
{
    InspectableMesh source;
    meshtest::AddGrid(source, 2, 1);
    const unsigned nIsolated = source.AppendVertex(Wm4::Vector3f(5, 5, 5));
    source.RemoveTriangle(1);
    source.SetTriangleGroup(2, 4);
    for (bool bOnlyReferenced : {false, true}) {
        InspectableMesh target;
        // The target is filled first to show that a copy replaces old content; appended to the
        // fan, the vertices would number more than six.
        meshtest::AddFan(target, 3, false);
        IDMap vertexMap, triangleMap;
        MeshUtils::CopyToMesh(source, target, &vertexMap, &triangleMap, bOnlyReferenced);
        EXPECT_TRUE(CheckMeshConsistency(target));
        // Compactness is required just for the copy that drops isolated vertices.
        EXPECT_TRUE(target.IsCompact() || !bOnlyReferenced);
        EXPECT_EQ(target.GetTriangleCount(), 3u);
        // Removing triangle 1 also removed vertex 3, its only user.
        EXPECT_EQ(target.GetVertexCount(), bOnlyReferenced ? 5u : 6u);
        EXPECT_EQ(vertexMap.GetNew(nIsolated), bOnlyReferenced ? IMesh::InvalidID : 5u);
        EXPECT_EQ(vertexMap.GetNew(4), 3u);
        EXPECT_EQ(triangleMap.GetNew(2), 1u);
        EXPECT_EQ(target.GetTriangleGroup(1), 0u);  // groups are not copied
        for (unsigned t : {0u, 2u, 3u}) {
            for (int j = 0; j < 3; ++j) {
                // The two maps must agree with each other: a copied triangle's corners are the
                // mapped corners of its source triangle, in the same order.
                EXPECT_EQ(target.GetTriangle(triangleMap.GetNew(t))[j], vertexMap.GetNew(source.GetTriangle(t)[j]));
            }
        }
    }
    // Without maps.
    InspectableMesh target;
    // Both map pointers may be null when the caller does not need the renumbering.
    MeshUtils::CopyToMesh(source, target, nullptr, nullptr, true);
    EXPECT_EQ(target.GetVertexCount(), 5u);
}

TEST(MeshUtilsCopies, MeshBuffers)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    mesh.RemoveVertex(0);  // removes triangles 0 and 1, and vertex 3 with them
    mesh.SetTriangleGroup(3, 6);
    MeshUtils::MeshBuffers buffers;
    // Leftover entries from an earlier use; the mesh has no UVs, so filling the buffers must empty
    // this array.
    buffers.vTexCoords.resize(3);
    MeshUtils::GetMeshBuffers(mesh, buffers);
    ASSERT_EQ(buffers.vPositions.size(), 4u);  // vertices 1, 2, 4, 5
    EXPECT_EQ(buffers.vPositions[2], mesh.GetVertexRef(4));
    EXPECT_TRUE(buffers.vTexCoords.empty());
    ASSERT_EQ(buffers.vTriangles.size(), 2u);
    // Buffer indices count the live vertices without gaps: 1, 2, 4, 5 become 0, 1, 2, 3, and (1,
    // 5, 4) therefore reads (0, 3, 2).
    const MeshUtils::MeshBuffers::TriangleRecord& r = buffers.vTriangles[1];  // triangle 3: (1, 5, 4)
    EXPECT_EQ(r.nVertices[0], 0);
    EXPECT_EQ(r.nVertices[1], 3);
    EXPECT_EQ(r.nVertices[2], 2);
    EXPECT_EQ(r.nGroupID, 6);
    EXPECT_EQ(r.nReserved, 0);
    buffers.Clear(false);
    EXPECT_TRUE(buffers.vPositions.empty() && buffers.vTriangles.empty());
}

TEST(MeshUtilsCopies, ProjectedUVs)
{
    InspectableMesh mesh;
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(1, 2, 3));
    // Axes 0 and 2 supply u and v, so (1, 2, 3) projects to (1, 3). Writing to set 2 of a mesh
    // without UVs also creates the sets before it, three in total.
    MeshUtils::SetProjectedUVs(mesh, 0, 2, 2);
    EXPECT_EQ(mesh.GetUVSetCount(), 3u);
    Wm4::Vector2f uv;
    ASSERT_TRUE(mesh.GetUV(v, 2, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(1, 3));
}

// A 2x2 grid whose even vertices have UVs in set 1.
void BuildUVSource(InspectableMesh& source)
{
    meshtest::AddGrid(source, 2, 2);
    source.AppendUVSet();
    source.AppendUVSet();
    source.InitializeUVSet(1);
    // Each u holds its vertex id, so a copied value tells which source vertex it came from. Odd
    // vertices are left without UVs on purpose.
    for (unsigned vID = 0; vID < source.GetMaxVertexID(); vID += 2) {
        source.SetUV(vID, 1, Wm4::Vector2f(float(vID), 1));
    }
}

TEST(MeshUtilsCopies, CopyUVsWithSameIds)
{
    InspectableMesh source;
    BuildUVSource(source);
    for (bool bBoundaryOnly : {false, true}) {
        InspectableMesh target;
        meshtest::AddGrid(target, 2, 2);
        target.AppendUVSet();
        target.InitializeUVSet(0);
        // Vertex 1 has no UV in the source, so this entry would survive if the copy merely wrote
        // over matching ids.
        target.SetUV(1, 0, Wm4::Vector2f(5, 5));  // emptied by the copy
        MeshUtils::CopyUVs(source, target, 1, 0, bBoundaryOnly);
        for (unsigned vID = 0; vID < 9; ++vID) {
            Wm4::Vector2f uv;
            // Full copies reach vertices 0, 2, 4, 6, 8; boundary copies reach 0, 2, 6, 8.
            const bool bExpected = vID % 2 == 0 && (!bBoundaryOnly || vID != 4);  // 4 is the inner vertex
            EXPECT_EQ(target.GetUV(vID, 0, uv), bExpected) << vID;
            if (bExpected) {
                EXPECT_EQ(uv, Wm4::Vector2f(float(vID), 1));
            }
        }
    }
}

TEST(MeshUtilsCopies, CopyUVsThroughMapsAndPairs)
{
    InspectableMesh source;
    BuildUVSource(source);
    InspectableMesh target;
    IDMap vertexMap;
    // Triangles 6 and 7 form the last cell, with source vertices 4, 5, 7 and 8. The others have no
    // new id and are skipped in the loop below.
    MeshUtils::GetSubMesh(source, target, std::vector<unsigned>{6, 7}, &vertexMap, nullptr, false);
    // Asking for set 3 makes the target grow to four sets.
    MeshUtils::CopyUVs(source, target, 1, 3, vertexMap, false);
    ASSERT_EQ(target.GetUVSetCount(), 4u);
    for (unsigned vID = 0; vID < source.GetMaxVertexID(); ++vID) {
        const unsigned h = vertexMap.GetNew(vID);
        Wm4::Vector2f uv;
        if (h != IMesh::InvalidID) {
            EXPECT_EQ(target.GetUV(h, 3, uv), vID % 2 == 0) << vID;
        }
    }

    // The lists are paired by position, 0 to 3, 1 to 2 and 2 to 1. The surplus source vertex 8 has
    // no partner and is ignored, which the entry count of 2 confirms.
    MeshUtils::CopyUVs(source, target, 1, 0, std::vector<unsigned>{0, 1, 2, 8}, std::vector<unsigned>{3, 2, 1});
    Wm4::Vector2f uv;
    EXPECT_TRUE(target.GetUV(3, 0, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(0, 1));
    EXPECT_FALSE(target.GetUV(2, 0, uv));  // source vertex 1 has none
    EXPECT_TRUE(target.GetUV(1, 0, uv));
    EXPECT_EQ(target.GetUVSetPointer(0)->GetEntryCount(), 2u);
}

TEST(MeshUtilsCopies, CopyUVSetEntries)
{
    IMesh::UVSet source, target;
    source.SetUVAndGrow(3, Wm4::Vector2f(3, 0));
    // An id far from the others checks that a copy covers the whole range, with entries set out of
    // order.
    source.SetUVAndGrow(2000, Wm4::Vector2f(2000, 0));
    source.SetUVAndGrow(7, Wm4::Vector2f(7, 0));
    target.SetUVAndGrow(3, Wm4::Vector2f(-1, -1));
    MeshUtils::CopyUVSetEntries(source, target, nullptr);
    // Ids 3, 7 and 2000 remain: the target's old entry for 3 is overwritten, not added to.
    EXPECT_EQ(target.GetEntryCount(), 3u);
    Wm4::Vector2f uv;
    ASSERT_TRUE(target.GetUV(3, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(3, 0));
    ASSERT_TRUE(target.GetUV(2000, uv));

    IDMap map(IDMap::Sparse);
    map.Initialize(3000, 3000);
    map.SetMapping(3, 10);
    map.SetMapping(2000, 11);
    // An entry mapped to InvalidID is dropped, so just 10 and 11 are filled.
    map.SetMapping(7, IMesh::InvalidID);
    IMesh::UVSet mapped;
    MeshUtils::CopyUVSetEntries(source, mapped, &map);
    EXPECT_EQ(mapped.GetEntryCount(), 2u);
    ASSERT_TRUE(mapped.GetUV(11, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(2000, 0));
}

TEST(MeshUtilsCopies, BoundaryVertexMap)
{
    InspectableMesh oldMesh;
    BuildUVSource(oldMesh);  // 3x3 vertices, 4 is the inner one
    InspectableMesh newMesh;
    IDMap oldToNew;
    std::vector<unsigned> all;
    MeshUtils::GetAllTriangleIDs(oldMesh, all);
    MeshUtils::GetSubMesh(oldMesh, newMesh, all, &oldToNew, nullptr, false);
    IDMap out;
    MeshUtils::GetBoundaryVertexMap(oldMesh, newMesh, oldToNew, out);
    for (unsigned v = 0; v < newMesh.GetMaxVertexID(); ++v) {
        // The result runs from new ids to old ones, the reverse of oldToNew, and holds boundary
        // vertices alone. The inner vertex is looked up through oldToNew because the submesh may
        // number it differently.
        EXPECT_EQ(out.GetNew(v), v == oldToNew.GetNew(4) ? IMesh::InvalidID : oldToNew.GetOld(v)) << v;
    }
}

}  // namespace
