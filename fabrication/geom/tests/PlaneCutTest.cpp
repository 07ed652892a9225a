// Cutting a mesh with a plane, with and without completing the kept half by
// its reflection.

#include <gtest/gtest.h>

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/System/omstream.hh>

#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "GeomTestUtil.h"
#include "MeshTestUtil.h"
#include "MeshToolsTestUtil.h"
#include "fab/mesh/cut.h"

namespace {

using namespace geomtest;
using quill::TriMesh;
using quillfab::plane_t;
using VH = OpenMesh::VertexHandle;

plane_t make_plane(const Vec3& point, const Vec3& normal)
{
    plane_t plane;
    plane.x0 = point;
    plane.n = normal.unit_vector();
    return plane;
}

std::vector<Vec3> positions(const TriMesh& mesh)
{
    std::vector<Vec3> p;
    for (auto v : mesh.vertices()) p.push_back(quill::to_vector(mesh.point(v)));
    return p;
}

TriMesh lumpy()
{
    TriMesh mesh;
    add_lumpy_sphere(mesh, 16, 24, Vec3(0.5, -1, 2), radius_asymmetric);
    return mesh;
}

const plane_t oblique = make_plane(Vec3(0.7, -0.9, 2.1), Vec3(1, 0.5, -0.7));

TEST(PlaneCut, WithoutMirrorLeavesTheKeptHalfOpenAlongThePlane)
{
    const TriMesh mesh = lumpy();
    const std::vector<Vec3> before = positions(mesh);
    const std::size_t faces = mesh.n_faces();
    const auto half = quillfab::cut(mesh, oblique, false, 1e-4);

    EXPECT_EQ(before, positions(mesh));
    EXPECT_EQ(faces, mesh.n_faces());
    EXPECT_EQ("", connectivity_fault(*half));
    ASSERT_GT(half->n_faces(), 0u);
    EXPECT_LT(half->n_faces(), faces);
    for (auto v : half->vertices())
        EXPECT_GE(oblique.signed_distance(quill::to_vector(half->point(v))), -1e-12) << v.idx();
    int boundary = 0;
    for (auto v : half->vertices()) {
        if (!half->is_boundary(v)) continue;
        ++boundary;
        EXPECT_NEAR(0.0, oblique.signed_distance(quill::to_vector(half->point(v))), 1e-12) << v.idx();
    }
    EXPECT_GT(boundary, 10);
}

TEST(PlaneCut, WithMirrorIsClosedAndSymmetric)
{
    const TriMesh mesh = lumpy();
    const std::vector<Vec3> before = positions(mesh);
    const auto half = quillfab::cut(mesh, oblique, false, 1e-4);
    const auto whole = quillfab::cut(mesh, oblique, true, 1e-4);

    EXPECT_EQ(before, positions(mesh));
    EXPECT_EQ("", connectivity_fault(*whole));
    EXPECT_FALSE(whole->has_boundary());
    EXPECT_EQ(2 * half->n_faces(), whole->n_faces());
    EXPECT_GT(whole->volume(), 0.0);
    // Every vertex has its reflection among the vertices.
    const std::vector<Vec3> points = positions(*whole);
    for (const Vec3& p : points) {
        const Vec3 image = p - 2 * oblique.n.dot(p - oblique.x0) * oblique.n;
        double nearest = 1e300;
        for (const Vec3& q : points) nearest = std::min(nearest, (q - image).length());
        EXPECT_LT(nearest, 1e-12) << p;
    }
}

struct CutCase
{
    const char* name;
    std::vector<Vec3> corners;  // one triangle
    double tolerance;
    std::size_t faces;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class PlaneCutTriangle : public testing::TestWithParam<CutCase>
{
};

// The plane z = 0 keeps z < 0.
TEST_P(PlaneCutTriangle, KeepsWhatLiesBelow)
{
    const CutCase& c = GetParam();
    TriMesh mesh;
    std::vector<VH> v;
    for (const Vec3& p : c.corners) v.push_back(mesh.add_vertex(quill::to_ovec(p)));
    mesh.add_face(v[0], v[1], v[2]);
    const auto result = quillfab::cut(mesh, make_plane(Vec3(), Vec3(0, 0, 1)), false, c.tolerance);
    EXPECT_EQ(c.faces, result->n_faces());
    EXPECT_EQ(0u, result->n_vertices() - [&] {
        std::size_t used = 0;
        for (auto w : result->vertices()) used += !result->is_isolated(w);
        return used;
    }());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaneCutTriangle,
    testing::Values(
        CutCase{"below", {Vec3(0, 0, -1), Vec3(1, 0, -1), Vec3(0, 1, -2)}, 0.01, 1},
        CutCase{"above", {Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(0, 1, 2)}, 0.01, 0},
        CutCase{"in_the_plane", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, 0.01, 0},
        // One corner below: the corner's triangle stays.
        CutCase{"one_corner_below", {Vec3(0, 0, -1), Vec3(1, 0, 1), Vec3(0, 1, 1)}, 0.01, 1},
        // Two corners below: the quadrilateral below stays as two triangles.
        CutCase{"two_corners_below", {Vec3(0, 0, -1), Vec3(1, 0, -1), Vec3(0, 1, 1)}, 0.01, 2},
        // A corner on the plane counts as kept at tolerance 0 ...
        CutCase{"corner_on_plane_exact", {Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(0, 1, 1)}, 0.0, 1},
        // ... and as on the plane at any other tolerance.
        CutCase{"corner_on_plane_tolerant", {Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(0, 1, 1)}, 1e-6, 0},
        // A corner just below, within the tolerance, is moved onto the plane.
        CutCase{"corner_snapped", {Vec3(0, 0, -1e-4), Vec3(1, 0, 1), Vec3(0, 1, 1)}, 1e-3, 0}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(PlaneCut, WhollyKeptMeshWithMirrorGainsADisjointImage)
{
    TriMesh mesh;
    add_sphere(mesh, 8, 12, 1.0, Vec3(0, 0, -3));
    const std::vector<Vec3> before = positions(mesh);
    const auto result = quillfab::cut(mesh, make_plane(Vec3(), Vec3(0, 0, 1)), true, 1e-4);
    ASSERT_EQ(2 * before.size(), result->n_vertices());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i], quill::to_vector(result->point(VH(int(i)))));
        const Vec3 image = quill::to_vector(result->point(VH(int(before.size() + i))));
        ExpectNear(Vec3(before[i].x(), before[i].y(), -before[i].z()), image, 1e-15);
    }
    EXPECT_FALSE(result->has_boundary());
    EXPECT_NEAR(2 * mesh.volume(), result->volume(), 1e-12);
}

// A closed tetrahedron with one edge in the plane and the rest below: every
// image face would meet the closed surface at the vertices on that edge (and
// two of them would be the edge's third and fourth faces), so the mesh refuses
// them all. They are left out without a word, whatever the message streams
// were set to, and the streams are restored.
TEST(PlaneCut, RefusedImageFacesAreSkippedQuietlyAndStreamsRestored)
{
    TriMesh mesh;
    const VH a = mesh.add_vertex(TriMesh::Point(0, 0, 0));
    const VH b = mesh.add_vertex(TriMesh::Point(1, 0, 0));
    const VH c = mesh.add_vertex(TriMesh::Point(0.5, 1, -1));
    const VH d = mesh.add_vertex(TriMesh::Point(0.5, -1, -1));
    mesh.add_face(a, b, c);
    mesh.add_face(b, a, d);
    mesh.add_face(a, c, d);
    mesh.add_face(b, d, c);
    for (int state = 0; state < 8; ++state) {
        const bool on[3] = {bool(state & 1), bool(state & 2), bool(state & 4)};
        OpenMesh::mostream* streams[3] = {&omlog(), &omerr(), &omout()};
        for (int i = 0; i < 3; ++i) on[i] ? streams[i]->enable() : streams[i]->disable();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const auto result = quillfab::cut(mesh, make_plane(Vec3(), Vec3(0, 0, 1)), true, 1e-4);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_EQ(4u, result->n_faces());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(on[i], streams[i]->is_enabled()) << state << " " << i;
    }
    omlog().enable();
    omerr().enable();
    omout().enable();
}

// The message streams belong to the whole process: cuts on several threads
// at once must not leave them switched off (one thread saving another's
// "off" and restoring it last).
TEST(PlaneCut, ConcurrentCutsLeaveTheStreamsOn)
{
    omlog().enable();
    omerr().enable();
    omout().enable();
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            TriMesh mesh;
            add_sphere(mesh, 6, 8, 1.0, Vec3(0, 0, 0.5));
            for (int i = 0; i < 25; ++i) quillfab::cut(mesh, make_plane(Vec3(), Vec3(0, 0, 1)), true, 1e-4);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(omlog().is_enabled());
    EXPECT_TRUE(omerr().is_enabled());
    EXPECT_TRUE(omout().is_enabled());
}

}  // namespace
