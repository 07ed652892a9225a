// The print session's modification modes and command frames: one pending
// mode at a time, previews, pending changes recomputed from the snapshot,
// accept, abandon and the one-level undo, the merged frame's parts and
// materials, unique names, and deleting what a command emptied. Every frame
// is checked for undo exactness: the assemblies tree (identities and mesh
// hashes) comes back as it was, and nothing reachable from the snapshot
// changes while the command runs.

#include "quill/Debug.h"
#include "quill/printers/Printer.h"

#include "SessionFixture.h"

#include <functional>

namespace {

using print3dtest::add_box;
using print3dtest::Assemblies;
using print3dtest::session_box;
using print3dtest::SessionFixture;
using print3dtest::tree_of;
using print3dtest::V3;
using print3dtest::what_of;
using quill::Assembly;
using quill::make_ref;
using quill::Print3d;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;
using quill::Compute;
using Selection = Print3d::Selection;

/// The mesh moved up by dz, as a new mesh.
Ref<TriMesh> raised(const TriMesh& m, double dz)
{
    // translate() works in place, so it must run on a copy. Otherwise the raise would reach the
    // mesh that the snapshot shares, and the undo checks would fail.
    Ref<TriMesh> copy = m.copy();
    copy->translate(V3(0, 0, dz));
    return copy;
}

// Brings the object's mesh value up to date and returns the mesh it holds, not a copy. Writing
// through the result would change the object without its mesh value being set.
Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    o.mesh->pull();
    return o.mesh->get();
}

// The assemblies are built by member initializers, which run after the SessionFixture base is
// constructed and before the constructor body shows them with A current. Tests compare against a
// and b by address to tell an original from a copy.
struct Print3dModes : SessionFixture
{
    // Coarse CAD boxes and a long thin sliver in one assembly, a lone cube in
    // another.
    Ref<Assembly> a = assembly("A", {session_box(V3(0, 0, 0), V3(10, 10, 10)), session_box(V3(20, 0, 0), V3(30, 10, 10)),
                                     session_box(V3(0, 20, 0), V3(150, 20.2, 0.2))});
    Ref<Assembly> b = assembly("B", {session_box(V3(0, 0, 0), V3(5, 5, 5))});

    Print3dModes() { show({a, b}, "A"); }

    /// What the frames wrote since the last call (capturing from the first).
    std::string printed()
    {
        // Ends the running capture and starts the next one, so a test must call CaptureStdout()
        // before its first use and GetCapturedStdout() after its last one.
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }

    /// A pending change that raises the selected objects by offset_amount.
    Ref<Compute<Assemblies>> raise_selected()
    {
        // The lambda runs again when offset_amount changes. Each run starts from the snapshot's
        // objects, so raises do not add up: 1.0 followed by 2.5 gives 2.5, not 3.5. It captures
        // the fixture by pointer and must not be run after the fixture is gone.
        return make_ref<Compute<Assemblies>>([this] {
            return session->apply_to_selected_objects([this](Assembly&, Print3dObject& o) {
                o.mesh->set(raised(*mesh_of(o), props->offset_amount()));
            });
        });
    }
};

TEST_F(Print3dModes, ASecondModeIsRefusedAndTheFirstStays)
{
    // The preview object's own mesh value serves as the modified value, which gives a mode that
    // changes no geometry.
    const Ref<quill::Value<Ref<TriMesh>>> own = session->modified_selected_union->mesh;
    session->selected->set(Selection("A", {0}));
    // The last two arguments are the accepter and the abandoner, in that order, and either may be
    // left empty.
    session->enter_modification_mode(quill::mod_puncture, own, [] {}, {});
    EXPECT_EQ(session->mod_mode(), quill::mod_puncture);
    // The preview shows the union of the selection.
    EXPECT_NEAR(mesh_of(*session->modified_selected_union)->volume(), 1000.0, 1e-6);

    // Entering requires that listener, accepter and abandoner are all empty. Here the accepter of
    // the first mode is still set, so the assertion throws, and its text names the three
    // conditions.
    const std::string message = what_of<quill::debug::assertion_error>(
        [&] { session->enter_modification_mode(quill::mod_scale, raise_selected(), {}, [] {}); });
    EXPECT_NE(message.find("!modification_listener && !modification_accepter && !modification_abandoner"),
              std::string::npos)
        << message;
    EXPECT_EQ(session->mod_mode(), quill::mod_puncture);
    // The first assembly is still the original object, so the refused change was never stored.
    EXPECT_EQ(session->assemblies()[0].get(), a.get());
    session->abandon();
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
    // Abandoning clears the accepter too, even though this mode was given no abandoner. Left in
    // place, it would make the next mode fail the idle check.
    EXPECT_FALSE(session->modification_accepter);
    // Idle again: a new mode is taken.
    session->enter_modification_mode(quill::mod_split, own, {}, {});
    EXPECT_EQ(session->mod_mode(), quill::mod_split);
    session->accept();
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
}

TEST_F(Print3dModes, APreviewFollowsItsValueAndNeverTouchesTheAssemblies)
{
    const auto tree = tree_of(assemblies());
    const auto lift = make_ref<quill::Prop<double>>("lift", 1.0);
    // The preview is derived from the union of the selection and from lift. The lambda holds its
    // own Ref to lift, so the property lives as long as the computation does.
    const auto preview = make_ref<Compute<Ref<TriMesh>>>([this, lift] {
        lift->pull();
        return raised(*session->selected_union(), lift->get());
    });
    session->selected->set(Selection("A", {1}));
    session->enter_modification_mode(quill::mod_hollow, preview, {}, {});
    // The selected cube starts at z = 0, so the lowest point of the preview equals lift: first 1,
    // then 4.
    EXPECT_NEAR(mesh_of(*session->modified_selected_union)->bounding_box().min[2], 1.0, 1e-12);
    lift->set(4.0);
    EXPECT_NEAR(mesh_of(*session->modified_selected_union)->bounding_box().min[2], 4.0, 1e-12);
    session->abandon();
    // Released with the mode: later changes no longer reach the preview.
    lift->set(7.0);
    EXPECT_NEAR(mesh_of(*session->modified_selected_union)->bounding_box().min[2], 4.0, 1e-12);
    EXPECT_EQ(tree_of(assemblies()), tree);
}

TEST_F(Print3dModes, APendingChangeIsRecomputedAndAbandonRestoresTheSnapshotByIdentity)
{
    // The list of Refs tells whether the very same assemblies came back, while the tree also tells
    // whether anything inside them changed. Neither check can replace the other.
    const Assemblies before = assemblies();
    const auto tree = tree_of(before);
    session->selected->set(Selection("A", {1}));
    testing::internal::CaptureStdout();
    // Abandoning does not itself put the assemblies back; the abandoner passed here does, by
    // calling undo().
    session->enter_modification_mode(quill::mod_offset, raise_selected(), {}, [this] { session->undo(); });
    // Two lines are expected because entering the mode installs the listener and also stores the
    // first result at once, before any property changes.
    EXPECT_EQ(printed(), "setting modification listener.\nsetting new value.\n");
    EXPECT_EQ(session->old_assemblies(), before);
    ASSERT_EQ(assemblies().size(), 2u);
    // Copying goes only as deep as needed: assembly A and its selected object are new, while B and
    // the unselected objects of A are the originals.
    const Ref<Assembly> copy = assemblies()[0];
    EXPECT_NE(copy.get(), a.get());
    EXPECT_EQ(assemblies()[1].get(), b.get());
    EXPECT_EQ(copy->objects()[0].get(), a->objects()[0].get());  // unselected objects are shared
    EXPECT_NE(copy->objects()[1].get(), a->objects()[1].get());
    EXPECT_NEAR(mesh_of(*copy->objects()[1])->bounding_box().min[2], 1.0, 1e-12);

    // A property the change reads recomputes it from the snapshot, not from
    // the last result.
    props->offset_amount->set(2.5);
    EXPECT_EQ(printed(), "setting new value.\n");
    EXPECT_NEAR(mesh_of(*assemblies()[0]->objects()[1])->bounding_box().min[2], 2.5, 1e-12);
    EXPECT_EQ(tree_of(session->old_assemblies()), tree);

    session->abandon();
    EXPECT_EQ(printed(), "undoing\n");
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
    EXPECT_EQ(assemblies(), before);
    EXPECT_EQ(tree_of(assemblies()), tree);
    // The listener went with the mode.
    props->offset_amount->set(3.0);
    EXPECT_EQ(assemblies(), before);
    // This ends the last capture. Its empty text shows that the change of offset_amount no longer
    // stored a value.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Print3dModes, AcceptKeepsTheLastStoredAssembliesAndRunsTheAccepterOnce)
{
    int accepted = 0;
    session->selected->set(Selection("A", {0}));
    // The accepter counts its runs, and the abandoner fails the test if accept() should ever call
    // it.
    session->enter_modification_mode(quill::mod_scale, raise_selected(), [&] { ++accepted; },
                                     [] { FAIL() << "abandoner run on accept"; });
    // Read after the mode has stored its first result. Accepting must keep exactly these Refs and
    // not compute the change once more.
    const Assemblies pending = assemblies();
    session->accept();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(assemblies(), pending);
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
    props->offset_amount->set(5.0);
    EXPECT_EQ(assemblies(), pending);
    // An accepter that fails keeps itself and the mode for another try.
    bool ready = false;
    // The accepter throws until ready is set. The exception leaves accept() before the mode is
    // cleared, so the same accepter can run again on the second call.
    session->enter_modification_mode(quill::mod_puncture, session->modified_selected_union->mesh, [&] {
        if (!ready) throw std::runtime_error("pick a point first");
    }, {});
    EXPECT_THROW(session->accept(), std::runtime_error);
    EXPECT_EQ(session->mod_mode(), quill::mod_puncture);
    ready = true;
    session->accept();
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
}

TEST_F(Print3dModes, TheMergedFrameSplitsItsResultIntoParts)
{
    // Nothing selected: the snapshot comes back as it is.
    session->old_assemblies->set(assemblies());
    session->selected->set(Selection("A", {}));
    // The snapshot has to be set by hand before this call, since the function works from
    // old_assemblies and returns its result without storing it.
    EXPECT_EQ(session->apply_to_merged_selected_objects([](const TriMesh& m) { return m.copy(); }), assemblies());

    struct Case
    {
        const char* what;
        std::vector<Ref<Print3dObject>> objects;
        size_t parts;
        // Face counts are sorted because the order in which the parts come out is not part of what
        // is checked.
        std::vector<size_t> faces;  // per part, sorted
    };
    Ref<TriMesh> hollow = make_ref<TriMesh>();
    add_box(*hollow, V3(0, 0, 0), V3(10, 10, 10));
    // The reversed inner box makes its faces look into the cavity. Shell and cavity together have
    // 12 + 12 = 24 triangles and must stay one part.
    add_box(*hollow, V3(2, 2, 2), V3(8, 8, 8), true);  // a cavity
    const Case cases[] = {
        {"two open boxes", {session_box(V3(0, 0, 0), V3(1, 1, 1), 1), session_box(V3(3, 0, 0), V3(4, 1, 1), 2)}, 2,
         {10, 10}},
        {"a hollow box beside a cube",
         {make_ref<Print3dObject>(Ref<const TriMesh>(hollow), true), session_box(V3(20, 0, 0), V3(21, 1, 1))}, 2,
         {12, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Ref<Print3dObject>> objects = c.objects;
        objects.push_back(session_box(V3(50, 50, 50), V3(51, 51, 51)));  // stays out of the merge
        const Ref<Assembly> m = assembly("M", objects);
        show({m}, "M");
        session->selected->set(Selection("M", {0, 1}));
        session->old_assemblies->set(assemblies());
        const Assemblies result = session->apply_to_merged_selected_objects([](const TriMesh& t) { return t.copy(); });
        ASSERT_EQ(result.size(), 1u);
        const Ref<Assembly> target = result[0];
        EXPECT_NE(target.get(), m.get());
        // The unselected object moves to the front and the parts follow it. With two parts the new
        // assembly holds three objects, and the selection is moved to the parts at indices 1 and
        // 2.
        ASSERT_EQ(target->objects().size(), 1 + c.parts);
        EXPECT_EQ(target->objects()[0].get(), objects[2].get());
        const Selection s = session->selected();
        EXPECT_EQ(s.first, "M");
        EXPECT_EQ(s.second, (Print3d::IndexSet{1, 2}));
        std::vector<size_t> faces;
        for (int i : s.second) faces.push_back(mesh_of(*target->objects()[size_t(i)])->n_faces());
        std::sort(faces.begin(), faces.end());
        EXPECT_EQ(faces, c.faces);
        EXPECT_EQ(m->objects().size(), 3u);  // the snapshot's assembly is untouched
    }
}

TEST_F(Print3dModes, ClosedPartsTakeTheMaterialOfTheObjectTheyOverlapMost)
{
    // The cubes have side 4 and are raised by 1, so each part shares 4 * 4 * 3 = 48 with the cube
    // it came from and nothing with the other one.
    const Ref<Assembly> m = assembly("M", {session_box(V3(0, 0, 0), V3(4, 4, 4)), session_box(V3(10, 0, 0), V3(14, 4, 4))});
    m->set_material(0, "PLA Red");
    m->set_material(1, "PLA White");
    show({m}, "M");
    session->selected->set(Selection("M", {0, 1}));
    // Unlike the apply form, this call takes the snapshot and stores the result itself, which is
    // why undo() works after it.
    session->modify_merged_selected_objects([](const TriMesh& t) { return raised(t, 1.0); });
    const Ref<Assembly> target = assemblies()[0];
    ASSERT_EQ(target->objects().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const Ref<TriMesh> part = mesh_of(*target->objects()[size_t(i)]);
        // The parts may come in either order, so the expected material is chosen by position: the
        // red cube starts at x = 0 and the white one at x = 10.
        EXPECT_EQ(target->get_material_name(i), part->bounding_box().min[0] < 5 ? "PLA Red" : "PLA White");
    }
    // Without the transfer the parts carry none.
    props->transfer_materials->set(false);
    session->undo();
    // The merge changed the selection, so it is set again to compare both runs on the same input.
    session->selected->set(Selection("M", {0, 1}));
    session->modify_merged_selected_objects([](const TriMesh& t) { return raised(t, 1.0); });
    EXPECT_EQ(assemblies()[0]->get_material_name(0), "");
}

TEST_F(Print3dModes, AppendUniquelyNamedAlwaysAddsTheFirstFreeSuffix)
{
    // Both p and p-1 are taken, so the first free suffix is 2. The new assembly shares the objects
    // and the printer of p instead of copying them.
    Assemblies list{assembly("p", {}), assembly("p-1", {})};
    const Ref<Assembly> p = assembly("p", {session_box(V3(0, 0, 0), V3(1, 1, 1))});
    const Ref<Assembly> added = quill::append_uniquely_named(list, p);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].get(), added.get());
    EXPECT_EQ(added->name, "p-2");
    EXPECT_EQ(added->objects(), p->objects());
    EXPECT_EQ(&*added->printer(), &*p->printer());
    Assemblies empty;
    // Even in an empty list, where p itself would be free, the suffix is added.
    EXPECT_EQ(quill::append_uniquely_named(empty, p)->name, "p-1");
}

TEST_F(Print3dModes, EmptiedObjectsAndAssembliesAreDeleted)
{
    // Cutting away all of the second cube deletes it; the first stays.
    session->selected->set(Selection("A", {1}));
    Ref<TriMesh> tool = make_ref<TriMesh>();
    // The tool spans x 15 to 35 and y and z -5 to 15, which encloses the cube from 20 to 30 on all
    // sides. Cutting is limited to the selection, so the other objects keep their identity.
    add_box(*tool, V3(15, -5, -5), V3(35, 15, 15));
    testing::internal::CaptureStdout();
    session->subtract_from_selected_objects(*tool);
    EXPECT_EQ(printed(), "deleting object A:1 because it has no vertices.\n");
    ASSERT_EQ(assemblies().size(), 2u);
    const Ref<Assembly> cut = assemblies()[0];
    EXPECT_NE(cut.get(), a.get());
    ASSERT_EQ(cut->objects().size(), 2u);
    EXPECT_EQ(cut->objects()[0].get(), a->objects()[0].get());
    // With the cube at index 1 gone, the sliver moves from index 2 to 1. Old indices are no longer
    // valid, and the selection is emptied.
    EXPECT_EQ(cut->objects()[1].get(), a->objects()[2].get());
    EXPECT_EQ(session->selected(), Selection("A", {}));
    EXPECT_EQ(a->objects().size(), 3u);

    // The last object of B: the assembly goes, and A becomes current.
    session->update_allowed_assembly_names("B");
    session->selected->set(Selection("B", {0}));
    Ref<TriMesh> cover = make_ref<TriMesh>();
    add_box(*cover, V3(-1, -1, -1), V3(6, 6, 6));
    session->subtract_from_selected_objects(*cover);
    // The object is reported and removed first; only then is the assembly found to be empty and
    // removed in turn.
    EXPECT_EQ(printed(), "deleting object B:0 because it has no vertices.\n"
                         "deleting assembly B because it has no objects left.\n");
    ASSERT_EQ(assemblies().size(), 1u);
    EXPECT_EQ(session->current_assembly(), "A");
    EXPECT_EQ(session->selected(), Selection("A", {}));
    // Closes the capture that the last printed() call opened.
    testing::internal::GetCapturedStdout();

    // And when the last assembly goes, "None".
    session->selected->set(Selection("A", {0, 1}));
    // The selected objects must be copied before their meshes are replaced, since the edit below
    // writes straight into the objects it is given.
    session->copy_selection_for_edit(true);
    for (const auto& o : session->selected_objects()) o->mesh->set(make_ref<TriMesh>());
    session->delete_empty_selected_objects();
    EXPECT_TRUE(assemblies().empty());
    EXPECT_EQ(session->current_assembly(), "None");
    EXPECT_EQ(session->selected(), Selection());
}

// == Undo exactness ============================================================

TEST_F(Print3dModes, EveryFramePutsBackExactlyWhatWasThere)
{
    // The frames take the fixture as an argument, so the table needs no captures. needs_undo is
    // false where the frame itself must end with the original assemblies back in place.
    struct Frame
    {
        const char* what;
        std::function<void(Print3dModes&)> run;
        bool needs_undo;
    };
    const Frame frames[] = {
        {"preview, abandoned",
         [](Print3dModes& t) {
             t.session->enter_modification_mode(quill::mod_hollow, t.session->modified_selected_union->mesh, {}, {});
             t.session->abandon();
         },
         false},
        {"one-shot per object",
         [](Print3dModes& t) {
             // apply_to_selected_objects() reads the snapshot and only returns its result, so this
             // frame sets the snapshot first and stores the result at the end.
             t.session->old_assemblies->set(t.assemblies());
             t.session->fix_selected_objects();
             t.assemblies->set(t.session->apply_to_selected_objects(
                 [](Assembly&, Print3dObject& o) { o.modify_geometry(raised(*mesh_of(o), 3.0)); }));
         },
         true},
        {"one-shot merged",
         [](Print3dModes& t) { t.session->modify_merged_selected_objects([](const TriMesh& m) { return raised(m, 2.0); }); },
         true},
        {"assemblies-form mode, accepted",
         [](Print3dModes& t) {
             t.session->enter_modification_mode(quill::mod_thickness, t.raise_selected(), {}, [&t] { t.session->undo(); });
             // This recomputes the pending change once more before it is accepted. One undo() must
             // still go back to the state before the mode, not to the first result.
             t.props->offset_amount->set(t.props->offset_amount() + 1);
             t.session->accept();
         },
         true},
        {"assemblies-form mode, abandoned",
         [](Print3dModes& t) {
             t.session->enter_modification_mode(quill::mod_mesh_filter, t.raise_selected(), {}, [&t] { t.session->undo(); });
             t.session->abandon();
         },
         false},
        {"in-place edit of a copy",
         [](Print3dModes& t) {
             Ref<TriMesh> tool = make_ref<TriMesh>();
             // The tool overlaps each of the two selected cubes in a 5 x 5 x 5 corner. Both keep
             // some geometry, so this frame edits objects without deleting them.
             add_box(*tool, V3(5, 5, 5), V3(25, 15, 15));
             t.session->subtract_from_selected_objects(*tool);
         },
         true},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        // Showing the original a and b again gives each frame the same start, whatever the
        // previous one left in the session.
        show({a, b}, "A");
        session->selected->set(Selection("A", {0, 1}));
        const Assemblies before = assemblies();
        const auto tree = tree_of(before);
        frame.run(*this);
        // The snapshot still holds the very assemblies, objects and meshes of
        // before, unchanged.
        if (frame.needs_undo) {
            // Without this check, a frame that did nothing would pass the undo test as well.
            EXPECT_NE(tree_of(assemblies()), tree);
            EXPECT_EQ(session->old_assemblies(), before);
            EXPECT_EQ(tree_of(session->old_assemblies()), tree);
            session->undo();
        }
        EXPECT_EQ(assemblies(), before);
        EXPECT_EQ(tree_of(assemblies()), tree);
        EXPECT_EQ(session->mod_mode(), quill::mod_none);
    }
}

}  // namespace
