// The elementary clean-ups: what each removes, what it leaves and what it counts.

#include <gtest/gtest.h>

#include <boost/random/mersenne_twister.hpp>

#include <cmath>
#include <limits>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/mesh/cleanup.h"
#include "fab/mesh/mesh_utils.h"

namespace {

using namespace quillfab;
using geomtest::Vec3;
using quill::TriMesh;
using FH = OpenMesh::FaceHandle;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;

TEST(Cleanup, EmptyMeshCountsNothing)
{
    TriMesh mesh;
    EXPECT_EQ(0, remove_isolated_vertices(mesh));
    EXPECT_EQ(0, remove_twin_triangles(mesh));
    EXPECT_EQ(0, remove_bubbles(mesh, 10));
    EXPECT_EQ(0, collapse_short_edges(mesh, 10));
    EXPECT_EQ(0, flip_skinny_triangles(mesh, 10, 5, false));
    EXPECT_EQ(0, split_nonmanifold_vertices(mesh));
    EXPECT_EQ(0, check_degenerate_triangles(mesh));
    EXPECT_EQ(0, fill_holes(mesh, std::numeric_limits<double>::max()));
}

TEST(Cleanup, IsolatedVerticesGoAndTheRestStays)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    mesh.add_vertex(TriMesh::Point(5, 5, 5));
    mesh.add_vertex(TriMesh::Point(6, 5, 5));
    EXPECT_EQ(2, remove_isolated_vertices(mesh));
    EXPECT_EQ(8u, mesh.n_vertices());
    EXPECT_NEAR(1.0, measure_volume(mesh), 1e-12);
}

TEST(Cleanup, FreeTwinPairVanishesCompletely)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    const VH a = mesh.add_vertex(TriMesh::Point(3, 0, 0)), b = mesh.add_vertex(TriMesh::Point(4, 0, 0)),
             c = mesh.add_vertex(TriMesh::Point(3, 1, 0));
    mesh.add_face(a, b, c);
    mesh.add_face(c, b, a);
    ASSERT_EQ(14u, mesh.n_faces());
    EXPECT_EQ(2, remove_twin_triangles(mesh));
    EXPECT_EQ(12u, mesh.n_faces());
    EXPECT_EQ(8u, mesh.n_vertices());
    EXPECT_NEAR(1.0, measure_volume(mesh), 1e-12);
}

TEST(Cleanup, BubblesBelowTheThresholdGo)
{
    struct Case
    {
        double threshold;
        int removed;
        double volume_left;
    };
    for (const Case& c : {Case{2, 1, 8}, Case{0, 0, 9}, Case{-1, 0, 9}, Case{1, 0, 9}, Case{8.5, 2, 0}}) {
        TriMesh mesh;
        geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
        geomtest::add_cube(mesh, Vec3(3, 0, 0), 2);
        EXPECT_EQ(c.removed, remove_bubbles(mesh, c.threshold)) << c.threshold;
        EXPECT_NEAR(c.volume_left, measure_volume(mesh), 1e-9) << c.threshold;
        EXPECT_EQ(static_cast<size_t>(12 * (2 - c.removed)), mesh.n_faces());
        EXPECT_EQ(static_cast<size_t>(8 * (2 - c.removed)), mesh.n_vertices());
    }
}

TEST(Cleanup, ShortEdgesUpToTheLimitCollapse)
{
    // A 2 x 2 grid whose middle vertex moves down towards (1, 0): the edge
    // between them is the only short one.
    struct Case
    {
        double middle_y;
        double max_length;
        int collapsed;
    };
    for (const Case& c : {Case{0.5, 0.5, 1}, Case{0.5, 0.4999, 0}, Case{0.0, 0.0, 1}, Case{0.5, -1, 0}}) {
        TriMesh mesh;
        geomtest::add_open_grid(mesh, 2);
        mesh.set_point(VH(4), TriMesh::Point(1, c.middle_y, 0));
        EXPECT_EQ(c.collapsed, collapse_short_edges(mesh, c.max_length)) << c.middle_y << " " << c.max_length;
        EXPECT_EQ(static_cast<size_t>(9 - c.collapsed), mesh.n_vertices());
        EXPECT_EQ(static_cast<size_t>(8 - 2 * c.collapsed), mesh.n_faces());
        EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    }
}

TEST(Cleanup, SkinnyTrianglesFlipAboveTheAngleOnly)
{
    // Two triangles on the edge a-b; the angle opposite it is 90 degrees at c
    // (or about 126.87 degrees with c lower) and about 36.87 at d.
    struct Case
    {
        double c_y;
        double angle;
        int passes;
        int result;  ///< -1: the passes ran out (every pass flipped, so at most -passes)
    };
    const Case cases[] = {
        {1.0, 90.0, 10, 0},       // exactly at the threshold: no flip
        {0.5, 100.0, 10, 1},      // flipped once, then the angles at a and b stay below
        {1.0, 89.99, 10, -1},     // flips back and forth until the passes run out
        {0.5, 100.0, 0, 0},       // no passes
        {0.5, 100.0, -3, 0},
    };
    for (const Case& c : cases) {
        TriMesh mesh;
        const VH a = mesh.add_vertex(TriMesh::Point(0, 0, 0)), b = mesh.add_vertex(TriMesh::Point(2, 0, 0)),
                 cv = mesh.add_vertex(TriMesh::Point(1, c.c_y, 0)), d = mesh.add_vertex(TriMesh::Point(1, -3, 0));
        mesh.add_face(a, b, cv);
        mesh.add_face(b, a, d);
        const double area = mesh.area();
        const int result = flip_skinny_triangles(mesh, c.angle, c.passes, true);
        if (c.result == -1)
            EXPECT_LE(result, -c.passes) << c.c_y << " " << c.angle;
        else
            EXPECT_EQ(c.result, result) << c.c_y << " " << c.angle;
        EXPECT_EQ(2u, mesh.n_faces());
        EXPECT_NEAR(area, mesh.area(), 1e-12);
        const bool flipped = mesh.edge_handle(cv, d).is_valid();
        EXPECT_EQ(c.result == 1, flipped);
    }
}

// A flat strip whose edge a-b has a sliver on one side, its corner c at
// 179.5 degrees, and on the other a triangle to d. Flipping a-b to c-d folds
// the strip when the line c-d meets a-b's line beyond b (one new triangle
// turns over), and leaves a triangle of no area when d lies on the line
// through c and b, or within 1e-8 of the diagonal of it (a cap): those flips
// are not made. Below the middle it is a plain flip.
TEST(Cleanup, SkinnyTriangleFlipsThatFoldAreNotMade)
{
    const double h = std::tan(0.25 * M_PI / 180);  // the angle at c is 179.5
    struct Case
    {
        const char* what;
        double d_x, d_y;
        int result;
    };
    const Case cases[] = {
        {"d beyond b, close to the line", 5, -0.004, 0},
        {"d on the line through c and b", 3, -h, 0},
        {"d a hair off that line", 3, -h - 1e-9, 0},
        {"d below the middle", 1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TriMesh mesh;
        const VH a = mesh.add_vertex(TriMesh::Point(0, 0, 0)), b = mesh.add_vertex(TriMesh::Point(2, 0, 0)),
                 cv = mesh.add_vertex(TriMesh::Point(1, h, 0)), d = mesh.add_vertex(TriMesh::Point(c.d_x, c.d_y, 0));
        // The strip goes on past the sliver: a triangle on b-c that no flip
        // touches.
        const VH e = mesh.add_vertex(TriMesh::Point(3, 0.5, 0));
        mesh.add_face(a, b, cv);
        mesh.add_face(b, a, d);
        mesh.add_face(cv, b, e);
        ASSERT_GT(mesh.calc_sector_angle(mesh.next_halfedge_handle(mesh.find_halfedge(a, b))), 179.4 * M_PI / 180);
        const double area = mesh.area();

        EXPECT_EQ(c.result, flip_skinny_triangles(mesh, 179, 10, false));
        EXPECT_EQ(c.result == 1, mesh.find_halfedge(cv, d).is_valid());
        EXPECT_EQ(c.result == 0, mesh.find_halfedge(a, b).is_valid());
        EXPECT_EQ(3u, mesh.n_faces());
        // Nothing overlaps: every face still faces up and covers what it
        // covered.
        for (const FH f : mesh.faces()) EXPECT_GT(mesh.calc_face_normal(f)[2], 0) << f.idx();
        EXPECT_NEAR(area, mesh.area(), 1e-12);
    }
}

TEST(Cleanup, NonManifoldBoundaryVerticesSplitPerFan)
{
    TriMesh bowtie;
    geomtest::add_bowtie(bowtie);
    EXPECT_EQ(1, split_nonmanifold_vertices(bowtie));
    EXPECT_EQ(8u, bowtie.n_vertices());
    EXPECT_EQ(4u, bowtie.n_faces());
    EXPECT_EQ(2u, get_connected_components(bowtie).size());
    for (VH v : bowtie.vertices()) EXPECT_LE(vertex_fans(bowtie, v).size(), 1u) << v.idx();
    EXPECT_EQ("", geomtest::connectivity_fault(bowtie));

    // A triangle with two such corners, each touching one more triangle;
    // added first or last, so that it falls in the first or a later fan.
    for (bool shared_first : {true, false}) {
        TriMesh mesh;
        const VH a = mesh.add_vertex(TriMesh::Point(0, 0, 0)), b = mesh.add_vertex(TriMesh::Point(1, 0, 0)),
                 c = mesh.add_vertex(TriMesh::Point(0, 1, 0));
        const VH a1 = mesh.add_vertex(TriMesh::Point(-1, -0.5, 0)), a2 = mesh.add_vertex(TriMesh::Point(-0.5, -1, 0));
        const VH b1 = mesh.add_vertex(TriMesh::Point(2, -0.5, 0)), b2 = mesh.add_vertex(TriMesh::Point(2, 0.5, 0));
        if (shared_first) mesh.add_face(a, b, c);
        mesh.add_face(a, a1, a2);
        mesh.add_face(b, b1, b2);
        if (!shared_first) mesh.add_face(a, b, c);
        const double area = mesh.area();
        EXPECT_EQ(2, split_nonmanifold_vertices(mesh)) << shared_first;
        EXPECT_EQ(3u, mesh.n_faces());
        EXPECT_EQ(9u, mesh.n_vertices());
        EXPECT_EQ(3u, get_connected_components(mesh).size());
        EXPECT_NEAR(area, mesh.area(), 1e-12);
        for (VH v : mesh.vertices()) EXPECT_LE(vertex_fans(mesh, v).size(), 1u) << v.idx();
        EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    }
}

TEST(Cleanup, HoleFillingWrappersReportTheCore)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    mesh.delete_face(FH(0), false);
    mesh.garbage_collection();
    HH boundary;
    for (HH h : mesh.halfedges())
        if (mesh.is_boundary(h)) boundary = h;
    const auto loop = mesh.boundary_loop(boundary);
    EXPECT_FALSE(fill_hole(mesh, loop, 1.0));
    EXPECT_EQ(11u, mesh.n_faces());
    EXPECT_TRUE(fill_hole(mesh, loop, 10.0));
    EXPECT_NEAR(1.0, measure_volume(mesh), 1e-12);

    mesh.delete_face(FH(3), false);
    mesh.garbage_collection();
    EXPECT_EQ(1, fill_holes(mesh, std::numeric_limits<double>::max()));
    EXPECT_EQ(0, fill_holes(mesh, std::numeric_limits<double>::max()));
}

TEST(Cleanup, JitterMovesEqualMeshesAlikeWithinTheRadius)
{
    TriMesh first, second;
    geomtest::add_sphere(first, 6, 8, 1.0);
    geomtest::add_sphere(second, 6, 8, 1.0);
    const TriMesh original = first;
    const double r = 0.05;
    jitter_positions(first, r);
    jitter_positions(second, r);
    boost::random::mt19937 random;
    for (size_t i = 0; i < first.n_vertices(); ++i) {
        const VH v(static_cast<int>(i));
        EXPECT_EQ(first.point(v), second.point(v)) << i;
        const Vec3 p = quill::to_vector(original.point(v));
        EXPECT_LE((quill::to_vector(first.point(v)) - p).length(), r);
        EXPECT_EQ(jitter_position<3>(p, r, random), quill::to_vector(first.point(v))) << i;
    }
    EXPECT_NE(original.point(VH(0)), first.point(VH(0)));
}

TEST(Cleanup, JitterWithoutAPositiveRadiusLeavesTheMesh)
{
    for (double r : {0.0, -0.5}) {
        TriMesh mesh;
        geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
        const TriMesh original = mesh;
        jitter_positions(mesh, r);
        for (VH v : mesh.vertices()) EXPECT_EQ(original.point(v), mesh.point(v));
    }
}

}  // namespace
