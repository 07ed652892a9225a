// The manual split: what a plane cuts, capping planar loops, and cutting a
// closed mesh into two closed sides with connectors.

#include "SplitFixtures.h"

#include "quill/Random.h"
#include "quill/Debug.h"
#include "quill/Shapes.h"
#include "quill/split/SplitMesh.h"
#include "quill/split/SplitSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace print3dtest;
using namespace quill::split;

namespace {

using VH = TriMesh::VertexHandle;

Frame3 plane_at(const V3& origin, const V3& normal)
{
    // The rotation taking +z to the normal.
    const V3 z(0, 0, 1);
    // The cross product is the axis to turn about; its length and the dot product are in the ratio
    // of the sine to the cosine of the angle. For the normal (1, 0, 0) the axis is (0, 1, 0) with
    // s = 1 and c = 0, a quarter turn about y.
    const V3 axis = z.cross(normal);
    const double s = axis.length(), c = z.dot(normal);
    // A normal along z leaves no axis to divide by. Pointing up needs no turn, pointing down takes
    // a half turn about x.
    if (s < 1e-12)
        return Frame3(origin, c > 0 ? quill::Rotation() : quill::Rotation::from_angle_axis(M_PI, V3(1, 0, 0)));
    return Frame3(origin, quill::Rotation::from_angle_axis(std::atan2(s, c), axis / s));
}

/// The condition of the core assertion that `f` fails, or "".
template <class F>
std::string failed_condition(F&& f)
{
    try {
        f();
    } catch (const quill::debug::assertion_error& e) {
        // This is the text of the condition as the library spells it, so rewording an assertion
        // there breaks the tests that compare it. Exceptions of other types pass through.
        return e.condition();
    }
    return "";
}

// The result of a cut. In each side the tuple holds the closed mesh at 0, the male connectors at 1
// and the sockets at 2.
struct CutSides
{
    SplitSide a, b;
};

// Cuts with the small box connector and fixed settings, so tests vary just the mesh, the plane and
// the number of connectors. With n_joins at 0 it is a plain cut.
CutSides cut(const TriMesh& mesh, const Frame3& frame, int n_joins)
{
    const auto joinery = box_joinery(bed, n_joins);
    // Ends the capture in a destructor so that it also ends when split_mesh throws, as it does for
    // an open mesh; a capture left open would get in the way of the next one.
    struct Quiet
    {
        Quiet() { ::testing::internal::CaptureStdout(); }
        ~Quiet() { ::testing::internal::GetCapturedStdout(); }
    } quiet;
    const auto [a, b] = split_mesh(mesh, frame, *joinery.male_mesh, *joinery.female_mesh, 1.0, 10, 1.0, n_joins);
    return {a, b};
}

// The reference points into a mesh held by the side, so the CutSides it comes from has to be kept
// in a variable while it is used.
const TriMesh& side_mesh(const SplitSide& s) { return *std::get<0>(s); }

}  // namespace

TEST(SplitPlanar, SquareLoopGivesTwoTrianglesAndFlipTurnsThem)
{
    for (const bool flip : {false, true}) {
        TriMesh mesh;
        const std::vector<VH> loop = {mesh.add_vertex({0, 0, 0}), mesh.add_vertex({1, 0, 0}),
                                      mesh.add_vertex({1, 1, 0}), mesh.add_vertex({0, 1, 0})};
        // A handle that is already in the list shows that new faces are appended. It belongs to no
        // face of this mesh, so the loop over the normals starts at 1.
        std::vector<TriMesh::FaceHandle> faces = {TriMesh::FaceHandle(7)};
        EXPECT_EQ(triangulate_planar(mesh, {loop}, faces, Frame3(), flip), 2);
        ASSERT_EQ(faces.size(), 3u);
        EXPECT_EQ(faces[0].idx(), 7);
        // The triangles reuse the vertices of the loop; a square needs no new ones.
        EXPECT_EQ(mesh.n_vertices(), 4u);
        mesh.request_face_normals();
        mesh.update_face_normals();
        for (size_t k = 1; k < faces.size(); ++k) {
            ASSERT_TRUE(faces[k].is_valid());
            EXPECT_NEAR(mesh.normal(faces[k])[2], flip ? -1 : 1, 1e-12);
        }
    }
}

TEST(SplitPlanar, ClockwiseLoopFailsAndAddsNothing)
{
    TriMesh mesh;
    // Seen from +z this square runs clockwise, so its signed area is -1 and the assertion on the
    // area fails before a face is added.
    const std::vector<VH> loop = {mesh.add_vertex({0, 0, 0}), mesh.add_vertex({0, 1, 0}), mesh.add_vertex({1, 1, 0}),
                                  mesh.add_vertex({1, 0, 0})};
    std::vector<TriMesh::FaceHandle> faces;
    EXPECT_EQ(failed_condition([&] { triangulate_planar(mesh, {loop}, faces, Frame3(), false); }),
              "polygon_area(polygons_from_index_list(points,polys)) > 0");
    EXPECT_EQ(mesh.n_faces(), 0u);
    EXPECT_TRUE(faces.empty());
}

TEST(SplitPlanar, TwoLoopsSharingAVertexShareItsPoint)
{
    // Two triangles meeting at (1, 0, 0), in a tilted frame's plane.
    const Frame3 frame = plane_at(V3(5, 5, 5), V3(1, 1, 1).unit_vector());
    TriMesh mesh;
    const auto at = [&](double x, double y) {
        // The loops are written in the plane's own x and y and carried into space by the frame, so
        // both run counterclockwise there however the plane is tilted.
        const V3 p = frame * V3(x, y, 0);
        return mesh.add_vertex({p[0], p[1], p[2]});
    };
    const VH shared = at(1, 0);
    const std::vector<VH> first = {at(0, 0), shared, at(0, 1)}, second = {shared, at(2, 0), at(2, 1)};
    std::vector<TriMesh::FaceHandle> faces;
    EXPECT_EQ(triangulate_planar(mesh, {first, second}, faces, frame, false), 2);
    EXPECT_EQ(mesh.n_vertices(), 5u);
    // Each triangle gives the shared vertex two neighbours, 4 in all. Had the point been doubled,
    // the original vertex would have fewer.
    EXPECT_EQ(mesh.valence(shared), 4u);
}

// == What a plane cuts =========================================================

TEST(SplitSection, BlockIsCutWhereThePlaneCrosses)
{
    // Four cells over a length of 40 put vertices at x = 0, 10, 20, 30 and 40, so the plane at 15
    // passes between two rows and hits no vertex.
    const Ref<TriMesh> block = grid_box(V3(0, 0, 0), V3(40, 20, 20), 4);
    const auto [polygons, side, parts] = split_data(*block, plane_at(V3(15, 10, 10), V3(1, 0, 0)));
    EXPECT_EQ(polygons.size(), 1u);
    EXPECT_EQ(parts.size(), 1u);
    size_t positive = 0;
    for (const VH v : block->vertices()) {
        if (block->point(v)[0] >= 15)
            ++positive;
    }
    // The side holds the vertices the normal points to: 16 around the block at x = 20, 16 at x =
    // 30 and 25 on the end face, 57 in all.
    EXPECT_EQ(side.size(), positive);
    for (const VH v : side)
        EXPECT_GE(block->point(v)[0], 15);
}

TEST(SplitSection, UCutAcrossBothArmsCutsOnlyTheClickedOne)
{
    const Ref<TriMesh> u = u_part();
    // The plane z = 80 crosses both legs. Its origin lies in the leg from x = 0 to 20, and that
    // choice decides which leg is cut; the other spans x = 70 to 90.
    const auto [polygons, side, parts] = split_data(*u, plane_at(V3(10, 10, 80), V3(0, 0, 1)));
    EXPECT_EQ(parts.size(), 1u);
    ASSERT_EQ(polygons.size(), 1u);
    for (const V3& p : polygons[0])
        EXPECT_LE(p.x(), 20 + 1e-9);
    ASSERT_FALSE(side.empty());
    for (const VH v : side) {
        EXPECT_LE(u->point(v)[0], 20);
        EXPECT_GE(u->point(v)[2], 80);
    }
}

TEST(SplitSection, OfTwoBodiesOnlyTheReferenceIsCut)
{
    const Ref<TriMesh> two = box_mesh(V3(0, 0, 0), V3(20, 20, 40));
    add_box(*two, V3(50, 0, 0), V3(70, 20, 40));
    const auto [polygons, side, parts] = split_data(*two, plane_at(V3(60, 10, 20), V3(0, 0, 1)));
    EXPECT_EQ(parts.size(), 1u);
    // The origin at x = 60 lies in the second box, so the side is just the four top corners of
    // that box.
    ASSERT_EQ(side.size(), 4u);
    for (const VH v : side) {
        EXPECT_GE(two->point(v)[0], 50);
        EXPECT_EQ(two->point(v)[2], 40);
    }
}

TEST(SplitSection, PlaneAwayFromTheMeshCutsNothing)
{
    const auto [polygons, side, parts] = split_data(*box_mesh(V3(0, 0, 0), V3(10, 10, 10)),
                                                    plane_at(V3(0, 0, 50), V3(0, 0, 1)));
    EXPECT_TRUE(polygons.empty());
    EXPECT_TRUE(side.empty());
    EXPECT_TRUE(parts.empty());
}

// == Cutting a mesh ============================================================

TEST(SplitMesh, CubeCutInTheMiddleGetsOneMaleAndOneSocket)
{
    const Ref<TriMesh> cube = box_mesh(V3(0, 0, 0), V3(40, 40, 40));
    const CutSides s = cut(*cube, plane_at(V3(20, 20, 20), V3(0, 0, 1)), 1);
    for (const SplitSide* side : {&s.a, &s.b}) {
        EXPECT_FALSE(side_mesh(*side).has_boundary());
        // Each half keeps its plain volume of 32,000, with or without a connector, because males
        // and sockets come as separate meshes and are not merged into the side.
        EXPECT_NEAR(side_mesh(*side).volume(), 40 * 40 * 20, 1e-6);
    }
    // Side a lies behind the plane and side b on the side the normal points to.
    EXPECT_LT(side_mesh(s.a).bounding_box().max.z(), 20 + 1e-9);
    EXPECT_GT(side_mesh(s.b).bounding_box().min.z(), 20 - 1e-9);
    const size_t males = std::get<1>(s.a).size() + std::get<1>(s.b).size();
    const size_t sockets = std::get<2>(s.a).size() + std::get<2>(s.b).size();
    EXPECT_EQ(males, 1u);
    EXPECT_EQ(sockets, 1u);
    // The male stands on one side, its socket is on the other.
    EXPECT_NE(std::get<1>(s.a).size(), std::get<2>(s.a).size());
    // Males are solid and have a positive volume. Sockets are wound inside out, so their signed
    // volume is negative and they stand for material taken away.
    for (const SplitSide* side : {&s.a, &s.b}) {
        for (const Ref<TriMesh>& m : std::get<1>(*side))
            EXPECT_GT(m->volume(), 0);
        for (const Ref<TriMesh>& m : std::get<2>(*side))
            EXPECT_LT(m->volume(), 0);
    }
}

TEST(SplitMesh, TubeCutAcrossGetsCapsWithAHole)
{
    // The inner box sticks out by 1 at both ends, so the subtraction does not have to deal with
    // end faces that coincide.
    const Ref<TriMesh> tube = csg_difference(*box_mesh(V3(0, 0, 0), V3(30, 30, 60)), *box_mesh(V3(10, 10, -1), V3(20, 20, 61)));
    // The origin has to lie in the wall, here at x = 5; the middle of the tube, at x = 15, is
    // empty.
    const CutSides s = cut(*tube, plane_at(V3(5, 15, 30), V3(0, 0, 1)), 0);
    for (const SplitSide* side : {&s.a, &s.b}) {
        const TriMesh& m = side_mesh(*side);
        EXPECT_FALSE(m.has_boundary());
        EXPECT_NEAR(m.volume(), 800 * 30, 1e-6);
        double cap = 0;
        for (const auto f : m.faces()) {
            // A triangle counts towards the cap only if its three corners lie on the plane, which
            // leaves out wall triangles that merely touch it. The sum of 800 shows that the hole
            // was not covered.
            bool on_cut = true;
            for (const VH v : m.fv_range(f))
                on_cut = on_cut && std::fabs(m.point(v)[2] - 30) < 1e-9;
            if (on_cut)
                cap += m.area(f);
        }
        EXPECT_NEAR(cap, 900 - 100, 1e-6);
    }
}

TEST(SplitMesh, PlaneAwayGivesTheWholeMeshAndAnEmptySide)
{
    const Ref<TriMesh> cube = box_mesh(V3(0, 0, 0), V3(10, 10, 10));
    const CutSides s = cut(*cube, plane_at(V3(0, 0, 30), V3(0, 0, 1)), 1);
    // The whole cube lies behind the plane and comes back as side a with its 12 triangles. Side b
    // still has a mesh, one without vertices, so callers can read it without a null check.
    EXPECT_EQ(side_mesh(s.a).n_faces(), 12u);
    EXPECT_EQ(side_mesh(s.b).n_vertices(), 0u);
    EXPECT_TRUE(std::get<1>(s.a).empty() && std::get<2>(s.a).empty());
}

TEST(SplitMesh, OpenMeshFailsTheAssertion)
{
    TriMesh open;
    add_box(open, V3(0, 0, 0), V3(10, 10, 10), false, 2);
    EXPECT_EQ(failed_condition([&] { cut(open, plane_at(V3(5, 5, 5), V3(0, 0, 1)), 0); }), "!A->has_boundary()");
}

TEST(SplitMesh, RandomPlanesThroughSphereAndTorusKeepTheVolume)
{
    const Ref<TriMesh> shapes[] = {quill::sphere_mesh(3, V3(0, 0, 0), 20), torus_mesh(20, 6, 40, 16)};
    // A fixed seed lets a failing trial be repeated with the same build; the trace gives its
    // number.
    quill::Random random(1446);
    for (const Ref<TriMesh>& shape : shapes) {
        const double volume = shape->volume();
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(trial);
            const V3 origin(random.uniform(-15.0, 15.0), random.uniform(-15.0, 15.0), random.uniform(-4.0, 4.0));
            const V3 normal =
                V3(random.uniform(-1.0, 1.0), random.uniform(-1.0, 1.0), random.uniform(-1.0, 1.0)).unit_vector();
            const CutSides s = cut(*shape, plane_at(origin, normal), 0);
            const TriMesh &a = side_mesh(s.a), &b = side_mesh(s.b);
            EXPECT_FALSE(a.has_boundary());
            EXPECT_FALSE(b.has_boundary());
            // What one side loses the other must gain, so the sum is compared with the whole, with
            // a tolerance that scales with the volume.
            EXPECT_NEAR(a.volume() + b.volume(), volume, 1e-6 * volume);
        }
    }
}

TEST(SplitMesh, AnAHoleWithoutItsTwinFailsTheCut)
{
    // B: a box without its top and bottom, two holes of 4 halfedges. Both A
    // holes name a corner of B's first hole, so the second finds no twin
    // left; it must not be paired with the other hole.
    TriMesh B;
    add_box(B, V3(0, 0, 0), V3(10, 10, 10), false, 0);
    B.delete_face(TriMesh::FaceHandle(0), false);
    B.delete_face(TriMesh::FaceHandle(1), false);
    B.garbage_collection();
    // The loops are taken after the garbage collection, which renumbers elements and would leave
    // earlier handles pointing at the wrong ones.
    const auto B_holes = B.boundary_loops();
    ASSERT_EQ(B_holes.size(), 2u);
    const int corner = B.from_vertex_handle(B_holes[0][0]).idx();
    const std::vector<std::vector<TriMesh::HalfedgeHandle>> A_holes = B_holes;
    // Each A hole is given by the index of a B vertex on its rim, and the result names the B hole
    // for each. One corner from each hole gives 0 and 1.
    EXPECT_EQ(pair_holes({B.from_vertex_handle(B_holes[0][0]).idx(), B.from_vertex_handle(B_holes[1][0]).idx()},
                         A_holes, B, B_holes),
              (std::vector<int>{0, 1}));
    EXPECT_EQ(failed_condition([&] { pair_holes({corner, corner}, A_holes, B, B_holes); }), "B_hole_of[i] >= 0");
    // One A hole against two B holes has to fail on the counts, before any pairing is tried.
    EXPECT_EQ(failed_condition([&] { pair_holes({corner}, {A_holes[0]}, B, B_holes); }),
              "A_holes.size() == B_holes.size()");
}
