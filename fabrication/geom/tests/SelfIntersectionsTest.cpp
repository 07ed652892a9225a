// The drivers of self-intersection resolution on small closed meshes: fixing
// (emptying, the closed check, nested shells, two overlapping cubes),
// clipping and partitioning by a box, primitive-intersection removal against
// another mesh, and welding two halves back into one surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BooleanOracle.h"
#include "MeshTestUtil.h"
#include "SolidCheck.h"
#include "fab/basics/bounding_box.h"
#include "fab/intersections/clip_mesh.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/detail/flat_caps.h"
#include "fab/intersections/intersection_props.h"
#include "fab/intersections/self_intersections.h"
#include "fab/mesh/mesh_error.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/weld_boundaries.h"

namespace {

using namespace geomtest;
using Mesh = quill::TriMesh;
using FH = OpenMesh::FaceHandle;
using VH = OpenMesh::VertexHandle;

const char* const nonclosed_text = "Intersections will only work on closed meshes.";

int boundary_edges(const Mesh& mesh)
{
    int n = 0;
    for (const auto e : mesh.edges()) n += mesh.is_boundary(e) ? 1 : 0;
    return n;
}

double volume(const Mesh& mesh)
{
    return quillfab::measure_volume(mesh, quillfab::FaceList(mesh.faces().begin(), mesh.faces().end()));
}

double area(const Mesh& mesh)
{
    double a = 0;
    for (const auto f : mesh.faces()) a += mesh.area(f);
    return a;
}

// No working property is left behind.
void expect_no_working_properties(const Mesh& mesh)
{
    quillfab::VertexTypeHandle types;
    quillfab::PatchHandle patch;
    quillfab::OriginHandle origin;
    EXPECT_FALSE(quillfab::find_property(mesh, types, quillfab::vertex_type_property));
    EXPECT_FALSE(quillfab::find_property(mesh, patch, quillfab::patch_property));
    EXPECT_FALSE(quillfab::find_property(mesh, origin, quillfab::origin_property));
}

TEST(FixSelfIntersectionsTest, MeshWithoutExtentIsEmptied)
{
    Mesh mesh;
    const auto v = mesh.add_vertex(Mesh::Point(1, 2, 3));
    mesh.add_vertex(Mesh::Point(1, 2, 3));
    ASSERT_TRUE(v.is_valid());
    quillfab::fix_self_intersections(mesh, 0, true);
    EXPECT_EQ(0u, mesh.n_vertices());
    Mesh empty;
    quillfab::fix_self_intersections(empty, 0, true);
    EXPECT_EQ(0u, empty.n_vertices());
}

TEST(FixSelfIntersectionsTest, OpenMeshThrowsAndStaysUnchanged)
{
    Mesh mesh;
    add_sphere(mesh, 6, 8, 1);
    mesh.delete_face(FH(3), false);
    mesh.garbage_collection();
    const std::vector<int> before = links(mesh);
    try {
        quillfab::fix_self_intersections(mesh, 0, true);
        ADD_FAILURE() << "no exception";
    } catch (const quillfab::nonclosed_error& e) {
        EXPECT_STREQ(nonclosed_text, e.what());
    }
    EXPECT_EQ(before, links(mesh));
}

TEST(FixSelfIntersectionsTest, MeshWithoutIntersectionsKeepsItsShape)
{
    Mesh mesh;
    add_sphere(mesh, 10, 14, 1);
    const double v = volume(mesh);
    const size_t faces = mesh.n_faces();
    quillfab::fix_self_intersections(mesh, 0, false);
    EXPECT_EQ(faces, mesh.n_faces());
    EXPECT_NEAR(v, volume(mesh), 1e-5 * v);
    EXPECT_EQ("", solid_fault(mesh));
    expect_no_working_properties(mesh);
}

struct NestedCase
{
    const char* name;
    bool force;
    int depth;
    double kept_radius;  // 0: both shells stay
};

TEST(FixSelfIntersectionsTest, NestedShellGoesOnlyWithForce)
{
    const std::vector<NestedCase> cases = {
        {"force off keeps both", false, 0, 0},
        {"force, depth 0 keeps the outer", true, 0, 2},
        {"force, depth 1 keeps the inner", true, 1, 1},
    };
    for (const NestedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        add_sphere(mesh, 8, 12, 2);
        add_sphere(mesh, 8, 12, 1, Vec3(0.1, -0.2, 0.05));
        Mesh one;
        add_sphere(one, 8, 12, 1);
        const double unit = volume(one);
        quillfab::fix_self_intersections(mesh, c.depth, c.force);
        const double expected = c.kept_radius == 0 ? 9 * unit : std::pow(c.kept_radius, 3) * unit;
        EXPECT_NEAR(expected, volume(mesh), 1e-5 * expected);
        EXPECT_EQ("", solid_fault(mesh));
    }
}

// Two cubes overlapping in general position: the union is one closed surface
// whose volume is the two volumes less the overlap.
TEST(FixSelfIntersectionsTest, TwoOverlappingCubesUnite)
{
    Mesh mesh;
    add_cube(mesh, Vec3(0, 0, 0), 1);
    add_cube(mesh, Vec3(0.5, 0.31, 0.27), 1);
    quillfab::fix_self_intersections(mesh, 0, false);
    EXPECT_EQ("", solid_fault(mesh));
    EXPECT_EQ(1u, quillfab::get_connected_components(mesh).size());
    const double expected = 2 - 0.5 * 0.69 * 0.73;
    EXPECT_NEAR(expected, volume(mesh), 1e-5 * expected);
    expect_no_working_properties(mesh);
}

// The unit cube whose crease between the front (y = 0) and the top (z = 1)
// runs from P = (0,0,1) to R = (1,0,1) through points at the given x: the
// front's faces end on every point, the top's single face on P-R, and the
// gap between them is closed by caps fanned from P, as a cut through the
// halves of planar quads leaves them on a box face.
Mesh cube_with_capped_crease(const std::vector<double>& crease)
{
    Mesh mesh;
    const auto at = [&](double x, double y, double z) { return mesh.add_vertex(Mesh::Point(x, y, z)); };
    const VH a = at(0, 0, 0), b = at(1, 0, 0), c = at(1, 1, 0), d = at(0, 1, 0);
    const VH p = at(0, 0, 1), r = at(1, 0, 1), x = at(1, 1, 1), w = at(0, 1, 1);
    std::vector<VH> line{p};
    for (const double t : crease) line.push_back(at(t, 0, 1));
    line.push_back(r);
    // The front, fanned from a over b, r, the crease points back to p.
    mesh.add_face(a, b, r);
    for (size_t i = line.size() - 1; i > 0; --i) mesh.add_face(a, line[i], line[i - 1]);
    // The caps, fanned from p.
    for (size_t i = 1; i + 1 < line.size(); ++i) mesh.add_face(p, line[i], line[i + 1]);
    mesh.add_face(w, p, r);
    mesh.add_face(w, r, x);
    mesh.add_face(b, c, x);  // right
    mesh.add_face(b, x, r);
    mesh.add_face(c, d, w);  // back
    mesh.add_face(c, w, x);
    mesh.add_face(d, a, p);  // left
    mesh.add_face(d, p, w);
    mesh.add_face(a, d, c);  // bottom
    mesh.add_face(a, c, b);
    return mesh;
}

int caps(const Mesh& mesh, double tol)
{
    int n = 0;
    for (const auto h : mesh.halfedges())
        if (!mesh.is_boundary(h) && quillfab::detail::is_cap(mesh, h, tol)) ++n;
    return n;
}

// A single cap, a run of four collinear points (caps sharing their long
// edge) and an uneven run: every cap goes, the cube stays where it was, and
// no near-contact is left to push.
TEST(FoldCapsTest, CapsOnAFlatCreaseGoWithoutMovingTheSurface)
{
    const std::vector<std::vector<double>> creases = {{0.5}, {1.0 / 3, 2.0 / 3}, {0.2, 0.5, 0.55, 0.9}};
    for (const std::vector<double>& crease : creases) {
        SCOPED_TRACE(std::to_string(crease.size()) + " crease points");
        Mesh mesh = cube_with_capped_crease(crease);
        ASSERT_EQ(0, boundary_edges(mesh));
        const double tol = 1e-8 * std::sqrt(3.0);
        ASSERT_EQ(static_cast<int>(crease.size()), caps(mesh, tol));
        ASSERT_TRUE(quillfab::has_degenerate_intersections(mesh, tol));
        std::vector<Mesh::Point> before;
        for (const auto v : mesh.vertices()) before.push_back(mesh.point(v));

        EXPECT_EQ(static_cast<int>(crease.size()), quillfab::detail::fold_caps(mesh, tol));
        EXPECT_EQ(0, caps(mesh, tol));
        EXPECT_FALSE(quillfab::has_degenerate_intersections(mesh, tol));
        EXPECT_EQ("", solid_fault(mesh));
        EXPECT_NEAR(1, volume(mesh), 1e-12);
        EXPECT_NEAR(6, area(mesh), 1e-12);
        for (const auto v : mesh.vertices())
            EXPECT_NE(before.end(), std::find(before.begin(), before.end(), mesh.point(v))) << "vertex " << v.idx();
    }
}

// The benchmark's part-splitting input at 50k faces: a UV sphere of 158
// rings and segments, turned, diameter 150, and the cell of the 2 x 2 x 2
// grid of 100 boxes whose face y = 0 runs through quads' diagonals so that
// a cap is left there. Intersected, it is one clean piece of CGAL's volume
// (the settle rounds used to push the cap and fold the face into crossings),
// and uniting the piece with nothing, as splitting's final meshing does,
// keeps it so (the skinny-triangle flips before the search used to fold the
// flat cell face's slivers over their neighbours).
TEST(FixSelfIntersectionsTest, DenseSphereInABedCellGivesOneCleanPiece)
{
    Mesh sphere;
    add_sphere(sphere, 158, 158, 1);
    const Vec3 k = Vec3(0.3, 1, 0.7).unit_vector();
    const double angle = 0.9;
    for (const auto v : sphere.vertices()) {
        const Vec3 p = quill::to_vector(sphere.point(v));
        const Vec3 turned =
            p * std::cos(angle) + k.cross(p) * std::sin(angle) + k * (k.dot(p) * (1 - std::cos(angle)));
        sphere.set_point(v, quill::to_ovec(75 * turned));
    }
    const quillfab::box_t<3> bounds = quillfab::bounding_box(sphere);
    const Vec3 grid = bounds.min + (bounds.max - bounds.min - Vec3(200, 200, 200)) * 0.5;
    Mesh cell;
    quillfab::make_cube(cell, grid + Vec3(150, 50, 150), Vec3(100, 100, 100),
                        quill::OVec<unsigned char, 4>(0, 0, 0, 255));
    const std::optional<double> expected = oracle_volume(boolean_op::intersect, {&cell, &sphere});
    ASSERT_TRUE(expected.has_value());

    Mesh mesh = cell;
    mesh.add_mesh(sphere);
    quillfab::flip_mesh(mesh);
    quillfab::fix_self_intersections(mesh, -2, true);
    quillfab::flip_mesh(mesh);
    EXPECT_EQ("", solid_fault(mesh));
    EXPECT_EQ(1u, quillfab::get_connected_components(mesh).size());
    EXPECT_NEAR(*expected, volume(mesh), 1e-9 * *expected);

    quillfab::fix_self_intersections(mesh, 0, true, false);
    EXPECT_EQ("", solid_fault(mesh));
    EXPECT_EQ(1u, quillfab::get_connected_components(mesh).size());
    EXPECT_NEAR(*expected, volume(mesh), 1e-9 * *expected);
}

// A sphere of radius 1 around the origin, cut by a box that holds its lower
// half (z < 0) and more.
struct SphereAndBox
{
    SphereAndBox()
    {
        add_sphere(sphere, 12, 16, 1);
        quillfab::make_cube(box, Vec3(0.013, -0.021, -1.5), Vec3(3.1, 3.3, 3),
                            quill::OVec<unsigned char, 4>(0, 0, 0, 255));
    }

    Mesh sphere;
    Mesh box;
};

// The part of the sphere above the box's top face, z > 0.
void expect_upper_half(const Mesh& part, const Mesh& sphere, bool upper)
{
    EXPECT_GT(boundary_edges(part), 0);
    for (const auto v : part.vertices()) {
        const double z = part.point(v)[2];
        if (upper)
            EXPECT_GT(z, -1e-5);
        else
            EXPECT_LT(z, 1e-5);
    }
    EXPECT_NEAR(area(sphere) / 2, area(part), 0.02 * area(sphere));
    expect_no_working_properties(part);
}

TEST(ClipMeshTest, SphereClippedByBoxKeepsTheOutsideHalf)
{
    SphereAndBox s;
    const quill::Ref<Mesh> clipped = quillfab::clip_mesh(s.sphere, s.box);
    expect_upper_half(*clipped, s.sphere, true);
    // The input meshes are left as they were.
    EXPECT_EQ(0, boundary_edges(s.sphere));
}

TEST(ClipMeshTest, InsideOutClipperKeepsTheInside)
{
    SphereAndBox s;
    quillfab::flip_mesh(s.box);
    const quill::Ref<Mesh> clipped = quillfab::clip_mesh(s.sphere, s.box);
    expect_upper_half(*clipped, s.sphere, false);
}

TEST(ClipMeshTest, PartitionGivesOutsideThenInside)
{
    SphereAndBox s;
    const auto parts = quillfab::partition_mesh(s.sphere, s.box);
    expect_upper_half(*parts.first, s.sphere, true);
    expect_upper_half(*parts.second, s.sphere, false);
    EXPECT_NEAR(area(s.sphere), area(*parts.first) + area(*parts.second), 1e-4 * area(s.sphere));
    EXPECT_EQ("", connectivity_fault(*parts.second));
}

TEST(ClipMeshTest, OpenClipperThrowsBeforeAnything)
{
    SphereAndBox s;
    s.box.delete_face(FH(0), false);
    s.box.garbage_collection();
    const std::vector<int> sphere_links = links(s.sphere);
    for (const bool partition : {false, true}) {
        try {
            if (partition)
                quillfab::partition_mesh(s.sphere, s.box);
            else
                quillfab::clip_mesh(s.sphere, s.box);
            ADD_FAILURE() << "no exception";
        } catch (const quillfab::nonclosed_error& e) {
            EXPECT_STREQ(nonclosed_text, e.what());
        }
    }
    EXPECT_EQ(sphere_links, links(s.sphere));
}

// A clipper that misses the mesh leaves it whole; one that holds it leaves
// nothing.
TEST(ClipMeshTest, ClipperAwayOrAround)
{
    Mesh sphere;
    add_sphere(sphere, 8, 12, 1);
    Mesh far, around;
    quillfab::make_cube(far, Vec3(5, 0, 0), Vec3(1, 1, 1), quill::OVec<unsigned char, 4>(0, 0, 0, 255));
    quillfab::make_cube(around, Vec3(0.01, 0.02, 0.03), Vec3(3, 3, 3), quill::OVec<unsigned char, 4>(0, 0, 0, 255));
    EXPECT_EQ(sphere.n_faces(), quillfab::clip_mesh(sphere, far)->n_faces());
    EXPECT_EQ(0u, quillfab::clip_mesh(sphere, around)->n_faces());
}

TEST(RemovePrimitiveIntersectionsTest, AgainstAnotherMeshKeepsTheFirstWithItsOrigin)
{
    Mesh a, b;
    add_cube(a, Vec3(), 1);
    // b's bottom face lies exactly in a's top face.
    add_cube(b, Vec3(0.25, 0.25, 1), 0.5);
    const quill::Ref<Mesh> r = quillfab::remove_primitive_intersections(a, b);
    // Corner cuts may split faces; none of b's stay.
    EXPECT_GE(r->n_faces(), a.n_faces());
    quillfab::OriginHandle origin;
    ASSERT_TRUE(quillfab::find_property(*r, origin, quillfab::origin_property));
    for (const auto f : r->faces()) EXPECT_EQ(1, r->property(origin, f));
    EXPECT_EQ(0, boundary_edges(*r));
    EXPECT_NEAR(1, volume(*r), 1e-5);
}

// Two halves of a sphere whose rims lie 1e-6 of the diagonal apart weld into
// one closed surface.
TEST(WeldBoundariesTest, TwoHalvesBecomeOneClosedMesh)
{
    Mesh sphere;
    add_sphere(sphere, 10, 16, 1);
    Mesh halves;
    std::vector<FH> upper, lower;
    for (const auto f : sphere.faces()) {
        const auto t = sphere.triangle(f);
        ((t.x0 + t.x1 + t.x2)[2] > 0 ? upper : lower).push_back(f);
    }
    halves.add_mesh(*sphere.extract_faces(upper));
    const size_t shift_from = halves.n_vertices();
    halves.add_mesh(*sphere.extract_faces(lower));
    const double D = 2 * std::sqrt(3.0);
    for (size_t i = shift_from; i < halves.n_vertices(); ++i) {
        const OpenMesh::VertexHandle v(static_cast<int>(i));
        const Mesh::Point p = halves.point(v);
        halves.set_point(v, Mesh::Point(p[0] + 1e-6 * D, p[1], p[2]));
    }
    ASSERT_GT(boundary_edges(halves), 0);
    const quill::Ref<Mesh> welded = quillfab::weld_boundaries(halves, 1e-5, 1e-5, false);
    EXPECT_EQ(0, boundary_edges(*welded));
    EXPECT_EQ(sphere.n_vertices(), welded->n_vertices());
    EXPECT_EQ(sphere.n_faces(), welded->n_faces());
    EXPECT_EQ(1u, quillfab::get_connected_components(*welded).size());
    EXPECT_NEAR(volume(sphere), volume(*welded), 1e-4);
}

}  // namespace
