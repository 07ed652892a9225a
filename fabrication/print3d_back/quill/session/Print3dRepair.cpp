// The session's repair and clean-up commands: each binds one mesh operation
// to the current tool parameters and hands it to a command frame, which does
// the copying, the component splitting, the material transfer and the undo.

#include "quill/session/Print3d.h"

#include "quill/FillHolesByArea.h"
#include "quill/Reactive.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Assembly.h"
#include "quill/session/Print3dProps.h"
#include "quill/repair/Repair.h"
#include "quill/repair/ResolveIntersections.h"

#include "fab/mesh/decimate.h"
#include "fab/mesh/relax.h"

#include <functional>

namespace quill {

namespace {

// Applies mesh operations to the selected objects along three paths. Most one-shot commands read
// their parameters and pass a mesh-to-mesh function to modify_merged_selected_objects, while hole
// filling and inversion take the snapshot and publish the new list themselves. Relaxing,
// simplifying and individual repair enter a modification mode with a computed list that starts
// from the snapshot. Intersection resolving swaps the chosen objects of an assembly for new ones.
// Operations that edit a mesh in place are run on a copy, because the snapshot may still hold the
// original.
Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    o.mesh->pull();
    return o.mesh->get();
}

/// A computed list of assemblies: the snapshot with `f(value)` applied to
/// every selected object, recomputed when the value changes.
template <class T>
Ref<Value<Print3d::Assemblies>> filtered(Print3d& session, const PropRef<T>& prop,
                                         std::function<Print3d::ObjectFunction(T)> f)
{
    // Captured as a plain pointer, so the computed list does not keep the session alive and must
    // not be evaluated after it is gone.
    Print3d* s = &session;
    return make_ref<Compute<Print3d::Assemblies>>([s, prop, f] { return s->apply_to_selected_objects(f(prop())); });
}

}  // namespace

void Print3d::repair()
{
    // Read once and captured by value: a later change of the parameter does not alter this repair,
    // in contrast to the commands built on filtered().
    const double amount = props->pre_repair_thicken();
    modify_merged_selected_objects([amount](const TriMesh& m) { return quill::repair(m, amount); });
}

void Print3d::simple_repair()
{
    const double angle = props->max_angle(), length = props->edge_size_tolerance(), volume = props->bubble_tolerance();
    modify_merged_selected_objects(
        [=](const TriMesh& m) { return quill::simple_repair(m, angle, length, volume); });
}

void Print3d::weld()
{
    const double a = props->vertex_welding_tolerance(), b = props->edge_welding_tolerance();
    modify_merged_selected_objects([=](const TriMesh& m) { return weld_boundaries(m, a, b); });
}

void Print3d::shrinkwrap()
{
    const double amount = props->shrinkwrap_amount(), spacing = props->shrinkwrap_cell_size();
    const double tolerance = props->simplification_tolerance();
    modify_merged_selected_objects(
        [=](const TriMesh& m) { return shrinkwrap_mesh(m, amount, spacing, 0.001, tolerance); });
}

void Print3d::eat()
{
    modify_merged_selected_objects([](const TriMesh& m) {
        const Ref<TriMesh> eaten = eat_thin_parts(m, 1e-5, 1e-5, 1e-5);
        eaten->garbage_collection(true, true, true);
        return eaten;
    });
}

void Print3d::find_components()
{
    // The mesh is returned unchanged on purpose; the effect comes from the component splitting
    // that the command frame does with any result.
    modify_merged_selected_objects([](const TriMesh& m) { return m.copy(); });
}

void Print3d::union_meshes()
{
    modify_merged_selected_objects([](const TriMesh& m) { return csg_union(m); });
}

void Print3d::fill_holes()
{
    const double area = props->max_fill_hole_size();
    // Has to come first: apply_to_selected_objects builds its list from the snapshot, so an older
    // snapshot would bring back earlier geometry.
    old_assemblies->set(assemblies());
    fix_selected_objects();
    assemblies->set(apply_to_selected_objects([area](Assembly&, Print3dObject& o) {
        const Ref<TriMesh> m = mesh_of(o);
        // A closed mesh has no hole to fill, so the object keeps its mesh and no copy is made.
        if (!m->has_boundary()) return;
        const Ref<TriMesh> filled = m->copy();
        fill_holes_by_area(*filled, area);
        o.mesh->set(filled);
    }));
}

void Print3d::invert_normals()
{
    old_assemblies->set(assemblies());
    fix_selected_objects();
    assemblies->set(apply_to_selected_objects([](Assembly&, Print3dObject& o) {
        // Inverting the mesh in place would flip the snapshot's mesh as well and leave undo
        // nothing to restore.
        const Ref<TriMesh> inverted = mesh_of(o)->copy();
        inverted->invert();
        o.mesh->set(inverted);
        o.mesh->signal();
    }));
}

void Print3d::relax()
{
    // The outer function takes the parameter and the inner one edits an object, so one length
    // holds for a whole pass. Changing it from 5.0 to 4.0 relaxes the snapshot's mesh afresh, not
    // the mesh already relaxed at 5.0.
    const std::function<ObjectFunction(double)> f = [](double length) -> ObjectFunction {
        return [length](Assembly&, Print3dObject& o) {
            const Ref<TriMesh> relaxed = mesh_of(o)->copy();
            quillfab::relax(*relaxed, length, 20.0, 1.0, false, 10, true, true, -1.0, 1.0, 1e-6, true, 0.8, 4.0 / 3.0,
                            10, true, false);
            o.modify_geometry(relaxed);
        };
    };
    enter_modification_mode(mod_mesh_filter, filtered(*this, props->target_edge_length, f), {}, [this] { undo(); });
}

void Print3d::simplify()
{
    // Each pass decimates a fresh copy from the snapshot, so lowering the error again brings back
    // detail that a higher value had removed.
    const std::function<ObjectFunction(double)> f = [](double error) -> ObjectFunction {
        return [error](Assembly&, Print3dObject& o) {
            const Ref<TriMesh> simplified = mesh_of(o)->copy();
            decimate(*simplified, 2147483647, 10.0, error, 1e-5);
            o.mesh->set(simplified);
        };
    };
    enter_modification_mode(mod_mesh_filter, filtered(*this, props->max_quadric_error, f), {}, [this] { undo(); });
}

void Print3d::repair_individually()
{
    // Repairs every object by itself without merging. The amount is fixed at 1e-5, which equals
    // the default of pre_repair_thicken but does not follow it.
    const Ref<Value<Assemblies>> value = make_ref<Compute<Assemblies>>([this] {
        return apply_to_selected_objects(
            [](Assembly&, Print3dObject& o) { o.mesh->set(quill::repair(*mesh_of(o), 1e-5)); });
    });
    enter_modification_mode(mod_mesh_filter, value, {}, [this] { undo(); });
}

void Print3d::resolve_intersections()
{
    if (!get_current_assembly()) return;
    fix_selected_objects();
    copy_selection_for_edit(true);
    // Read after copy_selection_for_edit, so that the name, the assembly and the chosen objects
    // are those of the copy being edited.
    const Selection s = selected();
    const Ptr<Assembly> a = get_assembly(s.first);
    QUILL_ASSERT("quill::Print3d::resolve_intersections", a);
    const std::vector<Ref<Print3dObject>> chosen = selected_objects();
    const std::vector<Ref<Print3dObject>> result = quill::resolve_intersections(
        chosen, props->internal_boundary_spacing(), props->simplification_tolerance(), 1e-6);
    // The old objects go before the results are added, so the indices collected below are not
    // disturbed by later removals. The vector of references keeps the removed objects alive
    // meanwhile.
    for (const Ref<Print3dObject>& o : chosen) a->remove_object(o);
    IndexSet indices;
    for (const Ref<Print3dObject>& o : result) indices.insert(a->add_object(o));
    selected->set(Selection(s.first, indices));
    // Runs after the results have become the selection, since it works on the selected objects.
    delete_empty_selected_objects();
}

}  // namespace quill
