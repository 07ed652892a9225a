// Sub-mesh extraction: which ids the copies get, what is copied, the maps back
// to the source, and that the sparse and dense map paths agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using xgm::IDMap;
using xgm::IMesh;

// A grid whose vertices carry distinct normals, colours, auxiliary values and
// flags, and whose triangles carry groups.
void BuildSource(InspectableMesh& mesh, unsigned nx, unsigned ny)
{
    // The values set below are functions of the id, so that a copy landing on the wrong vertex or
    // triangle shows up as a mismatch. AddGrid makes (nx + 1) * (ny + 1) vertices and 2 * nx * ny
    // triangles.
    meshtest::AddGrid(mesh, nx, ny);
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        // The z component starts at -1, so vertex 0 has a non-zero normal too. The lengths vary
        // with the id, so a copy that normalised would fail the exact comparison in
        // ExpectFaithfulCopy.
        mesh.SetNormal(vID, Wm4::Vector3f(0.0f, 0.0f, -1.0f - float(vID)));
        mesh.SetVertexColor(vID, Wm4::Vector4f(0.01f * vID, 0.5f, 0.25f, 1.0f));
        mesh.SetVertexAux(vID, Wm4::Vector2f(float(vID), -float(vID)));
        // Set on every source vertex so that finding flag 12 clear in the target proves something.
        mesh.SetVertexFlag(vID, 12);
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        // Groups run from 0 to 4, which is why PatchWithMapsBack, whose list includes triangles 4
        // and 9 of group 4, expects a next group id of at least 5.
        mesh.SetTriangleGroup(tID, tID % 5);
        // Unique per triangle and outside the range of the primary groups, so mixing up the two
        // kinds of group cannot pass.
        mesh.SetTriangleSecondaryGroup(tID, 100 + tID);
    }
}

// The target holds exactly the listed live triangles, through the maps.
void ExpectFaithfulCopy(const InspectableMesh& source, const InspectableMesh& target,
                        const std::vector<unsigned>& vTriangles, const IDMap& vertexMap, const IDMap& triangleMap)
{
    EXPECT_TRUE(CheckMeshConsistency(target));
    unsigned nExpectedTri = 0;
    for (unsigned t : vTriangles) {
        // Dead and out-of-range ids use up no target id. For the list 3, 0, 1000, 5 with triangle
        // 3 removed, 0 becomes 0 and 5 becomes 1, while 3 and 1000 must map to InvalidID.
        if (!source.IsTriangle(t)) {
            EXPECT_EQ(triangleMap.GetNew(t), IMesh::InvalidID) << t;
            continue;
        }
        const unsigned h = triangleMap.GetNew(t);
        // New ids follow list order. The list must hold no live id twice: GetNew gives one answer
        // for it, which cannot match two values of the counter.
        EXPECT_EQ(h, nExpectedTri++);
        EXPECT_EQ(triangleMap.GetOld(h), t);
        for (int j = 0; j < 3; ++j) {
            // Corner j must map to corner j, so a rotated or flipped triangle fails even if it
            // uses the right vertices.
            EXPECT_EQ(target.GetTriangle(h)[j], vertexMap.GetNew(source.GetTriangle(t)[j]));
        }
        EXPECT_EQ(target.GetTriangleGroup(h), source.GetTriangleGroup(t));
        EXPECT_EQ(target.GetTriangleSecondaryGroup(h), source.GetTriangleSecondaryGroup(t));
    }
    // The loop looks only at listed triangles; the count catches extra ones, such as leftovers of
    // the target's former content.
    EXPECT_EQ(target.GetTriangleCount(), nExpectedTri);

    unsigned nNext = 0;
    for (unsigned vID = 0; vID < source.GetMaxVertexID(); ++vID) {
        const unsigned e = vertexMap.GetNew(vID);
        if (e == IMesh::InvalidID) {
            continue;
        }
        // Vertices are numbered by increasing source id, not by first use in the triangle list.
        // The selection 9, 4, 7 of vertices would get 2, 0, 1.
        EXPECT_EQ(e, nNext++) << "vertex ids follow source order";
        EXPECT_EQ(vertexMap.GetOld(e), vID);
        Wm4::Vector3f p, n, q, m;
        source.GetVertex(vID, p, &n);
        target.GetVertex(e, q, &m);
        // Exact equality is right here, since the values are copied without arithmetic.
        EXPECT_EQ(p, q);
        EXPECT_EQ(n, m);
        Wm4::Vector4f c, d;
        source.GetVertexColor(vID, c);
        target.GetVertexColor(e, d);
        EXPECT_EQ(c, d);
        EXPECT_EQ(source.GetVertexAux(vID), target.GetVertexAux(e));
        EXPECT_FALSE(target.IsVertexFlagSet(e, 12)) << "flags are not copied";
    }
    // Together with the consecutive ids above, this rules out target vertices that no source
    // vertex maps to.
    EXPECT_EQ(target.GetVertexCount(), nNext);
}

// The list is unsorted on purpose: triangle 9 must become 0 and triangle 2 must become 4. The
// target starts with a fan, whose vertices and triangles would upset the counts if they survived.
TEST(MeshUtilsSubMesh, PatchWithMapsBack)
{
    InspectableMesh source;
    BuildSource(source, 4, 3);
    const std::vector<unsigned> vList = {9, 3, 4, 10, 2};
    InspectableMesh target;
    meshtest::AddFan(target, 3, true);  // replaced
    IDMap vertexMap, triangleMap;
    MeshUtils::GetSubMesh(source, target, vList, &vertexMap, &triangleMap, false);
    ExpectFaithfulCopy(source, target, vList, vertexMap, triangleMap);

    // The expected vertex count is worked out from the source alone, without the maps: corners
    // shared by several listed triangles count once.
    std::set<unsigned> distinct;
    for (unsigned t : vList) {
        distinct.insert(source.GetTriangle(t), source.GetTriangle(t) + 3);
    }
    EXPECT_EQ(target.GetVertexCount(), distinct.size());
    // An id bound equal to the count means that the target's vertex ids have no holes.
    EXPECT_EQ(target.GetMaxVertexID(), distinct.size());
    // The old side of a map spans the whole id range of the source, whereas the new side covers
    // only what was copied.
    EXPECT_EQ(vertexMap.GetOldSize(), source.GetMaxVertexID());
    EXPECT_EQ(triangleMap.GetOldSize(), source.GetMaxTriangleID());
    EXPECT_EQ(triangleMap.GetNewSize(), vList.size());
    EXPECT_GE(target.GetNextGroupID(), 5u);
}

// Reversing the list must renumber the triangles but leave the vertex numbering alone.
TEST(MeshUtilsSubMesh, ListOrderDecidesTriangleIds)
{
    InspectableMesh source;
    BuildSource(source, 3, 3);
    std::vector<unsigned> vList = {1, 2, 3, 7, 8};
    InspectableMesh forward, backward;
    IDMap fv, ft, bv, bt;
    MeshUtils::GetSubMesh(source, forward, vList, &fv, &ft, false);
    std::reverse(vList.begin(), vList.end());
    MeshUtils::GetSubMesh(source, backward, vList, &bv, &bt, false);
    for (unsigned t : vList) {
        // With five entries, position i in one order is position 4 - i in the other. Triangle 2
        // gets 1 forward and 3 backward, which add up to 4.
        EXPECT_EQ(ft.GetNew(t) + bt.GetNew(t), 4u) << t;
    }
    for (unsigned vID = 0; vID < source.GetMaxVertexID(); ++vID) {
        EXPECT_EQ(fv.GetNew(vID), bv.GetNew(vID)) << vID;
    }
}

// Copied group ids must stay below the target's next group id, or a group made later could collide
// with one of them. Here 7 is the highest, so the next must be at least 8. Both maps are null,
// which the call has to accept.
TEST(MeshUtilsSubMesh, GroupsRaiseTheNextGroupId)
{
    InspectableMesh source;
    meshtest::AddGrid(source, 2, 1);
    source.SetTriangleGroup(2, 7);
    InspectableMesh target;
    MeshUtils::GetSubMesh(source, target, std::vector<unsigned>{2, 3}, nullptr, nullptr, false);
    EXPECT_EQ(target.GetTriangleGroup(0), 7u);
    EXPECT_EQ(target.GetTriangleGroup(1), 0u);
    EXPECT_GE(target.GetNextGroupID(), 8u);
}

// Set 1 holds (9, 9) wherever set 0 holds a value, so reading the wrong set would be noticed. Only
// even vertex ids get values, which leaves odd ones to show that a missing UV stays missing.
TEST(MeshUtilsSubMesh, UVSetZeroIsCopiedOnlyWhereSet)
{
    InspectableMesh source;
    meshtest::AddGrid(source, 2, 2);
    source.AppendUVSet();
    source.InitializeUVSet(0);
    source.AppendUVSet();
    source.InitializeUVSet(1);
    for (unsigned vID = 0; vID < source.GetMaxVertexID(); vID += 2) {
        source.SetUV(vID, 0, Wm4::Vector2f(float(vID), 0.5f));
        source.SetUV(vID, 1, Wm4::Vector2f(9, 9));
    }
    const std::vector<unsigned> vList = {0, 1, 6, 7};
    InspectableMesh target;
    IDMap vertexMap;
    MeshUtils::GetSubMesh(source, target, vList, &vertexMap, nullptr, true);
    // An assertion rather than an expectation, because the loop below reads set 0.
    ASSERT_TRUE(target.HasUVSet(0));
    EXPECT_FALSE(target.HasUVSet(1));
    for (unsigned vID = 0; vID < source.GetMaxVertexID(); ++vID) {
        const unsigned e = vertexMap.GetNew(vID);
        if (e == IMesh::InvalidID) {
            continue;
        }
        Wm4::Vector2f uv;
        // GetUV returns whether the vertex has a value, and uv is compared only where it has one.
        EXPECT_EQ(target.GetUV(e, 0, uv), vID % 2 == 0) << vID;
        if (vID % 2 == 0) {
            EXPECT_EQ(uv, Wm4::Vector2f(float(vID), 0.5f));
        }
    }

    // Without UV set 0 in the source the target's sets stay as they are
    // (emptied by the clear), and none is added.
    InspectableMesh plain;
    meshtest::AddGrid(plain, 1, 1);
    InspectableMesh target2;
    // A vertex with a UV is placed in the target beforehand, so an entry count of 0 at the end
    // must come from the call.
    target2.AppendVertex(Wm4::Vector3f(0, 0, 0));
    target2.AppendUVSet();
    target2.InitializeUVSet(0);
    target2.SetUV(0, 0, Wm4::Vector2f(1, 1));
    MeshUtils::GetSubMesh(plain, target2, std::vector<unsigned>{0}, nullptr, nullptr, true);
    EXPECT_EQ(target2.GetUVSetCount(), 1u);
    EXPECT_EQ(target2.GetUVSetPointer(0)->GetEntryCount(), 0u);
}

// Ids without a live triangle are passed over silently, and an empty list is a valid request for
// an empty mesh.
TEST(MeshUtilsSubMesh, DeadAndEmptyListsAreSkipped)
{
    InspectableMesh source;
    BuildSource(source, 2, 2);
    source.RemoveTriangle(3);
    InspectableMesh target;
    IDMap vertexMap, triangleMap;
    const std::vector<unsigned> vList = {3, 0, 1000, 5};
    MeshUtils::GetSubMesh(source, target, vList, &vertexMap, &triangleMap, false);
    ExpectFaithfulCopy(source, target, vList, vertexMap, triangleMap);
    EXPECT_EQ(target.GetTriangleCount(), 2u);

    // The target and both maps still hold the previous result, so this also checks that a call
    // discards what it finds in them.
    MeshUtils::GetSubMesh(source, target, std::vector<unsigned>(), &vertexMap, &triangleMap, false);
    EXPECT_EQ(target.GetVertexCount(), 0u);
    EXPECT_EQ(target.GetTriangleCount(), 0u);
    for (unsigned vID = 0; vID < source.GetMaxVertexID(); ++vID) {
        EXPECT_EQ(vertexMap.GetNew(vID), IMesh::InvalidID);
    }
    // Triangle 0 mapped to 0 after the first call, so an old entry left in the map would show
    // here.
    EXPECT_EQ(triangleMap.GetNew(0), IMesh::InvalidID);
}

// The maps' storage mode must not change the result: a caller's dense or
// sparse map, or none (a small selection of a large mesh takes the sparse
// path, a large one the dense path).
TEST(MeshUtilsSubMesh, SparseAndDensePathsAgree)
{
    InspectableMesh source;
    BuildSource(source, 40, 30);  // 1271 vertex ids, 2400 triangles
    source.RemoveTriangle(17);
    ASSERT_GT(source.GetMaxVertexID(), 1024u);
    const std::vector<std::vector<unsigned>> lists = {
        {17, 5, 6, 7, 8, 45, 46, 1200, 2399},  // fewer than 2400 / 8: sparse without a map
        [] {
            std::vector<unsigned> v;
            for (unsigned t = 100; t < 700; t += 1) {
                v.push_back(t);
            }
            return v;
        }(),  // 600 triangles: dense without a map
    };
    // The first list has 9 entries, under the 300 that 2400 / 8 gives, and includes the removed
    // triangle 17; the second has 600.
    for (const std::vector<unsigned>& vList : lists) {
        InspectableMesh dense, sparse, none;
        IDMap denseVerts(IDMap::Dense), denseTris(IDMap::Dense), sparseVerts(IDMap::Sparse),
            sparseTris(IDMap::Sparse);
        MeshUtils::GetSubMesh(source, dense, vList, &denseVerts, &denseTris, false);
        MeshUtils::GetSubMesh(source, sparse, vList, &sparseVerts, &sparseTris, false);
        MeshUtils::GetSubMesh(source, none, vList, nullptr, nullptr, false);
        ExpectFaithfulCopy(source, dense, vList, denseVerts, denseTris);
        ExpectFaithfulCopy(source, sparse, vList, sparseVerts, sparseTris);
        for (unsigned vID = 0; vID < source.GetMaxVertexID(); ++vID) {
            // Assertions end the test at the first difference instead of reporting one failure per
            // id.
            ASSERT_EQ(denseVerts.GetNew(vID), sparseVerts.GetNew(vID));
        }
        for (unsigned tID = 0; tID < source.GetMaxTriangleID(); ++tID) {
            ASSERT_EQ(denseTris.GetNew(tID), sparseTris.GetNew(tID));
        }
        for (const InspectableMesh* pOther : {&sparse, &none}) {
            // Equal id bounds are required before going on, since the loops below index both
            // meshes up to the bound of the dense one.
            ASSERT_EQ(pOther->GetMaxVertexID(), dense.GetMaxVertexID());
            ASSERT_EQ(pOther->GetMaxTriangleID(), dense.GetMaxTriangleID());
            for (unsigned vID = 0; vID < dense.GetMaxVertexID(); ++vID) {
                EXPECT_EQ(pOther->GetVertexRef(vID), dense.GetVertexRef(vID));
                EXPECT_EQ(pOther->GetVertexAux(vID), dense.GetVertexAux(vID));
            }
            for (unsigned tID = 0; tID < dense.GetMaxTriangleID(); ++tID) {
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(pOther->GetTriangle(tID)[j], dense.GetTriangle(tID)[j]);
                }
                EXPECT_EQ(pOther->GetTriangleGroup(tID), dense.GetTriangleGroup(tID));
            }
        }
    }
}

// A bit set has no order of its own, so triangles set as 9, 2, 5 are numbered 0, 1, 2 in the order
// 2, 5, 9.
TEST(MeshUtilsSubMesh, BitSetFormTakesIncreasingIds)
{
    InspectableMesh source;
    BuildSource(source, 3, 2);
    xgm::BitSet bits(source.GetMaxTriangleID());
    for (unsigned t : {9u, 2u, 5u}) {
        bits.Set(t);
    }
    InspectableMesh target;
    IDMap vertexMap, triangleMap;
    MeshUtils::GetSubMesh(source, target, bits, &vertexMap, &triangleMap, false);
    EXPECT_EQ(triangleMap.GetNew(2), 0u);
    EXPECT_EQ(triangleMap.GetNew(5), 1u);
    EXPECT_EQ(triangleMap.GetNew(9), 2u);
    // The helper expects ids in list order, so the list given to it has to be ascending here.
    ExpectFaithfulCopy(source, target, {2, 5, 9}, vertexMap, triangleMap);
}

// The 42 stands for earlier content of the vector. It is no id of this four-triangle mesh, so it
// can only remain if the call appends without clearing; the removed id 1 is left out.
TEST(MeshUtilsSubMesh, AllTriangleIdsAreAppended)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    mesh.RemoveTriangle(1);
    std::vector<unsigned> v = {42};
    MeshUtils::GetAllTriangleIDs(mesh, v);
    EXPECT_EQ(v, std::vector<unsigned>({42, 0, 2, 3}));
}

}  // namespace
