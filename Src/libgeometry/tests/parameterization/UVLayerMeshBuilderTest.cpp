// The UV layer builder of cut meshes: cut vertices shared across a cut edge
// (whatever the order of the calls or of the edge's ends) and split across a
// UV seam, clamped parameters, reused corner vertices, exact triangle ids and
// face groups.

#include <gtest/gtest.h>

#include <vector>

#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "parameterization/UVLayerMeshBuilder.h"

namespace {

using Wm4::Vector3f;
using xgm::UVLayerMesh;
using xgm::UVLayerMeshBuilder;
using xgm::VFTriangleMesh;

// Base: 0 (0, 0), 1 (1, 0), 2 (0, 1), 3 (1, 1); triangle 0 = (0, 1, 2) in
// face group 5, triangle 1 = (1, 3, 2) in group 9, sharing the edge 1-2.
// Without a seam the layer has one UV vertex per base vertex, at its
// position. With a seam triangle 1 has UV vertices of its own: base 1 at
// (2, 0), base 3 at (3, 0), base 2 at (2, 1); triangle 0 then has base 1 at
// (0.5, 0) and base 2 at (0, 0.5).
struct Source
{
    VFTriangleMesh base;
    UVLayerMesh layer;

    explicit Source(bool bSeam)
    {
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)}) {
            base.AppendVertex(p);
        }
        base.AppendTriangle(0, 1, 2);
        base.AppendTriangle(1, 3, 2);
        layer.SetBaseMesh(&base);
        if (!bSeam) {
            for (unsigned v = 0; v < 4; ++v) {
                layer.AppendVertex(base.GetVertexRef(v));
            }
            layer.AppendTriangle(0, 1, 2);
            layer.AppendTriangle(1, 3, 2);
        } else {
            const unsigned a0 = layer.AppendVertex(Vector3f(0, 0, 0));
            const unsigned a1 = layer.AppendVertex(Vector3f(0.5f, 0, 0));
            const unsigned a2 = layer.AppendVertex(Vector3f(0, 0.5f, 0));
            const unsigned b1 = layer.AppendVertex(Vector3f(2, 0, 0));
            const unsigned b3 = layer.AppendVertex(Vector3f(3, 0, 0));
            const unsigned b2 = layer.AppendVertex(Vector3f(2, 1, 0));
            layer.AppendTriangle(a0, a1, a2);
            layer.AppendTriangle(b1, b3, b2);
        }
        layer.SetTriangleGroup(0, 5);
        layer.SetTriangleGroup(1, 9);
    }
};

// The plane keeps base vertices 0, 1 and 3 and cuts the edge 1-2 at t (from
// vertex 1), and the edges 0-2 and 3-2 half way. Triangle 0 gives output
// triangles 10 and 11, triangle 1 gives 12 and 13; triangle 1 names the
// shared edge from vertex 2.
void CutTriangle0(UVLayerMeshBuilder& builder, const Source& s, double t)
{
    builder.AppendTriangleTwoCorners(s.base, s.layer, 0, 0, 1, 1, 2, t, 10);
    builder.AppendTriangleOneCorner(s.base, s.layer, 0, 0, 1, 2, t, 0, 2, 0.5, 11);
}
void CutTriangle1(UVLayerMeshBuilder& builder, const Source& s, double t)
{
    builder.AppendTriangleTwoCorners(s.base, s.layer, 1, 1, 3, 2, 1, 1.0 - t, 12);
    builder.AppendTriangleOneCorner(s.base, s.layer, 1, 3, 3, 2, 0.5, 2, 1, 1.0 - t, 13);
}

TEST(UVLayerMeshBuilder, CutVerticesAreSharedAcrossACutEdgeAndSplitAcrossASeam)
{
    struct Case
    {
        bool bSeam;
        bool bTriangle1First;
        double t;
        // Fraction of the UV edge from base vertex 1's UV toward base 2's.
        float fExpected;
    };
    const Case cases[] = {
        {false, false, 0.25, 0.25f}, {false, true, 0.25, 0.25f}, {true, false, 0.25, 0.25f},
        {true, true, 0.25, 0.25f},   {false, false, 0.0, 0.0f},  {true, true, 1.0, 1.0f},
        {false, true, 1.5, 1.0f},    {true, false, -0.5, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seam " << c.bSeam << " triangle 1 first " << c.bTriangle1First
                                          << " t " << c.t);
        const Source s(c.bSeam);
        UVLayerMesh out;
        VFTriangleMesh outBase;
        UVLayerMeshBuilder builder;
        builder.Initialize(&out, &outBase);
        if (c.bTriangle1First) {
            CutTriangle1(builder, s, c.t);
            CutTriangle0(builder, s, c.t);
        } else {
            CutTriangle0(builder, s, c.t);
            CutTriangle1(builder, s, c.t);
        }
        for (unsigned t : {10u, 11u, 12u, 13u}) {
            ASSERT_TRUE(out.IsTriangle(t)) << t;
            EXPECT_EQ(out.GetTriangleGroup(t), t < 12 ? 5u : 9u) << t;
        }
        EXPECT_EQ(out.GetTriangleCount(), 4u);
        EXPECT_GE(out.GetNextGroupID(), 10u);

        const unsigned vCut0 = out.GetTriangle(10)[2];
        const unsigned vCut1 = out.GetTriangle(12)[2];
        EXPECT_EQ(out.GetTriangle(11)[1], vCut0);
        EXPECT_EQ(out.GetTriangle(13)[2], vCut1);
        const unsigned vCorner1Side0 = out.GetTriangle(10)[1];
        const unsigned vCorner1Side1 = out.GetTriangle(12)[0];
        // The UVs of base vertices 1 and 2 on each side.
        const Vector3f a1 = c.bSeam ? Vector3f(0.5f, 0, 0) : Vector3f(1, 0, 0);
        const Vector3f a2 = c.bSeam ? Vector3f(0, 0.5f, 0) : Vector3f(0, 1, 0);
        const Vector3f b1 = c.bSeam ? Vector3f(2, 0, 0) : Vector3f(1, 0, 0);
        const Vector3f b2 = c.bSeam ? Vector3f(2, 1, 0) : Vector3f(0, 1, 0);
        const Vector3f vExpected0 = a1 + (a2 - a1) * c.fExpected;
        const Vector3f vExpected1 = b1 + (b2 - b1) * c.fExpected;
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(out.GetVertexRef(vCut0)[k], vExpected0[k], 1e-6f);
            EXPECT_NEAR(out.GetVertexRef(vCut1)[k], vExpected1[k], 1e-6f);
        }
        if (c.bSeam) {
            EXPECT_NE(vCut0, vCut1);
            EXPECT_NE(vCorner1Side0, vCorner1Side1);
        } else {
            EXPECT_EQ(vCut0, vCut1);
            EXPECT_EQ(vCorner1Side0, vCorner1Side1);
        }
        // A cut at an end is a new vertex, not the corner's own.
        EXPECT_NE(vCut0, vCorner1Side0);
        // Corners 0, 1, 3 (one or two copies of 1), cut points on 1-2 (one or
        // two), on 0-2 and on 3-2.
        EXPECT_EQ(out.GetVertexCount(), c.bSeam ? 8u : 6u);
    }
}

TEST(UVLayerMeshBuilder, CopiedTrianglesReuseVerticesAndKeepIdsAndGroups)
{
    const Source s(true);
    UVLayerMesh out;
    VFTriangleMesh outBase;
    UVLayerMeshBuilder builder;
    builder.Initialize(&out, &outBase);
    CutTriangle0(builder, s, 0.5);
    const unsigned nBefore = out.GetVertexCount();
    builder.CopyTriangle(s.layer, 0, 40);
    ASSERT_TRUE(out.IsTriangle(40));
    // Corners 0 and 1 were used by the cut triangles; only corner 2 is new.
    EXPECT_EQ(out.GetVertexCount(), nBefore + 1);
    EXPECT_EQ(out.GetTriangle(40)[0], out.GetTriangle(10)[0]);
    EXPECT_EQ(out.GetTriangle(40)[1], out.GetTriangle(10)[1]);
    EXPECT_EQ(out.GetVertexRef(out.GetTriangle(40)[2]), Vector3f(0, 0.5f, 0));
    EXPECT_EQ(out.GetTriangleGroup(40), 5u);

    builder.CopyTriangle(s.layer, 1, 3);
    ASSERT_TRUE(out.IsTriangle(3));
    EXPECT_EQ(out.GetTriangleGroup(3), 9u);
    EXPECT_EQ(out.GetVertexRef(out.GetTriangle(3)[1]), Vector3f(3, 0, 0));

    // A source triangle the layer lacks adds nothing.
    const unsigned nVertices = out.GetVertexCount();
    builder.CopyTriangle(s.layer, 7, 41);
    builder.AppendTriangleTwoCorners(s.base, s.layer, 7, 0, 1, 1, 2, 0.5, 42);
    builder.AppendTriangleOneCorner(s.base, s.layer, 7, 0, 1, 2, 0.5, 0, 2, 0.5, 43);
    EXPECT_FALSE(out.IsTriangle(41));
    EXPECT_FALSE(out.IsTriangle(42));
    EXPECT_FALSE(out.IsTriangle(43));
    EXPECT_EQ(out.GetVertexCount(), nVertices);
    EXPECT_EQ(builder.MapCornerVertex(s.base, s.layer, 7, 0), xgm::IMesh::InvalidID);
    // A vertex that is no corner of the triangle maps to nothing.
    EXPECT_EQ(builder.MapCornerVertex(s.base, s.layer, 0, 3), xgm::IMesh::InvalidID);
}

}  // namespace
