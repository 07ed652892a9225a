// Removal of near-contacts: edge pairs, vertices over faces and edges through
// two faces are pushed apart by reproducible random moves; corners are cut
// where an edge runs along them; runs that do not settle end with an error.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "IntersectionTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/primitive_removal.h"
#include "quill/OVec.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using Mesh = quill::TriMesh;
using Tri = quill::Vector<int, 3>;

const double mindist = 1e-3;
const double delta = 1e-2;
const double lo = mindist + (delta - mindist) / 10;

Vec3 At(const Mesh& mesh, int v)
{
    return quill::to_vector(mesh.point(Mesh::VertexHandle(v)));
}

std::vector<Vec3> Positions(const Mesh& mesh)
{
    std::vector<Vec3> positions;
    for (const auto v : mesh.vertices()) positions.push_back(At(mesh, v.idx()));
    return positions;
}

quillfab::segment_t<3> Segment(const Mesh& mesh, int a, int b)
{
    return {At(mesh, a), At(mesh, b)};
}

TEST(PrimitiveRemovalTest, NothingCloseMovesNothing)
{
    Mesh mesh;
    add_sphere(mesh, 8, 12, 1);
    add_sphere(mesh, 8, 12, 1, Vec3(0.7, 0.3, 0.2));
    const auto before = Positions(mesh);
    quillfab::remove_primitive_intersections(mesh, 1e-7, 1e-5);
    EXPECT_EQ(before, Positions(mesh));
}

// Edges 0-1 and 3-4 run parallel in z = 0, 0.5 mindist apart, their faces
// on either side (so edge 3-5 also starts close to 0-1). Every push is
// across the plane: only z changes, and the edges end farther apart.
TEST(PrimitiveRemovalTest, ParallelEdgesMoveApartAcrossTheirPlane)
{
    Mesh mesh;
    const double gap = 0.5 * mindist;
    add_faces(mesh,
              {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0.5, -1, 0), Vec3(0, gap, 0), Vec3(1, gap, 0), Vec3(0.5, 1, 0)},
              {Tri(0, 1, 2), Tri(3, 5, 4)});
    const auto before = Positions(mesh);
    quillfab::remove_primitive_intersections(mesh, mindist, delta);

    const auto after = Positions(mesh);
    EXPECT_NE(before, after);
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(before[v][0], after[v][0]) << v;
        EXPECT_EQ(before[v][1], after[v][1]) << v;
        EXPECT_LT(std::fabs(after[v][2]), 2 * delta) << v;
    }
    EXPECT_EQ(after[0][2], after[1][2]);
    EXPECT_GT(Segment(mesh, 0, 1).distance(Segment(mesh, 3, 4)), mindist);
    EXPECT_FALSE(quillfab::has_degenerate_intersections(mesh, mindist));
}

// push_edges_apart on its own: the axis of the move for skew, parallel and
// collinear edges (a normal of the common line for collinear ones: its
// smallest component zeroed, the other two swapped).
TEST(PrimitiveRemovalTest, PushDirections)
{
    struct Case
    {
        const char* name;
        Vec3 a0, a1, b0, b1;  // the edges' points: a0-a1 and b0-b1
        Vec3 n;               // the direction edge a moves in
    };
    const std::vector<Case> cases = {
        {"crossing above each other", Vec3(0, 0, 1), Vec3(2, 0, 1), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(0, 0, 1)},
        {"parallel in z = 0", Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 1, 0), Vec3(2, 1, 0), Vec3(0, 0, 1)},
        {"parallel in x = 0", Vec3(0, 0, 0), Vec3(0, 0, 2), Vec3(0, 1, 0), Vec3(0, 1, 2), Vec3(1, 0, 0)},
        {"collinear along x", Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0), Vec3(5, 0, 0), Vec3(0, 1, 0)},
        {"collinear along y", Vec3(0, 0, 0), Vec3(0, 2, 0), Vec3(0, 3, 0), Vec3(0, 5, 0), Vec3(1, 0, 0)},
        {"on top of each other", Vec3(0, 0, 0), Vec3(0, 0, 2), Vec3(0, 0, 0), Vec3(0, 0, 2), Vec3(1, 0, 0)},
    };
    const double r = 0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        // Each edge is the first edge of its own face: (a0, a1) and (b0, b1).
        add_faces(mesh, {c.a0, c.a1, c.a0 + Vec3(7, 7, 7), c.b0, c.b1, c.b0 - Vec3(7, 7, 7)},
                  {Tri(0, 1, 2), Tri(3, 4, 5)});
        const auto ea = mesh.edge_handle(Mesh::VertexHandle(0), Mesh::VertexHandle(1));
        const auto eb = mesh.edge_handle(Mesh::VertexHandle(3), Mesh::VertexHandle(4));
        quillfab::push_edges_apart(mesh, ea, eb, r);
        const Vec3 moved = At(mesh, 0) - c.a0;
        // The sign follows the edges' directions; the axis is what matters.
        EXPECT_NEAR(r, std::fabs(moved.dot(c.n)), 1e-12);
        EXPECT_NEAR(r, moved.length(), 1e-12);
        EXPECT_EQ(moved, At(mesh, 1) - c.a1);
        EXPECT_EQ(-moved, At(mesh, 3) - c.b0);
        EXPECT_EQ(-moved, At(mesh, 4) - c.b1);
        EXPECT_EQ(c.a0 + Vec3(7, 7, 7), At(mesh, 2));
    }
}

// Vertex 3 lies 0.5 mindist above or below face 0; its own face stays far.
// The vertex moves away from the face along the normal and the face's
// corners the other way, by one r.
TEST(PrimitiveRemovalTest, VertexAndFaceMoveApartAlongTheNormal)
{
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        Mesh mesh;
        const double h = side * 0.5 * mindist;
        add_faces(mesh, {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0), Vec3(1, 1, h), Vec3(0, 4, 2), Vec3(2, 4, 2)},
                  {Tri(0, 1, 2), Tri(3, 5, 4)});
        quillfab::remove_primitive_intersections(mesh, mindist, delta);

        const double r = At(mesh, 3)[2] - h;
        EXPECT_GE(side * r, lo);
        EXPECT_LT(side * r, delta);
        for (int v = 0; v < 3; ++v) EXPECT_EQ(-r, At(mesh, v)[2]) << v;
        EXPECT_EQ(2, At(mesh, 4)[2]);
        const quillfab::triangle_t<3> face{At(mesh, 0), At(mesh, 1), At(mesh, 2)};
        const double distafter = quillfab::dist_point_triangle(At(mesh, 3), face);
        EXPECT_GT(distafter, mindist);
        EXPECT_LT(distafter, 2 * delta + mindist);
    }
}

// Faces 0 and 1 share only the corner g (vertex 0) and open at a small angle
// to each other; the vertical edge of face 2 crosses both 0.01 from g, where
// they lie 5e-4 apart. Pushing the faces apart there would hardly move the
// crossings, so both corners are cut off first (two split edges each).
TEST(PrimitiveRemovalTest, EdgeAlongACornerCutsTheCorners)
{
    Mesh mesh;
    add_faces(mesh,
              {Vec3(0, 0, 0), Vec3(1, -0.5, 0), Vec3(1, 0.5, 0), Vec3(1, -0.5, 0.05), Vec3(1, 0.5, 0.05),
               Vec3(0.01, 0, -1), Vec3(0.01, 0, 1), Vec3(2, 0, 0)},
              {Tri(0, 1, 2), Tri(0, 3, 4), Tri(5, 7, 6)});
    ASSERT_EQ(3u, mesh.n_faces());
    ASSERT_TRUE(quillfab::has_degenerate_intersections(mesh, mindist));

    quillfab::remove_primitive_intersections(mesh, mindist, delta);
    EXPECT_EQ(12u, mesh.n_vertices());
    EXPECT_EQ(7u, mesh.n_faces());
    EXPECT_EQ("", connectivity_fault(mesh));
    // Each new vertex lies on a side of face 0 or 1 through g.
    for (int v = 8; v < 12; ++v) EXPECT_LT(At(mesh, v).length(), 0.1) << v;
    EXPECT_FALSE(quillfab::has_degenerate_intersections(mesh, mindist));
}

TEST(PrimitiveRemovalTest, MindistMustBeBelowDelta)
{
    Mesh mesh;
    add_faces(mesh, {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0), Vec3(1, 1, 1e-4), Vec3(0, 4, 2), Vec3(2, 4, 2)},
              {Tri(0, 1, 2), Tri(3, 5, 4)});
    const auto before = Positions(mesh);
    for (const double d : {mindist, 0.5 * mindist}) {
        try {
            quillfab::remove_primitive_intersections(mesh, mindist, d);
            ADD_FAILURE() << "no assertion for delta " << d;
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ("mindist < delta", e.condition());
            EXPECT_EQ("quillfab::remove_primitive_intersections", e.function());
        }
    }
    EXPECT_EQ(before, Positions(mesh));
}

// Two edges crossing far from the origin, where every move (and the jitter)
// is lost to rounding: the crossing is found again in every sweep.
TEST(PrimitiveRemovalTest, ARecurringConfigurationJittersOnceThenGivesUp)
{
    const double far = 1e8;
    Mesh mesh;
    add_faces(mesh,
              {Vec3(far, far, far), Vec3(far + 2, far, far), Vec3(far, far + 2, far), Vec3(far + 1, far, far - 1),
               Vec3(far + 1, far, far + 1), Vec3(far + 1, far - 1, far)},
              {Tri(0, 1, 2), Tri(3, 5, 4)});
    testing::internal::CaptureStdout();
    try {
        quillfab::remove_primitive_intersections(mesh, 1e-9, 2e-9);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string("MeshIntersections: jittering didn't help, can't resolve self intersections. Giving up."),
                  e.what());
    }
    EXPECT_EQ("restarted remove_self_intersections more than 10 times, jittering.\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ("", connectivity_fault(mesh));
}

// A collinear face gives no normal to push along: the vertex beside it moves
// along the face's line and stays as close. The check after the move reaches
// the caller as an assertion, with a valid mesh.
TEST(PrimitiveRemovalTest, AFailedCheckAfterAMoveThrows)
{
    Mesh mesh;
    add_faces(mesh, {Vec3(), Vec3(), Vec3()}, {Tri(0, 1, 2)});
    // The face's first corner, where its (arbitrary) normal is pinned, in the
    // middle of the line.
    const auto corners = mesh.vertex_handles(Mesh::FaceHandle(0));
    mesh.set_point(corners[0], Mesh::Point(1, 0, 0));
    mesh.set_point(corners[1], Mesh::Point(0, 0, 0));
    mesh.set_point(corners[2], Mesh::Point(2, 0, 0));
    mesh.add_vertex(Mesh::Point(1, 0.5 * mindist, 0));
    try {
        quillfab::remove_primitive_intersections(mesh, mindist, delta);
        ADD_FAILURE() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("distafter > mindist", e.condition());
    }
    EXPECT_EQ("", connectivity_fault(mesh));
}

TEST(PrimitiveRemovalTest, EfficiencyNeedsOneCrossing)
{
    Mesh mesh;
    add_faces(mesh, {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0), Vec3(1, 1, -1), Vec3(1, 1, 1), Vec3(5, 5, 0)},
              {Tri(0, 1, 2), Tri(3, 5, 4)});
    const auto vertical = mesh.edge_handle(Mesh::VertexHandle(3), Mesh::VertexHandle(4));
    const auto slanted = mesh.edge_handle(Mesh::VertexHandle(4), Mesh::VertexHandle(5));
    const Mesh::FaceHandle face(0);
    // The vertical edge crosses at (1, 1): halfway from corner 0 to the side
    // x + y = 4, three quarters of the way from corner 1 to the side x = 0.
    EXPECT_NEAR(0.5, quillfab::edge_face_efficiency(mesh, vertical, face, Mesh::VertexHandle(0)), 1e-12);
    EXPECT_NEAR(0.75, quillfab::edge_face_efficiency(mesh, vertical, face, Mesh::VertexHandle(1)), 1e-12);
    try {
        quillfab::edge_face_efficiency(mesh, slanted, face, Mesh::VertexHandle(0));
        ADD_FAILURE() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("r == 1", e.condition());
        EXPECT_EQ("quillfab::edge_face_efficiency", e.function());
    }
}

// Two spheres sharing their centre and axis, the second turned about the
// axis (rings in the same planes, poles on each other) or moved off it:
// after the removal nothing is closer than mindist, and a second run on the
// same input moves every vertex the same way.
TEST(PrimitiveRemovalTest, OverlappingSpheresEndFreeOfNearContacts)
{
    std::mt19937 random(11);
    int touching = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Mesh mesh;
        add_sphere(mesh, 8, 12, 1);
        const int first = int(mesh.n_vertices());
        const double scale = round % 2 ? std::uniform_real_distribution<double>(0.8, 1.2)(random) : 1.0;
        const Vec3 offset = round % 3 == 2 ? Vec3(0.3, -0.2, 0.1) : Vec3();
        add_sphere(mesh, 8, 12, scale, offset);
        const double turn = std::uniform_real_distribution<double>(0, 2 * M_PI)(random);
        for (int v = first; v < int(mesh.n_vertices()); ++v) {
            const Vec3 p = At(mesh, v) - offset;
            mesh.set_point(Mesh::VertexHandle(v),
                           quill::to_ovec(offset + Vec3(std::cos(turn) * p[0] - std::sin(turn) * p[1],
                                                        std::sin(turn) * p[0] + std::cos(turn) * p[1], p[2])));
        }
        const quillfab::box_t<3> box = quillfab::bounding_box(mesh);
        const double diagonal = (box.max - box.min).length();
        const double near = 1e-8 * diagonal;

        Mesh again(mesh);
        const auto before = Positions(mesh);
        const bool close = quillfab::has_degenerate_intersections(mesh, near);
        touching += close;
        quillfab::remove_primitive_intersections(mesh, near, 1e-6 * diagonal);
        EXPECT_EQ(close, before != Positions(mesh));
        EXPECT_FALSE(quillfab::has_degenerate_intersections(mesh, near));
        quillfab::remove_primitive_intersections(again, near, 1e-6 * diagonal);
        EXPECT_EQ(Positions(mesh), Positions(again));
    }
    // The turned copies of the unit sphere touch it everywhere along their
    // rings and at the poles.
    EXPECT_GE(touching, 2);
}

}  // namespace
