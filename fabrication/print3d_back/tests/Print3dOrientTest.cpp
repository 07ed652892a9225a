// The session's orientation and sizing commands: the bed fit of a flat part,
// the rotation handle's turn about the box centre, absolute scale factors,
// undo back to the very assembly object, and in-place edits that must not
// reach the undo snapshot.

#include "quill/Box.h"
#include "quill/Rotation.h"
#include "quill/printers/Printer.h"

#include "ExpectNear.h"
#include "SessionFixture.h"

#include <cmath>

namespace {

using print3dtest::add_box;
using print3dtest::Assemblies;
using print3dtest::session_box;
using print3dtest::SessionFixture;
using print3dtest::tree_of;
using print3dtest::V3;
using quill::Assembly;
using quill::make_ref;
using quill::Print3d;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;
using Selection = Print3d::Selection;
using Box3 = quill::Box<V3>;

Box3 box_of(const Assembly& a) { return a.bounding_box(); }

V3 extent(const Box3& b) { return b.max - b.min; }

struct Print3dOrient : SessionFixture
{
    // A coarse CAD box with a small lug on its +x side, and a second box.
    Ref<Assembly> a = assembly("A", {session_box(V3(0, 0, 0), V3(10, 20, 5)), session_box(V3(10, 8, 0), V3(14, 12, 2))});
    Ref<Assembly> b = assembly("B", {session_box(V3(0, 0, 0), V3(5, 5, 5))});

    Print3dOrient() { show({a, b}, "A"); }

    Ref<Assembly> current() { return ref(*session->get_current_assembly()); }
};

TEST_F(Print3dOrient, MaximizeSizeFixedOnAFlatPartTakesTheFactorFromTheOtherAxes)
{
    // A flat plate of two triangles, 10 x 20, no height.
    const Ref<TriMesh> plate = make_ref<TriMesh>();
    const auto v0 = plate->add_vertex(TriMesh::Point(0, 0, 0)), v1 = plate->add_vertex(TriMesh::Point(10, 0, 0));
    const auto v2 = plate->add_vertex(TriMesh::Point(10, 20, 0)), v3 = plate->add_vertex(TriMesh::Point(0, 20, 0));
    plate->add_face(v0, v1, v2);
    plate->add_face(v0, v2, v3);
    show({assembly("F", {make_ref<Print3dObject>(Ref<const TriMesh>(plate), true)})}, "F");
    const V3 bed = printer_named("MakerBot Replicator 2").bed_size();
    session->maximize_size_fixed();
    const double s = std::min(bed[0] / 10, bed[1] / 20);
    const V3 e = extent(box_of(*current()));
    EXPECT_NEAR(e[0], 10 * s, 1e-9);
    EXPECT_NEAR(e[1], 20 * s, 1e-9);
    EXPECT_EQ(e[2], 0.0);
    EXPECT_TRUE(std::isfinite(box_of(*current()).min[0]));
}

TEST_F(Print3dOrient, AxisCallbackTurnsByTheInverseAboutTheBoxCentre)
{
    const Box3 before = box_of(*a);
    const V3 c = (before.min + before.max) * 0.5;
    session->axis_cb(quill::Rotation::from_angle_axis(M_PI / 2, V3(0, 0, 1)));
    const Box3 after = box_of(*current());
    quilltest::ExpectNear(c, (after.min + after.max) * 0.5, 1e-9);
    quilltest::ExpectNear(V3(20, 14, 5), extent(after), 1e-9);
    // A turn of -90 degrees takes the lug from the +x side to the -y side.
    const Ref<Print3dObject> turned = current()->objects()[1];
    turned->mesh->pull();
    const Box3 lug = turned->mesh->get()->bounding_box();
    EXPECT_NEAR(lug.min[1], after.min[1], 1e-9);
    EXPECT_NEAR((lug.min[0] + lug.max[0]) * 0.5, c[0], 1e-9);

    // The identity leaves it as it is.
    session->axis_cb(quill::Rotation(1, 0, 0, 0));
    quilltest::ExpectNear(after.min, box_of(*current()).min, 1e-12);
}

TEST_F(Print3dOrient, ScaleFactorsAreRelativeToTheSizeAtEntry)
{
    props->scale_factor->set(5.0);
    session->selected->set(Selection("A", {0}));
    session->scale();
    EXPECT_EQ(props->scale_factor(), 1.0);
    EXPECT_EQ(session->selected().second.size(), 2u);
    const V3 at_entry = extent(box_of(*current()));
    props->scale_factor->set(2.0);
    props->scale_factor->set(3.0);
    quilltest::ExpectNear(at_entry * 3.0, extent(box_of(*current())), 1e-9);
    session->accept();
    quilltest::ExpectNear(at_entry * 3.0, extent(box_of(*current())), 1e-9);
}

TEST_F(Print3dOrient, UndoAfterMinimizeTimeRestoresTheSameAssemblyObject)
{
    // One coarse box keeps the orientation search short.
    show({b, a}, "B");
    const auto tree = tree_of(assemblies());
    session->minimize_time();
    EXPECT_NE(session->assemblies()[0].get(), b.get());
    EXPECT_EQ(tree_of(session->old_assemblies()), tree);
    session->undo();
    EXPECT_EQ(session->assemblies()[0].get(), b.get());
    EXPECT_EQ(tree_of(assemblies()), tree);
}

TEST_F(Print3dOrient, InPlaceEditsAfterAPerObjectCommandLeaveTheSnapshotAlone)
{
    const auto tree = tree_of(assemblies());
    const std::string material = a->objects()[1]->get_material_name();
    // After fill_holes on one object the other is shared with the snapshot.
    session->selected->set(Selection("A", {0}));
    session->fill_holes();
    ASSERT_EQ(current()->objects()[1].get(), a->objects()[1].get());
    session->axis_cb(quill::Rotation::from_angle_axis(M_PI / 2, V3(0, 0, 1)));
    session->current_volume->set(quill::Tuple<int, int>(0, 1));
    session->set_material("PLA Red");
    EXPECT_EQ(current()->objects()[1]->get_material_name(), "PLA Red");
    EXPECT_NEAR(extent(box_of(*current()))[0], 20, 1e-9);
    // Nothing the snapshot holds was touched.
    EXPECT_EQ(tree_of(session->old_assemblies()), tree);
    EXPECT_EQ(a->objects()[1]->get_material_name(), material);
    session->undo();
    EXPECT_EQ(session->assemblies()[0].get(), a.get());
    EXPECT_EQ(tree_of(assemblies()), tree);
    quilltest::ExpectNear(V3(14, 20, 5), extent(box_of(*current())), 1e-12);
}

}  // namespace
