// The queries, copies and clean-ups of quill::TriMesh on small meshes.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ExpectNear.h"
#include "TestMeshes.h"
#include "quill/TriMesh.h"

namespace {

using quill::TriMesh;
using quilltest::Vec3;
using VH = TriMesh::VertexHandle;
using HH = TriMesh::HalfedgeHandle;
using EH = TriMesh::EdgeHandle;
using FH = TriMesh::FaceHandle;

constexpr double kPi = 3.14159265358979323846;

TEST(TriMeshTest, UnitCubeMeasures)
{
    TriMesh cube;
    quilltest::make_cube(cube);
    EXPECT_DOUBLE_EQ(1.0, cube.volume());
    EXPECT_DOUBLE_EQ(6.0, cube.area());
    quilltest::ExpectNear(Vec3(0.5, 0.5, 0.5), cube.centroid(), 1e-12);
    const quill::Box<Vec3> box = cube.bounding_box();
    EXPECT_EQ(Vec3(0, 0, 0), box.min);
    EXPECT_EQ(Vec3(1, 1, 1), box.max);
    // The 18 edges are 12 cube sides of length 1 and 6 face diagonals of length sqrt(2), which
    // gives a mean of about 1.138.
    EXPECT_DOUBLE_EQ((12 + 6 * std::sqrt(2.0)) / 18, cube.mean_edge_length());
    EXPECT_FALSE(cube.has_boundary());
    for (FH f : cube.faces()) EXPECT_DOUBLE_EQ(0.5, cube.area(f));

    // Every cube edge is convex; the face diagonals are flat.
    int convex = 0, flat = 0;
    for (EH e : cube.edges()) {
        const double angle = cube.dihedral_angle(e);
        if (std::fabs(angle - kPi / 2) < 1e-12) ++convex;
        if (std::fabs(angle) < 1e-12) ++flat;
        // The cosine is the same for a ridge and a valley, so it can be checked against the signed
        // angle without regard to sign. Here it is asked for through the edge's second halfedge.
        EXPECT_NEAR(std::cos(angle), cube.cos_dihedral_angle(cube.halfedge_handle(e, 1)), 1e-12);
    }
    EXPECT_EQ(12, convex);
    EXPECT_EQ(6, flat);

    // Turned inside out, the volume is negative and the edges concave.
    TriMesh inverted;
    // Vertices are added in handle order to an empty mesh, so each handle of the cube names the
    // same point in `inverted` and can be reused for the faces below.
    for (VH v : cube.vertices()) inverted.add_vertex(cube.point(v));
    for (FH f : cube.faces()) {
        const quill::Vector<VH, 3> c = cube.vertex_handles(f);
        // Swapping two corners reverses the winding, and with it the face normal.
        inverted.add_face(c[0], c[2], c[1]);
    }
    EXPECT_DOUBLE_EQ(-1.0, inverted.volume());
    EXPECT_NEAR(-kPi / 2, inverted.dihedral_angle(inverted.edge_handle(VH(0), VH(1))), 1e-12);

    // An empty mesh.
    TriMesh empty;
    EXPECT_EQ(0.0, empty.volume());
    // With no area to divide by, the centroid is the zero vector and not NaN; the mean edge length
    // below likewise avoids dividing by zero edges.
    EXPECT_EQ(Vec3(), empty.centroid());
    // The box of no points is inverted, with min above max, which tells it apart from the box of a
    // single point.
    EXPECT_GT(empty.bounding_box().min[0], empty.bounding_box().max[0]);
    EXPECT_EQ(0.0, empty.mean_edge_length());
    EXPECT_TRUE(empty.X().empty());
}

struct FoldCase
{
    double lift;       // height of the second face's far corner
    // Equals -atan(lift), because the far corner is one unit from the shared edge. A lift of 1
    // tilts the face by 45 degrees and gives -pi/4; a lift of 1e6 stops about 1e-6 short of -pi/2.
    double dihedral;   // expected signed angle of the shared edge
};

TEST(TriMeshTest, DihedralAngleIsSignedByConvexity)
{
    // A flat face with normal +z and a second face across the x axis whose
    // far corner is lifted: a lift towards the normal makes a valley.
    const FoldCase cases[] = {{1, -kPi / 4}, {-1, kPi / 4}, {0, 0}, {-1e6, kPi / 2 - 1e-6}, {1e6, -(kPi / 2 - 1e-6)}};
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.lift);
        TriMesh m;
        const VH a = quilltest::add(m, Vec3(0, 0, 0)), b = quilltest::add(m, Vec3(1, 0, 0));
        const VH top = quilltest::add(m, Vec3(0.5, 1, 0)), low = quilltest::add(m, Vec3(0.5, -1, c.lift));
        m.add_face(a, b, top);
        // The shared edge must be walked from b to a here, since the first face already uses the
        // halfedge from a to b. This also makes both normals point to +z when the lift is 0.
        m.add_face(b, a, low);
        const EH shared = m.edge_handle(a, b);
        EXPECT_NEAR(c.dihedral, m.dihedral_angle(shared), 1e-9);
        for (unsigned side = 0; side < 2; ++side) {
            const auto h = m.halfedge_handle(shared, side);
            // Compared exactly: the sign and value must not depend on which of the two halfedges
            // is asked.
            EXPECT_EQ(m.dihedral_angle(shared), m.dihedral_angle(h));
            EXPECT_EQ(m.from_vertex_handle(h), m.vertex_handles(h)[0]);
            EXPECT_EQ(m.to_vertex_handle(h), m.vertex_handles(h)[1]);
        }
        EXPECT_NEAR(std::cos(c.dihedral), m.cos_dihedral_angle(m.halfedge_handle(shared, 0)), 1e-9);
        // A border edge has one face and so no fold to measure; it counts as flat, with angle 0
        // and cosine 1.
        EXPECT_EQ(0.0, m.dihedral_angle(m.edge_handle(a, top)));  // a boundary edge
        EXPECT_EQ(1.0, m.cos_dihedral_angle(m.halfedge_handle(m.edge_handle(a, top), 0)));
    }
}

TEST(TriMeshTest, SectorAnglesAreAtTheToVertex)
{
    TriMesh m;
    const VH a = quilltest::add(m, Vec3(0, 0, 0)), b = quilltest::add(m, Vec3(1, 0, 0)), c = quilltest::add(m, Vec3(0, 1, 0));
    m.add_face(a, b, c);
    // The halfedge from c to a ends at a, so the angle lies between it and the next halfedge of
    // the face, from a to b.
    EXPECT_NEAR(0.0, m.cos_sector_angle(m.find_halfedge(c, a)), 1e-15);           // right angle at a
    EXPECT_NEAR(std::sqrt(0.5), m.cos_sector_angle(m.find_halfedge(a, b)), 1e-15);  // 45 degrees at b
    EXPECT_NEAR(std::sqrt(0.5), m.cos_sector_angle(m.find_halfedge(b, c)), 1e-15);
    // With b moved onto a, the side from a to b has no direction. The expected cosine is exactly
    // 1, as for a zero angle, in place of the NaN that dividing by a zero length would give.
    m.set_point(b, m.point(a));
    EXPECT_EQ(1.0, m.cos_sector_angle(m.find_halfedge(c, a)));  // a side of zero length
}

TEST(TriMeshTest, HandlesAndNeighbourhoods)
{
    TriMesh cube;
    quilltest::make_cube(cube);
    // Faces keep their corners in the order they were added.
    const quill::Vector<VH, 3> corners = cube.vertex_handles(FH(0));
    // The corner a face starts from may differ from the one it was added with, but the cyclic
    // order may not, so the three rotations are accepted and a swap such as {0, 3, 2} is not.
    const std::set<std::vector<int>> rotations = {{0, 2, 3}, {2, 3, 0}, {3, 0, 2}};
    EXPECT_EQ(1u, rotations.count({corners[0].idx(), corners[1].idx(), corners[2].idx()}));
    const quill::Triangle<Vec3> t = cube.triangle(FH(0));
    EXPECT_EQ(quill::to_vector(cube.point(corners[1])), t.x1);

    // Edges between vertices, or none.
    const EH e01 = cube.edge_handle(VH(0), VH(1));
    ASSERT_TRUE(e01.is_valid());
    EXPECT_EQ(e01, cube.edge_handle(VH(1), VH(0)));
    EXPECT_FALSE(cube.edge_handle(VH(0), VH(7)).is_valid());  // opposite corners
    // An invalid handle as input gives an invalid edge, the same answer as for two vertices that
    // are not joined.
    EXPECT_FALSE(cube.edge_handle(VH(0), VH()).is_valid());
    const quill::Vector<VH, 2> ends = cube.vertex_handles(e01);
    EXPECT_EQ((std::set<int>{0, 1}), (std::set<int>{ends[0].idx(), ends[1].idx()}));
    const quill::Vector<HH, 2> halves = cube.halfedge_handles(e01);
    // The halfedges of edge e are numbered 2e and 2e + 1, so edge and opposite halfedge follow
    // from the index alone.
    EXPECT_EQ(2 * e01.idx(), halves[0].idx());
    EXPECT_EQ(2 * e01.idx() + 1, halves[1].idx());
    const quill::Segment<Vec3> s = cube.segment(halves[0]);
    // The segment of the first halfedge runs from ends[0] to ends[1], so the vertex order reported
    // for an edge is the direction of its halfedge 0.
    EXPECT_EQ(quill::to_vector(cube.point(ends[0])), s.x0);
    EXPECT_EQ(quill::to_vector(cube.point(ends[1])), s.x1);

    // Faces on an edge; a common edge or none.
    const quill::Vector<FH, 2> sides = cube.face_handles(e01);
    EXPECT_EQ(e01, cube.common_edge(sides[0], sides[1]));
    EXPECT_EQ(e01, cube.common_edge(sides[1], sides[0]));
    FH far_face;
    // Keeps the last face found at vertex 7, the corner diagonally opposite vertex 0. Such a face
    // has no edge in common with a face on the edge 0-1.
    for (FH f : cube.faces()) {
        const quill::Vector<VH, 3> c = cube.vertex_handles(f);
        if (c[0].idx() == 7 || c[1].idx() == 7 || c[2].idx() == 7) far_face = f;
    }
    EXPECT_FALSE(cube.common_edge(sides[0], far_face).is_valid());

    std::vector<int> ring;
    for (VH v : cube.vertex_one_ring(VH(0))) ring.push_back(v.idx());
    // A multiset ignores where the walk around the vertex starts but still catches a neighbour
    // that is reported twice. Three of the six neighbours are joined to vertex 0 by cube sides and
    // three by face diagonals.
    EXPECT_EQ((std::multiset<int>{1, 2, 3, 4, 5, 6}), std::multiset<int>(ring.begin(), ring.end()));

    // A face's loop of halfedges.
    const std::vector<HH> loop = cube.boundary_loop(cube.halfedge_handle(FH(3)));
    ASSERT_EQ(3u, loop.size());
    EXPECT_EQ(cube.halfedge_handle(FH(3)), loop[0]);

    // On an open mesh the valid face of a boundary edge is its only face.
    TriMesh grid;
    quilltest::make_grid(grid, 1);
    const EH border = grid.edge_handle(VH(0), VH(1));
    // One of the two sides of a border edge has no face, so the valid one may be at either
    // position of `face_handles`.
    const FH only = grid.valid_face_handle(border);
    ASSERT_TRUE(only.is_valid());
    EXPECT_TRUE(grid.face_handles(border)[0] == only || grid.face_handles(border)[1] == only);
    EXPECT_TRUE(grid.has_boundary());
    // Which halfedge of the border edge lacks a face depends on how the faces were added. The walk
    // has to start on that one: it passes the four outer sides of the grid, while the other would
    // go round its triangle in three steps.
    const HH free_side = grid.is_boundary(grid.halfedge_handle(border, 0)) ? grid.halfedge_handle(border, 0)
                                                                           : grid.halfedge_handle(border, 1);
    EXPECT_EQ(4u, grid.boundary_loop(free_side).size());
}

TEST(TriMeshTest, CopiesAreIndependentAndCarryProperties)
{
    quill::Ref<TriMesh> original = quill::make_ref<TriMesh>();
    quilltest::make_cube(*original);
    OpenMesh::VPropHandleT<int> tag;
    original->add_property(tag, "tag");
    original->property(tag, VH(5)) = 55;

    quill::Ref<TriMesh> copy = original->copy();
    // The copy starts with a holder count of its own and does not share that of the original.
    EXPECT_EQ(1, copy.use_count());
    EXPECT_NE(original.get(), copy.get());
    copy->set_point(VH(0), TriMesh::Point(-1, -1, -1));
    copy->property(tag, VH(5)) = 7;
    copy->delete_face(FH(0), false);
    // Deleting only marks the face; the element counts, such as the 11 faces expected below, drop
    // when the marked elements are collected.
    copy->garbage_collection();

    // The copy has by now changed in position, property value and connectivity. The original is
    // checked for each, so a buffer shared between the two would show up here.
    EXPECT_EQ(TriMesh::Point(0, 0, 0), original->point(VH(0)));
    EXPECT_EQ(55, original->property(tag, VH(5)));
    EXPECT_EQ(12u, original->n_faces());
    EXPECT_EQ(11u, copy->n_faces());
    EXPECT_DOUBLE_EQ(1.0, original->volume());

    // Assignment from a plain kernel mesh takes over its elements.
    TriMesh::Base plain;
    const VH a = plain.add_vertex(TriMesh::Point(0, 0, 0));
    const VH b = plain.add_vertex(TriMesh::Point(1, 0, 0));
    const VH c = plain.add_vertex(TriMesh::Point(0, 1, 0));
    plain.add_face(a, b, c);
    *copy = plain;
    // The assignment replaces the 11 faces left in the copy and does not add to them.
    EXPECT_EQ(3u, copy->n_vertices());
    EXPECT_EQ(1u, copy->n_faces());
    EXPECT_DOUBLE_EQ(0.5, copy->area());
    EXPECT_EQ("", quilltest::connectivity_fault(*copy));
}

TEST(TriMeshTest, AddMeshAppendsComponentsWithTheirColours)
{
    TriMesh a, b;
    quilltest::make_cube(a);
    quilltest::make_cube(b, Vec3(5, 0, 0), 2);
    // Face colours are an optional attribute and must be requested on a mesh before its colours
    // are set or read.
    a.request_face_colors();
    b.request_face_colors();
    for (FH f : b.faces()) b.set_color(f, TriMesh::Color(255, 0, 0, 255));
    // The face is left marked and uncollected, so `add_mesh` has to skip it itself. All eight
    // vertices remain, even though isolated ones would be deleted too, because each corner still
    // has other faces.
    b.delete_face(FH(0), true);  // deleted elements are not appended

    a.add_mesh(b);
    EXPECT_EQ(8u + 8u, a.n_vertices());
    EXPECT_EQ(12u + 11u, a.n_faces());
    EXPECT_EQ(TriMesh::Point(5, 0, 0), a.point(VH(8)));  // b's vertices follow a's, in order
    // The first mesh's own faces keep the indices 0 to 11, so 12 is the first appended one.
    EXPECT_EQ(TriMesh::Color(255, 0, 0, 255), a.color(FH(12)));
    EXPECT_EQ("", quilltest::connectivity_fault(a));

    // A mesh appended to itself doubles.
    TriMesh c;
    quilltest::make_cube(c);
    // Source and target are the same object, so the number of elements to copy must not grow while
    // they are being appended. Two coincident cubes have a volume of 2.
    c.add_mesh(c);
    EXPECT_EQ(16u, c.n_vertices());
    EXPECT_DOUBLE_EQ(2.0, c.volume());
}

TEST(TriMeshTest, PositionsViewScaleAndInfiniteVertices)
{
    TriMesh cube;
    quilltest::make_cube(cube);
    quill::RawArray<Vec3> x = cube.X();
    ASSERT_EQ(8, x.size());
    EXPECT_EQ(Vec3(1, 1, 1), x[7]);
    // `X()` is a view of the stored positions and not a copy, so a write through it moves the
    // vertex. The old value is put back below because the measures that follow expect a unit cube.
    x[7] = Vec3(2, 2, 2);
    EXPECT_EQ(TriMesh::Point(2, 2, 2), cube.point(VH(7)));
    x[7] = Vec3(1, 1, 1);

    // Scaling is about the given centre, which stays in place: the corner at 0 moves to 0.5 - 2 *
    // 0.5 = -0.5, and the volume grows by 2 cubed.
    cube.scale(2, Vec3(0.5, 0.5, 0.5));
    EXPECT_DOUBLE_EQ(8.0, cube.volume());
    quilltest::ExpectNear(Vec3(0.5, 0.5, 0.5), cube.centroid(), 1e-12);
    EXPECT_EQ(Vec3(-0.5, -0.5, -0.5), cube.bounding_box().min);

    // One infinite and one NaN corner, and an isolated infinite vertex.
    cube.set_point(VH(7), TriMesh::Point(INFINITY, 0, 0));
    cube.set_point(VH(6), TriMesh::Point(0, NAN, 0));
    cube.add_vertex(TriMesh::Point(0, 0, -INFINITY));
    // NaN counts as infinite here, and a vertex without faces is found as well. Of the 8 + 1
    // vertices 6 are left once the marked ones are collected.
    EXPECT_EQ(3, cube.remove_infinite_vertices());
    cube.garbage_collection();
    EXPECT_EQ(6u, cube.n_vertices());
    // One sum tests all three coordinates, since an infinity or NaN in any of them keeps the sum
    // from being finite.
    for (VH v : cube.vertices()) EXPECT_TRUE(std::isfinite(cube.point(v)[0] + cube.point(v)[1] + cube.point(v)[2]));
    EXPECT_EQ("", quilltest::connectivity_fault(cube));
    EXPECT_EQ(0, cube.remove_infinite_vertices());
}

TEST(TriMeshTest, RotateAndTranslateMoveEveryVertexRigidly)
{
    TriMesh cube;
    quilltest::make_cube(cube);
    const double volume = cube.volume();
    // A quarter turn about z through the cube's top corner (1, 1, 1).
    cube.rotate(quill::Rotation::from_angle_axis(M_PI / 2, Vec3(0, 0, 1)), Vec3(1, 1, 1));
    EXPECT_NEAR(volume, cube.volume(), 1e-12);
    // The turn takes (x, y) to (2 - y, x), so the corner (0, 1) goes to (1, 0) and (1, 0) goes to
    // (2, 1). The pivot, vertex 7, stays where it is.
    quilltest::ExpectNear(Vec3(1, 0, 0), cube.bounding_box().min, 1e-12);
    quilltest::ExpectNear(Vec3(2, 1, 1), cube.bounding_box().max, 1e-12);
    quilltest::ExpectNear(Vec3(1, 1, 1), quill::to_vector(cube.point(VH(7))), 1e-12);
    cube.translate(Vec3(-1, 0.5, -2));
    quilltest::ExpectNear(Vec3(0, 0.5, -2), cube.bounding_box().min, 1e-12);
    quilltest::ExpectNear(Vec3(0, 1.5, -1), quill::to_vector(cube.point(VH(7))), 1e-12);
    EXPECT_EQ("", quilltest::connectivity_fault(cube));
}

TEST(TriMeshTest, CountedMeshesAreFreedByTheirLastHolder)
{
    // Leak-checked: every mesh made here must be gone at the end.
    quill::Ptr<TriMesh> kept;
    {
        quill::Ref<TriMesh> made = quill::make_ref<TriMesh>();
        quilltest::make_cube(*made);
        kept = made;
        quill::Ref<TriMesh> copy = made->copy();
        quill::Ref<const TriMesh> viewer = copy;
        // The holder of a const mesh shares the count with the holder it was made from, so the
        // copy has two.
        EXPECT_EQ(2, copy.use_count());
        EXPECT_STREQ("quill::TriMesh", TriMesh::pytype.name);
    }
    // `made` is gone, and `kept` alone must still keep a usable mesh alive.
    EXPECT_EQ(1, kept.use_count());
    EXPECT_DOUBLE_EQ(1.0, kept->volume());
}

}  // namespace

namespace {

/// Each corner's halfedge property holds the index of the corner's vertex.
void label_corners(TriMesh& mesh, OpenMesh::HPropHandleT<int>& corner)
{
    // `corner` is an output: adding the property sets the handle, which the caller then uses to
    // read the labels back.
    mesh.add_property(corner, "corner");
    // Halfedges on a border are labelled too, so the later check also covers those without a face.
    for (HH h : mesh.halfedges()) mesh.property(corner, h) = mesh.to_vertex_handle(h).idx();
}

TEST(TriMeshTest, InvertTurnsEveryFaceAroundAndKeepsCornerDataWithItsCorner)
{
    struct Case
    {
        const char* name;
        std::function<void(TriMesh&)> make;
    };
    const std::vector<Case> cases = {
        {"coarse_cube", [](TriMesh& m) { quilltest::make_cube(m); }},
        {"open_grid", [](TriMesh& m) { quilltest::make_grid(m, 4); }},
        {"torus", [](TriMesh& m) { quilltest::make_torus(m, 12, 8, 2, 0.5); }},
        {"cube_with_a_hole",
         [](TriMesh& m) {
             quilltest::make_cube(m);
             // Removing one face leaves a three-sided hole, so an otherwise closed mesh is also
             // inverted with border halfedges in it.
             quilltest::delete_faces(m, {FH(0)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriMesh mesh;
        c.make(mesh);
        // The normals must be requested before they can be stored, and computed before the
        // inversion so that there is something to flip.
        mesh.request_face_normals();
        mesh.update_face_normals();
        OpenMesh::HPropHandleT<int> corner;
        label_corners(mesh, corner);
        const double volume = mesh.volume();
        const quill::Array<quill::Vector<int, 3>> before = mesh.elements();
        // `auto` makes a copy, so the value outlives the change that `invert` makes to the stored
        // normal.
        const auto normal0 = mesh.normal(FH(0));

        mesh.invert();

        EXPECT_EQ("", quilltest::connectivity_fault(mesh));
        EXPECT_DOUBLE_EQ(mesh.volume(), -volume);
        const quill::Array<quill::Vector<int, 3>> after = mesh.elements();
        ASSERT_EQ(after.size(), before.size());
        for (int f = 0; f < after.size(); ++f) {
            // The same corners, in the other cyclic order.
            const auto& a = before[f];
            const auto& b = after[f];
            // These are the three orders with opposite winding. A face (0, 2, 3) may come back as
            // (0, 3, 2), (2, 0, 3) or (3, 2, 0), depending on the corner it starts from.
            const bool reversed = (b[0] == a[0] && b[1] == a[2] && b[2] == a[1]) ||
                                  (b[0] == a[1] && b[1] == a[0] && b[2] == a[2]) ||
                                  (b[0] == a[2] && b[1] == a[1] && b[2] == a[0]);
            EXPECT_TRUE(reversed) << "face " << f;
        }
        // The labels were taken from the to-vertices before the inversion, so they agree now only
        // if each corner's value moved along with its vertex.
        for (HH h : mesh.halfedges()) EXPECT_EQ(mesh.property(corner, h), mesh.to_vertex_handle(h).idx());
        // The stored normal must already be flipped, as the normals are not updated again after
        // `invert`.
        EXPECT_EQ(mesh.normal(FH(0)), -normal0);
        EXPECT_EQ(quilltest::boundary_loop_count(mesh), int(mesh.boundary_loops().size()));
    }
}

TEST(TriMeshTest, ElementsListLiveFacesInOrderAndAddVerticesAppends)
{
    TriMesh cube;
    quilltest::make_cube(cube);
    const auto e = cube.elements();
    ASSERT_EQ(e.size(), 12);
    const auto corners = cube.vertex_handles(FH(5));
    // Row 5 is face 5 because no face of this cube is deleted; the row starts at the same corner
    // as the face's own vertex handles.
    EXPECT_EQ(e[5], (quill::Vector<int, 3>(corners[0].idx(), corners[1].idx(), corners[2].idx())));

    const std::vector<Vec3> more{Vec3(5, 5, 5), Vec3(6, 6, 6)};
    const VH first = cube.add_vertices(quill::RawArray<const Vec3>(more.data(), 2));
    // The handle returned is that of the first new vertex, equal to the old count of 8; the others
    // follow in order, so the second point is at 9.
    EXPECT_EQ(first.idx(), 8);
    EXPECT_EQ(cube.X()[9], Vec3(6, 6, 6));
    // Adding no points leaves no first vertex to name, so the handle is invalid.
    EXPECT_FALSE(cube.add_vertices(quill::RawArray<const Vec3>()).is_valid());
}

}  // namespace

namespace {

// A tetrahedron, whose every collapse would leave two faces on one triangle.
void make_tetrahedron(TriMesh& mesh)
{
    const auto a = quilltest::add(mesh, Vec3(0, 0, 0)), b = quilltest::add(mesh, Vec3(1, 0, 0)),
               c = quilltest::add(mesh, Vec3(0, 1, 0)), d = quilltest::add(mesh, Vec3(0, 0, 1));
    // The four faces wind outward, so each of the six edges is walked once in either direction, as
    // a closed mesh needs.
    mesh.add_face(a, c, b);
    mesh.add_face(a, b, d);
    mesh.add_face(b, c, d);
    mesh.add_face(c, a, d);
}

// A lone triangle and a strip of two: edges whose faces have both other
// edges on the border.
void make_strip(TriMesh& mesh)
{
    const auto a = quilltest::add(mesh, Vec3(0, 0, 0)), b = quilltest::add(mesh, Vec3(1, 0, 0)),
               c = quilltest::add(mesh, Vec3(0, 1, 0)), d = quilltest::add(mesh, Vec3(1, 1, 0));
    mesh.add_face(a, b, c);
    mesh.add_face(b, d, c);
    // A second component with no vertex in common with the strip, so all three of its edges are
    // border edges.
    const auto e = quilltest::add(mesh, Vec3(5, 0, 0)), f = quilltest::add(mesh, Vec3(6, 0, 0)),
               g = quilltest::add(mesh, Vec3(5, 1, 0));
    mesh.add_face(e, f, g);
}

// A long thin fan around a hub on an open border, like a coarse CAD face.
void make_open_fan(TriMesh& mesh)
{
    const auto hub = quilltest::add(mesh, Vec3(0, 0, 0));
    std::vector<TriMesh::VertexHandle> rim;
    // Nine rim vertices span 8 * 0.3 = 2.4 radians, less than a full turn. The last is not joined
    // to the first, which leaves the hub on the border.
    for (int i = 0; i <= 8; ++i)
        rim.push_back(quilltest::add(mesh, Vec3(100 * std::cos(0.3 * i), std::sin(0.3 * i), 0)));
    for (size_t i = 0; i + 1 < rim.size(); ++i)
        mesh.add_face(hub, rim[i], rim[i + 1]);
}

}  // namespace

// The mesh's own collapse test gives the kernel's answer for every halfedge:
// closed and open meshes, border edges, a tetrahedron, and a sphere part
// way through collapses (deleted elements left in place).
TEST(TriMeshTest, CollapseTestAgreesWithTheKernelsOnEveryHalfedge)
{
    const std::vector<std::pair<std::string, std::function<void(TriMesh&)>>> meshes = {
        {"cube", [](TriMesh& m) { quilltest::make_cube(m); }},
        {"tetrahedron", make_tetrahedron},
        {"strip", make_strip},
        {"open fan", make_open_fan},
        {"grid", [](TriMesh& m) { quilltest::make_grid(m, 4); }},
        {"sphere", [](TriMesh& m) { quilltest::make_sphere(m, 6, 8, [](const Vec3&) { return 1.0; }); }},
        {"torus", [](TriMesh& m) { quilltest::make_torus(m, 8, 5, 3, 1); }},
    };
    for (const auto& [name, make] : meshes) {
        TriMesh mesh;
        make(mesh);
        // The answers are compared after 0, 1, 2 and 3 collapses. Where no collapse is allowed, as
        // on the tetrahedron, the rounds repeat the same mesh.
        for (int round = 0; round < 4; ++round) {
            for (const auto h : mesh.halfedges()) {
                // The qualified call names the kernel's version, where a plain call would reach
                // the mesh's own test and compare it with itself.
                const bool kernel = mesh.TriMesh::Base::is_collapse_ok(h);
                EXPECT_EQ(mesh.is_collapse_ok(h), kernel) << name << ", round " << round << ", halfedge " << h.idx();
            }
            // Collapse the first allowed halfedge and look again, with the
            // collapsed elements marked deleted but not collected.
            for (const auto h : mesh.halfedges()) {
                if (mesh.is_collapse_ok(h)) {
                    mesh.collapse(h);
                    // One collapse per round, and the loop ends at once because the collapse
                    // changes the connectivity it is running over.
                    break;
                }
            }
        }
    }
}
