// The session's orientation, sizing, material and preparation commands. The
// one-shot commands work on a deep copy of the current assembly in a new
// list, so one undo puts back the assembly object as it was. The rotation
// handle's callback and material assignment edit the current assembly at
// once without a snapshot; where the assembly or its objects are still held
// by the undo snapshot they first replace it by a deep copy, so that undo
// never brings back a half-edited assembly.

#include "quill/session/Print3d.h"

#include "quill/Box.h"
#include "quill/Reactive.h"
#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/model/Assembly.h"
#include "quill/orient/Orientation.h"
#include "quill/repair/PrepareForPrinting.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/Printer.h"
#include "quill/estimates/TimeEstimates.h"
#include "quill/model/Transform.h"
#include "quill/estimates/TrayEstimates.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

namespace quill {

namespace {

using TV = Vector<double, 3>;

// Turns each command into one transform of an assembly and publishes the result as a new list.
// One-shot commands hand a function to apply_to_current_assembly, which stores the snapshot, edits
// a copy and only then sets assemblies. The handle callback and set_material get their target from
// writable_assembly, which copies only while the snapshot still shares something with it. Scaling
// commands go through scale_by, whose computed list reads the snapshot and the factor again on
// each evaluation.
TV centre_of(const Assembly& a)
{
    const Box<TV> box = a.bounding_box();
    return (box.min + box.max) * 0.5;
}

/// Whether the snapshot holds `a`, one of its objects or one of their meshes.
bool held_by(const Print3d::Assemblies& snapshot, const Assembly& a)
{
    // Addresses of assemblies, objects and meshes go into one set as plain pointers, so sharing at
    // any of the three levels is found.
    std::unordered_set<const void*> held;
    for (const Ref<Assembly>& s : snapshot) {
        held.insert(s.get());
        for (const Ref<Print3dObject>& o : s->objects()) {
            held.insert(o.get());
            o->mesh->pull();
            held.insert(o->mesh->get().get());
        }
    }
    if (held.count(&a)) return true;
    // An assembly that is not in the snapshot itself may still share an object or a mesh with it,
    // and editing that would change the snapshot too.
    for (const Ref<Print3dObject>& o : a.objects()) {
        o->mesh->pull();
        if (held.count(o.get()) || held.count(o->mesh->get().get())) return true;
    }
    return false;
}

// The frame has no translation, so the rotation turns about the origin and not about the
// assembly's centre, unlike axis_cb.
void transform_by(Assembly& a, const Rotation& r, double s) { transform(a, Frame<TV>(TV(0, 0, 0), r), s); }

}  // namespace

// Looks only in the snapshot and returns the first assembly of that name, or null when there is
// none; scale_by asserts on that null.
Ptr<Assembly> Print3d::get_old_assembly(const std::string& name) const
{
    for (const Ref<Assembly>& a : old_assemblies()) {
        if (a->name == name) return a;
    }
    return Ptr<Assembly>();
}

void Print3d::apply_to_current_assembly(const AssemblyFunction& f)
{
    const Ptr<Assembly> current = get_current_assembly();
    if (!current) return;
    Assemblies list = assemblies();
    // The snapshot gets the list while its entries still point at the originals; the loop below
    // changes only the local list.
    old_assemblies->set(list);
    Ptr<Assembly> copy;
    for (Ref<Assembly>& entry : list) {
        if (entry.get() != current.get()) continue;
        // One copy serves every entry that points at the current assembly, so a list A, B, A
        // becomes C, B, C and the repeated entries stay one object.
        if (!copy) copy = current->deep_copy();
        entry = ref(*copy);
    }
    f(*copy);
    // Published after f has finished, so readers of assemblies never see a half-transformed copy,
    // and an exception from f leaves the list as it was.
    assemblies->set(list);
}

// Returns the entry itself when nothing is shared with the snapshot, otherwise a copy already
// placed in the list. Callers must edit the returned assembly, since a pointer taken earlier may
// now belong to the snapshot alone.
Ref<Assembly> Print3d::writable_assembly(size_t index)
{
    Assemblies list = assemblies();
    QUILL_ASSERT("quill::Print3d::writable_assembly", index < list.size());
    const Ref<Assembly> a = list[index];
    if (!held_by(old_assemblies(), *a)) return a;
    const Ref<Assembly> copy = a->deep_copy();
    copy->frame->set(a->frame());
    for (Ref<Assembly>& entry : list) {
        if (entry.get() == a.get()) entry = copy;
    }
    assemblies->set(list);
    return copy;
}

void Print3d::maximize_size()
{
    apply_to_current_assembly([](Assembly& a) {
        const Tuple<Rotation, double> fit = fit_rotation_and_scale(a);
        transform_by(a, std::get<0>(fit), std::get<1>(fit));
    });
}

void Print3d::maximize_size_fixed()
{
    apply_to_current_assembly([](Assembly& a) {
        const Box<TV> box = a.bounding_box();
        const TV b = a.printer()->bed_size();
        // A flat axis gives an infinite ratio and leaves the factor to the others.
        double s = std::numeric_limits<double>::infinity();
        // The smallest ratio wins so that no axis outgrows the bed: a 10 x 20 x 40 box on a 100 x
        // 100 x 100 bed gives 10, 5 and 2.5, hence 2.5.
        for (int i = 0; i < 3; ++i) s = std::min(s, b[i] / (box.max[i] - box.min[i]));
        quill::scale(a, s, (box.min + box.max) * 0.5);
    });
}

void Print3d::minimize_support()
{
    apply_to_current_assembly([](Assembly& a) {
        const TV up = optimal_up_vector_for_support(a);
        transform_by(a, Rotation::align_directions(up, TV(0, 0, 1)), 1);
    });
}

void Print3d::minimize_support_inside_box()
{
    apply_to_current_assembly(
        [](Assembly& a) { transform_by(a, optimal_orientation_for_support(a, 1000, 10, Ptr<const TriMesh>()), 1); });
}

void Print3d::minimize_time()
{
    apply_to_current_assembly([](Assembly& a) { transform_by(a, optimal_orientation_for_time(a, 1000, 10), 1); });
}

void Print3d::axis_cb(const Rotation& r)
{
    const Ptr<Assembly> current = get_current_assembly();
    if (!current) return;
    const auto at = std::find_if(assemblies().begin(), assemblies().end(),
                                 [&](const Ref<Assembly>& a) { return a.get() == current.get(); });
    // When the search finds nothing, the index equals the list size and the assertion in
    // writable_assembly stops the call.
    const Ref<Assembly> a = writable_assembly(size_t(at - assemblies().begin()));
    const TV c = centre_of(*a);
    const Rotation inverse = r.conjugate();
    // The translation c - inverse * c keeps the centre fixed. With c = (1,0,0) and a quarter turn
    // taking it to (0,1,0), the translation is (1,-1,0), and the centre lands on (1,0,0) again.
    transform(*a, Frame<TV>(c - inverse * c, inverse), 1);
}

void Print3d::scale_by(const FactorFunction& factor)
{
    select_whole_assembly();
    // Centre and factor come from the snapshot, so successive values do not compound: going from 2
    // to 3 gives three times the original size, not six. One centre for all objects keeps their
    // arrangement in proportion.
    const Ref<Value<Assemblies>> value = make_ref<Compute<Assemblies>>([this, factor] {
        const Ptr<Assembly> a = get_old_assembly(selected().first);
        QUILL_ASSERT("quill::Print3d::scale", a);
        const TV c = centre_of(*a);
        const double s = factor(*a);
        return apply_to_selected_objects([c, s](Assembly&, Print3dObject& o) { quill::scale(o, s, c); });
    });
    enter_modification_mode(mod_scale, value, {}, [this] { undo(); });
}

void Print3d::scale()
{
    select_whole_assembly();
    // Reset before the mode starts, so the command opens at the present size and not at the factor
    // left from its last use.
    props->scale_factor->set(1.0);
    scale_by([this](const Assembly&) { return props->scale_factor(); });
}

void Print3d::scale_to_cost()
{
    scale_by([this](const Assembly& a) { return cost_scale(a, props->target_cost()); });
}

void Print3d::scale_to_weight()
{
    scale_by([this](const Assembly& a) { return weight_scale(a, props->target_weight()); });
}

void Print3d::set_material(const std::string& name)
{
    const Tuple<int, int> current = current_volume();
    const int x = std::get<0>(current), y = std::get<1>(current);
    std::cout << "setting material " << name << " for assembly/object " << "(" << x << "," << y << ")" << std::endl;
    QUILL_ASSERT("quill::Print3d::set_material", x >= 0 && size_t(x) < assemblies().size());
    writable_assembly(size_t(x))->set_material(y, name);
    update_assembly_statistics();
}

std::vector<std::string> Print3d::prepare_for_printing()
{
    const Ptr<Assembly> current = get_current_assembly();
    if (!current) return {};
    std::vector<std::string> shrinkwrapped;
    Assemblies list = assemblies();
    old_assemblies->set(list);
    for (Ref<Assembly>& entry : list) {
        if (entry.get() != current.get()) continue;
        // Only the first matching entry is replaced, because the loop ends here, whereas
        // apply_to_current_assembly replaces all of them.
        entry = current->deep_copy();
        shrinkwrapped = quill::prepare_for_printing(*entry, *props);
        break;
    }
    assemblies->set(list);
    reset_selection();
    return shrinkwrapped;
}

}  // namespace quill
