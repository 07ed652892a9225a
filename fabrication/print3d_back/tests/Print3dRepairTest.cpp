// The session's repair and clean-up commands: re-partitioning the selection
// into components, closing holes only where there are some, previewed
// filters that follow their parameter and come back exactly on abandon, and
// overlap resolution that drops what came out empty.

#include "SessionFixture.h"

namespace {

using print3dtest::add_box;
using print3dtest::Assemblies;
using print3dtest::mesh_hash;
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

Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    o.mesh->pull();
    return o.mesh->get();
}

Ref<Print3dObject> object_of(const Ref<TriMesh>& m) { return make_ref<Print3dObject>(Ref<const TriMesh>(m), true); }

struct Print3dRepair : SessionFixture
{
    std::vector<Ref<Print3dObject>> objects_of(const std::string& name)
    {
        return session->get_assembly(name)->objects();
    }
};

TEST_F(Print3dRepair, FindComponentsSplitsDisjointShellsAndKeepsAnInnerShellWithItsOuter)
{
    // One object of two disjoint boxes; one hollow part (a box with an
    // inward-facing box inside it).
    const Ref<TriMesh> two = make_ref<TriMesh>();
    add_box(*two, V3(0, 0, 0), V3(10, 10, 10));
    add_box(*two, V3(20, 0, 0), V3(30, 10, 10));
    const Ref<TriMesh> hollow = make_ref<TriMesh>();
    add_box(*hollow, V3(0, 0, 0), V3(10, 10, 10));
    add_box(*hollow, V3(2, 2, 2), V3(8, 8, 8), true);
    struct Case
    {
        Ref<TriMesh> mesh;
        size_t objects;
        double volume;
    };
    for (const Case& c : {Case{two, 2, 1000}, Case{hollow, 1, 1000 - 216}}) {
        show({assembly("A", {object_of(c.mesh)})}, "A");
        session->selected->set(Selection("A", {0}));
        session->find_components();
        const auto parts = objects_of("A");
        ASSERT_EQ(parts.size(), c.objects);
        for (const auto& o : parts) EXPECT_NEAR(mesh_of(*o)->volume(), c.volume, 1e-9);
        EXPECT_EQ(session->selected().second.size(), c.objects);
        session->undo();
        ASSERT_EQ(objects_of("A").size(), 1u);
    }
}

TEST_F(Print3dRepair, FillHolesClosesOpenObjectsAndLeavesClosedOnesAsTheyAre)
{
    const Ref<Assembly> a = assembly("A", {session_box(V3(0, 0, 0), V3(10, 10, 10)),
                                           session_box(V3(20, 0, 0), V3(120, 1, 1), 0)});
    show({a}, "A");
    const uint64_t closed_hash = mesh_hash(*mesh_of(*a->objects()[0]));
    const auto before = tree_of(assemblies());
    session->selected->set(Selection("A", {0, 1}));
    // A long thin opening of 1 x 100 stays open under an area limit of 99
    // though its perimeter is over 200.
    props->max_fill_hole_size->set(99);
    session->fill_holes();
    EXPECT_TRUE(mesh_of(*objects_of("A")[1])->has_boundary());
    session->undo();
    props->max_fill_hole_size->set(100);
    session->fill_holes();
    const auto objects = objects_of("A");
    EXPECT_EQ(mesh_hash(*mesh_of(*objects[0])), closed_hash);
    EXPECT_EQ(mesh_of(*objects[0])->n_faces(), 12u);
    EXPECT_FALSE(mesh_of(*objects[1])->has_boundary());
    EXPECT_NEAR(mesh_of(*objects[1])->volume(), 100.0, 1e-9);
    // The snapshot's objects were not touched.
    EXPECT_EQ(tree_of(session->old_assemblies()), before);
    session->undo();
    EXPECT_EQ(tree_of(assemblies()), before);
}

TEST_F(Print3dRepair, ASimplifyPreviewFollowsItsParameterAndAbandonRestoresTheObjects)
{
    // A faceted round bar as a CAD export gives it: long thin side triangles.
    const Ref<TriMesh> bar = make_ref<TriMesh>();
    bar->add_cylinder(TriMesh::TV(0, 0, 0), TriMesh::TV(0, 0, 40), 5, 5, 96, true);
    const Ref<Assembly> a = assembly("A", {object_of(bar), session_box(V3(20, 0, 0), V3(30, 10, 10))});
    show({a}, "A");
    const auto before = tree_of(assemblies());
    const size_t n = mesh_of(*a->objects()[0])->n_vertices();
    session->selected->set(Selection("A", {0}));
    props->max_quadric_error->set(1e-9);
    session->simplify();
    EXPECT_EQ(session->mod_mode(), quill::mod_mesh_filter);
    const size_t fine = mesh_of(*objects_of("A")[0])->n_vertices();
    EXPECT_LE(fine, n);
    props->max_quadric_error->set(2.0);
    const size_t coarse = mesh_of(*objects_of("A")[0])->n_vertices();
    EXPECT_LT(coarse, fine);
    // The unselected box is the same object throughout.
    EXPECT_EQ(objects_of("A")[1].get(), a->objects()[1].get());
    session->abandon();
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
    EXPECT_EQ(tree_of(assemblies()), before);
    EXPECT_EQ(session->assemblies()[0].get(), a.get());
}

TEST_F(Print3dRepair, ResolveIntersectionsDropsEmptyPiecesAndAnAssemblyLeftWithout)
{
    const auto empty = [] { return object_of(make_ref<TriMesh>()); };
    const Ref<Assembly> a = assembly("A", {session_box(V3(0, 0, 0), V3(10, 10, 10)), empty()});
    const Ref<Assembly> b = assembly("B", {empty()});
    show({a, b}, "A");
    session->selected->set(Selection("A", {1}));
    session->resolve_intersections();
    ASSERT_EQ(session->assemblies().size(), 2u);
    ASSERT_EQ(objects_of("A").size(), 1u);
    EXPECT_NEAR(mesh_of(*objects_of("A")[0])->volume(), 1000.0, 1e-9);
    EXPECT_TRUE(session->selected().second.empty());

    session->update_allowed_assembly_names("B");
    session->selected->set(Selection("B", {0}));
    session->resolve_intersections();
    ASSERT_EQ(session->assemblies().size(), 1u);
    EXPECT_EQ(session->assemblies()[0]->name, "A");
    EXPECT_FALSE(session->get_assembly("B"));
}

}  // namespace
