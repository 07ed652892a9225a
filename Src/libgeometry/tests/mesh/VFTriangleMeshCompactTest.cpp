// Tests of VFTriangleMesh::Compact: the exact id cases, isolated vertices and
// their adjacency records, the non-manifold side lists, meshes rebuilt in
// reused storage, and random removals checked against the compact copy.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "VFTriangleMeshCompactionTestUtil.h"
#include "mesh/core/IDMap.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::PoolInspectableMesh;
using xgm::IDMap;
using xgm::IMesh;

// Both maps are mutual inverses over the live ids: every mapped old id comes
// back from its new id, and every new id below the bound has an old id.
::testing::AssertionResult MapsAreInverse(const IDMap& map, unsigned nOldBound, unsigned nNewCount)
{
    unsigned nMapped = 0;
    for (unsigned o = 0; o < nOldBound; ++o) {
        const unsigned n = map.GetNew(o);
        if (n == IMesh::InvalidID) {
            continue;
        }
        ++nMapped;
        if (n >= nNewCount || map.GetOld(n) != o) {
            return ::testing::AssertionFailure() << "old " << o << " -> " << n << " does not come back";
        }
    }
    for (unsigned n = 0; n < nNewCount; ++n) {
        if (map.GetNew(map.GetOld(n)) != n) {
            return ::testing::AssertionFailure() << "new " << n << " has no old id";
        }
    }
    if (nMapped != nNewCount) {
        return ::testing::AssertionFailure() << nMapped << " mapped ids for " << nNewCount << " new ones";
    }
    return ::testing::AssertionSuccess();
}

// Every record handed out is either held by a live vertex or back in the pool.
::testing::AssertionResult NoRecordLost(const PoolInspectableMesh& mesh)
{
    if (mesh.AllocatedVertexRecords() != mesh.GetVertexCount() + mesh.FreeVertexRecords()) {
        return ::testing::AssertionFailure() << mesh.AllocatedVertexRecords() << " records allocated, "
                                             << mesh.GetVertexCount() << " vertices, " << mesh.FreeVertexRecords()
                                             << " free";
    }
    return ::testing::AssertionSuccess();
}

TEST(VFTriangleMeshCompactTest, DenseMeshIsLeftAloneWithIdentityMaps)
{
    PoolInspectableMesh mesh;
    meshtest::AddTorus(mesh, 5, 4);
    IDMap vertexMap;
    IDMap triangleMap;
    EXPECT_FALSE(mesh.Compact(vertexMap, triangleMap, true));
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        EXPECT_EQ(vertexMap.GetNew(v), v);
        EXPECT_EQ(vertexMap.GetOld(v), v);
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        EXPECT_EQ(triangleMap.GetNew(t), t);
        EXPECT_EQ(triangleMap.GetOld(t), t);
    }
    EXPECT_EQ(vertexMap.GetNewSize(), 20u);
    EXPECT_EQ(triangleMap.GetNewSize(), 40u);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshCompactTest, EmptyMeshIsNotChanged)
{
    PoolInspectableMesh mesh;
    IDMap vertexMap;
    IDMap triangleMap;
    EXPECT_FALSE(mesh.Compact(vertexMap, triangleMap, true));
    EXPECT_EQ(mesh.GetMaxVertexID(), 0u);
}

// Triangles 0 and 1 of the torus share an edge and their vertices keep other
// triangles: triangle and edge ids above the holes move down, vertices stay.
TEST(VFTriangleMeshCompactTest, RemovedLowTrianglesMoveHigherTrianglesAndEdgesDown)
{
    PoolInspectableMesh mesh;
    meshtest::AddTorus(mesh, 4, 4);
    PoolInspectableMesh before(mesh);
    mesh.RemoveTriangle(0);
    mesh.RemoveTriangle(1);
    const unsigned nEdgeCount = mesh.GetEdgeCount();
    ASSERT_EQ(nEdgeCount, before.GetEdgeCount() - 1);  // the shared edge went with them
    ASSERT_EQ(mesh.GetVertexCount(), before.GetVertexCount());

    IDMap vertexMap;
    IDMap triangleMap;
    EXPECT_TRUE(mesh.Compact(vertexMap, triangleMap, true));
    for (unsigned v = 0; v < 16; ++v) {
        EXPECT_EQ(vertexMap.GetNew(v), v);
    }
    EXPECT_EQ(triangleMap.GetNew(0), IMesh::InvalidID);
    EXPECT_EQ(triangleMap.GetNew(1), IMesh::InvalidID);
    for (unsigned t = 2; t < 32; ++t) {
        EXPECT_EQ(triangleMap.GetNew(t), t - 2);
    }
    EXPECT_EQ(mesh.GetMaxTriangleID(), 30u);
    EXPECT_EQ(mesh.GetMaxEdgeID(), nEdgeCount);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    before.RemoveTriangle(0);
    before.RemoveTriangle(1);
    EXPECT_TRUE(meshtest::MeshesCorrespond(before, mesh, meshtest::Identity, meshtest::Through(triangleMap)));
    // Every edge holds the right two vertices and two triangles.
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned ev[2], et[2];
        mesh.GetEdge(*it, ev, et);
        for (unsigned t : et) {
            if (t == IMesh::InvalidID) {
                continue;
            }
            const unsigned* tri = mesh.GetTriangle(t);
            EXPECT_TRUE(std::count(tri, tri + 3, ev[0]) == 1 && std::count(tri, tri + 3, ev[1]) == 1) << *it;
        }
    }
    // The tables are dense: the next elements come at the end.
    EXPECT_EQ(mesh.AppendTriangle(0, 5, 2), 30u);
}

TEST(VFTriangleMeshCompactTest, RemovedHighestTriangleLeavesItsFreeSlot)
{
    PoolInspectableMesh mesh;
    meshtest::AddTorus(mesh, 4, 3);
    const unsigned nLast = mesh.GetMaxTriangleID() - 1;
    const unsigned* tri = mesh.GetTriangle(nLast);
    const unsigned nCorners[3] = {tri[0], tri[1], tri[2]};
    mesh.RemoveTriangle(nLast);
    IDMap vertexMap;
    IDMap triangleMap;
    EXPECT_TRUE(mesh.Compact(vertexMap, triangleMap, true));
    for (unsigned t = 0; t < nLast; ++t) {
        EXPECT_EQ(triangleMap.GetNew(t), t);
    }
    EXPECT_EQ(triangleMap.GetNew(nLast), IMesh::InvalidID);
    EXPECT_EQ(mesh.GetMaxTriangleID(), nLast + 1);
    EXPECT_EQ(mesh.GetTriangleCount(), nLast);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_EQ(mesh.AppendTriangle(nCorners[0], nCorners[1], nCorners[2]), nLast);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshCompactTest, IsolatedVerticesAreDroppedOnlyWhenAsked)
{
    for (bool bRemove : {true, false}) {
        SCOPED_TRACE(bRemove);
        PoolInspectableMesh mesh;
        const unsigned nIsolated = mesh.AppendVertex(Wm4::Vector3f(9.0f, 9.0f, 9.0f));
        meshtest::AddGrid(mesh, 2, 2);  // vertices 1..9
        const unsigned nIsolatedHigh = mesh.AppendVertex(Wm4::Vector3f(7.0f, 7.0f, 7.0f));
        ASSERT_EQ(nIsolated, 0u);
        const size_t nFreeBefore = mesh.FreeVertexRecords();
        IDMap vertexMap;
        IDMap triangleMap;
        EXPECT_EQ(mesh.Compact(vertexMap, triangleMap, bRemove), bRemove);
        EXPECT_TRUE(CheckMeshConsistency(mesh));
        EXPECT_TRUE(NoRecordLost(mesh));
        if (bRemove) {
            EXPECT_EQ(vertexMap.GetNew(0), IMesh::InvalidID);
            EXPECT_EQ(vertexMap.GetNew(nIsolatedHigh), IMesh::InvalidID);
            for (unsigned v = 1; v <= 9; ++v) {
                EXPECT_EQ(vertexMap.GetNew(v), v - 1);
            }
            EXPECT_EQ(mesh.GetMaxVertexID(), 9u);
            EXPECT_EQ(mesh.GetVertexRef(0), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
            EXPECT_TRUE(mesh.IsCompact());
            // Both records went back to the pool and are handed out again.
            EXPECT_EQ(mesh.FreeVertexRecords(), nFreeBefore + 2);
            const size_t nAllocated = mesh.AllocatedVertexRecords();
            EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(1.0f, 2.0f, 3.0f)), 9u);
            EXPECT_EQ(mesh.AllocatedVertexRecords(), nAllocated);
            EXPECT_TRUE(CheckMeshConsistency(mesh));
        } else {
            for (unsigned v = 0; v < 11; ++v) {
                EXPECT_EQ(vertexMap.GetNew(v), v);
            }
            EXPECT_TRUE(mesh.IsIsolatedVertex(0));
            EXPECT_EQ(mesh.FreeVertexRecords(), nFreeBefore);
        }
    }
}

// The side lists of a non-manifold edge are rekeyed to the edge's new id and
// list the triangles' new ids, in their order.
TEST(VFTriangleMeshCompactTest, NonManifoldSideListsAreRekeyed)
{
    PoolInspectableMesh mesh;
    const unsigned nFiller = mesh.AppendVertex(Wm4::Vector3f(5.0f, 5.0f, 0.0f));
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    std::vector<unsigned> vTips;
    for (int k = 0; k < 4; ++k) {
        vTips.push_back(mesh.AppendVertex(Wm4::Vector3f(0.5f, 1.0f, static_cast<float>(k))));
    }
    // A throw-away triangle first, so that everything after it moves down.
    const unsigned x = mesh.AppendVertex(Wm4::Vector3f(3.0f, 0.0f, 0.0f));
    const unsigned y = mesh.AppendVertex(Wm4::Vector3f(3.0f, 1.0f, 0.0f));
    const unsigned tGone = mesh.AppendTriangle(nFiller, x, y);
    std::vector<unsigned> vTris;
    for (unsigned tip : vTips) {
        vTris.push_back(mesh.AppendTriangle(a, b, tip));
    }
    const unsigned eAB = mesh.FindEdge(a, b);
    ASSERT_TRUE(mesh.IsNonManifold(eAB));
    const std::vector<unsigned> vExtraBefore = mesh.ExtraTriangles(eAB);
    ASSERT_EQ(vExtraBefore.size(), 2u);
    mesh.RemoveTriangle(tGone);

    IDMap vertexMap;
    IDMap triangleMap;
    EXPECT_TRUE(mesh.Compact(vertexMap, triangleMap, true));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    const unsigned eNew = mesh.FindEdge(vertexMap.GetNew(a), vertexMap.GetNew(b));
    ASSERT_NE(eNew, IMesh::InvalidID);
    EXPECT_LT(eNew, eAB);
    EXPECT_EQ(mesh.NonManifoldEdges(), std::set<unsigned>{eNew});
    std::vector<unsigned> vExpected = vExtraBefore;
    triangleMap.MapIDVector(vExpected, true);
    EXPECT_EQ(mesh.ExtraTriangles(eNew), vExpected);
    EXPECT_EQ(mesh.NonManifoldEdgeTris().size(), 1u);
    // The side list keeps working: removing triangles pulls the extras up.
    mesh.RemoveTriangle(triangleMap.GetNew(vTris[0]));
    mesh.RemoveTriangle(triangleMap.GetNew(vTris[1]));
    EXPECT_FALSE(mesh.IsNonManifold(eNew));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// After Clear with kept memory, a mesh rebuilt at scattered ids has free slots
// whose storage still holds records of the old mesh; compaction must not hand
// those back to the pool (they belong to live vertices by now).
TEST(VFTriangleMeshCompactTest, FreeSlotsInReusedStorageAreNotTrusted)
{
    PoolInspectableMesh mesh;
    meshtest::AddTorus(mesh, 6, 5);
    mesh.Clear(true);
    std::vector<unsigned> ids = {3, 8, 12, 17, 20, 26};
    for (unsigned k = 0; k < ids.size(); ++k) {
        ASSERT_TRUE(mesh.InsertVertex(ids[k], Wm4::Vector3f(static_cast<float>(k), static_cast<float>(k % 2), 0.0f),
                                      Wm4::Vector3f(0.0f, 0.0f, 1.0f)));
    }
    ASSERT_TRUE(mesh.InsertTriangle(4, 3, 8, 12));
    ASSERT_TRUE(mesh.InsertTriangle(9, 12, 8, 17));
    ASSERT_TRUE(mesh.InsertTriangle(13, 17, 20, 26));
    ASSERT_TRUE(CheckMeshConsistency(mesh));

    IDMap vertexMap;
    IDMap triangleMap;
    EXPECT_TRUE(mesh.Compact(vertexMap, triangleMap, true));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(NoRecordLost(mesh));
    EXPECT_TRUE(mesh.IsCompact());
    // Grow the mesh: records handed out now must not be ones still in use.
    std::vector<unsigned> vRim;
    meshtest::AddFan(mesh, 9, true, &vRim);
    meshtest::AddGrid(mesh, 3, 3);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(NoRecordLost(mesh));
}

TEST(VFTriangleMeshCompactTest, SparseMapsGiveTheSameNumbering)
{
    PoolInspectableMesh dense;
    meshtest::AddTorus(dense, 6, 5);
    for (unsigned t : {3u, 4u, 17u, 40u}) {
        dense.RemoveTriangle(t);
    }
    dense.RemoveVertex(11);
    PoolInspectableMesh sparse(dense);
    IDMap denseV, denseT;
    IDMap sparseV(IDMap::Sparse), sparseT(IDMap::Sparse);
    EXPECT_TRUE(dense.Compact(denseV, denseT, true));
    EXPECT_TRUE(sparse.Compact(sparseV, sparseT, true));
    for (unsigned id = 0; id < 70; ++id) {
        EXPECT_EQ(denseV.GetNew(id), sparseV.GetNew(id));
        EXPECT_EQ(denseV.GetOld(id), sparseV.GetOld(id));
        EXPECT_EQ(denseT.GetNew(id), sparseT.GetNew(id));
        EXPECT_EQ(denseT.GetOld(id), sparseT.GetOld(id));
    }
    EXPECT_TRUE(meshtest::MeshesCorrespond(dense, sparse, meshtest::Identity, meshtest::Identity));
}

// Random removals on a mesh with non-manifold edges, isolated vertices, flags,
// groups and UVs. The compacted mesh must equal the compact copy taken before
// it (same maps, same elements) and carry every element's data over.
class VFTriangleMeshCompactRandomTest : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(VFTriangleMeshCompactRandomTest, EqualsCompactCopyAfterMapping)
{
    std::mt19937 rng(GetParam());
    PoolInspectableMesh mesh;
    meshtest::AddTorus(mesh, 12, 9);
    // Fins on some edges make them non-manifold; a few isolated vertices.
    for (int k = 0; k < 25; ++k) {
        const unsigned t = rng() % mesh.GetMaxTriangleID();
        const unsigned* tri = mesh.GetTriangle(t);
        const Wm4::Vector3f vTip = mesh.GetTriCentroid(t) + Wm4::Vector3f(0.0f, 0.0f, 0.5f);
        const unsigned a = tri[0];
        const unsigned b = tri[1];
        mesh.AppendTriangle(b, a, mesh.AppendVertex(vTip));
        if (k % 5 == 0) {
            mesh.AppendVertex(vTip * 2.0f);
        }
    }
    const unsigned nUVSet = mesh.AppendUVSet();
    mesh.InitializeUVSet(nUVSet);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); v += 2) {
        mesh.SetUV(v, nUVSet, Wm4::Vector2f(static_cast<float>(v), 0.5f));
    }
    meshtest::FillElementData(mesh, rng);
    for (int k = 0; k < 60; ++k) {
        if (k % 6 == 0) {
            mesh.RemoveVertex(rng() % mesh.GetMaxVertexID());
        } else {
            mesh.RemoveTriangle(rng() % mesh.GetMaxTriangleID());
        }
    }
    ASSERT_TRUE(CheckMeshConsistency(mesh));
    ASSERT_FALSE(mesh.NonManifoldEdges().empty());

    // References taken before compaction: an id-preserving copy with the flags
    // put back, the compact copy with its maps, and the side lists by vertices.
    PoolInspectableMesh before(mesh);
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        before.SetVertexFlags(*it, mesh.VertexFlags(*it));
    }
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        before.SetTriangleFlags(*it, mesh.TriangleFlags(*it));
    }
    PoolInspectableMesh compactCopy;
    IDMap copyV, copyT;
    compactCopy.CopyWithMaps(mesh, copyV, &copyT, true);
    std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> extraBefore;
    for (unsigned e : mesh.NonManifoldEdges()) {
        unsigned ev[2];
        mesh.GetEdgeV(e, ev);
        extraBefore[std::make_pair(ev[0], ev[1])] = mesh.ExtraTriangles(e);
    }
    const unsigned vMax = mesh.GetMaxVertexID();
    const unsigned tMax = mesh.GetMaxTriangleID();
    const size_t nUVEntries = mesh.GetUVSetPointer(nUVSet)->GetEntryCount();
    meshtest::RecordingAttribute attribute;
    mesh.AddVertexAttribute(&attribute);
    attribute.m_vCalls.clear();

    IDMap vertexMap, triangleMap;
    EXPECT_TRUE(mesh.Compact(vertexMap, triangleMap, true));
    EXPECT_TRUE(attribute.m_vCalls.empty()) << attribute.m_vCalls.front();
    mesh.RemoveVertexAttribute(&attribute);

    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(NoRecordLost(mesh));
    EXPECT_TRUE(mesh.IsCompact());
    EXPECT_EQ(mesh.GetMaxVertexID(), mesh.GetVertexCount());
    EXPECT_EQ(mesh.GetMaxTriangleID(), mesh.GetTriangleCount());
    EXPECT_EQ(mesh.GetMaxEdgeID(), mesh.GetEdgeCount());
    EXPECT_TRUE(MapsAreInverse(vertexMap, vMax, mesh.GetVertexCount()));
    EXPECT_TRUE(MapsAreInverse(triangleMap, tMax, mesh.GetTriangleCount()));
    for (unsigned v = 0; v < vMax; ++v) {
        EXPECT_EQ(vertexMap.GetNew(v), copyV.GetNew(v)) << v;
    }
    for (unsigned t = 0; t < tMax; ++t) {
        EXPECT_EQ(triangleMap.GetNew(t), copyT.GetNew(t)) << t;
    }
    meshtest::CompareOptions withFlags;
    withFlags.bFlags = true;
    EXPECT_TRUE(meshtest::MeshesCorrespond(before, mesh, meshtest::Through(vertexMap), meshtest::Through(triangleMap),
                                           withFlags));
    EXPECT_TRUE(meshtest::MeshesCorrespond(compactCopy, mesh, meshtest::Identity, meshtest::Identity));

    // Side lists: same triangles in the same order, under the new ids.
    EXPECT_EQ(mesh.NonManifoldEdges().size(), extraBefore.size());
    for (const auto& entry : extraBefore) {
        const unsigned e = mesh.FindEdge(vertexMap.GetNew(entry.first.first), vertexMap.GetNew(entry.first.second));
        ASSERT_NE(e, IMesh::InvalidID);
        std::vector<unsigned> vExpected = entry.second;
        triangleMap.MapIDVector(vExpected, true);
        EXPECT_EQ(mesh.ExtraTriangles(e), vExpected);
    }

    // UV sets are left keyed by the old ids; renumbered through the map they
    // give each vertex its value back.
    EXPECT_EQ(mesh.GetUVSetPointer(nUVSet)->GetEntryCount(), nUVEntries);
    for (unsigned v = 0; v < vMax; ++v) {
        const unsigned w = vertexMap.GetNew(v);
        Wm4::Vector2f uvOld;
        if (w != IMesh::InvalidID && mesh.GetUV(v, nUVSet, uvOld)) {
            EXPECT_EQ(uvOld, Wm4::Vector2f(static_cast<float>(v), 0.5f));
        }
    }

    // The tables are dense: new elements come at the end.
    const unsigned nVertexCount = mesh.GetVertexCount();
    EXPECT_EQ(mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f)), nVertexCount);
    const unsigned nTriangleCount = mesh.GetTriangleCount();
    EXPECT_EQ(mesh.AppendTriangle(0, 1, nVertexCount), nTriangleCount);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

INSTANTIATE_TEST_SUITE_P(VFTriangleMeshCompact, VFTriangleMeshCompactRandomTest, ::testing::Values(1u, 7u, 23u, 99u));

}  // namespace
