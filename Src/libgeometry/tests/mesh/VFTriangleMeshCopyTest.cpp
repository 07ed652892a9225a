// Tests of the mesh copies (id-preserving and compact, copy construction and
// assignment), the vertex data transfer between a mesh and its copy, and the
// coordinate permutation.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "VFTriangleMeshCompactionTestUtil.h"
#include "mesh/core/IDMap.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::PoolInspectableMesh;
using xgm::IDMap;
using xgm::IMesh;

// Appends n vertices and then n triangles over the first vertices and returns
// the ids handed out, in order.
std::vector<unsigned> NextIDs(xgm::VFTriangleMesh& mesh, unsigned n)
{
    std::vector<unsigned> ids;
    std::vector<unsigned> vNew;
    // Triangle k takes vertices k, k + 1 and k + 2, so n triangles need n + 2 vertices. With n =
    // 20 the last triangle ends at vNew[21].
    for (unsigned k = 0; k < n + 2; ++k) {
        vNew.push_back(mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(k), 1.0f, 2.0f)));
    }
    // The vertex ids come first and the triangle ids after them, so n = 20 gives 22 + 20 = 42
    // entries. Two meshes give equal lists only if both tables hand out the same slots in the same
    // order.
    ids.insert(ids.end(), vNew.begin(), vNew.end());
    for (unsigned k = 0; k < n; ++k) {
        ids.push_back(mesh.AppendTriangle(vNew[k], vNew[k + 1], vNew[k + 2]));
    }
    return ids;
}

// A torus with per-element data, holes from removals in scattered order, and
// free slots at the end of both tables.
void BuildHoledMesh(PoolInspectableMesh& mesh, unsigned nSeed)
{
    // The holes depend on the seed alone, so a failing seed can be run again with the same result.
    std::mt19937 rng(nSeed);
    meshtest::AddTorus(mesh, 8, 6);
    meshtest::FillElementData(mesh, rng);
    for (int k = 0; k < 12; ++k) {
        // The bound is the id range, not the triangle count, so a draw may hit a slot that is
        // already free. Twelve draws therefore give at most twelve holes.
        mesh.RemoveTriangle(rng() % mesh.GetMaxTriangleID());
    }
    mesh.RemoveVertex(rng() % mesh.GetMaxVertexID());
    // The highest ids are removed by name because the random draws may miss them. A copy that
    // sized its tables by the last live element would lose these end slots.
    mesh.RemoveTriangle(mesh.GetMaxTriangleID() - 1);
    mesh.RemoveVertex(mesh.GetMaxVertexID() - 1);
}

// One hole is enough to tell the two kinds of copy apart: the id-preserving copy keeps slot 5
// free, the compact one closes it. The 4 by 3 torus has 12 vertices, so 11 are left.
TEST(VFTriangleMeshCopyTest, RemovedVertexStaysFreeOrIsCompactedAway)
{
    PoolInspectableMesh source;
    meshtest::AddTorus(source, 4, 3);
    source.RemoveVertex(5);
    ASSERT_FALSE(source.IsVertex(5));
    ASSERT_EQ(source.GetVertexCount(), 11u);

    PoolInspectableMesh kept;
    kept.Copy(source, false);
    EXPECT_FALSE(kept.IsVertex(5));
    // The bounds must match as well as the elements, because the free slots are part of what this
    // copy preserves.
    EXPECT_EQ(kept.GetMaxVertexID(), source.GetMaxVertexID());
    EXPECT_EQ(kept.GetMaxTriangleID(), source.GetMaxTriangleID());
    EXPECT_TRUE(meshtest::MeshesCorrespond(source, kept, meshtest::Identity, meshtest::Identity));
    EXPECT_TRUE(CheckMeshConsistency(kept));

    PoolInspectableMesh compact;
    IDMap vertexMap;
    IDMap triangleMap;
    compact.CopyWithMaps(source, vertexMap, &triangleMap, true);
    EXPECT_TRUE(compact.IsCompact());
    EXPECT_EQ(compact.GetMaxVertexID(), 11u);
    // Ids below the hole stay and ids above it move down by one: 4 stays 4, 5 has no new id, 6
    // becomes 5. GetOld leads back from 5 to 6.
    EXPECT_EQ(vertexMap.GetNew(4), 4u);
    EXPECT_EQ(vertexMap.GetNew(5), IMesh::InvalidID);
    EXPECT_EQ(vertexMap.GetNew(6), 5u);
    EXPECT_EQ(vertexMap.GetOld(5), 6u);
    // The size counts the old ids the map covers, holes included, so it equals the source's id
    // bound and not the number of triangles copied.
    EXPECT_EQ(triangleMap.GetNewSize(), source.GetMaxTriangleID());
    EXPECT_TRUE(meshtest::MeshesCorrespond(source, compact, meshtest::Through(vertexMap), meshtest::Through(triangleMap)));
    EXPECT_TRUE(CheckMeshConsistency(compact));
}

// The isolated vertex sits between two grids, so dropping it has to shift the vertices of the
// second one. The first grid takes ids 0 to 3, the isolated vertex 4, the second grid 5 to 8.
TEST(VFTriangleMeshCopyTest, IsolatedVertexSurvivesOnlyTheIdPreservingCopy)
{
    PoolInspectableMesh source;
    meshtest::AddGrid(source, 1, 1);
    const unsigned nIsolated = source.AppendVertex(Wm4::Vector3f(3.0f, 3.0f, 3.0f));
    meshtest::AddGrid(source, 1, 1);

    PoolInspectableMesh kept(source);
    EXPECT_TRUE(kept.IsVertex(nIsolated));
    EXPECT_TRUE(kept.IsIsolatedVertex(nIsolated));
    EXPECT_EQ(kept.GetVertexRef(nIsolated), Wm4::Vector3f(3.0f, 3.0f, 3.0f));

    PoolInspectableMesh compact;
    IDMap vertexMap;
    // The triangle map is optional; a null pointer asks for the vertex map only.
    compact.CopyWithMaps(source, vertexMap, nullptr, true);
    EXPECT_EQ(vertexMap.GetNew(nIsolated), IMesh::InvalidID);
    // Old vertex 5 takes the place of the dropped vertex 4, and 9 vertices become 8.
    EXPECT_EQ(vertexMap.GetNew(nIsolated + 1), nIsolated);
    EXPECT_EQ(compact.GetVertexCount(), source.GetVertexCount() - 1);
    EXPECT_TRUE(compact.IsCompact());
}

// Groups and the next group id come along; flags, UV and scalar values do not.
TEST(VFTriangleMeshCopyTest, CopiesGroupsButNotFlagsOrSets)
{
    PoolInspectableMesh source;
    meshtest::AddGrid(source, 2, 1);
    // With group 6 in use the next group id is 7. The two allocations below take 7 and 8, which
    // leaves the 9 expected of the copies.
    source.SetTriangleGroup(1, 6);
    source.SetTriangleSecondaryGroup(2, 4);
    source.AllocateGroupID();
    source.AllocateGroupID();  // next group id 9
    source.SetVertexFlags(2, 0x30u);
    source.SetTriangleFlags(3, 0x100u);
    const unsigned nSet = source.AppendUVSet();
    source.InitializeUVSet(nSet);
    source.SetUV(2, nSet, Wm4::Vector2f(0.25f, 0.75f));

    // The source has no holes and no isolated vertices, so compaction renumbers nothing and the
    // same ids can be checked in both rounds.
    for (bool bCompact : {false, true}) {
        SCOPED_TRACE(bCompact);
        PoolInspectableMesh target;
        // The target gets a UV value and a scalar value of its own first, to show what copying
        // does to existing sets. The UV set stays but loses its entries, while the scalar set
        // keeps its value.
        const unsigned nTargetUV = target.AppendUVSet();
        target.InitializeUVSet(nTargetUV);
        target.SetUV(0, nTargetUV, Wm4::Vector2f(1.0f, 1.0f));
        const unsigned nTargetScalar = target.AppendScalarSet();
        target.InitializeScalarSet(nTargetScalar);
        target.SetScalar(0, nTargetScalar, 5.0f);

        target.Copy(source, bCompact);
        EXPECT_EQ(target.GetNextGroupID(), 9u);
        EXPECT_EQ(target.GetTriangleGroup(1), 6u);
        // Triangles without a group read 0 for the primary group but InvalidID for the secondary
        // one, and the copy has to keep that difference.
        EXPECT_EQ(target.GetTriangleGroup(0), 0u);
        EXPECT_EQ(target.GetTriangleSecondaryGroup(2), 4u);
        EXPECT_EQ(target.GetTriangleSecondaryGroup(0), IMesh::InvalidID);
        EXPECT_EQ(target.VertexFlags(2), 0u);
        EXPECT_EQ(target.TriangleFlags(3), 0u);
        EXPECT_EQ(target.GetUVSetCount(), 1u);
        EXPECT_EQ(target.GetUVSetPointer(nTargetUV)->GetEntryCount(), 0u);
        float fValue = 0.0f;
        EXPECT_TRUE(target.GetScalar(0, nTargetScalar, fValue));  // scalar sets are left alone
        EXPECT_EQ(fValue, 5.0f);
    }
}

// Copies keep ids exactly: the same free slots, handed out again in the same
// order as by the source, through every way of making a copy.
TEST(VFTriangleMeshCopyTest, NextAppendedIdsMatchTheSource)
{
    for (unsigned nSeed : {3u, 11u, 42u}) {
        SCOPED_TRACE(nSeed);
        PoolInspectableMesh source;
        BuildHoledMesh(source, nSeed);

        PoolInspectableMesh constructed(source);
        PoolInspectableMesh assigned;
        meshtest::AddGrid(assigned, 7, 7);  // something to replace
        assigned = source;
        PoolInspectableMesh copied;
        copied.Copy(source, false);
        PoolInspectableMesh mapped;
        // The maps are built in different modes on purpose, since the ids of the copy must not
        // depend on how a map stores them.
        IDMap vertexMap(IDMap::Shift);
        IDMap triangleMap(IDMap::Dense);
        mapped.CopyWithMaps(source, vertexMap, &triangleMap, false);

        // All comparisons with the source have to come before NextIDs runs, because that call
        // fills the free slots and changes the meshes.
        for (PoolInspectableMesh* pCopy : {&constructed, &assigned, &copied, &mapped}) {
            EXPECT_EQ(pCopy->GetMaxVertexID(), source.GetMaxVertexID());
            EXPECT_EQ(pCopy->GetMaxTriangleID(), source.GetMaxTriangleID());
            EXPECT_TRUE(meshtest::MeshesCorrespond(source, *pCopy, meshtest::Identity, meshtest::Identity));
            EXPECT_TRUE(CheckMeshConsistency(*pCopy));
        }
        for (unsigned t = 0; t < source.GetMaxTriangleID(); ++t) {
            // Even without renumbering the map is not a plain identity: a free slot of the source
            // maps to InvalidID.
            EXPECT_EQ(triangleMap.GetNew(t), source.IsTriangle(t) ? t : IMesh::InvalidID);
        }
        const std::vector<unsigned> vExpected = NextIDs(source, 20);
        for (PoolInspectableMesh* pCopy : {&constructed, &assigned, &copied, &mapped}) {
            EXPECT_EQ(NextIDs(*pCopy, 20), vExpected);
            EXPECT_TRUE(CheckMeshConsistency(*pCopy));
        }
    }
}

// A source may hold two triangles on the same three vertices (append accepts
// them); the id-preserving copy keeps both, with the same non-manifold lists.
TEST(VFTriangleMeshCopyTest, KeepsDuplicateAndNonManifoldTriangles)
{
    PoolInspectableMesh source;
    meshtest::AddGrid(source, 2, 2);
    const unsigned tTwin = source.AppendTriangle(0, 4, 1);  // reverse twin of triangle 0
    // An edge holds two triangles itself and further ones go to its side list. Edge 0-1 lies on
    // the rim with only triangle 0; the twin is the second and the fin the third, which makes it
    // non-manifold.
    const unsigned tFin = source.AppendTriangle(0, 1, source.AppendVertex(Wm4::Vector3f(0.5f, 0.0f, 1.0f)));
    ASSERT_NE(tTwin, IMesh::InvalidID);
    ASSERT_NE(tFin, IMesh::InvalidID);
    ASSERT_TRUE(source.IsNonManifold(source.FindEdge(0, 1)));

    PoolInspectableMesh copy(source);
    EXPECT_TRUE(copy.IsTriangle(tTwin));
    EXPECT_EQ(copy.GetTriangleCount(), source.GetTriangleCount());
    EXPECT_TRUE(meshtest::MeshesCorrespond(source, copy, meshtest::Identity, meshtest::Identity));
    EXPECT_EQ(copy.NonManifoldEdges().size(), source.NonManifoldEdges().size());
    EXPECT_TRUE(CheckMeshConsistency(copy));
}

// The lent flag bits and the open insert mode belong to whoever is working on the source. A copy
// that took them over would have bits nobody returns and a mode nobody ends.
TEST(VFTriangleMeshCopyTest, CopyConstructorClearsLentBitsAndInsertModes)
{
    PoolInspectableMesh source;
    meshtest::AddGrid(source, 2, 2);
    source.RemoveTriangle(3);
    ASSERT_TRUE(source.AcquireFlagBit(9));
    ASSERT_TRUE(source.AcquireVertexFlagBit(8));
    // The copy is made while this mode is open, and free slot 3 must still come out free in it.
    // The matching end call is at the bottom of the test.
    source.BeginMultipleTriangleInsert();

    PoolInspectableMesh copy(source);
    EXPECT_EQ(copy.LentTriangleBits(), 0u);
    EXPECT_EQ(copy.LentVertexBits(), 0u);
    EXPECT_FALSE(copy.InMultipleTriangleInsert());
    EXPECT_FALSE(copy.InMultipleVertexInsert());
    EXPECT_FALSE(copy.IsTriangle(3));
    EXPECT_EQ(copy.GetMaxTriangleID(), source.GetMaxTriangleID());
    EXPECT_TRUE(meshtest::MeshesCorrespond(source, copy, meshtest::Identity, meshtest::Identity));
    source.EndMultipleTriangleInsert();
}

// Assignment to itself must not empty the mesh; copying a mesh onto itself
// through CopyWithMaps works through a temporary copy.
TEST(VFTriangleMeshCopyTest, SelfAssignmentAndSelfCopyAreHarmless)
{
    PoolInspectableMesh mesh;
    BuildHoledMesh(mesh, 5);
    const unsigned nSet = mesh.AppendUVSet();
    mesh.InitializeUVSet(nSet);
    mesh.SetUV(1, nSet, Wm4::Vector2f(0.5f, 0.5f));
    PoolInspectableMesh reference(mesh);

    // The reference copy carries neither flags nor UV values, so MeshesCorrespond can't show their
    // loss in a self-assignment. They are noted here and checked one by one.
    const uint32_t nVertexFlags = mesh.VertexFlags(0);
    const uint32_t nTriangleFlags = mesh.TriangleFlags(0);
    // The reference names the same object, and avoids the warning some compilers give for a
    // literal mesh = mesh.
    PoolInspectableMesh& alias = mesh;
    mesh = alias;
    EXPECT_TRUE(meshtest::MeshesCorrespond(reference, mesh, meshtest::Identity, meshtest::Identity));
    EXPECT_EQ(mesh.VertexFlags(0), nVertexFlags);
    EXPECT_EQ(mesh.TriangleFlags(0), nTriangleFlags);
    Wm4::Vector2f uv;
    EXPECT_TRUE(mesh.GetUV(1, nSet, uv));
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    IDMap vertexMap;
    IDMap triangleMap;
    mesh.CopyWithMaps(alias, vertexMap, &triangleMap, true);
    EXPECT_TRUE(mesh.IsCompact());
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // The mesh now has new ids while the reference still has the old ones, so the comparison goes
    // through the maps.
    EXPECT_TRUE(
        meshtest::MeshesCorrespond(reference, mesh, meshtest::Through(vertexMap), meshtest::Through(triangleMap)));
}

// Copies tell the target's attributes of every vertex they create; emptying
// the target tells them nothing.
TEST(VFTriangleMeshCopyTest, TargetAttributesHearOfCreatedVertices)
{
    PoolInspectableMesh source;
    meshtest::AddGrid(source, 1, 1);
    source.RemoveVertex(1);  // vertices 0, 2, 3 remain
    for (bool bCompact : {false, true}) {
        PoolInspectableMesh target;
        // The target starts with vertices of its own, so that emptying it would have something to
        // report.
        meshtest::AddGrid(target, 1, 1);
        meshtest::RecordingAttribute attribute;
        target.AddVertexAttribute(&attribute);
        // Calls recorded up to this point are dropped, which leaves only those made by Copy.
        attribute.m_vCalls.clear();
        target.Copy(source, bCompact);
        // The calls name the ids in the target: source vertices 0, 2 and 3 become 0, 1 and 2 when
        // compacted and keep their ids otherwise.
        const std::vector<std::string> vExpected =
            bCompact ? std::vector<std::string>{"Added 0", "Added 1", "Added 2"}
                     : std::vector<std::string>{"Added 0", "Added 2", "Added 3"};
        EXPECT_EQ(attribute.m_vCalls, vExpected) << bCompact;
        // The attribute is declared after the target and so is destroyed before it. It has to be
        // unregistered while both exist, or the target would keep a dangling pointer.
        target.RemoveVertexAttribute(&attribute);
    }
}

// The copy is taken first and the source changed afterwards, so the final match can only come from
// CopyVerticesFrom.
TEST(VFTriangleMeshCopyTest, CopyVerticesFromBringsPositionsNormalsAndColoursBack)
{
    PoolInspectableMesh source;
    BuildHoledMesh(source, 8);
    PoolInspectableMesh copy;
    copy.Copy(source, false);
    for (auto it = source.BeginVertices(); it != source.EndVertices(); ++it) {
        const Wm4::Vector3f vNormal(0.0f, 1.0f, 0.0f);
        source.SetVertex(*it, source.GetVertexRef(*it) * 2.0f, &vNormal);
        source.SetVertexColor(*it, Wm4::Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    }
    xgm::DebugOutputCapture capture;
    copy.CopyVerticesFrom(source);
    // Both meshes have the same live ids, so no vertex lacks a counterpart and nothing may be
    // reported.
    EXPECT_EQ(capture.Text(), "");
    EXPECT_TRUE(meshtest::MeshesCorrespond(source, copy, meshtest::Identity, meshtest::Identity));
}

// The compact working copy's vertex data flows back to the vertices it was
// made from; a copy vertex without counterpart is reported and skipped.
TEST(VFTriangleMeshCopyTest, CopyMappedVerticesFromFollowsTheMapBack)
{
    PoolInspectableMesh mesh;
    BuildHoledMesh(mesh, 13);
    PoolInspectableMesh work;
    IDMap vertexMap;
    work.CopyWithMaps(mesh, vertexMap, nullptr, true);
    for (auto it = work.BeginVertices(); it != work.EndVertices(); ++it) {
        const Wm4::Vector3f vNormal(1.0f, 0.0f, 0.0f);
        // Each working vertex stores its own id as x, so a vertex of the mesh later shows which
        // working vertex its data came from.
        work.SetVertex(*it, Wm4::Vector3f(static_cast<float>(*it), 0.0f, 0.0f), &vNormal);
        work.SetVertexColor(*it, Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    }
    mesh.CopyMappedVerticesFrom(work, vertexMap);
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        const unsigned w = vertexMap.GetNew(*it);
        // Vertices left isolated by the removals were dropped from the compact copy. They have no
        // source for new data and are passed over.
        if (w == IMesh::InvalidID) {
            continue;
        }
        // If mesh vertex 6 became working vertex 5, it must now lie at (5, 0, 0). Matching by
        // equal ids instead of through the map would give it x = 6.
        EXPECT_EQ(mesh.GetVertexRef(*it), Wm4::Vector3f(static_cast<float>(w), 0.0f, 0.0f));
        Wm4::Vector3f vNormal;
        mesh.GetNormal(*it, vNormal);
        EXPECT_EQ(vNormal, Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    }

    // A vertex of the copy that the map does not know: reported, nothing written.
    work.AppendVertex(Wm4::Vector3f(8.0f, 8.0f, 8.0f));
    xgm::DebugOutputCapture capture;
    mesh.CopyMappedVerticesFrom(work, vertexMap);
    // Only the text of the failed check is searched for, so the rest of the message may change
    // freely.
    EXPECT_NE(capture.Text().find("m_vVertices.isValid(vID)"), std::string::npos);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

// The small grid has vertices 0 to 3 and the large one 0 to 8, so ids 4 to 8 have nowhere to go.
TEST(VFTriangleMeshCopyTest, CopyVerticesFromReportsVerticesWithoutCounterpart)
{
    PoolInspectableMesh small;
    meshtest::AddGrid(small, 1, 1);
    PoolInspectableMesh large;
    meshtest::AddGrid(large, 2, 2);
    for (auto it = large.BeginVertices(); it != large.EndVertices(); ++it) {
        large.SetVertex(*it, Wm4::Vector3f(-1.0f, -1.0f, -1.0f));
    }
    xgm::DebugOutputCapture capture;
    small.CopyVerticesFrom(large);
    EXPECT_NE(capture.Text().find("m_vVertices.isValid(vID)"), std::string::npos);
    // The transfer writes to existing vertices only and doesn't grow the table. The loop below
    // shows that the reports don't keep ids 0 to 3 from being updated.
    EXPECT_EQ(small.GetMaxVertexID(), 4u);
    for (unsigned v = 0; v < 4; ++v) {
        EXPECT_EQ(small.GetVertexRef(v), Wm4::Vector3f(-1.0f, -1.0f, -1.0f));
    }
    EXPECT_TRUE(CheckMeshConsistency(small));
}

// Coordinate j of the result is the old coordinate with index ij, so (1, 2, 3) under 1, 2, 0
// becomes (2, 3, 1). The inverse reading would give (3, 1, 2).
TEST(VFTriangleMeshCopyTest, PermuteVertexCoordinates)
{
    struct Case
    {
        unsigned i0, i1, i2;
        Wm4::Vector3f vExpected;
    };
    // The first case also needs the old values kept until all three are read: overwriting in place
    // would give (2, 3, 2). The second shows that an index may repeat.
    const Case cases[] = {
        {1, 2, 0, Wm4::Vector3f(2.0f, 3.0f, 1.0f)},
        {0, 0, 0, Wm4::Vector3f(1.0f, 1.0f, 1.0f)},
        {2, 1, 0, Wm4::Vector3f(3.0f, 2.0f, 1.0f)},
        {0, 1, 2, Wm4::Vector3f(1.0f, 2.0f, 3.0f)},
    };
    for (const Case& c : cases) {
        PoolInspectableMesh mesh;
        const Wm4::Vector3f vNormal(0.0f, 0.0f, 1.0f);
        const unsigned v = mesh.AppendVertex(Wm4::Vector3f(1.0f, 2.0f, 3.0f), &vNormal);
        mesh.PermuteVertexCoordinates(c.i0, c.i1, c.i2);
        EXPECT_EQ(mesh.GetVertexRef(v), c.vExpected) << c.i0 << c.i1 << c.i2;
        Wm4::Vector3f vAfter;
        mesh.GetNormal(v, vAfter);
        // Normals are left as they were. Permuted by 1, 2, 0, this one would have become (0, 1,
        // 0).
        EXPECT_EQ(vAfter, vNormal);
    }
}

}  // namespace
