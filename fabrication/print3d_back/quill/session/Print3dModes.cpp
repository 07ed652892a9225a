// The session's modification modes (a pending change shown as a preview or
// stored into the assemblies while it is recomputed), the frames through
// which commands build a new list of assemblies copy-on-write, and the one
// level of undo.

#include "quill/session/Print3d.h"

#include "quill/Listen.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Format.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Assembly.h"
#include "quill/model/CopyMaterial.h"
#include "quill/session/Print3dProps.h"

#include <iostream>
#include <limits>

namespace quill {

namespace {

/// The entries of `result` named `name` replaced by shallow copies; the last
/// copy is returned. None named so fails "a".
Ref<Assembly> copy_selected_assembly(std::vector<Ref<Assembly>>& result, const std::string& name)
{
    // Each match gets its own copy. The entries replaced stay untouched in whichever list `result`
    // was copied from.
    Ptr<Assembly> a;
    for (Ref<Assembly>& entry : result) {
        if (entry->name != name) continue;
        entry = entry->shallow_copy();
        a = entry;
    }
    QUILL_ASSERT("quill::Print3d::copy_selected_assembly", a);
    return ref(*a);
}

Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    // The mesh is a value that may be out of date; pull comes before get so that the current one
    // is read.
    o.mesh->pull();
    return o.mesh->get();
}

}  // namespace

// Mode whose pending result is a mesh: it is shown through modified_selected_union, and the
// assemblies are not set here. A change to them is left to the accepter.
void Print3d::enter_modification_mode(modification_mode mode, const Ref<Value<Ref<TriMesh>>>& modified_value,
                                      Callback accepter, Callback abandoner)
{
    // Modes do not nest: the previous one must have been accepted or abandoned, which clears all
    // three.
    QUILL_ASSERT("quill::Print3d::enter_modification_mode",
                 !modification_listener && !modification_accepter && !modification_abandoner);
    fix_selected_objects();
    Value<Ref<TriMesh>>* preview = &*modified_selected_union->mesh;
    // When the caller edits the preview directly, it only needs a starting mesh. Listening would
    // make the value store into itself.
    if (modified_value.get() == preview) {
        modified_selected_union->mesh->set(selected_union());
    } else {
        // The lambda captures this local Ref by value, so it holds its own reference to the value
        // for as long as the listener exists.
        const Ref<Value<Ref<TriMesh>>> value = modified_value;
        const auto store = [this, value] {
            value->pull();
            modified_selected_union->mesh->set(value->get());
        };
        // Stores once by hand, as the listener answers only later changes.
        store();
        modification_listener = listen(*value, store);
    }
    modification_accepter = std::move(accepter);
    modification_abandoner = std::move(abandoner);
    mod_mode->set(mode);
}

// Mode whose pending result is a whole list of assemblies, written into `assemblies` at each
// change, so the session shows it before it is accepted.
void Print3d::enter_modification_mode(modification_mode mode, const Ref<Value<Assemblies>>& modified_value,
                                      Callback accepter, Callback abandoner)
{
    QUILL_ASSERT("quill::Print3d::enter_modification_mode",
                 !modification_listener && !modification_accepter && !modification_abandoner);
    fix_selected_objects();
    // Must precede the first store(): a value computed with apply_to_selected_objects starts from
    // old_assemblies and would otherwise build on an outdated list.
    old_assemblies->set(assemblies());
    // Listening to `assemblies` and setting it in response would feed back into itself, so that
    // case gets callbacks only.
    if (modified_value.get() != &*assemblies) {
        std::cout << "setting modification listener." << std::endl;
        const Ref<Value<Assemblies>> value = modified_value;
        const auto store = [this, value] {
            std::cout << "setting new value." << std::endl;
            value->pull();
            assemblies->set(value->get());
            assemblies->signal();
        };
        store();
        // Storing must not make the value stale again. It would if the value depended on
        // `assemblies`, which store() sets; computing from old_assemblies avoids that loop.
        const bool current = !value->stale();
        QUILL_ASSERT("quill::Print3d::enter_modification_mode", current);
        modification_listener = listen(*value, store);
    }
    modification_accepter = std::move(accepter);
    modification_abandoner = std::move(abandoner);
    mod_mode->set(mode);
}

// Ends the mode and keeps its result, running the accepter if there is one.
void Print3d::accept()
{
    // Dropped before the accepter runs, so that changes made there cannot be overwritten by a late
    // store.
    modification_listener.reset();
    modification_abandoner.clear();
    if (modification_accepter) {
        // The accepter is still registered while it runs, so it must not enter another mode; the
        // assertion there would fail.
        modification_accepter();
        modification_accepter.clear();
    }
    mod_mode->set(mod_none);
    update_assembly_statistics();
}

// Counterpart of accept(). It restores no list itself; that is up to the abandoner. Without a
// pending mode it merely sets mod_none, so load_mesh can call it at any time.
void Print3d::abandon()
{
    modification_listener.reset();
    modification_accepter.clear();
    if (modification_abandoner) {
        modification_abandoner();
        modification_abandoner.clear();
    }
    mod_mode->set(mod_none);
}

// Leaves old_assemblies as it is, so a second call sets the same list again rather than going
// further back or redoing.
void Print3d::undo()
{
    std::cout << "undoing" << std::endl;
    assemblies->set(old_assemblies());
    update_allowed_assembly_names("");
    reset_selection();
}

// Returns a new list and sets nothing, which suits a value that is recomputed while a mode is
// pending.
Print3d::Assemblies Print3d::apply_to_selected_objects(const ObjectFunction& f) const
{
    // Starting from the saved list keeps repeated evaluations from piling up: growing by 1 and
    // then by 2 gives 2, not 3.
    Assemblies result = old_assemblies();
    const Selection s = selected();
    const Ref<Assembly> target = copy_selected_assembly(result, s.first);
    std::vector<Ref<Print3dObject>> objects = target->objects();
    for (const int i : s.second) {
        // A position the front end stored while the change was pending and
        // that names no object is skipped.
        if (i < 0 || size_t(i) >= objects.size()) continue;
        // `f` works on a new object made from the same mesh, so the object in the saved list is
        // not the one being edited.
        const Ref<Print3dObject> fresh = make_ref<Print3dObject>(Ref<const TriMesh>(mesh_of(*objects[size_t(i)])), false);
        f(*target, *fresh);
        // The position is kept, so the selection remains valid for the returned list.
        objects[size_t(i)] = fresh;
    }
    target->objects->set(objects);
    return result;
}

// Merges the selected meshes, applies `g` once and puts the parts of the result back as separate
// objects. Unlike apply_to_selected_objects it also changes the selection, because the number of
// objects may differ.
Print3d::Assemblies Print3d::apply_to_merged_selected_objects(const MeshFunction& g)
{
    Assemblies result = old_assemblies();
    if (nothing_selected()) return result;
    const Selection s = selected();
    const Ref<Assembly> target = copy_selected_assembly(result, s.first);
    const std::vector<Ref<Print3dObject>> all = target->objects();
    std::vector<Ref<Print3dObject>> chosen;
    // Objects are picked by position before any is removed; removing first would shift the
    // remaining positions.
    for (const int i : s.second) {
        if (i < 0 || size_t(i) >= all.size()) continue;
        chosen.push_back(all[size_t(i)]);
    }
    TriMesh merged;
    for (const Ref<Print3dObject>& o : chosen) {
        target->remove_object(o);
        merged.add_mesh(*mesh_of(*o));
    }
    const Ref<TriMesh> out = g(merged);
    const std::vector<Ref<TriMesh>> parts = out->has_boundary() ? out->component_meshes() : out->nested_components();

    IndexSet indices;
    for (const Ref<TriMesh>& part : parts) {
        // A part takes its metadata from the chosen object with a material that shares the most
        // volume with it: overlaps of 2 and 5 pick the second. Parts with a boundary are left out,
        // since they enclose no definite volume.
        if (props->transfer_materials() && !part->has_boundary()) {
            Ptr<Print3dObject> winner;
            double most = 0;
            for (const Ref<Print3dObject>& o : chosen) {
                if (!o->get_material()) continue;
                // Holes are filled on a copy, to give the object a volume without altering its own
                // mesh.
                const Ref<TriMesh> filled = mesh_of(*o)->copy();
                filled->fill_holes(std::numeric_limits<double>::infinity());
                const double v = csg_intersection(*filled, *part)->volume();
                // Starting from 0 with a strict comparison, a part that overlaps nothing gets no
                // winner, and on a tie the earlier object stays.
                if (v > most) {
                    most = v;
                    winner = o;
                }
            }
            if (winner) copy_metadata(*mesh_of(*winner), *part);
        }
        indices.insert(target->add_object(make_ref<Print3dObject>(Ref<const TriMesh>(part), true)));
    }
    // The old positions belonged to removed objects; the selection now names the new parts in the
    // returned list.
    selected->set(Selection(s.first, indices));
    return result;
}

void Print3d::modify_merged_selected_objects(const MeshFunction& g)
{
    if (!get_current_assembly()) return;
    // Saved first because apply_to_merged_selected_objects reads old_assemblies, not the current
    // list.
    old_assemblies->set(assemblies());
    fix_selected_objects();
    assemblies->set(apply_to_merged_selected_objects(g));
}

// Prepares an edit in place: the selected assembly is replaced by a copy, with the original kept
// for undo. The selection must name an existing assembly.
void Print3d::copy_selection_for_edit(bool copy_objects)
{
    Assemblies copied = assemblies();
    old_assemblies->set(copied);
    const Selection s = selected();
    const Ptr<Assembly> found = get_assembly(s.first);
    const Assembly& original = *found;
    Ptr<Assembly> copy;
    for (Ref<Assembly>& entry : copied) {
        if (entry.get() != &original) continue;
        entry = entry->shallow_copy();
        copy = entry;
        break;
    }
    // Needed when the objects themselves will be modified; otherwise the copy shares them with the
    // saved assembly, and a change to one would show in both.
    if (copy_objects) {
        std::vector<Ref<Print3dObject>> objects = copy->objects();
        for (const int i : s.second) {
            if (i < 0 || size_t(i) >= objects.size()) continue;
            objects[size_t(i)] = make_ref<Print3dObject>(Ref<const TriMesh>(mesh_of(*objects[size_t(i)])), false);
        }
        copy->objects->set(objects);
    }
    assemblies->set(copied);
}

// Runs in three dependent steps: copy the objects, cut the copies, then drop those the tool
// removed entirely. selected_objects() is called after the copying, so it finds the copies.
void Print3d::subtract_from_selected_objects(const TriMesh& tool)
{
    copy_selection_for_edit(true);
    for (const Ref<Print3dObject>& o : selected_objects()) o->modify_geometry(csg_difference(*mesh_of(*o), tool));
    delete_empty_selected_objects();
}

// Drops selected objects without vertices and renumbers the selection. Unselected ones are kept
// even if empty.
void Print3d::delete_empty_selected_objects()
{
    const Selection s = selected();
    const Ptr<Assembly> a = get_assembly(s.first);
    if (!a) return;
    const std::vector<Ref<Print3dObject>> all = a->objects();
    std::vector<Ref<Print3dObject>> kept;
    IndexSet indices;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!s.second.count(static_cast<int>(i))) {
            kept.push_back(all[i]);
        } else if (mesh_of(*all[i])->n_vertices() > 0) {
            // The size before the push is the object's new position: with {1, 3} selected out of
            // five and object 1 empty, object 3 moves to position 2.
            indices.insert(static_cast<int>(kept.size()));
            kept.push_back(all[i]);
        } else {
            std::cout << "deleting object " << s.first << ":" << i << " because it has no vertices." << std::endl;
        }
    }
    if (kept.empty()) {
        std::cout << "deleting assembly " << s.first << " because it has no objects left." << std::endl;
        reset_selection();
        Assemblies remaining = assemblies();
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
            if (it->get() == a.get()) {
                remaining.erase(it);
                break;
            }
        }
        assemblies->set(remaining);
        assemblies->signal();
        update_allowed_assembly_names("");
        return;
    }
    selected->set(Selection(s.first, indices));
    // Edits the assembly in place without saving an undo list, so callers must have replaced it by
    // a copy beforehand.
    a->objects->set(kept);
}

// Always adds a number, the lowest free one from 1: with "tray-1" and "tray-2" taken, "tray"
// becomes "tray-3". The loop ends because a finite list cannot hold every number.
Ref<Assembly> append_uniquely_named(std::vector<Ref<Assembly>>& assemblies, const Ref<Assembly>& assembly)
{
    for (int n = 1;; ++n) {
        const std::string name = format_helper("%s-%d", assembly->name.c_str(), n);
        bool taken = false;
        for (const Ref<Assembly>& a : assemblies) taken = taken || a->name == name;
        if (taken) continue;
        // The list receives a new assembly with the same objects, not the one passed in, so
        // callers must go on with the returned reference. The frame is no constructor argument and
        // is copied separately.
        const Ref<Assembly> named = make_ref<Assembly>(name, *assembly->printer(), assembly->objects());
        named->frame->set(assembly->frame());
        assemblies.push_back(named);
        return named;
    }
}

}  // namespace quill
