// Appending triangles must give the same mesh on a fresh mesh and on one
// cleared with its memory kept: triangle and edge ids, every vertex's
// triangle and edge order (overflow chains included), non-manifold edges and
// their extra triangles. Clear keeps the non-manifold bookkeeping's maps, so
// an edge id that comes again must not inherit an old edge's extra triangles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"

namespace {

using xgm::VFTriangleMesh;

struct TriangleList
{
    const char* pName;
    unsigned nVertices;
    std::vector<unsigned> vCorners;  // three per triangle
};

// A strip of quads, a fan of 12 (lists past their inline entries) and four
// triangles on one edge (a non-manifold edge with two extra triangles).
std::vector<TriangleList> Lists()
{
    std::vector<TriangleList> v;
    TriangleList strip{"strip", 12, {}};
    for (unsigned i = 0; i < 5; ++i) {
        strip.vCorners.insert(strip.vCorners.end(), {i, i + 1, i + 7, i, i + 7, i + 6});
    }
    v.push_back(strip);
    TriangleList fan{"fan", 13, {}};
    for (unsigned i = 1; i <= 12; ++i) {
        fan.vCorners.insert(fan.vCorners.end(), {0, i, i % 12 + 1});
    }
    v.push_back(fan);
    v.push_back({"fin", 6, {0, 1, 2, 1, 0, 3, 0, 1, 4, 5, 1, 0, 2, 1, 5}});
    return v;
}

std::vector<unsigned> Walk(const VFTriangleMesh& mesh, unsigned vID, bool bEdges)
{
    xgm::IMesh::VtxNbrIterator it;
    it.vID = vID;
    std::vector<unsigned> vIDs;
    if (bEdges) {
        mesh.BeginVtxEdges(it);
        for (unsigned e = mesh.GetNextVtxEdge(it); e != VFTriangleMesh::InvalidID; e = mesh.GetNextVtxEdge(it)) {
            vIDs.push_back(e);
        }
    } else {
        mesh.BeginVtxTriangles(it);
        for (unsigned t = mesh.GetNextVtxTriangle(it); t != VFTriangleMesh::InvalidID; t = mesh.GetNextVtxTriangle(it)) {
            vIDs.push_back(t);
        }
    }
    return vIDs;
}

void ExpectSame(const VFTriangleMesh& a, const VFTriangleMesh& b, const std::string& sCase)
{
    ASSERT_EQ(a.GetMaxTriangleID(), b.GetMaxTriangleID()) << sCase;
    ASSERT_EQ(a.GetMaxEdgeID(), b.GetMaxEdgeID()) << sCase;
    for (unsigned t = 0; t < a.GetMaxTriangleID(); ++t) {
        unsigned ta[3], tb[3];
        a.GetTriangle(t, ta);
        b.GetTriangle(t, tb);
        EXPECT_EQ(std::vector<unsigned>(ta, ta + 3), std::vector<unsigned>(tb, tb + 3)) << sCase << " triangle " << t;
    }
    for (unsigned e = 0; e < a.GetMaxEdgeID(); ++e) {
        ASSERT_EQ(a.IsEdge(e), b.IsEdge(e)) << sCase << " edge " << e;
        if (!a.IsEdge(e)) {
            continue;
        }
        unsigned va[2], vb[2];
        std::vector<unsigned> vTrisA, vTrisB;
        a.GetEdge(e, va, vTrisA);
        b.GetEdge(e, vb, vTrisB);
        EXPECT_EQ(std::vector<unsigned>(va, va + 2), std::vector<unsigned>(vb, vb + 2)) << sCase << " edge " << e;
        EXPECT_EQ(vTrisA, vTrisB) << sCase << " edge " << e;
        EXPECT_EQ(a.IsNonManifold(e), b.IsNonManifold(e)) << sCase << " edge " << e;
    }
    for (auto it = a.VerticesBegin(); it != a.VerticesEnd(); ++it) {
        ASSERT_TRUE(b.IsVertex(*it)) << sCase;
        EXPECT_EQ(a.GetVertexRefCount(*it), b.GetVertexRefCount(*it)) << sCase << " vertex " << *it;
        for (bool bEdges : {false, true}) {
            EXPECT_EQ(Walk(a, *it, bEdges), Walk(b, *it, bEdges)) << sCase << " vertex " << *it;
        }
    }
}

void Build(VFTriangleMesh& mesh, const TriangleList& list)
{
    for (unsigned i = 0; i < list.nVertices; ++i) {
        mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(i % 3), 0.0f));
    }
    for (size_t t = 0; t + 2 < list.vCorners.size(); t += 3) {
        const unsigned* c = &list.vCorners[t];
        EXPECT_EQ(mesh.AppendTriangle(c[0], c[1], c[2]), t / 3) << list.pName;
    }
}

TEST(VFTriangleMeshBuildTest, AMeshClearedWithItsMemoryKeptBuildsAsAFreshOne)
{
    const std::vector<TriangleList> vLists = Lists();
    for (const TriangleList& list : vLists) {
        for (const TriangleList& before : vLists) {
            VFTriangleMesh fresh, reused;
            Build(reused, before);
            reused.Clear(true);
            Build(fresh, list);
            Build(reused, list);
            ExpectSame(fresh, reused, std::string(list.pName) + " after " + before.pName);
        }
    }
}

}  // namespace
