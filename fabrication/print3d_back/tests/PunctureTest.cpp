// Puncture holes: the cylinder through a coarse block, through the wall of a
// hollow box, two radii into an open surface, none on an empty mesh; the
// mesh cut by it; the flood fill that measures the wall stopping where the
// surface leaves the cylinder; and the plane routines under it.

#include "quill/TriMesh.h"
#include "quill/model/Print3dObject.h"
#include "quill/repair/Puncture.h"

#include "ExpectNear.h"
#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using quill::Cylinder;
using quill::make_ref;
using quill::Ref;
using quill::TriMesh;
using V2 = quill::Vector<double, 2>;
using V3 = quill::Vector<double, 3>;

Ref<TriMesh> block()
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    print3dtest::add_box(*mesh, V3(0, 0, 0), V3(10, 10, 20));
    return mesh;
}

Ref<TriMesh> hollow_box()
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    print3dtest::add_box(*mesh, V3(0, 0, 0), V3(10, 10, 10));
    print3dtest::add_box(*mesh, V3(1, 1, 1), V3(9, 9, 9), true);
    return mesh;
}

/// One square at z = 0 facing up, nothing behind it.
Ref<TriMesh> open_square()
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    const auto a = mesh->add_vertex(TriMesh::Point(0, 0, 0)), b = mesh->add_vertex(TriMesh::Point(1, 0, 0)),
               c = mesh->add_vertex(TriMesh::Point(1, 1, 0)), d = mesh->add_vertex(TriMesh::Point(0, 1, 0));
    mesh->add_face(a, b, c);
    mesh->add_face(a, c, d);
    return mesh;
}

/// The block after a stray triangle before it was deleted and not yet
/// collected: the tree's triangle i is no longer face i.
Ref<TriMesh> block_after_a_deleted_face()
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    const auto a = mesh->add_vertex(TriMesh::Point(50, 0, 0)), b = mesh->add_vertex(TriMesh::Point(51, 0, 0)),
               c = mesh->add_vertex(TriMesh::Point(50, 1, 0));
    mesh->delete_face(mesh->add_face(a, b, c), true);
    print3dtest::add_box(*mesh, V3(0, 0, 0), V3(10, 10, 20));
    return mesh;
}

Cylinder cylinder_of(const TriMesh& mesh, const V3& point, double radius)
{
    return quill::puncture_cylinder(mesh, *quill::triangle_tree(mesh, 4), point, radius);
}

TEST(Puncture, CylinderSpansTheWallBehindThePoint)
{
    struct Case
    {
        const char* what;
        Ref<TriMesh> mesh;
        V3 point;
        double radius;
        V3 from, to;  // the cylinder's ends
    };
    const std::vector<Case> cases = {
        // The ray finds the bottom: a through hole, 1 % of 20 beyond each face.
        {"block from the top", block(), V3(5, 5, 21), 1, V3(5, 5, -0.2), V3(5, 5, 20.2)},
        {"block after a deleted face", block_after_a_deleted_face(), V3(5, 5, 21), 1, V3(5, 5, -0.2),
         V3(5, 5, 20.2)},
        {"block from the side", block(), V3(-3, 4, 6), 0.5, V3(10.1, 4, 6), V3(-0.1, 4, 6)},
        // The ray meets the inner shell: the wall of 1 plus 1 % of it.
        {"hollow box wall", hollow_box(), V3(5, 4, 10.5), 1, V3(5, 4, 8.99), V3(5, 4, 10.01)},
        // Nothing behind: two radii deep, 1 % of that beyond both ends.
        {"open surface", open_square(), V3(0.5, 0.5, 2), 0.1, V3(0.5, 0.5, -0.202), V3(0.5, 0.5, 0.002)},
    };
    for (const Case& c : cases) {
        const Cylinder cyl = cylinder_of(*c.mesh, c.point, c.radius);
        EXPECT_EQ(cyl.radius, c.radius) << c.what;
        quilltest::ExpectWithin(c.from, cyl.base, 1e-9, c.what);
        quilltest::ExpectWithin(c.to, cyl.base + cyl.axis * cyl.height, 1e-9, c.what);
    }
    // A mesh without faces gives the empty cylinder, and it cuts nothing.
    const TriMesh empty;
    const Cylinder none = cylinder_of(empty, V3(1, 2, 3), 1);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(none.radius, 0);
    EXPECT_EQ(none.axis, V3(0, 1, 0));
}

TEST(Puncture, MeshLosesTheCylinder)
{
    const int sides = 30;
    // The cylinder's cross-section lies between the inscribed and the
    // circumscribed polygon of its sides.
    const double inscribed = sides / 2.0 * std::sin(2 * M_PI / sides), circumscribed = sides * std::tan(M_PI / sides);
    struct Case
    {
        const char* what;
        Ref<TriMesh> mesh;
        V3 point;
        double radius, depth;  // how far the hole runs through material
        size_t components;     // of the punctured mesh
    };
    const std::vector<Case> cases = {
        {"block", block(), V3(5, 5, 21), 1, 20, 1},
        // The hole joins the outer and the inner shell into one surface.
        {"hollow box", hollow_box(), V3(5, 4, 10.5), 1, 1, 1},
    };
    for (const Case& c : cases) {
        const Ref<TriMesh> cut = quill::puncture_mesh(*c.mesh, c.point, c.radius, sides);
        EXPECT_FALSE(cut->has_boundary()) << c.what;
        EXPECT_TRUE(cut->has_face_normals() && cut->has_vertex_normals()) << c.what;
        EXPECT_EQ(cut->component_meshes().size(), c.components) << c.what;
        const double removed = c.mesh->volume() - cut->volume();
        const double disc = c.radius * c.radius * c.depth;
        EXPECT_GT(removed, 0.999 * inscribed * disc) << c.what;
        EXPECT_LT(removed, 1.001 * circumscribed * disc) << c.what;
    }
    // A cylinder of height 0 gives a copy.
    const Ref<TriMesh> mesh = block();
    const Ref<TriMesh> copy = quill::puncture_mesh(*mesh, Cylinder(), sides);
    EXPECT_NE(copy.get(), mesh.get());
    EXPECT_EQ(copy->n_faces(), 12u);
    EXPECT_EQ(copy->volume(), mesh->volume());
    EXPECT_THROW(quill::puncture_mesh(*mesh, cylinder_of(*mesh, V3(5, 5, 21), 1), 2), quill::ValueError);
}

TEST(Puncture, ObjectIsCopiedWithItsSettings)
{
    const Ref<quill::Print3dObject> object = make_ref<quill::Print3dObject>(Ref<const TriMesh>(block()), true);
    object->get_print_info().hollow_shell_thickness = 2;
    const Ref<quill::Print3dObject> punctured = quill::puncture_object(*object, V3(5, 5, 21), 1, 12);
    punctured->mesh->pull();
    object->mesh->pull();
    EXPECT_EQ(object->mesh->get()->n_faces(), 12u);
    EXPECT_GT(punctured->mesh->get()->n_faces(), 12u);
    EXPECT_LT(punctured->mesh->get()->volume(), object->mesh->get()->volume() - 50);
    EXPECT_EQ(punctured->get_print_info().hollow_shell_thickness, 2);
}

TEST(Puncture, FloodFillStopsWhereTheSurfaceLeavesTheCylinder)
{
    // An open box whose top lies on the axis above the bottom: the sides that
    // join them lie outside the cylinder, so the top is never reached.
    TriMesh tube;
    print3dtest::add_box(tube, V3(-10, -10, 0), V3(10, 10, 5), false, 2);
    const Ref<quill::TriangleTree> tree = quill::triangle_tree(tube, 4);
    int bottom = -1, top = -1;
    tree->closest_point(V3(0.5, 0.25, -1), bottom);
    tree->closest_point(V3(0.5, 0.25, 6), top);
    ASSERT_GE(bottom, 0);
    ASSERT_GE(top, 0);
    const V3 up(0, 0, 1);
    struct Case
    {
        const char* what;
        int face;
        double radius, lo, hi;
    };
    const std::vector<Case> cases = {
        {"bottom", bottom, 1, 0, 0},
        {"top", top, 1, 5, 5},
        // Wide enough to take in a side, the fill climbs to the top.
        {"wide", bottom, 15, 0, 5},
    };
    for (const Case& c : cases) {
        const quill::Box<double> range = quill::surface_extent_in_cylinder(
            tube, V3(0, 0, 0), up, c.radius, TriMesh::FaceHandle(c.face), quill::Box<double>());
        EXPECT_EQ(range.min, c.lo) << c.what;
        EXPECT_EQ(range.max, c.hi) << c.what;
    }
}

TEST(Puncture, QuadraticRoots)
{
    struct Case
    {
        double a, b, c, first, second;
    };
    const Case cases[] = {
        {1, 0, 1, -1, -1},      // D < 0
        {1, -3, 2, 2, 1},       // (x - 1)(x - 2)
        {1, -1, 0.25, 0.5, 0.5},  // a double root
        {0, 2, -1, 1, 0.5},     // a = 0: the first root is sign(b)
        {0, -2, 1, -1, 0.5},
        {0, 0, 0, 1, 1},        // both divisors 0, sign(0) = +1
        {1, 0, 0, 0, 1},        // q = 0: the second root is sign(0)
    };
    for (const Case& c : cases) {
        const auto roots = quill::quadratic_roots(c.a, c.b, c.c);
        EXPECT_EQ(roots.first, c.first) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(roots.second, c.second) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(Puncture, DiscOverlapsTriangle)
{
    const V2 o(0, 0);
    struct Case
    {
        const char* what;
        V2 a, b, c;
        bool overlaps;
    };
    const std::vector<Case> cases = {
        {"around the disc", V2(-10, -10), V2(10, -10), V2(0, 10), true},
        {"around the disc, clockwise", V2(-10, -10), V2(0, 10), V2(10, -10), true},
        {"a corner inside", V2(0.5, 0), V2(5, 0), V2(5, 5), true},
        {"a side crossing", V2(-5, 0.5), V2(5, 0.5), V2(0, 5), true},
        {"a side crossing, clockwise", V2(-5, 0.5), V2(0, 5), V2(5, 0.5), true},
        {"beyond a side", V2(-5, 2), V2(5, 2), V2(0, 5), false},
        {"beyond a corner", V2(0.8, 0.8), V2(5, 0.9), V2(0.9, 5), false},
        {"a point triangle far off", V2(3, 3), V2(3, 3), V2(3, 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(quill::disc_overlaps_triangle(o, 1, c.a, c.b, c.c), c.overlaps) << c.what;
}

TEST(Puncture, HeightRangeInsideTheDisc)
{
    const V2 o(0, 0);
    struct Case
    {
        const char* what;
        V2 a, b, c;
        V3 heights;
        double lo, hi;
    };
    const std::vector<Case> cases = {
        // Height x over a triangle around the disc: its extremes on the circle.
        {"sloped, around", V2(-10, -10), V2(10, -10), V2(0, 10), V3(-10, 10, 0), -1, 1},
        {"flat, around", V2(-10, -10), V2(10, -10), V2(0, 10), V3(3, 3, 3), 3, 3},
        // Height x over a triangle inside the disc: its corners.
        {"inside", V2(-0.5, 0), V2(0.5, 0), V2(0, 0.5), V3(-0.5, 0.5, 0), -0.5, 0.5},
        // Height x over a thin sliver along x: where the circle crosses it.
        {"edge-on", V2(-5, 0), V2(5, 0), V2(5, 0), V3(-5, 5, 5), -1, 1},
    };
    for (const Case& c : cases) {
        const quill::Box<double> r = quill::disc_triangle_height_range(o, 1, c.a, c.b, c.c, c.heights);
        EXPECT_NEAR(r.min, c.lo, 1e-12) << c.what;
        EXPECT_NEAR(r.max, c.hi, 1e-12) << c.what;
    }
    const quill::Box<double> miss =
        quill::disc_triangle_height_range(o, 1, V2(5, 5), V2(6, 5), V2(5, 6), V3(1, 2, 3));
    EXPECT_GT(miss.min, miss.max);
}

}  // namespace
