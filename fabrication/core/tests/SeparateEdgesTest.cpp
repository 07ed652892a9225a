// Cutting meshes along edges.

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <set>

#include "TestMeshes.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"

namespace {

using quill::TriMesh;
using quilltest::Vec3;
using VH = TriMesh::VertexHandle;
using HH = TriMesh::HalfedgeHandle;
using EH = TriMesh::EdgeHandle;
using FH = TriMesh::FaceHandle;

struct CutCase
{
    const char* label;
    std::function<void(TriMesh&)> build;
    int from, to;         // the edge to cut, by its end vertices
    size_t edges;         // edges returned
    int new_vertices;     // end vertices split off
    int loops;            // boundary loops afterwards
    bool parallel_edges;  // the cut leaves two edges between its ends
};

TEST(SeparateEdgeTest, CutsGiveBoundaryEdgesAndSplitEndsThatFallApart)
{
    const CutCase cases[] = {
        // Both ends keep one (opened) fan: a slit whose two sides join the
        // same two vertices.
        {"interior edge of a closed cube", [](TriMesh& m) { quilltest::make_cube(m); }, 0, 3, 2, 0, 1, true},
        // The boundary end falls apart into two fans and is split; the cut
        // opens into the outer boundary.
        {"edge from the rim inwards", [](TriMesh& m) { quilltest::make_grid(m, 2); }, 1, 4, 2, 1, 1, false},
        // A diagonal across a square: the two triangles come apart.
        {"edge across the mesh", [](TriMesh& m) { quilltest::make_grid(m, 1); }, 0, 3, 2, 2, 2, false},
        {"boundary edge", [](TriMesh& m) { quilltest::make_grid(m, 1); }, 0, 1, 1, 0, 1, false},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.label);
        TriMesh m;
        c.build(m);
        const size_t vertices = m.n_vertices(), faces = m.n_faces();
        const EH e = m.edge_handle(VH(c.from), VH(c.to));
        ASSERT_TRUE(e.is_valid());

        const std::vector<EH> cut = m.separate_edge(e);
        ASSERT_EQ(c.edges, cut.size());
        EXPECT_EQ(e, cut[0]);
        for (EH g : cut) EXPECT_TRUE(m.is_boundary(g));
        EXPECT_EQ(vertices + size_t(c.new_vertices), m.n_vertices());
        EXPECT_EQ(faces, m.n_faces());
        EXPECT_EQ(c.loops, quilltest::boundary_loop_count(m));
        EXPECT_EQ("", quilltest::connectivity_fault(m, c.parallel_edges));
        EXPECT_TRUE(quilltest::is_manifold(m));
    }
}

TEST(SeparateEdgeTest, ATunnelCutAlongOneEdgeClosesWithOneTriangleOnEachSide)
{
    // An edge whose two ends lie on the rim: cutting it leaves two rims of
    // three vertices, each closed by one face on them in walking order.
    TriMesh m;
    quilltest::make_grid(m, 1);
    const std::vector<EH> cut = m.separate_edge(m.edge_handle(VH(0), VH(3)));
    ASSERT_EQ(2u, cut.size());
    for (EH e : cut) {
        ASSERT_TRUE(m.is_boundary(e));
        const HH free = m.is_boundary(m.halfedge_handle(e, 0)) ? m.halfedge_handle(e, 0) : m.halfedge_handle(e, 1);
        std::vector<VH> rim;
        for (HH h : m.boundary_loop(free)) rim.push_back(m.to_vertex_handle(h));
        ASSERT_EQ(3u, rim.size());
        EXPECT_TRUE(m.add_face(rim[0], rim[1], rim[2]).is_valid());
    }
    EXPECT_FALSE(m.has_boundary());
    EXPECT_EQ("", quilltest::connectivity_fault(m));
    EXPECT_TRUE(quilltest::is_manifold(m));
}

TEST(SeparateEdgesTest, CuttingATunnelAlongATriangleOfEdges)
{
    // A torus whose tube has three sides: the edges around the tube at one
    // place form a triangle that bounds no face. Cutting along all three
    // splits each corner in two; the two cuts are closed like the repair of
    // an edge that cannot be collapsed does it, and a sphere remains.
    TriMesh m;
    quilltest::make_torus(m, 6, 3, 2, 0.5);
    ASSERT_EQ(0, quilltest::euler_characteristic(m));
    const VH a(0), b(1), x(2);
    const std::vector<EH> ring = {m.edge_handle(a, b), m.edge_handle(b, x), m.edge_handle(x, a)};
    for (EH e : ring) ASSERT_TRUE(e.is_valid());

    const std::vector<VH> touched = m.separate_edges(ring);
    ASSERT_EQ(6u, touched.size());
    const std::set<int> originals = {touched[0].idx(), touched[2].idx(), touched[4].idx()};
    EXPECT_EQ((std::set<int>{0, 1, 2}), originals);  // each corner, then its copy
    for (int i : {1, 3, 5}) EXPECT_GE(touched[i].idx(), 18);
    for (VH v : touched) EXPECT_TRUE(m.is_boundary(v));
    EXPECT_EQ(2, quilltest::boundary_loop_count(m));
    EXPECT_EQ("", quilltest::connectivity_fault(m));
    EXPECT_TRUE(quilltest::is_manifold(m));

    int filled = 0;
    for (VH v : touched) {
        const HH out = m.halfedge_handle(v);
        if (out.is_valid() && !m.is_boundary(out)) continue;
        EXPECT_EQ(1u, m.fill_hole(m.boundary_loop(out), INFINITY).size());
        if (++filled == 2) break;
    }
    EXPECT_EQ(2, filled);
    EXPECT_FALSE(m.has_boundary());
    EXPECT_EQ(2, quilltest::euler_characteristic(m));
    EXPECT_EQ("", quilltest::connectivity_fault(m));
    EXPECT_TRUE(quilltest::is_manifold(m));
    EXPECT_GT(m.volume(), 0);
}

TEST(SeparateEdgesTest, RepeatedAndBoundaryEdgesAreCutOnceOrLeft)
{
    TriMesh m;
    quilltest::make_grid(m, 2);
    const EH inner = m.edge_handle(VH(1), VH(4));
    const EH rim = m.edge_handle(VH(0), VH(1));
    const std::vector<VH> touched = m.separate_edges({inner, rim, inner});
    EXPECT_EQ(3u, touched.size());  // 1, its copy, 4
    EXPECT_EQ(1, quilltest::boundary_loop_count(m));
    EXPECT_EQ("", quilltest::connectivity_fault(m));

    m.delete_face(m.face_handle(m.halfedge_handle(rim, 0)).is_valid() ? m.face_handle(m.halfedge_handle(rim, 0))
                                                                       : m.face_handle(m.halfedge_handle(rim, 1)),
                  true);
    EXPECT_THROW(m.separate_edges({rim}), quill::debug::assertion_error);  // a deleted edge
}

}  // namespace
