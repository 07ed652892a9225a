// Moving, turning and scaling print objects and assemblies of coarse CAD
// boxes, the one-object assembly, and shells, offsets and holes of boxes and
// a cut cube.

#include "quill/Frame.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/repair/Holes.h"
#include "quill/repair/Hollow.h"
#include "quill/printers/PrinterSet.h"
#include "quill/model/Transform.h"

#include "ExpectNear.h"
#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::Assembly;
using quill::make_ref;
using quill::Print3dObject;
using quill::Ref;
using quill::Rotation;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;
using Frame = quill::Frame<V3>;

// leave_out is the index of a side to omit, which leaves a square hole with four edges; -1 keeps
// the box closed.
Ref<TriMesh> box_mesh(const V3& lo, const V3& hi, int leave_out = -1)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi, false, leave_out);
    return mesh;
}

// Normals are on by default. The tests that look at whether normals get made pass false.
Ref<Print3dObject> box_object(const V3& lo, const V3& hi, bool normals = true)
{
    return make_ref<Print3dObject>(Ref<const TriMesh>(box_mesh(lo, hi)), normals);
}

Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    // Pulled before get(), as the tests do with bounding_box, so that the mesh read is the current
    // one.
    o.mesh->pull();
    return o.mesh->get();
}

std::vector<V3> positions(const Print3dObject& o)
{
    const Ref<TriMesh> m = mesh_of(o);
    // A copy of the points, so a list taken before a transform still holds the old positions
    // afterwards.
    return std::vector<V3>(m->X().begin(), m->X().end());
}

// A quarter turn about z.
const Rotation quarter_z(std::sqrt(0.5), 0, 0, std::sqrt(0.5));

struct Transforms : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so no test sees a printer set used by
    // another.
    Ref<quill::PrinterSet> printers = make_ref<quill::PrinterSet>();
};

TEST_F(Transforms, AVertexGoesToTheTurnOfTheScaledPointPlusTheOrigin)
{
    const Ref<Print3dObject> o = box_object(V3(1, 0, 0), V3(2, 1, 3));
    const std::vector<V3> before = positions(*o);
    quill::transform(*o, Frame(V3(10, 20, 30), quarter_z), 2.0);
    const std::vector<V3> after = positions(*o);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const V3& p = before[i];
        // The quarter turn sends (x, y) to (-y, x), applied after the doubling: (2, 1, 3) becomes
        // (4, 2, 6), then (-2, 4, 6), then (8, 24, 36).
        quilltest::ExpectWithin(V3(-2 * p[1] + 10, 2 * p[0] + 20, 2 * p[2] + 30), after[i], 1e-12);  // q(2p) + t
    }
    // Not 2 (q p + t): the corner (1, 0, 0) lands at (10, 22, 30), not (20, 42, 60).
    quilltest::ExpectWithin(V3(10, 22, 30), after[0], 1e-12);
    o->bounding_box->pull();
    // The largest x is 10 and not 8, because x now comes from -2y and the box starts at y = 0.
    quilltest::ExpectWithin(V3(10, 24, 36), o->bounding_box->get().max, 1e-12);
}

TEST_F(Transforms, TheIdentityChangesAndSignalsNothing)
{
    // Built without normals, so that normals made by a supposedly idle transform would show up.
    const Ref<Print3dObject> o = box_object(V3(0, 0, 0), V3(10, 10, 10), false);
    const Ref<Assembly> a = make_ref<Assembly>("job", printers->get("MakerBot Replicator 2"),
                                               std::vector<Ref<Print3dObject>>{o});
    const Frame placed(V3(1, 2, 3), quarter_z);
    // A frame other than the default, so that resetting it by mistake would be noticed.
    a->frame->set(placed);
    // Both values are brought up to date first; otherwise stale() could be true from the start and
    // the checks in the loop would say nothing about the transform.
    o->bounding_box->pull();
    o->errors->pull();
    const std::vector<V3> before = positions(*o);
    // A quaternion and its negative are the same rotation, so a scalar part of -1 must be
    // recognised as the identity too.
    for (const Rotation& identity : {Rotation(), Rotation(-1, 0, 0, 0)}) {
        quill::transform(*o, Frame(V3(0, 0, 0), identity), 1.0);
        quill::transform(*a, Frame(V3(0, 0, 0), identity), 1.0);
        EXPECT_FALSE(o->bounding_box->stale());
        EXPECT_FALSE(o->errors->stale());
        // Compared exactly: even a multiplication by one that rounded a coordinate would count as
        // a change.
        EXPECT_EQ(positions(*o), before);
        EXPECT_FALSE(mesh_of(*o)->has_face_normals());  // not even normals were made
        EXPECT_EQ(a->frame().t, placed.t);
        EXPECT_EQ(a->frame().r.s, placed.r.s);
    }
    // A scale of 1 about any centre does nothing either.
    quill::scale(*o, 1.0, V3(5, 5, 5));
    quill::scale(*a, 1.0, V3(5, 5, 5));
    EXPECT_FALSE(o->bounding_box->stale());
    // A translation of zero with a turn is no identity.
    quill::transform(*o, Frame(V3(0, 0, 0), quarter_z), 1.0);
    // The counterpart to the checks above: a real change does mark the box stale, so stale() is
    // able to tell the two apart.
    EXPECT_TRUE(o->bounding_box->stale());
}

TEST_F(Transforms, AMeshWithoutNormalsGetsFaceAndVertexNormals)
{
    const Ref<Print3dObject> o = box_object(V3(0, 0, 0), V3(10, 10, 10), false);
    // Makes sure that the normals found after the transform were made by it.
    ASSERT_FALSE(mesh_of(*o)->has_vertex_normals());
    quill::transform(*o, Frame(V3(0, 0, 5), quarter_z), 1.0);
    const Ref<TriMesh> m = mesh_of(*o);
    ASSERT_TRUE(m->has_face_normals());
    ASSERT_TRUE(m->has_vertex_normals());
    // The bottom faces look down; every corner's normal points away from the
    // centre, of unit length.
    const V3 centre(-5, 5, 10);
    for (const auto f : m->faces()) {
        const auto n = m->normal(f);
        const auto c = m->triangle(f);
        // The vector from the centre to the middle of a face points outwards on a box, so a
        // positive dot product means the normal does too.
        EXPECT_GT(V3(n[0], n[1], n[2]).dot((c.x0 + c.x1 + c.x2) / 3.0 - centre), 0);
    }
    for (const auto v : m->vertices()) {
        const auto n = m->normal(v);
        const V3 p(m->point(v)[0], m->point(v)[1], m->point(v)[2]);
        EXPECT_NEAR(V3(n[0], n[1], n[2]).length(), 1, 1e-12);
        EXPECT_GT(V3(n[0], n[1], n[2]).dot(p - centre), 0);
    }
}

TEST_F(Transforms, AssemblyFramesComposeAndEveryObjectMoves)
{
    const Ref<Print3dObject> a0 = box_object(V3(0, 0, 0), V3(1, 1, 1)), a1 = box_object(V3(5, 0, 0), V3(6, 1, 1));
    const Ref<Assembly> a = make_ref<Assembly>("job", printers->get("MakerBot Replicator 2"),
                                               std::vector<Ref<Print3dObject>>{a0, a1});
    // The assembly starts with a turn about another axis than f's. Turns about x and z don't
    // commute, so composing them in the wrong order gives a different quaternion.
    const Frame current(V3(1, 0, 0), Rotation(std::sqrt(0.5), std::sqrt(0.5), 0, 0));  // a quarter turn about x
    a->frame->set(current);
    const Frame f(V3(0, 0, 7), quarter_z);
    quill::transform(*a, f, 3.0);
    const Frame composed = a->frame();
    // The old origin (1, 0, 0) turns to (0, 1, 0) and gains 7 in z. Had the scale of 3 been
    // applied to it, y would be 3.
    quilltest::ExpectWithin(V3(0, 1, 7), composed.t, 1e-12);  // t_f + q_f t_cur
    // The new turn stands on the left, as it acts after the current one.
    const Rotation expected = quarter_z * current.r;
    EXPECT_NEAR(composed.r.s, expected.s, 1e-15);
    EXPECT_NEAR(composed.r.x, expected.x, 1e-15);
    EXPECT_NEAR(composed.r.y, expected.y, 1e-15);
    EXPECT_NEAR(composed.r.z, expected.z, 1e-15);
    // The scale is not recorded in the frame, but every object is moved.
    quilltest::ExpectWithin(V3(0, 15, 7), positions(*a1)[0], 1e-12);
    // Vertex 7 is the corner (1, 1, 1): (3, 3, 3) after scaling, (-3, 3, 3) after the turn, then 7
    // higher.
    quilltest::ExpectWithin(V3(-3, 3, 10), positions(*a0)[7], 1e-12);

    // A frame value held to one allowed frame throws after moving the objects.
    a->frame->set_allowed({composed});
    const V3 moved = positions(*a0)[0];
    EXPECT_THROW(quill::transform(*a, Frame(V3(1, 0, 0), Rotation()), 1.0), quill::ValueError);
    quilltest::ExpectWithin(moved + V3(1, 0, 0), positions(*a0)[0], 1e-12);
}

TEST_F(Transforms, ScalingIsAboutTheCentreAndLeavesTheFrame)
{
    const Ref<Print3dObject> o = box_object(V3(0, 0, 0), V3(10, 10, 10));
    const Ref<Assembly> a = make_ref<Assembly>("job", printers->get("MakerBot Replicator 2"),
                                               std::vector<Ref<Print3dObject>>{o});
    // An origin away from zero, so that a scaling which also moved the frame would be seen.
    a->frame->set(Frame(V3(4, 0, 0), Rotation()));
    o->bounding_box->pull();
    // A point p goes to c + 0.5 (p - c): the corner at the centre (10, 10, 10) stays put and the
    // one at 0 moves to 5.
    quill::scale(*a, 0.5, V3(10, 10, 10));
    EXPECT_TRUE(o->bounding_box->stale());
    o->bounding_box->pull();
    quilltest::ExpectWithin(V3(5, 5, 5), o->bounding_box->get().min, 1e-12);
    quilltest::ExpectWithin(V3(10, 10, 10), o->bounding_box->get().max, 1e-12);
    EXPECT_EQ(a->frame().t, V3(4, 0, 0));
    quill::scale(*o, 4.0, V3(0, 0, 0));
    o->bounding_box->pull();
    // The box now spans 5 to 10, so four times that about the origin ends at 40.
    quilltest::ExpectWithin(V3(40, 40, 40), o->bounding_box->get().max, 1e-12);
}

TEST_F(Transforms, MakeAssemblyHoldsTheObjectItself)
{
    const Ref<Print3dObject> o = box_object(V3(0, 0, 0), V3(10, 10, 10));
    const quill::Printer& printer = printers->get("Objet Connex 500");
    const Ref<Assembly> a = quill::make_assembly(printer, *o);
    EXPECT_EQ(a->name, "<make_assembly>");
    ASSERT_EQ(a->objects().size(), 1u);
    // Compares addresses: the assembly refers to the very object passed in, so later changes to o
    // show in the assembly as well.
    EXPECT_EQ(a->objects()[0].get(), o.get());
    EXPECT_EQ(a->printer().get(), &printer);
    // The new assembly starts at the default frame, which leaves the object where it is.
    EXPECT_EQ(a->frame(), Frame());
}

// == Shells, offsets and holes ==================================================

TEST(Holes, FillHolesClosesACutCube)
{
    // Three different sides are left out in turn, so that filling does not depend on which way the
    // opening faces.
    for (const int side : {0, 3, 5}) {
        const Ref<TriMesh> cut = box_mesh(V3(0, 0, 0), V3(10, 10, 10), side);
        const std::vector<quill::Hole> holes = quill::find_holes(*cut);
        ASSERT_EQ(holes.size(), 1u);
        EXPECT_EQ(holes[0].size(), 4u);
        // An infinite limit puts no bound on the size of the holes that are filled.
        quill::fill_holes(*cut, std::numeric_limits<double>::infinity());
        EXPECT_TRUE(quill::find_holes(*cut).empty());
        EXPECT_FALSE(cut->has_boundary());
        // The full volume of the cube, which shows that the patch lies flat across the opening and
        // neither bulges nor sinks.
        EXPECT_NEAR(cut->volume(), 1000, 1e-9);
    }
}

TEST(Holes, AHoleLargerThanTheLimitStaysOpenAndOneHoleIsFilledAlone)
{
    // Two cut cubes: the small one's hole has a perimeter of 4, the large
    // one's 40.
    const Ref<TriMesh> mesh = box_mesh(V3(0, 0, 0), V3(10, 10, 10), 1);
    // Added to the same mesh but 10 away from the first cube, so the two are separate pieces with
    // a hole each.
    add_box(*mesh, V3(20, 0, 0), V3(21, 1, 1), false, 1);
    // A limit of 10 lies between the perimeters 4 and 40, so one hole is closed and the other is
    // left for the calls below.
    quill::fill_holes(*mesh, 10.0);
    std::vector<quill::Hole> holes = quill::find_holes(*mesh);
    ASSERT_EQ(holes.size(), 1u);
    // The hole's perimeter of 40 is over the limit of 39, so no faces come back. The mesh is
    // unchanged, which is why holes[0] can be used again in the next call.
    EXPECT_TRUE(quill::fill_hole(*mesh, holes[0], 39.0).empty());
    const std::vector<TriMesh::FaceHandle> added = quill::fill_hole(*mesh, holes[0], 40.0);
    // The limit is inclusive, as 40 against 40 is filled. A square with four edges takes two
    // triangles.
    EXPECT_EQ(added.size(), 2u);
    EXPECT_FALSE(mesh->has_boundary());
}

TEST(Hollow, ABoxBecomesAShellOfTheWallThickness)
{
    const Ref<TriMesh> solid = box_mesh(V3(0, 0, 0), V3(20, 20, 20));
    const Ref<TriMesh> shell = quill::hollow_mesh(*solid, 2.0, 0.5);
    EXPECT_FALSE(shell->has_boundary());
    EXPECT_EQ(shell->component_meshes().size(), 2u);  // the outer wall and the cavity
    // A wall of 2 on both sides leaves a cavity 16 wide, so the shell holds 8000 - 4096 = 3904.
    // The wide margin allows for edges and corners that are not reproduced exactly.
    EXPECT_NEAR(shell->volume(), 8000 - 16 * 16 * 16, 300);
    // Hollowing returns a new mesh; the solid keeps its 12 triangles.
    EXPECT_EQ(solid->n_faces(), 12u);
}

TEST(Offset, ABoxGrowsByTheDistanceOnAGridOfSpacingOrResolution)
{
    const Ref<TriMesh> cube = box_mesh(V3(0, 0, 0), V3(10, 10, 10));
    const Ref<TriMesh> by_spacing = quill::offset_mesh(*cube, 1.0, 0.25);
    // The type of the last argument decides its meaning: 0.25 is a spacing, the integer 70 a
    // resolution. Writing 70.0 here would ask for something else.
    const Ref<TriMesh> by_resolution = quill::offset_mesh(*cube, 1.0, 70);  // spacing about 0.25
    for (const Ref<TriMesh>& grown : {by_spacing, by_resolution}) {
        EXPECT_FALSE(grown->has_boundary());
        const auto b = grown->bounding_box();
        for (int k = 0; k < 3; ++k) {
            // The box is 1 larger on both sides, so it runs from -1 to 11. The margin of 0.15 is
            // less than one grid cell of 0.25.
            EXPECT_NEAR(b.min[k], -1, 0.15);
            EXPECT_NEAR(b.max[k], 11, 0.15);
        }
    }
    // A negative distance moves the surface inwards, here from 10 to 9.
    const Ref<TriMesh> shrunk = quill::offset_mesh(*cube, -1.0, 0.25);
    EXPECT_NEAR(shrunk->bounding_box().max[0], 9, 0.15);
}

}  // namespace
