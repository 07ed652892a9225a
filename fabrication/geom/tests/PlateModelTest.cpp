// The plate model: plane frames, plates flipped and meshed, boxes, the corner
// slab, the join kinds and the text forms of plates, joins and corners.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "ExpectNear.h"
#include "PlateTestUtil.h"
#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"
#include "quill/Debug.h"

using platetest::slab_plate;
using platetest::Vec2;
using platetest::Vec3;
using quillfab::plate_join_t;
using quillfab::plate_ptr;
using quillfab::plate_t;

namespace {

// The normal is stored as given, not normalised, so callers pass a unit vector. The one exception
// is the zero normal that the frame test uses to provoke the error.
quillfab::plane_t plane_of(const Vec3& x0, const Vec3& n)
{
    quillfab::plane_t p;
    p.x0 = x0;
    p.n = n;
    return p;
}

/// A 4 x 2 plate on z = 1 (normal +z) of height 0.5.
plate_ptr rectangle_plate(int id = 7)
{
    // The plate does not keep (3, -2, 1) as its origin. It stores (0, 0, 1), the point of z = 1
    // nearest the world origin, and the contour coordinates count from there. With u = (-1, 0, 0)
    // and v = (0, -1, 0), contour point (4, 2) lands at world (-4, -2, 1).
    const auto plane = plane_of(Vec3(3, -2, 1), Vec3(0, 0, 1));
    return plate_ptr(new plate_t(id, plane, quillfab::plane_axes(plane), 0.5,
                                 {{Vec2(0, 0), Vec2(4, 0), Vec2(4, 2), Vec2(0, 2)}}));
}

}  // namespace

TEST(PlateModel, PlaneAxesFormARightHandedFrame)
{
    struct Case
    {
        Vec3 n, u;  // u left zero when only the frame is checked
    };
    const double s = std::sqrt(0.5);
    // The expected u equals n x e. For n = (0, 0, 1) and e = (0, 1, 0) that is (-1, 0, 0); for n =
    // (1, 0, 0) and e = (0, 0, 1) it is (0, -1, 0). The sign matters because contours are stored
    // in this frame: reversing u would move existing plates.
    const Case cases[] = {
        {Vec3(0, 0, 1), Vec3(-1, 0, 0)},  // e = (0, 1, 0) for a normal along z
        {Vec3(0, 0, -1), Vec3(1, 0, 0)},
        {Vec3(1, 0, 0), Vec3(0, -1, 0)},
        {Vec3(0, 1, 0), Vec3(1, 0, 0)},
        {Vec3(s, 0, s), Vec3()},
        {Vec3(0.6, 0.0, 0.8), Vec3()},
        {Vec3(1e-5, 1e-5, 1).unit_vector(), Vec3()},  // just too close to z for e = (0, 0, 1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n = " << c.n);
        const auto a = quillfab::plane_axes(plane_of(Vec3(), c.n));
        // A zero u marks a row without a fixed direction. For those rows the frame may point
        // anywhere in the plane, as long as the checks below hold.
        if (c.u.squared_length() > 0) quilltest::ExpectNear(c.u, a.u(), 1e-12);
        EXPECT_NEAR(a.u().length(), 1, 1e-12);
        EXPECT_NEAR(a.v().length(), 1, 1e-12);
        EXPECT_NEAR(a.u().dot(c.n), 0, 1e-12);
        // This settles handedness and also that u and v are perpendicular, since the cross product
        // of two unit vectors has length 1 only at a right angle.
        quilltest::ExpectNear(c.n, a.u().cross(a.v()), 1e-12);
    }
    // The exception is caught by hand because the message text is checked too, which EXPECT_THROW
    // would not do.
    try {
        quillfab::plane_axes(plane_of(Vec3(), Vec3(0, 0, 0)));
        FAIL() << "a zero normal has no frame";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "plate: failed to find plane axes");
    }
}

TEST(PlateModel, PlanePointIsTheOneNearestTheOrigin)
{
    const auto p = rectangle_plate();
    quilltest::ExpectNear(Vec3(0, 0, 1), p->plane.x0, 1e-12);
    // The top plane is the base plane moved by the height along the normal: 1 + 0.5 = 1.5.
    quilltest::ExpectNear(Vec3(0, 0, 1.5), p->top_plane().x0, 1e-12);
    const auto b = p->box();
    // u = (-1, 0, 0), v = (0, -1, 0): the contour lies at x in [-4, 0], y in [-2, 0].
    quilltest::ExpectNear(Vec3(-4, -2, 1), b.min, 1e-12);
    quilltest::ExpectNear(Vec3(0, 0, 1.5), b.max, 1e-12);
    // With no contour there is nothing to enclose, so the box stays inverted, with min above max.
    // Code that reads a box has to allow for that.
    const plate_t empty(0, p->plane, p->axes, 1, {});
    EXPECT_GT(empty.box().min[0], empty.box().max[0]);
}

TEST(PlateModel, FlippingKeepsTheMaterialAndTwiceGivesThePlateBack)
{
    // A coarse slab and a long thin one, both ways up.
    const plate_ptr plates[] = {rectangle_plate(), slab_plate(2, Vec3(0, 0, 0), Vec3(0.5, 120, 3), 0),
                                slab_plate(3, Vec3(-1, 2, 0), Vec3(1, 2.02, 400), 1, true)};
    for (const auto& p : plates) {
        SCOPED_TRACE(::testing::Message() << "plate " << p->id);
        const auto f = p->flipped();
        EXPECT_EQ(f->id, p->id);
        EXPECT_EQ(f->height, p->height);
        quilltest::ExpectNear(-p->plane.n, f->plane.n, 1e-12);
        // Boxes are compared in world space, so this catches a flip that turns the normal but
        // forgets to move the base plane to the opposite face.
        quilltest::ExpectNear(p->box().min, f->box().min, 1e-9);
        quilltest::ExpectNear(p->box().max, f->box().max, 1e-9);
        // Reversing the normal of a right-handed frame mirrors the contour coordinates, which
        // alone would turn a counterclockwise ring clockwise. The vertex order has to be reversed
        // as well for the area to stay positive.
        EXPECT_GT(quillfab::signed_poly_area(f->polygons), 0);
        // The tolerance is relative because the volumes differ widely, from 4 for the rectangle to
        // 180 for the 0.5 x 120 x 3 slab.
        EXPECT_NEAR(f->mesh()->volume(), p->mesh()->volume(), 1e-9 * p->mesh()->volume());

        const auto g = f->flipped();
        quilltest::ExpectNear(p->plane.x0, g->plane.x0, 1e-12);
        quilltest::ExpectNear(p->plane.n, g->plane.n, 1e-12);
        quilltest::ExpectNear(p->axes.u(), g->axes.u(), 1e-12);
        quilltest::ExpectNear(p->axes.v(), g->axes.v(), 1e-12);
        // The sizes are asserted, not merely expected, because the loop below indexes both rings.
        ASSERT_EQ(g->polygons.size(), p->polygons.size());
        ASSERT_EQ(g->polygons[0].size(), p->polygons[0].size());
        // Points are compared index by index, so two flips must restore the starting vertex and
        // the order, not just the same shape.
        for (std::size_t i = 0; i < p->polygons[0].size(); ++i) {
            EXPECT_DOUBLE_EQ(g->polygons[0][i][0], p->polygons[0][i][0]);
            EXPECT_DOUBLE_EQ(g->polygons[0][i][1], p->polygons[0][i][1]);
        }
    }
}

TEST(PlateModel, MeshIsTheClosedPrism)
{
    const double kPi = std::acos(-1.0);
    for (int k : {3, 4, 7, 64}) {
        SCOPED_TRACE(::testing::Message() << k << " points");
        quillfab::polygon_t ring;
        // The ring runs counterclockwise on the unit circle, the orientation an outer contour
        // needs.
        for (int i = 0; i < k; ++i) ring.push_back(Vec2(std::cos(2 * kPi * i / k), std::sin(2 * kPi * i / k)));
        const auto plane = plane_of(Vec3(0, 0, 2), Vec3(0, 0, 1));
        const plate_t p(5, plane, quillfab::plane_axes(plane), 0.25, {ring});
        const auto mesh = p.mesh();
        EXPECT_EQ(mesh->invariant_fault(), "");
        // Each ring point yields one bottom and one top vertex, and each ring edge one side face
        // beside the two caps. For k = 4 that is 8 points and 6 faces.
        EXPECT_EQ(mesh->compute_points().size(), std::size_t(2 * k));
        EXPECT_EQ(mesh->faces.size(), std::size_t(k + 2));
        EXPECT_EQ(mesh->id, 5);
        EXPECT_NEAR(mesh->volume(), quillfab::poly_area(ring) * 0.25, 1e-12);
        // Face ids carry meaning: 0 is the cap on the base plane, facing against the plate normal,
        // and 1 is the cap at full height, facing along it.
        for (const auto* f : mesh->faces) {
            if (f->id == 0) quilltest::ExpectNear(Vec3(0, 0, -1), f->plane.n, 1e-12);
            if (f->id == 1) quilltest::ExpectNear(Vec3(0, 0, 1), f->plane.n, 1e-12);
        }
    }
}

TEST(PlateModel, MeshOfARingWithAHoleHasTwoLoopsOnBothFaces)
{
    const auto plane = plane_of(Vec3(), Vec3(1, 0, 0));
    // The outer ring is counterclockwise and the hole clockwise, so the signed areas add up to 9 -
    // 1 = 8.
    const quillfab::polygon_set_t contour = {{Vec2(0, 0), Vec2(3, 0), Vec2(3, 3), Vec2(0, 3)},
                                             {Vec2(1, 1), Vec2(1, 2), Vec2(2, 2), Vec2(2, 1)}};
    const plate_t p(0, plane, quillfab::plane_axes(plane), 0.5, contour);
    const auto mesh = p.mesh();
    EXPECT_EQ(mesh->invariant_fault(), "");
    // Two caps, four outer sides and four walls of the hole.
    EXPECT_EQ(mesh->faces.size(), std::size_t(10));
    for (const auto* f : mesh->faces)
        if (f->id < 2) EXPECT_EQ(f->loops.size(), std::size_t(2)) << "face " << f->id;
    EXPECT_NEAR(mesh->volume(), 8 * 0.5, 1e-12);
}

TEST(PlateModel, PerpendicularPlatesAndBoxPolygons)
{
    const auto a = slab_plate(0, Vec3(0, 0, 0), Vec3(1, 1, 0.5), 2);
    const auto b = slab_plate(1, Vec3(0, 0, 0), Vec3(0.5, 1, 1), 0);
    // Here the normals' dot product with b is about 2e-4, while the tilted plate further down
    // gives about 1e-4 with a. The two results pin the tolerance between those values.
    const auto plane = plane_of(Vec3(), Vec3(2e-4, 0, 1).unit_vector());
    const plate_t nearly(2, plane, quillfab::plane_axes(plane), 1, {});
    EXPECT_TRUE(quillfab::plates_perpendicular(*a, *b));
    EXPECT_FALSE(quillfab::plates_perpendicular(*a, *a));
    EXPECT_FALSE(quillfab::plates_perpendicular(*b, nearly));
    const auto tilted = plane_of(Vec3(), Vec3(1, 0, 1e-4).unit_vector());
    EXPECT_TRUE(quillfab::plates_perpendicular(*a, plate_t(3, tilted, quillfab::plane_axes(tilted), 1, {})));

    quillfab::box_t<2> box;
    box.min = Vec2(1, 2);
    box.max = Vec2(3, 5);
    // The second argument is the direction that the box's x axis takes. With (0, 1), a point (x,
    // y) maps to (-y, x), so corner (1, 2) becomes (-2, 1) and (3, 5) becomes (-5, 3). This is a
    // rotation, so the ring stays counterclockwise with area 2 * 3 = 6.
    const auto ring = quillfab::box_polygon(box, Vec2(0, 1));
    ASSERT_EQ(ring.size(), std::size_t(4));
    const Vec2 expected[] = {Vec2(-2, 1), Vec2(-2, 3), Vec2(-5, 3), Vec2(-5, 1)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ring[i][0], expected[i][0]);
        EXPECT_DOUBLE_EQ(ring[i][1], expected[i][1]);
    }
    EXPECT_DOUBLE_EQ(quillfab::signed_poly_area(ring), 6);
}

TEST(PlateModel, JoinKindsFollowTheFilledSlots)
{
    const auto A = slab_plate(4, Vec3(0, 0, 0), Vec3(0.5, 5, 5), 0);
    const auto B = slab_plate(9, Vec3(0, 0, 0), Vec3(5, 0.5, 5), 1);
    quillfab::plate_corner_t corner;
    struct Case
    {
        // Same order as plate_join_t::plates; a null pointer is an empty slot.
        plate_ptr slots[4];
        bool one_corner;
        bool x, t, l, split;
        // The letter printed before the plate ids. A split T still prints "t", and a join inside
        // one corner prints "e" however many slots are filled.
        const char* letter;
    };
    // Two filled slots make an L, three a T and four an X, wherever the gaps are. Having both ends
    // in the same corner overrides this and switches every kind off. In the last row the repeated
    // plate B sits in neighbouring slots 1 and 2 instead of two apart, which makes the T split.
    const Case cases[] = {
        {{A, B, A, nullptr}, false, false, true, false, false, "t"},
        {{nullptr, B, A, B}, false, false, true, false, false, "t"},
        {{A, B, A, B}, false, true, false, false, false, "x"},
        {{A, B, nullptr, nullptr}, false, false, false, true, false, "e"},
        {{nullptr, nullptr, A, B}, false, false, false, true, false, "e"},
        {{A, B, A, B}, true, false, false, false, false, "e"},
        {{A, B, A, nullptr}, true, false, false, false, false, "e"},
        {{A, B, B, nullptr}, false, false, true, false, true, "t"},
    };
    for (const Case& c : cases) {
        auto join = boost::make_shared<plate_join_t>();
        for (int i = 0; i < 4; ++i) join->plates[i] = c.slots[i];
        // The join holds plain pointers to the corner, so the corner is declared outside the loop
        // and outlives each join. In the other rows c0 and c1 keep their initial values, which
        // must not count as sharing a corner.
        if (c.one_corner) join->c0 = join->c1 = &corner;
        std::ostringstream slots;
        for (const auto& p : c.slots) slots << (p ? std::to_string(p->id) : std::string("_")) << " ";
        SCOPED_TRACE(::testing::Message() << "slots " << slots.str() << (c.one_corner ? "in one corner" : ""));
        EXPECT_EQ(join->in_one_corner(), c.one_corner);
        EXPECT_EQ(join->is_x(), c.x);
        EXPECT_EQ(join->is_t(), c.t);
        EXPECT_EQ(join->is_l(), c.l);
        EXPECT_EQ(join->is_split(), c.split);

        quillfab::plate_corner_t printed;
        printed.plates[0] = printed.plates[1] = printed.plates[2] = A;
        printed.joins = {join};
        std::ostringstream os;
        // The output operator under test takes a shared_ptr, so a heap copy is made; a shared_ptr
        // to the local itself would delete a stack object.
        os << boost::shared_ptr<quillfab::plate_corner_t>(new quillfab::plate_corner_t(printed));
        // The expected ids come from unique_plates itself, so this checks that the printed order
        // agrees with it without fixing which plate comes first.
        const auto unique = join->unique_plates();
        std::string ids;
        for (std::size_t i = 0; i < unique.size(); ++i) ids += (i ? "," : "") + std::to_string(unique[i]->id);
        EXPECT_EQ(os.str(), "corner:\n  plates = 4 4 4\n  joins = " + std::string(c.letter) + "(" + ids + ")\n");
    }

    auto t = boost::make_shared<plate_join_t>();
    t->plates[0] = A;
    t->plates[1] = B;
    t->plates[2] = A;
    // A fills slots 0 and 2 and B appears once, so B is the base. Filling slot 3 below turns the
    // same join into an X.
    EXPECT_EQ(t->t_base(), B);
    EXPECT_EQ(t->other(A), B);
    EXPECT_EQ(t->other(B), A);
    t->plates[3] = B;
    EXPECT_THROW(t->t_base(), std::logic_error);  // an X join has no base
    auto lone = boost::make_shared<plate_join_t>();
    // Both filled slots hold the same plate, so there is no second plate to return and other
    // throws.
    lone->plates[0] = lone->plates[2] = A;
    EXPECT_THROW(lone->other(A), std::logic_error);
}

TEST(PlateModel, TextForms)
{
    const auto p = rectangle_plate(7);
    std::ostringstream os;
    os << p;
    // The axes print as a 3 x 2 matrix with u and v as columns, so u = (-1, 0, 0) reads down the
    // first column. The polygon is printed in plane coordinates, not world ones.
    EXPECT_EQ(os.str(),
              "plate: 7\n  plane: [0,0,1], [0,0,1]\n  height 0.5\n  axes [[-1,0],[0,-1],[0,0]]\n"
              "  polys [[[0,0], [4,0], [4,2], [0,2]]]\n");

    auto join = boost::make_shared<plate_join_t>();
    std::ostringstream fresh;
    fresh << join;
    // A new join starts with an inverted box, the largest double as min and its negative as max,
    // so that growing it by a first value would set both ends.
    EXPECT_EQ(fresh.str(), "plate join: axis [0,0,0], box [1.79769e+308,-1.79769e+308]\nplates _ _ _ _\n\n");

    join->axis = Vec3(1, 0, 0);
    join->box = quill::Box<double>(-1, 2.5);
    join->plates[1] = join->plates[3] = p;
    std::ostringstream filled;
    filled << join;
    // Slots are printed one by one without removing duplicates, so a plate in two slots has its
    // full text written twice.
    EXPECT_EQ(filled.str(), "plate join: axis [1,0,0], box [-1,2.5]\nplates _ 7 _ 7\n" + os.str() + os.str() + "\n");
}

TEST(PlateModel, CornerBoxIsTheSlabAlongTheAxis)
{
    quillfab::plate_corner_t c;
    c.plates[0] = slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 5, 5), 0);
    c.plates[1] = slab_plate(1, Vec3(0, 0, 0), Vec3(5, 0.5, 5), 1, true);
    c.plates[2] = slab_plate(2, Vec3(0, 0, 4.25), Vec3(5, 5, 5), 2);
    const struct
    {
        Vec3 axis;
        double lo, hi;
    } cases[] = {{Vec3(1, 0, 0), 0, 0.5}, {Vec3(-1, 0, 0), -0.5, 0}, {Vec3(0, 1, 0), 0, 0.5},
                 {Vec3(0, 0, 1), 4.25, 5}, {Vec3(0, 0, -1), -5, -4.25}};
    for (const auto& k : cases) {
        // The range is measured along the axis as given. Reversing the axis negates and swaps the
        // ends: the slab at z from 4.25 to 5 becomes -5 to -4.25 along -z.
        const auto b = c.box(k.axis);
        EXPECT_NEAR(b.min, k.lo, 1e-12) << k.axis;
        EXPECT_NEAR(b.max, k.hi, 1e-12) << k.axis;
    }
    try {
        // A diagonal direction is parallel to none of the three plate normals, so no plate can
        // supply the slab.
        c.box(Vec3(1, 1, 0).unit_vector());
        FAIL() << "a diagonal axis has no slab";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "plate_corner_t::box: got nonorthogonal axis");
    }
}
